/*
 * Drives the row commands of a document, from adding and inserting to moving, copying, deleting
 * and importing, and checks the tables, the attached files and the modified state they leave. The
 * fixture builds a real window on a fresh working folder, with a scripted prompter whose answers
 * are queued before the command that asks. Some tests call the store functions directly, others go
 * through the window's Trafficator with a command number, where keyboard focus and the current row
 * decide what is acted on. Many checks read through a cloned cursor, so that looking at a table
 * does not move the window's own position in it.
 */
#include "common/dataset_routines.h"
#include "document/alberopratica.h"
#include "document/comandirighe.h"
#include "document/elencoallegati.h"
#include "document/tcopydatidadocri3form.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "finestraprincipalefinta.h"
#include "importazionifinte.h"
#include "imports/importazioni.h"
#include "platform/core/clock.h"
#include "platform/core/filereplacement.h"
#include "platform/ui/modalrunner.h"
#include "store/allegatipratica.h"
#include "store/creatabelle.h"
#include "store/operazioniimmobili.h"
#include "store/operazionipratica.h"
#include "store/righepratica.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window on a new document with its first lot and building.
class RighePratica : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window goes first, while the main window it
    // was built on, the prompter and the folder still exist. Keep finestra last.
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    std::unique_ptr<TPraticaForm> finestra;

    // The order matters: the temporary path is set before the window is made, and the working
    // folder is assigned before the tables are created in it and the document is initialised from
    // them. Delete-on-close is turned off because the unique_ptr owns the window, and closing it
    // would otherwise destroy it twice.
    RighePratica()
    {
        principale.config.cTempPath = temp.path();
        finestra = std::make_unique<TPraticaForm>(principale);
        finestra->setAttribute(Qt::WA_DeleteOnClose, false);
        finestra->documento().cArchivioPath = CreaCartellaLavoro(temp.path());
        // Just a name, no such file is created. The closing question shows it as "Prova", and the
        // copy dialog has to refuse this path as the document already open.
        finestra->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
        CreaTabelleDocumento(finestra->documento().cArchivioPath, 1, principale.config);
        finestra->InizializzaDocumento();
    }

    DocumentoPratica &d() { return finestra->documento(); }
    // Reads the current row, so it is the first property only as long as the cursor has not moved.
    // Tests that add properties store the value beforehand.
    int primoImmobile() { return d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger(); }

    // Fills in the current property at the time of the call and leaves the building flag at its
    // default; a test for land or for another property overrides the field afterwards.
    ContestoNuovaRiga contesto(const char *pagina, int sottoPagina = 0, bool inserisci = false)
    {
        ContestoNuovaRiga c;
        c.cPagina = QString::fromLatin1(pagina);
        c.nIdImmobile = primoImmobile();
        c.nSottoPagina = sottoPagina;
        c.lInserisci = inserisci;
        return c;
    }

    // Makes a one-byte file in the working folder. The content is no valid document, which is
    // enough where a test looks at names alone.
    QString file(const QString &nome)
    {
        const QString percorso = QDir(d().cArchivioPath).filePath(nome);
        QFile f(percorso);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return percorso;
    }
};

struct CasoNuovaRiga {
    const char *name;
    const char *pagina;
    int sottoPagina;
    bool fabbricato;
    // Field names with the value a new row must hold; fields not listed are not compared.
    QList<std::pair<const char *, QVariant>> attesi;
};
VALTOR_PRINT_CASE_NAME(CasoNuovaRiga)

class NuovaRigaPagina : public RighePratica, public ::testing::WithParamInterface<CasoNuovaRiga> { };

TEST_P(NuovaRigaPagina, TakesThePageDefaultsAndSortsLast)
{
    const CasoNuovaRiga &caso = GetParam();
    ContestoNuovaRiga c = contesto(caso.pagina, caso.sottoPagina);
    c.lFabbricato = caso.fabbricato;
    ASSERT_TRUE(AppendiRigaPagina(d(), c));
    ClientDataSet &t = *TabellaRighePagina(d(), c.cPagina);
    for (const auto &[campo, valore] : caso.attesi)
        EXPECT_EQ(t.fieldByName(campo).value(), valore) << campo;
    // Subjects are left out of the owner check. Surfaces are left out of the order check below
    // because they are numbered 1, 2, 3 within their property; the other tables take the row's own
    // id as its order, which puts a new row after the older ones.
    if (t.findField("IDIMMOBILE") && c.cPagina != "cxTabSheetSOGGETTI") {
        EXPECT_EQ(t.fieldByName("IDIMMOBILE").asInteger(), primoImmobile());
    }
    if (t.findField("ORDINE") && c.cPagina != "cxTabSheetSUPERFICI") {
        EXPECT_EQ(t.fieldByName("ORDINE").asInteger(), t.fieldByName("IDUNICO").asInteger());
    }
}

// On the pages with subpages the kind follows the subpage number plus one: subpage 2 of the
// cadastral page gives TIPO 3, subpage 4 gives 5, and the expenses page gives 1 and 2 for subpages
// 0 and 1.
INSTANTIATE_TEST_SUITE_P(Pagine, NuovaRigaPagina,
    ::testing::Values(CasoNuovaRiga {"Subject", "cxTabSheetSOGGETTI", 0, true,
                          {{"NATURA", "PERSONA FISICA"}, {"COGNOME-RAGSOC", "Nuovo soggetto"}, {"CALCCODICE", true},
                              {"NAZIONEDIRES", "italiana"}}},
        CasoNuovaRiga {"BuildingParcel", "cxTabSheetIMMOBILI", 0, true,
            {{"CATASTO", "CF"}, {"DIRITTO", "PIENA PROPRIETA'"}, {"DIVENDO", 1}, {"DIVORE", 1},
                {"CALVALORECATASTALE", true}}},
        CasoNuovaRiga {"LandParcel", "cxTabSheetIMMOBILI", 0, false, {{"CATASTO", "CT"}}},
        CasoNuovaRiga {"FloorPlan", "cxTabSheetIPOCATASTALE", 2, true,
            {{"TIPO", 3}, {"DESCRIZIONE", "Nuova planimetria"}, {"STAMPASCHEDAIMMOBILE", true},
                {"STAMPAALLEGATI", true}}},
        CasoNuovaRiga {"MortgageInspection", "cxTabSheetIPOCATASTALE", 4, true,
            {{"TIPO", 5}, {"DESCRIZIONE", "Nuova ispezione ipotecaria"}}},
        CasoNuovaRiga {"Deed", "cxTabSheetATTI", 0, true, {{"STAMPASCHEDAIMMOBILE", true}, {"STAMPAALLEGATI", true}}},
        CasoNuovaRiga {
            "Easement", "cxTabSheetSERVITU", 0, true, {{"TIPOLOGIA", "Esistente"}, {"STAMPASCHEDAIMMOBILE", true}}},
        CasoNuovaRiga {"Possession", "cxTabSheetSTATOPOSSESSO", 0, true, {{"STATO", 0}, {"QUALITA", 0}}},
        CasoNuovaRiga {"Formality", "cxTabSheetFORMALITA", 0, true, {{"TIPO", 0}, {"FORMALITAPRESSO", 1}}},
        CasoNuovaRiga {"Expense", "cxTabSheetSPESE", 0, true, {{"TIPO", 1}, {"DESCRIZIONE", "Nuova spesa"}}},
        CasoNuovaRiga {"Information", "cxTabSheetSPESE", 1, true, {{"TIPO", 2}, {"DESCRIZIONE", "Nuova informazione"}}},
        CasoNuovaRiga {"Regularisation", "cxTabSheetGIUDIZI", 0, true, {{"DESCRIZIONE", "Nuova regolarizzazione"}}},
        CasoNuovaRiga {"Surface", "cxTabSheetSUPERFICI", 0, true, {{"COEFFICIENTE", 100.0}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RighePratica, InspectionsAndMapExtractsAreDatedToday)
{
    // The appended row is left current, so the date can be read straight from the table without
    // looking the row up.
    AppendiRigaPagina(d(), contesto("cxTabSheetSOPRALLUOGHI"));
    EXPECT_EQ(d().ClientDataSetSOPRALLUOGHI.fieldByName("DATA").asDate(), Clock::current().today());
}

TEST_F(RighePratica, LandTakesNoSurfaceRows)
{
    ContestoNuovaRiga c = contesto("cxTabSheetSUPERFICI");
    // The refusal depends on this flag alone: the same page accepts rows in the other tests, which
    // leave it at its default.
    c.lFabbricato = false;
    EXPECT_FALSE(AppendiRigaPagina(d(), c));
}

// "Inserisci" on the second of three surfaces: the new row is second and the orders run 1 to 4. The command
// and the surfaces' insert handler once kept the order in two different variables.
TEST_F(RighePratica, AnInsertedSurfaceTakesTheCurrentRowsPlace)
{
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(AppendiRigaPagina(d(), contesto("cxTabSheetSUPERFICI")));
        superfici.edit();
        superfici.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("S%1").arg(i + 1));
        superfici.post();
    }
    // Lists the rows through a clone sorted by ORDINE. Walking the table itself would move its
    // current row, and the insert below works at the current row.
    const auto righe = [&] {
        QStringList l;
        ClientDataSet c;
        c.cloneCursor(superfici);
        c.setIndexFieldNames(QStringLiteral("ORDINE"));
        for (c.first(); !c.eof(); c.next())
            l << QStringLiteral("%1:%2")
                     .arg(c.fieldByName("ORDINE").asInteger())
                     .arg(c.fieldByName("DESCRIZIONE").asString());
        return l;
    };
    ASSERT_EQ(righe(), (QStringList {"1:S1", "2:S2", "3:S3"}));
    ASSERT_TRUE(superfici.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("S2")}));
    // Inserting at S2 gives the new row order 2 and pushes S2 from 2 to 3 and S3 from 3 to 4,
    // while S1 stays. The new row is left current, which is why it can be given its description
    // right away.
    ASSERT_TRUE(AppendiRigaPagina(d(), contesto("cxTabSheetSUPERFICI", 0, true)));
    superfici.edit();
    superfici.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("NUOVA"));
    superfici.post();
    EXPECT_EQ(righe(), (QStringList {"1:S1", "2:NUOVA", "3:S2", "4:S3"}));
}

TEST_F(RighePratica, AnInsertedRowTakesTheCurrentOrderAndShiftsTheOthers)
{
    for (int i = 0; i < 3; ++i)
        AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    ClientDataSet &atti = d().ClientDataSetATTI;
    QList<int> ordini;
    for (atti.first(); !atti.eof(); atti.next())
        ordini << atti.fieldByName("ORDINE").asInteger();
    // The loop above ended past the last row, so the cursor is brought back to the second deed
    // before inserting there.
    atti.first();
    atti.next(); // the second deed
    const int ordineSecondo = ordini.at(1);

    ASSERT_TRUE(AppendiRigaPagina(d(), contesto("cxTabSheetATTI", 0, true)));
    EXPECT_EQ(atti.fieldByName("ORDINE").asInteger(), ordineSecondo);
    QList<int> dopo;
    for (atti.first(); !atti.eof(); atti.next())
        dopo << atti.fieldByName("ORDINE").asInteger();
    // With orders 1, 2, 3 the insert at the second gives 1, 2, 3, 4: the new row takes 2, and the
    // two rows from there on go up by one.
    EXPECT_EQ(dopo, (QList<int> {ordini.at(0), ordineSecondo, ordini.at(1) + 1, ordini.at(2) + 1}));

    // An inserted parcel has no kind, right or share.
    AppendiRigaPagina(d(), contesto("cxTabSheetIMMOBILI"));
    // The row appended just before gives the insert a current row to stand at. Appended parcels do
    // get defaults, such as "CF" for a building, so the nulls checked here set the two ways of
    // adding apart.
    ASSERT_TRUE(AppendiRigaPagina(d(), contesto("cxTabSheetIMMOBILI", 0, true)));
    EXPECT_TRUE(d().ClientDataSetDATICATASTALI.fieldByName("CATASTO").isNull());
    EXPECT_TRUE(d().ClientDataSetDATICATASTALI.fieldByName("DIRITTO").isNull());
}

TEST_F(RighePratica, ComparablesAreNumberedAfterTheSubject)
{
    ClientDataSet &mca = d().ClientDataSetMCA;
    const int id = primoImmobile();
    // As the window does around bulk changes of the comparables.
    finestra->valutazione().SetEventiTabelle(false);
    for (const char *descrizione : {"COMPARABLE 1", "COMPARABLE 2", "Villetta via Roma", "SUBJECT"}) {
        mca.append();
        mca.fieldByName("IDIMMOBILE").setAsInteger(id);
        mca.fieldByName("DESCRIZIONE").setAsString(descrizione);
        mca.fieldByName("SUBJECT").setAsInteger(QString(descrizione) == "SUBJECT" ? 1 : 0);
        // The subject's 99999 keeps it after the comparables in the sort, whatever their number;
        // they get 1, 2 and 3 from the rows already present.
        mca.fieldByName("ORDINE").setAsInteger(QString(descrizione) == "SUBJECT" ? 99999 : int(mca.recordCount()) + 1);
        mca.post();
    }
    // The new comparable takes order 4, after the three others and before the subject, which keeps
    // its own high number.
    AppendiComparabile(mca, id);
    EXPECT_EQ(mca.fieldByName("DESCRIZIONE").asString(), "COMPARABLE 4");
    EXPECT_EQ(mca.fieldByName("ORDINE").asInteger(), 4);
    EXPECT_TRUE(mca.fieldByName("INCLUDI").asBoolean());

    mca.first(); // "COMPARABLE 1" goes
    mca.remove();
    // With the first row gone the others become 1, 2 and 3. A name of the form "COMPARABLE n"
    // follows the new order, so 2 becomes 1 and 4 becomes 3, while a name typed by the user and
    // the subject's row stay as they were.
    RinumeraComparabili(mca);
    QStringList righe;
    for (mca.first(); !mca.eof(); mca.next())
        righe << QStringLiteral("%1 %2")
                     .arg(mca.fieldByName("ORDINE").asInteger())
                     .arg(mca.fieldByName("DESCRIZIONE").asString());
    EXPECT_EQ(righe, (QStringList {"1 COMPARABLE 1", "2 Villetta via Roma", "3 COMPARABLE 3", "99999 SUBJECT"}));
}

TEST_F(RighePratica, TheFilesOfARowNeverIncludeThoseOfLongerIds)
{
    for (const char *nome : {"$ATT$001-rogito.pdf", "$ATT$100-atto.pdf", "$ATT$1000-altro.pdf", "$ATT$1009-x.pdf",
             "$ATT$100[AS]-timbro.pdf", "$DOC$100.JPG", "$IPO$100-visura.pdf"})
        file(QString::fromLatin1(nome));
    // The id is padded to three digits in file names, so 1 looks for "001", and what follows the
    // key must not be another digit: 100 takes "$ATT$100-" and "$ATT$100[AS]" but not "$ATT$1000".
    // The names are sorted because the order of the listing is not part of the check.
    auto nomi = [&](const char *codice, qint64 id) {
        QStringList elenco;
        for (const QString &f : FileDellaRiga(d().cArchivioPath, QString::fromLatin1(codice), id))
            elenco << QFileInfo(f).fileName();
        elenco.sort();
        return elenco;
    };
    EXPECT_EQ(nomi("$ATT$", 1), QStringList {"$ATT$001-rogito.pdf"});
    EXPECT_EQ(nomi("$ATT$", 100), (QStringList {"$ATT$100-atto.pdf", "$ATT$100[AS]-timbro.pdf"}));
    EXPECT_EQ(nomi("$ATT$", 1000), QStringList {"$ATT$1000-altro.pdf"});
    EXPECT_EQ(nomi("$DOC$", 100), QStringList {"$DOC$100.JPG"});
}

TEST_F(RighePratica, DeletingAPropertyTakesItsRowsAndFilesAndNothingElse)
{
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    const int primo = primoImmobile();
    ValoriDefaultImmobile(immobili, immobili.fieldByName("IDLOTTO").asInteger(), 1);
    const int secondo = immobili.fieldByName("IDUNICO").asInteger();
    QStringList fileSecondo;
    for (int id : {primo, secondo}) {
        for (const char *pagina : {"cxTabSheetATTI", "cxTabSheetIPOCATASTALE", "cxTabSheetIMMOBILI",
                 "cxTabSheetDOCFOTO", "cxTabSheetSPESE"}) {
            ContestoNuovaRiga c = contesto(pagina);
            // contesto() takes the current property, which is the second one by now, so the owner
            // is set by hand for both passes.
            c.nIdImmobile = id;
            AppendiRigaPagina(d(), c);
        }
        const int atto = d().ClientDataSetATTI.fieldByName("IDUNICO").asInteger();
        const int foto = d().ClientDataSetDOCFOTO.fieldByName("IDUNICO").asInteger();
        // Pads the id as the attachment names require, for example 7 to "007"; without the padding
        // the cascade would not recognise the file as belonging to the row.
        const QString a = file(QStringLiteral("$ATT$%1-rogito.pdf").arg(atto, 3, 10, QLatin1Char('0')));
        const QString f = file(QStringLiteral("$DOC$%1.JPG").arg(foto, 3, 10, QLatin1Char('0')));
        if (id == secondo)
            fileSecondo << a << f;
        else
            ASSERT_EQ(FileDellaRiga(d().cArchivioPath, "$ATT$", atto).size(), 1);
    }
    const QStringList altri = QDir(d().cArchivioPath).entryList({"$*"}, QDir::Files);
    // Two properties with a deed file and a photo each make four files. Checking it first keeps a
    // failed setup from looking like a good deletion.
    ASSERT_EQ(altri.size(), 4);

    EliminaImmobileConCascata(d(), primo);

    EXPECT_FALSE(immobili.locate("IDUNICO", {primo}));
    EXPECT_TRUE(immobili.locate("IDUNICO", {secondo}));
    for (ClientDataSet *t : {&d().ClientDataSetATTI, &d().ClientDataSetIPOCATASTALE, &d().ClientDataSetDATICATASTALI,
             &d().ClientDataSetDOCFOTO, &d().ClientDataSetSPESE}) {
        // The window's tables may be limited to one property by a range or a filter. The clone
        // drops both, so that rows left behind by the deletion cannot hide from the count.
        ClientDataSet tutte;
        tutte.cloneCursor(*t);
        tutte.cancelRange();
        tutte.setFiltered(false);
        int delPrimo = 0, delSecondo = 0;
        for (tutte.first(); !tutte.eof(); tutte.next()) {
            const int owner = tutte.fieldByName("IDIMMOBILE").asInteger();
            delPrimo += owner == primo;
            delSecondo += owner == secondo;
        }
        EXPECT_EQ(delPrimo, 0);
        EXPECT_EQ(delSecondo, 1);
    }
    QStringList rimasti;
    for (const QString &n : QDir(d().cArchivioPath).entryList({"$*"}, QDir::Files))
        rimasti << QDir(d().cArchivioPath).filePath(n);
    fileSecondo.sort();
    rimasti.sort();
    EXPECT_EQ(rimasti, fileSecondo);
    // The operation must leave the document unfrozen. A freeze left on would pass unnoticed by the
    // row and file checks.
    EXPECT_FALSE(d().lCongelato());
}

// A side table written by a valuation dialog between two property operations keeps that write: each
// operation works on its own copy of the file, and the save writes none.
TEST_F(RighePratica, PropertyOperationsKeepWhatOthersWroteToASideTable)
{
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    const int lotto = immobili.fieldByName("IDLOTTO").asInteger();
    const int primo = primoImmobile();
    ValoriDefaultImmobile(immobili, lotto, 1);
    const int secondo = immobili.fieldByName("IDUNICO").asInteger();
    ValoriDefaultImmobile(immobili, lotto, 1);
    const int terzo = immobili.fieldByName("IDUNICO").asInteger();
    const QString file = d().percorsoFile(DocTable::VALORIMEDI);
    // Stands in for a valuation dialog: it loads the side table from its file, adds a row and
    // writes it back in the layout's own form, without going through the window's dataset.
    const auto scriviValore = [&](int idImmobile, const QString &descrizione) {
        ClientDataSet t;
        t.loadFromFile(file);
        t.append();
        t.fieldByName("IDIMMOBILE").setAsInteger(idImmobile);
        t.fieldByName("DESCRIZIONE").setAsString(descrizione);
        t.post();
        t.saveToFile(file, layoutOf(DocTable::VALORIMEDI).form);
    };
    const auto descrizioni = [&] {
        ClientDataSet t;
        t.loadFromFile(file);
        QStringList righe;
        for (t.first(); !t.eof(); t.next())
            righe << QStringLiteral("%1:%2")
                         .arg(t.fieldByName("IDIMMOBILE").asInteger())
                         .arg(t.fieldByName("DESCRIZIONE").asString());
        righe.sort();
        return righe;
    };
    scriviValore(primo, "del primo");

    // Each step could bring back an older copy of the table. The deletion has to take the first
    // property's row out, the copy must not drop the second's, and the save must not overwrite the
    // third's, written last. The third has no row yet when it is copied, so none is expected for
    // the copy.
    EliminaImmobileConCascata(d(), primo);
    scriviValore(secondo, "del secondo");
    ASSERT_TRUE(immobili.locate("IDUNICO", {terzo}));
    const int copia = DuplicaImmobili(d(), {terzo}, 0);
    scriviValore(terzo, "del terzo");
    d().SalvaTutto();

    EXPECT_NE(copia, 0);
    EXPECT_EQ(descrizioni(),
        (QStringList {QStringLiteral("%1:del secondo").arg(secondo), QStringLiteral("%1:del terzo").arg(terzo)}));
    // The window's own dataset for this table stays closed; an open one would hold a second
    // version of the data.
    EXPECT_FALSE(d().ClientDataSetVALORIMEDI.isActive());
}

TEST_F(RighePratica, TheDeleteCommandAsksAndTakesTheFilesOfEveryDeletedRow)
{
    finestra->mostraPagina("cxTabSheetATTI");
    for (int i = 0; i < 3; ++i)
        AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    ClientDataSet &atti = d().ClientDataSetATTI;
    QList<int> ids;
    for (atti.first(); !atti.eof(); atti.next())
        ids << atti.fieldByName("IDUNICO").asInteger();
    for (int id : ids)
        file(QStringLiteral("$ATT$%1-atto.pdf").arg(id, 3, 10, QLatin1Char('0')));
    auto *vista = qobject_cast<QAbstractItemView *>(finestra->elementi()["cxGridATTI"].widget());
    ASSERT_TRUE(vista);
    // Selects the first and third rows and leaves out the middle one, so the test can tell a
    // deletion by selection from one by range or by current row. The flags carry no Clear, so the
    // second call adds to the first.
    vista->selectionModel()->select(
        vista->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    vista->selectionModel()->select(
        vista->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Here 7 is the dialog's answer No and 6 is Yes; the 7 passed to Trafficator below is the
    // delete command. After No the three rows must still be there.
    prompter.answerMessage(7); // No
    finestra->Trafficator(7, QString(), 0, 0);
    EXPECT_EQ(atti.recordCount(), 3);
    prompter.answerMessage(6);
    finestra->Trafficator(7, QString(), 0, 0);

    EXPECT_EQ(
        prompter.messageTexts(), (QStringList {"Eliminare gli atti selezionati?", "Eliminare gli atti selezionati?"}));
    ASSERT_EQ(atti.recordCount(), 1);
    EXPECT_EQ(atti.fieldByName("IDUNICO").asInteger(), ids.at(1));
    // The middle deed's file has to survive with its row, and the files of both deleted rows have
    // to go.
    EXPECT_EQ(QDir(d().cArchivioPath).entryList({"$ATT$*"}, QDir::Files),
        QStringList {QStringLiteral("$ATT$%1-atto.pdf").arg(ids.at(1), 3, 10, QLatin1Char('0'))});
}

TEST_F(RighePratica, TheOnlyLotIsNeverDeleted)
{
    finestra->show();
    finestra->focalizzaNodo(finestra->albero().index(0, 0));
    finestra->cxTreeListIMMOBILI->setFocus();
    QCoreApplication::processEvents();
    // The command acts on whichever part of the window has the focus. Without real focus it would
    // be aimed elsewhere and the check would mean nothing, so the test is skipped.
    if (!finestra->cxTreeListIMMOBILI->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    finestra->Trafficator(7, QString(), 0, 0);
    // The refusal is the single message shown: no confirmation is asked first.
    EXPECT_EQ(prompter.messageTexts(), QStringList {"Impossibile eliminare il nodo selezionato."});
    EXPECT_EQ(d().ClientDataSetLOTTI.recordCount(), 1);
}

// "+" and "-" follow one rule with the tree focused: both act on the tree, never on the page below it.
TEST_F(RighePratica, PlusAndMinusOnTheTreeWorkOnItsNodes)
{
    finestra->show();
    QApplication::setActiveWindow(finestra.get());
    ModelloAlberoImmobili &albero = finestra->albero();
    const QModelIndex lotto = albero.index(0, 0);
    const QModelIndex immobile = albero.index(0, 0, lotto);
    finestra->focalizzaNodo(immobile);
    finestra->cxTreeListIMMOBILI->setFocus();
    QCoreApplication::processEvents();
    if (!finestra->cxTreeListIMMOBILI->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    // The parcels page lies below the tree; its row count is kept to prove that the command did
    // not add a row there.
    const int catastaliPrima = d().ClientDataSetDATICATASTALI.recordCount();

    finestra->Trafficator(5, QString(), 0, 0);
    EXPECT_EQ(d().ClientDataSetIMMOBILI.recordCount(), 2);
    // Indexes are asked for again after each command. A QModelIndex is not meant to be kept once
    // the model has changed, so the ones taken above are not reused.
    EXPECT_EQ(albero.rowCount(albero.index(0, 0)), 2);
    finestra->focalizzaNodo(albero.index(0, 0));
    finestra->cxTreeListIMMOBILI->setFocus();
    // The same command works from either node: on a property it brings the lot from one to two, on
    // the lot itself from two to three. The deletion further down then takes it back to two.
    finestra->Trafficator(5, QString(), 0, 0);
    EXPECT_EQ(albero.rowCount(albero.index(0, 0)), 3) << "a property appended to the focused lot";
    EXPECT_EQ(d().ClientDataSetDATICATASTALI.recordCount(), catastaliPrima);

    finestra->focalizzaNodo(albero.index(0, 0, albero.index(0, 0)));
    finestra->cxTreeListIMMOBILI->setFocus();
    prompter.answerMessage(ModalResult::Yes);
    finestra->Trafficator(7, QString(), 0, 0);
    EXPECT_EQ(prompter.messageTexts().last(), "Eliminare l'immobile selezionato e tutti i relativi dati?");
    EXPECT_EQ(d().ClientDataSetIMMOBILI.recordCount(), 2);
}

} // namespace

namespace {

// Walks the table itself and not a clone, so it leaves the cursor past the last row. Callers have
// to check the current row before calling it and position the cursor again afterwards.
QList<qint64> idsInOrdine(ClientDataSet &t)
{
    QList<qint64> ids;
    for (t.first(); !t.eof(); t.next())
        ids << t.fieldByName("IDUNICO").asLargeInt();
    return ids;
}

TEST_F(RighePratica, RowsMoveByOnePlaceAndStopAtTheEnds)
{
    for (int i = 0; i < 3; ++i)
        AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    ClientDataSet &atti = d().ClientDataSetATTI;
    const QList<qint64> prima = idsInOrdine(atti);
    atti.first();
    // Neither end wraps around: the first row does not go up and the last does not go down, and
    // the result is false. The last moved up by one turns rows 0, 1, 2 into 0, 2, 1.
    EXPECT_FALSE(SpostaRigaPagina(d(), "cxTabSheetATTI", true, true));
    atti.last();
    EXPECT_FALSE(SpostaRigaPagina(d(), "cxTabSheetATTI", false, true));
    EXPECT_TRUE(SpostaRigaPagina(d(), "cxTabSheetATTI", true, true));
    EXPECT_EQ(atti.fieldByName("IDUNICO").asLargeInt(), prima.at(2)); // the moved row stays current
    EXPECT_EQ(idsInOrdine(atti), (QList<qint64> {prima.at(0), prima.at(2), prima.at(1)}));
    // The subjects page takes no part in moving rows, so the answer is false there whatever the
    // current row is.
    EXPECT_FALSE(SpostaRigaPagina(d(), "cxTabSheetSOGGETTI", true, true));
}

// Positions count from 0. nuove holds where the selected rows stand after the move and is empty
// when nothing moved, which tells the caller whether there is a new selection to show.
struct CasoBlocco {
    const char *name;
    QList<int> selezionate;
    bool su;
    QList<int> nuove;
    QList<int> ordineAtteso; // positions of the original rows after the move
};
VALTOR_PRINT_CASE_NAME(CasoBlocco)

class BloccoParticelle : public RighePratica, public ::testing::WithParamInterface<CasoBlocco> { };

TEST_P(BloccoParticelle, MovesTheSelectedParcelsTogether)
{
    for (int i = 0; i < 5; ++i)
        AppendiRigaPagina(d(), contesto("cxTabSheetIMMOBILI"));
    ClientDataSet &particelle = d().ClientDataSetDATICATASTALI;
    const QList<qint64> prima = idsInOrdine(particelle);
    EXPECT_EQ(SpostaBloccoRighe(particelle, GetParam().selezionate, GetParam().su), GetParam().nuove);
    // The expected order is given as old positions and turned into ids here, so the cases do not
    // depend on the numbers the table handed out.
    QList<qint64> attesi;
    for (int p : GetParam().ordineAtteso)
        attesi << prima.at(p);
    EXPECT_EQ(idsInOrdine(particelle), attesi);
}

// Moving 1 and 2 up lets row 0 drop below them, giving 1, 2, 0, 3, 4. A block containing the row
// at the edge does not move at all: with 0 and 2 selected, row 2 stays put although it has room.
INSTANTIATE_TEST_SUITE_P(Blocchi, BloccoParticelle,
    ::testing::Values(CasoBlocco {"SecondAndThirdUp", {1, 2}, true, {0, 1}, {1, 2, 0, 3, 4}},
        CasoBlocco {"WithTheFirstNothingMoves", {0, 2}, true, {}, {0, 1, 2, 3, 4}},
        CasoBlocco {"ThirdAndFourthDown", {2, 3}, false, {3, 4}, {0, 1, 4, 2, 3}},
        CasoBlocco {"WithTheLastNothingMoves", {3, 4}, false, {}, {0, 1, 2, 3, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RighePratica, APropertyMovesAmongThePropertiesOfItsLot)
{
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    const int lotto1 = immobili.fieldByName("IDLOTTO").asInteger();
    const int primo = primoImmobile();
    const int lotto2 = AppendiLotto(lotti);
    // This property of another lot falls between the two in the order of the document. A move by
    // one plain row would swap the second with it, so moving up has to skip to the previous
    // property of the same lot.
    ValoriDefaultImmobile(immobili, lotto2, 1); // between them in the whole-document order
    const int altroLotto = immobili.fieldByName("IDUNICO").asInteger();
    ValoriDefaultImmobile(immobili, lotto1, 1);
    const int secondo = immobili.fieldByName("IDUNICO").asInteger();

    EXPECT_TRUE(SpostaImmobileNelLotto(d(), secondo, true));
    immobili.locate("IDUNICO", {primo});
    const qint64 ordinePrimo = immobili.fieldByName("ORDINE").asLargeInt();
    immobili.locate("IDUNICO", {secondo});
    EXPECT_LT(immobili.fieldByName("ORDINE").asLargeInt(), ordinePrimo);
    immobili.locate("IDUNICO", {altroLotto});
    // Its order still equals its id, the value it was given when it was made, so the swap did not
    // pass through it.
    EXPECT_EQ(immobili.fieldByName("ORDINE").asInteger(), altroLotto); // the other lot's property is untouched
    EXPECT_FALSE(SpostaImmobileNelLotto(d(), secondo, true)); // now first of its lot
}

TEST_F(RighePratica, ADuplicatedPropertyCarriesItsRowsCostsAndWorkbookButNoFiles)
{
    ClientDataSet &giudizi = d().ClientDataSetGIUDIZI;
    const int id = primoImmobile();
    AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    const int atto = d().ClientDataSetATTI.fieldByName("IDUNICO").asInteger();
    file(QStringLiteral("$ATT$%1-rogito.pdf").arg(atto, 3, 10, QLatin1Char('0')));
    // A judgement and a cost that points to it give the copy a link between two rows; the cost is
    // added by passing the judgement's id in the context of the same page.
    giudizi.append();
    giudizi.fieldByName("IDIMMOBILE").setAsInteger(id);
    giudizi.fieldByName("TIPO").setAsInteger(0);
    giudizi.post();
    ContestoNuovaRiga costo = contesto("cxTabSheetGIUDIZI");
    costo.nIdGiudizio = giudizi.fieldByName("IDUNICO").asInteger();
    AppendiRigaPagina(d(), costo);
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(16);
    d().ClientDataSetDATI.post();
    // The workbook's name carries the property's id, so the copy needs a file of its own under the
    // new id and cannot share the original's.
    file(QStringLiteral("STIMALIBERA%1.xlsx").arg(id));

    const int copia = DuplicaImmobili(d(), {id}, 0);

    ASSERT_GT(copia, id);
    // Counts a property's rows over the whole table. The range and filter in force are removed
    // first, because they may follow the property shown in the window and hide the copy's rows.
    auto righe = [](ClientDataSet &t, int proprieta) {
        ClientDataSet c;
        c.cloneCursor(t);
        c.cancelRange();
        c.setFiltered(false);
        c.setFilter(QStringLiteral("IDIMMOBILE=%1").arg(proprieta));
        c.setFiltered(true);
        return c.recordCount();
    };
    EXPECT_EQ(righe(d().ClientDataSetATTI, copia), 1);
    EXPECT_EQ(righe(giudizi, copia), 1);
    ClientDataSet costi;
    costi.cloneCursor(d().ClientDataSetONERIREGOLARIZZAZIONE);
    costi.cancelRange();
    costi.setFiltered(false);
    costi.setFilter(QStringLiteral("IDIMMOBILE=%1").arg(copia));
    costi.setFiltered(true);
    ASSERT_EQ(costi.recordCount(), 1);
    // The copied cost has to point to the copied judgement. Keeping the old id would tie it to the
    // original property, and deleting that one would affect both.
    EXPECT_NE(costi.fieldByName("IDGIUDIZIO").asInteger(), costo.nIdGiudizio); // the copy's judgement
    EXPECT_TRUE(QFileInfo::exists(QDir(d().cArchivioPath).filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(copia))));
    // One deed file remains: the copied deed comes without its attachment.
    EXPECT_EQ(QDir(d().cArchivioPath).entryList({"$ATT$*"}, QDir::Files).size(), 1);
    EXPECT_FALSE(d().lCongelato());
}

TEST_F(RighePratica, ADuplicatedLotIsNumberedAfterTheLastLot)
{
    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    const int lotto2 = AppendiLotto(lotti);
    ValoriDefaultImmobile(d().ClientDataSetIMMOBILI, lotto2, 1);
    const int immobile = d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger();
    AppendiLotto(lotti); // "Lotto 3"
    const int nuovo = DuplicaLotto(d(), lotto2, {immobile});
    ASSERT_TRUE(lotti.locate("IDUNICO", {nuovo}));
    // The copy is made from the second lot but is numbered after the last, "Lotto 3", which gives
    // 4.
    EXPECT_EQ(lotti.fieldByName("DESCRIZIONE").asString(), "Lotto 4");
    EXPECT_TRUE(d().ClientDataSetIMMOBILI.locate("IDLOTTO", {nuovo})); // the property's copy is in it

    lotti.edit();
    lotti.fieldByName("DESCRIZIONE").setAsString("Magazzino");
    lotti.post();
    // With "Magazzino" as the last lot there is no number to go on from, so the next is 1: neither
    // the count of lots nor the older "Lotto 3" is used. The empty list copies the lot without
    // properties.
    const int altro = DuplicaLotto(d(), lotto2, {});
    lotti.locate("IDUNICO", {altro});
    EXPECT_EQ(lotti.fieldByName("DESCRIZIONE").asString(), "Lotto 1");
}

TEST_F(RighePratica, ARowCopySortsLast)
{
    AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    d().ClientDataSetATTI.edit();
    d().ClientDataSetATTI.fieldByName("NOTAIONOME").setAsString("Mario Verdi");
    d().ClientDataSetATTI.post();
    // A second deed without a notary is put after the first. Without it the copy would be last in
    // the table wherever it was placed among equals, and the final check would prove less.
    AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    d().ClientDataSetATTI.first();
    ASSERT_TRUE(DuplicaRigaPagina(d(), "cxTabSheetATTI"));
    ClientDataSet &atti = d().ClientDataSetATTI;
    EXPECT_EQ(atti.fieldByName("NOTAIONOME").asString(), "Mario Verdi");
    // The copy takes its own id as order and not the original's, so it sorts after the rows that
    // were there.
    EXPECT_EQ(atti.fieldByName("ORDINE").asInteger(), atti.fieldByName("IDUNICO").asInteger());
    atti.last();
    EXPECT_EQ(atti.fieldByName("NOTAIONOME").asString(), "Mario Verdi");
    EXPECT_FALSE(DuplicaRigaPagina(d(), "cxTabSheetSUPERFICI"));
}

} // namespace

namespace {

TEST_F(RighePratica, TheSurveyCommandsImportIntoTheCurrentProperty)
{
    // The fake services write down each call instead of reading a survey, and they stay installed
    // for the life of the scoped object.
    ImportazioniFinte registro;
    ScopedImportazioni servizi(registro);
    prompter.answerText(temp.filePath("visura.xml"));
    EXPECT_TRUE(finestra->Trafficator(38, QString(), 0, 0));
    // An empty answer is the cancelled file dialog. Command 13 must then call no import, which is
    // why a single call, carrying the current property's id, is expected below.
    prompter.answerText(QString()); // the dialog cancelled
    finestra->Trafficator(13, QString(), 0, 0);
    EXPECT_EQ(registro.chiamate, QStringList {QStringLiteral("visura.xml 0 %1 0 0").arg(primoImmobile())});
    EXPECT_FALSE(d().lCongelato());

    // A survey PDF imported by the command is kept in the working folder under the first free name, as a dropped
    // one is; a second one does not replace it.
    const QString pdf = temp.filePath("visura catastale.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n% visura\n");
    f.close();
    // The same PDF is imported twice, so the second copy meets a name already taken and has to
    // find another. Both must hold the original bytes.
    for (int i = 0; i < 2; ++i) {
        prompter.answerText(pdf);
        finestra->Trafficator(13, QString(), 0, 0);
    }
    QStringList copie = QDir(d().cArchivioPath).entryList({QStringLiteral("VISURA*.PDF")}, QDir::Files, QDir::Name);
    EXPECT_EQ(copie.size(), 2) << copie.join(u' ').toStdString();
    for (const QString &copia : copie) {
        QFile c(QDir(d().cArchivioPath).filePath(copia));
        ASSERT_TRUE(c.open(QIODevice::ReadOnly));
        EXPECT_EQ(c.readAll(), QByteArray("%PDF-1.4\n% visura\n"));
    }
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

} // namespace

namespace {

// A report tree: root 1, chapter 2 with paragraphs 3 and 4, chapter 5.
class AlberoRelazione : public ::testing::Test {
protected:
    ClientDataSet perizia;

    AlberoRelazione()
    {
        // The ids come from the automatic counter and follow the order of the rows added below, 1
        // to 5. The PADRE values in that list and the numbers the tests use rely on it.
        perizia.addField("IDUNICO", FieldType::ftAutoInc);
        perizia.addField("PADRE", FieldType::ftInteger);
        perizia.addField("ORDINE", FieldType::ftInteger);
        perizia.addField("TIPONODO", FieldType::ftInteger);
        perizia.addField("DESCRIZIONE", FieldType::ftWideString, 100);
        perizia.addField("DASTAMPARE", FieldType::ftBoolean);
        perizia.createDataSet();
        // Sorting by parent, then order, then id keeps siblings together in their sequence and
        // settles equal orders by age.
        perizia.addIndex("PrimaryIndex", "PADRE;ORDINE;IDUNICO");
        perizia.setIndexName("PrimaryIndex");
        for (auto [padre, tipo, descrizione] : {std::tuple {0, 0, "RADICE"}, std::tuple {1, 0, "PREMESSA"},
                 std::tuple {2, 1, "Incarico"}, std::tuple {2, 1, "Sopralluogo"}, std::tuple {1, 0, "STIMA"}}) {
            perizia.append();
            perizia.fieldByName("PADRE").setAsInteger(padre);
            perizia.fieldByName("TIPONODO").setAsInteger(tipo);
            perizia.fieldByName("DESCRIZIONE").setAsString(descrizione);
            perizia.post();
            // The row is posted first and reopened, because the order is to equal the automatic
            // id, which is read back from the posted row.
            perizia.edit();
            perizia.fieldByName("ORDINE").setAsInteger(perizia.fieldByName("IDUNICO").asInteger());
            perizia.post();
        }
    }

    void vai(int id) { ASSERT_TRUE(perizia.locate("IDUNICO", {id})); }
    // Reads the children through a filtered clone, so the current node stays where it is; the move
    // test relies on the names coming back in their order.
    QStringList figli(int padre)
    {
        ClientDataSet c;
        c.cloneCursor(perizia);
        c.setFilter(QStringLiteral("PADRE=%1").arg(padre));
        c.setFiltered(true);
        QStringList nomi;
        for (c.first(); !c.eof(); c.next())
            nomi << c.fieldByName("DESCRIZIONE").asString();
        return nomi;
    }
};

TEST_F(AlberoRelazione, AChapterAppendedAfterAParagraphGoesUnderTheRoot)
{
    vai(3);
    // From paragraph 3 the two kinds land differently: a chapter goes up to the root, parent 1,
    // while a paragraph stays beside it under parent 2. From chapter 5 a paragraph goes inside it,
    // parent 5.
    AppendiNodoPerizia(perizia, false);
    EXPECT_EQ(perizia.fieldByName("PADRE").asInteger(), 1);
    EXPECT_EQ(perizia.fieldByName("DESCRIZIONE").asString(), "NUOVO CAPITOLO");
    EXPECT_TRUE(perizia.fieldByName("DASTAMPARE").asBoolean());
    vai(3);
    AppendiNodoPerizia(perizia, true); // a paragraph beside the current paragraph
    EXPECT_EQ(perizia.fieldByName("PADRE").asInteger(), 2);
    vai(5);
    AppendiNodoPerizia(perizia, true); // under the current chapter
    EXPECT_EQ(perizia.fieldByName("PADRE").asInteger(), 5);
    EXPECT_EQ(figli(2), (QStringList {"Incarico", "Sopralluogo", "Nuovo paragrafo"}));
}

TEST_F(AlberoRelazione, ACopiedChapterTakesItsParagraphsWithIt)
{
    vai(2);
    ASSERT_TRUE(DuplicaNodoPerizia(perizia));
    const int copia = perizia.fieldByName("IDUNICO").asInteger();
    EXPECT_EQ(perizia.fieldByName("PADRE").asInteger(), 1);
    EXPECT_EQ(figli(copia), (QStringList {"Incarico", "Sopralluogo"}));
    EXPECT_EQ(figli(2), (QStringList {"Incarico", "Sopralluogo"}));
    // Five nodes, plus the copied chapter and its two paragraphs, make eight.
    EXPECT_EQ(perizia.recordCount(), 8);
    vai(1);
    EXPECT_FALSE(DuplicaNodoPerizia(perizia)); // the root is never copied
}

TEST_F(AlberoRelazione, NodesMoveWithinTheirParentAndStopAtItsEnds)
{
    vai(3);
    // Moves are bounded by the parent: node 3 has rows before it in the table, but it is the first
    // child of chapter 2 and cannot leave it.
    EXPECT_FALSE(SpostaNodoPerizia(perizia, true)); // the first paragraph of its chapter
    EXPECT_TRUE(SpostaNodoPerizia(perizia, false));
    EXPECT_EQ(figli(2), (QStringList {"Sopralluogo", "Incarico"}));
    vai(3);
    EXPECT_FALSE(SpostaNodoPerizia(perizia, false)); // now the last one
    vai(4);
    // After the move node 4 stands first in its chapter, so a node inserted at it becomes the new
    // first and the two old ones follow.
    InserisciNodoPerizia(perizia);
    EXPECT_EQ(figli(2), (QStringList {"Nuovo paragrafo", "Sopralluogo", "Incarico"}));
}

TEST_F(RighePratica, ASchemeAppendsItsSurfacesWithTheirCoefficients)
{
    ClientDataSet schema;
    schema.addField("IDUNICO", FieldType::ftAutoInc);
    schema.addField("DESCRIZIONE", FieldType::ftWideString, 100);
    schema.addField("VALORE", FieldType::ftBCD, 2);
    schema.createDataSet();
    for (auto [descrizione, valore] : {std::pair {"Abitazione", 100.0}, std::pair {"Balcone", 30.0}}) {
        schema.append();
        schema.fieldByName("DESCRIZIONE").setAsString(descrizione);
        schema.fieldByName("VALORE").setAsFloat(valore);
        schema.post();
    }
    const QString file = temp.filePath("Appartamento.CDS");
    schema.saveToFile(file);
    // Focuses the first child of the first property, so that the surfaces table is on that
    // property when the scheme's rows are added. The scheme file itself holds no owner, and the
    // rows must carry this property's id.
    finestra->focalizzaNodo(
        finestra->albero().index(0, 0, finestra->albero().index(0, 0, finestra->albero().index(0, 0))));

    // The returned number counts the rows added. The scheme's VALORE ends up as the surface's
    // COEFFICIENTE, and the final 1 in the strings below stands for a matching owner.
    EXPECT_EQ(AppendiSchemaSuperfici(d().ClientDataSetSUPERFICI, file), 2);
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    QStringList righe;
    for (superfici.first(); !superfici.eof(); superfici.next())
        righe << QStringLiteral("%1 %2 %3")
                     .arg(superfici.fieldByName("DESCRIZIONE").asString())
                     .arg(superfici.fieldByName("COEFFICIENTE").asFloat())
                     .arg(superfici.fieldByName("IDIMMOBILE").asInteger() == primoImmobile());
    EXPECT_EQ(righe, (QStringList {"Abitazione 100 1", "Balcone 30 1"}));
}

} // namespace

namespace {

TEST_F(RighePratica, WithTheComparablesFocusedAppendAndDeleteWorkOnComparables)
{
    finestra->show();
    finestra->mostraPagina("cxTabSheetVALORIESTIME");
    QWidget *griglia = finestra->elementi()["cxDBVerticalGridMCA"].widget();
    ASSERT_TRUE(griglia);
    griglia->setFocus();
    QCoreApplication::processEvents();
    if (!griglia->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    ClientDataSet &mca = d().ClientDataSetMCA;
    finestra->valutazione().SetEventiTabelle(false);
    // From an empty table the names start at "COMPARABLE 0", as each takes the number of rows
    // already present. The command's new one is therefore "COMPARABLE 3".
    for (int i = 0; i < 3; ++i)
        AppendiComparabile(mca, primoImmobile());
    finestra->valutazione().SetEventiTabelle(true);

    prompter.answerMessage(6);
    finestra->Trafficator(5, QString(), 0, 0);
    EXPECT_EQ(mca.fieldByName("DESCRIZIONE").asString(), "COMPARABLE 3");
    // The delete command takes the current comparable, so the cursor is placed on the one whose
    // name must appear in the question.
    ASSERT_TRUE(mca.locate("DESCRIZIONE", {"COMPARABLE 0"}));
    prompter.answerMessage(6);
    finestra->Trafficator(7, QString(), 0, 0);
    QStringList righe;
    for (mca.first(); !mca.eof(); mca.next())
        righe << mca.fieldByName("DESCRIZIONE").asString();
    righe.sort();
    EXPECT_EQ(righe, (QStringList {"COMPARABLE 1", "COMPARABLE 2", "COMPARABLE 3"}));
    EXPECT_EQ(prompter.messageTexts(),
        (QStringList {"Inserire un nuovo comparabile?", "Eliminare il comparabile \"COMPARABLE 0\"?"}));
}

} // namespace

namespace {

// The parcels commands driven through the window's command entry: 47 renumbers the focused property's
// parcels by their cadastral key after asking; 45 moves the selected parcel into a new property of the kind
// chosen, in the same lot, and the other parcel stays.
TEST_F(RighePratica, ParcelsAreReorderedAndMovedIntoANewPropertyFromTheCommands)
{
    ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
    const int nImmobile = primoImmobile();
    // Added in this order on purpose: the reordering puts "100/1" before "100", so the first row
    // shows whether it took place.
    for (const char *mappale : {"100", "100/1"}) {
        catasto.append();
        catasto.fieldByName("IDIMMOBILE").setAsInteger(nImmobile);
        catasto.fieldByName("FOGLIO").setAsString("9");
        catasto.fieldByName("MAPPALE").setAsString(QString::fromLatin1(mappale));
        catasto.post();
    }
    // Cancel must leave the order untouched although the command itself still reports true; it is
    // the first parcel that tells the two outcomes apart.
    prompter.answerMessage(ModalResult::Cancel);
    ASSERT_TRUE(finestra->Trafficator(47, QString(), 0, 0));
    catasto.first();
    EXPECT_EQ(catasto.fieldByName("MAPPALE").asString(), QStringLiteral("100"));
    prompter.answerMessage(ModalResult::Ok);
    ASSERT_TRUE(finestra->Trafficator(47, QString(), 0, 0));
    catasto.first();
    EXPECT_EQ(catasto.fieldByName("MAPPALE").asString(), QStringLiteral("100/1"));
    EXPECT_EQ(catasto.fieldByName("ORDINE").asInteger(), 1);

    const int nLotto = d().ClientDataSetIMMOBILI.fieldByName("IDLOTTO").asInteger();
    const int nImmobiliPrima = d().ClientDataSetIMMOBILI.recordCount();
    // The handler runs in place of the modal dialog and presses the land button. The one it
    // replaces is kept and put back after the command, so that later dialogs are not answered by
    // it.
    const auto precedente = ModalRunner::setHandler(
        [](QDialog &form) { form.findChild<QPushButton *>(QStringLiteral("cxButtonTERRENO"))->click(); });
    ASSERT_TRUE(finestra->Trafficator(45, QString(), 0, 0));
    ModalRunner::setHandler(precedente);
    ClientDataSet immobili;
    // The window's table may be limited to some of the properties; the clone without a range sees
    // the new one too, and the last row is where it is expected.
    immobili.cloneCursor(d().ClientDataSetIMMOBILI);
    immobili.cancelRange();
    ASSERT_EQ(immobili.recordCount(), nImmobiliPrima + 1);
    immobili.last();
    EXPECT_EQ(immobili.fieldByName("TIPO").asInteger(), 2);
    EXPECT_EQ(immobili.fieldByName("IDLOTTO").asInteger(), nLotto);
    ClientDataSet tutte;
    tutte.cloneCursor(catasto);
    tutte.cancelRange();
    // Maps each parcel to its owner, since the window's own table follows the focused property and
    // would show one part of them.
    QMap<QString, int> dove;
    for (tutte.first(); !tutte.eof(); tutte.next())
        dove[tutte.fieldByName("MAPPALE").asString()] = tutte.fieldByName("IDIMMOBILE").asInteger();
    EXPECT_EQ(dove.value("100/1"), immobili.fieldByName("IDUNICO").asInteger());
    EXPECT_EQ(dove.value("100"), nImmobile);
}

// The copy from another document is offered only for another file; a damaged one is told in Italian and the
// window keeps its data.
TEST_F(RighePratica, TheCopyFromAnotherDocumentRefusesTheOpenOneAndADamagedFile)
{
    const QString cDanneggiato = temp.filePath("Danneggiata.RI3");
    {
        QFile f(cDanneggiato);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("non è un archivio");
    }
    const int nLotti = d().ClientDataSetLOTTI.recordCount();
    const auto precedente = ModalRunner::setHandler([&](QDialog &dialogo) {
        // The cast is right because command 32 opens this form; the handler must not be left in
        // place for another dialog, so it is put back right after the command.
        auto &form = static_cast<TCopyDatidaDocRI3Form &>(dialogo);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Copia dati da altra pratica di Valtor"));
        // The path is queued before the button is pressed. Choosing the open document itself must
        // leave OK disabled.
        prompter.answerText(d().cNomeFilePraticaQV);
        form.cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
        EXPECT_FALSE(form.cxButtonOK->isEnabled());
        // Properties not copied: the property sections go blank and grey, the court ones are left alone.
        form.combo("cxComboBoxIMMOBILI")->setCurrentIndex(0);
        EXPECT_FALSE(form.casella("cxCheckBoxATTI")->isChecked());
        EXPECT_FALSE(form.casella("cxCheckBoxATTI")->isEnabled());
        EXPECT_TRUE(form.casella("cxCheckBoxSPESE")->isChecked());
        form.combo("cxComboBoxIMMOBILI")->setCurrentIndex(1);
        prompter.answerText(cDanneggiato);
        form.cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
        // A damaged file still enables OK: the choice is judged by its path, and the content comes
        // into play when the copy runs.
        ASSERT_TRUE(form.cxButtonOK->isEnabled());
        prompter.answerMessage(ModalResult::Yes);
        form.cxButtonOK->click();
    });
    ASSERT_TRUE(finestra->Trafficator(32, QString(), 0, 0));
    ModalRunner::setHandler(precedente);
    ASSERT_FALSE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().last().startsWith(QStringLiteral("Copia dei dati da")))
        << prompter.messageTexts().join(u'|').toStdString();
    // A copy that failed half way could leave lots behind or the document frozen; both are checked
    // after the message.
    EXPECT_EQ(d().ClientDataSetLOTTI.recordCount(), nLotti);
    EXPECT_FALSE(d().lCongelato());
}

} // namespace

namespace {

// F2 on a lot node offers its number and renames the lot, cut to the field's width; on a property node it does
// nothing.
TEST_F(RighePratica, RenamingALotFromTheTreeOffersItsNumber)
{
    finestra->show();
    QApplication::setActiveWindow(finestra.get());
    ModelloAlberoImmobili &albero = finestra->albero();
    const QModelIndex lotto = albero.index(0, 0);
    // A property node is focused first: the command must open no dialog there, which the empty
    // list of captions shows.
    finestra->focalizzaNodo(albero.index(0, 0, lotto));
    finestra->cxTreeListIMMOBILI->setFocus();
    QCoreApplication::processEvents();
    if (!finestra->cxTreeListIMMOBILI->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    finestra->Trafficator(22, QString(), 0, 0);
    EXPECT_TRUE(prompter.dialogCaptions().isEmpty());

    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    lotti.edit();
    lotti.fieldByName("DESCRIZIONE").setAsString("Lotto 2");
    lotti.post();
    // The table was changed directly, so the tree's caption is brought in line by hand before the
    // command runs.
    albero.impostaCaption(lotto, QStringLiteral("Lotto 2"));
    finestra->focalizzaNodo(lotto);
    // The user types the part after "Lotto ", and the prefix is put back: "2 bis" becomes "Lotto 2
    // bis" in the table and in the tree.
    prompter.answerText(QStringLiteral("2 bis"));
    finestra->Trafficator(22, QString(), 0, 0);
    EXPECT_EQ(lotti.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Lotto 2 bis"));
    EXPECT_EQ(albero.caption(albero.index(0, 0)), QStringLiteral("Lotto 2 bis"));
    // 300 characters exceed the field, so the name must end up exactly as long as the field
    // allows.
    prompter.answerText(QString(300, u'9'));
    finestra->Trafficator(22, QString(), 0, 0);
    EXPECT_EQ(lotti.fieldByName("DESCRIZIONE").asString().size(), lotti.fieldByName("DESCRIZIONE").size());
}

} // namespace

namespace {

// "Esporta in XLS ..." on the surfaces page: the grid as the user sees it, in a workbook that another program
// reads, opened; on the subjects page nothing.
TEST_F(RighePratica, TheSurfacesGridIsExportedToAWorkbookAndOpened)
{
    if (!pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "openpyxl is not installed";
    RecordingShellOpener opener;
    finestra->mostraPagina(QStringLiteral("cxTabSheetSOGGETTI"));
    // On a page without an exportable grid the command still answers true; that nothing was opened
    // is the real check.
    ASSERT_TRUE(finestra->Trafficator(30, QString(), 0, 0));
    EXPECT_TRUE(opener.opened.isEmpty());

    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    superfici.append();
    superfici.fieldByName("IDIMMOBILE").setAsInteger(primoImmobile());
    superfici.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Soggiorno è"));
    superfici.post();
    finestra->mostraPagina(QStringLiteral("cxTabSheetSUPERFICI"));
    ASSERT_TRUE(finestra->Trafficator(30, QString(), 0, 0));
    ASSERT_EQ(opener.opened.size(), 1);
    const QString cFile = opener.opened.first();
    EXPECT_EQ(QFileInfo(cFile).fileName(), QStringLiteral("CALCOLO SUPERFICI.xlsx"));
    QString out;
    // An independent library reads the workbook and prints one line per row, cells joined by a bar
    // and empty ones left blank. The first line is therefore the header, where the column title is
    // looked for, and the accented letter shows that text survives the round trip.
    ASSERT_TRUE(runPython(QStringLiteral("import sys, openpyxl\n"
                                         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                         "for r in ws.iter_rows(values_only=True):\n"
                                         "    print('|'.join('' if v is None else str(v) for v in r))\n"),
        {cFile}, out))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Soggiorno è"))) << out.toStdString();
    EXPECT_TRUE(out.section(u'\n', 0, 0).contains(QStringLiteral("Descrizione"))) << out.toStdString();
}

} // namespace

namespace {

// An editing command, run on a document just saved: it must leave the document modified, and closing must
// ask the save question, whichever cursor or file operation it went through.
class DocumentoModificato;
// The fixture is declared ahead of this struct because the two need each other: the steps take the
// fixture as argument, and the fixture takes the struct as its parameter. The steps are plain
// lambdas outside the class, which is why the fixture makes the inherited members they use public.
struct CasoModifica {
    const char *name;
    std::function<void(DocumentoModificato &t)> prepara;
    std::function<void(DocumentoModificato &t)> esegui;
};
VALTOR_PRINT_CASE_NAME(CasoModifica)

class DocumentoModificato : public RighePratica, public ::testing::WithParamInterface<CasoModifica> {
public:
    using RighePratica::contesto;
    using RighePratica::d;
    using RighePratica::file;
    using RighePratica::finestra;
    using RighePratica::prompter;
    using RighePratica::temp;
    void aggiungiParticelle()
    {
        ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
        for (const char *mappale : {"100", "100/1"}) {
            catasto.append();
            catasto.fieldByName("IDIMMOBILE").setAsInteger(primoImmobile());
            catasto.fieldByName("FOGLIO").setAsString("9");
            catasto.fieldByName("MAPPALE").setAsString(QString::fromLatin1(mappale));
            catasto.post();
        }
    }
    // A deed of the first property with one attached file; its path.
    QString attoConAllegato()
    {
        AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
        const int atto = d().ClientDataSetATTI.fieldByName("IDUNICO").asInteger();
        // The name starts with the key built from the deed's id, which is how the file is found
        // again later.
        return file(ChiaveAllegato(QStringLiteral("$ATT$"), atto) + QStringLiteral("rogito.pdf"));
    }
    // Looks the file up again on each call, since a command may have renamed it. It follows the
    // current deed and gives an empty string when there is no file.
    QString allegato() const { return FileDellaRiga(d_(), QStringLiteral("$ATT$"), idAtto()).value(0); }
    QString d_() const { return finestra->documento().cArchivioPath; }
    qint64 idAtto() const { return finestra->documento().ClientDataSetATTI.fieldByName("IDUNICO").asLargeInt(); }
};

TEST_P(DocumentoModificato, TheCommandMarksTheDocumentAndClosingAsks)
{
    const CasoModifica &caso = GetParam();
    // Cases without preparation carry an empty std::function, and calling that would throw.
    if (caso.prepara)
        caso.prepara(*this);
    // Edits still open from the preparation are posted before the state is reset. Posted later,
    // they would mark the document themselves and the command under test would get the credit.
    PostTabelleForm(d().tabelleFinestra());
    d().SegnaNonModificata();
    ASSERT_FALSE(d().PraticaModificata());
    caso.esegui(*this);
    EXPECT_TRUE(d().PraticaModificata());
    // Messages from the command are dropped, so the list below holds the closing question alone.
    // Cancel keeps the window open, hence close() returns false.
    prompter.clear();
    prompter.answerMessage(ModalResult::Cancel);
    EXPECT_FALSE(finestra->close());
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Salvare le modifiche a Prova?")});
}

INSTANTIATE_TEST_SUITE_P(Comandi, DocumentoModificato,
    ::testing::Values(CasoModifica {"ReorderParcels", [](DocumentoModificato &t) { t.aggiungiParticelle(); },
                          [](DocumentoModificato &t) {
                              t.prompter.answerMessage(ModalResult::Ok);
                              ASSERT_TRUE(t.finestra->Trafficator(47, QString(), 0, 0));
                          }},
        CasoModifica {"MoveParcelsIntoANewProperty", [](DocumentoModificato &t) { t.aggiungiParticelle(); },
            [](DocumentoModificato &t) {
                const auto precedente = ModalRunner::setHandler(
                    [](QDialog &form) { form.findChild<QPushButton *>(QStringLiteral("cxButtonTERRENO"))->click(); });
                t.finestra->Trafficator(45, QString(), 0, 0);
                ModalRunner::setHandler(precedente);
            }},
        CasoModifica {"RowChangedThroughASecondCursor", {},
            [](DocumentoModificato &t) {
                // A second cursor changes the row without passing through the window's own
                // dataset, so marking the document cannot depend on that dataset's position or
                // edit state.
                auto lotti = CursoreTabella(t.d().ClientDataSetLOTTI);
                lotti->first();
                lotti->edit();
                lotti->fieldByName("DESCRIZIONE").setAsString("Lotto 7");
                lotti->post();
            }},
        CasoModifica {"TableEmptiedThroughASecondCursor", [](DocumentoModificato &t) { t.aggiungiParticelle(); },
            [](DocumentoModificato &t) { CursoreTabella(t.d().ClientDataSetDATICATASTALI)->emptyDataSet(); }},
        CasoModifica {"AttachmentDroppedOnTheList", {},
            [](DocumentoModificato &t) {
                AppendiRigaPagina(t.d(), t.contesto("cxTabSheetATTI"));
                const QString cFuori = t.temp.write(QStringLiteral("rogito.pdf"), "%PDF-1.4");
                EXPECT_EQ(DropAllegatiSezione({cFuori}, t.d(), t.d().ClientDataSetATTI, QStringLiteral("$ATT$"),
                              QStringLiteral("DESCRIZIONE")),
                    1);
            }},
        CasoModifica {"AttachmentRenamed", [](DocumentoModificato &t) { t.attoConAllegato(); },
            [](DocumentoModificato &t) {
                t.prompter.answerText(QStringLiteral("atto di compravendita"));
                EXPECT_TRUE(RinominaAllegatoChiedendo(t.allegato(), QStringLiteral("rogito.pdf")));
            }},
        CasoModifica {"AttachmentStampCornerChanged", [](DocumentoModificato &t) { t.attoConAllegato(); },
            [](DocumentoModificato &t) {
                auto &m = t;
                EXPECT_FALSE(ImpostaPosizioneIdentificativo(m.allegato(),
                    ChiaveAllegato(QStringLiteral("$ATT$"), m.idAtto()), PosizioneIdentificativo::AltoSinistra)
                                 .isEmpty());
            }},
        CasoModifica {"AttachmentDeleted", [](DocumentoModificato &t) { t.attoConAllegato(); },
            [](DocumentoModificato &t) {
                auto &m = t;
                EliminaFileDellaRiga(m.d_(), QStringLiteral("$ATT$"), m.idAtto());
            }},
        CasoModifica {"SideTableChanged", {},
            [](DocumentoModificato &t) {
                // The change is made on the side table handed to the lambda; one row with nothing
                // filled in is enough to count as a modification.
                t.d().ModificaTabellaLaterale(DocTable::VALORIMEDI, [](ClientDataSet &valori) {
                    valori.append();
                    valori.post();
                });
            }}),
    [](const auto &info) { return std::string(info.param.name); });

// Writing an unchanged table again, or opening a page that changes nothing, is no change.
TEST_F(RighePratica, ASaveOfTheSameBytesIsNoChange)
{
    PostTabelleForm(d().tabelleFinestra());
    d().SegnaNonModificata();
    d().SalvaTutto();
    const QString cLaterale = d().percorsoFile(DocTable::VALORIMEDI);
    // The side table's file may not exist in a fresh document, and then the save alone is checked.
    // Otherwise its bytes are written back unchanged, which shows that content counts and not the
    // act of writing.
    if (QFileInfo::exists(cLaterale)) {
        QFile f(cLaterale);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray dati = f.readAll();
        f.close();
        FileReplacement::writeFile(cLaterale, dati);
    }
    EXPECT_FALSE(d().PraticaModificata());
}

// Posts that put back every value a row had are no change; a value that moves is one, and so is the opening of
// a section page, which runs the after-post handling itself.
TEST_F(RighePratica, APostIsAChangeOnlyWhenAValueMoves)
{
    struct Caso {
        const char *nome;
        std::function<void(DocumentoPratica &)> esegui;
        bool lModificata;
    };
    const Caso casi[] = {
        {"SameValueTypedAgain",
            [](DocumentoPratica &d) {
                ClientDataSet &dati = d.ClientDataSetDATI;
                const QString metodologia = dati.fieldByName("METODOLOGIASTIMA").asString();
                dati.edit();
                dati.fieldByName("METODOLOGIASTIMA").setAsString(metodologia);
                dati.post();
            },
            false},
        {"EditPostedUntouched",
            [](DocumentoPratica &d) {
                d.ClientDataSetDATI.edit();
                d.ClientDataSetDATI.post();
            },
            false},
        {"ValueChangedAndPutBack",
            [](DocumentoPratica &d) {
                ClientDataSet &lotti = d.ClientDataSetLOTTI;
                const QString descrizione = lotti.fieldByName("DESCRIZIONE").asString();
                lotti.edit();
                lotti.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Lotto 7"));
                // The value moves and returns within one edit, so at the post the row equals what
                // it was before; the comparison is made at the post and not at each assignment.
                lotti.fieldByName("DESCRIZIONE").setAsString(descrizione);
                lotti.post();
            },
            false},
        {"ValueChanged",
            [](DocumentoPratica &d) {
                d.ClientDataSetIMMOBILI.edit();
                d.ClientDataSetIMMOBILI.fieldByName("COMUNE").setAsString(QStringLiteral("Marino"));
                d.ClientDataSetIMMOBILI.post();
            },
            true},
        {"SectionPageOpened", [](DocumentoPratica &d) { d.ClientDataSetAfterPost(d.ClientDataSetATTI); }, true},
    };
    for (const Caso &caso : casi) {
        // The cases share one document, so each begins from a clean state; without the reset a
        // case that modifies it would make the next ones fail.
        PostTabelleForm(d().tabelleFinestra());
        d().SegnaNonModificata();
        caso.esegui(d());
        EXPECT_EQ(d().PraticaModificata(), caso.lModificata) << caso.nome;
    }
}

} // namespace

namespace {

// A damaged picture dropped on a section is refused naming the user's file, in Italian, and leaves nothing in
// the working folder.
TEST_F(RighePratica, ADamagedPictureIsRefusedNamingTheUsersFile)
{
    AppendiRigaPagina(d(), contesto("cxTabSheetATTI"));
    // The extension says picture but the content is plain text, so the file is recognised as
    // damaged when it is read and not by its name.
    const QString cRotta = temp.write(QStringLiteral("rotta.jpg"), "non è una fotografia");
    EXPECT_EQ(DropAllegatiSezione(
                  {cRotta}, d(), d().ClientDataSetATTI, QStringLiteral("$ATT$"), QStringLiteral("DESCRIZIONE")),
        0);
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString testo = prompter.messageTexts().first();
    // The message has to show the path the user chose, in the platform's own notation. The
    // internal key and the English words looked for next would betray a system error passed on as
    // it came.
    EXPECT_TRUE(testo.contains(QDir::toNativeSeparators(cRotta))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("$ATT$"))) << testo.toStdString();
    for (const char *inglese : {"Operation", "permitted", "Unsupported", "denied"})
        EXPECT_FALSE(testo.contains(QLatin1String(inglese))) << testo.toStdString();
    EXPECT_TRUE(QDir(d().cArchivioPath).entryList({QStringLiteral("$ATT$*")}, QDir::Files).isEmpty());
}

} // namespace
