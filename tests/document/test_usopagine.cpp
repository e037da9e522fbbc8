/*
 * Drives a real document window with keystrokes, clicks, drops and commands, then checks the
 * tables, widgets, messages and output files that result. The fixture builds a fresh document in a
 * temporary folder before each test, so tests depend on no order among themselves. The usual path
 * is to focus a tree node or open a page, append a row, type or set values, post the record and
 * read the outcome back. Dialog handlers and scripted answers have to be in place before the
 * action that opens the dialog or asks the question. The parameterised part reuses the same
 * fixture to run the print and export commands one by one.
 */
#include "common/editorrichtext.h"
#include "common/griglie.h"
#include "common/testirtf.h"
#include "common/tformulaform.h"
#include "common/tqeleditorform.h"
#include "composition/alberoperizia.h"
#include "composition/editoriperizia.h"
#include "composition/oscuradati.h"
#include "composition/paragrafischeda.h"
#include "composition/tabellecomposizione.h"
#include "composition/testilotto.h"
#include "composition/variabili.h"
#include "document/alberopratica.h"
#include "document/comandirighe.h"
#include "document/elencoallegati.h"
#include "document/grigliacomparabili.h"
#include "document/menuimmagine.h"
#include "document/menupagine.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "finestranuovapratica.h"
#include "finestraprincipalefinta.h"
#include "importazionifinte.h"
#include "platform/core/officeconversion.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/pdf/testopdf.h"
#include "platform/spell/spellhighlighter.h"
#include "platform/ui/modalrunner.h"
#include "store/allegatipratica.h"
#include "store/creatabelle.h"
#include "store/metodologia.h"
#include "store/operazionipratica.h"
#include "store/righepratica.h"
#include "store/routfile.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/finestravalutazione.h"
#include "valuation/mca_modello.h"
#include "valuation/saggiocapitalizzazione.h"
#include "valuation/tcalcolasuperficiform.h"
#include "valuation/tcostapproachform.h"
#include "valuation/twizardsaggioform.h"
#include "valuation/valoreomi.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A shown window on a new document, its pages driven with the keyboard as a user does.
class UsoPagine : public ::testing::Test {
protected:
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    // Takes the place of the message and file questions. Answers are queued with answerMessage and
    // answerText before the action that asks, and the messages raised are kept, so a test can also
    // prove that nothing was asked.
    ScriptedPrompter prompter;
    // Owned here alone and built in the constructor's body rather than in its initialiser list,
    // because the configuration of principale has to be filled in first.
    std::unique_ptr<TPraticaForm> finestra;

    // The order is fixed: temporary path and lookup tables first, then the window, then the
    // document's folder and tables, and InizializzaDocumento last, since it works on what is
    // already there. The final check is an EXPECT because googletest's fatal assertions return
    // from the function and cannot be used in a constructor.
    UsoPagine()
    {
        principale.config.cTempPath = temp.path();
        principale.caricaTabelleRicerca();
        finestra = std::make_unique<TPraticaForm>(principale);
        // Qt would delete the window by itself when it closes. The unique_ptr deletes it too, so
        // with the attribute on a closed window would be freed twice.
        finestra->setAttribute(Qt::WA_DeleteOnClose, false);
        // The working folder is made inside the temporary one, so whatever a test saves, attaches
        // or prints there goes away with the fixture.
        finestra->documento().cArchivioPath = CreaCartellaLavoro(temp.path());
        finestra->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
        // Writes the document's tables into the working folder, which is why the folder is
        // assigned two lines above and the document initialised one line below.
        CreaTabelleDocumento(finestra->documento().cArchivioPath, 1, principale.config);
        finestra->InizializzaDocumento();
        finestra->resize(1200, 900);
        finestra->show();
        // Widgets receive keyboard focus and focus changes only in an active window. Many tests
        // rely on a value being written as its editor is left, so without activation their typing
        // would not reach the tables.
        QApplication::setActiveWindow(finestra.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    }

    // The result refers to the document inside the window, so changes made through it are what the
    // pages see. Several dialog handlers call their own parameter d, which hides this function
    // inside them.
    DocumentoPratica &d() { return finestra->documento(); }

    // The search goes through all descendants and matches both the object name and the type W, so
    // a widget of another type gives null just as a missing one does. The failure recorded here
    // doesn't stop the test: a caller that goes on to use the pointer has to assert on it.
    template <typename W = QWidget> W *editore(const QString &nome)
    {
        W *w = finestra->findChild<W *>(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        return w;
    }

    // Leaves the new subject as the current record with its detail on the page. The ASSERT inside
    // returns from this helper only, so a failed append is reported while the calling test runs
    // on.
    void nuovoSoggetto()
    {
        finestra->mostraPagina(QStringLiteral("cxTabSheetSOGGETTI"));
        ContestoNuovaRiga c;
        c.cPagina = QStringLiteral("cxTabSheetSOGGETTI");
        ASSERT_TRUE(AppendiRigaPagina(d(), c));
        // The row is appended straight on the document, not through the window's command, so the
        // window's after-scroll handler is called by hand to bring the page's detail onto the new
        // record.
        finestra->ClientDataSetAfterScroll(d().ClientDataSetSOGGETTI);
        QApplication::processEvents();
    }

    // A new row of the page's table for the current property, as "Appendi" makes it.
    bool nuovaRiga(const QString &cPagina)
    {
        // The owner of the row is whatever property the properties table stands on at the time.
        // With more than one property in the document, focus the right node or move the cursor
        // before calling. A false result means no row was made, and callers assert on it.
        ContestoNuovaRiga c;
        c.cPagina = cPagina;
        c.nIdImmobile = d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger();
        return AppendiRigaPagina(d(), c);
    }

    // The item of the report page's "Variabili" menu that inserts the placeholder.
    QAction *voceVariabili(const QString &cNome)
    {
        // Returns null when the button has no menu or no item matches, so callers assert before
        // triggering. The text is compared whole, dollar signs included.
        auto *variabili = editore<QToolButton>("cxButtonVARIABILI");
        if (!variabili || !variabili->menu())
            return nullptr;
        // A std::function is needed because a lambda held in an auto variable cannot name itself
        // in its own body. The search is depth first: each item is compared before its submenu is
        // entered, and the first match ends it.
        std::function<QAction *(QMenu *)> cerca = [&](QMenu *menu) -> QAction * {
            for (QAction *a : menu->actions()) {
                if (a->text() == cNome)
                    return a;
                if (a->menu())
                    if (QAction *trovata = cerca(a->menu()))
                        return trovata;
            }
            return nullptr;
        };
        return cerca(variabili->menu());
    }

    // Reads the current record, so the cursor has to be on the wanted row. Numbers and dates come
    // back in their text form; checks on those types read the field directly instead.
    QString campo(ClientDataSet &t, const char *nome) { return t.fieldByName(QString::fromLatin1(nome)).asString(); }

    // The document valued by market comparison alone, its comparables page open; the page's grid.
    GrigliaComparabili *apriComparabili()
    {
        // The method is written and the tree filtered before the node is focused, since nodes of
        // methods not chosen are hidden. The grid is looked up without a recorded failure, so a
        // null result shows up only in the caller's own assertion.
        ClientDataSet &dati = d().ClientDataSetDATI;
        dati.edit();
        dati.fieldByName("METODOLOGIA").setAsInteger(2);
        dati.post();
        finestra->HideNodesByTipologia();
        finestra->focalizzaNodo(nodoDiTipo(NodoMCA));
        QApplication::processEvents();
        return finestra->findChild<GrigliaComparabili *>(QStringLiteral("cxDBVerticalGridMCA"));
    }

    // Gives the first node of the kind in the tree's order, or an invalid index when there is
    // none. With several properties or lots that is the first one's node; tests that need another
    // search by identifier as well.
    QModelIndex nodoDiTipo(int nTipo)
    {
        for (const QModelIndex &n : finestra->albero().tuttiINodi())
            if (finestra->albero().tipo(n) == nTipo)
                return n;
        return {};
    }

    // A property of Frascati valued by direct comparison at 2.500 €/m² on 83 m² of surface rows.
    void immobileValutato() { ImmobileValutatoDiProva(d()); }

    // The document made a court one, its layout and tree following.
    void praticaEsecuzione()
    {
        // The flag is posted first, then SettaPratica adapts the pages and the tree is filled
        // again, which brings in the nodes a court document has. Model indexes taken before this
        // call must be looked up again after it.
        ClientDataSet &dati = d().ClientDataSetDATI;
        dati.edit();
        dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
        dati.post();
        finestra->SettaPratica();
        finestra->PopolaAlberoImmobili(0, false, 0, false);
    }

    // On the surfaces page: 80 m² at 100 % and 10 m² at 30 %, typed into the grid.
    void digitaSuperfici()
    {
        // The two rows give 80 x 100 % + 10 x 30 % = 83 m² of commercial surface, the figure many
        // tests start from. The last row may still be in edit when this returns, so callers that
        // read the table itself post it first.
        const QModelIndex nodo = nodoDiTipo(NodoSuperfici);
        ASSERT_TRUE(nodo.isValid());
        finestra->focalizzaNodo(nodo);
        auto *griglia = editore<QTableView>("cxGridSUPERFICI");
        ASSERT_TRUE(griglia);
        // Watches the model until the function returns and aborts the run if it breaks Qt's rules
        // for models, for instance by inserting a row without announcing it. It has to exist
        // before the rows are appended to see that happen.
        QAbstractItemModelTester tester(griglia->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ContestoNuovaRiga c;
        c.cPagina = QStringLiteral("cxTabSheetSUPERFICI");
        c.nIdImmobile = d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger();
        // Each pair is the gross surface, written to column 2, and the percentage, written to
        // column 5. The values go in as text, as a cell editor would hand them over.
        for (const auto &[lorda, percentuale] : {std::pair {"80", "100"}, std::pair {"10", "30"}}) {
            ASSERT_TRUE(AppendiRigaPagina(d(), c));
            QAbstractItemModel *m = griglia->model();
            // The row just appended is taken to be the last of the model, so the count is read
            // again on each pass.
            const int riga = m->rowCount() - 1;
            ASSERT_TRUE(m->setData(m->index(riga, 2), QString::fromLatin1(lorda), Qt::EditRole));
            ASSERT_TRUE(m->setData(m->index(riga, 5), QString::fromLatin1(percentuale), Qt::EditRole));
        }
    }
};

// Follows the Italian fiscal code as its parts become known: surname, name, sex, birthplace and
// birth date, with the provinces and the postal code filled in from the towns. Each value is typed
// in its own editor, since leaving an editor is what sets off the derived fields.
TEST_F(UsoPagine, ASubjectTypedInGetsItsFiscalCodeProvincesAndPostalCode)
{
    nuovoSoggetto();
    ClientDataSet &s = d().ClientDataSetSOGGETTI;
    // A new subject has the automatic code switched on. Were it off, the checks on the code
    // further down would say nothing about the calculation.
    ASSERT_TRUE(s.fieldByName("CALCCODICE").asBoolean());
    digita(editore("cxDBSOGGETTICOGNOME-RAGSOC"), QStringLiteral("Rossi"));
    digita(editore("cxDBSOGGETTINOME"), QStringLiteral("Mario"));
    auto *sesso = editore<QComboBox>("cxDBSOGGETTISESSO");
    sesso->setCurrentIndex(sesso->findText(QStringLiteral("MASCHILE")));
    // setCurrentIndex changes the combo box without emitting activated, which Qt sends only for a
    // choice made by the user. The signal is emitted by hand so that the chosen sex reaches the
    // record.
    emit sesso->activated(sesso->currentIndex());
    digita(editore("cxDBSOGGETTILDINAS"), QStringLiteral("ROMA"));
    EXPECT_EQ(campo(s, "PDINAS"), "RM");
    digita(editore("cxDBSOGGETTIDDINAS"), QStringLiteral("05/03/1960"));
    EXPECT_EQ(s.fieldByName("DDINAS").asDate(), QDate(1960, 3, 5));
    // Nothing is typed here: the visit to the code's editor comes once all the data are in, and
    // the code is read after it.
    digita(editore("cxDBSOGGETTICODFIS"), QString());
    EXPECT_EQ(campo(s, "CODFIS").size(), 16) << campo(s, "CODFIS").toStdString();
    // The fixed part can be read off the data: RSS and MRA from the consonants of the surname and
    // name, 60 for the year, C for March, 05 for the day of a man, H501 for Rome. The sixteenth
    // character, a check letter, is covered by the length alone.
    EXPECT_TRUE(campo(s, "CODFIS").startsWith("RSSMRA60C05H501")) << campo(s, "CODFIS").toStdString();

    digita(editore("cxDBSOGGETTILDIRES"), QStringLiteral("MILANO"));
    EXPECT_EQ(campo(s, "PDIRES"), "MI");
    // The province's editor is visited without typing anything, then the postal code is read. It
    // is checked just for being filled, so the test does not depend on which code the tables give
    // for Milan.
    digita(editore("cxDBSOGGETTIPDIRES"), QString());
    EXPECT_FALSE(campo(s, "CAPDIRES").isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

// Covers the reading order of a typed date and the refusal of an impossible one. The day and month
// of 10/05/1970 could each be a month, so a swap would be stored as 5 October and caught here.
TEST_F(UsoPagine, ADateTypedIntoAnEmptyEditorIsTheDateStored)
{
    nuovoSoggetto();
    digita(editore("cxDBSOGGETTIDDINAS"), QStringLiteral("10/05/1970"));
    EXPECT_EQ(d().ClientDataSetSOGGETTI.fieldByName("DDINAS").asDate(), QDate(1970, 5, 10));
    // February has no 31st: the editor's text is refused with a message that names the field by
    // its label, and the record keeps 10 May 1970 instead of being emptied or moved to March.
    digita(editore("cxDBSOGGETTIDDINAS"), QStringLiteral("31/02/2025"));
    EXPECT_EQ(d().ClientDataSetSOGGETTI.fieldByName("DDINAS").asDate(), QDate(1970, 5, 10));
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {QStringLiteral("\"31/02/2025\" non è una data valida per \"Data di nascita\"")});
}

// The footer is read through its own text for each column, first without rows and then after two
// rows have been written into the grid.
TEST_F(UsoPagine, TheSurfacesFooterSumsTheRowsAsTheyChange)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoSuperfici));
    auto *piede = editore<PiedeGriglia>("cxGridSUPERFICIFooter");
    ASSERT_TRUE(piede);
    // With no rows the total is an empty text, not a zero.
    EXPECT_EQ(piede->testo(6), QString());
    digitaSuperfici();
    // Column 2 adds the gross surfaces, 80 + 10 = 90, and column 6 the commercial ones, 80 + 3 =
    // 83. Column 3 has no total, and its footer cell stays empty.
    EXPECT_EQ(piede->testo(2), QStringLiteral("m² 90,00"));
    EXPECT_EQ(piede->testo(6), QStringLiteral("m² 83,00"));
    EXPECT_EQ(piede->testo(3), QString());
}

// The values page shows the surface of the rows just typed; the lot page sums its properties and takes its
// reductions off.
TEST_F(UsoPagine, TheSurfacesTypedReachTheValuesAndTheLotPage)
{
    // Value 1 stands for direct comparison alone, so the values page focused below has its node in
    // the tree.
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1);
    d().ClientDataSetDATI.post();
    digitaSuperfici();
    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    QStringList superfici;
    // Several editors carry this same object name, which is why all of them are collected and
    // filtered by visibility. Exactly one may be on show, and it must hold the sum of the rows
    // just typed.
    for (auto *e : finestra->findChildren<QLineEdit *>(QStringLiteral("cxDBIMMOBILISUPCOMM")))
        if (e->isVisible())
            superfici << e->text();
    EXPECT_EQ(superfici, QStringList {QStringLiteral("83,00")});
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    immobili.edit();
    // A global coefficient of 1 keeps the sum plain: 83 m² x 2,000 €/m² = 166,000.
    immobili.fieldByName("COEFFGLOBALE").setAsFloat(1);
    immobili.fieldByName("VALORESTIMATOUNI").setAsFloat(2000);
    immobili.post();
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 166000);

    finestra->focalizzaNodo(nodoDiTipo(NodoLotto));
    auto *riepilogo = editore<QTreeWidget>("cxTreeListRIEPILOGOLOTTO");
    ASSERT_TRUE(riepilogo);
    // One row for the single property and one for the total.
    ASSERT_EQ(riepilogo->topLevelItemCount(), 2);
    EXPECT_EQ(riepilogo->topLevelItem(0)->text(6), QStringLiteral("166.000,00"));
    EXPECT_EQ(riepilogo->topLevelItem(1)->text(0), QStringLiteral("Totale"));
    EXPECT_EQ(riepilogo->topLevelItem(1)->text(7), QStringLiteral("166.000,00"));
    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    EXPECT_DOUBLE_EQ(lotti.fieldByName("VALORESTIMATO").asFloat(), 166000);
    // Ten per cent of 166,000 is 16,600, which leaves 149,400. Both the reduction and the net
    // value are expected as soon as the percentage has been typed, with no explicit recalculation
    // in between.
    digita(editore("cxDBLOTTIPERCRIDUZIONEVALORE"), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(lotti.fieldByName("RIDUZIONEVALORE").asFloat(), 16600);
    EXPECT_DOUBLE_EQ(lotti.fieldByName("VALORESTIMATO").asFloat(), 149400);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

// Two lots: a flat of 83 m² at 2,000 €/m² rounded to the thousand and a land priced per parcel (1,000 m² at
// 3.00 and 2,500 m² at 2.50) in the first, a shop with 100 m² at 1,500 €/m² and a net income of 12,000 at 4 %
// in the second. The summary, the lot page and the court report's lot text agree with the sums done by hand.
TEST_F(UsoPagine, ADocumentOfTwoLotsIsRecomputedEndToEnd)
{
    // The methods are bits of one number: 1 is direct comparison and 4 income capitalisation. Both
    // are on, so the shop can carry a comparison value and an income value side by side.
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1 | 4);
    d().ClientDataSetDATI.post();
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    // Writes to the property the table stands on, so each call must follow the line that made or
    // selected that property. QVariant lets one list mix numbers, flags and texts.
    auto scrivi = [&](const QList<std::pair<const char *, QVariant>> &valori) {
        immobili.edit();
        for (const auto &[campo, valore] : valori)
            immobili.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        immobili.post();
    };
    digitaSuperfici();
    // The lot's identifier is taken now, while the flat is still the current property; the calls
    // that follow move the cursor to the new ones.
    const int nLotto1 = immobili.fieldByName("IDLOTTO").asInteger();
    // The odd unit value of 2,000.50 gives a total that is not a round thousand, so the rounded
    // and unrounded figures differ and the summary's two columns can be told apart.
    scrivi({{"COEFFGLOBALE", 1.0}, {"VALORESTIMATOROUNDED", true}, {"ROUNDMETODO", QStringLiteral("1000")},
        {"VALORESTIMATOUNI", 2000.5}});
    // Appends a property to the first lot and leaves the cursor on it, so its identifier can be
    // read on the next line. The last argument is the kind, 2 for land here and 1 for the building
    // made below.
    ValoriDefaultImmobile(immobili, nLotto1, 2);
    const int nTerreno = immobili.fieldByName("IDUNICO").asInteger();
    scrivi({{"COEFFGLOBALE", 1.0}, {"VALOREUNISINGOLAPARTICELLA", true}});
    ClientDataSet &particelle = d().ClientDataSetDATICATASTALI;
    // Lifts the range that may be limiting the parcels to another property, before rows are
    // appended for the land.
    particelle.cancelRange();
    // With the value set per parcel, each row is priced alone: 1,000 x 3.00 = 3,000 and 2,500 x
    // 2.50 = 6,250, together 9,250.
    for (const auto &[ordine, superficie, unitario] : {std::tuple {1, 1000.0, 3.0}, std::tuple {2, 2500.0, 2.5}}) {
        particelle.append();
        particelle.fieldByName("IDIMMOBILE").setAsInteger(nTerreno);
        particelle.fieldByName("ORDINE").setAsInteger(ordine);
        particelle.fieldByName("CATASTO").setAsString(QStringLiteral("CT"));
        particelle.fieldByName("SUPCAT").setAsFloat(superficie);
        particelle.fieldByName("VALORESTIMATOUNITERRENO").setAsFloat(unitario);
        particelle.post();
    }
    const int nLotto2 = AppendiLotto(lotti);
    ValoriDefaultImmobile(immobili, nLotto2, 1);
    const int nNegozio = immobili.fieldByName("IDUNICO").asInteger();
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    superfici.append();
    superfici.fieldByName("IDIMMOBILE").setAsInteger(nNegozio);
    superfici.fieldByName("SUPLORDA").setAsFloat(100);
    superfici.fieldByName("COEFFICIENTE").setAsFloat(100);
    superfici.post();
    // The shop gets 100 m² x 1,500 = 150,000 by comparison and 12,000 / 4 % = 300,000 by income.
    // The two are far apart, so a mix-up between the methods would be plain in the totals.
    scrivi({{"COEFFGLOBALE", 1.0}, {"VALORESTIMATOUNI", 1500.0}, {"SAGGIOCAPITALIZZAZIONE", 4.0},
        {"REDDITONETTOANNUALE", 12000.0}});
    // Lots and properties were added directly to the tables, so the tree is filled again to give
    // them their nodes before any is looked up.
    finestra->PopolaAlberoImmobili(0, false, 0, false);

    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemRIEPILOGO"));
    auto *riepilogo = editore<QTreeWidget>("cxTreeListRIEPILOGO");
    ASSERT_TRUE(riepilogo);
    // Two lots and the grand total; the properties hang below their lot as children.
    ASSERT_EQ(riepilogo->topLevelItemCount(), 3);
    QTreeWidgetItem *lotto1 = riepilogo->topLevelItem(0);
    ASSERT_EQ(lotto1->childCount(), 2);
    // 83 x 2,000.50 = 166,041.50, rounded 166,000; 3,000 + 6,250.
    EXPECT_EQ(lotto1->child(0)->text(6), QStringLiteral("166.041,50"));
    EXPECT_EQ(lotto1->child(0)->text(7), QStringLiteral("166.000,00"));
    EXPECT_EQ(lotto1->child(1)->text(6), QStringLiteral("9.250,00"));
    // The lot adds the flat's rounded value, not the exact one: 166,000 + 9,250 = 175,250.
    EXPECT_EQ(lotto1->text(7), QStringLiteral("175.250,00"));
    QTreeWidgetItem *lotto2 = riepilogo->topLevelItem(1);
    EXPECT_EQ(lotto2->child(0)->text(3), QStringLiteral("300.000,00"));
    EXPECT_EQ(lotto2->child(0)->text(6), QStringLiteral("150.000,00"));
    // 175,250 + 150,000 = 325,250. The shop enters the total with its comparison value; the
    // 300,000 of income is displayed in its own column and not added.
    EXPECT_EQ(riepilogo->topLevelItem(2)->text(7), QStringLiteral("325.250,00"));
    // Column 3, which carries the income values, is on show because that method is chosen. Column
    // 4 stays hidden in this document.
    EXPECT_FALSE(riepilogo->isColumnHidden(3));
    EXPECT_TRUE(riepilogo->isColumnHidden(4));

    // The search is by kind and identifier, since both lots have a node of the same kind. Focusing
    // the node moves the lots table to that lot, as the next check confirms.
    for (const QModelIndex &n : finestra->albero().tuttiINodi())
        if (finestra->albero().tipo(n) == NodoLotto && finestra->albero().id(n) == nLotto1)
            finestra->focalizzaNodo(n);
    EXPECT_EQ(lotti.fieldByName("IDUNICO").asInteger(), nLotto1);
    EXPECT_DOUBLE_EQ(lotti.fieldByName("VALORESTIMATO").asFloat(), 175250);
    // The order of the properties is read from the tables in the working folder, so what is still
    // in memory has to be saved before it.
    finestra->SalvaTutto();

    QStringList ordinati;
    ElencoImmobiliOrdinati(d().cArchivioPath, ordinati);
    const TabelleComposizione tabelle = TabelleDaDocumento(d(), ordinati);
    const QString testo = TestoValutazioneLotto(tabelle, nLotto1, false);
    // The lot text must end in the same 175,250 the summary and the lot page show, so the three
    // ways of adding up agree. The second lot's text is checked the same way with its 150,000.
    EXPECT_TRUE(testo.contains(QStringLiteral("nello stato di fatto e di diritto in cui si trovano: € 175.250,00")))
        << testo.toStdString();
    EXPECT_TRUE(TestoValutazioneLotto(tabelle, nLotto2, false).endsWith(QStringLiteral("si trovano: € 150.000,00")));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

// The OMI buttons of the values page: without a semester the user is told; with one the calculation is printed
// from what was just typed.
TEST_F(UsoPagine, TheOmiButtonsPrintTheNormalValue)
{
    // Besides the method, the document has to ask for the OMI values; with the flag set, the print
    // button is expected to be visible on the page.
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1);
    d().ClientDataSetDATI.fieldByName("CALCOLAVALORIOMI").setAsBoolean(true);
    d().ClientDataSetDATI.post();
    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    auto *stampa = editore<QPushButton>("cxButtonSTAMPAOMI");
    ASSERT_TRUE(stampa);
    EXPECT_TRUE(stampa->isVisible());
    // From here on a file the program opens is recorded in a list instead of being handed to a
    // viewer. It has to exist before the first click.
    RecordingShellOpener apertura;
    stampa->click();
    // Without zone and semester the button answers with one message and opens nothing.
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {
            QStringLiteral("Calcolo OMI non disponibile (indicare zona, semestre e caratteristiche dei mappali).")});
    EXPECT_TRUE(apertura.opened.isEmpty());

    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    immobili.edit();
    immobili.fieldByName("COMUNE").setAsString(QStringLiteral("Frascati"));
    // The semester is stored as the name of a zones file, and the printout has to turn it into
    // words: ZONE2018.02.CDS reads 2° semestre 2018.
    immobili.fieldByName("OMISEMESTRE").setAsString(QStringLiteral("ZONE2018.02.CDS"));
    immobili.fieldByName("OMICODICEZONADESC").setAsString(QStringLiteral("B1 - CENTRALE"));
    immobili.post();
    stampa->click();
    // The message from the first click is still in the prompter, so this second click is judged by
    // the opened file alone.
    ASSERT_EQ(apertura.opened.size(), 1);
    const QString t = pdfPageTexts(apertura.opened[0]).join(u'\n');
    EXPECT_TRUE(t.contains(QStringLiteral("2° semestre 2018"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("B1 - CENTRALE")));
    // Printing must leave the document unfrozen, or the window could not be worked in afterwards.
    EXPECT_FALSE(d().lCongelato());

    // A click on the OMI value's label prints the zone's quotations; without a semester it says why.
    QWidget *voce = editore(QStringLiteral("dxLayoutLabeledItemOMI"));
    ASSERT_NE(voce, nullptr);
    QLabel *etichetta = nullptr;
    // The label is found by its text within the item, because the click has to land on the caption
    // and not on the value beside it.
    for (QLabel *l : voce->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Valore OMI totale:"))
            etichetta = l;
    ASSERT_NE(etichetta, nullptr);
    // The click on the caption opens a different printout from the button's, the zone's
    // quotations. It is the second file in the list.
    QTest::mouseClick(etichetta, Qt::LeftButton);
    ASSERT_EQ(apertura.opened.size(), 2);
    EXPECT_TRUE(
        pdfPageTexts(apertura.opened[1]).join(u'\n').contains(QStringLiteral("QUOTAZIONI OMI - 2° SEMESTRE 2018")));
    immobili.edit();
    // With the semester taken away again, the caption must fall back to the message. The list of
    // opened files stays at two, which shows that no earlier result is printed in its place.
    immobili.fieldByName("OMISEMESTRE").clear();
    immobili.post();
    prompter.clear();
    QTest::mouseClick(etichetta, Qt::LeftButton);
    EXPECT_EQ(apertura.opened.size(), 2);
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {
            QStringLiteral("Calcolo OMI non disponibile (indicare zona, semestre e caratteristiche dei mappali).")});
}

// The report text page: a paragraph's text is edited in the paragraph editor and saved with the document.
// The report text's own menu pastes as text and opens the extended editor; it has no masking, which is the
// notes' own.
TEST_F(UsoPagine, TheReportTextsMenuPastesAsTextAndOpensTheExtendedEditor)
{
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    auto *testo = editore<EditorRichText>("cxDBRichEditTESTO");
    ASSERT_NE(testo, nullptr);
    // The menu is built for the caller, who has to delete it; the unique_ptr does so when the test
    // ends, also after a failed assertion.
    std::unique_ptr<QMenu> menu(testo->creaMenuContestuale());
    QStringList voci;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            voci << a->text();
    EXPECT_TRUE(voci.contains(QStringLiteral("Incolla come testo"))) << voci.join(u'|').toStdString();
    EXPECT_FALSE(voci.contains(QStringLiteral("Oscura selezione in fase di stampa")));
    QAction *esteso = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Visualizza editor ..."))
            esteso = a;
    ASSERT_NE(esteso, nullptr);
    int nAperti = 0;
    // The handler is given the dialog in place of a user. Rejecting it lets the trigger below
    // return; the counter proves that exactly one dialog came up, and the cast that it is the
    // extended editor.
    ScopedModalHandler editor([&](QDialog &d) {
        ++nAperti;
        EXPECT_NE(dynamic_cast<TEditorForm *>(&d), nullptr);
        d.reject();
    });
    esteso->trigger();
    EXPECT_EQ(nAperti, 1);
}

// A text changed in the dialog has to come back to the page's editor and, after saving, be found
// in the table's file. The file is loaded into a separate dataset, so the check cannot be
// satisfied by what is still in memory.
TEST_F(UsoPagine, AReportTextIsEditedInTheParagraphEditorAndSaved)
{
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    ClientDataSet &perizia = d().ClientDataSetPERIZIA;
    ASSERT_TRUE(perizia.isActive());
    // Moves past the first record to the second, whose identifier is kept to find the same
    // paragraph in the saved file.
    perizia.first();
    perizia.next();
    const qint64 nId = perizia.fieldByName("IDUNICO").asLargeInt();
    // The handler stays installed until it is replaced, so it is cleared right after the click.
    // The cast to a reference throws if another dialog comes up, which ends the test instead of
    // typing into the wrong form.
    ModalRunner::setHandler([](QDialog &dialogo) {
        auto &editor = dynamic_cast<TEditorForm &>(dialogo);
        editor.cxDBRichEditTESTO->selectAll();
        editor.cxDBRichEditTESTO->insertPlainText(QStringLiteral("Il sottoscritto perito estimatore"));
        editor.Chiudi();
    });
    editore<QPushButton>("cxButtonEDITOR")->click();
    ModalRunner::setHandler({});
    EXPECT_TRUE(editore<QTextEdit>("cxDBRichEditTESTO")->toPlainText().contains(QStringLiteral("perito estimatore")));
    finestra->SalvaTutto();
    ClientDataSet salvata;
    // The file name comes from the table's layout, so the test follows the layout if the name
    // changes.
    salvata.loadFromFile(QDir(d().cArchivioPath).filePath(QString::fromLatin1(layoutOf(DocTable::PERIZIA).fileName)));
    ASSERT_TRUE(salvata.locate(QStringLiteral("IDUNICO"), {nId}));
    // The field holds rich text; it is reduced to plain words before the comparison, so formatting
    // codes cannot split the phrase.
    EXPECT_TRUE(TestoDaRTF(salvata.fieldByName("TESTO").asString()).contains(QStringLiteral("perito estimatore")));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

// Ticking a method in the list must write its bit and show its tree node within the same call.
// Events are deliberately not processed between the tick and the checks.
TEST_F(UsoPagine, TickingAMethodShowsItsNodeAtOnce)
{
    finestra->mostraPagina(QStringLiteral("cxTabSheetDATI"));
    auto *lista = editore<QListWidget>("cxDBCheckListBoxMETODOLOGIA");
    ASSERT_NE(lista, nullptr);
    // Asks the tree view whether the node's row is hidden. A missing node is recorded as a failure
    // and answered with true, so it cannot pass for a visible one.
    const auto nascosto = [&](int tipo) {
        for (const QModelIndex &n : finestra->albero().tuttiINodi())
            if (finestra->albero().tipo(n) == tipo)
                return finestra->cxTreeListIMMOBILI->isRowHidden(n.row(), n.parent());
        ADD_FAILURE() << "no node of kind " << tipo;
        return true;
    };
    // Items 0 and 2 are cleared first to reach a known start with the income node hidden; only
    // then does ticking item 2 prove anything.
    lista->item(0)->setCheckState(Qt::Unchecked);
    lista->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(nascosto(NodoCapitalizzazione));

    lista->item(2)->setCheckState(Qt::Checked);

    // The list's item 2 stands for the bit 4. The mask leaves the other methods out of the check,
    // since their state is not the point here.
    EXPECT_EQ(d().ClientDataSetDATI.fieldByName("METODOLOGIA").asInteger() & 4, 4);
    EXPECT_FALSE(nascosto(NodoCapitalizzazione));
}

// The calculation text beside the estimated value is that of the figures shown, also after a delete.
TEST_F(UsoPagine, TheCalculationTextFollowsItsFigures)
{
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1);
    d().ClientDataSetDATI.post();
    // The caption is fetched again on each call, never kept, so each check sees the text as it
    // stands after the last post.
    const auto didascalia = [&] { return finestra->elementi()[ElementiValutazione::TestoValoreStimato].caption(); };
    // Surface and unit value go into one edit and one post, so the caption is read after both have
    // changed.
    const auto valori = [&](double unitario, double superficie) {
        immobili.edit();
        immobili.fieldByName("SUPCOMM").setAsFloat(superficie);
        immobili.fieldByName("VALORESTIMATOUNI").setAsFloat(unitario);
        immobili.post();
    };
    valori(2400, 83);
    // 2,400 x 1 x 83 = 199,200: the stored total and the caption must tell the same sum.
    EXPECT_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 199200.0);
    EXPECT_EQ(didascalia(), QStringLiteral("= € 2.400,00 x 1,00 x m² 83,00"));
    valori(2500, 83);
    EXPECT_EQ(didascalia(), QStringLiteral("= € 2.500,00 x 1,00 x m² 83,00"));

    const int primo = immobili.fieldByName("IDUNICO").asInteger();
    // A second property becomes the current one, and its caption has to show its own 1,000 and 50
    // m².
    ValoriDefaultImmobile(immobili, immobili.fieldByName("IDLOTTO").asInteger(), 1);
    valori(1000, 50);
    EXPECT_EQ(didascalia(), QStringLiteral("= € 1.000,00 x 1,00 x m² 50,00"));
    // Deleting the second property sends the cursor back to the first. No field is edited there,
    // so the caption has to be rebuilt by the move itself; otherwise it would go on showing the
    // deleted property's figures.
    EliminaImmobileConCascata(d(), immobili.fieldByName("IDUNICO").asInteger());
    ASSERT_EQ(immobili.fieldByName("IDUNICO").asInteger(), primo);
    EXPECT_EQ(didascalia(), QStringLiteral("= € 2.500,00 x 1,00 x m² 83,00"));
}

// The valuation sheets with the summary, from the toolbar: what was just typed is in them, since the command
// writes the tables before the sheets read them, and the window is left as it was.
TEST_F(UsoPagine, TheValuationSheetsPrintWhatWasJustTyped)
{
    // The commercial surface is the sum of the surface rows, which the command recomputes.
    immobileValutato();
    RecordingShellOpener apertura;
    // The command table further down names this number ValuationSheetWithTotals. The tag of -1
    // goes with the variants that carry the totals.
    ASSERT_TRUE(finestra->Trafficator(31, QString(), -1, 0));
    ASSERT_EQ(apertura.opened.size(), 1);
    EXPECT_TRUE(apertura.opened[0].endsWith(QStringLiteral("SCHEDA DI VALUTAZIONE.PDF")));
    const QStringList pagine = pdfPageTexts(apertura.opened[0]);
    // Page one is the summary of totals, page two the sheet of the single property. The value is
    // 83 m² x 2,500 = 207,500.
    ASSERT_EQ(pagine.size(), 2);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("RIEPILOGO TOTALI")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("€ 207.500,00")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("SCHEDA DI VALUTAZIONE - IMMOBILE «1»")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Frascati")));
    EXPECT_FALSE(d().lCongelato());
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// The report from the toolbar: composed from the window's tables, opened, and the window left as it was.
TEST_F(UsoPagine, TheReportCommandComposesAndOpensTheReport)
{
    // The town is posted but not saved by the test, so finding it in the printed text shows that
    // the report is composed from the window's tables as they stand.
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    immobili.edit();
    immobili.fieldByName("COMUNE").setAsString(QStringLiteral("Frascati"));
    immobili.post();
    RecordingShellOpener apertura;
    ASSERT_TRUE(finestra->Trafficator(18, QString(), 0, 0));
    ASSERT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
    // The report is written into the document's working folder, and its name ends in
    // .RELAZIONE.PDF.
    EXPECT_TRUE(apertura.opened[0].startsWith(d().cArchivioPath));
    EXPECT_TRUE(apertura.opened[0].endsWith(QStringLiteral(".RELAZIONE.PDF")));
    const QString testo = pdfPageTexts(apertura.opened[0]).join(u'\n');
    EXPECT_TRUE(testo.contains(QStringLiteral("INDICE")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Frascati")));
    EXPECT_FALSE(d().lCongelato());
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// The cadastral value as the appraiser sees it: a new parcel (full ownership, share 1/1, computed value) whose
// category and income are typed, and the property's total.
TEST_F(UsoPagine, TheCadastralValueFollowsTheIncomeTyped)
{
    finestra->mostraPagina(QStringLiteral("cxTabSheetIMMOBILI"));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetIMMOBILI")));
    ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
    catasto.edit();
    catasto.fieldByName("CATASTO").setAsString(QStringLiteral("CF"));
    catasto.fieldByName("DIRITTO").setAsString(QStringLiteral("PIENA PROPRIETA'"));
    // A share of one half: DIVENDO is the numerator and DIVORE the denominator, so the full value
    // of 126,000 is expected to come out as 63,000.
    catasto.fieldByName("DIVENDO").setAsInteger(1);
    catasto.fieldByName("DIVORE").setAsInteger(2);
    catasto.post();
    // A new parcel starts with the computed value switched on, without which the income typed
    // below would change nothing.
    ASSERT_TRUE(catasto.fieldByName("CALVALORECATASTALE").asBoolean());
    digita(editore<QWidget>("cxDBDATICATASTALICATEGORIA"), QStringLiteral("A/2"));
    digita(editore<QWidget>("cxDBTextEditRENDITA"), QStringLiteral("1000"));
    // The income may still be in edit after typing. A post in browse state is avoided by looking
    // at the state first, a pattern repeated throughout these tests.
    if (catasto.state() != DataSetState::Browse)
        catasto.post();
    // 1000 x 120 x 1,05 x 1/2.
    EXPECT_DOUBLE_EQ(catasto.fieldByName("VALORECATASTALE").asFloat(), 63000);
    auto *valore = editore<QLineEdit>("cxDBTextEditVALORECATASTALE");
    ASSERT_NE(valore, nullptr);
    EXPECT_TRUE(valore->isReadOnly());
    // The total of the property is asked for explicitly here; the group edit further down has to
    // bring it up to date by itself.
    finestra->serviziValutazione().CalcolaValoreCatastaleTotale();
    EXPECT_DOUBLE_EQ(d().ClientDataSetIMMOBILI.fieldByName("VALORECATASTALETOT").asFloat(), 63000);

    // The group edit of the selected parcel: usufruct of a 70-year-old, 40 % of it.
    auto *griglia = editore<QTableView>("cxGridDATICATASTALI");
    ASSERT_NE(griglia, nullptr);
    // The group edit works on the selected rows, so the parcel is selected before the command
    // runs.
    griglia->selectRow(0);
    // Each value in the dialog has its own tick box next to it, and both the right and the age are
    // ticked here before their values are set. Accepting the dialog then applies them to the
    // selection.
    ScopedModalHandler gruppo([](QDialog &dialogo) {
        dialogo.findChild<QCheckBox *>(QStringLiteral("cxCheckBoxDIRITTO"))->setChecked(true);
        dialogo.findChild<QComboBox *>(QStringLiteral("cxComboBoxDIRITTO"))
            ->setCurrentText(QStringLiteral("USUFRUTTO"));
        dialogo.findChild<QCheckBox *>(QStringLiteral("cxCheckBoxETA"))->setChecked(true);
        dialogo.findChild<QLineEdit *>(QStringLiteral("cxButtonEditETA"))->setText(QStringLiteral("70"));
        dialogo.accept();
    });
    ASSERT_TRUE(finestra->Trafficator(41, QString(), 0, 0));
    EXPECT_EQ(catasto.fieldByName("DIRITTO").asString(), QStringLiteral("USUFRUTTO"));
    // Usufruct at age 70 counts 40 % of the 63,000 of the half share: 25,200. The property's total
    // follows without a separate call.
    EXPECT_DOUBLE_EQ(catasto.fieldByName("VALORECATASTALE").asFloat(), 25200);
    EXPECT_DOUBLE_EQ(d().ClientDataSetIMMOBILI.fieldByName("VALORECATASTALETOT").asFloat(), 25200);
    auto *avviso = editore<QLabel>("dxLayoutLabelETAMANCANTE");
    ASSERT_NE(avviso, nullptr);
    // The label about the missing age is refreshed by this handler, which is called by hand before
    // each look at the label's state.
    finestra->serviziValutazione().FieldCALVALORECATASTALEChange();
    EXPECT_TRUE(avviso->isHidden());
    // Without the age the usufruct keeps the full value, and the page says the age is missing.
    catasto.edit();
    // An age of 0 counts as not given. The value goes back to 63,000 and the label appears, so an
    // unreduced usufruct is not shown without a warning.
    catasto.fieldByName("ETA").setAsInteger(0);
    catasto.post();
    finestra->serviziValutazione().FieldCALVALORECATASTALEChange();
    EXPECT_DOUBLE_EQ(catasto.fieldByName("VALORECATASTALE").asFloat(), 63000);
    EXPECT_FALSE(avviso->isHidden());
    // The warning follows the right typed, as its editor is left (the window active again after the dialog).
    finestra->activateWindow();
    // Both directions are covered: full ownership hides the warning, usufruct without an age
    // brings it back. SCOPED_TRACE adds the right being tried to any failure message.
    for (const auto &[cDiritto, lAvviso] : {std::pair {"PIENA PROPRIETA'", false}, std::pair {"USUFRUTTO", true}}) {
        SCOPED_TRACE(cDiritto);
        digita(editore<QWidget>("cxDBDATICATASTALIDIRITTO"), QString::fromLatin1(cDiritto));
        EXPECT_EQ(catasto.fieldByName("DIRITTO").asString(), QString::fromLatin1(cDiritto));
        EXPECT_EQ(!avviso->isHidden(), lAvviso);
    }
}

// The shares of the property from its page: the dialog lists the subjects, OK writes the sentence into the
// property and every parcel.
TEST_F(UsoPagine, TheSharesOfThePropertyAreEditedInTheirDialog)
{
    // Rossi is added before Bianchi, yet the dialog and the sentence list Bianchi first, so the
    // order is by name and not by entry. The handler below relies on row 0 being Bianchi.
    ClientDataSet &soggetti = d().ClientDataSetSOGGETTI;
    for (const char *cognome : {"Rossi", "Bianchi"}) {
        soggetti.append();
        soggetti.fieldByName("COGNOME-RAGSOC").setAsString(QString::fromLatin1(cognome));
        soggetti.post();
    }
    finestra->mostraPagina(QStringLiteral("cxTabSheetIMMOBILI"));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetIMMOBILI")));
    auto *pulsante = editore<QPushButton>("cxButtonQUOTEIMMOBILE");
    ASSERT_NE(pulsante, nullptr);
    ScopedModalHandler quote([](QDialog &dialogo) {
        auto *griglia = dialogo.findChild<QTableWidget *>(QStringLiteral("cxGridQUOTE"));
        ASSERT_NE(griglia, nullptr);
        ASSERT_EQ(griglia->rowCount(), 2);
        // Column 1 holds the right, columns 2 and 3 the two numbers of the share. Bare ownership
        // and usufruct, each 1/1, together make the whole, so no question is asked.
        static_cast<QComboBox *>(griglia->cellWidget(0, 1))->setCurrentText(QStringLiteral("NUDA PROPRIETA'"));
        static_cast<QComboBox *>(griglia->cellWidget(1, 1))->setCurrentText(QStringLiteral("USUFRUTTO"));
        static_cast<QSpinBox *>(griglia->cellWidget(0, 2))->setValue(1);
        static_cast<QSpinBox *>(griglia->cellWidget(0, 3))->setValue(1);
        static_cast<QSpinBox *>(griglia->cellWidget(1, 2))->setValue(1);
        static_cast<QSpinBox *>(griglia->cellWidget(1, 3))->setValue(1);
        dialogo.accept();
    });
    pulsante->click();
    // The sentence is expected word for word in the property and in its parcel; the structured
    // field QUOTE keeps the same shares with the right after a tab.
    const QString atteso = QStringLiteral("Bianchi (1/1 nuda proprietà); Rossi (1/1 usufrutto)");
    EXPECT_EQ(d().ClientDataSetIMMOBILI.fieldByName("QUOTETESTO").asString(), atteso);
    EXPECT_EQ(d().ClientDataSetDATICATASTALI.fieldByName("QUOTETESTO").asString(), atteso);
    EXPECT_TRUE(d().ClientDataSetDATICATASTALI.fieldByName("QUOTE").asString().contains(QStringLiteral("\tUSUFRUTTO")));
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// A subject appended and renamed on its page is listed under the name typed, and a subject renamed after the
// shares were confirmed is printed under its new name.
TEST_F(UsoPagine, TheSharesNameTheSubjectsAsTheyStand)
{
    nuovoSoggetto();
    digita(editore<QWidget>("cxDBSOGGETTICOGNOME-RAGSOC"), QStringLiteral("Bianchi Giuseppe"));
    // The name must still be unposted at this point, since the test is about the dialog seeing a
    // name the user has typed but not yet confirmed.
    ASSERT_NE(d().ClientDataSetSOGGETTI.state(), DataSetState::Browse) << "the name is still being typed";
    finestra->mostraPagina(QStringLiteral("cxTabSheetIMMOBILI"));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetIMMOBILI")));
    auto *pulsante = editore<QPushButton>("cxButtonQUOTEIMMOBILE");
    ASSERT_NE(pulsante, nullptr);
    // Filled inside the handler with the names the grid shows and compared after the dialog has
    // closed.
    QStringList elencati;
    ScopedModalHandler quote([&](QDialog &dialogo) {
        auto *griglia = dialogo.findChild<QTableWidget *>(QStringLiteral("cxGridQUOTE"));
        ASSERT_NE(griglia, nullptr);
        for (int r = 0; r < griglia->rowCount(); ++r)
            elencati << griglia->item(r, 0)->text();
        ASSERT_EQ(griglia->rowCount(), 1);
        static_cast<QComboBox *>(griglia->cellWidget(0, 1))->setCurrentText(QStringLiteral("NUDA PROPRIETA'"));
        static_cast<QSpinBox *>(griglia->cellWidget(0, 2))->setValue(1);
        static_cast<QSpinBox *>(griglia->cellWidget(0, 3))->setValue(1);
        dialogo.accept();
    });
    // The bare ownership alone is not the whole: confirmed.
    prompter.answerMessage(ModalResult::Yes);
    pulsante->click();
    EXPECT_EQ(elencati, QStringList {QStringLiteral("Bianchi Giuseppe")});
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    EXPECT_EQ(immobili.fieldByName("QUOTETESTO").asString(), QStringLiteral("Bianchi Giuseppe (1/1 nuda proprietà)"));

    // Renamed afterwards: the printed sentence follows the name.
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSOGGETTI"));
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    digita(editore<QWidget>("cxDBSOGGETTICOGNOME-RAGSOC"), QStringLiteral("Verdi Anna"));
    // The function below is given the folder and not the open tables, so the new name has to be on
    // disk before it is asked for.
    finestra->SalvaTutto();
    EXPECT_EQ(TestoQuoteAttuale(d().cArchivioPath, immobili.fieldByName("QUOTE").asString(),
                  immobili.fieldByName("QUOTETESTO").asString()),
        QStringLiteral("Verdi Anna (1/1 nuda proprietà)"));
    // Shares naming a subject no longer there keep the sentence stored with them.
    EXPECT_EQ(TestoQuoteAttuale(d().cArchivioPath, QStringLiteral("999\t1\t1\tPIENA PROPRIETA'"),
                  QStringLiteral("Rossi (1/1 piena proprietà)")),
        QStringLiteral("Rossi (1/1 piena proprietà)"));
}

// A lot appended from the tree's menu shows its own properties (none yet) and no other lot's total.
TEST_F(UsoPagine, ALotAppendedFromTheTreeShowsNoOtherLotsProperties)
{
    // Gives the first lot a value of 207,500, so that a total leaking into the new lot's page
    // would be recognisable.
    immobileValutato();
    praticaEsecuzione();
    // The first lot looked at first, as a user does.
    for (const QModelIndex &n : finestra->albero().tuttiINodi())
        if (finestra->albero().tipo(n) == NodoLotto) {
            finestra->cxTreeListIMMOBILI->setCurrentIndex(n);
            break;
        }
    QApplication::processEvents();
    // The timer is armed before the menu is asked for, because a menu that runs its own event loop
    // holds the call until it closes. The zero delay lets it fire as soon as events are handled,
    // with the menu already open.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(w);
            // The menu is recognised by its object name among the visible top-level widgets, so
            // another popup that happens to be open is left alone.
            if (!menu || !menu->isVisible() || menu->objectName() != QLatin1String("PopupMenuTREELISTIMMOBILI"))
                continue;
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String("MenuItemAPPENDILOTTO"))
                    a->trigger();
            // Closing the menu is what lets the call that opened it return.
            menu->close();
        }
    });
    emit finestra->cxTreeListIMMOBILI->customContextMenuRequested(QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(d().ClientDataSetLOTTI.recordCount(), 2);
    QList<QModelIndex> lotti;
    for (const QModelIndex &n : finestra->albero().tuttiINodi())
        if (finestra->albero().tipo(n) == NodoLotto)
            lotti << n;
    // The two lot nodes come in tree order, so the second is the new one; it must be both focused
    // and on its page.
    ASSERT_EQ(lotti.size(), 2);
    // The new lot is the one focused and shown.
    EXPECT_EQ(finestra->nodoFocalizzato(), lotti.at(1));
    EXPECT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetLOTTO"));
    auto *riepilogo = editore<QTreeWidget>("cxTreeListRIEPILOGOLOTTO");
    ASSERT_NE(riepilogo, nullptr);
    QStringList righe;
    // The first and the last column of each row are joined, which is enough to see whose row it is
    // and which amount it carries.
    for (int i = 0; i < riepilogo->topLevelItemCount(); ++i)
        righe << riepilogo->topLevelItem(i)->text(0) + u'|'
                + riepilogo->topLevelItem(i)->text(riepilogo->columnCount() - 1);
    EXPECT_EQ(righe.size(), 1) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(righe.value(0).startsWith(QStringLiteral("Totale"))) << righe.join(u'\n').toStdString();
    // 207 is the start of the first lot's 207.500. Its absence shows that the new lot's total does
    // not include the other one.
    EXPECT_FALSE(righe.join(u' ').contains(QStringLiteral("207"))) << righe.join(u'\n').toStdString();
}

// Lives outside the fixture because Qt's message handler is a plain function that can capture
// nothing. It keeps its content between tests, so whoever uses it clears it first.
QStringList avvisiQt;
// Keeps the warnings and drops the other messages. While it is installed nothing is passed on to
// the previous handler, so messages do not appear on the console.
void registraAvviso(QtMsgType tipo, const QMessageLogContext &, const QString &testo)
{
    if (tipo == QtWarningMsg)
        avvisiQt << testo;
}

// The menu of a right-click is the clicked view's, also while the focus is elsewhere (just after a dialog the
// window may not have it back yet): on the attachments list it offers "Rinomina", on the section grid it does not.
TEST_F(UsoPagine, TheRightClickMenuIsTheClickedViewsWhereverTheFocusIs)
{
    finestra->mostraPagina(QStringLiteral("cxTabSheetATTI"));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetATTI")));
    auto *griglia = editore<QTableView>("cxGridATTI");
    auto *allegati = editore<QAbstractItemView>("cxGridATTALLEGATI");
    ASSERT_NE(griglia, nullptr);
    ASSERT_NE(allegati, nullptr);
    // Asks a view for its context menu and returns the visible items' texts. The timer's function
    // writes into a local list, so it relies on the menu running its own event loop within the
    // signal's call.
    const auto vociDelMenu = [&](QAbstractItemView *vista) {
        QStringList voci;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    if (a->isVisible() && !a->isSeparator())
                        voci << a->text();
                menu->close();
            }
        });
        emit vista->customContextMenuRequested(QPoint(5, 5));
        return voci;
    };
    // Focus is put on the other view each time on purpose: a menu chosen by focus instead of by
    // the clicked view would then be the wrong one in both checks.
    griglia->setFocus();
    const QStringList suAllegati = vociDelMenu(allegati);
    EXPECT_TRUE(suAllegati.contains(QStringLiteral("Rinomina"))) << suAllegati.join(u'|').toStdString();
    allegati->setFocus();
    const QStringList suGriglia = vociDelMenu(griglia);
    EXPECT_FALSE(suGriglia.isEmpty());
    EXPECT_FALSE(suGriglia.contains(QStringLiteral("Rinomina"))) << suGriglia.join(u'|').toStdString();
}

// A cell of a section grid: the first click opens its editor, what is typed is written, and Qt has nothing
// to complain of.
TEST_F(UsoPagine, AGridCellIsEditedAtTheFirstClick)
{
    finestra->mostraPagina(QStringLiteral("cxTabSheetATTI"));
    // Two rows, so that the second click also has to leave an editor that was opened on another
    // row.
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetATTI")));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetATTI")));
    auto *griglia = editore<QTableView>("cxGridATTI");
    ASSERT_NE(griglia, nullptr);
    QApplication::processEvents();
    avvisiQt.clear();
    // The former handler is kept to be put back after the last edit; the list is cleared just
    // before, so it holds the warnings of these edits alone.
    const QtMessageHandler precedente = qInstallMessageHandler(registraAvviso);
    for (int riga : {0, 1}) {
        const QModelIndex cella = griglia->model()->index(riga, 0);
        const QPoint punto = griglia->visualRect(cella).center();
        // The click goes to the viewport, since an item view takes mouse events there and
        // visualRect gives positions in its coordinates.
        QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, punto);
        QApplication::processEvents();
        // After a single click the focus must be on a line editor inside the cell. If a second
        // click were needed, focusWidget would still be the grid and the cast would give null.
        auto *cellaEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cellaEditor, nullptr) << "no editor at the first click on row " << riga;
        cellaEditor->selectAll();
        QTest::keyClicks(cellaEditor, QStringLiteral("Atto %1").arg(riga));
        QTest::keyClick(cellaEditor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The surfaces grid, whose cells recompute the commercial surface as they are written.
    for (const QModelIndex &n : finestra->albero().tuttiINodi())
        if (finestra->albero().tipo(n) == NodoSuperfici)
            finestra->focalizzaNodo(n);
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSUPERFICI")));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSUPERFICI")));
    auto *superfici = editore<QTableView>("cxGridSUPERFICI");
    QApplication::processEvents();
    for (int riga : {0, 1}) {
        // Column 2 is the gross surface and column 5 the percentage: 50 m² at 50 % count 25 m² on
        // each of the two rows.
        for (const auto &[colonna, testo] : {std::pair {2, "50"}, std::pair {5, "50"}}) {
            const QPoint punto = superfici->visualRect(superfici->model()->index(riga, colonna)).center();
            QTest::mouseClick(superfici->viewport(), Qt::LeftButton, {}, punto);
            QApplication::processEvents();
            auto *cellaEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(cellaEditor, nullptr) << "no surface editor on row " << riga << " column " << colonna;
            cellaEditor->selectAll();
            QTest::keyClicks(cellaEditor, QString::fromLatin1(testo));
            // Tab, unlike Return above, also moves to the next cell, so each value is confirmed by
            // leaving its editor.
            QTest::keyClick(cellaEditor, Qt::Key_Tab);
            QApplication::processEvents();
        }
    }
    qInstallMessageHandler(precedente);
    EXPECT_TRUE(avvisiQt.isEmpty()) << avvisiQt.join(u'\n').toStdString();
    ClientDataSet &sup = d().ClientDataSetSUPERFICI;
    if (sup.state() != DataSetState::Browse)
        sup.post();
    double totale = 0;
    for (sup.first(); !sup.eof(); sup.next())
        totale += sup.fieldByName("SUPCOMM").asFloat();
    // 25 + 25 = 50, added up over the rows. An exact comparison is fine, as these numbers have
    // exact binary forms.
    EXPECT_EQ(totale, 50.0);
    QStringList descrizioni;
    ClientDataSet &atti = d().ClientDataSetATTI;
    if (atti.state() != DataSetState::Browse)
        atti.post();
    for (atti.first(); !atti.eof(); atti.next())
        descrizioni << atti.fieldByName("TIPOLOGIA").asString();
    EXPECT_EQ(descrizioni, (QStringList {"Atto 0", "Atto 1"}));
}

// The rate editor's button opens the wizard; its rate is written into the property and the editor is then
// read-only.
TEST_F(UsoPagine, TheRateButtonOpensTheWizardAndWritesItsRate)
{
    // Value 4 is income capitalisation alone, which gives the tree the node that holds the rate's
    // editor.
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(4);
    d().ClientDataSetDATI.post();
    for (const QModelIndex &n : finestra->albero().tuttiINodi())
        if (finestra->albero().tipo(n) == NodoCapitalizzazione)
            finestra->focalizzaNodo(n);
    auto *editoreSaggio = editore<QLineEdit>("cxDBButtonEditSAGGIOCAPITALIZZAZIONE");
    ASSERT_NE(editoreSaggio, nullptr);
    // The button inside the line editor is an action that is a child of the editor, named after it
    // with Button at the end.
    auto *pulsante = editoreSaggio->findChild<QAction *>("cxDBButtonEditSAGGIOCAPITALIZZAZIONEButton");
    ASSERT_NE(pulsante, nullptr);
    ScopedModalHandler handler([&](QDialog &d) {
        auto &w = dynamic_cast<TWizardSaggioForm &>(d);
        w.show();
        w.dxNavBar1LinkClick(SaggioComparabili);
        // The wizard works on a table of its own; the property receives the rate only once OK has
        // been pressed.
        ClientDataSet &imm = w.ClientDataSetIMMOBILI;
        // The rate comes from two samples. Income gives 8,000 / 100 m² = 80 a year per m², price
        // gives 240,000 / 120 m² = 2,000 per m², and 80 / 2,000 = 4 %.
        for (const auto &[campo, valore] : {std::pair {"REDDITIANNUICOMPG", 8000.0}, std::pair {"SUPCOMMCOMPG", 100.0},
                 std::pair {"PREZZIMERCATOCOMPH", 240000.0}, std::pair {"SUPCOMMCOMPH", 120.0}})
            imm.fieldByName(campo).setAsFloat(valore);
        w.cxButtonOK->click();
    });
    pulsante->trigger();
    EXPECT_EQ(handler.handled(), 1);
    EXPECT_DOUBLE_EQ(d().ClientDataSetIMMOBILI.fieldByName("SAGGIOCAPITALIZZAZIONE").asFloat(), 4.0);
    // Along with the rate, the property remembers which of the wizard's methods gave it. The
    // editor then turns read-only, so the figure cannot be typed over by hand.
    EXPECT_EQ(d().ClientDataSetIMMOBILI.fieldByName("CALCOLOSAGGIO").asInteger(), SaggioComparabili);
    EXPECT_TRUE(editoreSaggio->property("readOnly").toBool());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

} // namespace

namespace {

// The section pages' "Apri Gestione Risorse" buttons open the user's Documents folder, as the empty list's
// text tells.
TEST_F(UsoPagine, EverySectionPageOpensTheDocumentsFolder)
{
    // The folder is only named, not created: the recorded opener takes the path, and nothing has
    // to exist there.
    principale.config.cDocumentiPath = temp.filePath(QStringLiteral("Documenti"));
    RecordingShellOpener apertura;
    QList<QPushButton *> pulsanti;
    for (QPushButton *b : finestra->findChildren<QPushButton *>()) {
        if (b->text() == QLatin1String("Apri Gestione Risorse"))
            pulsanti << b;
    }
    // The count is that of the buttons with this text in the whole window, so adding or removing
    // such a page means changing the number. Only the first button is pressed.
    EXPECT_EQ(pulsanti.size(), 11);
    ASSERT_FALSE(pulsanti.isEmpty());
    pulsanti.first()->click();
    EXPECT_EQ(apertura.opened, QStringList {principale.config.cDocumentiPath});
}

// A building valued by market comparison with three comparables and the subject, shown in the grid.
TEST_F(UsoPagine, TheComparablesGridShowsAColumnPerComparableAndRecalculatesWhatIsTyped)
{
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.first();
    dati.edit();
    dati.fieldByName("METODOLOGIA").setAsInteger(2);
    dati.post();
    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    // The property under test is made in a lot of its own; the one the fixture starts with stays
    // untouched.
    lotti.append();
    lotti.post();
    ClientDataSet &imm = d().ClientDataSetIMMOBILI;
    ValoriDefaultImmobile(imm, int(lotti.fieldByName("IDUNICO").asInteger()), 1);
    // The market comparison defaults are written into the record that is already open, hence the
    // edit before the call and the post after it.
    imm.edit();
    ValoriDefaultMCA(imm);
    imm.fieldByName("SUPCOMM").setAsFloat(100);
    imm.post();
    const int id = int(imm.fieldByName("IDUNICO").asInteger());
    ClientDataSet &mca = d().ClientDataSetMCA;
    // Limits the comparables to this property, so the loops below and the grid see no rows of
    // another.
    mca.setRange({id}, {id});
    {
        // Inside this block the table's events are detached, so filling the rows does not start a
        // comparison on half-filled data. The recalculation is asked for once, after the block has
        // ended and the events are back.
        const EventiComparabiliStaccati staccati(finestra->valutazione());
        ASSERT_TRUE(InizializzaComparabiliMCA(mca, id));
        int k = 0;
        for (mca.first(); !mca.eof(); mca.next()) {
            mca.edit();
            // SUBJECT is 0 on the comparables. The subject's row is skipped here, since its data
            // come from the property.
            if (mca.fieldByName("SUBJECT").asInteger() == 0) {
                ++k;
                mca.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("C%1").arg(k));
                // Prices of 100,000, 200,000 and 300,000 on equal surfaces make it easy to see
                // which comparable a figure belongs to.
                mca.fieldByName("PREZZO").setAsFloat(100000.0 * k);
                mca.fieldByName("SUPERFICIE").setAsFloat(100);
            }
            mca.post();
        }
    }
    // The events were off while the rows were written, so this one call computes the comparison
    // that the grid is to show.
    finestra->serviziValutazione().ClientDataSetMCAOnChange(nullptr);

    auto *griglia = finestra->findChild<GrigliaComparabili *>(QStringLiteral("cxDBVerticalGridMCA"));
    ASSERT_TRUE(griglia);
    ModelloGrigliaComparabili *m = griglia->modello();
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Three comparables and the subject, which stands last in column 3.
    ASSERT_EQ(m->columnCount(), 4);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("C1"));
    EXPECT_EQ(m->colonnaSubject(), 3);
    // Finds a row by field name. Category rows are passed over because they are headings; -1 means
    // the field has no row, which the assertions below catch.
    const auto rigaDi = [&](const QString &cCampo) {
        for (int r = 0; r < m->rowCount(); ++r) {
            if (!m->riga(r)->lCategoria && m->riga(r)->cNome == cCampo)
                return r;
        }
        return -1;
    };
    const int prezzo = rigaDi(QStringLiteral("PREZZO"));
    const int corretto = rigaDi(QStringLiteral("PREZZOCORRETTO"));
    ASSERT_GE(prezzo, 0);
    ASSERT_GE(corretto, 0);
    // The subject's price cannot be typed; a comparable's can, and the comparison follows.
    EXPECT_FALSE(m->flags(m->index(prezzo, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(prezzo, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(corretto, 1)) & Qt::ItemIsEditable);
    // The amount is typed without separators and shown with the Italian thousands point, so 250000
    // reads 250.000.
    ASSERT_TRUE(m->setData(m->index(prezzo, 1), QStringLiteral("250000")));
    EXPECT_TRUE(m->data(m->index(prezzo, 1)).toString().contains(QStringLiteral("250.000")));
    // Surfaces alike: the corrected price of the second comparable is its own price.
    EXPECT_TRUE(m->data(m->index(corretto, 1)).toString().contains(QStringLiteral("250.000")))
        << m->data(m->index(corretto, 1)).toString().toStdString();

    // The grid keeps its cell after an edit and the comparison that follows it.
    griglia->setCurrentIndex(m->index(prezzo, 2));
    // The edit sets off a recalculation of the whole comparison. If that rebuilt the model, the
    // current cell would be lost and the user thrown out of place.
    ASSERT_TRUE(m->setData(m->index(prezzo, 2), QStringLiteral("310000")));
    EXPECT_EQ(griglia->currentIndex().row(), prezzo);
    EXPECT_EQ(griglia->currentIndex().column(), 2);

    // Each tick box keeps its own value.
    const int ascensore = rigaDi(QStringLiteral("ASCENSORE"));
    ASSERT_GE(ascensore, 0);
    // The three boxes are set first and read afterwards in a second loop, so a box that changed
    // its neighbours would be noticed.
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(m->setData(m->index(ascensore, c), Qt::Checked, Qt::CheckStateRole)) << c;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m->data(m->index(ascensore, c), Qt::CheckStateRole).toInt(), int(Qt::Checked)) << c;
    ClientDataSet righe;
    // A cloned cursor walks the same rows on its own, so counting does not move the position of
    // the table the grid is bound to.
    righe.cloneCursor(mca);
    int nSpuntati = 0;
    for (righe.first(); !righe.eof(); righe.next())
        nSpuntati += righe.fieldByName("SUBJECT").asInteger() == 0 && righe.fieldByName("ASCENSORE").asBoolean();
    EXPECT_EQ(nSpuntati, 3);

    // The wheel scrolls the grid.
    finestra->show();
    // The grid is made small on purpose, so that its rows do not fit and there is something to
    // scroll; the assertion on the maximum makes sure of it.
    griglia->resize(500, 200);
    griglia->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_GT(griglia->verticalScrollBar()->maximum(), 0);
    const QPoint punto(50, 50);
    // A vertical angle of -120 is one notch of an ordinary wheel turned towards the user, which
    // scrolls down.
    QWheelEvent rotella(QPointF(punto), griglia->viewport()->mapToGlobal(QPointF(punto)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(griglia->viewport(), &rotella);
    EXPECT_GT(griglia->verticalScrollBar()->value(), 0);

    // The verification mode is chosen by name, not typed as a code.
    QComboBox *verifica = nullptr;
    // The combo box is recognised by the field it is bound to and not by its object name.
    // FieldBinding gives null for a widget without a binding, hence the test on b.
    for (QComboBox *c : finestra->findChildren<QComboBox *>()) {
        if (const FieldBinding *b = FieldBinding::of(c); b && b->fieldName() == QLatin1String("MODALITAVERIFICAMCA"))
            verifica = c;
    }
    ASSERT_TRUE(verifica);
    EXPECT_EQ(verifica->currentText(), QStringLiteral("Monoparametrica e percentuale assoluta"));
    verifica->setCurrentIndex(3);
    emit verifica->activated(3);
    // The fourth entry is stored as the text 3: the field keeps the entry's position, and the user
    // never sees it as a number.
    EXPECT_EQ(imm.fieldByName("MODALITAVERIFICAMCA").asString(), QStringLiteral("3"));
}

} // namespace

namespace {

// Every print, composition and export command run for real through the window's command entry on a document
// of one valued property: each opens one output that outside readers take (poppler a PDF, openpyxl a
// workbook, LibreOffice a word-processor document), and leaves the window unfrozen with the privacy masking off.
struct CasoComando {
    // Becomes the last part of the test's name, so it may contain only letters and digits, as
    // googletest requires, and must differ from the others.
    const char *name;
    int nComando;
    // Handed to the command as its third argument. In the table below it is -1 for the variants
    // with totals and 0 for the others.
    int nTag;
};
VALTOR_PRINT_CASE_NAME(CasoComando)

class ComandiStampa : public UsoPagine, public ::testing::WithParamInterface<CasoComando> { };

// Runs once for each entry of the list below, each time on a fresh document. What counts as
// readable depends on the kind of file produced, so the check branches on the extension.
TEST_P(ComandiStampa, OpenAnOutputThatOutsideReadersTake)
{
    const CasoComando &c = GetParam();
    immobileValutato();
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    // Privacy is asked for in the print settings, so a command that switches the masking on has to
    // switch it off again; this is checked right after the command.
    d().ClientDataSetIMPOSTAZIONISTAMPA.edit();
    d().ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("STAMPADATICONPRIVACY").setAsBoolean(true);
    d().ClientDataSetIMPOSTAZIONISTAMPA.post();
    // The parcel gives the property sheets and registers something to print beyond the valuation
    // itself.
    ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
    catasto.append();
    catasto.fieldByName("IDIMMOBILE").setAsInteger(immobili.fieldByName("IDUNICO").asInteger());
    catasto.fieldByName("CATASTO").setAsString(QStringLiteral("CF"));
    catasto.fieldByName("FOGLIO").setAsString(QStringLiteral("3"));
    catasto.fieldByName("MAPPALE").setAsString(QStringLiteral("10"));
    catasto.fieldByName("CATEGORIA").setAsString(QStringLiteral("A/2"));
    catasto.fieldByName("RENDITA").setAsFloat(500);
    catasto.post();

    RecordingShellOpener apertura;
    ASSERT_TRUE(finestra->Trafficator(c.nComando, QString(), c.nTag, 0));
    EXPECT_FALSE(d().lCongelato());
    EXPECT_FALSE(PrivacyStampaAttiva());
    // Exactly one file for each command. The prompter's messages are added to the failure, as they
    // are the likeliest explanation when nothing was opened.
    ASSERT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
    const QString cFile = apertura.opened.first();
    const QString cEstensione = QFileInfo(cFile).suffix().toLower();
    if (cEstensione == u"pdf") {
        EXPECT_FALSE(pdfPageTexts(cFile).join(QString()).trimmed().isEmpty()) << cFile.toStdString();
    } else if (cEstensione == u"xlsx") {
        // Skipping ends the test at once, so on a machine without the module the final check on
        // messages is not reached for workbooks. The same holds for LibreOffice below.
        if (!pythonModulePresent(QStringLiteral("openpyxl")))
            GTEST_SKIP() << "openpyxl is not installed";
        QString out;
        // The script opens the workbook and prints how many cells in all its sheets hold a value;
        // a workbook with none would load without error and still be empty.
        EXPECT_TRUE(runPython(
            QStringLiteral("import sys, openpyxl\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "print(sum(1 for ws in wb for r in ws.iter_rows() for x in r if x.value is not None))\n"),
            {cFile}, out))
            << out.toStdString();
        EXPECT_GT(out.trimmed().toInt(), 0) << out.toStdString();
    } else {
        if (!OfficeConversion::available())
            GTEST_SKIP() << "LibreOffice is not installed";
        // The document is converted to plain text in the temporary folder. Finding any text there
        // proves that LibreOffice could read it, without tying the test to its wording.
        const QString cTesto = temp.filePath(QStringLiteral("convertito.txt"));
        OfficeConversion::convert(cFile, cTesto);
        QFile f(cTesto);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << cFile.toStdString();
        EXPECT_FALSE(f.readAll().trimmed().isEmpty());
    }
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
}

// The entries pair each printout with its variants, as a PDF, a workbook or a composed document.
// The lambda names each run after its entry, so a failure shows the command by name instead of by
// index.
INSTANTIATE_TEST_SUITE_P(Comandi, ComandiStampa,
    ::testing::Values(CasoComando {"PropertyRegister", 11, 0}, CasoComando {"PropertyRegisterWorkbook", 35, 0},
        CasoComando {"ValuationSheet", 12, 0}, CasoComando {"ValuationSheetWithTotals", 31, -1},
        CasoComando {"ValuationWorkbook", 19, 0}, CasoComando {"ValuationWorkbookWithTotals", 33, -1},
        CasoComando {"ValuationComposed", 26, 0}, CasoComando {"ValuationComposedWithTotals", 34, -1},
        CasoComando {"PropertySheet", 14, 0}, CasoComando {"PropertySheetComposed", 25, 0},
        CasoComando {"ReportPdf", 18, 0}, CasoComando {"ReportComposed", 28, 0},
        CasoComando {"ReportWithAttachments", 29, 0}, CasoComando {"InspectionChecklist", 21, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The button editors of the property and values pages, as a user presses them: each opens its dialog.
struct PulsanteAtteso {
    int nNodo; // the tree node whose page holds the editor
    // The object name of the line editor that carries the button.
    const char *editore;
    // The position in the editor's list of actions, counted from 0; the zone's editor has a second
    // one that clears it.
    int nPulsante;
    const char *dialogo; // the dialog's class
};

// Several cost fields share one dialog class, so the class name alone does not tell which field
// was opened; the editor's name is added to each failure message.
const PulsanteAtteso pulsantiValutazione[] = {
    {NodoFabbricato, "cxDBIMMOBILIOMICODICEZONADESC", 0, "TSelezioneZonaOMIForm"},
    {NodoFabbricato, "cxDBLookupComboBoxZONAURBANISTICA", 0, "TTabellaZoneUrbanisticheForm"},
    {NodoFabbricato, "cxDBButtonEditETA", 0, "TCalcolaEtaForm"},
    {NodoFabbricato, "cxDBButtonEditGRAFFATI", 0, "TParticelleGraffateForm"},
    {NodoCostApproach, "cxDBButtonEditCOSTOCOSTRUZIONETOT", 0, "TCostApproachForm"},
    {NodoCostApproach, "cxDBButtonEditCA_SPESETECNICHE", 0, "TCostApproachForm"},
    {NodoCostApproach, "cxDBButtonEditCA_ONERI", 0, "TCostApproachForm"},
    {NodoCostApproach, "cxDBButtonEditCA_UTILEPROMOTORE", 0, "TCostApproachForm"},
    {NodoCostApproach, "cxDBButtonEditCA_DEPREZZAMENTO", 0, "TCostApproachForm"},
    {NodoCostApproach, "cxDBButtonEditCA_UTILI", 0, "TCostApproachForm"},
    {NodoCostApproach, "cxDBButtonEditCA_TOTALESAL", 0, "TSALForm"},
    {NodoCapitalizzazione, "cxDBButtonEditREDDITONETTOANNUALE", 0, "TStimaRedditoNettoAnnualeForm"},
    {NodoCapitalizzazione, "cxDBButtonEditSAGGIOCAPITALIZZAZIONE", 0, "TWizardSaggioForm"},
    {NodoConfrontoDiretto, "cxDBButtonEditVALORESTIMATOUNI", 0, "TListaImmobileForm"},
    {NodoConfrontoDiretto, "cxDBButtonEditIMPORTOADEGUAMENTI", 0, "TListaImmobileForm"},
    {NodoConfrontoDiretto, "cxDBButtonEditIMPORTOMIGLIORAMENTI", 0, "TListaImmobileForm"},
};

} // namespace

// A property of Frascati with one parcel, valued by direct comparison, income and cost.
TEST_F(UsoPagine, EveryValuationButtonOfThePropertyAndValuesPagesOpensItsDialog)
{
    // Direct comparison, income and cost together, 1 | 4 | 8, so that all the nodes in the table
    // are in the tree and not hidden.
    d().ClientDataSetDATI.edit();
    d().ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1 | 4 | 8);
    d().ClientDataSetDATI.post();
    finestra->HideNodesByTipologia();
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    immobili.edit();
    // The town, province and zone are filled in and a parcel is added, so that the dialogs meet a
    // property with data of its own.
    immobili.fieldByName("COMUNE").setAsString(QStringLiteral("FRASCATI"));
    immobili.fieldByName("PROVINCIA").setAsString(QStringLiteral("RM"));
    immobili.fieldByName("OMICODICEZONADESC").setAsString(QStringLiteral("B1"));
    immobili.post();
    ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
    catasto.append();
    catasto.fieldByName("IDIMMOBILE").setAsInteger(immobili.fieldByName("IDUNICO").asInteger());
    catasto.fieldByName("CATASTO").setAsString(QStringLiteral("CF"));
    catasto.post();
    for (const PulsanteAtteso &p : pulsantiValutazione) {
        const QModelIndex nodo = nodoDiTipo(p.nNodo);
        ASSERT_TRUE(nodo.isValid()) << p.nNodo;
        finestra->focalizzaNodo(nodo);
        QApplication::processEvents();
        auto *e = editore<QLineEdit>(QString::fromLatin1(p.editore));
        ASSERT_NE(e, nullptr);
        QString aperto;
        // setHandler gives back the handler that was there before, and it is put back as soon as
        // the button has been tried. The class name is read from the dialog's meta object and the
        // dialog rejected, so no field changes between one entry and the next.
        const ModalRunner::Handler prima = ModalRunner::setHandler([&](QDialog &dialogo) {
            aperto = QString::fromLatin1(dialogo.metaObject()->className());
            dialogo.reject();
        });
        QList<QAction *> azioni = e->actions();
        // Checked before the access by index, which would otherwise run past the end of the list.
        ASSERT_GT(azioni.size(), p.nPulsante) << p.editore;
        prompter.clear();
        azioni.at(p.nPulsante)->trigger();
        QApplication::processEvents();
        ModalRunner::setHandler(prima);
        EXPECT_EQ(aperto, QString::fromLatin1(p.dialogo)) << p.editore;
    }
    // The zone's second button clears it, once the user agrees.
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    prompter.clear();
    // Clearing the zone asks for confirmation, so the answer has to be waiting before the action
    // is triggered.
    prompter.answerMessage(ModalResult::Yes);
    editore<QLineEdit>(QStringLiteral("cxDBIMMOBILIOMICODICEZONADESC"))->actions().at(1)->trigger();
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Eliminare la zona OMI dell'immobile?")});
    EXPECT_TRUE(immobili.fieldByName("OMICODICEZONADESC").asString().isEmpty());
}

// A half share and a usufruct typed on the property page: the parcel's value and the page's total follow.
TEST_F(UsoPagine, AShareAndAnAgeTypedOnThePageGiveTheCadastralValueAndTheTotal)
{
    // Full ownership comes first and then one thing at a time is changed, so each figure can be
    // traced: 126,000, half of it 63,000, and 40 % of that half 25,200.
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetIMMOBILI")));
    ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
    // No land register or share is set by hand here, unlike in the test that fills the parcel's
    // fields directly: the defaults of the new row must be enough for a value.
    digita(editore<QWidget>("cxDBDATICATASTALICATEGORIA"), QStringLiteral("A/2"));
    digita(editore<QWidget>("cxDBTextEditRENDITA"), QStringLiteral("1000"));
    // 1000 x 120 x 1,05.
    EXPECT_DOUBLE_EQ(catasto.fieldByName("VALORECATASTALE").asFloat(), 126000);
    digita(editore<QWidget>("cxDBDATICATASTALIDIVORE"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(catasto.fieldByName("VALORECATASTALE").asFloat(), 63000);
    digita(editore<QWidget>("cxDBDATICATASTALIDIRITTO"), QStringLiteral("USUFRUTTO"));
    digita(editore<QWidget>("cxDBButtonEditETA"), QStringLiteral("70"));
    if (catasto.state() != DataSetState::Browse)
        catasto.post();
    // The usufruct of a 70-year-old is 40 % of the full ownership.
    EXPECT_DOUBLE_EQ(catasto.fieldByName("VALORECATASTALE").asFloat(), 25200);
    // Lets any pending events run before the property's total and its editor are read.
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(d().ClientDataSetIMMOBILI.fieldByName("VALORECATASTALETOT").asFloat(), 25200);
    EXPECT_EQ(editore<QLineEdit>("cxDBTextEditVALORECATASTALETOT")->text(), QStringLiteral("€ 25.200,00"));
}

namespace {

// The buttons of the people, data and section pages, as a user presses them: each opens its dialog.
struct ComandoAtteso {
    // The page is opened by name, and the button is then searched within it.
    const char *pagina;
    const char *pulsante; // a push or tool button, or the first button inside a line editor
    // Class and title are joined by a bar because one editor class serves many fields: only the
    // title tells whether the right one was opened.
    const char *dialogo; // the dialog's class and title
};

// Titles hold accented letters, which is why the comparison converts them from UTF-8, while the
// plain names are read as Latin-1.
const ComandoAtteso comandiPagine[] = {
    {"cxTabSheetPROFESSIONISTA", "cxDBButtonEditTIPODOC", "TDettaglioDocForm|Estremi documento identificativo"},
    {"cxTabSheetSOGGETTI", "cxDBButtonEditSOGGETTITIPODOC", "TDettaglioDocForm|Estremi documento identificativo"},
    {"cxTabSheetSOGGETTI", "cxDBBlobEditLEGALI", "TQelEditorForm|Qualità"},
    {"cxTabSheetDATI", "cxDBBlobEditFINALITA", "TQelEditorForm|Finalità dell'incarico"},
    {"cxTabSheetDATI", "cxDBBlobEditCONFORMEUNI11612DESC",
        "TQelEditorForm|Dichiarazione di conformità alla norma UNI 11612:2015"},
    {"cxTabSheetIMMOBILI", "cxDBBlobEditDESCRIZIONE", "TQelEditorForm|Descrizione e confini dell'immobile"},
    {"cxTabSheetSTATOPOSSESSO", "cxButtonSTATO_RIFERITOA", "TQelEditorForm|Riferito a"},
    {"cxTabSheetFORMALITA", "cxButtonFORMALITA_RIFERITOA", "TQelEditorForm|Iscrizione ipotecaria riferita a"},
    {"cxTabSheetGIUDIZI", "cxButtonGIUDIZI_RIFERITOA", "TQelEditorForm|Riferito a"},
};

} // namespace

// The "Modifica avanzata" button of a note edits the note shown in the text editor dialog: rich text for a
// court document's notes, plain text otherwise; the photograph's caption likewise.
TEST_F(UsoPagine, TheNotesAdvancedButtonsEditTheirNoteInTheTextDialog)
{
    // Each row names the node and page, the button, the table and field that receive the note, and
    // whether the document is a court one. The change to a court document is not undone, so the
    // court case has to stay last.
    const struct {
        int nodo;
        const char *pagina;
        const char *pulsante;
        DocTable tabella;
        const char *campo;
        bool lEsecuzione;
    } casi[] = {
        {NodoAtti, "cxTabSheetATTI", "cxDBMemoATTINOTE2AVANZATA", DocTable::ATTI, "NOTE2", false},
        {NodoFotografie, "cxTabSheetDOCFOTO", "cxDBBlobEditDOCFOTONOTE", DocTable::DOCFOTO, "NOTE", false},
        {NodoIpocatastale, "cxTabSheetIPOCATASTALE", "cxDBMemoIMMOBILINOTEIPOCATASTALIAVANZATA", DocTable::IMMOBILI,
            "NOTEIPOCATASTALI1", false},
        {NodoSopralluoghi, "cxTabSheetSOPRALLUOGHI", "cxDBMemoSOPRALLUOGHINOTEAVANZATA", DocTable::SOPRALLUOGHI, "NOTE",
            true},
    };
    for (const auto &c : casi) {
        if (c.lEsecuzione)
            praticaEsecuzione();
        finestra->focalizzaNodo(nodoDiTipo(c.nodo));
        ASSERT_EQ(finestra->paginaAttiva(), QString::fromLatin1(c.pagina));
        // Notes on the property itself use the record that already exists; the other tables need a
        // row to write the note into.
        if (c.tabella != DocTable::IMMOBILI) {
            ASSERT_TRUE(nuovaRiga(QString::fromLatin1(c.pagina))) << c.pagina;
        }
        QApplication::processEvents();
        QString titolo;
        ScopedModalHandler dialogo([&](QDialog &d) {
            titolo = d.windowTitle();
            auto *testo = dynamic_cast<TQelEditorForm *>(&d);
            ASSERT_NE(testo, nullptr);
            // A court document's note is edited in the rich-text control and an ordinary one in
            // the plain control, so the handler fills the one that is in use.
            if (c.lEsecuzione) {
                testo->cxDBRichEditDESCRIZIONE->selectAll();
                testo->cxDBRichEditDESCRIZIONE->insertPlainText(QStringLiteral("Accesso con il custode"));
            } else {
                testo->cxRichEditDESCRIZIONE->setPlainText(QStringLiteral("Accesso con il custode"));
            }
            auto *ok = testo->findChild<QPushButton *>(QStringLiteral("ButtonOK"));
            ASSERT_NE(ok, nullptr);
            // The dialog is closed with its own button and not with accept, so the code that
            // returns the text to the page takes part in the test.
            ok->click();
        });
        auto *pulsante = finestra->pagina(QString::fromLatin1(c.pagina))
                             ->findChild<QAbstractButton *>(QString::fromLatin1(c.pulsante));
        ASSERT_NE(pulsante, nullptr) << c.pulsante;
        pulsante->click();
        QApplication::processEvents();
        EXPECT_EQ(dialogo.handled(), 1) << c.pulsante;
        ClientDataSet &righe = d().tabella(c.tabella);
        if (righe.state() != DataSetState::Browse)
            righe.post();
        // The words are compared without formatting, and the next check looks at how they are
        // stored: rich text begins with the rtf marker and appears in the court case alone.
        EXPECT_EQ(TestoDaRTF(righe.fieldByName(QString::fromLatin1(c.campo)).asString()),
            QStringLiteral("Accesso con il custode"))
            << c.pulsante;
        EXPECT_EQ(righe.fieldByName(QString::fromLatin1(c.campo)).asString().startsWith(QLatin1String("{\\rtf")),
            c.lEsecuzione)
            << c.pulsante;
        EXPECT_EQ(titolo, QStringLiteral("Annotazioni")) << c.pulsante;
    }
}

// The archive buttons of the appraiser's data and of the methodology text drop down the page's menu, whose
// items open the archives to take from.
TEST_F(UsoPagine, TheAppraiserAndMethodologyArchivesAreOfferedFromTheirGroups)
{
    // For each group: the link that leads to its page, the button, the items its menu has to offer
    // and the archive that its first visible item opens.
    const struct {
        const char *link;
        const char *pulsante;
        QStringList voci;
        const char *dialogo;
    } casi[] = {
        {"dxNavBarItemCONSULENTE", "dxLayoutControlPROFESSIONISTIGroupDATIButton0",
            {QStringLiteral("Appendi da archivio ..."), QStringLiteral("Inserisci in archivio")},
            "TTabellaProfessionistiForm"},
        {"dxNavBarItemDATI", "dxLayoutControlDATIGroupMETODOLOGIASTIMAButton0",
            {QStringLiteral("Preleva da archivio ...")}, "TTabellaMetodoStimaForm"},
    };
    for (const auto &c : casi) {
        finestra->dxNavBar1LinkClick(QString::fromLatin1(c.link));
        QApplication::processEvents();
        auto *pulsante = editore<QPushButton>(QString::fromLatin1(c.pulsante));
        ASSERT_NE(pulsante, nullptr);
        EXPECT_TRUE(pulsante->isVisibleTo(finestra.get())) << c.pulsante;
        QMenu *menu = pulsante->menu();
        ASSERT_NE(menu, nullptr) << c.pulsante;
        // The menu adapts its items when it is about to be shown. It is never really opened here,
        // so the signal is sent by hand before the items are read.
        emit menu->aboutToShow();
        QStringList voci;
        QAction *prima = nullptr;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) {
                voci << a->text();
                // The first visible item that is no separator, which is the one that opens the
                // archive in both cases.
                if (!prima)
                    prima = a;
            }
        for (const QString &v : c.voci)
            EXPECT_TRUE(voci.contains(v)) << c.pulsante << ": " << voci.join(u'|').toStdString();
        ASSERT_NE(prima, nullptr);
        QString aperto;
        // Rejecting the archive's dialog leaves the document as it was; which dialog opened is all
        // that matters here.
        ScopedModalHandler archivio([&](QDialog &d) {
            aperto = QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        prima->trigger();
        QApplication::processEvents();
        EXPECT_EQ(aperto, QString::fromLatin1(c.dialogo)) << c.pulsante;
    }
}

// A new subject, and a row on each section page whose button works on its current row.
TEST_F(UsoPagine, TheButtonsOfThePeopleDataAndSectionPagesOpenTheirDialogs)
{
    // The subjects page has buttons that work on the current subject, so there must be one before
    // the loop reaches them.
    nuovoSoggetto();
    for (const ComandoAtteso &c : comandiPagine) {
        const QString pagina = QString::fromLatin1(c.pagina);
        finestra->mostraPagina(pagina);
        ClientDataSet *righe = nullptr;
        // Only these three pages need a row added for their button. For the others righe stays
        // null and nothing is appended.
        for (auto [nome, tabella] : {std::pair {"cxTabSheetSTATOPOSSESSO", &d().ClientDataSetSTATOPOSSESSO},
                 std::pair {"cxTabSheetFORMALITA", &d().ClientDataSetFORMALITA},
                 std::pair {"cxTabSheetGIUDIZI", &d().ClientDataSetGIUDIZI}})
            if (pagina == QLatin1String(nome))
                righe = tabella;
        // The row is made once: a page that came up again would find it and keep using it.
        if (righe && righe->isEmpty()) {
            ContestoNuovaRiga nuova;
            nuova.cPagina = pagina;
            nuova.nIdImmobile = d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger();
            ASSERT_TRUE(AppendiRigaPagina(d(), nuova)) << c.pagina;
        }
        QApplication::processEvents();
        QString aperto;
        const ModalRunner::Handler prima = ModalRunner::setHandler([&](QDialog &dialogo) {
            aperto = QString::fromLatin1(dialogo.metaObject()->className()) + u'|' + dialogo.windowTitle();
            dialogo.reject();
        });
        QWidget *w = finestra->pagina(pagina)->findChild<QWidget *>(QString::fromLatin1(c.pulsante));
        ASSERT_NE(w, nullptr) << c.pulsante;
        // A push or tool button is clicked; a line editor has its button as its first action,
        // which is triggered instead.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->click();
        else
            w->actions().at(0)->trigger();
        QApplication::processEvents();
        ModalRunner::setHandler(prima);
        EXPECT_EQ(aperto, QString::fromUtf8(c.dialogo)) << c.pulsante;
    }
}

// On a document valued by market comparison, ticking direct comparison leaves direct comparison alone.
TEST_F(UsoPagine, TheMethodsThatExcludeEachOtherAreUntickedAtOnce)
{
    // The fixture's document starts with market comparison, value 2, and the test builds on that
    // start without setting it.
    ASSERT_EQ(d().ClientDataSetDATI.fieldByName("METODOLOGIA").asInteger(), 2);
    finestra->mostraPagina(QStringLiteral("cxTabSheetDATI"));
    auto *lista = editore<QListWidget>("cxDBCheckListBoxMETODOLOGIA");
    ASSERT_NE(lista, nullptr);
    // Ticking direct comparison has to remove the bit 2 and also clear the tick of item 1, so that
    // the list and the field agree.
    lista->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(d().ClientDataSetDATI.fieldByName("METODOLOGIA").asInteger(), 1);
    EXPECT_EQ(lista->item(1)->checkState(), Qt::Unchecked);
    // Income and cost combine with the others.
    lista->item(2)->setCheckState(Qt::Checked);
    lista->item(3)->setCheckState(Qt::Checked);
    // Items 2 and 3 add the bits 4 and 8 and keep the 1: 1 + 4 + 8 = 13.
    EXPECT_EQ(d().ClientDataSetDATI.fieldByName("METODOLOGIA").asInteger(), 1 | 4 | 8);
    // Item 4 has the bit 16 and excludes direct comparison: the 1 goes, while 4 and 8 stay, for a
    // sum of 28.
    lista->item(4)->setCheckState(Qt::Checked);
    EXPECT_EQ(d().ClientDataSetDATI.fieldByName("METODOLOGIA").asInteger(), 4 | 8 | 16);
}

// The commercial surface under the grid follows the rows as they are typed, on the page itself.
TEST_F(UsoPagine, TheCommercialSurfaceFollowsTheRowsOnTheSurfacesPage)
{
    digitaSuperfici();
    if (d().ClientDataSetSUPERFICI.state() != DataSetState::Browse)
        d().ClientDataSetSUPERFICI.post();
    QApplication::processEvents();
    QLineEdit *totale = nullptr;
    // Found by page and bound field, since editors of the same field exist on other pages too.
    for (auto *e : finestra->pagina(QStringLiteral("cxTabSheetSUPERFICI"))->findChildren<QLineEdit *>())
        if (FieldBinding::of(e) && FieldBinding::of(e)->fieldName() == QLatin1String("SUPCOMM"))
            totale = e;
    ASSERT_NE(totale, nullptr);
    EXPECT_EQ(totale->text(), QStringLiteral("83,00"));
    EXPECT_DOUBLE_EQ(d().ClientDataSetIMMOBILI.fieldByName("SUPCOMM").asFloat(), 83);
    // Deleting the 10 m² at 30 % takes 3 m² off at once.
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    // The second row, 10 m² at 30 %, is the last one. Removing it must bring the total from 83 to
    // 80 without a further edit.
    superfici.last();
    superfici.remove();
    QApplication::processEvents();
    EXPECT_EQ(totale->text(), QStringLiteral("80,00"));
}

// The surface button of the comparables grid: the calculator for a comparable, the surfaces page for the subject.
// The texts under the estimated value belong to the property shown: the market comparison of one property
// leaves nothing on the other methods' pages of a property without comparables.
TEST_F(UsoPagine, TheValuePagesOfAPropertyShowNoOtherPropertysComparison)
{
    immobileValutato();
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    // Three methods at once, so the first property's comparison and the other methods' pages are
    // all reachable from the tree.
    dati.fieldByName("METODOLOGIA").setAsInteger(MetodoMCA | MetodoCapitalizzazione | MetodoCostApproach);
    dati.post();
    ClientDataSet &imm = d().ClientDataSetIMMOBILI;
    const int nLotto = imm.fieldByName("IDLOTTO").asInteger();
    const int nPrimo = imm.fieldByName("IDUNICO").asInteger();
    imm.edit();
    ValoriDefaultMCA(imm);
    imm.post();
    // The second property goes into the same lot and gets a surface but no comparables, which
    // makes any comparison text on its pages a leftover of the first.
    ValoriDefaultImmobile(imm, nLotto, 1);
    const int nSecondo = imm.fieldByName("IDUNICO").asInteger();
    imm.edit();
    imm.fieldByName("SUPCOMM").setAsFloat(80);
    imm.post();
    finestra->PopolaAlberoImmobili(nPrimo, false, 0, false);
    finestra->HideNodesByTipologia();
    // Not every node carries the identifier of its property, so the search climbs from each node
    // to the nearest ancestor that does before comparing. An invalid index means there is no such
    // node.
    const auto nodo = [&](int nImmobile, int nTipo) {
        for (const QModelIndex &n : finestra->albero().tuttiINodi()) {
            QModelIndex p = n;
            while (p.isValid() && finestra->albero().idImmobile(p) == 0)
                p = p.parent();
            if (finestra->albero().tipo(n) == nTipo && finestra->albero().idImmobile(p) == nImmobile)
                return n;
        }
        return QModelIndex();
    };
    finestra->focalizzaNodo(nodo(nPrimo, NodoMCA));
    ClientDataSet &mca = d().ClientDataSetMCA;
    {
        // While the rows are written the table's events are detached, so no comparison runs on
        // half the data; the handler is called once after the block.
        const EventiComparabiliStaccati staccati(finestra->valutazione());
        int k = 0;
        for (mca.first(); !mca.eof(); mca.next()) {
            mca.edit();
            if (mca.fieldByName("SUBJECT").asInteger() == 0) {
                ++k;
                mca.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("C%1").arg(k));
                // Prices of 107,000, 114,000 and 121,000 on 101, 102 and 103 m², against a subject
                // of 100 m²: close to each other but not proportional to the surfaces, which
                // brings up the divergence text that the test needs.
                mca.fieldByName("PREZZO").setAsFloat(100000.0 + 7000 * k);
                mca.fieldByName("SUPERFICIE").setAsFloat(100 + k);
            } else {
                mca.fieldByName("SUPERFICIE").setAsFloat(100);
            }
            mca.post();
        }
    }
    finestra->serviziValutazione().ClientDataSetMCAOnChange(nullptr);
    QApplication::processEvents();
    auto *testo = editore<QLabel>(QStringLiteral("dxLayoutControlVALORIESTIMELabeledItemVALORESTIMATOTOT"));
    auto *avviso = editore<QLabel>(QStringLiteral("dxLayoutImageItemVALORESTIMATOTOT"));
    ASSERT_TRUE(testo && avviso);
    // The text has to be there for the first property before its absence on the second can mean
    // anything.
    ASSERT_TRUE(testo->text().contains(QStringLiteral("Divergenza con stima monoparametrica")))
        << testo->text().toStdString();
    EXPECT_FALSE(avviso->isHidden());
    // The second property's pages are visited one after another; on each the text must be empty
    // and the warning picture hidden, and the current record must be the second property's.
    for (int nTipo : {NodoCostApproach, NodoCapitalizzazione, NodoMCA, NodoValori}) {
        finestra->focalizzaNodo(nodo(nSecondo, nTipo));
        QApplication::processEvents();
        ASSERT_EQ(imm.fieldByName("IDUNICO").asInteger(), nSecondo);
        EXPECT_EQ(testo->text(), QString()) << nTipo;
        EXPECT_TRUE(avviso->isHidden()) << nTipo;
    }
    // Back on the first property, under another method, its text returns: it was hidden for the
    // other property and not lost.
    finestra->focalizzaNodo(nodo(nPrimo, NodoCostApproach));
    QApplication::processEvents();
    EXPECT_TRUE(testo->text().contains(QStringLiteral("Divergenza con stima monoparametrica")));
}

// The comparables' names are in the grid's header once: no row repeats them below it.
TEST_F(UsoPagine, TheComparablesGridNamesEachRecordOnce)
{
    GrigliaComparabili *griglia = apriComparabili();
    ASSERT_NE(griglia, nullptr);
    QAbstractItemModel *m = griglia->model();
    // One column more than a single one is needed, or a row could match the header by chance.
    ASSERT_GT(m->columnCount(), 1);
    const QString nome = m->headerData(0, Qt::Horizontal).toString();
    ASSERT_FALSE(nome.isEmpty());
    for (int r = 0; r < m->rowCount(); ++r) {
        if (griglia->isRowHidden(r))
            continue;
        bool lTutti = true;
        // A row counts as a repetition only when every column shows its own header. One differing
        // cell is enough to clear it, and hidden rows are left out because the user does not see
        // them.
        for (int c = 0; c < m->columnCount(); ++c)
            lTutti &= m->index(r, c).data().toString() == m->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(lTutti) << "row " << r
                             << " repeats the header: " << m->headerData(r, Qt::Vertical).toString().toStdString();
    }
}

// A cell's drop-down closes when the grid scrolls under it and when the page is left.
TEST_F(UsoPagine, AComparablesDropDownClosesWithItsCell)
{
    GrigliaComparabili *griglia = apriComparabili();
    ASSERT_TRUE(griglia);
    finestra->show();
    // A small grid makes sure that there is something to scroll, as the first half of the test
    // depends on the scroll bar moving.
    griglia->resize(500, 200);
    ModelloGrigliaComparabili *m = griglia->modello();
    int elenco = -1;
    // Stops at the first visible row edited through a drop-down list. Which field it is does not
    // matter.
    for (int r = 0; r < m->rowCount() && elenco < 0; ++r)
        if (m->riga(r)->editor == EditorGrigliaMCA::Elenco && !griglia->isRowHidden(r))
            elenco = r;
    ASSERT_GE(elenco, 0);
    // Scrolls the cell into view, opens its editor and the editor's list, and returns the list's
    // own window. QPointer turns null if that window is destroyed, so the caller can look at it
    // safely later on; it is null as well if no combo box came up.
    const auto apri = [&] {
        griglia->scrollTo(m->index(elenco, 0));
        griglia->setCurrentIndex(m->index(elenco, 0));
        griglia->edit(m->index(elenco, 0));
        QApplication::processEvents();
        auto *combo = griglia->viewport()->findChild<QComboBox *>();
        if (!combo)
            return QPointer<QWidget>();
        combo->showPopup();
        QApplication::processEvents();
        return QPointer<QWidget>(combo->view()->window());
    };
    QPointer<QWidget> tendina = apri();
    ASSERT_TRUE(tendina);
    ASSERT_TRUE(tendina->isVisible());
    QScrollBar *barra = griglia->verticalScrollBar();
    // Goes to the end of the range farther from the present position, so the bar really moves
    // wherever it stood.
    barra->setValue(barra->value() > 0 ? 0 : barra->maximum());
    QApplication::processEvents();
    EXPECT_FALSE(tendina->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    tendina = apri();
    ASSERT_TRUE(tendina);
    ASSERT_TRUE(tendina->isVisible());
    finestra->focalizzaNodo(nodoDiTipo(NodoSuperfici));
    QApplication::processEvents();
    EXPECT_FALSE(griglia->isVisible());
    // Leaving the page may either hide the list or destroy it together with its editor, and both
    // count as closed.
    EXPECT_TRUE(!tendina || !tendina->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// One button has two meanings: on a comparable's column it opens the surface calculator, on the
// subject's it leads to the property's own surfaces page, since the subject's surface comes from
// there.
TEST_F(UsoPagine, TheComparablesSurfaceButtonOpensTheCalculatorOrTheSubjectsSurfaces)
{
    GrigliaComparabili *griglia = apriComparabili();
    ASSERT_TRUE(griglia);
    ModelloGrigliaComparabili *m = griglia->modello();
    ASSERT_GT(m->columnCount(), 1);
    int superficie = -1;
    // The row is found by its field name, headings excluded, so that its position in the grid may
    // change.
    for (int r = 0; r < m->rowCount(); ++r)
        if (!m->riga(r)->lCategoria && m->riga(r)->cNome == QLatin1String("SUPERFICIE"))
            superficie = r;
    ASSERT_GE(superficie, 0);
    // A comparable's surface: two rows of the calculator, 80 m² at 100 % and 20 m² at 50 %.
    QString aperto;
    {
        ScopedModalHandler calcolatore([&](QDialog &dialogo) {
            aperto = QString::fromLatin1(dialogo.metaObject()->className());
            auto *form = qobject_cast<TCalcolaSuperficiForm *>(&dialogo);
            ASSERT_NE(form, nullptr);
            // The handler fills in the results the form hands back instead of typing them: 80 m²
            // at 100 % plus 20 m² at 50 % make 90, of which 80 are the main surface. The flag
            // lResult marks them as confirmed.
            form->cFormulaSuperficie = QStringLiteral("Abitazione\t80\t100\r\nBalcone\t20\t50");
            form->nSuperficie = 90;
            form->nSuperficiePrincipale = 80;
            form->lResult = true;
            dialogo.accept();
        });
        // The call returns once the dialog has been closed, so all the checks below see the
        // written record. The handler ends with the enclosing block, before the subject's button
        // is pressed.
        griglia->premiPulsante(m->index(superficie, 0));
    }
    EXPECT_EQ(aperto, QStringLiteral("TCalcolaSuperficiForm"));
    // Every surface written, with nothing to complain of, and the comparison recomputed on them.
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    ClientDataSet &mca = d().ClientDataSetMCA;
    EXPECT_EQ(mca.state(), DataSetState::Browse);
    // The cursor must still be on a comparable after the recalculation, or the three surfaces read
    // next would belong to another row.
    EXPECT_EQ(mca.fieldByName("SUBJECT").asInteger(), 0);
    EXPECT_DOUBLE_EQ(mca.fieldByName("SUPERFICIE").asFloat(), 90);
    EXPECT_DOUBLE_EQ(mca.fieldByName("SUPERFICIEPRINCIPALE").asFloat(), 80);
    EXPECT_TRUE(mca.fieldByName("FORMULASUPERFICIE").asString().startsWith(QStringLiteral("Abitazione")));
    // The subject's: its own surfaces page.
    griglia->premiPulsante(m->index(superficie, m->colonnaSubject()));
    QApplication::processEvents();
    EXPECT_EQ(finestra->albero().tipo(finestra->nodoFocalizzato()), NodoSuperfici);
    EXPECT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetSUPERFICI"));
}

// The headers of the surfaces grid: the criteria picker on the description, the formula editor on the surfaces.
TEST_F(UsoPagine, TheSurfacesHeadersOpenTheCriteriaAndTheFormulaEditor)
{
    digitaSuperfici();
    auto *griglia = editore<QTableView>("cxGridSUPERFICI");
    ASSERT_NE(griglia, nullptr);
    // Column 0 is the description and opens the criteria; columns 2 and 4 are surfaces and open
    // the formula editor.
    for (const auto &[colonna, dialogo] :
        {std::pair {0, "TTabellaCriteriSuperficiForm"}, std::pair {2, "TFormulaForm"}, std::pair {4, "TFormulaForm"}}) {
        QString aperto;
        ScopedModalHandler guida([&](QDialog &d) {
            aperto = QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        // Emitting the header's signal stands for a click on the title, without the need to work
        // out its position.
        emit griglia->horizontalHeader()->sectionClicked(colonna);
        EXPECT_EQ(aperto, QString::fromLatin1(dialogo)) << colonna;
    }
}

// The market comparison is recomputed before the valuation sheet reads it: a surface changed after the last
// comparison prints its new differential.
TEST_F(UsoPagine, AValuationSheetPrintsTheComparisonOfTheCurrentSurfaces)
{
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("METODOLOGIA").setAsInteger(2);
    dati.post();
    finestra->HideNodesByTipologia();
    // The surfaces are typed before the comparison is opened, so the subject starts from 83 m².
    digitaSuperfici();
    finestra->focalizzaNodo(nodoDiTipo(NodoMCA));
    ClientDataSet &mca = d().ClientDataSetMCA;
    {
        const EventiComparabiliStaccati staccati(finestra->valutazione());
        int k = 0;
        for (mca.first(); !mca.eof(); mca.next()) {
            if (mca.fieldByName("SUBJECT").asInteger() != 0)
                continue;
            mca.edit();
            mca.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("C%1").arg(++k));
            mca.fieldByName("PREZZO").setAsFloat(100000.0 * k);
            // Comparables of 50 m² each, so that the differential against the subject is the same
            // in all three columns.
            mca.fieldByName("SUPERFICIE").setAsFloat(50);
            mca.post();
        }
    }
    finestra->serviziValutazione().ClientDataSetMCAOnChange(nullptr);
    // 37 m² more on the surfaces page: 120 m² against the comparables' 50.
    finestra->focalizzaNodo(nodoDiTipo(NodoSuperfici));
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    superfici.first();
    superfici.edit();
    superfici.fieldByName("SUPLORDA").setAsFloat(117);
    superfici.post();
    QApplication::processEvents();
    RecordingShellOpener apertura;
    ASSERT_TRUE(finestra->Trafficator(12, QString(), -1, 0));
    ASSERT_EQ(apertura.opened.size(), 1);
    const QString testo = pdfPageTexts(apertura.opened[0]).join(u'\n');
    // Text taken from a PDF comes with line breaks and runs of blanks that depend on the layout;
    // they are reduced to single blanks so that a table row can be compared as one line.
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    const QString righe = QString(testo).replace(spazi, QStringLiteral(" "));
    EXPECT_TRUE(righe.contains(QStringLiteral("Superficie commerciale m² 50,00 50,00 50,00 120,00")))
        << qPrintable(testo);
    // 120 - 50 = 70 for each comparable. The old surface of 83 would have given 33.
    EXPECT_TRUE(righe.contains(QStringLiteral("Differenziale 70,00 70,00 70,00"))) << qPrintable(testo);
}

// Every grid column is at least as wide as its title ("Committente" whole), and the surfaces hint's sign is a
// picture, not a glyph a font may lack.
TEST_F(UsoPagine, TitlesAreWholeAndTheHintsSignIsAPicture)
{
    nuovoSoggetto();
    auto *griglia = editore<QTableView>("cxGridSOGGETTI");
    ASSERT_NE(griglia, nullptr);
    bool lCommittente = false;
    for (int c = 0; c < griglia->model()->columnCount(); ++c) {
        if (griglia->isColumnHidden(c))
            continue;
        const QString titolo = griglia->model()->headerData(c, Qt::Horizontal).toString();
        lCommittente |= titolo == QStringLiteral("Committente");
        // sectionSizeHint is the width the header needs to show the title in full; hidden columns
        // are passed over.
        EXPECT_GE(griglia->columnWidth(c), griglia->horizontalHeader()->sectionSizeHint(c)) << titolo.toStdString();
    }
    // Makes sure that the column named in the comment was among those measured and was not skipped
    // as hidden.
    EXPECT_TRUE(lCommittente);
    auto *lampadina = editore<QLabel>("cxImageLAMPADINA");
    ASSERT_NE(lampadina, nullptr);
    EXPECT_TRUE(lampadina->text().isEmpty());
    EXPECT_FALSE(lampadina->pixmap().isNull());
}

// An amount typed with more digits than are kept exactly is refused with the reason, and the field keeps its value.
TEST_F(UsoPagine, AnAmountTooLongToKeepIsRefusedWithTheReason)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoLotto));
    QApplication::setActiveWindow(finestra.get());
    ClientDataSet &lotti = d().ClientDataSetLOTTI;
    const QString prima = lotti.fieldByName("VALOREOFFERTAMINIMA").asString();
    QWidget *offerta = nullptr;
    // The editor is matched by the start of its name, and the test is skipped if the page has
    // none.
    for (auto *e : finestra->findChildren<QLineEdit *>())
        if (e->objectName().startsWith(QStringLiteral("cxDBLOTTIVALOREOFFERTAMINIMA")))
            offerta = e;
    if (!offerta)
        GTEST_SKIP() << "no minimum offer editor on this page";
    // Seventeen digits, 15 before the comma and 2 after. A double keeps 15 significant decimal
    // digits reliably, so the cents could come back changed.
    digita(offerta, QStringLiteral("123456789012345,67"));
    ASSERT_FALSE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().last().contains(QStringLiteral("più di 15 cifre significative")))
        << prompter.messageTexts().last().toStdString();
    EXPECT_EQ(lotti.fieldByName("VALOREOFFERTAMINIMA").asString(), prima);
}

// After "Appendi" the grid's highlight is on the new row, the one the detail edits.
TEST_F(UsoPagine, TheGridsHighlightFollowsTheNewRow)
{
    nuovoSoggetto();
    // The first subject gets a name of its own, so that it can be told from the new one, which
    // starts as Nuovo soggetto.
    digita(editore("cxDBSOGGETTICOGNOME-RAGSOC"), QStringLiteral("Rossi"));
    auto *griglia = editore<QTableView>("cxGridSOGGETTI");
    ASSERT_NE(griglia, nullptr);
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    QApplication::setActiveWindow(finestra.get());
    // The append command works on the page in use, so the grid is focused as it would be for a
    // user. On a platform that gives no focus the test is skipped.
    griglia->setFocus();
    QCoreApplication::processEvents();
    if (!griglia->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    ASSERT_TRUE(finestra->Trafficator(5, QString(), 0, 0));
    QApplication::processEvents();
    ClientDataSet &s = d().ClientDataSetSOGGETTI;
    ASSERT_EQ(griglia->model()->rowCount(), 2);
    EXPECT_EQ(s.fieldByName("COGNOME-RAGSOC").asString(), QStringLiteral("Nuovo soggetto"))
        << "the detail is on the new row";
    // The highlighted row is the one the detail edits: the new one, wherever it stands in the grid's order.
    const QModelIndexList scelte = griglia->selectionModel()->selectedRows();
    ASSERT_EQ(scelte.size(), 1);
    EXPECT_EQ(scelte[0].row(), griglia->currentIndex().row());
    int nColonna = -1;
    // The column is looked up by its title, and the row is recognised by its content and not by
    // its position.
    for (int c = 0; c < griglia->model()->columnCount(); ++c)
        if (griglia->model()->headerData(c, Qt::Horizontal).toString().contains(QStringLiteral("Cognome")))
            nColonna = c;
    ASSERT_GE(nColonna, 0);
    EXPECT_EQ(griglia->model()->index(griglia->currentIndex().row(), nColonna).data().toString(),
        QStringLiteral("Nuovo soggetto"));
}

// The XML survey asked from lot 2's node goes to lot 2's property, and the tree comes back to lot 2.
TEST_F(UsoPagine, AnXmlSurveyAskedFromASecondLotGoesToThatLot)
{
    immobileValutato();
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    const int nPrimo = immobili.fieldByName("IDUNICO").asInteger();
    // The second lot and its property are made directly in the tables, so the tree is filled again
    // before the lot's node is searched.
    const int nLotto2 = AppendiLotto(d().ClientDataSetLOTTI);
    ValoriDefaultImmobile(immobili, nLotto2, 1);
    const int nSecondo = immobili.fieldByName("IDUNICO").asInteger();
    finestra->PopolaAlberoImmobili(nPrimo, false, 0, false);
    QModelIndex nodoLotto2;
    // Level 0 is required besides the identifier, because identifiers are given per table and a
    // deeper node could carry the same number.
    for (const QModelIndex &n : finestra->albero().tuttiINodi())
        if (finestra->albero().livello(n) == 0 && finestra->albero().id(n) == nLotto2)
            nodoLotto2 = n;
    ASSERT_TRUE(nodoLotto2.isValid());
    finestra->focalizzaNodo(nodoLotto2);
    ClientDataSet &catastali = d().ClientDataSetDATICATASTALI;
    // The parcels may still be limited to one property; lifting the range lets the count see those
    // of both.
    catastali.cancelRange();
    const auto righeDi = [&](int nId) {
        int n = 0;
        for (catastali.first(); !catastali.eof(); catastali.next())
            n += catastali.fieldByName("IDIMMOBILE").asInteger() == nId;
        return n;
    };
    // Taken before the import, so that the first property is compared with its own starting point
    // and not with an assumed number.
    const int nPrimaDelPrimo = righeDi(nPrimo);

    // Ticks everything found in the survey, queues the answer to the question that may follow and
    // presses OK. The return keeps the handler from touching the dialog again once it has been
    // confirmed; rejecting is the way out if there is no OK button.
    ScopedModalHandler dialogo([&](QDialog &form) {
        for (QAction *a : form.findChildren<QAction *>())
            if (a->text() == QStringLiteral("Seleziona tutti"))
                a->trigger();
        prompter.answerMessage(ModalResult::Yes);
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("OK")) {
                b->click();
                return;
            }
        form.reject();
    });
    // Answers the request for a file with the survey kept among the test fixtures.
    prompter.answerText(sourcePath(QStringLiteral("tests/fixtures/visure/terreno-uliveto.xml")));
    ASSERT_TRUE(finestra->Trafficator(38, QString(), 0, 0));
    ASSERT_EQ(dialogo.handled(), 1);

    // Lifted once more, since the import and the moves in the tree may have set a range again.
    catastali.cancelRange();
    EXPECT_GT(righeDi(nSecondo), 0) << "the parcel goes to lot 2's property";
    EXPECT_EQ(righeDi(nPrimo), nPrimaDelPrimo) << "lot 1's property is left as it was";
    const QModelIndex dopo = finestra->nodoFocalizzato();
    // The import passes through the property that receives the parcel, yet the user must end up on
    // the lot from which it was asked.
    EXPECT_EQ(finestra->albero().livello(dopo), 0);
    EXPECT_EQ(finestra->albero().id(dopo), nLotto2);
}

// A land parcel imported from the XML survey into a property of its own, while a building has the focus: its
// surface row goes with the new land property, once, and its quality shows on the land's cadastral rows.
TEST_F(UsoPagine, AnXmlLandParcelImportedAsItsOwnPropertyTakesItsSurfaceAlong)
{
    immobileValutato();
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    const qint64 nFabbricato = immobili.fieldByName("IDUNICO").asLargeInt();
    finestra->PopolaAlberoImmobili(int(nFabbricato), false, 0, false);
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    const QString xml = sourcePath(QStringLiteral("tests/fixtures/visure/terreno-uliveto.xml"));
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    superfici.cancelRange();
    // Counted over the whole document, with the range lifted, so that the one row more at the end
    // can be checked exactly.
    const int nRigheFabbricato = superfici.recordCount();

    ASSERT_TRUE(ImportaVisuraXmlImmobilePerRiga(*finestra, prompter, xml));

    immobili.cancelRange();
    // The document held no land before, so the record of kind 2 is the one that the import has
    // just made.
    ASSERT_TRUE(immobili.locate(QStringLiteral("TIPO"), {2}));
    const qint64 nTerreno = immobili.fieldByName("IDUNICO").asLargeInt();
    // The section nodes hang below the node of their property, so the identifier is looked for on
    // the node itself and on its parent.
    const auto nodoDelTerreno = [&](int nTipo) {
        for (const QModelIndex &n : finestra->albero().tuttiINodi())
            if (finestra->albero().tipo(n) == nTipo
                && (finestra->albero().idImmobile(n) == nTerreno
                    || finestra->albero().idImmobile(n.parent()) == nTerreno))
                return n;
        return QModelIndex();
    };
    // Everything recomputed, as printing does, then the land's surfaces opened.
    finestra->serviziValutazione().RicalcolaImmobili(0, false);
    finestra->focalizzaNodo(nodoDelTerreno(NodoSuperfici));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetSUPERFICI"));
    // The second recalculation, made with the surfaces page open, would show up a surface row that
    // is added again each time.
    finestra->serviziValutazione().RicalcolaImmobili(0, false);

    superfici.cancelRange();
    QStringList righe;
    // Rows that carry a parcel's identifier are those made from the survey; rows typed by hand
    // have 0 there and are left out.
    for (superfici.first(); !superfici.eof(); superfici.next())
        if (superfici.fieldByName("IDPARTICELLA").asLargeInt() != 0)
            righe << QStringLiteral("%1 %2 %3")
                         .arg(superfici.fieldByName("IDIMMOBILE").asLargeInt())
                         .arg(superfici.fieldByName("DESCRIZIONE").asString())
                         .arg(superfici.fieldByName("SUPCATASTALE").asFloat());
    // A single row, of the land property and not of the building that had the focus, with the
    // survey's 800 m² as cadastral surface.
    EXPECT_EQ(righe, QStringList {QStringLiteral("%1 Foglio 25, num. 266 (Uliveto) 800").arg(nTerreno)});
    EXPECT_EQ(superfici.recordCount(), nRigheFabbricato + 1);

    // The land's cadastral rows show the quality, in the grid and in the parcel's detail.
    finestra->focalizzaNodo(nodoDelTerreno(NodoTerreno));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetIMMOBILI"));
    auto *griglia = editore<QTableView>("cxGridDATICATASTALI");
    ASSERT_NE(griglia, nullptr);
    QAbstractItemModel *m = griglia->model();
    int nColonna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Qualità"))
            nColonna = c;
    ASSERT_GE(nColonna, 0);
    EXPECT_FALSE(griglia->isColumnHidden(nColonna));
    EXPECT_EQ(m->index(0, nColonna).data().toString(), QStringLiteral("Uliveto"));
    auto *qualita = editore<QComboBox>("cxDBDATICATASTALIQUALITA");
    ASSERT_NE(qualita, nullptr);
    EXPECT_EQ(qualita->currentText(), QStringLiteral("Uliveto"));
    // Picked from the program's qualities, as the others are.
    qualita->showPopup();
    // The list is filled when it opens, so it is shown and hidden once before the entries are
    // counted. More than one entry means that the list offers other qualities besides the parcel's
    // own.
    qualita->hidePopup();
    EXPECT_GT(qualita->count(), 1);
}

// A formality's registration and transcription are typed on its page and printed in the lot's text.
TEST_F(UsoPagine, AFormalitysRegistrationAndTranscriptionAreTypedAndPrinted)
{
    // A court document, whose properties have formalities.
    praticaEsecuzione();
    finestra->focalizzaNodo(nodoDiTipo(NodoFormalita));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetFORMALITA"));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetFORMALITA")));
    // The row was appended on the document directly, so the page's detail is brought onto it by
    // hand before its editors are filled.
    finestra->ClientDataSetAfterScroll(d().ClientDataSetFORMALITA);
    QApplication::processEvents();
    const struct {
        const char *campo;
        const char *testo;
    } digitati[] = {{"REGISTRATOPRESSO", "Bologna"}, {"REGISTRATODATA", "12/03/2015"}, {"REGISTRATONUM", "345"},
        {"REGISTRATOVOLUME", "7"}, {"TRASCRITTOPRESSO", "Bologna"}, {"TRASCRITTODATA", "20/03/2015"},
        {"TRASCRITTONUM", "6789"}};
    for (const auto &c : digitati) {
        // The editors are named after their field with a fixed prefix, which lets one loop fill
        // them all and name the field that fails.
        QWidget *w = editore(QStringLiteral("cxDBFORMALITA") + QLatin1String(c.campo));
        ASSERT_NE(w, nullptr) << c.campo;
        EXPECT_TRUE(w->isVisibleTo(finestra.get())) << c.campo;
        digita(w, QString::fromLatin1(c.testo));
    }
    ClientDataSet &formalita = d().ClientDataSetFORMALITA;
    if (formalita.state() != DataSetState::Browse)
        formalita.post();
    EXPECT_EQ(formalita.fieldByName("REGISTRATODATA").asDate(), QDate(2015, 3, 12));
    EXPECT_EQ(formalita.fieldByName("TRASCRITTONUM").asString(), QStringLiteral("6789"));
    // The mortgage's kind and state are picked by their words and stored as their codes.
    auto *tipo = editore<QComboBox>("cxDBFORMALITATIPOIPOTECA");
    auto *stato = editore<QComboBox>("cxDBFORMALITASTATOIPOTECA");
    ASSERT_TRUE(tipo && stato);
    // The positions are asserted first because they are the codes that get stored: 1 and 3 below
    // are at once list positions and field values.
    ASSERT_EQ(tipo->findText(QStringLiteral("giudiziale")), 1);
    ASSERT_EQ(stato->findText(QStringLiteral("cancellata")), 3);
    tipo->setCurrentIndex(1);
    emit tipo->activated(1);
    stato->setCurrentIndex(3);
    emit stato->activated(3);
    if (formalita.state() != DataSetState::Browse)
        formalita.post();
    EXPECT_EQ(formalita.fieldByName("TIPOIPOTECA").asInteger(), 1);
    EXPECT_EQ(formalita.fieldByName("STATOIPOTECA").asInteger(), 3);
    // A note kept as rich text shows its words in the grid, not its source.
    formalita.edit();
    formalita.fieldByName("NOTE").setAsString(
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Ipoteca da cancellare\\par}"));
    formalita.post();
    ASSERT_TRUE(formalita.fieldByName("NOTE").asString().startsWith(QLatin1String("{\\rtf")));
    auto *griglia = editore<QTableView>("cxGridFORMALITA");
    ASSERT_NE(griglia, nullptr);
    QStringList celle;
    // The cells of the current row are gathered and searched as a whole, so the test does not
    // depend on which column shows the note.
    for (int c = 0; c < griglia->model()->columnCount(); ++c)
        celle << griglia->model()->index(griglia->currentIndex().row(), c).data().toString();
    EXPECT_TRUE(celle.contains(QStringLiteral("Ipoteca da cancellare"))) << celle.join(u'|').toStdString();
    // The possession grid's notes likewise.
    finestra->focalizzaNodo(nodoDiTipo(NodoStatoPossesso));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSTATOPOSSESSO")));
    ClientDataSet &possesso = d().ClientDataSetSTATOPOSSESSO;
    possesso.edit();
    possesso.fieldByName("NOTE").setAsString(
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Locato con contratto\\par}"));
    possesso.post();
    QApplication::processEvents();
    auto *grigliaPossesso = editore<QTableView>("cxGridSTATOPOSSESSO");
    ASSERT_NE(grigliaPossesso, nullptr);
    celle.clear();
    // All rows and columns this time, since the check that follows also wants no cell anywhere to
    // begin with rich-text codes.
    for (int r = 0; r < grigliaPossesso->model()->rowCount(); ++r)
        for (int c = 0; c < grigliaPossesso->model()->columnCount(); ++c)
            celle << grigliaPossesso->model()->index(r, c).data().toString();
    EXPECT_TRUE(celle.contains(QStringLiteral("Locato con contratto"))) << celle.join(u'|').toStdString();
    for (const QString &c : std::as_const(celle))
        EXPECT_FALSE(c.startsWith(QLatin1String("{\\rtf"))) << c.toStdString();
    // The dates were typed as figures and come out in words, 12/03/2015 as 12 marzo 2015; the
    // registration and the transcription are joined into one sentence.
    const QString testo = TestoFormalita(formalita, false);
    EXPECT_TRUE(testo.contains(
        QStringLiteral(", registrato a Bologna in data 12 marzo 2015 al n. 345, vol. 7 e trascritto presso la "
                       "Conservatoria dei RR.II. di Bologna in data 20 marzo 2015 al n. 6789")))
        << testo.toStdString();
}

// The property's surfaces grid: a gross surface given by a formula is painted apart, its hint is the current
// row's, and a double click on it (after the first click opened the cell) opens the formula, whose result the
// commercial surface follows at once.
TEST_F(UsoPagine, TheSurfacesGridShowsAndEditsTheGrossSurfacesFormula)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoSuperfici));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetSUPERFICI"));
    auto *griglia = editore<QTableView>("cxGridSUPERFICI");
    ASSERT_NE(griglia, nullptr);
    QAbstractItemModel *m = griglia->model();
    // The first surface is a formula, 10 x 5 + 3 = 53, and the second a plain number, so the two
    // rows can be compared in colour and hint.
    for (const char *lorda : {"10*5+3", "80"}) {
        ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSUPERFICI")));
        const int riga = m->rowCount() - 1;
        ASSERT_TRUE(m->setData(m->index(riga, 2), QString::fromLatin1(lorda), Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(riga, 5), QStringLiteral("100"), Qt::EditRole));
    }
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    if (superfici.state() != DataSetState::Browse)
        superfici.post();
    QApplication::processEvents();
    // A background is set for the formula's cell and for the plain one there is none, which leaves
    // it in the grid's ordinary colour.
    EXPECT_TRUE(m->index(0, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->index(1, 2).data(Qt::BackgroundRole).isValid());

    // The hint under the grid is the current row's.
    auto *suggerimento = editore<QLabel>("cxLabelDESCRIZIONE");
    ASSERT_NE(suggerimento, nullptr);
    griglia->setCurrentIndex(m->index(0, 2));
    QApplication::processEvents();
    EXPECT_EQ(suggerimento->text(), QStringLiteral("Formula: 10*5+3"));
    griglia->setCurrentIndex(m->index(1, 2));
    QApplication::processEvents();
    // Moving to the plain row must clear the hint; a text left behind would describe the wrong
    // row.
    EXPECT_EQ(suggerimento->text(), QString());

    // A double click on the first row's gross surface, as a user gives it.
    int nAperti = 0;
    ScopedModalHandler formula([&](QDialog &dialogo) {
        ++nAperti;
        auto *form = dynamic_cast<TFormulaForm *>(&dialogo);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cxMemoFORMULA->toPlainText(), QStringLiteral("10*5+3"));
        form->cxMemoFORMULA->setPlainText(QStringLiteral("20*4"));
        // Pressing the form's own save button takes the new formula through its evaluation before
        // the dialog closes.
        form->cxButtonSALVA->click();
    });
    const QPoint punto = griglia->visualRect(m->index(0, 2)).center();
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, punto);
    QApplication::processEvents();
    QWidget *cella = QApplication::focusWidget();
    ASSERT_NE(cella, griglia) << "the first click opens the cell";
    // The first click has already put an editor over the cell, so the double click lands on that
    // editor and not on the grid's viewport. It has to lead to the formula all the same.
    QTest::mouseDClick(cella, Qt::LeftButton, {}, cella->rect().center());
    // Gives a dialog opened with a short delay the time to come up before the count is checked.
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_EQ(nAperti, 1);
    superfici.first();
    // 20 x 4 = 80, already posted. With the second row's 80 m² at 100 % the property's surface
    // becomes 160.
    EXPECT_DOUBLE_EQ(superfici.fieldByName("SUPLORDA").asFloat(), 80);
    EXPECT_EQ(superfici.state(), DataSetState::Browse);
    // The commercial surface without a move to another row.
    EXPECT_DOUBLE_EQ(d().ClientDataSetIMMOBILI.fieldByName("SUPCOMM").asFloat(), 160);
}

// A surface below 0, typed or given by a formula, is refused in Italian and the cell keeps what it held.
TEST_F(UsoPagine, ANegativeSurfaceIsRefused)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoSuperfici));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSUPERFICI")));
    auto *griglia = editore<QTableView>("cxGridSUPERFICI");
    ASSERT_NE(griglia, nullptr);
    QAbstractItemModel *m = griglia->model();
    const int riga = m->rowCount() - 1;
    // A valid value goes in first, so that the cell has something to keep when the next ones are
    // refused.
    ASSERT_TRUE(m->setData(m->index(riga, 2), QStringLiteral("80"), Qt::EditRole));
    // One negative number typed as it is and one that results from a formula, 10 - 60 = -50: the
    // check has to look at the result and not just at a leading minus.
    for (const char *digitato : {"-50", "10-60"}) {
        prompter.clear();
        EXPECT_FALSE(m->setData(m->index(riga, 2), QString::fromLatin1(digitato), Qt::EditRole)) << digitato;
        EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("La superficie non può essere negativa.")})
            << digitato;
    }
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    if (superfici.state() != DataSetState::Browse)
        superfici.post();
    superfici.last();
    EXPECT_DOUBLE_EQ(superfici.fieldByName("SUPLORDA").asFloat(), 80);
    // The formula field is kept as well: neither the refused text nor its result may have replaced
    // the 80.
    EXPECT_EQ(superfici.fieldByName("FORMULASUPLORDA").asString(), QStringLiteral("80"));
}

// Tab in a grid cell goes to the next cell with what is typed, Shift+Tab back.
TEST_F(UsoPagine, TabMovesFromCellToCellInAGrid)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoSuperfici));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSUPERFICI")));
    auto *griglia = editore<QTableView>("cxGridSUPERFICI");
    ASSERT_NE(griglia, nullptr);
    QApplication::processEvents();
    QAbstractItemModel *m = griglia->model();
    const int riga = m->rowCount() - 1;
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(m->index(riga, 0)).center());
    QApplication::processEvents();
    QWidget *cella = QApplication::focusWidget();
    ASSERT_NE(cella, nullptr);
    QTest::keyClicks(cella, QStringLiteral("Abitazione"));
    QTest::keyClick(cella, Qt::Key_Tab);
    QApplication::processEvents();
    // From column 0 the next stop is column 2, as hidden columns are passed over.
    EXPECT_EQ(griglia->currentIndex().column(), 2) << "the next visible cell";
    cella = QApplication::focusWidget();
    ASSERT_NE(cella, nullptr);
    // The focus has to be inside the grid again, on the editor of the new cell, so that typing can
    // go on without the mouse.
    EXPECT_TRUE(griglia->isAncestorOf(cella)) << cella->metaObject()->className();
    QTest::keyClicks(cella, QStringLiteral("95"));
    // Shift+Tab also confirms what was typed before it goes back; the 95 is looked for in the
    // record at the end.
    QTest::keyClick(cella, Qt::Key_Backtab);
    QApplication::processEvents();
    EXPECT_EQ(griglia->currentIndex().column(), 0);
    ClientDataSet &superfici = d().ClientDataSetSUPERFICI;
    if (superfici.state() != DataSetState::Browse)
        superfici.post();
    superfici.last();
    EXPECT_EQ(superfici.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Abitazione"));
    EXPECT_DOUBLE_EQ(superfici.fieldByName("SUPLORDA").asFloat(), 95);
}

// The OMI typology is picked from the typologies of the parcel's category, read when the list opens.
TEST_F(UsoPagine, TheOmiTypologyListFollowsTheParcelsCategory)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetIMMOBILI")));
    digita(editore<QWidget>("cxDBDATICATASTALICATEGORIA"), QStringLiteral("C/6"));
    auto *tipologia = editore<QComboBox>("cxDBComboBoxOMITIPOLOGIA");
    ASSERT_NE(tipologia, nullptr);
    // The list is empty until it is opened, because its entries depend on a category that may
    // still change.
    EXPECT_EQ(tipologia->count(), 0);
    tipologia->showPopup();
    tipologia->hidePopup();
    QStringList attese;
    // The expected entries are built from the codes with the program's own descriptions, so this
    // list fixes which typologies belong to C/6 and their order, and not their wording.
    for (const char *codice : {"07", "08", "09", "15"})
        attese << DescrizioneTipologiaOMI(QString::fromLatin1(codice));
    QStringList voci;
    for (int i = 0; i < tipologia->count(); ++i)
        voci << tipologia->itemText(i);
    EXPECT_EQ(voci, attese);
    // Filling the list must not choose an entry by itself: with the text still empty, nothing has
    // been stored for the user.
    EXPECT_TRUE(tipologia->currentText().isEmpty());
}

// A survey PDF dropped on the parcels grid of the properties page is imported into the property and kept with
// the document.
TEST_F(UsoPagine, ASurveyDroppedOnTheParcelsGridIsImportedAndKept)
{
    ImportazioniFinte registro;
    ScopedImportazioni servizi(registro);
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    auto *particelle = editore<QTableView>(QStringLiteral("cxGridDATICATASTALI"));
    ASSERT_NE(particelle, nullptr);
    const QString pdf = QDir(temp.path()).filePath(QStringLiteral("visura.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    ASSERT_TRUE(rilascia(particelle->viewport(), {pdf}));
    // The recorded call names the file and the property that was current at the drop, which shows
    // where the survey was going.
    EXPECT_EQ(registro.chiamate,
        QStringList {
            QStringLiteral("visura.pdf 0 %1 0 0").arg(d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger())});
    // The copy kept in the document's folder has its name in capitals.
    EXPECT_TRUE(QFileInfo::exists(QDir(d().cArchivioPath).filePath(QStringLiteral("VISURA.PDF"))));
    EXPECT_FALSE(d().lCongelato());
}

// A double click on an inspection that mirrors another property's row asks and goes to the original's
// section; on a row of its own the grid's double click is left alone, with no question.
TEST_F(UsoPagine, ADoubleClickOnAMirrorRowGoesToTheOriginal)
{
    // A court document, whose notes are rich text.
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
    dati.post();
    finestra->SettaPratica();
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    const int nPrimo = immobili.fieldByName("IDUNICO").asInteger();
    ValoriDefaultImmobile(immobili, immobili.fieldByName("IDLOTTO").asInteger(), 1);
    const int nSecondo = immobili.fieldByName("IDUNICO").asInteger();
    ASSERT_NE(nPrimo, nSecondo);
    ClientDataSet &sopralluoghi = d().ClientDataSetSOPRALLUOGHI;
    // Makes an inspection row for a property and returns its identifier. A value above 0 in nVedi
    // makes it a mirror of that row; with 0 the field is left unset. The range is lifted first, so
    // the append is not bound to the property shown.
    const auto riga = [&](int nImmobile, int nVedi) {
        sopralluoghi.cancelRange();
        sopralluoghi.append();
        sopralluoghi.fieldByName("IDIMMOBILE").setAsInteger(nImmobile);
        sopralluoghi.fieldByName("DATA").setAsDate(QDate(2026, 3, 2));
        sopralluoghi.fieldByName("NOTE").setAsString(RTFDaTestoMarcato(QStringLiteral("Accesso con il custode")));
        if (nVedi > 0)
            sopralluoghi.fieldByName("VEDIVOCE").setAsInteger(nVedi);
        sopralluoghi.post();
        return sopralluoghi.fieldByName("IDUNICO").asInteger();
    };
    // The original belongs to the first property and the mirror to the second, so following the
    // link has to change both the tree node and the row.
    const int nOriginale = riga(nPrimo, 0);
    riga(nSecondo, nOriginale);
    finestra->PopolaAlberoImmobili(0, false, 0, false);
    const auto nodo = [&](int nImmobile) {
        for (const QModelIndex &n : finestra->albero().tuttiINodi())
            if (finestra->albero().tipo(n) == NodoSopralluoghi && finestra->albero().id(n) == nImmobile)
                return n;
        return QModelIndex();
    };
    // A user's double click begins with a single one, which may open an editor; both are sent, to
    // the first row of the grid. The grid is laid out before the position is computed.
    const auto doppioClic = [&](int nColonna = 0) {
        auto *griglia = editore<QTableView>(QStringLiteral("cxGridSOPRALLUOGHI"));
        QApplication::processEvents();
        const QPoint punto = griglia->visualRect(griglia->model()->index(0, nColonna)).center();
        QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, punto);
        QApplication::processEvents();
    };

    finestra->focalizzaNodo(nodo(nSecondo));
    QApplication::processEvents();
    ASSERT_EQ(sopralluoghi.fieldByName("VEDIVOCE").asInteger(), nOriginale);
    // Every cell of the mirror row asks first, the print switches excepted; declined, the row stays.
    auto *griglia = editore<QTableView>(QStringLiteral("cxGridSOPRALLUOGHI"));
    for (int c = 0; c < griglia->model()->columnCount(); ++c) {
        if (griglia->isColumnHidden(c))
            continue;
        const QString campo = griglia->model()->index(0, c).data(DataSetTableModel::FieldNameRole).toString();
        if (campo.startsWith(QLatin1String("STAMPA")))
            continue;
        prompter.clear();
        // One refusal is queued for each column. The row must still be the mirror afterwards,
        // which also makes it ready for the next column.
        prompter.answerMessage(ModalResult::No);
        doppioClic(c);
        EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Posizionarsi sul record originario?")})
            << campo.toStdString();
        EXPECT_EQ(sopralluoghi.fieldByName("VEDIVOCE").asInteger(), nOriginale) << campo.toStdString();
        // If the clicks left an editor open in the cell, the focus goes back to the grid to close
        // it before the next column is tried.
        if (QWidget *aperto = QApplication::focusWidget(); aperto && aperto->parentWidget() == griglia->viewport())
            griglia->setFocus();
        QApplication::processEvents();
    }
    prompter.clear();
    prompter.answerMessage(ModalResult::Yes);
    doppioClic();
    ASSERT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Posizionarsi sul record originario?")});
    // The tree has more than one column and the nodes are searched in the first, so the current
    // index is brought to column 0 before comparing.
    EXPECT_EQ(finestra->cxTreeListIMMOBILI->currentIndex().siblingAtColumn(0), nodo(nPrimo));
    EXPECT_EQ(sopralluoghi.fieldByName("IDUNICO").asInteger(), nOriginale);

    // The original row mirrors nothing: nothing is asked.
    prompter.clear();
    doppioClic();
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(finestra->cxTreeListIMMOBILI->currentIndex().siblingAtColumn(0), nodo(nPrimo));
}

// The inspection notes: plain text in an ordinary document; in a court document rich text with the pages'
// rich-text menu and live spelling, struck-out words stored as such, and the grid showing the words.
TEST_F(UsoPagine, CourtNotesAreRichTextWithTheirMenuAndSpelling)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoSopralluoghi));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetSOPRALLUOGHI")));
    finestra->focalizzaNodo(nodoDiTipo(NodoSopralluoghi));
    QApplication::processEvents();
    ClientDataSet &sopralluoghi = d().ClientDataSetSOPRALLUOGHI;
    auto *voce = editore(QStringLiteral("cxDBMemoSOPRALLUOGHINOTE"));
    ASSERT_NE(voce, nullptr);
    auto *nota = voce->findChild<EditorRichText *>();
    ASSERT_NE(nota, nullptr);
    // Simple mode stands for plain text. What is typed in it must be stored exactly as typed,
    // without codes around it.
    EXPECT_TRUE(nota->semplice());
    digita(nota, QStringLiteral("Prima nota"));
    if (sopralluoghi.state() != DataSetState::Browse)
        sopralluoghi.post();
    EXPECT_EQ(sopralluoghi.fieldByName("NOTE").asString(), QStringLiteral("Prima nota"));

    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
    dati.post();
    finestra->SettaPratica();
    // Adapting the document may leave the record in edit; it is posted before moving on.
    if (dati.state() != DataSetState::Browse)
        dati.post();
    finestra->focalizzaNodo(nodoDiTipo(NodoSopralluoghi));
    QApplication::processEvents();
    // The same editor object changes its mode instead of being replaced, so the pointer taken
    // before the switch can go on being used below.
    ASSERT_EQ(voce->findChild<EditorRichText *>(), nota);
    EXPECT_FALSE(nota->semplice());
    // Every court note of the pages, whether named by its item or by its editor.
    for (const char *nome : {"cxDBMemoSOPRALLUOGHINOTE", "cxDBMemoSTATOPOSSESSONOTE", "cxDBMemoFORMALITADESCRIZIONE",
             "cxDBMemoFORMALITANOTE", "cxDBMemoIMMOBILINOTEURBANISTICA", "cxDBMemoURBANISTICANOTE",
             "cxDBMemoIMMOBILINOTEIPOCATASTALI", "cxDBMemoIPOCATASTALENOTE", "cxDBMemoGIUDIZINOTE", "cxDBMemoSPESENOTE",
             "cxDBMemoATTINOTE2", "cxDBMemoCERTIFICAZIONINOTE", "cxDBMemoALTRONOTE"}) {
        // Some names lead to the editor itself and others to an item that contains it, so both are
        // tried.
        QWidget *w = finestra->elementi()[QString::fromLatin1(nome)].widget();
        ASSERT_NE(w, nullptr) << nome;
        auto *e
            = qobject_cast<EditorRichText *>(w) ? qobject_cast<EditorRichText *>(w) : w->findChild<EditorRichText *>();
        ASSERT_NE(e, nullptr) << nome;
        EXPECT_FALSE(e->semplice()) << nome;
    }
    EXPECT_EQ(nota->tag(), 1);
    // The note written as plain text must survive the change of mode word for word.
    EXPECT_EQ(nota->toPlainText(), QStringLiteral("Prima nota"));
    // The spelling highlighter needs a dictionary, which may not be installed: it has to be there
    // exactly when the dictionary is.
    EXPECT_EQ(nota->findChild<SpellHighlighter *>() != nullptr, DizionarioEditor() != nullptr);
    std::unique_ptr<QMenu> menu(nota->creaMenuContestuale());
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenuRICHEDIT"));
    QAction *oscura = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("Oscura selezione in fase di stampa"))
            oscura = a;
    ASSERT_NE(oscura, nullptr);

    nota->setFocus();
    QApplication::processEvents();
    nota->selectAll();
    QTest::keyClicks(nota, QStringLiteral("Dati riservati"));
    nota->selectAll();
    // Masking works on the selection, which is why the text is selected again after typing.
    oscura->trigger();
    // Moving the focus to the grid makes the editor write its content to the field.
    editore(QStringLiteral("cxGridSOPRALLUOGHI"))->setFocus();
    QApplication::processEvents();
    if (sopralluoghi.state() != DataSetState::Browse)
        sopralluoghi.post();
    const QString rtf = sopralluoghi.fieldByName("NOTE").asString();
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf"))) << rtf.toStdString();
    // The masked words are kept as struck-out text in the note. They are hidden only when
    // printing, so the plain words can still be read from the field.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\strike"))) << rtf.toStdString();
    EXPECT_EQ(TestoDaRTF(rtf).trimmed(), QStringLiteral("Dati riservati"));
    // The grid's column shows the words, not the codes.
    auto *griglia = editore<QTableView>(QStringLiteral("cxGridSOPRALLUOGHI"));
    const QModelIndex cella = griglia->model()->index(griglia->currentIndex().row(), 1);
    EXPECT_EQ(cella.data().toString(), QStringLiteral("Dati riservati"));
}

// A court document gets the archive's default question, and the question's editor takes one from the archive.
TEST_F(UsoPagine, ACourtDocumentGetsTheDefaultQuestionAndTheEditorTakesOneFromTheArchive)
{
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
    // The question is emptied in the same edit that sets the court flag, so what is found after
    // SettaPratica must have been put there by it.
    dati.fieldByName("QUESITOCTU").setAsString(QString());
    dati.post();
    finestra->SettaPratica();
    EXPECT_TRUE(dati.fieldByName("QUESITOCTU").asString().startsWith(QStringLiteral("Il Giudice dell'Esecuzione")))
        << dati.fieldByName("QUESITOCTU").asString().toStdString();
    if (dati.state() != DataSetState::Browse)
        dati.post();

    finestra->mostraPagina(QStringLiteral("cxTabSheetDATI"));
    auto *avanzata = editore<QToolButton>(QStringLiteral("cxDBBlobEditQUESITOCTU"));
    ASSERT_NE(avanzata, nullptr);
    QStringList aperti;
    bool prelievoVisibile = false;
    // The handler is called twice, the second time from within the first: pressing the button in
    // the editor opens the archive, whose dialog comes here as well. The size check lets the
    // button be pressed for the first dialog alone.
    ScopedModalHandler guida([&](QDialog &dialogo) {
        aperti << QString::fromLatin1(dialogo.metaObject()->className());
        if (auto *preleva = dialogo.findChild<QPushButton *>(QStringLiteral("ButtonPreleva"))) {
            prelievoVisibile = preleva->isVisibleTo(&dialogo);
            if (prelievoVisibile && aperti.size() == 1)
                preleva->click();
        }
        dialogo.reject();
    });
    avanzata->click();
    EXPECT_TRUE(prelievoVisibile);
    EXPECT_EQ(aperti, (QStringList {QStringLiteral("TQelEditorForm"), QStringLiteral("TTabellaQuesitoCTUForm")}));
}

// The section grids show the texts composed from their rows: a deed's registration and transcription, its
// type, an occupied possession's contract, the state's name, and an expense's amount.
TEST_F(UsoPagine, TheSectionGridsShowTheTextsComposedFromTheirRows)
{
    using Valori = QList<std::pair<const char *, QVariant>>;
    const struct {
        int nodo;
        const char *pagina;
        const char *griglia;
        ClientDataSet *tabella;
        // An empty list means that the case looks at the row made by an earlier one, under another
        // column; the order of the cases therefore matters.
        Valori valori;
        const char *colonna;
        const char *atteso;
    } casi[] = {
        {NodoAtti, "cxTabSheetATTI", "cxGridATTI", &d().ClientDataSetATTI,
            {{"REGISTRATOPRESSO", QStringLiteral("Bologna")}, {"REGISTRATODATA", QDate(2020, 2, 1)},
                {"REGISTRATONUM", QStringLiteral("12")}, {"REGISTRATOVOLUME", QStringLiteral("3")},
                {"TRASCRITTOPRESSO", QStringLiteral("Imola")}, {"TIPOLOGIA", QStringLiteral("Altro")},
                {"DESCRIZIONE", QStringLiteral("Permuta parziale")}},
            "Dati registrazione", "Registrato a Bologna il 01/02/2020 al Num. 12 / Vol. 3"},
        {NodoAtti, "cxTabSheetATTI", "cxGridATTI", &d().ClientDataSetATTI, {}, "Dati trascrizione",
            "Trascritto a Imola"},
        {NodoAtti, "cxTabSheetATTI", "cxGridATTI", &d().ClientDataSetATTI, {}, "Tipologia", "Permuta parziale"},
        {NodoStatoPossesso, "cxTabSheetSTATOPOSSESSO", "cxGridSTATOPOSSESSO", &d().ClientDataSetSTATOPOSSESSO,
            {{"STATO", 1}, {"REGISTRATOPRESSO", QStringLiteral("Bologna 2")}, {"REGISTRATODATA", QDate(2021, 5, 3)},
                {"CODICEIDENTIFICATIVOCONTRATTO", QStringLiteral("TNR21T000123")}},
            "Estremi contratto",
            "Contratto registrato presso l'ufficio di Bologna 2 in data 03/05/2021 con codice identificativo n. "
            "TNR21T000123"},
        {NodoStatoPossesso, "cxTabSheetSTATOPOSSESSO", "cxGridSTATOPOSSESSO", &d().ClientDataSetSTATOPOSSESSO, {},
            "Stato", "Occupato"},
        {NodoSpese, "cxTabSheetSPESE", "cxGridSPESE", &d().ClientDataSetSPESE, {{"IMPORTOSPESA", 1500.0}},
            "Importo spesa", "€ 1.500,00"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.colonna);
        finestra->focalizzaNodo(nodoDiTipo(c.nodo));
        if (!c.valori.isEmpty()) {
            ContestoNuovaRiga r;
            r.cPagina = QString::fromLatin1(c.pagina);
            r.nIdImmobile = d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger();
            ASSERT_TRUE(AppendiRigaPagina(d(), r));
            ClientDataSet &t = *c.tabella;
            // A freshly appended row may already be in edit, so edit is called only from browse
            // state.
            if (t.state() == DataSetState::Browse)
                t.edit();
            for (const auto &[campo, valore] : c.valori)
                t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
            t.post();
        }
        auto *griglia = editore<QTableView>(QString::fromLatin1(c.griglia));
        ASSERT_NE(griglia, nullptr);
        QAbstractItemModel *m = griglia->model();
        int colonna = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal).toString() == QString::fromUtf8(c.colonna))
                colonna = i;
        ASSERT_GE(colonna, 0);
        ASSERT_GT(m->rowCount(), 0);
        // The last row is the one just appended, or the one an earlier case left there.
        EXPECT_EQ(m->index(m->rowCount() - 1, colonna).data().toString(), QString::fromUtf8(c.atteso));
    }
}

// The consultant's signature and the front page's picture: loaded from their menus into their fields, shown,
// viewed (the front page's) and deleted after the question.
TEST_F(UsoPagine, TheSignatureAndTheFrontPagePictureAreLoadedShownAndDeleted)
{
    // The picture is 120 x 60, with sides of different length, so a size that comes back right
    // also rules out swapped sides.
    QImage png(120, 60, QImage::Format_RGB32);
    png.fill(Qt::darkBlue);
    const QString file = QDir(temp.path()).filePath(QStringLiteral("firma.png"));
    ASSERT_TRUE(png.save(file));
    const struct {
        const char *pagina;
        const char *immagine;
        ClientDataSet *tabella;
        const char *campo;
        const char *domanda;
    } casi[] = {{"cxTabSheetPROFESSIONISTA", "cxDBImageFIRMA", &d().ClientDataSetPROFESSIONISTA, "FIRMA",
                    "Eliminare l'immagine associata alla firma?"},
        {"cxTabSheetIMPOSTAZIONISTAMPA", "cxDBImageIMMAGINEFSPZ", &d().ClientDataSetIMPOSTAZIONISTAMPA, "IMMAGINEFSPZ",
            "Eliminare l'immagine associata al frontespizio?"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.immagine);
        finestra->mostraPagina(QString::fromLatin1(c.pagina));
        auto *immagine = editore<ImmagineCampo>(QString::fromLatin1(c.immagine));
        ASSERT_NE(immagine, nullptr);
        EXPECT_TRUE(immagine->isVisible());
        auto *menu = immagine->findChild<MenuImmagine *>();
        ASSERT_NE(menu, nullptr);
        // Each case starts without messages, since the question about deleting is expected to be
        // the only one at its end.
        prompter.clear();
        prompter.answerText(file);
        menu->azioneInserisci()->trigger();
        Field &campo = c.tabella->fieldByName(QString::fromLatin1(c.campo));
        EXPECT_FALSE(campo.asBytes().isEmpty());
        EXPECT_EQ(immagine->image().size(), QSize(120, 60));
        // Only the front page's picture is tried with the viewer, as the signature has no such
        // check here.
        if (QString::fromLatin1(c.campo) == u"IMMAGINEFSPZ") {
            QString aperto;
            ScopedModalHandler vista([&](QDialog &dialogo) {
                aperto = QString::fromLatin1(dialogo.metaObject()->className());
                dialogo.reject();
            });
            EXPECT_TRUE(menu->azioneVisualizza()->isVisible());
            menu->azioneVisualizza()->trigger();
            EXPECT_EQ(aperto, QStringLiteral("TViewImgForm"));
        }
        prompter.answerMessage(ModalResult::Yes);
        menu->azioneElimina()->trigger();
        EXPECT_EQ(prompter.messageTexts(), QStringList {QString::fromUtf8(c.domanda)});
        // Null and empty bytes are both accepted as deleted; what counts is that the picture shown
        // is gone as well.
        EXPECT_TRUE(campo.isNull() || campo.asBytes().isEmpty());
        EXPECT_TRUE(immagine->image().isNull());
    }
}

// A signature saved with the document is shown when the document is opened again, without touching the record.
TEST_F(UsoPagine, ASavedSignatureIsShownWhenTheDocumentIsOpenedAgain)
{
    QImage png(120, 60, QImage::Format_RGB32);
    png.fill(Qt::darkBlue);
    const QString file = QDir(temp.path()).filePath(QStringLiteral("firma.png"));
    ASSERT_TRUE(png.save(file));
    finestra->mostraPagina(QStringLiteral("cxTabSheetPROFESSIONISTA"));
    auto *immagine = editore<ImmagineCampo>(QStringLiteral("cxDBImageFIRMA"));
    ASSERT_NE(immagine, nullptr);
    prompter.answerText(file);
    immagine->findChild<MenuImmagine *>()->azioneInserisci()->trigger();
    // The second window reads the tables from the working folder, so the signature has to be saved
    // before it is created.
    finestra->SalvaTutto();

    TPraticaForm riaperta(principale);
    // This window is a local object: if Qt deleted it on closing, its memory would be freed in a
    // way it was never allocated.
    riaperta.setAttribute(Qt::WA_DeleteOnClose, false);
    riaperta.documento().cArchivioPath = d().cArchivioPath;
    riaperta.documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
    riaperta.InizializzaDocumento();
    riaperta.SettaPratica();
    riaperta.show();
    riaperta.dxNavBar1LinkClick(QStringLiteral("dxNavBarItemCONSULENTE"));
    // The signature must appear after nothing more than showing its page: no field is edited and
    // no command is run in the second window.
    QApplication::processEvents();
    auto *mostrata = riaperta.findChild<ImmagineCampo *>(QStringLiteral("cxDBImageFIRMA"));
    ASSERT_NE(mostrata, nullptr);
    EXPECT_TRUE(mostrata->isVisible());
    EXPECT_EQ(mostrata->image().size(), QSize(120, 60));
}

// The oath date is typed on the general data as well: one field, the one the report prints, and the court typed
// there is the court the report names when the print settings name none.
TEST_F(UsoPagine, TheOathDateAndTheCourtTypedOnTheGeneralDataAreThoseThatArePrinted)
{
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
    dati.post();
    finestra->SettaPratica();
    finestra->mostraPagina(QStringLiteral("cxTabSheetDATI"));
    auto *data = editore<QWidget>(QStringLiteral("cxDBDateEditDATIDATAGIURAMENTO"));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isVisible());
    // The editor stands on the general data page, but the field it writes is in the print settings
    // table, where the report takes it from.
    digita(data, QStringLiteral("15/03/2025"));
    ClientDataSet &stampa = d().ClientDataSetIMPOSTAZIONISTAMPA;
    EXPECT_EQ(stampa.fieldByName("DATAGIURAMENTO").asDate(), QDate(2025, 3, 15));
    // The print settings page shows the same date.
    finestra->mostraPagina(QStringLiteral("cxTabSheetIMPOSTAZIONISTAMPA"));
    auto *stessa = editore<QLineEdit>(QStringLiteral("cxDBIMPOSTAZIONISTAMPADATAGIURAMENTO"));
    ASSERT_NE(stessa, nullptr);
    EXPECT_EQ(stessa->text(), QStringLiteral("15/03/2025"));

    // The court is set in the general data alone; the print settings still name none, so the
    // placeholder has to fall back on this one.
    dati.edit();
    dati.fieldByName("TRIBUNALE").setAsString(QStringLiteral("Bologna"));
    dati.post();
    finestra->SalvaTutto();
    QStringList ordinati;
    ElencoImmobiliOrdinati(d().cArchivioPath, ordinati);
    const TabelleComposizione tabelle = TabelleDaDocumento(d(), ordinati);
    ClientDataSet coniugazioni;
    ApriConiugazioni(coniugazioni, principale.config.cSystemPath);
    // The object is built once and used on both sides of the change to the print settings, so the
    // second answer shows that it reads the tables anew at each replacement.
    const SostituzioneVariabili variabili(tabelle, coniugazioni, false);
    EXPECT_EQ(variabili.SostituisciVariabili(QStringLiteral("presso il Tribunale di $TRIBUNALE$"), false),
        QStringLiteral("presso il Tribunale di Bologna"));
    stampa.edit();
    stampa.fieldByName("TRIBUNALE").setAsString(QStringLiteral("Modena"));
    stampa.post();
    // Once the print settings name a court of their own, theirs takes precedence over the general
    // data.
    EXPECT_EQ(variabili.SostituisciVariabili(QStringLiteral("$TRIBUNALE$"), false), QStringLiteral("Modena"));
}

// The calculation texts under the values are the focused property's, from what was just typed: the mean market
// value's at once, the estimate's once the estimated unit value is there.
TEST_F(UsoPagine, TheCalculationTextsAreTheFocusedPropertys)
{
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("METODOLOGIA").setAsInteger(1);
    dati.post();
    finestra->HideNodesByTipologia();
    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    immobili.edit();
    immobili.fieldByName("SUPCOMM").setAsFloat(15);
    immobili.post();
    // The typed unit value also becomes the mean one when there is nothing else to average, and
    // its caption shows both factors, 1,000 and 15 m².
    digita(editore<QWidget>("cxDBButtonEditVALORESTIMATOUNI"), QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALOREMEDIOUNI").asFloat(), 1000);
    const QString medio = finestra->elementi()[ElementiValutazione::TestoValoreMedio].caption();
    EXPECT_TRUE(medio.contains(QStringLiteral("1.000,00")) && medio.contains(QStringLiteral("15,00")))
        << medio.toStdString();
    immobili.edit();
    immobili.fieldByName("VALORESTIMATOUNI").setAsFloat(1200);
    immobili.post();
    const QString stimato = finestra->elementi()[ElementiValutazione::TestoValoreStimato].caption();
    EXPECT_TRUE(stimato.contains(QStringLiteral("1.200,00")) && stimato.contains(QStringLiteral("15,00")))
        << stimato.toStdString();
    // 1,200 x 15 = 18,000. The unit value differs from the mean, so the two captions cannot be
    // taken for each other.
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 18000);
}

// A dwelling typed on the property page with its floor, OMI typology and zone gets its OMI value, shown on the
// values page.
TEST_F(UsoPagine, ADwellingWithFloorTypologyAndZoneGetsItsOmiValueThroughThePage)
{
    // The semester's quotations, in a system folder that otherwise is the shipped one.
    TempFolder sistema;
    for (const QFileInfo &voce :
        QDir(principale.config.cSystemPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        ASSERT_TRUE(QFile::link(voce.absoluteFilePath(), QDir(sistema.path()).filePath(voce.fileName())));
    ASSERT_TRUE(QDir(sistema.path()).mkpath(QStringLiteral("OMI")));
    ClientDataSet quotazioni;
    CreaCacheValoriOMI(quotazioni);
    // Dwellings of the zone, in two states.
    for (const auto &[stato, minimo, massimo] :
        {std::tuple {"NORMALE", 2000.0, 3000.0}, std::tuple {"OTTIMO", 3500.0, 4500.0}}) {
        quotazioni.append();
        quotazioni.fieldByName("IDZONA").setAsString(QStringLiteral("RM00000001"));
        quotazioni.fieldByName("IDTIPOLOGIA").setAsString(QStringLiteral("01"));
        quotazioni.fieldByName("DESTINAZIONE").setAsString(QStringLiteral("1"));
        quotazioni.fieldByName("STATO").setAsString(QString::fromLatin1(stato));
        quotazioni.fieldByName("MIN").setAsFloat(minimo);
        quotazioni.fieldByName("MAX").setAsFloat(massimo);
        quotazioni.post();
    }
    quotazioni.saveToFile(QDir(sistema.path()).filePath(QStringLiteral("OMI/VALORI2018.01.CDS")));
    // Set before the zone is filled in, so the values page finds the quotations of the test when
    // it looks for them.
    principale.config.cSystemPath = sistema.path();

    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("METODOLOGIA").setAsInteger(1);
    dati.fieldByName("CALCOLAVALORIOMI").setAsBoolean(true);
    dati.post();
    finestra->HideNodesByTipologia();
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    immobili.edit();
    immobili.fieldByName("OMISEMESTRE").setAsString(QStringLiteral("ZONE2018.01.CDS"));
    immobili.fieldByName("OMICODICEZONA").setAsString(QStringLiteral("RM00000001"));
    immobili.fieldByName("OMICODICEZONADESC").setAsString(QStringLiteral("B1 - CENTRALE"));
    immobili.post();
    // The values page reads the zone's quotations; without a parcel the total is nothing yet.
    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    // Zone and quotations are there but no parcel yet, so the total must be 0 and not some figure
    // of the zone alone.
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALOREOMITOT").asFloat(), 0);
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    ContestoNuovaRiga c;
    c.cPagina = QStringLiteral("cxTabSheetIMMOBILI");
    c.nIdImmobile = immobili.fieldByName("IDUNICO").asInteger();
    ASSERT_TRUE(AppendiRigaPagina(d(), c));
    auto *catastoEditore = editore<QComboBox>("cxDBDATICATASTALICATASTO");
    ASSERT_NE(catastoEditore, nullptr);
    catastoEditore->setCurrentIndex(catastoEditore->findText(QStringLiteral("CF")));
    digita(editore<QWidget>("cxDBDATICATASTALICATEGORIA"), QStringLiteral("A/2"));
    auto *tipologia = editore<QComboBox>("cxDBComboBoxOMITIPOLOGIA");
    ASSERT_NE(tipologia, nullptr);
    EXPECT_TRUE(tipologia->isVisible());
    // The list is filled when it opens. Showing and hiding it once gives it the entries for
    // category A/2, among which the typology is then searched.
    tipologia->showPopup();
    tipologia->hidePopup();
    const int abitazioni = tipologia->findText(DescrizioneTipologiaOMI(QStringLiteral("01")));
    ASSERT_GE(abitazioni, 0) << tipologia->count() << " "
                             << DescrizioneTipologiaOMI(QStringLiteral("01")).toStdString();
    tipologia->setCurrentIndex(abitazioni);
    emit tipologia->activated(abitazioni);
    // The list's popup took the activation with it.
    QApplication::processEvents();
    // Closing the popup may leave the window inactive, and typing depends on the focus, so
    // activation is waited for again.
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    // The states the zone quotes for the typology, offered as the list opens, before any OMI computation.
    auto *stato = editore<QComboBox>("cxDBComboBoxOMISTATO");
    ASSERT_NE(stato, nullptr);
    stato->showPopup();
    stato->hidePopup();
    QStringList stati;
    for (int i = 0; i < stato->count(); ++i)
        stati << stato->itemText(i);
    // Exactly the two states written in the quotations above, which shows that the list comes from
    // the zone's data and not from a fixed set.
    EXPECT_EQ(stati, (QStringList {QStringLiteral("NORMALE"), QStringLiteral("OTTIMO")}));
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    digita(stato, QStringLiteral("NORMALE"));
    auto *piano = editore<QComboBox>("cxDBDATICATASTALIOMIPIANO");
    ASSERT_NE(piano, nullptr);
    // Chosen from the list, as a user chooses.
    piano->setCurrentIndex(piano->findText(QStringLiteral("Attico")));
    emit piano->activated(piano->currentIndex());
    digita(editore<QWidget>("cxDBDATICATASTALIOMISUPMQ"), QStringLiteral("40"));
    ClientDataSet &catasto = d().ClientDataSetDATICATASTALI;
    if (catasto.state() != DataSetState::Browse)
        catasto.post();
    EXPECT_EQ(catasto.fieldByName("OMIPIANO").asString(), QStringLiteral("6"));
    EXPECT_EQ(catasto.fieldByName("OMITIPOLOGIA").asString(), DescrizioneTipologiaOMI(QStringLiteral("01")));

    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    // 40 m² at 3,000 €/m², the upper figure for the state NORMALE, make 120,000. The small
    // tolerance allows for the rounding of cents.
    EXPECT_NEAR(catasto.fieldByName("OMIVALORE").asFloat(), 120000, 0.006);
    EXPECT_NEAR(immobili.fieldByName("VALOREOMITOT").asFloat(), 120000, 0.006);
    auto *totale = editore<QLineEdit>("cxDBIMMOBILIVALOREOMITOT");
    ASSERT_NE(totale, nullptr);
    EXPECT_TRUE(totale->text().contains(QStringLiteral("120.000"))) << totale->text().toStdString();

    // The blank floor chosen from the list stores nothing, and the row is then valued as one without a floor,
    // as one that earlier releases stored "0" for.
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    piano = editore<QComboBox>("cxDBDATICATASTALIOMIPIANO");
    ASSERT_NE(piano, nullptr);
    piano->setCurrentIndex(0);
    emit piano->activated(0);
    if (catasto.state() != DataSetState::Browse)
        catasto.post();
    EXPECT_TRUE(catasto.fieldByName("OMIPIANO").isNull()) << catasto.fieldByName("OMIPIANO").asString().toStdString();
    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    // The value without a floor is kept for comparison and not written as a number, since the
    // point is that both ways of having no floor give the same result.
    const double nSenzaPiano = immobili.fieldByName("VALOREOMITOT").asFloat();
    catasto.edit();
    catasto.fieldByName("OMIPIANO").setAsString(QStringLiteral("0"));
    catasto.post();
    // Leaving the page and coming back makes the values page compute the total again after the
    // direct change.
    finestra->focalizzaNodo(nodoDiTipo(NodoFabbricato));
    finestra->focalizzaNodo(nodoDiTipo(NodoConfrontoDiretto));
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALOREOMITOT").asFloat(), nSenzaPiano);
}

// The technical fees typed in their component list, from the button on the values page, reach the cost value.
TEST_F(UsoPagine, TheCostComponentsTypedInTheirListReachTheCostValue)
{
    ClientDataSet &dati = d().ClientDataSetDATI;
    dati.edit();
    dati.fieldByName("METODOLOGIA").setAsInteger(8);
    dati.post();
    finestra->HideNodesByTipologia();
    finestra->focalizzaNodo(nodoDiTipo(NodoCostApproach));
    auto *spese = editore<QLineEdit>("cxDBButtonEditCA_SPESETECNICHE");
    ASSERT_NE(spese, nullptr);
    ScopedModalHandler lista([](QDialog &dialogo) {
        auto *form = qobject_cast<TCostApproachForm *>(&dialogo);
        ASSERT_NE(form, nullptr);
        ClientDataSet &righe = form->Lista.ClientDataSetCOSTAPPROACH;
        // 1,500 + 750 = 2,250 of technical fees, entered in the dialog's own list; the property's
        // field gets their sum when OK is pressed.
        for (const auto &[descrizione, importo] : {std::pair {"Progetto", 1500.0}, std::pair {"Collaudo", 750.0}}) {
            form->MenuItemAPPENDIClick();
            righe.edit();
            righe.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(descrizione));
            righe.fieldByName("PARZIALE").setAsFloat(importo);
            righe.post();
        }
        form->cxButtonOK->click();
    });
    spese->actions().at(0)->trigger();
    ASSERT_EQ(lista.handled(), 1);
    ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
    EXPECT_DOUBLE_EQ(immobili.fieldByName("CA_SPESETECNICHE").asFloat(), 2250);
    // The new property's area is 20 % of the cost: 2.250 + 450.
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALOREAREATOT").asFloat(), 450);
    EXPECT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOCOS").asFloat(), 2700);
    EXPECT_EQ(spese->text(), QStringLiteral("€ 2.250,00"));
}

// The paragraph is written in place on the report page, with a placeholder from the "Variabili" menu.
TEST_F(UsoPagine, AParagraphIsTypedInPlaceWithAPlaceholderFromTheVariablesMenu)
{
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    ClientDataSet &perizia = d().ClientDataSetPERIZIA;
    perizia.first();
    perizia.next();
    auto *testo = editore<QTextEdit>("cxDBRichEditTESTO");
    ASSERT_NE(testo, nullptr);
    // The placeholder is inserted into this editor in place, so it must accept typing and not
    // merely display the text.
    EXPECT_FALSE(testo->isReadOnly());
    // What the node holds is shown.
    EXPECT_EQ(testo->toPlainText().simplified(), TestoDaRTF(perizia.fieldByName("TESTO").asString()).simplified());
    testo->setFocus();
    testo->selectAll();
    QTest::keyClicks(testo, QStringLiteral("Il valore di "));
    QAction *voce = voceVariabili(QStringLiteral("$IMPORTOSTIMATOTALE$"));
    ASSERT_NE(voce, nullptr);
    // The menu fits a screen: no menu of it holds more than a screen's rows.
    std::function<void(QMenu *)> misura = [&](QMenu *menu) {
        int nVoci = 0;
        for (QAction *a : menu->actions()) {
            nVoci += !a->isSeparator();
            if (a->menu())
                misura(a->menu());
        }
        EXPECT_LE(nVoci, 40) << menu->title().toStdString();
    };
    misura(editore<QToolButton>("cxButtonVARIABILI")->menu());
    // The placeholder goes in at the cursor, right after the words just typed, which is where a
    // user would expect it.
    voce->trigger();
    // Leaving the editor writes the field.
    editore<QTreeView>("cxDBTreeListDOCUMENTO")->setFocus();
    QApplication::processEvents();
    if (perizia.state() != DataSetState::Browse)
        perizia.post();
    EXPECT_EQ(TestoDaRTF(perizia.fieldByName("TESTO").asString()).trimmed(),
        QStringLiteral("Il valore di $IMPORTOSTIMATOTALE$"));
}

// "Appendi" on the report page: a chapter after a chapter, a paragraph of the same chapter after a paragraph.
TEST_F(UsoPagine, AppendOnAParagraphAddsAParagraphToItsChapter)
{
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    ClientDataSet &perizia = d().ClientDataSetPERIZIA;
    ASSERT_TRUE(perizia.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("PREMESSA")}));
    // Called with the cursor on a chapter, so the result is a chapter too; its identifier is kept
    // to check that the paragraphs made next belong to it.
    ComandoAppendi(*finestra, false);
    EXPECT_EQ(perizia.fieldByName("TIPONODO").asInteger(), 0);
    EXPECT_EQ(perizia.fieldByName("DESCRIZIONE").asString(), QStringLiteral("NUOVO CAPITOLO"));
    const qint64 nCapitolo = perizia.fieldByName("IDUNICO").asLargeInt();
    // Makes a first paragraph directly, only to have the cursor on a paragraph when the command is
    // run again.
    AppendiNodoPerizia(perizia, true);
    ASSERT_EQ(perizia.fieldByName("PADRE").asLargeInt(), nCapitolo);
    ComandoAppendi(*finestra, false);
    EXPECT_EQ(perizia.fieldByName("TIPONODO").asInteger(), 1);
    EXPECT_EQ(perizia.fieldByName("PADRE").asLargeInt(), nCapitolo);
    EXPECT_EQ(perizia.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Nuovo paragrafo"));
}

// The report page shows the report as a tree: every chapter with its paragraphs below it, each numbered as the
// report prints it; choosing a node shows its text, and a node left out of print renumbers those after it.
TEST_F(UsoPagine, TheReportTreeShowsChaptersWithTheirParagraphsNumberedAsPrinted)
{
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    ClientDataSet &perizia = d().ClientDataSetPERIZIA;
    auto *vista = editore<QTreeView>("cxDBTreeListDOCUMENTO");
    ASSERT_NE(vista, nullptr);
    QAbstractItemModelTester controllo(vista->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto *testo = editore<QTextEdit>("cxDBRichEditTESTO");
    // Builds the expected titles from the structure that the report itself uses for numbering,
    // keyed by node. Nodes that are not printed, or are printed once per lot, are not in it.
    const auto numerati = [&] {
        QHash<qint64, QString> titoli;
        for (const VocePerizia &v : LeggiStrutturaPerizia(perizia, d().ClientDataSetLOTTI.recordCount()).aVoci)
            titoli.insert(v.nId, v.cTitoloNumerato);
        return titoli;
    };
    QHash<qint64, QString> attesi = numerati();
    ASSERT_GT(attesi.size(), 5);
    QAbstractItemModel *m = vista->model();
    // A single root stands for the report; the chapters are its children and the paragraphs their
    // children.
    ASSERT_EQ(m->rowCount(), 1);
    const QModelIndex radice = m->index(0, 0);
    ASSERT_GT(m->rowCount(radice), 3);
    int nParagrafi = 0;
    for (int c = 0; c < m->rowCount(radice); ++c) {
        const QModelIndex capitolo = m->index(c, 0, radice);
        EXPECT_TRUE(m->rowCount(capitolo) == 0 || vista->isExpanded(capitolo));
        // Starting from -1 takes the chapter itself first and then its paragraphs, so one body
        // checks both. Choosing a node must move the record, which is why the kind is compared
        // with the position in the loop.
        for (int p = -1; p < m->rowCount(capitolo); ++p) {
            const QModelIndex nodo = p < 0 ? capitolo : m->index(p, 0, capitolo);
            vista->setCurrentIndex(nodo);
            QApplication::processEvents();
            EXPECT_EQ(perizia.fieldByName("TIPONODO").asInteger(), p < 0 ? 0 : 1);
            const qint64 id = perizia.fieldByName("IDUNICO").asLargeInt();
            if (attesi.contains(id))
                EXPECT_EQ(nodo.data().toString(), attesi.value(id));
            else // not printed, or printed once per lot: no number
                EXPECT_EQ(nodo.data().toString(), perizia.fieldByName("DESCRIZIONE").asString());
            EXPECT_EQ(
                testo->toPlainText().simplified(), TestoDaRTF(perizia.fieldByName("TESTO").asString()).simplified());
            nParagrafi += p >= 0;
        }
    }
    EXPECT_GT(nParagrafi, 0);

    // The first chapter's print switch, turned off with the keyboard: the chapters after it move up by one.
    const QModelIndex primo = m->index(0, 1, radice);
    vista->setFocus();
    vista->setCurrentIndex(primo);
    QTest::keyClick(vista, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(perizia.fieldByName("DASTAMPARE").asBoolean());
    EXPECT_FALSE(m->index(0, 0, radice).data().toString().startsWith(QLatin1String("1. ")));
    // The expected numbers are worked out again, since leaving out a chapter changes those of the
    // chapters behind it.
    attesi = numerati();
    const QModelIndex secondo = m->index(1, 0, radice);
    vista->setCurrentIndex(secondo);
    EXPECT_EQ(secondo.data().toString(), attesi.value(perizia.fieldByName("IDUNICO").asLargeInt()));
    // The former second chapter is now the first one printed, and its title must show it at once.
    EXPECT_TRUE(secondo.data().toString().startsWith(QLatin1String("1. "))) << secondo.data().toString().toStdString();
}

// A paragraph added under a chapter from the report page, titled in the tree and written with a placeholder
// from the "Variabili" menu: the composed report prints it in its place, numbered, with the value.
TEST_F(UsoPagine, AParagraphWrittenOnTheReportPageIsPrintedNumberedWithItsValue)
{
    immobileValutato();
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    ClientDataSet &perizia = d().ClientDataSetPERIZIA;
    auto *vista = editore<QTreeView>("cxDBTreeListDOCUMENTO");
    ASSERT_NE(vista, nullptr);
    QAbstractItemModel *m = vista->model();
    const QModelIndex radice = m->index(0, 0);
    const QModelIndex capitolo = m->index(0, 0, radice);
    const QString cCapitolo = capitolo.data().toString();
    // The number of paragraphs before the append gives both the position of the new one and its
    // number.
    const int nPrima = m->rowCount(capitolo);
    QApplication::processEvents();
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(capitolo).center());
    QApplication::processEvents();
    // The tree's text begins with the number and a blank. Cutting off that first part leaves the
    // title, which must be the current record's: the click has moved the table too.
    ASSERT_EQ(perizia.fieldByName("DESCRIZIONE").asString() + u' ', cCapitolo.section(u' ', 1) + u' ');
    {
        QMenu menu;
        CostruisciMenuOperazioni(*finestra, menu);
        auto *appendi = menu.findChild<QMenu *>(QStringLiteral("MenuItemAPPENDIPERIZIA"));
        ASSERT_NE(appendi, nullptr);
        // The submenu offers a chapter and a paragraph; the second item is the paragraph.
        appendi->actions().at(1)->trigger();
    }
    QApplication::processEvents();
    // The new paragraph is the tree's focused node, the last of its chapter.
    ASSERT_EQ(m->rowCount(m->index(0, 0, radice)), nPrima + 1);
    const QModelIndex nuovo = vista->currentIndex().siblingAtColumn(0);
    EXPECT_EQ(nuovo.parent().data().toString(), cCapitolo);
    EXPECT_EQ(nuovo.row(), nPrima);
    // The chapter's number ends with a point, so a chapter 1. that had two paragraphs gives 1.3
    // for the new one.
    const QString cNumero = cCapitolo.section(u' ', 0, 0) + QString::number(nPrima + 1);
    EXPECT_EQ(nuovo.data().toString(), cNumero + QStringLiteral(" Nuovo paragrafo"));

    // Its title typed in place.
    vista->setFocus();
    vista->edit(nuovo);
    // The focus moves to the line editor of the cell, which takes the new title and is confirmed
    // with Return.
    QApplication::processEvents();
    QWidget *titolo = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(titolo));
    qobject_cast<QLineEdit *>(titolo)->selectAll();
    QTest::keyClicks(titolo, QStringLiteral("Nota sul valore"));
    QTest::keyClick(titolo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(perizia.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Nota sul valore"));
    EXPECT_EQ(vista->currentIndex().siblingAtColumn(0).data().toString(), cNumero + QStringLiteral(" Nota sul valore"));

    // Its text, with the placeholder of the estimated total.
    auto *testo = editore<QTextEdit>("cxDBRichEditTESTO");
    testo->setFocus();
    QTest::keyClicks(testo, QStringLiteral("Il valore complessivo stimato ammonta a "));
    QAction *voce = voceVariabili(QStringLiteral("$IMPORTOSTIMATOTALE$"));
    ASSERT_NE(voce, nullptr);
    voce->trigger();
    QTest::keyClicks(testo, QStringLiteral(" euro."));
    // Leaving the editor for the tree writes the text to the field, so that the report finds it.
    vista->setFocus();
    QApplication::processEvents();

    RecordingShellOpener apertura;
    ASSERT_TRUE(finestra->Trafficator(18, QString(), 0, 0));
    ASSERT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
    const QString stampato = pdfPageTexts(apertura.opened[0]).join(u'\n');
    const qsizetype nTitolo = stampato.indexOf(cNumero + QStringLiteral(" Nota sul valore"));
    ASSERT_GE(nTitolo, 0) << stampato.left(3000).toStdString();
    // In the body, after the index line that names it.
    const qsizetype nCorpo = stampato.indexOf(cNumero + QStringLiteral(" Nota sul valore"), nTitolo + 1);
    ASSERT_GT(nCorpo, nTitolo);
    const qsizetype nTesto = stampato.indexOf(QStringLiteral("Il valore complessivo stimato ammonta a"), nCorpo);
    ASSERT_GT(nTesto, nCorpo);
    const QString frase = stampato.mid(nTesto, 80).simplified();
    // The placeholder is replaced with 83 m² x 2,500 = 207,500, and no dollar sign may be left
    // over in the sentence.
    EXPECT_TRUE(frase.contains(QStringLiteral("207.500,00"))) << frase.toStdString();
    EXPECT_FALSE(frase.contains(u'$')) << frase.toStdString();
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// The context menu's own items are built and run: a paragraph appended to the report's chapter, the print switch
// of a section row.
TEST_F(UsoPagine, TheContextMenusOwnItemsAreBuiltAndRun)
{
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemPERIZIA"));
    ClientDataSet &perizia = d().ClientDataSetPERIZIA;
    ASSERT_TRUE(perizia.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("PREMESSA")}));
    const qint64 nCapitolo = perizia.fieldByName("IDUNICO").asLargeInt();
    // The menu's content depends on the view in use, so the report's tree gets the focus before
    // the menu is built.
    editore<QTreeView>("cxDBTreeListDOCUMENTO")->setFocus();
    QApplication::processEvents();
    {
        QMenu menu;
        CostruisciMenuOperazioni(*finestra, menu);
        auto *appendi = menu.findChild<QMenu *>(QStringLiteral("MenuItemAPPENDIPERIZIA"));
        ASSERT_NE(appendi, nullptr);
        ASSERT_EQ(appendi->actions().size(), 2);
        EXPECT_EQ(appendi->actions().at(1)->text(), QStringLiteral("Appendi paragrafo"));
        // The paragraph must be attached to the chapter that was current when the menu was built,
        // whose identifier was kept above.
        appendi->actions().at(1)->trigger();
    }
    EXPECT_EQ(perizia.fieldByName("TIPONODO").asInteger(), 1);
    EXPECT_EQ(perizia.fieldByName("PADRE").asLargeInt(), nCapitolo);

    // An inspection row printed in the property sheet, then not.
    const QString pagina = QStringLiteral("cxTabSheetSOPRALLUOGHI");
    finestra->focalizzaNodo(nodoDiTipo(NodoSopralluoghi));
    ASSERT_TRUE(nuovaRiga(pagina));
    ClientDataSet &sopralluoghi = d().ClientDataSetSOPRALLUOGHI;
    // The switch's starting value is read and not assumed; the test then asks for its opposite.
    const bool lPrima = sopralluoghi.fieldByName("STAMPASCHEDAIMMOBILE").asBoolean();
    editore<QTableView>("cxGridSOPRALLUOGHI")->setFocus();
    QApplication::processEvents();
    QMenu menu;
    CostruisciMenuOperazioni(*finestra, menu);
    QAction *stampa = nullptr;
    for (QAction *a : menu.actions())
        if (a->objectName() == QLatin1String("MenuItemSTAMPASCHEDAIMMOBILE"))
            stampa = a;
    ASSERT_NE(stampa, nullptr);
    // The item's tick shows the present state of the row, and triggering it both reverses the
    // field and posts the record.
    EXPECT_EQ(stampa->isChecked(), lPrima);
    stampa->trigger();
    EXPECT_EQ(sopralluoghi.fieldByName("STAMPASCHEDAIMMOBILE").asBoolean(), !lPrima);
    EXPECT_EQ(sopralluoghi.state(), DataSetState::Browse);
}

// "Allineamento identificativo allegato" on the focused attachment: the file's stamp position checked, the one
// chosen written into its name.
TEST_F(UsoPagine, TheStampPositionOfAnAttachmentIsCheckedAndChanged)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoAtti));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetATTI")));
    const qint64 nId = d().ClientDataSetATTI.fieldByName("IDUNICO").asLargeInt();
    // An attachment belongs to its row through the start of its file name, which is made from a
    // section mark and the row's identifier.
    const QString chiave = ChiaveAllegato(QStringLiteral("$ATT$"), nId);
    QFile file(QDir(d().cArchivioPath).filePath(chiave + QStringLiteral("rogito.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    auto *allegati = editore<ElencoAllegati>(QStringLiteral("cxGridATTALLEGATI"));
    ASSERT_NE(allegati, nullptr);
    // The file was written behind the program's back, so the list is told to read the folder
    // again.
    allegati->AggiornaGrigliaAllegati();
    ASSERT_EQ(allegati->rowCount(), 1);
    allegati->setFocus();
    QApplication::processEvents();
    // The menu is built anew on each call, because its ticks reflect the file name at that moment.
    // The submenu returned belongs to the menu passed in and lives as long as it does.
    const auto sottomenu = [&](QMenu &menu) {
        CostruisciMenuOperazioni(*finestra, menu);
        return menu.findChild<QMenu *>(QStringLiteral("MenuItemALLINEAMENTOALLEGATO"));
    };
    {
        QMenu menu;
        QMenu *posizioni = sottomenu(menu);
        ASSERT_NE(posizioni, nullptr);
        ASSERT_EQ(posizioni->actions().size(), 4);
        EXPECT_TRUE(posizioni->actions().at(2)->isChecked()); // bottom right without a marker
        posizioni->actions().at(0)->trigger(); // top left
    }
    // The position is stored in the name itself, as a marker between the key and the user's file
    // name. The file is renamed, so the old name must be gone and the list must still show one
    // attachment.
    EXPECT_TRUE(QFileInfo::exists(QDir(d().cArchivioPath).filePath(chiave + QStringLiteral("[AS]-rogito.pdf"))));
    EXPECT_FALSE(file.exists());
    ASSERT_EQ(allegati->rowCount(), 1);
    allegati->setFocus();
    QApplication::processEvents();
    QMenu menu;
    QMenu *posizioni = sottomenu(menu);
    ASSERT_NE(posizioni, nullptr);
    EXPECT_TRUE(posizioni->actions().at(0)->isChecked());
}

// Files dropped on a section's own grid make a row each, named after the file, with its copy attached; pictures
// dropped on the photo grid a photograph each.
TEST_F(UsoPagine, FilesDroppedOnASectionGridMakeARowEach)
{
    const QString cPdf = temp.filePath(QStringLiteral("Compravendita 2010.pdf"));
    {
        // The inner block closes the file, so that its content is on disk before it is dropped.
        QFile file(cPdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    finestra->focalizzaNodo(nodoDiTipo(NodoAtti));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetATTI"));
    ClientDataSet &atti = d().ClientDataSetATTI;
    const int nPrima = atti.recordCount();
    auto *griglia = editore<QAbstractItemView>("cxGridATTI");
    ASSERT_NE(griglia, nullptr);
    // The same file is dropped twice in one go: two rows with separate copies are expected, told
    // apart by the identifier in their names.
    ASSERT_TRUE(rilascia(griglia->viewport(), {cPdf, cPdf}));
    ASSERT_EQ(atti.recordCount(), nPrima + 2);
    QStringList chiavi;
    for (atti.first(); !atti.eof(); atti.next()) {
        // The row is named after the file without its extension.
        EXPECT_EQ(atti.fieldByName("TIPOLOGIA").asString(), QStringLiteral("Compravendita 2010"));
        chiavi << ChiaveAllegato(QStringLiteral("$ATT$"), atti.fieldByName("IDUNICO").asLargeInt());
    }
    for (const QString &chiave : std::as_const(chiavi))
        EXPECT_TRUE(
            QFileInfo::exists(QDir(d().cArchivioPath).filePath(chiave + QStringLiteral("Compravendita 2010.pdf"))))
            << chiave.toStdString();
    auto *allegati = editore<QTableWidget>("cxGridATTALLEGATI");
    ASSERT_NE(allegati, nullptr);
    // The list shows the attachments of the current row alone, so there is one and not two.
    EXPECT_EQ(allegati->rowCount(), 1);

    finestra->focalizzaNodo(nodoDiTipo(NodoFotografie));
    ClientDataSet &foto = d().ClientDataSetDOCFOTO;
    const int nFoto = foto.recordCount();
    QStringList immagini;
    for (const char *nome : {"facciata.jpg", "cucina.jpg"}) {
        QImage immagine(120, 90, QImage::Format_RGB32);
        immagine.fill(Qt::darkCyan);
        immagini << temp.filePath(QString::fromLatin1(nome));
        ASSERT_TRUE(immagine.save(immagini.last()));
    }
    // Declines the question that comes with loading pictures; it has to be queued before the drop.
    prompter.answerMessage(ModalResult::No);
    auto *grigliaFoto = editore<QAbstractItemView>("cxGridDOCFOTO");
    ASSERT_NE(grigliaFoto, nullptr);
    ASSERT_TRUE(rilascia(grigliaFoto->viewport(), immagini));
    ASSERT_EQ(foto.recordCount(), nFoto + 2);
    // Each row's picture is looked for under the name made from that row's identifier, since the
    // user's file name is not kept for photographs.
    for (foto.first(); !foto.eof(); foto.next())
        EXPECT_TRUE(QFileInfo::exists(
            QDir(d().cArchivioPath).filePath(NomeFotografia(foto.fieldByName("IDUNICO").asLargeInt()))));
    EXPECT_FALSE(editore<VistaFoto>("cxImageDOCFOTO")->immagine().isNull());
}

// The Append command on a tab of the cadastral section adds to that tab's list; the judgements' grid names
// each judgement's kind.
TEST_F(UsoPagine, EachSectionTabAppendsToItsOwnListAndTheJudgementsGridNamesTheKind)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoIpocatastale));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetIPOCATASTALE"));
    QTabBar *schede = nullptr;
    // The tab bar may be the element itself or lie inside it, so both are tried.
    if (QWidget *w = finestra->elementi()[QStringLiteral("cxPageControlIPOCATASTALE")].widget())
        schede = qobject_cast<QTabBar *>(w) ? qobject_cast<QTabBar *>(w) : w->findChild<QTabBar *>();
    ASSERT_NE(schede, nullptr);
    ASSERT_EQ(schede->tabText(1), QStringLiteral("Visure catastali"));
    // Changing the tab decides which kind of row the append command makes: the second tab gives
    // type 2 with its own default description.
    schede->setCurrentIndex(1);
    QApplication::processEvents();
    auto *griglia = editore<QTableView>("cxGridIPOCATASTALE");
    ASSERT_NE(griglia, nullptr);
    griglia->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(finestra->Trafficator(5, QString(), 0, 0));
    ClientDataSet &ipo = d().ClientDataSetIPOCATASTALE;
    EXPECT_EQ(ipo.fieldByName("TIPO").asInteger(), 2);
    EXPECT_EQ(ipo.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Nuova visura catastale"));
    // The grid shows the rows of the chosen tab alone, and this one started empty.
    EXPECT_EQ(griglia->model()->rowCount(), 1);

    // A court document has the judgements.
    praticaEsecuzione();
    finestra->focalizzaNodo(nodoDiTipo(NodoGiudizi));
    ASSERT_EQ(finestra->paginaAttiva(), QStringLiteral("cxTabSheetGIUDIZI"));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetGIUDIZI")));
    ClientDataSet &giudizi = d().ClientDataSetGIUDIZI;
    giudizi.edit();
    giudizi.fieldByName("TIPO").setAsInteger(2);
    giudizi.post();
    QApplication::processEvents();
    auto *grigliaGiudizi = editore<QTableView>("cxGridGIUDIZI");
    ASSERT_NE(grigliaGiudizi, nullptr);
    QStringList tipi;
    for (int r = 0; r < grigliaGiudizi->model()->rowCount(); ++r)
        tipi << grigliaGiudizi->model()->index(r, 0).data().toString();
    EXPECT_TRUE(tipi.contains(QStringLiteral("Conformità urbanistica"))) << tipi.join(u'|').toStdString();
    // A lone digit would be the stored code shown in place of its name, which is what the first
    // column must never do.
    for (const QString &t : std::as_const(tipi))
        EXPECT_FALSE(t.size() == 1 && t.at(0).isDigit()) << t.toStdString();
}

// A file that is not the picture its name says is refused before anything is made of it: the message names the
// user's file, and neither a copy nor a row is left.
TEST_F(UsoPagine, AFileThatIsNoPictureLeavesNoPhotographAndNoRow)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoFotografie));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetDOCFOTO")));
    QApplication::processEvents();
    const QString cFinta = temp.filePath(QStringLiteral("facciata.jpg"));
    {
        QFile file(cFinta);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Plain words in a file with a picture's extension: the name passes, so the refusal has to
        // come from reading the content.
        file.write("non sono una fotografia");
    }
    // Lists the photographs kept in the working folder by the start of their name. It is read
    // again on each call, so it tells what is there at that moment.
    const auto fileFoto = [&] { return QDir(d().cArchivioPath).entryList({QStringLiteral("$DOC$*")}, QDir::Files); };
    auto *foto = editore<VistaFoto>("cxImageDOCFOTO");
    ASSERT_NE(foto, nullptr);
    // With the photograph focused, the append command loads a picture instead of adding a row.
    foto->setFocus();
    QApplication::processEvents();
    prompter.answerText(cFinta);
    prompter.answerMessage(ModalResult::No);
    ASSERT_TRUE(finestra->Trafficator(5, QString(), 0, 0));
    EXPECT_TRUE(fileFoto().isEmpty()) << fileFoto().join(u' ').toStdString();
    ASSERT_FALSE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().last().contains(QDir::toNativeSeparators(cFinta)))
        << prompter.messageTexts().last().toStdString();
    // The message speaks of the file the user chose and not of the internal name the copy would
    // have had.
    EXPECT_FALSE(prompter.messageTexts().last().contains(QStringLiteral("$DOC$")));

    // Dropped on the photo grid, it makes no row.
    ClientDataSet &righe = d().ClientDataSetDOCFOTO;
    const int nRighe = righe.recordCount();
    prompter.clear();
    prompter.answerMessage(ModalResult::No);
    ASSERT_TRUE(rilascia(editore<QAbstractItemView>("cxGridDOCFOTO")->viewport(), {cFinta}));
    // The drop creates rows by itself, unlike the command above, so here the row count has to stay
    // the same as well as the folder.
    EXPECT_EQ(righe.recordCount(), nRighe);
    EXPECT_TRUE(fileFoto().isEmpty()) << fileFoto().join(u' ').toStdString();
}

// A photograph loaded with "Inserisci immagine" of the photograph's own menu shows in its row, kept in the
// working folder.
TEST_F(UsoPagine, APhotographIsLoadedThroughThePhotoPagesOwnMenu)
{
    finestra->focalizzaNodo(nodoDiTipo(NodoFotografie));
    ASSERT_TRUE(nuovaRiga(QStringLiteral("cxTabSheetDOCFOTO")));
    QApplication::processEvents();
    auto *foto = editore<VistaFoto>("cxImageDOCFOTO");
    ASSERT_NE(foto, nullptr);
    // A new row has no photograph yet, so the picture found later must come from the menu.
    EXPECT_TRUE(foto->immagine().isNull());
    QImage immagine(320, 240, QImage::Format_RGB32);
    immagine.fill(Qt::darkGreen);
    const QString cFile = temp.filePath(QStringLiteral("facciata.jpg"));
    ASSERT_TRUE(immagine.save(cFile));
    prompter.answerText(cFile);
    prompter.answerMessage(ModalResult::No);
    auto *menu = foto->findChild<MenuImmagine *>();
    ASSERT_NE(menu, nullptr);
    menu->azioneInserisci()->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(foto->immagine().isNull());
    // A size of 320 x 240 shows that the picture displayed is the chosen one and was not changed
    // in size on the way.
    EXPECT_EQ(foto->immagine().size(), QSize(320, 240));
    const qint64 nId = d().ClientDataSetDOCFOTO.fieldByName("IDUNICO").asLargeInt();
    const QString cFoto = QDir(d().cArchivioPath).filePath(NomeFotografia(nId));
    EXPECT_TRUE(QFileInfo::exists(cFoto));

    // "Elimina immagine" of the same menu, and the Delete command with the photograph focused, take the picture
    // alone after their question; the row stays.
    const int nRighe = d().ClientDataSetDOCFOTO.recordCount();
    ASSERT_TRUE(menu->azioneElimina()->isVisible());
    prompter.clear();
    prompter.answerMessage(ModalResult::No);
    // With No as the answer the file stays. The question is checked word for word, as the command
    // used next must ask before deleting too.
    menu->azioneElimina()->trigger();
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Eliminare la foto selezionata?")});
    EXPECT_TRUE(QFileInfo::exists(cFoto));
    prompter.answerMessage(ModalResult::Yes);
    foto->setFocus();
    QApplication::processEvents();
    // The delete command with the photograph focused removes the picture's file alone; row count
    // and identifier show that the record is still there and still current.
    ASSERT_TRUE(finestra->Trafficator(7, QString(), 0, 0));
    EXPECT_FALSE(QFileInfo::exists(cFoto));
    EXPECT_TRUE(foto->immagine().isNull());
    EXPECT_EQ(d().ClientDataSetDOCFOTO.recordCount(), nRighe);
    EXPECT_EQ(d().ClientDataSetDOCFOTO.fieldByName("IDUNICO").asLargeInt(), nId);
}
