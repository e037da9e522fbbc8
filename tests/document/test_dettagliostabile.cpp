/*
 * Drives the building dialog without a user: a modal handler plays the clicks, and a scripted
 * prompter answers the questions. The properties live in an in-memory table whose IDSTABILE points
 * to a building, while STABILI.XML in the working folder lists the members of each building, so a
 * link has two sides and tests set each one separately. A test arranges both sides, makes a
 * property current, queues its answers and only then opens the dialog. Results are read from the
 * returned number, from the current property and from the building file loaded afresh.
 */
#include "common/tqeleditorform.h"
#include "document/tdettagliostabileform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/fieldbinding.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/stabili.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TEST(Stabili, LettersAndMemberLists)
{
    // Letters count like spreadsheet columns, with no zero digit: 26 is still Z, 27 starts again
    // at AA, and 53 = 2 * 26 + 1 gives BA.
    const std::pair<int, const char *> lettere[] = {{1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {53, "BA"}};
    for (const auto &[n, lettera] : lettere)
        EXPECT_EQ(LetteraStabile(n), QLatin1String(lettera)) << n;
    // A number counts only inside angle brackets: the bare 5 is dropped just like <x>. Order and
    // duplicates are kept, so 3 comes out twice.
    EXPECT_EQ(ImmobiliDelloStabile(QStringLiteral("<3>\t<x>\t<5>\t5\t<3>\t")), QList<int>({3, 5, 3}))
        << "entries that are not a number are skipped";
    // Each entry carries its own closing tab, so a member list is built by plain concatenation.
    EXPECT_EQ(VoceImmobileStabile(12), QStringLiteral("<12>\t"));
}

// A working folder with three properties, the first two in building 1, and no building for the third.
class DettaglioStabile : public ::testing::Test {
protected:
    TempFolder cartella;
    ClientDataSet immobili;
    ScriptedPrompter prompter;
    QList<int> id;

    DettaglioStabile()
    {
        CreaTabellaImmobili(&immobili, QString());
        for (const char *via : {"Via Roma 1", "Via Roma 3", "Via Po 7"}) {
            ValoriDefaultImmobile(immobili, 1, 1);
            immobili.edit();
            immobili.fieldByName("COMUNE").setAsString("TORINO");
            immobili.fieldByName("PROVINCIA").setAsString("TO");
            immobili.fieldByName("INDIRIZZO").setAsString(QLatin1String(via));
            immobili.post();
            // The key is read back after the post, so tests name a property by its position here
            // and assume no key values.
            id << immobili.fieldByName("IDUNICO").asInteger();
        }
        // A building file with the full layout and no rows: each test starts with no building at
        // all.
        ClientDataSet stabili;
        defineFields(stabili, layoutOf(DocTable::STABILI), TableLayout::Form::Loaded);
        stabili.createDataSet();
        stabili.saveToFile(cartella.filePath("STABILI.XML"));
        salvaImmobili();
    }

    // Building 1 holding the first two properties, building 2 the third.
    void dueStabili()
    {
        // Fills the list side only. IDSTABILE of the properties is untouched, so a test wanting a
        // complete link also calls stabile(). The literal 1 below relies on the first building
        // added getting number 1.
        ClientDataSet s;
        ApriStabili(s, cartella.path());
        AggiungiStabile(s, id[0]);
        AssociaImmobileAStabile(s, 1, id[1]);
        AggiungiStabile(s, id[2]);
        SalvaStabili(s, cartella.path());
    }

    // Later edits to the table stay in memory until this is called again.
    void salvaImmobili() { immobili.saveToFile(cartella.filePath("IMMOBILI.XML")); }
    // A failed ASSERT leaves only this helper, not the calling test, which would go on with the
    // wrong current row.
    void vaiA(int n) { ASSERT_TRUE(immobili.locate("IDUNICO", {id[n]})); }
    // Moves the cursor to property n and leaves it there, so call vaiA() afterwards to choose the
    // property the dialog opens on.
    void stabile(int n, int idStabile)
    {
        vaiA(n);
        immobili.edit();
        immobili.fieldByName("IDSTABILE").setAsInteger(idStabile);
        immobili.post();
    }

    // Building rows as "IDUNICO:IDIMMOBILI".
    QStringList stabiliSuDisco()
    {
        // A fresh dataset loaded from the folder shows what was really saved, not what a dialog
        // still held in memory.
        ClientDataSet s;
        ApriStabili(s, cartella.path());
        QStringList righe;
        for (s.first(); !s.eof(); s.next())
            righe << s.fieldByName("IDUNICO").asString() + ":" + s.fieldByName("IDIMMOBILI").asString();
        return righe;
    }

    // The result is positive for a building confirmed with OK, negative for a building picked for
    // association, and 0 after a cancel or a deletion.
    int apri() { return ApriDettaglioStabile(immobili, cartella.path()); }
};

TDettaglioStabileForm &form(QDialog &d)
{
    // The cast is unchecked. A handler that may also receive another kind of dialog must test the
    // type before calling this.
    return static_cast<TDettaglioStabileForm &>(d);
}

QStringList nodi(QTreeWidget *albero)
{
    // Flattens two levels into one list, with children indented by two spaces, so a building with
    // one property gives two strings.
    QStringList testi;
    for (int i = 0; i < albero->topLevelItemCount(); ++i) {
        QTreeWidgetItem *n = albero->topLevelItem(i);
        testi << n->text(0);
        for (int j = 0; j < n->childCount(); ++j)
            testi << "  " + n->child(j)->text(0);
    }
    return testi;
}

// With no building on file there is nothing to choose from, so no question is asked and the dialog
// opens directly on the details of a new building.
TEST_F(DettaglioStabile, FirstBuildingIsCreatedAtOnceAndOkReturnsIt)
{
    vaiA(0);
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &f = form(d);
        EXPECT_FALSE(f.GroupDettagli->isHidden());
        const QStringList attesi = {"Edificio A", "  " + TestoUbicazione(immobili)};
        EXPECT_EQ(nodi(f.cxTreeListIMMOBILI), attesi);
        // The text is still an open edit when OK is clicked; the check on DESCRIZIONE at the end
        // proves that OK posts it before saving.
        f.cxDBMemoDESCRIZIONE->setPlainText("Palazzina di tre piani");
        f.ButtonOK->click();
    });
    const int r = apri();
    EXPECT_EQ(gestore.handled(), 1);
    EXPECT_TRUE(prompter.messages().isEmpty());
    ASSERT_GT(r, 0);
    EXPECT_EQ(stabiliSuDisco(), QStringList({QStringLiteral("%1:<%2>\t").arg(r).arg(id[0])}));
    ClientDataSet s;
    ApriStabili(s, cartella.path());
    EXPECT_EQ(s.fieldByName("DESCRIZIONE").asString(), "Palazzina di tre piani") << "posted with OK";
}

TEST_F(DettaglioStabile, AnswersOfThePropertyWithoutBuilding)
{
    // The third property is listed in building 2 but does not point to it (a stale entry).
    dueStabili();
    stabile(0, 1);
    stabile(1, 1);
    vaiA(2);

    // Cancelling the question ends the call before any dialog opens, which is why no modal handler
    // is installed yet.
    prompter.answerMessage(ModalResult::Cancel);
    EXPECT_EQ(apri(), 0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].text,
        QStringLiteral("L'immobile selezionato non è associato ad alcun edificio.\n\n"
                       "Premere [SI] per associarlo ad un edificio esistente\n"
                       "Premere [NO] per creare un nuovo edificio."));

    prompter.answerMessage(ModalResult::Yes);
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &f = form(d);
        EXPECT_TRUE(f.GroupDettagli->isHidden());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Selezionare l'edificio da associare all'immobile"));
        EXPECT_EQ(
            nodi(f.cxTreeListIMMOBILI).filter(QStringLiteral("Edificio")), QStringList({"Edificio A", "Edificio B"}));
        // The selected node is a property, the second one under Edificio A. Picking a property
        // counts as picking the building above it, hence the result -1.
        f.cxTreeListIMMOBILI->setCurrentItem(f.cxTreeListIMMOBILI->topLevelItem(0)->child(1));
        f.ButtonOK->click();
    });
    EXPECT_EQ(apri(), -1) << "minus the chosen building";
    // Building 2 loses its last member, yet its row stays, with an empty list.
    EXPECT_EQ(stabiliSuDisco(),
        QStringList({QStringLiteral("1:<%1>\t<%2>\t<%3>\t").arg(id[0]).arg(id[1]).arg(id[2]), QStringLiteral("2:")}))
        << "associating takes the property out of the other building's list";
}

TEST_F(DettaglioStabile, ChoiceReopensOnTheBuildingAndWritesIdStabile)
{
    {
        ClientDataSet s;
        ApriStabili(s, cartella.path());
        AggiungiStabile(s, id[0]);
        AggiungiStabile(s, id[1]);
        SalvaStabili(s, cartella.path());
    }
    stabile(0, 1);
    stabile(1, 2);
    vaiA(2);
    salvaImmobili();
    prompter.answerMessage(ModalResult::Yes);
    int aperture = 0;
    // Runs once for each dialog opened: the first is the choice, the second the details.
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &f = form(d);
        if (++aperture == 1) {
            f.cxTreeListIMMOBILI->setCurrentItem(f.cxTreeListIMMOBILI->topLevelItem(1));
        } else {
            EXPECT_FALSE(f.GroupDettagli->isHidden()) << "details of the chosen building";
            // Three nodes: the chosen building, the property it already had and the one just
            // associated.
            EXPECT_EQ(nodi(f.cxTreeListIMMOBILI).size(), 3) << "the tree now lists the property";
        }
        f.ButtonOK->click();
    });
    // Where apri() stops at the negative number, this call carries the choice through: it opens
    // the dialog again and writes IDSTABILE on the current property.
    EseguiDettaglioStabile(immobili, cartella.path());
    EXPECT_EQ(aperture, 2);
    EXPECT_EQ(immobili.fieldByName("IDSTABILE").asInteger(), 2);
}

TEST_F(DettaglioStabile, ComplexTabsRebindTheEditors)
{
    vaiA(0);
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &f = form(d);
        EXPECT_TRUE(f.cxTabControlSTABILE->isHidden());
        f.cxDBCheckBoxCOMPLESSOIMMOBILIARE->click();
        EXPECT_FALSE(f.cxTabControlSTABILE->isHidden());
        f.cxTabControlSTABILE->setCurrentIndex(1);
        EXPECT_EQ(f.GroupDESCRIZIONE->title(), QStringLiteral("Descrizione del complesso immobiliare"));
        // isHidden() reports only a widget's own flag, not that of its parent, so both are checked
        // and either way of hiding the memo passes.
        EXPECT_TRUE(f.cxDBMemoZONA->isHidden() || f.cxDBMemoZONA->parentWidget()->isHidden());
        // The same memo edits a different field on each tab, while ZONA, hidden here, keeps its
        // binding.
        EXPECT_EQ(FieldBinding::of(f.cxDBMemoFINITURE)->fieldName(), QStringLiteral("COMPLESSOFINITURE"));
        EXPECT_EQ(FieldBinding::of(f.cxDBMemoZONA)->fieldName(), QStringLiteral("ZONA"));
        // Unticking from the second tab must also go back to tab 0 and restore the bindings;
        // otherwise the editors would go on writing the fields of the complex with the tabs out of
        // sight.
        f.cxDBCheckBoxCOMPLESSOIMMOBILIARE->click();
        EXPECT_TRUE(f.cxTabControlSTABILE->isHidden());
        EXPECT_EQ(f.cxTabControlSTABILE->currentIndex(), 0);
        EXPECT_EQ(f.GroupDESCRIZIONE->title(), QStringLiteral("Descrizione dell'edificio"));
        EXPECT_EQ(FieldBinding::of(f.cxDBMemoFINITURE)->fieldName(), QStringLiteral("FINITURE"));
        f.ButtonAnnulla->click();
    });
    EXPECT_EQ(apri(), 0);
    // The building added when the dialog opened is dropped as well, so the file still has no rows.
    EXPECT_EQ(stabiliSuDisco(), QStringList()) << "Annulla saves nothing";
}

TEST_F(DettaglioStabile, AdvancedEditorWritesTheFieldOfTheActiveTab)
{
    ImpostaDizionarioEditor(nullptr);
    vaiA(0);
    ScopedModalHandler gestore([&](QDialog &d) {
        // The editor opens on top of the form and reaches this same handler, so it is recognised
        // first and handled with an early return.
        if (auto *editor = qobject_cast<TQelEditorForm *>(&d)) {
            EXPECT_EQ(editor->cTitolo, QStringLiteral("Descrizione finiture del complesso immobiliare"));
            editor->cxRichEditDESCRIZIONE->setPlainText("Marmo\nLegno");
            editor->ButtonOK->click();
            return;
        }
        auto &f = form(d);
        f.cxDBCheckBoxCOMPLESSOIMMOBILIARE->click();
        f.cxTabControlSTABILE->setCurrentIndex(1);
        // Returns only after the nested editor has closed, so its text can be checked on the next
        // line.
        f.ModificaAvanzata(f.cxDBMemoFINITURE);
        // Line breaks are stored as CR LF, although the editor was given a bare LF.
        EXPECT_EQ(f.ClientDataSetSTABILI.fieldByName("COMPLESSOFINITURE").asString(), "Marmo\r\nLegno");
        EXPECT_EQ(f.ClientDataSetSTABILI.state(), DataSetState::Browse) << "posted";
        f.ButtonOK->click();
    });
    EXPECT_GT(apri(), 0);
}

TEST_F(DettaglioStabile, DeletingClearsIdStabileOfItsPropertiesOnly)
{
    dueStabili();
    stabile(0, 1);
    stabile(1, 1);
    stabile(2, 2);
    vaiA(1);
    salvaImmobili();

    // Answers are used in the order queued: the first click on ButtonELIMINA is declined, the
    // second confirmed.
    prompter.answerMessage(ModalResult::Cancel);
    prompter.answerMessage(ModalResult::Ok);
    ScopedModalHandler gestore([&](QDialog &d) {
        auto &f = form(d);
        f.ButtonELIMINA->click(); // declined
        EXPECT_TRUE(f.isVisible() || f.result() == 0);
        f.ButtonELIMINA->click();
    });
    EXPECT_EQ(apri(), 0);
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages()[1].text, QStringLiteral("Eliminare l'edificio/complesso selezionato?"));
    EXPECT_EQ(prompter.messages()[1].defaultButton, MessageButton::Cancel);
    // Clearing IDSTABILE touches other rows of this table too, so the cursor has to be brought
    // back to where the user was.
    EXPECT_EQ(immobili.fieldByName("IDUNICO").asInteger(), id[1]) << "the current property stays current";
    QList<int> stabiliImmobili;
    for (immobili.first(); !immobili.eof(); immobili.next())
        stabiliImmobili << immobili.fieldByName("IDSTABILE").asInteger();
    EXPECT_EQ(stabiliImmobili, QList<int>({0, 0, 2}));
    // The remaining building keeps number 2; deleting does not renumber, so the IDSTABILE values
    // pointing to it stay valid.
    EXPECT_EQ(stabiliSuDisco(), QStringList({QStringLiteral("2:<%1>\t").arg(id[2])}));
}

} // namespace
