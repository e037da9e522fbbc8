/*
 * Checks how the helpers find the table view that holds the keyboard focus, and how they read and
 * change its selected rows. One window holds two tables, a tree and a line edit; the three views
 * share a model, but each has its own selection. The focus test needs the window shown and active
 * before fuoco moves the focus.
 */
#include "common/griglie.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class Griglie : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_modello.setColumnCount(2);
        for (int i = 0; i < 5; ++i)
            m_modello.appendRow({new QStandardItem(QStringLiteral("riga %1").arg(i)), new QStandardItem()});
        // The layout makes every added widget a child of m_finestra, which deletes it; the
        // fixture's pointers own nothing.
        auto *layout = new QVBoxLayout(&m_finestra);
        m_griglia = new QTableView;
        m_altra = new QTableView;
        m_albero = new QTreeView;
        m_campo = new QLineEdit;
        for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_griglia),
                 static_cast<QAbstractItemView *>(m_altra), static_cast<QAbstractItemView *>(m_albero)}) {
            v->setModel(&m_modello);
            v->setSelectionBehavior(QAbstractItemView::SelectRows);
            v->setSelectionMode(QAbstractItemView::ExtendedSelection);
            layout->addWidget(v);
        }
        layout->addWidget(m_campo);
        m_finestra.show();
        QApplication::setActiveWindow(&m_finestra);
    }

    void fuoco(QWidget *w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    // Declared before the window, so it is destroyed after the views that use it.
    QStandardItemModel m_modello;
    QWidget m_finestra;
    QTableView *m_griglia = nullptr;
    QTableView *m_altra = nullptr;
    QTreeView *m_albero = nullptr;
    QLineEdit *m_campo = nullptr;
};

TEST_F(Griglie, FocusedGridItsCellEditorAndOtherControls)
{
    fuoco(m_griglia);
    EXPECT_EQ(VistaGrigliaAttiva(), m_griglia);
    EXPECT_TRUE(GrigliaAttiva());
    EXPECT_TRUE(GrigliaAttiva(m_griglia));
    EXPECT_FALSE(GrigliaAttiva(m_altra));

    // A cell being edited.
    const QModelIndex cella = m_modello.index(1, 0);
    m_griglia->setCurrentIndex(cella);
    m_griglia->edit(cella);
    QApplication::processEvents();
    QWidget *editor = m_griglia->indexWidget(cella) ? m_griglia->indexWidget(cella) : QApplication::focusWidget();
    ASSERT_NE(editor, m_griglia);
    ASSERT_EQ(editor->parentWidget(), m_griglia->viewport());
    EXPECT_TRUE(GrigliaAttiva(m_griglia));

    // The inner edit of a composite editor.
    auto *composto = new QWidget(m_griglia->viewport());
    // The focus will be three levels below the table, through composto and the viewport, so
    // looking at the direct parent is not enough.
    auto *interno = new QLineEdit(composto);
    composto->show();
    fuoco(interno);
    EXPECT_EQ(VistaGrigliaAttiva(), m_griglia);

    fuoco(m_campo);
    EXPECT_EQ(VistaGrigliaAttiva(), nullptr);
    EXPECT_FALSE(GrigliaAttiva());
    // A tree is an item view too, but does not count as a grid.
    fuoco(m_albero);
    EXPECT_FALSE(GrigliaAttiva());
}

TEST_F(Griglie, FocusedRowBecomesTheOnlySelection)
{
    m_griglia->selectionModel()->select(m_modello.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_griglia->selectionModel()->select(m_modello.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row to 2 and leaves rows 0 and 3 selected.
    m_griglia->selectionModel()->setCurrentIndex(m_modello.index(2, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(RigheSelezionate(m_griglia), (QList<int> {0, 3}));

    SelezionaRigaCorrente(m_griglia);
    EXPECT_EQ(RigheSelezionate(m_griglia), (QList<int> {2}));
    // The list alone does not prove a selection, since it also gives 2 when only the current row
    // is left, as below.
    EXPECT_TRUE(m_griglia->selectionModel()->isRowSelected(2, QModelIndex()));

    m_griglia->selectionModel()->clearSelection();
    EXPECT_EQ(RigheSelezionate(m_griglia), (QList<int> {2}));
}

} // namespace
