/*
 * Checks the valuation of cadastral rows with OMI quotations, from the names derived from a
 * semester up to the totals of a property. The first two tests call functions on plain values:
 * file names, type codes, substitute types and the K factor. The fixture then sets up a whole run:
 * a document with its cadastral rows, a cache of quotations in one temporary folder and the mean
 * values in another. The run changes the rows, the property and the saved mean values, and reports
 * anomalies through two callbacks that the fixture records.
 */
#include "documentovalutazione.h"
#include "valuation/valoreomi.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(NomiOMI, SemesterNamesAndServiceCodes)
{
    // All these names come from the zone file of the semester: 2018.01 names the folder and the
    // values file, while the service code drops the point and the zero, so 2018.02 becomes 20182.
    EXPECT_EQ(CartellaSemestreOMI(QStringLiteral("ZONE2018.01.CDS")), QStringLiteral("2018.01"));
    EXPECT_EQ(FileValoriSemestreOMI(QStringLiteral("ZONE2018.02.CDS")), QStringLiteral("VALORI2018.02.CDS"));
    EXPECT_EQ(CodiceServizioSemestreOMI(QStringLiteral("ZONE2018.02.CDS")), QStringLiteral("20182"));
    EXPECT_EQ(TestoSemestreOMI(QStringLiteral("ZONE2018.01.CDS")), QStringLiteral("1° semestre 2018"));
    EXPECT_EQ(PercorsoTabellaValoriOMI(QStringLiteral("/comune"), QStringLiteral("ZONE2018.01.CDS")),
        QStringLiteral("/comune/OMI.2018.01/OMIVALORI.DAT"));
    // A name that does not follow the pattern, such as a two-digit year or another prefix, gives
    // an empty result, so no path is ever put together from it.
    for (const char *cattivo : {"", "ZONE18.01.CDS", "ZONE../../x.CDS", "VALORI2018.01.CDS"}) {
        EXPECT_TRUE(CartellaSemestreOMI(QString::fromLatin1(cattivo)).isEmpty()) << cattivo;
        EXPECT_TRUE(PercorsoValoriOMI(QStringLiteral("/s"), QString::fromLatin1(cattivo)).isEmpty()) << cattivo;
    }
}

TEST(TipologieOMI, CodesPositionsAndFactors)
{
    // The description has to match exactly, including case; the lower-case form two lines below
    // finds no code.
    EXPECT_EQ(CodiceTipologiaOMI(QStringLiteral("Abitazioni civili")), QStringLiteral("01"));
    EXPECT_EQ(CodiceTipologiaOMI(QStringLiteral("Abitazioni tipiche dei luoghi")), QStringLiteral("19"));
    EXPECT_EQ(CodiceTipologiaOMI(QStringLiteral("abitazioni civili")), QString());
    EXPECT_EQ(DescrizioneTipologiaOMI(QStringLiteral("15")), QStringLiteral("Autorimesse"));
    // An unknown code is returned as its own description.
    EXPECT_EQ(DescrizioneTipologiaOMI(QStringLiteral("20")), QStringLiteral("20"));
    // "19" starts where "01" does and "06" one above, as the stored documents were computed.
    const std::pair<const char *, int> posizioni[]
        = {{"13", 1}, {"05", 2}, {"01", 3}, {"19", 3}, {"06", 4}, {"07", -1}, {"", -1}};
    // Position in the chain of residential types that can replace each other, counted from 1; -1
    // means the type is not part of it.
    for (const auto &[codice, p] : posizioni)
        EXPECT_EQ(PosizioneTipologiaOMI(QLatin1String(codice)), p) << codice;

    struct Caso {
        const char *nome;
        int p;
        // Lowest quotation at each of the five chain positions; 0 means that the zone has none for
        // that type.
        QList<double> minimi;
        // Factor, line break, code of the substitute type. The code stays empty when the type has
        // its own quotation and also when nothing is found, both with factor 1.
        const char *atteso;
    };
    // The factor is the product of the steps along the chain: from 13 to 05 it is 1 and from 05 to
    // 01 it is 1.2, so 13 on 01 gives 1.2. In the other direction the step is inverted: 01 on 05
    // gives 1 / 1.2 = 0.8333. The nearest quoted type wins.
    const Caso casi[] = {
        {"quotata", 1, {900, 0, 0, 0, 0}, "1\r\n"},
        {"signorile su civile", 1, {0, 0, 800, 0, 0}, "1.2\r\n01"},
        {"economica su civile", 4, {0, 0, 800, 0, 0}, "1\r\n01"},
        {"villa sulla signorile", 2, {1000, 0, 0, 0, 0}, "1\r\n13"},
        {"civile sulla villa", 3, {0, 700, 0, 0, 0}, "0.833333333333333\r\n05"},
        {"solo la più vicina", 1, {0, 700, 800, 0, 0}, "1\r\n05"},
        {"nessuna", 3, {0, 0, 0, 0, 0}, "1\r\n"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(FattoreTipologiaOMI(c.p, c.minimi), QString::fromLatin1(c.atteso)) << c.nome;

    // K is (3 x floor part + area part) / 4. The floor part grows by 0.2 a floor, from 0 on the
    // first to 1 on the sixth; the area part falls as the area grows: 0.8 at 70, 0.5 at 100, 0.3
    // at 130 and 0 at 200.
    EXPECT_DOUBLE_EQ(FattoreKOMI(6, 40), 1);
    EXPECT_DOUBLE_EQ(FattoreKOMI(1, 200), 0);
    EXPECT_DOUBLE_EQ(FattoreKOMI(3, 100), (3 * 0.4 + 0.5) / 4);
    EXPECT_DOUBLE_EQ(FattoreKOMI(5, 130), (3 * 0.8 + 0.3) / 4);
    EXPECT_DOUBLE_EQ(FattoreKOMI(2, 70), (3 * 0.2 + 0.8) / 4);
}

// A building with cadastral rows in a zone of the 1st semester 2018 whose quotation cache is in the program data
// folder; the working folder holds the mean values.
class ValoreOMI : public ::testing::Test {
protected:
    void SetUp() override
    {
        // quotazioni() saves its cache in this subfolder, so it has to exist beforehand.
        QDir(sistema.path()).mkpath(QStringLiteral("OMI"));
        ClientDataSet medi;
        defineFields(medi, layoutOf(DocTable::VALORIMEDI), TableLayout::Form::Loaded);
        medi.createDataSet();
        aggiungiRiga(medi, {{"IDIMMOBILE", id()}, {"DESCRIZIONE", "Agenzia"}, {"VALORE", 1500.0}, {"TIPO", 0}});
        // An entry without a value: a completed run drops it from the saved list, while a run
        // without quotations leaves it there.
        aggiungiRiga(medi, {{"IDIMMOBILE", id()}, {"DESCRIZIONE", "Vuota"}, {"VALORE", 0.0}, {"TIPO", 0}});
        medi.saveToFile(QDir(lavoro.path()).filePath("VALORIMEDI.XML"));
        // The index starts with IDIMMOBILE because calcola() sets a range on the property id.
        d.DATICATASTALI.addIndex("PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", IndexOption::Unique);
        d.DATICATASTALI.setIndexName("PrimaryIndex");
        d.IMMOBILI.edit();
        // Semester and zone must agree with the file name and the IDZONA used in quotazioni(),
        // otherwise no row finds a quotation.
        d.immobile("OMISEMESTRE").setAsString("ZONE2018.01.CDS");
        d.immobile("OMICODICEZONA").setAsString("RM00000001");
        d.IMMOBILI.post();
    }
    qint64 id() { return d.immobile("IDUNICO").asLargeInt(); }
    void quotazioni(const QList<std::tuple<const char *, const char *, int, int>> &righe)
    {
        ClientDataSet v;
        CreaCacheValoriOMI(v);
        for (const auto &[tipo, stato, min, max] : righe)
            aggiungiRiga(v,
                {{"IDZONA", "RM00000001"}, {"IDTIPOLOGIA", tipo}, {"DESTINAZIONE", "1"}, {"STATO", stato}, {"MIN", min},
                    {"MAX", max}});
        // A quotation of another zone with very low values; a lookup that ignored the zone could
        // pick it up and spoil the amounts.
        aggiungiRiga(
            v, {{"IDZONA", "RM00000002"}, {"IDTIPOLOGIA", "01"}, {"STATO", "NORMALE"}, {"MIN", 1}, {"MAX", 2}});
        v.saveToFile(QDir(sistema.path()).filePath("OMI/VALORI2018.01.CDS"));
    }
    using Valori = QList<std::pair<const char *, QVariant>>;
    qint64 riga(const Valori &valori)
    {
        Valori v {{"IDIMMOBILE", id()}, {"ORDINE", d.DATICATASTALI.recordCount() + 1}, {"CATASTO", "CF"},
            {"OMISTATO", "NORMALE"}};
        // The caller's values come after the defaults and prevail, which is how a test turns a row
        // into a land row with CATASTO = CT.
        v += valori;
        aggiungiRiga(d.DATICATASTALI, v);
        return d.DATICATASTALI.fieldByName("IDUNICO").asLargeInt();
    }
    double campo(qint64 nRiga, const char *nome)
    {
        EXPECT_TRUE(d.DATICATASTALI.locate("IDUNICO", {nRiga}));
        return d.DATICATASTALI.fieldByName(nome).asFloat();
    }
    void calcola()
    {
        d.DATICATASTALI.setRange({id()}, {id()});
        TabelleOMI t {d.IMMOBILI, d.DATICATASTALI, VALORI, sistema.path(), comune.path(), lavoro.path()};
        ServiziOMI s;
        s.Anomalie = [this](const QString &a) { anomalie = a; };
        // Answers no and keeps the question, so the tests can count the questions and compare
        // their text.
        s.Conferma = [this](const QString &q) {
            domande << q;
            return false;
        };
        CalcolaValoriOMIImmobile(t, s);
    }
    // Reads the list back from disk, so it shows what the run really saved.
    QList<std::pair<QString, double>> medi()
    {
        ClientDataSet m;
        m.loadFromFile(QDir(lavoro.path()).filePath("VALORIMEDI.XML"));
        QList<std::pair<QString, double>> r;
        for (m.first(); !m.eof(); m.next())
            r << std::pair {m.fieldByName("DESCRIZIONE").asString(), m.fieldByName("VALORE").asFloat()};
        return r;
    }

    DocumentoValutazione d;
    TempFolder sistema, comune, lavoro;
    ClientDataSet VALORI;
    // Starts with a text of its own: if it is empty after a run, the callback was called with
    // nothing to report.
    QString anomalie = QStringLiteral("non chiamato");
    QStringList domande;
};

TEST_F(ValoreOMI, EachRowByItsRule)
{
    // Means used below: offices (04) 2000 and boxes (07) 1000. Flats (01) go from 2000 to 3000
    // according to K.
    quotazioni({{"01", "NORMALE", 2000, 3000}, {"04", "NORMALE", 1800, 2200}, {"09", "NORMALE", 1000, 1200},
        {"07", "NORMALE", 900, 1100}});
    struct Caso {
        const char *nome;
        Valori valori;
        double nValore;
        double nCoefficiente;
    };
    // Offices take the mean whatever the floor: with K at 0.425 the price would be 1970 and not
    // 2000. New construction raises the value by 1.3 but not the stored coefficient. That row also
    // has its state in lower case, so the quotation is found regardless of case.
    const Caso casi[] = {
        // K = (3 x 1 + 1) / 4 = 1: the maximum.
        {"A/1 al sesto piano",
            {{"CATEGORIA", "A/2"}, {"OMITIPOLOGIA", "Abitazioni civili"}, {"OMIPIANO", "6"}, {"OMISUPMQ", 40.0}},
            120000, 1},
        {"A/10 senza K", {{"CATEGORIA", "A/10"}, {"OMITIPOLOGIA", "Uffici"}, {"OMIPIANO", "3"}, {"OMISUPMQ", 100.0}},
            200000, 1},
        {"nuova costruzione",
            {{"CATEGORIA", "A/10"}, {"OMITIPOLOGIA", "Uffici"}, {"OMIPIANO", "3"}, {"OMISUPMQ", 100.0},
                {"OMINUOVACOSTRUZIONE", true}, {"OMISTATO", "normale"}},
            260000, 1},
        // 2,000 + 1,000 x K, K = (3 x 0.4 + 0.5) / 4 = 0.425, then / 1.05.
        {"A/4", {{"CATEGORIA", "A/4"}, {"OMITIPOLOGIA", "Abitazioni civili"}, {"OMIPIANO", "3"}, {"OMISUPMQ", 100.0}},
            2425.0 / 1.05 * 100, 1 / 1.05},
        // Parking without floor: (min + max) / 2; a covered place falls back on the box.
        {"posto coperto sul box", {{"CATEGORIA", "C/6"}, {"OMITIPOLOGIA", "Posti auto coperti"}, {"OMISUPMQ", 10.0}},
            1000 / 1.2 * 10, 1 / 1.2},
        {"autorimessa sul box", {{"CATEGORIA", "C/6"}, {"OMITIPOLOGIA", "Autorimesse"}, {"OMISUPMQ", 20.0}}, 1000 * 20,
            1},
        // No "13" in the zone: the chain finds "01" with 1.0 x 1.2.
        {"signorile sostituita",
            {{"CATEGORIA", "A/1"}, {"OMITIPOLOGIA", "Abitazioni signorili"}, {"OMIPIANO", "6"}, {"OMISUPMQ", 40.0}},
            3000 * 1.2 * 40, 1.2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The previous run left a range on the rows. It is lifted before emptying so that each
        // case has only its own row and the total can be compared with that row.
        d.DATICATASTALI.cancelRange();
        d.DATICATASTALI.emptyDataSet();
        const qint64 r = riga(c.valori);
        calcola();
        // Just over half a cent, so that an amount kept in cents still matches a quotient such as
        // 242500 / 1.05 = 230952.38095.
        EXPECT_NEAR(campo(r, "OMIVALORE"), c.nValore, 0.006);
        EXPECT_DOUBLE_EQ(campo(r, "OMICOEFFCORRETTIVO"), c.nCoefficiente);
        EXPECT_NEAR(d.valore("VALOREOMITOT"), c.nValore, 0.006);
    }
}

TEST_F(ValoreOMI, BoxFallsBackTwiceAndAResidentialRowWithoutFloorKeepsItsValue)
{
    quotazioni({{"09", "NORMALE", 1000, 1200}, {"01", "NORMALE", 2000, 3000}});
    const qint64 box = riga({{"CATEGORIA", "C/6"}, {"OMITIPOLOGIA", "Box"}, {"OMISUPMQ", 10.0}});
    const qint64 casa
        = riga({{"CATEGORIA", "A/2"}, {"OMITIPOLOGIA", "Abitazioni civili"}, {"OMISUPMQ", 80.0}, {"OMIVALORE", 123.0}});
    calcola();
    // Two steps of 1.2 each lead from the box to the quoted type 09: 1.2 x 1.2 = 1.44, applied to
    // the mean of 1100.
    EXPECT_NEAR(campo(box, "OMICOEFFCORRETTIVO"), 1.44, 1e-12);
    EXPECT_NEAR(campo(box, "OMIVALORE"), 1100 * 1.44 * 10, 0.006);
    // Without a floor there is no K, so the stored value stays. The row still receives its maximum
    // and takes part in choosing the range.
    EXPECT_DOUBLE_EQ(campo(casa, "OMIVALORE"), 123);
    EXPECT_DOUBLE_EQ(campo(casa, "OMIVALMAX"), 3000);
    // Both rows count; the range is the highest maximum's.
    EXPECT_NEAR(d.valore("VALOREOMITOT"), 15840 + 123, 0.006);
    EXPECT_EQ(medi(),
        (QList<std::pair<QString, double>> {{QStringLiteral("Agenzia"), 1500},
            {QStringLiteral("Valore minimo OMI (1° semestre 2018)"), 2000},
            {QStringLiteral("Valore massimo OMI (1° semestre 2018)"), 3000}}));
    // (1500 + 2000 + 3000) / 3: the new minimum and maximum enter the mean together with the
    // remaining entry.
    EXPECT_NEAR(d.valore("VALOREMEDIOUNI"), 6500.0 / 3, 0.006);
}

TEST_F(ValoreOMI, ShareTiesLandRowsAndAnomalies)
{
    // Both types have the same maximum but different minimums, so the saved minimum tells which
    // row was chosen.
    quotazioni({{"01", "NORMALE", 2000, 3000}, {"02", "NORMALE", 1000, 3000}});
    d.scrivi("QUOTASTIMATADIVENDO", 1);
    d.scrivi("QUOTASTIMATADIVORE", 0);
    d.IMMOBILI.post();
    // First floor and 200 m² give K = 0, hence the minimum of 2000.
    riga({{"CATEGORIA", "A/2"}, {"OMITIPOLOGIA", "Abitazioni civili"}, {"OMIPIANO", "1"}, {"OMISUPMQ", 200.0}});
    riga({{"CATEGORIA", "C/1"}, {"OMITIPOLOGIA", "Negozi"}, {"OMIPIANO", "2"}, {"OMISUPMQ", 10.0}});
    // Has a quoted type, floor and area, yet adds nothing to the total because it is a land row.
    riga({{"CATASTO", "CT"}, {"OMITIPOLOGIA", "Abitazioni civili"}, {"OMIPIANO", "1"}, {"OMISUPMQ", 500.0}});
    riga({{"CATEGORIA", "C/2"}, {"OMITIPOLOGIA", "Magazzini"}, {"FOGLIO", "7"}, {"SUB", "3"}});
    // Has no quotation either, but belongs to group D and so does not appear in the question.
    riga({{"CATEGORIA", "D/1"}, {"OMITIPOLOGIA", "Capannoni tipici"}});
    calcola();
    // 2,000 x 200 + 2,000 x 10; a share of 0 is the whole property.
    EXPECT_DOUBLE_EQ(d.valore("VALOREOMITOT"), 420000);
    // The run also writes the corrected divisor back to the property.
    EXPECT_EQ(d.immobile("QUOTASTIMATADIVORE").asInteger(), 1);
    // Two rows with the highest maximum: the first one's range.
    EXPECT_EQ(medi().value(1).second, 2000);
    // No shipped quotation table: the user is asked about the rows of group A or C without quotation.
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0],
        QStringLiteral("Sono state riscontrate una o più anomalie durante il calcolo del valore OMI totale:\r\n\r\n - "
                       "Tipologia non trovata: Magazzini (Foglio 7, sub. 3)\r\n\r\nSi desidera consultare i valori "
                       "relativi ad un'altra tipologia di destinazione?"));

    d.scrivi("QUOTASTIMATADIVORE", 2);
    d.IMMOBILI.post();
    // An empty quotation table is enough to change the outcome: the anomalies are reported with a
    // hint to open the list of types, and no second question is asked.
    QDir(comune.path()).mkpath("OMI.2018.01");
    QFile tabella(QDir(comune.path()).filePath("OMI.2018.01/OMIVALORI.DAT"));
    ASSERT_TRUE(tabella.open(QIODevice::WriteOnly));
    tabella.close();
    calcola();
    EXPECT_DOUBLE_EQ(d.valore("VALOREOMITOT"), 210000);
    EXPECT_TRUE(anomalie.endsWith(QStringLiteral("Premere qui per visualizzare le tipologie OMI disponibili")));
    EXPECT_EQ(domande.size(), 1);
}

TEST_F(ValoreOMI, WithoutZoneOrCacheTheTotalIsZeroAndTheMeanValuesStay)
{
    riga({{"CATEGORIA", "A/2"}, {"OMITIPOLOGIA", "Abitazioni civili"}, {"OMIPIANO", "1"}, {"OMISUPMQ", 200.0}});
    // A previous total, to prove that the run resets it to 0 instead of leaving it.
    d.scrivi("VALOREOMITOT", 99);
    d.IMMOBILI.post();
    calcola();
    EXPECT_DOUBLE_EQ(d.valore("VALOREOMITOT"), 0);
    // Both entries are still there, including the one without a value, and no minimum or maximum
    // was added.
    EXPECT_EQ(medi().size(), 2);
    EXPECT_TRUE(anomalie.isEmpty());
}

} // namespace
