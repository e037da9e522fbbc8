#pragma once

#include "tabellevalutazione.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class CatenaValutazione;
class ClientDataSet;
class Field;
class FinestraValutazione;

// "= € income / rate%", less the adjustments and plus the improvements, with the share when it is not 1;
// empty for an income value of 0 or less.
QString TestoCalcoloReddito(const ClientDataSet &ClientDataSetIMMOBILI);

// One outgoing item of the net income: its description and guide percentages.
struct SpesaSaggio {
    const char *cDescrizione;
    double nValoreMin;
    double nValoreMax;
};
// The items a property gets the first time its net income is estimated, in their order.
const std::vector<SpesaSaggio> &SpeseSaggiPredefinite();
// Appends them (with VALORE 0) for the property.
void AggiungiSpeseSaggiPredefinite(ClientDataSet &ClientDataSetSPESESAGGI, qint64 nIdImmobile);
// Gross income less every item of the table's range: VALORE as an amount, or as a percentage of the gross
// income with lPercentuale.
double RedditoNettoDaSpese(double nRedditoLordo, bool lPercentuale, ClientDataSet &ClientDataSetSPESESAGGI);

// The ordinary rate from the texts of the rate dialog's editors: gross annual income x 100 / market value.
struct EsitoSaggioOrdinario {
    bool lChiudi = false; // both texts are numbers
    double nResult = 0; // 0 unless both are above 0
    QString cMessaggio; // which input is not a number, when the dialog stays open
};
EsitoSaggioOrdinario CalcolaSaggioOrdinario(const QString &cRedditoAnnuo, const QString &cValoreMercato);
// An editor's text as the dialog rewrites it: " € " + the number read tolerantly, grouped, 2 decimals.
QString TestoEuroSaggio(const QString &cTesto);

// Income capitalisation of the focused property (the current IMMOBILI record): net income over the rate,
// less the adjustments, plus the improvements, times the share; it becomes the estimated total when neither
// direct nor market comparison is selected.
class CapitalizzazioneReddito {
public:
    CapitalizzazioneReddito(
        const TabelleValutazione &tabelle, FinestraValutazione &finestra, CatenaValutazione &catena);

    // Change of the net income or the rate, on the sender's dataset.
    void FieldREDDITONETTOANNUALEChange(Field &Sender);
    // The calculation text of the income value.
    void FieldVALORESTIMATOREDChange(Field &Sender);
    // The button of the net income editor: the net income dialog, and its result when above 0.
    void cxDBButtonEditREDDITONETTOANNUALEPropertiesButtonClick();

private:
    const TabelleValutazione m_tabelle;
    FinestraValutazione &m_finestra;
    CatenaValutazione &m_catena;
};
