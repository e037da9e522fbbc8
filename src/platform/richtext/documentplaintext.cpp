/*
 * Flattens a document into plain text by walking its frame tree from the root frame. appendFrame
 * ends paragraphs and table rows with CR LF, while cellText puts CR LF only between the items of a
 * cell; the two call each other, so nested tables are followed to their full depth.
 * documentPlainText cuts the CR LF pairs left at the end.
 */
#include "documentplaintext.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

QString blockText(const QTextBlock &block)
{
    QString text = block.text();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void appendFrame(const QTextFrame *frame, QString &out);

QString cellText(const QTextTableCell &cell)
{
    QString text;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        // Tests the text so far and not the item's place, so empty paragraphs at the start of a
        // cell add no line break.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        if (const QTextFrame *child = it.currentFrame()) {
            QString inner;
            appendFrame(child, inner);
            while (inner.endsWith(QStringLiteral("\r\n")))
                inner.chop(2);
            text += inner;
        } else {
            text += blockText(it.currentBlock());
        }
    }
    return text;
}

// True when the item after the iterator's block is a table.
bool startsTable(QTextFrame::iterator it)
{
    // The iterator is a copy, so the caller's own position does not move.
    ++it;
    return !it.atEnd() && qobject_cast<const QTextTable *>(it.currentFrame());
}

void appendFrame(const QTextFrame *frame, QString &out)
{
    bool first = true;
    for (auto it = frame->begin(); !it.atEnd(); ++it, first = false) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                for (int r = 0; r < table->rows(); ++r) {
                    for (int c = 0; c < table->columns();) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        if (c > 0)
                            out += u'\t';
                        // cellAt returns a merged cell for each grid position it covers. Its text
                        // is written in its first row only; rows below keep just the TAB.
                        if (cell.row() == r)
                            out += cellText(cell);
                        c += std::max(1, cell.columnSpan());
                    }
                    out += QStringLiteral("\r\n");
                }
            } else {
                appendFrame(child, out);
            }
        } else if (!(first && it.currentBlock().length() <= 1 && startsTable(it))) {
            // (a table at the start of a text always has an empty paragraph before it)
            out += blockText(it.currentBlock());
            out += QStringLiteral("\r\n");
        }
    }
}

} // namespace

QString documentPlainText(const QTextDocument &document)
{
    QString out;
    appendFrame(document.rootFrame(), out);
    while (out.endsWith(QStringLiteral("\r\n")))
        out.chop(2);
    return out;
}
