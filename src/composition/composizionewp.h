#pragma once

#include <QString>

class Field;
class SostituzioneVariabili;
class TextControl;

// Pieces the word-processor compositions share. P is the composing position, taken again after each insertion.

// The extension of the word-processor files the user chose (TIPOWP of OPZIONI.CDS in the system folder): "QEL",
// "DOC" or "RTF" for "1", "2" and "3", empty for any other value.
QString EstensioneDocumentoWP(const QString &cSystemPath);

// Count empty lines at P, each at the font size, the control's size put back after.
void InserisciRigheVuote(TextControl &control, int &nPosizione, int nRighe, int nDimensione);
// A page break at P: what follows starts a new page.
void InserisciSaltoPagina(TextControl &control, int &nPosizione);
// A sheet's title at the input position: table nTabella of one cell across the page, silver, the title in bold at
// 16 points; the input position is left in the cell, after the title.
void InserisciTitoloArgento(TextControl &control, int nTabella, const QString &cTitolo);
// A titled section: the title bold and underlined, the text (placeholders replaced) justified below it at a size
// 5 points smaller, empty lines around.
void ComponiSezioneWP(TextControl &control, const SostituzioneVariabili &variabili, const QString &cTitolo,
    const QString &cTesto, int &nPosizione);
// The field's picture at the input position, its larger side at nTarget (the control's picture units), then a
// line end and 2 empty lines. Nothing for a field without a readable picture.
void InserisciImmagineWP(TextControl &control, const Field *campo, int nTarget);
// A ".qel" document of the temporary folder moved into the report at the input position in the report's font,
// through the helper control, which is emptied after. Nothing when the file is missing.
void InserisciDocumentoQel(
    TextControl &relazione, TextControl &appoggio, const QString &cFile, const QString &cFontName);
