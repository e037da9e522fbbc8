#include "common/testirtf.h"
#include "composition/frasi.h"
#include "composition/oscuradati.h"
#include "composition/paragrafischeda.h"
#include "composition/testilotto.h"
#include "praticacomposizione.h"
#include "store/tablelayout.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace provacomposizione;

namespace {

using Valori = QList<std::pair<const char *, QVariant>>;

// A dataset of the table's fields on one row.
class Riga {
public:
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
    ScopedFormatSettings formato {u',', u'.'};
    struct Caso {
        const char *nome;
        Valori valori;
        bool lPrivacy;
        const char *atteso;
    };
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
        {"locazione con codice",
            {{"STATO", 1}, {"NOMEOCCUPANTE", "Anna"}, {"QUALITA", 2}, {"REGISTRATOPRESSO", "Roma"},
                {"REGISTRATODATA", QDate(2020, 1, 20)}, {"CODICEIDENTIFICATIVOCONTRATTO", "TX123"},
                {"REGISTRATOSERIE", "3"}, {"REGISTRATONUM", "99"}},
            false, nullptr},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        PrivacyStampaGuard privacy(caso.lPrivacy);
        Riga r(DocTable::STATOPOSSESSO, caso.valori);
        const QString testo = TestoStatoPossesso(r.ds, false);
        if (caso.atteso) {
            EXPECT_EQ(testo, QString::fromUtf8(caso.atteso));
        } else {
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
        Riga ipoteca(DocTable::FORMALITA,
            {{"TIPO", 0}, {"TIPOIPOTECA", 0}, {"STATOIPOTECA", 0}, {"NOTAIONOME", "Bianchi"}, {"FORMALITAPRESSO", 1},
                {"NOTAIOCOMUNE", "Roma"}, {"NOTAIODATA", QDate(2010, 5, 3)}, {"NOTAIOREP", "100"}});
        EXPECT_EQ(TestoFormalita(ipoteca.ds, false),
            QStringLiteral("Iscrizione ipotecaria volontaria attiva, a rogito Notaio Bianchi di Roma in data 3 maggio "
                           "2010, repertorio 100.\r\nImporto ipoteca: € 0,00.\r\nImporto capitale: € 0,00.\r\nDurata "
                           "ipoteca:  anni."));
    }
    {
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
        const QString t = TestoFormalita(notaio.ds, false);
        EXPECT_TRUE(t.startsWith(QStringLiteral("Servitù coattiva "))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral(" a rogito Notaio Verdi di Rieti"))) << t.toStdString();
    }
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
    scriviTabella(cartella.path(), DocTable::DATICATASTALI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"CATASTO", "CF"}, {"FOGLIO", "5"}, {"MAPPALE", "10"}, {"SUB", "3"},
             {"CATEGORIA", "A/2"}, {"RENDITA", 1234.5}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"CATASTO", "CT"}, {"FOGLIO", "5"}, {"MAPPALE", "11"},
                {"UBICAZIONE", "Seminativo"}, {"SUPCAT", 12500.0}, {"RENDITA", 10.0}, {"RAL", 0.0}}});
    EXPECT_EQ(TestoSchedaDatiCatastali(cartella.path(), 1),
        QStringLiteral(
            "- Catasto Fabbricati, foglio 5, particella 10, sub. 3, cat. A/2, rendita € 1.234,50\r\n"
            "- Catasto Terreni, foglio 5, particella 11, Seminativo, m² 12.500, reddito dominicale € 10,00"));
    scriviTabella(cartella.path(), DocTable::SOPRALLUOGHI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STAMPASCHEDAIMMOBILE", true}, {"NOTE", "accesso negato"}}});
    EXPECT_EQ(TestoSchedaSopralluoghi(cartella.path(), 1), QStringLiteral("- . accesso negato"));
    scriviTabella(cartella.path(), DocTable::SERVITU,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"STAMPASCHEDAIMMOBILE", true}, {"TIPOLOGIA", "Altra"},
            {"DESCRIZIONE", "passo"}}});
    EXPECT_EQ(TestoSchedaServitu(cartella.path(), 1), QString());
}

// The lot texts over the composition fixture: lot 1 with the two flats of Via Appia, lot 2 with the land.
class TestiLottoTest : public ::testing::Test {
protected:
    PraticaComposizione pratica;
    QString cartella() const { return pratica.cartella.path(); }
};

TEST_F(TestiLottoTest, OneLotPropertyHasNoHeadingAndSeveralAreNumbered)
{
    const QString uno = TestoIdentificazioneBeniLotto(pratica.tabelle, 2, false);
    EXPECT_FALSE(uno.contains(QStringLiteral("Immobile ")));
    EXPECT_TRUE(
        uno.startsWith(QStringLiteral("\r\nsito in Comune di Frascati (RM), frazione Vermicino, Via Tuscolana n. 3")))
        << uno.toStdString();
    const QString due = TestoIdentificazioneBeniLotto(pratica.tabelle, 1, false);
    EXPECT_TRUE(
        due.startsWith(QStringLiteral("\r\nImmobile 1\r\nsito in Comune di Roma (RM), Via Appia n. 12, piano 2, "
                                      "int. 5, censito al foglio 12, particella 345 sub. 6, particella 346 sub. 2, "
                                      "graffata alla particella 347.")))
        << due.toStdString();
    EXPECT_TRUE(due.contains(QStringLiteral("\r\n\r\nImmobile 2\r\n")));
    // The share text, and the privacy switch.
    {
        PrivacyStampaGuard privacy(true);
        EXPECT_TRUE(TestoIdentificazioneBeniLotto(pratica.tabelle, 1, false)
                        .contains(QStringLiteral("Quote di proprietà: DATI OSCURATI.")));
    }
    // A lot no property carries.
    EXPECT_EQ(TestoIdentificazioneBeniLotto(pratica.tabelle, 9, false), QStringLiteral("\r\nNessuna"));
    EXPECT_EQ(TestoIdentificazioneBeniLotto(pratica.tabelle, 9, true), AcapoTesto(true, 1) + QStringLiteral("Nessuna"));
}

TEST_F(TestiLottoTest, PossessionInspectionsAndSummary)
{
    // No possession rows: break 1 and "Nessuno".
    scriviTabella(cartella(), DocTable::STATOPOSSESSO, {});
    EXPECT_EQ(TestoStatoPossessoLotto(pratica.tabelle, 1, false), QStringLiteral("\r\nNessuno"));
    scriviTabella(cartella(), DocTable::STATOPOSSESSO,
        {{{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"STATO", 0}, {"RIFERITOA", "l’appartamento"}}});
    // The first property has nothing to say: only the second's number shows; the apostrophe is plain.
    EXPECT_EQ(TestoStatoPossessoLotto(pratica.tabelle, 1, false),
        QStringLiteral("\r\nImmobile 2\r\nAlla data del sopralluogo l'appartamento risulta libero"));

    // One inspection each: singular; two for the first property: plural with " e ".
    EXPECT_EQ(TestoSopralluoghiLotto(pratica.tabelle, 2, false),
        QStringLiteral("\r\nLo stato dell'immobile è stato rilevato durante un sopralluogo, con accesso allo stesso, "
                       "svolto in data 27 marzo 2025."));
    scriviTabella(cartella(), DocTable::SOPRALLUOGHI,
        {{{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DATA", QDate(2025, 3, 20)}},
            {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DATA", QDate(2025, 3, 27)}, {"STAMPAALLEGATI", true},
                {"CODICEALLEGATO", "B"}}});
    const QString lotto1 = TestoSopralluoghiLotto(pratica.tabelle, 1, false);
    EXPECT_TRUE(
        lotto1.contains(QStringLiteral("durante i sopralluoghi, con accesso allo stesso, svolti in data 20 marzo "
                                       "2025 e 27 marzo 2025 (allegato B).")))
        << lotto1.toStdString();
    EXPECT_TRUE(lotto1.endsWith(QStringLiteral("\r\n\r\nImmobile 2\r\nSopralluoghi non effettuati.")));
    scriviTabella(cartella(), DocTable::SOPRALLUOGHI, {});
    EXPECT_EQ(
        TestoSopralluoghiLotto(pratica.tabelle, 1, false), QStringLiteral("\r\n\r\nSopralluoghi non effettuati."));

    // Surfaces at 100 % are main units, any other coefficient accessories; costs come off the value.
    scriviTabella(cartella(), DocTable::SUPERFICI,
        {{{"IDIMMOBILE", 3}, {"ORDINE", 1}, {"COEFFICIENTE", 100.0}, {"SUPCOMM", 80.0}},
            {{"IDIMMOBILE", 3}, {"ORDINE", 2}, {"COEFFICIENTE", 99.99}, {"SUPCOMM", 5.5}}});
    scriviTabella(cartella(), DocTable::ONERIREGOLARIZZAZIONE, {{{"IDIMMOBILE", 3}, {"ORDINE", 1}, {"COSTO", 500.5}}});
    EXPECT_EQ(TestoRiepilogoValutazioneLotto(pratica.tabelle, 2, false),
        QStringLiteral("\r\nConsistenza commerciale complessiva unità principali: 80,00 m²\r\nConsistenza commerciale "
                       "complessiva accessori: 5,50 m²\r\nValore di Mercato dell'immobile nello stato di fatto e di "
                       "diritto in cui si trova: € 49.500,00"));
}

TEST_F(TestiLottoTest, FormalitiesComeInTwoGroups)
{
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
    scriviTabella(cartella(), DocTable::SPESE,
        {{{"IDIMMOBILE", 3}, {"TIPO", 2}, {"ORDINE", 1}, {"DESCRIZIONE", "Millesimi"}, {"VALOREINFORMAZIONE", "120"}},
            {{"IDIMMOBILE", 3}, {"TIPO", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Condominio"}, {"IMPORTOSPESA", 1500.0},
                {"NOTE", "da verificare"}},
            {{"IDIMMOBILE", 3}, {"TIPO", 1}, {"ORDINE", 3}, {"DESCRIZIONE", "Nulla"}, {"IMPORTOSPESA", 0.0}}});
    EXPECT_EQ(TestoSpeseLotto(pratica.tabelle, 2, false),
        QStringLiteral("\r\nCondominio:  € 1.500,00\r\nMillesimi: 120\r\nUlteriori annotazioni:\r\nda verificare"));
    EXPECT_EQ(TestoSpeseLotto(pratica.tabelle, 1, false), QStringLiteral("\r\nNessuna"));
}

TEST_F(TestiLottoTest, TheDocumentsLotTextsFillTheLotPlaceholders)
{
    ClientDataSet coniugazioni;
    ApriConiugazioni(coniugazioni, CartellaSistema());
    const TestiLottoPratica testi(pratica.tabelle);
    const SostituzioneVariabili variabili(pratica.tabelle, coniugazioni, false, &testi);
    const QString t
        = variabili.SostituisciVariabiliLotto(2, QStringLiteral("Beni: ~$IDENTIFICAZIONE-BENI-LOTTO$"), false);
    EXPECT_TRUE(t.startsWith(QStringLiteral("Beni: \r\nsito in Comune di Frascati"))) << t.toStdString();
    // Those without a text yet leave nothing.
    EXPECT_EQ(
        variabili.SostituisciVariabiliLotto(2, QStringLiteral("[~$VALUTAZIONE-LOTTO$]"), false), QStringLiteral("[]"));
}

} // namespace
