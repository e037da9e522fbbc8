/*
 * Connects the fields of a document's tables to the valuation code that must run when they change.
 * The constructor builds the calculators over the same tables and fills part of Metodi with the
 * income and cost handlers; the Lega methods then bind fields to lambdas that call a calculator
 * directly or go through a slot of Metodi. Change handlers are kept in m_legami, insert events in
 * m_eventiInserimento and text conversions in m_campiTesto, and each group is undone on
 * destruction. A table must have its fields before it is bound, because they are looked up by name
 * at that point.
 */
#include "legamivalutazione.h"

#include "platform/dataset/clientdataset.h"

namespace {

// A handler of another method, looked up at each change.
template <typename Metodo> GestoreCampo collegato(const Metodo &metodo)
{
    // The slot is captured by reference, not copied, so a handler set or replaced after the
    // binding is the one that runs. The slot must therefore outlive the binding, and while it is
    // empty a change of the field does nothing.
    return [&metodo](Field &campo) {
        if (metodo)
            metodo(campo);
    };
}

// Builds the list of 84 comparables' fields: 36 written out, 30 for the five LIBERO
// characteristics and 18 for the six surface groups. SetEventiTabelle looks up each name, so a
// name that is not in the table raises an error there.
QStringList campiMCA()
{
    QStringList campi = {
        "PREZZO", "INCLUDI", "DATA", "SUPERFICIE", //
        "LIVELLODIPIANO", "ASCENSORE", "ULTIMOPIANO", "ATTICO", "PERCENTUALEPIANO", "PREZZOMARGINALEPIANO", //
        "STATOMANUTENZIONE", "PREZZOMARGINALEUNIMANUTENZIONE", "PERCENTUALEMANUTENZIONE",
        "PREZZOMARGINALEMANUTENZIONE", //
        "ORIENTAMENTO", "PERCENTUALEORIENTAMENTO", "PREZZOMARGINALEORIENTAMENTO", //
        "AFFACCI", "VALOREAFFACCI", "PERCENTUALEAFFACCI", "PREZZOMARGINALEAFFACCI", //
        "PANORAMA", "PERCENTUALEPANORAMA", "PREZZOMARGINALEPANORAMA", //
        "SERVIZI", "PERCENTUALESERVIZI", "PREZZOMARGINALESERVIZI", "PREZZONUOVOSERVIZI", "VETUSTASERVIZI",
        "VITASERVIZI", //
        "IMPIANTI", "PERCENTUALEIMPIANTI", "PREZZOMARGINALEIMPIANTI", "PREZZONUOVOIMPIANTI", "VETUSTAIMPIANTI",
        "VITAIMPIANTI", //
    };
    // Six fields per number: n = 1 gives LIBERO1, PERCENTUALELIBERO1, PREZZOMARGINALELIBERO1,
    // PREZZONUOVOLIBERO1, VETUSTALIBERO1 and VITALIBERO1.
    for (int n = 1; n <= 5; ++n) {
        const QString k = QString::number(n);
        campi << "LIBERO" + k << "PERCENTUALELIBERO" + k << "PREZZOMARGINALELIBERO" + k << "PREZZONUOVOLIBERO" + k
              << "VETUSTALIBERO" + k << "VITALIBERO" + k;
    }
    // The groups are SEC1 to SEC5 and EXT, each with three fields: SEC1 gives SUPSEC1,
    // PERCENTUALESUPSEC1 and PREZZOMARGINALESUPSEC1.
    QStringList gruppi;
    for (int n = 1; n <= 5; ++n)
        gruppi << "SEC" + QString::number(n);
    gruppi << QStringLiteral("EXT");
    for (const QString &x : gruppi)
        campi << "SUP" + x << "PERCENTUALESUP" + x << "PREZZOMARGINALESUP" + x;
    return campi;
}

} // namespace

// The calculators receive references to Metodi, m_legami and m_catena, so those members must stay
// declared before the ones that use them: members are built in declaration order, not in the order
// of this list. The body fills only the income and cost slots; the remaining slots used by the
// bindings are left to the owner of the object.
LegamiValutazione::LegamiValutazione(const TabelleValutazione &tabelle, FinestraValutazione &finestra)
    : m_tabelle(tabelle)
    , m_finestra(finestra)
    , m_catena(tabelle, m_legami, finestra, Metodi)
    , m_superfici(tabelle, m_legami, finestra)
    , m_reddito(tabelle, finestra, m_catena)
    , m_costi(tabelle, m_legami, finestra, m_catena, Metodi)
{
    Metodi.FieldREDDITONETTOANNUALEChange = [this](Field &f) { m_reddito.FieldREDDITONETTOANNUALEChange(f); };
    Metodi.FieldVALORESTIMATOREDChange = [this](Field &f) { m_reddito.FieldVALORESTIMATOREDChange(f); };
    Metodi.FieldCOSTOCOSTRUZIONETOTChange = [this](Field &f) { m_costi.FieldCOSTOCOSTRUZIONETOTChange(f); };
    Metodi.FieldCA_TIPODEPREZZAMENTOChange = [this](Field &f) { m_costi.FieldCA_TIPODEPREZZAMENTOChange(f); };
    Metodi.FieldVALOREAREATOTChange = [this](Field &f) { m_costi.FieldVALOREAREATOTChange(f); };
    Metodi.FieldCA_TIPOVALOREAREAChange = [this](Field &f) { m_costi.FieldCA_TIPOVALOREAREAChange(f); };
    Metodi.FieldCA_TIPOCALCOLOOnChange = [this](Field &f) { m_costi.FieldCA_TIPOCALCOLOOnChange(f); };
    Metodi.FieldVALORESTIMATOCOSChange = [this](Field &f) { m_costi.FieldVALORESTIMATOCOSChange(f); };
}

// Insert events and text conversions hold lambdas that capture this object, so they are removed
// here; the change handlers are detached by the destructor of m_legami.
LegamiValutazione::~LegamiValutazione()
{
    SetEventiInserimento(false);
    for (const CampoTesto &t : m_campiTesto) {
        // A reload may have replaced the field object. The stored pointer is used only if the
        // table still returns that same object under the name.
        if (t.dataSet->findField(t.nome) == t.campo) {
            t.campo->setOnGetText(nullptr);
            t.campo->setOnSetText(nullptr);
        }
    }
}

const QStringList &LegamiValutazione::CampiMCA()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const QStringList campi = campiMCA();
    return campi;
}

void LegamiValutazione::LegaDATI()
{
    // A change of this rate runs the same handler as a change in the comparables. That handler
    // takes a pointer to the field, so collegato, which passes a reference, cannot be used here.
    m_legami.Lega(
        m_tabelle.ClientDataSetDATI.fieldByName(QStringLiteral("SAGGIOVARIAZIONESEMESTRALE")), [this](Field &campo) {
            if (Metodi.ClientDataSetMCAOnChange)
                Metodi.ClientDataSetMCAOnChange(&campo);
        });
}

void LegamiValutazione::LegaLOTTI()
{
    // This table is optional: without it there is nothing to bind.
    if (m_tabelle.ClientDataSetLOTTI == nullptr)
        return;
    m_legami.Lega(*m_tabelle.ClientDataSetLOTTI,
        {"RIDUZIONEVALORE", "CANCELLAZIONETRASCRIZIONI", "ONERINOTARILI", "PERCRIDUZIONEVALORE",
            "PERCRIDUZIONEOCCUPAZIONE", "APPLICAOFFERTAMINIMA"},
        collegato(Metodi.FieldRIDUZIONEVALOREChange));
}

// A field holds one binding, so a name repeated in a later group would silently lose the handler
// of the earlier one. The groups below must stay disjoint.
void LegamiValutazione::LegaIMMOBILI()
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    m_legami.Lega(immobili, {"COEFFGLOBALE", "VALORESTIMATOUNI", "VALOREMEDIOUNI"},
        [this](Field &campo) { m_catena.FieldVALOREUNIChange(campo); });
    m_legami.Lega(immobili,
        {"VALORESTIMATOUNICOEFF", "VALOREMEDIOUNICOEFF", "SUPCOMM", "QUOTASTIMATADIVENDO", "QUOTASTIMATADIVORE",
            "IMPORTOADEGUAMENTI", "IMPORTOMIGLIORAMENTI", "VALORESTIMATOROUNDED", "ROUNDMETODO"},
        [this](Field &campo) { m_catena.FieldVALOREUNICOEFFChange(campo); });
    m_legami.Lega(immobili.fieldByName(QStringLiteral("VALOREUNISINGOLAPARTICELLA")),
        [this](Field &campo) { m_catena.FieldVALOREUNISINGOLAPARTICELLAChange(campo); });
    m_legami.Lega(
        immobili, {"REDDITONETTOANNUALE", "SAGGIOCAPITALIZZAZIONE"}, collegato(Metodi.FieldREDDITONETTOANNUALEChange));
    m_legami.Lega(immobili,
        {"COSTOCOSTRUZIONETOT", "CA_SPESETECNICHE", "CA_ONERI", "CA_PERCVALOREAREA", "CA_TOTALESAL",
            "CA_VALORECOMMFINALE", "CA_UTILI", "CA_DEPREZZAMENTO", "VALOREAREAUNI", "SUPERFICIEAREA",
            "CA_PERCUTILE4AREA"},
        collegato(Metodi.FieldCOSTOCOSTRUZIONETOTChange));
    m_legami.Lega(immobili.fieldByName(QStringLiteral("CA_TIPODEPREZZAMENTO")),
        collegato(Metodi.FieldCA_TIPODEPREZZAMENTOChange));
    m_legami.Lega(immobili.fieldByName(QStringLiteral("VALOREAREATOT")), collegato(Metodi.FieldVALOREAREATOTChange));
    m_legami.Lega(
        immobili.fieldByName(QStringLiteral("CA_TIPOVALOREAREA")), collegato(Metodi.FieldCA_TIPOVALOREAREAChange));
    m_legami.Lega(
        immobili.fieldByName(QStringLiteral("CA_TIPOCALCOLO")), collegato(Metodi.FieldCA_TIPOCALCOLOOnChange));
    // A handler set in Metodi takes the place of the chain's own and does not run in addition to
    // it. The choice is made at each change, so the total is handled even while the slot is empty.
    m_legami.Lega(immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT")), [this](Field &campo) {
        if (Metodi.FieldVALORESTIMATOTOTChange)
            Metodi.FieldVALORESTIMATOTOTChange(campo);
        else
            m_catena.FieldVALORESTIMATOTOTChange(campo);
    });
    m_legami.Lega(immobili.fieldByName(QStringLiteral("VALOREMEDIOTOT")),
        [this](Field &campo) { m_catena.FieldVALOREMEDIOTOTChange(campo); });
    m_legami.Lega(
        immobili.fieldByName(QStringLiteral("VALORESTIMATORED")), collegato(Metodi.FieldVALORESTIMATOREDChange));
    m_legami.Lega(
        immobili.fieldByName(QStringLiteral("VALORESTIMATOCOS")), collegato(Metodi.FieldVALORESTIMATOCOSChange));
    m_legami.Lega(immobili.fieldByName(QStringLiteral("USASUPREALI")),
        [this](Field &campo) { m_superfici.FieldUSASUPREALIChange(campo); });
}

// Calls the handlers directly with the current record's fields, without changing a value, so the
// window is brought up to date as if those fields had just changed. Empty slots of Metodi are
// skipped, except for VALORESTIMATOTOT, which falls back to the chain as in LegaIMMOBILI. The
// cursor must already be on the wanted property.
void LegamiValutazione::AggiornaTestiImmobile()
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    auto campo = [&](const char *nome) -> Field & { return immobili.fieldByName(QLatin1String(nome)); };
    m_catena.FieldVALOREUNISINGOLAPARTICELLAChange(campo("VALOREUNISINGOLAPARTICELLA"));
    if (Metodi.FieldVALORESTIMATOREDChange)
        Metodi.FieldVALORESTIMATOREDChange(campo("VALORESTIMATORED"));
    if (Metodi.FieldVALORESTIMATOCOSChange)
        Metodi.FieldVALORESTIMATOCOSChange(campo("VALORESTIMATOCOS"));
    m_catena.FieldVALOREMEDIOTOTChange(campo("VALOREMEDIOTOT"));
    if (Metodi.FieldVALORESTIMATOTOTChange)
        Metodi.FieldVALORESTIMATOTOTChange(campo("VALORESTIMATOTOT"));
    else
        m_catena.FieldVALORESTIMATOTOTChange(campo("VALORESTIMATOTOT"));
}

void LegamiValutazione::LegaDATICATASTALI()
{
    if (m_tabelle.ClientDataSetDATICATASTALI == nullptr)
        return;
    m_legami.Lega(m_tabelle.ClientDataSetDATICATASTALI->fieldByName(QStringLiteral("CALVALORECATASTALE")),
        collegato(Metodi.FieldCALVALORECATASTALEChange));
}

// Routes both the display and the typed text of a field through the surfaces calculator. The
// field's name is stored beside its pointer so that the destructor can tell whether the object is
// still the table's own.
void LegamiValutazione::legaTesto(ClientDataSet &dataSet, const QString &nome)
{
    Field &campo = dataSet.fieldByName(nome);
    campo.setOnGetText(
        [this](const Field &f, bool display) { return m_superfici.ClientDataSetSUPERFICIGetText(f, display); });
    campo.setOnSetText([this](Field &f, const QString &testo) { m_superfici.ClientDataSetSUPERFICISetText(f, testo); });
    m_campiTesto.push_back({&dataSet, campo.name(), &campo});
}

// Records an insert handler and attaches it only if insert events are switched on at the moment. A
// table bound while they are off gets an entry with id 0, which the next
// SetEventiInserimento(true) attaches.
void LegamiValutazione::legaInserimento(Event<ClientDataSet &> &evento, GestoreTabella gestore)
{
    // Binding a table again replaces its handler.
    for (auto it = m_eventiInserimento.begin(); it != m_eventiInserimento.end(); ++it) {
        // Entries are told apart by the address of the event, so beforeInsert and afterInsert of
        // one table are two entries. There is at most one per event, and the loop must stop after
        // the erase because the iterator is no longer valid.
        if (it->evento == &evento) {
            if (it->id != 0)
                evento.detach(it->id);
            m_eventiInserimento.erase(it);
            break;
        }
    }
    EventoTabella e {&evento, std::move(gestore)};
    if (m_eventiInseriti)
        e.id = evento.attach(e.gestore);
    m_eventiInserimento.push_back(std::move(e));
}

// SUPREALE gets only the text conversion, with no change handler, while SUPLORDA gets both.
void LegamiValutazione::LegaSUPERFICI()
{
    ClientDataSet &superfici = m_tabelle.ClientDataSetSUPERFICI;
    m_legami.Lega(superfici, {"SUPLORDA", "COEFFICIENTE"},
        [this](Field &campo) { m_superfici.ClientDataSetSUPERFICIOnChange(campo); });
    legaTesto(superfici, QStringLiteral("SUPLORDA"));
    legaTesto(superfici, QStringLiteral("SUPREALE"));
    m_legami.Lega(superfici.fieldByName(QStringLiteral("DESCRIZIONE")),
        [this](Field &campo) { m_superfici.DescrizioneSenzaSeparatori(campo); });
    legaInserimento(
        superfici.beforeInsert(), [this](ClientDataSet &d) { m_superfici.ClientDataSetSUPERFICIBeforeInsert(d); });
    legaInserimento(
        superfici.afterInsert(), [this](ClientDataSet &d) { m_superfici.ClientDataSetSUPERFICIAfterInsert(d); });
}

void LegamiValutazione::LegaCOEFFICIENTI()
{
    ClientDataSet &coefficienti = m_tabelle.ClientDataSetCOEFFICIENTI;
    m_legami.Lega(coefficienti.fieldByName(QStringLiteral("DESCRIZIONE")),
        [this](Field &campo) { m_superfici.DescrizioneSenzaSeparatori(campo); });
    legaInserimento(coefficienti.beforeInsert(),
        [this](ClientDataSet &d) { m_superfici.ClientDataSetCOEFFICIENTIBeforeInsert(d); });
    legaInserimento(
        coefficienti.afterInsert(), [this](ClientDataSet &d) { m_superfici.ClientDataSetCOEFFICIENTIAfterInsert(d); });
}

void LegamiValutazione::LegaMCA()
{
    if (m_tabelle.ClientDataSetMCA != nullptr)
        SetEventiTabelle(*m_tabelle.ClientDataSetMCA, true);
}

// Binds first and refreshes last. The refresh needs an open IMMOBILI and moves its cursor to the
// first property.
void LegamiValutazione::LegaTabelle()
{
    LegaDATI();
    LegaLOTTI();
    LegaIMMOBILI();
    LegaDATICATASTALI();
    LegaSUPERFICI();
    LegaCOEFFICIENTI();
    LegaMCA();
    if (m_tabelle.ClientDataSetIMMOBILI.isActive()) {
        m_tabelle.ClientDataSetIMMOBILI.first();
        AggiornaTestiImmobile();
    }
}

// The table is recognised by address, so even a clone of the comparables is ignored. Calls are not
// counted: after two calls with false, a single call with true binds the fields again.
void LegamiValutazione::SetEventiTabelle(ClientDataSet &ClientDataSetTEMP, bool lSet)
{
    if (&ClientDataSetTEMP != m_tabelle.ClientDataSetMCA)
        return;
    for (const QString &nome : CampiMCA()) {
        Field &campo = ClientDataSetTEMP.fieldByName(nome);
        if (!lSet) {
            // The binding is forgotten, not just detached, so a GestoriStaccati guard that ends
            // afterwards finds nothing to reattach and cannot switch the handler back on early.
            m_legami.Sciogli(campo);
            continue;
        }
        // Lega replaces a binding that is already there, so repeated calls with true still leave
        // one handler per field.
        m_legami.Lega(campo, [this](Field &f) {
            if (Metodi.ClientDataSetMCAOnChange)
                Metodi.ClientDataSetMCAOnChange(&f);
        });
    }
}

void LegamiValutazione::SetEventiInserimento(bool lSet)
{
    // Remembered for legaInserimento, so that a table bound while the events are off does not
    // start running them.
    m_eventiInseriti = lSet;
    for (EventoTabella &e : m_eventiInserimento) {
        // The id shows whether an entry is attached, so repeating a call with the same value
        // neither attaches a handler twice nor detaches one that is gone.
        if (lSet && e.id == 0) {
            e.id = e.evento->attach(e.gestore);
        } else if (!lSet && e.id != 0) {
            e.evento->detach(e.id);
            e.id = 0;
        }
    }
}
