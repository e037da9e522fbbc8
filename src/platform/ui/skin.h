#pragma once

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

// The program's own light-blue look: a palette and a style sheet over the Fusion style. Applying it to the
// application object restyles every open window at once; turning it off restores the plain look.
class Skin {
public:
    // The one skin the program carries.
    static QString name() { return QStringLiteral("QelBlue2015"); }

    static void apply(QApplication &app, bool enabled);
    static bool isApplied();

    // A named colour of the skin ("ContentColor", "HeaderBackgroundTextColor", ...); invalid for an unknown
    // skin or colour name.
    static QColor color(const QString &skinName, const QString &colorName);

    // Background of the document windows' frame.
    static QBrush frameBackground();
    static QPalette palette();
    static QString styleSheet();
};
