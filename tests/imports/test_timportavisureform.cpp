/*
 * Runs the survey import from file to document through its dialog, and the conversion of a survey
 * into a workbook. EseguiImportazioneVisura opens the dialog modally, so a test installs a
 * ScopedModalHandler first; its callback works on the open dialog, and the document is checked
 * once the call has returned. The ScriptedPrompter collects the messages shown and supplies
 * prepared answers. PDF surveys are generated from positioned texts, and the workbook is read back
 * by a Python script.
 */
#include "documentovisuratest.h"
#include "imports/importazioni.h"
#include "imports/timportavisureform.h"
#include "platform/core/valtorerror.h"
#include "righevisuratest.h"
#include "visurapdftest.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using visuratest::DocumentoVisura;
using visuratest::TestoPagina;

namespace {

// A survey page of ROMA: a flat with its garage merged, a shop, a land parcel; and one owner.
std::vector<TestoPagina> paginaRoma()
{
    // Yields four grid rows that the tests address by index: 0 the flat, 1 its merged sub-unit 4,
    // 2 the shop and 3 the land parcel. Changing the order or number of these pieces changes the
    // expected indexes and counts below.
    return {{30, 40, "Visura per soggetto"}, {30, 60, "Immobili siti nel Comune di ROMA (Codice H501)"},
        {30, 80, "Catasto Fabbricati"}, {37, 120, "1"}, {117, 120, "12"}, {165, 120, "345"}, {206, 120, "3"},
        {306, 120, "A/2"}, {503, 120, "Euro 1.234,56"}, {562.5, 120, "VIA APPIA NUOVA n. 12;"}, {206, 135, "4"},
        {37, 160, "2"}, {117, 160, "12"}, {165, 160, "350"}, {306, 160, "C/1"}, {503, 160, "Euro 800,00"},
        {30, 200, "Catasto Terreni"}, {63, 240, "7"}, {100, 240, "45"}, {191, 240, "SEMINATIVO"}, {293, 240, "50"},
        {386, 240, "Euro 10,00"}, {30, 300, "ROSSI Mario nato a ROMA il 05/03/1960"}, {30, 312, "RSSMRA60C05H501X"}};
}

class ImportaVisure : public testing::Test {
protected:
    DocumentoVisura fixture;
    ScriptedPrompter prompter;

    QString pdf(const std::vector<TestoPagina> &pagina)
    {
        // The name is fixed, so a second call within one test overwrites the earlier PDF.
        const QString file = fixture.temp.filePath(QStringLiteral("visura.pdf"));
        visuratest::scriviVisuraPdf(file, {pagina});
        return file;
    }
    // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
    // giving a null pointer.
    static TImportaVisureForm &form(QDialog &d) { return dynamic_cast<TImportaVisureForm &>(d); }
    static void premi(QDialog &d, const QString &testo)
    {
        // Finds the button by its exact label, so the texts must match the dialog's wording. A
        // missing button is recorded as a failure but does not end the callback.
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == testo) {
                b->click();
                return;
            }
        ADD_FAILURE() << "pulsante assente: " << testo.toStdString();
    }
};

TEST_F(ImportaVisure, ANewDocumentFromASurveyPdf)
{
    const QString file = pdf(paginaRoma());
    ScopedModalHandler handler([&](QDialog &d) {
        TImportaVisureForm &f = form(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Importa dati da visura (formato PDF)"));
        // With a new document the rows are spread over several properties, so the column naming
        // the property is shown. The option for one property per row is hidden.
        EXPECT_FALSE(f.grigliaImmobili()->isColumnHidden(2));
        EXPECT_TRUE(f.checkImmobilePerRiga()->isHidden());
        EXPECT_EQ(f.grigliaImmobili()->model()->rowCount(), 4);
        const QAbstractItemModel *m = f.grigliaImmobili()->model();
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Immobile"));
        // The number before the municipality is the property a row will go to: buildings of ROMA
        // go to 1 and its land to 2, which matches the two properties counted after the import.
        EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("1) ROMA (RM)"));
        EXPECT_EQ(m->index(3, 2).data().toString(), QStringLiteral("2) ROMA (RM)"));
        EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Optional: when the variable holds a path, a picture of the dialog is saved there. The
        // window must be exposed before it is grabbed; otherwise the picture could be taken before
        // it is painted.
        const QByteArray shot = qgetenv("VALTOR_SCREENSHOT");
        if (!shot.isEmpty()) {
            f.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
            QTest::qWait(200);
            f.grab().save(QString::fromLocal8Bit(shot));
        }
        premi(d, QStringLiteral("OK"));
    });
    // No target property is given (-1) and the last argument is true, which is how these tests ask
    // for a new document.
    EXPECT_TRUE(Importazioni().EseguiImportazioneVisura(file, &fixture, false, -1, false, true));
    EXPECT_EQ(handler.handled(), 1);
    EXPECT_EQ(fixture.doc->ClientDataSetIMMOBILI.recordCount(), 2);
    EXPECT_EQ(fixture.doc->ClientDataSetSOGGETTI.recordCount(), 1);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

TEST_F(ImportaVisure, CancellingAnImportIntoAnExistingDocumentChangesNothingAndStillSucceeds)
{
    // A building property in ROMA, which is why the dialog opens with the building rows ticked and
    // the land row not.
    fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    const QString file = pdf(paginaRoma());
    ScopedModalHandler handler([&](QDialog &d) {
        TImportaVisureForm &f = form(d);
        f.show();
        // All rows go to the one target property, so the column naming it has nothing to tell.
        EXPECT_TRUE(f.grigliaImmobili()->isColumnHidden(2));
        EXPECT_TRUE(f.gruppoGriglia()->title().startsWith(
            QStringLiteral("Selezionare i dati catastali da importare per l'immobile sito in ROMA")))
            << f.gruppoGriglia()->title().toStdString();
        // the two building rows of ROMA are ticked, the land row is not
        const QAbstractItemModel *m = f.grigliaImmobili()->model();
        // Watches the model during the selection calls that follow; in fatal mode an inconsistent
        // index or signal aborts the run at once.
        QAbstractItemModelTester tester(
            f.grigliaImmobili()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(m->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Replaces the selection rather than adding to it: the land row gets ticked and the
        // building rows lose their tick.
        f.SelezionaSoloComune(QStringLiteral("CT"));
        EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        EXPECT_EQ(m->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Ticks one row through the model, the path a click on its check box in the grid takes.
        f.grigliaImmobili()->model()->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        f.SelezionaTutti(false);
        EXPECT_EQ(m->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        premi(d, QStringLiteral("Annulla"));
    });
    // Cancelling still returns true to the caller; that nothing was written shows in the cadastral
    // table, which stays empty.
    EXPECT_TRUE(Importazioni().EseguiImportazioneVisura(file, &fixture, false, 1, false, false));
    EXPECT_EQ(handler.handled(), 1);
    EXPECT_EQ(fixture.doc->ClientDataSetDATICATASTALI.recordCount(), 0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().startsWith(
        QStringLiteral("Operazione terminata. Sono stati importati 3 immobili situati nel comune di ROMA.")))
        << prompter.messageTexts().first().toStdString();
}

TEST_F(ImportaVisure, AnXmlSurveyIsWrittenIntoTheTargetPropertyOnOk)
{
    const int id = fixture.aggiungiImmobile(2, QString());
    ScopedModalHandler handler([&](QDialog &d) {
        TImportaVisureForm &f = form(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Importa dati da visura per soggetto (formato XML)"));
        EXPECT_EQ(f.grigliaImmobili()->model()->rowCount(), 7);
        // The count after the import covers buildings and land alike, so everything is ticked
        // whatever selection the dialog opened with.
        f.SelezionaTutti(true);
        premi(d, QStringLiteral("OK"));
    });
    EXPECT_TRUE(Importazioni().EseguiImportazioneVisura(
        sourcePath(QStringLiteral("tests/fixtures/visure/visura-soggetto.xml")), &fixture, false, id, true, false));
    ClientDataSet &dc = fixture.doc->ClientDataSetDATICATASTALI;
    // Drops any range on a single property so that the count covers the whole table. The seven
    // grid rows give five here because two are merged into another row.
    dc.cancelRange();
    // three building rows (two merged into the first) and three land rows
    EXPECT_EQ(dc.recordCount(), 5);
}

TEST_F(ImportaVisure, WithoutRightsAndSharesOkAsksAndNoKeepsTheDialogOpen)
{
    const int id = fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    const QString file = pdf(paginaRoma());
    bool lAperto = false;
    ScopedModalHandler handler([&](QDialog &d) {
        TImportaVisureForm &f = form(d);
        // Forced to false so that OK has to ask for confirmation before writing.
        f.lDirittiQuoteOK = false;
        // Queued before the click, because the question is asked and answered while the click is
        // still being handled.
        prompter.answerMessage(ModalResult::No);
        // The dialog has to be visible first, or isVisible after the click could not tell a dialog
        // left open from one never shown.
        f.show();
        premi(d, QStringLiteral("OK"));
        // Read inside the callback and kept in an outer variable, since the dialog's state is of
        // interest only before reject closes it.
        lAperto = f.isVisible() && f.result() == 0;
        f.reject();
    });
    EXPECT_TRUE(Importazioni().EseguiImportazioneVisura(file, &fixture, false, id, true, false));
    EXPECT_TRUE(lAperto);
    EXPECT_TRUE(prompter.messageTexts().last().startsWith(QStringLiteral("Non sono stati specificati i diritti")));
    EXPECT_EQ(fixture.doc->ClientDataSetDATICATASTALI.recordCount(), 0);
}

// The group edit of the survey's rows sets rights and shares for the rows imported; afterwards OK no longer asks.
TEST_F(ImportaVisure, TheGroupEditSetsRightsAndSharesOfEveryRow)
{
    const int id = fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    const QString file = pdf(paginaRoma());
    bool lQuote = false;
    ScopedModalHandler handler([&](QDialog &d) {
        // The callback serves two dialogs. ModificaGruppo opens the group edit while the callback
        // is still busy with the import dialog, so it is entered a second time, and the type of
        // the dialog decides which part runs.
        if (auto *f = dynamic_cast<TImportaVisureForm *>(&d)) {
            QAbstractItemModelTester tester(
                f->grigliaImmobili()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            f->SelezionaTutti(true);
            f->ModificaGruppo();
            // Taken right after the group edit and before OK, to show that the edit itself set the
            // flag.
            lQuote = f->lDirittiQuoteOK;
            premi(d, QStringLiteral("OK"));
            return;
        }
        // The group edit itself: every row, full ownership of one half.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modifica dati per gruppi di immobili"));
        // Only the check box is set; the right itself is left at the dialog's preset, which the
        // rows must later show as PIENA PROPRIETA'.
        d.findChild<QCheckBox *>(QStringLiteral("cxCheckBoxDIRITTO"))->setChecked(true);
        d.findChild<QCheckBox *>(QStringLiteral("cxCheckBoxQUOTA"))->setChecked(true);
        // Only the divisor is changed, turning the preset share into one half.
        d.findChild<QSpinBox *>(QStringLiteral("cxSpinEditDIVORE"))->setValue(2);
        d.accept();
    });
    EXPECT_TRUE(Importazioni().EseguiImportazioneVisura(file, &fixture, false, id, true, false));
    EXPECT_TRUE(lQuote);
    ClientDataSet &dc = fixture.doc->ClientDataSetDATICATASTALI;
    dc.cancelRange();
    // Without this an empty table would skip the loop and the test would pass without checking a
    // single row.
    ASSERT_GT(dc.recordCount(), 0);
    for (dc.first(); !dc.eof(); dc.next()) {
        EXPECT_EQ(dc.fieldByName(QStringLiteral("DIRITTO")).asString(), QStringLiteral("PIENA PROPRIETA'"));
        EXPECT_EQ(dc.fieldByName(QStringLiteral("DIVORE")).asInteger(), 2);
        // Each imported parcel has its cadastral value: the flat, 1,234.56 x 120 x 1.05 for one half.
        if (dc.fieldByName(QStringLiteral("CATEGORIA")).asString() == QLatin1String("A/2")) {
            // 1234.56 * 120 * 1.05 = 155554.56, and half of that is 77777.28.
            EXPECT_DOUBLE_EQ(dc.fieldByName(QStringLiteral("VALORECATASTALE")).asFloat(), 77777.28);
        }
    }
    EXPECT_FALSE(prompter.messageTexts().join(u'|').contains(QStringLiteral("Non sono stati specificati")));
}

// A write that fails (its rows taken back by the writer) keeps the dialog open and is no success for the caller.
TEST_F(ImportaVisure, AFailedWriteKeepsTheDialogOpenAndReportsNoSuccess)
{
    const int id = fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    const QString file = pdf(paginaRoma());
    bool lAperto = false;
    ScopedModalHandler handler([&](QDialog &d) {
        TImportaVisureForm &f = form(d);
        // Skips the question about rights and shares, so that the only message left to expect is
        // the error of the write.
        f.lDirittiQuoteOK = true;
        f.SelezionaTutti(true);
        f.show();
        // Closing the table the rows go into makes the write fail once OK is pressed.
        fixture.doc->ClientDataSetDATICATASTALI.close();
        premi(d, QStringLiteral("OK"));
        lAperto = f.isVisible() && f.result() == 0;
        f.reject();
    });
    // Closing the dialog without importing returns true in the tests above; here the earlier
    // failed write makes the result false.
    EXPECT_FALSE(Importazioni().EseguiImportazioneVisura(file, &fixture, false, id, true, false));

    EXPECT_TRUE(lAperto);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
}

TEST_F(ImportaVisure, AFileWithoutRowsOrDamagedShowsWhyAndOpensNoDialog)
{
    // A dialog appearing at all is a failure, since both files have to be turned down before one
    // is opened.
    ScopedModalHandler handler([](QDialog &) { ADD_FAILURE() << "finestra mostrata"; });
    const QString vuota = pdf({{30, 40, "Nessun immobile"}});
    EXPECT_FALSE(Importazioni().EseguiImportazioneVisura(vuota, &fixture, false, -1, false, true));
    // The XML is cut after two opening tags, so it fails as a document before any survey data is
    // looked for.
    const QString rotto = fixture.temp.write(QStringLiteral("rotta.xml"), "<R><VisuraSoggettoAttuale>");
    EXPECT_FALSE(Importazioni().EseguiImportazioneVisura(rotto, &fixture, false, -1, false, false));
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messageTexts()[0], QStringLiteral("Nessun dato disponibile nel file selezionato."));
    EXPECT_TRUE(prompter.messageTexts()[1].startsWith(QStringLiteral("Il file della visura non è un documento XML")));
    // Two messages but one beep: only one of the two cases makes a sound.
    EXPECT_EQ(prompter.beeps(), 1);
}

} // namespace

namespace {

TEST_F(ImportaVisure, ASurveyConvertedIntoAWorkbookHasASheetOfBuildingsAndOneOfLand)
{
    // The check reads the workbook with a Python module, so without it the test is skipped rather
    // than failed.
    if (!pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl non è installato: la cartella di lavoro non può essere riletta.";
    std::vector<TestoPagina> pagina = paginaRoma();
    // A second municipality's building: a block of its own.
    for (const TestoPagina &t : std::vector<TestoPagina> {{30, 400, "Immobili siti nel Comune di MILANO (Codice F205)"},
             {30, 420, "Catasto Fabbricati"}, {37, 460, "3"}, {117, 460, "8"}, {165, 460, "12"}, {306, 460, "A/3"},
             {503, 460, "Euro 500,00"}, {562.5, 460, "VIA PO n. 1;"}})
        pagina.push_back(t);
    // Records the file the conversion asks to open, which is also how the test learns where the
    // workbook was written.
    RecordingShellOpener apertura;
    // The conversion works without a document, so the environment is put together by hand with the
    // municipality and land quality tables it looks things up in.
    AmbientePratica ambiente {fixture.config, fixture.valoriCaratteristiche};
    ambiente.ClientDataSetCOMUNIFORLOOKUP = &fixture.comuni;
    ambiente.ClientDataSetQUALITATERRENI = &fixture.qualita;
    ASSERT_TRUE(ConvertiVisuraInFoglio(pdf(pagina), ambiente));
    ASSERT_EQ(apertura.opened.size(), 1);
    const QString file = apertura.opened.first();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Visure.XLSX"));
    QString uscita;
    // Prints for each sheet a line with its title and merged ranges, a line with some column
    // widths, and one line for each row that is not empty. A cell reads as
    // address=value:alignment, with a star when bold.
    ASSERT_TRUE(runPython(QStringLiteral("import sys, openpyxl\n"
                                         "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                         "for ws in wb.worksheets:\n"
                                         "    print('#', ws.title, sorted(str(r) for r in ws.merged_cells.ranges))\n"
                                         "    print('w', [round(ws.column_dimensions[c].width, 1) for c in 'ABIJKL'])\n"
                                         "    for row in ws.iter_rows():\n"
                                         "        cells = [c for c in row if c.value is not None]\n"
                                         "        if cells:\n"
                                         "            print('|'.join('%s=%s:%s%s' % (c.coordinate, c.value, "
                                         "c.alignment.horizontal, '*' if c.font.b else '') for c in cells))\n"),
        {file}, uscita))
        << uscita.toStdString();
    const QStringList righe = uscita.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(righe.size(), 8) << uscita.toStdString();
    // The blocks follow the municipalities' order, one empty row between them.
    EXPECT_EQ(righe[0], QStringLiteral("# Catasto Fabbricati ['A1:L1', 'A6:L6']")) << uscita.toStdString();
    EXPECT_EQ(righe[1], QStringLiteral("w [4.3, 4.3, 11.4, 8.6, 54.3, 21.4]")) << uscita.toStdString();
    // Empty sheet rows are not printed, so list indexes and sheet rows differ: 2 is row 1 with the
    // title, 3 is row 3 with the headings, 4 the building of MILANO, 5 the title in row 6, 7 row 9
    // and 8 row 10. MILANO comes first although the survey lists it after ROMA.
    EXPECT_EQ(righe[2], QStringLiteral("A1=COMUNE DI MILANO:center*"));
    EXPECT_TRUE(righe[3].startsWith(QStringLiteral("A3=Prog.:center*|B3=Sez.:center*|C3=Fg.:center*")));
    EXPECT_TRUE(righe[3].endsWith(QStringLiteral("K3=Ubicazione:center*|L3=Graffati:center*")));
    EXPECT_EQ(righe[5], QStringLiteral("A6=COMUNE DI ROMA:center*"));
    // Cells without a value are not printed, so B, F and H are missing here. Sheet, parcel,
    // sub-unit and income are aligned right, category and address left.
    EXPECT_TRUE(righe[7].startsWith(QStringLiteral("A9=1:center|C9=12:right|D9=345:right|E9=3:right|G9=A/2:left|"
                                                   "J9=€ 1.234,56:right|K9=VIA APPIA NUOVA n. 12:left")))
        << righe[7].toStdString();
    // The merged sub-unit keeps a row of its own in the workbook and points to the parcel it is
    // joined to, unlike in a document, where it is folded into the main row.
    EXPECT_TRUE(righe[8].endsWith(QStringLiteral("L10=Graffato al mappale num. 345:left"))) << righe[8].toStdString();
    // The land sheet has ten columns, A to J, against the twelve of the buildings, and a single
    // block because only ROMA has land.
    EXPECT_TRUE(uscita.contains(QStringLiteral("# Catasto Terreni ['A1:J1']"))) << uscita.toStdString();
    // Row 4 is the first data row of a block that starts at row 1: title, empty row, headings,
    // then data.
    EXPECT_TRUE(uscita.contains(QStringLiteral("I4=€ "))) << uscita.toStdString();
}

} // namespace
