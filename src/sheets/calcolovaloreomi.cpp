/*
 * Produces, for one property, the calculation of its normal value from OMI quotations, as a PDF or
 * a worksheet, and a PDF list of the quotations of its zone. ApriTabelle has to succeed first: it
 * places the property table on the record and limits the cadastral table to that property's rows,
 * and the output methods read both. The two PDFs share the print handlers, and m_lQuotazioni, set
 * just before printing, decides which layout they follow. The calculation rows take their
 * explanation from righeCalcolo and their amount from valoreRiga, both of which work on the
 * current cadastral row, so the loops move the table's cursor before calling them.
 */
#include "calcolovaloreomi.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "composition/frasicomuni.h"
#include "composition/stampasezioni.h"
#include "platform/core/officeconversion.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/hourglass.h"
#include "store/tabellaperid.h"
#include "valuation/valoreomi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

namespace {

QString cifra(double n, int nDecimali = 2)
{
    return FormattaNumero(n, nDecimali);
}

// Used for the coefficients, where padding zeros would suggest a precision they lack; amounts and
// areas go through cifra and keep their fixed decimals.
QString senzaZeri(double n, int nDecimali)
{
    return TogliZeriDecimali(FormattaNumero(n, nDecimali));
}

// Tells which of the two unit value formulas a row follows: group A except A/10 is interpolated
// between minimum and maximum with K, the rest takes their plain average. An empty category counts
// as the rest.
bool conK(const ClientDataSet &catasto)
{
    const QString c = CategoriaPerOMI(catasto);
    return c.startsWith(u'A') && c != QLatin1String("A/10");
}

// The floor as a number for the K factors: everything that is not a digit is dropped, so "2°"
// gives 2, and a text without digits gives 0.
int piano(const ClientDataSet &catasto)
{
    QString p = TestoOVuoto(catasto, "OMIPIANO");
    p.remove(QRegularExpression(QStringLiteral("\\D")));
    return p.toInt();
}

QString comune(const ClientDataSet &immobili)
{
    return PulisciTitolo(TestoOVuoto(immobili, "COMUNE"));
}

// Headings of the worksheet, one for each column from 0 to 7. Their order has to match the columns
// CompilaFoglio writes; the PDF has its own headings split over two lines.
const QStringList kTitoli = {QStringLiteral("Cat."), QStringLiteral("Tipologia OMI"),
    QStringLiteral("Stato conservativo"), QStringLiteral("Valore minimo"), QStringLiteral("Valore massimo"),
    QStringLiteral("Superficie"), QStringLiteral("Piano"), QStringLiteral("Valore")};

} // namespace

// Keeps the property's id without reading anything: the tables stay empty until ApriTabelle is
// called.
TCalcoloValoreOMIForm::TCalcoloValoreOMIForm(
    const Configurazione &configurazione, const QString &cArchivio, qint64 nIdImmobile)
    : CorniceStampa(configurazione, cArchivio)
    , nIDImmobile(nIdImmobile)
{
}

// Returns false when the property is not in the archive, before the cadastral data are loaded. On
// success the property table stays on the found record, which the other methods read without
// searching again.
bool TCalcoloValoreOMIForm::ApriTabelle()
{
    const QDir cartella(cArchivioPath);
    ApriTabellaPerId(ClientDataSetIMMOBILI, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    if (!ClientDataSetIMMOBILI.findKey({nIDImmobile}))
        return false;
    ClientDataSetDATICATASTALI.loadFromFile(cartella.filePath(QStringLiteral("DATICATASTALI.XML")));
    // IDIMMOBILE comes first so that a range can select on it alone; ORDINE and then IDUNICO
    // settle the order in which the rows are printed and exported.
    ClientDataSetDATICATASTALI.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"), IndexOption::Unique);
    ClientDataSetDATICATASTALI.setIndexName(QStringLiteral("PrimaryIndex"));
    // The range gives a value for the first index field only, so it keeps every row of this
    // property, and first, next and eof then stay within them.
    ClientDataSetDATICATASTALI.setRange({nIDImmobile}, {nIDImmobile});
    return true;
}

// The stored value of the current row reduced to the share being valued: 120000 with a share of
// 1/2 gives 60000. Testing the divisor first keeps a zero or empty one out of the division, and
// the value then stays whole, as it does when the two numbers are equal.
double TCalcoloValoreOMIForm::valoreRiga() const
{
    const qint64 nDivisore = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVORE")).asLargeInt();
    const qint64 nDividendo = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO")).asLargeInt();
    const double v = NumeroOZero(ClientDataSetDATICATASTALI, "OMIVALORE");
    if (nDivisore >= 1 && nDividendo != nDivisore)
        return v * double(nDividendo) / double(nDivisore);
    return v;
}

// Builds the explanation of the current row as two to five lines: the unit value and the final
// product are always there, while the K and coefficient line, the corrected unit value and the
// share appear when they apply. With lKRicalcolato K is worked out again from floor and area,
// otherwise the stored OMIFATTOREK is used; the worksheet asks for the first, the PDF for the
// second.
QStringList TCalcoloValoreOMIForm::righeCalcolo(bool lKRicalcolato) const
{
    const ClientDataSet &r = ClientDataSetDATICATASTALI;
    const double nMin = NumeroOZero(r, "OMIVALMIN");
    const double nMax = NumeroOZero(r, "OMIVALMAX");
    // A row never valued has no coefficient: it counts as 1, as in the valuation.
    const double nCoeff = NumeroOZero(r, "OMICOEFFCORRETTIVO") > 0 ? NumeroOZero(r, "OMICOEFFCORRETTIVO") : 1;
    const bool lK = conK(r);
    const bool lCoeff = nCoeff != 1;
    const double nSup = NumeroOZero(r, "OMISUPMQ");
    // K1 and K2 in the text below are computed afresh in both cases; the flag changes just the
    // result after the equals sign and the unit value derived from it. With K1 0.5 and K2 0.2 the
    // written formula comes to (0.5 + 0.6) / 4 = 0.275.
    const double nK = lKRicalcolato ? FattoreKOMI(piano(r), nSup) : NumeroOZero(r, "OMIFATTOREK");
    QStringList righe;
    QString k;
    if (lK)
        k = QStringLiteral("K = ( ") + cifra(FattoreK1OMI(nSup)) + QStringLiteral(" + 3 x ")
            + cifra(FattoreK2OMI(piano(r))) + QStringLiteral(" ) / 4 = ") + senzaZeri(nK, 4);
    if (lCoeff)
        k += (k.isEmpty() ? QString() : QStringLiteral("    ")) + QStringLiteral("CC globale = ")
            + senzaZeri(nCoeff, 6);
    if (!k.isEmpty())
        righe << k;
    // With a minimum of 1000 and a maximum of 1400, a row without K gets the average, 1200. For a
    // row with K of 0.275 the formula written out below is 1000 + 400 x 0.275 = 1110.
    const double u = lK ? ValoreUnitarioOMI(nMin, nMax, nK) : (nMin + nMax) / 2;
    if (lK)
        righe << QStringLiteral("Valore normale unitario = ") + cifra(nMin) + QStringLiteral(" + ( ") + cifra(nMax)
                + QStringLiteral(" - ") + cifra(nMin) + QStringLiteral(" ) x ") + senzaZeri(nK, 4)
                + QStringLiteral(" = ") + cifra(u);
    else
        righe << QStringLiteral("Valore normale unitario = ( ") + cifra(nMin) + QStringLiteral(" + ") + cifra(nMax)
                + QStringLiteral(" ) / 2 = ") + cifra(u);
    // Continuing from a unit value of 1200, a coefficient of 1.1 gives 1320. With a coefficient of
    // 1 the correction line is left out and the final line uses the unit value as it is.
    const double nCorretto = u * nCoeff;
    if (lCoeff)
        righe << QStringLiteral("Valore normale unitario corretto = ") + cifra(u) + QStringLiteral(" x ")
                + senzaZeri(nCoeff, 6) + QStringLiteral(" = ") + cifra(nCorretto);
    QString valore
        = QStringLiteral("Valore normale = ") + cifra(lCoeff ? nCorretto : u) + QStringLiteral(" x ") + cifra(nSup);
    // The new building factor is mentioned only when the state of repair is NORMALE, in whatever
    // case it is stored. This adds text and computes nothing: the line ends without a result,
    // since the amount stands in the value column and comes from valoreRiga.
    if (FlagOFalso(r, "OMINUOVACOSTRUZIONE") && TestoOVuoto(r, "OMISTATO").toUpper() == QLatin1String("NORMALE"))
        valore += QStringLiteral(" x 1,3 (nuova costruzione)");
    righe << valore;
    const qint64 nDivisore = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVORE")).asLargeInt();
    const qint64 nDividendo = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO")).asLargeInt();
    // Same condition as in valoreRiga, so the share is explained exactly when it has been applied
    // to the amount. The two must change together.
    if (nDivisore >= 1 && nDividendo != nDivisore)
        righe << QStringLiteral("Quota oggetto di stima = %1/%2").arg(nDividendo).arg(nDivisore);
    return righe;
}

// Saves the numbered tab sets that the printing methods restore later. Sets 4 and 5 exist in both
// layouts with different meanings: two heading lines in the calculation, heading and data line in
// the quotations. A column added here needs its text in the matching printTab sequence.
void TCalcoloValoreOMIForm::RvSystem1BeforePrint(Report &report)
{
    CorniceStampa::RvSystem1BeforePrint(report);
    const double x = report.marginLeft();
    // Replaces the current tabs with a row of adjoining columns: the first starts at the given
    // position, the others where the previous one ends. It does not save them, so a saveTabs has
    // to follow each call.
    const auto colonne = [&](const std::vector<double> &larghezze, double inizio, int nBordi, int nGrigio,
                             const std::function<TabJustify(size_t)> &allineamento) {
        report.clearTabs();
        for (size_t i = 0; i < larghezze.size(); ++i)
            report.addTab({i == 0 ? inizio : ReportTab::next, larghezze[i], allineamento(i), 1, nBordi, nGrigio});
    };
    const auto centro = [](size_t) { return TabJustify::Center; };
    if (!m_lQuotazioni) {
        report.addTab({x, 25, TabJustify::Left, 0, NoBorder, 0});
        report.addTab({ReportTab::next, nAreaStampa - 25, TabJustify::Left, 1, NoBorder, 0});
        report.saveTabs(3);
        // The fixed columns take 128 in total and the typology column gets what is left, so the
        // table fills the print area: with an area of 180 it is 52 wide.
        const std::vector<double> larghezze = {10, nAreaStampa - 128, 22, 17, 17, 15, 22, 25};
        // 4 and 5: the two lines of the heading; 6: a data line; 7: a calculation line of the block.
        colonne(larghezze, x, BorderLeft | BorderRight | BorderTop, 10, centro);
        report.saveTabs(4);
        colonne(larghezze, x, BorderLeft | BorderRight | BorderBottom, 10, centro);
        report.saveTabs(5);
        colonne(larghezze, x, BorderBox, 0,
            [](size_t i) { return i >= 3 && i <= 5 ? TabJustify::Right : TabJustify::Left; });
        // The value's column has no line between the lines of a block.
        std::vector<ReportTab> dati = report.tabs();
        dati.back().borders = BorderLeft | BorderRight | BorderTop;
        report.setTabs(dati);
        report.saveTabs(6);
        report.clearTabs();
        // One wide column for the calculation text and one of 25 for the value, the same width as
        // the last column of set 6, so the vertical lines of the block join up.
        report.addTab({x, nAreaStampa - 25, TabJustify::Left, 1, BorderLeft, 0});
        report.addTab({ReportTab::next, 25, TabJustify::Right, 2, BorderLeft | BorderRight, 0});
        report.saveTabs(7);
    } else {
        // The typology column absorbs the rest here too: together the four columns are nAreaStampa
        // - 30 wide.
        const std::vector<double> larghezze = {nAreaStampa - 94, 30, 17, 17};
        colonne(larghezze, 30, BorderBox, 10, centro);
        report.saveTabs(4);
        colonne(larghezze, 30, BorderBox, 0, [](size_t i) { return i >= 2 ? TabJustify::Right : TabJustify::Left; });
        report.saveTabs(5);
    }
    report.clearTabs();
    report.setFontName(cFontName);
}

void TCalcoloValoreOMIForm::RvSystem1Print(Report &report)
{
    if (m_lQuotazioni)
        stampaQuotazioni(report);
    else
        stampaCalcolo(report);
}

// The quotations name the source of the figures, the calculation the firm's own name.
void TCalcoloValoreOMIForm::RvSystem1PrintFooter(Report &report)
{
    StampaPiedePagina(report,
        m_lQuotazioni ? QStringLiteral("«Agenzia delle Entrate - Osservatorio del Mercato Immobiliare»")
                      : cRagioneSociale,
        lNumPag);
}

// Prints the title, the property's data and the table heading, then one block for each cadastral
// row: the data line, the lines of righeCalcolo and a closing rule, with the amount added last.
void TCalcoloValoreOMIForm::stampaCalcolo(Report &report)
{
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    report.restoreTabs(1);
    report.setFontSize(20);
    report.setBold(true);
    report.printTab(QStringLiteral("CALCOLO VALORE NORMALE"));
    report.newLine();
    report.setFontSize(10);
    report.newLine();
    report.restoreTabs(3);
    const std::pair<QString, QString> intestazioni[]
        = {{QStringLiteral("Semestre OMI:"), TestoSemestreOMI(TestoOVuoto(im, "OMISEMESTRE"))},
            {QStringLiteral("Comune:"), comune(im) + TraParentesi(TestoOVuoto(im, "PROVINCIA"))},
            {QStringLiteral("Zona:"), TestoOVuoto(im, "OMICODICEZONADESC")}};
    for (const auto &[etichetta, valore] : intestazioni) {
        report.setBold(true);
        report.printTab(etichetta);
        report.setBold(false);
        report.printTab(valore);
        report.newLine();
    }
    report.newLine();

    report.setBold(true);
    const QStringList titoli[]
        = {{QStringLiteral("Cat."), QStringLiteral("Tipologia OMI"), QStringLiteral("Stato"), QStringLiteral("Valore"),
               QStringLiteral("Valore"), QStringLiteral("Sup."), QStringLiteral("Piano"), QStringLiteral("Valore")},
            {QString(), QString(), QStringLiteral("conservativo"), QStringLiteral("minimo"), QStringLiteral("massimo"),
                QString(), QString(), QString()}};
    // The heading is two printed lines that look like one box: set 4 has the top border and set 5
    // the bottom one, with no line between them.
    for (int n = 0; n < 2; ++n) {
        report.restoreTabs(4 + n);
        for (const QString &t : titoli[n])
            report.printTab(t);
        report.newLine();
    }
    report.setBold(false);

    ClientDataSet &r = ClientDataSetDATICATASTALI;
    for (r.first(); !r.eof(); r.next()) {
        // With four lines or fewer left the block starts on a new page; the small gap between
        // blocks is needed only when it stays on the same one.
        if (report.linesLeft() <= 4)
            report.newPage();
        else
            report.setYPos(report.yPos() + 2);
        // Taken after the possible page change, because the amount is centred from this position
        // and has to refer to the page the block is on.
        const double yInizio = report.yPos();
        report.restoreTabs(6);
        for (const QString &t : {CategoriaPerOMI(r), TestoOVuoto(r, "OMITIPOLOGIA"), TestoOVuoto(r, "OMISTATO"),
                 cifra(NumeroOZero(r, "OMIVALMIN")), cifra(NumeroOZero(r, "OMIVALMAX")),
                 cifra(NumeroOZero(r, "OMISUPMQ")), DescrizionePianoOMI(TestoOVuoto(r, "OMIPIANO"))})
            report.printTab(t);
        report.newLine();
        report.restoreTabs(7);
        for (const QString &riga : righeCalcolo(false)) {
            report.printTab(riga);
            // The empty text takes up the value column, whose side borders belong to set 7; the
            // amount itself is written once the block's height is known.
            report.printTab(QString());
            report.newLine();
        }
        // The height depends on how many lines righeCalcolo gave, hence the measure at this point.
        // A block from 100 to 120 with a line height of 5 puts the amount at 100 + (20 - 5) / 2 =
        // 107.5.
        const double yFine = report.yPos();
        const double xDestra = report.marginLeft() + nAreaStampa;
        report.drawLine(report.marginLeft(), yFine, xDestra, yFine);
        // The row's value in the last column, centred on the block.
        report.setYPos(yInizio + (yFine - yInizio - report.lineHeight()) / 2);
        report.printRight(QStringLiteral("€ ") + cifra(valoreRiga()), xDestra - 2);
        // Back to the bottom of the block after writing in its middle, or the next row would be
        // printed over this one.
        report.setYPos(yFine);
    }
}

// Heading of a quotations page, used for the first page and for those that follow. It ends with
// size 10 and bold off, as the data lines expect, but with the heading's tabs still active.
void TCalcoloValoreOMIForm::intestazioneQuotazioni(Report &report)
{
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    const QString cSemestre = TestoOVuoto(im, "OMISEMESTRE");
    report.restoreTabs(1);
    report.setBold(true);
    report.setFontSize(20);
    report.printTab(QStringLiteral("COMUNE DI ") + comune(im).toUpper());
    report.newLine();
    report.setFontSize(18);
    ClientDataSet zone;
    const QString cZone = QDir(m_configurazione.cSystemPath).filePath(QStringLiteral("OMI/") + cSemestre.trimmed());
    // The zone's description needs a recognised semester, its file of zones and a matching code;
    // when one of these is absent the heading simply goes on without that line.
    if (!CartellaSemestreOMI(cSemestre).isEmpty() && QFileInfo(cZone).isFile()) {
        zone.loadFromFile(cZone);
        if (zone.locate(QStringLiteral("CODICE"), {TestoOVuoto(im, "OMICODICEZONA")})) {
            // A long description is broken into centred lines within the print area, and each one
            // advances the page by itself.
            for (const ReportTextLine &l : report.wrapText(QStringLiteral("ZONA ") + TestoOVuoto(zone, "DESCRIZIONE"),
                     report.marginLeft(), report.marginLeft() + nAreaStampa, Qt::AlignHCenter)) {
                report.printTextLine(l);
                report.newLine();
            }
        }
    }
    // The year is read from the first four characters and the semester number from the seventh on:
    // 2023 and 2 give "2° SEMESTRE 2023".
    const QString c = CartellaSemestreOMI(cSemestre);
    report.restoreTabs(1);
    report.printTab(QStringLiteral("QUOTAZIONI OMI - %1° SEMESTRE %2").arg(c.mid(6).toInt()).arg(c.left(4)));
    report.newLine();
    report.newLine();
    report.setFontSize(10);
    report.restoreTabs(4);
    for (const char *t : {"TIPOLOGIA", "STATO", "MIN", "MAX"})
        report.printTab(QLatin1String(t));
    report.newLine();
    report.setBold(false);
}

// Lists the quotations of the property's zone for its semester. Without a file of values for that
// semester the PDF holds the heading alone.
void TCalcoloValoreOMIForm::stampaQuotazioni(Report &report)
{
    // The handler serves the pages opened later by newPage; the first page is already open, so its
    // heading is printed by the direct call.
    report.pageStarted = [this](Report &r) { intestazioneQuotazioni(r); };
    intestazioneQuotazioni(report);
    const QString cFile
        = PercorsoValoriOMI(m_configurazione.cSystemPath, TestoOVuoto(ClientDataSetIMMOBILI, "OMISEMESTRE"));
    if (cFile.isEmpty() || !QFileInfo(cFile).isFile())
        return;
    ClientDataSet valori;
    valori.loadFromFile(cFile);
    // The index has to be active before the range is set, since the range applies to its leading
    // field, the zone. Within the zone the rows follow IDUNICO.
    valori.addIndex(QStringLiteral("ZonaIndex"), QStringLiteral("IDZONA;IDUNICO"));
    valori.setIndexName(QStringLiteral("ZonaIndex"));
    const QString cZona = TestoOVuoto(ClientDataSetIMMOBILI, "OMICODICEZONA");
    valori.setRange({cZona}, {cZona});
    for (valori.first(); !valori.eof(); valori.next()) {
        if (report.linesLeft() < 3)
            report.newPage();
        // Restored for each row and not once before the loop, because a page change prints the
        // heading and leaves set 4 in use.
        report.restoreTabs(5);
        report.printTab(DescrizioneTipologiaOMI(TestoOVuoto(valori, "IDTIPOLOGIA")).toUpper());
        report.printTab(TestoOVuoto(valori, "STATO"));
        report.printTab(cifra(NumeroOZero(valori, "MIN"), 0));
        report.printTab(cifra(NumeroOZero(valori, "MAX"), 0));
        report.newLine();
    }
}

// The flag is set before StampaPDF because the tab sets, the body and the footer all depend on it;
// the same holds for StampaQuotazioni.
QString TCalcoloValoreOMIForm::StampaCalcolo()
{
    m_lQuotazioni = false;
    return StampaPDF({QStringLiteral("CALCOLO VALORE NORMALE"), QStringLiteral("Calcolo valore normale")});
}

QString TCalcoloValoreOMIForm::StampaQuotazioni()
{
    m_lQuotazioni = true;
    return StampaPDF({QStringLiteral("QUOTAZIONI OMI"), QStringLiteral("Quotazioni OMI")});
}

// Fills one sheet: property data in rows 0 to 2, headings in row 4, and from row 6 a block for
// each cadastral row, made of the data and the calculation lines below them. Amounts and areas are
// written as numbers, not as the formatted text of the PDF, so they can be used in formulas.
void TCalcoloValoreOMIForm::CompilaFoglio(Workbook &w)
{
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    const QString cFont = LeggiImpostazioniStampa(cArchivioPath).cFontName;
    const int f = w.addSheet(QStringLiteral("Calcolo del valore normale"));
    CellFormat base;
    base.fontSize = 8;
    base.fontName = cFont;
    // Sets value and format together, replacing the format the cell had; the variants are
    // therefore prepared as copies of base.
    const auto scrivi = [&](int riga, int colonna, const QVariant &valore, CellFormat formato) {
        SpreadsheetCell &c = w.cell(f, riga, colonna);
        c.value = valore;
        c.format = formato;
    };
    CellFormat etichetta = base;
    etichetta.bold = true;
    etichetta.fontSize = 10;
    CellFormat intestazione = base;
    intestazione.fontSize = 10;
    const std::pair<QString, QString> righe[]
        = {{QStringLiteral("Semestre OMI:"), TestoSemestreOMI(TestoOVuoto(im, "OMISEMESTRE"))},
            {QStringLiteral("Comune:"), comune(im) + TraParentesi(TestoOVuoto(im, "PROVINCIA"))},
            {QStringLiteral("Zona:"), TestoOVuoto(im, "OMICODICEZONADESC")}};
    int riga = 0;
    for (const auto &[e, v] : righe) {
        scrivi(riga, 0, e, etichetta);
        scrivi(riga, 1, v, intestazione);
        ++riga;
    }
    ++riga;
    CellFormat titolo = base;
    titolo.horizontal = HorizontalAlignment::Center;
    titolo.bold = true;
    for (int c = 0; c < 8; ++c)
        scrivi(riga, c, kTitoli[c], titolo);
    w.setColumnWidth(f, 0, 104);
    w.setColumnWidth(f, 1, 128);
    for (int c = 2; c <= 4; ++c)
        w.setColumnWidth(f, c, c == 2 ? 114 : 96);
    riga += 2;

    CellFormat importo = base;
    importo.builtInFormat = 7;
    importo.horizontal = HorizontalAlignment::Right;
    CellFormat valore = importo;
    valore.verticalCenter = true;
    ClientDataSet &r = ClientDataSetDATICATASTALI;
    for (r.first(); !r.eof(); r.next()) {
        const int inizio = riga;
        scrivi(riga, 0, CategoriaPerOMI(r), base);
        scrivi(riga, 1, TestoOVuoto(r, "OMITIPOLOGIA"), base);
        scrivi(riga, 2, TestoOVuoto(r, "OMISTATO"), base);
        scrivi(riga, 3, NumeroOZero(r, "OMIVALMIN"), importo);
        scrivi(riga, 4, NumeroOZero(r, "OMIVALMAX"), importo);
        scrivi(riga, 5, NumeroOZero(r, "OMISUPMQ"), base);
        scrivi(riga, 6, DescrizionePianoOMI(TestoOVuoto(r, "OMIPIANO")), base);
        scrivi(riga, 7, valoreRiga(), valore);
        // Each line gets a row of its own merged over columns 0 to 6, which leaves column 7 free
        // for the value.
        for (const QString &t : righeCalcolo(true)) {
            ++riga;
            scrivi(riga, 0, t, base);
            w.mergeCells(f, {riga, 0, riga, 6});
        }
        // The value spans the whole block: with data in row 6 and three calculation lines, column
        // 7 is merged from row 6 to row 9 and the next block starts at row 10.
        if (riga > inizio)
            w.mergeCells(f, {inizio, 7, riga, 7});
        ++riga;
    }
}

// Writes the worksheet to the temporary folder, opens it and returns the path of the file opened.
// The xls format is obtained by converting the xlsx; without LibreOffice the user is told and gets
// the xlsx instead.
QString TCalcoloValoreOMIForm::EsportaCalcolo(bool lXls)
{
    const HourglassGuard clessidra;
    Workbook w;
    CompilaFoglio(w);
    const QString cXlsx = NomeFileUscita(
        QDir(m_configurazione.cTempPath).filePath(QStringLiteral("CalcoloOmi")), QStringLiteral("xlsx"), true, false);
    w.saveXlsx(cXlsx);
    QString cFile = cXlsx;
    if (lXls) {
        if (!OfficeConversion::available()) {
            MessaggioInformazione(QStringLiteral("LibreOffice non è installato: il calcolo è stato salvato nel formato "
                                                 "xlsx."));
        } else {
            const QString cXls = NomeFileUscita(QDir(m_configurazione.cTempPath).filePath(QStringLiteral("CalcoloOmi")),
                QStringLiteral("XLS"), true, false);
            OfficeConversion::convert(cXlsx, cXls);
            // The xlsx was just the source of the conversion, so it is removed after convert
            // returns, and the path to open becomes that of the xls.
            QFile::remove(cXlsx);
            cFile = cXls;
        }
    }
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}

// Runs one output for a property: 1 the calculation as PDF, 2 the worksheet, 3 the zone's
// quotations. An empty string means that the property was not found or the type is none of these.
// The tables are opened for all three, since the quotations too take semester and zone from the
// property.
QString CalcoloValoreNormale(
    const Configurazione &configurazione, const QString &cArchivioPath, int nTipo, qint64 nIdImmobile)
{
    TCalcoloValoreOMIForm form(configurazione, cArchivioPath, nIdImmobile);
    if (!form.ApriTabelle())
        return {};
    switch (nTipo) {
    case 1:
        return form.StampaCalcolo();
    case 2:
        return form.EsportaCalcolo();
    case 3:
        return form.StampaQuotazioni();
    default:
        return {};
    }
}
