// Formulas of appraisers' workbooks computed by our evaluator and by LibreOffice's recalculation of the same
// workbook: one row of the table per case.
#include "platform/core/officeconversion.h"
#include "platform/spreadsheet/workbook.h"
#include "testsupport.h"

#include <QDir>
#include <QHash>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Caso {
    const char *formula; // in the file's form
    bool array = false; // an array formula of one cell
    // Where LibreOffice departs from the documented behaviour of the program appraisers save with, the
    // value expected instead ("n:6", "s:testo", "b:1", "e:#N/A") and why.
    const char *documentato = nullptr;
};

const Caso casi[] = {
    // Arrays
    {"SUMPRODUCT((D2:D7<1)*C2:C7)"},
    {"SUMPRODUCT(--(C2:C7>3))"},
    {"SUMPRODUCT(C2:C7,D2:D7)"},
    {"SUM(C2:C4*D2:D4)", true},
    {"MAX(IF(C2:C7>2,D2:D7))", true},
    {"SUM(IF(E2:E7=\"mela\",C2:C7,0))", true},
    // Criteria
    {"COUNTIF(E2:E7,\"me*\")"},
    {"COUNTIF(E2:E7,\"?era\")"},
    {"COUNTIF(E2:E7,\"ma~*la\")"},
    {"COUNTIF(B2:B7,\"120\")"},
    {"COUNTIF(B2:B7,120)"}, // a number criterion takes numbers only, as LibreOffice does
    {"SUMIF(E2:E7,\"<>mela\",C2:C7)"},
    {"SUMIF(C2:C7,\">=4\")"},
    {"AVERAGEIF(C2:C7,\">2\")"},
    {"AVERAGEIF(E2:E7,\"m*\",D2:D7)"},
    {"COUNTIF(E2:E7,\"\")"},
    // Empty texts and errors in ranges
    {"H2/2"},
    {"COUNTA(H2:H3)"},
    {"ISBLANK(H2)"},
    {"COUNTA(F2:F4)"},
    {"SUM(F2:F4)"},
    // Comparisons within the tolerance, values at 15 digits, percentages in texts
    {"0.1+0.2=0.3"},
    {"3*0.1=0.3"},
    {"INT(2.9999999999999996)"},
    {"ROUND(2.675,2)"},
    {"\"10%\"*2"},
    // A range of sheets; numbers joined into texts
    {"SUM(Dati:Riepilogo!B2)"},
    // LibreOffice writes "1E+016"; the general format of the program appraisers save with writes "1E+16".
    {"1E+16&\"\"", false, "s:1E+16"},
    {"0.1&\"\""},
    // Ranges holding empty cells, texts, errors and truth values. LibreOffice holds a truth value as the
    // number 1 and counts it; the program appraisers save with ignores truth values in references.
    {"SUM(B2:B7)", false, "n:370"},
    {"COUNT(B2:B7)", false, "n:3"},
    {"COUNTA(B2:B7)"},
    {"AND(B2:B7)"},
    {"AVERAGE(B2:B7)", false, "n:123.33333333333333"},
    // Lookups
    {"INDEX(C2:D7,3,2)"},
    {"INDEX(C2:C7,4)"},
    {"INDEX(J2:M2,3)"},
    {"MATCH(4,C2:C7,0)"},
    {"MATCH(3.5,C2:C7)"},
    {"MATCH(\"pera\",E2:E7,0)"},
    {"MATCH(\"mel*\",E2:E7,0)"},
    {"MATCH(99,C2:C7,0)"},
    {"HLOOKUP(25,J2:M3,2)"},
    {"HLOOKUP(30,J2:M3,2,FALSE)"},
    {"VLOOKUP(\"kiwi\",E2:F7,2,FALSE)"},
    {"IFERROR(INDEX(C2:C7,MATCH(\"Pera\",E2:E7,0)),0)"},
    {"CHOOSE(2,\"uno\",\"due\",\"tre\")"},
    {"INDIRECT(\"C3\")"},
    {"SUM(INDIRECT(\"C2:C4\"))"},
    {"INDIRECT(\"Calcolo!B2\")"},
    // Dates
    {"DATE(2024,2,30)"},
    {"YEAR(45352)+MONTH(45352)+DAY(45352)"},
    {"EDATE(DATE(2024,1,31),1)"},
    {"WEEKDAY(DATE(2024,3,1))"},
    {"WEEKDAY(DATE(2024,3,1),2)"},
    {"DATEDIF(DATE(2020,5,15),DATE(2024,3,1),\"Y\")"},
    {"DATEDIF(DATE(2020,5,15),DATE(2024,3,1),\"M\")"},
    {"DATEDIF(DATE(2020,5,15),DATE(2024,3,1),\"D\")"},
    {"DATEDIF(DATE(2020,5,15),DATE(2024,3,1),\"MD\")"},
    {"DATEDIF(DATE(2020,5,15),DATE(2024,3,1),\"YM\")"},
    {"DATEDIF(DATE(2020,5,15),DATE(2024,3,1),\"YD\")"},
    // Statistics
    {"MEDIAN(C2:C7)"},
    {"MEDIAN(B2:B7)", false, "n:120"}, // the truth value again
    {"STDEV(C2:C7)"},
    {"LARGE(C2:C7,2)"},
    {"SMALL(D2:D7,1)"},
    // A position past the count of numbers is "#NUM!" in the program appraisers save with; LibreOffice gives
    // "#VALUE!".
    {"LARGE(C2:C7,9)", false, "e:#NUM!"},
    // Texts
    {"TEXT(1234.567,\"0\")"},
    {"TEXT(0.256,\"0%\")"},
    {"VALUE(\"12.5\")"},
    {"VALUE(\"10%\")"},
    {"MID(\"valutazione\",3,4)"},
    {"REPT(\"ab\",3)"},
    {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\")"},
    {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)"},
    {"EXACT(\"Mela\",\"mela\")"},
    {"N(TRUE)"},
    {"N(\"5\")"},
    // Logic and errors
    {"_xlfn.IFS(C2>5,\"alto\",C2>0,\"basso\")"},
    {"_xlfn.IFS(FALSE,1)"},
    {"_xlfn.XOR(TRUE,TRUE,FALSE)"},
    {"_xlfn.XOR(TRUE,FALSE)"},
    {"_xlfn.IFNA(MATCH(99,C2:C7,0),\"no\")"},
    {"_xlfn.IFNA(1/0,\"no\")"},
    {"ISNA(MATCH(99,C2:C7,0))"},
    {"ISERR(1/0)"},
    {"ISERR(MATCH(99,C2:C7,0))"},
    {"ISTEXT(E2)"},
    {"ISTEXT(C2)"},
    {"ERROR.TYPE(1/0)"},
    {"ERROR.TYPE(MATCH(99,C2:C7,0))"},
    // Rounding to multiples
    {"CEILING(2.5,1)"},
    {"CEILING(-2.5,2)"},
    {"FLOOR(2.5,1)"},
    {"FLOOR(-2.5,2)"},
    {"MROUND(10,3)"},
    {"MROUND(-10,-3)"},
    // Number and multiple of different signs are "#NUM!" in the program appraisers save with; LibreOffice
    // rounds to 6.
    {"MROUND(5,-2)", false, "e:#NUM!"},
};

// The data the formulas read, on the sheet "Dati" (row 1 holds headings); the formulas go in its column Z.
constexpr int colonnaProve = 25;
void scriviDati(Workbook &w)
{
    const int dati = w.addSheet(QStringLiteral("Dati"));
    const int calcolo = w.addSheet(QStringLiteral("Calcolo"));
    const int riepilogo = w.addSheet(QStringLiteral("Riepilogo"));
    auto put = [&](int sheet, const char *address, const QVariant &value) {
        int row = 0;
        int column = 0;
        ASSERT_TRUE(parseCellAddress(QString::fromLatin1(address), row, column));
        w.cell(sheet, row, column).value = value;
    };
    auto formula = [&](const char *address, const char *text) {
        int row = 0;
        int column = 0;
        ASSERT_TRUE(parseCellAddress(QString::fromLatin1(address), row, column));
        w.cell(dati, row, column).formula = QString::fromLatin1(text);
    };
    const QVariant b[] = {50.0, 120.0, QStringLiteral("120"), QVariant(), 200.0, true};
    const double c[] = {1, 2, 3, 4, 5, 6};
    const QVariant d[] = {0.5, 1.0, 1.5, QStringLiteral("x"), 0.2, 2.0};
    const QVariant e[] = {QStringLiteral("mela"), QStringLiteral("Pera"), QStringLiteral("melone"), QVariant(),
        QStringLiteral("kiwi"), QStringLiteral("ma*la")};
    for (int i = 0; i < 6; ++i) {
        if (!b[i].isNull())
            w.cell(dati, i + 1, 1).value = b[i];
        w.cell(dati, i + 1, 2).value = c[i];
        w.cell(dati, i + 1, 3).value = d[i];
        if (!e[i].isNull())
            w.cell(dati, i + 1, 4).value = e[i];
    }
    put(dati, "F2", 1.0);
    formula("F3", "1/0");
    put(dati, "F4", 2.0);
    put(dati, "F5", 3.0);
    put(dati, "F6", 4.0);
    put(dati, "F7", 5.0);
    formula("H2", "\"\"");
    const double j[] = {10, 20, 30, 40};
    const char *k[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        w.cell(dati, 1, 9 + i).value = j[i];
        w.cell(dati, 2, 9 + i).value = QString::fromLatin1(k[i]);
    }
    put(calcolo, "B2", 10.0);
    put(riepilogo, "B2", 5.0);
}

// A value as "n:6", "s:testo", "b:1", "e:#N/A" or "-" for nothing.
QString comeTesto(const SpreadsheetCell *c)
{
    if (!c)
        return QStringLiteral("-");
    if (!c->error.isEmpty())
        return QStringLiteral("e:") + c->error;
    switch (c->value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("b:") + (c->value.toBool() ? u'1' : u'0');
    case QMetaType::Double:
        return QStringLiteral("n:") + QString::number(c->value.toDouble(), 'g', 17);
    case QMetaType::QString:
        return QStringLiteral("s:") + c->value.toString();
    default:
        return QStringLiteral("-");
    }
}

bool uguali(const QString &nostro, const QString &loro)
{
    if (nostro.startsWith(u"n:") && loro.startsWith(u"n:")) {
        const double a = nostro.mid(2).toDouble();
        const double b = loro.mid(2).toDouble();
        return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    return nostro == loro;
}

} // namespace

TEST(FormuleComeLibreOffice, EveryCaseGivesWhatTheRecalculationGives)
{
    Workbook w;
    scriviDati(w);
    for (int i = 0; i < int(std::size(casi)); ++i) {
        SpreadsheetCell &c = w.cell(0, i, colonnaProve);
        c.formula = QString::fromLatin1(casi[i].formula);
        if (casi[i].array)
            c.arrayRange = QStringLiteral("Z%1").arg(i + 1);
    }
    w.recalculate();
    QStringList nostri;
    for (int i = 0; i < int(std::size(casi)); ++i)
        nostri << comeTesto(w.findCell(0, i, colonnaProve));

    if (!OfficeConversion::available() || !pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "LibreOffice o python3-openpyxl mancano: le formule non possono essere ricalcolate.";
    TempFolder cartella;
    const QString nostro = cartella.filePath(QStringLiteral("prove.xlsx"));
    w.saveXlsx(nostro);
    QDir().mkpath(cartella.filePath(QStringLiteral("lo")));
    const QString ricalcolato = cartella.filePath(QStringLiteral("lo/prove.xlsx"));
    OfficeConversion::convert(nostro, ricalcolato);
    const QString script
        = QStringLiteral("import sys, datetime, openpyxl\n"
                         "ws = openpyxl.load_workbook(sys.argv[1], data_only=True)['Dati']\n"
                         "errors = {'#NULL!', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#N/A'}\n"
                         "for row in range(1, int(sys.argv[2]) + 1):\n"
                         "    v = ws.cell(row=row, column=26).value\n"
                         "    if v is None: print('-')\n"
                         "    elif isinstance(v, datetime.datetime):\n"
                         "        print('n:' + repr((v - datetime.datetime(1899, 12, 30)).total_seconds() / 86400))\n"
                         "    elif isinstance(v, bool): print('b:' + ('1' if v else '0'))\n"
                         "    elif isinstance(v, (int, float)): print('n:' + repr(float(v)))\n"
                         "    elif v in errors: print('e:' + v)\n"
                         "    else: print('s:' + str(v).replace('\\n', ' '))\n");
    QString uscita;
    ASSERT_TRUE(runPython(script, {ricalcolato, QString::number(std::size(casi))}, uscita)) << uscita.toStdString();
    const QStringList loro = uscita.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(loro.size(), qsizetype(std::size(casi))) << uscita.toStdString();
    for (int i = 0; i < int(std::size(casi)); ++i) {
        const QString atteso = casi[i].documentato ? QString::fromUtf8(casi[i].documentato) : loro[i];
        EXPECT_TRUE(uguali(nostri[i], atteso))
            << casi[i].formula << ": nostro " << nostri[i].toStdString() << ", LibreOffice " << loro[i].toStdString();
    }
}

// A function the evaluator does not compute keeps the value saved with the workbook, whatever wraps it.
TEST(FormuleComeLibreOffice, AnUnknownFunctionKeepsTheSavedValue)
{
    Workbook w;
    w.addSheet(QStringLiteral("Stima"));
    w.cell(0, 0, 0).value = 3.0;
    w.cell(0, 1, 0).formula = QStringLiteral("IFERROR(FUNZIONEFUTURA(A1),0)");
    w.cell(0, 1, 0).value = 42.0;
    w.cell(0, 2, 0).formula = QStringLiteral("FUNZIONEFUTURA(A1)");
    w.cell(0, 3, 0).formula = QStringLiteral("A2*2");
    TempFolder cartella;
    const QString file = cartella.filePath(QStringLiteral("stima.xlsx"));
    w.saveXlsx(file);
    // A saved error is kept as well: written into the file's own package, which records it as an error.
    {
        Workbook primo = Workbook::loadXlsx(file);
        primo.cell(0, 2, 0).error = QStringLiteral("#N/A");
        primo.saveXlsx(file);
    }
    Workbook letto = Workbook::loadXlsx(file);
    EXPECT_EQ(letto.findCell(0, 1, 0)->value.toDouble(), 42.0);
    EXPECT_EQ(letto.findCell(0, 2, 0)->error, QStringLiteral("#N/A"));
    EXPECT_EQ(letto.findCell(0, 3, 0)->value.toDouble(), 84.0);
    // Typed in now, it has no saved value to keep.
    letto.setInput(0, 4, 0, QStringLiteral("=FUNZIONEFUTURA(1)"));
    letto.recalculate();
    EXPECT_EQ(letto.findCell(0, 4, 0)->error, QStringLiteral("#NAME?"));
}

// An array formula read from a file keeps its marker, is computed as an array and is written back as one.
TEST(FormuleComeLibreOffice, AnArrayFormulaIsReadComputedAndWrittenAsOne)
{
    Workbook w;
    w.addSheet(QStringLiteral("Foglio"));
    for (int i = 0; i < 3; ++i) {
        w.cell(0, i, 0).value = double(i + 1);
        w.cell(0, i, 1).value = double(10 * (i + 1));
    }
    SpreadsheetCell &somma = w.cell(0, 4, 0);
    somma.formula = QStringLiteral("SUM(A1:A3*B1:B3)");
    somma.arrayRange = QStringLiteral("A5");
    SpreadsheetCell &colonna = w.cell(0, 0, 3);
    colonna.formula = QStringLiteral("A1:A3*2");
    colonna.arrayRange = QStringLiteral("D1:D3");
    w.recalculate();
    EXPECT_EQ(w.findCell(0, 4, 0)->value.toDouble(), 140.0);
    ASSERT_TRUE(w.findCell(0, 2, 3));
    EXPECT_EQ(w.findCell(0, 2, 3)->value.toDouble(), 6.0);
    TempFolder cartella;
    const QString file = cartella.filePath(QStringLiteral("array.xlsx"));
    w.saveXlsx(file);
    Workbook letto = Workbook::loadXlsx(file);
    EXPECT_EQ(letto.findCell(0, 4, 0)->arrayRange, QStringLiteral("A5"));
    letto.setNumber(0, 0, 1, 100.0);
    letto.recalculate();
    EXPECT_EQ(letto.findCell(0, 4, 0)->value.toDouble(), 230.0);
    EXPECT_EQ(letto.findCell(0, 1, 3)->value.toDouble(), 4.0);
}
