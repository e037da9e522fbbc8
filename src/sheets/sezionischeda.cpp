/*
 * Turns the datasets of a valued property into sections and writes those to paper, a workbook or a
 * word-processing document. The Sezione functions walk a dataset from first to last record,
 * leaving its cursor at the end, and fill a SezioneScheda with titles, columns, rows and total for
 * all three outputs at once. StampaSezione, EsportaSezione and ComponiSezione then lay that value
 * out without touching the datasets. Totals on paper and in the document are texts computed
 * beforehand, while the workbook gets live formulas over the exported cells, so column positions
 * set during building must match those used in the formulas.
 */
#include "sezionischeda.h"

#include "cellascheda.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "composition/composizionewp.h"
#include "modelloschede.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "stampaschedavalutazione.h"
#include "store/metodologia.h"

#include <QColor>
#include <QHash>
#include <climits>

namespace {

const QColor argento(192, 192, 192);
constexpr double margineCella = 5 * 0.254; // 0.05 inch

// Gives the text of plain numbers and totals in the sections, so changing the two decimals here
// changes paper and document together; the workbook takes the raw number instead.
QString numero(double n)
{
    return FormattaNumero(n, 2);
}

// Keeps the shown text and the workbook number side by side. A null cTesto, which is the default,
// becomes the number with two decimals, while an empty but non-null text is kept as it is. A
// ValoreSezione not built here can stay marked as empty, as for surfaces whose parcel is not
// found.
ValoreSezione valore(double n, int nFormato = 4, const QString &cTesto = {})
{
    ValoreSezione v;
    v.lVuoto = false;
    v.cTesto = cTesto.isNull() ? numero(n) : cTesto;
    v.nXls = n;
    v.nFormatoXls = nFormato;
    return v;
}

// Holds one column for all outputs: cRiga1 and cRiga2 are the heading lines on paper, with an
// empty cRiga2 giving a one-line heading, cXls and cWP are the headings elsewhere. The width is
// given twice, in millimetres for paper and in twips for the document, and the two are not derived
// from each other.
ColonnaSezione colonna(const QString &cRiga1, const QString &cRiga2, const QString &cXls, const QString &cWP,
    double nMm = 25, int nTwip = 1350)
{
    return {cRiga1, cRiga2, cXls, cWP, nMm, nTwip};
}

// The text of an amount: "€ " and two decimals.
ValoreSezione importo(double n)
{
    return valore(n, 7, TestoImportoScheda(n));
}

} // namespace

// Adds the surface's formula in brackets when formulas are wanted and the formula says more than
// the result: a blank one or a plain number is left out. "Camera" with "3*4" becomes "Camera
// (3x4)", with "12" it stays "Camera".
QString DescrizioneSuperficie(const QString &cDescrizione, const QString &cFormula, bool lStampaFormuleSup)
{
    if (!lStampaFormuleSup || cFormula.trimmed().isEmpty() || IsNumero(cFormula, false))
        return cDescrizione;
    QString formula = cFormula;
    formula.replace(u'*', u'x');
    return cDescrizione + QStringLiteral(" (") + formula + u')';
}

// Builds three layouts: a building (TIPO 1) with gross surface, percentage and commercial surface;
// land with surfaces alone; land valued parcel by parcel, with value columns too. The last one
// computes its total here, the other two show the stored SUPCOMM.
SezioneScheda SezioneSuperfici(const ClientDataSet &immobile, ClientDataSet &superfici, ClientDataSet &datiCatastali,
    bool lStampaFormuleSup, double &nTotaleStampa, double &nTotaleComposizione, int &nColonnaSuperficiXls)
{
    // The outputs are reset before any branch because the totals and the column are filled just
    // for land valued by parcel; otherwise the caller gets zero totals and -1 for no column.
    nTotaleStampa = 0;
    nTotaleComposizione = 0;
    nColonnaSuperficiXls = -1;
    SezioneScheda s;
    s.lRigaVuotaPrima = false;
    s.lRigaVuotaPrimaXls = true;
    const bool lFabbricato = immobile.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
    const bool lReali = FlagOFalso(immobile, "USASUPREALI");
    // The per-parcel flag is ignored for buildings, so the later tests on lPerParticella need not
    // check the type again.
    const bool lPerParticella = !lFabbricato && FlagOFalso(immobile, "VALOREUNISINGOLAPARTICELLA");
    const double nSupComm = NumeroOZero(immobile, "SUPCOMM");
    if (lFabbricato) {
        s.cTitolo = QStringLiteral("C A L C O L O   S U P E R F I C I E   C O M M E R C I A L E");
        s.cTitoloWP = QStringLiteral("CALCOLO SUPERFICIE COMMERCIALE");
        s.colonne = {colonna(QStringLiteral("Superficie"), QStringLiteral("lorda"), QStringLiteral("Sup. lorda"),
                         QStringLiteral("Sup. lorda"), 22),
            colonna(QStringLiteral("Perc."), {}, QStringLiteral("Percentuale"), QStringLiteral("Percentuale"), 19),
            colonna(QStringLiteral("Superficie"), QStringLiteral("commerciale"), QStringLiteral("Sup. commerciale"),
                QStringLiteral("Sup. comm."), 25)};
        s.cTotale = QStringLiteral("Superficie commerciale totale, m²");
        s.cTotaleXls = QStringLiteral("Superficie commerciale totale m²");
        s.cValoreTotale = numero(nSupComm);
        // The title covers workbook columns A to C, so the three values fall in D, E and F, and
        // the total index 5, counted from 0, is F. The row formula below names D and E and depends
        // on this.
        s.nColonneTitoloXls = 3;
        s.nColonneTotaleXls = 5;
    } else {
        s.cTitolo = lPerParticella ? QStringLiteral("C A L C O L O   S U P E R F I C I E   E   V A L O R E")
                                   : QStringLiteral("C A L C O L O   S U P E R F I C I E");
        s.cTitoloWP
            = lPerParticella ? QStringLiteral("CALCOLO SUPERFICIE E VALORE") : QStringLiteral("CALCOLO SUPERFICIE");
        s.colonne.push_back(colonna(QStringLiteral("Superficie"), QStringLiteral("catastale"),
            QStringLiteral("Sup. catastale"), QStringLiteral("Sup. catastale")));
        if (lReali)
            s.colonne.push_back(colonna(QStringLiteral("Superficie"), QStringLiteral("reale"),
                QStringLiteral("Sup. reale"), QStringLiteral("Sup. reale")));
        if (lPerParticella) {
            s.colonne.push_back(colonna(QStringLiteral("Valore"), QStringLiteral("al m²"),
                QStringLiteral("Valore al m²"), QStringLiteral("Valore al m²")));
            s.colonne.push_back(colonna(QStringLiteral("Valore"), QStringLiteral("totale"),
                QStringLiteral("Valore totale"), QStringLiteral("Valore totale")));
        }
        s.nFontTitoloWP = 10;
        // Workbook: the surfaces end in column D; the values, when there, in E and F.
        s.nColonneTitoloXls = lReali ? 2 : 3;
        // From here the column counts follow the total: by parcel it is the value in F (index 5),
        // otherwise the surface in D (index 3). The title is one column shorter when the real
        // surface is present, which keeps both cases aligned: C and D hold the surfaces, or D the
        // cadastral one alone.
        s.cTotale = lPerParticella ? QStringLiteral("Valore totale, €") : QStringLiteral("Superficie totale, m²");
        s.cTotaleXls = lPerParticella ? QStringLiteral("Valore totale") : QStringLiteral("Superficie totale");
        s.nColonneTotaleXls = lPerParticella ? 5 : 3;
        // Column D holds the surface that is multiplied by the value per m², real or cadastral as
        // the flag says.
        if (lPerParticella)
            nColonnaSuperficiXls = 3;
    }
    // What is left of the 10200 twips of the table after the value columns: three columns leave
    // 6150, four leave 4800. It counts on each column here keeping the default 1350 of colonna.
    const int nWP = 10200 - int(s.colonne.size()) * 1350;
    s.nTwipDescrizione = nWP;

    // Parcels by id, for their value per m².
    QHash<qint64, double> valoriParticelle;
    // Read once up front so that each surface finds its parcel without moving the cadastral
    // dataset's cursor. If an id occurs twice, the later record wins.
    if (lPerParticella) {
        for (datiCatastali.first(); !datiCatastali.eof(); datiCatastali.next())
            valoriParticelle.insert(datiCatastali.fieldByName(QStringLiteral("IDUNICO")).asInteger(),
                NumeroOZero(datiCatastali, "VALORESTIMATOUNITERRENO"));
    }
    double nSommaStampa = 0;
    for (superfici.first(); !superfici.eof(); superfici.next()) {
        RigaSezione r;
        const QString cDescrizione = TestoOVuoto(superfici, "DESCRIZIONE");
        if (lFabbricato) {
            r.cDescrizione
                = DescrizioneSuperficie(cDescrizione, TestoOVuoto(superfici, "FORMULASUPLORDA"), lStampaFormuleSup);
            const double lorda = NumeroOZero(superfici, "SUPLORDA");
            const double coefficiente = NumeroOZero(superfici, "COEFFICIENTE");
            const double comm = NumeroOZero(superfici, "SUPCOMM");
            // StampaSezione leaves the values blank on such a row; the workbook and the document
            // still write them.
            r.lSoloDescrizione = lorda == 0 && comm == 0;
            r.valori.push_back(valore(lorda));
            // The percentage is stored as a fraction for the workbook and as a whole number in the
            // text: a coefficient of 80 gives 0.8 in the cell and "80%" elsewhere.
            ValoreSezione perc = valore(coefficiente / 100, 10, FormattaGenerale(coefficiente) + u'%');
            r.valori.push_back(perc);
            ValoreSezione c = valore(comm);
            // {r} stands for the row, unknown until export; EsportaSezione puts in the row number
            // counted from 1. The other outputs show the stored SUPCOMM.
            c.cFormulaXls = QStringLiteral("=ARROTONDA(D{r}*E{r};2)");
            r.valori.push_back(c);
        } else {
            // The only formula available for land belongs to the real surface, so it is passed
            // along just when that surface is in use.
            r.cDescrizione = DescrizioneSuperficie(
                cDescrizione, lReali ? TestoOVuoto(superfici, "FORMULASUPREALE") : QString(), lStampaFormuleSup);
            const double catastale = NumeroOZero(superfici, "SUPCATASTALE");
            const double reali = NumeroOZero(superfici, "SUPREALE");
            r.valori.push_back(valore(catastale));
            if (lReali)
                r.valori.push_back(valore(reali));
            if (lPerParticella) {
                const auto it
                    = valoriParticelle.find(superfici.fieldByName(QStringLiteral("IDPARTICELLA")).asInteger());
                // A surface with no matching parcel gets two empty values, so the row keeps as
                // many cells as there are columns, and it adds nothing to the totals.
                if (it == valoriParticelle.end()) {
                    r.valori.push_back({});
                    r.valori.push_back({});
                } else {
                    const double prodotto = (lReali ? reali : catastale) * it.value();
                    r.valori.push_back(valore(it.value()));
                    r.valori.push_back(valore(prodotto));
                    // The two totals differ on purpose of use: the printed one adds products
                    // already rounded to cents, the other adds them as they are. Two products of
                    // 10.004 give 20.00 here and 20.008 in nTotaleComposizione.
                    nSommaStampa += Arrotonda(prodotto, 2);
                    nTotaleComposizione += prodotto;
                }
            }
        }
        s.righe.push_back(std::move(r));
    }
    if (lPerParticella) {
        // The printed total is rounded to the decimals given by the size of the SUPCOMM field, or
        // to two when that size is not positive. The text still shows two decimals.
        const int nDecimali = immobile.fieldByName(QStringLiteral("SUPCOMM")).size();
        nTotaleStampa = Arrotonda(nSommaStampa, nDecimali > 0 ? nDecimali : 2);
        // The section's own text carries the printed total; the unrounded sum leaves through
        // nTotaleComposizione alone.
        s.cValoreTotale = numero(nTotaleStampa);
    } else if (!lFabbricato) {
        s.cValoreTotale = numero(nSupComm);
    }
    return s;
}

// The rows are shown as stored and not added up: the total text is the caller's nValoreVamTot
// rounded to two decimals, while the workbook computes its own from the third value column.
// lUsaSupReali changes headings only, since the surface is read from SUP in both cases.
SezioneScheda SezioneValoriAgricoli(ClientDataSet &vam, bool lUsaSupReali, double nValoreVamTot)
{
    SezioneScheda s;
    s.cTitolo = QStringLiteral("C A L C O L O   V A L O R E   A G R I C O L O   M E D I O");
    s.cTitoloWP = s.cTitolo;
    s.colonne = {colonna(QStringLiteral("Superficie"),
                     lUsaSupReali ? QStringLiteral("reale m²") : QStringLiteral("catastale m²"),
                     lUsaSupReali ? QStringLiteral("Sup. reale m²") : QStringLiteral("Sup. catastale m²"),
                     lUsaSupReali ? QStringLiteral("Sup. reale m²") : QStringLiteral("Sup. catastale m²")),
        colonna(QStringLiteral("Valore"), QStringLiteral("€/Ha"), QStringLiteral("Valore €/Ha"),
            QStringLiteral("Valore €/Ha")),
        colonna(QStringLiteral("Valore"), QStringLiteral("totale"), QStringLiteral("Valore totale"),
            QStringLiteral("Valore totale"))};
    for (vam.first(); !vam.eof(); vam.next())
        s.righe.push_back({TestoOVuoto(vam, "DESCRIZIONE"),
            {valore(NumeroOZero(vam, "SUP")), valore(NumeroOZero(vam, "VALORE")), valore(NumeroOZero(vam, "TOTALE"))}});
    s.cTotale = QStringLiteral("Valore totale, €");
    s.cTotaleXls = QStringLiteral("Valore totale");
    s.cValoreTotale = numero(Arrotonda(nValoreVamTot, 2));
    s.nColonneTitoloXls = 3;
    s.nColonneTotaleXls = 5;
    return s;
}

// The workbook multiplies the coefficients instead of adding them, so 1.10 and 0.90 give 0.99;
// paper and document show the caller's nCoeffGlobale. With the title over four columns the single
// value falls at index 4, which is also where the total goes.
SezioneScheda SezioneCoefficienti(ClientDataSet &coefficienti, double nCoeffGlobale)
{
    SezioneScheda s;
    s.cTitolo = QStringLiteral("C O E F F I C I E N T I   D I   D I F F E R E N Z I A Z I O N E   A P P L I C A T I");
    s.cTitoloWP = s.cTitolo;
    s.colonne = {colonna(QStringLiteral("Valore"), {}, QStringLiteral("Valore"), QStringLiteral("Valore"))};
    for (coefficienti.first(); !coefficienti.eof(); coefficienti.next())
        s.righe.push_back(
            {TestoOVuoto(coefficienti, "DESCRIZIONE"), {valore(NumeroOZero(coefficienti, "COEFFICIENTE"))}});
    s.cTotale = QStringLiteral("Coefficiente globale");
    s.cTotaleXls = s.cTotale;
    s.cValoreTotale = numero(nCoeffGlobale);
    s.nColonneTitoloXls = 4;
    s.nColonneTotaleXls = 4;
    s.totaleXls = TotaleXls::Prodotto;
    s.nTwipDescrizione = 8850;
    return s;
}

// The total is an average: the workbook divides the sum of the rows by their number, the other
// outputs show the nValoreMedioUni received. The values carry the "€ " text and format 7, so the
// total sets format 7 as well.
SezioneScheda SezioneValoriMercato(ClientDataSet &valoriMedi, double nValoreMedioUni)
{
    SezioneScheda s;
    s.cTitolo = QStringLiteral("V A L O R I   D I   M E R C A T O   R I L E V A T I");
    s.cTitoloWP = s.cTitolo;
    s.colonne = {colonna(QStringLiteral("Valore"), {}, QStringLiteral("Valore"), QStringLiteral("Valore"))};
    for (valoriMedi.first(); !valoriMedi.eof(); valoriMedi.next())
        s.righe.push_back({TestoOVuoto(valoriMedi, "DESCRIZIONE"), {importo(NumeroOZero(valoriMedi, "VALORE"))}});
    s.cTotale = QStringLiteral("Valore medio di mercato unitario al m²");
    s.cTotaleXls = s.cTotale;
    s.cValoreTotale = TestoImportoScheda(nValoreMedioUni);
    s.nColonneTitoloXls = 2;
    s.nColonneTotaleXls = 2;
    s.totaleXls = TotaleXls::Media;
    s.nFormatoTotaleXls = 7;
    s.nTwipDescrizione = 6450;
    return s;
}

SezioneScheda SezioneAdeguamenti(ClientDataSet &adeguamenti, double nTotale)
{
    SezioneScheda s;
    s.cTitolo = QStringLiteral("S P E S E   P E R   A D E G U A M E N T I");
    s.cTitoloWP = s.cTitolo;
    s.colonne = {colonna(QStringLiteral("Importo"), {}, QStringLiteral("Importo"), QStringLiteral("Importo"))};
    for (adeguamenti.first(); !adeguamenti.eof(); adeguamenti.next())
        s.righe.push_back({TestoOVuoto(adeguamenti, "DESCRIZIONE"), {importo(NumeroOZero(adeguamenti, "IMPORTO"))}});
    s.cTotale = QStringLiteral("Totale");
    s.cTotaleXls = s.cTotale;
    s.cValoreTotale = TestoImportoScheda(nTotale);
    // StampaSezione starts a new page when fewer lines than this are left, so the heading is not
    // stranded at the bottom without rows.
    s.nRigheMinime = 7;
    // The total row on paper repeats the widths of the columns above instead of using its own pair
    // of cells.
    s.lTotaleSuColonne = true;
    s.nColonneTitoloXls = 4;
    s.nColonneTotaleXls = 4;
    s.nFormatoTotaleXls = 7;
    s.nTwipDescrizione = 8850;
    return s;
}

// Unit amount, quantity and total are taken as stored; the product is not worked out or checked
// here. The twip widths 6150, 1450, 1150 and 1450 add up to 10200, so widening one column means
// narrowing another.
SezioneScheda SezioneMiglioramenti(ClientDataSet &miglioramenti, double nTotale)
{
    SezioneScheda s;
    s.cTitolo = QStringLiteral("I M P O R T I   I N C R E M E N T A T I V I");
    s.cTitoloWP = s.cTitolo;
    s.colonne = {colonna(QStringLiteral("Importo"), QStringLiteral("unitario"), QStringLiteral("Importo unitario"),
                     QStringLiteral("Importo unitario"), 22, 1450),
        colonna(QStringLiteral("Quantita"), {}, QStringLiteral("Quantità"), QStringLiteral("Quantita"), 19, 1150),
        colonna(QStringLiteral("Importo"), QStringLiteral("totale"), QStringLiteral("Importo totale"),
            QStringLiteral("Importo totale"), 25, 1450)};
    for (miglioramenti.first(); !miglioramenti.eof(); miglioramenti.next())
        s.righe.push_back({TestoOVuoto(miglioramenti, "DESCRIZIONE"),
            {importo(NumeroOZero(miglioramenti, "UNITARIO")), valore(NumeroOZero(miglioramenti, "QUANTITA")),
                importo(NumeroOZero(miglioramenti, "TOTALE"))}});
    s.cTotale = QStringLiteral("Totale");
    s.cTotaleXls = s.cTotale;
    s.cValoreTotale = TestoImportoScheda(nTotale);
    s.lTotaleSuColonne = true;
    // Puts the label's right edge at the end of the quantity column, next to the total amount,
    // since column 0 is the description.
    s.nColonnaEtichetta = 2;
    s.nColonneTitoloXls = 2;
    s.nColonneTotaleXls = 4;
    s.nFormatoTotaleXls = 7;
    s.nTwipDescrizione = 6150;
    s.nFontTitoloWP = 10;
    return s;
}

// The coefficients apply with direct comparison, whatever the depreciation type, and with the cost
// approach only when that type is 2. Both methods may be set in nMetodologia, and one match is
// enough.
bool GruppoCoefficienti(int nMetodologia, int nTipoDeprezzamento)
{
    const bool lConfronto = UsaMetodo(nMetodologia, MetodoConfrontoDiretto);
    const bool lCostApproach = UsaMetodo(nMetodologia, MetodoCostApproach);
    return lConfronto || (lCostApproach && nTipoDeprezzamento == 2);
}

// ---------------------------------------------------------------- print

void StampaTitoloSezioneScheda(Report &report, const QString &cTitolo, double W)
{
    const double L = report.marginLeft();
    report.clearTabs();
    report.addTab({L, W, TabJustify::Center, margineCella, BorderBox, 10});
    // The shaded box is drawn first and the title is then placed over it, measured upwards from
    // the baseline y. Setting the baseline back to y at the end makes what follows start from the
    // box and not from the text.
    const double y = StampaRigaRiquadrata(report);
    const bool lBold = report.font().bold;
    report.setBold(true);
    StampaTestoAllineato(report, cTitolo, 2, L, L + W, y - 6.3, false, true);
    report.setBold(lBold);
    report.setBaseline(y);
    report.clearTabs();
}

// Prints heading, rows and total as boxed lines of total width W, in the current font. The tabs
// are cleared at the end and the bold state found at the start is restored after the heading and
// the total.
void StampaSezione(Report &report, const SezioneScheda &s, double W)
{
    const double L = report.marginLeft();
    if (s.lRigaVuotaPrima)
        report.newLine();
    if (report.linesLeft() < s.nRigheMinime)
        report.newPage();
    // The description takes what the value columns leave, so the widths always sum to W: 180 mm
    // with columns of 22, 19 and 25 leaves 114.
    std::vector<double> larghezze {W};
    for (const ColonnaSezione &c : s.colonne) {
        larghezze.push_back(c.nMm);
        larghezze.front() -= c.nMm;
    }
    // One edge more than there are columns: column i runs from bordi[i] to bordi[i + 1], so value
    // column i, which follows the description, uses i + 1 and i + 2.
    std::vector<double> bordi {L};
    for (double w : larghezze)
        bordi.push_back(bordi.back() + w);
    // The first tab is fixed at the left margin and the others follow on, so only widths are
    // needed. Heading cells are centred and shaded; in plain rows the description goes left and
    // the values right.
    auto impostaTabs = [&](bool lTestata, const std::vector<double> &w) {
        report.clearTabs();
        for (size_t i = 0; i < w.size(); ++i) {
            ReportTab t;
            t.position = i == 0 ? L : ReportTab::next;
            t.width = w[i];
            t.justify = lTestata ? TabJustify::Center : (i == 0 ? TabJustify::Left : TabJustify::Right);
            t.margin = margineCella;
            t.borders = BorderBox;
            t.shade = lTestata ? 10 : 0;
            report.addTab(t);
        }
    };
    const bool lBold = report.font().bold;
    impostaTabs(true, larghezze);
    double y = StampaRigaRiquadrata(report);
    report.setBold(true);
    StampaTestoAllineato(report, s.cTitolo, 2, bordi[0], bordi[1], y - 6.3, false, true);
    for (size_t i = 0; i < s.colonne.size(); ++i) {
        const ColonnaSezione &c = s.colonne[i];
        // A single heading line sits at 6.3 above the baseline; two lines sit at 7.9 and 4.7,
        // evenly around that same height.
        if (c.cRiga2.isEmpty()) {
            StampaTestoAllineato(report, c.cRiga1, 2, bordi[i + 1], bordi[i + 2], y - 6.3, false, true);
        } else {
            StampaTestoAllineato(report, c.cRiga1, 2, bordi[i + 1], bordi[i + 2], y - 7.9, false, true);
            StampaTestoAllineato(report, c.cRiga2, 2, bordi[i + 1], bordi[i + 2], y - 4.7, false, true);
        }
    }
    report.setBold(lBold);
    report.setBaseline(y);

    // The heading left centred, shaded tabs behind; they must be replaced before the first row is
    // printed.
    impostaTabs(false, larghezze);
    for (const RigaSezione &r : s.righe) {
        // Checked before each row, so a long section continues on a new page; the loop does not
        // print the heading again there.
        if (report.linesLeft() < 3)
            report.newPage();
        report.printTab(r.cDescrizione);
        // An empty text is still sent to the tab, because skipping it would shift the following
        // values one column to the left.
        for (const ValoreSezione &v : r.valori)
            report.printTab(v.lVuoto || r.lSoloDescrizione ? QString() : v.cTesto);
        report.newLine();
    }
    if (report.linesLeft() < 3)
        report.newPage();

    // Without lTotaleSuColonne the total has its own two cells, a label and a 25 mm amount,
    // whatever the columns above.
    const std::vector<double> totale = s.lTotaleSuColonne ? larghezze : std::vector<double> {W - 25, 25};
    std::vector<double> bordiTotale {L};
    for (double w : totale)
        bordiTotale.push_back(bordiTotale.back() + w);
    impostaTabs(true, totale);
    y = StampaRigaRiquadrata(report);
    const size_t etichetta = s.lTotaleSuColonne ? size_t(s.nColonnaEtichetta) : 0;
    report.setBold(true);
    StampaTestoAllineato(report, s.cTotale, 3, L, bordiTotale[etichetta + 1] - 2, y - 6.3, false, true);
    report.setBold(false);
    // Counting from the end of the edges picks the last cell in both layouts.
    StampaTestoAllineato(report, s.cValoreTotale, 3, bordiTotale[bordiTotale.size() - 2], bordiTotale.back() - 1.25,
        y - 6.3, false, true);
    report.setBold(lBold);
    report.setBaseline(y);
    report.clearTabs();
}

// ---------------------------------------------------------------- workbook

QString EsportaSezione(Workbook &workbook, int nFoglio, int &nRiga, const SezioneScheda &s, const QString &cFontName,
    int *nPrima, int *nUltima)
{
    // nRiga is the next free row counted from 0, moved on as rows are written. At the end it is
    // two past the total, which leaves one blank row; a section with this flag adds another before
    // its heading.
    if (s.lRigaVuotaPrimaXls)
        ++nRiga;
    auto attributi = [&](bool lTestata, int nAllineamento, int nUnione = -1, int nFormato = 0) {
        AttributiCellaScheda a;
        a.lGrassetto = lTestata;
        a.sfondo = lTestata ? argento : QColor(Qt::white);
        a.nAllineamento = nAllineamento;
        a.nUnione = nUnione;
        a.nBordoUnione = nUnione > 0 ? 6 : 0;
        a.nBordoDestro = a.nBordoSinistro = a.nBordoInferiore = a.nBordoSuperiore = 6;
        a.nFormato = nFormato;
        a.cFontName = cFontName;
        return a;
    };
    // The title and each description are merged over the first k columns, so value column i is
    // written at k + i. The total must point at one of these columns for its formula to cover the
    // right cells.
    const int k = s.nColonneTitoloXls;
    ScriviCellaScheda(workbook, nFoglio, s.cTitolo, nRiga, 0, attributi(true, 2, k - 1));
    for (size_t i = 0; i < s.colonne.size(); ++i)
        ScriviCellaScheda(workbook, nFoglio, s.colonne[i].cXls, nRiga, k + int(i), attributi(true, 2));
    ++nRiga;
    const int prima = nRiga;
    for (const RigaSezione &r : s.righe) {
        ScriviCellaScheda(workbook, nFoglio, r.cDescrizione, nRiga, 0, attributi(false, 1, k - 1));
        for (size_t i = 0; i < r.valori.size(); ++i) {
            const ValoreSezione &v = r.valori[i];
            QString cTesto;
            // Row index 9 is row 10 in the sheet, so the surface formula becomes
            // "=ARROTONDA(D10*E10;2)". Values without a formula are written from the raw number
            // and not from the display text, which may hold "€ " or "%".
            if (!v.lVuoto)
                cTesto = v.cFormulaXls.isEmpty()
                    ? FormattaGenerale(v.nXls)
                    : QString(v.cFormulaXls).replace(QStringLiteral("{r}"), QString::number(nRiga + 1));
            ScriviCellaScheda(workbook, nFoglio, cTesto, nRiga, k + int(i), attributi(false, 3, -1, v.nFormatoXls));
        }
        ++nRiga;
    }
    const int ultima = nRiga - 1;
    const int t = s.nColonneTotaleXls;
    ScriviCellaScheda(workbook, nFoglio, s.cTotaleXls, nRiga, 0, attributi(true, 3, t - 1));
    QString formula;
    // The product is spelled out cell by cell, rounded to two decimals: three rows give three
    // references joined by an asterisk.
    if (s.totaleXls == TotaleXls::Prodotto) {
        QStringList fattori;
        for (int r = prima; r <= ultima; ++r)
            fattori << RiferimentoCella(t, r);
        formula = QStringLiteral("=ARROTONDA(") + fattori.join(u'*') + QStringLiteral(";2)");
    } else {
        // Sum and average share the same range. For rows 4 to 6 the average divides by 6 - 4 + 1 =
        // 3, a count fixed at export, so rows added later in the sheet do not change it.
        const QString somma
            = QStringLiteral("SOMMA(") + RiferimentoCella(t, prima) + u':' + RiferimentoCella(t, ultima) + u')';
        formula = s.totaleXls == TotaleXls::Somma ? u'=' + somma
                                                  : QStringLiteral("=ARROTONDA(") + somma + u'/'
                + QString::number(ultima - prima + 1) + QStringLiteral(";2)");
    }
    ScriviCellaScheda(workbook, nFoglio, formula, nRiga, t, attributi(true, 3, -1, s.nFormatoTotaleXls));
    // Taken before nRiga moves on, so the caller can refer to the total in formulas of its own.
    const QString cTotale = RiferimentoCella(t, nRiga);
    // The optional row numbers are returned counted from 1, as they appear in the sheet, unlike
    // prima and ultima.
    if (nPrima)
        *nPrima = prima + 1;
    if (nUltima)
        *nUltima = ultima + 1;
    nRiga += 2;
    return cTotale;
}

// ---------------------------------------------------------------- composition

void ComponiTitoloSezioneScheda(TextControl &c, int &nTabella, const QString &cTitolo)
{
    // The caller's counter is raised first and the new value identifies the table, so later tables
    // must take their numbers from the same counter. The table is put at the end of the text, not
    // at a given position.
    const int t = ++nTabella;
    c.setSelStart(INT_MAX);
    c.TableInsert(1, 1, t);
    ImpostaAttributiCella(c, t, 1, 10200, 15, 1);
    c.setTableCellBackground(t, 1, 1, argento);
    // The caret must be inside the cell before the font is set, so that the title written next
    // takes bold and size 10.
    c.setSelStart(c.TableCellStart(t, 1, 1) - 1);
    c.setFontBold(true);
    c.setFontSize(10);
    ScriviCellaTabella(c, t, 1, 1, 2, 15, 1, cTitolo);
    c.setFontBold(false);
    c.moveAfterTable(t);
}

// Inserts the section as table t at position P. Unlike the title above, it does not advance any
// counter: the caller chooses a table number not yet used.
void ComponiSezione(TextControl &c, int &P, const SezioneScheda &s, int t)
{
    const int nColonne = 1 + int(s.colonne.size());
    c.setSelStart(P);
    // The two extra rows are the heading and the total; data rows therefore start at 2 and the
    // total lands on the row after the last of them, which is where riga stands after the loop.
    c.TableInsert(int(s.righe.size()) + 2, nColonne, t);
    ImpostaAttributiCella(c, t, 1, s.nTwipDescrizione, 15, 1);
    for (int i = 0; i < int(s.colonne.size()); ++i)
        ImpostaAttributiCella(c, t, i + 2, s.colonne[size_t(i)].nTwip, 15, 1);
    // Selects the cell and sets its font before writing, since each cell may differ from the
    // previous one. A negative nBordo means no border is requested, and a width of 0 goes with it.
    const auto cella = [&](int riga, int colonna, const QString &cTesto, bool lGrassetto, int nDimensione,
                           int nAllineamento, int nBordo = -1) {
        c.setSelStart(c.TableCellStart(t, riga, colonna) - 1);
        c.setFontSize(nDimensione);
        c.setFontBold(lGrassetto);
        ScriviCellaTabella(c, t, riga, colonna, nAllineamento, nBordo, nBordo >= 0 ? 1 : 0, cTesto);
    };
    for (int col = 1; col <= nColonne; ++col)
        c.setTableCellBackground(t, 1, col, argento);
    cella(1, 1, s.cTitoloWP, true, s.nFontTitoloWP, 2);
    for (int i = 0; i < int(s.colonne.size()); ++i)
        cella(1, i + 2, s.colonne[size_t(i)].cWP, true, s.nFontTitoloWP, 2);
    int riga = 2;
    for (const RigaSezione &r : s.righe) {
        cella(riga, 1, r.cDescrizione, false, 11, 0);
        for (int i = 0; i < int(r.valori.size()); ++i)
            cella(riga, i + 2, r.valori[size_t(i)].lVuoto ? QString() : r.valori[size_t(i)].cTesto, false, 11, 1);
        ++riga;
    }
    for (int col = 1; col <= nColonne; ++col)
        c.setTableCellBackground(t, riga, col, argento);
    // The border value depends on the place in the total row: first, middle and last cell each
    // have their own, and a table with a single column gets the one used for full cells.
    cella(riga, 1, s.cTotale, true, 11, 0, nColonne > 1 ? 13 : 15);
    // The middle cells have no text but are written anyway, to give them their border.
    for (int col = 2; col < nColonne; ++col)
        cella(riga, col, QString(), true, 11, 1, 5);
    if (nColonne > 1)
        cella(riga, nColonne, s.cValoreTotale, true, 11, 1, 7);
    c.setFontBold(false);
    c.moveAfterTable(t);
    // P is moved past the table before the blank lines are inserted there, so they do not end up
    // inside or ahead of it.
    P = c.SelStart();
    InserisciRigheVuote(c, P, 2, 10);
}
