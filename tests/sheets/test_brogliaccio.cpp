/*
 * Prints the cadastral report of a prepared document as a PDF and as a workbook and checks what
 * the files contain. Before each test the fixture fills a document, then overwrites its cadastral
 * rows and one property with known values, from which the expected texts follow.
 * EseguiStampaBrogliaccio gets the property numbers and a last argument, 1 for the PDF and 2 for
 * the workbook, and returns the path that is read back.
 */
#include "documentodiprova.h"
#include "platform/core/formatsettings.h"
#include "platform/pdf/testopdf.h"
#include "platform/spreadsheet/workbook.h"
#include "sheets/stampabrogliaccio.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// The fixture's properties: the first with a buildings-register row and a land-register row of no
// denominator, the third a piece of land valued parcel by parcel.
class Brogliaccio : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        // The rows have to be there before modifica runs, because the callbacks edit existing
        // records and add none.
        prova.riempi();
        prova.scriviIntestazione();
        modifica(DocTable::DATICATASTALI, [](ClientDataSet &d) {
            for (d.first(); !d.eof(); d.next()) {
                const qint64 id = d.fieldByName("IDIMMOBILE").asInteger();
                const qint64 ordine = d.fieldByName("ORDINE").asInteger();
                d.edit();
                d.fieldByName("FOGLIO").setAsString(QStringLiteral("5"));
                // Builds the number from property and row: property 1, row 2 gets 102.
                d.fieldByName("MAPPALE").setAsString(QString::number(100 * id + ordine));
                // Row 2 of property 1 and all rows of property 3 belong to the land register, the
                // rest to the buildings register.
                const bool lTerreni = (id == 1 && ordine == 2) || id == 3;
                d.fieldByName("CATASTO").setAsString(lTerreni ? QStringLiteral("CT") : QStringLiteral("CF"));
                // Quality, consistency and surface go into every row, whichever its register, so
                // picking the ones to show is left to the report.
                d.fieldByName("UBICAZIONE").setAsString(QStringLiteral("Seminativo"));
                d.fieldByName("CONSISTENZA").setAsString(QStringLiteral("5,5 vani"));
                d.fieldByName("SUPCAT").setAsFloat(1250.5);
                d.fieldByName("RENDITA").setAsFloat(1234.5);
                d.fieldByName("DIVENDO").setAsInteger(1);
                // A zero denominator is the special case: 1 over 0 is expected as 1/1, while the
                // other rows show 1/2.
                d.fieldByName("DIVORE").setAsInteger(id == 1 && ordine == 2 ? 0 : 2);
                d.fieldByName("VALORECATASTALE").setAsFloat(155547);
                d.fieldByName("VALORESTIMATOTOTTERRENO").setAsFloat(9000);
                d.post();
            }
        });
        modifica(DocTable::IMMOBILI, [](ClientDataSet &d) {
            // Property 3 alone is switched to values per parcel here, which gives its block other
            // titles and 17 columns in the workbook.
            d.locate(QStringLiteral("IDUNICO"), {3});
            d.edit();
            d.fieldByName("TIPO").setAsInteger(2);
            d.fieldByName("VALOREUNISINGOLAPARTICELLA").setAsBoolean(true);
            d.fieldByName("FRAZIONE").setAsString(QStringLiteral("San Martino"));
            d.post();
        });
    }
    void modifica(DocTable t, const std::function<void(ClientDataSet &)> &cambia) { prova.modifica(t, cambia); }
    DocumentoPratica &documento() { return prova.aperto(); }

    ScopedFormatSettings formato {u',', u'.'};
    // Members are built in this order and destroyed in reverse, so the folder exists before prova
    // uses its path and outlives it.
    TempFolder radice;
    DocumentoDiProva prova {radice.path()};
};

TEST_F(Brogliaccio, ThePdfIsRuledIntoItsColumnsWithOneLinePerCadastralRow)
{
    RecordingShellOpener apertura;
    const QString cFile = EseguiStampaBrogliaccio(documento(), prova.config, {"1", "2", "9", "3"}, 1);
    // The list holds this one path, so the file was opened once and is the one returned.
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    const QStringList pagine = pdfPageTexts(cFile);
    ASSERT_EQ(pagine.size(), 1);
    const QString &p = pagine[0];
    EXPECT_TRUE(p.contains(QStringLiteral("BROGLIACCIO IMMOBILI")));
    EXPECT_TRUE(p.contains(QStringLiteral("Pagina 1 di 1")));
    // A buildings-register row: no quality, its consistency; a land-register row: its quality and surface.
    EXPECT_TRUE(p.contains(QStringLiteral("5,5 vani")));
    EXPECT_TRUE(p.contains(QStringLiteral("Seminativo")));
    EXPECT_TRUE(p.contains(QStringLiteral("1250,5 m²")));
    EXPECT_TRUE(p.contains(QStringLiteral("1/1")));
    EXPECT_TRUE(p.contains(QStringLiteral("1/2")));
    EXPECT_TRUE(p.contains(QStringLiteral("155.547,00")));
    // Every cadastral row has the same 1234.5, so six occurrences stand for six printed rows.
    EXPECT_EQ(p.count(QStringLiteral("1.234,50")), 6);

    // The rulings: dark pixels at the column edges, 10 pixels per millimetre, in the middle of the page.
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    // 254 dots per inch are 10 per millimetre, so a landscape A4 page is 2970 pixels wide.
    const QImage pagina = pdf->page(0)->renderToImage(254, 254);
    ASSERT_EQ(pagina.width(), 2970);
    // Looks at five pixels around the given distance, 120 mm from the top, to allow for rounding:
    // 67 mm means pixels 668 to 672.
    const auto scuro = [&](double mm) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (qGray(pagina.pixel(int(mm * 10) + dx, 1200)) < 128)
                return true;
        }
        return false;
    };
    // Distances from the 15 mm left margin; the last edge, 15 + 267 = 282, leaves 15 mm on the
    // right.
    for (double x :
        {0.0, 52.0, 92.0, 107.0, 117.0, 127.0, 137.0, 147.0, 157.0, 167.0, 177.0, 202.0, 222.0, 237.0, 247.0, 267.0})
        EXPECT_TRUE(scuro(15 + x)) << x;
    // A point inside the first column has to be light, or a dark area would pass for rulings.
    EXPECT_FALSE(scuro(15 + 30));
}

TEST_F(Brogliaccio, TheWorkbookHasAHeadingTitlesAndRowsPerPropertyAndTheParcelValuesOfLand)
{
    RecordingShellOpener apertura;
    const QString cFile = EseguiStampaBrogliaccio(documento(), prova.config, {"1", "3"}, 2);
    EXPECT_TRUE(cFile.endsWith(QStringLiteral("BrogliaccioImmobili.xlsx")));
    const Workbook w = Workbook::loadXlsx(cFile);
    EXPECT_EQ(w.sheetName(0), QStringLiteral("Brogliaccio immobili"));
    EXPECT_EQ(w.displayText(0, 1, 0), QStringLiteral("COMUNE DI Forlì (FC) - Via dell'Unità 1"));
    EXPECT_EQ(w.displayText(0, 3, 13), QStringLiteral("Valore OMI"));
    EXPECT_EQ(w.displayText(0, 4, 2), QStringLiteral("5"));
    EXPECT_EQ(w.displayText(0, 5, 8), QStringLiteral("Seminativo"));
    EXPECT_EQ(w.displayText(0, 5, 11), QStringLiteral("1/1"));
    // The land valued by parcel: 17 columns, its heading merged over all of them.
    const int r = 7;
    // Each block has its titles two rows below the heading and its data from the third: rows 1, 3
    // and 4 for property 1, rows 7, 9 and 10 for property 3.
    EXPECT_EQ(w.displayText(0, r, 0), QStringLiteral("COMUNE DI Forlì (FC), frazione San Martino - Via dell'Unità 3"));
    EXPECT_EQ(w.displayText(0, r + 2, 13), QStringLiteral("Valore VAM"));
    EXPECT_EQ(w.displayText(0, r + 2, 15), QStringLiteral("Valore stimato"));
    EXPECT_DOUBLE_EQ(w.numericValue(0, r + 3, 15), 9000);
    // Other ranges may be merged too, so one match is enough; columns 0 to 16 are the 17.
    bool lUnita = false;
    for (const CellRange &u : w.mergedRanges(0))
        lUnita = lUnita || (u.firstRow == r && u.firstColumn == 0 && u.lastColumn == 16);
    EXPECT_TRUE(lUnita);
}

} // namespace
