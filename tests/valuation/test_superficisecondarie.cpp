/*
 * Checks how secondary surfaces are grouped by description and carried into the market comparison.
 * A group is a list of descriptions, one per line; its size is summed from the property's own rows
 * or from the surface text of a comparable. The first tests take the steps one by one: summing,
 * listing candidates, composing a choice, writing the settings and assigning sizes to the MCA
 * rows. The last two run the same steps through the real dialogs, with modal handlers acting as
 * the user and a scripted prompter answering the questions.
 */
#include "documentovalutazione.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"
#include "valuation/superficisecondarie.h"
#include "valuation/tselezionesuperficiform.h"
#include "valuation/twizardsuperficiaccessorieform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A property with a balcony at 30 % and a cellar at 25 %, and two comparables whose surface texts name the
// balcony in capitals at 25 % and a garage.
class SuperficiSecondarieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        id = doc.immobile("IDUNICO").asLargeInt();
        doc.superficie(id, "Appartamento", 95, 100);
        doc.superficie(id, "balcone", 8, 30);
        doc.superficie(id, "Cantina", 6, 25);
        doc.superficie(id, "Balcone", 4, 30);
        // This row belongs to the next property id; its 50 would show up at once in any sum that
        // forgets to filter by property.
        doc.superficie(id + 1, "Balcone", 50, 30);
        subject = comparabile(1, QString());
        c1 = comparabile(0, QStringLiteral("Appartamento\t90\t100\r\nBALCONE\t4*2\t25\r\n balcone \t3\t25"));
        c2 = comparabile(0, QStringLiteral("Box\t15\t50\r\nBalcone\t4*\t30\r\nBalcone"));
    }

    // Adds a market comparison row and returns its id, leaving the cursor on it. The surface text
    // has one surface per line, with description, size and percentage split by tabs. A percentage
    // of 0 counts as not typed.
    qint64 comparabile(int nSubject, const QString &formula, double percentuale = 0)
    {
        ClientDataSet &m = doc.MCA;
        m.append();
        m.fieldByName("IDIMMOBILE").setAsInteger(id);
        m.fieldByName("SUBJECT").setAsInteger(nSubject);
        m.fieldByName("FORMULASUPERFICIE").setAsString(formula);
        m.fieldByName("PERCENTUALESUPSEC1").setAsFloat(percentuale);
        m.post();
        return m.fieldByName("IDUNICO").asLargeInt();
    }

    // A field of the MCA row with that id.
    double riga(qint64 n, const char *campo)
    {
        // Moves the MCA cursor, so anything about the current row must be checked before the first
        // call.
        doc.MCA.locate("IDUNICO", {n});
        return doc.MCA.fieldByName(campo).asFloat();
    }

    // Declared before the document so that the separators are set before it is built and restored
    // only after it is destroyed.
    ScopedFormatSettings formato {u',', u'.'};
    DocumentoValutazione doc;
    qint64 id = 0, subject = 0, c1 = 0, c2 = 0;
};

TEST_F(SuperficiSecondarieTest, GroupSurfaceOfTheSubjectAndOfEachComparable)
{
    // The stray spaces, the capitals and the blank line are deliberate: descriptions match trimmed
    // and without regard to case, and blank lines name nothing.
    const QString balconi = QStringLiteral(" BALCONE \r\n\r\nterrazzo");
    // Id 0 asks for the property's own rows: 8 + 4 = 12.
    EXPECT_DOUBLE_EQ(SuperficieGruppo(balconi, 0, doc.SUPERFICI, id, doc.MCA), 12) << "the other property's is left";
    // The comparable's text gives 4*2 + 3 = 11, from two lines that spell the balcony differently.
    EXPECT_DOUBLE_EQ(SuperficieGruppo(balconi, c1, doc.SUPERFICI, id, doc.MCA), 11) << "4*2 is evaluated";
    // The broken formula "4*" and the line without a size each count as 0, and the garage is not
    // in the group. An unknown id or an empty group also gives 0.
    EXPECT_DOUBLE_EQ(SuperficieGruppo(balconi, c2, doc.SUPERFICI, id, doc.MCA), 0) << "errors and missing cells";
    EXPECT_DOUBLE_EQ(SuperficieGruppo(balconi, 999, doc.SUPERFICI, id, doc.MCA), 0);
    EXPECT_DOUBLE_EQ(SuperficieGruppo(QString(), 0, doc.SUPERFICI, id, doc.MCA), 0);
}

TEST_F(SuperficiSecondarieTest, CandidatesNamedByTheirFirstRow)
{
    // CandidatiSuperfici takes no property id, so the range must already limit the rows to this
    // property.
    doc.SUPERFICI.setRange({id}, {id});
    QStringList testi;
    for (const CandidatoSuperficie &c : CandidatiSuperfici(doc.SUPERFICI, doc.MCA))
        testi << c.testo();
    // Equal descriptions merge into one candidate that keeps the spelling and percentage of the
    // first row, so BALCONE at 25 % adds nothing. The property's rows come before those of the
    // comparables, and the flat at 100 % is not offered.
    EXPECT_EQ(testi, (QStringList {"balcone [30,00%]", "Cantina [25,00%]", "Box [50,00%]"}));
    EXPECT_TRUE(InGruppo(QStringLiteral("CANTINA\r\nBox"), QStringLiteral(" cantina")));
    EXPECT_FALSE(InGruppo(QStringLiteral("CANTINA\r\nBox"), QStringLiteral("Balcone")));
}

// The ticked surfaces and the group expected from them: the joined text, the common percentage,
// the flag for differing percentages and the proposed label.
struct CasoScelta {
    const char *name;
    QList<CandidatoSuperficie> spuntati;
    const char *gruppo;
    double rapporto;
    bool misto;
    const char *descrizione;
};
VALTOR_PRINT_CASE_NAME(CasoScelta)

class SceltaGruppi : public ::testing::TestWithParam<CasoScelta> { };

TEST_P(SceltaGruppi, TheTickedSurfacesAsAGroup)
{
    const CasoScelta &c = GetParam();
    const SceltaGruppo s = ComponiGruppo(c.spuntati);
    EXPECT_EQ(s.cGruppo, QString::fromUtf8(c.gruppo));
    EXPECT_DOUBLE_EQ(s.nRapportoMercantile, c.rapporto);
    EXPECT_EQ(s.lMisto, c.misto);
    EXPECT_EQ(s.cDescrizione, QString::fromUtf8(c.descrizione));
}

// A label is proposed only for a single surface. Equal percentages are kept, while 30 against 50
// gives 0 and sets the mixed flag. A zero is no disagreement, so 0 followed by 50 yields 50.
INSTANTIATE_TEST_SUITE_P(SuperficiSecondarie, SceltaGruppi,
    ::testing::Values(CasoScelta {"One", {{"Balcone", 30}}, "Balcone", 30, false, "Balcone"},
        CasoScelta {"SamePercentage", {{"Balcone", 30}, {"Terrazzo", 30}}, "Balcone\r\nTerrazzo", 30, false, ""},
        CasoScelta {"Mixed", {{"Balcone", 30}, {"Cantina", 50}}, "Balcone\r\nCantina", 0, true, ""},
        CasoScelta {"ZeroFirst", {{"Posto", 0}, {"Cantina", 50}}, "Posto\r\nCantina", 50, false, ""},
        CasoScelta {"None", {}, "", 0, false, ""}));

TEST_F(SuperficiSecondarieTest, GroupSettingsWrittenWithTheMissingLabels)
{
    // The position in the array selects the field suffix: 0 is SEC1, 2 is SEC3 and 5 is EXT. The
    // elements left at their defaults are inactive groups.
    std::array<ImpostazioneGruppo, 6> gruppi {};
    gruppi[0] = {true, QStringLiteral("Balconi")};
    gruppi[2] = {true, QString()};
    gruppi[5] = {true, QStringLiteral("Giardino")};
    // The return value lists the active groups without a label, numbered from one, so index 2 is
    // reported as the third. The other groups are written all the same.
    EXPECT_EQ(ScriviGruppiSuperfici(doc.IMMOBILI, gruppi), QStringLiteral("- 3ª superficie secondaria:"));
    const auto campo = [&](const QString &nome) { return doc.immobile(nome.toLatin1()).asString(); };
    // An active secondary group is stored as 6 and the external one as 5; an inactive group gets
    // 0, which differs from the field left empty for the missing label.
    EXPECT_EQ(campo("TIPOCALCOLOSUPSEC1"), "6");
    EXPECT_EQ(campo("ETICHETTASUPSEC1"), "Balconi");
    EXPECT_EQ(campo("TIPOCALCOLOSUPSEC2"), "0");
    EXPECT_TRUE(campo("TIPOCALCOLOSUPSEC3").isEmpty()) << "a group without its label is not written";
    EXPECT_EQ(campo("TIPOCALCOLOSUPEXT"), "5");
    EXPECT_TRUE(doc.immobile("DIFFERENZIASUPERFICI").asBoolean());

    // Six inactive groups leave nothing to report, reset every type to 0 and turn off the flag
    // that says surfaces are differentiated.
    EXPECT_TRUE(ScriviGruppiSuperfici(doc.IMMOBILI, {}).isEmpty());
    for (const QString &s : SuffissiGruppiSuperfici)
        EXPECT_EQ(campo("TIPOCALCOLOSUP" + s), "0");
    EXPECT_FALSE(doc.immobile("DIFFERENZIASUPERFICI").asBoolean());
}

// The chosen group's surfaces go to every row; a percentage already typed is kept.
TEST_F(SuperficiSecondarieTest, GroupAssignedToTheComparables)
{
    doc.MCA.locate("IDUNICO", {c2});
    doc.MCA.edit();
    doc.MCA.fieldByName("PERCENTUALESUPSEC1").setAsFloat(20);
    doc.MCA.post();
    // The sizes come from a callback that receives the group and a row id, so the assignment
    // itself needs no access to the surface rows.
    AssegnaGruppoComparabili(doc.MCA, QStringLiteral("SEC1"), QStringLiteral("Balcone"), 30,
        [&](const QString &g, qint64 n) { return SuperficieGruppo(g, n, doc.SUPERFICI, id, doc.MCA); });
    // Checked before riga(), which would move the cursor.
    EXPECT_EQ(doc.MCA.fieldByName("IDUNICO").asLargeInt(), c2) << "the current row stays";
    EXPECT_DOUBLE_EQ(riga(subject, "SUPSEC1"), 12);
    // The subject receives its size but no percentage; the proposed 30 goes only to comparables
    // still at 0, so c2 keeps its 20.
    EXPECT_DOUBLE_EQ(riga(subject, "PERCENTUALESUPSEC1"), 0);
    EXPECT_DOUBLE_EQ(riga(c1, "SUPSEC1"), 11);
    EXPECT_DOUBLE_EQ(riga(c1, "PERCENTUALESUPSEC1"), 30);
    EXPECT_DOUBLE_EQ(riga(c2, "PERCENTUALESUPSEC1"), 20);
}

// Ticks the list items whose text starts with one of the descriptions, then confirms.
void spuntaEConferma(TSelezioneSuperficiForm &f, const QStringList &descrizioni)
{
    for (int i = 0; i < f.cxCheckListBoxSUPERFICI->count(); ++i) {
        QListWidgetItem *voce = f.cxCheckListBoxSUPERFICI->item(i);
        // The " [" that follows the description in the item text makes the match cover the whole
        // description. It is case sensitive, so callers must use the spelling shown in the list.
        const bool lSpunta = std::any_of(descrizioni.begin(), descrizioni.end(),
            [&](const QString &d) { return voce->text().startsWith(d + " ["); });
        // Items not named are unticked explicitly, because the dialog may open with the stored
        // group already ticked.
        voce->setCheckState(lSpunta ? Qt::Checked : Qt::Unchecked);
    }
    f.cxButtonCONFERMA->click();
}

// One surface chosen for an unlabelled group: the label follows it, the comparables get their sizes and the
// proposed percentage where none was typed, and one recalculation runs on SUPSEC1. A group ticked without a
// label keeps the dialog open.
TEST_F(SuperficiSecondarieTest, TheGroupDialogFromChoiceToOk)
{
    doc.SUPERFICI.setRange({id}, {id});
    doc.MCA.locate("IDUNICO", {c2});
    doc.MCA.edit();
    doc.MCA.fieldByName("PERCENTUALESUPSEC1").setAsFloat(20);
    doc.MCA.post();
    ScriptedPrompter prompter;
    QStringList chiamate;
    TWizardSuperficiAccessorieForm::Servizi servizi;
    // The callbacks record their calls in one list, which lets the test check the order between
    // them and not just the count.
    servizi.SetEventiTabelle = [&](bool l) { chiamate << (l ? "eventi on" : "eventi off"); };
    servizi.Ricalcola = [&](Field *f) { chiamate << "ricalcola " + f->name(); };
    servizi.Superficie = [&](const QString &g, qint64 n) { return SuperficieGruppo(g, n, doc.SUPERFICI, id, doc.MCA); };
    ScopedModalHandler handler([&](QDialog &d) {
        // One handler serves both dialogs: clicking the wizard's selection button opens the second
        // dialog and enters this lambda again while the first call is still running.
        if (auto *scelta = dynamic_cast<TSelezioneSuperficiForm *>(&d)) {
            EXPECT_EQ(scelta->windowTitle(), QStringLiteral("Selezione superfici da associare"));
            spuntaEConferma(*scelta, {"balcone"});
            return;
        }
        auto &f = dynamic_cast<TWizardSuperficiAccessorieForm &>(d);
        EXPECT_FALSE(f.cxButtonSELEZIONE[0]->isEnabled());
        EXPECT_EQ(f.cxTextEditETICHETTA[5]->text(), QStringLiteral("Superficie esterna"));
        f.cxCheckBoxGRUPPO[0]->click();
        EXPECT_TRUE(f.cxButtonSELEZIONE[0]->isEnabled());
        f.cxButtonSELEZIONE[0]->click();
        EXPECT_EQ(f.cxTextEditETICHETTA[0]->text(), QStringLiteral("balcone"));
        // The second group is ticked but has no label, so the next OK must be refused with a
        // message naming it.
        f.cxCheckBoxGRUPPO[1]->click();
        f.cxButtonOK->click();
        EXPECT_EQ(prompter.messageTexts().value(0),
            QStringLiteral("Attenzione inserire la descrizione per:\r\n\r\n- 2ª superficie secondaria:."));
        EXPECT_TRUE(f.isVisible()) << "the dialog stays open";
        f.cxTextEditETICHETTA[1]->setText(QStringLiteral("Cantine"));
        f.cxButtonOK->click();
    });
    ApriWizardSuperficiAccessorie({doc.IMMOBILI, doc.SUPERFICI, doc.MCA}, servizi);
    // The table events are off while the results are written and on again before the
    // recalculation. The second group has a label but no surfaces, so it causes no recalculation
    // of its own.
    EXPECT_EQ(chiamate, (QStringList {"eventi off", "eventi on", "ricalcola SUPSEC1"}));
    EXPECT_EQ(doc.immobile("GRUPPOSUPSEC1").asString(), QStringLiteral("balcone"));
    EXPECT_EQ(doc.immobile("ETICHETTASUPSEC1").asString(), QStringLiteral("balcone"));
    EXPECT_EQ(doc.immobile("TIPOCALCOLOSUPSEC2").asString(), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(riga(subject, "SUPSEC1"), 12);
    EXPECT_DOUBLE_EQ(riga(c1, "SUPSEC1"), 11);
    EXPECT_DOUBLE_EQ(riga(c1, "PERCENTUALESUPSEC1"), 30);
    EXPECT_DOUBLE_EQ(riga(c2, "PERCENTUALESUPSEC1"), 20);
}

// Mixed percentages ask first: No keeps the choice open, Yes stores both without a percentage or a label.
TEST_F(SuperficiSecondarieTest, AMixedChoiceAsksFirst)
{
    doc.SUPERFICI.setRange({id}, {id});
    ScriptedPrompter prompter;
    // The answers are used in the order they are queued: No for the first confirmation, Yes for
    // the second.
    prompter.answerMessage(ModalResult::No);
    prompter.answerMessage(ModalResult::Yes);
    ScopedModalHandler handler([&](QDialog &d) {
        auto &f = dynamic_cast<TSelezioneSuperficiForm &>(d);
        // Item 1 is Cantina, as the list runs balcone, Cantina, Box; the stored text is in
        // capitals, so the ticks ignore case too.
        EXPECT_EQ(f.cxCheckListBoxSUPERFICI->item(1)->checkState(), Qt::Checked) << "ticked from the stored group";
        spuntaEConferma(f, {"balcone", "Cantina"});
        EXPECT_FALSE(f.lResult);
        // The ticks are still in place after the No, so confirming again puts the same 30 and 25 %
        // choice to the user.
        f.cxButtonCONFERMA->click();
    });
    doc.IMMOBILI.edit();
    doc.immobile("GRUPPOSUPSEC2").setAsString(QStringLiteral("CANTINA"));
    doc.IMMOBILI.post();
    // Both outputs start with values the call should never return, so the empty text and the 0
    // checked below must have been written by it.
    QString descrizione = QStringLiteral("x");
    double rapporto = -1;
    ASSERT_TRUE(SelezionaSuperfici("GRUPPOSUPSEC2", doc.IMMOBILI, doc.SUPERFICI, doc.MCA, descrizione, rapporto));
    EXPECT_EQ(prompter.messageTexts().size(), 2);
    EXPECT_EQ(doc.immobile("GRUPPOSUPSEC2").asString(), QStringLiteral("balcone\r\nCantina"));
    EXPECT_TRUE(descrizione.isEmpty());
    EXPECT_DOUBLE_EQ(rapporto, 0);
}

} // namespace
