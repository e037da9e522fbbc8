/*
 * Builds in memory the tables that the MCA computation works on, fills them with test rows and
 * runs the computation over them. The constructor prepares one property, the row methods add to
 * the tables, ricalcola runs ClientDataSetMCAOnChange and campo gives access to a result. The
 * range on MCA links these steps: the computation runs with it set, campo removes it and ricalcola
 * sets it again.
 */
#include "praticamca.h"

#include "store/tablelayout.h"
#include "valuation/mca_modello.h"

namespace testmca {

namespace {

// The dataset must already be in append or edit, and the caller posts. Values are set in list
// order, so a later pair for the same field wins.
void imposta(ClientDataSet &ds, const PraticaMCA::Valori &valori)
{
    for (const auto &[cCampo, valore] : valori)
        ds.fieldByName(QLatin1String(cCampo)).setValue(valore);
}

} // namespace

PraticaMCA::PraticaMCA()
{
    defineFields(MCA, layoutOf(DocTable::MCA), TableLayout::Form::Loaded);
    MCA.createDataSet();
    MCA.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    MCA.setIndexName(QStringLiteral("PrimaryIndex"));

    defineFields(IMMOBILI, layoutOf(DocTable::IMMOBILI), TableLayout::Form::Loaded);
    IMMOBILI.createDataSet();
    IMMOBILI.append();
    ValoriDefaultMCA(IMMOBILI);
    IMMOBILI.post();
    nIdImmobile = IMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();

    defineFields(DATI, layoutOf(DocTable::DATI), TableLayout::Form::Loaded);
    DATI.createDataSet();
    DATI.append();
    DATI.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(2);
    DATI.post();

    defineFields(SUPERFICI, layoutOf(DocTable::SUPERFICI), TableLayout::Form::Loaded);
    SUPERFICI.createDataSet();

    LIVELLI.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    LIVELLI.addField(QStringLiteral("TIPO"), ftInteger);
    LIVELLI.addField(QStringLiteral("ORDINE"), ftInteger);
    LIVELLI.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 100);
    LIVELLI.addField(QStringLiteral("VALORE"), ftFloat);
    LIVELLI.createDataSet();
    LIVELLI.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("TIPO;IDUNICO"));
    LIVELLI.setIndexName(QStringLiteral("PrimaryIndex"));

    // A row of another property, which no computation of this one touches.
    MCA.append();
    // Included and with a huge PREZZOCORRETTO, so that a computation straying outside the range
    // shows it in its result.
    imposta(MCA,
        {{"IDIMMOBILE", nIdImmobile + 100}, {"DESCRIZIONE", "ALTRO"}, {"SUBJECT", 0}, {"INCLUDI", true}, {"ORDINE", 1},
            {"PREZZO", 1}, {"PREZZOCORRETTO", 999999999}});
    MCA.post();
    // The single value covers IDIMMOBILE, the first field of PrimaryIndex, so that index has to be
    // current before this call.
    MCA.setRange({nIdImmobile}, {nIdImmobile});
}

int PraticaMCA::comparabile(int nOrdine, const Valori &valori)
{
    MCA.append();
    imposta(MCA, {{"IDIMMOBILE", nIdImmobile}, {"SUBJECT", 0}, {"INCLUDI", true}, {"ORDINE", nOrdine}});
    // Set after the defaults, so that a test can override any of them, such as INCLUDI.
    imposta(MCA, valori);
    MCA.post();
    return MCA.fieldByName(QStringLiteral("IDUNICO")).asInteger();
}

int PraticaMCA::subject(const Valori &valori)
{
    MCA.append();
    imposta(MCA,
        {{"IDIMMOBILE", nIdImmobile}, {"DESCRIZIONE", "SUBJECT"}, {"SUBJECT", 1}, {"INCLUDI", true},
            {"ORDINE", nOrdineSubject}});
    imposta(MCA, valori);
    MCA.post();
    return MCA.fieldByName(QStringLiteral("IDUNICO")).asInteger();
}

void PraticaMCA::impostaImmobile(const Valori &valori)
{
    IMMOBILI.edit();
    imposta(IMMOBILI, valori);
    IMMOBILI.post();
}

void PraticaMCA::impostaDati(const Valori &valori)
{
    DATI.edit();
    imposta(DATI, valori);
    DATI.post();
}

int PraticaMCA::livello(int nTipo, double nValore)
{
    LIVELLI.append();
    imposta(LIVELLI, {{"TIPO", nTipo}, {"VALORE", nValore}, {"DESCRIZIONE", "LIVELLO"}});
    LIVELLI.post();
    return LIVELLI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
}

void PraticaMCA::superficie(double nSupComm, double nCoefficiente)
{
    SUPERFICI.append();
    imposta(SUPERFICI, {{"IDIMMOBILE", nIdImmobile}, {"SUPCOMM", nSupComm}, {"COEFFICIENTE", nCoefficiente}});
    SUPERFICI.post();
}

Field &PraticaMCA::campo(int nId, const char *cCampo)
{
    ClientDataSet &ds = MCA;
    // The range would hide rows of other properties from locate. It stays off until the next
    // ricalcola, and the cursor stays on the row found, so use the field before another call moves
    // it.
    ds.cancelRange();
    if (!ds.locate(QStringLiteral("IDUNICO"), {nId}))
        throw std::runtime_error("riga MCA mancante");
    return ds.fieldByName(QLatin1String(cCampo));
}

void PraticaMCA::ricalcola(Field *sender)
{
    FinestraMCA nessuna;
    ricalcola(nessuna, sender);
}

void PraticaMCA::ricalcola(FinestraMCA &finestra, Field *sender)
{
    // Puts back the range that campo drops; a range already there is left as it is.
    if (!MCA.hasRange())
        MCA.setRange({nIdImmobile}, {nIdImmobile});
    TabelleMCA tabelle {MCA, IMMOBILI, DATI, SUPERFICI, &LIVELLI};
    // stato is a member, so what one run leaves in it is there for the next.
    ClientDataSetMCAOnChange(tabelle, stato, finestra, sender);
}

} // namespace testmca
