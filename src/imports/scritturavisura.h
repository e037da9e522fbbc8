#pragma once

class ClientDataSet;
class DocumentoPratica;
struct ArchiviVisura;

// Appends a property of kind nTipo (1 building, 2 land; 0 taken as 1) with the defaults of an imported
// property, posts it, sets ORDINE to its IDUNICO and returns the IDUNICO.
int AppendiImmobileImportato(ClientDataSet &immobili, int nTipo);

class ElencoImmobiliVisura;

// The document's properties as target entries, in the dataset's order: "n) location" or "n) Immobile", the
// picture of their kind, their IDUNICO. The first property's id and kind are given back (0 without one).
void CaricaVociImmobiliDocumento(
    ElencoImmobiliVisura &elenco, const ClientDataSet &immobili, int &nPrimoId, int &nPrimoTipo);

struct OpzioniScritturaVisura {
    int nIDImmobile = -1; // target property of the rows of an existing document
    bool lNuovaPratica = false;
    bool lImmobilePerRiga = false; // "Crea un immobile diverso per ogni mappale/subalterno"
    bool lDividiPorzioni = true; // "Dividi particelle in porzioni"
};

// Writes the ticked rows of IMMOBILIVISURA into DATICATASTALI, creates the properties they ask for and, for a
// new document, the owners of IMMOBILISOGGETTI as subjects. All or nothing: when a step fails, what was
// already written is taken back before the error goes on. Returns the number of cadastral rows written.
int ScriviRigheVisura(DocumentoPratica &documento, ClientDataSet &immobiliVisura, ClientDataSet *soggettiVisura,
    const ArchiviVisura &archivi, const OpzioniScritturaVisura &opzioni);
