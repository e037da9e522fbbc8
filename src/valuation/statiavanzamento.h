#pragma once

#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <QString>
#include <functional>

// The work progress statements (SAL) of one property: the statements of SALELENCO, numbered from 1 without
// gaps, and the work items of SALVOCI, ranged on the current statement. A statement's total is the sum of its
// items' amounts plus technical fees and municipal charges less revenues; the last statement's total is the
// property's progress payments. The tables are read from the working folder and written back only by
// Conferma (or by deleting the last statement left).
class StatiAvanzamento {
public:
    StatiAvanzamento(const QString &cArchivioPath, qint64 nIdImmobile);
    StatiAvanzamento(const StatiAvanzamento &) = delete;
    StatiAvanzamento &operator=(const StatiAvanzamento &) = delete;

    ClientDataSet ClientDataSetSALELENCO;
    ClientDataSet ClientDataSetSALVOCI;
    qint64 nIDImmobile = 0;
    qint64 nOrdine = 0; // the order of the next item inserted

    // Loads both tables and gives the opening total. With lNuovo a property without statements gets statement
    // 1 dated dOggi and, when prelievo says so, the construction-cost rows of costApproach (TIPO 1) as items;
    // its total is then 0. Otherwise the last statement becomes current and its total is returned.
    double Carica(bool lNuovo, const QDate &dOggi, const std::function<bool()> &prelievo, ClientDataSet *costApproach);

    int NumeroSAL() const;
    int NumeroCorrente() const;
    // Sum of IMPORTO over the current statement's items.
    double ImportoVoci() const;
    // The current statement's total.
    double TotaleCorrente() const;
    // The current statement's IMPORTO follows its items (written, not posted, when it differs to the cent).
    void AllineaImporto();
    void VaiAlSAL(int nNumero);

    // "Nuovo SAL": statement n + 1 dated dOggi with the fees, charges and revenues of the last and a copy of
    // its items.
    void NuovoSAL(const QDate &dOggi);
    // Deletes the current statement with its items when it is the last one; false (nothing changed) otherwise.
    // With none left both tables are saved.
    bool EliminaUltimo();
    // Items taken from a construction-cost row take its description and amount again (rows that are gone
    // leave their items as they are).
    void AggiornaImporti(ClientDataSet &costApproach);

    // The item commands of the grid.
    void Appendi();
    void Inserisci();

    // "OK": blank items removed, both tables saved; the last statement's total.
    double Conferma();

    // Change of CONTRATTO or PERCENTUALE: IMPORTO = PERCENTUALE x CONTRATTO / 100 (not posted).
    void ImportoVoce(Field &Sender);

private:
    QString percorso(const char *cFile) const;
    void carica(ClientDataSet &tabella, const char *cFile, const QString &cIndice, bool lStati);
    void rangeVoci();
    void salva();
    void primoSAL(const QDate &dOggi);

    QString m_cArchivioPath;
    LegamiCampi m_legami;
    ScopedHandler<ClientDataSet &> m_scorrimento;
    ScopedHandler<ClientDataSet &> m_primaInserimento;
    ScopedHandler<ClientDataSet &> m_dopoInserimento;
};

// The dialog's total: IMPORTO + SPESETECNICHE + ONERICOMUNALI - UTILI of the statement's current record.
double TotaleSAL(const ClientDataSet &ClientDataSetSALELENCO);
