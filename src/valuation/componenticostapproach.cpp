/*
 * Builds the COSTAPPROACH rows of a property from its surfaces, its adjustment tables and its
 * global coefficient, and edits and totals one list of them. The free builder functions narrow the
 * table to one IDIMMOBILE and TIPO, refresh or replace the rows they made before, and return an
 * amount; saving is left to the caller. IDSYNC ties a generated row to its source row, which is
 * how a later run finds it again. ListaCostApproach works on one list: its constructor reads the
 * current property, Carica() must follow to load the table and set the range, the field handlers
 * then keep PARZIALE in step with its factors, and Conferma() totals and saves.
 */
#include "componenticostapproach.h"

#include "common/dataset_routines.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/testicampo.h"
#include "platform/ui/scopeguard.h"
#include "store/creatabelle.h"

#include <QDir>
#include <QSet>
#include <cmath>

namespace {

const QString cFileCostApproach = QStringLiteral("COSTAPPROACH.XML");
const QString cIndicePrimario = QStringLiteral("PrimaryIndex");

void scrivi(ClientDataSet &dataSet, const char *nome, double valore)
{
    dataSet.fieldByName(QLatin1String(nome)).setAsFloat(valore);
}

void scriviIntero(ClientDataSet &dataSet, const char *nome, qint64 valore)
{
    dataSet.fieldByName(QLatin1String(nome)).setAsInteger(valore);
}

// Texts longer than the field are cut to its width.
void scriviTesto(ClientDataSet &dataSet, const char *nome, const QString &testo)
{
    Field &campo = dataSet.fieldByName(QLatin1String(nome));
    // A size of 0 means no width to cut to; without the test left(0) would store an empty text.
    campo.setAsString(campo.size() > 0 ? testo.left(campo.size()) : testo);
}

// Equal lower and upper bounds on the first two index fields leave just one property's rows of one
// TIPO in view. The deletion loops below rely on it: without the range they would also remove rows
// of other lists and other properties.
void intervallo(ClientDataSet &costApproach, qint64 nIdImmobile, int nTipo)
{
    costApproach.setRange({nIdImmobile, nTipo}, {nIdImmobile, nTipo});
}

// Adds PARZIALE over whatever range is set, posting a pending edit first so that its amount is
// counted. The cursor ends past the last row, so a caller that needs its position must restore it.
double sommaParziali(ClientDataSet &costApproach)
{
    PostSeInModifica(costApproach);
    double somma = 0;
    for (costApproach.first(); !costApproach.eof(); costApproach.next())
        somma += NumeroRichiesto(costApproach, "PARZIALE");
    return somma;
}

} // namespace

int TipoRigheCostApproach(int nTipo)
{
    // 5, 6 and 7 all give 5, while 8 stays 8: the depreciation lists are three ways of working on
    // the same stored rows.
    return nTipo >= ListaDeprezzamentoLineare && nTipo <= ListaDeprezzamentoCoefficienti ? ListaDeprezzamentoLineare
                                                                                         : nTipo;
}

// Takes the list type and not the stored TIPO: after TipoRigheCostApproach() the UEC and
// coefficient lists would both get the linear suffix. An unknown type gives an empty suffix.
QString SuffissoTitoloCostApproach(int nTipo)
{
    switch (nTipo) {
    case ListaCostoCostruzione:
        return QStringLiteral(" - Costo di costruzione");
    case ListaSpeseTecniche:
        return QStringLiteral(" - Spese tecniche");
    case ListaOneri:
        return QStringLiteral(" - Oneri comunali");
    case ListaUtilePromotore:
        return QStringLiteral(" - Utile promotore");
    case ListaDeprezzamentoLineare:
        return QStringLiteral(" - Deprezzamento lineare");
    case ListaDeprezzamentoUEC:
        return QStringLiteral(" - Deprezzamento UEC");
    case ListaDeprezzamentoCoefficienti:
        return QStringLiteral(" - Deprezzamento per coefficienti");
    case ListaRicavi:
        return QStringLiteral(" - Eventuali ricavi (locazioni ecc)");
    default:
        return {};
    }
}

bool DeprezzamentoCalcolabile(double nIncidenza, double nVetusta, double nVitaUtile, double nBase)
{
    // The life is the divisor in both formulas, so a life of 0 has to be refused before either is
    // called.
    return nVitaUtile > 0 && nVetusta > 0 && nIncidenza > 0 && nBase > 0;
}

double DeprezzamentoLineare(double nIncidenza, double nVetusta, double nVitaUtile, double nCostoCostruzione)
{
    // With a 40% share, age 25, life 50 and a cost of 200000: 0.40 x 200000 x 25 / 50 = 40000.
    return nIncidenza / 100 * nCostoCostruzione * nVetusta / nVitaUtile;
}

double DeprezzamentoUEC(double nIncidenza, double nVetusta, double nVitaUtile, double nValoreNuovo)
{
    // The age as a percentage of the life goes through a quadratic curve, giving about 0 for a new
    // item and about 100 when age equals life. Age 25 on life 50 gives (50 + 20)^2 / 140 - 2.86 =
    // 32.14 percent, against 50 for the linear method. With a 40% share of a new value of 200000
    // the result is 32.14 x 800 = 25712.
    const double percentuale = std::pow(100 * nVetusta / nVitaUtile + 20, 2) / 140 - 2.86;
    return percentuale * (nIncidenza / 100 * nValoreNuovo / 100);
}

double RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici, ClientDataSet &costApproach,
    double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale)
{
    PostSeInModifica(costApproach);
    intervallo(costApproach, nIdImmobile, ListaCostoCostruzione);
    // In this mode no row is added, changed or deleted, so typed rows survive; only the range is
    // set and the amounts are added up.
    if (lSoloRicalcolo)
        return sommaParziali(costApproach);

    double somma = 0;
    QSet<qint64> superficiPresenti;
    // The surfaces belong to the caller, so their current row is remembered and restored after the
    // walk; an empty table has no row to remember.
    const Bookmark posizione = superfici.isEmpty() ? Bookmark() : superfici.bookmark();
    for (superfici.first(); !superfici.eof(); superfici.next()) {
        const qint64 nIdSuperficie = InteroRichiesto(superfici, "IDUNICO");
        superficiPresenti.insert(nIdSuperficie);
        // A surface that already has a row keeps it together with its COSTO; just the order,
        // description, area and amount are refreshed. The unit cost passed in goes only into new
        // rows.
        if (costApproach.locate(QStringLiteral("IDSYNC"), {nIdSuperficie})) {
            costApproach.edit();
        } else {
            costApproach.append();
            scriviIntero(costApproach, "IDIMMOBILE", nIdImmobile);
            scriviIntero(costApproach, "TIPO", ListaCostoCostruzione);
            scriviIntero(costApproach, "IDSYNC", nIdSuperficie);
            scrivi(costApproach, "COSTO", nCostoUnitario);
        }
        scriviIntero(costApproach, "ORDINE", InteroRichiesto(superfici, "ORDINE"));
        scriviTesto(costApproach, "DESCRIZIONE", superfici.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
        scrivi(costApproach, "SUP", NumeroRichiesto(superfici, lSuperficieCommerciale ? "SUPCOMM" : "SUPLORDA"));
        // Computed from the fields after SUP is written, so an existing row uses its own COSTO:
        // 1200 x 85.5 gives 102600.
        scrivi(costApproach, "PARZIALE", NumeroRichiesto(costApproach, "COSTO") * NumeroRichiesto(costApproach, "SUP"));
        costApproach.post();
        somma += NumeroRichiesto(costApproach, "PARZIALE");
    }
    if (!posizione.isNull())
        superfici.gotoBookmark(posizione);

    // Typed rows and rows of surfaces that are gone.
    costApproach.first();
    // Removing a row puts the following one under the cursor, so next() is called only for a kept
    // row; calling it in both cases would skip rows.
    while (!costApproach.eof()) {
        const qint64 nIdSync = InteroRichiesto(costApproach, "IDSYNC");
        if (nIdSync == 0 || !superficiPresenti.contains(nIdSync))
            costApproach.remove();
        else
            costApproach.next();
    }
    return somma;
}

double RigheAdeguamentiCostApproach(
    qint64 nIdImmobile, ClientDataSet &costApproach, const QString &cCartella, const QString &cTabella)
{
    const bool lAdeguamenti = cTabella == u"ADEGUAMENTI";
    // From here on a false lAdeguamenti can only mean MIGLIORAMENTI, and an unknown name has left
    // the table untouched.
    if (!lAdeguamenti && cTabella != u"MIGLIORAMENTI")
        return 0;
    PostSeInModifica(costApproach);
    intervallo(costApproach, nIdImmobile, ListaDeprezzamentoLineare);
    costApproach.first();
    while (!costApproach.eof()) {
        const qint64 nIdSync = InteroRichiesto(costApproach, "IDSYNC");
        // The sign of IDSYNC tells the two sources apart: source row 12 is stored as 12 from
        // ADEGUAMENTI and as -12 from MIGLIORAMENTI. Each run deletes only its own rows, and rows
        // with IDSYNC 0 stay in both cases.
        if (lAdeguamenti ? nIdSync >= 1 : nIdSync < 0)
            costApproach.remove();
        else
            costApproach.next();
    }
    // Numbering goes on after the rows that were kept: a last ORDINE of 4 makes the first copied
    // row 5. With no rows, or just the coefficient row at 0, it starts from 1.
    qint64 nOrdine = 0;
    if (!costApproach.isEmpty()) {
        costApproach.last();
        nOrdine = InteroRichiesto(costApproach, "ORDINE");
    }

    ClientDataSet tabella;
    tabella.loadFromFile(QDir(cCartella).filePath(cTabella + QStringLiteral(".XML")));
    tabella.addIndex(cIndicePrimario, QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
        IndexOptions(IndexOption::Primary) | IndexOption::Unique);
    tabella.setIndexName(cIndicePrimario);
    tabella.setRange({nIdImmobile}, {nIdImmobile});

    double somma = 0;
    for (tabella.first(); !tabella.eof(); tabella.next()) {
        costApproach.append();
        scriviIntero(costApproach, "IDIMMOBILE", nIdImmobile);
        scriviIntero(costApproach, "TIPO", ListaDeprezzamentoLineare);
        scriviIntero(costApproach, "ORDINE", ++nOrdine);
        scriviTesto(costApproach, "DESCRIZIONE", tabella.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
        const qint64 nId = InteroRichiesto(tabella, "IDUNICO");
        if (lAdeguamenti) {
            scrivi(costApproach, "PARZIALE", NumeroRichiesto(tabella, "IMPORTO"));
            scriviIntero(costApproach, "IDSYNC", nId);
        } else {
            // Improvements reduce the depreciation, so a TOTALE of 5000 is stored as -5000 and
            // lowers the list's sum.
            scrivi(costApproach, "PARZIALE", -NumeroRichiesto(tabella, "TOTALE"));
            scriviIntero(costApproach, "IDSYNC", -nId);
        }
        costApproach.post();
        somma += NumeroRichiesto(costApproach, "PARZIALE");
    }
    return somma;
}

QString TestoCoefficientiCostApproach(
    double nCostoCostruzione, double nValoreArea, double nCoefficiente, bool lSoloCostoCostruzione)
{
    const QString fattore = QStringLiteral(" x (1-") + FormattaGenerale(nCoefficiente) + u')';
    if (lSoloCostoCostruzione)
        return QStringLiteral("€ ") + FormattaNumero(nCostoCostruzione, 2) + fattore;
    return QStringLiteral("(€ ") + FormattaNumero(nValoreArea, 2) + QStringLiteral(" + € ")
        + FormattaNumero(nCostoCostruzione, 2) + u')' + fattore;
}

double RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &costApproach)
{
    costApproach.disableControls();
    // Turns the controls back on at every exit, including the early return for a coefficient of 1
    // and an exception from a field or a post.
    const ScopeGuard riattiva([&costApproach] { costApproach.enableControls(); });

    PostSeInModifica(costApproach);
    const qint64 nIdImmobile = InteroRichiesto(immobili, "IDUNICO");
    const double k = NumeroRichiesto(immobili, "COEFFGLOBALE");
    intervallo(costApproach, nIdImmobile, ListaDeprezzamentoLineare);
    // ORDINE 0 marks the coefficient row within the depreciation range, so a repeated run updates
    // that row and does not add a second one.
    const bool lTrovata = costApproach.locate(QStringLiteral("ORDINE"), {0});
    // A coefficient of 1 changes nothing, so a row left from an earlier value must go.
    if (k == 1) {
        if (lTrovata)
            costApproach.remove();
        return 0;
    }

    const bool lSoloCosto = immobili.fieldByName(QStringLiteral("COEFFCOSTOCOSTRUZIONE")).asBoolean();
    const double nCosto = NumeroRichiesto(immobili, "COSTOCOSTRUZIONETOT");
    const double nArea = NumeroRichiesto(immobili, "VALOREAREATOT");
    // With k = 0.9, cost 200000 and area 50000 the amount is 250000 x 0.1 = 25000, or 20000 on the
    // cost alone. A k above 1 gives a negative amount, which counts against the depreciation.
    const double nImporto = (lSoloCosto ? nCosto : nCosto + nArea) * (1 - k);
    if (lTrovata) {
        costApproach.edit();
    } else {
        costApproach.append();
        scriviIntero(costApproach, "IDIMMOBILE", nIdImmobile);
        scriviIntero(costApproach, "TIPO", ListaDeprezzamentoLineare);
        scriviIntero(costApproach, "ORDINE", 0);
    }
    scriviTesto(costApproach, "DESCRIZIONE",
        QStringLiteral("Importo da coefficienti di differenziazione = ")
            + TestoCoefficientiCostApproach(nCosto, nArea, k, lSoloCosto));
    scrivi(costApproach, "PARZIALE", nImporto);
    costApproach.post();
    return Arrotonda(nImporto, 2);
}

double RigheCostApproachValutazione::RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici,
    ClientDataSet &costApproach, double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale)
{
    // The leading :: picks the free function; without it the method, having the same name and
    // parameters, would call itself without end.
    return ::RigheSuperficiCostApproach(
        nIdImmobile, superfici, costApproach, nCostoUnitario, lSoloRicalcolo, lSuperficieCommerciale);
}

double RigheCostApproachValutazione::RigheAdeguamentiCostApproach(
    qint64 nIdImmobile, ClientDataSet &costApproach, const QString &cCartella, const QString &cTabella)
{
    return ::RigheAdeguamentiCostApproach(nIdImmobile, costApproach, cCartella, cTabella);
}

double RigheCostApproachValutazione::RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &costApproach)
{
    return ::RigaCoefficientiCostApproach(immobili, costApproach);
}

void CaricaCostApproach(ClientDataSet &costApproach, const QString &cCartella)
{
    const QString cFile = QDir(cCartella).filePath(cFileCostApproach);
    // Without a folder, or before the first save, the else branch starts from an empty table with
    // the same layout.
    if (!cCartella.isEmpty() && QFileInfo::exists(cFile)) {
        costApproach.loadFromFile(cFile);
    } else {
        costApproach.close();
        CreaTabellaCostApproach(&costApproach, QString());
    }
    // The order of the fields matters: IDIMMOBILE and TIPO carry the ranges, ORDINE sorts the rows
    // within a list, and IDUNICO keeps keys distinct when two rows share an ORDINE.
    costApproach.addIndex(cIndicePrimario, QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"),
        IndexOptions(IndexOption::Primary) | IndexOption::Unique);
    costApproach.setIndexName(cIndicePrimario);
    costApproach.setLogChanges(false);
}

void SalvaCostApproach(const ClientDataSet &costApproach, const QString &cCartella)
{
    if (cCartella.isEmpty())
        return;
    costApproach.saveToFile(QDir(cCartella).filePath(cFileCostApproach), PacketFormat::Binary);
}

// ---------------------------------------------------------------- one list

ListaCostApproach::ListaCostApproach(const TabelleValutazione &tabelle, int nTipoLista)
    : nTipo(nTipoLista)
    , m_tabelle(tabelle)
    , m_primaInserimento(ClientDataSetCOSTAPPROACH.beforeInsert(),
          [this](ClientDataSet &d) { ClientDataSetCOSTAPPROACHBeforeInsert(d); })
    , m_dopoInserimento(ClientDataSetCOSTAPPROACH.afterInsert(),
          [this](ClientDataSet &d) { ClientDataSetCOSTAPPROACHAfterInsert(d); })
{
    const ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    nIDImmobile = InteroRichiesto(immobili, "IDUNICO");
    nCostoCostruzione = NumeroRichiesto(immobili, "COSTOCOSTRUZIONETOT");
    nValoreNuovo = NumeroRichiesto(immobili, "CA_VALORENUOVO");
}

Field &ListaCostApproach::campo(const char *nome) const
{
    return ClientDataSetCOSTAPPROACH.fieldByName(QLatin1String(nome));
}

// The handlers are chosen by list type, because PARZIALE depends on different factors in each;
// lists without a formula keep the stored amounts.
void ListaCostApproach::Carica()
{
    ClientDataSet &lista = ClientDataSetCOSTAPPROACH;
    CaricaCostApproach(lista, m_tabelle.cArchivioPath);
    campo("PARZIALE").setOnGetText(TestoCampoNumeroZero);

    if (nTipo == ListaUtilePromotore) {
        m_legami.Lega(lista, {"INCIDENZA", "COSTO"}, [this](Field &f) { ClientDataSetINCIDENZAOnChange(f); });
    } else if (nTipo == ListaCostoCostruzione) {
        m_legami.Lega(lista, {"SUP", "COSTO"}, [this](Field &f) { ClientDataSetSUPOnChange(f); });
    } else if (nTipo == ListaDeprezzamentoLineare || nTipo == ListaDeprezzamentoUEC) {
        m_legami.Lega(
            lista, {"INCIDENZA", "VITAUTILE", "VETUSTA"}, [this](Field &f) { ClientDataSetVETUSTAOnChange(f); });
    }
    for (const char *nome : {"SUP", "COSTO", "INCIDENZA", "VITAUTILE", "VETUSTA"})
        campo(nome).setOnGetText(TestoCampoNumeroZero);

    intervallo(lista, nIDImmobile, TipoRigheCostApproach(nTipo));
    if (nTipo == ListaCostoCostruzione) {
        nResult = RigheSuperfici();
    } else {
        nResult = 0;
        for (lista.first(); !lista.eof(); lista.next()) {
            // Opening a list recomputes its rows with that list's own formula. The linear and UEC
            // lists share rows, so opening one replaces amounts computed by the other; rows
            // without share, age or life keep theirs.
            ricalcolaRiga();
            nResult += campo("PARZIALE").asFloat();
        }
        PostSeInModifica(lista);
        lista.first();
    }
}

void ListaCostApproach::ricalcolaRiga()
{
    if (nTipo == ListaUtilePromotore)
        ClientDataSetINCIDENZAOnChange(campo("INCIDENZA"));
    else if (nTipo == ListaDeprezzamentoLineare || nTipo == ListaDeprezzamentoUEC)
        ClientDataSetVETUSTAOnChange(campo("VETUSTA"));
}

void ListaCostApproach::ClientDataSetSUPOnChange(Field &)
{
    // The handlers of the factor fields stay detached until the method ends, so the recalculation
    // cannot set itself off again.
    GestoriStaccati staccati(m_legami, {&campo("SUP"), &campo("COSTO")});
    InModifica(ClientDataSetCOSTAPPROACH);
    campo("PARZIALE").setAsFloat(campo("COSTO").asFloat() * campo("SUP").asFloat());
}

void ListaCostApproach::ClientDataSetINCIDENZAOnChange(Field &)
{
    GestoriStaccati staccati(m_legami, {&campo("INCIDENZA"), &campo("COSTO")});
    InModifica(ClientDataSetCOSTAPPROACH);
    // INCIDENZA is a percentage: 10 on a COSTO of 150000 gives 15000.
    campo("PARZIALE").setAsFloat(campo("COSTO").asFloat() * campo("INCIDENZA").asFloat() / 100);
}

void ListaCostApproach::ClientDataSetVETUSTAOnChange(Field &)
{
    GestoriStaccati staccati(m_legami, {&campo("INCIDENZA"), &campo("VITAUTILE"), &campo("VETUSTA")});
    const bool lLineare = nTipo == ListaDeprezzamentoLineare;
    const double nBase = lLineare ? nCostoCostruzione : nValoreNuovo;
    const double nIncidenza = campo("INCIDENZA").asFloat();
    const double nVetusta = campo("VETUSTA").asFloat();
    const double nVita = campo("VITAUTILE").asFloat();
    // Leaves PARZIALE as it is, which keeps amounts typed by hand or copied from another table.
    if (!DeprezzamentoCalcolabile(nIncidenza, nVetusta, nVita, nBase))
        return;
    InModifica(ClientDataSetCOSTAPPROACH);
    campo("PARZIALE")
        .setAsFloat(lLineare ? DeprezzamentoLineare(nIncidenza, nVetusta, nVita, nBase)
                             : DeprezzamentoUEC(nIncidenza, nVetusta, nVita, nBase));
}

void ListaCostApproach::ClientDataSetCOSTAPPROACHBeforeInsert(ClientDataSet &DataSet)
{
    // 0 means that no position has been asked for, so the new row follows the current one: ORDINE
    // 4 gives 5. Inserisci() sets the number beforehand and it is left alone here.
    if (nOrdine == 0)
        nOrdine = DataSet.isEmpty() ? 1 : InteroRichiesto(DataSet, "ORDINE") + 1;
}

void ListaCostApproach::ClientDataSetCOSTAPPROACHAfterInsert(ClientDataSet &DataSet)
{
    scriviIntero(DataSet, "IDIMMOBILE", nIDImmobile);
    scriviIntero(DataSet, "TIPO", TipoRigheCostApproach(nTipo));
    scriviIntero(DataSet, "ORDINE", nOrdine);
    // Cleared so that the next insert works out its own position.
    nOrdine = 0;
}

void ListaCostApproach::Appendi()
{
    ClientDataSetCOSTAPPROACH.append();
    PostSeInModifica(ClientDataSetCOSTAPPROACH);
}

void ListaCostApproach::Inserisci()
{
    ClientDataSet &lista = ClientDataSetCOSTAPPROACH;
    PostSeInModifica(lista);
    if (lista.isEmpty()) {
        Appendi();
        return;
    }
    // Read before SpostaOrdine() works on the same field: inserting at a row numbered 3 gives the
    // new row 3.
    nOrdine = InteroRichiesto(lista, "ORDINE");
    SpostaOrdine(lista, QStringLiteral("ORDINE"), 1);
    Appendi();
}

double ListaCostApproach::RigheSuperfici()
{
    const ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    // The unit cost of 0 reaches only rows of new surfaces, whose cost is still to be entered.
    // With CA_MANUALINPUT set the rows are just added up.
    const double somma = RigheSuperficiCostApproach(nIDImmobile, m_tabelle.ClientDataSetSUPERFICI,
        ClientDataSetCOSTAPPROACH, 0, immobili.fieldByName(QStringLiteral("CA_MANUALINPUT")).asBoolean(),
        immobili.fieldByName(QStringLiteral("CA_USASUPCOMM")).asBoolean());
    ClientDataSetCOSTAPPROACH.first();
    return somma;
}

double ListaCostApproach::RigaCoefficienti()
{
    return RigaCoefficientiCostApproach(m_tabelle.ClientDataSetIMMOBILI, ClientDataSetCOSTAPPROACH);
}

double ListaCostApproach::Somma()
{
    ClientDataSet &lista = ClientDataSetCOSTAPPROACH;
    // The sum walks the whole list, so the user's current row is put back afterwards.
    const Bookmark posizione = lista.isEmpty() ? Bookmark() : lista.bookmark();
    const double somma = sommaParziali(lista);
    if (!posizione.isNull())
        lista.gotoBookmark(posizione);
    return somma;
}

void ListaCostApproach::Conferma()
{
    ClientDataSet &lista = ClientDataSetCOSTAPPROACH;
    // The total can be taken before the blank row is dropped, because such a row has a PARZIALE of
    // 0.
    nResult = Somma();
    if (!lista.isEmpty()) {
        lista.last();
        // Appendi() posts a row holding just its keys; if it is last and still has no description
        // and no amounts, it is not saved.
        bool lVuota = campo("DESCRIZIONE").asString().isEmpty();
        for (const char *nome : {"SUP", "COSTO", "INCIDENZA", "VITAUTILE", "VETUSTA", "PARZIALE"})
            lVuota = lVuota && campo(nome).asFloat() == 0;
        if (lVuota)
            lista.remove();
    }
    lista.mergeChangeLog();
    SalvaCostApproach(lista, m_tabelle.cArchivioPath);
}
