#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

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

// The footer of a grid: a line under the view with a text under some of its columns (right-aligned, as sums
// are), following the columns as they are resized, moved, hidden or scrolled.
class PiedeGriglia : public QWidget {
    Q_OBJECT
public:
    explicit PiedeGriglia(QTableView *vista, QWidget *parent = nullptr);

    // The text under the view's column; empty removes it.
    void impostaTesto(int nColonna, const QString &cTesto);
    QString testo(int nColonna) const { return m_testi.value(nColonna); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_vista;
    QHash<int, QString> m_testi;
};
