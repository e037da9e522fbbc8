/*
 * Produces the valuation sheets of a document's properties as a PDF (or inside a caller's report),
 * as a workbook, or as a word-processor text. The three outputs share two walks: PercorriImmobili
 * opens the tables of each property and numbers it, and PercorriSezioni fixes the order of its
 * sections, while the callbacks do the writing. The tables are members that stay open between
 * properties and are narrowed to nIDImmobile, so the section methods work on whichever property
 * was opened last. Building the sections also yields totals that the estimated value needs, so
 * that value comes after them. A free valuation, kept in a workbook per property, is merged into
 * the finished PDF or copied in as extra sheets.
 */
#include "stampaschedavalutazione.h"

#include "cellascheda.h"
#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "common/tprogressbarform.h"
#include "composition/composizionewp.h"
#include "composition/frasi.h"
#include "composition/tabellecomposizione.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/spreadsheet/sheetpdf.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/scopeguard.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "store/documentopratica.h"
#include "store/metodologia.h"
#include "store/tabellaperid.h"
#include "store/tablelayout.h"
#include "valuation/grigliamca.h"
#include "valuation/tabellevalutazione.h"
#include "valuation/testimca.h"
#include "valuation/valoriagricolimedi.h"

#include <QDir>
#include <QLabel>
#include <algorithm>
#include <climits>

namespace {

// Tab margins are given in hundredths of an inch.
constexpr double centesimi(double n)
{
    // One hundredth of an inch is 0.254 mm, so the usual margin of 5 becomes 1.27 mm.
    return n * 0.254;
}

// Position and width are already in millimetres; only the margin is converted.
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
    // Needs a set of two tabs in force. The page check comes before the label, so label and value
    // stay on the same page.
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
    // The first wrapped line goes on the current line, which lets a text start beside a label
    // already printed there.
    for (const ReportTextLine &riga : report.wrapText(cTesto, nSinistra, nDestra, Qt::AlignLeft)) {
        report.printTextLine(riga);
        report.newLine();
    }
}

// Serves both as the name of the scratch folder for exported pages and as the prefix of the
// property workbooks in the document folder.
const QString cFileStimaLibera = QStringLiteral("STIMALIBERA");

} // namespace

// Draws a frame two lines high with the current tabs: a first row of empty cells without bottom
// borders, then a second without top borders, so no rule crosses the middle. The tabs are put back
// at the end. The result is the baseline below the frame, from which callers measure upwards to
// place their texts inside it.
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
    // Reads the document window's table, not this form's own copy, so the answer is available
    // before ApriTabelle has loaded anything.
    return MetodologiaSelezionata(fPraticaForm.ClientDataSetDATI).lStimaLibera;
}

QString TStampaSchedaValutazioneForm::CartellaStimaLibera() const
{
    return QDir(m_configurazione.cartellaScratch()).filePath(cFileStimaLibera);
}

QString TStampaSchedaValutazioneForm::StampaScheda()
{
    // Pages left from an earlier run would be merged into this one, so the folder is emptied
    // first. When printing into a caller's report the method returns before the guard exists and
    // the exported pages stay on disk. For a PDF of its own the guard removes them once StampaPDF
    // has ended, also when it throws.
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
    // Called again for each property: a table already active is not loaded a second time, only its
    // range changes. With lRiepilogo just the properties, the print settings and DATI are opened,
    // with no property selected, because the summary covers the whole list.
    const QDir cartella(cArchivioPath);
    const auto carica = [&cartella](ClientDataSet &ds, const char *file) {
        if (!ds.isActive())
            ds.loadFromFile(cartella.filePath(QString::fromLatin1(file)));
    };
    if (!ClientDataSetIMMOBILI.isActive())
        ApriTabellaPerId(ClientDataSetIMMOBILI, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    if (lRiepilogo) {
        carica(ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML");
        carica(ClientDataSetDATI, "DATI.XML");
        ClientDataSetIMPOSTAZIONISTAMPA.first();
        ClientDataSetDATI.first();
        return true;
    }
    // From here on the property table stands on nIDImmobile, and the section methods read its
    // fields without searching again. An id with no record returns false and the walk passes over
    // it.
    if (!ClientDataSetIMMOBILI.findKey({nIDImmobile}))
        return false;
    carica(ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML");
    carica(ClientDataSetDATI, "DATI.XML");
    ClientDataSetIMPOSTAZIONISTAMPA.first();
    ClientDataSetDATI.first();
    // The range below works on the leading key field, IDIMMOBILE; ORDINE then gives the row order,
    // and IDUNICO keeps the key unique when two rows share the same ORDINE. The index is added
    // just after loading, once per table. For property 7 the range {7} to {7} leaves its own rows
    // visible and no others.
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
    // The description of a lot is worked out once and kept for the life of the form, since several
    // properties usually share a lot and the summary asks for it too.
    const auto trovata = m_descrizioniLotti.constFind(nIdLotto);
    if (trovata != m_descrizioniLotti.cend())
        return *trovata;
    return *m_descrizioniLotti.insert(nIdLotto, DescrizioneLotto(TabelleFirma(), nIdLotto));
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
    // Numbered tab sets, recalled later with restoreTabs. Sets 4 and 5 have the same columns, W -
    // 66, 22, 19 and 25 mm, which add up to W, so a shaded heading row lines up with its data
    // rows. Sets 6, 8 and 9 also close with a 25 mm column. A width changed in one set must be
    // changed in its companions.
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
    // The print settings must already be loaded when this runs. EsportaSchede and ComponiScheda,
    // which do not pass through here, load them on their own.
    cFontName = impostazioni.cFontName;
    lStampaFirmaValutazione = impostazioni.lStampaFirmaValutazione;
    lStampaFormuleSup = impostazioni.lStampaFormuleSup;
    report.setFontName(cFontName);
    // An id above zero asks for one property, 0 for all of them and -1 for all of them after a
    // summary of totals. This is worked out before the walk, because PercorriImmobili overwrites
    // nIDImmobile with each id in turn.
    m_lTuttiImmobili = nIDImmobile == 0 || nIDImmobile == -1;
    const QStringList aImmobili = ElencoImmobiliSchede(cArchivioPath, nIDLotto);

    if (nIDImmobile == -1) {
        ApriTabelle(true);
        StampaRiepilogoTotali(report, aImmobili);
    }

    PercorriImmobili(aImmobili, [&](const SchedaInCorso &scheda) {
        report.setFontName(cFontName);
        report.setFontSize(20);
        // The first sheet gets no break of its own: it either opens the print or follows the
        // summary, which ends by starting a new page.
        if (!scheda.lPrima) {
            if (lNonSaltoPaginaTraSchede)
                report.newLine();
            else
                report.newPage();
        }
        StampaIntestazione(report, scheda.intestazione);
        StampaSezioni(report);
        if (lNonSaltoPaginaTraSchede && scheda.lUltima) {
            report.newLine();
            report.newLine();
        }
        // Comes last for each property, because the name of the exported file depends on the page
        // the sheet ended on.
        StampaPagineStimaLibera(report);
    });
}

void TStampaSchedaValutazioneForm::PercorriImmobili(
    const QStringList &aImmobili, const std::function<void(const SchedaInCorso &)> &scheda)
{
    // nIDImmobile is both the request and the id that ApriTabelle works with. The walk changes it
    // at each step, and the guard puts the requested value back even if a callback throws, so the
    // same form can be run again.
    const int nRichiesto = nIDImmobile;
    const ScopeGuard ripristina([this, nRichiesto] { nIDImmobile = nRichiesto; });
    NumeroNelLotto numero;
    bool lPrima = true;
    for (qsizetype i = 0; i < aImmobili.size(); ++i) {
        const int nId = aImmobili.at(i).toInt();
        if (!m_lTuttiImmobili && nId != nRichiesto)
            continue;
        nIDImmobile = nId;
        if (!ApriTabelle(false))
            continue;
        const qint64 nLotto = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger();
        // The number is taken after the tables have opened, so ids that are filtered out or have
        // no record do not use one up.
        const int n = numero.prossimo(nLotto);
        const QString cLotto = DescrizioneLottoScheda(nLotto);
        scheda({n, cLotto, CreaIntestazioneScheda(ClientDataSetIMMOBILI, ClientDataSetDATICATASTALI, n, cLotto), lPrima,
            i == aImmobili.size() - 1});
        // Cleared only after a sheet has been delivered. If the first id of the list has no
        // record, the next one still counts as first and gets no page break before it.
        lPrima = false;
    }
}

std::vector<TStampaSchedaValutazioneForm::SezioneInCorso> TStampaSchedaValutazioneForm::SezioniImmobile()
{
    // Builds the sections of the current property in output order without writing any. An entry
    // whose lScritta is false has nothing to show but stays in the list, because StampaSezioni may
    // still leave a line for it and ComponiSezioni may still count a progress step.
    std::vector<SezioneInCorso> sezioni;
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    // A missing column and a null value both read as 0, which makes the "> 0" tests below leave
    // the section out.
    auto reale = [&](const char *campo) {
        const Field *f = im.findField(QString::fromLatin1(campo));
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    auto intero = [&](const ClientDataSet &ds, const char *campo) {
        const Field *f = ds.findField(QString::fromLatin1(campo));
        return f && !f->isNull() ? int(f->asInteger()) : 0;
    };
    // The last three members passed come out of this call. ValoreStimatoImmobile reads the parcel
    // totals and EsportaSezioni the column number, so the surfaces must be built before either of
    // them for the same property.
    SezioneScheda superfici = SezioneSuperfici(im, ClientDataSetSUPERFICI, ClientDataSetDATICATASTALI,
        lStampaFormuleSup, m_nTotaleParticelleStampa, m_nTotaleParticelleComposizione, m_nColonnaSuperficiXls);
    // The flag is read before the model is moved into the list, since the rows of a moved-from
    // model can no longer be relied on. The sections below follow the same order.
    const bool lSuperfici = !superfici.righe.empty();
    sezioni.push_back({TipoSezione::Superfici, std::move(superfici), lSuperfici});

    const Field *vamStampa = ClientDataSetIMPOSTAZIONISTAMPA.findField(QStringLiteral("STAMPAVALOREVAM"));
    const bool lReali = im.fieldByName(QStringLiteral("USASUPREALI")).asBoolean();
    // A setting column that is missing or null counts as a no, so this table appears only where it
    // has been switched on.
    if (intero(im, "TIPO") == 2 && reale("VALOREVAMTOT") > 0 && vamStampa && !vamStampa->isNull()
        && vamStampa->asBoolean()) {
        // The table is handed over through VAM.CDS in the scratch folder: written here, read back
        // below and deleted. An absent or empty file means no section.
        PreparaTabellaVAM(ClientDataSetDATICATASTALI, ClientDataSetSUPERFICI,
            im.fieldByName(QStringLiteral("IDUNICO")).asInteger(), lReali,
            im.fieldByName(QStringLiteral("VALORIVAMTESTO")).asString(), m_configurazione.cartellaScratch());
        const QString cVam = QDir(m_configurazione.cartellaScratch()).filePath(QStringLiteral("VAM.CDS"));
        if (EsisteFileSicuro(cVam)) {
            {
                // This block ends the life of the dataset before the file is removed. The section
                // model has been built by then and goes into the list while the table is still
                // loaded.
                ClientDataSet vam;
                vam.loadFromFile(cVam);
                if (vam.recordCount() > 0) {
                    vam.addIndex(QStringLiteral("Descrizione"), QStringLiteral("DESCRIZIONE"),
                        IndexOption::Primary | IndexOption::Unique);
                    vam.setIndexName(QStringLiteral("Descrizione"));
                    sezioni.push_back(
                        {TipoSezione::ValoriAgricoli, SezioneValoriAgricoli(vam, lReali, reale("VALOREVAMTOT"))});
                }
            }
            QFile::remove(cVam);
        }
    }

    const int nMetodologia = intero(ClientDataSetDATI, "METODOLOGIA");
    // Coefficients and market values go together: a property outside this group gets neither, and
    // GruppoMCAImmobile tests the same condition negated. Within the group the market values are
    // written only with the direct comparison method, an average above zero and at least one row.
    if (GruppoCoefficienti(nMetodologia, intero(im, "CA_TIPODEPREZZAMENTO"))) {
        SezioneScheda coefficienti = SezioneCoefficienti(ClientDataSetCOEFFICIENTI, reale("COEFFGLOBALE"));
        const bool lCoefficienti = !coefficienti.righe.empty();
        sezioni.push_back({TipoSezione::Coefficienti, std::move(coefficienti), lCoefficienti});
        SezioneScheda valori = SezioneValoriMercato(ClientDataSetVALORIMEDI, reale("VALOREMEDIOUNI"));
        const bool lValori
            = UsaMetodo(nMetodologia, MetodoConfrontoDiretto) && reale("VALOREMEDIOUNI") > 0 && !valori.righe.empty();
        sezioni.push_back({TipoSezione::ValoriMercato, std::move(valori), lValori});
    }
    // An amount above zero with no rows behind it still adds the entry, marked as not written.
    if (reale("IMPORTOADEGUAMENTI") > 0) {
        SezioneScheda adeguamenti = SezioneAdeguamenti(ClientDataSetADEGUAMENTI, reale("IMPORTOADEGUAMENTI"));
        const bool lRighe = !adeguamenti.righe.empty();
        sezioni.push_back({TipoSezione::Adeguamenti, std::move(adeguamenti), lRighe});
    }
    if (reale("IMPORTOMIGLIORAMENTI") > 0) {
        SezioneScheda miglioramenti = SezioneMiglioramenti(ClientDataSetMIGLIORAMENTI, reale("IMPORTOMIGLIORAMENTI"));
        const bool lRighe = !miglioramenti.righe.empty();
        sezioni.push_back({TipoSezione::Miglioramenti, std::move(miglioramenti), lRighe});
    }
    return sezioni;
}

void TStampaSchedaValutazioneForm::CreaTabellaStampaMCA()
{
    // Fills the print table for the comparison grid, and does nothing when the methodology does
    // not include MCA. The file of characteristic levels is optional and read once per form. The
    // leading :: in the last call picks the free function; without it the name would find this
    // method, which takes no arguments.
    if (!UsaMetodo(MetodologiaDocumento(), MetodoMCA))
        return;
    if (!ClientDataSetVALORICARATTERISTICHE.isActive()) {
        const QString cLivelli = QDir(cArchivioPath).filePath(QString::fromLatin1(FileValoriCaratteristiche));
        if (EsisteFileSicuro(cLivelli))
            ClientDataSetVALORICARATTERISTICHE.loadFromFile(cLivelli);
    }
    ::CreaTabellaStampaMCA(ClientDataSetSTAMPAMCA, ClientDataSetMCA,
        RigheGrigliaMCA(ClientDataSetIMMOBILI, &ClientDataSetVALORICARATTERISTICHE));
}

int TStampaSchedaValutazioneForm::MetodologiaDocumento() const
{
    // Reads this form's own DATI table, so it needs ApriTabelle first; a missing or null field
    // gives 0.
    const Field *f = ClientDataSetDATI.findField(QStringLiteral("METODOLOGIA"));
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

bool TStampaSchedaValutazioneForm::GruppoMCAImmobile() const
{
    const Field *f = ClientDataSetIMMOBILI.findField(QStringLiteral("CA_TIPODEPREZZAMENTO"));
    const int nTipo = f && !f->isNull() ? int(f->asInteger()) : 0;
    // The coefficient group takes precedence: a property that falls into it shows no comparison
    // grid, even when the methodology includes MCA.
    return !GruppoCoefficienti(MetodologiaDocumento(), nTipo) && UsaMetodo(MetodologiaDocumento(), MetodoMCA);
}

TabelleComposizione TStampaSchedaValutazioneForm::TabelleFirma()
{
    // m_nessuna fills the places of the two tables that these sheets do not use.
    return {ClientDataSetDATI, m_nessuna, ClientDataSetIMMOBILI, m_nessuna, ClientDataSetPROFESSIONISTA,
        ClientDataSetIMPOSTAZIONISTAMPA, cArchivioPath, {}};
}

SezioneValoreStimato TStampaSchedaValutazioneForm::ValoreStimatoImmobile()
{
    const qint64 nId = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    // Must run after SezioniImmobile for the same property, because the parcel totals passed below
    // are set there; otherwise they would belong to the property before. The three outputs respect
    // this by asking for the value after PercorriSezioni.
    const double nMinimo = PrezzoCorrettoMinimo(&ClientDataSetMCA, nId);
    const double nMassimo = PrezzoCorrettoMassimo(&ClientDataSetMCA, nId);
    return CreaSezioneValoreStimato({ClientDataSetIMMOBILI, ClientDataSetIMPOSTAZIONISTAMPA, MetodologiaDocumento(),
        nMinimo, nMassimo, m_nTotaleParticelleStampa, m_nTotaleParticelleComposizione});
}

namespace {

bool seguonoValori(TStampaSchedaValutazioneForm::TipoSezione t)
{
    using T = TStampaSchedaValutazioneForm::TipoSezione;
    return t == T::Adeguamenti || t == T::Miglioramenti;
}

} // namespace

void TStampaSchedaValutazioneForm::PercorriSezioni(const std::function<void(const SezioneInCorso &)> &sezione,
    const std::function<void(const GruppoMCA *mca, int nMetodologia)> &centrali)
{
    // The central parts (comparison grid, rate, costs) belong after the group sections and before
    // adjustments and improvements, which may be absent. They are therefore sent out at the first
    // such section, or at the end if none came. Surfaces, coefficients and improvements give:
    // surfaces, coefficients, central parts, improvements. The flag lCentrali keeps the second
    // call from repeating them.
    const int nMetodologia = MetodologiaDocumento();
    bool lCentrali = false;
    const auto dopoGruppi = [&] {
        if (lCentrali)
            return;
        lCentrali = true;
        if (!GruppoMCAImmobile()) {
            centrali(nullptr, nMetodologia);
            return;
        }
        // The print table has to be filled first, since the grid model below is made from it.
        CreaTabellaStampaMCA();
        const GruppoMCA mca = CreaGruppoMCA(ClientDataSetMCA, ClientDataSetSTAMPAMCA);
        // The pointer refers to a local model, so a callback must use it at once and not keep it.
        // A null pointer means that the property has no grid; rate and costs are still to be
        // handled.
        centrali(&mca, nMetodologia);
    };
    for (const SezioneInCorso &s : SezioniImmobile()) {
        if (seguonoValori(s.tipo))
            dopoGruppi();
        sezione(s);
    }
    dopoGruppi();
}

void TStampaSchedaValutazioneForm::StampaSezioni(Report &report)
{
    PercorriSezioni(
        [&](const SezioneInCorso &s) {
            if (s.lScritta) {
                StampaSezione(report, s.modello, nAreaStampa);
            } else if (seguonoValori(s.tipo)) {
                // A total without rows still takes its line.
                report.newLine();
                if (report.linesLeft() < s.modello.nRigheMinime)
                    report.newPage();
            }
        },
        [&](const GruppoMCA *mca, int nMetodologia) {
            if (mca)
                StampaGruppoMCA(report, *mca, nAreaStampa);
            StampaSezioneSaggio(report, CreaSezioneSaggio(ClientDataSetIMMOBILI, nMetodologia), nAreaStampa);
            StampaSezioneCosti(
                report, CreaSezioneCosti(ClientDataSetIMMOBILI, nMetodologia, cArchivioPath), nAreaStampa);
        });
    FirmaScheda firma;
    // Two separate switches: lStampa, from the print settings, decides whether the signature texts
    // are prepared, and lFirma is the STAMPAFIRMA setting, off when missing or null. The image
    // field stays unset if the professional's table was not opened.
    firma.lStampa = lStampaFirmaValutazione;
    const Field *lFirma = ClientDataSetIMPOSTAZIONISTAMPA.findField(QStringLiteral("STAMPAFIRMA"));
    firma.lFirma = lFirma && !lFirma->isNull() && lFirma->asBoolean();
    if (ClientDataSetPROFESSIONISTA.isActive()) {
        ClientDataSetPROFESSIONISTA.first();
        firma.immagine = ClientDataSetPROFESSIONISTA.findField(QStringLiteral("FIRMA"));
    }
    if (firma.lStampa) {
        const TabelleComposizione t = TabelleFirma();
        // Place and date are prepared for a PDF of its own; inside a caller's report they are left
        // out, while the professional's name is kept.
        if (!oReportChiamante)
            firma.cLuogoData = TestoLuogoEData(t);
        firma.cProfessionista = TestoProfessionista(t, false, false, true);
    }
    report.setFontSize(10);
    StampaSezioneValoreStimato(report, ValoreStimatoImmobile(), firma, nAreaStampa);
}

void TStampaSchedaValutazioneForm::EsportaSezioni(Workbook &workbook, int nFoglio, int &nRiga)
{
    // The cells of this property's sheet that the value formulas refer to; empty when not written.
    RiferimentiValoreStimato rif;
    PercorriSezioni(
        [&](const SezioneInCorso &s) {
            if (!s.lScritta)
                return;
            int nPrima = 0;
            int nUltima = 0;
            // Each written section returns the reference of its total, which is stored with the
            // operator that joins it to the value formula. A total in F20 becomes *F20 for the
            // coefficients, -F20 for adjustments and +F20 for improvements. A section that was not
            // written leaves its entry empty.
            const QString cTotale = EsportaSezione(workbook, nFoglio, nRiga, s.modello, cFontName, &nPrima, &nUltima);
            switch (s.tipo) {
            case TipoSezione::Superfici:
                rif.cTotaleSuperfici = cTotale;
                // A negative column number means that there is no surface column to add up. The
                // row numbers returned by EsportaSezione are one higher than RiferimentoCella
                // wants: rows 5 and 9 are passed on as 4 and 8.
                if (m_nColonnaSuperficiXls >= 0)
                    rif.cSommaSuperficiParticelle = QStringLiteral("SOMMA(")
                        + RiferimentoCella(m_nColonnaSuperficiXls, nPrima - 1) + u':'
                        + RiferimentoCella(m_nColonnaSuperficiXls, nUltima - 1) + u')';
                break;
            case TipoSezione::Coefficienti:
                rif.cFattoreCoefficienti = u'*' + cTotale;
                break;
            case TipoSezione::ValoriMercato:
                rif.cValoreMedio = cTotale;
                break;
            case TipoSezione::Adeguamenti:
                rif.cAdeguamenti = u'-' + cTotale;
                break;
            case TipoSezione::Miglioramenti:
                rif.cMiglioramenti = u'+' + cTotale;
                break;
            // The table of agricultural values is shown on the sheet, but its total takes no part
            // in the value formula.
            case TipoSezione::ValoriAgricoli:
                break;
            }
        },
        [&](const GruppoMCA *mca, int nMetodologia) {
            if (mca)
                EsportaGruppoMCA(workbook, nFoglio, nRiga, *mca, cFontName);
            rif.cSaggio = EsportaSezioneSaggio(
                workbook, nFoglio, nRiga, CreaSezioneSaggio(ClientDataSetIMMOBILI, nMetodologia), cFontName);
            rif.costi = EsportaSezioneCosti(workbook, nFoglio, nRiga,
                CreaSezioneCosti(ClientDataSetIMMOBILI, nMetodologia, cArchivioPath), ClientDataSetIMMOBILI, cFontName);
        });
    EsportaSezioneValoreStimato(
        workbook, nFoglio, nRiga, ValoreStimatoImmobile(), ClientDataSetIMMOBILI, rif, cFontName);
}

void TStampaSchedaValutazioneForm::ComponiSezioni(TextControl &control, int &P)
{
    PercorriSezioni(
        [&](const SezioneInCorso &s) {
            // Selecting a position past the end puts the caret at the end of the text, and reading
            // it back gives the real length. P is refreshed this way before each section, because
            // the inserted tables have moved the end.
            control.setSelStart(INT_MAX);
            P = control.SelStart();
            if (s.tipo == TipoSezione::Superfici)
                InserisciRigheVuote(control, P, 2, 10);
            if (s.lScritta)
                ComponiSezione(control, P, s.modello, ++m_nTabella);
            // The step is counted whether or not the section had anything to write, in line with
            // the nine steps per property of PassiComposizioneScheda.
            if (s.tipo == TipoSezione::Superfici || s.tipo == TipoSezione::Coefficienti
                || s.tipo == TipoSezione::ValoriMercato)
                passo();
        },
        [&](const GruppoMCA *mca, int nMetodologia) {
            if (mca)
                ComponiGruppoMCA(control, P, *mca, m_nTabella);
            ComponiSezioneSaggio(control, P, CreaSezioneSaggio(ClientDataSetIMMOBILI, nMetodologia), m_nTabella);
            ComponiSezioneCosti(
                control, P, CreaSezioneCosti(ClientDataSetIMMOBILI, nMetodologia, cArchivioPath), m_nTabella);
        });
    control.setSelStart(INT_MAX);
    P = control.SelStart();
    passo();
    ComponiSezioneValoreStimato(control, P, ValoreStimatoImmobile(), m_nTabella, lNonSaltoPaginaTraSchede);
    passo();
}

RiepilogoTotali TStampaSchedaValutazioneForm::riepilogo(const QStringList &aImmobili)
{
    // Needs ApriTabelle(true) first. Lot descriptions are fetched through the callback, so they
    // come from the same cache that the sheets use.
    return CreaRiepilogoTotali(ClientDataSetIMMOBILI, ClientDataSetDATI, ClientDataSetIMPOSTAZIONISTAMPA, aImmobili,
        nIDLotto > 0, [this](qint64 nIdLotto) { return DescrizioneLottoScheda(nIdLotto); });
}

void TStampaSchedaValutazioneForm::StampaRiepilogoTotali(Report &report, const QStringList &aImmobili)
{
    const RiepilogoTotali riepilogo = this->riepilogo(aImmobili);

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
    // The value columns are 22 mm each and the label column takes the rest: with a print width of
    // 180 and three columns it gets 114 mm.
    const auto impostaTabs = [&](int nOmbra) {
        report.clearTabs();
        report.addTab(tab(L, nAreaStampa - 22.0 * n, TabJustify::Left, 5, BorderBox, nOmbra));
        for (int c = 0; c < n; ++c)
            report.addTab(tab(ReportTab::next, 22, TabJustify::Right, 5, BorderBox, nOmbra));
    };
    // Left and right limits of a column, counting the label column as 0; they must agree with the
    // tabs above. With a width of 180 and n = 3, column 1 runs from L+114 to L+136 and column 3
    // from L+158 to L+180.
    const auto bordi = [&](int c) {
        const double x1 = L + (c == 0 ? 0 : nAreaStampa - 22.0 * (n - c + 1));
        const double x2 = c == 0 ? L + nAreaStampa - 22.0 * n : x1 + 22;
        return std::pair {x1, x2};
    };

    impostaTabs(10);
    // The empty frame is drawn first, and the headings are then placed inside it by going up from
    // the returned baseline: 6.4 mm for the first line, 4.1 mm for the second. The baseline is set
    // back to y afterwards, so the data rows start below the frame.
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
        // The limit of five lines is higher than one row needs, which leaves space for the
        // two-line row of totals under the last property.
        if (report.linesLeft() < 5)
            report.newPage();
        report.printTab(riga.cEtichetta);
        // The values fill the tabs from left to right, so a row must carry one value for each
        // column, in column order.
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
    // A PDF of its own takes the centred title at the size 20 set by RvSystem1Print. Within a
    // report the title follows the chapter style: 13 point underlined, after a line check, when
    // the sheets run on; otherwise 16 point above a rule, shaded if lShadeCapitoli is set.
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
    // The branches above leave different sizes and tabs behind, so both are set again before the
    // label rows. Rows with an empty value are skipped, except the municipality, which is printed
    // in any case.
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
        // Starts 1 mm past the 30 mm label tab, on the line of the label; further lines keep the
        // same left limit.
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
        // Bold goes off only after textWidth has measured the label as it was printed. A label 70
        // mm wide starts the text at L+76, one of 80 mm at L+83.
        report.setBold(false);
        stampaMemo(report, h.cModalitaSuperficie, nInizio, 194);
    }
    report.newLine();
}

void EsportaStimaLiberaPdf(const QString &cXlsx, const QString &cPdf)
{
    // Takes its paths in the order in which StampaPagineStimaLibera passes them to the
    // esportaStimaLibera service.
    saveWorkbookPdf(Workbook::loadXlsx(cXlsx), cPdf);
}

QString TStampaSchedaValutazioneForm::FileStimaLiberaImmobile() const
{
    // Depends on the property record that is current: IDUNICO 12 gives STIMALIBERA12.xlsx in the
    // document folder.
    return QDir(cArchivioPath)
        .filePath(cFileStimaLibera + ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asString()
            + QStringLiteral(".xlsx"));
}

void TStampaSchedaValutazioneForm::StampaPagineStimaLibera(Report &report)
{
    if (!StimaLibera())
        return;
    const QString cXlsx = FileStimaLiberaImmobile();
    if (!EsisteFileSicuro(cXlsx) || !m_servizi.esportaStimaLibera)
        return;
    // The pages are not drawn here but put aside as a PDF named after the page they are to take.
    // If the sheet ends on page 4, the file is 5.PDF, and DopoStampa later hands the whole folder
    // to InserisciPagineNumerate. The folder is created on demand, so it exists only if some
    // property had a workbook to export.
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
    // The inserted pages must go in before the footers are stamped, so that they get a footer as
    // well and the numbering counts them. RvSystem1PrintFooter prints nothing for a free
    // valuation, which is why no footer appears twice. The finished file is overwritten in place.
    PdfDocument pdf = PdfDocument::load(cFile);
    if (EsisteCartellaSicura(CartellaStimaLibera()))
        InserisciPagineNumerate(pdf, CartellaStimaLibera());
    TimbraPiePagina(pdf, cFontName, cRagioneSociale, lNumPag);
    pdf.setOpenWithOutlines();
    pdf.save(cFile);
}

// ---------------------------------------------------------------- workbook

namespace {

const QColor argento(192, 192, 192);

// A sheet caption within the workbook's rules: at most 31 characters, none of []:*?/\.
QString nomeFoglio(QString cNome)
{
    static const QString vietati = QStringLiteral("[]:*?/\\");
    // A lot called "Lotto 1/2" becomes "Lotto 1-2". The cut to 31 characters comes before the
    // trim, so a space left at the cut is removed as well.
    for (QChar &c : cNome) {
        if (vietati.contains(c))
            c = u'-';
    }
    return cNome.left(31).trimmed();
}

// The name, or the name with " (2)", " (3)" ... when the workbook has a sheet of that name already.
QString nomeFoglioUnico(const Workbook &workbook, const QString &cNome)
{
    auto esiste = [&](const QString &nome) {
        for (int i = 0; i < workbook.sheetCount(); ++i) {
            // Spreadsheet programs treat names that differ only in case as the same sheet, hence
            // the comparison without case.
            if (workbook.sheetName(i).compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString nome = nomeFoglio(cNome);
    for (int k = 2; esiste(nome); ++k) {
        // The name is shortened to make room for the suffix: with " (2)", four characters long, at
        // most 27 of the original are kept and the result stays within 31.
        const QString suffisso = QStringLiteral(" (%1)").arg(k);
        nome = nomeFoglio(cNome).left(31 - suffisso.size()).trimmed() + suffisso;
    }
    return nome;
}

} // namespace

void TStampaSchedaValutazioneForm::EsportaStimaLibera(Workbook &workbook, int n)
{
    const QString cXlsx = FileStimaLiberaImmobile();
    if (!StimaLibera() || !EsisteFileSicuro(cXlsx))
        return;
    const Workbook libera = Workbook::loadXlsx(cXlsx);
    QHash<QString, QString> nomi;
    // The names are settled for every sheet before the first copy, because copySheet receives the
    // whole map of old to new names each time. The keys are in lower case, and the look-up below
    // must lower the name in the same way.
    for (int i = 0; i < libera.sheetCount(); ++i) {
        const QString cNome = libera.sheetCount() == 1 ? QStringLiteral("Stima libera immobile «%1»").arg(n)
                                                       : QStringLiteral("Imm. «%1» ").arg(n) + libera.sheetName(i);
        nomi.insert(libera.sheetName(i).toLower(), nomeFoglioUnico(workbook, cNome));
    }
    for (int i = 0; i < libera.sheetCount(); ++i) {
        const int nFoglio = workbook.copySheet(libera, i, nomi.value(libera.sheetName(i).toLower()), nomi);
        // Every column as wide as its longest text.
        std::map<int, qsizetype> larghezze;
        for (int r = 0; r < workbook.rowCount(nFoglio); ++r) {
            for (int c = 0; c < workbook.columnCount(nFoglio); ++c) {
                if (!workbook.findCell(nFoglio, r, c))
                    continue;
                bool lUnita = false;
                // A merged cell spreads its text over several columns, so it must not widen the
                // first of them. A column with nothing but merged or absent cells never enters the
                // map and keeps the width it has.
                for (const CellRange &u : workbook.mergedRanges(nFoglio))
                    lUnita = lUnita || (r >= u.firstRow && r <= u.lastRow && c >= u.firstColumn && c <= u.lastColumn);
                if (!lUnita)
                    larghezze[c] = std::max(larghezze[c], workbook.displayText(nFoglio, r, c).size());
            }
        }
        // Ten characters give 82, three would give 33 and are raised to 40, and a hundred would
        // give 712 and are held at 600.
        for (const auto &[c, caratteri] : larghezze)
            workbook.setColumnWidth(nFoglio, c, std::clamp(double(caratteri) * 7 + 12, 40.0, 600.0));
    }
}

void TStampaSchedaValutazioneForm::EsportaRiepilogoTotali(Workbook &workbook, const QStringList &aImmobili)
{
    const RiepilogoTotali r = riepilogo(aImmobili);
    // Takes over the first sheet of the workbook, so it has to run before the properties add
    // theirs; EsportaSchede then does not give that sheet to the first property.
    workbook.setSheetName(0, QStringLiteral("RIEPILOGO TOTALI"));
    workbook.setColumnWidth(0, 0, 200);
    for (size_t c = 0; c < r.colonne.size(); ++c)
        workbook.setColumnWidth(0, int(c) + 1, 100);
    // Each style below starts as a copy of an earlier one, so font and borders set here reach
    // labels, amounts and totals alike. What differs is overridden after each copy.
    AttributiCellaScheda testata;
    testata.lAcapo = true;
    testata.nBordoDestro = testata.nBordoSinistro = testata.nBordoInferiore = testata.nBordoSuperiore = 6;
    testata.sfondo = argento;
    testata.lGrassetto = true;
    testata.nAllineamento = 2;
    testata.cFontName = cFontName;
    ScriviCellaScheda(workbook, 0, QString(), 0, 0, testata);
    for (size_t c = 0; c < r.colonne.size(); ++c)
        ScriviCellaScheda(workbook, 0, r.colonne[c].cIntestazione, 0, int(c) + 1, testata);
    AttributiCellaScheda etichetta = testata;
    etichetta.lAcapo = false;
    etichetta.sfondo = Qt::white;
    etichetta.lGrassetto = false;
    etichetta.nAllineamento = 1;
    AttributiCellaScheda importo = etichetta;
    importo.nFormato = 7;
    importo.nAllineamento = 3;
    int nRiga = 1;
    // The cell is first written empty to apply its style and then given the number itself, so it
    // stays numeric and can be used in calculations.
    const auto numero = [&](double v, int riga, int colonna, const AttributiCellaScheda &a) {
        ScriviCellaScheda(workbook, 0, QString(), riga, colonna, a);
        workbook.cell(0, riga, colonna).value = v;
    };
    for (const RigaRiepilogo &riga : r.righe) {
        ScriviCellaScheda(workbook, 0, riga.cEtichetta, nRiga, 0, etichetta);
        for (size_t c = 0; c < riga.valori.size(); ++c)
            numero(riga.valori[c], nRiga, int(c) + 1, importo);
        ++nRiga;
    }
    AttributiCellaScheda totale = importo;
    totale.sfondo = argento;
    totale.lGrassetto = true;
    AttributiCellaScheda titoloTotale = totale;
    titoloTotale.nFormato = 0;
    // The row counter has already moved past the last property. The totals are written as plain
    // numbers, not as formulas, so editing a row in the workbook does not change them.
    ScriviCellaScheda(workbook, 0, QStringLiteral("Totali"), nRiga, 0, titoloTotale);
    for (size_t c = 0; c < r.totali.size(); ++c)
        numero(r.totali[c], nRiga, int(c) + 1, totale);
}

void TStampaSchedaValutazioneForm::EsportaIntestazione(
    Workbook &workbook, int nFoglio, int &nRiga, const IntestazioneScheda &h)
{
    AttributiCellaScheda titolo;
    titolo.nUnione = 5;
    titolo.sfondo = argento;
    titolo.lGrassetto = true;
    titolo.nAllineamento = 2;
    titolo.cFontName = cFontName;
    ScriviCellaScheda(workbook, nFoglio, TitoloScheda(m_lTuttiImmobili, h.n), 0, 0, titolo);
    // Row 0 holds the title and row 1 stays blank. The counter always ends on the next free row:
    // with lot, municipality and address in rows 2 to 4 it becomes 5. A text on the surface method
    // then skips row 5, goes into row 6 and leaves the counter at 7.
    nRiga = 2;
    AttributiCellaScheda etichetta;
    etichetta.sfondo = argento;
    etichetta.lGrassetto = true;
    etichetta.nBordoDestro = etichetta.nBordoSinistro = etichetta.nBordoInferiore = etichetta.nBordoSuperiore = 6;
    etichetta.cFontName = cFontName;
    AttributiCellaScheda valore;
    valore.nUnione = 4;
    valore.nBordoUnione = 6;
    valore.cFontName = cFontName;
    const auto riga = [&](const QString &cEtichetta, const QString &cValore) {
        ScriviCellaScheda(workbook, nFoglio, cEtichetta, nRiga, 0, etichetta);
        // Values are shown as written, numbers too.
        ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, 1, valore);
        workbook.cell(nFoglio, nRiga, 1).value = cValore.isEmpty() ? QVariant() : QVariant(cValore);
        ++nRiga;
    };
    if (!h.cLotto.isEmpty())
        riga(QStringLiteral("Lotto:"), h.cLotto);
    riga(QStringLiteral("Comune:"), h.cComune);
    if (!h.cFrazione.isEmpty())
        riga(QStringLiteral("Frazione:"), h.cFrazione);
    if (!h.cIndirizzo.isEmpty())
        riga(QStringLiteral("Indirizzo:"), h.cIndirizzo);
    if (!h.cDatiCatastali.isEmpty())
        riga(QStringLiteral("Dati catastali:"), h.cDatiCatastali);
    if (!h.cModalitaSuperficie.isEmpty()) {
        ++nRiga;
        riga(QStringLiteral("Modalità calcolo della superficie:"), h.cModalitaSuperficie);
    }
}

QString TStampaSchedaValutazioneForm::EsportaSchede()
{
    const HourglassGuard clessidra;
    impostazioni = LeggiImpostazioniStampa(cArchivioPath);
    cFontName = impostazioni.cFontName;
    lStampaFormuleSup = impostazioni.lStampaFormuleSup;
    m_lTuttiImmobili = nIDImmobile == 0 || nIDImmobile == -1;
    const QStringList aImmobili = ElencoImmobiliSchede(cArchivioPath, nIDLotto);
    Workbook workbook;
    // A provisional sheet: the summary renames it or, without one, the first property does. The
    // later sheets are added after it.
    workbook.addSheet(QStringLiteral("Foglio1"));
    const bool lRiepilogo = nIDImmobile == -1;
    if (lRiepilogo) {
        ApriTabelle(true);
        EsportaRiepilogoTotali(workbook, aImmobili);
    }
    PercorriImmobili(aImmobili, [&](const SchedaInCorso &scheda) {
        QString cNome = m_lTuttiImmobili ? QStringLiteral("Immobile «%1»").arg(scheda.n) : QStringLiteral("Immobile");
        // The lot is shortened rather than the property, so the number stays readable. "Immobile
        // «2»" has 12 characters, which leaves 18 for the lot and one for the space, 31 in all.
        if (!scheda.cLotto.isEmpty())
            cNome = nomeFoglio(scheda.cLotto.left(31 - cNome.size() - 1) + u' ' + cNome);
        int nFoglio = 0;
        if (scheda.lPrima && !lRiepilogo)
            workbook.setSheetName(0, cNome);
        else
            nFoglio = workbook.addSheet(cNome);
        for (int c = 0; c < 8; ++c)
            ScriviCellaScheda(workbook, nFoglio, QString(), 0, c, AttributiCellaScheda {});
        const bool lConfronto = MetodologiaSelezionata(ClientDataSetDATI).lConfrontoDiretto;
        workbook.setColumnWidth(nFoglio, 0, 200);
        // With direct comparison the second column is made much wider than for the other methods.
        workbook.setColumnWidth(nFoglio, 1, lConfronto ? 400 : 150);
        for (int c = 2; c < 8; ++c)
            workbook.setColumnWidth(nFoglio, c, 100);
        int nRiga = 0;
        EsportaIntestazione(workbook, nFoglio, nRiga, scheda.intestazione);
        EsportaSezioni(workbook, nFoglio, nRiga);
        // Written straight after the property's own sheet, so the free valuation follows the
        // property it belongs to in the workbook.
        EsportaStimaLibera(workbook, scheda.n);
    });
    const QString cFile
        = NomeFileUscita(QDir(m_configurazione.cTempPath).filePath(QStringLiteral("Scheda di valutazione")),
            QStringLiteral("XLSX"), true, false);
    workbook.saveXlsx(cFile);
    EliminaCartella(CartellaStimaLibera(), m_configurazione);
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}

// ---------------------------------------------------------------- composition

int PassiComposizioneScheda(int nIDImmobile, int nImmobili)
{
    if (nIDImmobile > 0)
        return 9;
    // Nine steps for a full sheet: one when the property opens, two in its heading, one after it,
    // three for surfaces, coefficients and market values, two around the estimated value. Four
    // properties give 35; the summary adds a step for each of them and three for its title,
    // heading row and totals, 42 in all. A change to the passo calls has to be matched here.
    const int m = 9 * nImmobili - 1;
    return nIDImmobile == -1 ? m + nImmobili + 3 : m;
}

void TStampaSchedaValutazioneForm::passo()
{
    // When composing for the report no progress bar is opened by this module, so the steps are not
    // shown.
    if (!lPerizia && ProgressBarForm)
        ProgressBarForm->AggiornacxLabelSTEP(m_nPasso, m_nPassi);
}

void TStampaSchedaValutazioneForm::ComponiRiepilogoTotali(TextControl &c, int &P, const QStringList &aImmobili)
{
    const RiepilogoTotali r = riepilogo(aImmobili);
    c.setSelStart(P);
    c.setFontName(cFontName);
    c.setFontBold(true);
    c.setAlignment(2);
    c.setFontSize(20);
    P = InserisciTesto(c, QStringLiteral("RIEPILOGO TOTALI"), P);
    InserisciRigheVuote(c, P, 3, 9);
    passo();
    c.setFontBold(false);
    c.setAlignment(1);
    c.setFontSize(9);
    const int n = int(r.colonne.size());
    // Two rows more than the properties listed: the headings and the totals.
    const int nRighe = int(r.righe.size()) + 2;
    c.setSelStart(P);
    c.TableInsert(nRighe, n + 1, 1);
    // The label column takes what the value columns leave of 10200: with three of them 6450, plus
    // 3 times 1250. The tables of the property heading add up to the same 10200, which keeps their
    // edges aligned.
    ImpostaAttributiCella(c, 1, 1, 10200 - 1250 * n, -1, 0);
    for (int k = 2; k <= n + 1; ++k)
        ImpostaAttributiCella(c, 1, k, 1250, -1, 0);
    const auto cella
        = [&](int riga, int colonna, int allineamento, const QString &testo, bool lGrassetto, bool lArgento) {
              if (lArgento)
                  c.setTableCellBackground(1, riga, colonna, argento);
              // The caret goes into the cell before the weight is set, since font changes apply
              // where the caret stands. The alignment codes differ from those used for print and
              // workbook: amounts take 1 here and 3 there, so they cannot be copied across.
              c.setSelStart(c.TableCellStart(1, riga, colonna) - 1);
              c.setFontBold(lGrassetto);
              ScriviCellaTabella(c, 1, riga, colonna, allineamento, 15, 1, testo);
          };
    cella(1, 1, 2, QString(), true, true);
    for (int k = 0; k < n; ++k)
        cella(1, k + 2, 2, r.colonne[size_t(k)].cIntestazione, true, true);
    passo();
    for (size_t i = 0; i < r.righe.size(); ++i) {
        // Table rows count from 1 and the headings take the first, so property i, counted from 0,
        // goes into row i + 2. Four properties fill rows 2 to 5 and the totals row 6.
        cella(int(i) + 2, 1, 0, r.righe[i].cEtichetta, false, false);
        for (int k = 0; k < n; ++k)
            cella(int(i) + 2, k + 2, 1, TestoImportoScheda(r.righe[i].valori[size_t(k)]), false, false);
        passo();
    }
    cella(nRighe, 1, 1, QStringLiteral("Totali"), true, true);
    for (int k = 0; k < n; ++k)
        cella(nRighe, k + 2, 1, TestoImportoScheda(r.totali[size_t(k)]), true, true);
    passo();
    c.setFontBold(false);
    // P still points to where the table was inserted and must be moved beyond it before more text
    // is added. The closing page break stands in for the one that ComponiScheda leaves out before
    // the first sheet.
    c.moveAfterTable(1);
    P = c.SelStart();
    InserisciRigheVuote(c, P, 1, 10);
    InserisciSaltoPagina(c, P);
}

void TStampaSchedaValutazioneForm::ComponiIntestazione(TextControl &c, int &P, const IntestazioneScheda &h)
{
    c.setSelStart(P);
    c.setFontName(cFontName);
    if (!lPerizia) {
        c.setFontBold(true);
        c.setAlignment(2);
        c.setFontSize(20);
        P = InserisciTesto(c, TitoloScheda(m_lTuttiImmobili, h.n), P);
        P = InserisciTesto(c, QStringLiteral("\r\n"), P);
        c.setFontBold(false);
    } else if (lNonSaltoPaginaTraSchede) {
        c.setFontBold(true);
        c.setFontUnderline(true);
        c.setFontSize(12);
        P = InserisciTesto(c, TitoloSchedaPeriziaSenzaSalto(cTitoloComando, h.n), P);
        P = InserisciTesto(c, QStringLiteral("\r\n"), P);
        c.setFontBold(false);
        c.setFontUnderline(false);
    } else {
        // Tables are addressed by number, so each new one takes the next value of the shared
        // counter before it is created, and the local copy serves for later calls on that table.
        const int t = ++m_nTabella;
        InserisciTitoloArgento(c, t, TitoloSchedaPerizia(cTitoloComando, h.n));
        c.setFontBold(false);
        c.moveAfterTable(t);
        P = c.SelStart();
    }
    InserisciRigheVuote(c, P, 3, 10);
    passo();
    c.setSelStart(P);
    c.setAlignment(3);
    c.setFontSize(11);
    // The rows are collected first because the table is created with its final number of rows.
    // Unlike the printed sheet, this one keeps the row for the hamlet even when it is empty and
    // uses the complete address.
    QList<std::pair<QString, QString>> righe;
    if (!h.cLotto.isEmpty())
        righe.append({QStringLiteral("Lotto: "), h.cLotto});
    righe.append({QStringLiteral("Comune: "), h.cComune});
    righe.append({QStringLiteral("Frazione: "), h.cFrazione});
    if (!h.cIndirizzoCompleto.isEmpty())
        righe.append({QStringLiteral("Indirizzo: "), h.cIndirizzoCompleto});
    if (!h.cDatiCatastali.isEmpty())
        righe.append({QStringLiteral("Dati catastali: "), h.cDatiCatastali});
    const int t = ++m_nTabella;
    c.TableInsert(int(righe.size()), 2, t);
    ImpostaAttributiCella(c, t, 1, 2000, -1, 0);
    ImpostaAttributiCella(c, t, 2, 8200, -1, 0);
    const auto cella = [&](int riga, int colonna, const QString &testo, bool lGrassetto) {
        c.setSelStart(c.TableCellStart(t, riga, colonna) - 1);
        c.setFontSize(11);
        c.setFontBold(lGrassetto);
        ScriviCellaTabella(c, t, riga, colonna, 3, -1, 0, testo);
    };
    for (int i = 0; i < righe.size(); ++i) {
        cella(i + 1, 1, righe[i].first, true);
        cella(i + 1, 2, righe[i].second, false);
    }
    c.setFontBold(false);
    // The caret is still in the last cell; going to the end of the text brings it out of the table
    // before anything else is inserted.
    c.setSelStart(INT_MAX);
    P = c.SelStart();
    // This text gets a table of its own with nearly equal columns, since its label is too long for
    // the narrow first column above.
    if (!h.cModalitaSuperficie.isEmpty()) {
        InserisciRigheVuote(c, P, 2, 10);
        const int s = ++m_nTabella;
        c.setSelStart(P);
        c.TableInsert(1, 2, s);
        ImpostaAttributiCella(c, s, 1, 5000, -1, 0);
        ImpostaAttributiCella(c, s, 2, 5200, -1, 0);
        const auto cellaS = [&](int colonna, const QString &testo, bool lGrassetto) {
            c.setSelStart(c.TableCellStart(s, 1, colonna) - 1);
            c.setFontSize(11);
            c.setFontBold(lGrassetto);
            ScriviCellaTabella(c, s, 1, colonna, 3, -1, 0, testo);
        };
        cellaS(1, QStringLiteral("Modalità seguita per il calcolo della superficie:"), true);
        cellaS(2, h.cModalitaSuperficie, false);
        c.setFontBold(false);
    }
    passo();
    c.setSelStart(INT_MAX);
    P = c.SelStart();
    InserisciRigheVuote(c, P, 2, 10);
}

QString TStampaSchedaValutazioneForm::ComponiScheda()
{
    const HourglassGuard clessidra;
    impostazioni = LeggiImpostazioniStampa(cArchivioPath);
    cFontName = impostazioni.cFontName;
    lStampaFormuleSup = impostazioni.lStampaFormuleSup;
    m_lTuttiImmobili = nIDImmobile == 0 || nIDImmobile == -1;
    TextControl control;
    PreparaDocumentoTX(control, control, control, true);
    control.PageMarginL = 850;
    control.PageMarginR = 850;
    const QStringList aImmobili = ElencoImmobiliSchede(cArchivioPath, nIDLotto);
    int P = 0;
    // Both counters must be set before the first passo call, which may already come from the
    // summary.
    m_nPasso = 1;
    m_nPassi = PassiComposizioneScheda(nIDImmobile, int(aImmobili.size()));
    if (nIDImmobile == -1) {
        ApriTabelle(true);
        ComponiRiepilogoTotali(control, P, aImmobili);
    }
    PercorriImmobili(aImmobili, [&](const SchedaInCorso &scheda) {
        passo();
        if (!scheda.lPrima && !lNonSaltoPaginaTraSchede)
            InserisciSaltoPagina(control, P);
        ComponiIntestazione(control, P, scheda.intestazione);
        control.setSelStart(INT_MAX);
        P = control.SelStart();
        InserisciRigheVuote(control, P, lNonSaltoPaginaTraSchede ? 2 : 3, 10);
        passo();
        ComponiSezioni(control, P);
    });
    // The signature closes the whole text once, whereas the printed version prepares it for each
    // property. The property table stays closed if the list was empty and no summary was asked
    // for; then there is nothing to sign. Within the report, place and date are left empty.
    if (ClientDataSetIMMOBILI.isActive()) {
        const TabelleComposizione t = TabelleFirma();
        ComponiFirmaScheda(control, P, lPerizia ? QString() : TestoLuogoEData(t),
            TestoProfessionista(t, false, false, true), m_nTabella);
    }

    return SalvaComposizioneScheda(control, m_configurazione, QStringLiteral("Scheda valutazione"), lPerizia);
}

QString EseguiStampaSchedaValutazione(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nTipo,
    int nIDImmobile, Report *oReportPrinter, const QString &cTitoloComando, bool lShadeCapitoli, bool lPerizia,
    int nIDLotto, bool lNonSaltoPaginaTraSchede, ServiziSchedaValutazione servizi)
{
    TStampaSchedaValutazioneForm form(praticaForm, configurazione, std::move(servizi));
    form.nIDImmobile = nIDImmobile;
    form.oReportChiamante = oReportPrinter;
    form.cTitoloComando = cTitoloComando;
    form.lShadeCapitoli = lShadeCapitoli;
    form.lPerizia = lPerizia;
    form.nIDLotto = nIDLotto;
    form.lNonSaltoPaginaTraSchede = lNonSaltoPaginaTraSchede;
    // 1 prints, 2 exports the workbook, and any other value composes the text. The choice is made
    // after the fields are filled, because the three paths read the request from them.
    if (nTipo == 1)
        return form.StampaScheda();
    if (nTipo == 2)
        return form.EsportaSchede();
    const bool lProgresso = !lPerizia;
    if (lProgresso) {
        ApriProgressBar();
        if (ProgressBarForm)
            ProgressBarForm->cxLabelWORK->setText(QStringLiteral("Composizione scheda di valutazione"));
    }
    // Closes the bar when the composition ends, also through an exception, and only if this call
    // opened it; a bar belonging to the report's own run is left alone.
    const ScopeGuard chiudi([lProgresso] {
        if (lProgresso)
            ChiudiProgressBar();
    });
    return form.ComponiScheda();
}
