#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QList>
#include <QString>

// Applies the skin option to every window of the program at once (main window and document windows).
void ApplicaStileInterfaccia(bool lUseSkin);

// A named colour of a skin; invalid (the platform's default colour) when the skin is off or unknown.
QColor ColoreSkin(const QString &cSkin, const QString &cColore);

// The shared styles of the grids and trees, owned by the main window.
struct StiliInterfaccia {
    struct Stile {
        QColor sfondo; // invalid: the platform's default
        QColor testo;
        QFont font;
    };
    // Grids that take no focus: red 240, green 202, blue 166 on the window-text colour.
    Stile cxStyleUNFOCUSABLEGRID {QColor(240, 202, 166), QPalette().color(QPalette::WindowText), {}};
    Stile cxStyleINACTIVE {QPalette().color(QPalette::Inactive, QPalette::Window),
        QPalette().color(QPalette::Inactive, QPalette::WindowText), {}};
    Stile cxStyleTREELIST; // background set at start-up to the skin's "ContentColor"
    Stile cxStyleREADONLY {QPalette().color(QPalette::ToolTipBase), {}, {}};
    Stile cxStyleTITOLOVERTICALGRID {{}, {}, QFont(QStringLiteral("Segoe UI"), 8, QFont::Bold)};
};

class QWidget;

// A document window's navigation bar: with the skin it takes the look of the skin (the application's); without,
// the flat look: background in the button-face colour, its group headers on the button-shadow colour in white.
void ApplicaStileBarraNavigazione(bool lUseSkin, QWidget &barra, const QList<QWidget *> &intestazioniGruppo);
