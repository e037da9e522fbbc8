/*
 * Checks the files that CalcoloValoreNormale produces for one property: the calculation PDF (type
 * 1), the workbook (type 2) and the PDF of the zone's quotations (type 3). Before each test the
 * fixture writes the property, its three cadastral rows and a small quotation cache to disk. The
 * test then asks for an output and reads the text or cells back from the file whose path is
 * returned. The expected amounts follow from the fixture's rows, so changing a surface, a price or
 * the share there moves the expectations in the tests.
 */
#include "documentodiprova.h"
#include "platform/core/formatsettings.h"
#include "platform/pdf/testopdf.h"
#include "sheets/calcolovaloreomi.h"
#include "testsupport.h"
#include "valuation/valoreomi.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The fixture's first property in zone RM00000001 of the 1st semester 2018: a flat on the sixth floor (K 1) at
// its share, an office (A/10, no K) and a land row; the quotation cache and zone cache in the system folder.
class ValoreNormale : public ::testing::Test {
protected:
    // Runs before the test body, so a test that needs other data edits the tables again with
    // modifica before calling esegui. riempi comes before the edits because they locate property 1
    // and need it to be there.
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        prova.scriviIntestazione();
        prova.modifica(DocTable::IMMOBILI, [this](ClientDataSet &d) {
            d.locate(QStringLiteral("IDUNICO"), {1});
            d.edit();
            d.fieldByName("COMUNE").setAsString(QStringLiteral("Roma (capitale)"));
            d.fieldByName("PROVINCIA").setAsString(QStringLiteral("RM"));
            d.fieldByName("OMISEMESTRE").setAsString(QStringLiteral("ZONE2018.01.CDS"));
            d.fieldByName("OMICODICEZONA").setAsString(QStringLiteral("RM00000001"));
            d.fieldByName("OMICODICEZONADESC").setAsString(QStringLiteral("B1 - CENTRO STORICO"));
            // With the divisor 2 on the next line the share is 1/2, which halves the row values:
            // 144.000 becomes 72.000 and 200.000 becomes 100.000.
            d.fieldByName("QUOTASTIMATADIVENDO").setAsInteger(nDividendo);
            d.fieldByName("QUOTASTIMATADIVORE").setAsInteger(2);
            d.post();
        });
        prova.modifica(DocTable::DATICATASTALI, [](ClientDataSet &d) {
            // Drops the rows already in the table, so the property has just the three below and
            // the block positions checked in the workbook hold.
            d.emptyDataSet();
            // Flat: K 1 takes the unit value to the maximum, 3.000; times 1,2 it is 3.600, and
            // over 40 m² 144.000. Office: without K the unit value is the mean of 1.800 and 2.200,
            // that is 2.000, and over 100 m² 200.000. The land row carries no quotation at all.
            const QList<QList<std::pair<const char *, QVariant>>> righe = {
                {{"CATASTO", "CF"}, {"CATEGORIA", "A/2"}, {"OMITIPOLOGIA", "Abitazioni civili"},
                    {"OMISTATO", "NORMALE"}, {"OMIPIANO", "6"}, {"OMISUPMQ", 40.0}, {"OMIVALMIN", 2000.0},
                    {"OMIVALMAX", 3000.0}, {"OMIFATTOREK", 1.0}, {"OMICOEFFCORRETTIVO", 1.2}, {"OMIVALORE", 144000.0}},
                {{"CATASTO", "CF"}, {"CATEGORIA", "A/10"}, {"OMITIPOLOGIA", "Uffici"}, {"OMISTATO", "NORMALE"},
                    {"OMIPIANO", "3"}, {"OMISUPMQ", 100.0}, {"OMIVALMIN", 1800.0}, {"OMIVALMAX", 2200.0},
                    {"OMICOEFFCORRETTIVO", 1.0}, {"OMIVALORE", 200000.0}},
                {{"CATASTO", "CT"}, {"UBICAZIONE", "Seminativo"}}};
            int n = 0;
            for (const auto &r : righe) {
                d.append();
                d.fieldByName("IDIMMOBILE").setAsInteger(1);
                d.fieldByName("ORDINE").setAsInteger(++n);
                // Fields not named in a row stay unset. This is how the office comes to have no
                // OMIFATTOREK, which the calculation treats differently from a K of 1.
                for (const auto &[campo, valore] : r)
                    d.fieldByName(QString::fromLatin1(campo)).setValue(valore);
                d.post();
            }
        });
        // The cache sits in the OMI subfolder of the system path. Its file name carries the same
        // 2018.01 as the property's OMISEMESTRE, so the two must change together.
        const QDir omi(QDir(prova.config.cSystemPath).filePath(QStringLiteral("OMI")));
        QDir().mkpath(omi.path());
        ClientDataSet valori;
        // Gives the empty dataset its fields; the appends below need them.
        CreaCacheValoriOMI(valori);
        // Three quotations belong to the property's zone. The one in RM00000002 is there to be
        // left out, which TheQuotationsOfTheZone checks. Just the first element names the tuple
        // type; the others are converted to it, so they need the same five values in the same
        // order.
        for (const auto &[zona, tipo, stato, min, max] :
            {std::tuple {"RM00000001", "01", "NORMALE", 2000, 3000}, {"RM00000001", "04", "NORMALE", 1800, 2200},
                {"RM00000002", "02", "NORMALE", 1, 2}, {"RM00000001", "07", "OTTIMO", 1500, 2100}}) {
            valori.append();
            valori.fieldByName("IDZONA").setAsString(QLatin1String(zona));
            valori.fieldByName("IDTIPOLOGIA").setAsString(QLatin1String(tipo));
            valori.fieldByName("STATO").setAsString(QLatin1String(stato));
            valori.fieldByName("MIN").setAsInteger(min);
            valori.fieldByName("MAX").setAsInteger(max);
            valori.post();
        }
        valori.saveToFile(omi.filePath(QStringLiteral("VALORI2018.01.CDS")));
    }
    // Prints for property 1 and returns the path of the file, or an empty string when the type is
    // unknown.
    QString esegui(int nTipo) { return CalcoloValoreNormale(prova.config, prova.cartella, nTipo, 1); }

    // Decimal comma and thousands dot for the life of the test; expected texts such as 2.000,00
    // depend on it.
    ScopedFormatSettings formato {u',', u'.'};
    TempFolder radice;
    // Built from the path of radice, so it must stay declared after it: members are constructed in
    // order of declaration.
    DocumentoDiProva prova {radice.path()};
    RecordingShellOpener apertura;
    int nDividendo = 1;
};

TEST_F(ValoreNormale, TheCalculationPdfSetsOutEachRow)
{
    const QString file = esegui(1);
    ASSERT_TRUE(file.endsWith(QStringLiteral("CALCOLO VALORE NORMALE.PDF"))) << file.toStdString();
    // The file is opened once, and it is the very path that was returned.
    EXPECT_EQ(apertura.opened, QStringList {file});
    const QString t = pdfPageTexts(file).join(u'\n');
    for (const char *atteso :
        {"CALCOLO VALORE NORMALE", "1° semestre 2018", "Roma (RM)", "B1 - CENTRO STORICO",
            "K = ( 1,00 + 3 x 1,00 ) / 4 = 1",
            "Valore normale unitario = 2.000,00 + ( 3.000,00 - 2.000,00 ) x 1 = 3.000,00", "CC globale = 1,2",
            "Valore normale unitario corretto = 3.000,00 x 1,2 = 3.600,00", "Valore normale = 3.600,00 x 40,00",
            "Quota oggetto di stima = 1/2", "€ 72.000,00",
            "Valore normale unitario = ( 1.800,00 + 2.200,00 ) / 2 = 2.000,00", "€ 100.000,00", "Studio Tecnico Rossi"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    // The office has no K and, at coefficient 1, no coefficient line.
    EXPECT_EQ(t.count(QStringLiteral("K = (")), 1);
    // The flat's coefficient 1,2 accounts for the single line.
    EXPECT_EQ(t.count(QStringLiteral("CC globale")), 1);
}

TEST_F(ValoreNormale, AWholeShareHasNoShareLine)
{
    // The divisor stays 2 from SetUp, so a dividend of 2 makes the share 2/2. The flat then keeps
    // its full 144.000 and the share line disappears.
    prova.modifica(DocTable::IMMOBILI, [](ClientDataSet &d) {
        d.locate(QStringLiteral("IDUNICO"), {1});
        d.edit();
        d.fieldByName("QUOTASTIMATADIVENDO").setAsInteger(2);
        d.post();
    });
    const QString t = pdfPageTexts(esegui(1)).join(u'\n');
    EXPECT_FALSE(t.contains(QStringLiteral("Quota oggetto"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("€ 144.000,00")));
}

TEST_F(ValoreNormale, TheQuotationsOfTheZone)
{
    const QString file = esegui(3);
    ASSERT_TRUE(file.endsWith(QStringLiteral("QUOTAZIONI OMI.PDF")));
    const QString t = pdfPageTexts(file).join(u'\n');
    for (const char *atteso : {"COMUNE DI ROMA", "QUOTAZIONI OMI - 1° SEMESTRE 2018", "ABITAZIONI CIVILI", "3.000",
             "UFFICI", "BOX", "OTTIMO", "Agenzia delle Entrate - Osservatorio del Mercato Immobiliare"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("NEGOZI"))) << "another zone's quotation";
    // An unknown output type and an unknown property both give an empty path.
    EXPECT_TRUE(esegui(9).isEmpty());
    EXPECT_TRUE(CalcoloValoreNormale(prova.config, prova.cartella, 1, 99).isEmpty());
}

TEST_F(ValoreNormale, TheWorkbookReadByAnOutsideReader)
{
    // The workbook is read by a Python library, so a machine without it skips the test instead of
    // failing it.
    if (!pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl non è installato.";
    const QString file = esegui(2);
    ASSERT_TRUE(file.endsWith(QStringLiteral(".xlsx"))) << file.toStdString();
    QString uscita;
    // Each print gives one line of output, and the checks below pick the lines by position. A
    // print added or moved here shifts those indexes.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title)
print(sorted(str(r) for r in ws.merged_cells.ranges))
print(ws["A1"].value, ws["B1"].value, ws["A1"].font.b)
print(ws["H7"].value, ws["D7"].number_format, ws["H7"].number_format)
print([ws.cell(row=r, column=1).value for r in range(8, 12)])
print(ws["H13"].value)
print(round(ws.column_dimensions["A"].width), round(ws.column_dimensions["C"].width))
)py"),
        {file}, uscita))
        << uscita.toStdString();
    const QStringList righe = uscita.trimmed().split(u'\n');
    // Stops here if the script printed a different number of lines, since the indexes up to 6
    // would be out of range.
    ASSERT_EQ(righe.size(), 7) << uscita.toStdString();
    EXPECT_EQ(righe[0], QStringLiteral("Calcolo del valore normale"));
    // The value merged down over its block, each calculation line over the first seven columns.
    for (const char *area : {"'H7:H12'", "'A8:G8'", "'A12:G12'", "'H13:H16'", "'H17:H20'"})
        EXPECT_TRUE(righe[1].contains(QLatin1String(area))) << area << " " << righe[1].toStdString();
    // Label, value and bold flag of the first row; True is the flag.
    EXPECT_EQ(righe[2], QStringLiteral("Semestre OMI: 1° semestre 2018 True"));
    // Built-in number format 7 on the amounts.
    EXPECT_EQ(righe[3], QStringLiteral("72000 \"$\"#,##0.00_);(\"$\"#,##0.00) \"$\"#,##0.00_);(\"$\"#,##0.00)"));
    // Rows 8 to 11 under the flat. K and the coefficient share one line here, and the last line
    // leaves out the result because the amount is in the merged cell H7.
    EXPECT_EQ(righe[4],
        QStringLiteral(
            "['K = ( 1,00 + 3 x 1,00 ) / 4 = 1    CC globale = 1,2', 'Valore normale unitario = 2.000,00 + ( "
            "3.000,00 - 2.000,00 ) x 1 = 3.000,00', 'Valore normale unitario corretto = 3.000,00 x 1,2 = 3.600,00', "
            "'Valore normale = 3.600,00 x 40,00']"));
    // The office: 2.000 x 100 = 200.000, halved by the share.
    EXPECT_EQ(righe[5], QStringLiteral("100000"));
    EXPECT_EQ(righe[6], QStringLiteral("15 16")) << "104 and 114 pixels";
}

} // namespace
