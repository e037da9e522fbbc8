/*
 * Drives a table model over a live dataset from both ends. Edits through the model or a grid must
 * reach the dataset, and what happens to the dataset, by itself or through a clone, must come back
 * as the matching model signals. The fixture builds four rows, then the model, then a model tester
 * that aborts on an inconsistent signal, so many tests check more than their own expectations.
 * Model rows count from 0 and record numbers from 1, which is why row 2 is record 3 throughout.
 */
#include "platform/core/formatsettings.h"
#include "platform/dbui/datasettablemodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A small table shown through a model with the model tester attached: any inconsistent announcement aborts.
class DataSetTableModelTest : public ::testing::Test {
protected:
    // The comma is the decimal separator here, so a typed 12,34 is read as 12.34.
    DataSetTableModelTest()
        : format(u',', u'.')
    {
        ds.addField(QStringLiteral("CODICE"), ftInteger);
        ds.addField(QStringLiteral("NOME"), ftString, 20);
        ds.addField(QStringLiteral("IMPORTO"), ftBCD, 2);
        ds.addField(QStringLiteral("FOTO"), ftBlob);
        ds.createDataSet();
        // The amounts come to 100.5, 201, 301.5 and 402.
        for (const auto &[code, name] : {std::pair {1, "Bianchi"}, {2, "Rossi"}, {3, "Verdi"}, {4, "Neri"}})
            addRow(code, QString::fromLatin1(name), code * 100.5);
        // The appends leave the cursor on the last row. Going back before the model is made lets
        // the tests start with current row 0.
        ds.first();
        model = std::make_unique<DataSetTableModel>(ds);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Moves the cursor to the new row, so a test that calls this also changes the model's current
    // row.
    void addRow(int code, const QString &name, double amount)
    {
        ds.append();
        ds.fieldByName(QStringLiteral("CODICE")).setAsInteger(code);
        ds.fieldByName(QStringLiteral("NOME")).setAsString(name);
        ds.fieldByName(QStringLiteral("IMPORTO")).setAsFloat(amount);
        ds.post();
    }

    // Reads through the model's data(), so the result is what a view would show and not what the
    // dataset holds.
    QStringList column(int c, int role = Qt::DisplayRole) const
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data(role).toString();
        return texts;
    }
    QStringList names() const { return column(1); }

    // Types a text into a grid cell through its editor and presses Return; returns what the editor showed.
    static QString typeInCell(QTableView &view, const QModelIndex &cell, const QString &text)
    {
        view.setCurrentIndex(cell);
        view.edit(cell);
        auto *editor = view.viewport()->findChild<QLineEdit *>();
        // The function returns a value, so an ASSERT, which returns nothing, cannot be used here.
        // The failure is recorded and an empty text returned.
        if (!editor) {
            ADD_FAILURE() << "no cell editor";
            return QString();
        }
        const QString shown = editor->text();
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits through a queued call
        return shown;
    }

    // Members are destroyed from the last to the first: the tester goes before the model it
    // watches, and the model before the dataset it reads.
    ScopedFormatSettings format;
    ClientDataSet ds;
    std::unique_ptr<DataSetTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DataSetTableModelTest, RowsFollowTheCurrentIndexAndColumnsTheFields)
{
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(names(), (QStringList {"Bianchi", "Rossi", "Verdi", "Neri"}));
    // A new order may move any row, so it is announced as a reset. The count is only bounded from
    // below because more than one reset would do no harm to a view.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    ds.setIndexFieldNames(QStringLiteral("NOME"));
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(names(), (QStringList {"Bianchi", "Neri", "Rossi", "Verdi"}));
    EXPECT_EQ(model->index(0, 2).data(DataSetTableModel::ValueRole).toDouble(), 100.5);
}

TEST_F(DataSetTableModelTest, DisplayAndEditTextsComeFromTheFieldHooks)
{
    Field &amount = ds.fieldByName(QStringLiteral("IMPORTO"));
    // One hook serves both roles and tells them apart by its flag: the currency sign appears in
    // the display text and must stay out of the text that is edited.
    amount.setOnGetText(
        [](const Field &f, bool display) { return display ? QStringLiteral("€ ") + f.asString() : f.asString(); });
    EXPECT_EQ(model->index(1, 2).data(Qt::DisplayRole).toString(), QStringLiteral("€ 201"));
    EXPECT_EQ(model->index(1, 2).data(Qt::EditRole).toString(), QStringLiteral("201"));
    // The mask ignores any vertical alignment that comes with the value.
    EXPECT_EQ(model->index(1, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(DataSetTableModelTest, ChosenFieldsMakeTheColumnsAndMissingOnesAreLeftOut)
{
    // Names match in any letter case. The missing name leaves no gap, so CODICE becomes column 1
    // and not 2.
    model->setFieldNames({QStringLiteral("nome"), QStringLiteral("MANCANTE"), QStringLiteral("CODICE")});
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(model->fieldAt(1)->name(), QStringLiteral("CODICE"));
    EXPECT_EQ(model->columnOf(QStringLiteral("codice")), 1);
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("3"));
}

TEST_F(DataSetTableModelTest, EditThroughTheModelChangesTheDataSetAndPosts)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // With no edit under way, setData moves the cursor to the row, edits it and posts it, which is
    // why the state is Browse again afterwards.
    ASSERT_TRUE(model->setData(model->index(2, 2), QStringLiteral("12,34")));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IMPORTO")).asFloat(), 12.34);
    EXPECT_EQ(model->currentRow(), 2);
    EXPECT_GE(changed.count(), 1);
    // The text goes through the field's set-text hook.
    ds.fieldByName(QStringLiteral("NOME")).setOnSetText([](Field &f, const QString &text) {
        f.setAsString(text.toUpper());
    });
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("gialli")));
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("GIALLI"));
    // An empty text of a number is null.
    ASSERT_TRUE(model->setData(model->index(0, 0), QString()));
    EXPECT_TRUE(model->index(0, 0).data(DataSetTableModel::ValueRole).isNull());
}

TEST_F(DataSetTableModelTest, AnEditThatMovesTheRowInTheIndexMovesItInTheModel)
{
    ds.setIndexFieldNames(QStringLiteral("NOME"));
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
    // A persistent index is adjusted by move signals but would be invalidated by a reset, so it
    // proves that the row was really moved.
    const QPersistentModelIndex verdi = model->index(3, 1);
    // Row 0 is Bianchi in the order Bianchi, Neri, Rossi, Verdi. As Zanetti it goes to the end and
    // Verdi slides from row 3 to row 2.
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Zanetti")));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(names(), (QStringList {"Neri", "Rossi", "Verdi", "Zanetti"}));
    EXPECT_EQ(verdi.row(), 2);
    ASSERT_TRUE(model->setData(model->index(3, 1), QStringLiteral("Amati")));
    EXPECT_EQ(names(), (QStringList {"Amati", "Neri", "Rossi", "Verdi"}));
    EXPECT_EQ(model->currentRow(), 0);
}

TEST_F(DataSetTableModelTest, ARefusedValueIsShownAndLeavesTheRowAsItWas)
{
    // Has to exist before the refused edit, since it records the message that the edit raises.
    ScriptedPrompter prompter;
    EXPECT_FALSE(model->setData(model->index(1, 0), QStringLiteral("abc")));
    // The edit that setData began must be cancelled on refusal, or the row would stay open with a
    // half made change.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("2"));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, MessageKind::Error);
    EXPECT_TRUE(prompter.messageTexts()[0].contains(QStringLiteral("abc"))) << prompter.messageTexts()[0].toStdString();
}

TEST_F(DataSetTableModelTest, ARefusedValueTypedInAGridCellIsShownAndTheGridGoesOn)
{
    ScriptedPrompter prompter;
    QTableView view;
    view.setModel(model.get());
    view.show();
    const QModelIndex cell = model->index(1, 0);
    EXPECT_EQ(typeInCell(view, cell, QStringLiteral("abc")), QStringLiteral("2"));
    // Exactly one message: committing from the cell editor must not report the same refusal twice.
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("2"));
}

TEST_F(DataSetTableModelTest, AnEditOfTheRowBeingEditedJoinsItAndOtherRowsPostItFirst)
{
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Russo"));
    // Row 1 is record 2, which the dataset is already editing. The value joins that edit and is
    // not posted, because the caller who began the edit also decides when it ends.
    ASSERT_TRUE(model->setData(model->index(1, 0), QStringLiteral("22")));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("22"));
    // Moving to another row posts the pending name and code of record 2 first. This second edit
    // was begun by setData itself, so it is posted at once.
    ASSERT_TRUE(model->setData(model->index(3, 0), QStringLiteral("44")));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(names(), (QStringList {"Bianchi", "Russo", "Verdi", "Neri"}));
    EXPECT_EQ(column(0), (QStringList {"1", "22", "3", "44"}));
}

TEST_F(DataSetTableModelTest, BytesAreNotShownAsTextNorEdited)
{
    ds.setRecNo(1);
    ds.edit();
    // The length is given because the first byte is zero and would otherwise end the string.
    ds.fieldByName(QStringLiteral("FOTO")).setAsBytes(QByteArray("\x00\xff\x10", 3));
    ds.post();
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("(BLOB)"));
    // A null blob shows as empty, which keeps it distinct from one that holds bytes.
    EXPECT_EQ(model->index(1, 3).data().toString(), QString());
    EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
    // The missing editable flag only stops a view. A direct call to setData has to be refused as
    // well, and the bytes must stay unchanged.
    EXPECT_FALSE(model->setData(model->index(0, 3), QStringLiteral("x")));
    EXPECT_EQ(model->index(0, 3).data(DataSetTableModel::ValueRole).toByteArray(), QByteArray("\x00\xff\x10", 3));
    model->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
}

// The reverse direction: what happens to the dataset reaches the model.
TEST_F(DataSetTableModelTest, AppendsDeletesAndEditsOfTheDataSetReachTheModel)
{
    ds.setIndexFieldNames(QStringLiteral("NOME"));
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    addRow(5, QStringLiteral("Costa"), 1);
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row. Costa is appended but sorts between Bianchi
    // and Neri, so the signal must name row 1 and not the end.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(names(), (QStringList {"Bianchi", "Costa", "Neri", "Rossi", "Verdi"}));
    EXPECT_EQ(model->currentRow(), 1);

    // The edit buffer shows at once, before the post.
    ds.edit();
    ds.fieldByName(QStringLiteral("CODICE")).setAsInteger(55);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("55"));
    ds.cancel();
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("5"));

    // Record 3 in name order is Neri, which is model row 2.
    ds.setRecNo(3);
    ds.remove();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(names(), (QStringList {"Bianchi", "Costa", "Rossi", "Verdi"}));
    // The cursor lands on Rossi, the record after the deleted one, which now has the same row
    // number.
    EXPECT_EQ(model->currentRow(), 2);

    ds.emptyDataSet();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(DataSetTableModelTest, RangesAndFiltersChangeTheRows)
{
    ds.setIndexFieldNames(QStringLiteral("CODICE"));
    // Both ends of the range are included, so codes 2 and 3 show.
    ds.setRange({2}, {3});
    EXPECT_EQ(names(), (QStringList {"Rossi", "Verdi"}));
    // A row posted outside the range does not show; one edited out of it goes.
    addRow(9, QStringLiteral("Fuori"), 0);
    EXPECT_EQ(model->rowCount(), 2);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // Rossi's code goes from 2 to 8, beyond the range, so the edit has to be announced as a
    // removal.
    ASSERT_TRUE(model->setData(model->index(0, 0), QStringLiteral("8")));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(names(), (QStringList {"Verdi"}));
    ds.cancelRange();
    // The four first rows and Fuori: leaving the range hid rows but deleted none.
    EXPECT_EQ(model->rowCount(), 5);

    ds.setFilter(QStringLiteral("CODICE>3"));
    ds.setFiltered(true);
    // The codes are now 4, 8 and 9, and the rows come in that order because the index on CODICE is
    // still active.
    EXPECT_EQ(names(), (QStringList {"Neri", "Rossi", "Fuori"}));
    // With filtering on, a new filter text takes effect at once.
    ds.setFilter(QStringLiteral("NOME='Bianchi'"));
    EXPECT_EQ(names(), (QStringList {"Bianchi"}));
    ds.setFiltered(false);
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(DataSetTableModelTest, DisabledControlsSilenceTheModelUntilTheyAreEnabled)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    {
        DisableControlsGuard frozen(ds);
        // The controls are now disabled twice, once by the guard and once here. The
        // enableControls() below undoes one of the two, so no reset may come until the guard
        // leaves its scope.
        ds.disableControls(); // nested
        for (int i = 0; i < 3; ++i)
            addRow(10 + i, QStringLiteral("Nuovo"), 0);
        ds.first();
        ds.remove();
        // The dataset has 4 + 3 - 1 = 6 rows by now, but the model keeps announcing 4 until it may
        // send its reset.
        EXPECT_EQ(model->rowCount(), 4);
        ds.setIndexFieldNames(QStringLiteral("CODICE"));
        // No code lies between 100 and 200, so the dataset shows no rows while the model still
        // claims four.
        ds.setRange({100}, {200});
        // A view painting meanwhile reads rows that are gone as empty.
        EXPECT_EQ(model->index(3, 1).data().toString(), QString());
        ds.cancelRange();
        ds.enableControls();
        EXPECT_EQ(resets.count(), 0);
    }
    EXPECT_EQ(inserted.count(), 0);
    // However many changes were made while frozen, they are announced as one reset.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(names().first(), QStringLiteral("Rossi"));
}

TEST_F(DataSetTableModelTest, ADisabledDataSourceShowsNothing)
{
    model->dataSource()->setEnabled(false);
    EXPECT_EQ(model->rowCount(), 0);
    // The row is added while the source is disabled, so it must appear in the count of 5 once the
    // source is enabled again.
    addRow(5, QStringLiteral("Costa"), 0);
    EXPECT_EQ(model->rowCount(), 0);
    model->dataSource()->setEnabled(true);
    EXPECT_EQ(model->rowCount(), 5);
    ds.close();
    EXPECT_EQ(model->rowCount(), 0);
    ds.createDataSet();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(DataSetTableModelTest, TheCurrentRowFollowsTheCursorBothWays)
{
    QSignalSpy current(model.get(), &DataSetTableModel::currentRowChanged);
    EXPECT_EQ(model->currentRow(), 0);
    ds.next();
    EXPECT_EQ(model->currentRow(), 1);
    model->setCurrentRow(3);
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Neri"));
    // One signal for each of the two moves. The dataset's own notice of the move made by
    // setCurrentRow must not be passed on as a second one.
    EXPECT_EQ(current.count(), 2);
}

TEST_F(DataSetTableModelTest, ChangesMadeThroughACloneReachTheModel)
{
    ClientDataSet clone;
    clone.cloneCursor(ds);
    clone.append();
    clone.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Clone"));
    clone.post();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(names().last(), QStringLiteral("Clone"));
}

// A clone's posts reach the grid as row changes, inserts and moves, not as resets: the current row and the
// selection stay where the user put them.
TEST_F(DataSetTableModelTest, GridKeepsItsCurrentRowAndSelectionThrough1000PostsOfAClone)
{
    // Ordering by code lets the negative codes posted below land above the current row, which
    // shifts its number.
    ds.setIndexFieldNames(QStringLiteral("CODICE"));
    QTableView view;
    view.setModel(model.get());
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.show();
    view.setCurrentIndex(model->index(1, 1));
    // The model does not know the view's current index, so the dataset's cursor is put on the same
    // row separately.
    model->setCurrentRow(1);
    // Select without Clear adds Verdi to the row that setCurrentIndex has already selected.
    view.selectionModel()->select(model->index(2, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto selectedNames = [&] {
        QStringList names;
        for (const QModelIndex &i : view.selectionModel()->selectedRows(1))
            names << i.data().toString();
        // The order in which selected rows are returned is not fixed, so the names are sorted
        // before they are compared.
        names.sort();
        return names;
    };
    const QStringList selected = selectedNames();
    ASSERT_EQ(selected, (QStringList {QStringLiteral("Rossi"), QStringLiteral("Verdi")}));
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);

    ClientDataSet clone;
    clone.cloneCursor(ds);
    for (int i = 0; i < 1000; ++i) {
        // True for 99, 199 and so on up to 999, which gives ten inserts and 990 edits, hence 4 +
        // 10 = 14 rows at the end.
        if (i % 100 == 99) {
            // A new row at the top of the order, above the current one.
            clone.append();
            clone.fieldByName(QStringLiteral("CODICE")).setAsInteger(-i);
            clone.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("N%1").arg(i));
        } else {
            // Goes round the records, counted from 1: with four records, i = 5 gives record 2.
            clone.setRecNo(i % clone.recordCount() + 1);
            clone.edit();
            clone.fieldByName(QStringLiteral("IMPORTO")).setAsFloat(i);
        }
        clone.post();
    }

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model->rowCount(), 14);
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("Rossi"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Rossi"));
    // Ten rows came in above Rossi, so both the view and the model must have gone from row 1 to
    // row 11.
    EXPECT_EQ(model->currentRow(), view.currentIndex().row());
    EXPECT_EQ(selectedNames(), selected);
}

TEST_F(DataSetTableModelTest, ALoadReplacesTheColumns)
{
    ClientDataSet other;
    other.addField(QStringLiteral("A"), ftString, 5);
    other.createDataSet();
    other.append();
    other.fieldByName(QStringLiteral("A")).setAsString(QStringLiteral("uno"));
    other.post();
    // The loaded table has one field where the old one had four, so the model must drop its old
    // columns and not just its rows.
    ds.loadFromBytes(other.saveToBytes(PacketFormat::Binary));
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("uno"));
}

TEST_F(DataSetTableModelTest, AGridEditsThroughItsCellEditor)
{
    QTableView view;
    view.setModel(model.get());
    view.show();
    EXPECT_EQ(typeInCell(view, model->index(3, 1), QStringLiteral("Nerini")), QStringLiteral("Neri"));
    // The cursor stood on record 1, so it was the edit in the cell that brought it to record 4.
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Nerini"));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

// Uses no fixture, because the dataset has to be destroyed while the model and its tester are
// still alive.
TEST(DataSetTableModel, ADataSetDestroyedFirstLeavesAnEmptyModel)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("A"), ftInteger);
    ds->createDataSet();
    ds->append();
    ds->post();
    DataSetTableModel model(*ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 1);
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(DataSetTableModelTest, ADataSourceDestroyedFirstLeavesAnEmptyModel)
{
    auto source = std::make_unique<DataSource>(&ds);
    // This model is built on a source that the test owns, while the fixture's model stays attached
    // to the same dataset.
    DataSetTableModel own(source.get());
    QAbstractItemModelTester ownTester(&own, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(own.rowCount(), 4);
    source.reset();
    EXPECT_EQ(own.rowCount(), 0);
    EXPECT_EQ(own.dataSet(), nullptr);
    // The dataset outlives the source and still changes. The model must have let go of it and stay
    // empty.
    addRow(5, QStringLiteral("Costa"), 0);
    EXPECT_EQ(own.rowCount(), 0);
}

} // namespace
