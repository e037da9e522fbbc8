#pragma once

#include <QString>

class QTextCursor;
class QTextDocument;
class QTextEdit;

// The rich-text routines of the report composition.

// The plain text of an RTF text, as the user sees it: paragraphs end with CR LF, trailing CR LF pairs
// removed. An empty text gives an empty text; a text that is not RTF is taken as plain text.
QString TestoDaRTF(const QString &testo);

// Values put into RTF texts: the phrase routines mark their own control words (CodiceRTF) and the text made of
// values and marked codes becomes RTF with RTFDaTestoMarcato, which escapes "\", "{" and "}" everywhere else,
// so that a value cannot act as RTF.
QString CodiceRTF(const QString &cCodice);
QString RTFDaTestoMarcato(const QString &cTesto);

// Without a final NUL, trailing CR LF pairs and every "\par" CR LF "}" (replaced by "}"), so that a
// fragment does not end with an empty paragraph when it is inserted into another text.
QString TogliParagrafoFinaleRTF(const QString &testo);

// Inserts the source's content as RTF at the target's selection, replacing it; language-specific control
// words are not carried over. Raises ValtorError "Errore nell'inserimento del testo RTF." on failure.
void InserisciRTF(QTextEdit &sorgente, QTextEdit &destinazione);
void InserisciRTF(const QTextDocument &sorgente, QTextCursor &destinazione);

// Applies the case markers of composed texts, in this order: "PrimaLetteraMaiuscola[...]" (first letter
// upper case), "TuttoMaiuscolo[...]" (all upper case), "TuttoMinuscolo[...]" (all lower case); markers are
// found without regard to case, only the ASCII letters change and the formats of the text are kept. A
// marker without a closing "]" stays as written.
void ApplicaMaiuscoleTesto(QTextEdit &editor);
void ApplicaMaiuscoleTesto(QTextDocument &documento);
