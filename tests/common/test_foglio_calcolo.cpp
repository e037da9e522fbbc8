/*
 * Checks how ScriviCellaFoglio turns a text and its numeric attribute codes into a workbook cell.
 * The tests read the cell back with findCell, and some also save the workbook, unpack it and
 * search the XML, to show that the attributes reach the file. Rows and columns count from zero,
 * while the XML uses references such as B3. The last test exercises Workbook alone: refused names
 * and indexes, and saving.
 */
#include "common/foglio_calcolo.h"
#include "platform/archive/ziparchive.h"
#include "platform/core/formatsettings.h"
#include "platform/spreadsheet/workbook.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class CellaFoglio : public ::testing::Test {
protected:
    void SetUp() override { foglio.addSheet(QStringLiteral("Scheda")); }

    // Writes a cell with the usual attributes and the given number format, merge and borders.
    void scrivi(const QString &testo, int riga, int &colonna, int formato = 0, bool unisci = false,
        int colonneUnite = 0, int righeUnite = 0, int bordoUnione = 0, int bordi = 0)
    {
        // One border code serves all four sides. colonna goes on by reference, so the caller sees
        // it advance.
        ScriviCellaFoglio(foglio, 0, testo, riga, colonna, 2, QColor(Qt::black), 10, fsBold, QColor(Qt::white), formato,
            bordi, bordi, bordi, bordi, unisci, colonneUnite, righeUnite, bordoUnione, false);
    }

    // The workbook saved and unpacked: the text of one of its members.
    QString membro(const QString &nome)
    {
        // Each call saves and unpacks again, so the text shows the workbook as it is at that
        // moment.
        foglio.saveXlsx(cartella.filePath(QStringLiteral("foglio.xlsx")));
        const QString dentro = cartella.filePath(QStringLiteral("xlsx"));
        QDir().mkpath(dentro);
        ZipReader(cartella.filePath(QStringLiteral("foglio.xlsx"))).extractAll(dentro);
        return QString::fromUtf8(cartella.read(QStringLiteral("xlsx/") + nome));
    }

    // Decimal comma and thousands point, in force for the whole test: 1.234,5 is read as 1234.5.
    ScopedFormatSettings formato {u',', u'.'};
    TempFolder cartella;
    Workbook foglio;
};

TEST_F(CellaFoglio, AFormatCodeReachesTheFilesStyles)
{
    int colonna = 1;
    scrivi(QStringLiteral("1.234,5"), 2, colonna, 103);
    EXPECT_EQ(colonna, 2);
    const SpreadsheetCell *cella = foglio.findCell(0, 2, 1);
    ASSERT_NE(cella, nullptr);
    EXPECT_EQ(cella->format.numberFormat, QStringLiteral("#,###0.000"));
    EXPECT_EQ(cella->value, QVariant(1234.5));
    EXPECT_TRUE(membro(QStringLiteral("styles.xml")).contains(QStringLiteral("formatCode=\"#,###0.000\"")));
    // Reads what membro has just unpacked, so it must stay after that call.
    const QString foglio1 = QString::fromUtf8(cartella.read(QStringLiteral("xlsx/sheet1.xml")));
    EXPECT_TRUE(foglio1.contains(QStringLiteral("<c r=\"B3\" s=\"1\"><v>1234.5</v></c>"))) << foglio1.toStdString();
}

// Each case fills either the custom text or the built-in number: code 101 gives "#,#0.0" and 0,
// code 102 gives no text and 4.
struct CasoFormato {
    const char *name;
    int codice;
    QString codiceTesto;
    int incorporato;
};
VALTOR_PRINT_CASE_NAME(CasoFormato)

class FormatoNumero : public ::testing::TestWithParam<CasoFormato> { };

TEST_P(FormatoNumero, ByCode)
{
    Workbook foglio;
    foglio.addSheet(QStringLiteral("A"));
    int colonna = 0;
    ScriviCellaFoglio(foglio, 0, QStringLiteral("1"), 0, colonna, 0, QColor(), 10, 0, QColor(), GetParam().codice, 0, 0,
        0, 0, false, 0, 0, 0, false);
    const CellFormat &f = foglio.findCell(0, 0, 0)->format;
    EXPECT_EQ(f.numberFormat, GetParam().codiceTesto);
    EXPECT_EQ(f.builtInFormat, GetParam().incorporato);
}

INSTANTIATE_TEST_SUITE_P(Codes, FormatoNumero,
    ::testing::Values(CasoFormato {"WholeNumber", 100, {}, 1}, CasoFormato {"OneDecimal", 101, "#,#0.0", 0},
        CasoFormato {"TwoDecimals", 102, {}, 4}, CasoFormato {"ThreeDecimals", 103, "#,###0.000", 0},
        CasoFormato {"FourDecimals", 104, "#,####0.0000", 0}, CasoFormato {"Percent", 10, {}, 10}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CellaFoglio, AMergeAdvancesOneColumnAndBordersTheFirstRow)
{
    int colonna = 0;
    // colonneUnite counts the columns added to the first: 2 from column 0 gives columns 0 to 2,
    // A1:C1. colonna still moves by one, so a caller that wants to write after the range must skip
    // the rest itself.
    scrivi(QStringLiteral("Titolo"), 0, colonna, 0, true, 2, 0, 6, 11);
    EXPECT_EQ(colonna, 1);
    scrivi(QStringLiteral("Dopo"), 0, colonna);
    EXPECT_EQ(colonna, 2);
    ASSERT_EQ(foglio.mergedRanges(0).size(), 1);
    const CellRange r = foglio.mergedRanges(0).first();
    EXPECT_EQ(std::tuple(r.firstRow, r.firstColumn, r.lastRow, r.lastColumn), std::tuple(0, 0, 0, 2));
    // The cell written next overwrites the merged range's second cell, as the component did.
    EXPECT_EQ(foglio.findCell(0, 0, 1)->value, QVariant(QStringLiteral("Dopo")));
    // Column 2 ends the range, so it carries the top and right edges of the merge border.
    const CellFormat &ultima = foglio.findCell(0, 0, 2)->format;
    EXPECT_EQ(ultima.top, BorderStyle::Thin);
    EXPECT_EQ(ultima.right, BorderStyle::Thin);
    // The side borders of a merged cell are not set; the merge border is.
    const CellFormat &ancora = foglio.findCell(0, 0, 0)->format;
    EXPECT_EQ(ancora.left, BorderStyle::Thin);
    EXPECT_TRUE(ancora.bold);
    EXPECT_TRUE(membro(QStringLiteral("sheet1.xml")).contains(QStringLiteral("<mergeCell ref=\"A1:C1\"/>")));
}

TEST_F(CellaFoglio, ADownwardMergeCreatesTheFirstColumnsCells)
{
    int colonna = 3;
    scrivi(QStringLiteral("Lotto"), 1, colonna, 0, true, 0, 2, 14);
    EXPECT_EQ(colonna, 4);
    for (int riga = 1; riga <= 3; ++riga) {
        ASSERT_NE(foglio.findCell(0, riga, 3), nullptr) << riga;
        // None is a border that was set, unlike nullopt, so a cell whose border was left alone
        // would fail here.
        EXPECT_EQ(foglio.findCell(0, riga, 3)->format.bottom, BorderStyle::None);
    }
}

TEST_F(CellaFoglio, WithoutMergeEachBorderStyleButDefaultIsSet)
{
    int colonna = 0;
    // The border codes are top, bottom, left and right: 6 gives Thin, 0 leaves the border unset,
    // 12 gives Thick and 14 gives None. Alignment 3 is right, and the final true turns on
    // wrapping.
    ScriviCellaFoglio(foglio, 0, QStringLiteral("x"), 0, colonna, 3, QColor(Qt::red), 9, fsItalic | fsUnderline,
        QColor(255, 204, 153), 0, 6, 0, 12, 14, false, 0, 0, 0, true);
    const CellFormat &f = foglio.findCell(0, 0, 0)->format;
    EXPECT_EQ(f.top, BorderStyle::Thin);
    EXPECT_EQ(f.bottom, std::nullopt);
    EXPECT_EQ(f.left, BorderStyle::Thick);
    EXPECT_EQ(f.right, BorderStyle::None);
    EXPECT_EQ(f.horizontal, HorizontalAlignment::Right);
    EXPECT_TRUE(f.verticalCenter && f.wrap && f.italic && f.underline && !f.bold);
    EXPECT_EQ(f.fontColour, QColor(Qt::red));
    EXPECT_EQ(f.background, QColor(255, 204, 153));
    const QString stili = membro(QStringLiteral("styles.xml"));
    // Colours are stored as ARGB in hex: 255, 204, 153 becomes FFCC99 after an opaque FF.
    EXPECT_TRUE(stili.contains(QStringLiteral("<fgColor rgb=\"FFFFCC99\"/>"))) << stili.toStdString();
}

struct CasoValore {
    const char *name;
    QString testo;
    QVariant valore;
};
VALTOR_PRINT_CASE_NAME(CasoValore)

class ValoreDigitato : public ::testing::TestWithParam<CasoValore> { };

TEST_P(ValoreDigitato, NumbersBecomeNumbersAndFormulasStayTexts)
{
    ScopedFormatSettings formato(u',', u'.');
    Workbook foglio;
    foglio.addSheet(QStringLiteral("A"));
    int colonna = 0;
    ScriviCellaFoglio(
        foglio, 0, GetParam().testo, 0, colonna, 0, QColor(), 10, 0, QColor(), 0, 0, 0, 0, 0, false, 0, 0, 0, false);
    EXPECT_EQ(foglio.findCell(0, 0, 0)->value, GetParam().valore);
}

// Points count as thousands separators in -1.234.567,25 but leave 1.2.3 a text. A leading zero is
// accepted in 0,75, while 00184 stays a text and so keeps its zeros.
INSTANTIATE_TEST_SUITE_P(Texts, ValoreDigitato,
    ::testing::Values(CasoValore {"Decimal", "12,5", 12.5}, CasoValore {"Thousands", "-1.234.567,25", -1234567.25},
        CasoValore {"Zero", "0,75", 0.75}, CasoValore {"Formula", "=A1+1", QStringLiteral("=A1+1")},
        CasoValore {"PostalCode", "00184", QStringLiteral("00184")},
        CasoValore {"DottedCode", "1.2.3", QStringLiteral("1.2.3")}, CasoValore {"Words", "Foglio 12", "Foglio 12"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cartella, BadSheetNamesAndAFailedSaveAreReported)
{
    Workbook foglio;
    EXPECT_THROW(foglio.addSheet(QStringLiteral("a/b")), SpreadsheetError);
    foglio.addSheet(QStringLiteral("Dati"));
    EXPECT_THROW(foglio.addSheet(QStringLiteral("DATI")), SpreadsheetError);
    // Only Dati was added, so index 1 is out of range; it would be valid if the refused a/b had
    // left a sheet behind.
    EXPECT_THROW(foglio.cell(1, 0, 0), SpreadsheetError);
    TempFolder cartella;
    EXPECT_THROW(foglio.saveXlsx(cartella.filePath(QStringLiteral("manca/f.xlsx"))), ValtorError);
    // The target already has other content, which the save must replace; PK is the signature that
    // opens a zip file.
    const QString esistente = cartella.write(QStringLiteral("f.xlsx"), "precedente");
    foglio.cell(0, 0, 0).value = QStringLiteral("nuovo");
    foglio.saveXlsx(esistente);
    EXPECT_TRUE(cartella.read(QStringLiteral("f.xlsx")).startsWith("PK"));
    // Hidden files are listed too, so a temporary file left in the folder would show up.
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("f.xlsx")});
}

} // namespace
