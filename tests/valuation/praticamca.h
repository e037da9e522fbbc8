#pragma once

#include "platform/dataset/clientdataset.h"
#include "valuation/calcolomca.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace testmca {

// The tables of one property valued by market comparison, as the document window holds them.
struct PraticaMCA {
    ClientDataSet MCA;
    ClientDataSet IMMOBILI;
    ClientDataSet DATI;
    ClientDataSet SUPERFICI;
    ClientDataSet LIVELLI;
    StatoMCA stato;
    int nIdImmobile = 0;

    PraticaMCA();

    using Valori = std::vector<std::pair<const char *, QVariant>>;
    // Appends a row of MCA for the property (ORDINE given) and returns its IDUNICO.
    int comparabile(int nOrdine, const Valori &valori);
    int subject(const Valori &valori);
    void impostaImmobile(const Valori &valori);
    void impostaDati(const Valori &valori);
    int livello(int nTipo, double nValore);
    void superficie(double nSupComm, double nCoefficiente);

    // Goes to the MCA row with that IDUNICO and reads a field.
    Field &campo(int nId, const char *cCampo);
    double numero(int nId, const char *cCampo) { return campo(nId, cCampo).asFloat(); }
    double immobile(const char *cCampo) { return IMMOBILI.fieldByName(QLatin1String(cCampo)).asFloat(); }

    void ricalcola(Field *sender = nullptr);
    void ricalcola(FinestraMCA &finestra, Field *sender = nullptr);
};

} // namespace testmca
