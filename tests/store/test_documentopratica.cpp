/*
 * Exercises an open document: how its tables load, which handlers are bound to their fields, what
 * a save writes, and how freezing keeps the current rows. DocumentoDiProva prepares the table
 * files in a temporary folder and makes documents over them. A recording window can be handed to a
 * document before ApriTutto, which loads the tables and binds the handlers. The tests then compare
 * two sides, the data sets and files on one and the calls noted by the window on the other.
 * Because the load itself runs handlers, tests clear those notes before the step they want to
 * watch.
 */
#include "common/testicampo.h"
#include "documentodiprova.h"
#include "platform/dataset/packet.h"
#include "store/documentopratica.h"
#include "store/gestoripratica.h"
#include "store/legamipratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Brings both spellings in the rules to one form: "TPraticaForm.FieldNATURAChange" becomes
// "FieldNATURAChange", while "FieldSTATOChange" has no prefix and stays as it is.
QString senzaClasse(const char *gestore)
{
    QString nome = QString::fromLatin1(gestore);
    nome.remove(QStringLiteral("TPraticaForm."));
    return nome;
}

// The field rules a document window hands over, as the real window names them.
struct RegolaProva {
    DocTable tabella;
    // One field name, or several split by semicolons that share the handler.
    const char *campi;
    const char *gestore;
};
// A rule is identified by table and field together: TIPOLOGIA occurs in both ATTI and
// CERTIFICAZIONI, with a different handler in each.
constexpr RegolaProva regoleProva[] = {
    {DocTable::DATI, "TIPOSTIMA", "TPraticaForm.FieldTIPOSTIMAChange"},
    {DocTable::DATI, "GIURATA", "TPraticaForm.FieldGIURATAChange"},
    {DocTable::IMPOSTAZIONISTAMPA, "STAMPAIDALLEGATO", "TPraticaForm.FieldSTAMPAIDALLEGATOChange"},
    {DocTable::IMMOBILI, "QUOTEUNIVOCHE", "TPraticaForm.FieldQUOTEUNIVOCHEChange"},
    {DocTable::IMMOBILI, "COMUNE;PROVINCIA;INDIRIZZO;NCIVICO;FRAZIONE;PIANO;INTERNO", "TPraticaForm.FieldCOMUNEChange"},
    {DocTable::IMMOBILI, "USASUPREALI", "TPraticaForm.FieldUSASUPREALIChange"},
    {DocTable::IMMOBILI, "ATTESTAZIONEURBANISTICA;ATTESTAZIONECATASTALE",
        "TPraticaForm.FieldATTESTAZIONEURBANISTICAChange"},
    {DocTable::DATICATASTALI, "CATASTO;CATEGORIADIVERSAPEROMI", "TPraticaForm.FieldCATASTOChange"},
    {DocTable::SOGGETTI, "NATURA", "TPraticaForm.FieldNATURAChange"},
    {DocTable::ATTI, "TIPOLOGIA", "TPraticaForm.FieldTIPOLOGIAChange"},
    {DocTable::CERTIFICAZIONI, "TIPOLOGIA", "FieldTIPOLOGIACERTIFICAZIONIChange"},
    {DocTable::STATOPOSSESSO, "STATO;QUALITA", "FieldSTATOChange"},
    {DocTable::FORMALITA, "TIPO;FORMALITAPRESSO", "FieldTIPOFORMALITAChange"},
};

// The window's handlers, recording what ran.
class FinestraRegistrata : public GestoriFinestra {
public:
    // Builds the list anew from regoleProva at each call. Every handler appends a text such as
    // "FieldNATURAChange:NATURA", which tells apart the fields that share a handler. The handlers
    // hold a pointer to this window, so it must exist for as long as they can be called.
    std::vector<LegameCampo> legamiCampi() override
    {
        std::vector<LegameCampo> legami;
        for (const RegolaProva &r : regoleProva)
            legami.push_back({r.tabella, r.campi, r.gestore,
                [this, nome = senzaClasse(r.gestore)](Field &c) { chiamate << nome + ":" + c.name(); }});
        return legami;
    }
    void ClientDataSetAfterScroll(ClientDataSet &d) override { ++scroll[&d]; }
    void ImpostaGruppoDettaglio(DocTable t, bool lVisibile) override { gruppi[t] = lVisibile; }
    bool AlberoConNodoFocalizzato() const override { return lNodoFocalizzato; }
    QString HintStimaLibera() const override { return cHint; }
    void SalvaStimaLibera(const QString &cFile) override { stimeSalvate << cFile; }

    QStringList chiamate;
    // Counts by the data set's address; a table that never scrolled has no entry, and value() then
    // gives 0.
    QMap<ClientDataSet *, int> scroll;
    // Keeps just the last state set for each table, so a test sees how a group ended up and not
    // how many times it was changed.
    QMap<DocTable, bool> gruppi;
    bool lNodoFocalizzato = false;
    // The hint ends up in the workbook's file name: "2" leads to STIMALIBERA2.xlsx, and an empty
    // hint means that no workbook is loaded.
    QString cHint;
    QStringList stimeSalvate;
};

// Every row of a table in stored-id order, as text.
QStringList righe(ClientDataSet &d)
{
    // Walks the data set itself and not a cursor of its own, so position and filter must be put
    // back, and a bound window can receive scrolls on the way.
    QStringList result;
    const Bookmark b = d.bookmark();
    const bool filtrato = d.filtered();
    // Without this, rows hidden by a filter would be missed, such as the report node with TIPONODO
    // -1. A range is left on, so a table limited to one property gives only that property's rows.
    d.setFiltered(false);
    for (d.first(); !d.eof(); d.next()) {
        QStringList valori;
        for (int i = 0; i < d.fieldCount(); ++i)
            valori << d.field(i).name() + "=" + d.field(i).asString();
        result << valori.join('|');
    }
    // The filter returns before the bookmark, so that the row is looked up in the same view in
    // which it was marked.
    d.setFiltered(filtrato);
    d.gotoBookmark(b);
    // Sorted as text, so the result does not depend on the index in use and two tables with the
    // same rows compare equal.
    result.sort();
    return result;
}

// Maps each file name to its full content, so files added, removed or altered all show up in one
// comparison. A file written again with the same bytes counts as unchanged.
QMap<QString, QByteArray> contenuti(const QString &cartella)
{
    QMap<QString, QByteArray> result;
    for (const QString &nome : QDir(cartella).entryList(QDir::Files, QDir::Name)) {
        QFile f(QDir(cartella).filePath(nome));
        f.open(QIODevice::ReadOnly);
        result.insert(nome, f.readAll());
    }
    return result;
}

// The text of the error that stops the load; empty when it does not fail.
QString erroreDelCaricamento(DocumentoPratica &documento)
{
    // Only ValtorError is taken as a load error; an exception of another type leaves the function
    // and fails the test.
    try {
        documento.ApriTutto();
    } catch (const ValtorError &e) {
        return e.message();
    }
    // Records the failure here and returns an empty text, so the caller's check on the file name
    // fails too.
    ADD_FAILURE() << "the load did not fail";
    return {};
}

class DocumentoPraticaTest : public ::testing::Test {
protected:
    // Fills the table files but opens nothing, so a test can still change or damage a file before
    // it makes a document.
    DocumentoPraticaTest()
        : prova(t.path())
    {
        prova.riempi();
    }

    // Makes a new document over the same folder at each call. Without the window no handler calls
    // are recorded, which suits tests that look only at data.
    std::unique_ptr<DocumentoPratica> apri(bool lConGestori = true)
    {
        auto documento = prova.crea();
        if (lConGestori) {
            // Must come before ApriTutto, because the load binds the handlers and already runs
            // some of them.
            documento->setGestoriFinestra(&finestra);
        }
        documento->ApriTutto();
        return documento;
    }

    // The order of these members matters: prova is built from the path of t.
    TempFolder t;
    DocumentoDiProva prova;
    FinestraRegistrata finestra;
};

} // namespace

TEST_F(DocumentoPraticaTest, LoadsEveryWindowTableWithItsIndexes)
{
    auto documento = apri();
    for (const TableLayout *layout : windowLayouts()) {
        SCOPED_TRACE(layout->name);
        ClientDataSet &d = documento->tabella(layout->table);
        ASSERT_TRUE(d.isActive());
        QStringList attesi;
        for (const IndexLayout &i : layout->indexes)
            attesi << i.name;
        // Compares the order as well as the names of the indexes.
        EXPECT_EQ(d.indexNames(), attesi);
        // A table whose layout has a primary index opens on it; the others open with no index
        // selected.
        EXPECT_EQ(d.indexName(), layout->primaryIndex() ? QString("PrimaryIndex") : QString());
        // Holds because the fixture has put rows in every window table; a new document would fail
        // here.
        EXPECT_FALSE(d.isEmpty());
    }
    // The primary index orders the rows: the first property's sections come first.
    EXPECT_EQ(documento->ClientDataSetATTI.fieldByName("IDIMMOBILE").asInteger(), 1);
    documento->ClientDataSetSOGGETTI.first();
    EXPECT_EQ(documento->ClientDataSetSOGGETTI.fieldByName("COGNOME-RAGSOC").asString(), "Bianchi");
    // Side tables stay closed.
    EXPECT_FALSE(documento->ClientDataSetCOSTAPPROACH.isActive());
    // The first steps run during the load must not mark the document as modified.
    EXPECT_FALSE(documento->lPraticaModificata);
}

TEST_F(DocumentoPraticaTest, TheLoadRunsOnlyTheFirstStepsOfItsTables)
{
    auto documento = apri();
    // The list fixes the order too. GIURATA comes twice: once among the steps run when tables
    // open, and once in a closing step that every load repeats. The test of a second load shows
    // that last one alone.
    EXPECT_EQ(finestra.chiamate,
        QStringList({"FieldGIURATAChange:GIURATA", "FieldSTAMPAIDALLEGATOChange:STAMPAIDALLEGATO",
            "FieldQUOTEUNIVOCHEChange:QUOTEUNIVOCHE", "FieldATTESTAZIONEURBANISTICAChange:ATTESTAZIONEURBANISTICA",
            "FieldATTESTAZIONEURBANISTICAChange:ATTESTAZIONECATASTALE", "FieldGIURATAChange:GIURATA"}));
    // Detail groups follow the whole tables; the surfaces show the first property only.
    EXPECT_EQ(finestra.gruppi.size(), 15);
    for (auto it = finestra.gruppi.cbegin(); it != finestra.gruppi.cend(); ++it)
        EXPECT_TRUE(it.value()) << layoutOf(it.key()).name;
    // SUPERFICI is limited to one property, so it counts the rows of a single property, while ATTI
    // has no range and shows them all.
    EXPECT_TRUE(documento->ClientDataSetSUPERFICI.hasRange());
    EXPECT_EQ(documento->ClientDataSetSUPERFICI.recordCount(), DocumentoDiProva::nRighePerImmobile);
    EXPECT_FALSE(documento->ClientDataSetATTI.hasRange());
}

TEST_F(DocumentoPraticaTest, EveryFieldBindingRunsItsHandler)
{
    auto documento = apri();
    // This call only supplies the names to walk through; the handlers under test are the ones
    // bound during the load.
    for (const LegameCampo &legame : finestra.legamiCampi()) {
        ClientDataSet &d = documento->tabella(legame.tabella);
        for (const QString &cCampo : QString::fromLatin1(legame.campi).split(';')) {
            SCOPED_TRACE((legame.gestore + (" " + cCampo)).toStdString());
            finestra.chiamate.clear();
            d.edit();
            Field &campo = d.fieldByName(cCampo);
            // The new value must suit the field's type. A boolean is turned over so that it really
            // changes; the others get "1", which both a number and a text can take.
            if (campo.dataType() == ftBoolean)
                campo.setAsBoolean(!campo.asBoolean());
            else
                campo.setAsString("1");
            // Cancelled before the check, so nothing is posted, and the expected single entry also
            // shows that the cancel adds no call.
            d.cancel();
            EXPECT_EQ(finestra.chiamate, QStringList({senzaClasse(legame.gestore) + ":" + cCampo}));
        }
    }
}

// A save writes again only the tables whose rows changed since their last write, or whose file was replaced.
TEST_F(DocumentoPraticaTest, ASaveWritesOnlyTheTablesThatChangedSinceTheirLastWrite)
{
    auto documento = apri();
    // This save may write any table; the numbers are taken after it, when the files are known to
    // match the rows.
    documento->SalvaTutto();
    const QDir cartella(documento->cArchivioPath);
    // Tells a rewritten file from an untouched one. A save puts a new file in place of the old
    // one, which then has another inode number, whereas a skipped file keeps its own. Contents
    // alone would not show a needless rewrite.
    const auto inode = [&](const char *cFile) {
        struct stat st { };
        EXPECT_EQ(::stat(QFile::encodeName(cartella.filePath(cFile)).constData(), &st), 0) << cFile;
        return st.st_ino;
    };
    const auto immobili = inode("IMMOBILI.XML");
    const auto soggetti = inode("SOGGETTI.XML");
    // Nothing has changed since the first save, so the file must stay the very same one.
    documento->SalvaTutto();
    EXPECT_EQ(inode("IMMOBILI.XML"), immobili);

    ClientDataSet &t = documento->ClientDataSetIMMOBILI;
    t.edit();
    t.fieldByName("COMUNE").setAsString("Bertinoro");
    t.post();
    documento->SalvaTutto();
    EXPECT_NE(inode("IMMOBILI.XML"), immobili);
    EXPECT_EQ(inode("SOGGETTI.XML"), soggetti);
    ClientDataSet letta;
    letta.loadFromFile(cartella.filePath("IMMOBILI.XML"));
    EXPECT_TRUE(letta.locate("COMUNE", {"Bertinoro"}));

    // Another writer replaced a file meanwhile: the table is written over it.
    {
        // Overwritten from outside with a packet that has no rows. The rows of SOGGETTI are
        // unchanged in memory, so only a check on the file itself can make the next save write the
        // table.
        QFile altro(cartella.filePath("SOGGETTI.XML"));
        ASSERT_TRUE(altro.open(QIODevice::WriteOnly | QIODevice::Truncate));
        altro.write("<DATAPACKET/>");
    }
    documento->SalvaTutto();
    ClientDataSet riletti;
    riletti.loadFromFile(cartella.filePath("SOGGETTI.XML"));
    EXPECT_EQ(riletti.recordCount(), documento->ClientDataSetSOGGETTI.recordCount());
    // Without this check two empty tables would also pass the comparison above.
    EXPECT_GT(riletti.recordCount(), 0);
}

TEST_F(DocumentoPraticaTest, PostsMarkTheDocumentModifiedExceptInLotsAndJudgements)
{
    struct Caso {
        DocTable tabella;
        bool modifica;
    };
    // The third table, ONERIREGOLARIZZAZIONE, is an exception as well as lots and judgements.
    for (const Caso &c : {Caso {DocTable::LOTTI, false}, Caso {DocTable::GIUDIZICONFORMITA, false},
             Caso {DocTable::ONERIREGOLARIZZAZIONE, false}, Caso {DocTable::DATI, true}, Caso {DocTable::MCA, true},
             Caso {DocTable::PERIZIA, true}, Caso {DocTable::VALORICARATTERISTICHE, true}}) {
        SCOPED_TRACE(layoutOf(c.tabella).name);
        // Opened again for each case, since the flag set by one table would hide the result of the
        // next.
        auto documento = apri();
        ClientDataSet &d = documento->tabella(c.tabella);
        // No value is changed between edit and post: it is the post that marks the document, not a
        // difference in the row.
        d.edit();
        d.post();
        EXPECT_EQ(documento->lPraticaModificata, c.modifica);
    }
}

TEST_F(DocumentoPraticaTest, DeletingTheLastRowOfASectionHidesItsDetailGroup)
{
    auto documento = apri();
    ClientDataSet &atti = documento->ClientDataSetATTI;
    // Limits ATTI to property 1, which has two rows. After the first removal one is left and the
    // group stays visible; after the second none is left in the range and the group goes, although
    // the other properties still have rows.
    atti.setRange({1}, {1});
    atti.remove();
    EXPECT_TRUE(documento->lPraticaModificata);
    EXPECT_TRUE(finestra.gruppi[DocTable::ATTI]);
    atti.remove();
    EXPECT_FALSE(finestra.gruppi[DocTable::ATTI]);
}

TEST_F(DocumentoPraticaTest, ScrollsReachTheWindowOnlyWhereBound)
{
    auto documento = apri();
    // The load scrolls the tables too, so the count starts here.
    finestra.scroll.clear();
    documento->ClientDataSetIMMOBILI.next();
    documento->ClientDataSetMCA.next();
    EXPECT_EQ(finestra.scroll.value(&documento->ClientDataSetIMMOBILI), 1);
    // MCA moved as well, but its scrolls are not bound to the window.
    EXPECT_EQ(finestra.scroll.value(&documento->ClientDataSetMCA), 0);
}

TEST_F(DocumentoPraticaTest, ASecondLoadChangesNothingButTheReportFilter)
{
    auto documento = apri();
    // Position and filter are changed on purpose before the second load: IMMOBILI must stay on its
    // last row, while the report tree must get its filter back.
    documento->ClientDataSetIMMOBILI.last();
    documento->ClientDataSetPERIZIA.setFiltered(false);
    documento->ClientDataSetPERIZIA.last();
    QMap<QString, QVariantList> prima;
    for (ClientDataSet *d : documento->tabelleFinestra()) {
        // The report tree is left out because its filter is the one thing that the second load is
        // meant to change.
        if (d != &documento->ClientDataSetPERIZIA)
            prima.insert(layoutOf(*documento->tableOf(*d)).name,
                {d->recNo(), d->indexName(), d->hasRange(), d->filter(), righe(*d)});
    }
    const auto file = contenuti(prova.cartella);
    finestra.chiamate.clear();

    documento->ApriTutto();

    for (ClientDataSet *d : documento->tabelleFinestra()) {
        if (d != &documento->ClientDataSetPERIZIA) {
            const QString nome = layoutOf(*documento->tableOf(*d)).name;
            EXPECT_EQ(
                prima.value(nome), QVariantList({d->recNo(), d->indexName(), d->hasRange(), d->filter(), righe(*d)}))
                << nome.toStdString();
        }
    }
    EXPECT_TRUE(documento->ClientDataSetPERIZIA.filtered());
    EXPECT_EQ(documento->ClientDataSetPERIZIA.filter(), "TIPONODO>-1");
    // The steps tied to opening a table do not run again for tables that are already open; just
    // the closing GIURATA step does.
    EXPECT_EQ(finestra.chiamate, QStringList({"FieldGIURATAChange:GIURATA"}));
    EXPECT_EQ(contenuti(prova.cartella), file);
    // Bindings were not doubled.
    documento->ClientDataSetDATI.edit();
    documento->ClientDataSetDATI.fieldByName("TIPOSTIMA").setAsInteger(1);
    EXPECT_EQ(finestra.chiamate.count("FieldTIPOSTIMAChange:TIPOSTIMA"), 1);
}

TEST_F(DocumentoPraticaTest, TheHiddenReportNodeStaysInTheTableAndIsSaved)
{
    auto documento = apri(false);
    ClientDataSet &perizia = documento->ClientDataSetPERIZIA;
    // The file has five nodes. The filter "TIPONODO>-1" hides the one with -1, so four are counted
    // and locate cannot find it.
    EXPECT_EQ(perizia.recordCount(), 4);
    EXPECT_FALSE(perizia.locate("TIPONODO", {-1}));
    documento->SalvaTutto();
    // Loaded with no filter, so all five rows are seen. A save that wrote only the visible rows
    // would lose the hidden node for good.
    ClientDataSet salvata;
    salvata.loadFromFile(documento->percorsoFile(DocTable::PERIZIA));
    EXPECT_EQ(salvata.recordCount(), 5);
    EXPECT_TRUE(salvata.locate("TIPONODO", {-1}));
}

TEST_F(DocumentoPraticaTest, ANewDocumentLoadsAfterTheUpgrades)
{
    TempFolder altro;
    // riempi is not called here, so the tables hold only the rows that a new document starts with.
    DocumentoDiProva nuovo(altro.path());
    auto documento = nuovo.crea();
    documento->ApriTutto();
    EXPECT_EQ(documento->ClientDataSetDATI.recordCount(), 1);
    EXPECT_EQ(documento->ClientDataSetIMPOSTAZIONISTAMPA.recordCount(), 1);
    EXPECT_NE(documento->ClientDataSetIMPOSTAZIONISTAMPA.findField("STAMPAVALOREVAM"), nullptr);
    EXPECT_TRUE(documento->ClientDataSetIMMOBILI.isEmpty());
    // With no property there is no id to limit the surfaces by, and no range is set.
    EXPECT_FALSE(documento->ClientDataSetSUPERFICI.hasRange());
}

TEST_F(DocumentoPraticaTest, SavingWritesOnlyTheChangedRowAndKeepsEveryFileForm)
{
    auto documento = apri();
    QMap<DocTable, QStringList> prima;
    // Taken through righe, so the rows are compared as text whatever the current index or filter.
    for (const TableLayout *layout : windowLayouts())
        prima.insert(layout->table, righe(documento->tabella(layout->table)));
    ClientDataSet &immobili = documento->ClientDataSetIMMOBILI;
    ASSERT_TRUE(immobili.locate("IDUNICO", {2}));
    immobili.edit();
    immobili.fieldByName("INDIRIZZO").setAsString("Corso Garibaldi 7");
    // Left in edit: the save posts it.
    documento->SalvaTutto();
    // The save ended the edit itself; otherwise the new address would still be pending and missing
    // from the file.
    EXPECT_EQ(immobili.state(), DataSetState::Browse);

    FinestraRegistrata altraFinestra;
    // A second document over the same folder reads what was written, so the comparison does not
    // rest on the first one's memory.
    auto riaperto = prova.crea();
    riaperto->ApriTutto();
    for (const TableLayout *layout : windowLayouts()) {
        SCOPED_TRACE(layout->name);
        const QStringList dopo = righe(riaperto->tabella(layout->table));
        if (layout->table != DocTable::IMMOBILI) {
            EXPECT_EQ(dopo, prima.value(layout->table));
            continue;
        }
        int diverse = 0;
        // Rows are paired by position in two sorted lists. This works while a field placed before
        // INDIRIZZO already tells the rows apart: the new address then cannot move its row, and
        // exactly one pair differs.
        for (int i = 0; i < dopo.size(); ++i) {
            if (dopo[i] != prima.value(layout->table).value(i)) {
                ++diverse;
                EXPECT_TRUE(dopo[i].contains("INDIRIZZO=Corso Garibaldi 7"));
            }
        }
        EXPECT_EQ(diverse, 1);
    }
    for (const TableLayout *layout : windowLayouts()) {
        SCOPED_TRACE(layout->name);
        QFile f(documento->percorsoFile(layout->table));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The start of the file is enough for both checks, the binary signature and the XML
        // declaration.
        const QByteArray inizio = f.read(64);
        // The level table is the one file that must stay binary; turning it into XML on save would
        // change its form on disk.
        if (layout->table == DocTable::VALORICARATTERISTICHE)
            EXPECT_EQ(Packet::detect(inizio), Packet::Kind::Binary);
        else
            EXPECT_TRUE(inizio.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    }
}

TEST_F(DocumentoPraticaTest, TheFreeValuationWorkbookIsSavedOnlyWhenSelectedAndLoaded)
{
    struct Caso {
        const char *name;
        int metodologia;
        const char *hint;
        bool salvata;
    };
    // METODOLOGIA is treated as a set of bits. The value 18 is 16 + 2 and has bit 16 beside
    // another, 15 is 8 + 4 + 2 + 1 and lacks it, and 16 alone has it but comes with an empty hint.
    // The workbook is saved only when both conditions hold.
    for (const Caso &c : {Caso {"selected and loaded", 16 + 2, "2", true}, Caso {"not selected", 15, "2", false},
             Caso {"no workbook", 16, "", false}}) {
        SCOPED_TRACE(c.name);
        auto documento = apri();
        // The same window serves all three cases, so the names noted by the previous one must go.
        finestra.stimeSalvate.clear();
        finestra.cHint = c.hint;
        // The row is left in edit, so the save has to take account of a value that was not yet
        // posted.
        documento->ClientDataSetDATI.edit();
        documento->ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(c.metodologia);
        documento->SalvaTutto();
        EXPECT_EQ(finestra.stimeSalvate,
            c.salvata ? QStringList({QDir(prova.cartella).filePath("STIMALIBERA2.xlsx")}) : QStringList());
    }
}

TEST_F(DocumentoPraticaTest, AMissingOrDamagedFileStopsTheLoadNamingIt)
{
    for (const bool danneggiato : {false, true}) {
        SCOPED_TRACE(danneggiato ? "damaged" : "missing");
        TempFolder altro;
        DocumentoDiProva doc(altro.path());
        const QString file = QDir(doc.cartella).filePath("VINCOLI.XML");
        // Removed in both cases; the damaged one is then written again as XML that breaks off
        // inside its metadata.
        QFile::remove(file);
        if (danneggiato) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA>");
        }
        auto documento = doc.crea();
        EXPECT_TRUE(erroreDelCaricamento(*documento).contains("VINCOLI.XML"));
        // Shows where the load stopped: DOCFOTO comes before VINCOLI and stays open,
        // PROFESSIONISTA comes after it and is not reached.
        EXPECT_TRUE(documento->ClientDataSetDOCFOTO.isActive());
        EXPECT_FALSE(documento->ClientDataSetVINCOLI.isActive());
        EXPECT_FALSE(documento->ClientDataSetPROFESSIONISTA.isActive());
        // Nothing is written for the tables the load did not reach.
        documento->SalvaTutto();
        // The missing file is still missing and the damaged one still there: a save must not put
        // an empty table in place of one that was never loaded.
        EXPECT_EQ(QFileInfo::exists(file), danneggiato);
    }
}

TEST_F(DocumentoPraticaTest, DuplicateKeysInAUniqueIndexAreAnErrorNamingTheFile)
{
    {
        // A plain data set accepts the second row because it does not carry the document's unique
        // index. The added node repeats parent 1, order 2 and id 2, so the clash appears only when
        // the document builds its indexes.
        ClientDataSet perizia;
        perizia.loadFromFile(QDir(prova.cartella).filePath("RELAZIONE STANDARD.XML"));
        perizia.append();
        perizia.fieldByName("PADRE").setAsInteger(1);
        perizia.fieldByName("ORDINE").setAsInteger(2);
        perizia.fieldByName("IDUNICO").setAsInteger(2);
        perizia.post();
        perizia.saveToFile(QDir(prova.cartella).filePath("RELAZIONE STANDARD.XML"));
    }
    auto documento = prova.crea();
    EXPECT_TRUE(erroreDelCaricamento(*documento).contains("RELAZIONE STANDARD.XML"));
    // The table that failed is closed again, while those loaded before it, such as SOGGETTI,
    // remain open.
    EXPECT_FALSE(documento->ClientDataSetPERIZIA.isActive());
    EXPECT_TRUE(documento->ClientDataSetSOGGETTI.isActive());
}

// ---------------------------------------------------------------- freezing

namespace {

class CongelamentoTest : public DocumentoPraticaTest {
protected:
    // Puts both tables on their last row, so that a restored position can be told from the first
    // row, to which the tests move.
    void SetUp() override
    {
        documento = apri(false);
        documento->ClientDataSetIMMOBILI.last();
        documento->ClientDataSetPERIZIA.last();
    }
    // Goes through all the window tables, since one left disabled would stop refreshing what is
    // shown from it.
    bool tuttiAbilitati()
    {
        for (ClientDataSet *d : documento->tabelleFinestra()) {
            if (d->controlsDisabled())
                return false;
        }
        return true;
    }
    std::unique_ptr<DocumentoPratica> documento;
};

} // namespace

TEST_F(CongelamentoTest, NestedFreezesRestoreOnlyAtTheOutermostUnfreeze)
{
    ClientDataSet &immobili = documento->ClientDataSetIMMOBILI;
    // Kept to check where the table returns; it is the last row, set in SetUp.
    const int riga = immobili.recNo();
    // Two freezes are now open, a full one outside and a partial one inside, so two unfreezes are
    // needed.
    documento->CongelaTutto(false);
    documento->CongelaTutto(true);
    EXPECT_TRUE(documento->lCongelato());
    EXPECT_TRUE(immobili.controlsDisabled());
    immobili.first();
    documento->ScongelaTutto(true);
    EXPECT_TRUE(documento->lCongelato());
    EXPECT_TRUE(immobili.controlsDisabled());
    // The inner unfreeze does not restore positions: the table is still on the row reached during
    // the freeze.
    EXPECT_EQ(immobili.recNo(), 1);
    documento->ScongelaTutto(false);
    EXPECT_FALSE(documento->lCongelato());
    EXPECT_EQ(immobili.recNo(), riga);
    EXPECT_TRUE(tuttiAbilitati());
    // An extra unfreeze is harmless.
    immobili.first();
    documento->ScongelaTutto(false);
    // With no freeze open the remembered row is no longer applied, so the table stays where it was
    // moved.
    EXPECT_EQ(immobili.recNo(), 1);
    EXPECT_TRUE(tuttiAbilitati());
}

TEST_F(CongelamentoTest, APartialFreezeLeavesTheReportTreeAlone)
{
    ClientDataSet &perizia = documento->ClientDataSetPERIZIA;
    {
        // The second argument asks for a partial freeze. The report tree is then neither disabled
        // nor has its row remembered, which is why the move made inside the block is still in
        // effect after it.
        CongelamentoGuard guard(*documento, true);
        EXPECT_FALSE(perizia.controlsDisabled());
        EXPECT_TRUE(documento->ClientDataSetSOGGETTI.controlsDisabled());
        perizia.first();
    }
    EXPECT_EQ(perizia.recNo(), 1);
    // A full freeze closed by a partial unfreeze still enables the report tree.
    documento->CongelaTutto(false);
    EXPECT_TRUE(perizia.controlsDisabled());
    // The argument differs from the one given to the freeze. What matters is what was disabled
    // then, or the report tree would stay disabled from here on.
    documento->ScongelaTutto(true);
    EXPECT_TRUE(tuttiAbilitati());
    EXPECT_EQ(perizia.recNo(), 1);
}

TEST_F(CongelamentoTest, AnExceptionInsideTheFreezeUnfreezes)
{
    ClientDataSet &immobili = documento->ClientDataSetIMMOBILI;
    const int riga = immobili.recNo();
    // The guard's destructor runs while the exception leaves the block, so the tables are enabled
    // and back on their rows before the caller sees the error.
    EXPECT_THROW(
        {
            CongelamentoGuard guard(*documento, false);
            immobili.first();
            throw std::runtime_error("interrotto");
        },
        std::runtime_error);
    EXPECT_FALSE(documento->lCongelato());
    EXPECT_TRUE(tuttiAbilitati());
    EXPECT_EQ(immobili.recNo(), riga);
}

TEST_F(CongelamentoTest, ARememberedRowThatIsGoneSendsItsTableToTheFirstRow)
{
    ClientDataSet &immobili = documento->ClientDataSetIMMOBILI;
    ClientDataSet &soggetti = documento->ClientDataSetSOGGETTI;
    // Remembered on row 2 and moved to row 1 inside the freeze, so its return to 2 shows that the
    // lost row of IMMOBILI does not keep other tables from being restored.
    soggetti.last();
    {
        CongelamentoGuard guard(*documento, false);
        immobili.remove(); // the remembered last row
        soggetti.first();
    }
    EXPECT_EQ(immobili.recNo(), 1);
    EXPECT_EQ(immobili.recordCount(), DocumentoDiProva::nImmobili - 1);
    EXPECT_EQ(soggetti.recNo(), 2);
    EXPECT_TRUE(tuttiAbilitati());
}

// ---------------------------------------------------------------- binding tables

// The valuation methods bind their own handlers (LegamiValutazione); the document binds only the window's.
TEST(LegamiPratica, WithoutTheWindowItsHandlersAreAbsent)
{
    TempFolder t;
    DocumentoDiProva prova(t.path());
    auto documento = prova.crea();
    // Gives a handler to every display text, so that only what the window provides can still be
    // reported as absent.
    for (int i = 0; i < numeroTestiCampo; ++i)
        documento->setGestoreTesto(TestoCampo(i), [](const Field &, bool) { return QString(); });
    // The field rules come with the window.
    EXPECT_EQ(documento->gestoriAssenti(), QStringList {"TPraticaForm.ClientDataSetAfterScroll"});
    FinestraRegistrata finestra;
    documento->setGestoriFinestra(&finestra);
    EXPECT_TRUE(documento->gestoriAssenti().isEmpty());
    documento->ApriTutto(); // the load binds what is there
    EXPECT_TRUE(documento->ClientDataSetIMMOBILI.isActive());
}

namespace {

struct CasoTestoPratica {
    const char *name;
    DocTable tabella;
    const char *campo;
    FieldType tipo;
    // No value means that the field gets no text handler and shows its content as it is.
    std::optional<TestoCampo> testo;
};
VALTOR_PRINT_CASE_NAME(CasoTestoPratica)

class TestiPratica : public ::testing::TestWithParam<CasoTestoPratica> { };

} // namespace

TEST_P(TestiPratica, FollowTheFieldTypeAndName)
{
    const CasoTestoPratica &c = GetParam();
    // The choice depends on table, name and type together, so each case passes all three.
    EXPECT_EQ(testoCampo(c.tabella, c.campo, c.tipo), c.testo);
}

// The same name and type can differ by table: a NOTE memo gets the Memo text in DATICATASTALI and
// DOCFOTO but none in DATI and SOGGETTI. The name X shows what a table does with an unlisted
// decimal field: Numero in DATI, nothing in DOCFOTO and URBANISTICA.
INSTANTIATE_TEST_SUITE_P(LegamiPratica, TestiPratica,
    ::testing::Values(CasoTestoPratica {"datiNumero", DocTable::DATI, "X", ftBCD, TestoCampo::Numero},
        CasoTestoPratica {"datiSaggio", DocTable::DATI, "SAGGIOVARIAZIONESEMESTRALE", ftBCD, TestoCampo::Percentuale},
        CasoTestoPratica {"datiMemoPlain", DocTable::DATI, "NOTE", ftWideMemo, std::nullopt},
        CasoTestoPratica {"lottiImporto", DocTable::LOTTI, "VALORESTIMATO", ftBCD, TestoCampo::Importo},
        CasoTestoPratica {"lottiPerc", DocTable::LOTTI, "PERCRIDUZIONEVALORE", ftBCD, TestoCampo::Percentuale},
        CasoTestoPratica {"immobiliZero", DocTable::IMMOBILI, "SUPCOMM", ftBCD, TestoCampo::NumeroZero},
        CasoTestoPratica {"immobiliImporto", DocTable::IMMOBILI, "CA_TOTALESAL", ftBCD, TestoCampo::Importo},
        CasoTestoPratica {
            "immobiliSaggio", DocTable::IMMOBILI, "SAGGIOCAPITALIZZAZIONE", ftBCD, TestoCampo::Percentuale},
        CasoTestoPratica {"immobiliAltro", DocTable::IMMOBILI, "SUPERFICIEAREA", ftBCD, TestoCampo::Numero},
        CasoTestoPratica {"immobiliMemo", DocTable::IMMOBILI, "DESCRIZIONE", ftWideMemo, TestoCampo::Memo},
        CasoTestoPratica {"immobiliIntero", DocTable::IMMOBILI, "TIPO", ftInteger, std::nullopt},
        CasoTestoPratica {"catastoMemo", DocTable::DATICATASTALI, "NOTE", ftWideMemo, TestoCampo::Memo},
        CasoTestoPratica {"soggettiMemoPlain", DocTable::SOGGETTI, "NOTE", ftWideMemo, std::nullopt},
        CasoTestoPratica {"fotoMemo", DocTable::DOCFOTO, "NOTE", ftWideMemo, TestoCampo::Memo},
        CasoTestoPratica {"fotoNumeroPlain", DocTable::DOCFOTO, "X", ftBCD, std::nullopt},
        CasoTestoPratica {"superficiCoeff", DocTable::SUPERFICI, "COEFFICIENTE", ftBCD, TestoCampo::PercentualeNonZero},
        CasoTestoPratica {
            "professionistaMassimale", DocTable::PROFESSIONISTA, "ASSICURAZIONEMASSIMALE", ftBCD, TestoCampo::Importo},
        CasoTestoPratica {
            "professionistaDoc", DocTable::PROFESSIONISTA, "TIPODOC", ftWideString, TestoCampo::Documento},
        CasoTestoPratica {"mcaPrezzo", DocTable::MCA, "PREZZOSERVIZI", ftBCD, TestoCampo::Importo},
        CasoTestoPratica {"mcaScarto", DocTable::MCA, "SCARTOPERCENTUALE", ftBCD, TestoCampo::Percentuale},
        CasoTestoPratica {"mcaAltro", DocTable::MCA, "VALORESERVIZI", ftBCD, TestoCampo::Numero},
        CasoTestoPratica {"urbanisticaNulla", DocTable::URBANISTICA, "X", ftBCD, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DocumentoPraticaTest, DisplayTextsAreBoundThroughTheirHooks)
{
    // Made with crea and not with apri, because the hooks must be set before the load binds them.
    auto documento = prova.crea();
    documento->setGestoreTesto(TestoCampo::Importo, [](const Field &f, bool) { return "€ " + f.asString(); });
    documento->setGestoreTesto(TestoCampo::Memo, [](const Field &f, bool) { return f.asString().remove("\r\n"); });
    documento->ApriTutto();
    EXPECT_TRUE(documento->ClientDataSetIMMOBILI.fieldByName("DESCRIZIONE").hasGetText());
    // The stored text has a line break after "Appartamento". The hook removes it and puts no space
    // in its place, so the joined words show that this hook produced the text.
    EXPECT_EQ(documento->ClientDataSetIMMOBILI.fieldByName("DESCRIZIONE").displayText(), "Appartamentoal piano primo");
    EXPECT_TRUE(documento->ClientDataSetLOTTI.fieldByName("VALORESTIMATO").hasGetText());
    // The others are the shared field texts.
    const Field &supcomm = documento->ClientDataSetIMMOBILI.fieldByName("SUPCOMM");
    EXPECT_EQ(supcomm.displayText(), TestoCampoNumeroZero(supcomm, true));
    const Field &saggio = documento->ClientDataSetDATI.fieldByName("SAGGIOVARIAZIONESEMESTRALE");
    EXPECT_EQ(saggio.displayText(), TestoCampoPercentuale(saggio, true));
    EXPECT_FALSE(documento->ClientDataSetIMMOBILI.fieldByName("TIPO").hasGetText());
}

TEST_F(DocumentoPraticaTest, ATableClosedAndReloadedIsBoundOnce)
{
    auto documento = apri();
    ClientDataSet &atti = documento->ClientDataSetATTI;
    // Closed, and loaded meanwhile from a file of another layout, as a replaced table is.
    atti.close();
    // This layout has the bound field TIPOLOGIA but lacks VEDIVOCE, so finding VEDIVOCE later
    // proves that the document's own file was loaded again and its fields replaced the foreign
    // ones.
    ClientDataSet altro;
    altro.addField("IDIMMOBILE", ftInteger);
    altro.addField("TIPOLOGIA", ftWideString, 40);
    altro.createDataSet();
    const QString file = QDir(t.path()).filePath("altro.xml");
    altro.saveToFile(file);
    atti.loadFromFile(file);
    atti.close();

    documento->ApriTutto();
    ASSERT_TRUE(atti.isActive());
    EXPECT_NE(atti.findField("VEDIVOCE"), nullptr);
    finestra.chiamate.clear();
    atti.edit();
    atti.fieldByName("TIPOLOGIA").setAsString("Altro");
    atti.cancel();
    // A single entry: closing the table and loading it again must neither lose the binding nor add
    // a second one.
    EXPECT_EQ(finestra.chiamate, QStringList({"FieldTIPOLOGIAChange:TIPOLOGIA"}));
}

TEST_F(DocumentoPraticaTest, AFileWithoutABoundFieldStaysClosedAndIsNamed)
{
    // Has STATO but not QUALITA, while one rule binds both fields. The load must refuse the table
    // and not bind just half of the rule.
    ClientDataSet stato;
    stato.addField("IDUNICO", ftAutoInc);
    stato.addField("IDIMMOBILE", ftInteger);
    stato.addField("ORDINE", ftInteger);
    stato.addField("STATO", ftInteger);
    stato.createDataSet();
    stato.saveToFile(QDir(prova.cartella).filePath("STATOPOSSESSO.XML"));
    auto documento = prova.crea();
    documento->setGestoriFinestra(&finestra);
    const QString errore = erroreDelCaricamento(*documento);
    EXPECT_TRUE(errore.contains("STATOPOSSESSO.XML")) << errore.toStdString();
    // The message names the absent field as well as the file, so the cause can be found without
    // opening the table.
    EXPECT_TRUE(errore.contains("QUALITA")) << errore.toStdString();
    EXPECT_FALSE(documento->ClientDataSetSTATOPOSSESSO.isActive());
    // Tables loaded before the failure stay open, as they do after a missing file.
    EXPECT_TRUE(documento->ClientDataSetVALORICARATTERISTICHE.isActive());
}
