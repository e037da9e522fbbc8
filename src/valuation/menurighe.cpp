/*
 * Builds the row menu of a grid and returns its actions unconnected, so the caller decides what
 * each command does.
 */
#include "menurighe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>

MenuRighe CreaMenuRighe(QAbstractItemView *griglia, QWidget *proprietario)
{
    MenuRighe m;
    m.PopupMenu = new QMenu(proprietario);
    const auto voce = [&](const QString &testo, const QKeySequence &tasto) {
        QAction *a = m.PopupMenu->addAction(testo);
        a->setShortcut(tasto);
        // The keys work while the grid or a child of it has focus, so two grids in one window can
        // use the same ones.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut's context is the widget that holds the action, so being in the menu alone
        // would not tie the key to the grid.
        griglia->addAction(a);
        return a;
    };
    m.MenuItemAPPENDI = voce(QStringLiteral("Appendi"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    m.MenuItemINSERISCI = voce(QStringLiteral("Inserisci"), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    m.MenuItemDUPLICA = voce(QStringLiteral("Duplica"), QKeySequence(Qt::Key_F7));
    m.MenuItemELIMINA = voce(QStringLiteral("Elimina "), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m.PopupMenu->addSeparator();
    m.MenuItemSPOSTASU = voce(QStringLiteral("Sposta su"), {});
    m.MenuItemSPOSTAGIU = voce(QStringLiteral("Sposta giù"), {});
    griglia->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu *menu = m.PopupMenu;
    // The menu is the connection's context, so the connection ends when the menu is destroyed. An
    // item view reports the point in viewport coordinates, hence the mapping from the viewport.
    QObject::connect(griglia, &QWidget::customContextMenuRequested, menu,
        [griglia, menu](const QPoint &punto) { menu->popup(griglia->viewport()->mapToGlobal(punto)); });
    return m;
}
