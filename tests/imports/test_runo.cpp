/*
 * Checks the import of Runo succession declarations from the source file to the document. One
 * sample declaration, built from fixed-width records, serves the tests of the text reader, the
 * writer and the dialog; the archive form is tested with small zip files and a fake table reader.
 * Reading fills the intermediate tables of TabelleRuno, renumbers the subjects, numbers the target
 * properties and ticks rows; ScriviDatiRuno then carries the ticked data into the document. A read
 * therefore has to come before a write, and the two have to agree on the kind of import.
 */
#include "documentovisuratest.h"
#include "imports/archivivisura.h"
#include "imports/runo.h"
#include "imports/timportarunoform.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/modalrunner.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using visuratest::DocumentoVisura;

// A fixed-width record: each text placed at its 1-based column.
QByteArray record(const char *tipo, std::initializer_list<std::pair<int, QString>> campi)
{
    QString riga = QString::fromLatin1(tipo);
    for (const auto &[colonna, testo] : campi) {
        // The line grows just enough to hold the field. For "1" at column 7 after the type "04" it
        // needs 7 - 1 + 1 = 7 characters, so it is padded to 7 and the text goes to index 6.
        if (riga.size() < colonna - 1 + testo.size())
            riga = riga.leftJustified(colonna - 1 + int(testo.size()), u' ');
        // As many characters are replaced as are put in, so columns to the right do not move. A
        // field placed later overwrites one it overlaps.
        riga.replace(colonna - 1, testo.size(), testo);
    }
    // One byte for each character, è as E8 and à as E0. In UTF-8 each of them would take two bytes
    // and push the later columns to the right.
    QByteArray b;
    for (const QChar c : riga)
        b.append(c == u'è' ? '\xE8' : c == u'à' ? '\xE0' : char(c.unicode()));
    return b + "\r\n";
}

// A subject with fixed birth and residence data; kind, id and names vary. A "2" at column 285
// keeps the subject out of the table, as 0010 shows, while the default leaves that field empty.
QByteArray soggetto(const char *id, const char *tipo, const char *cognome, const char *nome, const char *c285 = "")
{
    return record("04",
        {{7, QString::fromLatin1(tipo)}, {8, QString::fromLatin1(id)}, {13, QString::fromUtf8(cognome)},
            {41, QString::fromUtf8(nome)}, {72, "FORLI'"}, {112, "FC"}, {114, "05031950"}, {122, "1"}, {123, "1"},
            {124, "RSSMRA50C05D704X"}, {140, "CESENA"}, {180, "FC"}, {182, "VIA EMILIA"}, {228, "12"}, {234, "47521"},
            {285, QString::fromLatin1(c285)}});
}

// Lays the optional fields over a base record. Columns 215, 223 and 231 carry the share and the
// right, and 287 the group that ties the row to the "13" records.
QByteArray immobile(const char *comune, const char *catasto, const char *foglio, const char *mappale, const char *sub,
    const char *divendo, const char *divore, const char *diritto, const char *nota,
    std::initializer_list<std::pair<int, QString>> altri = {})
{
    // The amount at 193 has 11 digits, the last two being cents: 00000123456 is read as 1234.56.
    QByteArray r = record("05",
        {{13, QString::fromLatin1(comune)}, {53, "FC"}, {55, QString::fromLatin1(catasto)},
            {77, QString::fromLatin1(foglio)}, {81, QString::fromLatin1(mappale)}, {89, QString::fromLatin1(sub)},
            {94, "Via dell'Unità 3, è"}, {144, "2"}, {148, "A/2"}, {193, "00000123456"},
            {215, QString::fromLatin1(divendo)}, {223, QString::fromLatin1(divore)},
            {231, QString::fromLatin1(diritto)}, {287, QString::fromLatin1(nota)}});
    // The line break has to go before more fields are placed: its two characters would count as
    // columns, and a field beyond the end would land after it. The return statement puts it back.
    r.chop(2);
    QString s = QString::fromLatin1(r);
    // Same placing as in record(): {172, "5"} takes the place of one blank and leaves the amount
    // at 193 where it was.
    for (const auto &[colonna, testo] : altri) {
        if (s.size() < colonna - 1 + testo.size())
            s = s.leftJustified(colonna - 1 + int(testo.size()), u' ');
        s.replace(colonna - 1, testo.size(), testo);
    }
    return s.toLatin1() + "\r\n";
}

// Four subjects, one of them excluded, and four property rows: two in group 1, one in group 2 and
// a plot in group 0. The "13" records tie group 1 (column 3) to a subject id at 11, with the share
// at 15 and 23 and the code of the right at 31. Groups 2 and 0 have none, so the tests also see
// rows without share lines.
QByteArray dichiarazione()
{
    return record("01", {{7, "UFFICIO DI FORLI'"}, {161, "12062024"}, {169, "1234"}, {174, "9"}})
        + record("02", {{7, "BIANCHI"}, {35, "GIUSEPPE"}}) + soggetto("0007", "1", "Rossi", "Mario")
        + soggetto("0008", "2", "Verdi", "Anna", "1") + soggetto("0009", "3", "Neri", "Luca")
        + soggetto("0010", "1", "Escluso", "X", "2")
        + immobile("FORLI'", "CF", "3", "10", "1", "1", "2", "PIENA PROPRIETA'", "1", {{172, "5"}, {162, "80"}})
        + immobile("FORLI'", "CF", "3", "10", "2", "1", "2", "PIENA PROPRIETA'", "1")
        + immobile("FORLI'", "CF", "3", "11", "", "1", "1", "NUDA PROPRIETA'", "2")
        + immobile(
            "FORLI'", "CT", "8", "77", "", "1", "1", "PIENA PROPRIETA'", "0", {{153, "1"}, {162, "2"}, {167, "30"}})
        + record("13", {{3, "1"}, {11, "0007"}, {15, "1"}, {23, "2"}, {31, "01"}})
        + record("13", {{3, "1"}, {11, "0009"}, {15, "1"}, {23, "2"}, {31, "01"}})
        + record("13", {{3, "1"}, {11, "0042"}, {15, "0"}, {23, "2"}, {31, "08"}});
}

// The converters treat bad input differently: a blank date is simply invalid, an impossible one
// such as 31 February throws, and an amount that is not a number gives 0.
TEST(ConversioniRuno, DatesAmountsAndRights)
{
    EXPECT_FALSE(LeggiDataRuno(QStringLiteral("        ")).isValid());
    EXPECT_EQ(LeggiDataRuno(QStringLiteral("05031950")), QDate(1950, 3, 5));
    EXPECT_THROW(LeggiDataRuno(QStringLiteral("31021950")), ValtorError);
    // The last two digits are cents: 123456 / 100 = 1234.56.
    EXPECT_DOUBLE_EQ(LeggiImportoRuno(QStringLiteral("00000123456")), 1234.56);
    EXPECT_DOUBLE_EQ(LeggiImportoRuno(QStringLiteral("00000012345")), 123.45);
    // The sign may stand after the leading zeros: 00000-12345 is -12345 / 100 = -123.45.
    EXPECT_DOUBLE_EQ(LeggiImportoRuno(QStringLiteral("00000-12345")), -123.45);
    EXPECT_DOUBLE_EQ(LeggiImportoRuno(QStringLiteral("abcdefghijk")), 0);
    EXPECT_EQ(DescrizioneDirittoRuno(QStringLiteral("08T")), QStringLiteral("USUFRUTTO SU PROPRIETA' PER L'AREA"));
    // Codes are matched as written: "8" is not taken for "08", and an unknown code gives an empty
    // description instead of an error.
    EXPECT_EQ(DescrizioneDirittoRuno(QStringLiteral("8")), QString());
}

// Kind 3 on a document without properties: every record type read, the subject ids after the document's,
// the shares composed, the targets numbered by municipality and kind.
TEST(FileRuno, EveryRecordTypeIsReadIntoTheTables)
{
    TabelleRuno t;
    ElencoImmobiliVisura elenco;
    ContestoRuno c;
    c.nTipoImportazione = 3;
    // The highest subject id already used by the document, so the imported subjects start at 41.
    c.nUltimoIdSoggetto = 40;
    c.elenco = &elenco;
    // A simple rule whose result can be followed: the first building gives 1234.56 x 1 / 2 =
    // 617.28. The product with the double comes first, so the division is not the integer 1 / 2,
    // which would be 0.
    c.valoreCatastale = [](const QString &cat, int n, double rendita, int d, const QString &, int) {
        return cat == u"TERRENI" ? 1.0 : rendita * n / d;
    };
    const EsitoRuno esito = LeggiFileRuno(dichiarazione(), t, c);
    // An ASSERT, since the rest of the test reads records that would not be there.
    ASSERT_TRUE(esito.lDati);
    // Property rows, not subjects: the three buildings and the plot are ticked, as kind 3 does not
    // filter them by a focused property.
    EXPECT_EQ(esito.nSpuntati, 4);
    EXPECT_TRUE(esito.cMessaggio.isEmpty());

    t.DATI.first();
    EXPECT_EQ(t.DATI.fieldByName("REGISTRATOPRESSO").asString(), QStringLiteral("UFFICIO DI FORLI'"));
    EXPECT_EQ(t.DATI.fieldByName("REGISTRATODATA").asDate(), QDate(2024, 6, 12));
    EXPECT_EQ(t.DATI.fieldByName("REGISTRATONUM").asString(), QStringLiteral("1234"));
    EXPECT_EQ(t.DATI.fieldByName("DECUIUS").asString(), QStringLiteral("BIANCHI GIUSEPPE"));

    QStringList soggetti;
    // Sorting by IDUNICO fixes the order of the list compared below.
    t.SOGGETTI.setIndexFieldNames("IDUNICO");
    for (t.SOGGETTI.first(); !t.SOGGETTI.eof(); t.SOGGETTI.next())
        soggetti << QStringLiteral("%1:%2:%3:%4")
                        .arg(t.SOGGETTI.fieldByName("IDUNICO").asString(),
                            t.SOGGETTI.fieldByName("TIPOSOGGETTO").asString(),
                            t.SOGGETTI.fieldByName("COGNOME-RAGSOC").asString(),
                            t.SOGGETTI.fieldByName("IMPORT").asBoolean() ? "s" : "n");
    // File ids 0007, 0008 and 0009 become 41, 42 and 43, while the excluded 0010 gets no row. Just
    // the first, of kind 1 with column 285 empty, is ticked.
    EXPECT_EQ(soggetti, QStringList({"41:1:Rossi:s", "42:2:Verdi:n", "43:3:Neri:n"}));
    t.SOGGETTI.first();
    EXPECT_EQ(t.SOGGETTI.fieldByName("SESSO").asString(), QStringLiteral("MASCHILE"));
    EXPECT_EQ(t.SOGGETTI.fieldByName("DDINAS").asDate(), QDate(1950, 3, 5));
    EXPECT_EQ(t.SOGGETTI.fieldByName("CAPDIRES").asString(), QStringLiteral("47521"));

    t.IMMOBILI.first();
    EXPECT_EQ(t.IMMOBILI.fieldByName("UBICAZIONE").asString(), QStringLiteral("Via dell'Unità 3, è"));
    // The 5 at column 172 gets the word "vani" in front; the 80 at column 162 of the same record
    // plays no part in this text.
    EXPECT_EQ(t.IMMOBILI.fieldByName("CONSISTENZA").asString(), QStringLiteral("vani 5"));
    EXPECT_DOUBLE_EQ(t.IMMOBILI.fieldByName("RENDITA").asFloat(), 1234.56);
    EXPECT_DOUBLE_EQ(t.IMMOBILI.fieldByName("VALORECATASTALE").asFloat(), 617.28);
    EXPECT_EQ(t.IMMOBILI.fieldByName("IDIMMOBILE").asInteger(), -1);
    // One line for each "13" record of the group, with subject, numerator, denominator and right
    // separated by tabs. The subjects appear under their new ids, 0007 as 41 and 0009 as 43, and
    // the codes 01 and 08 are written out as rights.
    EXPECT_EQ(t.IMMOBILI.fieldByName("QUOTE").asString(),
        QStringLiteral("41\t1\t2\tPIENA PROPRIETA'\r\n43\t1\t2\tPIENA PROPRIETA'\r\n42\t0\t2\tUSUFRUTTO"));
    // The share of 0/2 is kept in QUOTE but left out of this readable text.
    EXPECT_EQ(t.IMMOBILI.fieldByName("QUOTETESTO").asString(),
        QStringLiteral("Rossi Mario (1/2 piena proprietà); Neri Luca (1/2 piena proprietà)"));
    t.IMMOBILI.last();
    // Hectares, ares and centiares come from columns 153, 162 and 167: 1 x 10000 + 2 x 100 + 30 =
    // 10230.
    EXPECT_DOUBLE_EQ(t.IMMOBILI.fieldByName("SUPCAT").asFloat(), 10230);
    // The municipality is that of the buildings but the kind differs, so the plot gets a target
    // number of its own.
    EXPECT_EQ(t.IMMOBILI.fieldByName("IDIMMOBILE").asInteger(), -2);
    EXPECT_EQ(t.IMMOBILI.fieldByName("TIPOIMMOBILE").asInteger(), 2);
    // Four rows but two targets, since the three building rows share -1.
    ASSERT_EQ(elenco.count(), 2);
    EXPECT_EQ(elenco.voci().at(0).cDescrizione, QStringLiteral("1) FORLI' (FC)"));
}

// Kind 2 works with one focused property, here a building with id 5, and the rows that count are
// those of its municipality and kind. The second half checks that a bad number is reported with
// its place in the file.
TEST(FileRuno, ABadNumberNamesItsLineAndKindTwoCountsTheRowsOfItsMunicipality)
{
    TabelleRuno t;
    ContestoRuno c;
    c.nTipoImportazione = 2;
    c.nIDImmobile = 5;
    c.nTipoImmobile = 1;
    c.nTipoFocalizzato = 1;
    // Lower case still matches the FORLI' of the file, and the message below repeats the name as
    // it is given here.
    c.cComuneImmobile = QStringLiteral("forli'");
    EsitoRuno esito = LeggiFileRuno(dichiarazione(), t, c);
    // Three of the four rows: the plot is in the right municipality but of the wrong kind.
    EXPECT_EQ(esito.nSpuntati, 3);
    EXPECT_TRUE(esito.cMessaggio.startsWith(
        QStringLiteral("Sono stati importati 3 immobili situati nel comune di forli' (catasto fabbricati).")))
        << esito.cMessaggio.toStdString();
    // Nothing may remain in this table after the read, although the declaration has three "13"
    // records.
    EXPECT_TRUE(t.INTESTANOTE.isEmpty());

    // The numerator "1x" stands in the second record. Lines count from 1, so the error has to name
    // "riga 2".
    const QByteArray guasto = record("01", {{7, "X"}}) + immobile("A", "CF", "1", "1", "", "1x", "1", "", "");
    try {
        LeggiFileRuno(guasto, t, c);
        ADD_FAILURE();
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("riga 2"))) << e.message().toStdString();
    }
}

// The document: one lot; the declaration's four property rows go to a new building and a new plot of Forlì.
class ScritturaRuno : public ::testing::Test {
protected:
    // Reads the sample into t, which the writer then takes. Kinds from 3 up get the list of
    // targets and lower ones none. A failed ASSERT ends this helper alone: the calling test goes
    // on, though it is reported as failed.
    void leggi(int nTipo, qint64 nId)
    {
        c.nTipoImportazione = nTipo;
        c.nIDImmobile = nId;
        c.elenco = nTipo >= 3 ? &elenco : nullptr;
        c.valoreCatastale = [](const QString &, int, double, int, const QString &, int) { return 10.0; };
        ASSERT_TRUE(LeggiFileRuno(dichiarazione(), t, c).lDati);
    }
    // Counts on a clone with range and filter removed, so the whole table is counted even if x is
    // limited to one property, and the position and limits of x stay as they were.
    int righe(ClientDataSet &x)
    {
        ClientDataSet cur;
        cur.cloneCursor(x);
        cur.cancelRange();
        cur.setFiltered(false);
        return cur.recordCount();
    }
    // The document written to. Like the other members it is rebuilt for each TEST_F, so what one
    // test writes cannot show in another.
    DocumentoVisura d;
    TabelleRuno t;
    ElencoImmobiliVisura elenco;
    ContestoRuno c;
    // The fixture assigns no lookup here; a test that needs one for municipalities sets comune
    // before it writes.
    ArchiviVisura archivi;
};

// Rows 1 to 3 share the building target and row 4 makes the plot, hence 2 properties and 4
// cadastral rows. Deeds follow the group and its share instead: rows 1 and 2 go into one deed, row
// 3 into a second and the plot into a third.
TEST_F(ScritturaRuno, SharesGroupTheDeedsAndTheSameTargetMakesOneProperty)
{
    leggi(3, -1);
    // An empty optional tells the writer that the municipality is not known; FORLI' also brings
    // the postal code checked at the end.
    archivi.comune = [](const QString &n) -> std::optional<DatiComuneVisura> {
        if (n == u"FORLI'")
            return DatiComuneVisura {QStringLiteral("FC"), QStringLiteral("47121")};
        return std::nullopt;
    };
    ScriviDatiRuno(*d.doc, t, 3, -1, archivi);
    // Just the subject ticked by the reader is written; the other two stay behind in the
    // intermediate table.
    EXPECT_EQ(righe(d.doc->ClientDataSetSOGGETTI), 1);
    EXPECT_EQ(righe(d.doc->ClientDataSetIMMOBILI), 2);
    EXPECT_EQ(righe(d.doc->ClientDataSetDATICATASTALI), 4);

    ClientDataSet atti;
    atti.cloneCursor(d.doc->ClientDataSetATTI);
    // A range carried over from the source would limit the list to some of the deeds, so it is
    // removed before the loop.
    atti.cancelRange();
    QStringList testi;
    for (atti.first(); !atti.eof(); atti.next())
        testi << QStringLiteral("%1/%2 %3 | %4 | %5")
                     .arg(atti.fieldByName("DIVENDO").asString(), atti.fieldByName("DIVORE").asString(),
                         atti.fieldByName("DIRITTO").asString(), atti.fieldByName("NOTE2").asString(),
                         atti.fieldByName("NOTE").asString());
    // Not every subject was imported: the deeds take the imported subjects' shares of each group.
    ASSERT_EQ(testi.size(), 3) << testi.join('\n').toStdString();
    // Group 1 is held by 0007 and 0009 with 1/2 each, but 0007 alone is imported, so the deed
    // takes 1/2. The two rows of the group are named together, separated by a semicolon.
    EXPECT_EQ(testi.at(0),
        QStringLiteral("1/2 della piena proprietà | Foglio 3, Mappale 10, Sub 1; Foglio 3, Mappale 10, "
                       "Sub 2 | in morte di BIANCHI GIUSEPPE"));
    // No share line names an imported subject: the rows' own share, not 0/0.
    EXPECT_TRUE(testi.at(1).startsWith(QStringLiteral("1/1 della nuda proprietà | Foglio 3, Mappale 11, Sub ")));
    EXPECT_TRUE(testi.at(2).endsWith(QStringLiteral("in morte di BIANCHI GIUSEPPE")));
    atti.first();
    EXPECT_EQ(atti.fieldByName("REGISTRATODATA").asDate(), QDate(2024, 6, 12));
    EXPECT_EQ(atti.fieldByName("TIPOLOGIA").asString(), QStringLiteral("Dichiarazione di successione"));

    ClientDataSet immobili;
    immobili.cloneCursor(d.doc->ClientDataSetIMMOBILI);
    immobili.first();
    EXPECT_EQ(immobili.fieldByName("COMUNE").asString(), QStringLiteral("FORLI'"));
    // 47121 comes from the lookup above; the 47521 in the sample belongs to the subjects'
    // residence.
    EXPECT_EQ(immobili.fieldByName("CAP").asString(), QStringLiteral("47121"));
    EXPECT_FALSE(immobili.fieldByName("QUOTEUNIVOCHE").asBoolean());
}

// Here the three subjects read are ticked by hand before the write, so no holder of group 1 is
// left out and the deed no longer depends on the share lines.
TEST_F(ScritturaRuno, WithEverySubjectImportedTheDeedTakesItsKeysShare)
{
    leggi(3, -1);
    for (t.SOGGETTI.first(); !t.SOGGETTI.eof(); t.SOGGETTI.next()) {
        // edit() opens the record for the change and post() stores it; both have to happen before
        // next() moves on.
        t.SOGGETTI.edit();
        t.SOGGETTI.fieldByName("IMPORT").setAsBoolean(true);
        t.SOGGETTI.post();
    }
    // No municipality lookup has been assigned in this test, so the write has to manage without
    // one.
    ScriviDatiRuno(*d.doc, t, 3, -1, archivi);
    ClientDataSet atti;
    atti.cloneCursor(d.doc->ClientDataSetATTI);
    atti.first();
    // The share is the 1/2 in columns 215 and 223 of the property rows. Adding up the share lines
    // of the group would give 1/2 + 1/2 + 0/2 = 1 instead.
    EXPECT_EQ(atti.fieldByName("DIVENDO").asInteger(), 1);
    EXPECT_EQ(atti.fieldByName("DIVORE").asInteger(), 2);
    EXPECT_EQ(righe(d.doc->ClientDataSetSOGGETTI), 3);
}

TEST_F(ScritturaRuno, AFailureOnTheThirdRowLeavesTheDocumentAsItWas)
{
    // A property that is there before the import, with an empty municipality, so that a change to
    // existing data would be noticed as well.
    d.aggiungiImmobile(1, QString());
    leggi(3, -1);
    // Taken after that property is added, so the later comparison includes it.
    const int nImmobili = righe(d.doc->ClientDataSetIMMOBILI);
    int nChiamate = 0;
    archivi.comune = [&](const QString &) -> std::optional<DatiComuneVisura> {
        // The first call, for the building, succeeds and the second fails. By then the earlier
        // rows have been dealt with, so the test shows that partial work is undone.
        if (++nChiamate == 2)
            throw ValtorError(QStringLiteral("guasto"));
        return std::nullopt;
    };
    // The plot's first row (the fourth) asks the municipalities a second time.
    EXPECT_THROW(ScriviDatiRuno(*d.doc, t, 3, -1, archivi), ValtorError);
    // The added rows have to be gone from each of the four tables, not just from the one being
    // written when the error came.
    EXPECT_EQ(righe(d.doc->ClientDataSetIMMOBILI), nImmobili);
    EXPECT_EQ(righe(d.doc->ClientDataSetSOGGETTI), 0);
    EXPECT_EQ(righe(d.doc->ClientDataSetDATICATASTALI), 0);
    EXPECT_EQ(righe(d.doc->ClientDataSetATTI), 0);
    ClientDataSet immobili;
    immobili.cloneCursor(d.doc->ClientDataSetIMMOBILI);
    immobili.first();
    // Row counts would not reveal a change inside the existing property, so its field is read too.
    EXPECT_TRUE(immobili.fieldByName("COMUNE").asString().isEmpty());
}

// The archive form read through a fake of the table reader.
class LettoreFinto : public LettoreTabelleRuno {
public:
    // Rows to hand back, by table name; a name that is not set gives an empty table.
    QHash<QString, RigheTabellaRuno> tabelle;
    // The folders asked for, in order of the calls, so a test can check where the files were
    // extracted even after the folder is gone.
    QStringList cartelle;
    RigheTabellaRuno leggi(const QString &cCartella, const QString &cTabella) override
    {
        cartelle << cCartella;
        // The rows do not come from this file, but it has to exist: the fake thereby proves that
        // the table was really extracted to the folder it is given.
        if (!QFile::exists(QDir(cCartella).filePath(cTabella + ".DAT")))
            throw ValtorError(QStringLiteral("manca ") + cTabella);
        return tabelle.value(cTabella);
    }
};

// Python's zipfile stores the names it is given, which is how an entry that begins with ../ can be
// made. Each member holds just the letter x, as the content comes from the fake reader. The file
// name is fixed, so a second call in the same folder replaces the first archive.
QString archivio(const QString &cCartella, const QStringList &membri)
{
    const QString cFile = QDir(cCartella).filePath("dichiarazione.RUNOX");
    QString out;
    const bool ok = runPython(QStringLiteral("import sys, zipfile\n"
                                             "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                             "for n in sys.argv[2:]:\n"
                                             "    z.writestr(n, b'x')\n"
                                             "z.close()\n"),
        QStringList {cFile} + membri, out);
    EXPECT_TRUE(ok) << out.toStdString();
    return cFile;
}

TEST(FileRunoX, TheTablesAreMappedAndTheExtractedFilesRemoved)
{
    TempFolder temp;
    // IMMOBILI.DAT lies in a subfolder of the archive, yet the fake wants the file directly in the
    // folder it receives. ALTRO.EXE belongs to no table and must not stop the read.
    const QString cFile = archivio(temp.path(),
        {"SOGGETTI.DAT", "dati/IMMOBILI.DAT", "INTESTANOTE.DAT", "GENERALI.DAT", "GENERALI.IDX", "ALTRO.EXE"});
    LettoreFinto lettore;
    // STATO 2 leaves the first subject out. The other has id 9 in the archive and becomes 1 in the
    // table.
    lettore.tabelle["SOGGETTI"] = {{{"STATO", 2}, {"IDUNICO", 5}, {"COGNOME", "Escluso"}},
        {{"STATO", 0}, {"IDUNICO", 9}, {"TIPOSOGGETTO", 1}, {"COGNOME", "Rossi"}, {"SESSO", "2"}}};
    // ETTARI is hectares, ares and centiares: "0.12.50" is 12 x 100 + 50 = 1250. "12,5" does not
    // have that form and gives 0. CATASTO "TT" is stored as CT. A given CONSISTENZA such as
    // "bosco" is kept, and a missing one takes the surface.
    lettore.tabelle["IMMOBILI"] = {{{"COMUNE", "CESENA"}, {"PROVINCIA", "FC"}, {"CATASTO", "TT"}, {"ETTARI", "0.12.50"},
                                       {"CONSISTENZA", "bosco"}, {"CALVAL", false}, {"VALORE", 777.5}, {"IDNOTA", 1}},
        {{"COMUNE", "CESENA"}, {"PROVINCIA", "FC"}, {"CATASTO", "CT"}, {"ETTARI", "0.12.50"}, {"CALVAL", true}},
        {{"COMUNE", "CESENA"}, {"PROVINCIA", "FC"}, {"CATASTO", "CT"}, {"ETTARI", "12,5"}}};
    // IDNOTA 1 ties the share to the first property. IDSOGGETTO is the archive's id, so 9 has to
    // follow the renumbering and appear as 1 in QUOTE.
    lettore.tabelle["INTESTANOTE"]
        = {{{"IDNOTA", 1}, {"IDSOGGETTO", 9}, {"DIVENDO", 1}, {"DIVORE", 1}, {"DIRITTO", "01"}}};
    // There is no registration date in this row, so REGISTRATODATA has to stay invalid without
    // raising an error.
    lettore.tabelle["GENERALI"] = {{{"UFFREG", "RIMINI"}, {"COGNOME", "Bianchi"}, {"NOME", "Ugo"}}};
    TabelleRuno t;
    ElencoImmobiliVisura elenco;
    ContestoRuno c;
    c.nTipoImportazione = 3;
    c.elenco = &elenco;
    // A fixed 42 makes a calculated value easy to tell from the 777.5 that comes with the archive.
    c.valoreCatastale = [](const QString &, int, double, int, const QString &, int) { return 42.0; };
    const EsitoRuno esito = LeggiFileRunoX(cFile, temp.path(), t, c, lettore);
    ASSERT_TRUE(esito.lDati);
    ASSERT_EQ(t.SOGGETTI.recordCount(), 1);
    t.SOGGETTI.first();
    EXPECT_EQ(t.SOGGETTI.fieldByName("IDUNICO").asInteger(), 1);
    EXPECT_EQ(t.SOGGETTI.fieldByName("SESSO").asString(), QStringLiteral("FEMMINILE"));
    QStringList righe;
    for (t.IMMOBILI.first(); !t.IMMOBILI.eof(); t.IMMOBILI.next())
        righe << QStringLiteral("%1:%2:%3:%4")
                     .arg(t.IMMOBILI.fieldByName("CATASTO").asString(),
                         t.IMMOBILI.fieldByName("CONSISTENZA").asString(), t.IMMOBILI.fieldByName("SUPCAT").asString(),
                         t.IMMOBILI.fieldByName("VALORECATASTALE").asString());
    // Without CALVAL the source value stands, none at all giving 0.
    EXPECT_EQ(righe, QStringList({"CT:bosco:1250:777,5", "CT:1250:1250:42", "CT:0:0:0"}));
    t.IMMOBILI.first();
    EXPECT_EQ(t.IMMOBILI.fieldByName("QUOTE").asString(), QStringLiteral("1\t1\t1\tPIENA PROPRIETA'"));
    t.DATI.first();
    EXPECT_EQ(t.DATI.fieldByName("DECUIUS").asString(), QStringLiteral("Bianchi Ugo"));
    EXPECT_FALSE(t.DATI.fieldByName("REGISTRATODATA").asDate().isValid());
    // first() must not be called on an empty list, hence the ASSERT.
    ASSERT_FALSE(lettore.cartelle.isEmpty());
    // The extraction folder has to be gone once the read is over; the next check shows that it had
    // been made under the folder passed in.
    EXPECT_FALSE(QDir(lettore.cartelle.first()).exists());
    EXPECT_TRUE(lettore.cartelle.first().startsWith(temp.path()));
}

TEST(FileRunoX, AHostileArchiveOrTheMissingReaderIsToldInItalian)
{
    TempFolder temp;
    LettoreFinto lettore;
    TabelleRuno t;
    ContestoRuno c;
    // One entry points outside the extraction folder. The regular SOGGETTI.DAT beside it must not
    // be enough for the archive to be accepted.
    const QString cOstile = archivio(temp.path(), {"../fuori-runo.DAT", "SOGGETTI.DAT"});
    try {
        LeggiFileRunoX(cOstile, temp.path(), t, c, lettore);
        ADD_FAILURE();
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("non è un archivio Runo leggibile")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir(temp.path()).filePath("../fuori-runo.DAT")));
    // No folder was recorded, so the archive is refused before a table is asked for.
    EXPECT_TRUE(lettore.cartelle.isEmpty());
    // The extraction folder is removed on the failing path too.
    EXPECT_EQ(QDir(temp.path()).entryList({"RUNOX-*"}, QDir::Dirs).size(), 0);

    const QString cFile = archivio(temp.path(), {"SOGGETTI.DAT"});
    // This archive has a regular member, so the refusal comes with the predefined table reader; it
    // has to be a ValtorError as well, which the callers can show.
    EXPECT_THROW(LeggiFileRunoX(cFile, temp.path(), t, c, LettoreTabelleRunoPredefinito()), ValtorError);
}

// The dialog: the extension in small letters is read as well; kind 3 turns the page before it writes.
TEST(ImportaRuno, TheWizardTurnsThePageThenWrites)
{
    DocumentoVisura d;
    ScriptedPrompter prompter;
    const QString cFile = d.temp.filePath("dichiarazione.runo");
    {
        // The inner block closes the file, and so writes out its buffer, before the import opens
        // it.
        QFile f(cFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dichiarazione());
    }
    int nPagine = 0;
    // The handler takes the place of the user: it receives the dialog, clicks through it and
    // returns. The handler set before is kept so that it can be put back.
    const auto precedente = ModalRunner::setHandler([&](QDialog &dialogo) {
        // The cast is not checked at run time; it holds because the import under test opens this
        // form.
        auto &form = static_cast<TImportaRunoForm &>(dialogo);
        EXPECT_EQ(form.cxButtonOK->text(), QStringLiteral("Avanti >>"));
        // The selected subject's and parcel's details, read-only, before anything is imported.
        const auto dettagli = [&form](const char *titolo) {
            // Gathers the texts of the boxes in the group with the given title. The indexes used
            // below (0, 4 and 5) follow the order in which findChildren visits the boxes, so
            // rearranging the fields in the form would shift them.
            QStringList testi;
            for (QGroupBox *g : form.findChildren<QGroupBox *>())
                if (g->title() == QString::fromUtf8(titolo))
                    for (QLineEdit *e : g->findChildren<QLineEdit *>()) {
                        EXPECT_TRUE(e->isReadOnly());
                        testi << e->text();
                    }
            return testi;
        };
        const QStringList soggetto = dettagli("Dettaglio anagrafica del soggetto selezionato");
        // In this lambda a failed ASSERT ends the handler alone; the test goes on to the checks
        // after the import.
        ASSERT_EQ(soggetto.size(), 12);
        EXPECT_FALSE(soggetto.at(0).isEmpty());
        EXPECT_EQ(soggetto.at(0), form.cxGridSOGGETTI->item(0, 3)->text());
        // For kind 3 the first click only turns the page. The index is saved for the check after
        // the dialog has closed, when the form may no longer exist.
        form.cxButtonOK->click();
        nPagine = form.cxPageControlRUNO->currentIndex();
        EXPECT_EQ(form.cxGridDATICATASTALI->rowCount(), 4);
        // A picture is saved just when VALTOR_SHOTS names a folder; without it the test leaves no
        // image.
        if (const QString foto = qEnvironmentVariable("VALTOR_SHOTS"); !foto.isEmpty())
            form.grab().save(QDir(foto).filePath(QStringLiteral("runo-immobili.png")));
        const QStringList particella = dettagli("Dettaglio del mappale/particella selezionata");
        ASSERT_EQ(particella.size(), 11);
        EXPECT_EQ(particella.at(4), form.cxGridDATICATASTALI->item(0, 5)->text()); // the sheet
        // The details have shown the first row so far; moving the current cell to the second has
        // to refresh them.
        form.cxGridDATICATASTALI->setCurrentCell(1, 2);
        EXPECT_EQ(dettagli("Dettaglio del mappale/particella selezionata").at(5),
            form.cxGridDATICATASTALI->item(1, 6)->text()); // the parcel of the row selected
        // On the second page the same button starts the write.
        form.cxButtonOK->click();
    });
    const bool lFatto = EseguiImportazioneRuno(d, cFile, 3, -1);
    // The handler captures local variables by reference, so it must not stay installed after the
    // test ends.
    ModalRunner::setHandler(precedente);
    EXPECT_TRUE(lFatto) << prompter.messageTexts().join('|').toStdString();
    EXPECT_EQ(nPagine, 1);
    ClientDataSet catasto;
    catasto.cloneCursor(d.doc->ClientDataSetDATICATASTALI);
    catasto.cancelRange();
    EXPECT_EQ(catasto.recordCount(), 4);

    // Removes earlier messages, so the comparison below sees just the one for the refused file.
    prompter.clear();
    // No x.txt has been created; the call has to return false and tell the user, without an
    // exception reaching the caller.
    EXPECT_FALSE(EseguiImportazioneRuno(d, d.temp.filePath("x.txt"), 3, -1));
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {"Il file selezionato non contiene dati relativi a soggetti ed immobili."});
}

} // namespace
