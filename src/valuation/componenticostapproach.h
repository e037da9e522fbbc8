#pragma once

#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"
#include "store/righecostapproach.h"
#include "tabellevalutazione.h"

#include <QString>
#include <QtGlobal>

class FinestraValutazione;

// Rows of the cost-approach table (COSTAPPROACH) that itemise the amounts of a property's cost approach:
// TIPO 1 construction cost, 2 technical fees, 3 municipal charges, 4 developer's profit on its bases,
// 5 depreciation (the linear, UEC and coefficient lists share its rows), 8 possible revenues.

// List types: the stored TIPO, and the three depreciation lists that share TIPO 5.
enum TipoListaCostApproach {
    ListaCostoCostruzione = 1,
    ListaSpeseTecniche = 2,
    ListaOneri = 3,
    ListaUtilePromotore = 4,
    ListaDeprezzamentoLineare = 5,
    ListaDeprezzamentoUEC = 6,
    ListaDeprezzamentoCoefficienti = 7,
    ListaRicavi = 8,
};

// Stored TIPO of a list type.
int TipoRigheCostApproach(int nTipo);
// " - Costo di costruzione", ... appended to the dialog's title "Cost Approach".
QString SuffissoTitoloCostApproach(int nTipo);

// Depreciation of a row: linear on the construction cost Cc, UEC on the new value Nv. A row is recomputed
// only when its life, age, percentage and base are all above 0.
double DeprezzamentoLineare(double nIncidenza, double nVetusta, double nVitaUtile, double nCostoCostruzione);
double DeprezzamentoUEC(double nIncidenza, double nVetusta, double nVitaUtile, double nValoreNuovo);
bool DeprezzamentoCalcolabile(double nIncidenza, double nVetusta, double nVitaUtile, double nBase);

// The row builders work on the table's current index, which starts with IDIMMOBILE;TIPO, and post into it;
// saving is their caller's. Each replaces the property's rows it made before, so running it again after an
// interrupted run gives the same rows.

// The construction-cost rows (TIPO 1) of the property from its surface rows; with lSoloRicalcolo the rows
// are only added up. Typed rows and rows of surfaces that are gone are deleted.
double RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici, ClientDataSet &costApproach,
    double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale);
// The depreciation rows copied from "ADEGUAMENTI" (their amount) or "MIGLIORAMENTI" (minus their total) of
// the folder; a missing file raises the engine's error. Any other table name adds nothing.
double RigheAdeguamentiCostApproach(
    qint64 nIdImmobile, ClientDataSet &costApproach, const QString &cCartella, const QString &cTabella);
// The depreciation row (TIPO 5, ORDINE 0) of the global differentiation coefficient of the current
// property; removed when the coefficient is 1. Returns its amount at 2 decimals.
double RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &costApproach);
// "€ cost x (1-k)" or "(€ area + € cost) x (1-k)".
QString TestoCoefficientiCostApproach(
    double nCostoCostruzione, double nValoreArea, double nCoefficiente, bool lSoloCostoCostruzione);

// The builders as the document upgrade asks for them.
class RigheCostApproachValutazione : public RigheCostApproach {
public:
    double RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici, ClientDataSet &costApproach,
        double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale) override;
    double RigheAdeguamentiCostApproach(
        qint64 nIdImmobile, ClientDataSet &costApproach, const QString &cCartella, const QString &cTabella) override;
    double RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &costApproach) override;
};

// "COSTAPPROACH.XML" of the working folder, with its primary index; the table's layout, empty, when the
// folder has no such file yet.
void CaricaCostApproach(ClientDataSet &costApproach, const QString &cCartella);
// Writes it back in the binary form through a temporary file; nothing without a working folder.
void SalvaCostApproach(const ClientDataSet &costApproach, const QString &cCartella);

// One component list of the current property, as its dialog edits it: the rows of the list's range, their
// handlers and the list total.
class ListaCostApproach {
public:
    ListaCostApproach(const TabelleValutazione &tabelle, int nTipo);
    ListaCostApproach(const ListaCostApproach &) = delete;
    ListaCostApproach &operator=(const ListaCostApproach &) = delete;

    qint64 nIDImmobile = 0;
    int nTipo = 0;
    double nCostoCostruzione = 0;
    double nValoreNuovo = 0;
    double nResult = 0;
    qint64 nOrdine = 0;
    ClientDataSet ClientDataSetCOSTAPPROACH;

    // Loads the table, binds the row handlers, sets the range and computes the total into nResult.
    void Carica();

    void ClientDataSetSUPOnChange(Field &Sender);
    void ClientDataSetINCIDENZAOnChange(Field &Sender);
    void ClientDataSetVETUSTAOnChange(Field &Sender);
    void ClientDataSetCOSTAPPROACHBeforeInsert(ClientDataSet &DataSet);
    void ClientDataSetCOSTAPPROACHAfterInsert(ClientDataSet &DataSet);

    // "Appendi" and "Inserisci" (before the current row).
    void Appendi();
    void Inserisci();
    // The list 1 rows from the surfaces again, with the property's current flags.
    double RigheSuperfici();
    // The coefficient row of the current property again.
    double RigaCoefficienti();

    // Sum of PARZIALE over the list.
    double Somma();
    // "OK": the total, a blank last row dropped, the table saved.
    void Conferma();

private:
    Field &campo(const char *nome) const;
    void ricalcolaRiga();

    const TabelleValutazione m_tabelle;
    LegamiCampi m_legami;
    ScopedHandler<ClientDataSet &> m_primaInserimento;
    ScopedHandler<ClientDataSet &> m_dopoInserimento;
};
