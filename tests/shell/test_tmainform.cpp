/*
 * Checks the main window as it stands with no document open: menus, toolbar, hints, enabled
 * commands and status bar. descriviMenu flattens the menu tree into indented lines, which are
 * compared as a whole with menuAttesi, so a changed caption, order, separator, shortcut or depth
 * shows as a differing line. The toolbar test walks the same tree to see that both places share
 * their QAction objects. Hints are sent to the form as status tip events and read back from the
 * first panel. MainFormMenu builds a new form for each test.
 */
#include "ambienteavvio.h"
#include "shell/tmainform.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSet>
#include <QStatusTipEvent>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using shelltest::AmbienteAvvio;

// One line per item: indented by depth, separators "-", submenus followed by their items, shortcuts in
// brackets, inline lists as "(name)".
void descriviMenu(const QList<QAction *> &azioni, int livello, QStringList &righe)
{
    // Two blanks for each level: an item at level 2, such as "Tutti i lotti", starts after four.
    const QString rientro(livello * 2, QLatin1Char(' '));
    for (QAction *a : azioni) {
        // Tested before visibility, so a separator gives "-" even when it is hidden.
        if (a->isSeparator()) {
            righe << rientro + QStringLiteral("-");
        } else if (!a->isVisible()) {
            // An invisible action marks the place of an inline list, as btnMRUItem and btnWindows
            // do. An ordinary command that became hidden would also be written this way and so
            // break the comparison.
            righe << rientro + QStringLiteral("(%1)").arg(a->objectName());
        } else {
            QString riga = rientro + a->text();
            // PortableText writes key names the same way on every platform and in every language,
            // so the expected list can hold them as fixed text.
            if (!a->shortcut().isEmpty())
                riga += QStringLiteral(" [%1]").arg(a->shortcut().toString(QKeySequence::PortableText));
            righe << riga;
            // The caption is already in the list, so the items follow it one level deeper. A
            // submenu that is still empty leaves its caption alone, as "Modifica testi base" does
            // in the expected list.
            if (a->menu())
                descriviMenu(a->menu()->actions(), livello + 1, righe);
        }
    }
}

// The whole menu bar, one string for each line that descriviMenu gives. The ampersand before an
// access key belongs to the caption, and so does the blank at the end of "Brogliaccio immobili ",
// because the comparison is exact. An item added, moved or renamed in the form has to be changed
// here at the same place and with the same indent.
const QStringList menuAttesi = {
    QStringLiteral("&File"),
    QStringLiteral("  Nuovo documento [Ctrl+N]"),
    QStringLiteral("  -"),
    QStringLiteral("  Nuovo documento da pratica RU.N.O. ..."),
    QStringLiteral("  Nuovo documento da visura in formato PDF ..."),
    QStringLiteral("  -"),
    QStringLiteral("  &Apri documento ... [Ctrl+F12]"),
    QStringLiteral("  &Chiudi documento"),
    QStringLiteral("  -"),
    QStringLiteral("  &Salva [Ctrl+S]"),
    QStringLiteral("  Salva con &nome ..."),
    QStringLiteral("  -"),
    QStringLiteral("  &Esci"),
    QStringLiteral("  (btnMRUItem)"),
    QStringLiteral("&Modifica"),
    QStringLiteral("  &Taglia [Ctrl+X]"),
    QStringLiteral("  &Copia [Ctrl+C]"),
    QStringLiteral("  &Incolla [Ctrl+V]"),
    QStringLiteral("  Duplica [F7]"),
    QStringLiteral("  -"),
    QStringLiteral("  Appendi [Ctrl+Ins]"),
    QStringLiteral("  Inserisci [Shift+Ins]"),
    QStringLiteral("  Elimina [Ctrl+Del]"),
    QStringLiteral("  -"),
    QStringLiteral("  Sposta su"),
    QStringLiteral("  Sposta giù"),
    QStringLiteral("Operazioni"),
    QStringLiteral("  Importazione dati da altra pratica ..."),
    QStringLiteral("  Importazione comparabili da altra pratica ..."),
    QStringLiteral("  -"),
    QStringLiteral("  Importazione dati da RU.N.O. ..."),
    QStringLiteral("  Importazione consulente tecnico da LUMA Studio Tecnico ..."),
    QStringLiteral("  Importazione committenti e proprietari da LUMA Studio Tecnico ..."),
    QStringLiteral("  -"),
    QStringLiteral("  Importazione dati immobili da visura catastale (PDF) ..."),
    QStringLiteral("  Importazione dati immobili da visura catastale (XML) ..."),
    QStringLiteral("  -"),
    QStringLiteral("  Carica un diverso modello di relazione ..."),
    QStringLiteral("&Stampe"),
    QStringLiteral("  Stampa relazione di stima"),
    QStringLiteral("  Stampa allegati alla relazione"),
    QStringLiteral("  Stampa relazione di stima ed allegati"),
    QStringLiteral("  Stampa schede descrittive immobili"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("  Stampa schede di valutazione immobili"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("    Tutti i lotti con riepilogo totali"),
    QStringLiteral("  Stampa dettaglio calcolo MCA"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("  Stampa fascicolo dei comparabili MCA"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("  -"),
    QStringLiteral("  Componi relazione di stima"),
    QStringLiteral("  Composizione schede descrittive immobili"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("  Composizione schede di valutazione immobili"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("    Tutti i lotti con riepilogo totali"),
    QStringLiteral("  -"),
    QStringLiteral("  Esporta schede di valutazione immobili"),
    QStringLiteral("    Tutti i lotti"),
    QStringLiteral("    Tutti i lotti con riepilogo totali"),
    QStringLiteral("  -"),
    QStringLiteral("  Stampe di utilità"),
    QStringLiteral("    Brogliaccio immobili "),
    QStringLiteral("    Brogliaccio immobili (formato XLS)"),
    QStringLiteral("    Check list documentazione"),
    QStringLiteral("    Check list sopralluogo"),
    QStringLiteral("  -"),
    QStringLiteral("  Composizione documenti integrativi"),
    QStringLiteral("Strumenti"),
    QStringLiteral("  Impostazioni generali ..."),
    QStringLiteral("  Modifica relazione di stima"),
    QStringLiteral("  Modifica testi base"),
    QStringLiteral("  Modifica schemi superfici"),
    QStringLiteral("  Tabelle di sistema"),
    QStringLiteral("    Comuni (e zone urbanistiche) ..."),
    QStringLiteral("    Qualità dei terreni ..."),
    QStringLiteral("    Criteri di ponderazione (superficie commerciale) ..."),
    QStringLiteral("    Coefficienti di differenziazione (valore ordinario)"),
    QStringLiteral("      Fabbricati ..."),
    QStringLiteral("      Terreni ..."),
    QStringLiteral("    Valori delle caratteristiche MCA"),
    QStringLiteral("      Livello di piano ..."),
    QStringLiteral("      Orientamento prevalente ..."),
    QStringLiteral("      Panorama ..."),
    QStringLiteral("      Stato di manutenzione ..."),
    QStringLiteral("      Affacci ..."),
    QStringLiteral("      Caratteristica libera #1 ..."),
    QStringLiteral("      Caratteristica libera #2 ..."),
    QStringLiteral("      Caratteristica libera #3 ..."),
    QStringLiteral("      Caratteristica libera #4 ..."),
    QStringLiteral("      Caratteristica libera #5 ..."),
    QStringLiteral("    -"),
    QStringLiteral("    Altra documentazione ..."),
    QStringLiteral("    Professionisti ..."),
    QStringLiteral("    Giudici ..."),
    QStringLiteral("    Vincoli ..."),
    QStringLiteral("    Servitù esistenti (o da costituire) ..."),
    QStringLiteral("    Descrizioni metodologie di stima ..."),
    QStringLiteral("    Quesito per il CTU ..."),
    QStringLiteral("    Documentazione occorrente ..."),
    QStringLiteral("  -"),
    QStringLiteral("  Converti visure catastali"),
    QStringLiteral("    In formato Microsoft Excel (XLSX) ..."),
    QStringLiteral("  -"),
    QStringLiteral("  Database browser ..."),
    QStringLiteral("  Informazioni di sistema ..."),
    QStringLiteral("  Ricerca aggiornamenti su internet ..."),
    QStringLiteral("Fi&nestra"),
    QStringLiteral("  Finestre affiancate orizzontalmente"),
    QStringLiteral("  Finestre affiancate verticalmente"),
    QStringLiteral("  Finestre in cascata"),
    QStringLiteral("  (btnWindows)"),
    QStringLiteral("&?"),
    QStringLiteral("  Help"),
    QStringLiteral("  Assistenza tecnica"),
    QStringLiteral("    Avvia assistenza remota ..."),
    QStringLiteral("    Apri ticket di assistenza tecnica ..."),
    QStringLiteral("  Ultime novità introdotte ..."),
    QStringLiteral("  -"),
    QStringLiteral("  Informazioni sul programma ..."),
};

// Gives each test a form of its own, built on the folders of the start-up environment. No test
// here opens a document, so the commands keep the state they have right after construction.
class MainFormMenu : public AmbienteAvvio {
protected:
    void SetUp() override
    {
        AmbienteAvvio::SetUp();
        // The folder entries are written before the form is built, so that they are there for
        // anything it looks up on the way.
        scriviCartelle(RegistryRoot::LocalMachine);
        form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        // The form goes first, while the environment it was built on still exists.
        form.reset();
        AmbienteAvvio::TearDown();
    }
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormMenu, ShowsAnEmptyFrameCaptionedValtor)
{
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Valtor"));
    // An assertion and not an expectation, because the next line uses the pointer.
    ASSERT_NE(form->mdiArea(), nullptr);
    EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
    // close returns true only if the close event was accepted: with no document open, nothing may
    // hold the window back.
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormMenu, MenuBarCaptionsOrderSeparatorsAndShortcuts)
{
    QStringList righe;
    // The form need not be shown for this: QAction::isVisible gives the action's own setting, not
    // whether it can be seen on the screen.
    descriviMenu(form->menuBar()->actions(), 0, righe);
    EXPECT_EQ(righe, menuAttesi);
}

TEST_F(MainFormMenu, ToolbarHoldsTheMenusCommandObjects)
{
    QStringList pulsanti;
    QSet<QAction *> nelMenu;
    // The function calls itself for submenus. A lambda held in an auto variable could not name
    // itself in its own initialiser, so it is stored in a std::function.
    std::function<void(const QList<QAction *> &)> raccogli = [&](const QList<QAction *> &azioni) {
        for (QAction *a : azioni) {
            // Separators and the actions that stand for submenus go into the set as well. They do
            // no harm, since it is only asked about the toolbar's commands.
            nelMenu.insert(a);
            if (a->menu())
                raccogli(a->menu()->actions());
        }
    };
    raccogli(form->menuBar()->actions());
    for (QAction *a : form->Toolbar->actions()) {
        pulsanti << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        if (!a->isSeparator()) {
            // The set compares pointers, so a second action with the same name or caption would
            // fail. With one shared object, enabling or disabling a command takes effect in the
            // menu and on the toolbar together.
            EXPECT_TRUE(nelMenu.contains(a)) << a->objectName().toStdString();
        }
    }
    // Object names are compared instead of captions, so a change of wording leaves this check
    // alone, while a change of order or grouping does not.
    EXPECT_EQ(pulsanti.join(QLatin1Char(' ')),
        QStringLiteral("btnNuovo btnApri btnSalva - btnTaglia btnCopia btnIncolla - btnAppendi btnInserisci "
                       "btnElimina btnDuplica - btnSpostaSu btnSpostaGiu - btnManuale btnAssistenzaRemota - btnEsci"));
    EXPECT_EQ(form->Toolbar->windowTitle(), QStringLiteral("Toolbar"));
}

TEST_F(MainFormMenu, HintsRepeatTheCaptionWithoutAccessKeyAndDots)
{
    // From "&Apri documento ..." the access key mark and the three dots go, but the blank before
    // the dots stays, so the hint ends in a space. "Sposta giù" has no dots and therefore no blank
    // at the end.
    EXPECT_EQ(form->btnApri->statusTip(), QStringLiteral("Apri documento "));
    EXPECT_EQ(form->btnSalvaConNome->statusTip(), QStringLiteral("Salva con nome "));
    EXPECT_EQ(form->btnSpostaGiu->statusTip(), QStringLiteral("Sposta giù"));
    // An exception to the rule: this hint has a wording of its own, shorter than the menu caption,
    // and the points inside RU.N.O. stay.
    EXPECT_EQ(form->btnNuovoDaRUNO->statusTip(), QStringLiteral("Da pratica RU.N.O."));
    EXPECT_EQ(form->btnNuovoDaVisura->statusTip(), QStringLiteral("Nuovo documento da visura in formato PDF "));
    // Separators carry no icon and are let through; every command on the toolbar must have one.
    for (QAction *a : form->Toolbar->actions())
        EXPECT_TRUE(a->isSeparator() || !a->icon().isNull()) << a->objectName().toStdString();
}

TEST_F(MainFormMenu, DocumentCommandsAreDisabledWithoutADocument)
{
    // A menu is disabled through its menuAction, the action that stands for it in the menu bar.
    for (QMenu *m : {form->siMODIFICA, form->siOPERAZIONI, form->siSTAMPE})
        EXPECT_FALSE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    // Salva, Salva con nome and Chiudi share the File menu with commands that work without a
    // document, so they must be disabled one by one. Taglia and Appendi are on the toolbar too,
    // where disabling the Modifica menu does not reach them.
    for (QAction *a : {form->btnSalva, form->btnSalvaConNome, form->btnChiudi, form->btnTaglia, form->btnAppendi})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // None of these needs an open document, so they must stay available.
    for (QAction *a : {form->btnNuovo, form->btnApri, form->btnEsci, form->btnManuale})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainFormMenu, StatusBarPanels)
{
    // Panels are numbered from 0, and the hint is in panel 0. The cast gives null if the panel is
    // not a label, which the assertion catches before the pointer is used.
    auto *versione = qobject_cast<QLabel *>(form->pannelloStato(1));
    ASSERT_NE(versione, nullptr);
    EXPECT_EQ(versione->width(), 65);
    EXPECT_EQ(versione->alignment(), Qt::AlignCenter);
    EXPECT_EQ(form->pannelloStato(2)->width(), 155);
    // isHidden asks whether the bar itself was hidden. isVisible would be false in any case,
    // because this test never shows the form, and would prove nothing.
    EXPECT_TRUE(form->cxProgressBar1()->isHidden());
    const QList<QLabel *> tasti = form->pannelloStato(3)->findChildren<QLabel *>();
    QStringList testi;
    for (QLabel *l : tasti)
        testi << l->text();
    // The list is compared in order, so the indicator for capitals must come before the one for
    // the numeric keypad.
    EXPECT_EQ(testi, (QStringList {QStringLiteral("MAIU"), QStringLiteral("NUM")}));
}

// The hint is sent as it stands; mostrato says whether it must replace the text in the panel.
struct CasoSuggerimento {
    const char *name;
    const char *hint;
    bool mostrato;
};
VALTOR_PRINT_CASE_NAME(CasoSuggerimento)

class MainFormSuggerimento : public MainFormMenu, public ::testing::WithParamInterface<CasoSuggerimento> { };

TEST_P(MainFormSuggerimento, HintPanelSkipsTheFieldCommands)
{
    auto *pannello = qobject_cast<QLabel *>(form->pannelloStato(0));
    ASSERT_NE(pannello, nullptr);
    // A known text is put in first. Without it, a hint that was held back could not be told from
    // an empty one that was shown.
    pannello->setText(QStringLiteral("prima"));
    QStatusTipEvent evento(QString::fromUtf8(GetParam().hint));
    // sendEvent delivers at once, before it returns, so the event can live on the stack and the
    // panel can be read on the next line.
    QCoreApplication::sendEvent(form.get(), &evento);
    // For "CALCOLACF;CODFIS" the panel must still read "prima"; for "VERIFICAPIVA;PIVA" it must
    // read exactly that.
    EXPECT_EQ(pannello->text(), GetParam().mostrato ? QString::fromUtf8(GetParam().hint) : QStringLiteral("prima"));
}

// Held back are hints with TROVACAP, CALCOLACF, TROVAPROVINCIA or CALCOLAVALOREIMMOBILE. A
// semicolon alone is not enough, as VERIFICAPIVA;PIVA is shown, and "trovacap;CAP" is shown
// because case matters. The empty hint counts as shown: it clears the panel, so "prima" must be
// gone.
INSTANTIATE_TEST_SUITE_P(Suggerimenti, MainFormSuggerimento,
    ::testing::Values(CasoSuggerimento {"PostalCodeCommand", "TROVACAP;LSEDELEG;CAPSEDELEG", false},
        CasoSuggerimento {"FiscalCodeCommand", "CALCOLACF;CODFIS", false},
        CasoSuggerimento {"ProvinceCommand", "TROVAPROVINCIA;LNASCITA", false},
        CasoSuggerimento {"PropertyValueCommand", "CALCOLAVALOREIMMOBILE;X", false},
        CasoSuggerimento {"OtherCommandIsShown", "VERIFICAPIVA;PIVA", true},
        CasoSuggerimento {"CommandInLowerCaseIsShown", "trovacap;CAP", true},
        CasoSuggerimento {"PlainHint", "Apri documento ", true}, CasoSuggerimento {"EmptyHint", "", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
