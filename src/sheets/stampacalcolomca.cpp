/*
 * Prints the detail of the market comparison calculation, either as a PDF of its own or inside a
 * report passed in by the caller. For each requested property, RvSystem1Print sets nIDImmobile,
 * has ApriTabelle position the tables on it, and calls StampaImmobile. That prints the system of
 * equations for the characteristics of type "2" and the price variation rates for those of type
 * "1", or a notice when there are neither. The sections share the report's font, tabs and the
 * position in the comparison table, so each sets what it needs before printing.
 */
#include "stampacalcolomca.h"

#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "composition/frasi.h"
#include "composition/stampasezioni.h"
#include "composition/tabellecomposizione.h"
#include "modelloschede.h"
#include "platform/ui/scopeguard.h"
#include "store/documentopratica.h"
#include "valuation/matricemca.h"
#include "valuation/mca_modello.h"
#include "valuation/sistemastima.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double margine = 5 * 0.254;
// Fixed pitch type, so that the equations and the calculation text line up in columns.
const QString cCourier = QStringLiteral("Courier New");

// The null entries are characteristics whose label is stored with the property; etichetta looks
// them up there.
const char *const etichette[nCaratteristicheMCA]
    = {"Livello di piano", "Stato di manutenzione generale", "Orientamento prevalente", "Affacci", "Panorama",
        "Servizi", "Impianti", nullptr, nullptr, nullptr, nullptr, nullptr};

// Shortens the tab definitions below; borders and margin come last so that they can be left out.
ReportTab tab(double nPosizione, double nLarghezza, TabJustify a, int nBordi = NoBorder, double nMargine = margine)
{
    return {nPosizione, nLarghezza, a, nMargine, nBordi, 0};
}

// A number with thousands separators and its field's decimals.
QString cifraCampo(const ClientDataSet &ds, const QString &campo)
{
    // A missing field gives an empty text, while a null one is printed as zero.
    const Field *f = ds.findField(campo);
    if (!f)
        return QString();
    return FormattaNumero(f->isNull() ? 0 : f->asFloat(), f->dataType() == ftBCD ? f->size() : 2);
}

QString etichetta(const ClientDataSet &IMMOBILI, int i)
{
    if (etichette[i])
        return QString::fromUtf8(etichette[i]);
    // The seven fixed labels take indexes 0 to 6, so index 7 reads ETICHETTALIB1 and index 11
    // reads ETICHETTALIB5.
    return TestoOVuoto(IMMOBILI, QStringLiteral("ETICHETTALIB%1").arg(i - 6));
}

// Indexes of the characteristics whose type field on the current property equals cTipo, in
// ascending order. An empty result means that the matching section is not printed.
std::vector<int> caratteristicheDelTipo(const ClientDataSet &IMMOBILI, const QString &cTipo)
{
    std::vector<int> l;
    const auto &c = CaratteristicheMCA();
    for (int i = 0; i < nCaratteristicheMCA; ++i) {
        if (TestoOVuoto(IMMOBILI, QLatin1String(c[size_t(i)].cCampoTipo)).trimmed() == cTipo)
            l.push_back(i);
    }
    return l;
}

} // namespace

// The unknowns of the system, one per characteristic of type "2", each with its label, field
// suffix and letter. The property table must already be on the wanted record.
std::vector<IncognitaMCA> IncogniteSistemaMCA(const ClientDataSet &IMMOBILI)
{
    std::vector<IncognitaMCA> l;
    // Raised before use, so the first characteristic takes unknown number 2; the value of the
    // property itself is printed separately as x.
    int k = 1;
    for (int i : caratteristicheDelTipo(IMMOBILI, QStringLiteral("2")))
        l.push_back({etichetta(IMMOBILI, i), QLatin1String(CaratteristicheMCA()[size_t(i)].cSuffisso),
            NomeIncognitaSistema(++k)});
    return l;
}

// Draws a left brace as two mirrored curves meeting at a tip halfway down. In the small size, 14
// by 117, it starts at 12.6 from the left, reaches the tip at 1.4 and height 58.5, and returns to
// 12.6 at the bottom.
QImage ImmagineGraffa(bool lGrande)
{
    const QSize dimensione = lGrande ? QSize(246, 1286) : QSize(14, 117);
    QImage immagine(dimensione, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    immagine.fill(Qt::transparent);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = dimensione.width();
    const double h = dimensione.height();
    QPainterPath graffa;
    graffa.moveTo(w * 0.9, 0);
    graffa.cubicTo(w * 0.45, 0, w * 0.55, h * 0.45, w * 0.1, h * 0.5);
    graffa.cubicTo(w * 0.55, h * 0.55, w * 0.45, h, w * 0.9, h);
    // The stroke follows the width: 1.4 pixels for the small brace, 24.6 for the large one.
    p.setPen(QPen(Qt::black, std::max(1.0, w / 10)));
    p.drawPath(graffa);
    return immagine;
}

TStampaCalcoloMCAForm::TStampaCalcoloMCAForm(DocumentoPratica &praticaForm, const Configurazione &configurazione)
    : CorniceStampa(configurazione, praticaForm.cArchivioPath)
    , fPraticaForm(praticaForm)
{
}

// With a calling report the pages go into it and the result is empty, as no file is written here;
// otherwise the PDF is produced.
QString TStampaCalcoloMCAForm::StampaCalcolo()
{
    if (oReportChiamante) {
        StampaInReport(*oReportChiamante);
        return {};
    }
    return StampaPDF({QStringLiteral("DETTAGLIO CALCOLO MCA"), QStringLiteral("Dettaglio calcolo MCA")});
}

// Positions the tables on nIDImmobile; false when the property cannot be found. It is called once
// per property, so the files are loaded the first time only, while the range is set on each call.
bool TStampaCalcoloMCAForm::ApriTabelle()
{
    const QDir cartella(cArchivioPath);
    if (!PosizionaImmobileScheda(ClientDataSetIMMOBILI, cArchivioPath, nIDImmobile))
        return false;
    if (!ClientDataSetMCA.isActive()) {
        ClientDataSetMCA.loadFromFile(cartella.filePath(QStringLiteral("MCA.XML")));
        // The property id leads the index because the range below selects on it; the comparison
        // rows then follow ORDINE.
        ClientDataSetMCA.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
            IndexOption::Primary | IndexOption::Unique);
        ClientDataSetMCA.setIndexName(QStringLiteral("PrimaryIndex"));
        for (const auto &[ds, file] :
            {std::pair {&ClientDataSetDATI, "DATI.XML"}, {&ClientDataSetPROFESSIONISTA, "PROFESSIONISTA.XML"},
                {&ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML"}}) {
            const QString cFile = cartella.filePath(QString::fromLatin1(file));
            // These tables are optional: a missing file leaves its dataset unloaded.
            if (QFile::exists(cFile))
                ds->loadFromFile(cFile);
        }
    }
    ClientDataSetMCA.setRange({nIDImmobile}, {nIDImmobile});
    ClientDataSetMCA.first();
    return true;
}

// Adds the tab layouts of this sheet to those of the base class. Layout 5 is a single full width
// column, and layout 6 a 15 mm label followed by the remaining width.
void TStampaCalcoloMCAForm::RvSystem1BeforePrint(Report &report)
{
    CorniceStampa::RvSystem1BeforePrint(report);
    const double L = report.marginLeft();
    const double W = nAreaStampa;
    // saveTabs stores the tabs in force, so they have to be set just before.
    const auto salva = [&](int n, std::initializer_list<ReportTab> tabs) {
        report.setTabs(tabs);
        report.saveTabs(n);
    };
    salva(3, {tab(L, 30, TabJustify::Left), tab(ReportTab::next, W - 30, TabJustify::Left)});
    salva(4, {tab(L + 10, 100, TabJustify::Left)});
    salva(5, {tab(L, W, TabJustify::Left)});
    salva(6, {tab(L, 15, TabJustify::Left), tab(ReportTab::next, W - 15, TabJustify::Left)});
    report.clearTabs();
}

void TStampaCalcoloMCAForm::RvSystem1Print(Report &report)
{
    // Both 0 and -1 ask for the whole list of properties.
    const bool lTutti = nIDImmobile == 0 || nIDImmobile == -1;
    const int nRichiesto = nIDImmobile;
    // The loop overwrites nIDImmobile because ApriTabelle reads it; the guard restores the
    // requested value however the method ends.
    const ScopeGuard ripristina([this, nRichiesto] { nIDImmobile = nRichiesto; });
    NumeroNelLotto numero;
    bool lPrimo = true;
    for (const QString &cId : ElencoImmobiliSchede(cArchivioPath, nIDLotto)) {
        const int nId = cId.toInt();
        if (!lTutti && nId != nRichiesto)
            continue;
        nIDImmobile = nId;
        if (!ApriTabelle())
            continue;
        // The number is taken before the test for an empty comparison, so skipped properties still
        // count. If the second of three in a lot has none, the titles show 1 and 3. A property
        // requested by itself is printed even when empty, with the notice.
        const int n = numero.prossimo(ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger());
        // A property valued without the market comparison has no detail to print.
        if (lTutti && ClientDataSetMCA.isEmpty())
            continue;
        report.setFontName(cFontName);
        report.setFontSize(20);
        // The break comes before each property except the first one printed, so skipped ones leave
        // no blank page.
        if (!lPrimo)
            report.newPage();
        lPrimo = false;
        StampaImmobile(report, n, lTutti);
    }
}

void TStampaCalcoloMCAForm::StampaImmobile(Report &report, int n, bool lTutti)
{
    const QString cTitolo = QStringLiteral("DETTAGLIO CALCOLO MCA - IMMOBILE «%1»").arg(n);
    // In its own PDF the title uses a tab layout of the base class and carries the number only
    // when printing the whole list; inside another report it is a ruled heading with the number.
    if (!oReportPrinter) {
        report.restoreTabs(1);
        report.setBold(true);
        report.printTab(lTutti ? cTitolo : QStringLiteral("DETTAGLIO CALCOLO MCA"));
    } else {
        report.clearTabs();
        report.addTab(tab(report.marginLeft(), nAreaStampa, TabJustify::Left, BorderBottom));
        report.setFontSize(16);
        report.setBold(true);
        report.printTab(cTitolo);
    }
    report.newLine();
    report.newLine();
    report.setFontName(cFontName);
    report.setFontSize(11);
    report.setBold(false);
    // Both sections are called before their results are tested; joining the calls with "or" would
    // skip the rates whenever the system was printed.
    const bool lSistema = StampaSistema(report);
    const bool lSaggi = StampaSaggi(report);
    // The rates section leaves its own fixed pitch font set, so the font is restored for the
    // notice.
    report.setFontName(cFontName);
    report.setFontSize(11);
    if (!lSistema && !lSaggi) {
        report.clearTabs();
        report.addTab(tab(report.marginLeft(), nAreaStampa, TabJustify::Center));
        report.printTab(QStringLiteral(
            "Nel calcolo MCA non sono presenti \"sistemi di stima\" o \"saggi di variazione dei prezzi calcolati\""));
        report.newLine();
    }
}

// Prints the lot, the list of unknowns, the equations with their matrices, and the solved values.
// It returns false, having printed nothing, when no characteristic is of type "2".
bool TStampaCalcoloMCAForm::StampaSistema(Report &report)
{
    const std::vector<IncognitaMCA> incognite = IncogniteSistemaMCA(ClientDataSetIMMOBILI);
    if (incognite.empty())
        return false;
    const double L = report.marginLeft();
    report.restoreTabs(6);
    // An empty dataset fills the places of tables that this sheet does not load.
    ClientDataSet nessuna;
    const TabelleComposizione t {ClientDataSetDATI, nessuna, ClientDataSetIMMOBILI, nessuna,
        ClientDataSetPROFESSIONISTA, ClientDataSetIMPOSTAZIONISTAMPA, cArchivioPath, {}};
    const QString cLotto
        = DescrizioneLotto(t, ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger());
    if (!cLotto.isEmpty()) {
        report.setBold(true);
        report.printTab(QStringLiteral("Lotto:"));
        report.setBold(false);
        report.printTab(cLotto);
        report.newLine();
    }
    report.restoreTabs(5);
    report.setUnderline(true);
    report.printTab(QStringLiteral("Sistema di stima per il calcolo delle caratteristiche:"));
    report.newLine();
    report.newLine();
    report.setUnderline(false);
    // The solved values are read from the first comparison row of the property, so the table must
    // be back on it.
    ClientDataSetMCA.first();
    QStringList prezzi;
    for (const IncognitaMCA &i : incognite) {
        report.printTab(QStringLiteral("- ") + i.cEtichetta + QStringLiteral(" (") + i.cLettera + u')');
        report.newLine();
        // Each price is put together here but printed after the equations, under the value of x.
        prezzi << i.cLettera + QStringLiteral(" = € ")
                + cifraCampo(ClientDataSetMCA, QStringLiteral("PREZZOMARGINALE") + i.cSuffisso);
    }
    report.newLine();

    const QString cSistema = TestoSistemaDiStima(ClientDataSetIMMOBILI);
    // Without equations only the matrix block is left out; x and the prices are still printed.
    if (!cSistema.isEmpty()) {
        MatriceMCA A;
        MatriceMCA B;
        A.carica(ClientDataSetIMMOBILI.fieldByName(QStringLiteral("MATRIX1")).asBytes());
        B.carica(ClientDataSetIMMOBILI.fieldByName(QStringLiteral("MATRIX2")).asBytes());
        // One bordered tab per coefficient column, then a 3 mm gap and the constant term. With
        // four columns the row ends 143 mm from the left margin: 10 for the brace, 70 of text, 40,
        // 3 and 20.
        report.clearTabs();
        report.addTab(tab(L + 10, 70, TabJustify::Left));
        for (int c = 1; c <= A.colonne(); ++c)
            report.addTab(tab(ReportTab::next, 10, TabJustify::Center, BorderBox));
        report.addTab(tab(ReportTab::next, 3, TabJustify::Left));
        report.addTab(tab(ReportTab::next, 20, TabJustify::Right, BorderBox));
        report.setFontName(cCourier);
        const double y0 = report.yPos();
        const QStringList equazioni = cSistema.split(QStringLiteral("\r\n"));
        // Matrices count from 1 and take the column first, while the list of equations counts from
        // 0.
        for (int r = 1; r <= equazioni.size(); ++r) {
            report.printTab(equazioni.at(r - 1));
            for (int c = 1; c <= A.colonne(); ++c)
                report.printTab(FormattaGenerale(A.valore(c, r)));
            // Empty text that moves past the gap between the two matrices.
            report.printTab(QString());
            report.printTab(FormattaGenerale(B.valore(1, r)));
            report.newLine();
        }
        // Drawn after the rows because its height is the distance they took. It fills the 10 mm
        // left free before the equations, in the larger drawing from seven equations up.
        const QImage graffa = ImmagineGraffa(equazioni.size() >= 7);
        StampaImmagine(report, nullptr, &graffa, L, y0, 10, report.yPos() - y0, 0, 0);
    }
    report.restoreTabs(5);
    report.setFontName(cFontName);
    report.setFontSize(11);
    report.newLine();
    report.printTab(
        QStringLiteral("x = € ") + cifraCampo(ClientDataSetMCA, QStringLiteral("VALOREIMMOBILESISTEMASTIMA")));
    report.newLine();
    for (const QString &p : prezzi) {
        report.printTab(p);
        report.newLine();
    }
    report.setBold(false);
    report.newLine();
    return true;
}

// For each characteristic of type "1", prints a heading, the stored calculation text and one line
// per included comparable. The result tells whether such characteristics exist, even if no
// comparable is included.
bool TStampaCalcoloMCAForm::StampaSaggi(Report &report)
{
    const std::vector<int> saggi = caratteristicheDelTipo(ClientDataSetIMMOBILI, QStringLiteral("1"));
    const double L = report.marginLeft();
    for (int i : saggi) {
        const QString s = QLatin1String(CaratteristicheMCA()[size_t(i)].cSuffisso);
        QString cMemo;
        bool lPrima = true;
        for (ClientDataSetMCA.first(); !ClientDataSetMCA.eof(); ClientDataSetMCA.next()) {
            const ClientDataSet &m = ClientDataSetMCA;
            const Field &includi = m.fieldByName(QStringLiteral("INCLUDI"));
            // Only included comparables count: a null flag is taken as not included, and the row
            // of the property being valued is left out.
            if (includi.isNull() || !includi.asBoolean() || m.fieldByName(QStringLiteral("SUBJECT")).asInteger() != 0)
                continue;
            // The calculation text is taken from the first included row only; the later rows add
            // just their price line.
            if (lPrima)
                cMemo = TestoOVuoto(m, QStringLiteral("CALCOLORM") + s) + QStringLiteral("\r\n");
            lPrima = false;
            // Factors and result are read from stored fields, not multiplied here. The ratio is
            // rounded to 8 decimals for display, so redoing the product by hand can differ
            // slightly.
            cMemo += QStringLiteral("\r\nPrezzo marginale (comparable ")
                + TestoOVuoto(m, QStringLiteral("INDICEINCLUSI")) + QStringLiteral("): ")
                + cifraCampo(m, QStringLiteral("PREZZO")) + QStringLiteral(" x ")
                + FormattaGenerale(ArrotondaSemplice(NumeroOZero(m, QStringLiteral("RAPPORTOMERCANTILE") + s), 8))
                + QStringLiteral(" = € ") + cifraCampo(m, QStringLiteral("PREZZOMARGINALE") + s);
        }
        // Keeps the heading from being left alone at the foot of a page.
        if (report.linesLeft() < 4)
            report.newPage();
        report.restoreTabs(5);
        report.setFontName(cFontName);
        report.setFontSize(11);
        report.setUnderline(true);
        // A long label wraps within the printable width.
        for (const ReportTextLine &riga : report.wrapText(
                 QStringLiteral(
                     "Saggio di variazione dei prezzi per il calcolo del prezzo marginale della caratteristica ")
                     + etichetta(ClientDataSetIMMOBILI, i),
                 L + margine, L + nAreaStampa - margine, Qt::AlignLeft)) {
            report.printTextLine(riga);
            report.newLine();
        }
        report.newLine();
        report.setUnderline(false);
        report.setFontName(cCourier);
        report.setFontSize(10);
        for (const ReportTextLine &riga : report.wrapText(cMemo, L + 1, L + nAreaStampa + 1, Qt::AlignLeft)) {
            // The text can be longer than a page, so the space is checked line by line.
            if (report.linesLeft() < 2)
                report.newPage();
            report.printTextLine(riga);
            report.newLine();
        }
        report.newLine();
    }
    return !saggi.empty();
}

// The calling report is only borrowed for the duration of the call. The result is the PDF's, or
// empty when printing into that report.
QString EseguiStampaCalcoloMCA(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nIDImmobile,
    Report *oReportPrinter, int nIDLotto)
{
    TStampaCalcoloMCAForm form(praticaForm, configurazione);
    form.nIDImmobile = nIDImmobile;
    form.oReportChiamante = oReportPrinter;
    form.nIDLotto = nIDLotto;
    return form.StampaCalcolo();
}
