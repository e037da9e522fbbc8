#pragma once

#include <QString>

class QMenu;
class QWidget;

// Fills an editor's variables menu from VARIABILI.CDS of the system folder (see VociMenuVariabili): the items
// it held before go first, a heading row becomes a section, any other row an item captioned with its NOME
// whose tooltip shows NOME and the rich-text DESCRIZIONE. A click inserts the caption at the caret, in place
// of the selection, of the rich-text editor named "cxDBRichEditTESTO" on the owner button's panel; nothing
// happens when the panel has none. A missing or unreadable catalogue raises the engine's error and leaves the
// menu empty.
void CreaMenuVariabili(const QString &cTipo, QWidget &pulsante, QMenu &menu, const QString &cSystemPath);
