/*
 * Drives the placeholder replacement of report texts over an in-memory set of tables and checks
 * what comes out, from single values up to the shipped templates. Most tests build their own
 * Composizione, change a few fields through scrivi() and then call the replacer, so the tables
 * must be set before the call whose result is checked. Value tables feed the parameterised tests,
 * while the plain tests cover rules that need several fields or more than one call. Front page
 * titles and the catalogue of placeholders are reached through free functions, without the
 * replacer. The tests on complete texts share testoCompleto() for the input and senzaSegnaposti()
 * for the check.
 */
#include "common/numeri_date.h"
#include "common/testirtf.h"
#include "composition/frasi.h"
#include "composition/variabili.h"
#include "platform/core/valtorerror.h"
#include "praticacomposizione.h"

#include <QDir>
#include <gtest/gtest.h>

using provacomposizione::CartellaSistema;
using provacomposizione::PraticaComposizione;
using provacomposizione::Rtf;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The lot texts of the court report, as the lot chapter's routines would give them.
class TestiLottoDiProva : public TestiLotto {
public:
    // The result carries the name, the lot number and the RTF flag, so a test can read from the
    // text which arguments arrived. Dropping the dollar signs keeps the answer from looking like a
    // placeholder again in a later pass: $SPESE-LOTTI$ for lot 2 gives "[spese-lotti del lotto
    // 2]".
    QString TestoLotto(const QString &cNome, qint64 nIDLotto, bool lRTF) const override
    {
        QString nome = cNome;
        nome.remove(u'$');
        return QStringLiteral("[%1 del lotto %2%3]").arg(nome.toLower()).arg(nIDLotto).arg(lRTF ? " rtf" : "");
    }
};

// The order of the members matters: they are initialised from top to bottom, and sostituzione is
// built from p and from the address of lotti, so it has to stay last.
struct Composizione {
    PraticaComposizione p;
    TestiLottoDiProva lotti;
    SostituzioneVariabili sostituzione {p.tabelle, p.CONIUGAZIONI, false, &lotti};

    QString plain(const QString &testo) { return sostituzione.SostituisciVariabili(testo, false); }
    // Writes to the record the dataset stands on and does not move the cursor. For a table with
    // several records the caller must first go to the right one, as the tests on SOGGETTI do.
    void scrivi(ClientDataSet &ds, const char *campo, const QVariant &valore)
    {
        ds.edit();
        ds.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        ds.post();
    }
};

// Expected value of a placeholder: a text, or what a phrase routine gives with the flags the placeholder asks.
struct VariabileCase {
    const char *name;
    const char *variabile;
    bool lRTF;
    // A function and not a ready string, because the cases are built when the suite is registered,
    // before there is any Composizione. The test calls it with the tables of its own fixture, so
    // both sides of the comparison read the same data.
    std::function<QString(const TabelleComposizione &)> atteso;
};
VALTOR_PRINT_CASE_NAME(VariabileCase)

std::function<QString(const TabelleComposizione &)> testo(const char *t)
{
    // Captures the pointer and not the characters, so the argument must outlive the case, as the
    // string literals passed here do. The conversion is UTF-8 because expected texts hold signs
    // such as € and °.
    return [t](const TabelleComposizione &) { return QString::fromUtf8(t); };
}

class VariabileTest : public ::testing::TestWithParam<VariabileCase> { };

// The angle brackets show that the text around the placeholder is left alone and make an empty
// value visible: $DATAEFIRMA$ has to give exactly "<>".
TEST_P(VariabileTest, TakesItsValueFromTheDocument)
{
    const VariabileCase &c = GetParam();
    Composizione k;
    const QString risultato
        = k.sostituzione.SostituisciVariabili(QStringLiteral("<") + QString::fromLatin1(c.variabile) + u'>', c.lRTF);
    EXPECT_EQ(risultato, u'<' + c.atteso(k.p.tabelle) + u'>');
}

// The cases with a lambda compare with the phrase routine itself, so they pin the flags that a
// placeholder passes and not the wording. The total adds the two lots of the fixture: 203.000,00 +
// 50.000,50 = 253.000,50. The last two cases are texts that must come back unchanged: a name that
// is not listed, and a lot placeholder met outside the call for a lot.
INSTANTIATE_TEST_SUITE_P(Ordinarie, VariabileTest,
    ::testing::Values(VariabileCase {"dataEFirma", "$DATAEFIRMA$", false, testo("")},
        VariabileCase {
            "comuniImmobili", "$COMUNIIMMOBILI$", false, testo("Comune di Roma (RM) e Comune di Frascati (RM)")},
        VariabileCase {"indirizziImmobili", "$INDIRIZZIIMMOBILI$", false,
            testo("Roma (RM), Via Appia n. 12, piano 2, int. 5, Roma (RM), Via Appia n. 14, scala B e Frascati (RM), "
                  "frazione VERMICINO, Via Tuscolana n. 3")},
        VariabileCase {"nomiCommittenti", "$NOMICOMMITTENTI$", false,
            testo("Rossi Mario, Bianchi Anna e IMMOBILIARE ALFA S.R.L.")},
        VariabileCase {"elencoCommittenti", "$ELENCOCOMMITTENTI$", false,
            [](const TabelleComposizione &t) { return RTFDaTestoMarcato(ElencoSoggetti(t, false, false, true)); }},
        VariabileCase {"elencoCommittentiRtf", "$ELENCOCOMMITTENTI$", true,
            [](const TabelleComposizione &t) { return RTFDaTestoMarcato(ElencoSoggetti(t, true, false, true)); }},
        VariabileCase {"elencoProprietari", "$ELENCOPROPRIETARI$", false,
            [](const TabelleComposizione &t) { return RTFDaTestoMarcato(ElencoSoggetti(t, false, false, false)); }},
        VariabileCase {"tipologiaStima", "$TIPOLOGIASTIMA$", false, testo("perizia di stima analitica giurata")},
        VariabileCase {"metodologiaStima", "$METODOLOGIASTIMA$", false,
            testo("Stima per confronto diretto.\r\n\r\nConforme alla norma UNI 11612.")},
        VariabileCase {"metodologiaStimaRtf", "$METODOLOGIASTIMA$", true,
            testo("Stima per confronto diretto.\\par\\par Conforme alla norma UNI 11612.")},
        VariabileCase {"nomeConsulente", "$NOME-CONSULENTE$", false, testo("Geom. Luigi Verdi")},
        VariabileCase {"datiBreviConsulente", "$DATIBREVI-CONSULENTE$", false,
            [](const TabelleComposizione &t) { return RTFDaTestoMarcato(TestoProfessionista(t, false, true, false)); }},
        VariabileCase {"datiEstesiConsulente", "$DATIESTESI-CONSULENTE$", true,
            [](const TabelleComposizione &t) {
                return RTFDaTestoMarcato(TestoProfessionista(t, false, false, false));
            }},
        VariabileCase {"ilSottoscritto", "$ILSOTTOSCRITTO-CONSULENTE$", false, testo("Il sottoscritto")},
        VariabileCase {
            "ilSottoscrittoMinuscolo", "$ILSOTTOSCRITTO-CONSULENTE-MINUSCOLO$", false, testo("il sottoscritto")},
        VariabileCase {"elencoImmobiliRtf", "$ELENCOIMMOBILI$", true,
            [](const TabelleComposizione &t) { return RTFDaTestoMarcato(ElencoImmobili(t, true)); }},
        VariabileCase {"elencoAllegati", "$ELENCOALLEGATI$", false,
            testo("9.1 - Estratto di mappa\r\n9. - Documentazione fotografica\r\n9.4 - Atto di provenienza")},
        VariabileCase {"dataSopralluogo", "$DATASOPRALLUOGO$", false, testo("20 marzo 2025 e 27 marzo 2025")},
        VariabileCase {"dataStampa", "$DATASTAMPA$", false, testo("15 aprile 2025")},
        VariabileCase {"dataIncarico", "$DATAINCARICO$", false, testo("1° marzo 2025")},
        VariabileCase {"importoStimaTotaleDueLotti", "$IMPORTOSTIMATOTALE$", false,
            testo("- per il Lotto 1 € 203.000,00\r\n- per il Lotto 2 € 50.000,50\r\n\r\nper un valore totale pari a: "
                  "€ 253.000,50")},
        VariabileCase {"importoStimaTotaleInLettere", "$IMPORTOSTIMATOTALEINLETTERE$", false,
            [](const TabelleComposizione &) { return NumeroInLettere(253000.5, true, false); }},
        VariabileCase {"comuneConsulente", "$COMUNE-CONSULENTE$", false, testo("Roma")},
        VariabileCase {"tribunale", "$TRIBUNALE$", false, testo("Tribunale di Velletri")},
        VariabileCase {"dataGiuramentoVerbale", "$DATA-GIURAMENTO$", false,
            testo("L'anno 2025 (duemilaventicinque), addì 12 (dodici) del mese di marzo")},
        VariabileCase {"datiConsulenteVerbale", "$DATI-CONSULENTE-VERBALE$", false, testo("Geom. Luigi Verdi")},
        VariabileCase {"consulenteDocIdentita", "$CONSULENTE-DOCIDENTITA$", false,
            testo("Carta d'identità n. CB7654321 rilasciata da Comune di Roma in data 1° settembre 2021")},
        VariabileCase {"quesitoCtuSecondaPassata", "$QUESITOCTU$", false,
            testo(" Il Giudice del Tribunale di Velletri chiede la stima.\r\nSi proceda.")},
        VariabileCase {"quesitoCtuRtf", "$QUESITOCTU$", true,
            testo("Il Giudice del Tribunale di Velletri chiede la stima.\\par Si proceda.")},
        VariabileCase {"dataGiuramento", "$DATAGIURAMENTO$", false, testo("12 marzo 2025")},
        VariabileCase {"nomeGiudiceEsecutivoRtf", "$NOME-GIUDICEESECUTIVO$", true, testo("\\b Dott. PAOLO NERI \\b0")},
        VariabileCase {"nonInElenco", "$NONESISTE$", false, testo("$NONESISTE$")},
        VariabileCase {"lottoFuoriDalLotto", "~$SPESE-LOTTI$", false, testo("~$SPESE-LOTTI$")}),
    [](const auto &info) { return std::string(info.param.name); });

struct ConcordanzaCase {
    const char *name;
    // Number of properties left in the table when the text is replaced. It can only be reached by
    // removing records, so a value above what the fixture holds would leave the table as it is.
    int nImmobili;
    const char *testo;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(ConcordanzaCase)

class ConcordanzaTest : public ::testing::TestWithParam<ConcordanzaCase> { };

// The form follows the record count of IMMOBILI at the time of the call, so the table is cut down
// from its end before the text is replaced.
TEST_P(ConcordanzaTest, AgreesWithTheNumberOfProperties)
{
    const ConcordanzaCase &c = GetParam();
    Composizione k;
    while (k.p.IMMOBILI.recordCount() > c.nImmobili) {
        k.p.IMMOBILI.last();
        k.p.IMMOBILI.remove();
    }
    EXPECT_EQ(k.plain(QString::fromUtf8(c.testo)), QString::fromUtf8(c.atteso));
}

// Zero and one property take the singular, two or more the plural. A ^ after the dollar raises the
// first letter, accented ones included, so E becomes "È". Keys are matched exactly: SIT0 written
// with a zero, a key in small letters and a missing key each give #ERRORE#, and the last case
// shows that the placeholder after a bad one is still replaced.
INSTANTIATE_TEST_SUITE_P(Forme, ConcordanzaTest,
    ::testing::Values(ConcordanzaCase {"unoSingolare", 1, "immobile $SITO#IMMOBILI$ in", "immobile sito in"},
        ConcordanzaCase {"nessunoSingolare", 0, "$SITO#IMMOBILI$", "sito"},
        ConcordanzaCase {"trePlurale", 3, "immobili $SITO#IMMOBILI$ in", "immobili siti in"},
        ConcordanzaCase {"maiuscolaPlurale", 3, "$^SITO#IMMOBILI$", "Siti"},
        ConcordanzaCase {"maiuscolaAccentata", 1, "$^E#IMMOBILI$ libero", "È libero"},
        ConcordanzaCase {"verboPlurale", 2, "$LIMMOBILE#IMMOBILI$ $RISULTA#IMMOBILI$ $LIBERO#IMMOBILI$",
            "gli immobili risultano liberi"},
        ConcordanzaCase {
            "maschileAncheColFemminile", 1, "$DELLIMMOBILE#IMMOBILI$ $UBICATO#IMMOBILI$", "dell'immobile ubicato"},
        ConcordanzaCase {"ripetuta", 2, "$SITO#IMMOBILI$, $SITO#IMMOBILI$", "siti, siti"},
        ConcordanzaCase {"chiaveSconosciuta", 2, "beni $SIT0#IMMOBILI$ in", "beni #ERRORE# in"},
        ConcordanzaCase {"chiaveMinuscola", 2, "$sito#IMMOBILI$", "#ERRORE#"},
        ConcordanzaCase {"senzaDollaroPrima", 2, "#IMMOBILI$ e $SITO#IMMOBILI$", "#ERRORE# e siti"}),
    [](const auto &info) { return std::string(info.param.name); });

struct EscapeCase {
    const char *name;
    const char *testo;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(EscapeCase)

class EscapeTest : public ::testing::TestWithParam<EscapeCase> { };

// The same pair is checked twice, on the conversion alone and through the whole replacement, since
// a text that holds no placeholder must not skip the conversion.
TEST_P(EscapeTest, ConvertsInEveryPassAlsoWithoutPlaceholders)
{
    const EscapeCase &c = GetParam();
    EXPECT_EQ(ConvertiEscapeRTF(QString::fromUtf8(c.testo)), QString::fromUtf8(c.atteso));
    Composizione k;
    EXPECT_EQ(k.plain(QString::fromUtf8(c.testo)), QString::fromUtf8(c.atteso));
}

// The space after an escape is treated in two ways. After the hex form \'80 it belongs to the text
// and stays, giving "€ 100"; after a control word such as \rquote it only ends the word and
// disappears, giving "l'immobile" and not "l' immobile".
INSTANTIATE_TEST_SUITE_P(Escape, EscapeTest,
    ::testing::Values(EscapeCase {"euro", "prezzo \\'80 100", "prezzo € 100"},
        EscapeCase {"puntini", "e cos\\'85", "e cos…"}, EscapeCase {"tabulazione", "a\\tab b", "a   b"},
        EscapeCase {"apostrofi", "l\\rquote immobile e l\\lquote altro", "l'immobile e l'altro"},
        EscapeCase {"nessuno", "Testo semplice, senza segnaposti.", "Testo semplice, senza segnaposti."}),
    [](const auto &info) { return std::string(info.param.name); });

struct TipologiaCase {
    const char *name;
    int nTipo;
    bool lGiurata;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(TipologiaCase)

class TipologiaTest : public ::testing::TestWithParam<TipologiaCase> { };

// Two fields decide the name: TIPOSTIMA picks the noun and GIURATA adds the adjective.
TEST_P(TipologiaTest, NamesTheKindOfEstimate)
{
    const TipologiaCase &c = GetParam();
    Composizione k;
    k.scrivi(k.p.DATI, "TIPOSTIMA", c.nTipo);
    k.scrivi(k.p.DATI, "GIURATA", c.lGiurata);
    EXPECT_EQ(k.plain(QStringLiteral("$TIPOLOGIASTIMA$")), QString::fromUtf8(c.atteso));
}

// The adjective agrees with the noun: "giudizio" takes "giurato", "perizia" takes "giurata". Kind
// 0 has no name, so the result is empty even with GIURATA set, and no adjective is left standing
// alone.
INSTANTIATE_TEST_SUITE_P(Tipi, TipologiaTest,
    ::testing::Values(TipologiaCase {"giudizio", 1, false, "giudizio di stima"},
        TipologiaCase {"giudizioGiurato", 1, true, "giudizio di stima giurato"},
        TipologiaCase {"sommaria", 2, false, "perizia di stima sommaria"},
        TipologiaCase {"sommariaGiurata", 2, true, "perizia di stima sommaria giurata"},
        TipologiaCase {"analitica", 3, false, "perizia di stima analitica"}, TipologiaCase {"nessuna", 0, true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SostituisciVariabili, MethodTextWithOnlyTheProhibitionHasNoSeparator)
{
    Composizione k;
    // Three parts can make up this value: the stored text, the sentence on the UNI norm and the
    // prohibition. Parts are parted by a blank line, as the metodologiaStima case shows; with the
    // first two off, the third must start the value with no line break before it.
    k.scrivi(k.p.DATI, "METODOLOGIASTIMA", QString());
    k.scrivi(k.p.DATI, "CONFORMEUNI11612", false);
    k.scrivi(k.p.DATI, "DIVIETOTRATTAMENTODATI", true);
    EXPECT_EQ(k.plain(QStringLiteral("$METODOLOGIASTIMA$")),
        QStringLiteral(
            "È vietata la pubblicazione completa o parziale nonchè l'utilizzazione del rapporto per finalità "
            "diverse da quelle per cui è stato redatto."));
}

TEST(SostituisciVariabili, TotalOfTwoLotsDropsTheCentredEuroAndOneLotKeepsIt)
{
    Composizione k;
    // Two centred paragraphs that both begin with the euro sign, only the first of which holds the
    // total. The second is there to show how far the removal reaches.
    const QString testo = Rtf(QStringLiteral("\\pard\\qc\\'80 $IMPORTOSTIMATOTALE$\\par\\pard\\qc\\'80 altro"));
    const QString due = k.sostituzione.SostituisciVariabili(testo, true);
    // With two lots the value is a list whose lines carry their own euro sign, so the sign and the
    // centring that the template puts before the placeholder must go. Otherwise the list would
    // open with "€ - per il Lotto 1".
    EXPECT_TRUE(due.contains(QStringLiteral("\\fs22 - per il Lotto 1 € 203.000,00\\par - per il Lotto 2")))
        << due.toStdString();
    // A centred euro not followed by the total stays as it was.
    EXPECT_TRUE(due.contains(QStringLiteral("\\pard\\qc€ altro"))) << due.toStdString();

    // With a single lot the value is a bare amount, 253.000,50, and needs the sign of the
    // template. The same replacer is used again, so the result must follow the tables as they are
    // at this call.
    k.p.UnSoloLotto();
    const QString uno = k.sostituzione.SostituisciVariabili(testo, true);
    EXPECT_TRUE(uno.contains(QStringLiteral("\\pard\\qc€ 253.000,50\\par"))) << uno.toStdString();
}

TEST(SostituisciVariabili, SeveralInspectionsTurnThePhraseToThePlural)
{
    Composizione k;
    // The template sentence is written in the singular. The words between "sopralluogo" and
    // "svolto" are there because both have to change together across them.
    const QString frase = QStringLiteral(
        "Accertamenti eseguiti durante un sopralluogo, con accesso agli stessi, svolto in data $DATASOPRALLUOGO$.");
    // Three dates turn "un sopralluogo" into "tre sopralluoghi" and "svolto" into "svolti". The
    // second placeholder has no such phrase before it and just receives the list of dates.
    k.p.ScriviSopralluoghi({QDate(2025, 3, 20), QDate(2025, 3, 27), QDate(2025, 4, 3)});
    EXPECT_EQ(k.plain(frase + QStringLiteral(" Ultimo: $DATASOPRALLUOGO$.")),
        QStringLiteral("Accertamenti eseguiti durante tre sopralluoghi, con accesso agli stessi, svolti in data 20 "
                       "marzo 2025, 27 marzo 2025 e 3 aprile 2025. Ultimo: 20 marzo 2025, 27 marzo 2025 e 3 aprile "
                       "2025."));
    // Two records with the same day count as one inspection: the date is printed once and the
    // sentence stays in the singular.
    k.p.ScriviSopralluoghi({QDate(2025, 3, 20), QDate(2025, 3, 20)});
    EXPECT_EQ(k.plain(frase),
        QStringLiteral("Accertamenti eseguiti durante un sopralluogo, con accesso agli stessi, svolto in data 20 marzo "
                       "2025."));
}

TEST(SostituisciVariabili, OathWithoutDateGivesTheBlankForm)
{
    Composizione k;
    // 30 December 1899 is day zero of Delphi's TDateTime, and a field holding it counts as having
    // no date.
    k.scrivi(k.p.IMPOSTAZIONISTAMPA, "DATAGIURAMENTO", QDate(1899, 12, 30));
    // The two placeholders differ when the date is missing: the one for the minutes gives a form
    // to fill in by hand, the other gives nothing. The bar marks where the first ends, so the
    // empty second value can be seen after it.
    EXPECT_EQ(k.plain(QStringLiteral("$DATA-GIURAMENTO$|$DATAGIURAMENTO$")),
        QStringLiteral("L'anno ______ ( _________________________ ), addì _____ ( __________________ ) del mese di "
                       "__________________ |"));
}

// A value that is missing takes the words that announce it along, in RTF as the templates store it; a value
// given keeps them.
TEST(SostituisciVariabili, AMissingValueTakesTheWordsThatAnnounceItAlong)
{
    // Each case has one template text and two results. The one for the full tables only has to be
    // contained, since lists and other values follow it; the one for the emptied tables must match
    // entirely, so a stray space, comma or colon makes the case fail.
    const struct {
        const char *rtf;
        const char *pieno;
        const char *vuoto;
    } casi[] = {
        {R"(eseguito in data $DATASOPRALLUOGO$; nel corso)", "eseguito in data 20 marzo 2025; nel corso",
            "eseguito; nel corso"},
        {R"(ricevuto in data $DATAINCARICO$ l'incarico)", "ricevuto in data 1° marzo 2025 l'incarico",
            "ricevuto l'incarico"},
        {R"(; in data $DATAGIURAMENTO$ ha accettato)", "; in data 12 marzo 2025 ha accettato", "; ha accettato"},
        {R"(della stima, da:\par
$ELENCOCOMMITTENTI$\par
Segue)",
            "della stima, da:", "della stima. Segue"},
        {R"(beni:\par
I beni risultano di propriet\'e0 di:\par
$ELENCOPROPRIETARI$\par
Segue)",
            "I beni risultano di proprietà di:", "beni: Segue"},
        {R"(Giudice presso il Tribunale di $TRIBUNALE$, nella procedura esecutiva immobiliare n. $NUMPROCEDURA$, il)",
            "Giudice presso il Tribunale di ", "Giudice, il"},
    };
    Composizione k;
    // A single date keeps the first case to "in data 20 marzo 2025", without a list of days.
    k.p.ScriviSopralluoghi({QDate(2025, 3, 20)});
    const auto rtf
        = [](const char *corpo) { return QStringLiteral("{\\rtf1\\ansi ") + QString::fromUtf8(corpo) + u'}'; };
    for (const auto &c : casi) {
        // The comparison is on the text read back from the RTF, and simplified() turns paragraph
        // breaks into single spaces. That is why the expected strings are on one line although the
        // templates hold \par.
        const QString pieno = TestoDaRTF(k.sostituzione.SostituisciVariabili(rtf(c.rtf), true)).simplified();
        EXPECT_TRUE(pieno.contains(QString::fromUtf8(c.pieno))) << c.rtf << " -> " << pieno.toStdString();
    }
    // Every value used by the cases is emptied before the second round. The court's name is stored
    // in both DATI and IMPOSTAZIONISTAMPA, and both are cleared so that neither can supply it.
    k.p.ScriviSopralluoghi({});
    k.scrivi(k.p.DATI, "DATAINCARICO", QVariant());
    k.scrivi(k.p.DATI, "TRIBUNALE", QString());
    k.scrivi(k.p.DATI, "NUMEROANNOPROCEDURA", QString());
    k.scrivi(k.p.IMPOSTAZIONISTAMPA, "DATAGIURAMENTO", QVariant());
    k.scrivi(k.p.IMPOSTAZIONISTAMPA, "TRIBUNALE", QString());
    // The loop has no next(): each removal brings the end nearer, and it stops when no client or
    // owner is left for the two lists.
    for (k.p.SOGGETTI.first(); !k.p.SOGGETTI.eof();)
        k.p.SOGGETTI.remove();
    for (const auto &c : casi) {
        // Both announcements go in the case of the judge: "presso il Tribunale di" and the whole
        // "nella procedura esecutiva immobiliare n.", leaving "Giudice, il" with a single comma.
        const QString vuoto = TestoDaRTF(k.sostituzione.SostituisciVariabili(rtf(c.rtf), true)).simplified();
        EXPECT_EQ(vuoto, QString::fromUtf8(c.vuoto)) << c.rtf;
    }
}

TEST(SostituisciVariabili, AFemaleProfessionalSignsAsLaSottoscritta)
{
    Composizione k;
    // The article and the ending both depend on this field; the unchanged fixture gives "Il
    // sottoscritto" in the cases above.
    k.scrivi(k.p.PROFESSIONISTA, "SESSO", QStringLiteral("FEMMINILE"));
    EXPECT_EQ(k.plain(QStringLiteral("$ILSOTTOSCRITTO-CONSULENTE$, $ILSOTTOSCRITTO-CONSULENTE-MINUSCOLO$")),
        QStringLiteral("La sottoscritta, la sottoscritta"));
}

TEST(SostituisciVariabili, AValueNamingItselfEndsInTheErrorForm)
{
    Composizione k;
    // A replaced value may hold placeholders of its own, which later passes replace in turn. A
    // value that names itself would never run out of them, so the work has to stop and put the
    // error form where the name still stands.
    k.scrivi(k.p.DATI, "QUESITOCTU", QStringLiteral("Si veda $QUESITOCTU$."));
    const QString diretto = k.plain(QStringLiteral("Quesito: $QUESITOCTU$"));
    EXPECT_TRUE(diretto.contains(QString::fromLatin1(kErroreVariabile))) << diretto.toStdString();
    EXPECT_FALSE(diretto.contains(QStringLiteral("$QUESITOCTU$")));

    // A chain that comes back: the question names the method, the method names the question.
    k.scrivi(k.p.DATI, "QUESITOCTU", QStringLiteral("come da $METODOLOGIASTIMA$"));
    // No value names itself here, so a check on direct repetition would not be enough: the
    // question leads to the method and the method back to the question.
    k.scrivi(k.p.DATI, "METODOLOGIASTIMA", QStringLiteral("vedi $QUESITOCTU$"));
    const QString catena = k.plain(QStringLiteral("$QUESITOCTU$"));
    EXPECT_TRUE(catena.contains(QString::fromLatin1(kErroreVariabile)));
    // The whole list is checked and not just the two names in the loop, so the chain cannot stop
    // with either of them still in the text.
    for (const QString &nome : VariabiliOrdinarie())
        EXPECT_FALSE(catena.contains(nome)) << nome.toStdString();

    // A value that doubles at each pass stops at the bound without filling the memory.
    k.scrivi(k.p.DATI, "QUESITOCTU", QString(QStringLiteral("$QUESITOCTU$")).repeated(10));
    // Each pass multiplies the placeholders by ten. One is 12 characters long, so the text would
    // be 120 after the first pass and 12 million after the sixth; a seventh would pass the limit
    // of 64 * 1024 * 1024 checked below.
    const QString esplosivo = k.plain(QStringLiteral("$QUESITOCTU$"));
    EXPECT_LT(esplosivo.size(), 64 * 1024 * 1024);
    EXPECT_FALSE(esplosivo.contains(QStringLiteral("$QUESITOCTU$")));
}

TEST(SostituisciVariabili, ComputesOnlyThePlaceholdersTheTextHolds)
{
    Composizione k;
    TempFolder vuota;
    // The path is changed after the replacer was built, so the failure expected at the end comes
    // about only if the replacer sees the tables as they are now and not as they were at
    // construction.
    k.p.tabelle.cArchivioPath = vuota.path();
    // Nothing here reads a table file of the working folder, which is empty.
    EXPECT_EQ(k.plain(QStringLiteral("$ILSOTTOSCRITTO-CONSULENTE$ $NOME-CONSULENTE$, $TRIBUNALE$, $SITO#IMMOBILI$")),
        QStringLiteral("Il sottoscritto Geom. Luigi Verdi, Tribunale di Velletri, siti"));
    // A value that needs a missing file raises the load failure to the composition.
    EXPECT_THROW(k.plain(QStringLiteral("$ELENCOIMMOBILI$")), ValtorError);
}

TEST(SostituisciVariabiliLotto, ReplacesTheLotPlaceholdersForOneLot)
{
    Composizione k;
    // The tilde is what marks a lot placeholder: with it the name is replaced and the tilde goes
    // too, without it the same name stays in the text. The call for a lot also does the ordinary
    // work, here the court's name and the euro escape.
    EXPECT_EQ(k.sostituzione.SostituisciVariabiliLotto(
                  2, QStringLiteral("~$SPESE-LOTTI$ e $SPESE-LOTTI$ presso $TRIBUNALE$ \\'80"), false),
        QStringLiteral("[spese-lotti del lotto 2] e $SPESE-LOTTI$ presso Tribunale di Velletri €"));
    // An empty text stays empty even when RTF is asked: no header or group is put around it.
    EXPECT_EQ(k.sostituzione.SostituisciVariabiliLotto(1, QString(), true), QString());
    QString tutte;
    for (const QString &nome : VariabiliLotto())
        tutte += nome + u' ';
    const QString risultato = k.sostituzione.SostituisciVariabiliLotto(1, tutte, true);
    EXPECT_FALSE(risultato.contains(u'~'));
    // Equal counts mean that each listed name was answered once by the lot routines, for lot 1 and
    // with the RTF flag on. The names are listed with their tilde, so the check before this one
    // proves that none was left behind.
    EXPECT_EQ(risultato.count(QStringLiteral(" del lotto 1 rtf]")), VariabiliLotto().size());
}

struct TitoloCase {
    const char *name;
    const char *testo;
    // True for the front page of the attachments, where the title is introduced by "ALLEGATI ALLA"
    // or "ALLEGATI AL".
    bool lAllegati;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(TitoloCase)

class TitoloTest : public ::testing::TestWithParam<TitoloCase> { };

// Titles go through a function of their own that needs just the tables, so the same placeholder
// can read differently here and in the body of the report.
TEST_P(TitoloTest, FillsTheFrontPageLine)
{
    const TitoloCase &c = GetParam();
    Composizione k;
    EXPECT_EQ(
        SostituisciVariabiliTitolo(k.p.tabelle, QString::fromUtf8(c.testo), c.lAllegati), QString::fromUtf8(c.atteso));
}

// Differences from the body texts: clients get "Sig." or "Sig.ra", several towns share one "nei
// Comuni di", $TIPOSTIMA$ is in capitals and $TESTOACAPO$ gives a line break. The attachments
// title leaves out the kind of estimate and the oath. The last case shows that RTF escapes and
// agreement placeholders are not handled in a title and stay as typed.
INSTANTIATE_TEST_SUITE_P(Titoli, TitoloTest,
    ::testing::Values(TitoloCase {"titoloGiurato", "$TIPOSTIMA$", false, "PERIZIA DI STIMA ANALITICA GIURATA"},
        TitoloCase {"titoloAllegati", "$TIPOSTIMA$", true, "ALLEGATI ALLA PERIZIA DI STIMA"},
        TitoloCase {"committenti", "$COMMITTENTI$: $NOMICOMMITTENTI$", false,
            "Committenti: Sig. Rossi Mario, Sig.ra Bianchi Anna e IMMOBILIARE ALFA S.R.L."},
        TitoloCase {"ubicazione", "$IMMOBILEUBICATO$ $COMUNIIMMOBILI$$TESTOACAPO$fine", false,
            "degli immobili ubicati nei Comuni di Roma (RM) e Frascati (RM)\r\nfine"},
        TitoloCase {
            "procedura", "Tribunale di $TRIBUNALE$ n. $NUMPROCEDURA$", false, "Tribunale di Velletri n. 123/2025"},
        TitoloCase {"promossoDebitore", "$PROMOSSO-DEBITORE$", false,
            "Promotore Rossi Mario\r\n Bianchi Anna e IMMOBILIARE ALFA S.R.L."},
        TitoloCase {
            "giudiceCustode", "$GIUDICE-CUSTODE$", false, "Giudice Dott. Neri Paolo\r\nCustode Dott. Gialli Franca"},
        TitoloCase {"soggettiEsecuzione", "$SOGGETTI-ESECUZIONE$", false,
            "\r\nPromotore: Rossi Mario\r\nDebitore: Bianchi Anna e IMMOBILIARE ALFA S.R.L.\r\nGiudice: Dott. Neri "
            "Paolo\r\nCustode: Dott. Gialli Franca"},
        TitoloCase {"senzaEscape", "\\'80 $SITO#IMMOBILI$", false, "\\'80 $SITO#IMMOBILI$"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SostituisciVariabiliTitolo, TitlesOfTheUsersOwnAndOneProperty)
{
    Composizione k;
    // A title typed by the user takes the place of the one derived from the kind of estimate, also
    // after the words for the attachments.
    k.scrivi(k.p.IMPOSTAZIONISTAMPA, "TITOLOSTAMPA", QStringLiteral("RELAZIONE TECNICA"));
    EXPECT_EQ(SostituisciVariabiliTitolo(k.p.tabelle, QStringLiteral("$TIPOSTIMA$"), true),
        QStringLiteral("ALLEGATI ALLA RELAZIONE TECNICA"));
    // The preposition follows the gender of the first word: "ALLA RELAZIONE" but "AL GIUDIZIO".
    k.scrivi(k.p.IMPOSTAZIONISTAMPA, "TITOLOSTAMPA", QStringLiteral("GIUDIZIO DI STIMA"));
    EXPECT_EQ(SostituisciVariabiliTitolo(k.p.tabelle, QStringLiteral("$TIPOSTIMA$"), true),
        QStringLiteral("ALLEGATI AL GIUDIZIO DI STIMA"));
    k.scrivi(k.p.DATI, "GIURATA", false);
    EXPECT_EQ(SostituisciVariabiliTitolo(k.p.tabelle, QStringLiteral("$TIPOSTIMA$"), false),
        QStringLiteral("GIUDIZIO DI STIMA"));

    // Taking the flag off every subject leaves no clients at all, and the heading must then fall
    // back to the singular "Committente".
    for (k.p.SOGGETTI.first(); !k.p.SOGGETTI.eof(); k.p.SOGGETTI.next())
        k.scrivi(k.p.SOGGETTI, "COMMITTENTE", false);
    while (k.p.IMMOBILI.recordCount() > 1) {
        k.p.IMMOBILI.last();
        k.p.IMMOBILI.remove();
    }
    // With one property left the phrase changes in three places at once: "dell'immobile",
    // "ubicato" and "in Comune di" instead of "nei Comuni di".
    EXPECT_EQ(SostituisciVariabiliTitolo(
                  k.p.tabelle, QStringLiteral("$COMMITTENTI$ $IMMOBILEUBICATO$ $COMUNIIMMOBILI$"), false),
        QStringLiteral("Committente dell'immobile ubicato in Comune di Roma (RM)"));
}

// Every listed placeholder in a court report text and in an ordinary one.
QString testoCompleto(bool lEsecuzione)
{
    QStringList parti;
    for (const QString &nome : VariabiliOrdinarie())
        parti << nome;
    // Agreement placeholders are built from a key and a suffix, so they are added by hand, inside
    // phrases that also serve the test reading the text back.
    parti << QStringLiteral("$DELLIMMOBILE#IMMOBILI$ $SITO#IMMOBILI$ in $INDIRIZZIIMMOBILI$")
          << QStringLiteral("$^LIMMOBILE#IMMOBILI$ $RISULTA#IMMOBILI$ $CENSITO#IMMOBILI$ come segue");
    // Lot placeholders go in only for the court report. The ordinary call leaves them in place, so
    // with them senzaSegnaposti() would fail on the ordinary text.
    if (lEsecuzione) {
        for (const QString &nome : VariabiliLotto())
            parti << nome;
    }
    return Rtf(parti.join(QStringLiteral("\\par ")));
}

// Looks for the error form, the agreement suffix and each listed name. The suffix alone is enough
// for the agreement placeholders, whatever their key. The tilde is searched in the text read back
// and not in the raw RTF, where \~ is the code of a non-breaking space.
void senzaSegnaposti(const QString &risultato)
{
    EXPECT_FALSE(risultato.contains(QString::fromLatin1(kErroreVariabile))) << risultato.toStdString();
    EXPECT_FALSE(risultato.contains(QStringLiteral("#IMMOBILI$")));
    for (const QString &nome : VariabiliOrdinarie())
        EXPECT_FALSE(risultato.contains(nome)) << nome.toStdString();
    for (const QString &nome : VariabiliLotto())
        EXPECT_FALSE(risultato.contains(nome)) << nome.toStdString();
    // Nor the marker of a lot paragraph.
    EXPECT_FALSE(TestoDaRTF(risultato).contains(u'~')) << risultato.toStdString();
}

TEST(TestiCompleti, CourtAndOrdinaryReportsLeaveNoPlaceholder)
{
    Composizione k;
    senzaSegnaposti(k.sostituzione.SostituisciVariabiliLotto(1, testoCompleto(true), true));
    senzaSegnaposti(k.sostituzione.SostituisciVariabili(testoCompleto(false), true));
    // The same text is replaced once more with the RTF flag off, because values are built along a
    // different path and could leave a name behind there.
    senzaSegnaposti(k.sostituzione.SostituisciVariabili(testoCompleto(false), false));
}

TEST(TestiCompleti, TheReplacedRtfReadsBackAsText)
{
    Composizione k;
    const QString testo = TestoDaRTF(k.sostituzione.SostituisciVariabiliLotto(1, testoCompleto(true), true));
    // A backslash in the text read back would mean that a value was escaped twice or that a code
    // was taken for text.
    EXPECT_FALSE(testo.contains(u'\\')) << testo.toStdString();
    // The phrases come from different kinds of value: a stored text, the amounts, the method, the
    // list of clients, the agreement forms, a name in bold and a lot text from the stub. One kind
    // lost on the way to RTF and back is thus named by its own failure.
    for (const char *frase : {"Il Giudice del Tribunale di Velletri chiede la stima.", "- per il Lotto 1 € 203.000,00",
             "Stima per confronto diretto.", "Conforme alla norma UNI 11612.", "- ROSSI MARIO, nato a Roma (RM)",
             "degli immobili siti in Roma (RM)", "Gli immobili risultano censiti come segue", "Dott. PAOLO NERI",
             "[valutazione-lotto del lotto 1 rtf]"}) {
        EXPECT_TRUE(testo.contains(QString::fromUtf8(frase))) << frase;
    }
}

TEST(TestiCompleti, EveryNodeOfTheShippedTemplatesIsReplaced)
{
    for (const char *modello : {"PERIZIE/RELAZIONE STANDARD.XML", "PERIZIE/RELAZIONE ESECUZIONE.XML"}) {
        // Adds the name of the template to any failure raised inside senzaSegnaposti(), which does
        // not know which file it is checking.
        SCOPED_TRACE(modello);
        Composizione k;
        ClientDataSet perizia;
        perizia.loadFromFile(QDir(CartellaSistema()).filePath(QString::fromLatin1(modello)));
        for (perizia.first(); !perizia.eof(); perizia.next()) {
            const QString testo = perizia.fieldByName(QStringLiteral("TESTO")).asString();
            // The tilde decides the call: a node that holds one needs a lot number and goes
            // through the lot method, the others through the ordinary one. Sending a lot node to
            // the ordinary method would leave its placeholders in the text.
            senzaSegnaposti(testo.contains(u'~') ? k.sostituzione.SostituisciVariabiliLotto(2, testo, true)
                                                 : k.sostituzione.SostituisciVariabili(testo, true));
        }
    }
}

TEST(VociMenuVariabili, ShippedCatalogueListsEveryReportPlaceholder)
{
    const std::vector<VoceMenuVariabili> voci = VociMenuVariabili(CartellaSistema(), QStringLiteral("01"));
    // Stops the test here, since front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(voci.empty());
    EXPECT_TRUE(voci.front().lIntestazione);
    EXPECT_EQ(voci.front().cNome, QStringLiteral("Dati generali"));
    QStringList nomi;
    for (const VoceMenuVariabili &v : voci) {
        // Headings only name a group in the menu, so they are kept out of the names compared below
        // and need no RTF description.
        if (!v.lIntestazione) {
            nomi << v.cNome;
            EXPECT_TRUE(v.cDescrizione.startsWith(QStringLiteral("{\\rtf1"))) << v.cNome.toStdString();
        }
    }
    // Checked in one direction: each placeholder the code replaces must be in the catalogue, while
    // entries unknown to these two lists do not fail the test.
    for (const QString &nome : VariabiliOrdinarie() + VariabiliLotto())
        EXPECT_TRUE(nomi.contains(nome)) << nome.toStdString();
    EXPECT_TRUE(VociMenuVariabili(CartellaSistema(), QStringLiteral("10")).empty());
}

TEST(VociMenuVariabili, FiltersByGroupInDisplayOrder)
{
    TempFolder cartella;
    ClientDataSet variabili;
    // Two characters used as two flags, one for each group. A row marked "11" belongs to both, so
    // asking for "10" also finds it, and so does asking for "01".
    variabili.addField(QStringLiteral("TIPO"), ftWideString, 2);
    variabili.addField(QStringLiteral("NOME"), ftWideString, 100);
    variabili.addField(QStringLiteral("DESCRIZIONE"), ftMemo);
    variabili.addField(QStringLiteral("SEPARATOR"), ftBoolean);
    variabili.addField(QStringLiteral("ORDINE"), ftInteger);
    variabili.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    variabili.createDataSet();
    const auto riga = [&](const char *tipo, const char *nome, bool separatore, int ordine) {
        variabili.append();
        variabili.fieldByName(QStringLiteral("TIPO")).setAsString(QString::fromLatin1(tipo));
        variabili.fieldByName(QStringLiteral("NOME")).setAsString(QString::fromLatin1(nome));
        variabili.fieldByName(QStringLiteral("SEPARATOR")).setAsBoolean(separatore);
        variabili.fieldByName(QStringLiteral("ORDINE")).setAsInteger(ordine);
        variabili.post();
    };
    // The rows are added out of order on purpose: the expected sequence, 10 for the heading, 20
    // and then 30, can only come from ORDINE. Asking for "10" leaves out the row marked "01".
    riga("10", "$LETTERA$", false, 30);
    riga("11", "Comuni", true, 10);
    riga("01", "$RELAZIONE$", false, 20);
    riga("11", "$ENTRAMBI$", false, 20);
    variabili.saveToFile(cartella.filePath(QStringLiteral("VARIABILI.CDS")));

    QStringList nomi;
    for (const VoceMenuVariabili &v : VociMenuVariabili(cartella.path(), QStringLiteral("10")))
        nomi << v.cNome;
    EXPECT_EQ(
        nomi, (QStringList {QStringLiteral("Comuni"), QStringLiteral("$ENTRAMBI$"), QStringLiteral("$LETTERA$")}));
    // The heading, $RELAZIONE$ and $ENTRAMBI$: the two rows marked "11" are counted for this group
    // as well.
    EXPECT_EQ(VociMenuVariabili(cartella.path(), QStringLiteral("01")).size(), 3u);
    // A folder without the catalogue raises an error, unlike a group without rows, which gives an
    // empty list.
    EXPECT_THROW(VociMenuVariabili(cartella.filePath(QStringLiteral("manca")), QStringLiteral("01")), ValtorError);
}

} // namespace

namespace {

// A value holding RTF's own characters is printed as written: it cannot open groups or add control words.
TEST(ValoriRTF, AValueCannotActAsRtf)
{
    Composizione k;
    // Puts the cursor on the client to change, because scrivi() writes to the current record.
    k.p.VaiASoggetto(QStringLiteral("ROSSI"));
    // The closing brace would end the group early, \par would break the line and \b0 would switch
    // off the bold of the name if they reached the RTF unescaped.
    k.scrivi(k.p.SOGGETTI, "NOME", QStringLiteral("Mario}{\\par\\b0 x"));
    k.scrivi(k.p.DATI, "METODOLOGIASTIMA", QStringLiteral("Stima {\\i diretta}"));
    const QString rtf = k.sostituzione.SostituisciVariabili(
        QStringLiteral("{\\rtf1 $ELENCOCOMMITTENTI$ $METODOLOGIASTIMA$\\par}"), true);
    // Reading the RTF back is what proves the escaping: the characters come out as typed only if
    // the reader took them for text and not for codes.
    const QString testo = TestoDaRTF(rtf);
    EXPECT_TRUE(testo.contains(QStringLiteral("Mario}{\\par\\b0 x"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Stima {\\i diretta}"))) << testo.toStdString();
    // The routines' own codes still work: the clients' names stay bold.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b ")));
}

} // namespace

namespace {

// The shipped ordinary template read as it is printed for a document of two lots: the amount of each lot on a
// line of its own in the conclusions, and the clients' list not breaking a sentence.
TEST(TestiCompleti, TheShippedTemplateReadsWellWithTwoLots)
{
    Composizione k;
    ClientDataSet perizia;
    perizia.loadFromFile(QDir(CartellaSistema()).filePath(QStringLiteral("PERIZIE/RELAZIONE STANDARD.XML")));
    // Finds a node of the template by its title, starting from the first record at each call, and
    // returns its text as it would be read after the replacement.
    const auto testo = [&](const char *titolo) {
        for (perizia.first(); !perizia.eof(); perizia.next())
            if (perizia.fieldByName(QStringLiteral("DESCRIZIONE")).asString() == QLatin1String(titolo))
                return TestoDaRTF(
                    k.sostituzione.SostituisciVariabili(perizia.fieldByName(QStringLiteral("TESTO")).asString(), true));
        // An unknown title gives an empty text. The callers assert that it is not empty, so a node
        // renamed in the template fails the test instead of passing the negative checks below.
        return QString();
    };
    const QString conclusioni = testo("CONCLUSIONI");
    ASSERT_FALSE(conclusioni.isEmpty());
    EXPECT_TRUE(conclusioni.contains(QStringLiteral("- per il Lotto 1 €"))) << conclusioni.toStdString();
    // This is what would be read if the euro sign written in the template stayed before the list
    // of the lots.
    EXPECT_FALSE(conclusioni.contains(QStringLiteral("€ -"))) << conclusioni.toStdString();
    const QString premessa = testo("PREMESSA");
    ASSERT_FALSE(premessa.isEmpty());
    // A line that starts with a comma means that the list of clients ended its paragraph in the
    // middle of a sentence, leaving the rest of it on the next line.
    for (const QString &riga : premessa.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        EXPECT_FALSE(riga.trimmed().startsWith(u',')) << premessa.toStdString();
}

} // namespace
