#include "datasettestutil.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace datasettest;

namespace {

// Rows 1..5 with GRUPPO 1 (ids 1-3) and 2 (ids 4-5), in an index on GRUPPO;ID.
void fill(ClientDataSet &ds)
{
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.addField(QStringLiteral("GRUPPO"), ftInteger);
    ds.addField(QStringLiteral("NOME"), ftWideString, 20);
    ds.createDataSet();
    ds.addIndex(QStringLiteral("ByGruppo"), QStringLiteral("GRUPPO;ID"));
    for (int id = 1; id <= 5; ++id)
        addRow(ds, {{"ID", id}, {"GRUPPO", id <= 3 ? 1 : 2}, {"NOME", QStringLiteral("n%1").arg(id)}});
}

// "id:gruppo:nome" of every row in stored order, read through a cursor of its own.
QString allRows(ClientDataSet &ds)
{
    ClientDataSet reader;
    reader.cloneCursor(ds);
    reader.setIndexName(QString());
    reader.cancelRange();
    reader.setFiltered(false);
    QStringList rows;
    for (reader.first(); !reader.eof(); reader.next())
        rows << QStringLiteral("%1:%2:%3")
                    .arg(reader.fieldByName(QStringLiteral("ID")).asString(),
                        reader.fieldByName(QStringLiteral("GRUPPO")).asString(),
                        reader.fieldByName(QStringLiteral("NOME")).asString());
    return rows.join(u' ');
}

struct LostRowCase {
    const char *name;
    // Narrows the editing cursor's view (range, filter) before the edit.
    std::function<void(ClientDataSet &)> view;
    // What another cursor does to the row being edited (ID 2).
    std::function<void(ClientDataSet &)> elsewhere;
    bool rowGone; // the post raises and changes nothing
    const char *expected; // every row after the post
    int group = 1; // what the editing cursor writes into GRUPPO
    int current = 2; // ID of its current row after the post
};

class EditedRowElsewhereTest : public ::testing::TestWithParam<LostRowCase> { };

TEST_P(EditedRowElsewhereTest, EditingCursorKeepsItsRow)
{
    const LostRowCase &c = GetParam();
    ClientDataSet ds;
    fill(ds);
    ds.setIndexName(QStringLiteral("ByGruppo"));
    c.view(ds);
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {2}));
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("modificato"));
    ds.fieldByName(QStringLiteral("GRUPPO")).setAsInteger(c.group);

    ClientDataSet other;
    other.cloneCursor(ds);
    other.cancelRange();
    other.setFiltered(false);
    ASSERT_TRUE(other.locate(QStringLiteral("ID"), {2}));
    c.elsewhere(other);

    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("modificato"));
    if (c.rowGone) {
        try {
            ds.post();
            ADD_FAILURE() << "the post of a deleted row went through";
        } catch (const DataSetError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("La riga in modifica non esiste più")))
                << e.message().toStdString();
        }
    } else {
        ds.post();
        EXPECT_EQ(ds.fieldByName(QStringLiteral("ID")).asInteger(), c.current);
    }
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(allRows(ds).toStdString(), c.expected);
    // The cursor is placed on a row of its view (or on none).
    if (!ds.isEmpty()) {
        EXPECT_GE(ds.recNo(), 1);
    }
}

const auto noView = [](ClientDataSet &) {};
const auto rangeOnGroup1 = [](ClientDataSet &ds) { ds.setRange({1}, {1}); };
const auto filterOnGroup1 = [](ClientDataSet &ds) {
    ds.setFilter(QStringLiteral("GRUPPO=1"));
    ds.setFiltered(true);
};
const auto removeRow = [](ClientDataSet &other) { other.remove(); };
const auto moveToGroup2 = [](ClientDataSet &other) {
    other.edit();
    other.fieldByName(QStringLiteral("GRUPPO")).setAsInteger(2);
    other.post();
};

INSTANTIATE_TEST_SUITE_P(Cases, EditedRowElsewhereTest,
    ::testing::Values(LostRowCase {"DeletedThroughAClone", noView, removeRow, true, "1:1:n1 3:1:n3 4:2:n4 5:2:n5"},
        LostRowCase {"DeletedWhileInARange", rangeOnGroup1, removeRow, true, "1:1:n1 3:1:n3 4:2:n4 5:2:n5"},
        LostRowCase {"DeletedWhileFiltered", filterOnGroup1, removeRow, true, "1:1:n1 3:1:n3 4:2:n4 5:2:n5"},
        // The edit buffer holds the whole row: the post writes it back into the range or filter.
        LostRowCase {
            "MovedOutOfTheRange", rangeOnGroup1, moveToGroup2, false, "1:1:n1 2:1:modificato 3:1:n3 4:2:n4 5:2:n5"},
        LostRowCase {
            "MovedOutOfTheFilter", filterOnGroup1, moveToGroup2, false, "1:1:n1 2:1:modificato 3:1:n3 4:2:n4 5:2:n5"},
        LostRowCase {"ChangedInTheSameView", noView, moveToGroup2, false, "1:1:n1 2:1:modificato 3:1:n3 4:2:n4 5:2:n5"},
        // Out of the range before and after the post: written, and the cursor goes to the neighbour.
        LostRowCase {"StaysOutOfTheRange", rangeOnGroup1, moveToGroup2, false,
            "1:1:n1 2:2:modificato 3:1:n3 4:2:n4 5:2:n5", 2, 3},
        LostRowCase {"StaysOutOfTheFilter", filterOnGroup1, moveToGroup2, false,
            "1:1:n1 2:2:modificato 3:1:n3 4:2:n4 5:2:n5", 2, 3}),
    [](const ::testing::TestParamInfo<LostRowCase> &info) { return info.param.name; });

struct CloneFilterCase {
    const char *name;
    QString filter;
    int visible; // rows the clone shows
};

class CloneFilterTest : public ::testing::TestWithParam<CloneFilterCase> { };

TEST_P(CloneFilterTest, FilterOfACloneOutlivesItsSource)
{
    const CloneFilterCase &c = GetParam();
    auto source = std::make_unique<ClientDataSet>();
    fill(*source);
    source->setFilter(c.filter);
    source->setFiltered(true);
    ClientDataSet clone;
    clone.cloneCursor(*source);
    source.reset();

    EXPECT_EQ(clone.recordCount(), c.visible);
    clone.append();
    clone.fieldByName(QStringLiteral("ID")).setAsInteger(6);
    clone.fieldByName(QStringLiteral("GRUPPO")).setAsInteger(1);
    clone.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("n1"));
    clone.post();
    EXPECT_EQ(clone.recordCount(), c.visible + 1);
    clone.first();
    clone.edit();
    clone.fieldByName(QStringLiteral("GRUPPO")).setAsInteger(1);
    clone.post();
    EXPECT_EQ(clone.recordCount(), c.visible + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloneFilterTest,
    ::testing::Values(CloneFilterCase {"Number", QStringLiteral("GRUPPO=1"), 3},
        CloneFilterCase {"Text", QStringLiteral("NOME<'n4'"), 3},
        CloneFilterCase {"Combined", QStringLiteral("GRUPPO=1 AND NOT (NOME='n2')"), 2}),
    [](const ::testing::TestParamInfo<CloneFilterCase> &info) { return info.param.name; });

// Emptying starts the row ids again: what pointed at the old rows must not reach the new ones.
TEST(EmptiedTable, OldBookmarksAndEditsDoNotReachTheNewRows)
{
    ClientDataSet ds;
    fill(ds);
    ds.last();
    const Bookmark mark = ds.bookmark();
    ClientDataSet editor;
    editor.cloneCursor(ds);
    editor.last();
    editor.edit();
    editor.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("vecchia"));

    ds.emptyDataSet();
    for (int id = 11; id <= 15; ++id)
        addRow(ds, {{"ID", id}, {"GRUPPO", 1}, {"NOME", QStringLiteral("n%1").arg(id)}});

    EXPECT_FALSE(ds.bookmarkValid(mark));
    EXPECT_FALSE(ds.gotoBookmark(mark));
    EXPECT_THROW(editor.post(), DataSetError);
    EXPECT_EQ(allRows(ds).toStdString(), "11:1:n11 12:1:n12 13:1:n13 14:1:n14 15:1:n15");
}

} // namespace

namespace {

// A batch of changes through one cursor is taken back whole for every cursor of the table, its auto-increment
// included, and the views and indexes follow.
TEST(RowsSnapshotTest, RestoreTakesBackEveryChangeForEveryCursor)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.addField(QStringLiteral("GRUPPO"), ftInteger);
    ds.addField(QStringLiteral("NOME"), ftWideString, 20);
    ds.createDataSet();
    ds.addIndex(QStringLiteral("ByGruppo"), QStringLiteral("GRUPPO;ID"));
    for (int id = 1; id <= 5; ++id)
        addRow(ds, {{"ID", id}, {"GRUPPO", id <= 3 ? 1 : 2}, {"NOME", QStringLiteral("n%1").arg(id)}});
    ds.first();
    ds.next(); // row 3 inserted before ID 2: the stored order is not the id order
    ds.insert();
    ds.fieldByName(QStringLiteral("ID")).setAsInteger(6);
    ds.fieldByName(QStringLiteral("GRUPPO")).setAsInteger(1);
    ds.post();
    const QString prima = allRows(ds);
    ClientDataSet altro;
    altro.cloneCursor(ds);
    altro.setIndexName(QStringLiteral("ByGruppo"));
    altro.setRange({2}, {2});

    const RowsSnapshot s = ds.snapshotRows();
    ds.first();
    ds.remove();
    ds.locate(QStringLiteral("ID"), {4});
    ds.edit();
    ds.fieldByName(QStringLiteral("GRUPPO")).setAsInteger(1);
    ds.post();
    addRow(ds, {{"ID", 9}, {"GRUPPO", 2}});
    ds.emptyDataSet();
    addRow(ds, {{"ID", 10}, {"GRUPPO", 2}});

    ds.restoreRows(s);
    EXPECT_EQ(allRows(ds), prima);
    EXPECT_EQ(column(altro, QStringLiteral("ID")), QStringLiteral("4,5"));
    addRow(ds, {{"ID", 7}, {"GRUPPO", 2}});
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 7);
    EXPECT_EQ(column(altro, QStringLiteral("ID")), QStringLiteral("4,5,7"));
}

} // namespace
