#pragma once

#include <QList>

class DataSetTableModel;
class QAbstractItemView;
class QTableView;

// Grid views are the table views over datasets; tree views (the navigation tree) are not grids.

// Leaves the focused row as the only selected row.
void SelezionaRigaCorrente(QAbstractItemView *vista);
// The rows a grid command acts on: the selected rows, or the focused row when none is selected; ascending.
QList<int> RigheSelezionate(QAbstractItemView *vista);
// The grid view that holds the keyboard focus, directly or through an in-place cell editor; none otherwise.
QTableView *VistaGrigliaAttiva();
// True when the keyboard focus is in that grid view (in any grid view when vista is null).
bool GrigliaAttiva(QAbstractItemView *vista = nullptr);
// The grid's focused row follows the dataset's current row and moves it (the view shows the model, or a
// proxy with the same rows).
void CollegaRigaCorrente(QTableView *vista, DataSetTableModel *modello);
