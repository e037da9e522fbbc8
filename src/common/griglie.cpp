/*
 * Works out which table view the user is in from the keyboard focus, reads and resets its row
 * selection, ties its current row to the dataset model, and paints a footer under its columns. The
 * focus search feeds the check for an active grid, while the selection helpers take the view they
 * are given. The row link runs both ways, and each direction compares rows before it acts. The
 * footer stores only texts by column and asks the view's header for the geometry at each paint.
 */
#include "griglie.h"

#include "platform/dbui/datasettablemodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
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
    // The header and scroll bars are also inside the view, so having the view as parent is not
    // enough: w must be its viewport.
    if (auto *vista = qobject_cast<QTableView *>(w->parentWidget()); vista && vista->viewport() == w)
        return vista;
    return nullptr;
}

// The grid view of an in-place editor: the editor, or the editor holding the focused inner edit, sits on
// the grid's drawing area.
QTableView *grigliaDiEditor(QWidget *w)
{
    // Two levels are tried because a compound editor gives the focus to an inner edit, and then
    // the editor is the parent of w.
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
    // clearSelection() leaves the current index alone, so it can still be read afterwards to
    // select its row.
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
    // The selection lists cells, not rows: a row with five selected cells comes up five times and
    // must count once.
    QSet<int> viste;
    for (const QModelIndex &indice : vista->selectionModel()->selectedIndexes()) {
        if (!viste.contains(indice.row())) {
            viste.insert(indice.row());
            righe.append(indice.row());
        }
    }
    if (righe.isEmpty() && vista->currentIndex().isValid())
        righe.append(vista->currentIndex().row());
    // Selected cells come in no guaranteed row order, so the ascending order has to be made here.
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
    // A column of -1 (no current cell yet) becomes 0, since an index with a negative column would
    // be invalid.
    QObject::connect(modello, &DataSetTableModel::currentRowChanged, vista, [vista](int row) {
        if (row >= 0 && vista->currentIndex().row() != row)
            vista->setCurrentIndex(vista->model()->index(row, qMax(0, vista->currentIndex().column())));
    });
    // The view must already have its model here: setting another one later gives it a new
    // selection model, which this connection would not follow. Moving to row 5 sets the model's
    // row to 5; the signal that comes back finds the view on row 5 and stops there.
    QObject::connect(
        vista->selectionModel(), &QItemSelectionModel::currentRowChanged, vista, [modello](const QModelIndex &current) {
            if (current.isValid() && modello->currentRow() != current.row())
                modello->setCurrentRow(current.row());
        });
}

PiedeGriglia::PiedeGriglia(QTableView *vista, QWidget *parent)
    : QWidget(parent)
    , m_vista(vista)
{
    setObjectName(vista->objectName() + QStringLiteral("Footer"));
    QHeaderView *intestazione = vista->horizontalHeader();
    // Nothing about the columns is cached, so a repaint is enough to follow any header change or
    // horizontal scroll.
    const auto ridisegna = [this] { update(); };
    connect(intestazione, &QHeaderView::sectionResized, this, ridisegna);
    connect(intestazione, &QHeaderView::sectionMoved, this, ridisegna);
    connect(intestazione, &QHeaderView::geometriesChanged, this, ridisegna);
    connect(vista->horizontalScrollBar(), &QScrollBar::valueChanged, this, ridisegna);
}

void PiedeGriglia::impostaTesto(int nColonna, const QString &cTesto)
{
    if (cTesto.isEmpty())
        m_testi.remove(nColonna);
    else
        m_testi.insert(nColonna, cTesto);
    update();
}

QSize PiedeGriglia::sizeHint() const
{
    return {m_vista->sizeHint().width(), fontMetrics().height() + 8};
}

void PiedeGriglia::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    QFont grassetto = font();
    grassetto.setBold(true);
    p.setFont(grassetto);
    const QHeaderView *intestazione = m_vista->horizontalHeader();
    // Columns stand where the header's sections stand in the view, past its frame and row header.
    const int origine = m_vista->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (auto it = m_testi.cbegin(); it != m_testi.cend(); ++it) {
        const int colonna = it.key();
        // The text of a hidden or absent column stays stored and is painted again once the column
        // is back.
        if (colonna < 0 || colonna >= intestazione->count() || intestazione->isSectionHidden(colonna))
            continue;
        // The section position already includes scrolling. With an origin of 30 and a section at
        // 100 that is 80 wide, the cell runs from 130 to 210 and its text from 134 to 204.
        const QRect cella(
            origine + intestazione->sectionViewportPosition(colonna), 0, intestazione->sectionSize(colonna), height());
        p.drawText(cella.adjusted(4, 1, -6, 0), Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}
