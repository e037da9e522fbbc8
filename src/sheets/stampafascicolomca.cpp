/*
 * Builds the dossier in two stages: data rows first, then pages. CreaFascicolo walks the property
 * list and moves nIDImmobile, ApriTabelle positions the tables on that property, and
 * CreaTabellaStampaMCA turns its comparables into STAMPAMCA, a grid with one row per
 * characteristic and one column per comparable. StampaScheda then prints one column as a card and
 * leaves in slIDAllegati the attachment numbers it listed, which CreaFascicolo matches against the
 * file names in the archive folder. The order is fixed: the rows must exist before a card is
 * printed, and the card must be printed before its attachments are looked up.
 */
#include "stampafascicolomca.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/formule.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "composition/frasi.h"
#include "composition/stampasezioni.h"
#include "composition/tabellecomposizione.h"
#include "modelloschede.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/report/report.h"
#include "platform/ui/hourglass.h"
#include "sezionimca.h"
#include "stampaschedavalutazione.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"
#include "timbroallegato.h"
#include "valuation/grigliamca.h"
// After the store headers: its TestoCampo is a type there.
#include "composition/frasicomuni.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Works out to 1.27; tab() gives it to its columns so that they share one inner margin.
constexpr double margine = 5 * 0.254;

// Shortens the column definitions below: without the last two arguments a column has neither
// border nor shading. Passing ReportTab::next as position puts it right after the previous column.
ReportTab tab(double nPosizione, double nLarghezza, TabJustify a, int nBordi = NoBorder, int nOmbra = 0)
{
    return {nPosizione, nLarghezza, a, margine, nBordi, nOmbra};
}

// Pads to at least three digits, so 7 gives "007"; a longer number is not cut. File names are
// built and matched with it, and the padding keeps their parts at fixed positions.
QString tre(qint64 n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
}

} // namespace

// Reads the record MCA stands on, so the caller moves the cursor first. An empty result means
// nothing to show, and CreaTabellaStampaMCA relies on that to drop rows that are blank for all the
// comparables.
QString TestoValoreComparabile(const RigaGrigliaMCA &riga, const ClientDataSet &MCA)
{
    const Field *f = MCA.findField(riga.cNome);
    if (!f)
        return {};
    // A list column stores a code: the text of the code is compared with the items' values and the
    // matching description is returned. A code with no matching item gives an empty text, not the
    // raw code.
    if (riga.editor == EditorGrigliaMCA::Elenco) {
        const QString v = f->isNull() ? QString() : f->asString().trimmed();
        for (const VoceElencoMCA &voce : riga.voci) {
            if (!v.isEmpty() && voce.valore.toString() == v)
                return voce.cDescrizione;
        }
        return {};
    }
    switch (f->dataType()) {
    case ftBCD: {
        // Zero counts as not filled in, so an amount of 0 comes out blank instead of "€ 0,00".
        if (f->isNull() || f->asFloat() == 0)
            return {};
        const QString n = FormattaNumero(f->asFloat(), f->size());
        // The prefix test takes in all the columns whose name begins with PREZZO, so a new column
        // named that way gets the euro sign without a change here. The decimals come from the
        // field's own size.
        if (riga.cNome.startsWith(QLatin1String("PREZZO")) || riga.cNome == QLatin1String("SCARTOASSOLUTO"))
            return QStringLiteral("€ ") + n;
        if (riga.cNome == QLatin1String("SCARTOPERCENTUALE") || riga.cNome == QLatin1String("PERCENTUALEPIANO"))
            return n + u'%';
        return n;
    }
    case ftFloat:
        // Plain floating fields carry no scale of their own here, so five decimals are asked for.
        return f->isNull() || f->asFloat() == 0 ? QString() : FormattaNumero(f->asFloat(), 5);
    case ftBoolean:
        // False is left blank rather than written as "NO", so a characteristic that no comparable
        // has disappears from the cards.
        return !f->isNull() && f->asBoolean() ? QStringLiteral("SI") : QString();
    default:
        return f->isNull() ? QString() : f->asString();
    }
}

// The document and the configuration are held by reference and must outlive the form; the archive
// path is copied.
TStampaFascicoloComparabiliMCAForm::TStampaFascicoloComparabiliMCAForm(
    DocumentoPratica &praticaForm, const Configurazione &configurazione)
    : fPraticaForm(praticaForm)
    , m_configurazione(configurazione)
    , cArchivioPath(praticaForm.cArchivioPath)
{
}

// Called again for each property of a run: the property is positioned and the range reset every
// time, while the files are read on the first successful call. When the property is not found it
// returns before touching the comparables, whose range then still belongs to the previous
// property.
bool TStampaFascicoloComparabiliMCAForm::ApriTabelle()
{
    const QDir cartella(cArchivioPath);
    if (!PosizionaImmobileScheda(ClientDataSetIMMOBILI, cArchivioPath, nIDImmobile))
        return false;
    if (!ClientDataSetMCA.isActive()) {
        ClientDataSetMCA.loadFromFile(cartella.filePath(QStringLiteral("MCA.XML")));
        // IDIMMOBILE has to lead the index because the range below selects on it. ORDINE then
        // decides the order of the comparables, and so the number k each card gets; IDUNICO
        // settles equal ORDINE values.
        ClientDataSetMCA.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
        ClientDataSetMCA.setIndexName(QStringLiteral("PrimaryIndex"));
        const QString cLivelli = cartella.filePath(QString::fromLatin1(FileValoriCaratteristiche));
        // The levels file and the three tables after it are optional: a missing file leaves its
        // dataset unloaded and the run goes on.
        if (EsisteFileSicuro(cLivelli))
            ClientDataSetLIVELLI.loadFromFile(cLivelli);
        for (const auto &[ds, file] :
            {std::pair {&ClientDataSetDATI, "DATI.XML"}, {&ClientDataSetPROFESSIONISTA, "PROFESSIONISTA.XML"},
                {&ClientDataSetIMPOSTAZIONISTAMPA, "IMPOSTAZIONISTAMPA.XML"}}) {
            const QString cFile = cartella.filePath(QString::fromLatin1(file));
            if (EsisteFileSicuro(cFile)) {
                ds->loadFromFile(cFile);
                ds->first();
            }
        }
    }
    // Equal lower and upper bounds leave in view just the comparables of the current property.
    ClientDataSetMCA.setRange({nIDImmobile}, {nIDImmobile});
    ClientDataSetMCA.first();
    return true;
}

// Works in three passes: bookmark the comparables to print, build the rows by visiting those
// bookmarks, then remove category titles left without content. It needs the range set by
// ApriTabelle.
int TStampaFascicoloComparabiliMCAForm::CreaTabellaStampaMCA()
{
    STAMPAMCA.clear();
    std::vector<Bookmark> colonne;
    for (ClientDataSetMCA.first(); !ClientDataSetMCA.eof(); ClientDataSetMCA.next()) {
        // A record becomes a column when INCLUDI is set and SUBJECT is zero. The position in this
        // vector is the column index in RigaScheda::valori, and the card number is that index plus
        // one.
        if (FlagOFalso(ClientDataSetMCA, "INCLUDI")
            && ClientDataSetMCA.fieldByName(QStringLiteral("SUBJECT")).asInteger() == 0)
            colonne.push_back(ClientDataSetMCA.bookmark());
    }
    if (colonne.empty())
        return 0;
    // Moves the MCA cursor across the chosen comparables. Alignment and memo flag are set again at
    // each column, so the last comparable decides them for the whole row.
    const auto riga = [&](const RigaGrigliaMCA &r) {
        RigaScheda s;
        s.cDescrizione = r.cTitolo;
        for (const Bookmark &b : colonne) {
            ClientDataSetMCA.gotoBookmark(b);
            s.valori << TestoValoreComparabile(r, ClientDataSetMCA);
            s.cAllineamento = AllineamentoRigaMCA(r, ClientDataSetMCA);
            const Field *f = ClientDataSetMCA.findField(r.cNome);
            s.lMemo = f && (f->dataType() == ftWideMemo || f->dataType() == ftMemo);
        }
        s.lAllegati = r.cNome == QLatin1String("ALLEGATI");
        s.lFormulaSuperficie = r.cNome == QLatin1String("FORMULASUPERFICIE");
        return s;
    };
    for (const RigaGrigliaMCA &r : RigheGrigliaMCA(ClientDataSetIMMOBILI, &ClientDataSetLIVELLI)) {
        // Rows outside a category are kept even when blank. This keeps the positions at the top of
        // STAMPAMCA steady, and StampaScheda and CreaFascicolo address the first of them by index.
        if (!r.lCategoria) {
            if (r.cNome != QLatin1String("INCLUDI"))
                STAMPAMCA.push_back(riga(r));
            continue;
        }
        if (!r.lVisibile)
            continue;
        RigaScheda categoria;
        categoria.lCategoria = categoria.lBold = true;
        categoria.cDescrizione = r.cTitolo;
        // A category gets as many blank values as there are comparables, so its row has the same
        // shape as the data rows.
        categoria.valori = QStringList(int(colonne.size()), QString());
        categoria.cAllineamento = u'C';
        STAMPAMCA.push_back(categoria);
        for (const RigaGrigliaMCA &figlio : r.figli) {
            // The grid's hidden surface formula is the card's surface table.
            if (figlio.lCategoria || (!figlio.lVisibile && figlio.cNome != QLatin1String("FORMULASUPERFICIE")))
                continue;
            RigaScheda s = riga(figlio);
            // One comparable with content is enough to keep the row on all the cards. Values "",
            // "0", "SI" keep it; "", "0", "" drop it.
            if (std::any_of(
                    s.valori.cbegin(), s.valori.cend(), [](const QString &v) { return !v.isEmpty() && v != u'0'; }))
                STAMPAMCA.push_back(std::move(s));
        }
    }
    std::vector<RigaScheda> tenute;
    for (size_t i = 0; i < STAMPAMCA.size(); ++i) {
        // A category directly followed by another has lost all its children above and is left out.
        // The test looks ahead to the next row, which has not been moved away yet.
        if (STAMPAMCA[i].lCategoria && i + 1 < STAMPAMCA.size() && STAMPAMCA[i + 1].lCategoria)
            continue;
        tenute.push_back(std::move(STAMPAMCA[i]));
    }
    STAMPAMCA = std::move(tenute);
    ClientDataSetMCA.first();
    return int(colonne.size());
}

// Prints column k, counted from 1, hence the k - 1 on the value lists. Rows 0 and 1 are not
// printed in the body: row 1 goes into the heading and CreaFascicolo reads row 0 for the
// attachment names.
void TStampaFascicoloComparabiliMCAForm::StampaScheda(Report &report, int k)
{
    // The list belongs to one card; without the reset the attachments of the previous comparable
    // would be appended to this one too.
    slIDAllegati.clear();
    const double L = report.marginLeft();
    const double W = report.printWidth();
    const QString cValore2 = STAMPAMCA.size() > 1 ? STAMPAMCA[1].valori.value(k - 1) : QString();
    report.setFontName(cFontName);
    report.setFontSize(20);
    report.setBold(true);
    report.setTabs({tab(L, W, TabJustify::Center)});
    report.printTab(lStampaTutto ? QStringLiteral("FASCICOLO COMPARABILI MCA - IMMOBILE «%1»").arg(nProgressivoImmobile)
                                 : QStringLiteral("FASCICOLO COMPARABILI MCA"));
    report.newLine();
    report.setFontSize(16);
    // An unloaded dataset fills the two table slots this form has no data for.
    ClientDataSet nessuna;
    const TabelleComposizione t {ClientDataSetDATI, nessuna, ClientDataSetIMMOBILI, nessuna,
        ClientDataSetPROFESSIONISTA, ClientDataSetIMPOSTAZIONISTAMPA, cArchivioPath, {}};
    const QString cLotto = DescrizioneLotto(t, nIDLottoAttuale);
    report.setTabs({tab(L, W, TabJustify::Center, BorderBottom)});
    report.printTab(cLotto.isEmpty() ? cValore2 : cLotto + QStringLiteral(" - ") + cValore2);
    report.newLine();
    report.newLine();
    report.setBold(false);
    report.setFontSize(11);
    // Inside this function the name hides the padding helper tre() above. Both layouts start with
    // a label column of 60.
    const std::vector<ReportTab> tre {tab(L, 60, TabJustify::Left), tab(ReportTab::next, W - 60, TabJustify::Left)};
    const std::vector<ReportTab> quattro {tab(L, 60, TabJustify::Left), tab(ReportTab::next, 30, TabJustify::Right)};
    for (size_t i = 2; i < STAMPAMCA.size(); ++i) {
        const RigaScheda &r = STAMPAMCA[i];
        const QString v = r.valori.value(k - 1);
        // An empty memo loses its label as well, while an ordinary empty row still prints its
        // label.
        if (r.lMemo && v.isEmpty())
            continue;
        if (report.linesLeft() < 2)
            report.newPage();
        if (r.lFormulaSuperficie) {
            report.newLine();
            // The four widths add up to W - 5 and start at L + 5, so the table ends on the right
            // margin. With W at 180 the edges fall at 5, 114, 136, 155 and 180 from L.
            const std::vector<ReportTab> testata {tab(L + 5, W - 71, TabJustify::Center, BorderBox, 10),
                tab(ReportTab::next, 22, TabJustify::Center, BorderBox, 10),
                tab(ReportTab::next, 19, TabJustify::Center, BorderBox, 10),
                tab(ReportTab::next, 25, TabJustify::Center, BorderBox, 10)};
            report.setTabs(testata);
            const double y = StampaRigaRiquadrata(report);
            // Collects the column edges, one more than the columns, so that heading i is placed
            // between bordi[i] and bordi[i + 1].
            double x = L + 5;
            std::vector<double> bordi {x};
            for (const ReportTab &c : testata)
                bordi.push_back(x += c.width);
            report.setBold(true);
            // Headings of one line sit at y - 7, halfway between the 8.7 and 5.3 used for those of
            // two lines.
            StampaTestoAllineato(report, QStringLiteral("C A L C O L O   S U P E R F I C I E   C O M M E R C I A L E"),
                2, bordi[0], bordi[1], y - 7, false, true);
            StampaTestoAllineato(report, QStringLiteral("Superficie"), 2, bordi[1], bordi[2], y - 8.7, false, true);
            StampaTestoAllineato(report, QStringLiteral("lorda"), 2, bordi[1], bordi[2], y - 5.3, false, true);
            StampaTestoAllineato(report, QStringLiteral("Perc."), 2, bordi[2], bordi[3], y - 7, false, true);
            StampaTestoAllineato(report, QStringLiteral("Superficie"), 2, bordi[3], bordi[4], y - 8.7, false, true);
            StampaTestoAllineato(report, QStringLiteral("commerciale"), 2, bordi[3], bordi[4], y - 5.3, false, true);
            report.setBold(false);
            // The headings were drawn at heights of their own; the rows must continue from the
            // line of the boxed header.
            report.setBaseline(y);
            report.setTabs({tab(L + 5, W - 71, TabJustify::Left, BorderBox),
                tab(ReportTab::next, 22, TabJustify::Right, BorderBox),
                tab(ReportTab::next, 19, TabJustify::Right, BorderBox),
                tab(ReportTab::next, 25, TabJustify::Right, BorderBox)});
            double nTotale = 0;
            // Each line holds description, formula and percentage separated by tabs. "Box",
            // "10*8", "50" prints "Box (10x8)", 80, 50% and 40.
            for (const QString &linea : v.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                const QStringList celle = linea.split(u'\t');
                const QString cFormula = celle.value(1).trimmed();
                const double nValore = cFormula.isEmpty() ? 0 : CalcolaEspressione(cFormula).nValore;
                const double nPerc = NumeroDaTestoTollerante(celle.value(2));
                const double nProdotto = nPerc * nValore / 100;
                // Adds the rounded products so that the total agrees with the printed rows: two
                // products of 10.004 show 10.00 each and total 20.00, where the unrounded sum
                // would show 20.01.
                nTotale += Arrotonda(nProdotto, 2);
                if (report.linesLeft() < 2)
                    report.newPage();
                QString cDescrizione = celle.value(0);
                // The formula is shown beside the description when it is a real calculation; a
                // plain number would merely repeat the surface column.
                if (!cFormula.isEmpty() && !IsNumero(cFormula, false))
                    cDescrizione += QStringLiteral(" (") + QString(cFormula).replace(u'*', u'x') + u')';
                report.printTab(cDescrizione);
                report.printTab(FormattaNumero(nValore, 2));
                report.printTab(celle.value(2).trimmed() + u'%');
                report.printTab(FormattaNumero(nProdotto, 2));
                report.newLine();
            }
            // The two cells again end at the right margin: W - 30 plus 25 is W - 5, from L + 5.
            report.setTabs({tab(L + 5, W - 30, TabJustify::Right, BorderBox, 10),
                tab(ReportTab::next, 25, TabJustify::Right, BorderBox, 10)});
            const double yt = StampaRigaRiquadrata(report);
            report.setBold(true);
            StampaTestoAllineato(report, QStringLiteral("Superficie commerciale totale"), 3, L + 5, L + 5 + W - 30 - 2,
                yt - 6.3, false, true);
            report.setBold(false);
            StampaTestoAllineato(report, QStringLiteral("m² ") + FormattaNumero(nTotale, 2), 3, L + 5 + W - 30,
                L + 5 + W - 30 + 25 - 1.25, yt - 6.3, false, true);
            report.setBaseline(yt);
            report.newLine();
            continue;
        }
        report.setTabs(r.cAllineamento == u'R' ? quattro : tre);
        // A category row prints its title alone, with a blank line above it.
        if (r.lBold) {
            report.newLine();
            report.setBold(true);
            report.printTab(r.cDescrizione);
            report.setBold(false);
            report.newLine();
            continue;
        }
        // Rows from index 5 on are printed as dashed items; those at 2, 3 and 4 have a bare label.
        report.printTab(i >= 5 ? QStringLiteral(" - ") + r.cDescrizione + u':' : r.cDescrizione + u':');
        if (!r.lAllegati && !r.lMemo) {
            report.printTab(v);
            report.newLine();
            continue;
        }
        QString cTesto = v;
        if (r.lAllegati) {
            QStringList righe;
            for (const QString &linea : v.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
                const QString cDescr = linea.section(u'\t', 0, 0).trimmed();
                const QString cId = linea.section(u'\t', 1, 1).trimmed();
                if (cId.isEmpty())
                    continue;
                // Passing through an integer turns "007" into "7", the form in which CreaFascicolo
                // looks up the number taken from a file name.
                slIDAllegati << QString::number(cId.toInt());
                righe << QStringLiteral("All. %1.").arg(k) + cId
                        + (cDescr.isEmpty() ? QString() : QStringLiteral(" - ") + cDescr);
            }
            cTesto = righe.join(QStringLiteral("\r\n"));
        }
        const double x1 = L + 60 + 1;
        const double x2 = L + W - 1;
        bool lPrima = true;
        // The text is wrapped to the second column, one unit inside its edges. The label already
        // fills the first cell of the first line; later lines print an empty cell there so the
        // text stays in its column.
        for (const ReportTextLine &linea : report.wrapText(cTesto, x1, x2, Qt::AlignLeft)) {
            if (report.linesLeft() < 2)
                report.newPage();
            if (!lPrima)
                report.printTab(QString());
            report.printTab(QString());
            report.printTextLine(linea);
            report.newLine();
            lPrima = false;
        }
        // No line came out of the wrapping, so the line opened by the label still has to be
        // closed.
        if (lPrima)
            report.newLine();
    }
}

// Writes each card as its own temporary PDF, extends it with its attachments, then joins the cards
// in the order they were made.
QString TStampaFascicoloComparabiliMCAForm::CreaFascicolo()
{
    const HourglassGuard clessidra;
    const ImpostazioniStampa impostazioni = LeggiImpostazioniStampa(cArchivioPath);
    cFontName = impostazioni.cFontName;
    ClientDataSet intestazione;
    const QString cIntestazione = QDir(m_configurazione.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"));
    if (EsisteFileSicuro(cIntestazione)) {
        intestazione.loadFromFile(cIntestazione);
        intestazione.first();
        cRagioneSociale = TestoOVuoto(intestazione, "RAGIONESOCIALE");
    }
    lStampaTutto = nIDImmobile == 0 || nIDImmobile == -1;
    // The request is saved because nIDImmobile becomes the loop's cursor, read by ApriTabelle.
    const int nRichiesto = nIDImmobile;
    nProgressivoImmobile = 0;
    nIDLottoAttuale = 0;
    QStringList schede;
    const QString cProduttore = QStringLiteral("Brontel Srl")
        + (m_configurazione.cHostServizi.isEmpty()
                ? QString()
                : QStringLiteral(" (https://") + m_configurazione.cHostServizi + u')');
    // Applied to the documents put together from several PDFs; a card without attachments keeps
    // the title, creator and author set on its Report.
    const auto informazioni = [&](PdfDocument &pdf) {
        pdf.setInformation(QStringLiteral("Author"), QStringLiteral("Brontel Srl"));
        pdf.setInformation(QStringLiteral("Title"), QStringLiteral("Fascicolo comparabili MCA"));
        pdf.setInformation(QStringLiteral("Creator"), QStringLiteral("Valtor"));
        pdf.setInformation(QStringLiteral("Producer"), cProduttore);
    };
    const QStringList elenco = ElencoImmobiliSchede(cArchivioPath, nIDLotto);
    for (qsizetype p = 0; p < elenco.size(); ++p) {
        const int nId = elenco.at(p).toInt();
        if (!lStampaTutto && nId != nRichiesto)
            continue;
        nIDImmobile = nId;
        if (!ApriTabelle())
            continue;
        const int n = CreaTabellaStampaMCA();
        const qint64 nLotto = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger();
        // Numbering restarts with each lot: properties in lots 1, 1, 2 become 1, 2, 1. A property
        // without comparables still takes a number.
        nProgressivoImmobile = nProgressivoImmobile == 0 || nLotto != nIDLottoAttuale ? 1 : nProgressivoImmobile + 1;
        nIDLottoAttuale = nLotto;
        for (int k = 1; k <= n; ++k) {
            // The first row of the card gives the comparable's number used in the attachment file
            // names, which is not the same thing as its position k.
            const qint64 c = STAMPAMCA.empty() ? 0 : STAMPAMCA[0].valori.value(k - 1).toLongLong();
            Report report;
            report.setMargins(15, 15, 15, 15);
            report.setTitle(QStringLiteral("Fascicolo comparabili MCA"));
            report.setCreator(QStringLiteral("Valtor"));
            report.setAuthor(QStringLiteral("Brontel"));
            // A page can end in the middle of a table, so the footer saves the tabs and font in
            // use and puts them back.
            report.pageEnding = [this](Report &r) {
                const std::vector<ReportTab> tabs = r.tabs();
                const ReportFont font = r.font();
                r.setTabs({tab(r.marginLeft(), r.printWidth(), TabJustify::Left, BorderTop)});
                r.setFontName(cFontName);
                r.setFontSize(9);
                r.setBold(false);
                // Set after the font size, because the line height that places the footer just
                // above the bottom margin depends on it.
                r.setYPos(r.pageHeight() - r.marginBottom() - r.lineHeight());
                r.printTab(cRagioneSociale);
                r.setTabs(tabs);
                r.setFont(font);
            };
            report.begin();
            StampaScheda(report, k);
            report.end();
            // Property position and card number make the name unique within the run: third card of
            // the second property, "002003".
            const QString cNome = QDir(m_configurazione.cTempPath)
                                      .filePath(QStringLiteral("FASCICOLO COMPARABILI MCA ") + tre(p + 1) + tre(k));
            const QString cFile = NomeFileUscita(cNome, QStringLiteral("PDF"), true, false);
            QString cErrore;
            if (!report.writePdf(cFile, &cErrore))
                throw ValtorError(cErrore);
            if (!slIDAllegati.isEmpty()) {
                PdfDocument scheda = PdfDocument::load(cFile);
                const QDir cartella(cArchivioPath);
                for (const QString &nome : cartella.entryList(QDir::Files, QDir::Name)) {
                    // The folder is read in name order, so the padded numbers bring the
                    // attachments in ascending order. The prefix and the comparable's number take
                    // the first 8 characters: "$MCA$004007-" is attachment 7 of comparable 4.
                    if (!nome.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                        || !nome.startsWith(QStringLiteral("$MCA$") + tre(c), Qt::CaseInsensitive))
                        continue;
                    bool ok = false;
                    const int a = nome.mid(8, 3).toInt(&ok);
                    // The attachment number must be three digits closed by a dash, and must be one
                    // the card has listed.
                    if (!ok || a < 1 || !slIDAllegati.contains(QString::number(a)) || nome.mid(11, 1) != u'-')
                        continue;
                    try {
                        PdfDocument allegato = PdfDocument::load(cartella.filePath(nome));
                        // The stamp carries the same identifier as the card's list: "All. 2.7."
                        // there is "2.7" here.
                        if (FlagOFalso(ClientDataSetIMPOSTAZIONISTAMPA, "STAMPAIDALLEGATO"))
                            TimbraAllegato(allegato, SegnaPosizioneIdentificativo(nome, nome.left(12)),
                                QStringLiteral("%1.%2").arg(k).arg(a),
                                FlagOFalso(ClientDataSetIMPOSTAZIONISTAMPA, "STAMPAIDALLEGATOEVERYPAGE"));
                        scheda.append(allegato);
                    } catch (const PdfError &) {
                        // An attachment that cannot be read stays out of the dossier.
                    }
                }
                informazioni(scheda);
                scheda.save(cFile);
            }
            schede << cFile;
        }
    }
    if (schede.isEmpty())
        return {};
    QString cFascicolo = schede.first();
    // A single card is already the result and keeps its numbered name. With more, the parts are
    // deleted after the joined file has been saved.
    if (schede.size() > 1) {
        PdfDocument unito;
        for (const QString &s : schede)
            unito.append(PdfDocument::load(s));
        informazioni(unito);
        cFascicolo
            = NomeFileUscita(QDir(m_configurazione.cTempPath).filePath(QStringLiteral("FASCICOLO COMPARABILI MCA")),
                QStringLiteral("PDF"), true, false);
        unito.save(cFascicolo);
        for (const QString &s : schede)
            QFile::remove(s);
    }
    ApriFileAssociato(cFascicolo, ProvenienzaFile::Programma);
    return cFascicolo;
}

// The form lives for one run, so the tables are read afresh each time.
QString EseguiStampaFascicoloComparabiliMCA(
    DocumentoPratica &praticaForm, const Configurazione &configurazione, int nIDImmobile, int nIDLotto)
{
    TStampaFascicoloComparabiliMCAForm form(praticaForm, configurazione);
    form.nIDImmobile = nIDImmobile;
    form.nIDLotto = nIDLotto;
    return form.CreaFascicolo();
}
