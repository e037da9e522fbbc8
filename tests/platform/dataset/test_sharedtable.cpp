/*
 * Checks that one table handed out by share() can be opened by several datasets, each of which
 * sees the shared rows until it changes something and then goes on with rows of its own. The
 * handle keeps the rows as they were when it was taken, so datasets opened later still start from
 * them. Clones are the exception, as they follow the dataset they were cloned from.
 */
#include "datasettestutil.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

// The counter numbers the three rows 1 to 3, so the next row appended to any copy gets 4.
void buildNames(ClientDataSet &ds)
{
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("NOME"), ftWideString, 30);
    ds.createDataSet();
    for (const char *name : {"Rossi", "Bianchi", "Verdi"})
        addRow(ds, {{"NOME", QString::fromLatin1(name)}});
}

const QString nome = QStringLiteral("NOME");

TEST(SharedTable, EachReaderKeepsTheTableAsSharedWhileAnotherChangesItsOwn)
{
    ClientDataSet first;
    buildNames(first);
    const SharedTable shared = first.share();

    ClientDataSet second;
    second.openShared(shared);
    ClientDataSet third;
    third.openShared(shared);

    // A post, a delete and an emptied table each stay with the dataset that made them.
    second.first();
    second.edit();
    second.fieldByName(nome).setAsString(QStringLiteral("Neri"));
    second.post();
    addRow(second, {{"NOME", QStringLiteral("Gialli")}});
    third.last();
    third.remove();
    // The dataset that gave out the table empties its own view of it last, and the handle must
    // still hold three rows afterwards.
    first.emptyDataSet();

    EXPECT_EQ(column(second, nome), QStringLiteral("Neri,Bianchi,Verdi,Gialli"));
    EXPECT_EQ(column(third, nome), QStringLiteral("Rossi,Bianchi"));
    EXPECT_EQ(first.recordCount(), 0);
    ClientDataSet later;
    later.openShared(shared);
    EXPECT_EQ(column(later, nome), QStringLiteral("Rossi,Bianchi,Verdi"));
    // The counter went on from the shared table's in each copy.
    second.last();
    EXPECT_EQ(second.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 4);
}

TEST(SharedTable, IndexesAndPositionStayWithTheDataset)
{
    ClientDataSet source;
    buildNames(source);
    SharedTable shared = source.share();
    ClientDataSet reader;
    reader.openShared(shared);

    source.addIndex(QStringLiteral("NomeIndex"), nome);
    source.setIndexName(QStringLiteral("NomeIndex"));
    EXPECT_EQ(column(source, nome), QStringLiteral("Bianchi,Rossi,Verdi"));
    EXPECT_TRUE(reader.indexNames().isEmpty());
    EXPECT_EQ(column(reader, nome), QStringLiteral("Rossi,Bianchi,Verdi"));

    // A change made while an index and a row are current keeps both in the copy.
    ClientDataSet ordered;
    ordered.openShared(shared);
    ordered.addIndex(QStringLiteral("NomeIndex"), nome);
    ordered.setIndexName(QStringLiteral("NomeIndex"));
    // Opened again, it keeps its index on its own copy.
    ordered.close();
    ordered.openShared(shared);
    // Rossi is second in the index order Bianchi, Rossi, Verdi. Renamed to Abate it becomes first,
    // and the cursor must go with the record rather than stay on the second place.
    ASSERT_TRUE(ordered.locate(nome, {QStringLiteral("Rossi")}));
    ordered.edit();
    ordered.fieldByName(nome).setAsString(QStringLiteral("Abate"));
    ordered.post();
    EXPECT_EQ(ordered.fieldByName(nome).asString(), QStringLiteral("Abate"));
    EXPECT_EQ(column(ordered, nome), QStringLiteral("Abate,Bianchi,Verdi"));
    EXPECT_EQ(column(reader, nome), QStringLiteral("Rossi,Bianchi,Verdi"));
}

TEST(SharedTable, ClonesOfASharedDatasetSeeEachOther)
{
    ClientDataSet source;
    buildNames(source);
    ClientDataSet clone;
    clone.cloneCursor(source);
    const SharedTable shared = source.share();
    ClientDataSet secondClone;
    secondClone.cloneCursor(source);

    // One clone was made before share() and one after it. Both must count the fourth row, so the
    // source and its clones end up on the same changed table while the handle keeps three rows.
    addRow(source, {{"NOME", QStringLiteral("Gialli")}});
    EXPECT_EQ(clone.recordCount(), 4);
    EXPECT_EQ(secondClone.recordCount(), 4);
    ClientDataSet reader;
    reader.openShared(shared);
    EXPECT_EQ(reader.recordCount(), 3);
}

TEST(SharedTable, TakingTheTableKeepsFieldsAndHandlersByName)
{
    ClientDataSet source;
    buildNames(source);
    SharedTable shared = source.share();

    ClientDataSet target;
    // The fields are declared in the opposite order to the table's, so opening has to match them
    // by name and then put them in the table's order.
    target.addField(nome, ftWideString, 30);
    target.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    Field &held = target.fieldByName(nome);
    int changes = 0;
    held.onChange().attach([&](Field &) { ++changes; });
    target.openShared(std::move(shared));
    EXPECT_TRUE(shared.isNull());
    // The same Field object must survive the opening, or held would dangle and its handler would
    // be lost.
    EXPECT_EQ(&target.fieldByName(nome), &held);
    EXPECT_EQ(target.field(0).name(), QStringLiteral("IDUNICO"));
    target.first();
    target.edit();
    held.setAsString(QStringLiteral("Neri"));
    target.post();
    EXPECT_EQ(changes, 1);
    // Moving the handle away does not make the target the sole owner: the source still uses the
    // table and must not see the edit.
    source.first();
    EXPECT_EQ(source.fieldByName(nome).asString(), QStringLiteral("Rossi"));
}

} // namespace
