/*
 * Drives the selection dialogs, the picture viewer and the document details form through their
 * real widgets, and checks the sentences built from dataset rows. In the dialog tests a
 * ScopedModalHandler is installed first, the function under test then opens its modal form, and
 * the handler inspects the form and ends it before the function can return a value to compare.
 * Datasets are built in memory. The pickers read the row the cursor is on as the current property,
 * so a test has to place that cursor before the call. The sentence tests open no dialog and
 * compare text only.
 */
#include "common/pdf_immagini.h"
#include "common/selezioneimmobili.h"
#include "common/tdettagliodocform.h"
#include "common/tstringlistselectionform.h"
#include "common/tviewimgform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Covers four ways out of the list: OK on row 2 gives 2, a double click on item 1 gives 1, and
// closing or cancelling gives -1. Indexes count from zero, so 0 is a real choice and cannot stand
// for "nothing chosen".
TEST(SelezioneDaLista, TheChosenIndexOrMinusOneWhenClosed)
{
    const QStringList voci {"Uno", "Due", "Tre"};
    {
        // The handler has to exist before the call, because the call does not return until the
        // dialog is finished. The surrounding braces end one handler's life before the next block
        // installs its own.
        ScopedModalHandler gestore([](QDialog &d) {
            auto &form = static_cast<TStringListSelectionForm &>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Scegli"));
            // The list opens with its first row current, so the handler moves to row 2 to tell a
            // real choice from the default.
            EXPECT_EQ(form.ListBoxSELEZIONE->currentRow(), 0);
            form.ListBoxSELEZIONE->setCurrentRow(2);
            form.cxButtonOK->click();
        });
        EXPECT_EQ(SelezionaDaLista(voci, QStringLiteral("Scegli")), 2);
    }
    {
        ScopedModalHandler gestore([](QDialog &d) {
            auto &form = static_cast<TStringListSelectionForm &>(d);
            // Emitting the signal does not move the current row, which is still 0. The result 1
            // therefore has to come from the item carried by the signal.
            emit form.ListBoxSELEZIONE->itemDoubleClicked(form.ListBoxSELEZIONE->item(1));
        });
        EXPECT_EQ(SelezionaDaLista(voci, QStringLiteral("Scegli")), 1);
    }
    {
        ScopedModalHandler gestore([](QDialog &d) { d.close(); });
        EXPECT_EQ(SelezionaDaLista(voci, QStringLiteral("Scegli")), -1);
    }
    {
        ScopedModalHandler gestore(
            [](QDialog &d) { static_cast<TStringListSelectionForm &>(d).cxButtonANNULLA->click(); });
        EXPECT_EQ(SelezionaDaLista(voci, QStringLiteral("Scegli")), -1);
    }
}

// One picture size with the dialog size it must produce. The flag selects which minimum size the
// image widget is expected to have.
struct CasoVisore {
    const char *name;
    QSize immagine;
    QSize finestra;
    bool scorre; // the picture keeps its size and scrolls
};
VALTOR_PRINT_CASE_NAME(CasoVisore)

class Visore : public ::testing::TestWithParam<CasoVisore> { };

// Stores a generated picture in a graphic field and lets the viewer read it back through a data
// source, so decoding the field is tested along with the window size.
TEST_P(Visore, TheWindowFitsASmallPictureAndScrollsALargeOne)
{
    const CasoVisore &caso = GetParam();
    ClientDataSet tabella;
    tabella.addField(QStringLiteral("FOTO"), ftGraphic);
    tabella.createDataSet();
    tabella.append();
    QImage img(caso.immagine, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy, so the handler compares the size of the decoded picture and not its pixels.
    img.save(&buffer, "JPEG");
    tabella.fieldByName(QStringLiteral("FOTO")).setAsBytes(jpeg);
    tabella.post();
    DataSource sorgente(&tabella);

    // Capturing the case by reference is sound because the dialog opens and ends inside the call
    // below, while the parameter is still alive.
    ScopedModalHandler gestore([&caso](QDialog &d) {
        auto &form = static_cast<TViewImgForm &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Visualizzatore immagini"));
        EXPECT_EQ(form.size(), caso.finestra);
        EXPECT_EQ(form.cxDBImageIMG->image().size(), caso.immagine);
        // A minimum equal to the picture stops the widget from shrinking inside a smaller window,
        // which is what makes it scroll. A minimum of 0 by 0 leaves it free to follow the window.
        EXPECT_EQ(form.cxDBImageIMG->minimumSize(), caso.scorre ? caso.immagine : QSize(0, 0));
        EXPECT_EQ(form.Chiudi1->text(), QStringLiteral("Chiudi"));
        form.Chiudi1->trigger();
        EXPECT_FALSE(form.isVisible());
    });
    VisualizzaImmagine(&sorgente, QStringLiteral("FOTO"));
    // The expectations in the handler count for nothing if no dialog was shown, so the test also
    // requires that it ran once.
    EXPECT_EQ(gestore.handled(), 1);
}

// Medium shows the margins: 400x300 becomes 410x326, 10 wider and 26 higher. Small would come to
// 110x76 by the same sum but gets 250x200, a lower limit. Wide and Large both stop at 784x561;
// Wide is only 100 high, so exceeding the limit in one direction is enough to scroll.
INSTANTIATE_TEST_SUITE_P(Sizes, Visore,
    ::testing::Values(CasoVisore {"Medium", {400, 300}, {410, 326}, false},
        CasoVisore {"Small", {100, 50}, {250, 200}, false}, CasoVisore {"Wide", {800, 100}, {784, 561}, true},
        CasoVisore {"Large", {1200, 900}, {784, 561}, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Checks the round trip between the bound controls and the dataset: the stored number appears in
// its edit, and text typed in another edit is in the record after the form closes.
TEST(DettaglioDocumento, TheEditedRecordIsPostedWhenTheDialogCloses)
{
    ClientDataSet soggetti;
    for (const char *campo : {"TIPODOC", "NUMDOC", "AUTDOC"})
        soggetti.addField(QLatin1String(campo), ftWideString, 50);
    soggetti.addField(QStringLiteral("DATADOC"), ftDate);
    soggetti.createDataSet();
    soggetti.append();
    soggetti.fieldByName(QStringLiteral("NUMDOC")).setAsString(QStringLiteral("AB123"));
    // The record is already posted when the dialog opens, so typing has to start a new edit and
    // closing has to post it.
    soggetti.post();

    ScopedModalHandler gestore([](QDialog &d) {
        auto &form = static_cast<TDettaglioDocForm &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Estremi documento identificativo"));
        EXPECT_EQ(form.cxDBTextEditNUMDOC->text(), QStringLiteral("AB123"));
        // An editable combo box takes free text, so its three entries are suggestions and not a
        // closed list.
        EXPECT_TRUE(form.cxDBComboBoxTIPODOC->isEditable());
        EXPECT_EQ(form.cxDBComboBoxTIPODOC->itemText(0), QStringLiteral("Carta d'identità"));
        EXPECT_EQ(form.cxDBComboBoxTIPODOC->count(), 3);
        // Enter goes on to the next control.
        form.activateWindow();
        // QApplication::focusWidget() reports a widget only for the active window, which is why
        // the form is activated before the focus is set.
        form.cxDBTextEditNUMDOC->setFocus();
        QTest::keyClick(form.cxDBTextEditNUMDOC, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cxDBTextEditAUTDOC);
        // The focus is set explicitly again, so the typing below does not depend on the Enter key
        // having moved it.
        form.cxDBTextEditAUTDOC->setFocus();
        QTest::keyClicks(form.cxDBTextEditAUTDOC, QStringLiteral("Comune di Roma"));
        form.cxButtonCHIUDI->click();
    });
    ApriDettaglioDoc(soggetti);
    EXPECT_EQ(gestore.handled(), 1);
    // A cancelled edit would also end in Browse, so the state proves a post only together with the
    // stored text checked next.
    EXPECT_EQ(soggetti.state(), DataSetState::Browse);
    EXPECT_EQ(soggetti.fieldByName(QStringLiteral("AUTDOC")).asString(), QStringLiteral("Comune di Roma"));
}

// The datasets of a document: lots, properties and one section table.
class Documento : public ::testing::Test {
protected:
    // Creates the three tables empty; field definitions come before createDataSet(). IDLOTTO in a
    // property refers to the lot's IDUNICO, and IDIMMOBILE in a section row refers to the
    // property's IDUNICO. Tests add their own rows through the helpers below.
    void SetUp() override
    {
        lotti.addField(QStringLiteral("IDUNICO"), ftInteger);
        lotti.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 70);
        lotti.createDataSet();
        immobili.addField(QStringLiteral("IDUNICO"), ftInteger);
        immobili.addField(QStringLiteral("TIPO"), ftInteger);
        immobili.addField(QStringLiteral("COMUNE"), ftWideString, 40);
        immobili.addField(QStringLiteral("IDLOTTO"), ftInteger);
        immobili.createDataSet();
        atti.addField(QStringLiteral("IDIMMOBILE"), ftInteger);
        atti.addField(QStringLiteral("TIPO"), ftInteger);
        atti.addField(QStringLiteral("IDUNICO"), ftInteger);
        for (const char *campo : {"TIPOLOGIA", "DESCRIZIONE", "NOTAIONOME", "NOTAIOCOMUNE", "NOTAIOREP", "NOTAIORAC",
                 "REGISTRATOPRESSO", "REGISTRATONUM", "REGISTRATOVOLUME", "TRASCRITTOPRESSO", "TRASCRITTONUM"})
            atti.addField(QLatin1String(campo), ftWideString, 50);
        for (const char *campo : {"NOTAIODATA", "REGISTRATODATA", "TRASCRITTODATA"})
            atti.addField(QLatin1String(campo), ftDate);
        atti.createDataSet();
        // Builds the caption from the row the given dataset stands on, so "Monza" becomes "Via
        // Roma, Monza". The picker must have its cursor on the right property when it calls this.
        testi.TestoUbicazione = [](const ClientDataSet &d) {
            return QStringLiteral("Via Roma, ") + d.fieldByName(QStringLiteral("COMUNE")).asString();
        };
    }

    // Like the two helpers after it, this appends and posts, which leaves the cursor on the new
    // row. A test that needs another current row has to move there afterwards.
    void lotto(int id, const QString &descrizione)
    {
        lotti.append();
        lotti.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(id);
        lotti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(descrizione);
        lotti.post();
    }
    void immobile(int id, int idLotto, const QString &comune, int tipo = 0)
    {
        immobili.append();
        immobili.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(id);
        immobili.fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(idLotto);
        immobili.fieldByName(QStringLiteral("COMUNE")).setAsString(comune);
        immobili.fieldByName(QStringLiteral("TIPO")).setAsInteger(tipo);
        immobili.post();
    }
    void atto(int id, int idImmobile, const QString &tipologia, int tipo = 0)
    {
        atti.append();
        atti.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(id);
        atti.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(idImmobile);
        atti.fieldByName(QStringLiteral("TIPO")).setAsInteger(tipo);
        atti.fieldByName(QStringLiteral("TIPOLOGIA")).setAsString(tipologia);
        // The same text goes into both fields, so a row's caption does not depend on which of the
        // two a section's sentence uses.
        atti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(tipologia);
        atti.post();
    }
    // Lot 1 with properties 10 (current), 11 and 12; lot 2 with property 20.
    void quattroImmobili()
    {
        lotto(1, QStringLiteral("Lotto primo"));
        lotto(2, QStringLiteral("Lotto secondo"));
        immobile(10, 1, QStringLiteral("Milano"), 1);
        immobile(11, 1, QStringLiteral("Monza"), 1);
        // With COMUNE empty the trees show this property as "Immobile" and not by the location
        // callback, which would give an unfinished "Via Roma, ".
        immobile(12, 1, QString());
        immobile(20, 2, QStringLiteral("Lodi"));
        // Makes property 10 current, and so the one the pickers leave out. Without this step the
        // cursor would still be on property 20, the last one added.
        immobili.first();
    }

    // Records the messages the pickers raise and supplies the answers queued by a test. The
    // fixture is created anew for each test, so nothing carries over.
    ScriptedPrompter prompter;
    ClientDataSet lotti;
    ClientDataSet immobili;
    ClientDataSet atti;
    // Callbacks through which the pickers get document texts. Only the location callback is set by
    // the fixture.
    TestiImmobile testi;
};

// The tree as "caption [id]" lines, indented by level.
QStringList albero(const QTreeWidget &t)
{
    QStringList righe;
    // A std::function captured by reference, because the lambda has to call itself. It writes a
    // node before its children, so lines come out in display order; level 2 is indented by four
    // blanks.
    std::function<void(const QTreeWidgetItem *, int)> visita = [&](const QTreeWidgetItem *n, int livello) {
        righe << QString(livello * 2, u' ') + n->text(0) + QStringLiteral(" [") + n->text(1) + u']';
        // Also checks that a node with children is expanded, and names the node on failure without
        // stopping the walk.
        EXPECT_TRUE(n->childCount() == 0 || n->isExpanded()) << n->text(0).toStdString();
        for (int i = 0; i < n->childCount(); ++i)
            visita(n->child(i), livello + 1);
    };
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        visita(t.topLevelItem(i), 0);
    return righe;
}

// Property 10 is current, so it and its deed 100 must be missing. Property 12 is missing too
// because it has no deeds. What remains is two deeds under property 11 and one under property 20.
TEST_F(Documento, TheSectionRecordPickerListsTheOtherPropertiesRecordsUnderTheirLots)
{
    quattroImmobili();
    atto(100, 10, QStringLiteral("Compravendita"));
    atto(110, 11, QStringLiteral("Donazione"));
    atto(111, 11, QStringLiteral("Permuta"));
    atto(200, 20, QStringLiteral("Divisione"));
    ScopedModalHandler gestore([](QDialog &d) {
        auto &form = static_cast<TSelectDatoImmobileForm &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione documento"));
        // The number in brackets is the text of column 1. Lots carry their id negated, -1 for lot
        // 1, which keeps them apart from the positive ids of properties and records.
        EXPECT_EQ(albero(*form.cxTreeListDATI),
            (QStringList {"Lotto primo [-1]", "  Via Roma, Monza [11]", "    Donazione [110]", "    Permuta [111]",
                "Lotto secondo [-2]", "  Via Roma, Lodi [20]", "    Divisione [200]"}));
        QTreeWidgetItem *lotto = form.cxTreeListDATI->topLevelItem(0);
        // The image depends on the row: 2 for property 11 with TIPO 1, 18 for property 20 with
        // TIPO 0, and 12 for a deed.
        EXPECT_EQ(lotto->child(0)->data(0, RuoloImmagine).toInt(), 2);
        EXPECT_EQ(form.cxTreeListDATI->topLevelItem(1)->child(0)->data(0, RuoloImmagine).toInt(), 18);
        EXPECT_EQ(lotto->child(0)->child(0)->data(0, RuoloImmagine).toInt(), 12);
        form.cxTreeListDATI->setCurrentItem(lotto);
        // Lots and properties are only headings here; OK becomes available at the third level, on
        // a record.
        EXPECT_FALSE(form.cxButtonOK->isEnabled());
        form.cxTreeListDATI->setCurrentItem(lotto->child(0));
        EXPECT_FALSE(form.cxButtonOK->isEnabled());
        form.cxTreeListDATI->setCurrentItem(lotto->child(0)->child(1));
        ASSERT_TRUE(form.cxButtonOK->isEnabled());
        emit form.cxTreeListDATI->itemDoubleClicked(lotto->child(0)->child(1), 0);
    });
    EXPECT_EQ(SelezionaDatoImmobile(lotti, immobili, atti, QStringLiteral("ATT"), 0, testi), 111);
    EXPECT_EQ(gestore.handled(), 1);
    // The caller's cursors stay where they were.
    EXPECT_EQ(immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 10);
    // A filter or range left behind would hide rows from the caller after the picker has closed.
    EXPECT_FALSE(immobili.filtered());
    EXPECT_FALSE(atti.hasRange());
}

// Asking for subtype 2 drops record 110 although it shares property 11 with record 111. Lot 2
// disappears as well, since property 20 has no record at all.
TEST_F(Documento, TheSectionRecordPickerKeepsToTheSubType)
{
    quattroImmobili();
    atto(110, 11, QStringLiteral("Uno"), 1);
    atto(111, 11, QStringLiteral("Due"), 2);
    atto(120, 12, QStringLiteral("Tre"), 2);
    ScopedModalHandler gestore([](QDialog &d) {
        auto &form = static_cast<TSelectDatoImmobileForm &>(d);
        EXPECT_EQ(albero(*form.cxTreeListDATI),
            (QStringList {
                "Lotto primo [-1]", "  Via Roma, Monza [11]", "    Due [111]", "  Immobile [12]", "    Tre [120]"}));
        // Rejecting gives 0 here, whereas the plain list picker gives -1.
        d.reject();
    });
    EXPECT_EQ(SelezionaDatoImmobile(lotti, immobili, atti, QStringLiteral("ALT"), 2, testi), 0);
}

// Two situations end in a message and a result of 0: first there is no other property, then there
// is one but the only deed belongs to the current property 10.
TEST_F(Documento, TheSectionRecordPickerTellsWhyThereIsNothingToChoose)
{
    // Turns an unexpected dialog into a failure; the count of 0 at the end confirms that none
    // appeared.
    ScopedModalHandler gestore([](QDialog &) { ADD_FAILURE() << "shown"; });
    lotto(1, QStringLiteral("Lotto"));
    immobile(10, 1, QStringLiteral("Milano"));
    EXPECT_EQ(SelezionaDatoImmobile(lotti, immobili, atti, QStringLiteral("ATT"), 0, testi), 0);
    immobile(11, 1, QStringLiteral("Monza"));
    atto(100, 10, QStringLiteral("Compravendita"));
    // Adding property 11 made it current. Without going back to property 10, deed 100 would belong
    // to another property and could be offered.
    immobili.first();
    EXPECT_EQ(SelezionaDatoImmobile(lotti, immobili, atti, QStringLiteral("ATT"), 0, testi), 0);
    EXPECT_EQ(prompter.messageTexts(),
        (QStringList {"Non sono presenti altri immobili.",
            "Negli altri immobili non sono presenti documenti del tipo selezionato."}));
    EXPECT_EQ(gestore.handled(), 0);
}

// Positions count the current property although it is not listed: property 10 holds place 1 in its
// lot, so property 11 is shown as "2)". Numbering starts again in lot 2. Lot ids are positive
// here, unlike in the section record picker.
TEST_F(Documento, ThePropertyPickerListsTheOtherPropertiesByPositionInTheirLot)
{
    quattroImmobili();
    // A lot without properties must not appear in the tree.
    lotto(3, QStringLiteral("Lotto vuoto"));
    ScopedModalHandler gestore([](QDialog &d) {
        auto &form = static_cast<TSelectImmobileForm &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione immobile"));
        EXPECT_FALSE(form.cxGroupBoxOPZIONI->isVisible());
        EXPECT_EQ(albero(*form.cxTreeListIMMOBILI),
            (QStringList {"Lotto primo [1]", "  2) Via Roma, Monza [11]", "  3) Immobile [12]", "Lotto secondo [2]",
                "  1) Via Roma, Lodi [20]"}));
        QTreeWidgetItem *lotto = form.cxTreeListIMMOBILI->topLevelItem(0);
        // This tree uses its own images: 1 for property 11 with TIPO 1 and 2 for property 12 with
        // TIPO 0, where the section record picker shows 2 for a TIPO 1 property.
        EXPECT_EQ(lotto->child(0)->data(0, RuoloImmagine).toInt(), 1);
        EXPECT_EQ(lotto->child(1)->data(0, RuoloImmagine).toInt(), 2);
        form.cxTreeListIMMOBILI->setCurrentItem(lotto);
        EXPECT_FALSE(form.cxButtonOK->isEnabled());
        form.cxTreeListIMMOBILI->setCurrentItem(lotto->child(1));
        form.cxButtonOK->click();
    });
    // The true argument allows the picker to offer a new property, but with others to choose from
    // it must not ask.
    EXPECT_EQ(SelezionaImmobile(immobili, lotti, true, testi), 12);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// With no other property the third argument decides. False returns 0 silently; true asks, then
// returns -1 for Yes and 0 for No. Callers can thus tell "create one" from "nothing chosen".
TEST_F(Documento, WithOnePropertyThePropertyPickerOffersANewOne)
{
    ScopedModalHandler gestore([](QDialog &) { ADD_FAILURE() << "shown"; });
    lotto(1, QStringLiteral("Lotto"));
    immobile(10, 1, QStringLiteral("Milano"));
    EXPECT_EQ(SelezionaImmobile(immobili, lotti, false, testi), 0);
    EXPECT_TRUE(prompter.messages().isEmpty());
    prompter.answerMessage(ModalResult::Yes);
    EXPECT_EQ(SelezionaImmobile(immobili, lotti, true, testi), -1);
    prompter.answerMessage(ModalResult::No);
    EXPECT_EQ(SelezionaImmobile(immobili, lotti, true, testi), 0);
    // Stops the test before first() is called on a list that might be empty. Two messages for
    // three calls confirm that the call with false asked nothing.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages().first().text,
        QStringLiteral("Non sono presenti altri immobili. Si desidera inserirne uno nuovo?"));
    // With No as the default button, confirming without reading does not lead to a new property.
    EXPECT_EQ(prompter.messages().first().defaultButton, MessageButton::No);
    // Starts with old text so that the check below shows the string being cleared when nothing is
    // chosen.
    QString cResult = QStringLiteral("vecchio");
    EXPECT_EQ(SelezionaImmobileOpzioni(immobili, lotti, cResult, testi), 0);
    EXPECT_TRUE(cResult.isEmpty());
}

// Both options start ticked. OK needs a selected property and at least one option, so it goes off
// when both are cleared and comes back when one is ticked again.
TEST_F(Documento, TheOptionsPickerNeedsOneOptionTicked)
{
    quattroImmobili();
    ScopedModalHandler gestore([](QDialog &d) {
        auto &form = static_cast<TSelectImmobileForm &>(d);
        EXPECT_TRUE(form.cxGroupBoxOPZIONI->isVisible());
        EXPECT_TRUE(form.cxCheckBoxCOMPARABILI->isChecked());
        EXPECT_TRUE(form.cxCheckBoxCARATTERISTICHE->isChecked());
        // A property is selected first, so that a disabled OK further down can only be due to the
        // options.
        form.cxTreeListIMMOBILI->setCurrentItem(form.cxTreeListIMMOBILI->topLevelItem(1)->child(0));
        EXPECT_TRUE(form.cxButtonOK->isEnabled());
        form.cxCheckBoxCOMPARABILI->click();
        form.cxCheckBoxCARATTERISTICHE->click();
        EXPECT_FALSE(form.cxButtonOK->isEnabled());
        form.cxCheckBoxCARATTERISTICHE->click();
        ASSERT_TRUE(form.cxButtonOK->isEnabled());
        form.cxButtonOK->click();
    });
    QString cResult;
    EXPECT_EQ(SelezionaImmobileOpzioni(immobili, lotti, cResult, testi), 20);
    // The result holds the property id, then COMPARABILI and CARATTERISTICHE as 0 or 1. Property
    // 20 with only the second option ticked gives "20;0;1".
    EXPECT_EQ(cResult, QStringLiteral("20;0;1"));
}

// One deed given as field and value pairs, with the sentence expected from it. Fields that are not
// named stay unset.
struct CasoAtto {
    const char *name;
    std::vector<std::pair<const char *, QVariant>> valori;
    QString testo;
};
VALTOR_PRINT_CASE_NAME(CasoAtto)

class TestoAtto : public Documento, public ::testing::WithParamInterface<CasoAtto> { };

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
TEST_P(TestoAtto, ReadsAsTheDeedsSentence)
{
    atti.append();
    // QVariant lets the same loop fill text and date fields.
    for (const auto &[campo, valore] : GetParam().valori)
        atti.fieldByName(QLatin1String(campo)).setValue(valore);
    atti.post();
    EXPECT_EQ(TestoRiferimentoDato(atti, QStringLiteral("ATT"), testi), GetParam().testo);
}

// The type "Altro" gives way to the description. Parts without a value vanish with their wording,
// down to the bare "Donazione". Registration and transcription are joined by "e". A succession
// ignores the notary's name and uses the feminine "registrata". The first of a month is written
// "1°", other days as plain numbers.
INSTANTIATE_TEST_SUITE_P(Deeds, TestoAtto,
    ::testing::Values(
        CasoAtto {"OtherWithNotary",
            {{"TIPOLOGIA", "Altro"}, {"DESCRIZIONE", "Atto di divisione"}, {"NOTAIONOME", "Mario Bianchi"},
                {"NOTAIOCOMUNE", "Pavia"}, {"NOTAIODATA", QDate(2015, 3, 1)}, {"NOTAIOREP", "1234"}},
            "Atto di divisione a rogito Notaio Mario Bianchi di Pavia in data 1° marzo 2015, repertorio 1234"},
        CasoAtto {"SaleRegisteredAndTranscribed",
            {{"TIPOLOGIA", "Compravendita"}, {"NOTAIORAC", "77"}, {"REGISTRATOPRESSO", "Milano"},
                {"REGISTRATODATA", QDate(2010, 5, 12)}, {"REGISTRATONUM", "5"}, {"REGISTRATOVOLUME", "2"},
                {"TRASCRITTOPRESSO", "Lodi"}, {"TRASCRITTODATA", QDate(2010, 6, 2)}, {"TRASCRITTONUM", "99"}},
            "Compravendita, raccolta 77, registrato a Milano in data 12 maggio 2010 al n. 5, vol. 2 e trascritto "
            "presso la Conservatoria dei RR.II. di Lodi in data 2 giugno 2010 al n. 99"},
        CasoAtto {"Succession",
            {{"TIPOLOGIA", "Dichiarazione di successione"}, {"NOTAIONOME", "ignorato"}, {"REGISTRATOPRESSO", "Como"},
                {"REGISTRATODATA", QDate(2001, 1, 1)}, {"REGISTRATONUM", "8"}, {"REGISTRATOVOLUME", "9"}},
            "Dichiarazione di successione registrata a Como in data 1° gennaio 2001 al n. 8, vol. 9"},
        CasoAtto {"Bare", {{"TIPOLOGIA", "Donazione"}}, "Donazione"}),
    [](const auto &info) { return std::string(info.param.name); });

// An invalid date means that the field is left unset. The permit number comes last and has a
// default, so that only the cases that change it need to name it.
struct CasoUrbanistica {
    const char *name;
    QDate autorizzazione;
    QDate domanda;
    QString testo;
    const char *numeroTitolo = "12";
};
VALTOR_PRINT_CASE_NAME(CasoUrbanistica)

class TestoUrbanistica : public ::testing::TestWithParam<CasoUrbanistica> { };

TEST_P(TestoUrbanistica, ReadsAsThePermitsSentence)
{
    ClientDataSet urb;
    for (const char *campo : {"TIPOPRATICAEDILIZIA", "NUMEROPRATICAEDILIZIA", "NUMERODOCAUTORIZZATIVO"})
        urb.addField(QLatin1String(campo), ftWideString, 50);
    urb.addField(QStringLiteral("DATAPRATICAEDILIZIA"), ftDate);
    urb.addField(QStringLiteral("DATADOCAUTORIZZATIVO"), ftDate);
    urb.createDataSet();
    urb.append();
    urb.fieldByName(QStringLiteral("TIPOPRATICAEDILIZIA")).setAsString(QStringLiteral("Permesso di costruire"));
    urb.fieldByName(QStringLiteral("NUMEROPRATICAEDILIZIA")).setAsString(QStringLiteral("45"));
    urb.fieldByName(QStringLiteral("NUMERODOCAUTORIZZATIVO")).setAsString(QLatin1String(GetParam().numeroTitolo));
    // Skipping the assignment keeps the field unset, which is the condition the cases without
    // dates are about.
    if (GetParam().autorizzazione.isValid())
        urb.fieldByName(QStringLiteral("DATADOCAUTORIZZATIVO")).setAsDate(GetParam().autorizzazione);
    if (GetParam().domanda.isValid())
        urb.fieldByName(QStringLiteral("DATAPRATICAEDILIZIA")).setAsDate(GetParam().domanda);
    urb.post();
    // No callbacks are passed, so the permit sentence must come from the row alone.
    EXPECT_EQ(TestoRiferimentoDato(urb, QStringLiteral("URB"), {}), GetParam().testo);
    EXPECT_EQ(ImmagineRiferimentoDato(QStringLiteral("URB")), 11);
}

// With a permit number the permit leads and the application follows in brackets, "n. 12 (domanda
// prot. 45)". Without one the application number follows the type directly, ", prot. 45". A
// missing date removes only its own words.
INSTANTIATE_TEST_SUITE_P(Permits, TestoUrbanistica,
    ::testing::Values(CasoUrbanistica {"Both", QDate(2012, 4, 3), QDate(2011, 12, 1),
                          "Permesso di costruire n. 12 del 3 aprile 2012 (domanda in data 1° dicembre 2011, prot. 45)"},
        CasoUrbanistica {
            "Granted", QDate(2012, 4, 3), {}, "Permesso di costruire n. 12 del 3 aprile 2012 (domanda prot. 45)"},
        CasoUrbanistica {
            "Requested", {}, QDate(2011, 12, 1), "Permesso di costruire, prot. 45 del 1° dicembre 2011", ""},
        // Numbers typed without their dates are printed all the same.
        CasoUrbanistica {"NumbersOnly", {}, {}, "Permesso di costruire n. 12 (domanda prot. 45)"},
        CasoUrbanistica {"ApplicationNumberOnly", {}, {}, "Permesso di costruire, prot. 45", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The section code selects the source of the text: DESCRIZIONE for IPO, NOTE for SPL, the callback
// for FOR. An unknown code gives an empty text and image 255.
TEST(TestoRiferimento, OtherKindsBorrowTheDocumentsSentences)
{
    ClientDataSet riga;
    riga.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
    riga.addField(QStringLiteral("NOTE"), ftWideMemo);
    riga.createDataSet();
    riga.append();
    riga.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Ipoteca"));
    riga.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("Visita"));
    riga.post();
    TestiImmobile testi;
    // Ignores its row and returns a fixed word, so seeing that word proves the text came from the
    // callback.
    testi.TestoFormalita = [](const ClientDataSet &) { return QStringLiteral("formalità"); };
    EXPECT_EQ(TestoRiferimentoDato(riga, QStringLiteral("IPO"), testi), QStringLiteral("Ipoteca"));
    EXPECT_EQ(TestoRiferimentoDato(riga, QStringLiteral("SPL"), testi), QStringLiteral("Visita"));
    EXPECT_EQ(TestoRiferimentoDato(riga, QStringLiteral("FOR"), testi), QStringLiteral("formalità"));
    EXPECT_EQ(TestoRiferimentoDato(riga, QStringLiteral("XYZ"), testi), QString());
    EXPECT_EQ(ImmagineRiferimentoDato(QStringLiteral("SPE")), 28);
    EXPECT_EQ(ImmagineRiferimentoDato(QStringLiteral("XYZ")), 255);
    // A rich-text note is listed by its words, never by its codes.
    riga.edit();
    // The font name must not leak into the text. The blank after a control word such as \b only
    // ends the word, so a single blank remains before "5", and the closing \par leaves no line
    // break.
    riga.fieldByName(QStringLiteral("NOTE"))
        .setAsString(
            QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Visita del \\b 5 marzo\\b0\\par}"));
    riga.post();
    EXPECT_EQ(TestoRiferimentoDato(riga, QStringLiteral("SPL"), testi), QStringLiteral("Visita del 5 marzo"));
}

} // namespace
