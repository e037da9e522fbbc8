/*
 * Reads a PDF through Poppler and returns its text either as positioned pieces or as one plain
 * string per page. Both ways open the file through openDocument, which turns a failed load or a
 * locked document into PdfError. For pieces, the non-blank words of a page are collected with
 * their boxes, grouped into text lines by vertical centre, sorted left to right and joined while
 * the gaps between them stay small.
 */
#include "platform/pdf/testopdf.h"

#include "platform/pdf/pdferror.h"

#include <QFileInfo>
#include <QRectF>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <poppler-qt6.h>
#include <vector>

namespace {

struct Word {
    QString text;
    QRectF box;
};

// Words closer than this fraction of their height belong to one piece; table columns stand further apart.
constexpr double pieceGap = 0.6;

void appendPage(const std::vector<Word> &words, QStringList &out)
{
    // Pointers are sorted, so no text is copied; words must stay unchanged while they are in use.
    std::vector<const Word *> order;
    order.reserve(words.size());
    for (const Word &w : words)
        order.push_back(&w);
    std::stable_sort(order.begin(), order.end(),
        [](const Word *a, const Word *b) { return a->box.center().y() < b->box.center().y(); });

    size_t i = 0;
    while (i < order.size()) {
        // one text line: words whose vertical centres lie within half a height of the first one
        const double y = order[i]->box.center().y();
        // At least 1, so that a box without height still gathers its neighbours.
        const double h = std::max(order[i]->box.height(), 1.0);
        size_t end = i + 1;
        // Compared with the first word, not the previous one, so a line cannot drift downwards. A
        // first word centred at 100 and 12 high takes centres below 106.
        while (end < order.size() && order[end]->box.center().y() - y < h / 2)
            ++end;
        std::vector<const Word *> line(order.begin() + qsizetype(i), order.begin() + qsizetype(end));
        std::stable_sort(
            line.begin(), line.end(), [](const Word *a, const Word *b) { return a->box.left() < b->box.left(); });

        size_t k = 0;
        while (k < line.size()) {
            QRectF piece = line[k]->box;
            QString text = line[k]->text;
            size_t n = k + 1;
            // Measured from the right edge of the piece so far; overlapping words give a negative
            // gap and join. At height 10 a gap of 5 joins and one of 7 starts a new piece.
            while (n < line.size() && line[n]->box.left() - piece.right() <= pieceGap * line[n]->box.height()) {
                text += u' ' + line[n]->text;
                piece = piece.united(line[n]->box);
                ++n;
            }
            text.replace(u'"', QLatin1String("\\\""));
            // The text is filled in last: each arg call replaces the lowest marker left, so a "%2"
            // inside the text would otherwise be taken for a place to fill.
            out.append(QStringLiteral("%1,%2,#000000,%3,\"\",\"%4\"")
                           .arg(piece.left(), 0, 'f', 2)
                           .arg(piece.bottom(), 0, 'f', 2)
                           .arg(piece.height(), 0, 'f', 2)
                           .arg(text));
            k = n;
        }
        i = end;
    }
}

// Damaged files are reported by the caller's error, not on the console.
void quiet(const QString &, const QVariant &)
{
}

} // namespace

namespace {

// The document, or PdfError naming the file when it is missing, damaged or protected.
std::unique_ptr<Poppler::Document> openDocument(const QString &path, const QString &name)
{
    // Set before loading, since the load itself already reports errors.
    Poppler::setDebugErrorFunction(quiet, QVariant());
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        throw PdfError(
            QStringLiteral("Impossibile aprire il file PDF \"%1\": il file manca o è danneggiato").arg(name));
    if (document->isLocked())
        throw PdfError(QStringLiteral("Il file PDF \"%1\" è protetto da una password").arg(name));
    return document;
}

} // namespace

QStringList pdfTextPieces(const QString &path, const PdfTextLimits &limits)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A missing file has size 0, passes here and is reported by openDocument.
    if (limits.maxBytes > 0 && info.size() > limits.maxBytes)
        throw PdfError(QStringLiteral("Il file PDF \"%1\" è troppo grande (%2 MB, al massimo %3 MB)")
                           .arg(name)
                           .arg(info.size() / (1024 * 1024))
                           .arg(limits.maxBytes / (1024 * 1024)));
    std::unique_ptr<Poppler::Document> document = openDocument(path, name);
    if (limits.maxPages > 0 && document->numPages() > limits.maxPages)
        throw PdfError(QStringLiteral("Il file PDF \"%1\" ha %2 pagine, al massimo se ne leggono %3")
                           .arg(name)
                           .arg(document->numPages())
                           .arg(limits.maxPages));

    QStringList out;
    for (int p = 0; p < document->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page = document->page(p);
        if (!page)
            continue;
        std::vector<Word> words;
        for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
            const QString text = box->text();
            if (!text.trimmed().isEmpty())
                words.push_back({text, box->boundingBox()});
        }
        appendPage(words, out);
    }
    return out;
}

QStringList pdfPageTexts(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    std::unique_ptr<Poppler::Document> document = openDocument(path, name);
    QStringList pages;
    for (int p = 0; p < document->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page = document->page(p);
        // An unreadable page gives an empty text, so the index in the list still matches the page.
        // The null rectangle asks for the whole page.
        pages << (page ? page->text(QRectF()) : QString());
    }
    return pages;
}
