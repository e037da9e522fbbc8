#pragma once

#include "alberoperizia.h"
#include "frontespizio.h"

#include <QString>
#include <functional>
#include <vector>

class Report;
class SostituzioneVariabili;
class TextControl;
struct TabelleComposizione;

// A building's description in the lots chapter: titled sections of the complex (when the building is part of
// one) and of the building, in print order; empty texts are left out.
struct SezioneEdificio {
    QString cTitolo;
    QString cTesto;
};
// For each lot of LOTTI, in its order: the lot, the buildings of its properties in print order (each once per
// lot; properties without a building add none).
struct LottoCapitolo {
    qint64 nIdLotto = 0;
    QString cDescrizione;
    std::vector<std::vector<SezioneEdificio>> edifici;
};
std::vector<LottoCapitolo> LottiDelCapitolo(const TabelleComposizione &tabelle);

// What the PDF lots chapter needs of its body.
struct ContestoCapitoloLotti {
    const TabelleComposizione &tabelle;
    const SostituzioneVariabili &variabili;
    QString cFontName;
    bool lAllBorders = false;
    std::vector<ItemIndice> &aIndice;
    // The valuation sheets of one lot's properties under the numbered title; unset prints nothing.
    std::function<void(Report &, const QString &cTitolo, qint64 nIdLotto)> stampaSchedeLotto;
};

// The lots chapter of the PDF report: every lot's heading, its buildings and the template's lot paragraphs
// filled with its data, numbered on from nParagrafo within chapter nCapitolo, with their index lines.
void StampaCapitoloLotti(Report &report, int &nParagrafo, const std::vector<ParagrafoLotto> &aParagrafi, int nCapitolo,
    const ContestoCapitoloLotti &contesto);

// What the word-processor lots chapter needs of its composer.
struct ContestoCapitoloLottiWP {
    const TabelleComposizione &tabelle;
    const SostituzioneVariabili &variabili;
    QString cFontName;
    TextControl &appoggio; // receives the sheets' documents before they are moved in
    // The valuation sheets of one lot composed into a ".qel" file; its path, or empty.
    std::function<QString(const QString &cTitolo, qint64 nIdLotto)> componiSchedeLotto;
};

// The lots chapter of the word-processor report, in the order and numbering of the PDF one.
void ComponiCapitoloLotti(TextControl &control, int &nParagrafo, const std::vector<ParagrafoLotto> &aParagrafi,
    int nCapitolo, const ContestoCapitoloLottiWP &contesto);
