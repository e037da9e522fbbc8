/*
 * Checks the commands that editors carry in their hints and that run when the user leaves the
 * editor, then the search for a property's municipality, the splitting of a field list and the
 * colours of the navigation bar. A fixture builds small tables in memory and a form whose editors
 * are bound to one record. The editor tests attach the behaviours, show the form, prepare the
 * record, move the focus away and read the result from the record or the editor. That order
 * matters, because focus moves as for a user only in an active window and some cases change the
 * hint after the behaviours are attached.
 */
#include "common/automatismicampi.h"
#include "common/comportamenticampi.h"
#include "common/stileinterfaccia.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/editorbindings.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Focus events reach the editors only while their window is active, hence the wait. A failed
// ASSERT returns from this helper alone, so the calling test still goes on.
void mostra(QWidget &form)
{
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// The main window's municipalities: a name that exists in two provinces, an index on the name.
void riempiComuni(ClientDataSet &comuni)
{
    comuni.addField(QStringLiteral("AUTOINC"), ftInteger);
    comuni.addField(QStringLiteral("COMUNE"), ftWideString, 60);
    comuni.addField(QStringLiteral("PROVINCIA"), ftWideString, 2);
    comuni.addField(QStringLiteral("CAP"), ftWideString, 5);
    comuni.addField(QStringLiteral("CODICE"), ftWideString, 4);
    comuni.createDataSet();
    // SAN TEODORO stands twice, as 3 in NU and 4 in ME, so a search by name alone cannot tell the
    // two apart. CODICE is the part of a fiscal code that stands for the place of birth.
    const struct {
        int id;
        const char *nome, *provincia, *cap, *codice;
    } righe[] = {{1, "ROMA", "RM", "00100", "H501"}, {2, "MILANO", "MI", "20100", "F205"},
        {3, "SAN TEODORO", "NU", "07052", "I329"}, {4, "SAN TEODORO", "ME", "98030", "I328"}};
    for (const auto &r : righe) {
        comuni.append();
        comuni.field(0).setAsInteger(r.id);
        comuni.field(1).setAsString(QString::fromLatin1(r.nome));
        comuni.field(2).setAsString(QString::fromLatin1(r.provincia));
        comuni.field(3).setAsString(QString::fromLatin1(r.cap));
        comuni.field(4).setAsString(QString::fromLatin1(r.codice));
        comuni.post();
    }
    comuni.setIndexFieldNames(QStringLiteral("COMUNE"));
}

// A subject's form: fiscal code, residence with province and postal code, tax office, a cadastral editor
// and editors with hints that are no commands.
class AutomatismiFixture : public ::testing::Test {
public:
    AutomatismiFixture()
    {
        riempiComuni(comuni);
        // The combo box list gets its own cursor, while the commands search comuni itself through
        // contesto. It is cloned only after comuni has been filled and indexed.
        lookup.cloneCursor(comuni);
        uffici.addField(QStringLiteral("CITTA"), ftWideString, 40);
        uffici.addField(QStringLiteral("CODICE"), ftWideString, 3);
        uffici.createDataSet();
        for (const auto &[citta, codice] : {std::pair {"MILANO", "F4A"}, {"ROMA", "TJN"}}) {
            uffici.append();
            uffici.field(0).setAsString(QString::fromLatin1(citta));
            uffici.field(1).setAsString(QString::fromLatin1(codice));
            uffici.post();
        }
        uffici.setIndexFieldNames(QStringLiteral("CITTA"));

        for (const char *nome : {"COGNOME-RAGSOC", "NOME", "LDINAS", "SESSO", "CODFIS", "LDIRES", "PDIRES", "CAPDIRES",
                 "UFFICIO", "CODUFFICIO", "CATEGORIA", "PIVA"})
            ds.addField(QString::fromLatin1(nome), ftWideString, 60);
        ds.addField(QStringLiteral("DDINAS"), ftDate);
        ds.addField(QStringLiteral("CALCCODICE"), ftBoolean);
        ds.createDataSet();
        ds.append();
        // A complete person, from which the fiscal code can be worked out. PRECEDENTE is no valid
        // code: where it is still there after a test, nothing was written.
        imposta("COGNOME-RAGSOC", "Rossi");
        imposta("NOME", "Mario");
        imposta("LDINAS", "Roma");
        imposta("SESSO", "Maschile");
        imposta("CODFIS", "PRECEDENTE");
        ds.fieldByName(QStringLiteral("DDINAS")).setAsDate(QDate(1980, 1, 1));
        ds.fieldByName(QStringLiteral("CALCCODICE")).setAsBoolean(true);
        // The record is left posted, in Browse state, so a test that finds another state
        // afterwards knows that an edit was begun and not posted.
        ds.post();

        auto *layout = new QVBoxLayout(&form);
        // The layout already belongs to the form, so an added editor becomes the form's child and
        // is deleted with it. The false passed to ImpostaHint marks the hint as one not shown to
        // the user; only such a hint counts as a command.
        const auto testo = [&](const char *campo, const char *hint) {
            auto *e = new QLineEdit;
            layout->addWidget(e);
            new LineEditBinding(e, &source, QString::fromLatin1(campo));
            ImpostaHint(*e, QString::fromLatin1(hint), false);
            return e;
        };
        // The same column serves as key and as displayed text, so the record holds the name
        // itself, such as MILANO, and not a number.
        const auto ricerca = [&](const char *campo, DataSource &lista, const char *chiave, const char *hint) {
            auto *c = new QComboBox;
            c->setEditable(true);
            layout->addWidget(c);
            new LookupComboBinding(c, &source, QString::fromLatin1(campo), &lista, QString::fromLatin1(chiave),
                QString::fromLatin1(chiave));
            ImpostaHint(*c, QString::fromLatin1(hint), false);
            return c;
        };
        // A hint is the command followed by its field names, separated by semicolons. Here CODFIS
        // receives the result and the last name, CALCCODICE, is the Boolean field that permits
        // writing it.
        codiceFiscale = testo("CODFIS", "CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE");
        comuneResidenza = ricerca("LDIRES", sorgenteLookup, "COMUNE", "TROVAPROVINCIA;LDIRES;PDIRES");
        // The command sits on the province editor but searches by the municipality in LDIRES;
        // leaving the province fills CAPDIRES.
        provinciaResidenza = testo("PDIRES", "TROVACAP;LDIRES;CAPDIRES");
        ufficio = ricerca("UFFICIO", sorgenteUffici, "CITTA", "TROVACODICEUFFICIO;UFFICIO;CODUFFICIO");
        // Apart from CATEGORIA, the record has none of the fields named here. The tests need only
        // the text of the list, which goes to the valuation hook.
        categoria = testo("CATEGORIA",
            "CALCOLAVALOREIMMOBILE;CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;DIVORE;ETA;VALORECATASTALE;"
            "CALVALORECATASTALE");
        partitaIva = testo("PIVA", "VERIFICAPIVA;PIVA");
        // Bound to no field: the postal code editor's hint finds this combo box by its object
        // name, so the name here and the third item of that hint must stay equal.
        comuneLibero = new QComboBox;
        comuneLibero->setObjectName(QStringLiteral("cxLookupComboBoxCOMUNE"));
        comuneLibero->setEditable(true);
        layout->addWidget(comuneLibero);
        capLibero = new QLineEdit;
        ImpostaHint(*capLibero, QStringLiteral("TROVACAP;COMUNE;CAP;cxLookupComboBoxCOMUNE"), false);
        layout->addWidget(capLibero);
        // Has no hint and no binding; it is there to take the focus away from the editor under
        // test.
        altro = new QLineEdit;
        layout->addWidget(altro);
        contesto.pComuni = &comuni;
        contesto.pUffici = &uffici;
    }

    // The record must be in edit or append state, so the cases call ds.edit() first.
    void imposta(const char *campo, const QString &valore)
    {
        ds.fieldByName(QString::fromLatin1(campo)).setAsString(valore);
    }
    QString valore(const char *campo) const { return ds.fieldByName(QString::fromLatin1(campo)).asString(); }

    // The user enters the editor and leaves it for another control.
    void lascia(QWidget *editor)
    {
        editor->setFocus();
        altro->setFocus();
    }

    // Declared first, so the separators are set before the other members exist and are restored
    // after they are gone.
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet comuni, lookup, uffici, ds;
    DataSource source {&ds}, sorgenteLookup {&lookup}, sorgenteUffici {&uffici};
    ContestoAutomatismi contesto;
    // Declared after the datasets, the sources and contesto, so it is destroyed before them, and
    // its editors never outlive the data they are bound to. The pointers below own nothing.
    QWidget form;
    QLineEdit *codiceFiscale, *provinciaResidenza, *categoria, *partitaIva, *capLibero, *altro;
    QComboBox *comuneResidenza, *ufficio, *comuneLibero;
};

// The editor is chosen by a function because the widgets exist only once the fixture is built.
// campo is the field read afterwards, which need not be the one the editor is bound to.
struct CasoUscita {
    const char *name;
    std::function<void(AutomatismiFixture &)> prepara;
    std::function<QWidget *(AutomatismiFixture &)> editor;
    const char *campo;
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(CasoUscita)

class UscitaTest : public AutomatismiFixture, public ::testing::WithParamInterface<CasoUscita> { };

TEST_P(UscitaTest, LeavingTheEditorRunsItsHintCommand)
{
    const CasoUscita &c = GetParam();
    AssegnaComportamentiCampi(form, contesto);
    mostra(form);
    // Runs after the behaviours are attached, so a case that replaces a hint or makes an editor
    // read-only proves that this is looked at on leaving, not on attaching.
    c.prepara(*this);
    lascia(c.editor(*this));
    EXPECT_EQ(valore(c.campo), c.atteso);
    // Nothing is posted.
    EXPECT_NE(ds.state(), DataSetState::Browse) << "the record was posted or never edited";
}

const CasoUscita casiUscita[] = {
    {"MunicipalityFillsProvince",
        [](AutomatismiFixture &f) {
            // The one case without ds.edit(): typing and leaving must themselves put the record
            // into edit state, or the state check of the test fails.
            f.comuneResidenza->setFocus();
            f.comuneResidenza->setEditText(QStringLiteral("MILANO"));
        },
        [](AutomatismiFixture &f) { return f.comuneResidenza; }, "PDIRES", "MI"},
    {"ProvinceFillsPostcodeFoundInCapitals",
        [](AutomatismiFixture &f) {
            f.ds.edit();
            // The table holds MILANO, so the postal code 20100 is found only if the name is
            // searched in capitals.
            f.imposta("LDIRES", "Milano");
        },
        [](AutomatismiFixture &f) { return f.provinciaResidenza; }, "CAPDIRES", "20100"},
    {"OfficeCodeFoundInCapitals",
        [](AutomatismiFixture &f) {
            f.ds.edit();
            f.imposta("UFFICIO", "roma");
        },
        [](AutomatismiFixture &f) { return f.ufficio; }, "CODUFFICIO", "TJN"},
    {"UnknownMunicipalityLeavesProvince",
        [](AutomatismiFixture &f) {
            f.ds.edit();
            f.imposta("LDIRES", "Atlantide");
            // A value set beforehand shows that a failed search leaves the target alone instead of
            // emptying it.
            f.imposta("CAPDIRES", "99999");
        },
        [](AutomatismiFixture &f) { return f.provinciaResidenza; }, "CAPDIRES", "99999"},
    {"ShownHintIsNoCommand",
        [](AutomatismiFixture &f) {
            // The same command text, now marked as shown. Had it run, ROMA would have put 00100
            // into CAPDIRES, so an empty field means it did not.
            ImpostaHint(*f.provinciaResidenza, QStringLiteral("TROVACAP;LDIRES;CAPDIRES"), true);
            f.ds.edit();
            f.imposta("LDIRES", "ROMA");
        },
        [](AutomatismiFixture &f) { return f.provinciaResidenza; }, "CAPDIRES", ""},
    {"ReadOnlyEditorChangesNothing",
        [](AutomatismiFixture &f) {
            f.provinciaResidenza->setReadOnly(true);
            f.ds.edit();
            f.imposta("LDIRES", "ROMA");
        },
        [](AutomatismiFixture &f) { return f.provinciaResidenza; }, "CAPDIRES", ""},
    {"CommandOnAnotherKindOfEditor",
        [](AutomatismiFixture &f) {
            // "TROVAPROVINCIA;" is for lookup combo boxes only.
            ImpostaHint(*f.provinciaResidenza, QStringLiteral("TROVAPROVINCIA;LDIRES;PDIRES"), false);
            f.ds.edit();
            f.imposta("LDIRES", "ROMA");
            // ROMA would give RM; XX remains because a line edit does not run this command.
            f.imposta("PDIRES", "XX");
        },
        [](AutomatismiFixture &f) { return f.provinciaResidenza; }, "PDIRES", "XX"},
    {"VatNumberHintDoesNothing",
        [](AutomatismiFixture &f) {
            f.ds.edit();
            f.imposta("PIVA", "12345678901");
        },
        [](AutomatismiFixture &f) { return f.partitaIva; }, "PIVA", "12345678901"},
    {"CadastralValueWithoutValuationDoesNothing", [](AutomatismiFixture &f) { f.ds.edit(); },
        [](AutomatismiFixture &f) { return f.categoria; }, "CATEGORIA", ""},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Comandi, UscitaTest, ::testing::ValuesIn(casiUscita),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AutomatismiFixture, UnboundPostcodeEditorTakesTheComboBoxMunicipality)
{
    AssegnaComportamentiCampi(form, contesto);
    mostra(form);
    // The record has no COMUNE or CAP field, so the name must come from the combo box and the
    // result go into the editor. The unknown name then leaves the 00100 of the first round.
    comuneLibero->setEditText(QStringLiteral("ROMA"));
    lascia(capLibero);
    EXPECT_EQ(capLibero->text(), QStringLiteral("00100"));
    comuneLibero->setEditText(QStringLiteral("Atlantide"));
    lascia(capLibero);
    EXPECT_EQ(capLibero->text(), QStringLiteral("00100"));
}

TEST_F(AutomatismiFixture, CadastralValueGoesThroughTheValuationHook)
{
    QStringList chiamate;
    // The hook gets the hint without its command name, and the very dataset the editor is bound
    // to. Comparing the whole list below also proves that it is called exactly once.
    contesto.CalcolaValoreCatastaleRiga = [&](const QString &campi, ClientDataSet &dataSet) {
        chiamate << campi;
        EXPECT_EQ(&dataSet, &ds);
    };
    AssegnaComportamentiCampi(form, contesto);
    mostra(form);
    lascia(categoria);
    EXPECT_EQ(chiamate,
        QStringList {
            QStringLiteral("CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;DIVORE;ETA;VALORECATASTALE;CALVALORECATASTALE")});
}

struct CasoCodiceFiscale {
    const char *name;
    std::function<void(AutomatismiFixture &)> prepara;
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(CasoCodiceFiscale)

class CodiceFiscaleTest : public AutomatismiFixture, public ::testing::WithParamInterface<CasoCodiceFiscale> { };

TEST_P(CodiceFiscaleTest, WrittenOnlyWhenCompleteAndAllowed)
{
    AssegnaComportamentiCampi(form, contesto);
    mostra(form);
    ds.edit();
    GetParam().prepara(*this);
    // Must exist before the editor is left, so that a message would be caught. Incomplete data
    // must leave the old code without telling the user.
    ScriptedPrompter prompter;
    lascia(codiceFiscale);
    EXPECT_EQ(valore("CODFIS"), GetParam().atteso);
    EXPECT_EQ(codiceFiscale->text(), GetParam().atteso);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// RSSMRA80A01H501U, traced: Rossi gives RSS, Mario gives MRA, a man born on 1 January 1980 gives
// 80A01, the CODICE of ROMA gives H501, and U is the check character.
const CasoCodiceFiscale casiCodiceFiscale[] = {
    {"Complete", [](AutomatismiFixture &) {}, "RSSMRA80A01H501U"},
    {"NamesInAnyCase",
        [](AutomatismiFixture &f) {
            f.imposta("COGNOME-RAGSOC", "rossi");
            f.imposta("SESSO", "maschile");
        },
        "RSSMRA80A01H501U"},
    {"NotAllowed", [](AutomatismiFixture &f) { f.ds.fieldByName(QStringLiteral("CALCCODICE")).setAsBoolean(false); },
        "PRECEDENTE"},
    {"WithoutPermissionField",
        [](AutomatismiFixture &f) {
            // The field still forbids the calculation, but the new hint no longer names it, so the
            // code is written: a hint without a permission field counts as permission.
            f.ds.fieldByName(QStringLiteral("CALCCODICE")).setAsBoolean(false);
            ImpostaHint(
                *f.codiceFiscale, QStringLiteral("CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS"), false);
        },
        "RSSMRA80A01H501U"},
    {"UnknownPlaceOfBirth", [](AutomatismiFixture &f) { f.imposta("LDINAS", "Atlantide"); }, "PRECEDENTE"},
    {"NoDateOfBirth", [](AutomatismiFixture &f) { f.ds.fieldByName(QStringLiteral("DDINAS")).clear(); }, "PRECEDENTE"},
    {"NoSex", [](AutomatismiFixture &f) { f.imposta("SESSO", ""); }, "PRECEDENTE"},
};

INSTANTIATE_TEST_SUITE_P(Casi, CodiceFiscaleTest, ::testing::ValuesIn(casiCodiceFiscale),
    [](const auto &info) { return std::string(info.param.name); });

// atteso is the AUTOINC of the municipality, or -1 when none matches.
struct CasoComune {
    const char *name;
    const char *comune;
    const char *provincia;
    int atteso;
};
VALTOR_PRINT_CASE_NAME(CasoComune)

void creaImmobili(ClientDataSet &immobili)
{
    immobili.addField(QStringLiteral("COMUNE"), ftWideString, 60);
    immobili.addField(QStringLiteral("PROVINCIA"), ftWideString, 2);
    immobili.createDataSet();
}

class IdComuneImmobileTest : public ::testing::TestWithParam<CasoComune> { };

TEST_P(IdComuneImmobileTest, NameAndProvinceBothMatch)
{
    ClientDataSet comuni;
    riempiComuni(comuni);
    // Puts the cursor on the last row, so that the final check notices a search that leaves it
    // elsewhere.
    comuni.last();
    ClientDataSet immobili;
    creaImmobili(immobili);
    immobili.append();
    immobili.field(0).setAsString(QString::fromLatin1(GetParam().comune));
    immobili.field(1).setAsString(QString::fromLatin1(GetParam().provincia));
    immobili.post();
    EXPECT_EQ(IdComuneImmobile(immobili, comuni), GetParam().atteso);
    EXPECT_EQ(comuni.recNo(), comuni.recordCount());
}

// Name and province must match in the same row: ROMA and MI both occur, but not together, and give
// -1. Unlike the hint commands, this search respects case, so Roma is not found.
const CasoComune casiComune[] = {
    {"Found", "SAN TEODORO", "ME", 4},
    {"FoundFirstProvince", "SAN TEODORO", "NU", 3},
    {"SameNameInAnotherProvince", "SAN TEODORO", "SS", -1},
    {"ProvinceOfAnotherMunicipality", "ROMA", "MI", -1},
    {"NameInAnotherCase", "Roma", "RM", -1},
    {"Empty", "", "", -1},
};

INSTANTIATE_TEST_SUITE_P(Immobili, IdComuneImmobileTest, ::testing::ValuesIn(casiComune),
    [](const auto &info) { return std::string(info.param.name); });

// A plain test under the bare suite name; the parameterized ones run under the prefix Immobili, so
// the two kinds do not mix in one suite.
TEST(IdComuneImmobileTest, NoPropertyGivesMinusOne)
{
    ClientDataSet comuni;
    riempiComuni(comuni);
    ClientDataSet immobili;
    creaImmobili(immobili);
    EXPECT_EQ(IdComuneImmobile(immobili, comuni), -1);
}

TEST(ListaCampiAutomatismoTest, EmptyItemsDropped)
{
    // Splitting gives LDIRES, an empty item, CAPDIRES and another empty one after the last
    // semicolon; the two names remain, in their order.
    EXPECT_EQ(ListaCampiAutomatismo(QStringLiteral("LDIRES;;CAPDIRES;")),
        (QStringList {QStringLiteral("LDIRES"), QStringLiteral("CAPDIRES")}));
}

// ---------------------------------------------------------------- skin

TEST(StileInterfacciaTest, FlatNavigationBarWithoutSkin)
{
    QWidget barra;
    auto *intestazione = new QLabel(QStringLiteral("Dati generali"), &barra);
    // Without a skin first, then with one on the same widgets: the second call must undo the white
    // text set by the first and bring back the application's own colour.
    ApplicaStileBarraNavigazione(false, barra, {intestazione});
    EXPECT_EQ(barra.palette().color(QPalette::Window), barra.palette().color(QPalette::Button));
    EXPECT_EQ(intestazione->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(intestazione->palette().color(QPalette::Window), barra.palette().color(QPalette::Dark));
    ApplicaStileBarraNavigazione(true, barra, {intestazione});
    EXPECT_EQ(intestazione->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
}

} // namespace
