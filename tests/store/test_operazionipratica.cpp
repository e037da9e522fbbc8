/*
 * Checks the operations that work on the properties of a document: the location phrase, the print
 * order, the print title, the refresh of rows that mirror another row, the defaults of a new
 * property and the dialog asking for its kind. Each test that needs a document builds one in its
 * own temporary folder. Some tests load IMMOBILI.XML straight into a ClientDataSet, while others
 * open the whole DocumentoPratica and change its tables before calling the operation. Rows are
 * then found again by IDUNICO, because an operation may move the cursor or reorder the table.
 */
#include "documentodiprova.h"
#include "platform/ui/modalrunner.h"
#include "store/creatabelle.h"
#include "store/nuovoimmobileform.h"
#include "store/operazionipratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Valori = QList<QPair<const char *, QVariant>>;

// Adds one posted row from name and value pairs. Columns that are not listed keep what append()
// gave them, and the cursor stays on the new row, which is what lets TestoUbicazione read it right
// after the call.
void aggiungi(ClientDataSet &t, const Valori &valori)
{
    t.append();
    for (const auto &[campo, valore] : valori)
        t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
    t.post();
}

// IMMOBILI with the fields the location text reads.
struct CasoUbicazione {
    const char *name;
    Valori valori;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoUbicazione)

class Ubicazione : public ::testing::TestWithParam<CasoUbicazione> { };

TEST_P(Ubicazione, ThePhraseFollowsTheFilledFields)
{
    TempFolder temp;
    DocumentoDiProva prova(temp.path());
    ClientDataSet immobili;
    // Loading the document's own table gives the row its real columns, so a field that a case
    // leaves out exists but is unfilled.
    immobili.loadFromFile(QDir(prova.cartella).filePath(QStringLiteral("IMMOBILI.XML")));
    aggiungi(immobili, GetParam().valori);
    EXPECT_EQ(TestoUbicazione(immobili), QString::fromUtf8(GetParam().atteso));
}

// COMUNE decides whether there is a phrase at all: without it even a filled address is dropped and
// the text is "Immobile". A province already written in COMUNE is removed before PROVINCIA is
// added, so "ROMA (RM)." gives "ROMA (RM)" once. FRAZIONE appears for TIPO 2 but not for TIPO 1,
// and NCIVICO and PIANO are dropped when INDIRIZZO is unfilled.
INSTANTIATE_TEST_SUITE_P(Casi, Ubicazione,
    ::testing::Values(CasoUbicazione {"FullBuilding",
                          {{"TIPO", 1}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"INDIRIZZO", "Via Appia"},
                              {"NCIVICO", "12"}, {"PIANO", "2"}, {"INTERNO", "5"}},
                          "ROMA (RM), Via Appia 12, piano 2, int. 5"},
        CasoUbicazione {"EmptyMunicipality", {{"TIPO", 1}, {"INDIRIZZO", "Via Appia"}}, "Immobile"},
        CasoUbicazione {
            "MunicipalityCleaned", {{"TIPO", 1}, {"COMUNE", "ROMA (RM)."}, {"PROVINCIA", "RM"}}, "ROMA (RM)"},
        CasoUbicazione {"LandShowsTheHamlet",
            {{"TIPO", 2}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"FRAZIONE", "Ostia"}}, "ROMA (RM), Ostia"},
        CasoUbicazione {"BuildingHidesTheHamlet",
            {{"TIPO", 1}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"FRAZIONE", "Ostia"}}, "ROMA (RM)"},
        CasoUbicazione {"NoAddressNoNumber",
            {{"TIPO", 1}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"NCIVICO", "12"}, {"PIANO", "2"}}, "ROMA (RM)"}),
    [](const auto &info) { return std::string(info.param.name); });

class OperazioniPratica : public ::testing::Test {
protected:
    TempFolder temp;
    // Must stay declared after temp: members are initialised in declaration order and this one
    // takes the folder's path.
    DocumentoDiProva prova {temp.path()};
    QString file(const char *nome) { return QDir(prova.cartella).filePath(QString::fromLatin1(nome)); }
};

TEST_F(OperazioniPratica, BuildingMembersPrintTogetherWhereTheFirstStands)
{
    ClientDataSet t;
    t.loadFromFile(file("IMMOBILI.XML"));
    // ids 1..4: lot 1 order 1 building 7, lot 1 order 2 alone, lot 2 order 1 building 7, lot 1 order 3 alone
    aggiungi(t, {{"IDLOTTO", 1}, {"ORDINE", 1}, {"IDSTABILE", 7}});
    aggiungi(t, {{"IDLOTTO", 1}, {"ORDINE", 2}, {"IDSTABILE", 0}});
    aggiungi(t, {{"IDLOTTO", 2}, {"ORDINE", 1}, {"IDSTABILE", 7}});
    aggiungi(t, {{"IDLOTTO", 1}, {"ORDINE", 3}, {"IDSTABILE", 0}});
    // The function under test receives the folder, not this data set, so the rows have to be on
    // disk before the call.
    t.saveToFile(file("IMMOBILI.XML"));
    // The stale entry shows that the list is replaced and not extended.
    QStringList lista {QStringLiteral("vecchio")};
    ElencoImmobiliOrdinati(prova.cartella, lista);
    // By lot and order alone the ids would run 1, 2, 4, 3. Id 3 shares building 7 with id 1, so it
    // is pulled up right behind it even though it belongs to lot 2, giving 1, 3, 2, 4.
    EXPECT_EQ(lista, (QStringList {"1", "3", "2", "4"}));
}

TEST_F(OperazioniPratica, AMissingPropertiesFileFailsWithTheEngineError)
{
    QFile::remove(file("IMMOBILI.XML"));
    QStringList lista;
    EXPECT_THROW(ElencoImmobiliOrdinati(prova.cartella, lista), ValtorError);
}

struct CasoTitolo {
    const char *name;
    const char *titolo;
    int tipoStima;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoTitolo)

class TitoloStampa : public ::testing::TestWithParam<CasoTitolo> { };

TEST_P(TitoloStampa, FollowsTheEstimateTypeUnlessTheUserWroteOne)
{
    TempFolder temp;
    DocumentoDiProva prova(temp.path());
    auto d = prova.crea();
    d->ApriTutto();
    // Both tables are edited and posted before the call, because the new title depends on the
    // title already stored as well as on TIPOSTIMA.
    d->ClientDataSetIMPOSTAZIONISTAMPA.edit();
    d->ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("TITOLOSTAMPA").setAsString(QString::fromUtf8(GetParam().titolo));
    d->ClientDataSetIMPOSTAZIONISTAMPA.post();
    d->ClientDataSetDATI.edit();
    d->ClientDataSetDATI.fieldByName("TIPOSTIMA").setAsInteger(GetParam().tipoStima);
    d->ClientDataSetDATI.post();
    AggiornaTitoloStampa(*d);
    EXPECT_EQ(d->ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("TITOLOSTAMPA").asString(),
        QString::fromUtf8(GetParam().atteso));
}

// A title is rewritten only if it is empty or one of the standard ones; "RELAZIONE DI STIMA" is
// neither, so it stays. Types 1, 2 and 3 give the GIUDIZIO, SOMMARIA and ANALITICA titles. Type 9
// has no title of its own and leaves even a standard one alone.
INSTANTIATE_TEST_SUITE_P(Titoli, TitoloStampa,
    ::testing::Values(CasoTitolo {"EmptyBecomesJudgement", "", 1, "GIUDIZIO DI STIMA"},
        CasoTitolo {"OwnTitleSurvives", "RELAZIONE DI STIMA", 3, "RELAZIONE DI STIMA"},
        CasoTitolo {"StandardTitleFollows", "GIUDIZIO DI STIMA", 3, "PERIZIA DI STIMA ANALITICA"},
        CasoTitolo {"Summary", "PERIZIA DI STIMA ANALITICA", 2, "PERIZIA DI STIMA SOMMARIA"},
        CasoTitolo {"UnknownTypeLeavesIt", "GIUDIZIO DI STIMA", 9, "GIUDIZIO DI STIMA"}),
    [](const auto &info) { return std::string(info.param.name); });

class VociRiferite : public ::testing::Test {
protected:
    TempFolder temp;
    DocumentoDiProva prova {temp.path()};
    std::unique_ptr<DocumentoPratica> d;
    VociRiferite()
    {
        // The order matters: the folder is filled first, then the document is created on it and
        // its tables are opened. The tests rely on finding rows of properties 1, 2 and 3
        // afterwards.
        prova.riempi();
        d = prova.crea();
        d->ApriTutto();
    }
    // Makes the first row of property nImmobile in the table mirror row nFonte.
    qint64 rendiSpecchio(ClientDataSet &t, int nImmobile, qint64 nFonte)
    {
        // A range left on the table would hide the rows of other properties from locate.
        t.cancelRange();
        // EXPECT and not ASSERT, because the fatal form can't be used in a function that returns a
        // value.
        EXPECT_TRUE(t.locate("IDIMMOBILE", {nImmobile}));
        t.edit();
        t.fieldByName("VEDIVOCE").setAsInteger(nFonte);
        // Marker text: if it is still there after the refresh, the row was not copied from its
        // source.
        t.fieldByName("DESCRIZIONE").setAsString("vecchio");
        t.post();
        return t.fieldByName("IDUNICO").asInteger();
    }
    void modificaFonte(ClientDataSet &t, qint64 nFonte)
    {
        // ASSERT leaves only this helper when the row is missing; the calling test goes on.
        ASSERT_TRUE(t.locate("IDUNICO", {nFonte}));
        t.edit();
        t.fieldByName("DESCRIZIONE").setAsString("nuovo testo");
        // A second changed field, so that the refresh is seen to copy more than the description.
        // It also moves the row wherever ORDINE is part of the index.
        t.fieldByName("ORDINE").setAsInteger(40);
        t.post();
    }
};

TEST_F(VociRiferite, AMirrorTakesItsSourceButKeepsItsPropertyAndLink)
{
    ClientDataSet &t = d->ClientDataSetALTRO;
    t.cancelRange();
    ASSERT_TRUE(t.locate("IDIMMOBILE", {1}));
    const qint64 fonte = t.fieldByName("IDUNICO").asInteger();
    const qint64 specchio = rendiSpecchio(t, 2, fonte);
    modificaFonte(t, fonte);
    AggiornaVociRiferite(*d, true);
    // The mirror is looked up by its own IDUNICO, which the refresh must therefore leave
    // unchanged. The content comes from the source, while IDIMMOBILE stays 2 and VEDIVOCE still
    // points to the source, so that the next refresh can follow it again.
    ASSERT_TRUE(t.locate("IDUNICO", {specchio}));
    EXPECT_EQ(t.fieldByName("DESCRIZIONE").asString(), "nuovo testo");
    EXPECT_EQ(t.fieldByName("ORDINE").asInteger(), 40);
    EXPECT_EQ(t.fieldByName("IDIMMOBILE").asInteger(), 2);
    EXPECT_EQ(t.fieldByName("VEDIVOCE").asInteger(), fonte);
}

TEST_F(VociRiferite, AMirrorOfAMissingRowAndOrdinaryRowsAreLeftAlone)
{
    ClientDataSet &t = d->ClientDataSetATTI;
    // No row is expected to have id 9999. The link cannot be followed, so the mirror has to keep
    // its old text and not be emptied.
    const qint64 specchio = rendiSpecchio(t, 2, 9999);
    t.cancelRange();
    ASSERT_TRUE(t.locate("IDIMMOBILE", {3}));
    const qint64 ordinaria = t.fieldByName("IDUNICO").asInteger();
    const QString testo = t.fieldByName("DESCRIZIONE").asString();
    AggiornaVociRiferite(*d, true);
    ASSERT_TRUE(t.locate("IDUNICO", {specchio}));
    EXPECT_EQ(t.fieldByName("DESCRIZIONE").asString(), "vecchio");
    ASSERT_TRUE(t.locate("IDUNICO", {ordinaria}));
    EXPECT_EQ(t.fieldByName("DESCRIZIONE").asString(), testo);
}

TEST_F(VociRiferite, WithoutTheAllRowsFlagOnlyTheCurrentRangeIsWalked)
{
    ClientDataSet &t = d->ClientDataSetSPESE;
    t.cancelRange();
    ASSERT_TRUE(t.locate("IDIMMOBILE", {1}));
    const qint64 fonte = t.fieldByName("IDUNICO").asInteger();
    const qint64 specchio2 = rendiSpecchio(t, 2, fonte);
    const qint64 specchio3 = rendiSpecchio(t, 3, fonte);
    modificaFonte(t, fonte);
    t.setIndexFieldNames("IDIMMOBILE");
    // The range leaves only property 2 in view. Its mirror is refreshed although the source, a row
    // of property 1, lies outside the range; the mirror of property 3 is not walked and keeps
    // "vecchio".
    t.setRange({2}, {2});
    AggiornaVociRiferite(*d, false);
    // Without this the row of property 3 could not be located for the last check.
    t.cancelRange();
    ASSERT_TRUE(t.locate("IDUNICO", {specchio2}));
    EXPECT_EQ(t.fieldByName("DESCRIZIONE").asString(), "nuovo testo");
    ASSERT_TRUE(t.locate("IDUNICO", {specchio3}));
    EXPECT_EQ(t.fieldByName("DESCRIZIONE").asString(), "vecchio");
}

// Every default of a new property, for both kinds.
TEST(ValoriDefaultImmobile, EveryDefaultIsWrittenAndTheOrderIsTheId)
{
    TempFolder temp;
    DocumentoDiProva prova(temp.path());
    ClientDataSet t;
    t.loadFromFile(QDir(prova.cartella).filePath(QStringLiteral("IMMOBILI.XML")));
    // Built once by a lambda called on the spot, because the numbered fields are added in a loop.
    // IDLOTTO is 4 here since the calls below pass lot 4.
    const QList<QPair<QString, QVariant>> attesi = [] {
        QList<QPair<QString, QVariant>> v {{"IDLOTTO", 4}, {"QUOTEUNIVOCHE", true}, {"COEFFGLOBALE", 1.0},
            {"SAGGIOCAPITALIZZAZIONE", 3.5}, {"QUOTASTIMATADIVENDO", 1}, {"QUOTASTIMATADIVORE", 1},
            {"TIPOLOGIAIMMOBILEMCA", "1"}, {"TIPOCALCOLOPIANO", "7"}, {"TIPOCALCOLOMAN", "4"}, {"TIPOCALCOLOORI", "0"},
            {"TIPOCALCOLOAFF", "0"}, {"TIPOCALCOLOPAN", "0"},
            {"ATTESTAZIONEURBANISTICATESTO",
                QString::fromUtf8("L'immobile è conforme ai titoli abilitativi edilizi sopra indicati e non è "
                                  "interessato da domande di concessione in sanatoria.")},
            {"ATTESTAZIONECATASTALETESTO",
                QString::fromUtf8("L'immobile è conforme allo stato di fatto dei dati catastali e delle planimetrie "
                                  "dell'immobile come sopra indicato.")},
            {"COEFFCOSTOCOSTRUZIONE", true}, {"CA_TIPOVALOREAREA", 1}, {"CA_PERCVALOREAREA", 20.0},
            {"CA_TIPODEPREZZAMENTO", 0}, {"CA_TIPOCALCOLO", 0}, {"MODALITAVERIFICAMCA", "0"},
            {"TIPOCALCOLOSUPEXT", "0"}, {"TIPODETRAZIONESUPEXT", 0}, {"TIPOCALCOLOSER", "0"}, {"TIPOCALCOLOIMP", "0"},
            {"DEFAULTFOGLIO", 1}, {"DEFAULTCOLONNA", 3}, {"DEFAULTRIGA", 10}};
        // Adds four fields for each number from 1 to 5; for 2 they include TIPOCALCOLOLIB2 = "0"
        // and ETICHETTALIB2 = "Caratteristica libera 2:".
        for (int n = 1; n <= 5; ++n) {
            v.append({QStringLiteral("TIPOCALCOLOLIB%1").arg(n), "0"});
            v.append({QStringLiteral("ETICHETTALIB%1").arg(n), QStringLiteral("Caratteristica libera %1:").arg(n)});
            v.append({QStringLiteral("TIPOCALCOLOSUPSEC%1").arg(n), "0"});
            v.append({QStringLiteral("ETICHETTASUPSEC%1").arg(n), QStringLiteral("Superficie secondaria %1:").arg(n)});
        }
        return v;
    }();
    qint64 precedente = 0;
    for (int tipo : {1, 2}) {
        ValoriDefaultImmobile(t, 4, tipo);
        // Browse means that the function has posted its row and the caller has nothing left to
        // confirm.
        EXPECT_EQ(t.state(), DataSetState::Browse);
        EXPECT_EQ(t.fieldByName("TIPO").asInteger(), tipo);
        for (const auto &[campo, valore] : attesi)
            EXPECT_EQ(t.fieldByName(campo).value(), valore) << campo.toStdString() << " kind " << tipo;
        const qint64 id = t.fieldByName("IDUNICO").asInteger();
        // Both kinds are added to the same table, so the second id must be greater than the first.
        // Starting from 0 also requires the first id to be positive.
        EXPECT_GT(id, precedente);
        EXPECT_EQ(t.fieldByName("ORDINE").asInteger(), id);
        // A field without a default stays null and is not set to an empty text.
        EXPECT_TRUE(t.fieldByName("COMUNE").isNull());
        precedente = id;
    }
}

struct CasoNuovoImmobile {
    const char *name;
    const char *pulsante; // empty: closed without a choice
    int atteso;
};
VALTOR_PRINT_CASE_NAME(CasoNuovoImmobile)

class NuovoImmobile : public ::testing::TestWithParam<CasoNuovoImmobile> { };

TEST_P(NuovoImmobile, TheButtonGivesTheKind)
{
    const char *nome = GetParam().pulsante;
    // Without this flag the "Closed" case could pass with no dialog ever shown, since it expects 0
    // anyway.
    bool mostrato = false;
    // The handler receives the form in place of a user and has to end it, by a click or by
    // reject(). setHandler returns the previous handler, which is put back after the call so that
    // later tests are not affected.
    const auto precedente = ModalRunner::setHandler([&](QDialog &form) {
        mostrato = true;
        EXPECT_EQ(form.windowTitle(), "Nuovo immobile");
        if (*nome)
            form.findChild<QPushButton *>(QString::fromLatin1(nome))->click();
        else
            form.reject();
    });
    EXPECT_EQ(ChiediTipoNuovoImmobile(), GetParam().atteso);
    ModalRunner::setHandler(precedente);
    EXPECT_TRUE(mostrato);
}

// The buttons are found by object name, so renaming them in the form breaks these cases. A dialog
// closed without a choice gives 0, which is neither of the two kinds.
INSTANTIATE_TEST_SUITE_P(Pulsanti, NuovoImmobile,
    ::testing::Values(CasoNuovoImmobile {"Building", "cxButtonFABBRICATO", 1},
        CasoNuovoImmobile {"Land", "cxButtonTERRENO", 2}, CasoNuovoImmobile {"Closed", "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
