/*
 * Tests the reading, editing, saving and PDF rendering of xlsx workbooks on files made outside the
 * program's own save: some by Python scripts, some put together entry by entry as zip packages. A
 * test loads such a file and checks its values, formulas and formats; where it edits, it saves to
 * a second file, which openpyxl then reads as an independent judge. The last tests load broken,
 * absent or oversized files and expect a SpreadsheetError with a fitting message. Tests that need
 * openpyxl are skipped where it is not installed.
 */
#include "platform/archive/ziparchive.h"
#include "platform/pdf/testopdf.h"
#include "platform/spreadsheet/sheetpdf.h"
#include "platform/spreadsheet/workbook.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A workbook written by an outside program, with fonts, fills, borders, alignments, number formats, merges,
// widths, heights, shared strings and formulas across sheets.
const char *const creaCartella = R"py(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Stima"
ws["A1"] = "Stima per confronto diretto"
ws["A1"].font = Font(name="Arial", size=14, bold=True, color="FF0000")
ws.merge_cells("A1:D1")
ws["A2"] = "Superficie"; ws["B2"] = 120; ws["B2"].number_format = "#,##0.00"
ws["A3"] = "Valore unitario"; ws["B3"] = 1250.5; ws["B3"].number_format = "#,##0.00"
ws["A4"] = "Valore"; ws["B4"] = "=ROUND(B2*B3,2)"; ws["B4"].number_format = "#,##0.00"
ws["B4"].fill = PatternFill("solid", fgColor="FFFF00")
ws["B4"].border = Border(top=Side("thin"), bottom=Side("double"))
ws["A5"] = "Coefficiente"; ws["B5"] = "=Coefficienti!B1"; ws["B5"].number_format = "0.00%"
ws["A6"] = "Stimato"; ws["B6"] = "=B4*B5"; ws["B6"].number_format = "#,##0.00"
ws["A6"].alignment = Alignment(horizontal="center", wrap_text=True)
ws["C6"] = "Nota lunga che va a capo"
ws["C6"].alignment = Alignment(wrap_text=True, vertical="center")
ws.column_dimensions["A"].width = 30
ws.column_dimensions["B"].width = 14
ws.column_dimensions["C"].width = 18.5
ws.row_dimensions[6].height = 32
c = wb.create_sheet("Coefficienti")
c["A1"] = "Piano"; c["B1"] = 0.95
c["A2"] = "Stato"; c["B2"] = "=B1*2"
wb.save(sys.argv[1])
)py";

// Everything openpyxl sees of a workbook, cell by cell, but the values of the cells named in argv[3].
const char *const confronta = R"py(
import sys, openpyxl
def side(x):
    return x.style if x is not None else None
def describe(path, skip):
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        out.append("sheet %s merges %s" % (ws.title, sorted(str(r) for r in ws.merged_cells.ranges)))
        for k, d in sorted(ws.column_dimensions.items()):
            out.append("width %s %s" % (k, d.width))
        for k, d in sorted(ws.row_dimensions.items()):
            if d.height: out.append("height %s %s" % (k, d.height))
        for row in ws.iter_rows():
            for cell in row:
                ref = ws.title + "!" + cell.coordinate
                f = cell.font; fi = cell.fill; b = cell.border; a = cell.alignment
                style = (f.name, f.sz, f.b, f.i, f.u, f.color.rgb if f.color is not None else None, fi.fill_type,
                         fi.fgColor.rgb, side(b.left), side(b.right), side(b.top), side(b.bottom), cell.number_format,
                         a.horizontal, a.vertical, a.wrap_text)
                value = "" if ref in skip else repr(cell.value)
                if cell.value is not None or cell.has_style:
                    out.append("%s %s %s" % (ref, value, style))
    return out
skip = set(sys.argv[3].split(","))
a = describe(sys.argv[1], skip); b = describe(sys.argv[2], skip)
for line in sorted(set(a) ^ set(b)):
    print(("prima  " if line in a else "dopo   ") + line)
values = openpyxl.load_workbook(sys.argv[2], data_only=True)
for ref in sys.argv[4].split(","):
    sheet, cell = ref.split("!")
    print("valore %s %r" % (ref, values[sheet][cell].value))
)py";

// Gives each test its own freshly generated workbook at the path originale. When SetUp skips or
// fails an assertion, gtest does not run the test body, so the bodies can rely on the file being
// there.
class CartellaEsterna : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pythonModulePresent(QStringLiteral("openpyxl")))
            GTEST_SKIP() << "python3-openpyxl non è installato.";
        originale = cartella.filePath(QStringLiteral("Esterna.xlsx"));
        QString uscita;
        // The script takes the target path as its only argument. What it prints goes to uscita,
        // shown if the run fails.
        ASSERT_TRUE(runPython(QString::fromUtf8(creaCartella), {originale}, uscita)) << uscita.toStdString();
    }
    TempFolder cartella;
    QString originale;
};

TEST_F(CartellaEsterna, IsReadWithItsFormatsAndTheFormulasComputed)
{
    // recalculate is not called in this test, so loading alone must leave every formula with its
    // result.
    const Workbook foglio = Workbook::loadXlsx(originale);
    ASSERT_EQ(foglio.sheetCount(), 2);
    EXPECT_EQ(foglio.sheetName(1), QStringLiteral("Coefficienti"));
    // openpyxl writes no results: they come from the evaluation.
    EXPECT_DOUBLE_EQ(foglio.numericValue(0, 3, 1), 150060);
    // B6 is B4*B5, where B4 is 120*1250.5 = 150060 and B5 fetches 0.95 from the second sheet:
    // 150060*0.95 = 142557.
    EXPECT_DOUBLE_EQ(foglio.numericValue(0, 5, 1), 142557);
    EXPECT_EQ(foglio.displayText(0, 3, 1), QStringLiteral("150.060,00"));
    // B5 holds 0.95 and its format 0.00% multiplies by 100 for display only; the number used by B6
    // stays 0.95.
    EXPECT_EQ(foglio.displayText(0, 4, 1), QStringLiteral("95,00%"));
    const SpreadsheetCell *titolo = foglio.findCell(0, 0, 0);
    ASSERT_NE(titolo, nullptr);
    EXPECT_TRUE(titolo->format.bold);
    EXPECT_EQ(titolo->format.fontName, QStringLiteral("Arial"));
    EXPECT_EQ(titolo->format.fontSize, 14);
    // The script gives the colour as the hexadecimal text FF0000, which must arrive as pure red.
    EXPECT_EQ(titolo->format.fontColour, QColor(Qt::red));
    // B4, the cell with the yellow fill and the double bottom border.
    const SpreadsheetCell *valore = foglio.findCell(0, 3, 1);
    EXPECT_EQ(valore->format.background, QColor(Qt::yellow));
    EXPECT_EQ(valore->format.bottom, BorderStyle::Double);
    EXPECT_TRUE(foglio.findCell(0, 5, 2)->format.wrap);
    ASSERT_EQ(foglio.mergedRanges(0).size(), 1);
    // The merge is A1:D1; the last column is counted from zero and belongs to the range, so D is
    // 3.
    EXPECT_EQ(foglio.mergedRanges(0)[0].lastColumn, 3);
    // Column A was given 30 and C 18.5. Only their order is checked, so the unit of the width is
    // left open.
    EXPECT_GT(foglio.columnWidth(0, 0), foglio.columnWidth(0, 2));
    // The script sets no width for column D, and 0 is how that is reported.
    EXPECT_EQ(foglio.columnWidth(0, 3), 0);
    // Row 6 of the file, index 5 here, has an explicit height of 32.
    EXPECT_EQ(foglio.rowHeight(0, 5), 32);
}

TEST_F(CartellaEsterna, KeepsEverythingUntouchedAcrossAnEditAndASave)
{
    Workbook foglio = Workbook::loadXlsx(originale);
    // The arguments are sheet, row and column, counted from zero, and the text is in Italian
    // notation: "0,9" is 0.9. Of the three edits this is the one that replaces an existing value,
    // on which B5 and B6 of the first sheet and B2 of this one depend.
    foglio.setInput(1, 0, 1, QStringLiteral("0,9")); // Coefficienti!B1
    foglio.setInput(0, 7, 0, QStringLiteral("Aggiunta")); // A8, a new row
    foglio.setInput(0, 1, 4, QStringLiteral("=SOMMA(B2;B3)")); // E2, a new cell in a row
    // Done before saving, so that the results stored next to the formulas are those of the edited
    // inputs.
    foglio.recalculate();
    const QString salvato = cartella.filePath(QStringLiteral("Salvata.xlsx"));
    foglio.saveXlsx(salvato);
    QString uscita;
    // The script gets the two files, the cells whose value may differ and the cells whose saved
    // result is to be printed. Coefficienti!B1 is left out by value only: its style is still
    // compared. The dependent formulas need no exception, because that comparison reads formula
    // texts, which the edit does not change.
    ASSERT_TRUE(runPython(QString::fromUtf8(confronta),
        {originale, salvato, QStringLiteral("Coefficienti!B1"),
            QStringLiteral("Stima!B4,Stima!B5,Stima!B6,Coefficienti!B2,Stima!A8,Stima!E2")},
        uscita))
        << uscita.toStdString();
    // Only the two new cells differ; the edited cell and the formulas give their new values.
    QStringList diverse;
    QStringList valori;
    // Sorts the script's output into differences and saved results. A difference line ends in a
    // tuple with the cell's style; cutting at the first " (" leaves the marker, the cell and its
    // value.
    for (const QString &riga : uscita.split(u'\n', Qt::SkipEmptyParts))
        (riga.startsWith(QStringLiteral("valore")) ? valori : diverse)
            << riga.section(QStringLiteral(" ("), 0, 0).trimmed();
    // A cell whose style, value or formula had changed would appear twice, once as "prima" and
    // once as "dopo", and so break the equality. Column widths, row heights and merges are part of
    // the comparison too. The formula typed as SOMMA with a semicolon must be in the file as SUM
    // with a comma.
    EXPECT_EQ(diverse,
        (QStringList {QStringLiteral("dopo   Stima!A8 'Aggiunta'"), QStringLiteral("dopo   Stima!E2 '=SUM(B2,B3)'")}))
        << uscita.toStdString();
    // openpyxl computes nothing: with data_only it reads the results stored in the file, so these
    // prove that saving wrote fresh ones. B6 is 150060*0.9 = 135054, B2 of the second sheet 0.9*2
    // = 1.8, and E2 120+1250.5 = 1370.5. The comparison is on text, so 150060.0 would not match.
    EXPECT_EQ(valori,
        (QStringList {QStringLiteral("valore Stima!B4 150060"), QStringLiteral("valore Stima!B5 0.9"),
            QStringLiteral("valore Stima!B6 135054"), QStringLiteral("valore Coefficienti!B2 1.8"),
            QStringLiteral("valore Stima!A8 'Aggiunta'"), QStringLiteral("valore Stima!E2 1370.5")}));
    // Read again by this program, the edit is there.
    const Workbook riletto = Workbook::loadXlsx(salvato);
    EXPECT_DOUBLE_EQ(riletto.numericValue(0, 5, 1), 135054);
}

TEST_F(CartellaEsterna, IsRenderedToPdfWithTheCellsInTheirFormats)
{
    const Workbook foglio = Workbook::loadXlsx(originale);
    const QString pdf = cartella.filePath(QStringLiteral("Stima.pdf"));
    // The workbook's two sheets are small enough for one page each, so the count returned and the
    // pages read back below are both 2.
    EXPECT_EQ(saveWorkbookPdf(foglio, pdf), 2);
    const QStringList pagine = pdfPageTexts(pdf);
    // Asserted rather than expected, because both pages are indexed below.
    ASSERT_EQ(pagine.size(), 2);
    // The page must show the formatted text and not the raw number: 1250.5 appears as 1.250,50 and
    // 0.95 as 95,00%.
    for (const char *testo : {"Stima per confronto diretto", "150.060,00", "1.250,50", "95,00%", "142.557,00"})
        EXPECT_TRUE(pagine[0].contains(QString::fromUtf8(testo))) << testo << "\n" << pagine[0].toStdString();
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Piano"))) << pagine[1].toStdString();
    EXPECT_TRUE(qpdfCheck(pdf).isEmpty());
}

// A package as another spreadsheet program writes it: prefixed elements, a shared formula over a column, an
// inline string and a shared string.
const char *const pacchettoCondiviso = R"py(
import sys, zipfile
ns = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
files = {
 '[Content_Types].xml': '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
 '_rels/.rels': '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 'xl/_rels/workbook.xml.rels': '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
 'xl/workbook.xml': '<?xml version="1.0"?><x:workbook %s><x:sheets><x:sheet name="Dati" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>' % ns,
 'xl/sharedStrings.xml': '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>Prezzo</t></si></sst>',
 'xl/worksheets/sheet1.xml': '<?xml version="1.0"?><x:worksheet %s><x:dimension ref="A1:C3"/><x:sheetData>'
   '<x:row r="1"><x:c r="A1"><x:v>2</x:v></x:c><x:c r="B1"><x:v>3</x:v></x:c><x:c r="C1"><x:f t="shared" ref="C1:C3" si="0">A1*B1</x:f><x:v>6</x:v></x:c><x:c r="D1" t="s"><x:v>0</x:v></x:c></x:row>'
   '<x:row r="2"><x:c r="A2"><x:v>4</x:v></x:c><x:c r="B2"><x:v>5</x:v></x:c><x:c r="C2"><x:f t="shared" si="0"/><x:v>20</x:v></x:c><x:c r="D2" t="inlineStr"><x:is><x:t>nota</x:t></x:is></x:c></x:row>'
   '<x:row r="3"><x:c r="A3"><x:v>6</x:v></x:c><x:c r="B3"><x:v>7</x:v></x:c><x:c r="C3"><x:f t="shared" si="0"/><x:v>42</x:v></x:c></x:row>'
   '</x:sheetData></x:worksheet>' % ns,
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for k, v in files.items():
        z.writestr(k, v)
)py";

TEST(CartellaCondivisa, SharedFormulasArePerCellAndPrefixedPartsArePatchedInTheirOwnPrefix)
{
    if (!pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl non è installato.";
    TempFolder cartella;
    const QString file = cartella.filePath(QStringLiteral("condivisa.xlsx"));
    QString uscita;
    // The package is written by hand with zipfile, so openpyxl does not shape it; it has no styles
    // part, and the loader must manage without one.
    ASSERT_TRUE(runPython(QString::fromUtf8(pacchettoCondiviso), {file}, uscita)) << uscita.toStdString();
    Workbook foglio = Workbook::loadXlsx(file);
    // In the file only C1 spells the formula A1*B1 out; C2 and C3 just name the shared group 0.
    // For C3, two rows further down, the references must be moved by two rows, giving A3*B3.
    EXPECT_EQ(foglio.findCell(0, 2, 2)->formula, QStringLiteral("A3*B3"));
    EXPECT_DOUBLE_EQ(foglio.numericValue(0, 2, 2), 42);
    // D1 holds only the index 0 into the shared strings, whose single entry is "Prezzo". Column D
    // must be read although the sheet declares its dimension as A1:C3.
    EXPECT_EQ(foglio.displayText(0, 0, 3), QStringLiteral("Prezzo"));
    // D2 carries its text inside the cell itself, without the shared strings.
    EXPECT_EQ(foglio.displayText(0, 1, 3), QStringLiteral("nota"));
    foglio.setInput(0, 1, 0, QStringLiteral("10"));
    foglio.recalculate();
    // C2 came with the saved result 20, from 4*5; with A2 now 10 it must be computed again as 10*5
    // = 50.
    EXPECT_DOUBLE_EQ(foglio.numericValue(0, 1, 2), 50);
    const QString salvata = cartella.filePath(QStringLiteral("salvata.xlsx"));
    foglio.saveXlsx(salvata);
    // Opens the saved file twice, once for the formula texts and once for the stored results.
    // Being parsed at all by openpyxl shows that the patched sheet is still well-formed XML under
    // its x prefix.
    ASSERT_TRUE(runPython(
        QStringLiteral(
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "v = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
            "print(ws['C2'].value, ws['C3'].value, v['C2'].value, v['C3'].value, ws['D1'].value, ws['D2'].value)\n"),
        {salvata}, uscita))
        << uscita.toStdString();
    // C3 keeps 42, as its inputs were not edited, and both texts survive, the shared one and the
    // inline one.
    EXPECT_EQ(uscita.trimmed(), QStringLiteral("=A2*B2 =A3*B3 50 42 Prezzo nota"));
}

TEST(CartellaDanneggiata, GivesAnItalianErrorAndNoWorkbook)
{
    TempFolder cartella;
    // Two files that exist but are no zip archive: one with plain text in it, one with no bytes.
    const QList<std::pair<const char *, QByteArray>> casi {
        {"NonUnArchivio.xlsx", "non sono un archivio"}, {"Vuota.xlsx", QByteArray()}};
    for (const auto &[nome, contenuto] : casi) {
        const QString file = cartella.write(QString::fromLatin1(nome), contenuto);
        try {
            Workbook::loadXlsx(file);
            // Reached only if loading returns instead of throwing. ADD_FAILURE does not leave the
            // loop, so the other file is still tried.
            ADD_FAILURE() << nome;
        } catch (const SpreadsheetError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossibile leggere"))) << e.message().toStdString();
        }
    }
    try {
        // Nothing creates this file. Its absence must be told apart from an unreadable one, hence
        // the different wording checked below.
        Workbook::loadXlsx(cartella.filePath(QStringLiteral("Manca.xlsx")));
        ADD_FAILURE();
    } catch (const SpreadsheetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("non esiste"))) << e.message().toStdString();
    }
}

// A package of one sheet "Stima" whose sheetData is the given XML.
QString pacchettoConFoglio(TempFolder &cartella, const QString &cNome, const QByteArray &righe)
{
    const QString file = cartella.filePath(cNome);
    ZipWriter zip(file);
    zip.addData(QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    // The loader's way to the sheet is a chain of relationships: this entry leads to
    // xl/workbook.xml, the workbook names its sheet by the id rId1, and the workbook's own
    // relationships turn that id into a path. A mistyped link would make every case fail for the
    // wrong reason.
    zip.addData(QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>");
    // The target is relative to the workbook's folder, so worksheets/sheet1.xml means the entry
    // xl/worksheets/sheet1.xml added below.
    zip.addData(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // The id must equal the one in the relationships above, and the sheet's name is looked for in
    // the message of the refused cases.
    zip.addData(QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Stima\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The rows are pasted in as they are, without escaping or checks, so the caller must pass
    // well-formed row elements.
    zip.addData(QStringLiteral("xl/worksheets/sheet1.xml"),
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>"
            + righe + "</sheetData></worksheet>");
    // The package is completed before its path is returned, since the caller at once measures the
    // file and loads it.
    zip.commit();
    return file;
}

// One row of nCelle cells without address, value or text. For 2 it gives a row element holding two
// cells that differ only in their place; for 0, an empty row.
QByteArray celleVuote(int nCelle)
{
    QByteArray righe;
    righe.reserve(qsizetype(nCelle) * 8 + 32);
    righe += "<row r=\"1\">";
    for (int i = 0; i < nCelle; ++i)
        righe += "<c s=\"0\"/>";
    righe += "</row>";
    return righe;
}

// A small package that declares a sheet of millions of cells, or one cell far beyond any valuation sheet, is
// refused before its cells take memory, with a message naming the file and the sheet; at the bounds it is read.
TEST(CartellaSmisurata, IsRefusedWithItsFileAndSheetBeforeItsCellsAreKept)
{
    TempFolder cartella;
    // The cases stand in pairs on either side of a bound. Row 100000 is read and row 100001
    // refused. Column letters count in base 26: ALL is 1*676+12*26+12 = 1000 and is read, ALM is
    // 1001 and refused. The far cells are alone in their sheet, so it is their position and not
    // their number that decides.
    const struct {
        const char *nome;
        QByteArray righe;
        bool lRifiutata;
    } casi[] = {
        {"milioneDiCelle.xlsx", celleVuote(1'000'001), true},
        {"rigaLontana.xlsx", "<row r=\"100001\"><c r=\"A100001\"><v>1</v></c></row>", true},
        {"colonnaLontana.xlsx", "<row r=\"1\"><c r=\"ALM1\"><v>1</v></c></row>", true},
        {"ultimaRiga.xlsx", "<row r=\"100000\"><c r=\"A100000\"><v>1</v></c></row>", false},
        {"ultimaColonna.xlsx", "<row r=\"1\"><c r=\"ALL1\"><v>1</v></c></row>", false},
    };
    for (const auto &c : casi) {
        const QString file = pacchettoConFoglio(cartella, QString::fromLatin1(c.nome), c.righe);
        // A million equal cells are about 10 MB of XML but compress to almost nothing. Keeping the
        // file under 200,000 bytes shows that a refusal cannot rest on the size of the package.
        EXPECT_LT(QFileInfo(file).size(), 200'000) << c.nome;
        try {
            const Workbook foglio = Workbook::loadXlsx(file);
            // Loading came back without throwing, which is right only for the cases at the bounds.
            // The catch below holds the opposite check, so each case is judged on whichever path
            // it takes.
            EXPECT_FALSE(c.lRifiutata) << c.nome;
            EXPECT_EQ(foglio.sheetCount(), 1) << c.nome;
        } catch (const SpreadsheetError &e) {
            EXPECT_TRUE(c.lRifiutata) << c.nome << ": " << e.message().toStdString();
            // The message shows the path with the platform's own separators, so the expected path
            // is converted before the search.
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"Stima\" supera i limiti ammessi")))
                << e.message().toStdString();
        }
    }
}

} // namespace
