#include "stampaschedavalutazione.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/pdf_immagini.h"
#include "composition/frasi.h"
#include "composition/tabellecomposizione.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/ui/scopeguard.h"
#include "store/documentopratica.h"
#include "valuation/tabellevalutazione.h"

#include <QDir>
#include <algorithm>

namespace {

// Tab margins are given in hundredths of an inch.
constexpr double centesimi(double n)
{
    return n * 0.254;
}

ReportTab tab(double nPosizione, double nLarghezza, TabJustify allineamento, double nMargine, int nBordi = NoBorder,
    int nOmbra = 0)
{
    return {nPosizione, nLarghezza, allineamento, centesimi(nMargine), nBordi, nOmbra};
}

void salvaTabs(Report &report, int nNumero, std::initializer_list<ReportTab> tabs)
{
    report.setTabs(tabs);
    report.saveTabs(nNumero);
}

// A label in bold in the first tab, its value in the second.
void rigaEtichetta(Report &report, const QString &cEtichetta, const QString &cValore)
{
    if (report.linesLeft() < 3)
        report.newPage();
    report.setBold(true);
    report.printTab(cEtichetta);
    report.setBold(false);
    report.printTab(cValore);
    report.newLine();
}

// A text wrapped between two limits from the current line on; the position ends on the line after it.
void stampaMemo(Report &report, const QString &cTesto, double nSinistra, double nDestra)
{
    for (const ReportTextLine &riga : report.wrapText(cTesto, nSinistra, nDestra, Qt::AlignLeft)) {
        report.printTextLine(riga);
        report.newLine();
    }
}

const QString cFileStimaLibera = QStringLiteral("STIMALIBERA");

} // namespace

double StampaRigaRiquadrata(Report &report)
{
    const std::vector<ReportTab> tabs = report.tabs();
    std::vector<ReportTab> sopra = tabs;
    std::vector<ReportTab> sotto = tabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        sopra[i].borders &= ~BorderBottom;
        sotto[i].borders &= ~BorderTop;
    }
    for (const auto *riga : {&sopra, &sotto}) {
        report.setTabs(*riga);
        for (size_t i = 0; i < riga->size(); ++i)
            report.printTab(QString());
        report.newLine();
    }
    report.setTabs(tabs);
    return report.baseline();
}

TStampaSchedaValutazioneForm::TStampaSchedaValutazioneForm(
    DocumentoPratica &praticaForm, const Configurazione &configurazione, ServiziSchedaValutazione servizi)
    : CorniceStampa(configurazione, praticaForm.cArchivioPath)
    , fPraticaForm(praticaForm)
    , m_servizi(std::move(servizi))
{
}

bool TStampaSchedaValutazioneForm::StimaLibera() const
{
    return MetodologiaSelezionata(fPraticaForm.ClientDataSetDATI).lStimaLibera;
}

QString TStampaSchedaValutazioneForm::CartellaStimaLibera() const
{
    return QDir(m_configurazione.cTempPath).filePath(cFileStimaLibera);
}

QString TStampaSchedaValutazioneForm::StampaScheda()
{
    EliminaCartella(CartellaStimaLibera(), m_configurazione);
    if (oReportChiamante) {
        StampaInReport(*oReportChiamante);
        return {};
    }
    const ScopeGuard pulisci([this] { EliminaCartella(CartellaStimaLibera(), m_configurazione); });
    return StampaPDF({QStringLiteral("SCHEDA DI VALUTAZIONE"), QStringLiteral("Scheda di valutazione")});
}

bool TStampaSchedaValutazioneForm::ApriTabelle(bool lRiepilogo)
{
    const QDir cartella(cArchivioPath);
    const auto carica = [&cartella](ClientDataSet &ds, const char *file) {
        if (!ds.isActive())
            ds.loadFromFile(cartella.filePath(QString::fromLatin1(file)));
    };
    if (!ClientDataSetIMMOBILI.isActive()) {
        carica(ClientDataSetIMMOBILI, "IMMOBILI.XML");
        ClientDataSetIMMOBILI.addIndex(QStringLiteral("CodIndex"), QStringLiteral("IDUNICO"));
        ClientDataSetIMMOBILI.setIndexName(QStringLiteral("CodIndex"));
    }
    if (lRiepilogo) {
        carica(ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML");
        carica(ClientDataSetDATI, "DATI.XML");
        ClientDataSetIMPOSTAZIONISTAMPA.first();
        ClientDataSetDATI.first();
        return true;
    }
    if (!ClientDataSetIMMOBILI.findKey({nIDImmobile}))
        return false;
    carica(ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML");
    carica(ClientDataSetDATI, "DATI.XML");
    ClientDataSetIMPOSTAZIONISTAMPA.first();
    ClientDataSetDATI.first();
    const std::pair<ClientDataSet *, const char *> perImmobile[] = {{&ClientDataSetDATICATASTALI, "DATICATASTALI.XML"},
        {&ClientDataSetSUPERFICI, "SUPERFICI.XML"}, {&ClientDataSetCOEFFICIENTI, "COEFFICIENTI.XML"},
        {&ClientDataSetVALORIMEDI, "VALORIMEDI.XML"}, {&ClientDataSetMCA, "MCA.XML"},
        {&ClientDataSetADEGUAMENTI, "ADEGUAMENTI.XML"}, {&ClientDataSetMIGLIORAMENTI, "MIGLIORAMENTI.XML"}};
    for (const auto &[ds, file] : perImmobile) {
        if (!ds->isActive()) {
            carica(*ds, file);
            ds->addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
                IndexOption::Primary | IndexOption::Unique);
            ds->setIndexName(QStringLiteral("PrimaryIndex"));
        }
        ds->setRange({nIDImmobile}, {nIDImmobile});
        ds->first();
    }
    carica(ClientDataSetPROFESSIONISTA, "PROFESSIONISTA.XML");
    return true;
}

QString TStampaSchedaValutazioneForm::DescrizioneLottoScheda(qint64 nIdLotto)
{
    ClientDataSet nessuna;
    const TabelleComposizione t {ClientDataSetDATI, nessuna, ClientDataSetIMMOBILI, nessuna,
        ClientDataSetPROFESSIONISTA, ClientDataSetIMPOSTAZIONISTAMPA, cArchivioPath, {}};
    return DescrizioneLotto(t, nIdLotto);
}

void TStampaSchedaValutazioneForm::RvSystem1BeforePrint(Report &report)
{
    CorniceStampa::RvSystem1BeforePrint(report);
    const double L = report.marginLeft();
    const double W = nAreaStampa;
    constexpr auto sx = TabJustify::Left;
    constexpr auto cx = TabJustify::Center;
    constexpr auto dx = TabJustify::Right;
    constexpr double dopo = ReportTab::next;
    salvaTabs(report, 1, {tab(L, W, cx, 5)});
    salvaTabs(report, 2, {tab(L, W / 2, sx, 5, BorderTop), tab(dopo, W / 2, dx, 5, BorderTop)});
    salvaTabs(report, 3, {tab(L, 30, sx, 5), tab(dopo, W - 30, sx, 5)});
    salvaTabs(report, 4,
        {tab(L, W - 66, cx, 5, BorderBox, 10), tab(dopo, 22, cx, 5, BorderBox, 10), tab(dopo, 19, cx, 5, BorderBox, 10),
            tab(dopo, 25, cx, 5, BorderBox, 10)});
    salvaTabs(report, 5,
        {tab(L, W - 66, sx, 5, BorderBox), tab(dopo, 22, dx, 5, BorderBox), tab(dopo, 19, dx, 5, BorderBox),
            tab(dopo, 25, dx, 5, BorderBox)});
    salvaTabs(report, 6, {tab(L, W - 25, dx, 5, BorderBox, 10), tab(dopo, 25, dx, 5, BorderBox, 10)});
    salvaTabs(report, 7, {tab(L, 65, sx, 5), tab(dopo, 25, dx, 5)});
    salvaTabs(report, 8, {tab(L, W - 25, cx, 5, BorderBox, 10), tab(dopo, 25, cx, 5, BorderBox, 10)});
    salvaTabs(report, 9, {tab(L, W - 25, sx, 5, BorderBox), tab(dopo, 25, dx, 5, BorderBox)});
    salvaTabs(report, 10, {tab(L, 50, sx, 5), tab(dopo, 27, dx, 5), tab(dopo, 3, cx, 0), tab(dopo, W - 80, sx, 1)});
    report.clearTabs();
}

void TStampaSchedaValutazioneForm::RvSystem1PrintFooter(Report &report)
{
    // With a free valuation the footer is stamped on the finished file, over the inserted pages too.
    if (!StimaLibera())
        CorniceStampa::RvSystem1PrintFooter(report);
}

void TStampaSchedaValutazioneForm::RvSystem1Print(Report &report)
{
    cFontName = impostazioni.cFontName;
    lStampaFirmaValutazione = impostazioni.lStampaFirmaValutazione;
    lStampaFormuleSup = impostazioni.lStampaFormuleSup;
    report.setFontName(cFontName);
    m_lTuttiImmobili = nIDImmobile == 0 || nIDImmobile == -1;
    const QStringList aImmobili = ElencoImmobiliSchede(cArchivioPath, nIDLotto);

    if (nIDImmobile == -1) {
        ApriTabelle(true);
        StampaRiepilogoTotali(report, aImmobili);
    }

    const int nRichiesto = nIDImmobile;
    NumeroNelLotto numero;
    bool lPrimaScheda = false;
    for (qsizetype i = 0; i < aImmobili.size(); ++i) {
        const int nId = aImmobili.at(i).toInt();
        if (!m_lTuttiImmobili && nId != nRichiesto)
            continue;
        nIDImmobile = nId;
        if (!ApriTabelle(false))
            continue;
        const int n = numero.prossimo(ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger());

        report.setFontName(cFontName);
        report.setFontSize(20);
        if (lPrimaScheda) {
            if (lNonSaltoPaginaTraSchede)
                report.newLine();
            else
                report.newPage();
        }
        lPrimaScheda = true;

        const qint64 nLotto = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger();
        StampaIntestazione(report,
            CreaIntestazioneScheda(
                ClientDataSetIMMOBILI, ClientDataSetDATICATASTALI, n, DescrizioneLottoScheda(nLotto)));

        if (lNonSaltoPaginaTraSchede && i == aImmobili.size() - 1) {
            report.newLine();
            report.newLine();
        }
        StampaPagineStimaLibera(report);
    }
    nIDImmobile = nRichiesto;
}

void TStampaSchedaValutazioneForm::StampaRiepilogoTotali(Report &report, const QStringList &aImmobili)
{
    const RiepilogoTotali riepilogo
        = CreaRiepilogoTotali(ClientDataSetIMMOBILI, ClientDataSetDATI, ClientDataSetIMPOSTAZIONISTAMPA, aImmobili,
            nIDLotto > 0, [this](qint64 nIdLotto) { return DescrizioneLottoScheda(nIdLotto); });

    report.restoreTabs(1);
    report.setFontName(cFontName);
    report.setFontSize(20);
    report.setBold(true);
    report.printTab(QStringLiteral("RIEPILOGO TOTALI"));
    report.newLine();
    report.newLine();
    report.setBold(false);

    report.setFontSize(8);
    const double L = report.marginLeft();
    const int n = int(riepilogo.colonne.size());
    const auto impostaTabs = [&](int nOmbra) {
        report.clearTabs();
        report.addTab(tab(L, nAreaStampa - 22.0 * n, TabJustify::Left, 5, BorderBox, nOmbra));
        for (int c = 0; c < n; ++c)
            report.addTab(tab(ReportTab::next, 22, TabJustify::Right, 5, BorderBox, nOmbra));
    };
    const auto bordi = [&](int c) {
        const double x1 = L + (c == 0 ? 0 : nAreaStampa - 22.0 * (n - c + 1));
        const double x2 = c == 0 ? L + nAreaStampa - 22.0 * n : x1 + 22;
        return std::pair {x1, x2};
    };

    impostaTabs(10);
    double y = StampaRigaRiquadrata(report);
    report.setBold(true);
    for (int c = 0; c < n; ++c) {
        const auto [x1, x2] = bordi(c + 1);
        StampaTestoAllineato(report, riepilogo.colonne[size_t(c)].cRiga1, 2, x1, x2, y - 6.4, false, true);
        StampaTestoAllineato(report, riepilogo.colonne[size_t(c)].cRiga2, 2, x1, x2, y - 4.1, false, true);
    }
    report.setBold(false);
    report.setBaseline(y);

    impostaTabs(0);
    for (const RigaRiepilogo &riga : riepilogo.righe) {
        if (report.linesLeft() < 5)
            report.newPage();
        report.printTab(riga.cEtichetta);
        for (double v : riga.valori)
            report.printTab(TestoImportoScheda(v));
        report.newLine();
    }

    impostaTabs(10);
    y = StampaRigaRiquadrata(report);
    report.setBold(true);
    StampaTestoAllineato(
        report, QStringLiteral("Totali"), 3, bordi(0).first, bordi(0).second - 1, y - 5.4, false, true);
    for (int c = 0; c < n; ++c) {
        const auto [x1, x2] = bordi(c + 1);
        StampaTestoAllineato(
            report, TestoImportoScheda(riepilogo.totali[size_t(c)]), 3, x1, x2 - 1, y - 5.4, false, true);
    }
    report.setBold(false);
    report.clearTabs();
    report.newPage();
}

void TStampaSchedaValutazioneForm::StampaIntestazione(Report &report, const IntestazioneScheda &h)
{
    const double L = report.marginLeft();
    const double W = nAreaStampa;
    if (!oReportPrinter) {
        report.restoreTabs(1);
        report.setBold(true);
        report.printTab(TitoloScheda(m_lTuttiImmobili, h.n));
        report.newLine();
    } else if (lNonSaltoPaginaTraSchede) {
        if (report.linesLeft() < 3)
            report.newPage();
        report.clearTabs();
        report.setFontSize(3);
        report.newLine();
        report.addTab(tab(16, 180, TabJustify::Left, 0));
        report.setFontSize(13);
        report.setBold(true);
        report.setUnderline(true);
        report.printTab(TitoloSchedaPerizia(cTitoloComando, h.n));
        report.newLine();
        report.setUnderline(false);
        report.setBold(false);
        report.setFontSize(3);
        report.clearTabs();
        report.addTab(tab(15, 4, TabJustify::Center, 0));
        report.addTab(tab(ReportTab::next, 176, TabJustify::Left, 4));
        report.printTab(QString());
        report.printTab(QString());
        report.newLine();
    } else {
        report.clearTabs();
        report.addTab(tab(L, W, TabJustify::Left, 5, BorderBottom, lShadeCapitoli ? 20 : 0));
        report.setFontSize(16);
        report.setBold(true);
        report.printTab(TitoloSchedaPerizia(cTitoloComando, h.n));
        report.newLine();
    }

    report.newLine();
    report.setBold(false);
    report.setFontSize(10);
    report.restoreTabs(3);
    if (!h.cLotto.isEmpty())
        rigaEtichetta(report, QStringLiteral("Lotto:"), h.cLotto);
    rigaEtichetta(report, QStringLiteral("Comune:"), h.cComune);
    if (!h.cFrazione.isEmpty())
        rigaEtichetta(report, QStringLiteral("Frazione:"), h.cFrazione);
    if (!h.cIndirizzo.isEmpty())
        rigaEtichetta(report, QStringLiteral("Indirizzo:"), h.cIndirizzo);
    if (!h.cDatiCatastali.isEmpty()) {
        if (report.linesLeft() < 3)
            report.newPage();
        report.setBold(true);
        report.printTab(QStringLiteral("Dati catastali:"));
        report.setBold(false);
        stampaMemo(report, h.cDatiCatastali, L + 31, 194);
    }
    if (report.linesLeft() < 3)
        report.newPage();
    if (!h.cModalitaSuperficie.isEmpty()) {
        report.newLine();
        report.clearTabs();
        report.addTab(tab(L, 75, TabJustify::Left, 5));
        report.addTab(tab(ReportTab::next, W - 75, TabJustify::Left, 5));
        report.setBold(true);
        const QString cEtichetta = QStringLiteral("Modalità seguita per il calcolo della superficie:");
        report.printTab(cEtichetta);
        // A label wider than its tab moves the text on rather than under it.
        const double nInizio = std::max(L + 76, L + report.textWidth(cEtichetta) + 3);
        report.setBold(false);
        stampaMemo(report, h.cModalitaSuperficie, nInizio, 194);
    }
    report.newLine();
}

void TStampaSchedaValutazioneForm::StampaPagineStimaLibera(Report &report)
{
    if (!StimaLibera())
        return;
    const QString cXlsx
        = QDir(cArchivioPath)
              .filePath(cFileStimaLibera + ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asString()
                  + QStringLiteral(".xlsx"));
    if (!EsisteFileSicuro(cXlsx) || !m_servizi.esportaStimaLibera)
        return;
    CreaCartellaSicura(CartellaStimaLibera());
    m_servizi.esportaStimaLibera(cXlsx,
        QDir(CartellaStimaLibera()).filePath(QString::number(report.currentPage() + 1) + QStringLiteral(".PDF")));
    if (fPraticaForm.lPraticaEsecuzioneImmobiliare && oReportPrinter)
        report.newPage();
}

void TStampaSchedaValutazioneForm::DopoStampa(const QString &cFile)
{
    if (!StimaLibera())
        return;
    PdfDocument pdf = PdfDocument::load(cFile);
    if (EsisteCartellaSicura(CartellaStimaLibera()))
        InserisciPagineNumerate(pdf, CartellaStimaLibera());
    TimbraPiePagina(pdf, cFontName, cRagioneSociale, lNumPag);
    pdf.setOpenWithOutlines();
    pdf.save(cFile);
}

QString EseguiStampaSchedaValutazione(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nTipo,
    int nIDImmobile, Report *oReportPrinter, const QString &cTitoloComando, bool lShadeCapitoli, bool lPerizia,
    int nIDLotto, bool lNonSaltoPaginaTraSchede, ServiziSchedaValutazione servizi)
{
    if (nTipo != 1)
        throw ValtorError(nTipo == 2
                ? QStringLiteral("L'esportazione delle schede di valutazione non è ancora disponibile.")
                : QStringLiteral("La composizione della scheda di valutazione non è ancora disponibile."));
    TStampaSchedaValutazioneForm form(praticaForm, configurazione, std::move(servizi));
    form.nIDImmobile = nIDImmobile;
    form.oReportChiamante = oReportPrinter;
    form.cTitoloComando = cTitoloComando;
    form.lShadeCapitoli = lShadeCapitoli;
    form.lPerizia = lPerizia;
    form.nIDLotto = nIDLotto;
    form.lNonSaltoPaginaTraSchede = lNonSaltoPaginaTraSchede;
    return form.StampaScheda();
}
