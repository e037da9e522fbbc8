/*
 * Checks the bindings between the fields of a valuation document and the code that recalculates or
 * shows texts when they change. DocumentoValutazione supplies the tables and a valuation object,
 * and lega() connects the two. The tests then write fields and record which handlers ran, with
 * handlers being detached, replaced, bound again or dissolved in between. The last tests use
 * LegamiCampi and GestoriStaccati directly on a small table, to fix the rules for nested detaching
 * and for replacing a binding.
 */
#include "documentovalutazione.h"
#include "valuation/legamicampi.h"

#include <gtest/gtest.h>

namespace {

// Writes a value that suits the field's type, so that one loop can go through a mixed list of
// fields. Types other than boolean and date take the integer 1.
void scriviUno(Field &campo)
{
    if (campo.dataType() == ftBoolean)
        campo.setAsBoolean(true);
    else if (campo.dataType() == ftDate)
        campo.setAsDate(QDate(2024, 1, 1));
    else
        campo.setAsInteger(1);
}

class LegamiTest : public ::testing::Test {
protected:
    // The handler is assigned after lega() and still gets the calls, so it has to be looked up
    // when a field changes. The MCA row is posted and reopened for editing, which lets the tests
    // write to its fields at once.
    void SetUp() override
    {
        d.lega();
        d.valutazione->Metodi.ClientDataSetMCAOnChange
            = [this](Field *campo) { ricalcoli << (campo ? campo->name() : QString("-")); };
        d.MCA.append();
        d.MCA.post();
        d.MCA.edit();
    }

    DocumentoValutazione d;
    QStringList ricalcoli;
};

TEST_F(LegamiTest, SetEventiTabelleStaccaERiattaccaIlConfrontoDiMercato)
{
    d.MCA.fieldByName("PREZZO").setAsFloat(150000);
    EXPECT_EQ(ricalcoli, (QStringList {"PREZZO"}));

    // While detached, a write to each listed field must leave the record at the one call made
    // before.
    d.valutazione->SetEventiTabelle(d.MCA, false);
    for (const QString &nome : LegamiValutazione::CampiMCA())
        scriviUno(d.MCA.fieldByName(nome));
    EXPECT_EQ(ricalcoli.size(), 1);

    d.valutazione->SetEventiTabelle(d.MCA, true);
    d.MCA.fieldByName("PREZZOMARGINALESUPEXT").setAsFloat(200);
    d.MCA.fieldByName("VITALIBERO5").setAsInteger(30);
    // Reattaching does not replay the missed changes: the two new writes are added to the first
    // call and nothing else.
    EXPECT_EQ(ricalcoli, (QStringList {"PREZZO", "PREZZOMARGINALESUPEXT", "VITALIBERO5"}));
}

TEST_F(LegamiTest, SetEventiTabelleIgnoraLeAltreTabelle)
{
    // Detaching is asked for two other tables. The MCA handler still runs and the binding of
    // SUPCOMM is still attached, so the call has no effect on either.
    d.valutazione->SetEventiTabelle(d.IMMOBILI, false);
    d.valutazione->SetEventiTabelle(d.SUPERFICI, false);
    d.MCA.fieldByName("INCLUDI").setAsBoolean(false);
    EXPECT_EQ(ricalcoli, (QStringList {"INCLUDI"}));
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("SUPCOMM")));
}

TEST_F(LegamiTest, CampiMCADellaListaCompleta)
{
    QStringList campi = LegamiValutazione::CampiMCA();
    // The terms add up to 84 fields. A field added to or dropped from CampiMCA needs this sum
    // changed too.
    EXPECT_EQ(campi.size(), 4 + 6 + 4 + 3 + 4 + 3 + 6 + 6 + 30 + 18);
    // removeDuplicates returns how many entries it took out, so 0 proves that the names are
    // distinct.
    EXPECT_EQ(campi.removeDuplicates(), 0);
    EXPECT_TRUE(campi.contains("PERCENTUALESUPSEC3"));
}

TEST_F(LegamiTest, VariazioneSemestraleRicalcolaIlConfronto)
{
    d.DATI.edit();
    d.DATI.fieldByName("SAGGIOVARIAZIONESEMESTRALE").setAsFloat(-1.5);
    // The field belongs to DATI, yet its change reaches the same handler as the MCA fields.
    EXPECT_EQ(ricalcoli, (QStringList {"SAGGIOVARIAZIONESEMESTRALE"}));
}

TEST_F(LegamiTest, GestoriDegliAltriMetodiCercatiAlMomento)
{
    QStringList chiamate;
    MetodiCollegati &m = d.valutazione->Metodi;
    // The handlers are set on an already bound document. One handler can serve several fields and
    // learns from its argument which one changed: the cost handler is reached here through
    // CA_PERCUTILE4AREA.
    m.FieldRIDUZIONEVALOREChange = [&](Field &f) { chiamate << "lotto:" + f.name(); };
    m.FieldCOSTOCOSTRUZIONETOTChange = [&](Field &f) { chiamate << "costo:" + f.name(); };
    m.FieldREDDITONETTOANNUALEChange = [&](Field &f) { chiamate << "reddito:" + f.name(); };
    m.FieldCALVALORECATASTALEChange = [&](Field &f) { chiamate << "catastale:" + f.name(); };
    m.FieldVALORESTIMATOCOSChange = [&](Field &f) { chiamate << "testo:" + f.name(); };
    d.LOTTI.edit();
    d.LOTTI.fieldByName("APPLICAOFFERTAMINIMA").setAsBoolean(true);
    d.scrivi("CA_PERCUTILE4AREA", 5);
    d.scrivi("SAGGIOCAPITALIZZAZIONE", 3.5);
    d.scrivi("VALORESTIMATOCOS", 1000);
    d.DATICATASTALI.append();
    d.DATICATASTALI.fieldByName("CALVALORECATASTALE").setAsBoolean(true);
    // The calls are recorded in the order of the writes, so the text handler comes before the
    // cadastral one although it was assigned last.
    EXPECT_EQ(chiamate,
        (QStringList {"lotto:APPLICAOFFERTAMINIMA", "costo:CA_PERCUTILE4AREA", "reddito:SAGGIOCAPITALIZZAZIONE",
            "testo:VALORESTIMATOCOS", "catastale:CALVALORECATASTALE"}));
}

TEST(Legami, LApertutaMostraITestiDelPrimoImmobile)
{
    DocumentoValutazione d(1);
    d.IMMOBILI.edit();
    for (const auto &[nome, v] :
        std::initializer_list<std::pair<const char *, double>> {{"VALORESTIMATOUNI", 1500}, {"VALOREMEDIOUNI", 1000},
            {"COEFFGLOBALE", 1}, {"SUPCOMM", 100}, {"VALORESTIMATOTOT", 150000}, {"VALOREMEDIOTOT", 100000}})
        d.IMMOBILI.fieldByName(nome).setAsFloat(v);
    // The values are posted before lega(), so the texts below come from the binding itself and not
    // from a later change.
    d.IMMOBILI.post();
    // The separators must be in force before lega(), because the texts are formatted while it
    // runs.
    ScopedFormatSettings formato(u',', u'.');
    d.lega();
    EXPECT_EQ(d.testoValoreStimato(), QString::fromUtf8("= € 1.500,00 x 1,00 x m² 100,00"));
    EXPECT_EQ(d.testoValoreMedio(), QString::fromUtf8("= € 1.000,00 x 1,00 x m² 100,00"));
    EXPECT_TRUE(d.finestra.visibili.value(ElementiValutazione::ValoreUnitario));
    // Binding writes nothing.
    EXPECT_EQ(d.IMMOBILI.state(), DataSetState::Browse);
}

TEST(Legami, UnDocumentoSenzaImmobili)
{
    DocumentoValutazione d(1);
    d.IMMOBILI.remove();
    d.lega();
    EXPECT_EQ(d.testoValoreStimato(), "");
    EXPECT_TRUE(d.finestra.visibili.value(ElementiValutazione::ValoreUnitario));
    // With no property row the calculation must return without appending one.
    d.valutazione->Superfici().CalcolaCoeffGlobale();
    EXPECT_TRUE(d.IMMOBILI.isEmpty());
}

TEST(Legami, LegareDiNuovoNonRaddoppiaIGestori)
{
    DocumentoValutazione d(1);
    d.lega();
    // Two tables are bound a second time. New handlers have to take the place of the old ones, so
    // that the second appended row is numbered 2.
    d.valutazione->LegaSUPERFICI();
    d.valutazione->LegaCOEFFICIENTI();
    d.finestra.idNodo = 5;
    d.SUPERFICI.append();
    d.SUPERFICI.post();
    d.SUPERFICI.append();
    EXPECT_EQ(d.SUPERFICI.fieldByName("ORDINE").asLargeInt(), 2);
    EXPECT_EQ(d.valutazione->Superfici().nOrdineSuperfici, 0);
}

TEST(Legami, IlTestoDelConfrontoDiMercatoSostituisceQuelloDellaCatena)
{
    DocumentoValutazione d(2);
    d.lega();
    int chiamate = 0;
    d.valutazione->Metodi.FieldVALORESTIMATOTOTChange = [&](Field &) { ++chiamate; };
    d.scrivi("VALORESTIMATOTOT", 1000);
    InModifica(d.IMMOBILI);
    d.immobile("VALOREUNISINGOLAPARTICELLA").setAsBoolean(true);
    // One call comes from the total itself and one from VALOREUNISINGOLAPARTICELLA, which leads to
    // the same handler.
    EXPECT_EQ(chiamate, 2);
}

TEST(Legami, SciolteQuandoLaValutazioneFinisce)
{
    DocumentoValutazione d(1);
    d.lega();
    d.scrivi("COEFFGLOBALE", 1);
    // The tables outlive the valuation, so its end has to remove the handlers it left on them.
    // Were the chain still active, the writes below would give 1500 x 1 x 100 = 150000 instead of
    // 0.
    d.valutazione.reset();
    d.scrivi("VALORESTIMATOUNI", 1500);
    d.scrivi("SUPCOMM", 100);
    EXPECT_EQ(d.valore("VALORESTIMATOTOT"), 0);
    EXPECT_FALSE(d.SUPERFICI.fieldByName("SUPLORDA").hasGetText());
    d.SUPERFICI.append();
    // Numbering of new rows was a handler as well, so ORDINE now stays null.
    EXPECT_TRUE(d.SUPERFICI.fieldByName("ORDINE").isNull());
}

TEST(GestoriStaccati, RiattaccanoSoloQuelliCheHannoStaccatoAncheDopoUnErrore)
{
    ClientDataSet t;
    t.addField("A", ftInteger);
    t.addField("B", ftInteger);
    t.createDataSet();
    t.append();
    LegamiCampi legami;
    int a = 0;
    int b = 0;
    legami.Lega(t.fieldByName("A"), [&](Field &) { ++a; });
    legami.Lega(t.fieldByName("B"), [&](Field &) { ++b; });
    {
        GestoriStaccati esterno(legami, {&t.fieldByName("A")});
        try {
            // The inner guard finds A already detached and takes off just B. When the exception
            // unwinds it, B comes back while A stays detached for the outer guard.
            GestoriStaccati interno(legami, {&t.fieldByName("A"), &t.fieldByName("B")});
            t.fieldByName("A").setAsInteger(1);
            t.fieldByName("B").setAsInteger(1);
            throw DataSetError(QStringLiteral("errore"));
        } catch (const DataSetError &) {
        }
        EXPECT_FALSE(legami.Attaccato(t.fieldByName("A")));
        EXPECT_TRUE(legami.Attaccato(t.fieldByName("B")));
        t.fieldByName("A").setAsInteger(2);
    }
    t.fieldByName("A").setAsInteger(3);
    t.fieldByName("B").setAsInteger(3);
    // Of the writes 1, 2 and 3 to A, the last alone falls outside the guards; B likewise counts
    // just its write of 3.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST(GestoriStaccati, UnLegameNuovoSostituisceIlPrecedente)
{
    ClientDataSet t;
    t.addField("A", ftInteger);
    t.createDataSet();
    t.append();
    LegamiCampi legami;
    QStringList chiamate;
    legami.Lega(t.fieldByName("A"), [&](Field &) { chiamate << "primo"; });
    legami.Lega(t.fieldByName("A"), [&](Field &) { chiamate << "secondo"; });
    t.fieldByName("A").setAsInteger(1);
    // Dissolving the table removes the binding itself, so the write of 2 calls nothing and Legato
    // turns false.
    legami.SciogliTabella(t);
    t.fieldByName("A").setAsInteger(2);
    EXPECT_EQ(chiamate, (QStringList {"secondo"}));
    EXPECT_FALSE(legami.Legato(t.fieldByName("A")));
}

} // namespace
