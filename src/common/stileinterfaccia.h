#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

class QWidget;

// The skin option (lUseSkin) applied to the windows, and the colours of the skins.

// A skin's named colours ("ContentColor", "HeaderBackgroundTextColor", ...).
struct Skin {
    QString nome;
    QHash<QString, QColor> colori;
};

// A window whose look follows the skin option: the main window, each document window.
class FinestraConSkin {
public:
    virtual void ApplicaSkin(bool lUseSkin) = 0;

protected:
    ~FinestraConSkin() = default;
};

// The main window first, then the document windows, the last one first.
void ApplicaStileInterfaccia(
    bool lUseSkin, FinestraConSkin &finestraPrincipale, const QList<FinestraConSkin *> &finestreDocumento);

// The colour of that name in the skin of that name; the default colour (an invalid QColor: the widget keeps
// its own) when lUseSkin is off, no such skin is known or it has no such colour.
QColor ColoreSkin(bool lUseSkin, const QList<Skin> &skins, const QString &cSkin, const QString &cColore);

// A document window's navigation bar: with the skin it takes the look of the skin (the application's); without,
// the flat look: background in the button-face colour, its group headers on the button-shadow colour in white.
void ApplicaStileBarraNavigazione(bool lUseSkin, QWidget &barra, const QList<QWidget *> &intestazioniGruppo);
