#pragma once

#include "mca_modello.h"

#include <QString>

class ClientDataSet;

// The line under a property's estimated total and whether the warning picture beside it is shown.
struct TestoValoreStimato {
    QString cTesto;
    bool lAvviso = false;
};

// What FieldVALORESTIMATOTOTChange shows: the calculation of the total for the direct comparison, the check of
// the estimate for the market comparison. MCA is the comparables table (nullptr or closed: no spread).
TestoValoreStimato TestoValoreStimatoTotale(
    const ClientDataSet &IMMOBILI, const ClientDataSet &DATI, ClientDataSet *MCA, const StatoMCA &stato);

// The highest and the lowest corrected price of the property's included comparables, read on a cursor of
// their own; 0 when the table is closed or no comparable qualifies.
double PrezzoCorrettoMassimo(ClientDataSet *MCA, qint64 nIdImmobile);
double PrezzoCorrettoMinimo(ClientDataSet *MCA, qint64 nIdImmobile);

// Whether the characteristics of type "2" of the current property can be solved with n comparables; when
// not, the information message says so and the result is false.
bool VerificaSistemaDiStima(const ClientDataSet &IMMOBILI, int n);
