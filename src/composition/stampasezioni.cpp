/*
 * Prints report sections line by line, with or without a box, and places pictures, fitted text and
 * page footers. A section's text is first laid out into lines, by word wrap for plain text or by
 * rich-text layout for RTF; one common loop then prints them, and before each line it checks the
 * room left, closing the section and starting it again on a new page when needed. The box is not
 * drawn as a rectangle: it is made of the borders of tab cells row by row, so the report's current
 * tabs and font are shared state that the helpers set, save and restore.
 */
#include "stampasezioni.h"

#include "common/pdf_immagini.h"
#include "common/testirtf.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "platform/richtext/rtfreader.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <memory>

namespace {

constexpr double margineInterno = 0.04 * 25.4; // 0.04 inch
const QString cSegueInizio = QStringLiteral(" (... segue),");
const QString cSegue = QStringLiteral(" (... segue)");

void impostaFont(Report &report, const QString &cFontName, double nDimensione)
{
    report.setFontName(cFontName);
    report.setFontSize(nDimensione);
}

// The two side cells of a section's lines: 4 mm at 15 mm, then 176 mm; boxed, with the box's side lines.
void impostaCelleLaterali(Report &report, bool lBordo, int nBordiExtra = NoBorder)
{
    report.clearTabs();
    // The left cell carries only the left side and the right cell only the right side, so no line
    // shows between them. Together they span 15 + 4 + 176 = 195 mm, the same right edge as the
    // title band at 15 + 180.
    report.addTab({15, 4, TabJustify::Left, 0, (lBordo ? BorderLeft : NoBorder) | nBordiExtra, 0});
    report.addTab(
        {ReportTab::next, 176, TabJustify::Left, margineInterno, (lBordo ? BorderRight : NoBorder) | nBordiExtra, 0});
}

void rigaCelle(Report &report)
{
    // Empty cells still draw their borders, so this row continues the box's sides at the height of
    // the current font.
    report.printTab(QString());
    report.printTab(QString());
    report.newLine();
}

// One row of the boxed title band: one shaded tab across the printable width.
void rigaTitolo(Report &report, int nBordi, const QString &cTesto)
{
    report.clearTabs();
    report.addTab({15, 180, TabJustify::Left, margineInterno, nBordi, 10});
    report.printTab(cTesto);
    report.newLine();
}

QString testoDaCampo(const Field *campo, const QString &cTesto)
{
    // A field, when given, takes precedence over the text, even if the field is empty.
    return campo ? TestoDaRTF(campo->asString()) : cTesto;
}

// Before a line: a page break when fewer than 2 lines are left, closing the section and repeating the title.
void spazioRiga(Report &report, const QString &cTitolo, bool lBordo, const QString &cFontName,
    const QString &cSegueTesto, double nDimensioneTesto)
{
    if (report.linesLeft() >= 2)
        return;
    // The order matters: the box is closed on the old page before the break. Only a boxed section
    // repeats its title, so "Note" continues as "Note (... segue)"; otherwise just the side cells
    // are set again.
    if (!cTitolo.isEmpty())
        ChiudiSezione(report, lBordo, cFontName);
    report.newPage();
    if (lBordo && !cTitolo.isEmpty())
        StampaTitoloSezione(report, cTitolo + cSegueTesto, lBordo, cFontName);
    else
        impostaCelleLaterali(report, lBordo);
    // StampaTitoloSezione leaves size 10, so the size of the running text has to be put back.
    impostaFont(report, cFontName, nDimensioneTesto);
}

void stampaSezione(Report &report, const QString &cTitolo, bool lBordo, const QString &cFontName, bool lRTF,
    const std::function<std::vector<ReportTextLine>(double, double)> &impagina, bool lSoloSpazio)
{
    // Only the font is given back at the end. The tabs remain those of the side cells, so a caller
    // with its own columns must set them again.
    const ReportFont fontPrecedente = report.font();
    const double nDimensioneTesto = lRTF ? 20 : 10;
    if (!cTitolo.isEmpty()) {
        if (TitoloSezioneSuNuovaPagina(report, lBordo))
            report.newPage();
        StampaTitoloSezione(report, cTitolo, lBordo, cFontName);
    } else {
        impostaCelleLaterali(report, lBordo);
    }
    // Covers the case where the title fits but the first line does not; the repeated title then
    // carries the suffix with the comma.
    spazioRiga(report, cTitolo, lBordo, cFontName, cSegueInizio, 10);
    impostaFont(report, cFontName, nDimensioneTesto);
    const double x1 = lBordo ? 17 : 16;
    const double x2 = lBordo ? 193 : 194;
    // The layout is asked for only now, after the text font is set, because wrapping depends on
    // it. The limits give 176 mm of text inside a box and 178 mm without one.
    for (const ReportTextLine &riga : impagina(x1, x2)) {
        spazioRiga(report, cTitolo, lBordo, cFontName, cSegue, nDimensioneTesto);
        if (riga.height > 0)
            report.setCurrentLineHeight(riga.height, riga.ascent);
        // The two empty cells draw the box sides for this row; the text is then printed over them
        // at the position fixed by the layout, not by the tabs.
        report.printTab(QString());
        report.printTab(QString());
        report.printTextLine(riga);
        report.newLine();
    }
    // An unboxed section is set off by a blank line, except for rich text made of a single space,
    // which already printed its one line.
    if (!lBordo && !(lRTF && lSoloSpazio))
        report.newLine();
    if (!cTitolo.isEmpty())
        ChiudiSezione(report, lBordo, cFontName);
    report.setFont(fontPrecedente);
}

Qt::Alignment allineamento(int nAllineamento)
{
    switch (nAllineamento) {
    case SezioneSinistra:
        return Qt::AlignLeft;
    case SezioneDestra:
        return Qt::AlignRight;
    case SezioneGiustificata:
        return Qt::AlignJustify;
    default:
        // Any value outside the three named ones is centred.
        return Qt::AlignHCenter;
    }
}

} // namespace

void StampaTitoloSezione(Report &report, const QString &cTitolo, bool lBordo, const QString &cFontName)
{
    // The caller's underline is remembered because the title changes it. A boxed title is
    // underlined only if the caller had underline on, an unboxed one in every case. Bold is always
    // off on return.
    const bool lSottolineato = report.font().underline;
    if (lBordo) {
        impostaFont(report, cFontName, 3);
        report.setBold(false);
        // Three rows form one band: a thin one with the top border, the title, and a thin one with
        // the bottom border. Each has the side borders, so they join into a single frame.
        rigaTitolo(report, BorderLeft | BorderRight | BorderTop, QString());
        impostaFont(report, cFontName, 13);
        report.setBold(true);
        report.setUnderline(lSottolineato);
        rigaTitolo(report, BorderLeft | BorderRight, QStringLiteral(" ") + cTitolo);
        report.setBold(false);
        report.setUnderline(false);
        impostaFont(report, cFontName, 3);
        rigaTitolo(report, BorderLeft | BorderRight | BorderBottom, QString());
    } else {
        impostaFont(report, cFontName, 3);
        report.newLine();
        impostaFont(report, cFontName, 13);
        report.setBold(true);
        report.setUnderline(true);
        report.clearTabs();
        report.addTab({16, 180, TabJustify::Left, 0, NoBorder, 0});
        report.printTab(cTitolo);
        report.newLine();
        report.setBold(false);
        report.setUnderline(false);
    }
    // Leaves the report ready for text: side cells set, a thin spacer row printed and size 10
    // selected.
    impostaCelleLaterali(report, lBordo);
    impostaFont(report, cFontName, 3);
    rigaCelle(report);
    impostaFont(report, cFontName, 10);
    report.setUnderline(lSottolineato);
}

void ChiudiSezione(Report &report, bool lBordo, const QString &cFontName)
{
    if (!lBordo)
        return;
    // Tabs and font are saved because a section may be closed in the middle of its text, and the
    // caller goes on with them.
    const std::vector<ReportTab> schede = report.tabs();
    const ReportFont font = report.font();
    impostaFont(report, cFontName, 3);
    impostaCelleLaterali(report, true);
    rigaCelle(report);
    report.clearTabs();
    // The box's bottom line is the top border of this extra row, which has no sides of its own.
    report.addTab({15, 4, TabJustify::Left, 0, BorderTop, 0});
    report.addTab({ReportTab::next, 176, TabJustify::Left, margineInterno, BorderTop, 0});
    report.printTab(QString());
    report.printTab(QString());
    impostaFont(report, cFontName, 10);
    report.newLine();
    report.setTabs(schede);
    report.setFont(font);
}

void StampaSezioneTesto(Report &report, const QString &cTitolo, bool lBordo, int nAllineamento, const QString &cTesto,
    const QString &cFontName, const Field *campo)
{
    const QString cTestoSezione = testoDaCampo(campo, cTesto);
    // Leaving here prints nothing at all, so an empty section does not show a bare title.
    if (cTestoSezione.isEmpty())
        return;
    stampaSezione(
        report, cTitolo, lBordo, cFontName, false,
        [&](double x1, double x2) { return report.wrapText(cTestoSezione, x1, x2, allineamento(nAllineamento)); },
        false);
}

void StampaSezioneTestoRTF(Report &report, const QString &cTitolo, bool lBordo, const QString &cTestoRTF,
    const QString &cFontName, const Field *campo)
{
    const QString cRTF = campo ? campo->asString() : cTestoRTF;
    QTextDocument documento;
    // Content that is not RTF is taken as plain text and follows the same rich-text path.
    if (RtfReader::isRtf(cRTF))
        RtfReader::read(cRTF, documento);
    else
        documento.setPlainText(cRTF);
    StampaSezioneTestoRTF(report, cTitolo, lBordo, documento, cFontName);
}

bool TitoloSezioneSuNuovaPagina(const Report &report, bool lBordo)
{
    // PaginaTitoloSezione relies on this same test to foretell the page, so the limits must stay
    // shared with the printing code.
    return report.linesLeft() < (lBordo ? 5 : 3);
}

int PaginaPrimoTesto(const Report &report, size_t nDaVoce, int nAltrimenti)
{
    for (size_t k = nDaVoce; k < report.items().size(); ++k) {
        const ReportItem &voce = report.items()[k];
        // Blank items are skipped, since the empty border cells could otherwise be taken for the
        // section's text. A start index past the end gives nAltrimenti.
        if (voce.kind == ReportItem::Text && !voce.text.trimmed().isEmpty())
            return voce.page;
    }
    return nAltrimenti;
}

int PaginaTitoloSezione(const Report &report, bool lBordo)
{
    // Valid for the report's present position, so ask just before printing. On page 7 with 4 lines
    // left, a boxed title gives 8 and an unboxed one 7.
    return report.currentPage() + (TitoloSezioneSuNuovaPagina(report, lBordo) ? 1 : 0);
}

void StampaSezioneTestoRTF(
    Report &report, const QString &cTitolo, bool lBordo, const QTextDocument &testo, const QString &cFontName)
{
    const QString cPiano = testo.toPlainText();
    if (cPiano.isEmpty())
        return;
    // The caller's document is const, so justification is forced on a copy, replacing whatever
    // alignment each paragraph had.
    std::unique_ptr<QTextDocument> documento(testo.clone());
    for (QTextBlock b = documento->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(Qt::AlignJustify);
        c.setBlockFormat(f);
    }
    stampaSezione(
        report, cTitolo, lBordo, cFontName, true,
        [&](double x1, double x2) { return report.layoutRichText(*documento, x1, x2); }, cPiano == QStringLiteral(" "));
}

void StampaImmagine(Report &report, const Field *grafico, const QImage *bitmap, double nX, double nY, double nLarghezza,
    double nAltezza, double nLarghezzaMax, double nAltezzaMax)
{
    QImage immagine;
    // A usable bitmap wins over the field; with neither, nothing is drawn.
    if (bitmap && !bitmap->isNull())
        immagine = *bitmap;
    else if (grafico && !grafico->isNull())
        CampoImmagineInBitmap(*grafico, immagine);
    if (immagine.isNull())
        return;
    const QRectF dove = RettangoloImmagine(QSizeF(LarghezzaBitmapMm(immagine), AltezzaBitmapMm(immagine)), nX, nY,
        nLarghezza, nAltezza, nLarghezzaMax, nAltezzaMax);
    if (!dove.isEmpty())
        report.drawPicture(immagine, dove);
}

QRectF RettangoloImmagine(const QSizeF &misura, double nX, double nY, double nLarghezza, double nAltezza,
    double nLarghezzaMax, double nAltezzaMax)
{
    double w = misura.width();
    double h = misura.height();
    if (w <= 0 || h <= 0)
        return {};
    // With both maxima zero the picture is always fitted to the box, enlarged if small: 50 x 20 in
    // 100 x 50 scales by 2 to 100 x 40. With maxima given, a picture within them keeps its natural
    // size.
    if ((nLarghezzaMax == 0 && nAltezzaMax == 0) || w > nLarghezzaMax || h > nAltezzaMax) {
        const double s = std::min(nLarghezza / w, nAltezza / h);
        w *= s;
        h *= s;
    }
    if (nLarghezzaMax > 0 && nAltezzaMax > 0) {
        // Each cut reduces the other side too, keeping the proportions. A 200 x 50 picture in a
        // 100 x 50 box with maxima 80 x 40 becomes 100 x 25, then 80 x 20.
        if (w > nLarghezzaMax) {
            h *= nLarghezzaMax / w;
            w = nLarghezzaMax;
        }
        if (h > nAltezzaMax) {
            w *= nAltezzaMax / h;
            h = nAltezzaMax;
        }
    }
    // Centred in the box: 80 x 20 in 100 x 50 starts 10 to the right and 15 down.
    return QRectF(nX + (nLarghezza - w) / 2, nY + (nAltezza - h) / 2, w, h);
}

void StampaTestoAdattato(Report &report, const QString &cTesto, double nLarghezza)
{
    if (nLarghezza <= 0) {
        // The empty cell is still printed, so the following texts stay in their own columns.
        report.printTab(QString());
        return;
    }
    const double nDimensione = report.font().size;
    // Shrinks one point at a time and stops at size 1 or below, where a very long text may still
    // be too wide.
    while (report.textWidth(cTesto) > nLarghezza && report.font().size > 1)
        report.setFontSize(report.font().size - 1);
    report.printTab(cTesto);
    report.setFontSize(nDimensione);
}

void StampaPiedePagina(Report &report, const QString &cRagioneSociale, bool lNumPag)
{
    const std::vector<ReportTab> schede = report.tabs();
    const ReportFont font = report.font();
    // The position is saved along with tabs and font, because the footer is written outside the
    // text area and printing must resume where it was.
    const double y = report.yPos();
    report.setFontSize(9);
    report.setBold(false);
    report.setUnderline(false);
    report.setItalic(false);
    report.setYPos(report.pageHeight() - report.marginBottom() + 2);
    // Tab set 2 must have been saved in the report beforehand; its two cells take the company name
    // and the page number.
    report.restoreTabs(2);
    report.printTab(cRagioneSociale);
    report.printTab(lNumPag ? QStringLiteral("Pagina %1 di %2").arg(report.currentPage()).arg(Report::totalPagesMacro())
                            : QString());
    report.newLine();
    report.setFont(font);
    report.setTabs(schede);
    report.setYPos(y);
}
