#pragma once

#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/finestravalutazione.h"
#include "valuation/legamivalutazione.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace {

// Appends a row with these values and posts it.
inline void aggiungiRiga(ClientDataSet &d, const QList<std::pair<const char *, QVariant>> &valori)
{
    d.append();
    for (const auto &[campo, valore] : valori)
        d.fieldByName(campo).setValue(valore);
    d.post();
}

// Records what the valuation asks of the window.
class FinestraRegistrata : public FinestraValutazione {
public:
    void ImpostaDidascalia(const QString &cElemento, const QString &cTesto) override { didascalie[cElemento] = cTesto; }
    void ImpostaVisibile(const QString &cElemento, bool lVisibile) override { visibili[cElemento] = lVisibile; }
    void ImpostaSolaLettura(const QString &cElemento, bool lSolaLettura) override
    {
        solaLettura[cElemento] = lSolaLettura;
    }
    void InizioAggiornamentoLayout() override { ++aggiornamenti; }
    void FineAggiornamentoLayout() override { --aggiornamenti; }
    std::optional<qint64> IdImmobileNodoFocalizzato() const override { return idNodo; }

    QMap<QString, QString> didascalie;
    QMap<QString, bool> visibili;
    QMap<QString, bool> solaLettura;
    int aggiornamenti = 0;
    std::optional<qint64> idNodo;
};

// Counts the writes of some fields (a handler of its own beside the bound ones).
class SpiaScritture {
public:
    void osserva(Field &campo)
    {
        conteggi[campo.name()] = 0;
        m_handlers.push_back(
            std::make_unique<ScopedHandler<Field &>>(campo.onChange(), [this](Field &f) { ++conteggi[f.name()]; }));
    }
    QMap<QString, int> conteggi;

private:
    std::vector<std::unique_ptr<ScopedHandler<Field &>>> m_handlers;
};

// The valuation tables of a document with the loaded layouts, one property, the valuation bound.
class DocumentoValutazione {
public:
    explicit DocumentoValutazione(qint64 nMetodologia = 1)
    {
        apri(DATI, DocTable::DATI);
        apri(IMMOBILI, DocTable::IMMOBILI);
        apri(SUPERFICI, DocTable::SUPERFICI);
        apri(COEFFICIENTI, DocTable::COEFFICIENTI);
        apri(LOTTI, DocTable::LOTTI);
        apri(DATICATASTALI, DocTable::DATICATASTALI);
        apri(MCA, DocTable::MCA);
        SUPERFICI.addIndex("PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", IndexOption::Unique);
        SUPERFICI.setIndexName("PrimaryIndex");
        COEFFICIENTI.addIndex("PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", IndexOption::Unique);
        COEFFICIENTI.setIndexName("PrimaryIndex");

        DATI.append();
        DATI.fieldByName("METODOLOGIA").setAsInteger(nMetodologia);
        DATI.post();
        LOTTI.append();
        LOTTI.post();
        IMMOBILI.append();
        IMMOBILI.fieldByName("TIPO").setAsInteger(1);
        IMMOBILI.fieldByName("QUOTASTIMATADIVENDO").setAsInteger(1);
        IMMOBILI.fieldByName("QUOTASTIMATADIVORE").setAsInteger(1);
        IMMOBILI.post();
    }

    // Binds as the loader does, after the stored values are in place.
    void lega()
    {
        valutazione = std::make_unique<LegamiValutazione>(tabelle(cartella), finestra);
        valutazione->LegaTabelle();
    }

    // The tables as the valuation's dialogs take them, with that working folder.
    TabelleValutazione tabelle(const QString &cCartella)
    {
        return {IMMOBILI, DATI, SUPERFICI, COEFFICIENTI, &LOTTI, &DATICATASTALI, &MCA, cCartella};
    }

    Field &immobile(const char *nome) { return IMMOBILI.fieldByName(nome); }
    double valore(const char *nome) { return IMMOBILI.fieldByName(nome).asFloat(); }
    void scrivi(const char *nome, double v)
    {
        InModifica(IMMOBILI);
        IMMOBILI.fieldByName(nome).setAsFloat(v);
    }
    void scriviTesto(const char *nome, const QString &v)
    {
        InModifica(IMMOBILI);
        IMMOBILI.fieldByName(nome).setAsString(v);
    }
    void metodologia(qint64 n)
    {
        DATI.edit();
        DATI.fieldByName("METODOLOGIA").setAsInteger(n);
        DATI.post();
    }
    // A surface row of the property with that id, after the existing ones.
    void superficie(qint64 nId, const char *descrizione, double lorda, double coefficiente)
    {
        SUPERFICI.append();
        SUPERFICI.fieldByName("IDIMMOBILE").setAsInteger(nId);
        SUPERFICI.fieldByName("ORDINE").setAsInteger(SUPERFICI.recordCount() + 1);
        SUPERFICI.fieldByName("DESCRIZIONE").setAsString(QLatin1String(descrizione));
        SUPERFICI.fieldByName("SUPLORDA").setAsFloat(lorda);
        SUPERFICI.fieldByName("COEFFICIENTE").setAsFloat(coefficiente);
        SUPERFICI.post();
    }
    QString testoValoreStimato() const { return finestra.didascalie.value(ElementiValutazione::TestoValoreStimato); }
    QString testoValoreMedio() const { return finestra.didascalie.value(ElementiValutazione::TestoValoreMedio); }

    ClientDataSet DATI, IMMOBILI, SUPERFICI, COEFFICIENTI, LOTTI, DATICATASTALI, MCA;
    // The working folder of the side tables; none unless a test sets it before binding.
    QString cartella;
    FinestraRegistrata finestra;
    // Declared after the tables: it goes first.
    std::unique_ptr<LegamiValutazione> valutazione;

private:
    static void apri(ClientDataSet &d, DocTable tabella)
    {
        defineFields(d, layoutOf(tabella), TableLayout::Form::Loaded);
        d.createDataSet();
    }
};

} // namespace
