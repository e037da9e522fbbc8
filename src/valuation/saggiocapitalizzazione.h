#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class ClientDataSet;

// The ways of the capitalisation rate wizard (CALCOLOSAGGIO): 0 none (a rate typed by hand).
enum ModoSaggio {
    SaggioManuale = 0,
    SaggioAggiustamenti = 1, // "Caratteristiche incrementative/decrementative"
    SaggioMortgageEquity = 2,
    SaggioDebtCoverage = 3,
    SaggioTerrenoFabbricato = 4, // "Land and building components"
    SaggioComparabili = 5, // "Dati di mercato (comparabili)"
};

// The rate, in percent, of a formula way (2 to 5) from the property's inputs in the current IMMOBILI record;
// every guarded term is 0 when its guard fails; the comparables' way keeps nPrecedente when it cannot be
// computed. Other ways give nPrecedente.
double SaggioCapitalizzazione(int nModo, const ClientDataSet &ClientDataSetIMMOBILI, double nPrecedente);

// The mortgage constant i / (1 - (1 + i)^-n) for a rate in percent and a number of years; 0 unless both are
// positive (n at least 1).
double CostanteMutuo(double nSaggioPercentuale, qint64 nAnni);

// The title of a way's page.
QString TitoloRicercaSaggio(int nModo);

// One row of the adjustment table: description, best and worst value, starting value (percentage points).
struct AggiustamentoSaggio {
    const char *cDescrizione;
    double nValoreMin;
    double nValoreMax;
    double nValore;
};
// The fifteen rows a property gets the first time: the ordinary mean rate, then the adjustments at 0.
const std::vector<AggiustamentoSaggio> &AggiustamentiSaggiPredefiniti();
// Appends them for the property, posted.
void AggiungiAggiustamentiSaggiPredefiniti(ClientDataSet &ClientDataSetAGGIUSTAMENTISAGGI, qint64 nIdImmobile);
// A value is taken only strictly between its bounds: the bounds themselves are rejected.
bool AggiustamentoAmmesso(double nValoreMin, double nValoreMax, double nValore);
// The adjustment table's rate: the sum of VALORE over the table's range (a negative sum is kept).
double SaggioDaAggiustamenti(ClientDataSet &ClientDataSetAGGIUSTAMENTISAGGI);
// The footer of that sum: ",0.00" and "%", a negative sum shown as zero.
QString TestoSaggioAggiustamenti(double nSomma);

// AGGIUSTAMENTISAGGI of the working folder with its index, ranged on the property (created empty when the
// folder has no file).
void CaricaAggiustamentiSaggi(ClientDataSet &tabella, const QString &cArchivioPath, qint64 nIdImmobile);
// Written back in the XML (UTF-8) form, the whole table.
void SalvaAggiustamentiSaggi(ClientDataSet &tabella, const QString &cArchivioPath);
