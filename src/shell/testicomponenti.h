#pragma once

#include <QString>

// Context under which the program's own editors ask for the shared component texts
// (QCoreApplication::translate(cContestoComponenti, "Today")).
inline constexpr const char *cContestoComponenti = "TestiComponenti";

// Replaces the fourteen texts of the components' core (grids' empty text, record deletion, editors and their
// context menus) with Italian texts, whatever the context that asks for them. Installed once.
void ImpostaTestiComponenti();

// The Italian texts of Qt's own dialogs and widgets (printing, page setup, files, colours, fonts, message
// boxes), from the Qt translations of the system. Installed once; false when the translations are missing.
bool TraduciComponenti();

// The Italian text of a core component text; the text itself when it has none.
QString TestoComponente(const QString &cTesto);
