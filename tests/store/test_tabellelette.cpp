/*
 * Checks a cache of tables read from file, which gives every reader its own copy and notices when
 * the file has changed. carica returns a new data set, while apri fills one supplied by the
 * caller. The tests write small tables of names, change one copy or the file, and compare what
 * each reader sees.
 */
#include "platform/dataset/clientdataset.h"
#include "store/ricostruzionetabella.h"
#include "store/tabellelette.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

void writeNames(const QString &file, std::initializer_list<const char *> names)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("NOME"), ftWideString, 30);
    ds.createDataSet();
    for (const char *n : names) {
        ds.append();
        ds.fieldByName(QStringLiteral("NOME")).setAsString(QString::fromLatin1(n));
        ds.post();
    }
    ScriviTabella(ds, file);
}

// Walks the whole table, so the cursor ends past the last row.
QString names(ClientDataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QStringLiteral("NOME")).asString();
    return out.join(u',');
}

TEST(TabelleLette, ReadersShareOneReadAndAChangedFileIsReadAgain)
{
    TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("SOGGETTI.XML"));
    writeNames(file, {"Rossi", "Bianchi"});
    TabelleLette lette;

    auto first = lette.carica(file);
    // A reader that changes the table changes its own copy.
    first->first();
    first->edit();
    first->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Neri"));
    first->post();
    auto second = lette.carica(file);
    EXPECT_EQ(names(*second), QStringLiteral("Rossi,Bianchi"));

    // Written in between (by anyone): the next reader reads the new file.
    writeNames(file, {"Verdi"});
    // Copies handed out earlier are not refreshed; second still shows the old names further down.
    EXPECT_EQ(names(*lette.carica(file)), QStringLiteral("Verdi"));

    ClientDataSet loaded;
    lette.apri(file, loaded);
    EXPECT_EQ(names(loaded), QStringLiteral("Verdi"));
    EXPECT_EQ(names(*second), QStringLiteral("Rossi,Bianchi"));
    EXPECT_EQ(names(*first), QStringLiteral("Neri,Bianchi"));

    // Given up to the load: a later load reads the file.
    ClientDataSet again;
    lette.apri(file, again);
    EXPECT_EQ(names(again), QStringLiteral("Verdi"));
}

TEST(TabelleLette, AMissingOrDamagedFileRaisesTheEngineError)
{
    TempFolder folder;
    TabelleLette lette;
    EXPECT_THROW(lette.carica(folder.filePath(QStringLiteral("MANCA.XML"))), DataSetError);
    // The elements are never closed, so parsing fails after the file has been found and opened.
    const QString damaged = folder.write(QStringLiteral("ROTTO.XML"), "<DATAPACKET><METADATA>");
    EXPECT_THROW(lette.carica(damaged), DataSetError);
    ClientDataSet ds;
    EXPECT_THROW(lette.apri(damaged, ds), DataSetError);
    // A failed load must not leave the caller's data set open.
    EXPECT_FALSE(ds.isActive());
}

} // namespace
