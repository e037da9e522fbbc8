#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QWidget;
class TextControl;

// The page record of a ".qel" document: 27 bytes, packed, little-endian.
struct RecordPaginaTX {
    quint8 nTipo = 0; // 1 page, 2 header, 3 footer
    qint32 nMargineSinistro = 0;
    qint32 nMargineSuperiore = 0;
    qint32 nMargineDestro = 0;
    qint32 nMargineInferiore = 0;
    qint32 nAltezzaPagina = 0;
    qint32 nLarghezzaPagina = 0;
    quint16 nRiservato = 0;
};

// What the save and load routines keep of a document's file; callers start it zeroed.
struct TestataDocumentoTX {
    quint8 nStato = 0; // 0 after a successful save
    RecordPaginaTX pagina;
    qint32 nVersione = 0;
    quint8 nFlag = 0;
    qint32 nParti = 0; // page records and parts of a legacy file
};

// The ".qel document": version 700, the flag byte and a page record, then the native document (RTF here).
inline constexpr qint32 nVersioneQel = 700;
inline constexpr qint32 nVersioneQelPrecedente = 23;
inline constexpr int nTestataQel = 32;

// Writes the document in the format its name's last three letters choose: "RTF", "HTM"/"TML" (HTML), "TXT",
// "DOC" (LibreOffice), "PDF" (LibreOffice), "QEL" (the ".qel document"); any other is refused. Failures are
// shown in the error box "Errore nel salvare il file ..." with the reason, and leave the previous file as it
// was.
void SalvaDocumentoTX(const QString &cFile, quint8 nFlag, QWidget *form, TextControl &control, bool lCaption,
    TestataDocumentoTX &testata);
// Reads a file of format 1 (text), 4 (HTML), 5 (RTF) or 9 (DOC), any other number a ".qel document", into the
// control: replacing its text, or at the input position with lAllaSelezione. Failures show "Errore durante
// l'apertura ..." and close the form; true when the file was read.
bool CaricaDocumentoTX(const QString &cFile, int nFormato, bool lAllaSelezione, QWidget *form, TextControl &control,
    bool lCaption, TestataDocumentoTX &testata);
// RTF at the input position; text not beginning "{\rtf" is ignored. False when the text could not be read.
bool IncollaRTF(TextControl &control, const QString &cTesto, bool lFlag);
// Plain text at the position: the position after it (after CR LF alone, one more).
int InserisciTesto(TextControl &control, const QString &cTesto, int nPosizione);
// RTF or plain text at the position: the position after it; the format in use before stays in use after.
int InserisciTestoRTF(TextControl &control, const QString &cTesto, int nPosizione);
// Prepares up to three controls for composing: Italian, A4 portrait or landscape, out of sight.
bool PreparaDocumentoTX(TextControl &primo, TextControl &secondo, TextControl &terzo, bool lVerticale);
// A table column's width (unless -1) and border lines by the border code (1-15; -1 none).
bool ImpostaAttributiCella(
    TextControl &control, int nTabella, int nColonna, int nLarghezza, int nBordo, int nLarghezzaBordo);
// One cell's text (plain or RTF) with its alignment (0-3) and border lines; a row or column past the table's is
// reported in an error box and nothing is written.
void ScriviCellaTabella(TextControl &control, int nTabella, int nRiga, int nColonna, int nAllineamento, int nBordo,
    int nLarghezzaBordo, const QString &cTesto);

// The cell attributes that a border code sets: bit 1 top (6), 2 right (7), 4 bottom (8), 8 left (5), 15 all (2).
QList<int> AttributiBordo(int nBordo);
