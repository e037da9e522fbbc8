#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TPraticaForm;
class QWidget;

// The context menu PopupMenuOPERAZIONI that every page of the document window shares: which of its items a
// page offers, their captions and the check marks of the two print switches, worked out afresh on every
// opening from the active page and the control that has the focus.

// What has the keyboard focus when the menu opens.
enum class FuocoMenu {
    Nessuno,
    GrigliaPrincipale, // the page's own grid (on the judgements page the judgements grid)
    GrigliaAllegati, // the attachment list of a section or of the subjects
    GrigliaCoefficienti, // the coefficients grid of the values page
    GrigliaComparabili, // the comparables grid of the values page
    VistaFoto, // the photograph of the photo page
    AltraGriglia, // any other grid (the regularisation costs of the judgements page ...)
};

// The window's state the menu depends on.
struct ContestoMenuOperazioni {
    QString cPagina; // cxTabSheet...
    FuocoMenu fuoco = FuocoMenu::Nessuno;
    bool lPraticaEsecuzioneImmobiliare = false;
    bool lFoglioStimaVisibile = false; // the free-valuation spreadsheet of the values page is shown
    bool lGrigliaCoefficientiVisibile = false; // the coefficients grid of the values page is shown
    int nMetodologia = 0; // METODOLOGIA of DATI
    int nSottoPagina = 0; // open tab of the mortgage and cadastral page
    // STAMPASCHEDAIMMOBILE and STAMPAALLEGATI of the focused grid's current row (false without one).
    bool lStampaSchedaImmobile = false;
    bool lStampaAllegati = false;
};

// One item of the menu as it opens.
struct VoceMenuOperazioni {
    QString cNome; // MenuItemAPPENDIARCHIVIO ...
    int nAzione = 0; // the window's command it runs (1..54), 0 for the menu's own handlers
    QString cCaption;
    bool lVisibile = false;
    bool lSpuntata = false;
    QStringList aSottovoci = {}; // captions of its submenu
};

// The 33 items in menu order, as the context gives them.
QList<VoceMenuOperazioni> StatoMenuOperazioni(const ContestoMenuOperazioni &contesto);

// The context of the window as it is now: active page, focused control, layout, values-page node.
ContestoMenuOperazioni ContestoMenuFinestra(TPraticaForm &finestra);

// For its lifetime the menu is built for this widget (the one right-clicked), not for the focused one: just after
// a dialog the window may not have its focus back yet.
class MenuRichiestoDa {
public:
    explicit MenuRichiestoDa(QWidget *widget);
    ~MenuRichiestoDa();
    MenuRichiestoDa(const MenuRichiestoDa &) = delete;
    MenuRichiestoDa &operator=(const MenuRichiestoDa &) = delete;

private:
    QWidget *m_precedente;
};
// PopupMenuOPERAZIONIPopup: the items for the window as it is now.
QList<VoceMenuOperazioni> PopupMenuOPERAZIONIPopup(TPraticaForm &finestra);
