#pragma once

#include "store/allegatipratica.h"

#include <QString>

class PdfDocument;

// Stamps an attachment: "ALLEGATO" and the identifier in a white rounded box in the corner the position names,
// on the first page or on every page (then with " - Pag. " and the page number).
void TimbraAllegato(
    PdfDocument &pdf, PosizioneIdentificativo posizione, const QString &cIdentificativo, bool lOgniPagina);
