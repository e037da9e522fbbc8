#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

// How the main window sends a command to the document window.
enum class InvioComando {
    SoloFinestra, // the window's own menus, buttons and shortcuts only
    Pulsante, // a toolbar or menu button with property id 0 and lot id 0
    PulsanteEMenuLotto, // also from the per-lot submenus, with the lot id and the item's property id
    PulsanteRiepilogo, // a button with property id -1
    PulsanteFile, // a base-text menu item with its file name
};

// One row of the document window's command contract.
struct DefinizioneAzione {
    int nNumero; // 1-based position in ActionList1
    QString cNome; // ActionTaglia ...
    QString cCaption;
    QKeySequence tasto;
    QString cGestore; // handler shared by the actions of one group
    InvioComando invio;
    bool lStampa; // runs inside the print bracket
};

// The 54 commands in their order.
const QList<DefinizioneAzione> &DefinizioniAzioniPratica();
inline constexpr int nNumeroAzioniPratica = 54;

// Commands 12, 14, 19, 25, 26, 31, 33, 34, 39 and 43 pass the property and lot ids on.
bool AzionePassaIdentificativi(int nNumero);
// Commands 18, 28 and 29 freeze the window partially (the report tree stays live).
bool AzioneCongelamentoParziale(int nNumero);

// An action of the list with the parameters a command carries while it runs: the file name in Hint, the
// property id in Tag and the lot id in GroupIndex. They stay on the action after it ran.
class AzionePratica : public QAction {
    Q_OBJECT
public:
    AzionePratica(const DefinizioneAzione &definizione, QObject *parent);

    const DefinizioneAzione &definizione() const { return m_definizione; }
    int numero() const { return m_definizione.nNumero; }

    QString Hint;
    int Tag = 0;
    int GroupIndex = 0;

private:
    DefinizioneAzione m_definizione;
};
