#pragma once

#include <QSyntaxHighlighter>
#include <functional>

class QTextDocument;

// Live spell checking of a text document: words the check refuses are underlined in red. Words are runs of
// letters, with the apostrophes (' and ’) inside or at the end of them.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    using WordCheck = std::function<bool(const QString &word)>;
    SpellHighlighter(QTextDocument *document, WordCheck check);

    // The words of a text with their positions, as the highlighter sees them.
    struct Word {
        int start;
        QString text;
    };
    static QList<Word> words(const QString &text);

protected:
    void highlightBlock(const QString &text) override;

private:
    WordCheck m_check;
};
