/*
 * Checks the Italian wording that the composition functions build from the tables of a case:
 * people, the professional, properties, enclosures, dates, amounts and the parties of an
 * execution. A test starts from sample tables, posts the few changes it needs, calls a function on
 * p.tabelle and compares the text. Because p.tabelle reads the live tables, a posted change shows
 * in the next call. Many functions return marked text, which RTFDaTestoMarcato turns into the
 * final form; others return a plain string. Masking of personal data is on while a guard set to
 * true is alive.
 */
#include "common/configurazione.h"
#include "common/numeri_date.h"
#include "common/testirtf.h"
#include "composition/frasi.h"
#include "composition/oscuradati.h"
#include "platform/core/clock.h"
#include "praticacomposizione.h"
#include "store/documentopratica.h"

#include <gtest/gtest.h>

using provacomposizione::PraticaComposizione;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The flags follow the parameter order of TestoSoggetto, except lPrivacy, which goes to the guard.
// name becomes the suffix of the test's name, so it must be unique and hold just letters, digits
// and underscores.
struct SoggettoCase {
    const char *name;
    const char *cognome;
    bool lRTF, lStatoCivile, lFotocopia, lDocumento, lPrivacy;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(SoggettoCase)

class TestoSoggettoTest : public ::testing::TestWithParam<SoggettoCase> { };

TEST_P(TestoSoggettoTest, DescribesTheCurrentSubject)
{
    const SoggettoCase &c = GetParam();
    PraticaComposizione p;
    // TestoSoggetto is not told whom to describe: it takes the row on which the table stands, so
    // this move must come before the call.
    p.VaiASoggetto(QString::fromUtf8(c.cognome));
    PrivacyStampaGuard privacy(c.lPrivacy);
    EXPECT_EQ(RTFDaTestoMarcato(TestoSoggetto(p.tabelle, c.lRTF, c.lStatoCivile, c.lFotocopia, c.lDocumento)),
        QString::fromUtf8(c.atteso));
}

// A photocopy wins over the document when both flags are set. Missing data add nothing, so NERI
// gives the bare name with no comma though two flags are on. A company ignores the marital status,
// and the photocopy is that of its representative. The participle follows the document: carta
// rilasciata, passaporto rilasciato. Masking replaces names, tax codes, the VAT number and the
// document number, and leaves birth, address, issuer and register numbers. In RTF the name alone
// is bold.
INSTANTIATE_TEST_SUITE_P(Soggetti, TestoSoggettoTest,
    ::testing::Values(
        SoggettoCase {"personaFisicaCompleta", "ROSSI", false, true, false, true, false,
            "ROSSI MARIO, nato a Roma (RM) il giorno 1° maggio 1960, residente in Roma (RM), Via Roma n. 1, codice "
            "fiscale RSS MRA 60E01 H501W, coniugato in regime di separazione dei beni, carta d'identità n. "
            "CA12345AB rilasciata da Comune di Roma in data 10/01/2020"},
        SoggettoCase {"personaFisicaRtfSenzaStatoNeDocumento", "ROSSI", true, false, false, false, false,
            "\\b ROSSI MARIO\\b0, nato a Roma (RM) il giorno 1° maggio 1960, residente in Roma (RM), Via Roma n. 1, "
            "codice fiscale RSS MRA 60E01 H501W"},
        SoggettoCase {"donnaNataAllEsteroConPassaporto", "BIANCHI", false, true, false, true, false,
            "BIANCHI ANNA, nata in Bucarest (EE) il giorno 23 novembre 1975, residente in Frascati (RM), codice "
            "fiscale BNC NNA 75S63 Z129K, vedova, passaporto n. YA1234567 rilasciato da Questura di Roma in data "
            "03/06/2019"},
        SoggettoCase {"fotocopiaInveceDelDocumento", "BIANCHI", false, false, true, true, false,
            "BIANCHI ANNA, nata in Bucarest (EE) il giorno 23 novembre 1975, residente in Frascati (RM), codice "
            "fiscale BNC NNA 75S63 Z129K, della quale si allega fotocopia semplice di un documento identificativo in "
            "corso di validità"},
        SoggettoCase {"personaGiuridica", "IMMOBILIARE ALFA S.R.L.", true, true, true, true, false,
            "\\b IMMOBILIARE ALFA S.R.L.\\b0, con sede legale in Milano (MI), Via Dante n. 5, iscritta presso il "
            "Tribunale di Milano, Reg. Imp. MI-123456, R.E.A. n. 1234567, codice fiscale 01234567890, partita IVA "
            "01234567890, rappresentata da Luca Verdi, del quale si allega fotocopia semplice di un documento "
            "identificativo in corso di validità"},
        SoggettoCase {"personaFisicaOscurata", "ROSSI", false, false, false, true, true,
            "DATI OSCURATI, nato a Roma (RM) il giorno 1° maggio 1960, residente in Roma (RM), Via Roma n. 1, codice "
            "fiscale DATI OSCURATI, carta d'identità n. DATI OSCURATI rilasciata da Comune di Roma in data "
            "10/01/2020"},
        SoggettoCase {"personaGiuridicaOscurata", "IMMOBILIARE ALFA S.R.L.", false, false, false, false, true,
            "DATI OSCURATI, con sede legale in Milano (MI), Via Dante n. 5, iscritta presso il Tribunale di Milano, "
            "Reg. Imp. MI-123456, R.E.A. n. 1234567, codice fiscale DATI OSCURATI, partita IVA DATI OSCURATI, "
            "rappresentata da DATI OSCURATI"},
        SoggettoCase {"senzaNomeNeDati", "NERI", false, true, false, true, false, "NERI PAOLO"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestoSoggetto, EmptyFirstNameGivesTheSurnameAloneAndVedovaWithoutSex)
{
    PraticaComposizione p;
    p.VaiASoggetto(QStringLiteral("NERI"));
    p.SOGGETTI.edit();
    p.SOGGETTI.fieldByName(QStringLiteral("NOME")).clear();
    // With SESSO empty the feminine is chosen, so VEDOVO/A becomes vedova. The empty NOME leaves
    // no space before the comma.
    p.SOGGETTI.fieldByName(QStringLiteral("SESSO")).clear();
    p.SOGGETTI.fieldByName(QStringLiteral("SCIVILE")).setAsString(QStringLiteral("VEDOVO/A"));
    p.SOGGETTI.post();
    EXPECT_EQ(RTFDaTestoMarcato(TestoSoggetto(p.tabelle, false, true, false, false)), QStringLiteral("NERI, vedova"));
}

struct ProfessionistaCase {
    const char *name;
    bool lRTF, lBreve, lSoloNome;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(ProfessionistaCase)

class TestoProfessionistaTest : public ::testing::TestWithParam<ProfessionistaCase> { };

TEST_P(TestoProfessionistaTest, DescribesTheProfessionalNeverMasked)
{
    const ProfessionistaCase &c = GetParam();
    PraticaComposizione p;
    // On in every case, yet the expected texts show the name and the tax code in full: the mask
    // does not touch the professional.
    PrivacyStampaGuard privacy(true);
    EXPECT_EQ(
        RTFDaTestoMarcato(TestoProfessionista(p.tabelle, c.lRTF, c.lBreve, c.lSoloNome)), QString::fromUtf8(c.atteso));
}

// lSoloNome wins over lBreve: the second case sets both and gives the name alone. The short form
// drops birth, residence, tax code and VAT number and keeps the studio, the register and the
// insurance.
INSTANTIATE_TEST_SUITE_P(Modi, TestoProfessionistaTest,
    ::testing::Values(ProfessionistaCase {"soloNome", false, false, true, "Geom. Luigi Verdi"},
        ProfessionistaCase {"soloNomeRtf", true, true, true, "\\b Geom. Luigi Verdi\\b0"},
        ProfessionistaCase {"breve", false, true, false,
            "Geom. Luigi Verdi, con studio in Roma (RM), Via Nazionale n. 10, iscritto all'Albo dei Geometri di Roma "
            "al n. 1234, assicurato con la compagnia Assicurazioni Beta, polizza n. P-998, con scadenza in data "
            "31/12/2026"},
        ProfessionistaCase {"completo", false, false, false,
            "Geom. Luigi Verdi, nato a Tivoli (RM) il giorno 14 febbraio 1970, residente in Roma (RM), Via Flaminia "
            "n. 20, codice fiscale VRD LGU 70B14 L182X, partita IVA 09876543210, con studio in Roma (RM), Via "
            "Nazionale n. 10, iscritto all'Albo dei Geometri di Roma al n. 1234, assicurato con la compagnia "
            "Assicurazioni Beta, polizza n. P-998, con scadenza in data 31/12/2026"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestoProfessionista, AnEstateAgentIsEnrolledInItsRegisterAndAWomanIsIscritta)
{
    PraticaComposizione p;
    p.PROFESSIONISTA.edit();
    p.PROFESSIONISTA.fieldByName(QStringLiteral("TITOLOPROFESSIONALE"))
        .setAsString(QStringLiteral("Agente Immobiliare"));
    p.PROFESSIONISTA.fieldByName(QStringLiteral("SESSO")).setAsString(QStringLiteral("FEMMINILE"));
    // EE as the birth province turns nata a into nata in and leaves out the brackets after the
    // town: nata in Tivoli, with neither (RM) nor (EE).
    p.PROFESSIONISTA.fieldByName(QStringLiteral("PDINAS")).setAsString(QStringLiteral("EE"));
    p.PROFESSIONISTA.fieldByName(QStringLiteral("ASSICURAZIONEPRESSO")).clear();
    p.PROFESSIONISTA.post();
    const QString testo = RTFDaTestoMarcato(TestoProfessionista(p.tabelle, false, false, false));
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Agente Immobiliare Luigi Verdi, nata in Tivoli il giorno")))
        << testo.toStdString();
    // The enrolment reads nella in place of all', while the name of the register still comes
    // unchanged from the row. The text stops here because clearing the insurer removes the whole
    // insurance clause, policy number and expiry included.
    EXPECT_TRUE(testo.endsWith(QStringLiteral(", iscritta nella Albo dei Geometri di Roma al n. 1234")))
        << testo.toStdString();
}

TEST(ElencoSoggetti, ClientsEndWithSemicolonAndAndFullStop)
{
    PraticaComposizione p;
    // Placed on GIALLI, who is not among the clients, so that the check after the list can tell
    // that the function puts the cursor back after walking the table.
    p.VaiASoggetto(QStringLiteral("GIALLI"));
    const QString testo = RTFDaTestoMarcato(ElencoSoggetti(p.tabelle, false, false, true));
    const QStringList righe = testo.split(CrLf);
    // Three clients make four pieces, because each line ends with a line break and the split
    // leaves an empty piece after the last. The lines end with a semicolon, then with e, then with
    // a full stop.
    ASSERT_EQ(righe.size(), 4) << testo.toStdString();
    EXPECT_TRUE(righe.at(0).startsWith(QStringLiteral("- ROSSI MARIO, nato a Roma")));
    EXPECT_TRUE(righe.at(0).endsWith(QStringLiteral("separazione dei beni;")));
    EXPECT_TRUE(righe.at(1).startsWith(QStringLiteral("- BIANCHI ANNA, nata in Bucarest (EE)")));
    EXPECT_TRUE(righe.at(1).endsWith(QStringLiteral(", vedova e")));
    EXPECT_TRUE(righe.at(2).startsWith(QStringLiteral("- IMMOBILIARE ALFA S.R.L., con sede legale")));
    EXPECT_TRUE(righe.at(2).endsWith(QStringLiteral("rappresentata da Luca Verdi.")));
    EXPECT_EQ(righe.at(3), QString());
    EXPECT_EQ(p.SOGGETTI.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), QStringLiteral("GIALLI"));

    const QString rtf = RTFDaTestoMarcato(ElencoSoggetti(p.tabelle, true, false, false));
    EXPECT_EQ(rtf.count(QStringLiteral("\\pard - ")), 5);
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("\\pard - \\b ROSSI MARIO\\b0, nato a Roma")));
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("\\pard - \\b GIALLI FRANCA\\b0.\\par")));
}

TEST(NomiSoggetti, TitlesCapitalsAndMasking)
{
    PraticaComposizione p;
    // The first and last flags change together here: on, people get a title and capitalised names;
    // off, neither. The company has no title and keeps its capitals both ways.
    EXPECT_EQ(NomiSoggetti(p.tabelle, true, true, true),
        QStringLiteral("Sig. Rossi Mario, Sig.ra Bianchi Anna e IMMOBILIARE ALFA S.R.L."));
    EXPECT_EQ(NomiSoggetti(p.tabelle, false, true, false),
        QStringLiteral("ROSSI MARIO, BIANCHI ANNA e IMMOBILIARE ALFA S.R.L."));
    EXPECT_EQ(ContaSoggetti(p.tabelle, true), 3);
    EXPECT_EQ(ContaSoggetti(p.tabelle, false), 5);
    // Declared after the other checks, so just the last call is masked. The mask takes the
    // capitals of what it covers, Dati Oscurati for a person and DATI OSCURATI for the company,
    // and the titles stay.
    PrivacyStampaGuard privacy(true);
    EXPECT_EQ(NomiSoggetti(p.tabelle, true, true, true),
        QStringLiteral("Sig. Dati Oscurati, Sig.ra Dati Oscurati e DATI OSCURATI"));
}

TEST(ElencoUbicazioniImmobili, TownsAndAddressesOnceEach)
{
    PraticaComposizione p;
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, false, 0, false, false),
        QStringLiteral("Comune di Roma (RM) e Comune di Frascati (RM)"));
    // The fourth argument adds the preposition and gathers two towns under one nei Comuni di; with
    // one town left, further down, it gives in Comune di.
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, false, 0, true, false),
        QStringLiteral("nei Comuni di Roma (RM) e Frascati (RM)"));
    // The last argument adds floor, unit and staircase; street number and frazione appear without
    // it too. The two addresses in Via Appia differ, so both are listed, and each repeats its
    // town.
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, true, 0, false, true),
        QStringLiteral("Roma (RM), Via Appia n. 12, piano 2, int. 5, Roma (RM), Via Appia n. 14, scala B e Frascati "
                       "(RM), frazione VERMICINO, Via Tuscolana n. 3"));
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, true, 0, false, false),
        QStringLiteral("Roma (RM), Via Appia n. 12, Roma (RM), Via Appia n. 14 e Frascati (RM), frazione VERMICINO, "
                       "Via Tuscolana n. 3"));
    p.IMMOBILI.first();
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, false, 1, true, false), QStringLiteral("Comune di Roma (RM)"));

    // A property without its town leaves nothing hanging.
    p.IMMOBILI.last();
    p.IMMOBILI.edit();
    p.IMMOBILI.fieldByName("COMUNE").clear();
    p.IMMOBILI.fieldByName("PROVINCIA").clear();
    p.IMMOBILI.post();
    // The row is still there but adds neither a name nor an e, and the plural gives way to the
    // singular; removing the row below yields the same text.
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, false, 0, true, false), QStringLiteral("in Comune di Roma (RM)"));
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, false, 0, false, false), QStringLiteral("Comune di Roma (RM)"));

    p.IMMOBILI.last();
    p.IMMOBILI.remove();
    EXPECT_EQ(ElencoUbicazioniImmobili(p.tabelle, false, 0, true, false), QStringLiteral("in Comune di Roma (RM)"));
}

TEST(ElencoImmobili, NumberedByLotWithCadastralRows)
{
    PraticaComposizione p;
    // Numbering restarts in each lot and the card numbers follow it, so the Frascati property is 1
    // under Lotto 2. A sheet shared by several parcels is stated once, as for 345 and 346 on sheet
    // 12, and a property with no cadastral data loses the censito clause. Items close with a
    // semicolon, even across lots, and the last with a full stop.
    EXPECT_EQ(RTFDaTestoMarcato(ElencoImmobili(p.tabelle, false)),
        QStringLiteral(" Lotto 1\r\n\r\n1) Immobile sito in Comune di Roma (RM), Via Appia n. 12, piano 2, int. 5, "
                       "censito al foglio 12, particella 345 sub. 6, particella 346 sub. 2, graffata alla particella "
                       "347 (vedasi Scheda immobile n. 1 e Scheda di valutazione n. 1);\r\n\r\n2) Immobile sito in "
                       "Comune di Roma (RM), Via Appia n. 14, scala B, censito al foglio 13, particella 100 (vedasi "
                       "Scheda immobile n. 2 e Scheda di valutazione n. 2);\r\n\r\n Lotto 2\r\n\r\n1) Immobile sito "
                       "in Comune di Frascati (RM), frazione Vermicino, Via Tuscolana n. 3 (vedasi Scheda "
                       "immobile n. 1 e Scheda di valutazione n. 1)."));
    const QString rtf = RTFDaTestoMarcato(ElencoImmobili(p.tabelle, true));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral(" \\ul Lotto 1 \\ul0\\par \\par 1) Immobile sito")));
    EXPECT_TRUE(rtf.contains(QStringLiteral(
        "(vedasi \\i Scheda immobile n. 2 e Scheda di valutazione n. 2\\i0);\\par \\par  \\ul Lotto 2")));
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("n. 1\\i0).")));

    // With one lot the headings disappear and the numbers run over the whole list: the Frascati
    // property goes from 1 to 3.
    p.UnSoloLotto();
    const QString unLotto = RTFDaTestoMarcato(ElencoImmobili(p.tabelle, false));
    EXPECT_TRUE(unLotto.startsWith(QStringLiteral("1) Immobile sito in Comune di Roma")));
    EXPECT_TRUE(unLotto.contains(QStringLiteral("\r\n\r\n3) Immobile sito in Comune di Frascati")));
    EXPECT_FALSE(unLotto.contains(QStringLiteral("Lotto")));
}

TEST(ElencoAllegati, PhotographsGroupedOrListed)
{
    PraticaComposizione p;
    // Grouping merges 9.2 and 9.3 into one line numbered just 9., without renumbering what
    // follows: the deed stays 9.4, as in the full list.
    EXPECT_EQ(RTFDaTestoMarcato(ElencoAllegati(p.tabelle, false, true)),
        QStringLiteral("9.1 - Estratto di mappa\r\n9. - Documentazione fotografica\r\n9.4 - Atto di provenienza"));
    EXPECT_EQ(RTFDaTestoMarcato(ElencoAllegati(p.tabelle, false, false)),
        QStringLiteral("9.1 - Estratto di mappa\r\n9.2 - Prospetto principale\r\n9.3 - Soggiorno\r\n9.4 - Atto di "
                       "provenienza"));
    EXPECT_EQ(RTFDaTestoMarcato(ElencoAllegati(p.tabelle, true, true)),
        QStringLiteral("\\b 9.1 \\b0 - Estratto di mappa\\par \\b 9. \\b0 - Documentazione fotografica\\par \\b 9.4 "
                       "\\b0 - Atto di provenienza"));
}

TEST(Date, InspectionsAssignmentPrintAndSignature)
{
    PraticaComposizione p;
    int n = 0;
    EXPECT_EQ(DateSopralluoghi(p.tabelle, n), QStringLiteral("20 marzo 2025 e 27 marzo 2025"));
    EXPECT_EQ(n, 2);
    // Of the three rows only one counts: a null date and 30 December 1899, the zero of
    // Delphi-style date values, are both read as no date. The count is set anew at each call, so n
    // goes from 2 to 1.
    p.ScriviSopralluoghi({QDate(2025, 3, 20), QDate(), QDate(1899, 12, 30)});
    EXPECT_EQ(DateSopralluoghi(p.tabelle, n), QStringLiteral("20 marzo 2025"));
    EXPECT_EQ(n, 1);

    EXPECT_EQ(TestoDataIncarico(p.tabelle), QStringLiteral("1° marzo 2025"));
    EXPECT_EQ(TestoDataStampa(p.tabelle), QStringLiteral("15 aprile 2025"));
    EXPECT_EQ(TestoLuogoFirma(p.tabelle), QStringLiteral("Roma"));

    FixedClock oggi(QDateTime(QDate(2026, 1, 7), QTime(9, 0)));
    // The clock in use is now a local object, so it has to be reset before the test returns. The
    // checks in between are EXPECT, which go on after a failure; a failed ASSERT there would leave
    // a dangling pointer to later tests.
    Clock::setCurrent(&oggi);
    p.IMPOSTAZIONISTAMPA.edit();
    p.IMPOSTAZIONISTAMPA.fieldByName(QStringLiteral("DATASTAMPA")).clear();
    p.IMPOSTAZIONISTAMPA.post();
    p.DATI.edit();
    p.DATI.fieldByName(QStringLiteral("DATAINCARICO")).setAsDate(QDate(1899, 12, 30));
    p.DATI.post();
    p.PROFESSIONISTA.edit();
    // Without LSEDELEG the place comes from LDIRES; the province in brackets is dropped and each
    // word capitalised, from CASTEL GANDOLFO (RM) to Castel Gandolfo.
    p.PROFESSIONISTA.fieldByName(QStringLiteral("LSEDELEG")).clear();
    p.PROFESSIONISTA.fieldByName(QStringLiteral("LDIRES")).setAsString(QStringLiteral("CASTEL GANDOLFO (RM)"));
    p.PROFESSIONISTA.post();
    EXPECT_EQ(TestoDataStampa(p.tabelle), QStringLiteral("7 gennaio 2026"));
    EXPECT_EQ(TestoDataIncarico(p.tabelle), QString());
    EXPECT_EQ(TestoLuogoFirma(p.tabelle), QStringLiteral("Castel Gandolfo"));
    Clock::setCurrent(nullptr);

    // A consultant with neither town: the studio's town of the letterhead in the system folder.
    p.PROFESSIONISTA.edit();
    p.PROFESSIONISTA.fieldByName(QStringLiteral("LDIRES")).clear();
    p.PROFESSIONISTA.post();
    EXPECT_EQ(TestoLuogoFirma(p.tabelle), QString());
    TempFolder sistema;
    ClientDataSet intestazione;
    intestazione.addField(QStringLiteral("LSEDELEG"), ftWideString, 40);
    intestazione.createDataSet();
    intestazione.append();
    intestazione.fieldByName(QStringLiteral("LSEDELEG")).setAsString(QStringLiteral("BOLOGNA (BO)"));
    intestazione.post();
    intestazione.saveToFile(sistema.filePath(QStringLiteral("INTESTAZIONE.CDS")));
    // The letterhead file is looked up in cSystemPath at the time of the call: the same row that
    // gave no place above gives Bologna once the folder is set.
    p.tabelle.cSystemPath = sistema.path();
    EXPECT_EQ(TestoLuogoFirma(p.tabelle), QStringLiteral("Bologna"));
}

TEST(Totali, PerLotInWordsAndBare)
{
    PraticaComposizione p;
    double valore = 0;
    double oneri = 0;
    // Both totals are overwritten, not added to: lot 2 does not carry the 203000 of lot 1, and the
    // unknown lot 9 sets both to 0 instead of leaving the old figures.
    TotaliLotto(p.tabelle, 1, valore, oneri);
    EXPECT_DOUBLE_EQ(valore, 203000.0);
    EXPECT_DOUBLE_EQ(oneri, 1750.0);
    TotaliLotto(p.tabelle, 2, valore, oneri);
    EXPECT_DOUBLE_EQ(valore, 50000.5);
    EXPECT_DOUBLE_EQ(oneri, 2000.0);
    TotaliLotto(p.tabelle, 9, valore, oneri);
    EXPECT_EQ(valore, 0.0);
    EXPECT_EQ(oneri, 0.0);

    // The total is 203000 + 50000.5 = 253000.5; the oneri of 1750 and 2000 are not taken off it.
    EXPECT_EQ(RTFDaTestoMarcato(TestoImportoStimaTotale(p.tabelle, false, false, false)), QStringLiteral("253.000,50"));
    // The expected words come from NumeroInLettere itself, so this checks which number is put into
    // words, not how they are spelt.
    EXPECT_EQ(RTFDaTestoMarcato(TestoImportoStimaTotale(p.tabelle, false, true, false)),
        NumeroInLettere(253000.5, true, false));
    EXPECT_EQ(RTFDaTestoMarcato(TestoImportoStimaTotale(p.tabelle, false, false, true)),
        QStringLiteral("- per il Lotto 1 € 203.000,00\r\n- per il Lotto 2 € 50.000,50\r\n\r\nper un valore totale "
                       "pari a: € 253.000,50"));
    EXPECT_EQ(RTFDaTestoMarcato(TestoImportoStimaTotale(p.tabelle, true, false, true)),
        QStringLiteral("- per il Lotto 1 € 203.000,00\\par - per il Lotto 2 € 50.000,50\\par  \\par per un valore "
                       "totale pari a: € 253.000,50"));
    EXPECT_EQ(DescrizioneLotto(p.tabelle, 2), QStringLiteral("Lotto 2"));
    EXPECT_EQ(DescrizioneLotto(p.tabelle, 7), QString());
    p.UnSoloLotto();
    EXPECT_EQ(DescrizioneLotto(p.tabelle, 1), QString());
}

TEST(Esecuzione, PartiesJudgeAndCustodian)
{
    PraticaComposizione p;
    EXPECT_EQ(RTFDaTestoMarcato(TestoGiudiceEsecutivo(p.tabelle, false)), QStringLiteral("Dott. PAOLO NERI"));
    EXPECT_EQ(RTFDaTestoMarcato(TestoGiudiceEsecutivo(p.tabelle, true)), QStringLiteral("\\b Dott. PAOLO NERI \\b0"));
    // The third argument chooses the pair: on gives promoter and debtors, off gives judge and
    // custodian. The last one asks for RTF.
    EXPECT_EQ(RTFDaTestoMarcato(TestoPartiProcedura(p.tabelle, true, true, false)),
        QStringLiteral("Promotore Rossi Mario\r\n Bianchi Anna e IMMOBILIARE ALFA S.R.L."));
    EXPECT_EQ(RTFDaTestoMarcato(TestoPartiProcedura(p.tabelle, true, false, true)),
        QStringLiteral("Giudice Dott. Neri Paolo\\par Custode Dott. Gialli Franca"));
    EXPECT_EQ(RTFDaTestoMarcato(TestoSoggettiEsecuzione(p.tabelle, true, false)),
        QStringLiteral("\r\nPromotore: Rossi Mario\r\nDebitore: Bianchi Anna e IMMOBILIARE ALFA S.R.L.\r\nGiudice: "
                       "Dott. Neri Paolo\r\nCustode: Dott. Gialli Franca"));
    {
        // The two functions mask different people: TestoSoggettiEsecuzione hides the debtors and
        // leaves the promoter readable, TestoPartiProcedura hides both. The judge stays in full.
        PrivacyStampaGuard privacy(true);
        EXPECT_EQ(RTFDaTestoMarcato(TestoSoggettiEsecuzione(p.tabelle, true, false)),
            QStringLiteral("\r\nPromotore: Rossi Mario\r\nDebitore: Dati Oscurati e DATI OSCURATI\r\nGiudice: Dott. "
                           "Neri Paolo\r\nCustode: Dott. Gialli Franca"));
        EXPECT_EQ(RTFDaTestoMarcato(TestoPartiProcedura(p.tabelle, true, true, false)),
            QStringLiteral("Promotore Dati Oscurati\r\n Dati Oscurati e DATI OSCURATI"));
        EXPECT_EQ(RTFDaTestoMarcato(TestoGiudiceEsecutivo(p.tabelle, false)), QStringLiteral("Dott. PAOLO NERI"));
    }

    for (p.SOGGETTI.first(); !p.SOGGETTI.eof(); p.SOGGETTI.next()) {
        p.SOGGETTI.edit();
        p.SOGGETTI.fieldByName(QStringLiteral("TIPOSOGGETTOESECUZIONE")).setAsInteger(0);
        p.SOGGETTI.post();
    }
    EXPECT_EQ(RTFDaTestoMarcato(TestoGiudiceEsecutivo(p.tabelle, false)), QString());
    // With no roles left, labels and names go but the line break before each of the four stays, so
    // this text is not empty, unlike that of TestoPartiProcedura.
    EXPECT_EQ(RTFDaTestoMarcato(TestoSoggettiEsecuzione(p.tabelle, true, false)), CrLf + CrLf + CrLf + CrLf);
    EXPECT_EQ(RTFDaTestoMarcato(TestoPartiProcedura(p.tabelle, true, false, false)), QString());
}

TEST(TestiBrevi, QuestionBreaksAndParagraphs)
{
    PraticaComposizione p;
    // The $TRIBUNALE$ mark passes through untouched, so filling it in is not up to this function.
    // The plain form starts with a space that the RTF form does not have.
    EXPECT_EQ(RTFDaTestoMarcato(TestoQuesitoCTU(p.tabelle, true)),
        QStringLiteral("Il Giudice del $TRIBUNALE$ chiede la stima.\\par Si proceda."));
    EXPECT_EQ(RTFDaTestoMarcato(TestoQuesitoCTU(p.tabelle, false)),
        QStringLiteral(" Il Giudice del $TRIBUNALE$ chiede la stima.\r\nSi proceda."));
    EXPECT_EQ(RTFDaTestoMarcato(AcapoTesto(true, 2)), QStringLiteral("\\par  \\par "));
    EXPECT_EQ(RTFDaTestoMarcato(AcapoTesto(false, 3)), CrLf + CrLf + CrLf);
    EXPECT_EQ(RTFDaTestoMarcato(TestoParagrafiRTF(QStringLiteral("a\r\nb"), true)), QStringLiteral("a\\par b"));
    EXPECT_EQ(RTFDaTestoMarcato(TestoParagrafiRTF(QStringLiteral("a\r\nb"), false)), QStringLiteral("a\r\nb"));
    EXPECT_EQ(
        UnisciElenco({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), QStringLiteral("a, b e c"));
    // Eleven digits come back in one piece; the grouping seen in the texts above is for
    // 16-character codes, split 3-3-5-5 as in RSS MRA 60E01 H501W.
    EXPECT_EQ(CodiceFiscaleRaggruppato(QStringLiteral("01234567890")), QStringLiteral("01234567890"));
}

TEST(TabelleDaDocumento, ReadsTheOpenDocumentsTables)
{
    Configurazione configurazione;
    ClientDataSet livelli;
    DocumentoPratica documento(AmbientePratica {configurazione, livelli});
    documento.cArchivioPath = QStringLiteral("/tmp/pratica");
    const TabelleComposizione t = TabelleDaDocumento(documento, {QStringLiteral("4")});
    // Equal addresses mean that the result refers to the document's own tables and copies none of
    // these, so it must not be used after the document is destroyed.
    EXPECT_EQ(&t.ClientDataSetDATI, &documento.ClientDataSetDATI);
    EXPECT_EQ(&t.ClientDataSetLOTTI, &documento.ClientDataSetLOTTI);
    EXPECT_EQ(&t.ClientDataSetIMMOBILI, &documento.ClientDataSetIMMOBILI);
    EXPECT_EQ(&t.ClientDataSetSOGGETTI, &documento.ClientDataSetSOGGETTI);
    EXPECT_EQ(&t.ClientDataSetPROFESSIONISTA, &documento.ClientDataSetPROFESSIONISTA);
    EXPECT_EQ(&t.ClientDataSetIMPOSTAZIONISTAMPA, &documento.ClientDataSetIMPOSTAZIONISTAMPA);
    EXPECT_EQ(t.cArchivioPath, QStringLiteral("/tmp/pratica"));
    EXPECT_EQ(t.aImmobiliOrdinati, QStringList {QStringLiteral("4")});
}

} // namespace
