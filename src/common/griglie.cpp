#include "griglie.h"

#include "platform/dbui/datasettablemodel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <algorithm>

namespace {

// The grid view whose drawing area is w, if any.
QTableView *grigliaDi(QWidget *w)
{
    if (!w)
        return nullptr;
    if (auto *vista = qobject_cast<QTableView *>(w))
        return vista;
    if (auto *vista = qobject_cast<QTableView *>(w->parentWidget()); vista && vista->viewport() == w)
        return vista;
    return nullptr;
}

// The grid view of an in-place editor: the editor, or the editor holding the focused inner edit, sits on
// the grid's drawing area.
QTableView *grigliaDiEditor(QWidget *w)
{
    for (QWidget *editor : {w, w ? w->parentWidget() : nullptr}) {
        if (!editor || qobject_cast<QAbstractItemView *>(editor))
            continue;
        QWidget *area = editor->parentWidget();
        if (!area)
            continue;
        if (auto *vista = qobject_cast<QTableView *>(area->parentWidget()); vista && vista->viewport() == area)
            return vista;
    }
    return nullptr;
}

} // namespace

void SelezionaRigaCorrente(QAbstractItemView *vista)
{
    if (!vista || !vista->selectionModel())
        return;
    QItemSelectionModel *selezione = vista->selectionModel();
    selezione->clearSelection();
    const QModelIndex corrente = vista->currentIndex();
    if (corrente.isValid())
        selezione->select(corrente, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> RigheSelezionate(QAbstractItemView *vista)
{
    QList<int> righe;
    if (!vista || !vista->selectionModel())
        return righe;
    QSet<int> viste;
    for (const QModelIndex &indice : vista->selectionModel()->selectedIndexes()) {
        if (!viste.contains(indice.row())) {
            viste.insert(indice.row());
            righe.append(indice.row());
        }
    }
    if (righe.isEmpty() && vista->currentIndex().isValid())
        righe.append(vista->currentIndex().row());
    std::sort(righe.begin(), righe.end());
    return righe;
}

QTableView *VistaGrigliaAttiva()
{
    QWidget *fuoco = QApplication::focusWidget();
    if (!fuoco)
        return nullptr;
    if (QTableView *vista = grigliaDi(fuoco))
        return vista;
    return grigliaDiEditor(fuoco);
}

bool GrigliaAttiva(QAbstractItemView *vista)
{
    QTableView *attiva = VistaGrigliaAttiva();
    if (!attiva)
        return false;
    return !vista || attiva == vista;
}

void CollegaRigaCorrente(QTableView *vista, DataSetTableModel *modello)
{
    QObject::connect(modello, &DataSetTableModel::currentRowChanged, vista, [vista, modello](int row) {
        if (row >= 0 && vista->currentIndex().row() != row)
            vista->setCurrentIndex(vista->model()->index(row, qMax(0, vista->currentIndex().column())));
    });
    QObject::connect(
        vista->selectionModel(), &QItemSelectionModel::currentRowChanged, vista, [modello](const QModelIndex &current) {
            if (current.isValid() && modello->currentRow() != current.row())
                modello->setCurrentRow(current.row());
        });
}
