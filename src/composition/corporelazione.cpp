/*
 * Prints the body of the PDF report by walking the entries read from the report tree and sending
 * each down one of three routes: sheets made by outside services, a chapter, or a numbered
 * paragraph. RvSystem1BeforePrint must run first, since it sets the print width and the saved tab
 * sets the printing methods use. On the way the printing methods fill the index and the outline
 * lists, left public for the caller. RvSystem1Print empties those lists at its start, so the sworn
 * record, which adds its own outline entry, has to be printed after it.
 */
#include "corporelazione.h"

#include "capitololotti.h"
#include "common/file_cartelle.h"
#include "common/testirtf.h"
#include "frasi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/report/report.h"
#include "platform/richtext/rtfreader.h"
#include "stampasezioni.h"
#include "tabellecomposizione.h"
#include "variabili.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr double margineTab = 0.05 * 25.4; // 0.05 inch
const QString cSchedeDescrizioni = QStringLiteral("$SCHEDEDESCRIZIONIIMMOBILI$");
const QString cSchedeValutazioni = QStringLiteral("$SCHEDEVALUTAZIONIIMMOBILI$");

} // namespace

// Text that is not RTF is taken as plain text, so both kinds end up in the same font. The merge
// touches only the family and, unless lMantieniDimensioni is set, the size: bold, italics and
// alignment survive.
void TestoNodoNormalizzato(
    const QString &cRTF, const QString &cFontName, QTextDocument &documento, bool lMantieniDimensioni)
{
    const QString cTesto = TogliParagrafoFinaleRTF(cRTF);
    if (RtfReader::isRtf(cTesto))
        RtfReader::read(cTesto, documento);
    else
        documento.setPlainText(cTesto);
    QTextCursor tutto(&documento);
    tutto.select(QTextCursor::Document);
    QTextCharFormat formato;
    formato.setFontFamilies({cFontName});
    if (!lMantieniDimensioni)
        formato.setFontPointSize(11);
    tutto.mergeCharFormat(formato);
}

CorpoRelazione::CorpoRelazione(const TabelleComposizione &tabelle, ClientDataSet &perizia, ClientDataSet &intestazione,
    const SostituzioneVariabili &variabili, ImpostazioniCorpo impostazioni, ServiziCorpo servizi)
    : m_tabelle(tabelle)
    , m_perizia(perizia)
    , m_intestazione(intestazione)
    , m_variabili(variabili)
    , m_impostazioni(std::move(impostazioni))
    , m_servizi(std::move(servizi))
{
}

void CorpoRelazione::RvSystem1BeforePrint(Report &report)
{
    report.setFontName(m_impostazioni.cFontName);
    report.setFontSize(10);
    nAreaStampa = report.pageWidth() - (report.marginLeft() + report.marginRight());
    const double L = report.marginLeft();
    report.clearTabs();
    // Set 1 is one column over the whole print width with a line below, set 2 two half-width
    // columns with a line above. A 210 mm page with margins of 15 gives a width of 180, so the
    // halves are 90 each.
    report.addTab({L, nAreaStampa, TabJustify::Left, margineTab, BorderBottom, 0});
    report.saveTabs(1);
    report.clearTabs();
    report.addTab({L, nAreaStampa / 2, TabJustify::Left, margineTab, BorderTop, 0});
    report.addTab({ReportTab::next, nAreaStampa / 2, TabJustify::Right, margineTab, BorderTop, 0});
    report.saveTabs(2);
    report.clearTabs();
}

// The position is negative: at 40 mm on a 297 mm page it is -257. The callers add the page and the
// top themselves once they know whether a new page starts, one of each per title, so that the
// outline lists keep the same length and index.
void CorpoRelazione::aggiungiOutline(Report &report, const QString &cTitolo)
{
    if (!cCapitoliOutline.isEmpty())
        cCapitoliOutline += u';';
    cCapitoliOutline += cTitolo;
    aCapitoliOutlinePos.push_back(report.yPos() - report.pageHeight());
}

void CorpoRelazione::RvSystem1Print(Report &report)
{
    cCapitoliOutline.clear();
    aCapitoliOutlinePos.clear();
    aCapitoliOutlinePagina.clear();
    aCapitoliOutlineAlto.clear();
    aIndice.clear();
    cTitoloCapitoloAllegati.clear();
    const StrutturaPerizia struttura = LeggiStrutturaPerizia(m_perizia, m_tabelle.ClientDataSetLOTTI.recordCount());
    m_paragrafiLotto = struttura.aParagrafiLotto;
    for (const VocePerizia &voce : struttura.aVoci) {
        // A node that asks for sheets prints those in place of its own text. The placeholders are
        // looked for in the plain text, where no RTF codes can split them.
        if (voce.scheda != SchedaPerizia::Nessuna || voce.cTestoSemplice.contains(cSchedeDescrizioni)
            || voce.cTestoSemplice.contains(cSchedeValutazioni)) {
            if (voce.lCapitolo) {
                aggiungiOutline(report, voce.cTitoloNumerato);
                // The sheets start on a new page unless the position is still at the top.
                const bool lNuova = report.yPos() > 20;
                aCapitoliOutlinePagina.push_back(report.currentPage() + (lNuova ? 1 : 0));
                aCapitoliOutlineAlto.push_back(lNuova ? report.marginTop() : report.yPos());
            }
            aIndice.push_back({voce.cTitoloNumerato, voce.lCapitolo ? 1 : 2, report.currentPage() + 1, 0, false});
            // The index line takes the page the sheets' first text is printed on.
            const size_t nPrima = report.items().size();
            const size_t nVoce = aIndice.size() - 1;
            stampaSchede(report, voce, voce.cTitoloNumerato);
            aIndice[nVoce].Pagina = PaginaPrimoTesto(report, nPrima, aIndice[nVoce].Pagina);
            continue;
        }
        report.restoreTabs(1);
        report.setBold(true);
        report.setUnderline(true);
        if (voce.lCapitolo)
            stampaCapitolo(report, voce);
        else
            stampaParagrafo(report, voce);
        report.setBold(false);
        report.setUnderline(false);
        if (voce.lDataEFirma)
            StampaDataEFirma(report);
    }
    m_paragrafiLotto.clear();
}

void CorpoRelazione::stampaSchede(Report &report, const VocePerizia &voce, const QString &cTitolo)
{
    // A node holding both placeholders prints both kinds, descriptions first. The rows only refer
    // to the strings and the services, which outlive the loop.
    const struct {
        const QString &segnaposto;
        const std::function<void(Report &, const QString &, bool)> &stampa;
        bool lValutazioni;
    } tipi[] = {{cSchedeDescrizioni, m_servizi.stampaSchedeImmobili, false},
        {cSchedeValutazioni, m_servizi.stampaSchedeValutazione, true}};
    for (const auto &tipo : tipi) {
        if (!voce.cTestoSemplice.contains(tipo.segnaposto))
            continue;
        // RvSystem1Print uses the same limit of 20 to foretell this page break for the outline, so
        // the two must change together.
        if (report.yPos() > 20)
            report.newPage();
        if (tipo.stampa)
            tipo.stampa(report, cTitolo, m_impostazioni.lShadeCapitoli);
        if (tipo.lValutazioni && m_impostazioni.lStimaLibera
            && EsisteCartellaSicura(m_impostazioni.cCartellaStimaLibera)) {
            QStringList pagine;
            CercaFile(m_impostazioni.cCartellaStimaLibera, QStringLiteral("*.PDF"), pagine, false);
            int nPagine = 0;
            for (const QString &cFile : std::as_const(pagine))
                nPagine += pdfPageCount(cFile);
            // back() is the entry RvSystem1Print added just before this call. The pages of the PDF
            // files found are summed, so files of 2 and 3 pages give it 5 additional pages; they
            // are counted here, not printed.
            aIndice.back().PagineAggiuntive = nPagine;
        }
        // The sheets may leave other settings in the report, so the body's font, print width and
        // tab sets are put back before the next node, which starts on a fresh page.
        RvSystem1BeforePrint(report);
        report.newPage();
    }
}

void CorpoRelazione::stampaCapitolo(Report &report, const VocePerizia &voce)
{
    aggiungiOutline(report, voce.cTitoloNumerato);
    if (voce.lCapitoloAllegati)
        cTitoloCapitoloAllegati = voce.cTitoloNumerato;
    // A chapter wants room for at least 4 lines; with fewer left it starts on a new page. Page and
    // top are recorded after this choice, so that they match the printed title.
    if (report.linesLeft() >= 4)
        report.newLine();
    else
        report.newPage();
    aCapitoliOutlinePagina.push_back(report.currentPage());
    aCapitoliOutlineAlto.push_back(report.yPos());
    report.setFontName(m_impostazioni.cFontName);
    report.setFontSize(16);
    report.clearTabs();
    report.addTab({report.marginLeft(), nAreaStampa, TabJustify::Left, margineTab, BorderBottom,
        m_impostazioni.lShadeCapitoli ? 20 : 0});
    report.printTab(voce.cTitoloNumerato);
    aIndice.push_back({voce.cTitoloNumerato, 1, report.currentPage(), 0, false});
    report.setFontSize(12);
    report.newLine();
    report.clearTabs();
    report.addTab({report.marginLeft(), nAreaStampa, TabJustify::Left, margineTab, NoBorder, 0});
    report.newLine();
    report.setFontSize(10);
    // This test comes before the lots branch: a node with no text prints its title alone, even
    // when it is the lots chapter.
    if (voce.cTestoSemplice.isEmpty())
        return;
    if (voce.lCapitoloLotti) {
        // A copy, because StampaCapitoloLotti counts the number on while the entry itself is
        // constant.
        int nParagrafo = voce.nParagrafo;
        const ContestoCapitoloLotti contesto {m_tabelle, m_variabili, m_impostazioni.cFontName,
            m_impostazioni.lAllBorders, aIndice, m_servizi.stampaSchedeValutazioneLotto};
        StampaCapitoloLotti(report, nParagrafo, m_paragrafiLotto, voce.nCapitolo, contesto);
        return;
    }
    QTextDocument testo;
    TestoNodoNormalizzato(m_variabili.SostituisciVariabili(voce.cTesto, true), m_impostazioni.cFontName, testo);
    report.setBold(false);
    report.setUnderline(false);
    StampaSezioneTestoRTF(report, QString(), false, testo, m_impostazioni.cFontName);
}

void CorpoRelazione::stampaParagrafo(Report &report, const VocePerizia &voce)
{
    // The page the title is printed on, once the section decided whether it starts a new page.
    aIndice.push_back({voce.cTitoloNumerato, 2, PaginaTitoloSezione(report, m_impostazioni.lAllBorders), 0, false});
    QTextDocument testo;
    TestoNodoNormalizzato(m_variabili.SostituisciVariabili(voce.cTesto, true), m_impostazioni.cFontName, testo);
    StampaSezioneTestoRTF(report, voce.cTitoloNumerato, m_impostazioni.lAllBorders, testo, m_impostazioni.cFontName);
}

void CorpoRelazione::RvSystem1PrintFooter(Report &report)
{
    if (m_impostazioni.lStimaLibera)
        return; // stamped on the finished PDF
    m_intestazione.first();
    const Field *ragione = m_intestazione.findField(QStringLiteral("RAGIONESOCIALE"));
    StampaPiedePagina(
        report, ragione && !m_intestazione.eof() ? ragione->asString() : QString(), m_impostazioni.lNumPag);
}

void CorpoRelazione::StampaDataEFirma(Report &report)
{
    // Font and tabs are kept aside and put back at the end, since the block changes both in the
    // middle of the body.
    const ReportFont font = report.font();
    const std::vector<ReportTab> schede = report.tabs();
    report.clearTabs();
    // With a print width of 180 the left column is 90 wide from 15 and the right one 75 wide after
    // it, so the block ends at 180.
    report.addTab({15, nAreaStampa / 2, TabJustify::Left, margineTab, NoBorder, 0});
    report.addTab({ReportTab::next, nAreaStampa / 2 - 15, TabJustify::Center, 0, NoBorder, 0});
    report.setFontName(m_impostazioni.cFontName);
    report.setFontSize(11);
    report.setBold(false);
    report.setUnderline(false);
    report.printTab(TestoLuogoEData(m_tabelle));
    for (int i = 0; i < 3; ++i)
        report.newLine();
    // The empty tab fills the left column, so that the next text falls centred in the right one.
    report.printTab(QString());
    report.printTab(QStringLiteral("IL TECNICO"));
    for (int i = 0; i < 4; ++i)
        report.newLine();
    // The same columns again, now with a line above the right one: that is the line to sign on,
    // with the name printed below it.
    report.clearTabs();
    report.addTab({15, nAreaStampa / 2, TabJustify::Left, margineTab, NoBorder, 0});
    report.addTab({ReportTab::next, nAreaStampa / 2 - 15, TabJustify::Center, 0, BorderTop, 0});
    if (m_impostazioni.lStampaFirma) {
        const Field *firma = m_tabelle.ClientDataSetPROFESSIONISTA.findField(QStringLiteral("FIRMA"));
        StampaImmagine(report, firma, nullptr, report.marginLeft() + nAreaStampa / 2, report.yPos() - 40,
            nAreaStampa / 2 - 20, 50, 70, 50);
    }
    report.printTab(QString());
    report.printTab(TestoProfessionista(m_tabelle, false, false, true));
    for (int i = 0; i < 4; ++i)
        report.newLine();
    report.setFont(font);
    report.setTabs(schede);
}

bool CorpoRelazione::RvSystemGIURATAPrint(Report &report)
{
    // The node of kind 2, whether it is marked to be printed or not.
    ClientDataSet albero;
    // The clone has a filter and a position of its own, so dropping the filter to find the node
    // leaves m_perizia as the body uses it.
    albero.cloneCursor(m_perizia);
    albero.setFiltered(false);
    if (!albero.locate(QStringLiteral("TIPONODO"), {int(nodoVerbale)}))
        return false;
    report.restoreTabs(1);
    report.setBold(true);
    report.setUnderline(true);
    report.clearTabs();
    report.addTab({report.marginLeft(), nAreaStampa, TabJustify::Left, margineTab, NoBorder, 0});
    // An outline entry only: the record gets no line in aIndice.
    aggiungiOutline(report, QStringLiteral("VERBALE DI GIURAMENTO"));
    aCapitoliOutlinePagina.push_back(report.currentPage());
    aCapitoliOutlineAlto.push_back(report.yPos());
    // Substituted as rich text, so that the values keep their line breaks; the text's own sizes are kept.
    QTextDocument testo;
    TestoNodoNormalizzato(
        m_variabili.SostituisciVariabili(albero.fieldByName(QStringLiteral("TESTO")).asString(), true),
        m_impostazioni.cFontName, testo, true);
    // Three lines per inch put the lines about 8.5 mm apart, for this text only.
    report.setLinesPerInch(3);
    StampaSezioneTestoRTF(report, QString(), m_impostazioni.lAllBorders, testo, m_impostazioni.cFontName);
    report.setLinesPerInch(0);
    report.setBold(false);
    report.setUnderline(false);
    return true;
}
