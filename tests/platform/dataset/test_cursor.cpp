/*
 * Covers how a ClientDataSet cursor moves and what its edits do to the table: positions at both
 * ends, auto-increment ids, the place of a posted row in an index, cancel, delete and the copying
 * of field definitions. The tests share a fixture that builds an empty four-field table afresh for
 * each of them. Most rows are added with addRow, which leaves the cursor on the row it posted, and
 * several tests rely on that instead of moving first.
 */
#include "datasettestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the test that copies the definitions reaches ORDINE as number 2 and
        // DESCRIZIONE as number 3.
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        ds.addField(QStringLiteral("IDIMMOBILE"), ftInteger);
        ds.addField(QStringLiteral("ORDINE"), ftInteger);
        ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
        ds.createDataSet();
    }
    ClientDataSet ds;
};

TEST_F(CursorTest, EmptyTableIsAtBothEnds)
{
    EXPECT_TRUE(ds.isActive());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    // Record numbers start at 1, so 0 means that there is no current row.
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_THROW(ds.remove(), DataSetError);
}

TEST_F(CursorTest, WithNoIndexRowsKeepInsertionOrder)
{
    addRow(ds, {{"ORDINE", 3}});
    addRow(ds, {{"ORDINE", 1}});
    addRow(ds, {{"ORDINE", 2}});
    EXPECT_EQ(column(ds, QStringLiteral("ORDINE")), QStringLiteral("3,1,2"));
    EXPECT_EQ(ds.recordCount(), 3);
    ds.last();
    EXPECT_EQ(ds.recNo(), 3);
    // After last() the cursor is at eof and still on the last row, so prior() goes to the row
    // before it, the one with 1.
    EXPECT_TRUE(ds.eof());
    ds.prior();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(), 1);
}

TEST_F(CursorTest, AutoIncrementIdsAreNeverReusedAndWrittenIdsRaiseTheCounter)
{
    addRow(ds, {{"IDUNICO", 1}});
    addRow(ds, {{"IDUNICO", 4}});
    addRow(ds, {{"IDUNICO", 9}});
    ds.last();
    // Removes the row with id 9. The next id is still 10, so the counter does not follow the
    // highest id left in the table.
    ds.remove();
    addRow(ds, {{"DESCRIZIONE", QStringLiteral("nuova")}});
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 10);
    addRow(ds, {});
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 11);
}

TEST_F(CursorTest, CounterSurvivesASaveAndAReload)
{
    TempFolder folder;
    for (int id : {1, 4, 9})
        addRow(ds, {{"IDUNICO", id}});
    // New rows go into the loaded copy only, so ds keeps its three rows and each form must give
    // 10. The path stays the same and the form is not passed to the load, which has to find it
    // from the content of the file.
    for (PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml, PacketFormat::XmlUtf8}) {
        const QString path = folder.filePath(QStringLiteral("T.DAT"));
        ds.saveToFile(path, format);
        ClientDataSet loaded;
        loaded.loadFromFile(path);
        addRow(loaded, {});
        EXPECT_EQ(loaded.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 10) << int(format);
    }
}

TEST_F(CursorTest, PostedRowTakesItsPlaceInTheIndexAndStaysCurrent)
{
    // IDUNICO closes the key, so rows with equal IDIMMOBILE and ORDINE still have different keys
    // in the unique index.
    ds.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
        {IndexOption::Primary, IndexOption::Unique});
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    addRow(ds, {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DESCRIZIONE", QStringLiteral("b")}});
    addRow(ds, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", QStringLiteral("a")}});
    addRow(ds, {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"DESCRIZIONE", QStringLiteral("c")}});
    EXPECT_EQ(column(ds, QStringLiteral("DESCRIZIONE")), QStringLiteral("a,b,c"));
    // Fatal, because the edit below would otherwise change whichever row happened to be current.
    ASSERT_TRUE(ds.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("a")}));
    ds.edit();
    // The key goes from 1;1 to 1;5, past the 1;2 of row b and before the 2;1 of row c: the row
    // becomes the second one and the cursor goes with it.
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(5);
    ds.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("a"));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(column(ds, QStringLiteral("DESCRIZIONE")), QStringLiteral("b,a,c"));
}

TEST_F(CursorTest, CancelDropsTheEditAndTheNewRow)
{
    addRow(ds, {{"DESCRIZIONE", QStringLiteral("uno")}});
    ds.edit();
    ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("due"));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("uno"));
    ds.append();
    ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("tre"));
    // Cancelling an append leaves no row behind: the count is still that of the one row posted at
    // the start.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST_F(CursorTest, MovingWhileEditingPostsTheRecord)
{
    addRow(ds, {{"ORDINE", 1}});
    addRow(ds, {{"ORDINE", 2}});
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(7);
    // Moving away posts the pending edit instead of dropping it, which is why the 7 is found in
    // the table afterwards.
    ds.next();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(column(ds, QStringLiteral("ORDINE")), QStringLiteral("7,2"));
}

TEST_F(CursorTest, DeleteMovesToTheNeighbour)
{
    for (int i = 1; i <= 3; ++i)
        addRow(ds, {{"ORDINE", i}});
    ds.setRecNo(2);
    // Removing the middle row goes on to the one after it. When the last row is removed there is
    // none after it, and the cursor steps back to the one before.
    ds.remove();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(), 3);
    ds.remove();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(), 1);
    ds.remove();
    EXPECT_TRUE(ds.isEmpty());
}

TEST_F(CursorTest, DefinitionsAreCopiedWithAChangedWidthAndExtended)
{
    addRow(ds, {{"DESCRIZIONE", QStringLiteral("una descrizione lunga")}});
    QList<FieldDef> defs = ds.fieldDefs();
    defs[3].size = 10;
    defs[2].type = ftBCD;
    ClientDataSet rebuilt;
    rebuilt.setFieldDefs(defs);
    rebuilt.addField(QStringLiteral("NUOVO"), ftBoolean);
    // Names are compared without regard to case, so this one clashes with NUOVO.
    EXPECT_THROW(rebuilt.addField(QStringLiteral("nuovo"), ftInteger), DataSetError);
    EXPECT_THROW(rebuilt.addField(QStringLiteral("CON SPAZIO"), ftInteger), DataSetError);
    rebuilt.createDataSet();
    // Once the table is created its fields are fixed.
    EXPECT_THROW(rebuilt.addField(QStringLiteral("TARDI"), ftInteger), DataSetError);
    // Four copied fields and NUOVO: the refused ones left nothing behind.
    ASSERT_EQ(rebuilt.fieldCount(), 5);
    EXPECT_EQ(rebuilt.fieldByName(QStringLiteral("ORDINE")).dataType(), ftBCD);
    EXPECT_EQ(rebuilt.fieldByName(QStringLiteral("DESCRIZIONE")).size(), 10);
    rebuilt.append();
    for (int i = 0; i < ds.fieldCount(); ++i) {
        // The id is not copied, so the new table numbers the row from its own counter, starting at
        // 1. Fields are matched by name, and values pass through the changed type and width on the
        // way.
        if (ds.field(i).dataType() != ftAutoInc)
            rebuilt.fieldByName(ds.field(i).name()).setValue(ds.field(i).value());
    }
    rebuilt.post();
    EXPECT_EQ(rebuilt.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("una descri"));
    EXPECT_EQ(rebuilt.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 1);
}

TEST_F(CursorTest, EmptyDataSetKeepsTheCounter)
{
    addRow(ds, {});
    addRow(ds, {});
    // The two ids already given stay used, so the next row gets 3.
    ds.emptyDataSet();
    EXPECT_TRUE(ds.isEmpty());
    addRow(ds, {});
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
}

} // namespace
