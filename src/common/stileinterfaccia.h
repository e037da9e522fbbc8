#pragma once

#include <QColor>
#include <QString>

// Applies the skin option to every window of the program at once (main window and document windows).
void ApplicaStileInterfaccia(bool lUseSkin);

// A named colour of a skin; invalid (the platform's default colour) when the skin is off or unknown.
QColor ColoreSkin(const QString &cSkin, const QString &cColore);
