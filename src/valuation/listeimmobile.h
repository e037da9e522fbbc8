#pragma once

#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"
#include "tabellevalutazione.h"

#include <QString>

// The lists of a property kept in side files of the working folder, each reduced to one amount of the
// property: market values (their mean), adjustment costs and improvements (their sums).
enum class TipoListaImmobile { ValoriMedi, Adeguamenti, Miglioramenti };

struct DescrizioneListaImmobile {
    QString cTitolo; // the dialog's caption
    QString cFile; // the side file
    QString cCampoImmobile; // the amount of IMMOBILI it gives
    QString cDomandaElimina; // the question before one row goes
    QStringList campi; // the grid's fields, with their captions
    QStringList didascalie;
};
const DescrizioneListaImmobile &DescrizioneLista(TipoListaImmobile tipo);

// One list of one property, on its own copy of the side file; the rows are shown and moved in ORDINE order.
class ListaImmobile {
public:
    ListaImmobile(TipoListaImmobile tipo, const QString &cArchivioPath, qint64 nIdImmobile);
    ListaImmobile(const ListaImmobile &) = delete;
    ListaImmobile &operator=(const ListaImmobile &) = delete;

    const TipoListaImmobile tipo;
    const qint64 nIDImmobile;
    ClientDataSet ClientDataSetLISTA;

    // The side file with its index and amount texts, ranged on the property, on its first row.
    void Carica();
    void Appendi();
    void Inserisci();
    void Duplica();
    void Sposta(bool lSu);
    // The property's amount from its rows: the mean of the positive market values, the sum of the adjustment
    // amounts (negative ones too), the sum of the improvement totals.
    double Importo();
    // "OK": market values of 0 or less are deleted, the whole file is written back (binary); the amount.
    double Conferma();
    // An improvement's total: quantity x unit amount (a decimal quantity counts in full).
    void TotaleMiglioramento(Field &Sender);

private:
    QString m_cArchivioPath;
    LegamiCampi m_legami;
};

// The entry routines of the valuation page's buttons: the dialog on the property with the id; on OK the
// amount is written into its IMMOBILI record (and posted), which runs the valuation chain.
void CalcolaValoriMedi(const TabelleValutazione &tabelle, qint64 nIdImmobile);
void ApriAdeguamenti(const TabelleValutazione &tabelle, qint64 nIdImmobile);
void ApriMiglioramenti(const TabelleValutazione &tabelle, qint64 nIdImmobile);
