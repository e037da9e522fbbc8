/*
 * Checks the archives from which a document is filled: entries copied into its sections, criteria
 * and estimate texts, people, default questions, zone and town lookups, and the check list printed
 * to PDF. Datasets are built in memory by Crea, or by CreaSezione when the real section layout and
 * its range by property matter. The usual path is to fill an archive, call one function and read
 * the target column by column with Colonna. Since Colonna moves the cursor, a test that then needs
 * a certain row has to locate it again.
 */
#include "common/dataset_routines.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "store/archivisistema.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

#ifdef VALTOR_HAS_POPPLER
#include <poppler-qt6.h>
#endif

namespace {

// One field of a dataset written out by hand; dimensione goes to addField as it is, with 0 for the
// types here that need no size.
struct CampoProva {
    const char *nome;
    FieldType tipo;
    int dimensione;
};

// Leaves the dataset open and empty. Names are taken as Latin-1, so they should stay plain ASCII.
void Crea(ClientDataSet &ds, std::initializer_list<CampoProva> campi)
{
    for (const CampoProva &c : campi)
        ds.addField(QLatin1String(c.nome), c.tipo, c.dimensione);
    ds.createDataSet();
}

// A document section restricted to the focused property, as the window keeps it.
void CreaSezione(ClientDataSet &ds, DocTable tabella, qint64 nIDImmobile)
{
    defineFields(ds, layoutOf(tabella), TableLayout::Form::Loaded);
    // Within one property the rows sort by ORDINE and then by id, which is the order in which
    // Colonna reads them.
    ds.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    ds.createDataSet();
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    // The range applies to the leading field of the active index, so the index has to be selected
    // first. Rows of other properties are then hidden, not removed.
    ds.setRange({nIDImmobile}, {nIDImmobile});
}

// Reads the rows in the order of the active index and within the active range, and leaves the
// cursor past the last row.
QVariantList Colonna(ClientDataSet &ds, const char *campo)
{
    QVariantList valori;
    for (ds.first(); !ds.eof(); ds.next())
        valori << ds.fieldByName(QLatin1String(campo)).value();
    return valori;
}

// Row i + 1 gets the tick spunte[i], an automatic id and a text with the same number, so the text
// alone tells which archive entry was copied.
void ArchivioServitu(ClientDataSet &ds, const QList<bool> &spunte)
{
    Crea(ds, {{"IDUNICO", ftAutoInc, 0}, {"SELEZIONATO", ftBoolean, 0}, {"DESCRIZIONE", ftWideMemo, 0}});
    for (int i = 0; i < spunte.size(); ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("SELEZIONATO")).setAsBoolean(spunte.at(i));
        ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Servitù %1").arg(i + 1));
        ds.post();
    }
}

class PrelievoArchivi : public ::testing::Test {
protected:
    TempFolder cartella;
    // Declared after cartella because it is initialised from it. The file does not exist until the
    // function under test writes it.
    QString percorso = cartella.filePath(QStringLiteral("SERVITU.CDS"));
};

// Ticks on entries 1, 3 and 4 have to give three rows in that order. Each one takes its own new id
// as ORDINE, so it lands after the rows already there.
TEST_F(PrelievoArchivi, ServituSpuntateInOrdineDelFileConOrdinePariAlProprioId)
{
    ClientDataSet archivio, servitu;
    ArchivioServitu(archivio, {true, false, true, true});
    CreaSezione(servitu, DocTable::SERVITU, 7);
    // A row of another property comes first: the new ids are not the archive's.
    servitu.cancelRange();
    servitu.append();
    servitu.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(3);
    servitu.post();
    // Restores the view on property 7, so that the columns read below do not include the row of
    // property 3.
    servitu.setRange({7}, {7});

    EXPECT_EQ(PrelevaServitu(archivio, percorso, servitu, 7), 3);

    EXPECT_EQ(Colonna(servitu, "DESCRIZIONE"), QVariantList({"Servitù 1", "Servitù 3", "Servitù 4"}));
    EXPECT_EQ(Colonna(servitu, "ORDINE"), Colonna(servitu, "IDUNICO"));
    EXPECT_EQ(Colonna(servitu, "TIPOLOGIA"), QVariantList({"Esistente", "Esistente", "Esistente"}));
    EXPECT_EQ(Colonna(servitu, "STAMPASCHEDAIMMOBILE"), QVariantList({true, true, true}));
    EXPECT_EQ(Colonna(servitu, "IDIMMOBILE"), QVariantList({7, 7, 7}));
    // The stored archive keeps no ticks, in the binary form.
    ClientDataSet riletto;
    // Reads the archive back from disk, because the ticks in memory would not show what was saved.
    riletto.loadFromFile(percorso);
    EXPECT_EQ(Colonna(riletto, "SELEZIONATO"), QVariantList({false, false, false, false}));
    // An archive in XML form would begin with this character.
    EXPECT_NE(cartella.read(QStringLiteral("SERVITU.CDS")).left(1), QByteArray("<"));
}

// The target was never given fields nor opened, so copying into it throws. The archive must be on
// disk all the same, with the second entry still ticked, so that the user's choice is not lost.
TEST_F(PrelievoArchivi, UnPrelievoFallitoScriveLArchivioConLeSpunteComeErano)
{
    ClientDataSet archivio, chiusa;
    ArchivioServitu(archivio, {false, true});
    EXPECT_ANY_THROW(PrelevaServitu(archivio, percorso, chiusa, 1));
    ClientDataSet riletto;
    riletto.loadFromFile(percorso);
    EXPECT_EQ(Colonna(riletto, "SELEZIONATO"), QVariantList({false, true}));
}

// This archive also has NOTE, and both texts have to reach the section unchanged. The ORDINE rule
// is the same as for the servitù.
TEST_F(PrelievoArchivi, AltraDocumentazioneCopiaDescrizioneENote)
{
    ClientDataSet archivio, altro;
    Crea(archivio,
        {{"IDUNICO", ftAutoInc, 0}, {"SELEZIONATO", ftBoolean, 0}, {"DESCRIZIONE", ftWideString, 100},
            {"NOTE", ftWideMemo, 0}});
    archivio.append();
    archivio.fieldByName(QStringLiteral("SELEZIONATO")).setAsBoolean(true);
    archivio.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Certificato di agibilità"));
    archivio.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("Rilasciato dal Comune"));
    archivio.post();
    CreaSezione(altro, DocTable::ALTRO, 2);
    EXPECT_EQ(PrelevaAltraDocumentazione(archivio, cartella.filePath(QStringLiteral("A.CDS")), altro, 2), 1);
    EXPECT_EQ(Colonna(altro, "DESCRIZIONE"), QVariantList({"Certificato di agibilità"}));
    EXPECT_EQ(Colonna(altro, "NOTE"), QVariantList({"Rilasciato dal Comune"}));
    EXPECT_EQ(Colonna(altro, "ORDINE"), Colonna(altro, "IDUNICO"));
}

// The entries are chosen by the list passed in and not by ticks: this archive has no SELEZIONATO
// field, and no path is given to save it to.
TEST_F(PrelievoArchivi, VincoliNellOrdineDellaGrigliaSenzaScrivereLArchivio)
{
    ClientDataSet archivio, vincoli;
    Crea(archivio, {{"IDUNICO", ftAutoInc, 0}, {"DESCRIZIONE", ftWideString, 50}, {"NOTE", ftWideMemo, 0}});
    for (const char *d : {"Paesaggistico", "Idrogeologico", "Cimiteriale"}) {
        archivio.append();
        archivio.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QLatin1String(d));
        archivio.post();
    }
    CreaSezione(vincoli, DocTable::VINCOLI, 4);
    // An empty choice is valid: it adds nothing and returns 0.
    EXPECT_EQ(PrelevaVincoli(archivio, {}, vincoli, 4), 0);
    EXPECT_TRUE(vincoli.isEmpty());
    // The list {3, 1} asks for the third entry before the first, and the section must keep that
    // order rather than the archive's.
    EXPECT_EQ(PrelevaVincoli(archivio, {3, 1}, vincoli, 4), 2);
    // The page orders them by ORDINE = own id, as rows added on the page.
    EXPECT_EQ(Colonna(vincoli, "DESCRIZIONE"), QVariantList({"Cimiteriale", "Paesaggistico"}));
    EXPECT_EQ(Colonna(vincoli, "STAMPASCHEDAIMMOBILE"), QVariantList({true, true}));
}

// The da and a are the two ends of a percentage range, and 0 stands for an end that is not set.
struct CasoRange {
    const char *name;
    double da, a;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoRange)

class RangeCriterio : public ::testing::TestWithParam<CasoRange> { };

TEST_P(RangeCriterio, Frase)
{
    // The expected texts use a decimal comma and a dot for thousands, so both are fixed here and
    // the result does not depend on the machine's settings.
    ScopedFormatSettings formato(u',', u'.');
    EXPECT_EQ(TestoRangeCriterio(GetParam().da, GetParam().a), QString::fromUtf8(GetParam().atteso));
}

// With both ends at 0 the text is empty. The upper end alone keeps its small "al", as the phrase
// does not change when it stands first. The last case shows the grouping: 1234.5 becomes 1.234,50.
INSTANTIATE_TEST_SUITE_P(Criteri, RangeCriterio,
    ::testing::Values(CasoRange {"nessuno", 0, 0, ""}, CasoRange {"soloDa", 10, 0, "Dal 10,00%"},
        CasoRange {"soloA", 0, 40, "al 40,00%"}, CasoRange {"entrambi", 25, 35, "Dal 25,00% al 35,00%"},
        CasoRange {"migliaia", 1234.5, 0, "Dal 1.234,50%"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CriteriSuperfici, DestinazioneConESenzaNote)
{
    ScopedFormatSettings formato(u',', u'.');
    ClientDataSet criteri;
    Crea(criteri,
        {{"IDUNICO", ftAutoInc, 0}, {"DESCRIZIONE", ftWideString, 100}, {"NOTE", ftWideMemo, 0}, {"VALORE", ftBCD, 2},
            {"RANGEDA", ftBCD, 2}, {"RANGEA", ftBCD, 2}});
    criteri.append();
    criteri.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Balconi"));
    criteri.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("Fino a 25 mq"));
    criteri.fieldByName(QStringLiteral("VALORE")).setAsFloat(30);
    criteri.fieldByName(QStringLiteral("RANGEDA")).setAsFloat(25);
    criteri.fieldByName(QStringLiteral("RANGEA")).setAsFloat(35);
    criteri.post();

    ClientDataSet superfici;
    CreaSezione(superfici, DocTable::SUPERFICI, 1);
    // PrelevaCriteri is given no property id, so the range is lifted to let the check reach the
    // new rows whatever property they carry.
    superfici.cancelRange();
    // The same criterion listed twice has to give two rows: repeated entries are not merged.
    EXPECT_EQ(PrelevaCriteri(criteri, {1, 1}, superfici), 2);
    superfici.first();
    EXPECT_EQ(superfici.fieldByName(QStringLiteral("NOTEDESCRIZIONE")).asString(), "Fino a 25 mq");
    EXPECT_EQ(superfici.fieldByName(QStringLiteral("NOTECOEFFICIENTE")).asString(), "Dal 25,00% al 35,00%");
    EXPECT_DOUBLE_EQ(superfici.fieldByName(QStringLiteral("COEFFICIENTE")).asFloat(), 30);

    // The calculator's dataset has no notes: only the description and the coefficient.
    ClientDataSet calcolatore;
    // NOTEDESCRIZIONE and NOTECOEFFICIENTE are left out on purpose: writing a criterion here must
    // not fail for want of them.
    Crea(calcolatore, {{"DESCRIZIONE", ftWideString, 100}, {"COEFFICIENTE", ftBCD, 2}, {"SUPERFICIE", ftBCD, 2}});
    calcolatore.append();
    calcolatore.fieldByName(QStringLiteral("SUPERFICIE")).setAsFloat(12);
    calcolatore.post();
    // Writes into the row that is already current: the count stays 1 and SUPERFICIE keeps its 12.
    // The function posts the row itself, which is why the state is Browse afterwards.
    ScriviCriterioInSuperficie(criteri, calcolatore, false);
    EXPECT_EQ(calcolatore.recordCount(), 1);
    EXPECT_EQ(calcolatore.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), "Balconi");
    EXPECT_DOUBLE_EQ(calcolatore.fieldByName(QStringLiteral("SUPERFICIE")).asFloat(), 12);
    EXPECT_EQ(calcolatore.state(), DataSetState::Browse);
}

// The title is put in capitals and brackets, and the notes follow on a new line only when there
// are any. Without a title the notes are dropped too. TestoSenzaACapo takes out both kinds of line
// break and puts no space in their place, so "a" and "b" end up joined.
TEST(TestiArchivi, AltraDocumentazioneInGriglia)
{
    EXPECT_EQ(TestoAltraDocumentazione("Planimetria", ""), "[PLANIMETRIA]");
    EXPECT_EQ(TestoAltraDocumentazione("Planimetria", "catastale"), "[PLANIMETRIA]\r\ncatastale");
    EXPECT_EQ(TestoAltraDocumentazione("", "solo note"), "");
    EXPECT_EQ(TestoSenzaACapo("a\r\nb\nc"), "abc");
}

class Persone : public ::testing::Test {
protected:
    // The heading uses other names for the same data, such as NUMTEL for TELEFONO, so seeding has
    // to map the fields and cannot copy by name alone. RAGIONESOCIALE is left unset to see what
    // seeding does with a missing value.
    void SetUp() override
    {
        Crea(archivio,
            {{"IDUNICO", ftAutoInc, 0}, {"COGNOME-RAGSOC", ftWideString, 60}, {"NOME", ftWideString, 60},
                {"CODFIS", ftWideString, 16}, {"PIVA", ftWideString, 11}, {"TELEFONO", ftWideString, 20},
                {"EMAIL", ftWideString, 100}});
        // The index is added before the rows, so each person added later is read back in its
        // sorted place.
        IndicizzaPersone(archivio);
        Crea(intestazione,
            {{"RAGIONESOCIALE", ftWideString, 100}, {"CODFIS", ftWideString, 16}, {"PIVA", ftWideString, 11},
                {"NUMTEL", ftWideString, 20}, {"EMAIL", ftWideString, 100}});
        intestazione.append();
        intestazione.fieldByName(QStringLiteral("PIVA")).setAsString(QStringLiteral("01234567890"));
        intestazione.fieldByName(QStringLiteral("NUMTEL")).setAsString(QStringLiteral("06 1234567"));
        intestazione.post();
    }
    void Aggiungi(const QString &cognome, const QString &nome, const QString &email)
    {
        archivio.append();
        archivio.fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(cognome);
        archivio.fieldByName(QStringLiteral("NOME")).setAsString(nome);
        archivio.fieldByName(QStringLiteral("EMAIL")).setAsString(email);
        archivio.post();
    }
    ClientDataSet archivio, intestazione;
};

// The first call adds one row from the heading, even though the business name is empty. The second
// finds that row, returns false and adds nothing, so calling it at each opening does not pile up
// copies.
TEST_F(Persone, SeminaSoloSuArchivioVuoto)
{
    EXPECT_TRUE(SeminaProfessionisti(archivio, intestazione));
    EXPECT_EQ(archivio.fieldByName(QStringLiteral("PIVA")).asString(), "01234567890");
    EXPECT_EQ(archivio.fieldByName(QStringLiteral("TELEFONO")).asString(), "06 1234567");
    EXPECT_TRUE(archivio.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString().isEmpty());
    EXPECT_FALSE(SeminaProfessionisti(archivio, intestazione));
    EXPECT_EQ(archivio.recordCount(), 1);
}

// Two people with the same name are both kept, and the index lists BIANCHI before them although it
// was added second. The copy then has to overwrite the row in place rather than add one.
TEST_F(Persone, OmonimiTenutiEProfessionistaSovrascriveICampiDellArchivio)
{
    Aggiungi("ROSSI", "MARIO", "");
    Aggiungi("BIANCHI", "ANNA", "a@b.it");
    Aggiungi("ROSSI", "MARIO", "m@r.it");
    EXPECT_EQ(Colonna(archivio, "COGNOME-RAGSOC"), QVariantList({"BIANCHI", "ROSSI", "ROSSI"}));

    ClientDataSet professionista;
    Crea(professionista,
        {{"COGNOME-RAGSOC", ftWideString, 60}, {"NOME", ftWideString, 60}, {"EMAIL", ftWideString, 100},
            {"ALBO", ftWideString, 150}});
    professionista.append();
    professionista.fieldByName(QStringLiteral("EMAIL")).setAsString(QStringLiteral("vecchia@x.it"));
    professionista.fieldByName(QStringLiteral("ALBO")).setAsString(QStringLiteral("Geometri"));
    professionista.post();
    // Id 1 is the first ROSSI, the one without an e-mail. Picking it shows that an empty archive
    // value also overwrites: the old address must go, while ALBO, which the archive does not have,
    // must stay.
    archivio.locate(QStringLiteral("IDUNICO"), {1});
    CopiaProfessionista(archivio, professionista);
    EXPECT_EQ(professionista.recordCount(), 1);
    EXPECT_EQ(professionista.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), "ROSSI");
    EXPECT_TRUE(professionista.fieldByName(QStringLiteral("EMAIL")).asString().isEmpty());
    EXPECT_EQ(professionista.fieldByName(QStringLiteral("ALBO")).asString(), "Geometri");
}

// Nothing stops the same person from being added twice: each call appends a row from the archive's
// current one.
TEST_F(Persone, LoStessoGiudiceDueVolte)
{
    Aggiungi("VERDI", "LUCA", "");
    ClientDataSet soggetti;
    defineFields(soggetti, layoutOf(DocTable::SOGGETTI), TableLayout::Form::Loaded);
    soggetti.createDataSet();
    AppendiGiudice(archivio, soggetti);
    AppendiGiudice(archivio, soggetti);
    EXPECT_EQ(Colonna(soggetti, "COGNOME-RAGSOC"), QVariantList({"VERDI", "VERDI"}));
}

class Quesiti : public ::testing::Test {
protected:
    void SetUp() override
    {
        Crea(ds,
            {{"IDUNICO", ftAutoInc, 0}, {"TITOLO", ftWideString, 100}, {"QUESITO", ftWideMemo, 0},
                {"DEFAULT", ftBoolean, 0}});
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("QUESITO")).setAsString(QStringLiteral("Q%1").arg(i));
            // Only the first question starts as the default, which is the state that the connected
            // rule has to preserve.
            ds.fieldByName(QStringLiteral("DEFAULT")).setAsBoolean(i == 1);
            ds.post();
        }
        // Connected after the rows are in, so filling them does not set off the rule.
        scollega = CollegaDefaultQuesito(ds);
    }
    // Disconnects while ds still exists, as the members are destroyed only after TearDown.
    void TearDown() override { scollega(); }
    // Changes the flag through edit and post, as a user would in the grid, so that the connected
    // rule gets to act.
    void Imposta(qint64 id, bool valore)
    {
        ds.locate(QStringLiteral("IDUNICO"), {id});
        ds.edit();
        ds.fieldByName(QStringLiteral("DEFAULT")).setAsBoolean(valore);
        PostSeInModificaLocale();
    }
    // Posts only if the row is still being edited; if the connected rule has already brought the
    // dataset back to Browse, there is nothing left to post.
    void PostSeInModificaLocale()
    {
        if (ds.state() != DataSetState::Browse)
            ds.post();
    }
    ClientDataSet ds;
    std::function<void()> scollega;
};

// Setting question 2 as default clears question 1. Clearing question 2 is undone, since that would
// leave no default at all.
TEST_F(Quesiti, UnSoloDefaultENonSiTogliLUnico)
{
    EXPECT_EQ(QuesitoDefault(ds), "Q1");
    Imposta(2, true);
    EXPECT_EQ(Colonna(ds, "DEFAULT"), QVariantList({false, true, false}));
    EXPECT_EQ(QuesitoDefault(ds), "Q2");
    Imposta(2, false);
    EXPECT_EQ(Colonna(ds, "DEFAULT"), QVariantList({false, true, false}));
    // Deleting the default is allowed and promotes no other question, so callers of QuesitoDefault
    // must be ready for an empty text.
    ds.locate(QStringLiteral("IDUNICO"), {2});
    ds.remove();
    EXPECT_EQ(QuesitoDefault(ds), "");
}

// Positions 0 and 1 exclude each other: ticking 1 clears 0, and ticking 0 again clears 1. Position
// 3 is independent and keeps its tick throughout.
TEST(MetodiStima, ConfrontoDirettoEMcaSiEscludonoETestiUnitiDaUnACapo)
{
    QList<bool> spunte(5, false);
    SpuntaMetodoStima(spunte, 0, true);
    SpuntaMetodoStima(spunte, 1, true);
    SpuntaMetodoStima(spunte, 3, true);
    EXPECT_EQ(spunte, QList<bool>({false, true, false, true, false}));
    SpuntaMetodoStima(spunte, 0, true);
    EXPECT_EQ(spunte, QList<bool>({true, false, false, true, false}));

    ClientDataSet metodi;
    Crea(metodi, {{"IDUNICO", ftAutoInc, 0}, {"TITOLO", ftWideString, 100}, {"DESCRIZIONE", ftWideMemo, 0}});
    for (const char *d : {"Diretto", "MCA", "Reddito", "Costo", "Libera"}) {
        metodi.append();
        metodi.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QLatin1String(d));
        metodi.post();
    }
    // Here the numbers start from 1, unlike the tick positions above, so 1 and 4 pick "Diretto"
    // and "Costo". The texts are joined by a line break with none at the end.
    EXPECT_EQ(TestiMetodiStima(metodi, {1, 4}), "Diretto\r\nCosto");
    EXPECT_EQ(TestiMetodiStima(metodi, {}), "");
}

TEST(ZoneEComuni, RisultatoZonaERicercaComune)
{
    // Both outputs start from values that no case expects, so the first check fails if the
    // function leaves them alone.
    qint64 id = -1;
    QString zona = QStringLiteral("x");
    // The id comes before the separator and the zone name after it. An id of 0 with no name is the
    // result for no zone, and a text without any separator also gives 0.
    SeparaRisultatoZona(QStringLiteral("0§"), id, zona);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(zona, "");
    SeparaRisultatoZona(QStringLiteral("12§Zona B"), id, zona);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(zona, "Zona B");
    SeparaRisultatoZona(QString(), id, zona);
    EXPECT_EQ(id, 0);

    ClientDataSet comuni;
    Crea(comuni, {{"AUTOINC", ftAutoInc, 0}, {"COMUNE", ftWideString, 60}});
    for (const char *c : {"ABANO TERME", "ABBADIA LARIANA", "ROMA"}) {
        comuni.append();
        comuni.fieldByName(QStringLiteral("COMUNE")).setAsString(QLatin1String(c));
        comuni.post();
    }
    // The case of the typed text does not matter. With "ab" two towns would fit and the first is
    // taken; one more letter moves on to ABBADIA LARIANA.
    EXPECT_TRUE(CercaComune(comuni, QStringLiteral("ab")));
    EXPECT_EQ(comuni.fieldByName(QStringLiteral("COMUNE")).asString(), "ABANO TERME");
    EXPECT_TRUE(CercaComune(comuni, QStringLiteral("abb")));
    // A search that finds nothing leaves the cursor on the town found before, so a typing slip
    // does not make the selection jump.
    EXPECT_FALSE(CercaComune(comuni, QStringLiteral("abbx")));
    EXPECT_EQ(comuni.fieldByName(QStringLiteral("COMUNE")).asString(), "ABBADIA LARIANA");
}

struct CasoNome {
    const char *name;
    const char *testo;
    bool valido;
};
VALTOR_PRINT_CASE_NAME(CasoNome)

class NomiUtente : public ::testing::TestWithParam<CasoNome> { };

TEST_P(NomiUtente, Validita)
{
    EXPECT_EQ(NomeFileUtenteValido(QString::fromUtf8(GetParam().testo)), GetParam().valido);
}

// Spaces, digits and accents are accepted. Refused are blank names, both slashes, the colon,
// control characters, a dot at the start and two dots in a row wherever they stand, so even "a..b"
// fails.
INSTANTIATE_TEST_SUITE_P(Schemi, NomiUtente,
    ::testing::Values(CasoNome {"semplice", "Villetta a schiera", true}, CasoNome {"accenti", "Unità 2", true},
        CasoNome {"vuoto", "  ", false}, CasoNome {"barra", "a/b", false}, CasoNome {"barraInversa", "a\\b", false},
        CasoNome {"risalita", "..", false}, CasoNome {"risalitaInterna", "a..b", false},
        CasoNome {"puntoIniziale", ".nascosto", false}, CasoNome {"controllo", "a\tb", false},
        CasoNome {"duePunti", "c:x", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The check list printed to PDF.
class CheckList : public ::testing::Test {
protected:
    // The index goes in before the rows, so the printout can follow it. The business name set here
    // is what the tests look for in the footer.
    void SetUp() override
    {
        Crea(documenti, {{"IDUNICO", ftAutoInc, 0}, {"ORDINE", ftInteger, 0}, {"DESCRIZIONE", ftWideMemo, 0}});
        IndicizzaDocumentazione(documenti);
        impostazioni.cRagioneSociale = QStringLiteral("Studio Tecnico Rossi");
    }
    // The row is created by the same function that the program uses, and only then edited to give
    // it a text, so its ORDINE is not set by hand here.
    void Aggiungi(const QString &testo)
    {
        AppendiDocumentazione(documenti);
        documenti.edit();
        documenti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(testo);
        documenti.post();
    }
    // Prints the current state of documenti and impostazioni, so a test has to change them before
    // calling it.
    QString Stampa()
    {
        const QString file = cartella.filePath(QStringLiteral("DOCUMENTAZIONE OCCORENTE.PDF"));
        StampaDocumentazioneOccorrente(documenti, impostazioni, file);
        return file;
    }
    // Returns one string per page. Without Poppler the strings are empty and only their number
    // counts, which is why the checks on the text sit under the same condition as this code.
    static QStringList TestiPagine(const QString &file)
    {
        QStringList testi;
#ifdef VALTOR_HAS_POPPLER
        auto doc = Poppler::Document::load(file);
        // An unreadable file gives an empty list, so the page count asserted by each test fails
        // instead of the program crashing.
        if (!doc)
            return testi;
        for (int i = 0; i < doc->numPages(); ++i)
            testi << doc->page(i)->text(QRectF());
#else
        const int n = PdfDocument::load(file).pageCount();
        for (int i = 0; i < n; ++i)
            testi << QString();
#endif
        return testi;
    }
    TempFolder cartella;
    ClientDataSet documenti;
    ImpostazioniCheckList impostazioni;
};

// An empty list still has to print one full page, with title, business name and page number.
TEST_F(CheckList, ArchivioVuotoStampaTitoloEPiede)
{
    const QStringList pagine = TestiPagine(Stampa());
    ASSERT_EQ(pagine.size(), 1);
#ifdef VALTOR_HAS_POPPLER
    EXPECT_TRUE(pagine.at(0).contains("DOCUMENTAZIONE OCCORRENTE"));
    EXPECT_TRUE(pagine.at(0).contains("Studio Tecnico Rossi"));
    EXPECT_TRUE(pagine.at(0).contains("Pagina 1 di 1"));
#endif
}

TEST_F(CheckList, VociInOrdineEPiedeSenzaNumeriQuandoSpenti)
{
    // The blank lines at the end of the text must not push the second entry onto another page.
    Aggiungi(QStringLiteral("Atto di provenienza\r\n\r\n"));
    Aggiungi(QStringLiteral("Visura catastale storica"));
    documenti.first();
    // The cursor is on the first entry, and this call moves it one place down, so the second one
    // is printed first.
    SpostaRecord(documenti, false, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), 0);
    // Turns off the page numbers only: the business name has to stay in the footer.
    impostazioni.lNumeriPagina = false;
    const QStringList pagine = TestiPagine(Stampa());
    ASSERT_EQ(pagine.size(), 1);
#ifdef VALTOR_HAS_POPPLER
    const QString t = pagine.at(0);
    EXPECT_LT(t.indexOf("Visura catastale storica"), t.indexOf("Atto di provenienza"));
    EXPECT_FALSE(t.contains("Pagina"));
    EXPECT_TRUE(t.contains("Studio Tecnico Rossi"));
#endif
}

// Each entry repeats a 32-character phrase 30 times, so twelve of them come to more than 11,000
// characters and cannot fit on one page.
TEST_F(CheckList, UnaVoceLungaProsegueSullaPaginaSeguente)
{
    for (int i = 1; i <= 12; ++i)
        Aggiungi(
            QStringLiteral("Documento %1: ").arg(i) + QStringLiteral("testo della voce da raccogliere ").repeated(30));
    const QStringList pagine = TestiPagine(Stampa());
    ASSERT_GE(pagine.size(), 2);
#ifdef VALTOR_HAS_POPPLER
    // One arg call fills both places, because the marker is the same: with three pages the text
    // sought is "Pagina 3 di 3". The first page must already show the full total.
    EXPECT_TRUE(pagine.last().contains(QStringLiteral("Pagina %1 di %1").arg(pagine.size())));
    EXPECT_TRUE(pagine.first().contains(QStringLiteral("Pagina 1 di %1").arg(pagine.size())));
#endif
}

TEST(ImpostazioniCheckListDocumento, FontENumeriDallaTabellaDiStampa)
{
    ClientDataSet stampa;
    Crea(stampa, {{"FONTNAME", ftWideString, 50}, {"STAMPANUMEROPAGINE", ftBoolean, 0}});
    // The print table may have no row at all, and then the font falls back to Arial.
    EXPECT_EQ(ImpostazioniDaStampa(stampa).cFontName, "Arial");
    stampa.append();
    stampa.fieldByName(QStringLiteral("FONTNAME")).setAsString(QStringLiteral("Times New Roman"));
    // Set to false so that the check can tell the stored value from the setting's usual one, with
    // which the first check list test prints its page number.
    stampa.fieldByName(QStringLiteral("STAMPANUMEROPAGINE")).setAsBoolean(false);
    stampa.post();
    const ImpostazioniCheckList i = ImpostazioniDaStampa(stampa);
    EXPECT_EQ(i.cFontName, "Times New Roman");
    EXPECT_FALSE(i.lNumeriPagina);
}

} // namespace
