/*
 * Splits a text block into words with one regular expression, asks the supplied check about each
 * and underlines the refused ones; without a check nothing is marked.
 */
#include "spellhighlighter.h"

#include <QRegularExpression>

SpellHighlighter::SpellHighlighter(QTextDocument *document, WordCheck check)
    : QSyntaxHighlighter(document)
    , m_check(std::move(check))
{
}

QList<SpellHighlighter::Word> SpellHighlighter::words(const QString &text)
{
    // A trailing apostrophe stays in the word, so a clipped form such as po' reaches the check
    // whole.
    static const QRegularExpression word(QStringLiteral("\\p{L}+(?:['\u2019]\\p{L}+)*['\u2019]?"));
    QList<Word> found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append({int(m.capturedStart()), m.captured()});
    }
    return found;
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    if (!m_check)
        return;
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    for (const Word &w : words(text)) {
        if (!m_check(w.text))
            setFormat(w.start, int(w.text.size()), wrong);
    }
}
