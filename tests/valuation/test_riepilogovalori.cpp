/*
 * Checks the figures of a lot: the reductions that lead from its total to its value and minimum
 * offer, the summary tree of lots and properties, and the reduction for occupied properties. The
 * first is plain arithmetic on numbers. The summaries read the document's open tables, while the
 * occupancy reduction gets a folder path and so needs salva to write the files beforehand. Rounded
 * and unrounded amounts differ in the sample rows so that a result shows which of the two was
 * used.
 */
#include "documentovalutazione.h"
#include "store/operazionipratica.h"
#include "valuation/riepilogovalori.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ValoriLotto, ReductionsValueAndMinimumOffer)
{
    struct Caso {
        const char *nome;
        double t, r, o, perc, notaio, cancellazioni;
        bool lOfferta;
        ValoriLotto atteso;
    };
    // First case: (200,000 - 10,000) x 15% = 28,500 is the reduction, 190,000 - 28,500 - 2,000 -
    // 1,000 = 158,500 the value, and 75% of that, 118,875, the minimum offer. Without the offer
    // flag the last figure is 0. A total of zero or less gives three zeros instead of negative
    // amounts.
    const Caso casi[] = {
        {"con offerta minima", 200000, 10000, 0, 15, 2000, 1000, true, {28500, 158500, 118875}},
        {"senza offerta minima", 200000, 10000, 0, 15, 2000, 1000, false, {28500, 158500, 0}},
        {"occupazione", 200000, 0, 10000, 10, 0, 0, false, {19000, 171000, 0}},
        {"totale nullo", 0, 10000, 500, 15, 2000, 1000, true, {0, 0, 0}},
        {"totale negativo", -5, 0, 0, 15, 0, 0, true, {0, 0, 0}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const ValoriLotto v = CalcolaValoriLotto(c.t, c.r, c.o, c.perc, c.notaio, c.cancellazioni, c.lOfferta);
        EXPECT_DOUBLE_EQ(v.nRiduzione, c.atteso.nRiduzione);
        EXPECT_DOUBLE_EQ(v.nValore, c.atteso.nValore);
        EXPECT_DOUBLE_EQ(v.nOffertaMinima, c.atteso.nOffertaMinima);
    }
}

// A working folder with lot 1 of two properties of 100,000 each (the second rounded) and lot 2 of one.
class Riepiloghi : public ::testing::Test {
protected:
    void SetUp() override
    {
        aggiungiRiga(d.LOTTI, {{"ORDINE", 2}, {"DESCRIZIONE", "Lotto due"}});
        // Read before primoLotto() moves the cursor away from the new lot.
        nLotto2 = d.LOTTI.fieldByName("IDUNICO").asLargeInt();
        nLotto1 = primoLotto();
        // The document starts with a property of its own, which becomes the first one of lot 1.
        d.IMMOBILI.first();
        d.IMMOBILI.edit();
        d.IMMOBILI.fieldByName("IDLOTTO").setAsInteger(nLotto1);
        d.IMMOBILI.fieldByName("COMUNE").setAsString("Roma");
        d.IMMOBILI.fieldByName("PROVINCIA").setAsString("RM");
        d.IMMOBILI.fieldByName("VALORESTIMATOTOT").setAsFloat(100000);
        d.IMMOBILI.fieldByName("VALORESTIMATOTOTROUND").setAsFloat(100000);
        d.IMMOBILI.fieldByName("VALOREOMITOT").setAsFloat(90000);
        d.IMMOBILI.post();
        // No rounding flag here, so the occupancy test expects 10% of 30,000.4 and not of 30,000.
        aggiungiRiga(d.IMMOBILI,
            {{"IDLOTTO", nLotto2}, {"ORDINE", 2}, {"TIPO", 2}, {"VALORESTIMATOTOT", 30000.4},
                {"VALORESTIMATOTOTROUND", 30000.0}});
        // The flag is set and the two amounts differ by 200, so 10% gives 10,000 when the rounded
        // one is taken and 9,980 otherwise.
        aggiungiRiga(d.IMMOBILI,
            {{"IDLOTTO", nLotto1}, {"ORDINE", 3}, {"TIPO", 1}, {"VALORESTIMATOTOT", 99800.0},
                {"VALORESTIMATOTOTROUND", 100000.0}, {"VALORESTIMATOROUNDED", true}, {"VALORECATASTALETOT", 50000.0}});
        d.IMMOBILI.addIndex("LottoIndex", "IDLOTTO;ORDINE;IDUNICO");
        d.IMMOBILI.addIndex("CodIndex", "IDUNICO");
    }
    qint64 primoLotto()
    {
        d.LOTTI.first();
        return d.LOTTI.fieldByName("IDUNICO").asLargeInt();
    }
    // The tables saved in the working folder with these possession rows.
    void salva(const QList<std::array<qint64, 3>> &possesso)
    {
        d.IMMOBILI.saveToFile(QDir(cartella.path()).filePath("IMMOBILI.XML"));
        // Built anew at every call, so a case sees just the possession rows it passes, as property
        // id, STATO and QUALITA.
        ClientDataSet righe;
        defineFields(righe, layoutOf(DocTable::STATOPOSSESSO), TableLayout::Form::Loaded);
        righe.createDataSet();
        for (const auto &[nImmobile, nStato, nQualita] : possesso)
            aggiungiRiga(righe, {{"IDIMMOBILE", nImmobile}, {"ORDINE", 1}, {"STATO", nStato}, {"QUALITA", nQualita}});
        righe.saveToFile(QDir(cartella.path()).filePath("STATOPOSSESSO.XML"));
        // Written without rows, with the layout alone.
        ClientDataSet stabili;
        defineFields(stabili, layoutOf(DocTable::STABILI), TableLayout::Form::Loaded);
        stabili.createDataSet();
        stabili.saveToFile(QDir(cartella.path()).filePath("STABILI.XML"));
    }
    qint64 idImmobile(int nOrdine)
    {
        // Moves the cursor of IMMOBILI. ORDINE 2 is the property of lot 2, ORDINE 3 the second one
        // of lot 1.
        d.IMMOBILI.locate("ORDINE", {nOrdine});
        return d.IMMOBILI.fieldByName("IDUNICO").asLargeInt();
    }

    DocumentoValutazione d;
    TempFolder cartella;
    qint64 nLotto1 = 0, nLotto2 = 0;
};

TEST_F(Riepiloghi, TheDocumentSummaryGroupsByLot)
{
    // Put on the last row so that a summary which walks the table without restoring the cursor is
    // caught by the bookmark check at the end.
    d.IMMOBILI.last();
    const Bookmark posizione = d.IMMOBILI.bookmark();
    const QList<RigaRiepilogo> righe = RiepilogoValori(d.IMMOBILI, d.LOTTI, false);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].cDescrizione, QString());
    EXPECT_EQ(righe[1].cDescrizione, QStringLiteral("Lotto due"));
    ASSERT_EQ(righe[0].figli.size(), 2);
    // The label comes from municipality and province; the second property has neither and falls
    // back to "Immobile".
    EXPECT_EQ(righe[0].figli[0].cDescrizione, QStringLiteral("Roma (RM)"));
    EXPECT_EQ(righe[0].figli[1].cDescrizione, QStringLiteral("Immobile"));
    // The image follows TIPO: 2 for a property of type 1, 18 for the one of type 2 in the other
    // lot.
    EXPECT_EQ(righe[0].figli[1].nImmagine, 2);
    EXPECT_EQ(righe[1].figli[0].nImmagine, 18);
    // The OMI column only when the document computes OMI values.
    EXPECT_EQ(righe[0].figli[0].valori[1], 0);
    EXPECT_EQ(RiepilogoValori(d.IMMOBILI, d.LOTTI, true)[0].figli[0].valori[1], 90000);
    const ValoriRiepilogo totale = TotaliRiepilogo(righe);
    // One property alone has a cadastral value, 50,000. The unrounded sum is 100,000 + 99,800 +
    // 30,000.4 = 229,800.4 and the rounded one 100,000 + 100,000 + 30,000 = 230,000.
    EXPECT_DOUBLE_EQ(totale[0], 50000);
    EXPECT_DOUBLE_EQ(totale[5], 229800.4);
    EXPECT_DOUBLE_EQ(totale[6], 230000);
    EXPECT_DOUBLE_EQ(TotaliRiepilogo(RiepilogoLotto(d.IMMOBILI, nLotto1, false))[6], 200000);
    EXPECT_TRUE(d.IMMOBILI.bookmark() == posizione) << "the window's cursor does not move";
    // An id that matches no lot gives a generic name.
    EXPECT_EQ(NomeLotto(d.LOTTI, 999), QStringLiteral("Lotto"));
}

TEST_F(Riepiloghi, OnlyTenantsAndTheirLikeReduceForOccupancy)
{
    struct Caso {
        const char *nome;
        qint64 nStato, nQualita;
        double nAtteso;
    };
    // 10 % of the rounded 100,000 of the lot's second property.
    const Caso casi[] = {{"conduttore", 1, 2, 10000}, {"usufruttuario", 1, 3, 10000}, {"promittente", 1, 6, 10000},
        {"proprietario", 1, 0, 0}, {"comproprietario", 1, 1, 0}, {"senza titolo", 1, 7, 0}, {"altro", 1, 8, 0},
        {"libero", 0, 2, 0}};
    // The reduction needs both STATO 1 and a QUALITA of 2, 3 or 6 among those tried; the last case
    // has a tenant's QUALITA but STATO 0, and gives nothing.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        salva({{idImmobile(3), c.nStato, c.nQualita}});
        EXPECT_DOUBLE_EQ(RiduzioneOccupazioneLotto(cartella.path(), nLotto1, 10), c.nAtteso);
    }
    // A property of another lot does not count.
    salva({{idImmobile(2), 1, 2}});
    EXPECT_DOUBLE_EQ(RiduzioneOccupazioneLotto(cartella.path(), nLotto1, 10), 0);
    // The same rows do count for the lot that owns the property: 10% of the unrounded 30,000.4.
    EXPECT_DOUBLE_EQ(RiduzioneOccupazioneLotto(cartella.path(), nLotto2, 10), 3000.04);
}

} // namespace
