/*
 * Builds the property register, printed as a ruled landscape PDF or exported as a workbook, from
 * one row per cadastral record of the requested properties. StampaBrogliaccio loads the property
 * table and the cadastral table, gives the latter an index that starts with the property id, and
 * then picks the output by format. Both outputs walk sIDImmobili in its own order, find the
 * property, narrow the cadastral table to it with a range, and lift the range before going on. The
 * tables must therefore be open and indexed before either one runs. In the PDF, the page-start
 * handler draws the grid and sets the tabs that the rows are then printed into.
 */
#include "stampabrogliaccio.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "common/testi.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/hourglass.h"
#include "store/documentopratica.h"
// After the store headers: its TestoCampo is a type there.
#include "composition/frasicomuni.h"
#include "store/tabellaperid.h"

#include <QDir>

namespace {

// Inner margin of the report tabs, 1.27 mm, which keeps text clear of the vertical rules.
constexpr double margine = 5 * 0.254;

// One printed column. The same width drives the vertical rule, the heading and the row tab, so the
// three stay aligned when a width changes here.
struct ColonnaBrogliaccio {
    const char *titolo;
    double mm;
    TabJustify allineamento;
};

// The order must match the cells returned by CelleRiga, 15 in both. The widths add up to 267 mm,
// so a new or wider column has to take its space from the others to stay inside the box.
const ColonnaBrogliaccio colonne[] = {{"Comune", 52, TabJustify::Left}, {"Indirizzo", 40, TabJustify::Left},
    {"Catasto", 15, TabJustify::Left}, {"Sez", 10, TabJustify::Left}, {"FG", 10, TabJustify::Right},
    {"Num", 10, TabJustify::Right}, {"Sub", 10, TabJustify::Right}, {"ZC", 10, TabJustify::Right},
    {"CAT", 10, TabJustify::Right}, {"CL", 10, TabJustify::Right}, {"Qualità", 25, TabJustify::Left},
    {"Consistenza", 20, TabJustify::Right}, {"Rendita", 15, TabJustify::Right}, {"Quota", 10, TabJustify::Right},
    {"Valore Catastale", 20, TabJustify::Right}};

// A number with thousands separators and its field's decimals.
QString cifra(const ClientDataSet &ds, const char *campo)
{
    // A missing or null field gives an empty cell rather than a zero.
    const Field *f = ds.findField(QString::fromLatin1(campo));
    if (!f || f->isNull())
        return QString();
    // For a BCD field the size is its number of decimals, so a size of 4 prints four; other
    // numeric types get two.
    return FormattaNumero(f->asFloat(), f->dataType() == ftBCD ? f->size() : 2);
}

// True for a land row, marked "CT" whatever its case or outer spaces. Any other value, including
// an empty one, is treated as not land.
bool terreni(const ClientDataSet &catasto)
{
    return TestoOVuoto(catasto, "CATASTO").trimmed().compare(QLatin1String("CT"), Qt::CaseInsensitive) == 0;
}

// Ownership share as a fraction. A zero or missing divisor is shown as 1, so 1 with no divisor
// gives "1/1", while 1 and 2 give "1/2".
QString quota(const ClientDataSet &catasto)
{
    const QString divore = TestoOVuoto(catasto, "DIVORE");
    return TestoOVuoto(catasto, "DIVENDO") + u'/'
        + (NumeroOZero(catasto, "DIVORE") == 0 ? QStringLiteral("1") : divore);
}

// Area of a land row with its unit; zero or a negative number leaves the cell empty.
QString superficie(const ClientDataSet &catasto)
{
    const double s = NumeroOZero(catasto, "SUPCAT");
    return s > 0 ? FormattaGenerale(s) + QStringLiteral(" m²") : QString();
}

} // namespace

TStampaBrogliaccioImmobiliForm::TStampaBrogliaccioImmobiliForm(
    DocumentoPratica &praticaForm, const Configurazione &configurazione)
    : CorniceStampa(configurazione, praticaForm.cArchivioPath)
    , fPraticaForm(praticaForm)
{
}

// Loads the tables, then hands over to the chosen output. Format 1 goes through the PDF frame of
// the base class; any other value exports the workbook.
QString TStampaBrogliaccioImmobiliForm::StampaBrogliaccio()
{
    const QDir cartella(cArchivioPath);
    ApriTabellaPerId(ClientDataSetIMMOBILI, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    ClientDataSetDATICATASTALI.loadFromFile(cartella.filePath(QStringLiteral("DATICATASTALI.XML")));
    // The property id has to come first because both outputs set a range on it. Within a property,
    // rows follow ORDINE, and IDUNICO settles equal positions.
    ClientDataSetDATICATASTALI.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    ClientDataSetDATICATASTALI.setIndexName(QStringLiteral("PrimaryIndex"));
    if (nFormatoStampa != 1) {
        const HourglassGuard clessidra;
        Workbook workbook;
        EsportaBrogliaccio(workbook);
        const QString cFile
            = NomeFileUscita(QDir(m_configurazione.cTempPath).filePath(QStringLiteral("BrogliaccioImmobili")),
                QStringLiteral("xlsx"), true, false);
        workbook.saveXlsx(cFile);
        ApriFileAssociato(cFile, ProvenienzaFile::Programma);
        return cFile;
    }
    return StampaPDF({QStringLiteral("BROGLIACCIO IMMOBILI"), QString(), false});
}

// The base setup runs first, so the font, size and page handler set after it are the ones in
// force. The handler captures this object, which must outlive the printing.
void TStampaBrogliaccioImmobiliForm::RvSystem1BeforePrint(Report &report)
{
    report.setOrientation(Report::Orientation::Landscape);
    CorniceStampa::RvSystem1BeforePrint(report);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(8);
    report.pageStarted = [this](Report &r) { RvSystem1NewPage(r); };
}

// Draws the fixed parts of a page and leaves the report ready for rows: column tabs set, bold off,
// cursor below the headings. RvSystem1Print relies on that state after each page break.
void TStampaBrogliaccioImmobiliForm::RvSystem1NewPage(Report &report)
{
    const double W = nAreaStampa;
    const double L = report.marginLeft();
    const double T = report.marginTop();
    const double B = report.pageHeight() - report.marginBottom();
    // Header and footer use a font two points smaller, raised again by two below; the steps must
    // stay paired or the size would drift from page to page.
    report.setFontSize(report.font().size - 2);
    const std::vector<ReportTab> tabs = report.tabs();
    report.setTabs({{L, W / 2, TabJustify::Left, margine, BorderBottom, 0},
        {ReportTab::next, W / 2, TabJustify::Right, margine, BorderBottom, 0}});
    report.printTab(QStringLiteral("BROGLIACCIO IMMOBILI"));
    report.printTab(cRagioneSociale);
    // The footer sits on the last line above the bottom margin.
    report.setYPos(B - report.lineHeight());
    report.setTabs({{L, W / 2, TabJustify::Left, margine, BorderTop, 0},
        {ReportTab::next, W / 2, TabJustify::Right, margine, BorderTop, 0}});
    report.printTab(QString());
    // The total is a macro because the number of pages is not yet known while this one is drawn.
    report.printTab(QStringLiteral("Pagina %1 di %2").arg(report.currentPage()).arg(Report::totalPagesMacro()));
    report.setTabs(tabs);
    report.setFontSize(report.font().size + 2);

    // The box leaves 5 mm at top and bottom for header and footer. With T at 10 and B at 200 it
    // runs from 15 to 195.
    report.drawBox(QRectF(L, T + 5, W, B - 5 - (T + 5)), 0, BorderBox);
    double x = L;
    for (const ColonnaBrogliaccio &c : colonne) {
        x += c.mm;
        // The right edge already belongs to the box, so no rule is drawn there; the 0.01 absorbs
        // rounding in the summed widths.
        if (x < L + W - 0.01)
            report.drawLine(x, T + 5, x, B - 5);
    }
    report.drawLine(L, T + 15, L + W, T + 15);
    report.setBold(true);
    x = L;
    for (size_t i = 0; i < std::size(colonne); ++i) {
        const ColonnaBrogliaccio &c = colonne[i];
        // The last title is too long for one line of its column, so it is split over two lines
        // placed around the height used by the others.
        if (i + 1 == std::size(colonne)) {
            StampaTestoAllineato(report, QStringLiteral("Valore"), 2, x, x + c.mm, T + 9, false, true);
            StampaTestoAllineato(report, QStringLiteral("Catastale"), 2, x, x + c.mm, T + 13, false, true);
        } else {
            StampaTestoAllineato(report, QString::fromUtf8(c.titolo), 2, x, x + c.mm, T + 11, false, true);
        }
        x += c.mm;
    }
    // Row tabs repeat the widths used for the rules, so each cell falls between its own two lines.
    report.clearTabs();
    for (size_t i = 0; i < std::size(colonne); ++i)
        report.addTab({i == 0 ? L : ReportTab::next, colonne[i].mm, colonne[i].allineamento, margine, NoBorder, 0});
    report.setBold(false);
    report.setYPos(T + 16);
}

// Reads the current record of both tables, so the caller must have positioned them. Land rows show
// UBICAZIONE under "Qualità" and their area under "Consistenza"; other rows leave the first empty
// and show their stored CONSISTENZA.
QStringList TStampaBrogliaccioImmobiliForm::CelleRiga() const
{
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    const ClientDataSet &c = ClientDataSetDATICATASTALI;
    const bool lTerreni = terreni(c);
    return {PulisciTitolo(TestoOVuoto(im, "COMUNE")), TestoOVuoto(im, "INDIRIZZO"), TestoOVuoto(c, "CATASTO"),
        TestoOVuoto(c, "SEZIONE"), TestoOVuoto(c, "FOGLIO"), TestoOVuoto(c, "MAPPALE"), TestoOVuoto(c, "SUB"),
        TestoOVuoto(c, "ZONA"), TestoOVuoto(c, "CATEGORIA"), TestoOVuoto(c, "CLASSE"),
        lTerreni ? TestoOVuoto(c, "UBICAZIONE") : QString(), lTerreni ? superficie(c) : TestoOVuoto(c, "CONSISTENZA"),
        cifra(c, "RENDITA"), quota(c), cifra(c, "VALORECATASTALE")};
}

// Prints the requested properties in list order. An id not found is skipped, and a property
// without cadastral rows prints nothing.
void TStampaBrogliaccioImmobiliForm::RvSystem1Print(Report &report)
{
    // The search below moves the current property; the bookmark puts it back at the end.
    const Bookmark segno = ClientDataSetIMMOBILI.bookmark();
    for (const QString &cId : sIDImmobili) {
        if (!ClientDataSetIMMOBILI.findKey({cId.toInt()}))
            continue;
        ClientDataSetDATICATASTALI.setRange({cId.toInt()}, {cId.toInt()});
        for (ClientDataSetDATICATASTALI.first(); !ClientDataSetDATICATASTALI.eof(); ClientDataSetDATICATASTALI.next()) {
            // Breaking while a few lines remain keeps rows above the bottom of the box, which ends
            // 5 mm before the margin.
            if (report.linesLeft() < 3)
                report.newPage();
            for (const QString &t : CelleRiga())
                report.printTab(t);
            report.newLine();
        }
        ClientDataSetDATICATASTALI.cancelRange();
    }
    ClientDataSetIMMOBILI.gotoBookmark(segno);
}

// Writes one block per property on a single sheet. It relies on the index set by
// StampaBrogliaccio, since it ranges the cadastral table by property id.
void TStampaBrogliaccioImmobiliForm::EsportaBrogliaccio(Workbook &w)
{
    if (w.sheetCount() == 0)
        w.addSheet(QStringLiteral("Brogliaccio immobili"));
    w.setSheetName(0, QStringLiteral("Brogliaccio immobili"));
    const auto formato = [](bool lGrassetto, HorizontalAlignment a) {
        CellFormat f;
        f.fontSize = 10;
        f.bold = lGrassetto;
        f.fontColour = Qt::black;
        f.horizontal = a;
        f.setAllBorders(BorderStyle::Thin);
        return f;
    };
    const auto scrivi = [&](int r, int c, const QVariant &v, const CellFormat &f) {
        SpreadsheetCell &cella = w.cell(0, r, c);
        cella.value = v;
        cella.format = f;
    };
    // A zero amount leaves the cell blank but bordered. Other amounts stay numeric, with the euro
    // sign coming from the format, so they can still be summed.
    const auto importo = [&](int r, int c, double v) {
        CellFormat f = formato(false, HorizontalAlignment::Right);
        f.numberFormat = QStringLiteral("\"€ \"#,##0.00");
        scrivi(r, c, v == 0 ? QVariant() : QVariant(v), f);
    };
    const ClientDataSet &im = ClientDataSetIMMOBILI;
    ClientDataSet &c = ClientDataSetDATICATASTALI;
    const Bookmark segno = ClientDataSetIMMOBILI.bookmark();
    // Row counter, from zero. The first title goes to row 1, its headings to row 3 and its data
    // from row 4; with two data rows the counter ends at 6 and the next title lands on row 7,
    // leaving a blank row between blocks.
    int nRiga = 0;
    bool lRighe = false;
    bool lParticelle = false;
    for (const QString &cId : sIDImmobili) {
        if (!ClientDataSetIMMOBILI.findKey({cId.toInt()}))
            continue;
        const bool lEdificio = im.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
        // Only a property of type 2 with the flag set gets the two extra land value columns.
        const bool lPerParticella = !lEdificio && im.fieldByName(QStringLiteral("TIPO")).asInteger() == 2
            && im.fieldByName(QStringLiteral("VALOREUNISINGOLAPARTICELLA")).asBoolean();
        // Must equal the number of headings below: 14 common ones plus the zone make 15, and the
        // two land values make 17.
        const int nColonne = lPerParticella ? 17 : 15;
        c.setRange({cId.toInt()}, {cId.toInt()});
        bool lPrima = true;
        for (c.first(); !c.eof(); c.next()) {
            // Title and headings wait for the first cadastral row, so a property without rows
            // leaves no empty block.
            if (lPrima) {
                lPrima = false;
                ++nRiga;
                QString t = QStringLiteral("COMUNE DI ") + PulisciTitolo(TestoOVuoto(im, "COMUNE"))
                    + TraParentesi(TestoOVuoto(im, "PROVINCIA"));
                const QString frazione = TestoOVuoto(im, "FRAZIONE");
                // The word "frazione" is added only when the text lacks it: "Borgo" becomes ",
                // frazione Borgo", while "Fraz. Borgo" is kept as it is.
                if (!frazione.isEmpty())
                    t += frazione.contains(QLatin1String("frazione"), Qt::CaseInsensitive)
                            || frazione.contains(QLatin1String("fraz."), Qt::CaseInsensitive)
                        ? QStringLiteral(", ") + frazione
                        : QStringLiteral(", frazione ") + frazione;
                if (!TestoOVuoto(im, "INDIRIZZO").isEmpty()) {
                    t += QStringLiteral(" - ") + TestoOVuoto(im, "INDIRIZZO");
                    if (!TestoOVuoto(im, "NCIVICO").isEmpty())
                        t += QStringLiteral(", ") + TestoOVuoto(im, "NCIVICO");
                }
                if (!TestoOVuoto(im, "NORMEPRGPUC").isEmpty())
                    t += QStringLiteral(" (PRG/PUC vigente: ") + TestoOVuoto(im, "NORMEPRGPUC") + u')';
                CellFormat f = formato(true, HorizontalAlignment::Left);
                f.wrap = true;
                // Each cell of the range to be merged gets the format, so the border runs around
                // the whole title; only the first holds text.
                for (int k = 0; k < nColonne; ++k)
                    scrivi(nRiga, k, k == 0 ? QVariant(t) : QVariant(), f);
                w.mergeCells(0, {nRiga, 0, nRiga, nColonne - 1});
                nRiga += 2;
                QStringList titoli {QStringLiteral("Catasto"), QStringLiteral("Sez"), QStringLiteral("FG"),
                    QStringLiteral("Num."), QStringLiteral("Sub"), QStringLiteral("ZC"), QStringLiteral("CAT"),
                    QStringLiteral("CL"), QStringLiteral("Qualità"), QStringLiteral("Consistenza"),
                    QStringLiteral("Rendita"), QStringLiteral("Quota"), QStringLiteral("Valore catastale"),
                    lEdificio ? QStringLiteral("Valore OMI") : QStringLiteral("Valore VAM")};
                if (lPerParticella)
                    titoli << QStringLiteral("Valore a m²") << QStringLiteral("Valore stimato");
                titoli << QStringLiteral("Zona urbanistica");
                CellFormat ft = formato(true, HorizontalAlignment::Center);
                ft.background = QColor(217, 225, 242);
                for (int k = 0; k < titoli.size(); ++k)
                    scrivi(nRiga, k, titoli[k], ft);
                ++nRiga;
            }
            const CellFormat sx = formato(false, HorizontalAlignment::Left);
            const CellFormat dx = formato(false, HorizontalAlignment::Right);
            const bool lTerreni = terreni(c);
            int k = 0;
            // Writes the next cell and advances k, as the importo calls do, so the order of these
            // calls must follow the headings.
            const auto cella = [&](const QString &t, const CellFormat &f) {
                scrivi(nRiga, k++, t.isEmpty() ? QVariant() : QVariant(t), f);
            };
            cella(TestoOVuoto(c, "CATASTO"), sx);
            for (const char *campo : {"SEZIONE", "FOGLIO", "MAPPALE", "SUB", "ZONA", "CATEGORIA", "CLASSE"})
                cella(TestoOVuoto(c, campo), dx);
            cella(lTerreni ? TestoOVuoto(c, "UBICAZIONE") : QString(), sx);
            cella(lTerreni ? superficie(c) : TestoOVuoto(c, "CONSISTENZA"), dx);
            importo(nRiga, k++, NumeroOZero(c, "RENDITA"));
            cella(quota(c), dx);
            importo(nRiga, k++, NumeroOZero(c, "VALORECATASTALE"));
            importo(nRiga, k++, NumeroOZero(c, lEdificio ? "OMIVALORE" : "VAMVALORE"));
            if (lPerParticella) {
                importo(nRiga, k++, NumeroOZero(c, "VALORESTIMATOUNITERRENO"));
                importo(nRiga, k++, NumeroOZero(c, "VALORESTIMATOTOTTERRENO"));
            }
            cella(TestoOVuoto(c, "ZONATESTO"), sx);
            ++nRiga;
            lRighe = true;
            lParticelle = lParticelle || lPerParticella;
        }
        c.cancelRange();
    }
    ClientDataSetIMMOBILI.gotoBookmark(segno);
    // Widths of the 14 columns common to both layouts.
    const int larghezze[] = {70, 40, 40, 60, 40, 40, 40, 40, 180, 90, 90, 60, 120, 120};
    for (int k = 0; k < int(std::size(larghezze)); ++k)
        w.setColumnWidth(0, k, larghezze[k]);
    // Column widths belong to the whole sheet. As soon as one property uses the 17 column layout,
    // columns 14 and 15 are sized for amounts and 16 for the zone; otherwise column 14 holds the
    // zone and gets the wide size.
    if (lParticelle) {
        w.setColumnWidth(0, 14, 120);
        w.setColumnWidth(0, 15, 120);
        w.setColumnWidth(0, 16, 300);
    } else if (lRighe) {
        w.setColumnWidth(0, 14, 300);
    }
}

QString EseguiStampaBrogliaccio(
    DocumentoPratica &praticaForm, const Configurazione &configurazione, const QStringList &sIDImmobili, int nFormato)
{
    TStampaBrogliaccioImmobiliForm form(praticaForm, configurazione);
    form.sIDImmobili = sIDImmobili;
    form.nFormatoStampa = nFormato;
    return form.StampaBrogliaccio();
}
