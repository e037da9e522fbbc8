/*
 * Runs LeggiRigheVisuraXML over XML land surveys and checks the rows it fills in and the errors it
 * throws. Each table is a new ClientDataSet whose fields CreaTabellaImmobiliVisura must lay out
 * before the reader runs, and the reader also takes a function that turns a municipality code into
 * a name. Good surveys are compared row by row through controllaRiga, which needs the rows in a
 * fixed order. Damaged ones must end in a ValtorError with the table left empty.
 */
#include "imports/lettori/tabellevisura.h"
#include "imports/lettori/visuraxml.h"
#include "platform/core/valtorerror.h"
#include "righevisuratest.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using visuratest::controllaRiga;

namespace {

// A default QVariant holds no value: the row lists use it for a field expected to be null, and
// write "" where an empty text is expected.
const QVariant nullo;

QByteArray leggi(const QString &relativo)
{
    QFile f(sourcePath(relativo));
    // ASSERT_TRUE works only in a function returning void, so a file that does not open is
    // recorded as a failure and the function still returns.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
    return f.readAll();
}

QString comuneDaCodice(const QString &cCodice)
{
    // A code other than H501 gives an empty name, which is how the survey per subject comes to
    // show Z999 in COMUNE.
    return cCodice == QLatin1String("H501") ? QStringLiteral("ROMA") : QString();
}

// The land registry's own shape: groups of units, values as attributes, land classes with their surface in
// square metres. It reads to the rows the same survey gives as a PDF.
TEST(VisuraXML, ReadsTheLandRegistrysShape)
{
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    const auto comuni = [](const QString &c) {
        return c == QLatin1String("H501") ? QStringLiteral("ROMA")
            : c == QLatin1String("L182")  ? QStringLiteral("TIVOLI")
                                          : QString();
    };
    const int n
        = LeggiRigheVisuraXML(leggi(QStringLiteral("tests/fixtures/visure/visura-soggetto-catasto.xml")), tab, comuni);
    // Fatal on purpose: the checks below address rows 1 to 5 by number.
    ASSERT_EQ(n, 5);
    controllaRiga(tab, 1,
        {{"CATASTO", "CF"}, {"COMUNE", "ROMA"}, {"SEZIONE", "A"}, {"FOGLIO", "12"}, {"MAPPALE", "345"}, {"SUB", "3"},
            {"ZONA", "1"}, {"CATEGORIA", "A/2"}, {"CLASSE", "2"}, {"CONSISTENZA", "vani 5,5"}, {"RENDITA", 1234.56},
            {"UBICAZIONE", "VIA APPIA NUOVA n. 12, piano 2"}, {"PIANO", "2"}, {"GRAFFATO", nullo}, {"IMPORT", nullo},
            {"PROVINCIA", nullo}});
    // The remark points to the preceding row, so a merged row means something only right after the
    // row it belongs to.
    controllaRiga(tab, 2,
        {{"FOGLIO", "12"}, {"MAPPALE", "345"}, {"SUB", "4"}, {"SEZIONE", "A"}, {"GRAFFATO", 1},
            {"OSSERVAZIONI", "Graffato al precedente progressivo"}});
    // SUB is expected as empty text and UBICAZIONE as null: the two are not interchangeable here.
    controllaRiga(tab, 3,
        {{"MAPPALE", "350"}, {"SUB", ""}, {"CATEGORIA", "C/1"}, {"CONSISTENZA", "mq 40"}, {"RENDITA", 800.0},
            {"UBICAZIONE", nullo}});
    // CONSISTENZA writes the surface as hectares.ares.centiares and SUPCAT holds it in square
    // metres: 000.50.00 is 50 ares, 5000 square metres.
    controllaRiga(tab, 4,
        {{"CATASTO", "CT"}, {"COMUNE", "TIVOLI"}, {"FOGLIO", "7"}, {"MAPPALE", "45 (AA)"}, {"UBICAZIONE", "Seminativo"},
            {"CLASSE", "2"}, {"CONSISTENZA", "000.50.00"}, {"SUPCAT", 5000.0}, {"RENDITA", 10.0}, {"RAL", 4.0}});
    // A single point is the decimal mark, the format holds no grouping: "1.234" is 1.234, kept to the cent.
    controllaRiga(tab, 5,
        {{"MAPPALE", "45 (AB)"}, {"UBICAZIONE", "Uliveto"}, {"CONSISTENZA", "000.30.00"}, {"SUPCAT", 3000.0},
            {"RENDITA", 3.0}, {"RAL", 1.23}});
}

TEST(VisuraXML, ReadsEveryElementOfASurveyPerSubject)
{
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    const int n
        = LeggiRigheVisuraXML(leggi(QStringLiteral("tests/fixtures/visure/visura-soggetto.xml")), tab, comuneDaCodice);
    ASSERT_EQ(n, 7);
    // The returned count must agree with the records really in the table, merged rows included.
    ASSERT_EQ(tab.recordCount(), 7);
    // a building with three identifiers: one row and two merged rows, in that order
    controllaRiga(tab, 1,
        {{"CATASTO", "CF"}, {"COMUNE", "ROMA"}, {"SEZIONE", "A"}, {"FOGLIO", "12"}, {"MAPPALE", "345"}, {"SUB", "3"},
            {"ZONA", "1"}, {"CATEGORIA", "A/2"}, {"CLASSE", "3"}, {"CONSISTENZA", "vani 5,5"}, {"RENDITA", 1234.56},
            {"UBICAZIONE", "VIA DELLA CONCILIAZIONE 22, piano 2"}, {"NCIVICO", "22"}, {"PIANO", "2"},
            {"GRAFFATO", nullo}, {"IMPORT", nullo}, {"PROVINCIA", nullo}, {"IDIMMOBILE", nullo}, {"DIVENDO", 1},
            {"DIVORE", 1}, {"QUOTA", "1/1"}, {"DIRITTO", "PIENA PROPRIETA'"}});
    // A merged row repeats the municipality but leaves CATEGORIA null.
    controllaRiga(tab, 2,
        {{"FOGLIO", "12"}, {"MAPPALE", "346"}, {"SUB", "1"}, {"GRAFFATO", 1},
            {"OSSERVAZIONI", "Graffato al precedente progressivo"}, {"CATEGORIA", nullo}, {"COMUNE", "ROMA"}});
    controllaRiga(tab, 3, {{"MAPPALE", "347"}, {"GRAFFATO", 1}});
    // an amount written with a comma reads the same in any locale
    controllaRiga(tab, 4, {{"FOGLIO", "13"}, {"RENDITA", 87.3}, {"UBICAZIONE", "VIA OSTIENSE 5"}});
    // land: one row per classification, the portion in the parcel, an unknown code shown as itself
    controllaRiga(tab, 5,
        {{"CATASTO", "CT"}, {"COMUNE", "Z999"}, {"FOGLIO", "7"}, {"MAPPALE", "45 (A)"},
            {"UBICAZIONE", "Seminativo irriguo"}, {"CLASSE", "2"}, {"RENDITA", 12.34}, {"RAL", 5.67},
            {"CONSISTENZA", "001.05.00"}, {"SUPCAT", 10500.0}, {"PORZIONE", nullo}});
    // An income that is absent stays null and does not become 0.
    controllaRiga(tab, 6,
        {{"MAPPALE", "45 (B)"}, {"UBICAZIONE", "Uliveto"}, {"RENDITA", nullo}, {"CONSISTENZA", "000.30.00"},
            {"SUPCAT", 3000.0}});
    controllaRiga(tab, 7, {{"MAPPALE", "45"}, {"UBICAZIONE", "Bosco"}, {"CONSISTENZA", nullo}});
}

TEST(VisuraXML, AFileWithoutTheSurveyGivesNoRow)
{
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    // Well-formed XML without a survey is no error: the reader returns 0 instead of throwing.
    EXPECT_EQ(LeggiRigheVisuraXML("<?xml version=\"1.0\"?><Altro><Dati/></Altro>", tab, comuneDaCodice), 0);
    EXPECT_EQ(tab.recordCount(), 0);
}

// One damaged input: the bytes given to the reader and a piece of text its error message must
// contain.
struct CasoOstile {
    const char *name;
    QByteArray dati;
    const char *messaggio;
};
VALTOR_PRINT_CASE_NAME(CasoOstile)

class VisuraXMLOstile : public testing::TestWithParam<CasoOstile> { };

TEST_P(VisuraXMLOstile, GivesAClearErrorAndNoRow)
{
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    try {
        LeggiRigheVisuraXML(GetParam().dati, tab, comuneDaCodice);
        // Reached only when nothing was thrown; FAIL leaves the test at once.
        FAIL() << "nessun errore";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messaggio))) << e.message().toStdString();
    }
    // Rows read before the damage was met must not stay behind, or a caller would see half a
    // survey.
    EXPECT_EQ(tab.recordCount(), 0);
}

// The fixture files are read while the cases are being built, before the test bodies run.
// RowsBeforeTheDamage closes one building and leaves the second open, so the reader meets a
// complete unit before the error.
INSTANTIATE_TEST_SUITE_P(File, VisuraXMLOstile,
    testing::Values(CasoOstile {"EntityBomb", leggi("tests/fixtures/visure/fuzz-xml/entity-bomb.xml"), "entità"},
        CasoOstile {
            "Truncated", leggi("tests/fixtures/visure/fuzz-xml/truncated.xml"), "non è un documento XML valido"},
        CasoOstile {"Latin1Bytes", leggi("tests/fixtures/visure/fuzz-xml/latin1-bytes.xml"), "UTF-8"},
        CasoOstile {"DeepNesting", leggi("tests/fixtures/visure/fuzz-xml/deep-nesting.xml"), "troppo profonda"},
        CasoOstile {"UndeclaredEntity", leggi("tests/fixtures/visure/fuzz-xml/undeclared-entity.xml"),
            "non è un documento XML valido"},
        CasoOstile {"RowsBeforeTheDamage",
            "<R><VisuraSoggettoAttuale><GruppoUnitaVirurirovor><TipoCatasto>F</TipoCatasto><ImmobileFabbricati>"
            "<DatiIdentificativi/></ImmobileFabbricati><ImmobileFabbricati>",
            "non è un documento XML valido"}));

// Inputs the XML fuzzer once found: each is read or refused with a ValtorError, never worse.
TEST(VisuraXMLOstile, FuzzerRegressionInputs)
{
    const QDir cartella(sourcePath(QStringLiteral("tests/fixtures/visure/fuzz-xml")));
    const QStringList files = cartella.entryList(QDir::Files);
    // Without this check an empty or missing folder would let the loop pass with nothing tested.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &nome : files) {
        SCOPED_TRACE(nome.toStdString());
        ClientDataSet tab;
        CreaTabellaImmobiliVisura(tab);
        try {
            // Both outcomes are accepted, but an exception of another type is not caught here and
            // fails the test.
            LeggiRigheVisuraXML(leggi(QStringLiteral("tests/fixtures/visure/fuzz-xml/") + nome), tab, comuneDaCodice);
        } catch (const ValtorError &) {
            EXPECT_EQ(tab.recordCount(), 0);
        }
    }
}

} // namespace
