/*
 * Checks the Italian texts made from the tables: the sentence of one row, the paragraph of one
 * property's sheet and the chapter of a whole lot. Riga builds a single row in memory for the
 * sentence functions, while scriviTabella() replaces a table's file in the folder that the sheet
 * and lot functions draw on. The last argument of the lot functions chooses between plain text and
 * marked text, which RTFDaTestoMarcato() turns into RTF. Line breaks, blank lines and number
 * formats are part of what is compared. ValutazioneLottoTest also computes and saves a lot's
 * figures, so its possession rows must be written before lotto() runs.
 */
#include "common/testirtf.h"
#include "composition/capitololotti.h"
#include "composition/frasi.h"
#include "composition/frontespizio.h"
#include "composition/oscuradati.h"
#include "composition/paragrafischeda.h"
#include "composition/testilotto.h"
#include "composition/variabili.h"
#include "platform/report/report.h"
#include "praticacomposizione.h"
#include "store/tablelayout.h"
#include "valuation/riepilogovalori.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace provacomposizione;

namespace {

using Valori = QList<std::pair<const char *, QVariant>>;

// A dataset of the table's fields on one row.
class Riga {
public:
    // Only fields of the given table's layout can be named in valori. Those not named keep no
    // value, and the tests rely on it: a missing name or date has to take its whole clause out of
    // the sentence.
    Riga(DocTable tabella, const Valori &valori)
    {
        defineFields(ds, layoutOf(tabella), TableLayout::Form::Loaded);
        ds.createDataSet();
        ds.append();
        for (const auto &[campo, valore] : valori)
            ds.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        ds.post();
    }
    ClientDataSet ds;
};

// Replaces the table's file as a whole: the fixture's rows go, also those of other properties, and
// an empty list leaves a table without rows. Functions called afterwards with the same
// pratica.tabelle find the new rows, so a test can rewrite a table between two checks.
void scriviTabella(const QString &cartella, DocTable tabella, const QList<Valori> &righe)
{
    ClientDataSet ds;
    defineFields(ds, layoutOf(tabella), TableLayout::Form::Loaded);
    ds.createDataSet();
    for (const Valori &r : righe) {
        ds.append();
        for (const auto &[campo, valore] : r)
            ds.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        ds.post();
    }
    ds.saveToFile(QDir(cartella).filePath(QString::fromLatin1(layoutOf(tabella).fileName)));
}

TEST(FrasiRighe, PossessionSentences)
{
    // Fixes the decimal comma and the thousands dot for this test, so that 6000.0 is printed as
    // 6.000,00 whatever the settings around it.
    ScopedFormatSettings formato {u',', u'.'};
    // A null atteso marks the one case where only the end of the sentence is checked.
    struct Caso {
        const char *nome;
        Valori valori;
        bool lPrivacy;
        const char *atteso;
    };
    // STATO 0 is free, 1 occupied, and 2 takes its words from STATOALTRO. QUALITA 0 reads
    // "proprietario", 2 brings the lease clauses, 7 means no title and 8 takes QUALITAALTRO. A
    // clause whose fields are missing is left out: without a name there is no "da", masked or not,
    // and with FINELOCAZIONE alone the duration becomes "con scadenza al". Without
    // ANTECEDENTEPIGNORAMENTO the contract counts as later than the seizure.
    const QList<Caso> casi {
        {"libero", {{"STATO", 0}}, false, "Alla data del sopralluogo l'immobile risulta libero"},
        {"senza titolo oscurato", {{"STATO", 1}, {"NOMEOCCUPANTE", "Mario Rossi"}, {"QUALITA", 7}}, true,
            "Alla data del sopralluogo l'immobile risulta occupato da DATI OSCURATI senza alcun titolo"},
        {"altro",
            {{"STATO", 2}, {"STATOALTRO", "in ristrutturazione"}, {"STAMPAALLEGATI", true}, {"CODICEALLEGATO", "A1"}},
            false, "Alla data del sopralluogo l'immobile risulta in ristrutturazione (allegato A1)"},
        {"qualità libera", {{"STATO", 1}, {"NOMEOCCUPANTE", "Anna"}, {"QUALITA", 8}, {"QUALITAALTRO", "custode"}},
            false, "Alla data del sopralluogo l'immobile risulta occupato da Anna in qualità di custode"},
        {"locazione non registrata",
            {{"STATO", 1}, {"NOMEOCCUPANTE", "Anna"}, {"QUALITA", 2}, {"TIPOCONTRATTOLOCAZIONE", "4+4"},
                {"DATASTIPULA", QDate(2020, 1, 10)}, {"INIZIOLOCAZIONE", QDate(2020, 2, 1)},
                {"FINELOCAZIONE", QDate(2028, 1, 31)}, {"ANTECEDENTEPIGNORAMENTO", true},
                {"IMPORTODICHIARATO", 6000.0}},
            false,
            "Alla data del sopralluogo l'immobile risulta occupato da Anna in qualità di conduttore con contratto di "
            "affitto tipo 4+4 stipulato il 10 gennaio 2020 con durata dal 1° febbraio 2020 al 31 gennaio 2028, il "
            "contratto è stato stipulato in data antecedente il pignoramento o la sentenza di fallimento, con "
            "l'importo dichiarato di € 6.000,00. Il contratto non risulta registrato."},
        {"occupante senza nome", {{"STATO", 1}, {"QUALITA", 0}}, false,
            "Alla data del sopralluogo l'immobile risulta occupato in qualità di proprietario"},
        {"occupante senza nome oscurato", {{"STATO", 1}, {"QUALITA", 0}}, true,
            "Alla data del sopralluogo l'immobile risulta occupato in qualità di proprietario"},
        {"locazione senza date",
            {{"STATO", 1}, {"NOMEOCCUPANTE", "Anna"}, {"QUALITA", 2}, {"IMPORTODICHIARATO", 6000.0}}, false,
            "Alla data del sopralluogo l'immobile risulta occupato da Anna in qualità di conduttore con contratto di "
            "affitto, il contratto è stato stipulato in data successiva al pignoramento o la sentenza di fallimento, "
            "con l'importo dichiarato di € 6.000,00. Il contratto non risulta registrato."},
        {"locazione con la sola scadenza",
            {{"STATO", 1}, {"NOMEOCCUPANTE", "Anna"}, {"QUALITA", 2}, {"TIPOCONTRATTOLOCAZIONE", "3+2"},
                {"FINELOCAZIONE", QDate(2027, 6, 30)}, {"IMPORTODICHIARATO", 4800.0}},
            false,
            "Alla data del sopralluogo l'immobile risulta occupato da Anna in qualità di conduttore con contratto di "
            "affitto tipo 3+2 con scadenza al 30 giugno 2027, il contratto è stato stipulato in data successiva al "
            "pignoramento o la sentenza di fallimento, con l'importo dichiarato di € 4.800,00. Il contratto non "
            "risulta registrato."},
        {"locazione con codice",
            {{"STATO", 1}, {"NOMEOCCUPANTE", "Anna"}, {"QUALITA", 2}, {"REGISTRATOPRESSO", "Roma"},
                {"REGISTRATODATA", QDate(2020, 1, 20)}, {"CODICEIDENTIFICATIVOCONTRATTO", "TX123"},
                {"REGISTRATOSERIE", "3"}, {"REGISTRATONUM", "99"}},
            false, nullptr},
        // The plain sentence gives a rich note's words.
        {"nota in RTF",
            {{"STATO", 0},
                {"NOTE", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Chiavi presso il \\b custode\\b0\\par}"}},
            false, "Alla data del sopralluogo l'immobile risulta libero\r\nChiavi presso il custode"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Declared inside the loop, so each case runs with its own masking switch.
        PrivacyStampaGuard privacy(caso.lPrivacy);
        Riga r(DocTable::STATOPOSSESSO, caso.valori);
        const QString testo = TestoStatoPossesso(r.ds, false);
        if (caso.atteso) {
            EXPECT_EQ(testo, QString::fromUtf8(caso.atteso));
        } else {
            // With a contract code the registration clause ends at the code: series 3 and number
            // 99 are filled in but must not be printed.
            EXPECT_TRUE(testo.endsWith(QStringLiteral(
                "registrato presso l'Agenzia delle Entrate di Roma in data 20 gennaio 2020 con codice identificativo "
                "TX123.")))
                << testo.toStdString();
            EXPECT_FALSE(testo.contains(QStringLiteral("serie")));
        }
    }
}

TEST(FrasiRighe, FormalitiesAndExpenses)
{
    ScopedFormatSettings formato {u',', u'.'};
    PrivacyStampaGuard privacy(false);
    {
        // The amounts and the duration are not given. The amounts are printed as € 0,00 all the
        // same, and the duration stays blank, which leaves two spaces before "anni".
        Riga ipoteca(DocTable::FORMALITA,
            {{"TIPO", 0}, {"TIPOIPOTECA", 0}, {"STATOIPOTECA", 0}, {"NOTAIONOME", "Bianchi"}, {"FORMALITAPRESSO", 1},
                {"NOTAIOCOMUNE", "Roma"}, {"NOTAIODATA", QDate(2010, 5, 3)}, {"NOTAIOREP", "100"}});
        EXPECT_EQ(TestoFormalita(ipoteca.ds, false),
            QStringLiteral("Iscrizione ipotecaria volontaria attiva, a rogito Notaio Bianchi di Roma in data 3 maggio "
                           "2010, repertorio 100.\r\nImporto ipoteca: € 0,00.\r\nImporto capitale: € 0,00.\r\nDurata "
                           "ipoteca:  anni."));
    }
    {
        // FORMALITAPRESSO 2 names the court of the place in NOTAIOCOMUNE, so no notary's name is
        // needed; in the case above, 1 names the notary. The two spaces after "Pignoramento"
        // belong to the expected text.
        Riga tribunale(DocTable::FORMALITA,
            {{"TIPO", 6}, {"FORMALITAPRESSO", 2}, {"NOTAIOCOMUNE", "Velletri"}, {"NOTAIODATA", QDate(2024, 1, 2)},
                {"NOTAIOREP", "7"}});
        EXPECT_EQ(TestoFormalita(tribunale.ds, false),
            QStringLiteral("Pignoramento  a firma di Tribunale di Velletri in data 2 gennaio 2024, repertorio 7."));
    }
    {
        // A notary's name with no office given names the notary.
        Riga notaio(DocTable::FORMALITA,
            {{"TIPO", 8}, {"TIPOALTRO", "Servitù coattiva"}, {"NOTAIONOME", "Verdi"}, {"FORMALITAPRESSO", 0},
                {"NOTAIOCOMUNE", "Rieti"}});
        // TIPO 8 takes its title from TIPOALTRO. Only the start and the notary's clause are
        // checked, which leaves the words between them open.
        const QString t = TestoFormalita(notaio.ds, false);
        EXPECT_TRUE(t.startsWith(QStringLiteral("Servitù coattiva "))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral(" a rogito Notaio Verdi di Rieti"))) << t.toStdString();
    }
    // Asked for on its own, an expense of zero is still printed; the lot's list further down drops
    // such a row. A row of TIPO 2 shows VALOREINFORMAZIONE after "Inf." in place of an amount.
    Riga spesa(DocTable::SPESE, {{"TIPO", 1}, {"DESCRIZIONE", "Condominio"}, {"SCADUTA", true}, {"IMPORTOSPESA", 0.0}});
    EXPECT_EQ(TestoSpesa(spesa.ds, false), QStringLiteral("Condominio (spesa scaduta):  € 0,00"));
    Riga info(DocTable::SPESE, {{"TIPO", 2}, {"DESCRIZIONE", "Millesimi"}, {"VALOREINFORMAZIONE", "120"}});
    EXPECT_EQ(TestoSpesa(info.ds, false), QStringLiteral("Inf. Millesimi: 120"));
}

TEST(ParagrafiScheda, DeedsParcelsAndInspections)
{
    ScopedFormatSettings formato {u',', u'.'};
    PrivacyStampaGuard privacy(false);
    TempFolder cartella;
    // Four deeds give three lines, as the fourth is not flagged for the sheet. The share 0/0 of
    // the first is left unsaid, while 1/2 is stated together with the right. The type loses its
    // capital inside the sentence. The third deed has nothing but NOTE2, which is printed without
    // the leading dash.
    scriviTabella(cartella.path(), DocTable::ATTI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STAMPASCHEDAIMMOBILE", true}, {"DIVENDO", 0}, {"DIVORE", 0},
             {"TIPOLOGIA", "Compravendita"}, {"NOTAIONOME", "Rossi"}, {"NOTAIOCOMUNE", "Roma"},
             {"NOTAIODATA", QDate(2001, 2, 3)}, {"NOTAIOREP", "5"}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"STAMPASCHEDAIMMOBILE", true}, {"DIVENDO", 1}, {"DIVORE", 2},
                {"DIRITTO", "piena proprietà"}, {"TIPOLOGIA", "Dichiarazione di successione"}, {"NOTE", "di Luigi"}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 3}, {"STAMPASCHEDAIMMOBILE", true}, {"NOTE2", "Solo nota"}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 4}, {"STAMPASCHEDAIMMOBILE", false}, {"TIPOLOGIA", "Donazione"}}});
    EXPECT_EQ(TestoSchedaAtti(cartella.path(), 1),
        QStringLiteral("- compravendita a rogito Notaio Rossi di Roma in data 3 febbraio 2001, repertorio 5\r\n"
                       "- per la quota pari a 1/2 piena proprietà, tramite dichiarazione di successione di Luigi\r\n"
                       "Solo nota"));
    // The same RENDITA field is worded by register: "rendita" for CF, the buildings, and "reddito
    // dominicale" for CT, the land. The area 12500 is printed as 12.500 without decimals, and a
    // RAL of zero leaves no trace.
    scriviTabella(cartella.path(), DocTable::DATICATASTALI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"CATASTO", "CF"}, {"FOGLIO", "5"}, {"MAPPALE", "10"}, {"SUB", "3"},
             {"CATEGORIA", "A/2"}, {"RENDITA", 1234.5}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"CATASTO", "CT"}, {"FOGLIO", "5"}, {"MAPPALE", "11"},
                {"UBICAZIONE", "Seminativo"}, {"SUPCAT", 12500.0}, {"RENDITA", 10.0}, {"RAL", 0.0}}});
    EXPECT_EQ(TestoSchedaDatiCatastali(cartella.path(), 1),
        QStringLiteral(
            "- Catasto Fabbricati, foglio 5, particella 10, sub. 3, cat. A/2, rendita € 1.234,50\r\n"
            "- Catasto Terreni, foglio 5, particella 11, Seminativo, m² 12.500, reddito dominicale € 10,00"));
    // The inspection has no date, so the dash and the full stop that would surround it remain,
    // followed by the note.
    scriviTabella(cartella.path(), DocTable::SOPRALLUOGHI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STAMPASCHEDAIMMOBILE", true}, {"NOTE", "accesso negato"}}});
    EXPECT_EQ(TestoSchedaSopralluoghi(cartella.path(), 1), QStringLiteral("- . accesso negato"));
    scriviTabella(cartella.path(), DocTable::SERVITU,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STAMPASCHEDAIMMOBILE", true}, {"TIPOLOGIA", "Altra"},
            {"DESCRIZIONE", "passo"}}});
    // This row gives no line, although it is flagged for the sheet and has a description.
    // QString() compares equal to any empty string, null or not.
    EXPECT_EQ(TestoSchedaServitu(cartella.path(), 1), QString());
}

// The lot texts over the composition fixture: lot 1 with the two flats of Via Appia, lot 2 with the land.
class TestiLottoTest : public ::testing::Test {
protected:
    PraticaComposizione pratica;
    // The folder scriviTabella() writes to; functions that are given pratica.tabelle then work on
    // those rows.
    QString cartella() const { return pratica.cartella.path(); }
};

TEST_F(TestiLottoTest, OneLotPropertyHasNoHeadingAndSeveralAreNumbered)
{
    const QString uno = TestoIdentificazioneBeniLotto(pratica.tabelle, 2, false);
    // Without a typology the only property's sentence starts with the word the heading would give.
    EXPECT_FALSE(uno.contains(QStringLiteral("Immobile 1")));
    EXPECT_TRUE(uno.startsWith(
        QStringLiteral("\r\nImmobile sito in Comune di Frascati (RM), frazione Vermicino, Via Tuscolana n. 3")))
        << uno.toStdString();
    // Under a heading the sentence begins with "sito", because "Immobile 1" above already supplies
    // the word; a lone property has to say it itself. The sheet number is given once for both
    // parcels, and the next heading follows after a blank line.
    const QString due = TestoIdentificazioneBeniLotto(pratica.tabelle, 1, false);
    EXPECT_TRUE(
        due.startsWith(QStringLiteral("\r\nImmobile 1\r\nsito in Comune di Roma (RM), Via Appia n. 12, piano 2, "
                                      "int. 5, censito al foglio 12, particella 345 sub. 6, particella 346 sub. 2, "
                                      "graffata alla particella 347.")))
        << due.toStdString();
    EXPECT_TRUE(due.contains(QStringLiteral("\r\n\r\nImmobile 2\r\n")));
    // A property without shares has no empty shares' line.
    for (const QString &testo : {uno, due})
        EXPECT_FALSE(testo.contains(QStringLiteral("Quote di proprietà: ."))) << testo.toStdString();
    // The share text, and the privacy switch.
    {
        // The block ends the masking together with this check, so the calls after it run with the
        // switch as it was before.
        PrivacyStampaGuard privacy(true);
        EXPECT_TRUE(TestoIdentificazioneBeniLotto(pratica.tabelle, 1, false)
                        .contains(QStringLiteral("Quote di proprietà: DATI OSCURATI.")));
    }
    // A lot no property carries.
    EXPECT_EQ(TestoIdentificazioneBeniLotto(pratica.tabelle, 9, false), QStringLiteral("\r\nNessuna"));
    // In the marked form the break before the word comes from AcapoTesto() instead of being
    // spelled out as \r\n; the word itself is the same.
    EXPECT_EQ(TestoIdentificazioneBeniLotto(pratica.tabelle, 9, true), AcapoTesto(true, 1) + QStringLiteral("Nessuna"));
}

TEST_F(TestiLottoTest, PossessionInspectionsAndSummary)
{
    // No possession rows: break 1 and "Nessuno".
    scriviTabella(cartella(), DocTable::STATOPOSSESSO, {});
    EXPECT_EQ(TestoStatoPossessoLotto(pratica.tabelle, 1, false), QStringLiteral("\r\nNessuno"));
    // RIFERITOA takes the place of "l'immobile" in the sentence, here written with a typographic
    // apostrophe that has to come out as the plain one.
    scriviTabella(cartella(), DocTable::STATOPOSSESSO,
        {{{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"STATO", 0}, {"RIFERITOA", "l’appartamento"}}});
    // The first property has nothing to say: only the second's number shows; the apostrophe is plain.
    EXPECT_EQ(TestoStatoPossessoLotto(pratica.tabelle, 1, false),
        QStringLiteral("\r\nImmobile 2\r\nAlla data del sopralluogo l'appartamento risulta libero"));

    // One inspection each: singular; two for the first property: plural with " e ".
    EXPECT_EQ(TestoSopralluoghiLotto(pratica.tabelle, 2, false),
        QStringLiteral("\r\nLo stato dell'immobile è stato rilevato durante un sopralluogo, con accesso allo stesso, "
                       "svolto in data 27 marzo 2025."));
    // Replaces the fixture's inspections, so the second property of the lot now has none. The
    // attachment belongs to the second visit and is expected right after that visit's date, not
    // after the first.
    scriviTabella(cartella(), DocTable::SOPRALLUOGHI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DATA", QDate(2025, 3, 20)}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DATA", QDate(2025, 3, 27)}, {"STAMPAALLEGATI", true},
                {"CODICEALLEGATO", "B"}}});
    const QString lotto1 = TestoSopralluoghiLotto(pratica.tabelle, 1, false);
    EXPECT_TRUE(
        lotto1.contains(QStringLiteral("durante i sopralluoghi, con accesso allo stesso, svolti in data 20 marzo "
                                       "2025 e 27 marzo 2025 (allegato B).")))
        << lotto1.toStdString();
    // Unlike the possession text, which passes over a property with nothing to say, this one lists
    // it under its number with a sentence of its own. When no property of the lot was inspected,
    // the sentence stands once and without numbers, as the next check shows.
    EXPECT_TRUE(lotto1.endsWith(QStringLiteral("\r\n\r\nImmobile 2\r\nSopralluoghi non effettuati.")));
    scriviTabella(cartella(), DocTable::SOPRALLUOGHI, {});
    EXPECT_EQ(
        TestoSopralluoghiLotto(pratica.tabelle, 1, false), QStringLiteral("\r\n\r\nSopralluoghi non effettuati."));

    // Surfaces at 100 % are main units, any other coefficient accessories; costs come off the value.
    scriviTabella(cartella(), DocTable::SUPERFICI,
        {{{"IDIMMOBILE", 3}, {"ORDINE", 1}, {"COEFFICIENTE", 100.0}, {"SUPCOMM", 80.0}},
            {{"IDIMMOBILE", 3}, {"ORDINE", 2}, {"COEFFICIENTE", 99.99}, {"SUPCOMM", 5.5}}});
    scriviTabella(cartella(), DocTable::ONERIREGOLARIZZAZIONE, {{{"IDIMMOBILE", 3}, {"ORDINE", 1}, {"COSTO", 500.5}}});
    // The comparison with 100 is exact: a coefficient of 99.99 is already an accessory, so the 5.5
    // m² are not added to the 80 of the main unit.
    EXPECT_EQ(TestoRiepilogoValutazioneLotto(pratica.tabelle, 2, false),
        QStringLiteral("\r\nConsistenza commerciale complessiva unità principali: 80,00 m²\r\nConsistenza commerciale "
                       "complessiva accessori: 5,50 m²\r\nValore di Mercato dell'immobile nello stato di fatto e di "
                       "diritto in cui si trova: € 49.500,00"));
}

TEST_F(TestiLottoTest, FormalitiesComeInTwoGroups)
{
    // ACARICOACQUIRENTE false puts the row in the second group. The first group is then empty and
    // says so in a sentence, and the headings keep their order whatever the groups hold.
    scriviTabella(cartella(), DocTable::FORMALITA,
        {{{"IDIMMOBILE", 3}, {"ORDINE", 1}, {"TIPO", 6}, {"ACARICOACQUIRENTE", false}, {"FORMALITAPRESSO", 2},
            {"NOTAIOCOMUNE", "Velletri"}}});
    const QString t = TestoFormalitaLotto(pratica.tabelle, 2, false);
    EXPECT_TRUE(
        t.startsWith(QStringLiteral("\r\nVINCOLI ED ONERI GIURIDICI CHE RESTERANNO A CARICO DELL'ACQUIRENTE\r\n\r\n"
                                    "Nessuna formalità, vincolo o onere.\r\n\r\nVINCOLI ED ONERI GIURIDICI CHE "
                                    "SARANNO CANCELLATI A CURA E SPESE DELLA PROCEDURA\r\n\r\nPignoramento")))
        << t.toStdString();
    // Lot 1 has none of the second group's rows: its heading and nothing under it.
    EXPECT_TRUE(TestoFormalitaLotto(pratica.tabelle, 1, false)
                    .endsWith(QStringLiteral("CANCELLATI A CURA E SPESE DELLA PROCEDURA")));
    // In RTF the headings are bold.
    EXPECT_TRUE(
        RTFDaTestoMarcato(TestoFormalitaLotto(pratica.tabelle, 2, true))
            .contains(QStringLiteral("\\b VINCOLI ED ONERI GIURIDICI CHE RESTERANNO A CARICO DELL'ACQUIRENTE \\b0")));
}

TEST_F(TestiLottoTest, ExpensesWithTheirNotes)
{
    // ORDINE alone does not settle the sequence: the information row has ORDINE 1 but follows the
    // costs, and it is printed here without "Inf.". The cost of zero is dropped. The note is not
    // attached to its row but comes after the list, under a heading of its own.
    scriviTabella(cartella(), DocTable::SPESE,
        {{{"IDIMMOBILE", 3}, {"TIPO", 2}, {"ORDINE", 1}, {"DESCRIZIONE", "Millesimi"}, {"VALOREINFORMAZIONE", "120"}},
            {{"IDIMMOBILE", 3}, {"TIPO", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Condominio"}, {"IMPORTOSPESA", 1500.0},
                {"NOTE", "da verificare"}},
            {{"IDIMMOBILE", 3}, {"TIPO", 1}, {"ORDINE", 3}, {"DESCRIZIONE", "Nulla"}, {"IMPORTOSPESA", 0.0}}});
    EXPECT_EQ(TestoSpeseLotto(pratica.tabelle, 2, false),
        QStringLiteral("\r\nCondominio:  € 1.500,00\r\nMillesimi: 120\r\nUlteriori annotazioni:\r\nda verificare"));
    // The rows above all belong to property 3, which is in lot 2, and the file was replaced as a
    // whole, so nothing is left for lot 1.
    EXPECT_EQ(TestoSpeseLotto(pratica.tabelle, 1, false), QStringLiteral("\r\nNessuna"));
}

// The valuation sheets of a lot that start on a new page have their index line on that page.
TEST_F(TestiLottoTest, TheSheetsIndexLineHasThePageTheSheetsStartOn)
{
    ClientDataSet coniugazioni;
    ApriConiugazioni(coniugazioni, CartellaSistema());
    const SostituzioneVariabili variabili(pratica.tabelle, coniugazioni, false);
    // Starts empty and is filled through the context while the chapter is printed. Like
    // coniugazioni and variabili, it is declared before the context that uses it and so outlives
    // it.
    std::vector<ItemIndice> indice;
    ContestoCapitoloLotti contesto {pratica.tabelle, variabili, QStringLiteral("Liberation Sans"), false, indice, {}};
    // The sheets' printer finds too few lines left, as at the foot of a page, and starts a new one.
    contesto.stampaSchedeLotto = [](Report &report, const QString &cTitolo, qint64) {
        // The page changes inside the callback, when the chapter has already handed over. A page
        // number noted before the call would be one too low, and that is the difference this test
        // detects.
        report.newPage();
        report.printTab(cTitolo);
        report.newLine();
    };
    const std::vector<ParagrafoLotto> paragrafi {
        {1, QStringLiteral("SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI"), QString(), true}};
    Report report;
    report.begin();
    report.addTab({report.marginLeft(), 180, TabJustify::Left, 0, NoBorder, 0});
    int nParagrafo = 0;
    StampaCapitoloLotti(report, nParagrafo, paragrafi, 3, contesto);
    report.end();
    // Counts the index lines that were compared. Without the final check on it, an index lacking
    // the line altogether would let the loop pass without testing anything.
    int nPagineSchede = 0;
    for (const ItemIndice &voce : indice) {
        if (!voce.Titolo.contains(QStringLiteral("SCHEDA DI VALUTAZIONE")))
            continue;
        ++nPagineSchede;
        // Zero stands for not found yet, so the first piece with this title decides and later ones
        // are ignored. Report pages count from 1, so a title that was never printed cannot match a
        // real page number.
        int nStampata = 0;
        for (const ReportItem &i : report.items())
            if (nStampata == 0 && i.kind == ReportItem::Text && i.text == voce.Titolo.trimmed())
                nStampata = i.page;
        EXPECT_EQ(voce.Pagina, nStampata) << voce.Titolo.toStdString();
    }
    EXPECT_GT(nPagineSchede, 0);
}

TEST_F(TestiLottoTest, TheDocumentsLotTextsFillTheLotPlaceholders)
{
    ClientDataSet coniugazioni;
    ApriConiugazioni(coniugazioni, CartellaSistema());
    // Supplies the lot texts to the substitution. It is handed over by address, so it is declared
    // first and has to live as long as variabili.
    const TestiLottoPratica testi(pratica.tabelle);
    const SostituzioneVariabili variabili(pratica.tabelle, coniugazioni, false, &testi);
    const QString t
        = variabili.SostituisciVariabiliLotto(2, QStringLiteral("Beni: ~$IDENTIFICAZIONE-BENI-LOTTO$"), false);
    // The tilde is part of the placeholder and goes with it. The lot text follows "Beni: "
    // directly and brings its own leading line break.
    EXPECT_TRUE(t.startsWith(QStringLiteral("Beni: \r\nImmobile sito in Comune di Frascati"))) << t.toStdString();
    scriviTabella(cartella(), DocTable::STATOPOSSESSO, {});
    EXPECT_TRUE(variabili.SostituisciVariabiliLotto(2, QStringLiteral("[~$VALUTAZIONE-LOTTO$]"), false)
                    .contains(QStringLiteral("VALORE DI VENDITA GIUDIZIARIA (FJV)")));
}

// Lot 1 of the fixture: properties of 123,000 (rounded) and 80,000, regularisation costs 1,750; the second
// property is let to a tenant.
class ValutazioneLottoTest : public TestiLottoTest {
protected:
    void SetUp() override
    {
        // STATO 1 makes both properties occupied, but the first by its owner (QUALITA 0) and the
        // second under a lease (QUALITA 2). That difference decides which of them enters the
        // occupancy reduction.
        scriviTabella(cartella(), DocTable::STATOPOSSESSO,
            {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STATO", 1}, {"QUALITA", 0}},
                {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"STATO", 1}, {"QUALITA", 2}}});
    }
    // The lot's figures as the lot page computes them, saved with the lot.
    void lotto(double nOccupazione, double nRiduzione, bool lOfferta)
    {
        // Works from the possession rows in the folder, so they must be written before lotto() is
        // called. With 10 % and the rows from SetUp() it comes to 8,000, a tenth of the let
        // property's 80,000.
        const double nRiduzioneOccupazione = RiduzioneOccupazioneLotto(cartella(), 1, nOccupazione);
        // 203,000 is 123,000 plus 80,000. With a reduction of 15 %: 203,000 - 1,750 - 8,000 =
        // 193,250; 15 % of that is 28,987.50; taking off this, 2,000 and 1,000 leaves 161,262.50.
        // The minimum offer is 75 % of the result, 120,946.875, printed as 120.946,88.
        const ValoriLotto v = CalcolaValoriLotto(203000, 1750, nRiduzioneOccupazione, nRiduzione, 2000, 1000, lOfferta);
        pratica.LOTTI.first();
        pratica.LOTTI.edit();
        for (const auto &[campo, valore] : Valori {{"PERCRIDUZIONEOCCUPAZIONE", nOccupazione},
                 {"PERCRIDUZIONEVALORE", nRiduzione}, {"RIDUZIONEVALORE", v.nRiduzione}, {"ONERINOTARILI", 2000.0},
                 {"CANCELLAZIONETRASCRIZIONI", 1000.0}, {"APPLICAOFFERTAMINIMA", lOfferta},
                 {"VALOREOFFERTAMINIMA", v.nOffertaMinima}, {"VALORESTIMATO", v.nValore}})
            pratica.LOTTI.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        pratica.LOTTI.post();
        // post() only completes the edit of the row; this call saves it, so the text is made from
        // the stored figures and not from the ones just computed here.
        pratica.SalvaFile();
    }
};

TEST_F(ValutazioneLottoTest, MarketAndJudicialSaleValues)
{
    // DATI is posted before lotto() because the SalvaFile() in there is the only save in this
    // test. The line break in the method has to come through unchanged, and DIVIETOTRATTAMENTODATI
    // brings the sentence that forbids publication.
    pratica.DATI.edit();
    pratica.DATI.fieldByName("METODOLOGIASTIMA").setAsString(QStringLiteral("Stima sintetica\r\ncomparativa"));
    pratica.DATI.fieldByName("DIVIETOTRATTAMENTODATI").setAsBoolean(true);
    pratica.DATI.post();
    lotto(10, 15, true);
    const QString t = TestoValutazioneLotto(pratica.tabelle, 1, false);
    // Only the tenant's property counts: 10 % of 80,000.
    EXPECT_EQ(t,
        QStringLiteral("\r\nStima sintetica\r\ncomparativa\r\n\r\nConforme alla norma UNI 11612.\r\n\r\nÈ vietata la "
                       "pubblicazione completa o parziale "
                       "nonchè l'utilizzazione del rapporto per finalità diverse da quelle per cui è stato redatto."
                       "\r\n\r\nVALORE DI MERCATO (OMV)\r\n\r\nGiudizio di divisibilità della quota: Non necessario"
                       "\r\nRiduzione del 10,00% per lo stato di occupazione: € 8.000,00"
                       "\r\nSpese di regolarizzazione delle difformità: € 1.750,00"
                       "\r\nValore di mercato degli immobili del lotto nello stato di fatto e di diritto in cui si "
                       "trovano: € 193.250,00\r\n\r\nVALORE DI VENDITA GIUDIZIARIA (FJV)\r\n\r\n"
                       "Riduzione del 15,00% del valore per immediatezza della vendita giudiziaria: € 28.987,50\r\n"
                       "Oneri notarili e provvigioni mediatori a carico dell'acquirente: € 2.000,00\r\n"
                       "Spese di cancellazione delle trascrizioni ed iscrizioni a carico dell'acquirente: € 1.000,00"
                       "\r\nValore di vendita giudiziaria del lotto al netto dello stato di fatto e di diritto in cui "
                       "si trovano: € 161.262,50\r\nValore dell'offerta minima (ai sensi dell'art 571 c.p.c.) "
                       "ottenuto mediante abbattimento del 25% del valore della vendita giudiziaria: € 120.946,88"));
    // The same heading in marked form has to arrive in the RTF as bold; the figures are not
    // compared a second time.
    EXPECT_TRUE(RTFDaTestoMarcato(TestoValutazioneLotto(pratica.tabelle, 1, true))
                    .contains(QStringLiteral("\\b VALORE DI MERCATO (OMV) \\b0")));
}

TEST_F(ValutazioneLottoTest, LinesLeftOutWithoutTheirFigures)
{
    // No reduction percentage, no occupied property, no minimum offer: those lines go; the reduction that is
    // stored still comes off the judicial value.
    scriviTabella(cartella(), DocTable::STATOPOSSESSO, {});
    lotto(10, 0, false);
    const QString t = TestoValutazioneLotto(pratica.tabelle, 2, false);
    // "stato di occupazione" and "immediatezza" are words of the two reduction lines in the full
    // text above, so their absence shows that the lines are gone and not merely printed with zero.
    EXPECT_FALSE(t.contains(QStringLiteral("stato di occupazione")));
    EXPECT_FALSE(t.contains(QStringLiteral("immediatezza")));
    EXPECT_TRUE(t.contains(QStringLiteral("Spese di regolarizzazione delle difformità: € 2.000,00")));
    // Checking the end of the text also proves that the minimum offer is left out: in the full
    // text its line comes after the judicial sale value.
    EXPECT_TRUE(t.endsWith(QStringLiteral("si trovano: € 48.000,50"))) << t.toStdString();
}

TEST_F(TestiLottoTest, ConformitySituationsAndJudgements)
{
    PrivacyStampaGuard privacy(false);
    // Only the first property gets a building permit. In the three parts on the situation the
    // other one is still listed, with "Nessun dato" under its number.
    scriviTabella(cartella(), DocTable::URBANISTICA,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STAMPASCHEDAIMMOBILE", true}, {"TIPOPRATICAEDILIZIA", "Licenza"},
            {"NUMERODOCAUTORIZZATIVO", "12"}, {"DATADOCAUTORIZZATIVO", QDate(1970, 5, 4)}}});
    // With this table empty both properties read "Nessun dato" in the cadastral situation, so the
    // fixture's own rows cannot get into the expected text.
    scriviTabella(cartella(), DocTable::IPOCATASTALE, {});
    pratica.IMMOBILI.first();
    pratica.IMMOBILI.edit();
    pratica.IMMOBILI.fieldByName("NORMEPRGPUC").setAsString(QStringLiteral("Zona B1"));
    // When set, this flag produces the sentence that the cadastral identification does not match
    // the one in the deed. The attestation filled in next does not appear in the expected text.
    pratica.IMMOBILI.fieldByName("IDENTIFICAZIONECATASTALE").setAsBoolean(true);
    pratica.IMMOBILI.fieldByName("ATTESTAZIONEURBANISTICA").setAsBoolean(true);
    pratica.IMMOBILI.fieldByName("ATTESTAZIONEURBANISTICATESTO").setAsString(QStringLiteral("Attesto"));
    pratica.IMMOBILI.post();
    pratica.SalvaFile();
    // Two building judgements of the first property (the first counts), one of the second with two costs.
    scriviTabella(cartella(), DocTable::GIUDIZICONFORMITA,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"TIPO", 0}, {"GIUDIZIO", 0}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"TIPO", 0}, {"GIUDIZIO", 2}},
            {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"TIPO", 0}, {"GIUDIZIO", 1}, {"TEMPIREGOLARIZZAZIONE", "90 giorni"},
                {"STATODIFATTO", "veranda"}, {"RIFERITOA", "balcone"}}});
    // The rows just written do not set IDUNICO, so the file is read back to learn the id. last()
    // lands on the third row, the second property's judgement, and the costs below refer to it
    // through IDGIUDIZIO; with another id they would not belong to that judgement.
    ClientDataSet giudizi;
    giudizi.loadFromFile(QDir(cartella()).filePath("GIUDIZICONFORMITA.XML"));
    giudizi.last();
    const qint64 nGiudizio = giudizi.fieldByName("IDUNICO").asLargeInt();
    scriviTabella(cartella(), DocTable::ONERIREGOLARIZZAZIONE,
        {{{"IDIMMOBILE", 2}, {"IDGIUDIZIO", nGiudizio}, {"ORDINE", 1}, {"DESCRIZIONE", "Sanatoria"}, {"COSTO", 1000.0}},
            {{"IDIMMOBILE", 2}, {"IDGIUDIZIO", nGiudizio}, {"ORDINE", 2}, {"DESCRIZIONE", "Oblazione"},
                {"COSTO", 516.0}}});

    const QString t = TestoConformitaLotto(pratica.tabelle, 1, false);
    // Emptiness shows in two ways: the parts on the situation list each property, while the
    // judgement parts list only those with something to say and print a single "Nessun dato",
    // without numbers, when there are none. GIUDIZIO 0 reads as conforming and 1 as not conforming
    // but fixable. The costs are listed one by one with no total.
    EXPECT_EQ(t,
        QStringLiteral("\r\nSITUAZIONE EDILIZIA\r\n\r\nImmobile 1\r\n- Licenza n. 12 del 4 maggio 1970\r\n\r\nImmobile "
                       "2\r\nNessun dato"
                       "\r\n\r\nSITUAZIONE URBANISTICA\r\n\r\nImmobile 1\r\nZona B1\r\n\r\nImmobile 2\r\nNessun dato"
                       "\r\n\r\nSITUAZIONE CATASTALE\r\n\r\nImmobile 1\r\nNessun dato\r\n\r\nImmobile 2\r\nNessun dato"
                       "\r\n\r\nGIUDIZI DI CONFORMITA\r\n\r\nImmobile 1\r\nL'dentificazione catastale non è "
                       "corrispondente a quella indicata nell'atto di pignoramento o alla sentenza di fallimento"
                       "\r\n\r\nCONFORMITA' EDILIZIA\r\n\r\nImmobile 1\r\nL'immobile risulta conforme.\r\n\r\n"
                       "Immobile 2\r\nL'immobile risulta non conforme ma regolarizzabile.\r\nCosti di "
                       "regolarizzazione:\r\n\t -Sanatoria: € 1.000,00\r\n\t -Oblazione: € 516,00\r\n\r\n"
                       "Tempi necessari per la regolarizzazione: 90 giorni\r\nStato di fatto: veranda\r\nRiferito a "
                       "balcone.\r\n\r\nCONFORMITA' CATASTALE\r\n\r\nNessun dato\r\n\r\nCONFORMITA' URBANISTICA\r\n\r\n"
                       "Nessun dato\r\n\r\nCONFORMITA' TECNICO/IMPIANTISTICA\r\n\r\nNessun dato"));
    // The marked form goes through the converter, where the tab before a cost has to become \tab.
    // Two spaces follow it in the RTF: the first ends the control word and the second is the
    // text's own space before the dash.
    const QString rtf = RTFDaTestoMarcato(TestoConformitaLotto(pratica.tabelle, 1, true));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b SITUAZIONE EDILIZIA \\b0"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\tab  -Sanatoria"))) << rtf.toStdString();
}

} // namespace
