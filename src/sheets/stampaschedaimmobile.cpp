/*
 * Produces the property sheet in two forms, a printed report and a composed word-processor
 * document, from the same walk and the same texts. PercorriImmobili chooses the properties,
 * positions the tables on each and hands a SchedaImmobile to a callback; RvSystem1Print and
 * ComponiScheda supply the callbacks. The wording and order of the sections come from
 * testiEdificio and testiImmobile, so a section added there reaches both forms. The callbacks read
 * the datasets where the walk left them, so their contents are valid for the current property
 * alone.
 */
#include "stampaschedaimmobile.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "common/tprogressbarform.h"
#include "composition/composizionewp.h"
#include "composition/frasi.h"
#include "composition/oscuradati.h"
#include "composition/paragrafischeda.h"
#include "composition/stampasezioni.h"
#include "composition/tabellecomposizione.h"
#include "modelloschede.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/scopeguard.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "store/documentopratica.h"
// After the store headers: its TestoCampo is a type there.
#include "composition/frasicomuni.h"
#include "store/stabili.h"

#include <QColor>
#include <QDir>
#include <QLabel>
#include <climits>

namespace {

// Works out to 1.27, the inner margin tab() hands to its columns.
constexpr double margine = 5 * 0.254;

// Border and shading are off unless given; ReportTab::next as position continues from the previous
// column.
ReportTab tab(double nPosizione, double nLarghezza, TabJustify a, int nBordi = NoBorder, int nOmbra = 0)
{
    return {nPosizione, nLarghezza, a, margine, nBordi, nOmbra};
}

// The plain text of a field's content.
QString testoCampo(const ClientDataSet &ds, const char *campo)
{
    return TestoDaRTF(TestoOVuoto(ds, campo));
}

// Pairs a section title, in UTF-8 because of the Italian text, with the column of the buildings
// table that holds its content.
struct Blocco {
    const char *titolo;
    const char *campo;
};

// Array order is output order, here and in the list below.
const Blocco bloccoComplesso[] = {{"Descrizione del complesso immobiliare", "COMPLESSODESCRIZIONE"},
    {"Stato di conservazione e manutenzione", "COMPLESSOSTATOCONSERVAZIONE"},
    {"Impianti tecnologici del complesso immobiliare", "COMPLESSOIMPIANTITECNOLOGICI"},
    {"Finiture del complesso immobiliare", "COMPLESSOFINITURE"},
    {"Parti comuni del complesso immobiliare", "COMPLESSOPARTICOMUNI"}};
const Blocco bloccoEdificio[] = {{"Descrizione dell'edificio", "DESCRIZIONE"},
    {"Zona di ubicazione dell'edificio", "ZONA"}, {"Stato di conservazione e manutenzione", "STATOCONSERVAZIONE"},
    {"Impianti tecnologici dell'edificio", "IMPIANTITECNOLOGICI"}, {"Finiture dell'edificio", "FINITURE"},
    {"Parti comuni dell'edificio", "PARTICOMUNI"}};

// The building's titled texts in order.
std::vector<std::pair<QString, QString>> testiEdificio(const ClientDataSet &stabile)
{
    std::vector<std::pair<QString, QString>> l;
    // The texts on the complex come first and just when the building is flagged as part of one: 11
    // sections then, 6 otherwise. Empty texts stay in the list, and each form decides what to do
    // with them.
    if (FlagOFalso(stabile, "COMPLESSOIMMOBILIARE")) {
        for (const Blocco &b : bloccoComplesso)
            l.push_back({QString::fromUtf8(b.titolo), testoCampo(stabile, b.campo)});
    }
    for (const Blocco &b : bloccoEdificio)
        l.push_back({QString::fromUtf8(b.titolo), testoCampo(stabile, b.campo)});
    return l;
}

// The property's titled texts in order, with whether each is left-aligned.
struct TestoScheda {
    QString cTitolo;
    QString cTesto;
    // Read by the printed report; the composed document gives all the sections the same alignment.
    bool lSinistra = false;
};

// The dataset must already stand on the property: its IDUNICO is the key with which the other
// texts are fetched from the archive. The ownership text is passed in because it depends on the
// privacy setting, which the form checks in TestoQuote.
std::vector<TestoScheda> testiImmobile(const ClientDataSet &im, const QString &cArchivio, const QString &cQuote)
{
    const qint64 id = im.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    // The ownership text is left-aligned unless QUOTEUNIVOCHE is set, that is when TestoQuote
    // takes it from the archive by property instead of from the property's own fields.
    std::vector<TestoScheda> l {{QStringLiteral("Quote di proprietà"), cQuote, !FlagOFalso(im, "QUOTEUNIVOCHE")},
        {QStringLiteral("Dati catastali"), TestoSchedaDatiCatastali(cArchivio, id), true},
        {QStringLiteral("Descrizione dell'immobile e confini"), testoCampo(im, "DESCRIZIONE")},
        {QStringLiteral("Stato di conservazione e manutenzione"), testoCampo(im, "STATOCONSERVAZIONE")},
        {QStringLiteral("Impianti tecnologici"), testoCampo(im, "IMPIANTITECNOLOGICI")},
        {QStringLiteral("Finiture"), testoCampo(im, "FINITURE")},
        {QStringLiteral("Norme Piano Urbanistico"), testoCampo(im, "NORMEPRGPUC")},
        {QStringLiteral("Atti di provenienza"), TestoSchedaAtti(cArchivio, id)}};
    // The position matters: the title at index k - 1 goes with the text asked for with number k,
    // so 1 is "Estratti di mappa" and 5 "Ispezioni ipotecarie". Reordering the titles alone would
    // put them over the wrong texts.
    const char *const ipocatastali[] = {"Estratti di mappa", "Visure catastali", "Planimetrie catastali",
        "Tipi di frazionamento", "Ispezioni ipotecarie"};
    for (int k = 1; k <= 5; ++k)
        l.push_back({QString::fromUtf8(ipocatastali[k - 1]), TestoSchedaIpocatastale(cArchivio, id, k)});
    l.push_back({QStringLiteral("Situazione urbanistica"), TestoSchedaUrbanistica(cArchivio, id, true)});
    l.push_back({QStringLiteral("Vincoli"), TestoSchedaVincoli(cArchivio, id)});
    l.push_back({QStringLiteral("Servitù"), TestoSchedaServitu(cArchivio, id)});
    l.push_back({QStringLiteral("Certificazioni"), TestoSchedaCertificazioni(cArchivio, id)});
    l.push_back({QStringLiteral("Sopralluoghi"), TestoSchedaSopralluoghi(cArchivio, id)});
    l.push_back({QStringLiteral("Altra documentazione"), TestoSchedaAltro(cArchivio, id)});
    return l;
}

} // namespace

// Counts from 1: PercorriImmobili increments its counter before asking for the letter.
QString LetteraEdificio(int k)
{
    return LetteraStabile(k);
}

TStampaSchedaImmobileForm::TStampaSchedaImmobileForm(
    DocumentoPratica &praticaForm, const Configurazione &configurazione)
    : CorniceStampa(configurazione, praticaForm.cArchivioPath)
    , fPraticaForm(praticaForm)
{
}

// Called for each property of the walk. The property is positioned every time, while each of the
// other tables is read once, as its own active state tells. A missing file leaves its dataset
// inactive, which is why PercorriImmobili checks STABILI before searching it.
bool TStampaSchedaImmobileForm::ApriTabelle()
{
    const QDir cartella(cArchivioPath);
    if (!PosizionaImmobileScheda(ClientDataSetIMMOBILI, cArchivioPath, nIDImmobile))
        return false;
    for (const auto &[ds, file] : {std::pair {&ClientDataSetDATI, "DATI.XML"}, {&ClientDataSetSTABILI, "STABILI.XML"},
             {&ClientDataSetPROFESSIONISTA, "PROFESSIONISTA.XML"},
             {&ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML"}}) {
        const QString cFile = cartella.filePath(QString::fromLatin1(file));
        if (!ds->isActive() && EsisteFileSicuro(cFile)) {
            ds->loadFromFile(cFile);
            ds->first();
        }
    }
    return true;
}

// Calls the callback once for each property that is requested and can be opened, in list order,
// with nIDImmobile and the tables set on it. A property that cannot be opened is passed over and
// takes no number.
void TStampaSchedaImmobileForm::PercorriImmobili(const std::function<void(const SchedaImmobile &)> &scheda)
{
    const int nRichiesto = nIDImmobile;
    // nIDImmobile serves as cursor during the walk; the guard gives the request back to the form
    // at the end, also when the callback throws.
    const ScopeGuard ripristina([this, nRichiesto] { nIDImmobile = nRichiesto; });
    // Kept in a member because the callbacks use it to decide whether titles carry a number or a
    // letter.
    m_lTutti = nRichiesto == 0 || nRichiesto == -1;
    NumeroNelLotto numero;
    // Buildings already met. It makes the building sheet appear once, ahead of the first property
    // that belongs to it.
    QSet<qint64> edifici;
    int nEdifici = 0;
    QString cLettera;
    bool lPrima = true;
    for (const QString &cId : ElencoImmobiliSchede(cArchivioPath, nIDLotto)) {
        const int nId = cId.toInt();
        if (!m_lTutti && nId != nRichiesto)
            continue;
        nIDImmobile = nId;
        if (!ApriTabelle())
            continue;
        SchedaImmobile s;
        s.n = numero.prossimo(ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger());
        // Marks the first property delivered, not the first in the list: if that one is passed
        // over, the next still starts without a page break.
        s.lPrima = lPrima;
        lPrima = false;
        const Field *stabile = ClientDataSetIMMOBILI.findField(QStringLiteral("IDSTABILE"));
        // A missing column or a null counts as no building, the same as 0.
        const qint64 nStabile = stabile && !stabile->isNull() ? stabile->asInteger() : 0;
        if (nStabile > 0 && !edifici.contains(nStabile)) {
            edifici.insert(nStabile);
            // The search also leaves STABILI on the building's record, from which the callback
            // then reads the building texts. lEdificio is set just when the record exists, so the
            // callbacks need no check of their own.
            if (ClientDataSetSTABILI.isActive() && ClientDataSetSTABILI.locate(QStringLiteral("IDUNICO"), {nStabile})) {
                s.lEdificio = true;
                cLettera = LetteraEdificio(++nEdifici);
            }
        }
        // Without a building the letter stays empty, and the callbacks then leave out the
        // "Edificio:" line.
        s.cLettera = nStabile > 0 ? cLettera : QString();
        scheda(s);
    }
}

// Three sources in order of precedence. With privacy active the fixed wording wins and no
// ownership data is read; then come the property's own QUOTE and QUOTETESTO fields when
// QUOTEUNIVOCHE is set; otherwise the text is fetched by the property's IDUNICO.
QString TStampaSchedaImmobileForm::TestoQuote()
{
    if (PrivacyStampaAttiva())
        return QStringLiteral("DATI OSCURATI");
    if (FlagOFalso(ClientDataSetIMMOBILI, "QUOTEUNIVOCHE"))
        return TestoQuoteAttuale(
            cArchivioPath, testoCampo(ClientDataSetIMMOBILI, "QUOTE"), testoCampo(ClientDataSetIMMOBILI, "QUOTETESTO"));
    return TestoSchedaQuote(cArchivioPath, ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger());
}

// The street decides: without it the result is empty even if a number or floor is filled in.
// Otherwise the filled parts follow in fixed order: "Via Roma", 10 and floor 2 give "Via Roma n.
// 10 piano 2".
QString TStampaSchedaImmobileForm::Indirizzo() const
{
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    QString c = TestoOVuoto(im, "INDIRIZZO");
    if (c.isEmpty())
        return c;
    for (const auto &[prefisso, campo] :
        {std::pair {" n. ", "NCIVICO"}, {" piano ", "PIANO"}, {" scala ", "SCALA"}, {" int. ", "INTERNO"}}) {
        const QString v = TestoOVuoto(im, campo);
        if (!v.isEmpty())
            c += QString::fromLatin1(prefisso) + v;
    }
    return c;
}

// Describes the lot of the property the table stands on, so it has to be called inside the walk.
// The unloaded dataset takes the place of the two tables this form does not hold.
QString TStampaSchedaImmobileForm::DescrizioneLottoImmobile()
{
    ClientDataSet nessuna;
    const TabelleComposizione t {ClientDataSetDATI, nessuna, ClientDataSetIMMOBILI, nessuna,
        ClientDataSetPROFESSIONISTA, ClientDataSetIMPOSTAZIONISTAMPA, cArchivioPath, {}};
    return DescrizioneLotto(t, ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger());
}

// With a caller's report the sheet becomes part of that print and there is no file, hence the
// empty path; otherwise a PDF is made and its path returned.
QString TStampaSchedaImmobileForm::StampaScheda()
{
    if (oReportChiamante) {
        StampaInReport(*oReportChiamante);
        return {};
    }
    const HourglassGuard clessidra;
    return StampaPDF({QStringLiteral("SCHEDA IMMOBILE"), QStringLiteral("Scheda immobile")});
}

// Saves in slot 3 the layout of the identification lines, 25 for the label and the rest of the
// print area for the value. RvSystem1Print restores it after each property title, which works with
// tabs of its own.
void TStampaSchedaImmobileForm::RvSystem1BeforePrint(Report &report)
{
    CorniceStampa::RvSystem1BeforePrint(report);
    report.setTabs(
        {tab(report.marginLeft(), 25, TabJustify::Left), tab(ReportTab::next, nAreaStampa - 25, TabJustify::Left)});
    report.saveTabs(3);
    report.clearTabs();
}

void TStampaSchedaImmobileForm::RvSystem1Print(Report &report)
{
    const double L = report.marginLeft();
    const bool lBordi = impostazioni.lSchedeAllBorders;
    // Inside a larger print the title is a 16 point band with a bottom line, shaded on request; in
    // a PDF of its own it is a 20 point heading. The two texts differ because just the first
    // carries the command's title.
    const auto intestazione = [&](const QString &cTitoloReport, const QString &cTitoloPdf) {
        if (oReportPrinter) {
            report.clearTabs();
            report.addTab(tab(L, nAreaStampa, TabJustify::Left, BorderBottom, lShadeCapitoli ? 20 : 0));
            report.setFontSize(16);
            report.setBold(true);
            report.printTab(cTitoloReport);
        } else {
            report.restoreTabs(1);
            report.setFontSize(20);
            report.setBold(true);
            report.printTab(cTitoloPdf);
        }
        report.newLine();
        report.setBold(false);
        report.newLine();
    };
    // Relies on the two columns of slot 3 being active: the first printTab fills the label and the
    // second the value.
    const auto riga = [&](const QString &cEtichetta, const QString &cValore) {
        report.setBold(true);
        report.printTab(cEtichetta);
        report.setBold(false);
        report.printTab(cValore);
        report.newLine();
    };
    PercorriImmobili([&](const SchedaImmobile &s) {
        // Set again for each property, since the sections of the previous one were printed at size
        // 10.
        report.setFontName(cFontName);
        report.setFontSize(11);
        if (!s.lPrima)
            report.newPage();
        if (s.lEdificio) {
            const bool lComplesso = FlagOFalso(ClientDataSetSTABILI, "COMPLESSOIMMOBILIARE");
            const QString cPdf = lComplesso ? QStringLiteral("SCHEDA COMPLESSO IMMOBILIARE ED EDIFICIO")
                                            : QStringLiteral("SCHEDA EDIFICIO");
            // The letter is always in the band title, but in the PDF title just when all the
            // properties are printed, where it tells the buildings apart.
            intestazione(cTitoloComando
                    + (lComplesso ? QStringLiteral(" - COMPLESSO/EDIFICIO «") : QStringLiteral(" - EDIFICIO «"))
                    + s.cLettera + QStringLiteral("»"),
                m_lTutti ? cPdf + QStringLiteral(" «") + s.cLettera + QStringLiteral("»") : cPdf);
            report.setFontSize(10);
            for (const auto &[cTitolo, cTesto] : testiEdificio(ClientDataSetSTABILI))
                StampaSezioneTesto(report, cTitolo, lBordi, SezioneGiustificata, cTesto, cFontName);
            // The building sheet gets pages of its own; the property starts on a fresh one.
            report.newPage();
        }
        intestazione(cTitoloComando + QStringLiteral(" - IMMOBILE «%1»").arg(s.n),
            m_lTutti ? QStringLiteral("SCHEDA IMMOBILE «%1»").arg(s.n) : QStringLiteral("SCHEDA IMMOBILE"));
        report.setFontSize(11);
        report.restoreTabs(3);
        const QString cLotto = DescrizioneLottoImmobile();
        if (!cLotto.isEmpty())
            riga(QStringLiteral("Lotto:"), cLotto);
        riga(QStringLiteral("Comune:"),
            PulisciTitolo(TestoOVuoto(ClientDataSetIMMOBILI, "COMUNE"))
                + TraParentesi(TestoOVuoto(ClientDataSetIMMOBILI, "PROVINCIA")));
        if (!TestoOVuoto(ClientDataSetIMMOBILI, "FRAZIONE").isEmpty())
            riga(QStringLiteral("Frazione:"), TestoOVuoto(ClientDataSetIMMOBILI, "FRAZIONE"));
        // Blank hamlet and address lines are dropped here, while the composed table keeps their
        // rows.
        if (!Indirizzo().isEmpty())
            riga(QStringLiteral("Indirizzo:"), Indirizzo());
        if (m_lTutti && !s.cLettera.isEmpty())
            riga(QStringLiteral("Edificio:"), QStringLiteral("«") + s.cLettera + QStringLiteral("»"));
        report.newLine();
        report.setFontSize(10);
        // Sections without text are passed on as well; the composed document skips them instead.
        for (const TestoScheda &t : testiImmobile(ClientDataSetIMMOBILI, cArchivioPath, TestoQuote()))
            StampaSezioneTesto(
                report, t.cTitolo, lBordi, t.lSinistra ? SezioneSinistra : SezioneGiustificata, t.cTesto, cFontName);
    });
}

// Builds the document by appending at a running offset P, which the lambdas below share and move
// forward. Settings and font are read here because this path does not go through the report's own
// preparation.
QString TStampaSchedaImmobileForm::ComponiScheda()
{
    const HourglassGuard clessidra;
    impostazioni = LeggiImpostazioniStampa(cArchivioPath);
    cFontName = impostazioni.cFontName;
    TextControl c;
    PreparaDocumentoTX(c, c, c, true);
    c.PageMarginL = 850;
    c.PageMarginR = 850;
    c.setFontName(cFontName);
    c.setFontSize(11);
    int P = 0;
    // Each table inserted takes the next number as its identifier, and cells are later addressed
    // by it, so the title bands and the data tables must draw from this one counter.
    int nTabella = 0;
    const int nImmobili = int(ElencoImmobiliSchede(cArchivioPath, nIDLotto).size());
    int nPasso = 1;
    // A property without a building sheet calls passo() five times: at the start, after the data
    // table, after two of its sections and at the end. Three properties give a total of 14.
    const int nPassi = nIDImmobile > 0 ? 5 : 5 * nImmobili - 1;
    const auto passo = [&] {
        // Does nothing for an appraisal, where EseguiStampaSchedaImmobile opens no progress bar of
        // its own.
        if (!lPerizia && ProgressBarForm)
            ProgressBarForm->AggiornacxLabelSTEP(nPasso, nPassi);
    };
    const auto fine = [&] {
        // Asks for a position beyond any text and reads back where the caret really landed, which
        // is the end of the document.
        c.setSelStart(INT_MAX);
        P = c.SelStart();
    };
    // Appends a section: title bold, underlined and one point larger, then the text at the
    // previous size. Size and alignment are read first and put back, so one section does not alter
    // the next.
    const auto paragrafo = [&](const QString &cTitolo, const QString &cTesto) {
        fine();
        const int nDimensione = c.FontSize();
        c.setFontBold(true);
        c.setFontUnderline(true);
        c.setFontSize(nDimensione + 1);
        P = InserisciTesto(c, cTitolo, P);
        InserisciRigheVuote(c, P, 2, 10);
        c.setFontUnderline(false);
        c.setFontBold(false);
        c.setFontSize(nDimensione);
        // Trailing line breaks are removed so that the gap between sections comes from the blank
        // lines added here, not from how the text was typed.
        const QString t = TogliACapoFinali(cTesto);
        if (!t.isEmpty()) {
            c.setSelStart(P);
            const int nAllineamento = c.Alignment();
            c.setAlignment(3);
            P = InserisciTesto(c, t, P);
            c.setAlignment(nAllineamento);
        }
        fine();
        InserisciRigheVuote(c, P, 2, 10);
    };
    const auto intestazioneTabella = [&](const QString &cTitolo) {
        const int t = ++nTabella;
        c.setSelStart(P);
        InserisciTitoloArgento(c, t, cTitolo);
        // The caret has to leave the table before P is read, otherwise the following text would go
        // into the title cell.
        c.moveAfterTable(t);
        P = c.SelStart();
    };
    // Leaves bold, alignment and size 20 switched on; the callers reset them before writing the
    // body.
    const auto intestazione = [&](const QString &cTesto, bool lACapo) {
        c.setSelStart(P);
        c.setFontBold(true);
        c.setAlignment(2);
        c.setFontSize(20);
        P = InserisciTesto(c, cTesto, P);
        if (lACapo)
            P = InserisciTesto(c, QStringLiteral("\r\n"), P);
    };
    PercorriImmobili([&](const SchedaImmobile &s) {
        passo();
        fine();
        // Nothing precedes the first property, so a break there would open the document with an
        // empty page.
        if (!s.lPrima)
            InserisciSaltoPagina(c, P);
        if (s.lEdificio) {
            const bool lComplesso = FlagOFalso(ClientDataSetSTABILI, "COMPLESSOIMMOBILIARE");
            if (lPerizia) {
                intestazioneTabella(cTitoloComando
                    + (lComplesso ? QStringLiteral(" - COMPLESSO/EDIFICIO «") : QStringLiteral(" - EDIFICIO «"))
                    + s.cLettera + QStringLiteral("»"));
            } else {
                const QString cTitolo = lComplesso ? QStringLiteral("SCHEDA COMPLESSO IMMOBILIARE ED EDIFICIO")
                                                   : QStringLiteral("SCHEDA EDIFICIO");
                // The extra line break is left out in one case, the title of a complex that also
                // carries its letter.
                intestazione(m_lTutti ? cTitolo + QStringLiteral(" «") + s.cLettera + QStringLiteral("»") : cTitolo,
                    !(m_lTutti && lComplesso));
            }
            c.setFontBold(false);
            c.setFontSize(11);
            passo();
            InserisciRigheVuote(c, P, 2, 10);
            c.setSelStart(P);
            c.setAlignment(3);
            for (const auto &[cTitolo, cTesto] : testiEdificio(ClientDataSetSTABILI)) {
                if (!cTesto.isEmpty())
                    paragrafo(cTitolo + u':', cTesto);
            }
            fine();
            InserisciSaltoPagina(c, P);
            passo();
        }
        if (lPerizia)
            intestazioneTabella(cTitoloComando + QStringLiteral(" - IMMOBILE «%1»").arg(s.n));
        else
            intestazione(
                m_lTutti ? QStringLiteral("SCHEDA IMMOBILE «%1»").arg(s.n) : QStringLiteral("SCHEDA IMMOBILE "), false);
        InserisciRigheVuote(c, P, 2, 10);
        c.setFontBold(false);
        c.setAlignment(3);
        c.setFontSize(11);

        // The rows are collected first because the table is created with a fixed row count:
        // municipality, hamlet and address are always there, lot and building when known, so from
        // three to five.
        QList<std::pair<QString, QString>> righe;
        const QString cLotto = DescrizioneLottoImmobile();
        if (!cLotto.isEmpty())
            righe.append({QStringLiteral("Lotto: "), cLotto});
        righe.append({QStringLiteral("Comune: "),
            PulisciTitolo(TestoOVuoto(ClientDataSetIMMOBILI, "COMUNE"))
                + TraParentesi(TestoOVuoto(ClientDataSetIMMOBILI, "PROVINCIA"))});
        righe.append({QStringLiteral("Frazione: "), TestoOVuoto(ClientDataSetIMMOBILI, "FRAZIONE")});
        righe.append({QStringLiteral("Indirizzo: "), Indirizzo()});
        if (m_lTutti && !s.cLettera.isEmpty())
            righe.append({QStringLiteral("Edificio: "), QStringLiteral("«") + s.cLettera + QStringLiteral("»")});
        const int t = ++nTabella;
        fine();
        c.TableInsert(int(righe.size()), 2, t);
        ImpostaAttributiCella(c, t, 1, 1400, -1, 0);
        ImpostaAttributiCella(c, t, 2, 8800, -1, 0);
        for (int i = 0; i < righe.size(); ++i) {
            for (int k = 1; k <= 2; ++k) {
                // The minus one converts the cell start to the caret's counting. Size and weight
                // are set with the caret in the cell before its text is written; the label column
                // is the bold one.
                c.setSelStart(c.TableCellStart(t, i + 1, k) - 1);
                c.setFontSize(11);
                c.setFontBold(k == 1);
                ScriviCellaTabella(c, t, i + 1, k, 3, -1, 0, k == 1 ? righe[i].first : righe[i].second);
            }
        }
        c.setFontBold(false);
        // Same need as with the title bands: continue after the table, not inside its last cell.
        c.moveAfterTable(t);
        P = c.SelStart();
        InserisciRigheVuote(c, P, 2, 10);
        passo();
        for (const TestoScheda &ts : testiImmobile(ClientDataSetIMMOBILI, cArchivioPath, TestoQuote())) {
            if (!ts.cTesto.isEmpty())
                paragrafo(ts.cTitolo + u':', ts.cTesto);
            // Two titles serve as progress marks and are compared as text, so renaming them in
            // testiImmobile would silently lose these steps. The step counts even when the section
            // is empty and was not written.
            if (ts.cTitolo == QLatin1String("Norme Piano Urbanistico")
                || ts.cTitolo == QLatin1String("Ispezioni ipotecarie"))
                passo();
        }
        passo();
    });

    return SalvaComposizioneScheda(c, m_configurazione, QStringLiteral("Scheda immobile"), lPerizia);
}

// Chooses among three paths: printing, composing for an appraisal, and composing on its own with a
// progress bar. The form is local, so the returned path, empty when printed into the caller's
// report, is all that remains of the run.
QString EseguiStampaSchedaImmobile(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nIDImmobile,
    Report *oReportPrinter, const QString &cTitoloComando, bool lShadeCapitoli, bool lComponi, bool lPerizia,
    int nIDLotto)
{
    TStampaSchedaImmobileForm form(praticaForm, configurazione);
    form.nIDImmobile = nIDImmobile;
    form.oReportChiamante = oReportPrinter;
    form.cTitoloComando = cTitoloComando;
    form.lShadeCapitoli = lShadeCapitoli;
    form.lPerizia = lPerizia;
    form.nIDLotto = nIDLotto;
    if (!lComponi)
        return form.StampaScheda();
    if (lPerizia)
        return form.ComponiScheda();
    ApriProgressBar();
    if (ProgressBarForm)
        ProgressBarForm->cxLabelWORK->setText(QStringLiteral("Composizione scheda immobile"));
    // Closes the bar on any way out, including an exception while composing.
    const ScopeGuard chiudi([] { ChiudiProgressBar(); });
    return form.ComponiScheda();
}
