#pragma once

#include <QString>

// True when a font family is installed under that very name (any case). A metric-compatible substitute
// installed under another name does not count; without a GUI application no font is installed.
bool fontFamilyInstalled(const QString &family);
