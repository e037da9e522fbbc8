/*
 * Checks what opening a node of the document tree or a navigation item does: which page appears,
 * which rows the tables are restricted to, which valuation calls run and in what order, and what
 * is trimmed or saved on leaving. The shared fixture builds a document with a building and a land
 * property in a temporary folder, then puts a recorder in place of the window's valuation, so a
 * test can read the calls as a list of strings or make a chosen one throw. The failure tests look
 * for layout updates left open and for a document left frozen. The rules that need no window, such
 * as semester file names, read-only detail groups and names hidden from the register, have small
 * parameterised tests of their own.
 */
#include "document/paginepratica.h"
#include "document/registrodocumenti.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/fieldbinding.h"
#include "store/cartellelavoro.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/routfile.h"
#include "testsupport.h"
#include "valuation/valoreomi.h"

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Records what the pages ask of the valuation; lancia names a call that throws.
class ServiziRegistrati : public ServiziValutazioneFinestra {
public:
    QStringList chiamate;
    // Compared with the start of the recorded text, so "RicalcolaImmobili" matches
    // "RicalcolaImmobili(3,1)" whatever the arguments. A shorter text such as "PopolaRiepilogo"
    // would match two different calls. Empty means that nothing throws.
    QString lancia;
    std::function<void()> durante; // runs at every call (checks the window's state meanwhile)
    // The window's own valuation keeps its bindings: attaching and detaching go on to it.
    ServiziValutazioneFinestra *reale = nullptr;

    // The call is noted first, then the hook runs, then the error is thrown. A failing call
    // therefore still appears in chiamate, which the summary test near the end relies on.
    void registra(const QString &c)
    {
        chiamate << c;
        if (durante)
            durante();
        if (!lancia.isEmpty() && c.startsWith(lancia))
            throw ValtorError(QStringLiteral("guasto in ") + c);
    }
    void RicalcolaImmobili(int id, bool salva) override
    {
        // The flag is written as 1 or 0, so expected texts read "RicalcolaImmobili(0,0)" and not
        // "false".
        registra(QStringLiteral("RicalcolaImmobili(%1,%2)").arg(id).arg(salva));
    }
    void CalcolaValoreCatastaleTotale() override { registra("CalcolaValoreCatastaleTotale"); }
    void CalcolaValoriOMIImmobile() override { registra("CalcolaValoriOMIImmobile"); }
    void CalcolaValoreVAMTotale() override { registra("CalcolaValoreVAMTotale"); }
    void AllineaSuperficiParticelle(bool c) override
    {
        registra(QStringLiteral("AllineaSuperficiParticelle(%1)").arg(c));
    }
    // Returns fixed totals whatever the lot, so the page has figures to show without a real
    // computation.
    TotaliDelLotto TotaliLotto(int id) override
    {
        registra(QStringLiteral("TotaliLotto(%1)").arg(id));
        return {1000, 250.5};
    }
    double RiduzioneOccupazioneLotto(int id, double p) override
    {
        registra(QStringLiteral("RiduzioneOccupazioneLotto(%1,%2)").arg(id).arg(p));
        return 80;
    }
    void PopolaRiepilogoLotto(int id) override { registra(QStringLiteral("PopolaRiepilogoLotto(%1)").arg(id)); }
    void PopolaRiepilogoValori() override { registra("PopolaRiepilogoValori"); }
    void SetEventiTabelle(ClientDataSet &t, bool a) override
    {
        // Recorded before it is passed on: if this call is the one chosen to throw, the real
        // valuation is not reached and its handlers stay as they were.
        registra(QStringLiteral("SetEventiTabelle(%1)").arg(a));
        if (reale)
            reale->SetEventiTabelle(t, a);
    }
    void ClientDataSetMCAOnChange(Field *c) override
    {
        // The window may call this handler with no field, so null is turned into a word before the
        // name is read.
        registra(QStringLiteral("ClientDataSetMCAOnChange(%1)").arg(c ? c->name() : QStringLiteral("null")));
    }
    void FieldVALOREUNISINGOLAPARTICELLAChange() override { registra("FieldVALOREUNISINGOLAPARTICELLAChange"); }
    void FieldVALOREMEDIOTOTChange() override { registra("FieldVALOREMEDIOTOTChange"); }
    void FieldVALORESTIMATOREDChange() override { registra("FieldVALORESTIMATOREDChange"); }
    void FieldCA_TIPOVALOREAREAChange() override { registra("FieldCA_TIPOVALOREAREAChange"); }
    void FieldCA_TIPOCALCOLOOnChange() override { registra("FieldCA_TIPOCALCOLOOnChange"); }
    void FieldCALVALORECATASTALEChange() override { registra("FieldCALVALORECATASTALEChange"); }
};

// A workbook that records its loads and saves.
class FoglioFinto : public FoglioStimaLibera {
public:
    QString m_hint;
    // Bare file names are kept, without the folder, so expectations do not depend on the temporary
    // path.
    QStringList caricati, salvati;
    QString hint() const override { return m_hint; }
    void setHint(const QString &h) override { m_hint = h; }
    void carica(const QString &f) override { caricati << QFileInfo(f).fileName(); }
    void salva(const QString &f) override { salvati << QFileInfo(f).fileName(); }
};

// A court document with a building (1) and a land property (2) in lot 1, every method selected.
class AperturaNodo : public ::testing::Test {
protected:
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    ServiziRegistrati servizi;
    FoglioFinto foglio;
    // Declared after the recorder and the workbook it points to. Members are destroyed in reverse
    // order, so the window goes first, while both still exist.
    std::unique_ptr<TPraticaForm> f;
    int fabbricato = 0, terreno = 0, lotto = 0;

    AperturaNodo()
    {
        principale.config.cTempPath = temp.path();
        f = std::make_unique<TPraticaForm>(principale);
        DocumentoPratica &d = f->documento();
        // The folder and its tables are created before InizializzaDocumento is called. The
        // document then already holds one property, whose ids are read a few lines below.
        d.cArchivioPath = CreaCartellaLavoro(temp.path());
        d.cNomeFilePraticaQV = QStringLiteral("/documenti/prova.RI3");
        CreaTabelleDocumento(d.cArchivioPath, 1, principale.config);
        f->InizializzaDocumento();
        d.ClientDataSetDATI.edit();
        d.ClientDataSetDATI.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
        d.ClientDataSetDATI.fieldByName("TIPOSTIMA").setAsInteger(3);
        d.ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(31);
        d.ClientDataSetDATI.post();
        d.ClientDataSetIMMOBILI.first();
        fabbricato = int(d.ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
        lotto = int(d.ClientDataSetIMMOBILI.fieldByName("IDLOTTO").asInteger());
        // The new property is left as the current row, so the IDUNICO read next is the land's and
        // not the building's.
        ValoriDefaultImmobile(d.ClientDataSetIMMOBILI, lotto, 2);
        terreno = int(d.ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
        f->SettaPratica();
        // Taken before the swap on the next line, so that reale points to the window's own
        // valuation. Were it the recorder itself, SetEventiTabelle would call itself without end.
        servizi.reale = &f->serviziValutazione();
        f->setServiziValutazione(&servizi);
        f->setFoglioStimaLibera(&foglio);
        // Whatever the setup and this empty focus trigger is wiped from the record on the next
        // line, so a test sees just the calls of the nodes it opens.
        f->focalizzaNodo(QModelIndex());
        servizi.chiamate.clear();
    }
    // A destructor's body runs before the members are destroyed, so the window is torn down with
    // no workbook attached.
    ~AperturaNodo() override { f->setFoglioStimaLibera(nullptr); }

    DocumentoPratica &d() { return f->documento(); }
    // Kind and id are both compared, because all the section nodes of a property carry the same
    // id. Without a match the returned index is invalid, which callers have to check.
    QModelIndex nodo(int tipo, int id) const
    {
        for (const QModelIndex &n : f->albero().tuttiINodi())
            if (f->albero().tipo(n) == tipo && f->albero().id(n) == id)
                return n;
        return {};
    }
    // Focuses a node of the tree, as a click does.
    void apri(int tipo, int id)
    {
        const QModelIndex n = nodo(tipo, id);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(n.isValid()) << "no node of kind " << tipo;
        f->focalizzaNodo(n);
    }
    // Appends and posts one row, so no edit is pending when the next call or a node opening
    // follows. Fields left out of valori keep whatever a new row gives them.
    void riga(ClientDataSet &t, int idImmobile, const QList<QPair<const char *, QVariant>> &valori = {})
    {
        t.append();
        t.fieldByName("IDIMMOBILE").setAsInteger(idImmobile);
        for (const auto &[campo, valore] : valori)
            t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        t.post();
    }
    // Rows of the table in its current range, all of property id.
    static bool tutteDi(ClientDataSet &t, int id)
    {
        // Moves the table's cursor, and answers true for a table without rows, so a row count has
        // to be checked beside it.
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName("IDIMMOBILE").asInteger() != id)
                return false;
        return true;
    }
};

struct CasoRange {
    const char *name;
    int tipo;
    // A pointer to member lets the case list name a table before any document exists; the test
    // joins it to its own document with ".*".
    ClientDataSet DocumentoPratica::*tabella;
    const char *pagina;
    int righeAttese; // rows of the building in the range (defaults included)
};
VALTOR_PRINT_CASE_NAME(CasoRange)

class RangePerNodo : public AperturaNodo, public ::testing::WithParamInterface<CasoRange> { };

// Every section gets two rows of the building (TIPO 1 and 2 where it has one) and one of the land.
TEST_P(RangePerNodo, TheNodeShowsItsPageWithThePropertysRowsOnly)
{
    const CasoRange &c = GetParam();
    ClientDataSet &t = d().*c.tabella;
    // TIPO is filled where it exists as an integer field; in tables without it, or with another
    // type, the rows carry just the property.
    const bool conTipo = t.findField("TIPO") && t.findField("TIPO")->dataType() == ftInteger;
    for (int tipo : {1, 2})
        riga(t, fabbricato,
            conTipo ? QList<QPair<const char *, QVariant>> {{"TIPO", tipo}} : QList<QPair<const char *, QVariant>> {});
    // The land's row is the one that must not show up once the building's node is open.
    riga(t, terreno,
        conTipo ? QList<QPair<const char *, QVariant>> {{"TIPO", 1}} : QList<QPair<const char *, QVariant>> {});
    apri(c.tipo, fabbricato);
    EXPECT_EQ(f->paginaAttiva(), QString::fromLatin1(c.pagina));
    // Sections that seed default rows do so just for a property without any: Judgements expects
    // the 2 rows added here and not the 4 defaults. Where the first sub-tab also filters by TIPO,
    // the row with TIPO 2 drops out and 1 is left.
    EXPECT_EQ(t.recordCount(), c.righeAttese);
    EXPECT_TRUE(tutteDi(t, fabbricato));
    EXPECT_TRUE(tutteDi(d().ClientDataSetDATICATASTALI, fabbricato));
    EXPECT_EQ(d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger(), fabbricato);
    // Zero means that each layout update begun while opening the page was also ended.
    EXPECT_EQ(f->elementi().aggiornamentiAperti(), 0);
}

using D = DocumentoPratica;
// The last argument turns the case name into the test's suffix, so names must be unique and made
// of letters, digits or underscores. Coefficients and Comparables share one page and differ in the
// table checked.
INSTANTIATE_TEST_SUITE_P(Nodi, RangePerNodo,
    ::testing::Values(CasoRange {"Other", NodoAltraDocumentazione, &D::ClientDataSetALTRO, "cxTabSheetALTRO", 2},
        CasoRange {"Inspections", NodoSopralluoghi, &D::ClientDataSetSOPRALLUOGHI, "cxTabSheetSOPRALLUOGHI", 2},
        CasoRange {"Photographs", NodoFotografie, &D::ClientDataSetDOCFOTO, "cxTabSheetDOCFOTO", 2},
        // by property and the first sub-tab's TIPO
        CasoRange {"MortgageAndCadastre", NodoIpocatastale, &D::ClientDataSetIPOCATASTALE, "cxTabSheetIPOCATASTALE", 1},
        CasoRange {"TownPlanning", NodoUrbanistica, &D::ClientDataSetURBANISTICA, "cxTabSheetURBANISTICA", 2},
        CasoRange {"Deeds", NodoAtti, &D::ClientDataSetATTI, "cxTabSheetATTI", 2},
        CasoRange {
            "Certifications", NodoCertificazioni, &D::ClientDataSetCERTIFICAZIONI, "cxTabSheetCERTIFICAZIONI", 2},
        CasoRange {"Possession", NodoStatoPossesso, &D::ClientDataSetSTATOPOSSESSO, "cxTabSheetSTATOPOSSESSO", 2},
        CasoRange {"Formalities", NodoFormalita, &D::ClientDataSetFORMALITA, "cxTabSheetFORMALITA", 2},
        CasoRange {"Judgements", NodoGiudizi, &D::ClientDataSetGIUDIZI, "cxTabSheetGIUDIZI", 2},
        // the "Spese" sub-tab: TIPO 1
        CasoRange {"Expenses", NodoSpese, &D::ClientDataSetSPESE, "cxTabSheetSPESE", 1},
        CasoRange {"Surfaces", NodoSuperfici, &D::ClientDataSetSUPERFICI, "cxTabSheetSUPERFICI", 2},
        CasoRange {"Coefficients", NodoConfrontoDiretto, &D::ClientDataSetCOEFFICIENTI, "cxTabSheetVALORIESTIME", 2},
        CasoRange {"Comparables", NodoMCA, &D::ClientDataSetMCA, "cxTabSheetVALORIESTIME", 2},
        CasoRange {"Property", NodoFabbricato, &D::ClientDataSetDATICATASTALI, "cxTabSheetIMMOBILI", 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AperturaNodo, RegularisationCostsAreRestrictedToPropertyAndJudgement)
{
    apri(NodoGiudizi, fabbricato);
    ClientDataSet &g = d().ClientDataSetGIUDIZI;
    ASSERT_EQ(g.recordCount(), 4);
    g.first();
    const qint64 primo = g.fieldByName("IDUNICO").asInteger();
    g.next();
    const qint64 secondo = g.fieldByName("IDUNICO").asInteger();
    ClientDataSet &oneri = d().ClientDataSetONERIREGOLARIZZAZIONE;
    // The open page has restricted this table to the current judgement, so the range is lifted
    // before adding rows that belong to the second judgement and to the land.
    oneri.cancelRange();
    riga(oneri, fabbricato, {{"IDGIUDIZIO", primo}, {"DESCRIZIONE", "primo"}});
    riga(oneri, fabbricato, {{"IDGIUDIZIO", secondo}, {"DESCRIZIONE", "secondo"}});
    // Same judgement id but another property: a range on the judgement alone would count 2 rows
    // for the first judgement, not 1.
    riga(oneri, terreno, {{"IDGIUDIZIO", primo}, {"DESCRIZIONE", "altro immobile"}});
    // Moving the judgement cursor is what sets the range on the costs again, so the count is read
    // after the scroll.
    g.first();
    ASSERT_EQ(oneri.recordCount(), 1);
    EXPECT_EQ(oneri.fieldByName("DESCRIZIONE").asString(), "primo");
    g.next();
    ASSERT_EQ(oneri.recordCount(), 1);
    EXPECT_EQ(oneri.fieldByName("DESCRIZIONE").asString(), "secondo");
}

TEST_F(AperturaNodo, DefaultJudgementsAndExpensesAreCreatedOnce)
{
    apri(NodoGiudizi, fabbricato);
    ClientDataSet &g = d().ClientDataSetGIUDIZI;
    ASSERT_EQ(g.recordCount(), 4);
    // The four defaults come in TIPO order, 0 to 3, one of each.
    int tipo = 0;
    for (g.first(); !g.eof(); g.next()) {
        EXPECT_EQ(g.fieldByName("TIPO").asInteger(), tipo++);
        EXPECT_EQ(g.fieldByName("GIUDIZIO").asInteger(), 0);
        EXPECT_TRUE(g.fieldByName("STAMPASCHEDAIMMOBILE").asBoolean());
        EXPECT_TRUE(g.fieldByName("STAMPAALLEGATI").asBoolean());
        // A new row's order equals its own id, so default rows stay in the order in which they
        // were created.
        EXPECT_EQ(g.fieldByName("ORDINE").asInteger(), g.fieldByName("IDUNICO").asInteger());
    }
    apri(NodoSpese, fabbricato);
    ClientDataSet &s = d().ClientDataSetSPESE;
    // Opening the page leaves the sub-tab's rows in range. A range on the property alone brings
    // back both groups: 4 rows with TIPO 1 and 7 others make 11.
    s.setRange({fabbricato}, {fabbricato});
    ASSERT_EQ(s.recordCount(), 11);
    QStringList descrizioni;
    int spese = 0;
    for (s.first(); !s.eof(); s.next()) {
        descrizioni << s.fieldByName("DESCRIZIONE").asString();
        // The comparison adds 1 or 0, which counts the rows with TIPO 1.
        spese += s.fieldByName("TIPO").asInteger() == 1;
        EXPECT_EQ(s.fieldByName("ORDINE").asInteger(), s.fieldByName("IDUNICO").asInteger());
    }
    EXPECT_EQ(spese, 4);
    EXPECT_EQ(descrizioni.first(), "Spese ordinarie annue di gestione dell'immobile");
    EXPECT_TRUE(descrizioni.contains("Spese da detrarre ai sensi dell'art. 568 cpc"));
    EXPECT_EQ(descrizioni.last(), "Vincoli paesaggistici");
    apri(NodoGiudizi, fabbricato);
    apri(NodoSpese, fabbricato);
    // Reopening the node narrowed the range again, so it has to be widened before the rows are
    // counted; 22 would mean that the defaults were seeded twice.
    s.setRange({fabbricato}, {fabbricato});
    EXPECT_EQ(s.recordCount(), 11);
    EXPECT_EQ(g.recordCount(), 4);
}

TEST_F(AperturaNodo, MarketComparisonIsSeededOnceAndRecalculated)
{
    apri(NodoMCA, fabbricato);
    ClientDataSet &m = d().ClientDataSetMCA;
    ASSERT_EQ(m.recordCount(), 4);
    m.last();
    EXPECT_EQ(m.fieldByName("DESCRIZIONE").asString(), "SUBJECT");
    // The high order value puts the subject after the comparables, which is why last() finds it.
    EXPECT_EQ(m.fieldByName("ORDINE").asInteger(), 99999);
    // The complete list is compared, so an extra, missing or moved call fails the test. The
    // table's handlers are taken off and put back before the comparables' handler is called
    // directly, with no field, and the two value handlers come after it.
    const QStringList attese {"CalcolaValoreCatastaleTotale", "CalcolaValoriOMIImmobile",
        QStringLiteral("RicalcolaImmobili(%1,1)").arg(fabbricato), "SetEventiTabelle(0)", "SetEventiTabelle(1)",
        "ClientDataSetMCAOnChange(null)", "FieldVALOREUNISINGOLAPARTICELLAChange", "FieldVALOREMEDIOTOTChange"};
    EXPECT_EQ(servizi.chiamate, attese);
    EXPECT_EQ(f->elementi()["dxLayoutControlVALORIESTIMEGroupGRID"].caption(), "Tabella dei comparabili");
    apri(NodoSuperfici, fabbricato);
    apri(NodoMCA, fabbricato);
    // Four again: the second visit finds rows and adds none.
    EXPECT_EQ(m.recordCount(), 4);
}

TEST_F(AperturaNodo, TheLotBracketIsAlwaysClosed)
{
    d().ClientDataSetLOTTI.locate("IDUNICO", {lotto});
    d().ClientDataSetLOTTI.edit();
    d().ClientDataSetLOTTI.fieldByName("PERCRIDUZIONEOCCUPAZIONE").setAsFloat(10);
    d().ClientDataSetLOTTI.post();
    bool congelato = false;
    // Runs inside each recorded call and keeps true once it has been seen, so a single call made
    // under the freeze is enough. Without it, a document that was never frozen would pass the
    // check that it is unfrozen at the end.
    servizi.durante = [&] { congelato = congelato || d().lCongelato(); };
    apri(NodoLotto, lotto);
    const QStringList attese {QStringLiteral("TotaliLotto(%1)").arg(lotto),
        QStringLiteral("RiduzioneOccupazioneLotto(%1,10)").arg(lotto), "RicalcolaImmobili(0,0)",
        QStringLiteral("PopolaRiepilogoLotto(%1)").arg(lotto)};
    // The 10 percent stored in the lot above must arrive as the second argument of
    // RiduzioneOccupazioneLotto, between the lot's totals and the recomputation.
    EXPECT_EQ(servizi.chiamate, attese);
    EXPECT_TRUE(congelato);
    EXPECT_FALSE(d().lCongelato());
    EXPECT_EQ(f->paginaAttiva(), "cxTabSheetLOTTO");
    // The lot stands on its first property.
    EXPECT_EQ(d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger(), fabbricato);
    EXPECT_EQ(f->elementi().aggiornamentiAperti(), 0);
}

struct CasoGuasto {
    const char *name;
    int tipo;
    // Start of the recorded call that throws, without arguments, since ids are not known when the
    // cases are listed.
    const char *chiamata;
};
VALTOR_PRINT_CASE_NAME(CasoGuasto)

class Guasto : public AperturaNodo, public ::testing::WithParamInterface<CasoGuasto> { };

TEST_P(Guasto, AFailingStepLeavesNoUpdateOpenAndTheWindowUnfrozen)
{
    servizi.lancia = QString::fromLatin1(GetParam().chiamata);
    const int tipo = GetParam().tipo;
    // The id depends on the kind of node: a lot node carries the lot's id, and the surfaces are
    // opened on the land because the parcels are aligned there. The other cases use the building.
    const QModelIndex n = nodo(tipo, tipo == NodoLotto ? lotto : tipo == NodoSuperfici ? terreno : fabbricato);
    ASSERT_TRUE(n.isValid());
    // Calls the opening function directly because a focus change in the tree catches the error and
    // shows it, as the test after this one checks.
    EXPECT_THROW(ApriNodoPratica(*f, {}, n), ValtorError);
    EXPECT_EQ(f->elementi().aggiornamentiAperti(), 0);
    EXPECT_FALSE(d().lCongelato());
}

// The cases break the opening at different depths. For a lot, RicalcolaImmobili is the third
// recorded call and PopolaRiepilogoLotto the last, so both a halfway stop and one at the very end
// must unwind the open updates.
INSTANTIATE_TEST_SUITE_P(Passi, Guasto,
    ::testing::Values(CasoGuasto {"LotRecomputation", NodoLotto, "RicalcolaImmobili"},
        CasoGuasto {"LotSummary", NodoLotto, "PopolaRiepilogoLotto"},
        CasoGuasto {"Values", NodoValori, "RicalcolaImmobili"},
        CasoGuasto {"Comparables", NodoMCA, "ClientDataSetMCAOnChange"},
        CasoGuasto {"Property", NodoFabbricato, "FieldVALOREUNISINGOLAPARTICELLAChange"},
        CasoGuasto {"LandSurfaces", NodoSuperfici, "AllineaSuperficiParticelle"}),
    [](const auto &info) { return std::string(info.param.name); });

// A node that fails to open, clicked in the tree: the error is shown and the tree goes back to the node the
// page shows.
TEST_F(AperturaNodo, AFailedFocusChangeTakesTheTreeBackToThePage)
{
    // A node that opens properly comes first, so there is a page and a node to go back to. The
    // failure is armed after it.
    apri(NodoAtti, fabbricato);
    ASSERT_EQ(f->paginaAttiva(), "cxTabSheetATTI");
    servizi.lancia = QStringLiteral("RicalcolaImmobili");

    EXPECT_NO_THROW(apri(NodoValori, fabbricato));

    // Exactly one message is expected, with the error's own text, so the way back to the old node
    // must not report anything more.
    EXPECT_EQ(
        prompter.messageTexts(), QStringList {QStringLiteral("guasto in RicalcolaImmobili(%1,1)").arg(fabbricato)});
    EXPECT_EQ(f->nodoFocalizzato(), nodo(NodoAtti, fabbricato));
    EXPECT_EQ(f->paginaAttiva(), "cxTabSheetATTI");
    EXPECT_EQ(f->elementi().aggiornamentiAperti(), 0);
    EXPECT_FALSE(d().lCongelato());
}

TEST_F(AperturaNodo, ALandSurfaceNodeAlignsTheParcels)
{
    apri(NodoSuperfici, terreno);
    EXPECT_EQ(servizi.chiamate, QStringList {"AllineaSuperficiParticelle(1)"});
    // For land the page swaps columns: this one is hidden and the one checked next is shown.
    EXPECT_FALSE(f->elementi()["cxGridSUPERFICIDBTableView1SUPLORDA"].visibile());
    EXPECT_TRUE(f->elementi()["cxGridSUPERFICIDBTableView1SUPCATASTALE"].visibile());
}

TEST_F(AperturaNodo, LeavingTheSurfacesOfABuildingTrimsTheTrailingEmptyRows)
{
    ClientDataSet &s = d().ClientDataSetSUPERFICI;
    riga(s, fabbricato, {{"ORDINE", 1}, {"DESCRIZIONE", "Soggiorno"}, {"SUPCOMM", 20.0}});
    // No description, but a value of 5: this row counts as filled and ends the trimming.
    riga(s, fabbricato, {{"ORDINE", 2}, {"SUPCOMM", 5.0}});
    // Rows with nothing but an order number count as empty. Starting from the end, 5, 4 and 3 go
    // and row 2 stops the trimming, which leaves 2 rows.
    for (int o = 3; o <= 5; ++o)
        riga(s, fabbricato, {{"ORDINE", o}});
    apri(NodoSuperfici, fabbricato);
    apri(NodoValori, fabbricato);
    s.setRange({fabbricato}, {fabbricato});
    EXPECT_EQ(s.recordCount(), 2);
}

// The window's range may stand on another property when a node is left: only the left property is trimmed.
TEST_F(AperturaNodo, LeavingTheSurfacesTrimsOnlyTheLeftPropertysRows)
{
    ValoriDefaultImmobile(d().ClientDataSetIMMOBILI, lotto, 1);
    const int altro = int(d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
    // The second building was added after the tree was filled, so the tree is filled again.
    f->PopolaAlberoImmobili(0, false, 0, false);
    ClientDataSet &s = d().ClientDataSetSUPERFICI;
    riga(s, fabbricato, {{"ORDINE", 1}, {"DESCRIZIONE", "Soggiorno"}, {"SUPCOMM", 20.0}});
    riga(s, fabbricato, {{"ORDINE", 2}});
    riga(s, altro, {{"ORDINE", 3}, {"DESCRIZIONE", "Cucina"}, {"SUPCOMM", 12.0}});
    riga(s, altro, {{"ORDINE", 4}});
    riga(s, altro, {{"ORDINE", 5}});
    apri(NodoSuperfici, fabbricato);
    // Moves the range away by hand before leaving. The trimming must follow the node that is left,
    // and not the rows that happen to be in range.
    s.setRange({altro}, {altro});
    apri(NodoValori, fabbricato);

    s.setRange({fabbricato}, {fabbricato});
    EXPECT_EQ(s.recordCount(), 1);
    // The other building keeps all 3 rows although its last two are empty, while the left one went
    // from 2 to 1.
    s.setRange({altro}, {altro});
    EXPECT_EQ(s.recordCount(), 3);
}

TEST_F(AperturaNodo, LeavingTheCoefficientsTrimsTheirTrailingEmptyRows)
{
    ClientDataSet &c = d().ClientDataSetCOEFFICIENTI;
    riga(c, fabbricato, {{"ORDINE", 1}, {"DESCRIZIONE", "Esposizione"}, {"COEFFICIENTE", 1.05}});
    // An order number alone does not make a coefficient row filled either, so this one goes and
    // the row with a description stays.
    riga(c, fabbricato, {{"ORDINE", 2}});
    apri(NodoConfrontoDiretto, fabbricato);
    apri(NodoSuperfici, fabbricato);
    c.setRange({fabbricato}, {fabbricato});
    EXPECT_EQ(c.recordCount(), 1);
}

TEST_F(AperturaNodo, TheFreeValuationWorkbookIsKeptPerProperty)
{
    TempFolder sistema;
    sistema.write(QStringLiteral("SCHEMISTIMALIBERA/Esempio Confronto diretto.xlsx"), "modello");
    principale.config.cSystemPath = sistema.path();
    const QString cartella = d().cArchivioPath;
    // The land already has a workbook with its own content, which the template must not replace;
    // the building has none and gets a copy of the template.
    QFile proprio(QDir(cartella).filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(terreno)));
    ASSERT_TRUE(proprio.open(QIODevice::WriteOnly));
    proprio.write("mio");
    proprio.close();

    apri(NodoStimaLibera, fabbricato);
    const QString primo = QStringLiteral("STIMALIBERA%1.xlsx").arg(fabbricato);
    EXPECT_EQ(foglio.caricati, QStringList {primo});
    // The hint holds the id of the property whose workbook is loaded.
    EXPECT_EQ(foglio.hint(), QString::number(fabbricato));
    QFile copia(QDir(cartella).filePath(primo));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), "modello");

    apri(NodoStimaLibera, terreno);
    // Before the land's workbook is loaded, the building's is saved under the building's own name;
    // writing after the switch would put one property's figures in the other's file.
    EXPECT_EQ(foglio.salvati, QStringList {primo});
    EXPECT_EQ(foglio.caricati.last(), QStringLiteral("STIMALIBERA%1.xlsx").arg(terreno));
    ASSERT_TRUE(proprio.open(QIODevice::ReadOnly));
    EXPECT_EQ(proprio.readAll(), "mio");
    // The same property again only reloads.
    apri(NodoSuperfici, terreno);
    // Coming back to the property whose workbook is already loaded must not save it, so the count
    // of saves stays at 1.
    apri(NodoStimaLibera, terreno);
    EXPECT_EQ(foglio.salvati.size(), 1);
}

TEST_F(AperturaNodo, OMIQuotationsAreReloadedOnAPropertyChangeOnly)
{
    TempFolder sistema;
    principale.config.cSystemPath = sistema.path();
    QDir().mkpath(sistema.filePath(QStringLiteral("OMI")));
    ClientDataSet valori;
    valori.addField("IDZONA", ftWideString, 10);
    valori.addField("IDTIPOLOGIA", ftWideString, 4);
    valori.addField("IDUNICO", ftInteger);
    valori.createDataSet();
    int n = 0;
    // Two rows of zone B1 and one of C2, so a table filtered by the property's zone holds 2 rows,
    // not 3.
    for (const char *zona : {"B1", "B1", "C2"}) {
        valori.append();
        valori.fieldByName("IDZONA").setAsString(QString::fromLatin1(zona));
        valori.fieldByName("IDTIPOLOGIA").setAsString("01");
        valori.fieldByName("IDUNICO").setAsInteger(++n);
        valori.post();
    }
    // The name must match the semester set on the property below: "ZONE2023.01.CDS" leads to
    // "VALORI2023.01.CDS" in the OMI folder.
    const QString file = sistema.filePath(QStringLiteral("OMI/VALORI2023.01.CDS"));
    valori.saveToFile(file);
    ClientDataSet &im = d().ClientDataSetIMMOBILI;
    ASSERT_TRUE(im.locate("IDUNICO", {fabbricato}));
    im.edit();
    im.fieldByName("OMISEMESTRE").setAsString("ZONE2023.01.CDS");
    im.fieldByName("OMICODICEZONA").setAsString("B1");
    im.post();

    apri(NodoAtti, fabbricato);
    ASSERT_TRUE(d().ClientDataSetVALORI.isActive());
    EXPECT_EQ(d().ClientDataSetVALORI.recordCount(), 2);
    // With the file gone, a reload could not fill the table. If it is still active after another
    // node of the same property, the quotations were kept and not read again.
    QFile::remove(file);
    apri(NodoSopralluoghi, fabbricato);
    EXPECT_TRUE(d().ClientDataSetVALORI.isActive());
    // The land was given no semester or zone, so the change of property closes the table and the
    // building's quotations do not linger.
    apri(NodoAtti, terreno);
    EXPECT_FALSE(d().ClientDataSetVALORI.isActive());
}

struct CasoSemestre {
    const char *name;
    const char *semestre;
    const char *file; // empty: no file
};
VALTOR_PRINT_CASE_NAME(CasoSemestre)

class Semestre : public ::testing::TestWithParam<CasoSemestre> { };

TEST_P(Semestre, OnlyAWellFormedSemesterNamesAFile)
{
    const QString file = PercorsoValoriOMI(QStringLiteral("/sistema"), QString::fromLatin1(GetParam().semestre));
    EXPECT_EQ(QFileInfo(file).fileName(), QString::fromLatin1(GetParam().file));
    // The first character is the terminating zero when no file is expected, and then there is no
    // folder to check.
    if (*GetParam().file) {
        EXPECT_EQ(QFileInfo(file).path(), QStringLiteral("/sistema/OMI"));
    }
}

// The year and a two-digit semester are required after the ZONE prefix, while the extension may be
// absent. Text with path parts yields no name, so a stored value cannot lead outside the OMI
// folder.
INSTANTIATE_TEST_SUITE_P(Nomi, Semestre,
    ::testing::Values(CasoSemestre {"WithExtension", "ZONE2023.01.CDS", "VALORI2023.01.CDS"},
        CasoSemestre {"WithoutExtension", "ZONE2022.02", "VALORI2022.02"},
        CasoSemestre {"PathInside", "ZONE../../etc/passwd", ""}, CasoSemestre {"NoZonePrefix", "2023.01.CDS", ""},
        CasoSemestre {"OneDigitSemester", "ZONE2023.1.CDS", ""}, CasoSemestre {"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AperturaNodo, MortgageSubTabsFilterByTypeAndRebindTheNotes)
{
    ClientDataSet &t = d().ClientDataSetIPOCATASTALE;
    // One row for each TIPO from 1 to 5, so a sub-tab that filters properly shows exactly one row.
    for (int tipo = 1; tipo <= 5; ++tipo)
        riga(t, fabbricato, {{"TIPO", tipo}, {"DESCRIZIONE", QStringLiteral("tipo %1").arg(tipo)}});
    apri(NodoIpocatastale, fabbricato);
    auto *barra = qobject_cast<QTabBar *>(f->elementi()["cxPageControlIPOCATASTALE"].widget());
    ASSERT_TRUE(barra);
    // Sub-tabs 2 and 3 exclude each other: a building shows the first of them and land the second,
    // as the end of this test checks.
    EXPECT_TRUE(barra->isTabVisible(2));
    EXPECT_FALSE(barra->isTabVisible(3));
    // Sub-tab indexes start at 0 and TIPO at 1, so index 2 shows TIPO 3 and binds the notes to the
    // field ending in 3; index 4 shows TIPO 5.
    barra->setCurrentIndex(2);
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("TIPO").asInteger(), 3);
    EXPECT_EQ(
        FieldBinding::of(f->elementi()["cxDBRichEditNOTEIPOCATASTALI"].widget())->fieldName(), "NOTEIPOCATASTALI3");
    EXPECT_TRUE(f->elementi()["dxLayoutControlIPOCATASTALEGroupATTESTAZIONE"].visibile());
    EXPECT_FALSE(f->elementi()["dxLayoutControlIPOCATASTALEItemIPOTECAATTIVA"].visibile());
    barra->setCurrentIndex(4);
    EXPECT_EQ(t.fieldByName("TIPO").asInteger(), 5);
    EXPECT_TRUE(f->elementi()["dxLayoutControlIPOCATASTALEItemIPOTECAATTIVA"].visibile());
    apri(NodoIpocatastale, terreno);
    EXPECT_FALSE(barra->isTabVisible(2));
    EXPECT_TRUE(barra->isTabVisible(3));
}

TEST_F(AperturaNodo, ExpenseSubTabsSwitchRowsAndColumns)
{
    apri(NodoSpese, fabbricato);
    auto *barra = qobject_cast<QTabBar *>(f->elementi()["cxPageControlSPESE"].widget());
    ASSERT_TRUE(barra);
    EXPECT_EQ(d().ClientDataSetSPESE.recordCount(), 4);
    barra->setCurrentIndex(1);
    // 4 rows on the first sub-tab and 7 here make up the 11 defaults of a property.
    EXPECT_EQ(d().ClientDataSetSPESE.recordCount(), 7);
    RegistroElementi &el = f->elementi();
    // Both sub-tabs use the same grid view, so switching also has to change which columns are
    // visible and what they are called.
    EXPECT_FALSE(el["cxGridSPESEDBTableView1IMPORTOSPESA"].visibile());
    EXPECT_TRUE(el["cxGridSPESEDBTableView1VALOREINFORMAZIONE"].visibile());
    EXPECT_EQ(el["cxGridSPESEDBTableView1DESCRIZIONE"].caption(), "Informazione");
}

struct CasoDettaglio {
    const char *name;
    bool lVisibile;
    int righe; // 0: empty table
    QVariant vediVoce; // invalid: table without VEDIVOCE
    bool lAbilitato;
};
VALTOR_PRINT_CASE_NAME(CasoDettaglio)

class RegolaDettaglio : public ::testing::TestWithParam<CasoDettaglio> { };

TEST_P(RegolaDettaglio, MirrorRowsAreReadOnly)
{
    const CasoDettaglio &c = GetParam();
    ClientDataSet t;
    t.addField("IDUNICO", ftInteger);
    // An invalid value leaves the field out of the table altogether. A null integer is still a
    // valid QVariant, so that case has the field, with no value in it.
    if (c.vediVoce.isValid())
        t.addField("VEDIVOCE", ftInteger);
    t.createDataSet();
    for (int i = 0; i < c.righe; ++i) {
        t.append();
        t.fieldByName("IDUNICO").setAsInteger(i + 1);
        if (c.vediVoce.isValid())
            t.fieldByName("VEDIVOCE").setValue(c.vediVoce);
        t.post();
    }
    ElementoLayout gruppo(QStringLiteral("dxLayoutControlATTIGroupDETTAGLIO"));
    gruppo.setVisibile(c.lVisibile);
    gruppo.setAbilitato(!c.lAbilitato); // the rule must change it, or leave it when hidden
    AbilitaGruppoDettaglio(gruppo, t);
    // A hidden group must keep the opposite state it was given above, which proves that the rule
    // did not touch it.
    EXPECT_EQ(gruppo.abilitato(), c.lVisibile ? c.lAbilitato : !c.lAbilitato);
}

// A link of 0, a null link or no link field at all leaves the details editable. A link such as 7
// marks a mirror row and disables them, and so does a table without rows, where there is nothing
// to edit.
INSTANTIATE_TEST_SUITE_P(Righe, RegolaDettaglio,
    ::testing::Values(CasoDettaglio {"OrdinaryRow", true, 1, 0, true}, CasoDettaglio {"MirrorRow", true, 1, 7, false},
        CasoDettaglio {"NullLink", true, 1, QVariant(QMetaType(QMetaType::Int)), true},
        CasoDettaglio {"EmptySection", true, 0, 0, false}, CasoDettaglio {"NoLinkField", true, 1, QVariant(), true},
        CasoDettaglio {"HiddenGroupUntouched", false, 1, 7, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AperturaNodo, AfterScrollActsOnlyOnTheShownPage)
{
    ClientDataSet &t = d().ClientDataSetATTI;
    riga(t, fabbricato, {{"TIPOLOGIA", "Dichiarazione di successione"}});
    // Differs from the first row in both respects checked below: its type shows the deed group,
    // and its link disables the details.
    riga(t, fabbricato, {{"TIPOLOGIA", "Atto di compravendita"}, {"VEDIVOCE", 99}});
    apri(NodoAtti, fabbricato);
    RegistroElementi &el = f->elementi();
    t.first();
    EXPECT_FALSE(el["dxLayoutControlATTIGroupROGITO"].visibile());
    EXPECT_TRUE(el["dxLayoutControlATTIGroupDETTAGLIO"].abilitato());
    t.next();
    EXPECT_TRUE(el["dxLayoutControlATTIGroupROGITO"].visibile());
    EXPECT_FALSE(el["dxLayoutControlATTIGroupDETTAGLIO"].abilitato());
    // With another page shown, going back to the first row must change nothing. The deed group
    // stays visible as the second row left it, where on its own page that row would hide it.
    f->mostraPagina(QStringLiteral("cxTabSheetDATI"));
    t.first();
    EXPECT_TRUE(el["dxLayoutControlATTIGroupROGITO"].visibile());
}

TEST_F(AperturaNodo, ThePrintSettingsItemUpdatesTheTitleAndTheSummaryRecomputes)
{
    ApriVoceNavigazione(*f, QStringLiteral("dxNavBarItemSTAMPA"));
    EXPECT_EQ(f->paginaAttiva(), "cxTabSheetIMPOSTAZIONISTAMPA");
    EXPECT_EQ(d().ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("TITOLOSTAMPA").asString(), "PERIZIA DI STIMA ANALITICA");
    // Armed after the print settings item has been opened, so that just the summary fails.
    servizi.lancia = QStringLiteral("PopolaRiepilogoValori");
    EXPECT_THROW(ApriVoceNavigazione(*f, QStringLiteral("dxNavBarItemRIEPILOGO")), ValtorError);
    // The record has not been cleared since the fixture, so this also shows that the print
    // settings item made no recorded call. The failing call is the second entry, and the page had
    // already changed by then.
    EXPECT_EQ(servizi.chiamate, (QStringList {"RicalcolaImmobili(0,0)", "PopolaRiepilogoValori"}));
    EXPECT_EQ(f->paginaAttiva(), "cxTabSheetRIEPILOGO");
    EXPECT_FALSE(d().lCongelato());
}

struct CasoRegistro {
    const char *name;
    const char *file;
    bool lVisibile;
};
VALTOR_PRINT_CASE_NAME(CasoRegistro)

class VisibileInRegistro : public ::testing::TestWithParam<CasoRegistro> { };

TEST_P(VisibileInRegistro, TablesAndSectionAttachmentsAreNotListed)
{
    EXPECT_EQ(FileVisibileInRegistro(QString::fromUtf8(GetParam().file)), GetParam().lVisibile);
}

// Table names are hidden in upper or lower case, while the attachment prefixes count just in
// capitals: "$att$3.pdf" is listed. Files of comparables are listed although they have a prefix
// too.
INSTANTIATE_TEST_SUITE_P(File, VisibileInRegistro,
    ::testing::Values(CasoRegistro {"Pdf", "Perizia.pdf", true},
        CasoRegistro {"ComparableAttachment", "$MCA$12.pdf", true}, CasoRegistro {"Table", "DATI.XML", false},
        CasoRegistro {"LowerCaseTable", "dati.xml", false},
        CasoRegistro {"LevelTable", "VALORICARATTERISTICHE.CDS", false},
        CasoRegistro {"DeedAttachment", "$ATT$3$rogito.pdf", false},
        CasoRegistro {"PrefixCaseMatters", "$att$3.pdf", true}, CasoRegistro {"Photograph", "$DOC$1.jpg", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AperturaNodo, TheRegisterListsTheWorkingFolderAndRenamesSafely)
{
    const QDir cartella(d().cArchivioPath);
    // These join the table files already in the folder. Of the four, the one with the $ATT$ prefix
    // must be missing from the list.
    for (const char *nome : {"Perizia.pdf", "$ATT$1.pdf", "$MCA$1.pdf", "altro.txt"}) {
        QFile file(cartella.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ApriVoceNavigazione(*f, QStringLiteral("dxNavBarItemREGISTRO"));
    EXPECT_EQ(f->paginaAttiva(), "cxTabSheetALLEGATI");
    RegistroDocumenti *registro = f->registroDocumenti();
    ASSERT_TRUE(registro);
    EXPECT_TRUE(registro->isEnabled());
    QStringList elencati = registro->nomiElencati();
    // Sorted, so the check does not depend on the order in which the register lists the files.
    elencati.sort();
    EXPECT_EQ(elencati, (QStringList {"$MCA$1.pdf", "Perizia.pdf", "altro.txt"}));
    // Each new name breaks one rule: it leaves the folder, enters a subfolder, is a directory
    // reference, holds a control character, is taken by another file or belongs to a table.
    for (const char *nuovo : {"../fuori.pdf", "sotto/x.pdf", "..", "a\tb.pdf", "altro.txt", "DATI.XML"})
        EXPECT_THROW(RinominaFileRegistro(cartella.path(), "Perizia.pdf", QString::fromLatin1(nuovo)), ValtorError)
            << nuovo;
    // Tables are also protected as the source: they can be neither renamed nor deleted through the
    // register.
    EXPECT_THROW(RinominaFileRegistro(cartella.path(), "DATI.XML", "dati.pdf"), ValtorError);
    EXPECT_THROW(EliminaFileRegistro(cartella.path(), "IMMOBILI.XML"), ValtorError);
    EXPECT_THROW(EliminaFileRegistro(cartella.path(), "../x"), ValtorError);
    // The file must still have its old name after all the refused attempts, or the valid rename on
    // the next line would have nothing to work on.
    EXPECT_TRUE(QFileInfo::exists(cartella.filePath("Perizia.pdf")));
    RinominaFileRegistro(cartella.path(), "Perizia.pdf", "Relazione.pdf");
    EXPECT_TRUE(QFileInfo::exists(cartella.filePath("Relazione.pdf")));
    EliminaFileRegistro(cartella.path(), "altro.txt");
    EXPECT_FALSE(QFileInfo::exists(cartella.filePath("altro.txt")));
    EXPECT_TRUE(QFileInfo::exists(cartella.filePath("DATI.XML")));
}

} // namespace
