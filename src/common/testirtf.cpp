/*
 * Moves text between plain and RTF form and finishes composed reports. Reading goes through a
 * temporary document, while insertion writes the source out as RTF and reads it back in at the
 * target cursor. Case markers are resolved directly in the document, one at a time, until none is
 * left to handle. CodiceRTF and RTFDaTestoMarcato work as a pair: the first wraps control words in
 * two marker characters, the second removes these and escapes what lies outside them.
 */
#include "testirtf.h"

#include "platform/core/valtorerror.h"
#include "platform/richtext/documentplaintext.h"
#include "platform/richtext/rtferror.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString TogliACapoFinaliPrivato(QString testo)
{
    while (testo.endsWith(kCrLf))
        testo.chop(2);
    return testo;
}

// Keeps a widget from repainting while it changes.
class SospendiAggiornamento {
public:
    // Remembers the earlier state instead of assuming updates were on, so a widget already
    // suspended by a caller stays suspended. The destructor also restores it when an exception
    // leaves the scope.
    explicit SospendiAggiornamento(QWidget &widget)
        : m_widget(widget)
        , m_attivo(widget.updatesEnabled())
    {
        m_widget.setUpdatesEnabled(false);
    }
    ~SospendiAggiornamento() { m_widget.setUpdatesEnabled(m_attivo); }
    SospendiAggiornamento(const SospendiAggiornamento &) = delete;
    SospendiAggiornamento &operator=(const SospendiAggiornamento &) = delete;

private:
    QWidget &m_widget;
    bool m_attivo;
};

enum class Maiuscole { PrimaLettera, Tutto, Nessuna };

char16_t cambiaLettera(char16_t c, bool maiuscola)
{
    if (maiuscola && c >= u'a' && c <= u'z')
        return c - u'a' + u'A';
    if (!maiuscola && c >= u'A' && c <= u'Z')
        return c - u'A' + u'a';
    return c;
}

// Changes the case of the characters from inizio to fine, each keeping its format.
void cambiaMaiuscole(QTextDocument &documento, int inizio, int fine, Maiuscole modo)
{
    QTextCursor cursore(&documento);
    // Each replacement is one character for one, so fine and the positions still to visit remain
    // valid.
    for (int posizione = inizio; posizione < fine; ++posizione) {
        const char16_t c = documento.characterAt(posizione).unicode();
        const bool prima = posizione == inizio;
        char16_t nuovo = c;
        if (modo == Maiuscole::Tutto || (modo == Maiuscole::PrimaLettera && prima))
            nuovo = cambiaLettera(c, true);
        else if (modo == Maiuscole::Nessuna)
            nuovo = cambiaLettera(c, false);
        if (nuovo == c)
            continue;
        cursore.setPosition(posizione);
        cursore.setPosition(posizione + 1, QTextCursor::KeepAnchor);
        // charFormat() describes the character before the cursor position. The selection ends at
        // posizione + 1, so that is the very character being replaced.
        const QTextCharFormat formato = cursore.charFormat();
        cursore.insertText(QString(QChar(nuovo)), formato);
    }
}

} // namespace

QString TestoDaRTF(const QString &testo)
{
    if (testo.isEmpty())
        return QString();
    if (!RtfReader::isRtf(testo))
        return TogliACapoFinaliPrivato(testo);
    QTextDocument documento;
    RtfReader::read(testo + kCrLf, documento);
    return TogliACapoFinaliPrivato(documentPlainText(documento));
}

QString TogliParagrafoFinaleRTF(const QString &testo)
{
    QString risultato = testo;
    // The NUL goes first, since behind it the CR LF pairs would not be at the end of the text.
    if (risultato.endsWith(QChar(u'\0')))
        risultato.chop(1);
    risultato = TogliACapoFinaliPrivato(risultato);
    const QString finale = QStringLiteral("\\par\r\n}");
    // Repeats because a replacement can form a new match: two "\par" CR LF in a row before "}"
    // become one, and the next round removes that too.
    while (risultato.contains(finale))
        risultato.replace(finale, QStringLiteral("}"));
    return risultato;
}

void InserisciRTF(const QTextDocument &sorgente, QTextCursor &destinazione)
{
    const QByteArray rtf = RtfWriter::write(sorgente);
    try {
        RtfReader::insert(rtf, destinazione);
    } catch (const RtfError &) {
        // Callers deal only with ValtorError for a failed read; other exceptions pass through as
        // they are.
        throw ValtorError(QStringLiteral("Errore nell'inserimento del testo RTF."));
    }
}

void InserisciRTF(QTextEdit &sorgente, QTextEdit &destinazione)
{
    SospendiAggiornamento sospeso(destinazione);
    QTextCursor cursore = destinazione.textCursor();
    InserisciRTF(*sorgente.document(), cursore);
    // textCursor() returns a copy, so the caret of the editor follows the insertion only when the
    // cursor is set back.
    destinazione.setTextCursor(cursore);
}

void ApplicaMaiuscoleTesto(QTextDocument &documento)
{
    // Markers are looked for only within this many characters from the start.
    constexpr qsizetype kLimite = 999999;
    const struct {
        const char16_t *marcatore;
        Maiuscole modo;
    } marcatori[] = {
        {u"PrimaLetteraMaiuscola[", Maiuscole::PrimaLettera},
        {u"TuttoMaiuscolo[", Maiuscole::Tutto},
        {u"TuttoMinuscolo[", Maiuscole::Nessuna},
    };
    for (const auto &m : marcatori) {
        const QString marcatore = QString::fromUtf16(m.marcatore);
        // The text is read again on each round, because removing a marker shifts everything behind
        // it. Each completed round takes away one marker, so the loop ends.
        for (;;) {
            // Document positions equal the indexes of its raw text.
            const QString testo = documento.toRawText().left(kLimite);
            const qsizetype inizio = testo.indexOf(marcatore, 0, Qt::CaseInsensitive);
            if (inizio < 0 || !testo.contains(u']'))
                break;
            // The first "]" after the marker closes it; brackets inside the marked text are not
            // counted.
            const qsizetype chiusura = testo.indexOf(u']', inizio + marcatore.size());
            if (chiusura < 0)
                break; // a marker that is never closed stays as written
            QTextCursor cursore(&documento);
            // Groups the removals and the case changes into a single undo step.
            cursore.beginEditBlock();
            // The bracket is removed before the marker because it lies further on, so inizio stays
            // valid.
            cursore.setPosition(int(chiusura));
            cursore.setPosition(int(chiusura) + 1, QTextCursor::KeepAnchor);
            cursore.removeSelectedText();
            cursore.setPosition(int(inizio));
            cursore.setPosition(int(inizio + marcatore.size()), QTextCursor::KeepAnchor);
            cursore.removeSelectedText();
            // With both removed, the content starts at inizio. In "a TuttoMaiuscolo[bc]" the
            // marker has 15 characters, inizio is 2 and chiusura 19, so the range is 2 to 4 and
            // the result "a BC".
            cambiaMaiuscole(documento, int(inizio), int(chiusura - marcatore.size()), m.modo);
            cursore.endEditBlock();
        }
    }
}

void ApplicaMaiuscoleTesto(QTextEdit &editor)
{
    ApplicaMaiuscoleTesto(*editor.document());
}

namespace {

// Both marks are code points from Unicode's private use area, which have no standard character
// assigned.
constexpr char16_t kInizioCodice = 0xE000;
constexpr char16_t kFineCodice = 0xE001;

} // namespace

QString CodiceRTF(const QString &cCodice)
{
    return QChar(kInizioCodice) + cCodice + QChar(kFineCodice);
}

QString RTFDaTestoMarcato(const QString &cTesto)
{
    QString rtf;
    rtf.reserve(cTesto.size());
    // A plain switch and not a counter, so marked codes cannot be nested and each start mark needs
    // its end mark.
    bool lCodice = false;
    for (const QChar c : cTesto) {
        if (c.unicode() == kInizioCodice) {
            lCodice = true;
        } else if (c.unicode() == kFineCodice) {
            lCodice = false;
        } else {
            // The value "a{b" comes out as "a\{b", while a backslash inside a marked code is
            // copied as it is. The marks themselves are dropped.
            if (!lCodice && (c == u'\\' || c == u'{' || c == u'}'))
                rtf += u'\\';
            rtf += c;
        }
    }
    return rtf;
}
