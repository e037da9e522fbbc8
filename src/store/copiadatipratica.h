#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class DocumentoPratica;

// Chosen parts of another saved document copied into the open one: general data, consultant, subjects, report
// text, lots and properties with their parcels, buildings and side tables, and the section tables of the copied
// properties with their attachment files renamed to the new ids.

enum class ModoCopiaPratica { NonCopiare = 0, Sovrascrivi = 1, Aggiungi = 2 };

struct OpzioniCopiaPratica {
    ModoCopiaPratica dati = ModoCopiaPratica::Sovrascrivi;
    ModoCopiaPratica consulente = ModoCopiaPratica::Sovrascrivi;
    ModoCopiaPratica soggetti = ModoCopiaPratica::Sovrascrivi;
    ModoCopiaPratica testo = ModoCopiaPratica::Sovrascrivi;
    ModoCopiaPratica immobili = ModoCopiaPratica::Sovrascrivi;
    // The ticked section boxes by table name: "SUPERFICI", "COEFFICIENTI" (coefficients, comparables and the
    // side tables of values), "ATTI", ... "GIUDIZICONFORMITA" (its charges too), "SPESE".
    QSet<QString> sezioni;
};

// How many times the copy calls passo().
constexpr int nPassiCopiaPratica = 22;

// The table names of the section boxes, in the order the copy runs them.
const QStringList &SezioniCopiaPratica();

// Copies from the unpacked working folder of the other document (already brought up to the court-execution
// tables) into the document. Every table the choices need is read before anything changes; a missing or
// damaged one throws ValtorError naming it (a missing section table is skipped). A failure halfway takes back
// every row, side file and attachment file the copy wrote, and throws.
void CopiaDatiPratica(DocumentoPratica &documento, const QString &cCartellaSorgente, const OpzioniCopiaPratica &opzioni,
    const std::function<void()> &passo = {});
