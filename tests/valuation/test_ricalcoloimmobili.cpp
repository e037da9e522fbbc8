/*
 * Exercises the recomputation of property surfaces and values on a bound document, where recorders
 * stand in for the window and the three reference routines. The fixture ties the two sides
 * together: the recalculator takes the chain from the bindings, and the bindings reach the
 * recalculator through their hooks. A test adds surface or parcel rows, calls RicalcolaImmobili
 * with a save flag and a property id (0 asks for every property), then reads the results from the
 * current rows. Two string lists keep the order of events, finestra.chiamate for the window and
 * riferimenti for the routines.
 */
#include "documentovalutazione.h"
#include "valuation/catenavalutazione.h"
#include "valuation/ricalcoloimmobili.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Records the window's saves, freezes and focus restores, in order.
class FinestraRicalcolo : public FinestraRegistrata {
public:
    // The four overrides append to one list, so a test can compare the whole sequence and also see
    // what is absent from it.
    void SalvaTutto() override { chiamate << QStringLiteral("salva"); }
    void CongelaTutto() override { chiamate << QStringLiteral("congela"); }
    void ScongelaTutto() override { chiamate << QStringLiteral("scongela"); }
    void RiattivaNodoFocalizzato() override
    {
        chiamate << QStringLiteral("nodo");
        // Tests that set no callback just get the record; calling an empty std::function would
        // throw std::bad_function_call.
        if (riattiva)
            riattiva();
    }
    QStringList chiamate;
    std::function<void()> riattiva;
};

// A bound document whose recomputation is the real one, with the reference routines recorded.
class Ricalcolo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key keeps the parcels of a property together, sorted by ORDINE, with IDUNICO to
        // separate equal ones.
        d.DATICATASTALI.addIndex("PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", IndexOption::Unique);
        d.DATICATASTALI.setIndexName("PrimaryIndex");
        // Has to exist before the recalculator, which takes its Catena() below.
        d.valutazione = std::make_unique<LegamiValutazione>(d.tabelle(QString()), finestra);
        RoutineRiferimento routine;
        routine.CalcolaValoriOMIImmobile = [this](qint64 nId) { riferimenti << QStringLiteral("OMI %1").arg(nId); };
        routine.CalcolaValoreVAMTotale = [this](qint64 nId) { riferimenti << QStringLiteral("VAM %1").arg(nId); };
        routine.CalcolaValoreCatastaleTotale = [this] { riferimenti << QStringLiteral("catastale"); };
        ricalcolo = std::make_unique<RicalcoloImmobili>(
            d.tabelle(QString()), finestra, d.valutazione->Catena(), std::move(routine));
        // Both hooks look up the ricalcolo member when they are called, so a recalculator put
        // there later, as in the failure test, is used without binding again.
        d.valutazione->Metodi.RicalcolaImmobili
            = [this](bool lSalva, qint64 nId) { ricalcolo->RicalcolaImmobili(lSalva, nId); };
        d.valutazione->Metodi.CalcolaValoreParticelleTerreno
            = [this](bool lSalva, bool lCatena) { ricalcolo->CalcolaValoreParticelleTerreno(lSalva, lCatena); };
        // Linked last, when both hooks already have a target.
        d.valutazione->LegaTabelle();
    }
    qint64 id() { return d.immobile("IDUNICO").asLargeInt(); }
    // A land property of its own lot row, current afterwards.
    qint64 terreno()
    {
        // A share of 1/1 and a coefficient of 1.0 leave the sum of the parcels unchanged, so
        // expected values follow from surfaces and unit prices alone.
        aggiungiRiga(d.IMMOBILI,
            {{"TIPO", 2}, {"QUOTASTIMATADIVENDO", 1}, {"QUOTASTIMATADIVORE", 1}, {"COEFFGLOBALE", 1.0},
                {"VALOREUNISINGOLAPARTICELLA", true}});
        return id();
    }
    qint64 particella(qint64 nImmobile, int nOrdine, const char *foglio, const char *numero, const char *ubicazione,
        double superficie, double unitario)
    {
        aggiungiRiga(d.DATICATASTALI,
            {{"IDIMMOBILE", nImmobile}, {"ORDINE", nOrdine}, {"CATASTO", "CT"}, {"FOGLIO", foglio}, {"MAPPALE", numero},
                {"UBICAZIONE", ubicazione}, {"SUPCAT", superficie}, {"VALORESTIMATOUNITERRENO", unitario}});
        return d.DATICATASTALI.fieldByName("IDUNICO").asLargeInt();
    }
    QStringList descrizioni(qint64 nImmobile)
    {
        QStringList t;
        // The range stays on SUPERFICI after the return and the cursor is left at the end, so a
        // test that goes on with these rows must position itself again.
        d.SUPERFICI.setRange({nImmobile}, {nImmobile});
        for (d.SUPERFICI.first(); !d.SUPERFICI.eof(); d.SUPERFICI.next())
            t << d.SUPERFICI.fieldByName("DESCRIZIONE").asString();
        return t;
    }

    DocumentoValutazione d {1};
    FinestraRicalcolo finestra;
    // Declared after the document and the window it is built on, so it is destroyed before them.
    std::unique_ptr<RicalcoloImmobili> ricalcolo;
    QStringList riferimenti;
};

TEST_F(Ricalcolo, TheSurfaceRowsGiveTheCommercialSurfaceOnce)
{
    const qint64 nId = id();
    d.scrivi("COEFFGLOBALE", 1);
    d.scrivi("VALORESTIMATOUNI", 1000);
    d.IMMOBILI.post();
    d.superficie(nId, "Appartamento", 80, 100);
    d.superficie(nId, "Balcone", 50, 25);
    ricalcolo->RicalcolaImmobili(false, nId);
    // 80 x 100% + 50 x 25% = 92.5, which at 1,000 per unit and coefficient 1 gives 92,500.
    EXPECT_DOUBLE_EQ(d.valore("SUPCOMM"), 92.5);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 92500);
    // This property goes through the OMI routine, while land goes through the VAM one, as the next
    // test shows. The cadastral total comes after it and takes no id.
    EXPECT_EQ(riferimenti, (QStringList {QStringLiteral("OMI %1").arg(nId), QStringLiteral("catastale")}));
    EXPECT_TRUE(finestra.chiamate.isEmpty()) << "without the save flag nothing is saved or frozen";

    // Unchanged at the field's precision: nothing is written.
    SpiaScritture spia;
    // Attached after the first run, so the counts cover just the second.
    spia.osserva(d.immobile("SUPCOMM"));
    spia.osserva(d.immobile("VALORESTIMATOTOT"));
    ricalcolo->RicalcolaImmobili(false, nId);
    EXPECT_EQ(spia.conteggi.value("SUPCOMM"), 0);
    EXPECT_EQ(spia.conteggi.value("VALORESTIMATOTOT"), 0);
    // An unknown id does nothing.
    riferimenti.clear();
    // No row has this id, so even the cadastral total, which needs no id, is not asked for.
    ricalcolo->RicalcolaImmobili(false, nId + 100);
    EXPECT_TRUE(riferimenti.isEmpty());
}

TEST_F(Ricalcolo, LandPricedPerParcel)
{
    const qint64 nId = terreno();
    const qint64 a = particella(nId, 1, "12", "345", "Piana", 1000, 3);
    const qint64 b = particella(nId, 2, "12", "346", "", 2500, 2.5);
    ricalcolo->RicalcolaImmobili(false, nId);
    // The surface is 1,000 + 2,500. The value is 1,000 x 3 + 2,500 x 2.5 = 3,000 + 6,250, and the
    // two products are also stored on their parcels, checked below.
    EXPECT_DOUBLE_EQ(d.valore("SUPCOMM"), 3500);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 9250);
    ASSERT_TRUE(d.DATICATASTALI.locate("IDUNICO", {a}));
    EXPECT_DOUBLE_EQ(d.DATICATASTALI.fieldByName("VALORESTIMATOTOTTERRENO").asFloat(), 3000);
    ASSERT_TRUE(d.DATICATASTALI.locate("IDUNICO", {b}));
    EXPECT_DOUBLE_EQ(d.DATICATASTALI.fieldByName("VALORESTIMATOTOTTERRENO").asFloat(), 6250);
    // The recomputation has made one surface row per parcel. The brackets are dropped when the
    // parcel has no location.
    EXPECT_EQ(descrizioni(nId),
        (QStringList {QStringLiteral("Foglio 12, num. 345 (Piana)"), QStringLiteral("Foglio 12, num. 346")}));
    EXPECT_EQ(riferimenti, (QStringList {QStringLiteral("VAM %1").arg(nId), QStringLiteral("catastale")}));

    // The real surfaces instead of the cadastral ones; the share and the coefficient follow.
    d.SUPERFICI.setRange({nId}, {nId});
    // descrizioni left the cursor past the last row. The first row belongs to parcel a and the
    // second to parcel b.
    d.SUPERFICI.first();
    d.SUPERFICI.edit();
    d.SUPERFICI.fieldByName("SUPREALE").setAsFloat(1100);
    d.SUPERFICI.post();
    d.SUPERFICI.next();
    d.SUPERFICI.edit();
    d.SUPERFICI.fieldByName("SUPREALE").setAsFloat(2400);
    d.SUPERFICI.post();
    d.scrivi("USASUPREALI", 1);
    d.scrivi("QUOTASTIMATADIVORE", 2);
    d.IMMOBILI.post();
    ricalcolo->RicalcolaImmobili(false, nId);
    // (1,100 x 3 + 2,400 x 2.5) x 1/2
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 4650);
    // 1,000 + 2,500 and 1,100 + 2,400 both make 3,500. The 1/2 share cuts the value but not the
    // surface.
    EXPECT_DOUBLE_EQ(d.valore("SUPCOMM"), 3500);
}

TEST_F(Ricalcolo, TheSurfaceRowsFollowTheParcels)
{
    const qint64 nId = terreno();
    particella(nId, 1, "12", "345", "Piana", 1000, 3);
    const qint64 b = particella(nId, 2, "", "346", "", 2500, 2.5);
    ricalcolo->RicalcolaImmobili(false, nId);
    // An empty sheet leaves the text starting with the comma, whereas a parcel with a sheet alone
    // gives "Foglio 7" without one, as seen below.
    EXPECT_EQ(
        descrizioni(nId), (QStringList {QStringLiteral("Foglio 12, num. 345 (Piana)"), QStringLiteral(", num. 346")}));
    // remove() deletes the current row, so the cursor must be on parcel b first.
    ASSERT_TRUE(d.DATICATASTALI.locate("IDUNICO", {b}));
    d.DATICATASTALI.remove();
    particella(nId, 3, "7", "", "", 40, 1);
    ricalcolo->RicalcolaImmobili(false, nId);
    EXPECT_EQ(
        descrizioni(nId), (QStringList {QStringLiteral("Foglio 12, num. 345 (Piana)"), QStringLiteral("Foglio 7")}));
    // The removed parcel no longer counts: 1,000 + 40 = 1,040 and 1,000 x 3 + 40 x 1 = 3,040.
    EXPECT_DOUBLE_EQ(d.valore("SUPCOMM"), 1040);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 3040);
}

TEST_F(Ricalcolo, EveryPropertyThenTheFocusedNodeOnce)
{
    const qint64 nPrimo = id();
    d.superficie(nPrimo, "Appartamento", 100, 100);
    const qint64 nTerreno = terreno();
    particella(nTerreno, 1, "1", "2", "", 500, 2);
    // Opening the focused node asks for every property again, as the lot node does.
    finestra.riattiva = [this] { ricalcolo->RicalcolaImmobili(false, 0); };
    // The callback set above calls back into the recalculator while this call is still running.
    // The node is reopened before the window is unfrozen, and the nested request adds no second
    // "nodo".
    ricalcolo->RicalcolaImmobili(true, 0);
    EXPECT_EQ(finestra.chiamate,
        (QStringList {
            QStringLiteral("salva"), QStringLiteral("congela"), QStringLiteral("nodo"), QStringLiteral("scongela")}));
    // valore reads the current property, so the cursor is moved to the wanted one before each
    // check.
    ASSERT_TRUE(d.IMMOBILI.locate("IDUNICO", {nPrimo}));
    EXPECT_DOUBLE_EQ(d.valore("SUPCOMM"), 100);
    ASSERT_TRUE(d.IMMOBILI.locate("IDUNICO", {nTerreno}));
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 1000);
    // Two entries for each of the two properties; a nested pass that recomputed them again would
    // raise the count.
    EXPECT_EQ(riferimenti.size(), 4);
}

TEST_F(Ricalcolo, AFailureStillUnfreezes)
{
    riferimenti.clear();
    // The routine throws at the first property. The other two stay empty, since the exception
    // leaves before the cadastral total is reached.
    ricalcolo = std::make_unique<RicalcoloImmobili>(d.tabelle(QString()), finestra, d.valutazione->Catena(),
        RoutineRiferimento {[](qint64) { throw std::runtime_error("OMI"); }, {}, {}});
    EXPECT_THROW(ricalcolo->RicalcolaImmobili(true, id()), std::runtime_error);
    // The focused node is not reopened after a failure, but the unfreeze still comes, so the
    // window is not left frozen.
    EXPECT_EQ(finestra.chiamate,
        (QStringList {QStringLiteral("salva"), QStringLiteral("congela"), QStringLiteral("scongela")}));
}

} // namespace
