/*
 * Checks the tree of lots, properties and sections that is built from the lot, property and data
 * tables, and the operations that change those tables. A shared fixture holds the tables in
 * memory, adds rows through small helpers and rebuilds the tree with popola. The tests then read
 * the tree as lists of "type caption" strings or reach a node by its row numbers. Rows must be in
 * the tables before popola is called, since the model is filled from them there, and indexes taken
 * earlier should be looked up again afterwards.
 */
#include "document/alberopratica.h"
#include "platform/dataset/clientdataset.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AlberoPratica : public ::testing::Test {
protected:
    ClientDataSet lotti, immobili, dati;
    ModelloAlberoImmobili albero;
    // Declared after albero, so it is destroyed first and does not outlive the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
    ScriptedPrompter prompter;

    AlberoPratica()
    {
        CreaTabellaLotti(&lotti, QString());
        CreaTabellaImmobili(&immobili, QString());
        CreaTabellaDati(&dati, QString());
        // The active index decides the order in which rows are walked: lots by ORDINE, properties
        // grouped by lot and then by ORDINE, with IDUNICO settling ties.
        lotti.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("ORDINE;IDUNICO"));
        lotti.setIndexName(QStringLiteral("PrimaryIndex"));
        immobili.addIndex(QStringLiteral("LottoIndex"), QStringLiteral("IDLOTTO;ORDINE;IDUNICO"));
        immobili.setIndexName(QStringLiteral("LottoIndex"));
        // In Fatal mode a breach of the item model contract while the tree changes aborts the run,
        // even in tests that check something else.
        tester = std::make_unique<QAbstractItemModelTester>(
            &albero, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    TabelleAlbero tabelle() { return {lotti, immobili, dati}; }

    int lotto(const QString &nome)
    {
        lotti.append();
        lotti.fieldByName("DESCRIZIONE").setAsString(nome);
        lotti.post();
        const int id = lotti.fieldByName("IDUNICO").asInteger();
        // ORDINE takes the lot's own id, which is read back after the first post, so a second edit
        // is needed. AppendiLotto is expected to number its lots the same way.
        lotti.edit();
        lotti.fieldByName("ORDINE").setAsInteger(id);
        lotti.post();
        return id;
    }

    // Counts on ValoriDefaultImmobile leaving the new property as the current row, which is then
    // edited and whose id is returned. With a comune the caption reads like "ROMA (RM)", without
    // one "Immobile".
    int immobile(int idLotto, int tipo, const QString &comune = QString())
    {
        ValoriDefaultImmobile(immobili, idLotto, tipo);
        if (!comune.isEmpty()) {
            immobili.edit();
            immobili.fieldByName("COMUNE").setAsString(comune);
            immobili.fieldByName("PROVINCIA").setAsString("RM");
            immobili.post();
        }
        return immobili.fieldByName("IDUNICO").asInteger();
    }

    EsitoAlbero popola(bool esecuzione = false, const QModelIndex &focalizzato = {}, int espandi = 0,
        bool appendi = false, int tipo = 0, bool daLotto = false)
    {
        return PopolaAlberoImmobili(albero, tabelle(), esecuzione, focalizzato, espandi, appendi, tipo, daLotto);
    }

    QStringList figli(const QModelIndex &padre, bool soloVisibili = false) const
    {
        // Each child becomes its node type, a blank and its caption: "2 1) Immobile" is a node of
        // type 2 captioned "1) Immobile".
        QStringList testi;
        for (int r = 0; r < albero.rowCount(padre); ++r) {
            const QModelIndex i = albero.index(r, 0, padre);
            if (!soloVisibili || albero.visibile(i))
                testi << QStringLiteral("%1 %2").arg(albero.tipo(i)).arg(albero.caption(i));
        }
        return testi;
    }

    QModelIndex nodo(std::initializer_list<int> righe) const
    {
        // The walk starts from the invalid index, which is the root, and each number is a
        // zero-based row below the node reached so far. nodo({1, 0}) is the first property of the
        // second lot.
        QModelIndex i;
        for (int r : righe)
            i = albero.index(r, 0, i);
        return i;
    }
};

TEST_F(AlberoPratica, ANewDocumentGetsLotto1WithOneBuildingExpanded)
{
    // All tables are empty here, so the lot and the building checked below were both added by
    // popola.
    const EsitoAlbero esito = popola();

    ASSERT_EQ(lotti.recordCount(), 1);
    EXPECT_EQ(lotti.fieldByName("DESCRIZIONE").asString(), "Lotto 1");
    ASSERT_EQ(immobili.recordCount(), 1);
    // TIPO in the table and the node type are different numberings: a building has TIPO 1 and
    // shows as node type 2, while land has TIPO 2 and shows as 18.
    EXPECT_EQ(immobili.fieldByName("TIPO").asInteger(), 1);
    EXPECT_EQ(figli({}), QStringList {"0 Lotto 1"});
    EXPECT_EQ(figli(nodo({0})), QStringList {"2 1) Immobile"});
    ASSERT_EQ(esito.espandiTutto.size(), 1);
    EXPECT_EQ(QModelIndex(esito.espandiTutto.first()), nodo({0, 0}));
    EXPECT_EQ(QModelIndex(esito.espandiLotto), nodo({0}));
    const QModelIndex immobile = nodo({0, 0});
    EXPECT_EQ(albero.id(immobile), immobili.fieldByName("IDUNICO").asInteger());
    EXPECT_EQ(albero.idImmobile(immobile), albero.id(immobile));
    EXPECT_EQ(albero.idImmobile(nodo({0, 0, 0})), 0); // column 2 only on property nodes
    EXPECT_EQ(albero.id(nodo({0, 0, 0})), albero.id(immobile));
}

// The sections expected under a property, in order. The layout changes the captions as well as the
// choice and the order: type 10 is "Situazione ipo-catastale" in one and "Situazione catastale" in
// the other.
struct CasoSezioni {
    const char *name;
    bool esecuzione;
    QStringList sezioni;
};
VALTOR_PRINT_CASE_NAME(CasoSezioni)

class SezioniPerLayout : public AlberoPratica, public ::testing::WithParamInterface<CasoSezioni> { };

TEST_P(SezioniPerLayout, PropertyChildrenFollowTheLayout)
{
    const int l = lotto("Lotto 1");
    immobile(l, 2, "ROMA");
    popola(GetParam().esecuzione);
    EXPECT_EQ(figli(nodo({0})), QStringList {"18 1) ROMA (RM)"});
    EXPECT_EQ(figli(nodo({0, 0})), GetParam().sezioni);
    // Row 1 is the valuation section in both layouts, so the same list of methods is expected
    // whatever the parameter.
    EXPECT_EQ(figli(nodo({0, 0, 1})),
        (QStringList {"21 Confronto diretto", "22 Market comparison approach", "23 Capitalizzazione del reddito",
            "24 Cost approach", "29 Stima libera"}));
}

INSTANTIATE_TEST_SUITE_P(Layout, SezioniPerLayout,
    ::testing::Values(CasoSezioni {"Ordinary", false,
                          {"6 Calcolo delle superfici", "5 Valori, coefficienti e stime", "12 Atti di provenienza",
                              "10 Situazione ipo-catastale", "11 Situazione urbanistica", "15 Vincoli", "13 Servitù",
                              "14 Certificazioni", "8 Sopralluoghi e rilievi", "9 Documentazione fotografica",
                              "4 Altra documentazione"}},
        CasoSezioni {"Court", true,
            {"6 Calcolo delle superfici", "5 Valori, coefficienti e stime", "8 Sopralluoghi e rilievi",
                "25 Stato di possesso", "26 Formalità, vincoli ed oneri", "11 Situazione edilizia ed urbanistica",
                "10 Situazione catastale", "27 Giudizi di conformità", "28 Spese", "12 Atti di provenienza",
                "14 Certificazioni esistenti", "4 Altra documentazione", "9 Documentazione fotografica"}}),
    [](const auto &info) { return std::string(info.param.name); });

// metodologia is a sum of bits, one for each valuation method: 5 is 1 + 4 and shows direct
// comparison and income, 2 + 8 + 16 shows the other three, and 0 shows none.
struct CasoMetodi {
    const char *name;
    int metodologia;
    QStringList visibili;
};
VALTOR_PRINT_CASE_NAME(CasoMetodi)

class MetodiVisibili : public AlberoPratica, public ::testing::WithParamInterface<CasoMetodi> { };

TEST_P(MetodiVisibili, OnlyTheSelectedMethodsAreShown)
{
    popola();
    HideNodesByTipologia(albero, GetParam().metodologia);
    // Asks for visible rows only, because hiding is a state of the node that rowCount does not
    // reveal.
    EXPECT_EQ(figli(nodo({0, 0, 1}), true), GetParam().visibili);
    EXPECT_TRUE(albero.visibile(nodo({0, 0, 0}))); // other nodes are not touched
}

INSTANTIATE_TEST_SUITE_P(Metodologia, MetodiVisibili,
    ::testing::Values(CasoMetodi {"None", 0, {}}, CasoMetodi {"DirectOnly", 1, {"21 Confronto diretto"}},
        CasoMetodi {"DirectAndIncome", 5, {"21 Confronto diretto", "23 Capitalizzazione del reddito"}},
        CasoMetodi {
            "MarketCostFree", 2 + 8 + 16, {"22 Market comparison approach", "24 Cost approach", "29 Stima libera"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AlberoPratica, WithNoFocusedNodeTheFirstLotInOrderIsTaken)
{
    const int primo = lotto("Lotto 1");
    const int secondo = lotto("Lotto 2");
    lotti.locate("IDUNICO", {primo});
    lotti.remove(); // "Lotto 1" deleted: id 1 no longer exists
    // The invalid index stands for no focus. The answer must come from the rows left in the table,
    // not from a fixed id 1.
    EXPECT_EQ(IdLottoNodoFocalizzato(albero, {}, lotti), secondo);

    popola(); // the first property goes to the lot that exists
    immobili.first();
    EXPECT_EQ(immobili.fieldByName("IDLOTTO").asInteger(), secondo);
}

TEST_F(AlberoPratica, AppendedLandGoesToTheLotOfTheFocusedSection)
{
    const int l1 = lotto("Lotto 1");
    const int l2 = lotto("Lotto 2");
    immobile(l1, 1);
    immobile(l2, 1);
    immobile(l2, 1);
    popola();
    const QModelIndex sezione = nodo({1, 1, 3}); // a section of the second property of lot 2
    // Levels count from zero: lot 0, property 1, section 2. The lot therefore has to be found by
    // climbing two parents.
    ASSERT_EQ(albero.livello(sezione), 2);
    EXPECT_EQ(IdLottoNodoFocalizzato(albero, sezione, lotti), l2);

    // The arguments after the focused node are no expansion request, append, and TIPO 2 for land.
    const EsitoAlbero esito = popola(false, sezione, 0, true, 2);

    // The appended property is read without a locate, so popola has to leave it as the current
    // row.
    EXPECT_EQ(immobili.fieldByName("IDLOTTO").asInteger(), l2);
    EXPECT_EQ(immobili.fieldByName("TIPO").asInteger(), 2);
    // Lot 2 already had two properties, so the new one is at row 2 and its caption starts with 3.
    const QModelIndex nuovo = nodo({1, 2});
    EXPECT_EQ(albero.tipo(nuovo), NodoTerreno);
    EXPECT_EQ(albero.caption(nuovo), "3) Immobile");
    EXPECT_EQ(QModelIndex(esito.focalizza), nuovo);
    EXPECT_TRUE(esito.espandiTutto.contains(QPersistentModelIndex(nuovo)));
    EXPECT_EQ(QModelIndex(esito.espandiLotto), nodo({1}));
}

// The name of the last lot and the name the next one must get. A number at the end is increased, a
// name without one starts again from "Lotto 1", and an empty ultimo means that no lot exists yet.
struct CasoLotto {
    const char *name;
    QString ultimo;
    QString nuovo;
};
VALTOR_PRINT_CASE_NAME(CasoLotto)

class NomeNuovoLotto : public AlberoPratica, public ::testing::WithParamInterface<CasoLotto> { };

TEST_P(NomeNuovoLotto, FollowsTheNumberOfTheLastLot)
{
    if (!GetParam().ultimo.isEmpty())
        lotto(GetParam().ultimo);
    const int id = AppendiLotto(lotti);
    EXPECT_EQ(lotti.fieldByName("DESCRIZIONE").asString(), GetParam().nuovo);
    EXPECT_EQ(lotti.fieldByName("ORDINE").asInteger(), id);
}

INSTANTIATE_TEST_SUITE_P(Lotti, NomeNuovoLotto,
    ::testing::Values(CasoLotto {"AfterLotto3", "Lotto 3", "Lotto 4"},
        CasoLotto {"AfterAFreeName", "Magazzino", "Lotto 1"}, CasoLotto {"FirstLot", "", "Lotto 1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AlberoPratica, APropertyDropsOnlyOnAnotherLot)
{
    const int l1 = lotto("Lotto 1");
    const int l2 = lotto("Lotto 2");
    const int p = immobile(l1, 1);
    immobile(l2, 1);
    popola();
    const QModelIndex proprieta = nodo({0, 0});
    struct {
        const char *caso;
        QModelIndex trascinato, bersaglio;
        int selezionati;
        // True only for a single selected property dropped on the node of a lot that is not its
        // own; each refused case breaks one of these conditions.
        bool accettato;
    } casi[] = {
        {"other lot", proprieta, nodo({1}), 1, true},
        {"own lot", proprieta, nodo({0}), 1, false},
        {"onto a property", proprieta, nodo({1, 0}), 1, false},
        {"onto a section", proprieta, nodo({1, 0, 2}), 1, false},
        {"a section dragged", nodo({0, 0, 2}), nodo({1}), 1, false},
        {"two selected", proprieta, nodo({1}), 2, false},
    };
    for (const auto &c : casi)
        EXPECT_EQ(DropImmobileAccettato(albero, c.trascinato, c.bersaglio, c.selezionati), c.accettato) << c.caso;

    ASSERT_TRUE(SpostaImmobileInLotto(immobili, p, l2));
    // IDLOTTO leads the active index, so the move changes the row's place in the order; it is
    // found again by id before being read.
    ASSERT_TRUE(immobili.locate("IDUNICO", {p}));
    EXPECT_EQ(immobili.fieldByName("IDLOTTO").asInteger(), l2);
    // No property has id 999: the move must report failure.
    EXPECT_FALSE(SpostaImmobileInLotto(immobili, 999, l2));
}

TEST_F(AlberoPratica, ConvertingABuildingClearsItsFieldsAndLeavesItsGroup)
{
    TempFolder cartella;
    CreaTabellaStabili(cartella.path());
    ClientDataSet stabili;
    stabili.loadFromFile(cartella.filePath("STABILI.XML"));
    stabili.append();
    // The members of a group are kept as text, each id in angle brackets and followed by a tab.
    stabili.fieldByName("IDIMMOBILI").setAsString("<1>\t<2>\t");
    stabili.post();
    const int idStabile = stabili.fieldByName("IDUNICO").asInteger();
    // The group has to be on disk, because TrasformaImmobile is given the folder and not this
    // dataset. For the same reason the file is loaded again after each conversion.
    stabili.saveToFile(cartella.filePath("STABILI.XML"));

    const int l = lotto("Lotto 1");
    const int p1 = immobile(l, 1);
    const int p2 = immobile(l, 1);
    // The member list above was written with fixed ids, so it matches only if the first property
    // really got id 1.
    ASSERT_EQ(p1, 1);
    for (int p : {p1, p2}) {
        immobili.locate("IDUNICO", {p});
        immobili.edit();
        immobili.fieldByName("IDSTABILE").setAsInteger(idStabile);
        immobili.fieldByName("PIANO").setAsString("2");
        immobili.fieldByName("OMICODICEZONA").setAsString("B1");
        immobili.post();
    }

    // TrasformaImmobile works on the current property and asks for confirmation, so both the row
    // and the answer are prepared before the call. 6 accepts and 7 declines.
    immobili.locate("IDUNICO", {p1});
    prompter.answerMessage(6);
    ASSERT_TRUE(TrasformaImmobile(immobili, cartella.path()));
    EXPECT_EQ(immobili.fieldByName("TIPO").asInteger(), 2);
    EXPECT_TRUE(immobili.fieldByName("PIANO").isNull());
    EXPECT_TRUE(immobili.fieldByName("OMICODICEZONA").isNull());
    EXPECT_TRUE(immobili.fieldByName("IDSTABILE").isNull());
    stabili.loadFromFile(cartella.filePath("STABILI.XML"));
    ASSERT_EQ(stabili.recordCount(), 1);
    // Only "<1>" and its tab are gone; the other member stays in the group.
    EXPECT_EQ(stabili.fieldByName("IDIMMOBILI").asString(), "<2>\t");
    // The question must open on No, since accepting it clears the building's fields.
    EXPECT_EQ(prompter.messages().first().defaultButton, MessageButton::No);

    immobili.locate("IDUNICO", {p2});
    prompter.answerMessage(6);
    TrasformaImmobile(immobili, cartella.path());
    stabili.loadFromFile(cartella.filePath("STABILI.XML"));
    EXPECT_EQ(stabili.recordCount(), 0); // the last member leaves: the group goes

    immobili.locate("IDUNICO", {p1}); // land back to a building, declined
    prompter.answerMessage(7);
    EXPECT_FALSE(TrasformaImmobile(immobili, cartella.path()));
    EXPECT_EQ(immobili.fieldByName("TIPO").asInteger(), 2);
}

} // namespace
