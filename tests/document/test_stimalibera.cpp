/*
 * Runs the free-valuation sheet inside a whole TPraticaForm, on a working folder created for each
 * test. The fixture builds the tables, selects the valuation method, adds a second property and
 * focuses the first one's node, which loads its workbook. Tests then type into cells or send
 * numbered commands through Trafficator, and read the outcome in the IMMOBILI row, whose
 * DEFAULTFOGLIO, DEFAULTCOLONNA and DEFAULTRIGA fields name the cell that gives the estimate.
 * Modal dialogs are driven by handlers, which must be installed before the command that opens the
 * dialog.
 */
#include "common/tstringlistselectionform.h"
#include "composition/testibase.h"
#include "document/fogliostimalibera.h"
#include "document/stimalibera.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "platform/ui/modalrunner.h"
#include "store/cartellelavoro.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A document with the free valuation and two properties; the shipped model is the first one's workbook.
class StimaLibera : public ::testing::Test {
protected:
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    // Declared after principale, so it is destroyed first: the form is built on principale and
    // must not outlive it.
    std::unique_ptr<TPraticaForm> f;
    // The IDUNICO values of the two properties, which also name their workbook files.
    int primo = 0, secondo = 0;

    StimaLibera()
    {
        // Set before the form is created, since the form takes its configuration from principale.
        principale.config.cTempPath = temp.path();
        f = std::make_unique<TPraticaForm>(principale);
        DocumentoPratica &d = f->documento();
        d.cArchivioPath = CreaCartellaLavoro(temp.path());
        d.cNomeFilePraticaQV = QStringLiteral("/documenti/prova.RI3");
        // The tables must exist in the folder before InizializzaDocumento works on them.
        CreaTabelleDocumento(d.cArchivioPath, 1, principale.config);
        f->InizializzaDocumento();
        d.ClientDataSetDATI.edit();
        // 16 is 1 << 4, the bit of the free valuation in the mask of methods.
        d.ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(16);
        d.ClientDataSetDATI.post();
        d.ClientDataSetIMMOBILI.first();
        primo = int(d.ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
        // Leaves the dataset on a new, unposted property, so secondo is read from that row before
        // the post below.
        ValoriDefaultImmobile(
            d.ClientDataSetIMMOBILI, int(d.ClientDataSetIMMOBILI.fieldByName("IDLOTTO").asInteger()), 1);
        secondo = int(d.ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
        d.ClientDataSetIMMOBILI.post();
        // The tree is filled only after both properties are posted, because apri looks for their
        // nodes in it.
        f->SettaPratica();
        f->PopolaAlberoImmobili(0, false, 0, false);
        apri(primo);
    }

    ClientDataSet &immobili() { return f->documento().ClientDataSetIMMOBILI; }
    // The cast to a reference throws std::bad_cast if the form holds another kind of sheet, so a
    // test can't go on with a wrong one.
    FoglioStimaLiberaEditor &foglio() { return dynamic_cast<FoglioStimaLiberaEditor &>(f->foglioStimaLibera()); }
    // Returns at the first node matching both type and id; reaching the end of the loop is a
    // failure. FAIL leaves only this function, so the caller continues.
    void apri(int id)
    {
        for (const QModelIndex &n : f->albero().tuttiINodi())
            if (f->albero().tipo(n) == NodoStimaLibera && f->albero().id(n) == id)
                return f->focalizzaNodo(n);
        FAIL() << "no free-valuation node";
    }
    double stimato() { return immobili().fieldByName("VALORESTIMATOTOT").asFloat(); }
    // Sheet, column and row count from one here, while the sheet's own calls count from zero and
    // take the row first. So cella(1, 3, 10) means C10 on the first sheet, the cell that
    // enterText(9, 2, ...) types into.
    void cella(int foglio, int colonna, int riga)
    {
        immobili().edit();
        immobili().fieldByName("DEFAULTFOGLIO").setAsInteger(foglio);
        immobili().fieldByName("DEFAULTCOLONNA").setAsInteger(colonna);
        immobili().fieldByName("DEFAULTRIGA").setAsInteger(riga);
        immobili().post();
    }
};

TEST_F(StimaLibera, ThePropertyGetsACopyOfTheShippedModelWithItsFormulas)
{
    ASSERT_NE(foglio().cartella(), nullptr);
    EXPECT_EQ(foglio().fileCaricato(), FileStimaLibera(f->documento().cArchivioPath, QString::number(primo)));
    // The arguments are sheet, row and column from zero, so this is C10 of the copied model,
    // already calculated.
    EXPECT_DOUBLE_EQ(foglio().cartella()->numericValue(0, 9, 2), 168945);
    EXPECT_EQ(foglio().workbook().displayText(0, 9, 2), QStringLiteral("168.945,00"));
}

TEST_F(StimaLibera, TheChosenCellsValueIsTakenOnlyWhileTheValuesPageIsShown)
{
    // In Fatal mode the tester aborts as soon as the sheet's model breaks the item model rules, so
    // it watches all the edits below.
    QAbstractItemModelTester tester(foglio().view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    cella(1, 3, 10);
    // Formulas are typed in the Italian form: a comma for decimals, a semicolon between arguments.
    // Rounding 152340,504 to two places gives 152340,50.
    foglio().enterText(9, 2, QStringLiteral("=ARROTONDA(152340,504;2)"));
    EXPECT_DOUBLE_EQ(stimato(), 152340.50);

    // Equal at the field's two decimals: nothing is written.
    f->documento().lPraticaModificata = false;
    // 152340.504 differs from the stored 152340.50 only in the third decimal, so the property
    // stays unwritten and the document unmodified. The note typed next is outside the value cell
    // and must not mark it either.
    foglio().enterText(9, 2, QStringLiteral("=152340,504"));
    foglio().enterText(11, 0, QStringLiteral("nota"));
    EXPECT_FALSE(f->documento().lPraticaModificata);

    // Text, and then an error such as a division by zero, count as an estimate of zero; the
    // previous figure is not kept.
    foglio().enterText(9, 2, QStringLiteral("testo"));
    EXPECT_DOUBLE_EQ(stimato(), 0);
    foglio().enterText(9, 2, QStringLiteral("=1/0"));
    EXPECT_DOUBLE_EQ(stimato(), 0);

    // With another page in front, the 5 typed into the value cell is not taken and the estimate
    // stays at zero.
    f->mostraPagina(QStringLiteral("cxTabSheetIMMOBILI"));
    foglio().enterText(9, 2, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(stimato(), 0);
}

// The sheet's own menu offers the value cell: chosen there, the cell's value becomes the estimate. A new
// property starts at the cell the shipped workbook names (C10).
TEST_F(StimaLibera, TheSheetsMenuChoosesTheValueCell)
{
    immobili().first();
    ASSERT_TRUE(immobili().locate(QStringLiteral("IDUNICO"), {secondo}));
    EXPECT_EQ(immobili().fieldByName("DEFAULTCOLONNA").asInteger(), 3);
    EXPECT_EQ(immobili().fieldByName("DEFAULTRIGA").asInteger(), 10);
    apri(primo);
    // Starts from B2, so that ending at column 3 proves the dialog's choice was stored.
    cella(1, 2, 2);
    QStringList voci;
    // Keeps the previous handler, which is put back by hand once the menu has closed.
    const auto precedente = ModalRunner::setHandler([](QDialog &d) {
        auto *colonna = d.findChild<QComboBox *>(QStringLiteral("cxComboBoxCOLONNA"));
        auto *riga = d.findChild<QSpinBox *>(QStringLiteral("cxSpinEditRIGA"));
        ASSERT_TRUE(colonna && riga);
        // Looks the column up by its item data, the one-based number stored in DEFAULTCOLONNA, not
        // by its position in the list.
        colonna->setCurrentIndex(colonna->findData(3));
        riga->setValue(10);
        for (QPushButton *b : d.findChildren<QPushButton *>()) {
            // The button's text may carry an ampersand marking its shortcut key, which is removed
            // before comparing.
            if (b->text().remove(u'&') == QLatin1String("OK"))
                return b->click();
        }
        // Without an OK button the dialog is rejected, so that it can't stay open and block the
        // test.
        d.reject();
    });
    // The menu runs its own event loop while it is open, so the code that works it is queued
    // beforehand and fires inside that loop. The captured locals are still alive then, because the
    // emit below returns only after the menu closes.
    QTimer::singleShot(0, [&] {
        QMenu *menu = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String("PopupMenuOPERAZIONI"))
                menu = qobject_cast<QMenu *>(w);
        }
        if (!menu)
            return;
        // Triggering the command doesn't leave the loop, so voci also collects the entries that
        // follow it.
        for (QAction *a : menu->actions()) {
            voci << a->text();
            if (a->objectName() == QLatin1String("MenuItemIMPOSTASTIMALIBERA"))
                a->trigger();
        }
        menu->close();
    });
    // Stands for a right click on the sheet.
    emit foglio().view()->customContextMenuRequested(QPoint(5, 5));
    ModalRunner::setHandler(precedente);
    EXPECT_TRUE(voci.contains(QStringLiteral("Impostazioni foglio e cella valore stimato ...")))
        << voci.join(u'|').toStdString();
    EXPECT_EQ(immobili().fieldByName("DEFAULTCOLONNA").asInteger(), 3);
    EXPECT_DOUBLE_EQ(stimato(), 168945);
}

// The free valuation's value goes through the chain's rounding: the rounded value, which the lot's total sums,
// is this estimate's, not the previous method's.
TEST_F(StimaLibera, TheRoundedValueFollowsTheWorkbooksValue)
{
    immobili().edit();
    // A leftover figure from another method, which the workbook's value must replace even though
    // rounding is off.
    immobili().fieldByName("VALORESTIMATOTOTROUND").setAsFloat(193880);
    immobili().fieldByName("VALORESTIMATOROUNDED").setAsBoolean(false);
    immobili().post();
    cella(1, 3, 10);
    foglio().enterText(9, 2, QStringLiteral("209628,5"));
    EXPECT_DOUBLE_EQ(stimato(), 209628.5);
    EXPECT_DOUBLE_EQ(immobili().fieldByName("VALORESTIMATOTOTROUND").asFloat(), 209628.5);

    immobili().edit();
    immobili().fieldByName("VALORESTIMATOROUNDED").setAsBoolean(true);
    // With rounding on, the value becomes a multiple of 1000: 209428.5 gives 209000.
    immobili().fieldByName("ROUNDMETODO").setAsString(QStringLiteral("1000"));
    immobili().post();
    foglio().enterText(9, 2, QStringLiteral("209428,5"));
    EXPECT_DOUBLE_EQ(immobili().fieldByName("VALORESTIMATOTOTROUND").asFloat(), 209000);
}

TEST_F(StimaLibera, ACellOutsideTheWorkbookGivesZero)
{
    immobili().edit();
    // Starts from a value other than zero, so that the zero found at the end must have been
    // written.
    immobili().fieldByName("VALORESTIMATOTOT").setAsFloat(1000);
    immobili().post();
    // Third sheet, column Y, row 400: the shipped workbook has a single sheet, so the cell doesn't
    // exist. The title typed next is what makes the estimate be worked out again.
    cella(3, 25, 400);
    foglio().enterText(0, 0, QStringLiteral("Titolo"));
    EXPECT_DOUBLE_EQ(stimato(), 0);
}

TEST_F(StimaLibera, ANumberTypedIntoATwoDecimalPercentageCellIsAPercentage)
{
    // Gives the cell the built-in format 0.00%, so a plain 7,5 is stored as 0.075 and shown as
    // 7,50%.
    foglio().workbook().cell(0, 14, 1).format.builtInFormat = 10;
    foglio().enterText(14, 1, QStringLiteral("7,5"));
    EXPECT_DOUBLE_EQ(foglio().workbook().numericValue(0, 14, 1), 0.075);
    EXPECT_EQ(foglio().workbook().displayText(0, 14, 1), QStringLiteral("7,50%"));
    // Typed with its sign, or into another format, the number stays as typed.
    foglio().enterText(14, 1, QStringLiteral("7,5%"));
    EXPECT_DOUBLE_EQ(foglio().workbook().numericValue(0, 14, 1), 0.075);
    // This cell has no percentage format, so 7,5 stays 7.5.
    foglio().enterText(3, 4, QStringLiteral("7,5"));
    EXPECT_DOUBLE_EQ(foglio().workbook().numericValue(0, 3, 4), 7.5);
}

TEST_F(StimaLibera, TheCellIsChosenInTheDialogAndItsValueTakenAtOnce)
{
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &form = dynamic_cast<TImpostaStimaLiberaForm &>(d);
        EXPECT_EQ(form.cxComboBoxFOGLIO->count(), 1);
        EXPECT_EQ(form.cxComboBoxCOLONNA->count(), 25);
        // Twenty-five columns run from A to Y, so index 24 is Y; index 2 below is C and is stored
        // as 3.
        EXPECT_EQ(form.cxComboBoxCOLONNA->itemText(24), QStringLiteral("Y"));
        form.cxComboBoxFOGLIO->setCurrentIndex(0);
        form.cxComboBoxCOLONNA->setCurrentIndex(2);
        form.cxSpinEditRIGA->setValue(10);
        form.cxButtonOKClick();
    });
    EXPECT_TRUE(f->Trafficator(54, QString(), 0, 0));
    // The expectations in the handler count only if it ran, so the number of dialogs handled is
    // checked too.
    EXPECT_EQ(gestore.handled(), 1);
    EXPECT_EQ(immobili().fieldByName("DEFAULTCOLONNA").asInteger(), 3);
    EXPECT_DOUBLE_EQ(stimato(), 168945);
}

TEST_F(StimaLibera, CancellingTheDialogDiscardsThePropertysUnpostedEdits)
{
    const QString prima = immobili().fieldByName("DESCRIZIONE").asString();
    // The edit is left open on purpose: cancelling must undo the whole pending row, not just the
    // choice of cell.
    immobili().edit();
    immobili().fieldByName("DESCRIZIONE").setAsString(QStringLiteral("non confermata"));
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &form = dynamic_cast<TImpostaStimaLiberaForm &>(d);
        form.cxSpinEditRIGA->setValue(7);
        form.cxButtonANNULLAClick();
    });
    EXPECT_FALSE(ImpostaStimaLiberaCella(*f));
    EXPECT_EQ(immobili().fieldByName("DESCRIZIONE").asString(), prima);
    EXPECT_NE(immobili().fieldByName("DEFAULTRIGA").asInteger(), 7);
}

TEST_F(StimaLibera, TheEditedWorkbookIsSavedWhenAnotherPropertyIsShown)
{
    // C8 feeds the formula in C10: with 200 typed there the result doubles, from 168945 to 337890.
    foglio().enterText(7, 2, QStringLiteral("200"));
    // Moving to the other property's node is what saves the first workbook, with no explicit save.
    // The second property shows its own copy, still at 168945.
    apri(secondo);
    const Workbook salvato = Workbook::loadXlsx(FileStimaLibera(f->documento().cArchivioPath, QString::number(primo)));
    EXPECT_DOUBLE_EQ(salvato.numericValue(0, 9, 2), 337890);
    EXPECT_EQ(foglio().hint(), QString::number(secondo));
    EXPECT_DOUBLE_EQ(foglio().workbook().numericValue(0, 9, 2), 168945);
}

TEST_F(StimaLibera, AnotherModelIsShownAtOnceAndWrittenOnlyByTheNextSave)
{
    TempFolder sistema;
    principale.config.cSystemPath = sistema.path();
    Workbook modello;
    modello.addSheet(QStringLiteral("Altro modello"));
    modello.setInput(0, 0, 0, QStringLiteral("42"));
    QDir().mkpath(sistema.filePath(QStringLiteral("SCHEMISTIMALIBERA")));
    // Models are looked up in this subfolder of the system path and listed by file name without
    // the extension.
    modello.saveXlsx(sistema.filePath(QStringLiteral("SCHEMISTIMALIBERA/Stima a reddito.xlsx")));
    const QString proprio = FileStimaLibera(f->documento().cArchivioPath, QString::number(primo));
    // The bytes of the property's file before the change, to prove later that choosing a model
    // doesn't touch it.
    const QByteArray prima = [&] {
        QFile file(proprio);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &lista = dynamic_cast<TStringListSelectionForm &>(d);
        EXPECT_EQ(lista.windowTitle(), QStringLiteral("Selezione modello"));
        EXPECT_EQ(lista.ListBoxSELEZIONE->item(0)->text(), QStringLiteral("Stima a reddito"));
        // The choice is set directly, as a click on the first row would do, and accept closes the
        // dialog.
        lista.nSelezione = 0;
        lista.accept();
    });
    // Command 53 asks one question before the new model takes the place of the current sheet, so
    // the Yes is queued first.
    prompter.answerMessage(ModalResult::Yes);
    EXPECT_TRUE(f->Trafficator(53, QString(), 0, 0));
    EXPECT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_EQ(foglio().workbook().sheetName(0), QStringLiteral("Altro modello"));
    QFile file(proprio);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), prima);
    // Closed before SalvaTutto writes the same file.
    file.close();
    f->SalvaTutto();
    EXPECT_EQ(Workbook::loadXlsx(proprio).sheetName(0), QStringLiteral("Altro modello"));
}

TEST_F(StimaLibera, ADamagedWorkbookIsShownAsAnErrorAndNeverWrittenOver)
{
    const QString file = FileStimaLibera(f->documento().cArchivioPath, QString::number(secondo));
    QFile danneggiato(file);
    // WriteOnly truncates the workbook, so the file is damaged before the property is shown for
    // the first time.
    ASSERT_TRUE(danneggiato.open(QIODevice::WriteOnly));
    danneggiato.write("non è una cartella di lavoro");
    danneggiato.close();
    apri(secondo);
    EXPECT_EQ(foglio().cartella(), nullptr);
    // An edit followed by a change of property would normally save, as the test above shows; here
    // both must leave the file's bytes alone.
    foglio().enterText(0, 0, QStringLiteral("1"));
    apri(primo);
    ASSERT_TRUE(danneggiato.open(QIODevice::ReadOnly));
    EXPECT_EQ(danneggiato.readAll(), QByteArray("non è una cartella di lavoro"));
}

// The same window, for its commands that call on other parts.
using ComandiFinestra = StimaLibera;

TEST_F(ComandiFinestra, ABaseTextIsComposedFromTheFileTheCommandCarries)
{
    const QString cTesto = temp.write(QStringLiteral("Lettera di prova.rtf"),
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Alla data $DATASTAMPA$: $IMMOBILE-I$\\par }");
    // Records the file that would be opened, so no program is launched by the test.
    RecordingShellOpener apertura;
    ScopedModalHandler dialogo([](QDialog &d) {
        auto &form = dynamic_cast<TComponiTestiBaseForm &>(d);
        // The date chosen here becomes the prefix of the output name, 2026.12.27, followed by the
        // template's name in capitals.
        form.cxDateEditDATASTAMPA->setDate(QDate(2026, 12, 27));
        form.cxButtonSTAMPAClick();
    });
    EXPECT_TRUE(f->Trafficator(27, cTesto, 0, 0));
    EXPECT_EQ(dialogo.handled(), 1);
    const QString cUscita
        = QDir(f->documento().cArchivioPath).filePath(QStringLiteral("2026.12.27.LETTERA DI PROVA.RTF"));
    EXPECT_EQ(apertura.opened, QStringList {cUscita});
    QFile uscita(cUscita);
    ASSERT_TRUE(uscita.open(QIODevice::ReadOnly));
    // The template has only the marker $IMMOBILE-I$, never this word, so finding it shows that the
    // marker was replaced.
    EXPECT_TRUE(uscita.readAll().contains("IMMOBILI"));
}

TEST_F(ComandiFinestra, TheCompanionIsAskedFromThePageOfWhatItWillFill)
{
    EXPECT_TRUE(f->Trafficator(15, QString(), 0, 0));
    EXPECT_EQ(f->paginaAttiva(), QStringLiteral("cxTabSheetSOGGETTI"));
    EXPECT_TRUE(f->Trafficator(20, QString(), 0, 0));
    EXPECT_EQ(f->paginaAttiva(), QStringLiteral("cxTabSheetPROFESSIONISTA"));
    // Command 15 asks with false and command 20 with true, in that order, each after moving to its
    // own page.
    EXPECT_EQ(principale.richiesteCompagno, (QList<bool> {false, true}));
}

} // namespace
