#pragma once

#include "automatismicampi.h"

#include <Qt>

class QAbstractItemView;
class QKeyEvent;
class QTreeView;
class QWheelEvent;
class QWidget;

// The behaviours every data form gives its controls. AssegnaComportamentiCampi binds them all to a form
// (one call, when the form is shown); the other Assegna... bind one behaviour, for forms that take only some.
// Binding twice changes nothing.

// Every control that takes the focus: TastoPremutoCampo; every editor but check boxes: the hint command on
// exit; grid views over a dataset: RotellaGrigliaDB, and when they can be edited TastoGriglia, ClicGriglia and
// TastoPremutoCellaGriglia in their cell editors; other grid views: RotellaGriglia; tree views: RotellaAlbero.
void AssegnaComportamentiCampi(QWidget &form, const ContestoAutomatismi &contesto);
void AssegnaTastoPremutoCampo(QWidget &controllo);
void AssegnaEseguiAutomatismoCampo(QWidget &editor, const ContestoAutomatismi &contesto);
// The grid or tree behaviours of a view, as AssegnaComportamentiCampi gives them.
void AssegnaComportamentiVista(QAbstractItemView &vista);

// The handlers. Those returning a flag give true when they swallowed the event.

// Enter moves the focus to the next control in tab order (push buttons keep Enter); "." types the decimal
// separator in a line editor bound to a floating-point or BCD field and in a spin editor of its own.
bool TastoPremutoCampo(QWidget &controllo, QKeyEvent &evento);
// "." types the decimal separator in a cell editor of a floating-point or BCD column.
bool TastoPremutoCellaGriglia(QAbstractItemView &vista, QWidget &editoreCella, QKeyEvent &evento);
// Down on the last row does nothing (no row is appended); Del writes 0 into a BCD cell, emptying its
// companion "FORMULA" + field, and an empty text into a text cell, leaving the record in edit.
bool TastoGriglia(QAbstractItemView &vista, QKeyEvent &evento);
// Several rows are selected only with Shift or Ctrl held.
void ClicGriglia(QAbstractItemView &vista, Qt::KeyboardModifiers modificatori);
// The wheel walks the records one by one, the focused row the only one selected.
bool RotellaGrigliaDB(QAbstractItemView &vista, QWheelEvent &evento);
bool RotellaGriglia(QAbstractItemView &vista, QWheelEvent &evento);
// The wheel walks the nodes, the focused one scrolled into view.
bool RotellaAlbero(QTreeView &albero, QWheelEvent &evento);

// The editor that holds the keyboard focus (the owner of a focused inner edit control), or none.
QWidget *EditorAttivo();

// The visibility value of a menu or bar item: 2 always visible, 0 never.
int VisibilitaVoce(bool lVisibile);
