/*
 * Tests the building blocks of the valuation sheets: the market comparison print table and its
 * value texts, the capitalisation rate derivation, the cost approach section and the estimated
 * value section. Each test fills in-memory data sets through one shared helper, runs the code
 * under test on them, and compares the rows, labels or formatted texts it gets back. Fixtures
 * start from a consistent set of default amounts and take a short list of overrides, so a test
 * names only what it changes. Where numbers become text, a scoped format with decimal comma and
 * thousands point is set first, because the expected strings depend on it.
 */
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/spreadsheet/workbook.h"
#include "sheets/sezionimca.h"
#include "sheets/sezionistima.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/grigliamca.h"
#include "valuation/mca_modello.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using Valori = QList<std::pair<const char *, QVariant>>;

// Each entry of righe becomes one posted row, and without entries the table is open but empty.
// Values are assigned in list order, so when a field name occurs twice in an entry the later value
// wins. The fixtures rely on this when they append overrides to their defaults.
void tabella(ClientDataSet &d, DocTable t, const QList<Valori> &righe = {})
{
    defineFields(d, layoutOf(t), TableLayout::Form::Loaded);
    d.createDataSet();
    for (const auto &riga : righe) {
        d.append();
        for (const auto &[campo, valore] : riga)
            d.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        d.post();
    }
    // Posting leaves the cursor on the last row added; go back so that the caller starts from the
    // first.
    d.first();
}

// A property valued by market comparison with only the floor characteristic, and its comparables table.
struct ComparabiliDiProva {
    // STAMPAMCA has no content until crea() has run, so righe() and direct reads of it must come
    // after that call.
    ClientDataSet IMMOBILI, MCA, STAMPAMCA;
    explicit ComparabiliDiProva(int nComparabili, const Valori &primo = {})
    {
        tabella(IMMOBILI, DocTable::IMMOBILI, {{{"IDUNICO", 1}}});
        IMMOBILI.edit();
        ValoriDefaultMCA(IMMOBILI);
        IMMOBILI.post();
        tabella(MCA, DocTable::MCA);
        // The index gives the comparables their order by ORDINE within a property. It must be
        // active before setRange below, which bounds its first field, IDIMMOBILE.
        MCA.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
        MCA.setIndexName(QStringLiteral("PrimaryIndex"));
        for (int i = 1; i <= nComparabili; ++i) {
            MCA.append();
            MCA.fieldByName("IDIMMOBILE").setAsInteger(1);
            MCA.fieldByName("SUBJECT").setAsInteger(0);
            MCA.fieldByName("INCLUDI").setAsBoolean(true);
            MCA.fieldByName("ORDINE").setAsInteger(i);
            MCA.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("C%1").arg(i));
            // Prices grow with the position (100000, 200000, ...), so an expected row also shows
            // which comparable each value came from.
            MCA.fieldByName("PREZZO").setAsFloat(100000 * i);
            MCA.fieldByName("PREZZOCORRETTO").setAsFloat(1000 * i);
            // The overrides go to the first comparable only and are applied after the standard
            // values, before the post. The other comparables stay without them, which lets a test
            // check mixed rows.
            if (i == 1) {
                for (const auto &[campo, valore] : primo)
                    MCA.fieldByName(campo).setValue(valore);
            }
            MCA.post();
        }
        // The subject is a row of the same table, marked by SUBJECT = 1. It has a date but no
        // price, so the contract date row has a value in the subject's column alone.
        MCA.append();
        MCA.fieldByName("IDIMMOBILE").setAsInteger(1);
        MCA.fieldByName("SUBJECT").setAsInteger(1);
        MCA.fieldByName("INCLUDI").setAsBoolean(true);
        MCA.fieldByName("ORDINE").setAsInteger(nOrdineSubject);
        MCA.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("SUBJECT"));
        MCA.fieldByName("DATA").setValue(QDate(2024, 3, 1));
        MCA.post();
        // Limits the table to property 1, the only one used here. The print table is then built
        // from this filtered view.
        MCA.setRange({1}, {1});
    }
    // The grid rows are computed at the time of the call, so a test can still edit MCA or IMMOBILI
    // after construction and have the change reach the print table.
    void crea() { CreaTabellaStampaMCA(STAMPAMCA, MCA, RigheGrigliaMCA(IMMOBILI, nullptr)); }
    // The rows of one caption, page by page.
    std::vector<QStringList> righe(const QString &cDescrizione)
    {
        std::vector<QStringList> out;
        // The scan leaves the cursor at the end of STAMPAMCA. Code that reads the table directly
        // afterwards has to call first() again, as the tests do.
        for (STAMPAMCA.first(); !STAMPAMCA.eof(); STAMPAMCA.next()) {
            if (STAMPAMCA.fieldByName("DESCRIZIONE").asString() != cDescrizione)
                continue;
            QStringList r {STAMPAMCA.fieldByName("PAGINA").asString(), STAMPAMCA.fieldByName("NVALORI").asString()};
            for (int j = 1; j <= 4; ++j) {
                // findField is used because the number of VALORE fields varies with the widest
                // page. With one comparable there are only VALORE1 and VALORE2, so the last two
                // entries become "-". An empty text instead means that the field exists but has no
                // value on that page.
                const Field *f = STAMPAMCA.findField(QStringLiteral("VALORE%1").arg(j));
                r << (f ? f->asString() : QStringLiteral("-"));
            }
            out.push_back(r);
        }
        return out;
    }
};

// nomi holds one expected entry per page for the row that carries the column names. NVALORI counts
// the subject too, so three comparables give 4.
struct CasoPagine {
    const char *name;
    int nComparabili;
    std::vector<QStringList> nomi; // page, NVALORI, VALORE1..4 ("-": no such field)
};
VALTOR_PRINT_CASE_NAME(CasoPagine)

class PagineMCA : public ::testing::TestWithParam<CasoPagine> { };

// A page takes up to three comparables and repeats the subject after them. Four comparables
// therefore make two pages: C1, C2, C3, SUBJECT, then C4, SUBJECT. The second page has NVALORI 2,
// and its two spare columns are empty because the first page needed all four fields.
TEST_P(PagineMCA, ThreeComparablesAndTheSubjectPerPage)
{
    ComparabiliDiProva p(GetParam().nComparabili);
    p.crea();
    // The row with the caption " " holds the descriptions of the comparables, so it shows which of
    // them landed on which page and in what order.
    EXPECT_EQ(p.righe(QStringLiteral(" ")), GetParam().nomi);
    // Every row of the grid has one row per page.
    std::map<int, int> perPagina;
    for (p.STAMPAMCA.first(); !p.STAMPAMCA.eof(); p.STAMPAMCA.next())
        ++perPagina[p.STAMPAMCA.fieldByName("PAGINA").asInteger()];
    // The map has one entry per page number, so its size is the page count. The first and last
    // page must then have equally many rows, since a grid row is written again on each page.
    EXPECT_EQ(perPagina.size(), GetParam().nomi.size());
    EXPECT_EQ(perPagina.begin()->second, perPagina.rbegin()->second);
}

INSTANTIATE_TEST_SUITE_P(Casi, PagineMCA,
    ::testing::Values(CasoPagine {"One", 1, {{"1", "2", "C1", "SUBJECT", "-", "-"}}},
        CasoPagine {"Three", 3, {{"1", "4", "C1", "C2", "C3", "SUBJECT"}}},
        CasoPagine {"Four", 4, {{"1", "4", "C1", "C2", "C3", "SUBJECT"}, {"2", "2", "C4", "SUBJECT", "", ""}}},
        CasoPagine {"Seven", 7,
            {{"1", "4", "C1", "C2", "C3", "SUBJECT"}, {"2", "4", "C4", "C5", "C6", "SUBJECT"},
                {"3", "2", "C7", "SUBJECT", "", ""}}}));

// The two asking price rows depend on the data: with none filled in they are missing altogether,
// and one comparable with an asking price is enough to bring them in. The column of the comparable
// without one is then left empty.
TEST(TabellaStampaMCA, AskingPricesComeBeforeThePriceOnlyWhenAComparableHasOne)
{
    ScopedFormatSettings formato(u',', u'.');
    ComparabiliDiProva senza(2);
    senza.crea();
    EXPECT_TRUE(senza.righe(QStringLiteral("Prezzo ricavato da offerta:")).empty());
    EXPECT_TRUE(senza.righe(QStringLiteral("Coefficiente di allineamento:")).empty());

    // The values are chosen to show the rounding: 105000.4 prints without decimals as 105.000, and
    // 0.95238 with four decimals as 0,9524.
    ComparabiliDiProva con(2, {{"PREZZOOFFERTA", 105000.4}, {"RAPPORTOSTRUMENTALE", 0.95238}});
    con.crea();
    EXPECT_EQ(con.righe(QStringLiteral("Prezzo ricavato da offerta:")),
        (std::vector<QStringList> {{"1", "3", "105.000", "", "", "-"}}));
    EXPECT_EQ(con.righe(QStringLiteral("Coefficiente di allineamento:")),
        (std::vector<QStringList> {{"1", "3", "0,9524", "", "", "-"}}));
    // In the index order the asking prices precede the price row.
    QStringList ordine;
    for (con.STAMPAMCA.first(); !con.STAMPAMCA.eof(); con.STAMPAMCA.next())
        ordine << con.STAMPAMCA.fieldByName("DESCRIZIONE").asString();
    // The +1 requires the coefficient row to stand immediately before the sale price, not just
    // somewhere above it. The checks above have already shown that the coefficient row exists.
    EXPECT_EQ(ordine.indexOf(QStringLiteral("Coefficiente di allineamento:")) + 1,
        ordine.indexOf(QStringLiteral("Prezzo di vendita")));
    EXPECT_EQ(con.righe(QStringLiteral("Prezzo di vendita")).front(),
        (QStringList {"1", "3", "100.000", "200.000", "", "-"}));
}

// A characteristic without a value in any column gets no row, and a category with nothing under it
// loses its heading. The "+" added to a title marks a heading with LINEBREAK set, which here is
// the results heading alone.
TEST(TabellaStampaMCA, EmptyCharacteristicsAndTheirCategoriesAreLeftOutAndTheResultsFollowALineBreak)
{
    ScopedFormatSettings formato(u',', u'.');
    ComparabiliDiProva p(2);
    p.crea();
    QStringList categorie;
    for (p.STAMPAMCA.first(); !p.STAMPAMCA.eof(); p.STAMPAMCA.next()) {
        if (p.STAMPAMCA.fieldByName("CATEGORIA").asBoolean())
            categorie << p.STAMPAMCA.fieldByName("DESCRIZIONE").asString()
                    + (p.STAMPAMCA.fieldByName("LINEBREAK").asBoolean() ? QStringLiteral("+") : QString());
    }
    // Contract dates (the subject's) and results (corrected prices) have rows; the surface and the floor none.
    EXPECT_EQ(categorie, (QStringList {"Data del contratto", "Risultati+"}));
    // The last row with this caption is the one examined. Neither comparable has a date, so the
    // first two columns are empty and the subject's 1 March 2024 stands in the third. With only
    // three columns there is no VALORE4.
    EXPECT_EQ(
        p.righe(QStringLiteral("Data del contratto")).back(), (QStringList {"1", "3", "", "", "01/03/2024", "-"}));
    EXPECT_TRUE(p.righe(QStringLiteral("Superficie commerciale m²")).empty());
    p.STAMPAMCA.first();
    for (; !p.STAMPAMCA.eof(); p.STAMPAMCA.next()) {
        if (p.STAMPAMCA.fieldByName("DESCRIZIONE").asString() == QLatin1String("Prezzo corretto")) {
            EXPECT_EQ(p.STAMPAMCA.fieldByName("ALLINEAMENTO").asString(), QStringLiteral("R"));
        }
    }
}

TEST(TabellaStampaMCA, AnExcludedComparableHasNoColumnButKeepsItsDescription)
{
    ComparabiliDiProva p(3);
    // The index sorts by ORDINE, so one step from the first row reaches C2. The edit has to be
    // posted before crea() reads the table.
    p.MCA.first();
    p.MCA.next();
    p.MCA.edit();
    p.MCA.fieldByName("INCLUDI").setAsBoolean(false);
    p.MCA.fieldByName("DESCRIZIONEESTESA").setAsString(QStringLiteral("Villa\r\n\r\n"));
    p.MCA.post();
    p.crea();
    // C3 moves up into the column of the excluded C2, leaving no gap, and NVALORI falls to 3.
    EXPECT_EQ(p.righe(QStringLiteral(" ")), (std::vector<QStringList> {{"1", "3", "C1", "C3", "SUBJECT", "-"}}));
    // The group is built from both tables. The count of 2 leaves out the subject as well as the
    // excluded comparable, while the extended description of C2 is still listed. Its label is the
    // short description plus a colon, and the trailing line breaks are removed from the text. C1
    // and C3 have no extended description and add no entry.
    const GruppoMCA g = CreaGruppoMCA(p.MCA, p.STAMPAMCA);
    EXPECT_EQ(g.nComparabiliAttivi, 2);
    EXPECT_TRUE(g.lDescrizione);
    ASSERT_EQ(g.descrizioni.size(), 1u);
    EXPECT_EQ(g.descrizioni[0].cEtichetta, QStringLiteral("C2:"));
    EXPECT_EQ(g.descrizioni[0].cTesto, QStringLiteral("Villa"));
}

// One field of a comparable with its value, and the text, number format and alignment letter
// expected for it.
struct CasoTesto {
    const char *name;
    const char *campo;
    QVariant valore;
    const char *testo;
    int nFormato;
    char cAllineamento;
};
VALTOR_PRINT_CASE_NAME(CasoTesto)

class TestoMCACaso : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(TestoMCACaso, TextAndFormatFollowTheFieldsKind)
{
    ScopedFormatSettings formato(u',', u'.');
    ClientDataSet MCA;
    tabella(MCA, DocTable::MCA, {{{GetParam().campo, GetParam().valore}}});
    // Only the field name is set and the editor keeps its default, so text, format and alignment
    // have to come from the field itself.
    RigaGrigliaMCA riga;
    riga.cNome = QString::fromLatin1(GetParam().campo);
    const TestoMCA t = TestoValoreMCA(riga, MCA);
    EXPECT_EQ(t.cTesto, QString::fromUtf8(GetParam().testo));
    EXPECT_EQ(t.nFormato, GetParam().nFormato);
    // Alignment follows the field and not its content: a zero price prints nothing but still gives
    // R, and an unticked lift still gives C.
    EXPECT_EQ(AllineamentoRigaMCA(riga, MCA), QChar(GetParam().cAllineamento));
}

// Decimals differ by field: 1234567 as a price has none, 90.5 as a surface prints as 90,50, and
// the ratio 0.225 has five decimals. A zero price gives an empty text and format 0 in place of 7.
// A boolean prints SI when true and nothing when false.
INSTANTIATE_TEST_SUITE_P(Casi, TestoMCACaso,
    ::testing::Values(CasoTesto {"Price", "PREZZO", 1234567, "1.234.567", 7, 'R'},
        CasoTesto {"ZeroPrice", "PREZZO", 0, "", 0, 'R'},
        CasoTesto {"AbsoluteDeviation", "SCARTOASSOLUTO", -9218, "-9.218", 7, 'R'},
        CasoTesto {"PercentDeviation", "SCARTOPERCENTUALE", 15.58, "15,58", 10, 'R'},
        CasoTesto {"FloorPercent", "PERCENTUALEPIANO", 10, "10,00", 10, 'R'},
        CasoTesto {"Surface", "SUPERFICIE", 90.5, "90,50", 0, 'R'},
        CasoTesto {"Date", "DATA", QDate(2023, 11, 1), "01/11/2023", 14, 'L'},
        CasoTesto {"Ratio", "RAPPORTOMERCANTILEPIANO", 0.225, "0,22500", 0, 'R'},
        CasoTesto {"Lift", "ASCENSORE", true, "SI", 0, 'C'}, CasoTesto {"NoLift", "ASCENSORE", false, "", 0, 'C'},
        CasoTesto {"Name", "DESCRIZIONE", "C1", "C1", 0, 'C'},
        CasoTesto {"Months", "DIFFERENZIALEDATA", 4, "4", 0, 'R'}));

// For a list field the stored code is looked up in riga.voci: "7" matches the entry 7 and prints
// Ottimo. Once that entry is removed the text is empty, so an unknown code does not show up as a
// bare number.
TEST(TestoMCA, ALevelShowsItsDescription)
{
    ClientDataSet MCA;
    tabella(MCA, DocTable::MCA, {{{"STATOMANUTENZIONE", "7"}}});
    RigaGrigliaMCA riga;
    riga.cNome = QStringLiteral("STATOMANUTENZIONE");
    riga.editor = EditorGrigliaMCA::Elenco;
    riga.voci = {{6, QStringLiteral("Normale")}, {7, QStringLiteral("Ottimo")}};
    EXPECT_EQ(TestoValoreMCA(riga, MCA).cTesto, QStringLiteral("Ottimo"));
    riga.voci.pop_back();
    EXPECT_EQ(TestoValoreMCA(riga, MCA).cTesto, QString());
}

TEST(GrigliaMCA, CategoriesFollowTheTypesTheStoredOrderAndTheFreeLabels)
{
    ClientDataSet IMMOBILI;
    tabella(IMMOBILI, DocTable::IMMOBILI, {{{"IDUNICO", 1}}});
    IMMOBILI.edit();
    // The defaults go in first so that the explicit types, labels and orders below have the last
    // word.
    ValoriDefaultMCA(IMMOBILI);
    IMMOBILI.fieldByName("TIPOCALCOLOPAN").setAsString(QStringLiteral("1"));
    IMMOBILI.fieldByName("TIPOCALCOLOLIB2").setAsString(QStringLiteral("8"));
    IMMOBILI.fieldByName("ETICHETTALIB2").setAsString(QStringLiteral("Posto auto"));
    // Panorama gets order 1 and the floor order 2, so the view must be listed before the floor.
    IMMOBILI.fieldByName("ORDINECALCOLOPAN").setAsInteger(1);
    IMMOBILI.fieldByName("ORDINECALCOLOPIANO").setAsInteger(2);
    IMMOBILI.fieldByName("TIPOCALCOLOSUPSEC1").setAsString(QStringLiteral("6"));
    IMMOBILI.fieldByName("ETICHETTASUPSEC1").setAsString(QStringLiteral("Balconi"));
    IMMOBILI.post();
    QStringList visibili;
    const std::vector<RigaGrigliaMCA> righe = RigheGrigliaMCA(IMMOBILI, nullptr);
    for (const RigaGrigliaMCA &r : righe) {
        if (r.lCategoria && r.lVisibile)
            visibili << r.cTitolo;
    }
    // The first five titles are checked by position: the secondary surface, under its free label
    // Balconi, follows the main surface, and the characteristics then follow their stored order.
    // Posto auto is only required to be present, and the results must close the list.
    EXPECT_EQ(visibili.mid(0, 5),
        (QStringList {"Data del contratto", "Superficie", "Balconi", "Panorama", "Livello di piano"}));
    EXPECT_TRUE(visibili.contains(QStringLiteral("Posto auto")));
    EXPECT_EQ(visibili.last(), QStringLiteral("Risultati"));
    // With calculation type 1, Panorama shows its ratio row and hides its percentage row. Both
    // remain among the children and differ only in lVisibile.
    for (const RigaGrigliaMCA &r : righe) {
        if (r.cTitolo == QLatin1String("Panorama")) {
            for (const RigaGrigliaMCA &f : r.figli) {
                if (f.cNome == QLatin1String("RAPPORTOMERCANTILEPANORAMA")) {
                    EXPECT_TRUE(f.lVisibile);
                }
                if (f.cNome == QLatin1String("PERCENTUALEPANORAMA")) {
                    EXPECT_FALSE(f.lVisibile);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- capitalisation rate

QStringList simboli(const SezioneSaggio &s)
{
    // Joins symbol and value, as in "LTV=0,5000", so that one list comparison checks the content,
    // the formatting and the order of the rows.
    QStringList l;
    for (const RigaSaggio &r : s.righe)
        l << r.cSimbolo + u'=' + r.cValore;
    return l;
}

struct CasoSaggio {
    const char *name;
    int nCalcolo;
    Valori valori;
    QStringList attesi;
};
VALTOR_PRINT_CASE_NAME(CasoSaggio)

class SaggioCaso : public ::testing::TestWithParam<CasoSaggio> { };

// Amounts with 2 decimals, ratios and rates with 4: a sheet is read by people.
TEST_P(SaggioCaso, TheRowsOfTheDerivationWithTheirGuards)
{
    ScopedFormatSettings formato(u',', u'.');
    ClientDataSet IMMOBILI;
    Valori v = GetParam().valori;
    // The stored rate of 4.5 is the same for all cases. The closing row "i=4,50%" thus proves that
    // the sheet prints the stored rate and not the result of the derivation, which would be 0,058
    // in the land and building case.
    v << std::pair {"CALCOLOSAGGIO", GetParam().nCalcolo} << std::pair {"SAGGIOCAPITALIZZAZIONE", 4.5};
    tabella(IMMOBILI, DocTable::IMMOBILI, {v});
    const SezioneSaggio s = CreaSezioneSaggio(IMMOBILI, 4);
    EXPECT_TRUE(s.lScritta);
    EXPECT_EQ(simboli(s), GetParam().attesi);
}

// Land and building: land is 0,2 x 100000 = 20000, building 80000, and Qa 1% of 80000 = 800. The
// income left, 5000, splits into Rt 1000 and Rf 4000, so St = 1000 / 20000 = 0,05 and Sf = (4000 +
// 800) / 80000 = 0,06. Without a price both values are zero, and the rates print as 0 instead of
// dividing. Debt coverage: 50000 x 1,1 = 55000, and 11000 / 55000 = 0,2. Type 6 still counts as
// written but has no rows.
INSTANTIATE_TEST_SUITE_P(Casi, SaggioCaso,
    ::testing::Values(CasoSaggio {"MortgageAndEquity", 2,
                          {{"PREZZORIF", 200000}, {"IMPORTOMUTUORIF", 100000}, {"SAGGIOMUTUORIF", 5},
                              {"ANNIMUTUORIF", 1}, {"REDDITORIF", 210000}},
                          {"P=€ 200.000,00", "M=€ 100.000,00", "s=5,00%", "n=1", "R=€ 210.000,00", "LTV=0,5000",
                              "Sm=1,0500", "Qa=105.000,00", "μ=0,5000", "Se=1,0500", "i=4,50%"}},
        CasoSaggio {"NoInterestGivesZeros", 2,
            {{"PREZZORIF", 200000}, {"IMPORTOMUTUORIF", 200000}, {"ANNIMUTUORIF", 10}, {"REDDITORIF", 1000}},
            {"P=€ 200.000,00", "M=€ 200.000,00", "s=0,00%", "n=10", "R=€ 1.000,00", "LTV=1,0000", "Sm=0,0000",
                "Qa=0,00", "μ=0,0000", "Se=0,0000", "i=4,50%"}},
        CasoSaggio {"DebtCoverage", 3,
            {{"PREZZORIF", 100000}, {"IMPORTOMUTUORIF", 50000}, {"SAGGIOMUTUORIF", 10}, {"ANNIMUTUORIF", 1},
                {"REDDITORIF", 11000}},
            {"P=€ 100.000,00", "M=€ 50.000,00", "s=10,00%", "n=1", "R=€ 11.000,00", "LTV=0,5000", "Sm=1,1000",
                "Qa=55.000,00", "DCR=0,2000", "i=4,50%"}},
        CasoSaggio {"LandAndBuilding", 4,
            {{"PREZZORIF", 100000}, {"RAPPORTOTERRENORIF", 0.2}, {"PERCAMMRIF", 1}, {"REDDITORIF", 5800}},
            {"P=€ 100.000,00", "c=0,2000", "Q=1,00%", "R=€ 5.800,00", "Vt=€ 20.000,00", "Vf=€ 80.000,00", "Qa=800,00",
                "Rt=1.000,00", "Rf=4.000,00", "St=0,0500", "Sf=0,0600", "i=4,50%"}},
        CasoSaggio {"LandAndBuildingWithoutPrice", 4, {{"RAPPORTOTERRENORIF", 0.2}, {"REDDITORIF", 5800}},
            {"P=€ 0,00", "c=0,2000", "Q=0,00%", "R=€ 5.800,00", "Vt=€ 0,00", "Vf=€ 0,00", "Qa=0,00", "Rt=1.160,00",
                "Rf=4.640,00", "St=0,0000", "Sf=0,0000", "i=4,50%"}},
        CasoSaggio {"Comparables", 5,
            {{"REDDITIANNUICOMPG", 9000}, {"SUPCOMMCOMPG", 150}, {"PREZZIMERCATOCOMPH", 200000}, {"SUPCOMMCOMPH", 100}},
            {"Rg=€ 9.000,00", "Sg=150,00 m²", "Ph=€ 200.000,00", "Sh=100,00 m²", "i=4,50%"}},
        CasoSaggio {"AboveFiveTheTitleAlone", 6, {}, {}}));

// The second argument is a set of method bits, and 4 is the one the section needs. Type 1 writes
// nothing even with that bit, and type 3 writes nothing under 1 | 2 | 8.
TEST(Saggio, NoDerivationOrNoIncomeMethodWritesNothing)
{
    ClientDataSet IMMOBILI;
    tabella(IMMOBILI, DocTable::IMMOBILI, {{{"CALCOLOSAGGIO", 1}}});
    EXPECT_FALSE(CreaSezioneSaggio(IMMOBILI, 4).lScritta);
    IMMOBILI.edit();
    IMMOBILI.fieldByName("CALCOLOSAGGIO").setAsInteger(3);
    IMMOBILI.post();
    EXPECT_FALSE(CreaSezioneSaggio(IMMOBILI, 1 | 2 | 8).lScritta);
    EXPECT_TRUE(CreaSezioneSaggio(IMMOBILI, 4).lScritta);
}

TEST(Saggio, TheWorkbookRateIsRecomputedFromTheInputCells)
{
    ClientDataSet IMMOBILI;
    tabella(IMMOBILI, DocTable::IMMOBILI,
        {{{"CALCOLOSAGGIO", 4}, {"PREZZORIF", 100000}, {"RAPPORTOTERRENORIF", 0.2}, {"PERCAMMRIF", 1},
            {"REDDITORIF", 5800}}});
    Workbook w;
    w.addSheet(QStringLiteral("Immobile"));
    int nRiga = 0;
    // nRiga is passed by reference and moves on to where the next section can start. The title
    // takes row 0 and the twelve rows of this derivation take 1 to 12, so the rate is in C13, and
    // the returned 14 leaves row 13 free.
    const QString cSaggio = EsportaSezioneSaggio(w, 0, nRiga, CreaSezioneSaggio(IMMOBILI, 4), QString());
    EXPECT_EQ(cSaggio, QStringLiteral("C13"));
    EXPECT_EQ(nRiga, 14);
    // i = 0,2 x 0,05 + 0,8 x 0,06 = 0,058 whatever the stored rate.
    EXPECT_NEAR(w.numericValue(0, 12, 2), 0.058, 1e-12);
    // Row 4, column 2 is the income R. With 6800 and the same 800 of Qa, 6000 splits into 1200 and
    // 4800, so the rates are 1200 / 20000 = 0,06 and 5600 / 80000 = 0,07. The result is 0,2 x 0,06
    // + 0,8 x 0,07 = 0,068, which shows that the cells are linked by formulas.
    w.setNumber(0, 4, 2, 6800);
    w.recalculate();
    EXPECT_NEAR(w.numericValue(0, 12, 2), 0.068, 1e-12);
}

// ---------------------------------------------------------------- cost approach

QStringList elementi(const std::vector<ElementoCosti> &s)
{
    // A section mixes tables and single rows; each is reduced to its title or its label so that
    // the order of the whole section can be compared at once.
    QStringList l;
    for (const ElementoCosti &e : s)
        l << (e.lTabella ? e.tabella.cTitolo : e.riga.cEtichetta);
    return l;
}

// The section under test takes its amounts from the property record and its detail rows from
// COSTAPPROACH.XML in a folder. SetUp writes that file to a temporary folder that lives as long as
// the fixture. The type 3 row belongs to property 2 and must not appear for property 1.
class CostApproach : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabella(costi, DocTable::COSTAPPROACH,
            {{{"IDIMMOBILE", 1}, {"TIPO", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Residenziale"}, {"SUP", 100},
                 {"COSTO", 1200}, {"PARZIALE", 120000}},
                {{"IDIMMOBILE", 1}, {"TIPO", 2}, {"ORDINE", 1}, {"DESCRIZIONE", "Progetto"}, {"PARZIALE", 12000}},
                {{"IDIMMOBILE", 1}, {"TIPO", 5}, {"ORDINE", 1}, {"DESCRIZIONE", "Strutture"}, {"INCIDENZA", 0.5},
                    {"VITAUTILE", 100}, {"VETUSTA", 20}, {"PARZIALE", 10000}},
                {{"IDIMMOBILE", 2}, {"TIPO", 3}, {"ORDINE", 1}, {"DESCRIZIONE", "Altrui"}, {"PARZIALE", 1}}});
        costi.saveToFile(QDir(cartella.path()).filePath(QStringLiteral("COSTAPPROACH.XML")), PacketFormat::XmlUtf8);
    }
    std::vector<ElementoCosti> sezione(const Valori &valori)
    {
        // The defaults add up: 120000 + 12000 + 5000 = 137000, plus the area at 200 x 100 = 20000
        // gives 157000. The code under test reads these totals as stored, so an override does not
        // change the others.
        Valori v {{"IDUNICO", 1}, {"COSTOCOSTRUZIONETOT", 120000}, {"CA_SPESETECNICHE", 12000}, {"CA_ONERI", 5000},
            {"CA_SOMMACOSTO", 137000}, {"VALOREAREATOT", 20000}, {"VALOREAREAUNI", 200}, {"SUPERFICIEAREA", 100},
            {"CA_PERCVALOREAREA", 15}, {"CA_PERCUTILE4AREA", 10}, {"CA_VALORENUOVO", 157000},
            {"CA_DEPREZZAMENTO", 10000}};
        v += valori;
        // Several tests call this more than once, so the data set is closed before its fields are
        // defined again.
        immobili.close();
        tabella(immobili, DocTable::IMMOBILI, {v});
        return CreaSezioneCosti(immobili, 8, cartella.path());
    }
    ScopedFormatSettings formato {u',', u'.'};
    TempFolder cartella;
    ClientDataSet costi, immobili;
};

TEST_F(CostApproach, AnExistingBuildingHasTheAreaTheNewValueAndItsDepreciation)
{
    // Municipal charges have an amount but no row of this property: no table, the text still counts them.
    EXPECT_EQ(elementi(sezione({{"CA_TIPOVALOREAREA", 0}})),
        (QStringList {"", "COSTO DI COSTRUZIONE (CC)", "SPESE TECNICHE (ST)",
            "SOMMA COSTO DI COSTRUZIONE (SCC) = CC + ST + OC", "VALORE DELL'AREA (VA) = € 200,00 x m² 100,00",
            "VALORE AL NUOVO (VN) = SCC + VA", "DEPREZZAMENTO LINEARE (DP)"}));
    // The depreciation table closes the section of an existing building, so back() reaches it. Its
    // title depends on CA_TIPODEPREZZAMENTO: linear when unset, UEC for 1, coefficients for 2.
    const std::vector<ElementoCosti> s = sezione({{"CA_TIPODEPREZZAMENTO", 1}});
    ASSERT_TRUE(s.back().lTabella);
    EXPECT_EQ(s.back().tabella.cTitolo, QStringLiteral("DEPREZZAMENTO UEC (DP)"));
    EXPECT_EQ(s.back().tabella.intestazioni.size(), 5);
    // Numbers with their field's decimals, a zero left empty.
    EXPECT_EQ(s.back().tabella.righe[0][1].cTesto, QStringLiteral("0,50"));
    EXPECT_EQ(
        elementi(sezione({{"CA_TIPODEPREZZAMENTO", 2}})).last(), QStringLiteral("DEPREZZAMENTO PER COEFFICIENTI (DP)"));
    // Index 1 is the construction cost table, since an element without a label comes first. With
    // manual input its columns shrink to description and amount.
    EXPECT_TRUE(
        sezione({{"CA_MANUALINPUT", true}})[1].tabella.intestazioni == (QStringList {"Descrizione", "Importo"}));
}

// Ticked without any figure, the cost approach prints nothing, not even its heading.
TEST_F(CostApproach, WithoutFiguresThereIsNoSection)
{
    immobili.close();
    tabella(immobili, DocTable::IMMOBILI, {{{"IDUNICO", 3}}});
    EXPECT_TRUE(CreaSezioneCosti(immobili, 8, cartella.path()).empty());
    // The same call with the default amounts does give a section, so the empty result above comes
    // from the missing figures.
    EXPECT_FALSE(sezione({}).empty());
}

struct CasoArea {
    const char *name;
    int nCalcolo;
    int nModo;
    const char *etichetta;
};
VALTOR_PRINT_CASE_NAME(CasoArea)

class AreaCaso : public CostApproach, public ::testing::WithParamInterface<CasoArea> { };

// Only the row with key VA is examined. If there were none, cArea would stay empty and the
// comparison would fail.
TEST_P(AreaCaso, TheAreaRowFollowsTheModeAndTheKindOfCalculation)
{
    QString cArea;
    for (const ElementoCosti &e :
        sezione({{"CA_TIPOCALCOLO", GetParam().nCalcolo}, {"CA_TIPOVALOREAREA", GetParam().nModo}}))
        if (!e.lTabella && e.riga.cChiave == QLatin1String("VA"))
            cArea = e.riga.cEtichetta;
    EXPECT_EQ(cArea, QString::fromUtf8(GetParam().etichetta));
}

// For an existing building the mode selects the formula shown: surface, share of cost, or one of
// the two incidence forms. Under construction the label changes to the present value of the
// property, and mode 2 still gives the unit value times the surface.
INSTANTIATE_TEST_SUITE_P(Casi, AreaCaso,
    ::testing::Values(CasoArea {"Surface", 0, 0, "VALORE DELL'AREA (VA) = € 200,00 x m² 100,00"},
        CasoArea {"ShareOfCost", 0, 1, "VALORE DELL'AREA (VA) = 15% DI CT"},
        CasoArea {"Incidence", 0, 2, "VALORE DELL'AREA (VA) = (CT x CC x (1 + UP)) / (1 - CT) CT=15% UP=10%"},
        CasoArea {"IncidenceWithProfit", 0, 3,
            "VALORE DELL'AREA (VA) = (CT x CC x (1 + UP)) / (1 - CT x (1 + UP)) CT=15% UP=10%"},
        CasoArea {"UnderConstruction", 1, 2, "VALORE ATTUALE DEL BENE (VA) = € 200,00 x m² 100,00"}));

TEST_F(CostApproach, UnderConstructionTheFinalValueTheTotalCostAndTheMissingWorks)
{
    const QStringList l = elementi(sezione({{"CA_TIPOCALCOLO", 1}, {"CA_VALORECOMMFINALE", 300000}, {"CA_UTILI", 2000},
        {"CA_ONERI", -500}, {"CA_LAVORIMANCANTI", 50000}}));
    // The final commercial value moves to the front, right after the unlabelled first element. The
    // section ends with the missing works, although the property still has a depreciation amount.
    EXPECT_EQ(l.mid(0, 2), (QStringList {"", "VALORE COMMERCIALE A FINE LAVORI (VFL)"}));
    // A negative amount keeps its row but not its abbreviation; revenues without rows add " - ER".
    EXPECT_TRUE(l.contains(QStringLiteral("SOMMA COSTO DI COSTRUZIONE (SCC) = CC + ST - ER")));
    EXPECT_TRUE(l.contains(QStringLiteral("COSTO TOTALE DELL'INTERVENTO (CT) = SCC + VA")));
    EXPECT_EQ(l.last(), QStringLiteral("IMPORTO LAVORI/SPESE MANCANTI (LM) = SCC - SAL"));
}

// ---------------------------------------------------------------- estimated value

struct CasoDivergenza {
    const char *name;
    const char *modo;
    double nStimato;
    double nMinimo;
    bool lNonValida;
    bool lMono;
    bool lAssoluta;
};
VALTOR_PRINT_CASE_NAME(CasoDivergenza)

class DivergenzaCaso : public ::testing::TestWithParam<CasoDivergenza> { };

// The estimate is compared with the single-parameter value, and the highest corrected price with
// the lowest. Mode 0 applies both checks, 1 only the first, 2 only the second and 3 neither.
// Exactly 5% is accepted in either direction: 105000 and 95000 against 100000 pass, while 105010
// gives 5,01% and fails. For the spread, a lowest price of 99990 gives 5010 / 99990, just above
// 5%.
TEST_P(DivergenzaCaso, TheLimitsAreInclusiveAndTheModeChoosesTheLines)
{
    ScopedFormatSettings formato(u',', u'.');
    // Single-parameter 100000; the highest corrected price 105000.
    const QString t = DivergenzaStima(QStringLiteral("calcolo"), QString::fromLatin1(GetParam().modo),
        GetParam().nStimato, 100000, GetParam().nMinimo, 105000);
    EXPECT_TRUE(t.startsWith(QStringLiteral("calcolo ")));
    EXPECT_EQ(
        t.contains(QStringLiteral("Stima non valida % fuori dai limiti consentiti (+/- 5%).")), GetParam().lNonValida);
    EXPECT_EQ(t.contains(QStringLiteral("Divergenza con stima monoparametrica")), GetParam().lMono);
    EXPECT_EQ(t.contains(QStringLiteral("Divergenza percentuale assoluta")), GetParam().lAssoluta);
}

INSTANTIATE_TEST_SUITE_P(Casi, DivergenzaCaso,
    ::testing::Values(CasoDivergenza {"BothAtTheLimit", "0", 105000, 100000, false, true, true},
        CasoDivergenza {"BelowAtTheLimit", "1", 95000, 100000, false, true, false},
        CasoDivergenza {"EstimateBeyond", "0", 105010, 100000, true, true, true},
        CasoDivergenza {"EstimateBeyondInModeOne", "1", 105010, 100000, true, true, false},
        CasoDivergenza {"EstimateBeyondIsValidInModeTwo", "2", 105010, 100000, false, false, true},
        CasoDivergenza {"SpreadBeyondInModeTwo", "2", 100000, 99990, true, false, true},
        CasoDivergenza {"ModeThreeNeverInvalid", "3", 200000, 1, false, false, false}));

TEST(Divergenza, TheLinesCarryTheFiguresAndALowestPriceOfZeroGivesZero)
{
    ScopedFormatSettings formato(u',', u'.');
    // The notice comes from the first comparison alone, 5010 / 100000 = 5,01%. The percentage
    // against a lowest price of zero is set to 0,00% rather than divided, and its line of figures
    // is still printed.
    EXPECT_EQ(DivergenzaStima(QString(), QStringLiteral("0"), 105010, 100000, 0, 105000),
        QStringLiteral("\r\nStima non valida % fuori dai limiti consentiti (+/- 5%).\r\nDivergenza con stima "
                       "monoparametrica 5,01%\r\n(€ 105.010,00 - € 100.000,00) / € 100.000,00\r\nDivergenza "
                       "percentuale assoluta 0,00%\r\n(€ 105.000,00 - € 0,00) / € 0,00"));
}

// Both data sets are rebuilt on each call, with the overrides placed after the defaults. The
// defaults describe the plainest case, a full 1/1 share and a coefficient of 1, so any additional
// part of a text comes from an override.
class ValoreStimato : public ::testing::Test {
protected:
    SezioneValoreStimato sezione(const Valori &valori, int nMetodologia = 1, const Valori &stampa = {})
    {
        immobili.close();
        impostazioni.close();
        Valori v {{"TIPO", 1}, {"VALORESTIMATOUNI", 2000}, {"SUPCOMM", 100}, {"COEFFGLOBALE", 1},
            {"VALORESTIMATOTOT", 200000}, {"QUOTASTIMATADIVENDO", 1}, {"QUOTASTIMATADIVORE", 1}};
        tabella(immobili, DocTable::IMMOBILI, {v + valori});
        tabella(impostazioni, DocTable::IMPOSTAZIONISTAMPA, {stampa});
        return CreaSezioneValoreStimato({immobili, impostazioni, nMetodologia, 0, 0, 1234.567, 1234.567});
    }
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet immobili, impostazioni;
};

TEST_F(ValoreStimato, TheEstimateTextCarriesShareCoefficientAndAdjustments)
{
    // A coefficient of 1 and a whole share add nothing to the text. The next two lines show that
    // 2/2 also counts as whole and that a zero denominator gives no share text.
    EXPECT_EQ(sezione({}).cStima, QStringLiteral("€ 2.000,00 x m² 100,00"));
    EXPECT_EQ(sezione({{"QUOTASTIMATADIVENDO", 2}, {"QUOTASTIMATADIVORE", 2}}).cQuota, QString());
    EXPECT_EQ(sezione({{"QUOTASTIMATADIVORE", 0}}).cQuota, QString());
    // The coefficient goes between unit value and surface, and the improvements are added after
    // it. The brackets make the 1/2 share apply to the whole sum. Adjustments, in the line below,
    // are subtracted before the improvements are added.
    EXPECT_EQ(sezione({{"QUOTASTIMATADIVORE", 2}, {"COEFFGLOBALE", 0.9}, {"IMPORTOMIGLIORAMENTI", 500}}).cStima,
        QStringLiteral("( € 2.000,00 x 0,90 x m² 100,00 + € 500,00 ) x 1 / 2"));
    EXPECT_EQ(sezione({{"IMPORTOADEGUAMENTI", 300}, {"IMPORTOMIGLIORAMENTI", 500}}).cAdeguamento,
        QStringLiteral(" - € 300,00 + € 500,00 )"));
    // Land valued by parcel: the parcel total, only when some other text is there.
    EXPECT_EQ(sezione({{"VALOREUNISINGOLAPARTICELLA", true}}).cStima, QString());
    EXPECT_EQ(sezione({{"VALOREUNISINGOLAPARTICELLA", true}, {"COEFFGLOBALE", 1.1}}).cStima,
        QStringLiteral("€ 1.234,57 x 1,10"));
    EXPECT_EQ(sezione({{"VALORESTIMATOUNI", 0}}).cStima, QString());
}

TEST_F(ValoreStimato, TheRowsFollowTheMethodsAndThePrintSettings)
{
    const auto etichette = [](const SezioneValoreStimato &s) {
        QStringList l;
        for (const RigaValoreStimato &r : s.righe)
            l << r.cEtichetta + u'|' + r.cCalcolo;
        return l;
    };
    // All the values are present at once, so which rows appear depends only on the method bits and
    // the print settings passed with each call.
    const Valori valori {{"VALORECATASTALETOT", 90000}, {"VALOREOMITOT", 180000}, {"VALORESTIMATORED", 150000},
        {"REDDITONETTOANNUALE", 6000}, {"SAGGIOCAPITALIZZAZIONE", 4}, {"VALORESTIMATOCOS", 170000},
        {"CA_VALORENUOVO", 160000}, {"CA_DEPREZZAMENTO", -1000}, {"QUOTASTIMATADIVORE", 2}, {"VALOREMEDIOTOT", 210000},
        {"VALOREMEDIOUNI", 2100}};
    // The OMI value is filled in but not printed, as only the cadastral setting is on. The
    // depreciation of -1000 appears as an addition, and the label then does not say "deprezzato".
    EXPECT_EQ(etichette(sezione(valori, 1 | 4 | 8, {{"STAMPAVALORECAT", true}})),
        (QStringList {"Valore catastale:|", "Valore per capitalizzazione:|€ 6.000,00 / 4,00% x 1 / 2",
            "Valore di costo|( € 160.000,00 + € 1.000,00 )  x 1 / 2",
            "Valore medio di mercato:|€ 2.100,00 x m² 100,00 x 1 / 2"}));
    // The appended entries replace the earlier depreciation and share. A positive 500 is
    // subtracted and changes the label, and the full share removes both brackets and fraction.
    // With only bit 8 set, the income and market average rows are gone.
    EXPECT_EQ(etichette(sezione(valori + Valori {{"CA_DEPREZZAMENTO", 500}, {"QUOTASTIMATADIVORE", 1}}, 8,
                  {{"STAMPAVALOREOMI", true}})),
        (QStringList {"Valore OMI:|", "Valore di costo deprezzato|€ 160.000,00 - € 500,00"}));
    // Under construction the row starts from the final value and subtracts the cost still to be
    // met, written as total cost minus work done. The stored missing works amount, 1, does not
    // appear in the text.
    EXPECT_EQ(etichette(sezione(valori
                      + Valori {{"CA_TIPOCALCOLO", 1}, {"CA_VALORECOMMFINALE", 300000}, {"CA_LAVORIMANCANTI", 1},
                          {"CA_SOMMACOSTO", 90000}, {"CA_TOTALESAL", 40000}},
                  8)),
        (QStringList {"Valore commerciale|( € 300.000,00 - (€ 90.000,00 -  € 40.000,00) )  x 1 / 2"}));
}

TEST_F(ValoreStimato, TheFinalValueIsTheRoundedOneWhenAskedAndInWords)
{
    // The rounded total differs from the plain 200000, so the check shows which field was used. In
    // words the cents follow a slash as two digits, hence /50 for 0.5.
    const SezioneValoreStimato s = sezione({{"VALORESTIMATOROUNDED", true}, {"VALORESTIMATOTOTROUND", 200100.5}});
    EXPECT_DOUBLE_EQ(s.nFinale, 200100.5);
    EXPECT_EQ(s.cLettere, QStringLiteral("duecentomilacento/50"));
    // Nothing is written in words as zero: "(euro )" is never printed.
    EXPECT_EQ(sezione({{"VALORESTIMATOTOT", 0}}).cLettere, QStringLiteral("zero/00"));
}

} // namespace
