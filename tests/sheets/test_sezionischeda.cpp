/*
 * Checks how the sections of a property sheet are built from in-memory tables and how they are
 * written into a workbook. Each test fills ClientDataSet objects with a few rows, passes them to a
 * section builder, and compares the resulting titles, headings, row texts and totals. One test
 * goes further: it exports five sections one below the other, recalculates their formulas in
 * memory and then again through LibreOffice. Expected texts use a decimal comma and a dot for
 * thousands, so the tests that compare formatted numbers set those separators first.
 */
#include "platform/core/formatsettings.h"
#include "platform/core/officeconversion.h"
#include "platform/dataset/clientdataset.h"
#include "platform/spreadsheet/workbook.h"
#include "sheets/sezionischeda.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A table of the document in memory, with its rows.
void tabella(ClientDataSet &d, DocTable t, const QList<QList<std::pair<const char *, QVariant>>> &righe = {})
{
    // The fields come from the table's own layout, so a row needs to name only the columns that
    // matter to the test; the others stay unset.
    defineFields(d, layoutOf(t), TableLayout::Form::Loaded);
    d.createDataSet();
    for (const auto &riga : righe) {
        d.append();
        for (const auto &[campo, valore] : riga)
            d.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        d.post();
    }
    // Appending leaves the cursor on the last row, so it goes back to the first before the dataset
    // is handed over.
    d.first();
}

QStringList intestazioni(const SezioneScheda &s)
{
    QStringList out;
    for (const ColonnaSezione &c : s.colonne)
        out << c.cXls;
    return out;
}

// Puts the description first, then one text per column. An empty value becomes "-", so a failed
// comparison can tell a missing figure from a zero.
QStringList testiRiga(const RigaSezione &r)
{
    QStringList out {r.cDescrizione};
    for (const ValoreSezione &v : r.valori)
        out << (v.lVuoto ? QStringLiteral("-") : v.cTesto);
    return out;
}

// One combination of property type and switches, with the section expected from it. The first
// three values after the name go into the property's row; the rest are compared with what the
// builder returns.
struct CasoSuperfici {
    const char *name;
    int tipo;
    bool reali;
    bool perParticella;
    const char *titolo;
    QStringList colonne;
    const char *totale;
    const char *valoreTotale;
    // Holds the description followed by the column texts, so it is always one entry longer than
    // the list of headings.
    QStringList primaRiga;
};
VALTOR_PRINT_CASE_NAME(CasoSuperfici)

class SuperficiScheda : public ::testing::TestWithParam<CasoSuperfici> {
protected:
    ScopedFormatSettings formato {u',', u'.'};
};

// The two surface rows are the same for every case, so any difference in the section comes from
// the property's type and its two switches. The stored SUPCOMM of 999.99 does not match the rows,
// where only 62.5 is given, so a total of "999,99" shows that it is read from the property and not
// added up.
TEST_P(SuperficiScheda, TheLayoutFollowsTheKindOfPropertyAndItsSwitches)
{
    const CasoSuperfici &c = GetParam();
    ClientDataSet immobile;
    tabella(immobile, DocTable::IMMOBILI,
        {{{"IDUNICO", 1}, {"TIPO", c.tipo}, {"USASUPREALI", c.reali}, {"VALOREUNISINGOLAPARTICELLA", c.perParticella},
            {"SUPCOMM", 999.99}}});
    ClientDataSet superfici;
    // The first row points to parcel 7, which has a unit value of 2.5; the second points to parcel
    // 99, which is not in the cadastral table.
    tabella(superfici, DocTable::SUPERFICI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Abitazione"}, {"SUPLORDA", 100.0},
             {"FORMULASUPLORDA", "3,5*4"}, {"COEFFICIENTE", 62.5}, {"SUPCOMM", 62.5}, {"SUPCATASTALE", 1000.0},
             {"SUPREALE", 1100.0}, {"FORMULASUPREALE", "1100"}, {"IDPARTICELLA", 7}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Orto"}, {"SUPCATASTALE", 500.0}, {"SUPREALE", 450.0},
                {"IDPARTICELLA", 99}}});
    ClientDataSet catastali;
    tabella(catastali, DocTable::DATICATASTALI, {{{"IDUNICO", 7}, {"VALORESTIMATOUNITERRENO", 2.5}}});
    // The starting values differ from every expected result, so a builder that left its output
    // arguments untouched would fail.
    double nStampa = -1;
    double nComposizione = -1;
    int nColonna = 0;
    const SezioneScheda s = SezioneSuperfici(immobile, superfici, catastali, true, nStampa, nComposizione, nColonna);
    EXPECT_EQ(s.cTitolo, QString::fromUtf8(c.titolo));
    EXPECT_EQ(intestazioni(s), c.colonne);
    EXPECT_EQ(s.cTotale, QString::fromUtf8(c.totale));
    EXPECT_EQ(s.cValoreTotale, QString::fromUtf8(c.valoreTotale));
    // The row without a matching parcel must still be listed, even though it adds nothing to the
    // value.
    ASSERT_EQ(s.righe.size(), 2u);
    EXPECT_EQ(testiRiga(s.righe[0]), c.primaRiga);
    EXPECT_EQ(nColonna, c.perParticella ? 3 : -1);
    // By parcel, the value is surface times unit value: 1000 x 2.5 = 2500 on the cadastral
    // surface, or 1100 x 2.5 = 2750 on the real one. Otherwise the result is 0.
    EXPECT_DOUBLE_EQ(nStampa, c.perParticella ? (c.reali ? 2750 : 2500) : 0);
}

// The gross surface formula shows only in the first case, where that surface has a column; the
// land cases print the bare description although the row still holds the formula.
INSTANTIATE_TEST_SUITE_P(Superfici, SuperficiScheda,
    ::testing::Values(
        CasoSuperfici {"Fabbricato", 1, false, false, "C A L C O L O   S U P E R F I C I E   C O M M E R C I A L E",
            {"Sup. lorda", "Percentuale", "Sup. commerciale"}, "Superficie commerciale totale, m²", "999,99",
            {"Abitazione (3,5x4)", "100,00", "62,5%", "62,50"}},
        CasoSuperfici {"Terreno", 2, false, false, "C A L C O L O   S U P E R F I C I E", {"Sup. catastale"},
            "Superficie totale, m²", "999,99", {"Abitazione", "1.000,00"}},
        CasoSuperfici {"TerrenoRealiSenzaFormulaNumerica", 2, true, false, "C A L C O L O   S U P E R F I C I E",
            {"Sup. catastale", "Sup. reale"}, "Superficie totale, m²", "999,99",
            {"Abitazione", "1.000,00", "1.100,00"}},
        CasoSuperfici {"TerrenoPerParticella", 2, false, true, "C A L C O L O   S U P E R F I C I E   E   V A L O R E",
            {"Sup. catastale", "Valore al m²", "Valore totale"}, "Valore totale, €", "2.500,00",
            {"Abitazione", "1.000,00", "2,50", "2.500,00"}},
        CasoSuperfici {"TerrenoRealiPerParticella", 2, true, true,
            "C A L C O L O   S U P E R F I C I E   E   V A L O R E",
            {"Sup. catastale", "Sup. reale", "Valore al m²", "Valore totale"}, "Valore totale, €", "2.750,00",
            {"Abitazione", "1.000,00", "1.100,00", "2,50", "2.750,00"}}));

TEST(DescrizioneSuperficie, ShowsOnlyAFormulaThatIsNotAPlainNumber)
{
    ScopedFormatSettings formato {u',', u'.'};
    // The formula is added only when printing is on and it is more than a number: "35,5" counts as
    // plain despite its comma. Each asterisk is shown as "x", while other operators stay as they
    // are.
    const QList<std::tuple<const char *, bool, const char *>> casi {{"3,5*4", true, "Vano (3,5x4)"},
        {"35,5", true, "Vano"}, {"", true, "Vano"}, {"3,5*4", false, "Vano"}, {"2*3+1", true, "Vano (2x3+1)"}};
    for (const auto &[formula, stampa, attesa] : casi)
        EXPECT_EQ(DescrizioneSuperficie(QStringLiteral("Vano"), QString::fromUtf8(formula), stampa),
            QString::fromUtf8(attesa))
            << formula;
}

TEST(GruppoCoefficienti, IsChosenByDirectComparisonOrTheCostApproachDepreciatedByCoefficients)
{
    // Methods 1 and 3 qualify with depreciation 0, while 8 and 10 are accepted with depreciation
    // 2. The last two pairs show that neither half is enough: 8 fails with depreciation 1, and 16
    // fails with 2.
    const QList<std::tuple<int, int, bool>> casi {
        {1, 0, true}, {3, 0, true}, {2, 0, false}, {8, 2, true}, {10, 2, true}, {8, 1, false}, {16, 2, false}};
    for (const auto &[metodologia, deprezzamento, atteso] : casi)
        EXPECT_EQ(GruppoCoefficienti(metodologia, deprezzamento), atteso) << metodologia << " " << deprezzamento;
}

// Each section's total formulas in the workbook, recomputed by the workbook and by LibreOffice.
TEST(SezioniNelFoglio, TheTotalsAreLiveFormulasThatRecalculateToTheSheetsFigures)
{
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet immobile;
    tabella(immobile, DocTable::IMMOBILI, {{{"IDUNICO", 1}, {"TIPO", 1}, {"SUPCOMM", 142.5}}});
    ClientDataSet superfici;
    tabella(superfici, DocTable::SUPERFICI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Abitazione"}, {"SUPLORDA", 120.0}, {"COEFFICIENTE", 100.0},
             {"SUPCOMM", 120.0}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Balcone"}, {"SUPLORDA", 15.0}, {"COEFFICIENTE", 30.0},
                {"SUPCOMM", 4.5}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 3}, {"DESCRIZIONE", "Cantina"}, {"SUPLORDA", 0.0}, {"COEFFICIENTE", 0.0},
                {"SUPCOMM", 0.0}}});
    ClientDataSet catastali;
    tabella(catastali, DocTable::DATICATASTALI);
    ClientDataSet coefficienti;
    tabella(coefficienti, DocTable::COEFFICIENTI,
        {{{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Piano"}, {"COEFFICIENTE", 0.95}},
            {{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Stato"}, {"COEFFICIENTE", 1.1}}});
    ClientDataSet valori;
    tabella(valori, DocTable::VALORIMEDI,
        {{{"IDIMMOBILE", 1}, {"DESCRIZIONE", "OMI"}, {"VALORE", 1500.0}},
            {{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Agenzia"}, {"VALORE", 1700.0}}});
    ClientDataSet adeguamenti;
    tabella(adeguamenti, DocTable::ADEGUAMENTI,
        {{{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Sanatoria"}, {"IMPORTO", 2500.0}},
            {{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Sgombero"}, {"IMPORTO", 0.0}}});
    ClientDataSet miglioramenti;
    tabella(miglioramenti, DocTable::MIGLIORAMENTI,
        {{{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Box"}, {"UNITARIO", 12000.0}, {"QUANTITA", 1.0}, {"TOTALE", 12000.0}},
            {{"IDIMMOBILE", 1}, {"DESCRIZIONE", "Posti auto"}, {"UNITARIO", 4000.0}, {"QUANTITA", 2.0},
                {"TOTALE", 8000.0}}});
    double a = 0, b = 0;
    int k = 0;
    const std::vector<SezioneScheda> sezioni {SezioneSuperfici(immobile, superfici, catastali, false, a, b, k),
        SezioneCoefficienti(coefficienti, 1.05), SezioneValoriMercato(valori, 1600),
        SezioneAdeguamenti(adeguamenti, 2500), SezioneMiglioramenti(miglioramenti, 20000)};
    Workbook w;
    w.addSheet(QStringLiteral("Immobile"));
    int riga = 0;
    QStringList totali;
    // The row counter moves on with each export, so the sections stack without overlapping. The
    // first has rows 3 to 5 and its total in row 6; the next has rows 9 and 10 and its total in
    // row 11.
    for (const SezioneScheda &s : sezioni)
        totali << EsportaSezione(w, 0, riga, s, QString());
    EXPECT_EQ(totali, (QStringList {"F6", "E11", "C16", "E21", "E26"}));
    // Worked from the rows: 120 + 4.5 + 0 = 124.5, unlike the 142.5 stored on the property; 0.95 x
    // 1.1 = 1.045, rounded to 1.05; (1500 + 1700) / 2 = 1600; 2500 + 0; 12000 + 8000.
    const std::vector<double> attesi {124.5, 1.05, 1600, 2500, 20000};
    w.recalculate();
    for (int i = 0; i < totali.size(); ++i) {
        int r = 0, c = 0;
        parseCellAddress(totali[i], r, c);
        EXPECT_DOUBLE_EQ(w.numericValue(0, r, c), attesi[size_t(i)]) << totali[i].toStdString();
    }
    // Row and column count from zero here, so 2 and 5 mean cell F3. The percentage cell must hold
    // a fraction, 1 for 100%, or the product would not give 120.
    EXPECT_EQ(w.findCell(0, 2, 5)->formula, QStringLiteral("ROUND(D3*E3,2)"));
    EXPECT_EQ(w.findCell(0, 10, 4)->formula, QStringLiteral("ROUND(E9*E10,2)"));
    EXPECT_EQ(w.findCell(0, 15, 2)->formula, QStringLiteral("ROUND(SUM(C14:C15)/2,2)"));
    // The cellar with no surface still writes its zeros and its formula.
    EXPECT_EQ(w.displayText(0, 4, 4), QStringLiteral("0,00%"));

    TempFolder cartella;
    const QString file = cartella.filePath(QStringLiteral("sezioni.xlsx"));
    w.saveXlsx(file);
    // The in-memory checks have already run by this point, so a machine without these tools loses
    // only the external recalculation.
    if (!OfficeConversion::available() || !pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "LibreOffice o python3-openpyxl non installati: le formule non vengono ricalcolate fuori.";
    const QString ricalcolato = cartella.filePath(QStringLiteral("ricalcolato.xlsx"));
    OfficeConversion::convert(file, ricalcolato);
    QString uscita;
    // With data_only, openpyxl returns the stored results instead of the formula texts, so it
    // reads the converted file, whose results LibreOffice has written.
    ASSERT_TRUE(runPython(QStringLiteral("import sys, openpyxl\n"
                                         "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                                         "print(' '.join(repr(ws[c].value) for c in sys.argv[2].split(',')))\n"),
        {ricalcolato, totali.join(u',')}, uscita))
        << uscita.toStdString();
    EXPECT_EQ(uscita.trimmed(), QStringLiteral("124.5 1.05 1600 2500 20000"));
}

TEST(SezioniAgricole, TheRowsComeInOrderOfQuality)
{
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet vam;
    for (const char *campo : {"DESCRIZIONE"})
        vam.addField(QString::fromLatin1(campo), ftWideString, 80);
    for (const char *campo : {"VALORE", "SUP", "TOTALE"})
        vam.addField(QString::fromLatin1(campo), ftFloat);
    vam.createDataSet();
    for (const auto &[q, v, s] :
        QList<std::tuple<const char *, double, double>> {{"Seminativo", 30000, 5000}, {"Bosco", 8000, 10000}}) {
        vam.append();
        vam.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(q));
        vam.fieldByName("VALORE").setAsFloat(v);
        vam.fieldByName("SUP").setAsFloat(s);
        // The unit value refers to 10,000 square metres: 30000 x 5000 / 10000 = 15000 and 8000 x
        // 10000 / 10000 = 8000, which add up to the 23000 passed in below.
        vam.fieldByName("TOTALE").setAsFloat(v * s / 10000);
        vam.post();
    }
    // Rows were appended with "Seminativo" first. The index must be active before the section is
    // built, since it is what brings "Bosco" to the top.
    vam.addIndex(QStringLiteral("D"), QStringLiteral("DESCRIZIONE"), IndexOption::Primary | IndexOption::Unique);
    vam.setIndexName(QStringLiteral("D"));
    const SezioneScheda s = SezioneValoriAgricoli(vam, false, 23000);
    ASSERT_EQ(s.righe.size(), 2u);
    EXPECT_EQ(testiRiga(s.righe[0]), (QStringList {"Bosco", "10.000,00", "8.000,00", "8.000,00"}));
    EXPECT_EQ(testiRiga(s.righe[1]).first(), QStringLiteral("Seminativo"));
    EXPECT_EQ(s.colonne[0].cXls, QStringLiteral("Sup. catastale m²"));
    EXPECT_EQ(s.cValoreTotale, QStringLiteral("23.000,00"));
}

} // namespace
