#pragma once

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;

// The row commands of the valuation dialogs' grids, on the grid's context menu and as its shortcuts:
// "Appendi" (Ctrl+Ins), "Inserisci" (Shift+Ins), "Duplica" (F7), "Elimina " (Ctrl+Del), "Sposta su",
// "Sposta giù".
struct MenuRighe {
    QMenu *PopupMenu = nullptr;
    QAction *MenuItemAPPENDI = nullptr;
    QAction *MenuItemINSERISCI = nullptr;
    QAction *MenuItemDUPLICA = nullptr;
    QAction *MenuItemELIMINA = nullptr;
    QAction *MenuItemSPOSTASU = nullptr;
    QAction *MenuItemSPOSTAGIU = nullptr;
};
// Makes the menu, owned by proprietario, and opens it at a right click on the grid.
MenuRighe CreaMenuRighe(QAbstractItemView *griglia, QWidget *proprietario);
