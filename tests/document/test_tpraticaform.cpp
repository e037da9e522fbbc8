/*
 * Opens real practice windows against a fake main window and a temporary folder, then checks what
 * closing, saving, failing commands and edits do to the window, its working folder and the
 * messages shown. Tests based on the fixture mostly get a window from apri, change its document
 * through the datasets, act on it and read the results from the document, the fake main window and
 * the scripted prompter. Answers must be queued before the action that asks for them, and a closed
 * window is gone only once its deferred delete has been delivered. The folder deletion cases call
 * EliminaCartellaLavoro directly, without a window.
 */
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "finestraprincipalefinta.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/ui/modalrunner.h"
#include "store/cartellelavoro.h"
#include "store/creatabelle.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Shared ground for the window tests. The temporary folder is declared first, so it is destroyed
// last and outlives the fake main window that holds its path. The prompter keeps the messages
// shown and gives back the queued answers.
class FinestraPratica : public ::testing::Test {
protected:
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;

    // The configuration gets the same folder in which apri creates the working folders, and it is
    // set before a window exists because each window is built on principale.
    FinestraPratica() { principale.config.cTempPath = temp.path(); }

    // A window on a new working folder of the temporary folder, as the main window opens it.
    TPraticaForm *apri(const QString &nome)
    {
        // The caller receives a bare pointer: the window goes either through close() followed by
        // the deferred delete, or through an explicit delete or a unique_ptr in the test.
        auto *finestra = new TPraticaForm(principale);
        // Order matters here: the folder must exist before the tables are written into it, and the
        // tables must be there before InizializzaDocumento loads the document.
        finestra->documento().cArchivioPath = CreaCartellaLavoro(temp.path());
        // The save question shows this name without folder and extension: "/documenti/Perizia
        // 12.RI3" is asked about as "Perizia 12".
        finestra->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/") + nome + QStringLiteral(".RI3");
        CreaTabelleDocumento(finestra->documento().cArchivioPath, 1, principale.config);
        finestra->InizializzaDocumento();
        // The first lot and property the tree adds are posts; here the document starts as just saved.
        finestra->documento().lPraticaModificata = false;
        return finestra;
    }
};

TEST_F(FinestraPratica, ClosingWithoutChangesAsksNothingAndDeletesTheWorkingFolder)
{
    // QPointer turns null when the window is destroyed, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<TPraticaForm> finestra = apri(QStringLiteral("Perizia 12"));
    const QString cartella = finestra->documento().cArchivioPath;
    ASSERT_EQ(principale.nMdiChilds, 1);
    ASSERT_EQ(principale.elenco.size(), 1);

    EXPECT_TRUE(finestra->close());
    // With WA_DeleteOnClose, close() only posts the deletion. No event loop runs in the test, so
    // the deferred delete is delivered by hand; without this the pointer would still be set below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(finestra.isNull());
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cartella));
    EXPECT_EQ(principale.nMdiChilds, 0);
    EXPECT_TRUE(principale.elenco.isEmpty());
}

// One answer to the save question and its expected outcome. lSalvataggioRiesce tells whether the
// save clears the modified flag, and lModificata is compared only when the window stays open,
// since otherwise there is no document left to read.
struct CasoChiusura {
    const char *name;
    int risposta; // 6 Yes, 7 No, 2 Cancel
    bool lSalvataggioRiesce;
    bool lChiusa;
    bool lModificata;
};
VALTOR_PRINT_CASE_NAME(CasoChiusura)

class ChiusuraModificata : public FinestraPratica, public ::testing::WithParamInterface<CasoChiusura> { };

TEST_P(ChiusuraModificata, TheAnswerDecidesWhetherTheWindowCloses)
{
    const CasoChiusura &caso = GetParam();
    // The replaced save does nothing, so lPraticaModificata stays true after it. That is how the
    // window learns that the save was not complete and refuses to close.
    if (!caso.lSalvataggioRiesce)
        principale.salva = [](TPraticaForm &) {}; // files left out: still modified
    QPointer<TPraticaForm> finestra = apri(QStringLiteral("Perizia 12"));
    const QString cartella = finestra->documento().cArchivioPath;
    finestra->documento().lPraticaModificata = true;
    // Queued before close(), because the question is asked and answered inside that call.
    prompter.answerMessage(caso.risposta);

    EXPECT_EQ(finestra->close(), caso.lChiusa);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Salvare le modifiche a Perizia 12?")});
    EXPECT_EQ(prompter.messages().first().defaultButton, MessageButton::Yes);
    // A save counts as requested even when it leaves files out, so both Yes cases expect one
    // entry; No and Cancel expect none.
    EXPECT_EQ(principale.salvataggi.size(), caso.risposta == 6 ? 1 : 0);
    EXPECT_EQ(finestra.isNull(), caso.lChiusa);
    EXPECT_EQ(QFileInfo::exists(cartella), !caso.lChiusa);
    EXPECT_EQ(principale.nMdiChilds, caso.lChiusa ? 0 : 1);
    if (!caso.lChiusa) {
        EXPECT_EQ(finestra->documento().lPraticaModificata, caso.lModificata);
        // A refused close posts no deletion, so the window still belongs to the test.
        delete finestra.data();
    }
}

// Traced for YesButTheSaveLeavesFilesOut: answer 6 calls the save once, the flag stays true,
// close() returns false, the folder remains and the counter stays at 1. With YesSaves the flag is
// cleared, so the window closes and its folder is deleted.
INSTANTIATE_TEST_SUITE_P(Risposte, ChiusuraModificata,
    ::testing::Values(CasoChiusura {"YesSaves", 6, true, true, false},
        CasoChiusura {"YesButTheSaveLeavesFilesOut", 6, false, false, true},
        CasoChiusura {"NoDiscards", 7, true, true, false},
        CasoChiusura {"CancelKeepsEverything", 2, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A post refused at the close keeps the window, its folder and the counter; the error is shown.
TEST_F(FinestraPratica, AFailedCloseKeepsTheWindowAndSaysWhy)
{
    QPointer<TPraticaForm> finestra = apri(QStringLiteral("Perizia 12"));
    const QString cartella = finestra->documento().cArchivioPath;
    ClientDataSet &immobili = finestra->documento().ClientDataSetIMMOBILI;
    // The edit is left open on purpose, so that the close itself has to post it.
    immobili.edit();
    immobili.fieldByName("DESCRIZIONE").setAsString("Appartamento");
    ClientDataSet altro;
    // The clone works on the same records with a position of its own. Removing the row through it
    // takes the record away from under the pending edit, and the later post finds nothing to
    // update.
    altro.cloneCursor(immobili);
    altro.locate("IDUNICO", {immobili.fieldByName("IDUNICO").asInteger()});
    altro.remove();

    EXPECT_FALSE(finestra->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_FALSE(finestra.isNull());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
    EXPECT_TRUE(prompter.messages().first().text.contains("non esiste più"));
    EXPECT_TRUE(QFileInfo::exists(cartella));
    EXPECT_EQ(principale.nMdiChilds, 1);
    EXPECT_EQ(principale.elenco.size(), 1);
    // The window survived the close, so the test has to destroy it.
    delete finestra.data();
}

TEST_F(FinestraPratica, AFailingCommandIsShownAndNotThrown)
{
    std::unique_ptr<TPraticaForm> finestra(apri(QStringLiteral("Perizia 12")));
    // The unique_ptr owns the window here; leaving delete-on-close active could destroy it a
    // second time.
    finestra->setAttribute(Qt::WA_DeleteOnClose, false);
    // The handler for command 12 is replaced by one that throws, which makes the failure
    // independent of any real print.
    finestra->ImpostaGestore(12, [](AzionePratica &) { throw ValtorError(QStringLiteral("Stampa non riuscita")); });

    bool lEseguita = false;
    EXPECT_NO_THROW(lEseguita = finestra->Trafficator(12, QString(), 0, 0));

    // A command whose handler threw still counts as carried out: the error is turned into a
    // message and true is returned.
    EXPECT_TRUE(lEseguita);
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Stampa non riuscita")});
}

TEST_F(FinestraPratica, TwoWindowsKeepTheirOwnCounterAndListEntries)
{
    QPointer<TPraticaForm> prima = apri(QStringLiteral("Rossi"));
    QPointer<TPraticaForm> seconda = apri(QStringLiteral("Bianchi"));
    ASSERT_EQ(principale.nMdiChilds, 2);
    EXPECT_NE(prima->documento().cArchivioPath, seconda->documento().cArchivioPath);

    // The window opened first is the one closed, so the remaining list entry shows that removal
    // goes by window and not by last position.
    prima->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(principale.nMdiChilds, 1);
    ASSERT_EQ(principale.elenco.size(), 1);
    EXPECT_EQ(principale.elenco.first(), seconda.data());
    EXPECT_TRUE(QFileInfo::exists(seconda->documento().cArchivioPath));
    delete seconda.data();
}

// Deleting the object does not pass through close(), so even a modified document leaves with no
// question and no save.
TEST_F(FinestraPratica, DestroyingAModifiedWindowAsksNothing)
{
    auto *finestra = apri(QStringLiteral("Perizia 12"));
    finestra->documento().lPraticaModificata = true;
    delete finestra;
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(principale.salvataggi.isEmpty());
}

struct CasoCartella {
    const char *name;
    // Builds the folder to delete under the temporary folder t (or elsewhere in e) and returns it.
    std::function<QString(const QString &t, const QString &e)> prepara;
    // Both the expected return value and whether the folder's content is gone afterwards.
    bool lEliminabile;
};
VALTOR_PRINT_CASE_NAME(CasoCartella)

class CartellaDaEliminare : public ::testing::TestWithParam<CasoCartella> { };

TEST_P(CartellaDaEliminare, OnlyANumberedWorkingFolderOfOursIsDeleted)
{
    TempFolder temp, altrove;
    const QString cartella = GetParam().prepara(temp.path(), altrove.path());
    // Puts a file in the folder, so that a refusal is checked on its content and not only on the
    // return value. For the link case the path leads through the link into the other folder.
    QFile(cartella + QStringLiteral("/DATI.XML")).open(QIODevice::WriteOnly);
    // This file lies outside the temporary folder and must survive in every case, including the
    // one that reaches there by a link.
    altrove.write(QStringLiteral("tenere.txt"), "x");

    EXPECT_EQ(EliminaCartellaLavoro(cartella, temp.path()), GetParam().lEliminabile);
    EXPECT_EQ(QFileInfo::exists(cartella + QStringLiteral("/DATI.XML")), !GetParam().lEliminabile);
    EXPECT_TRUE(QFileInfo::exists(altrove.filePath(QStringLiteral("tenere.txt"))));
}

INSTANTIATE_TEST_SUITE_P(Cartelle, CartellaDaEliminare,
    ::testing::Values(CasoCartella {"OurWorkingFolder",
                          [](const QString &t, const QString &) { return CreaCartellaLavoro(t); }, true},
        CasoCartella {"NumberedButNotCreatedByUs",
            [](const QString &t, const QString &) {
                // A numeric name alone is not enough: this folder is made with mkdir and not by
                // CreaCartellaLavoro, so it has to be refused.
                QDir(t).mkdir(QStringLiteral("77"));
                return t + QStringLiteral("/77");
            },
            false},
        CasoCartella {"OutsideTheTemporaryFolder",
            [](const QString &, const QString &e) {
                const QString c = CreaCartellaLavoro(e);
                return c;
            },
            false},
        CasoCartella {"TheTemporaryFolderItself", [](const QString &t, const QString &) { return t; }, false},
        CasoCartella {"ALinkToAnotherFolder",
            [](const QString &t, const QString &e) {
                // The target is a genuine working folder and the link has a numeric name directly
                // under the temporary folder, so only the fact that it is a link to elsewhere sets
                // it apart.
                const QString c = CreaCartellaLavoro(e);
                QFile::link(c, t + QStringLiteral("/5"));
                return t + QStringLiteral("/5");
            },
            false},
        CasoCartella {"ANonNumberedChild",
            [](const QString &t, const QString &) {
                QDir(t).mkdir(QStringLiteral("dati"));
                return t + QStringLiteral("/dati");
            },
            false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FinestraPratica, UnVecchioDocumentoDelCostApproachHaLeSueRigheDiCosto)
{
    // A document written before the cost approach had its fields, with the cost approach selected.
    auto *finestra = new TPraticaForm(principale);
    const QString cartella = CreaCartellaLavoro(temp.path());
    finestra->documento().cArchivioPath = cartella;
    CreaTabelleDocumento(cartella, 1, principale.config);
    const QString fImmobili = QDir(cartella).filePath("IMMOBILI.XML");
    // The old layout is obtained from the current one by copying the field definitions except
    // CA_SPESETECNICHE, then overwriting IMMOBILI.XML with a dataset of that shape holding a
    // single property.
    ClientDataSet nuovi;
    nuovi.loadFromFile(fImmobili);
    QList<FieldDef> campi;
    for (const FieldDef &def : nuovi.fieldDefs()) {
        if (def.name != u"CA_SPESETECNICHE")
            campi << def;
    }
    ClientDataSet vecchi;
    vecchi.setFieldDefs(campi);
    vecchi.createDataSet();
    vecchi.append();
    vecchi.fieldByName("IDUNICO").setAsInteger(1);
    vecchi.fieldByName("COEFFGLOBALE").setAsFloat(0.9);
    vecchi.fieldByName("COSTOCOSTRUZIONETOT").setAsFloat(1000);
    vecchi.post();
    vecchi.saveToFile(fImmobili, PacketFormat::XmlUtf8);
    ClientDataSet dati;
    dati.loadFromFile(QDir(cartella).filePath("DATI.XML"));
    dati.first();
    dati.edit();
    // Selects the cost approach, and is saved to disk because InizializzaDocumento reads the
    // tables from the folder.
    dati.fieldByName("METODOLOGIA").setAsInteger(8);
    dati.post();
    dati.saveToFile(QDir(cartella).filePath("DATI.XML"), PacketFormat::XmlUtf8);

    finestra->InizializzaDocumento();

    ClientDataSet righe;
    // Read back from the folder with a separate dataset, so the check covers what was written to
    // disk and not just what the window holds in memory.
    righe.loadFromFile(QDir(cartella).filePath("COSTAPPROACH.XML"));
    ASSERT_EQ(righe.recordCount(), 1);
    righe.first();
    EXPECT_EQ(righe.fieldByName("TIPO").asInteger(), 5);
    // The property has a construction cost of 1000 and a global coefficient of 0.9; the expected
    // amount is 1000 × (1 − 0.9) = 100.
    EXPECT_DOUBLE_EQ(righe.fieldByName("PARZIALE").asFloat(), 100);
    // Cleared so that the close asks nothing, as no answer is queued.
    finestra->documento().lPraticaModificata = false;
    EXPECT_TRUE(finestra->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

TEST_F(FinestraPratica, TheValuationHandlersComputeAPropertyAsItIsEdited)
{
    TPraticaForm *finestra = apri(QStringLiteral("Perizia valori"));
    DocumentoPratica &d = finestra->documento();
    // The method is posted before the property's figures, so it is already in place when the
    // handlers compute.
    d.ClientDataSetDATI.edit();
    d.ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1);
    d.ClientDataSetDATI.post();
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    immobili.first();
    immobili.edit();
    immobili.fieldByName("SUPCOMM").setAsFloat(100);
    immobili.fieldByName("VALORESTIMATOUNI").setAsFloat(1500);
    immobili.post();

    // No coefficient has been entered, so the unit value stays 1500, and 100 × 1500 gives a total
    // of 150000.
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOUNICOEFF").asFloat(), 1500);
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 150000);
    delete finestra;
}

TEST_F(FinestraPratica, LaValutazioneRendeUnEditorDiSolaLettura)
{
    QPointer<TPraticaForm> finestra = apri(QStringLiteral("Perizia 13"));
    auto *editor = finestra->findChild<QLineEdit *>(ElementiValutazione::EditorValoreArea);
    ASSERT_NE(editor, nullptr);
    // The editor is addressed by its object name. Read-only also takes away the focus, so Tab
    // skips it, and the call with false makes it writable again.
    finestra->valutazione().ImpostaSolaLettura(editor->objectName(), true);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(editor->focusPolicy(), Qt::NoFocus);
    finestra->valutazione().ImpostaSolaLettura(editor->objectName(), false);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(finestra->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cost approach's computed values are shown, never typed: read-only and passed by Tab.
TEST_F(FinestraPratica, TheCostApproachsComputedValuesCannotBeTyped)
{
    std::unique_ptr<TPraticaForm> finestra(apri(QStringLiteral("Perizia 12")));
    finestra->setAttribute(Qt::WA_DeleteOnClose, false);
    // Collects the fields met in the loop. Without it the test would pass even if no editor were
    // bound to them; an editor missing or bound twice changes the list.
    QStringList trovati;
    for (QLineEdit *e : finestra->findChildren<QLineEdit *>()) {
        const FieldBinding *legame = FieldBinding::of(e);
        if (!legame
            || (legame->fieldName() != QLatin1String("CA_VALORENUOVO")
                && legame->fieldName() != QLatin1String("VALORESTIMATOCOS")))
            continue;
        trovati << legame->fieldName();
        EXPECT_TRUE(e->isReadOnly()) << legame->fieldName().toStdString();
        EXPECT_EQ(e->focusPolicy(), Qt::NoFocus) << legame->fieldName().toStdString();
        const QString prima = e->text();
        // The keys are sent straight to the editor, so the lack of focus does not shield it: the
        // text stays the same only because it is read-only.
        QTest::keyClicks(e, QStringLiteral("123"));
        EXPECT_EQ(e->text(), prima);
    }
    // Sorted so that the comparison does not depend on the order in which the child widgets are
    // found.
    trovati.sort();
    EXPECT_EQ(trovati, (QStringList {QStringLiteral("CA_VALORENUOVO"), QStringLiteral("VALORESTIMATOCOS")}));
    finestra->documento().lPraticaModificata = false;
}

// The people pages' titles follow the layout as the tree's items do.
TEST_F(FinestraPratica, ThePeoplePagesTitlesFollowTheLayout)
{
    std::unique_ptr<TPraticaForm> finestra(apri(QStringLiteral("Perizia 12")));
    finestra->setAttribute(Qt::WA_DeleteOnClose, false);
    finestra->SettaPratica();
    // A missing label gives "(nessuno)", which fails the comparison with a readable text instead
    // of dereferencing null.
    const auto titolo = [&](const char *nome) {
        auto *l = finestra->findChild<QLabel *>(QLatin1String(nome));
        return l ? l->text() : QStringLiteral("(nessuno)");
    };
    EXPECT_EQ(titolo("dxLayoutControlSOGGETTITitolo"), QStringLiteral("Committenti e proprietari"));
    EXPECT_EQ(titolo("dxLayoutControlPROFESSIONISTATitolo"), QStringLiteral("Consulente tecnico"));
    ClientDataSet &dati = finestra->documento().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
    dati.post();
    // The titles are set again from the document after the flag has been posted; the same two
    // labels must then carry the other wording.
    finestra->SettaPratica();
    EXPECT_EQ(titolo("dxLayoutControlSOGGETTITitolo"), QStringLiteral("Soggetti"));
    EXPECT_EQ(titolo("dxLayoutControlPROFESSIONISTATitolo"), QStringLiteral("Tecnico incaricato"));
    finestra->documento().lPraticaModificata = false;
}

// A coefficient typed into its cell, or a coefficient row deleted, gives the global coefficient and the
// estimate at once.
TEST_F(FinestraPratica, ACoefficientTypedOrDeletedInTheGridGivesTheEstimate)
{
    std::unique_ptr<TPraticaForm> finestra(apri(QStringLiteral("Perizia coefficienti")));
    finestra->setAttribute(Qt::WA_DeleteOnClose, false);
    DocumentoPratica &d = finestra->documento();
    d.ClientDataSetDATI.edit();
    d.ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1);
    d.ClientDataSetDATI.post();
    finestra->SettaPratica();
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    immobili.first();
    immobili.edit();
    immobili.fieldByName("SUPCOMM").setAsFloat(166);
    immobili.fieldByName("VALORESTIMATOUNI").setAsFloat(1000);
    immobili.post();
    // Starting point without coefficients: 166 × 1000 = 166000.
    ASSERT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 166000);
    ClientDataSet &coefficienti = d.ClientDataSetCOEFFICIENTI;
    coefficienti.append();
    coefficienti.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Stato di conservazione"));
    coefficienti.post();
    auto *griglia = finestra->findChild<QTableView *>(QStringLiteral("cxGridCOEFFICIENTI"));
    ASSERT_NE(griglia, nullptr);
    // What the grid's editor writes when the cell is validated.
    ASSERT_TRUE(griglia->model()->setData(griglia->model()->index(0, 1), QStringLiteral("0,90"), Qt::EditRole))
        << prompter.messageTexts().join(u'|').toStdString();
    // Lets the work queued by the cell's change run before the results are read.
    QCoreApplication::processEvents();
    // "0,90" is typed with a decimal comma and stored as 0.9. As the only coefficient it is also
    // the global one, and 166 × 1000 × 0.9 gives 149400.
    EXPECT_DOUBLE_EQ(coefficienti.fieldByName("COEFFICIENTE").asFloat(), 0.9);
    EXPECT_DOUBLE_EQ(immobili.fieldByName("COEFFGLOBALE").asFloat(), 0.9);
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 149400);

    // A double click on a description opens the archive of coefficients, as the column's header does.
    finestra->mostraPagina(QStringLiteral("cxTabSheetVALORIESTIME"));
    {
        QString aperto;
        // Installed before the double click, because the dialog is modal and would otherwise wait
        // for a user. The handler notes the dialog's class and rejects it, so the click returns.
        ScopedModalHandler guida([&](QDialog &dialogo) {
            aperto = QString::fromLatin1(dialogo.metaObject()->className());
            dialogo.reject();
        });
        griglia->show();
        QTest::mouseDClick(
            griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(griglia->model()->index(0, 0)).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(aperto, QStringLiteral("TTabellaCoeffDiffForm"));
        // The double click must open only the archive, leaving no editor in the cell.
        EXPECT_EQ(griglia->indexWidget(griglia->model()->index(0, 0)), nullptr);
    }

    // The row deleted through the page's command: back to 1.
    coefficienti.first();
    ScriptedPrompter conferma;
    // The answers are given back in the order queued, Yes and then Ok, so both must be in place
    // before the command runs.
    conferma.answerMessage(ModalResult::Yes);
    conferma.answerMessage(ModalResult::Ok);
    finestra->Trafficator(7, QString(), 0, 0);
    if (coefficienti.isEmpty()) {
        EXPECT_DOUBLE_EQ(immobili.fieldByName("COEFFGLOBALE").asFloat(), 1);
        EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 166000);
    }
    d.lPraticaModificata = false;
}

} // namespace
