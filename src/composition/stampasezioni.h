#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class Field;
class QImage;
class QTextDocument;
class Report;

// The drawing routines shared by the PDF reports (the appraisal report, the sheets, books and dossiers): a
// titled text section, plain or rich, boxed or plain, that breaks over pages with a continuation title; the
// title and closing bands of a section; a picture fitted into a box; a one-line text shrunk to a width. Pages
// are A4 portrait with 15 mm margins; positions are millimetres from the page's left edge.

// Alignment of a plain-text section.
enum AllineamentoSezione { SezioneCentrata = 0, SezioneSinistra = 1, SezioneDestra = 2, SezioneGiustificata = 3 };

// A text section; the text comes from the field when one is given (its content read as plain text), else from
// cTesto. An empty text prints nothing, not even the title.
void StampaSezioneTesto(Report &report, const QString &cTitolo, bool lBordo, int nAllineamento, const QString &cTesto,
    const QString &cFontName, const Field *campo = nullptr);
// The same for rich text (RTF), always justified.
void StampaSezioneTestoRTF(Report &report, const QString &cTitolo, bool lBordo, const QString &cTestoRTF,
    const QString &cFontName, const Field *campo = nullptr);
// The same for a rich text already read; its paragraphs are printed justified.
void StampaSezioneTestoRTF(
    Report &report, const QString &cTitolo, bool lBordo, const QTextDocument &testo, const QString &cFontName);
// The title band of a section.
void StampaTitoloSezione(Report &report, const QString &cTitolo, bool lBordo, const QString &cFontName);
// A titled section starts on a new page when fewer lines than its title needs are left; the page its title is
// printed on (what the index names).
bool TitoloSezioneSuNuovaPagina(const Report &report, bool lBordo);
int PaginaTitoloSezione(const Report &report, bool lBordo);
// The page of the first text the report drew from its nDaVoce-th display item on; nAltrimenti without any.
int PaginaPrimoTesto(const Report &report, size_t nDaVoce, int nAltrimenti);
// The closing band of a boxed section; nothing when not boxed.
void ChiudiSezione(Report &report, bool lBordo, const QString &cFontName);
// A picture from the bitmap, else from the graphic field, fitted into the box (x, y, width, height) and
// brought down to the largest size when one is given (both above 0), centred in the box.
void StampaImmagine(Report &report, const Field *grafico, const QImage *bitmap, double nX, double nY, double nLarghezza,
    double nAltezza, double nLarghezzaMax, double nAltezzaMax);
// Where StampaImmagine puts a picture of the printed size (mm).
QRectF RettangoloImmagine(const QSizeF &misura, double nX, double nY, double nLarghezza, double nAltezza,
    double nLarghezzaMax, double nAltezzaMax);
// The standard page footer of the reports, on the saved tab set 2 (two halves with a line above): the studio's
// name left, "Pagina n di N" right when lNumPag (else an empty cell, its line still drawn), 9 points plain. The
// tabs, font and position of the page come back.
void StampaPiedePagina(Report &report, const QString &cRagioneSociale, bool lNumPag);
// Prints the text in the current tab, lowering the font size until it fits the width.
void StampaTestoAdattato(Report &report, const QString &cTesto, double nLarghezza);
