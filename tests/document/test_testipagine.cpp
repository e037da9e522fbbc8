/*
 * Checks the functions behind the document's pages: those that build a display text from a row's
 * fields and those that edit a row. Most tests put one row in an in-memory table with the real
 * layout, call a function and look at the returned text, the fields and the state of the dataset.
 * That state is part of the contract, since some editors post and leave it in Browse while others
 * leave the row in Edit for their caller. Dialogs are answered by scoped handlers and questions by
 * a ScriptedPrompter.
 */
#include "common/editorrichtext.h"
#include "common/tqeleditorform.h"
#include "document/editoripagine.h"
#include "document/testipagine.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <map>

namespace {

using Valori = std::map<QString, QVariant>;

// A table of the document with one row holding the values.
struct Riga {
    // The fields must be defined before the dataset is created, and the values set between append
    // and post. Fields missing from the map are not assigned, which is how a test asks for an
    // empty column. After the post the dataset is in Browse, the state from which the editors
    // start.
    Riga(DocTable tabella, const Valori &valori)
    {
        defineFields(ds, layoutOf(tabella), TableLayout::Form::Loaded);
        ds.createDataSet();
        ds.append();
        for (const auto &[campo, valore] : valori)
            ds.fieldByName(campo).setValue(valore);
        ds.post();
    }
    ClientDataSet ds;
};

struct CasoTesto {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    Valori valori;
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(CasoTesto)

const QDate data(2019, 3, 5);

class TestiAtti : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(TestiAtti, DatiRegistrazione)
{
    ScopedFormatSettings formato(u',', u'.');
    Riga r(DocTable::ATTI, GetParam().valori);
    // The second argument is the text to fall back on when the row has nothing to show.
    EXPECT_EQ(TestoDatiRegistrazioneAtto(r.ds, QStringLiteral("(colonna)")), GetParam().atteso);
}

// Office, date and the number and volume part are each optional. "al" opens the last part
// whichever of the two is there, and the slash appears only with both: "al Num. 123 / Vol. 4"
// against "al Vol. 4". With every field empty the column's text is kept.
INSTANTIATE_TEST_SUITE_P(Casi, TestiAtti,
    ::testing::Values(CasoTesto {"all_empty_keeps_the_text", {}, "(colonna)"},
        CasoTesto {"full",
            {{"REGISTRATOPRESSO", "Roma"}, {"REGISTRATODATA", data}, {"REGISTRATONUM", "123"},
                {"REGISTRATOVOLUME", "4"}},
            "Registrato a Roma il 05/03/2019 al Num. 123 / Vol. 4"},
        CasoTesto {"volume_alone", {{"REGISTRATOVOLUME", "4"}}, "Registrato al Vol. 4"},
        CasoTesto {"number_alone", {{"REGISTRATONUM", "123"}}, "Registrato al Num. 123"},
        CasoTesto {"office_and_date", {{"REGISTRATOPRESSO", "Roma"}, {"REGISTRATODATA", data}},
            "Registrato a Roma il 05/03/2019"},
        CasoTesto {"date_alone", {{"REGISTRATODATA", data}}, "Registrato il 05/03/2019"}),
    [](const auto &info) { return std::string(info.param.name); });

// Shares its name with the parameterised suite without clashing, because the instances of that one
// run as Casi/TestiAtti.
TEST(TestiAtti, TrascrizioneETipologia)
{
    ScopedFormatSettings formato(u',', u'.');
    // The temporary Riga lives until the end of the full expression, so its dataset is still valid
    // while the text is built.
    EXPECT_EQ(TestoDatiTrascrizioneAtto(Riga(DocTable::ATTI, {}).ds, "x"), "x");
    EXPECT_EQ(TestoDatiTrascrizioneAtto(
                  Riga(DocTable::ATTI, {{"TRASCRITTOPRESSO", "Milano"}, {"TRASCRITTODATA", data}}).ds, "x"),
        "Trascritto a Milano il 05/03/2019");
    EXPECT_EQ(TestoDatiTrascrizioneAtto(Riga(DocTable::ATTI, {{"TRASCRITTODATA", data}}).ds, "x"),
        "Trascritto il 05/03/2019");
    // The description takes the place of the type only when the type is "Altro" and a description
    // exists; "Altro" alone and "Compravendita" with a description both stay as they are.
    EXPECT_EQ(
        TestoTipologiaAtto(Riga(DocTable::ATTI, {{"TIPOLOGIA", "Altro"}, {"DESCRIZIONE", "Permuta"}}).ds, "Altro"),
        "Permuta");
    EXPECT_EQ(TestoTipologiaAtto(Riga(DocTable::ATTI, {{"TIPOLOGIA", "Altro"}}).ds, "Altro"), "Altro");
    EXPECT_EQ(TestoTipologiaAtto(Riga(DocTable::ATTI, {{"TIPOLOGIA", "Compravendita"}, {"DESCRIZIONE", "Permuta"}}).ds,
                  "Compravendita"),
        "Compravendita");
}

class TestiPossesso : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(TestiPossesso, EstremiContratto)
{
    ScopedFormatSettings formato(u',', u'.');
    Riga r(DocTable::STATOPOSSESSO, GetParam().valori);
    EXPECT_EQ(TestoEstremiContratto(r.ds, QStringLiteral("(colonna)")), GetParam().atteso);
}

// The opening shared by the complete cases below, which add only what follows it.
const QString contratto = QStringLiteral("Contratto registrato presso l'ufficio di Torino in data 05/03/2019");

// An unset state keeps the column's text, while free (0) gives an empty text even when
// registration data is present. An occupied property (1) needs the date too, or the text is empty.
// The identification code takes precedence: with both T1234 and number 9, the number is left out.
INSTANTIATE_TEST_SUITE_P(Casi, TestiPossesso,
    ::testing::Values(CasoTesto {"state_not_set_keeps_the_text", {}, "(colonna)"},
        CasoTesto {"free", {{"STATO", 0}, {"REGISTRATOPRESSO", "Torino"}, {"REGISTRATODATA", data}}, ""},
        CasoTesto {"occupied_without_date", {{"STATO", 1}, {"REGISTRATOPRESSO", "Torino"}}, ""},
        CasoTesto {"occupied_office_and_date_only",
            {{"STATO", 1}, {"REGISTRATOPRESSO", "Torino"}, {"REGISTRATODATA", data}}, contratto},
        CasoTesto {"with_code",
            {{"STATO", 1}, {"REGISTRATOPRESSO", "Torino"}, {"REGISTRATODATA", data},
                {"CODICEIDENTIFICATIVOCONTRATTO", "T1234"}, {"REGISTRATONUM", "9"}},
            contratto + " con codice identificativo n. T1234"},
        CasoTesto {"series_number_volume",
            {{"STATO", 1}, {"REGISTRATOPRESSO", "Torino"}, {"REGISTRATODATA", data}, {"REGISTRATOSERIE", "3T"},
                {"REGISTRATONUM", "9"}, {"REGISTRATOVOLUME", "2"}},
            contratto + " con serie 3T numero 9 volume 2"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestiImporti, EuroWithTwoDecimalsAboveZero)
{
    // Fixes the comma for decimals and the dot for thousands within the test, so 1234.5 reads
    // "1.234,50" whatever the machine's settings.
    ScopedFormatSettings formato(u',', u'.');
    const struct {
        QVariant valore;
        const char *atteso;
    } casi[] = {{1234.5, "€ 1.234,50"}, {0.0, ""}, {-5.0, ""}, {QVariant(), ""}, {1000000.0, "€ 1.000.000,00"}};
    for (const auto &c : casi) {
        // An invalid variant stands for a column never filled, so COSTO is left out of the map.
        // Null, zero and negative amounts all show as an empty text.
        Riga r(DocTable::ONERIREGOLARIZZAZIONE, c.valore.isValid() ? Valori {{"COSTO", c.valore}} : Valori {});
        EXPECT_EQ(TestoImportoGriglia(r.ds.fieldByName("COSTO")), QString::fromUtf8(c.atteso))
            << c.valore.toString().toStdString();
    }
}

TEST(TestiRiferitoA, TitleByFormalityType)
{
    EXPECT_EQ(TestoRiferitoA(0), "Iscrizione ipotecaria riferita a");
    EXPECT_EQ(TestoRiferitoA(4), "Provvedimento di assegnazione della casa coniugale riferito a");
    EXPECT_EQ(TestoRiferitoA(9), "Altre limitazioni d'uso riferite a");
    // Types past the last title or below zero fall back on the generic wording.
    EXPECT_EQ(TestoRiferitoA(10), "Riferito a");
    EXPECT_EQ(TestoRiferitoA(-1), "Riferito a");
}

TEST(EditoriPagine, LongTextEditorWritesOnlyAChangedText)
{
    // This setting is not tied to the row or to a dialog, so it is made explicitly before an
    // editor opens.
    ImpostaDizionarioEditor(nullptr);
    Riga r(DocTable::IMMOBILI, {{"FINITURE", "Infissi\r\nPavimenti"}});
    // The table, field and title of an editor are looked up by the name of its control. The
    // pointer is asserted before it is read.
    const EditoreTestoLungo *e = EditoreTestoLungoDi("cxDBBlobEditFINITURE");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tabella, DocTable::IMMOBILI);
    // Cancel comes first, so that the second round still starts from the original text; in the
    // other order the handler would find "Porte" already there.
    for (const bool cambia : {false, true}) {
        ScopedModalHandler gestore([&](QDialog &d) {
            // An unchecked cast, correct only as long as the long text editor opens a
            // TQelEditorForm.
            auto &f = static_cast<TQelEditorForm &>(d);
            EXPECT_EQ(f.windowTitle(), "Descrizione finiture");
            EXPECT_EQ(f.cxRichEditDESCRIZIONE->toPlainText(), "Infissi\nPavimenti") << "CR LF shown as lines";
            if (cambia) {
                // Adds a new paragraph, which the plain text control separates with LF alone; the
                // stored field must have CR LF throughout, as the check after the loop shows.
                f.cxRichEditDESCRIZIONE->appendPlainText("Porte");
                f.ButtonOK->click();
            } else {
                f.ButtonAnnulla->click();
            }
        });
        // The result tells whether the text was written: false after Annulla, true after OK. In
        // both cases the row must not be left in edit.
        EXPECT_EQ(ModificaTestoLungo(r.ds, e->campo, QString::fromUtf8(e->titolo)), cambia);
        EXPECT_EQ(r.ds.state(), DataSetState::Browse) << "closed without OK: the table is not in edit";
    }
    EXPECT_EQ(r.ds.fieldByName("FINITURE").asString(), "Infissi\r\nPavimenti\r\nPorte");
    EXPECT_EQ(TitoloLegali(Riga(DocTable::SOGGETTI, {{"NATURA", "PERSONA FISICA"}}).ds), "Qualità");
    EXPECT_EQ(TitoloLegali(Riga(DocTable::SOGGETTI, {{"NATURA", "SOCIETA'"}}).ds), "Legali rappresentanti");
    // The index counts from zero and the field names from one, so 1 gives the name ending in 2.
    EXPECT_EQ(CampoNoteRicerche(1), "NOTEIPOCATASTALI2");
    EXPECT_EQ(CampoNoteSezione(DocTable::ATTI), "NOTE2");
    EXPECT_EQ(CampoNoteSezione(DocTable::FORMALITA), "NOTE");
}

TEST(EditoriPagine, MergedParcelsAreStoredWithTheirText)
{
    // The parcels are held in one string with a tab after each value, the last one included.
    Riga r(DocTable::DATICATASTALI, {{"GRAFFATI", "12\t345\t"}});
    // OK is pressed with nothing changed: GRAFFATI must come back identical, with its trailing
    // tab, and GRAFFATITESTO must still be filled and posted.
    ScopedModalHandler gestore([](QDialog &d) { d.findChild<QPushButton *>("ButtonOK")->click(); });
    EXPECT_TRUE(ModificaGraffatiRiga(r.ds));
    EXPECT_EQ(r.ds.state(), DataSetState::Browse);
    EXPECT_EQ(r.ds.fieldByName("GRAFFATI").asString(), "12\t345\t");
    EXPECT_FALSE(r.ds.fieldByName("GRAFFATITESTO").asString().isEmpty());
}

TEST(EditoriPagine, UrbanZoneFromThePickersAnswer)
{
    Riga r(DocTable::DATICATASTALI, {{"IDZONA", 3}, {"ZONATESTO", "B1"}});
    // The picker answers with id and description divided by §, so this string sets IDZONA to 12
    // and ZONATESTO to the rest.
    ApplicaZonaUrbanistica(r.ds, QString::fromUtf8("12§Zona C2 - espansione"));
    EXPECT_EQ(r.ds.fieldByName("IDZONA").asInteger(), 12);
    EXPECT_EQ(r.ds.fieldByName("ZONATESTO").asString(), "Zona C2 - espansione");
    // An empty answer clears the id to 0 but leaves the description the user may still want to
    // read.
    ApplicaZonaUrbanistica(r.ds, QString());
    EXPECT_EQ(r.ds.fieldByName("IDZONA").asInteger(), 0);
    EXPECT_EQ(r.ds.fieldByName("ZONATESTO").asString(), "Zona C2 - espansione") << "the text stays";
    EXPECT_EQ(r.ds.state(), DataSetState::Browse);
}

TEST(EditoriPagine, ClearingTheOmiZoneAsksOnlyWhenThereIsOne)
{
    ScriptedPrompter prompter;
    // With no zone to clear, the function returns false before any question is asked.
    Riga vuota(DocTable::IMMOBILI, {});
    EXPECT_FALSE(EliminaZonaOMI(vuota.ds));
    EXPECT_TRUE(prompter.messages().isEmpty());

    Riga zona(DocTable::IMMOBILI, {{"OMISEMESTRE", "2023/1"}, {"OMICODICEZONA", "B1"}});
    // No is tried first, on the same row: if it cleared the zone, the second call would have
    // nothing to ask about and the count of two messages would fail.
    prompter.answerMessage(ModalResult::No);
    EXPECT_FALSE(EliminaZonaOMI(zona.ds));
    prompter.answerMessage(ModalResult::Yes);
    EXPECT_TRUE(EliminaZonaOMI(zona.ds));
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages()[0].text, "Eliminare la zona OMI dell'immobile?");
    // No is the default button, so confirming without reading keeps the zone.
    EXPECT_EQ(prompter.messages()[0].defaultButton, MessageButton::No);
    // The fields go back to null, not to an empty string.
    EXPECT_TRUE(zona.ds.fieldByName("OMISEMESTRE").isNull());
    EXPECT_TRUE(zona.ds.fieldByName("OMICODICEZONA").isNull());
}

// Each method is the bit 1 << index. The bits 1, 2 and 16 exclude one another, while 4 and 8
// combine freely. Checking index 1 on 1 | 16 | 4, which is 21, drops 1 and 16 and gives 2 | 4,
// which is 6. Unchecking removes one bit and touches nothing else.
TEST(EditoriPagine, ValuationMethodsCheckList)
{
    const struct {
        const char *name;
        int prima;
        int indice;
        bool stato;
        int dopo;
    } casi[] = {
        {"free valuation clears direct comparison", 1, 4, true, 16},
        {"market comparison clears the others of the three", 1 | 16 | 4, 1, true, 2 | 4},
        {"cost approach combines", 1 | 4, 3, true, 1 | 4 | 8},
        {"unchecking clears only that one", 1 | 8, 3, false, 1},
    };
    for (const auto &c : casi)
        EXPECT_EQ(MetodologiaDopoClic(c.prima, c.indice, c.stato), c.dopo) << c.name;
}

TEST(EditoriPagine, TrailingEmptyRowsAreRemovedUpToTheFirstFilledOne)
{
    ClientDataSet coeff;
    defineFields(coeff, layoutOf(DocTable::COEFFICIENTI), TableLayout::Form::Loaded);
    coeff.createDataSet();
    // A row counts as empty only without text and with a zero coefficient, so "Esposizione" stops
    // the removal by its text alone. The three rows after it go, and the blank second row stays
    // because a filled one follows it.
    const std::pair<const char *, double> righe[]
        = {{"Piano", 1.0}, {"", 0.0}, {"Esposizione", 0.0}, {"", 0.0}, {"", 0.0}, {"", 0.0}};
    for (const auto &[testo, numero] : righe) {
        coeff.append();
        coeff.fieldByName("DESCRIZIONE").setAsString(QLatin1String(testo));
        coeff.fieldByName("COEFFICIENTE").setAsFloat(numero);
        coeff.post();
    }
    EXPECT_EQ(EliminaRigheVuoteFinali(coeff, "DESCRIZIONE", "COEFFICIENTE"), 3);
    EXPECT_EQ(coeff.recordCount(), 3);
    coeff.last();
    EXPECT_EQ(coeff.fieldByName("DESCRIZIONE").asString(), "Esposizione");
}

TEST(EditoriPagine, JumpToTheOriginalAsksOnlyOnMirrorRows)
{
    ScriptedPrompter prompter;
    ClientDataSet atti;
    defineFields(atti, layoutOf(DocTable::ATTI), TableLayout::Form::Loaded);
    atti.createDataSet();
    atti.append();
    atti.fieldByName("IDIMMOBILE").setAsInteger(7);
    atti.post();
    // The id is read from the posted row, because the second row needs it to refer back to the
    // first.
    const int originale = atti.fieldByName("IDUNICO").asInteger();
    atti.append();
    atti.fieldByName("IDIMMOBILE").setAsInteger(9);
    // VEDIVOCE holds the id of the original record and is what makes this a mirror row.
    atti.fieldByName("VEDIVOCE").setAsInteger(originale);
    atti.post();

    prompter.answerMessage(ModalResult::Yes);
    // The answer is the property of the original, 7, found without moving the grid from the mirror
    // row, which belongs to property 9.
    EXPECT_EQ(ImmobileRecordOriginario(atti), 7);
    EXPECT_EQ(atti.fieldByName("IDIMMOBILE").asInteger(), 9) << "the grid's row stays current";
    prompter.answerMessage(ModalResult::No);
    // Zero means there is nowhere to jump, either because the user refused or because the row has
    // no original.
    EXPECT_EQ(ImmobileRecordOriginario(atti), 0);
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages()[0].text, "Posizionarsi sul record originario?");
    EXPECT_EQ(prompter.messages()[0].defaultButton, MessageButton::No);

    atti.first();
    EXPECT_EQ(ImmobileRecordOriginario(atti), 0);
    EXPECT_EQ(prompter.messages().size(), 2) << "a row that mirrors nothing asks nothing";
    EXPECT_EQ(TipoNodoSezione(DocTable::ATTI), 12);
    EXPECT_EQ(TipoNodoSezione(DocTable::VINCOLI), 0);

    // Switches an unset flag to true and leaves the row in Edit, so posting is up to the caller.
    EXPECT_TRUE(InvertiFlagStampa(atti, "STAMPASCHEDAIMMOBILE"));
    EXPECT_EQ(atti.state(), DataSetState::Edit);
    EXPECT_TRUE(atti.fieldByName("STAMPASCHEDAIMMOBILE").asBoolean());
}

TEST(EditoriPagine, SmallHelpers)
{
    // Names starting with @ are the vertical variants that Windows lists beside the normal fonts.
    EXPECT_EQ(SenzaFontVerticali({"Arial", "@Arial Unicode", "Times", "@MS Mincho"}), QStringList({"Arial", "Times"}));
    EXPECT_EQ(ColoreSolaLettura(), QColor(240, 202, 166));
}

} // namespace

namespace {

// The zone's OMI values: one row per code with its minimum.
struct ValoriZona {
    explicit ValoriZona(const std::vector<std::pair<const char *, double>> &righe)
    {
        ds.addField("IDTIPOLOGIA", ftString, 2);
        ds.addField("MIN", ftFloat);
        ds.createDataSet();
        for (const auto &[codice, minimo] : righe) {
            ds.append();
            ds.fieldByName("IDTIPOLOGIA").setAsString(QLatin1String(codice));
            ds.fieldByName("MIN").setAsFloat(minimo);
            ds.post();
        }
    }
    ClientDataSet ds;
};

// For a category with a class, the function lists the candidate codes that have a value in the
// zone. When none has, it asks the factor service, whose answer may name a substitute code. The
// two lambdas replace the real services, and the second records what it is asked.
TEST(EditoriPagine, OmiTypologiesOfTheCategory)
{
    QList<int> classi;
    QList<QList<double>> minimiChiesti;
    ServiziTipologiaOMI servizi {[](const QString &c) { return QStringLiteral("Tipologia ") + c; },
        [&](int nClasse, const QList<double> &minimi) {
            classi << nClasse;
            minimiChiesti << minimi;
            // Two lines: the factor, then the substitute code. Code 05 is what the A/3 case below
            // must list.
            return QStringLiteral("1,05\r\n05");
        }};
    // Code 13 is not a candidate for either category tried with it, so both start with no value of
    // their own.
    ValoriZona nessuna({{"13", 2000}});
    EXPECT_EQ(ElencoTipologieOMI(Riga(DocTable::DATICATASTALI, {{"CATEGORIA", "C/6"}}).ds, nessuna.ds, servizi),
        QStringList({"Tipologia 07", "Tipologia 08", "Tipologia 09", "Tipologia 15"}))
        << "a category without class lists every candidate";
    // A category without class never reaches the factor service.
    EXPECT_TRUE(classi.isEmpty());

    EXPECT_EQ(ElencoTipologieOMI(Riga(DocTable::DATICATASTALI, {{"CATEGORIA", "A/3"}}).ds, nessuna.ds, servizi),
        QStringList({"Tipologia 05"}))
        << "the substitute of the chain";
    EXPECT_EQ(classi, QList<int>({4}));
    // One minimum for each code of the chain, zero where the zone has no value; code 13 fills the
    // first place with 2000.
    EXPECT_EQ(minimiChiesti.value(0), QList<double>({2000, 0, 0, 0, 0}));

    // Here the zone has a value for a candidate of A/3, so code 06 is listed and no substitute
    // takes its place.
    ValoriZona con06({{"06", 900}});
    EXPECT_EQ(ElencoTipologieOMI(Riga(DocTable::DATICATASTALI, {{"CATEGORIA", "A/3"}}).ds, con06.ds, servizi),
        QStringList({"Tipologia 06"}));
    // With the flag set, CATEGORIAPEROMI replaces C/2, and the result is the same as for a plain
    // A/3.
    EXPECT_EQ(
        ElencoTipologieOMI(Riga(DocTable::DATICATASTALI,
                               {{"CATEGORIA", "C/2"}, {"CATEGORIADIVERSAPEROMI", true}, {"CATEGORIAPEROMI", "A/3"}})
                               .ds,
            con06.ds, servizi),
        QStringList({"Tipologia 06"}))
        << "the category for OMI when ticked";
    EXPECT_TRUE(
        ElencoTipologieOMI(Riga(DocTable::DATICATASTALI, {{"CATEGORIA", "F/3"}}).ds, con06.ds, servizi).isEmpty());
    EXPECT_TRUE(ElencoTipologieOMI(Riga(DocTable::DATICATASTALI, {}).ds, con06.ds, servizi).isEmpty());

    // A single line carries a factor but no substitute code, so the list stays empty.
    servizi.fattore = [](int, const QList<double> &) { return QStringLiteral("1"); };
    EXPECT_TRUE(
        ElencoTipologieOMI(Riga(DocTable::DATICATASTALI, {{"CATEGORIA", "A/3"}}).ds, nessuna.ds, servizi).isEmpty())
        << "no substitute, nothing";
}

TEST(EditoriPagine, OmiPrintNeedsTheSemester)
{
    ScriptedPrompter prompter;
    // Without a semester the function explains itself with a message and returns false. The
    // semester alone is enough for true, even though the message also mentions the zone and the
    // parcels.
    EXPECT_FALSE(CalcoloOMIDisponibile(Riga(DocTable::IMMOBILI, {}).ds));
    EXPECT_EQ(prompter.messageTexts(),
        QStringList({"Calcolo OMI non disponibile (indicare zona, semestre e caratteristiche dei mappali)."}));
    EXPECT_TRUE(CalcoloOMIDisponibile(Riga(DocTable::IMMOBILI, {{"OMISEMESTRE", "2023/1"}}).ds));
}

} // namespace

namespace {

TEST(EditoriPagine, RiferitoATitleByTable)
{
    ImpostaDizionarioEditor(nullptr);
    Riga formalita(DocTable::FORMALITA, {{"TIPO", 6}});
    Riga possesso(DocTable::STATOPOSSESSO, {});
    // The data sources are declared after the rows they point to, so they are destroyed before
    // them.
    DataSource fonteFormalita(&formalita.ds);
    DataSource fontePossesso(&possesso.ds);
    QStringList titoli;
    ScopedModalHandler gestore([&](QDialog &d) {
        titoli << d.windowTitle();
        auto &f = static_cast<TQelEditorForm &>(d);
        // This editor uses the rich text control of the same form, not the plain one used for long
        // texts.
        f.cxDBRichEditDESCRIZIONE->insertPlainText("Abitazione principale");
        f.ButtonOK->click();
    });
    EXPECT_TRUE(ModificaRiferitoA(&fonteFormalita, DocTable::FORMALITA));
    EXPECT_TRUE(ModificaRiferitoA(&fontePossesso, DocTable::STATOPOSSESSO));
    // Type 6 of a formality picks its own title, while the possession table has only the generic
    // one.
    EXPECT_EQ(titoli, QStringList({"Pignoramento riferito a", "Riferito a"}));
    // The test posts the row itself before reading it back. The field is searched for the words
    // and not compared whole, since they come from a rich text control.
    possesso.ds.post();
    EXPECT_TRUE(possesso.ds.fieldByName("RIFERITOA").asString().contains("Abitazione principale"));
}

} // namespace

namespace {

TEST(EditoriPagine, UrbanZonePickerNeedsTheMunicipality)
{
    ScriptedPrompter prompter;
    ClientDataSet comuni;
    comuni.addField("COMUNE", ftWideString, 50);
    comuni.addField("PROVINCIA", ftWideString, 2);
    comuni.addField("AUTOINC", ftInteger);
    comuni.createDataSet();
    for (const auto &[nome, id] : {std::pair {"ROMA", 5}, std::pair {"TORINO", 8}}) {
        comuni.append();
        comuni.fieldByName("COMUNE").setAsString(QLatin1String(nome));
        comuni.fieldByName("PROVINCIA").setAsString(id == 5 ? "RM" : "TO");
        comuni.fieldByName("AUTOINC").setAsInteger(id);
        comuni.post();
    }
    // Puts the table on ROMA, so that the last check can tell whether the lookup of TORINO moved
    // it.
    comuni.first();
    Riga riga(DocTable::DATICATASTALI, {{"IDZONA", 0}});
    QList<QVariantList> chiamate;
    // Records its arguments, which shows both whether the picker was opened and for which
    // municipality.
    const SelettoreZonaUrbanistica seleziona = [&](int nIdComune, const QString &cComune, int nIdZona) {
        chiamate << QVariantList {nIdComune, cComune, nIdZona};
        return QString::fromUtf8("4§Zona B");
    };

    // MILANO is not in the table, so there is no id to pass: the user gets a message and the
    // picker is never called.
    Riga senzaComune(DocTable::IMMOBILI, {{"COMUNE", "MILANO"}, {"PROVINCIA", "MI"}});
    EXPECT_FALSE(ModificaZonaUrbanistica(riga.ds, senzaComune.ds, comuni, seleziona));
    EXPECT_EQ(prompter.messageTexts(),
        QStringList({QString::fromUtf8("Per proseguire è necessario inserire il comune in cui è sito l'immobile.")}));
    EXPECT_TRUE(chiamate.isEmpty());

    Riga torino(DocTable::IMMOBILI, {{"COMUNE", "TORINO"}, {"PROVINCIA", "TO"}});
    // Name and province together find id 8. The stored zone 0 means none and is passed to the
    // picker as -1, and "4§Zona B" comes back as zone 4.
    EXPECT_TRUE(ModificaZonaUrbanistica(riga.ds, torino.ds, comuni, seleziona));
    ASSERT_EQ(chiamate.size(), 1);
    EXPECT_EQ(chiamate[0], QVariantList({8, "TORINO (TO)", -1})) << "no zone yet: -1";
    EXPECT_EQ(riga.ds.fieldByName("IDZONA").asInteger(), 4);
    EXPECT_EQ(comuni.fieldByName("AUTOINC").asInteger(), 5) << "the municipalities keep their position";
}

TEST(EditoriPagine, SharesOfThePropertyGoToEveryCadastralRowOfIt)
{
    Riga immobile(DocTable::IMMOBILI, {{"QUOTE", "1/2 PROPRIETA"}, {"QUOTETESTO", "Proprietà per 1/2"}});
    const int nId = immobile.ds.fieldByName("IDUNICO").asInteger();
    ClientDataSet righe;
    defineFields(righe, layoutOf(DocTable::DATICATASTALI), TableLayout::Form::Loaded);
    righe.createDataSet();
    // The row of another property sits between the two matching ones, so a copy that stopped at
    // the first mismatch or ignored the id would be caught.
    for (const int id : {nId, nId + 1, nId}) {
        righe.append();
        righe.fieldByName("IDIMMOBILE").setAsInteger(id);
        righe.post();
    }
    righe.first();
    // Writes to every row whose IDIMMOBILE is the property's IDUNICO and then returns to the row
    // that was current.
    CopiaQuoteImmobileNelleRighe(immobile.ds, righe);
    EXPECT_EQ(righe.recNo(), 1) << "the current row stays";
    QStringList testi;
    for (righe.first(); !righe.eof(); righe.next())
        testi << righe.fieldByName("QUOTETESTO").asString();
    EXPECT_EQ(testi, QStringList({QString::fromUtf8("Proprietà per 1/2"), "", QString::fromUtf8("Proprietà per 1/2")}));

    ScriviEtaUsufruttuario(righe, 0);
    EXPECT_EQ(righe.state(), DataSetState::Browse) << "no age, nothing written";
    // A real age puts the row in Edit and sets ETA without posting, whereas 0 must not even start
    // an edit.
    ScriviEtaUsufruttuario(righe, 67);
    EXPECT_EQ(righe.state(), DataSetState::Edit);
    EXPECT_EQ(righe.fieldByName("ETA").asInteger(), 67);
}

} // namespace
