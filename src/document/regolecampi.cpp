/*
 * Ties changes of document fields to the rules that adjust the window. The static table names the
 * fields, and small adapters give routines of different shapes the one signature that a row
 * stores. LegamiCampiFinestra then binds the rows to a window, and from there a field change
 * reaches its rule with the field as argument.
 */
#include "regolecampi.h"

#include "layoutpratica.h"
#include "platform/dataset/clientdataset.h"
#include "tpraticaform.h"

namespace {

using T = DocTable;

// A rule that needs only the window's layout context.
template <void (*regola)(ContestoLayout &)> void diLayout(TPraticaForm &finestra, Field &)
{
    // The context is taken anew at each change, and held in a local because the rule wants a
    // non-const reference.
    ContestoLayout c = finestra.contestoLayout();
    regola(c);
}

// A rule that also needs the name of the field that changed.
template <void (*regola)(ContestoLayout &, const QString &)> void diLayoutSulCampo(TPraticaForm &finestra, Field &campo)
{
    ContestoLayout c = finestra.contestoLayout();
    regola(c, campo.name());
}

// A subject's nature changes which of its detail editors are shown: as a move to the row does.
void naturaSoggetto(TPraticaForm &finestra, Field &)
{
    finestra.ClientDataSetAfterScroll(finestra.documento().ClientDataSetSOGGETTI);
}

// Fields joined by ";" share one rule. Where that rule must know which of them changed, the row
// uses diLayoutSulCampo. The table is part of the match: TIPOLOGIA appears under both ATTI and
// CERTIFICAZIONI with different rules.
constexpr RegolaCampo regole[] = {
    {T::DATI, "TIPOSTIMA", "TPraticaForm.FieldTIPOSTIMAChange", diLayout<FieldTIPOSTIMAChange>},
    {T::DATI, "GIURATA", "TPraticaForm.FieldGIURATAChange", diLayout<FieldGIURATAChange>},
    {T::IMPOSTAZIONISTAMPA, "STAMPAIDALLEGATO", "TPraticaForm.FieldSTAMPAIDALLEGATOChange",
        diLayout<FieldSTAMPAIDALLEGATOChange>},
    {T::IMMOBILI, "QUOTEUNIVOCHE", "TPraticaForm.FieldQUOTEUNIVOCHEChange", diLayout<FieldQUOTEUNIVOCHEChange>},
    {T::IMMOBILI, "COMUNE;PROVINCIA;INDIRIZZO;NCIVICO;FRAZIONE;PIANO;INTERNO", "TPraticaForm.FieldCOMUNEChange",
        diLayout<FieldCOMUNEChange>},
    {T::IMMOBILI, "USASUPREALI", "TPraticaForm.FieldUSASUPREALIChange", diLayout<FieldUSASUPREALIChange>},
    {T::IMMOBILI, "ATTESTAZIONEURBANISTICA;ATTESTAZIONECATASTALE", "TPraticaForm.FieldATTESTAZIONEURBANISTICAChange",
        diLayoutSulCampo<FieldATTESTAZIONEURBANISTICAChange>},
    {T::DATICATASTALI, "CATASTO;CATEGORIADIVERSAPEROMI", "TPraticaForm.FieldCATASTOChange",
        diLayoutSulCampo<FieldCATASTOChange>},
    {T::SOGGETTI, "NATURA", "TPraticaForm.FieldNATURAChange", naturaSoggetto},
    {T::ATTI, "TIPOLOGIA", "TPraticaForm.FieldTIPOLOGIAChange", diLayout<FieldTIPOLOGIAChange>},
    {T::CERTIFICAZIONI, "TIPOLOGIA", "FieldTIPOLOGIACERTIFICAZIONIChange",
        diLayout<FieldTIPOLOGIACERTIFICAZIONIChange>},
    {T::STATOPOSSESSO, "STATO;QUALITA", "FieldSTATOChange", diLayout<FieldSTATOChange>},
    {T::FORMALITA, "TIPO;FORMALITAPRESSO", "FieldTIPOFORMALITAChange", diLayout<FieldTIPOFORMALITAChange>},
};

} // namespace

std::span<const RegolaCampo> RegoleCampiFinestra()
{
    // A view of the static table, valid for the life of the program.
    return regole;
}

// The links come out in table order. Each one holds the window by pointer, so it must not be
// called after the window is gone.
std::vector<LegameCampo> LegamiCampiFinestra(TPraticaForm &finestra)
{
    std::vector<LegameCampo> legami;
    legami.reserve(std::size(regole));
    for (const RegolaCampo &r : regole)
        legami.push_back(
            {r.tabella, r.campi, r.gestore, [regola = r.regola, f = &finestra](Field &campo) { regola(*f, campo); }});
    return legami;
}
