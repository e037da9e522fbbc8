/*
 * Prints the title page, the summary page and the contents page into a Report and checks the items
 * it collected: their text, position and font. The fixture fills a one-row letterhead, and the
 * tests write titles or a picture into the print settings row of a PraticaComposizione. A print
 * call between begin() and end() turns this data into items, which small helpers then search. The
 * object sentence and the contents page need none of that data, so their tests stand outside the
 * fixture.
 */
#include "composition/frontespizio.h"
#include "composition/variabili.h"
#include "platform/report/report.h"
#include "praticacomposizione.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace provacomposizione;

namespace {

const QString font = QStringLiteral("Liberation Sans");

// The studio's letterhead, one row.
void intestazione(ClientDataSet &ds, bool lTelefono)
{
    for (const char *nome : {"RAGIONESOCIALE", "ISEDELEG", "NCIVICOSEDELEG", "CAPSEDELEG", "LSEDELEG", "PSEDELEG",
             "PIVA", "CODFIS", "NUMTEL", "FAX", "CELLULARE", "EMAIL", "PEC", "SITOWEB", "ALTRO"})
        ds.addField(QString::fromLatin1(nome), ftWideString, 100);
    ds.addField(QStringLiteral("FIGURA"), ftGraphic);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("RAGIONESOCIALE")).setAsString(QStringLiteral("Studio Tecnico Rossi"));
    ds.fieldByName(QStringLiteral("ISEDELEG")).setAsString(QStringLiteral("Via Roma"));
    ds.fieldByName(QStringLiteral("NCIVICOSEDELEG")).setAsString(QStringLiteral("12"));
    ds.fieldByName(QStringLiteral("CAPSEDELEG")).setAsString(QStringLiteral("00100"));
    // The value already carries the province and a final full stop. The letterhead test expects
    // "00100 - Roma (RM)", so the stop has to go and PSEDELEG must not add a second "RM".
    ds.fieldByName(QStringLiteral("LSEDELEG")).setAsString(QStringLiteral("Roma (RM)."));
    ds.fieldByName(QStringLiteral("PSEDELEG")).setAsString(QStringLiteral("RM"));
    if (lTelefono)
        ds.fieldByName(QStringLiteral("NUMTEL")).setAsString(QStringLiteral("06 111"));
    ds.fieldByName(QStringLiteral("FAX")).setAsString(QStringLiteral("06 222"));
    ds.fieldByName(QStringLiteral("EMAIL")).setAsString(QStringLiteral("Studio@Esempio.IT"));
    ds.post();
}

class Frontespizio : public ::testing::Test {
protected:
    void SetUp() override { intestazione(letterhead, false); }
    void titoli(const QString &t1, const QString &t3)
    {
        ClientDataSet &s = pratica.IMPOSTAZIONISTAMPA;
        s.first();
        s.edit();
        s.fieldByName(QStringLiteral("TITOLO1")).setAsString(t1);
        s.fieldByName(QStringLiteral("TITOLO2")).setAsString(QStringLiteral("Committente: Mario Bianchi"));
        s.fieldByName(QStringLiteral("TITOLO3")).setAsString(t3);
        s.post();
    }
    void immagine()
    {
        QImage foto(400, 200, QImage::Format_RGB32);
        foto.fill(Qt::darkGreen);
        const QByteArray jpeg = imageBytes(foto, "JPG");
        ClientDataSet &s = pratica.IMPOSTAZIONISTAMPA;
        s.first();
        s.edit();
        s.fieldByName(QStringLiteral("IMMAGINEFSPZ")).setAsBytes(jpeg);
        s.post();
    }
    // Prints into the fixture's own report, which lineeGrigie() and testo() read, so it has to run
    // before them. The two empty strings are the volume heading and its list, which the volume
    // test fills in.
    Report &stampa(bool lEsecuzione = false)
    {
        report.begin();
        StampaFrontespizio(report, {pratica.tabelle, letterhead, lEsecuzione}, QString(), QString(), font);
        report.end();
        return report;
    }
    // The vertical centre of the grey lines (drawn as shaded boxes), top to bottom.
    std::vector<double> lineeGrigie() const
    {
        std::vector<double> y;
        for (const ReportItem &i : report.items()) {
            // Any box on page 1 counts, so one more shaded box there would break the size check of
            // the geometry test. Nothing is sorted: the order is that of the report's items.
            if (i.kind == ReportItem::Box && i.page == 1)
                y.push_back(i.rect.center().y());
        }
        return y;
    }
    // Compares the whole text, so a part of a line finds nothing. The first match wins, and
    // nullptr means no such item.
    const ReportItem *testo(const QString &t) const
    {
        for (const ReportItem &i : report.items()) {
            if (i.kind == ReportItem::Text && i.text == t)
                return &i;
        }
        return nullptr;
    }

    PraticaComposizione pratica;
    ClientDataSet letterhead;
    Report report;
};

// One layout of the title page. lineaAlta and lineaBassa are the expected centres of the two grey
// lines, and inizioTitoli is the position after which the main title has to begin, in millimetres.
struct GeometriaCase {
    const char *name;
    bool immagine;
    bool esecuzione;
    int righeTitolo3;
    double lineaAlta, lineaBassa, inizioTitoli;
};

class GeometriaFrontespizio : public Frontespizio, public ::testing::WithParamInterface<GeometriaCase> { };

TEST_P(GeometriaFrontespizio, TheLinesAndTitlesTakeTheirPlaces)
{
    const GeometriaCase &c = GetParam();
    QStringList righe;
    for (int i = 1; i <= c.righeTitolo3; ++i)
        righe << QStringLiteral("Immobile numero %1").arg(i);
    titoli(QStringLiteral("PERIZIA DI STIMA"), righe.join(QStringLiteral("\n")));
    if (c.immagine)
        immagine();
    stampa(c.esecuzione);
    const auto linee = lineeGrigie();
    ASSERT_EQ(linee.size(), 2u);
    EXPECT_NEAR(linee[0], c.lineaAlta, 1e-6);
    EXPECT_NEAR(linee[1], c.lineaBassa, 1e-6);
    const ReportItem *titolo = testo(QStringLiteral("PERIZIA DI STIMA"));
    ASSERT_TRUE(titolo);
    EXPECT_GT(titolo->rect.y(), c.inizioTitoli);
    // Two lines of 25 point text at 1.2 spacing are 60 points, about 21.17 mm, so with a start of
    // 95 the title's top has to lie between 95 and 116.17.
    EXPECT_LT(titolo->rect.y(), c.inizioTitoli + 2 * pointsToMm(25 * 1.2));
    EXPECT_DOUBLE_EQ(titolo->font.size, 25);
    bool picture = false;
    for (const ReportItem &i : report.items())
        picture = picture || i.kind == ReportItem::Picture;
    EXPECT_EQ(picture, c.immagine);
}

// A picture moves the lines from 80 and 170 to 70 and 246. Without one, the ordinary layout keeps
// 170 for one line of TITOLO3 and for four, while the execution layout has 175 for four lines and
// 180 for five, 5 mm for the added line.
INSTANTIATE_TEST_SUITE_P(Casi, GeometriaFrontespizio,
    ::testing::Values(GeometriaCase {"SenzaImmagine", false, false, 1, 80, 170, 95},
        GeometriaCase {"ConImmagine", true, false, 1, 70, 246, 75},
        GeometriaCase {"OrdinarioQuattroRighe", false, false, 4, 80, 170, 95},
        GeometriaCase {"EsecuzioneQuattroRighe", false, true, 4, 80, 175, 95},
        GeometriaCase {"EsecuzioneCinqueRighe", false, true, 5, 80, 180, 95}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frontespizio, TheLetterheadPrintsOnlyWhatIsSet)
{
    titoli(QStringLiteral("PERIZIA"), QString());
    stampa();
    EXPECT_TRUE(testo(QStringLiteral("Studio Tecnico Rossi")));
    EXPECT_TRUE(testo(QStringLiteral("Via Roma, 12")));
    EXPECT_TRUE(testo(QStringLiteral("00100 - Roma (RM)")));
    EXPECT_TRUE(testo(QStringLiteral("- Fax: 06 222")));
    EXPECT_TRUE(testo(QStringLiteral("e-mail: studio@esempio.it")));
    // PIVA has no value, so its label must not be printed either. The loop looks at how each text
    // begins, because testo() would miss a label followed by a number.
    for (const ReportItem &i : report.items())
        EXPECT_FALSE(i.text.startsWith(QStringLiteral("Partita IVA"))) << i.text.toStdString();
}

TEST_F(Frontespizio, ALongMainTitleShrinksToTheWidthAndAShortOneKeepsItsSize)
{
    QString lungo = QStringLiteral("RELAZIONE DI STIMA DEL PIÙ PROBABILE VALORE DI MERCATO DEGLI IMMOBILI");
    titoli(lungo, QString());
    stampa();
    const ReportItem *t = testo(lungo);
    ASSERT_TRUE(t);
    ReportFont f = t->font;
    EXPECT_LT(f.size, 25);
    EXPECT_LE(report.textWidth(lungo, f), 180);
    // One point more has to overflow the 180 mm, which shows that the title was shrunk no further
    // than needed, to within a point.
    f.size += 1;
    EXPECT_GT(report.textWidth(lungo, f), 180);

    // A second report keeps the short title apart from the items of the long one. testo() searches
    // the fixture's report, hence the loop by hand; trovato catches a missing title, for which the
    // size check would not run.
    Report corto;
    titoli(QStringLiteral("X"), QString());
    corto.begin();
    StampaFrontespizio(corto, {pratica.tabelle, letterhead, false}, QString(), QString(), font);
    corto.end();
    bool trovato = false;
    for (const ReportItem &i : corto.items()) {
        if (i.text == QStringLiteral("X")) {
            trovato = true;
            EXPECT_DOUBLE_EQ(i.font.size, 25);
        }
    }
    EXPECT_TRUE(trovato);
}

TEST_F(Frontespizio, AVolumeListGoesOnOverPagesOfItsOwn)
{
    titoli(QStringLiteral("ALLEGATI"), QString());
    QStringList elenco;
    for (int i = 1; i <= 60; ++i)
        elenco << QStringLiteral("Allegato %1 - documentazione fotografica dell'immobile").arg(i);
    report.begin();
    StampaFrontespizio(report, {pratica.tabelle, letterhead, false}, QStringLiteral("VOLUME ALLEGATI"),
        elenco.join(QStringLiteral("\n")), font);
    report.end();
    EXPECT_GE(report.pageCount(), 2);
    EXPECT_TRUE(testo(QStringLiteral("VOLUME ALLEGATI")));
    EXPECT_TRUE(testo(QStringLiteral("VOLUME ALLEGATI (segue)")));
    // Every line of the list is printed once, in order.
    int previous = 0;
    for (const ReportItem &i : report.items()) {
        if (i.kind != ReportItem::Text || !i.text.startsWith(QStringLiteral("Allegato ")))
            continue;
        // mid(9) skips "Allegato " with its space: "Allegato 12 - documentazione" leaves "12 -
        // documentazione", and the part before the first space gives 12.
        const int n = i.text.mid(9).section(u' ', 0, 0).toInt();
        EXPECT_EQ(n, previous + 1);
        previous = n;
        EXPECT_TRUE(i.font.italic);
    }
    // Without this a list cut short, or not printed, would pass the loop.
    EXPECT_EQ(previous, 60);
}

struct OggettoCase {
    int tipo;
    bool giurata;
    const char *inizio;
};

TEST(Riepilogo, TheObjectSentenceFollowsTheKindOfValuationAndTheOath)
{
    // Kind 1 is masculine (giurato, teso), 2 and 3 are feminine (giurata, tesa). Kind 0 has no
    // opening, which leaves just the tail with its leading space.
    const OggettoCase casi[] = {{1, true, "Giudizio di stima giurato teso"}, {1, false, "Giudizio di stima teso"},
        {2, true, "Perizia di stima sommaria giurata tesa"}, {2, false, "Perizia di stima sommaria tesa"},
        {3, true, "Perizia di stima analitica giurata tesa"}, {3, false, "Perizia di stima analitica tesa"},
        {0, true, ""}};
    const QString coda = QStringLiteral(" ad individuare il più probabile valore di mercato $DELLIMMOBILE#IMMOBILI$ "
                                        "$SITO#IMMOBILI$ in $INDIRIZZIIMMOBILI$.");
    for (const OggettoCase &c : casi)
        EXPECT_EQ(OggettoRiepilogo(c.tipo, c.giurata), QString::fromUtf8(c.inizio) + coda) << c.tipo << c.giurata;
}

TEST_F(Frontespizio, TheSummaryPageHasItsFourSectionsWithPlaceholdersReplaced)
{
    ApriConiugazioni(pratica.CONIUGAZIONI, CartellaSistema());
    const SostituzioneVariabili variabili(pratica.tabelle, pratica.CONIUGAZIONI, false);
    report.begin();
    StampaRiepilogo(report, {pratica.tabelle, letterhead, false}, variabili, true, font);
    report.end();
    EXPECT_EQ(report.pageCount(), 2);
    for (const char *titolo : {"RIEPILOGO", " OGGETTO", " COMMITTENTI", " CONSULENTE TECNICO", " METODOLOGIA DI STIMA"})
        EXPECT_TRUE(testo(QString::fromUtf8(titolo))) << titolo;
    for (const ReportItem &i : report.items()) {
        EXPECT_FALSE(i.text.contains(u'$')) << i.text.toStdString();
        EXPECT_FALSE(i.text.contains(QStringLiteral("#ERRORE#"))) << i.text.toStdString();
    }
}

TEST(Indice, PagesCountTheInsertedPagesOfTheEntriesBefore)
{
    // 19 characters repeated 12 times make 228, above the 200 beyond which no dots are expected.
    const QString lungo = QStringLiteral("Titolo lunghissimo ").repeated(12);
    // The second entry has 3 inserted pages. It keeps its own page 4, but the entries after it
    // move by 3: 9 becomes 12 and 10 becomes 13.
    const std::vector<ItemIndice> indice
        = {{QStringLiteral("PREMESSA"), 1, 1, 0, false}, {QStringLiteral("Schede di valutazione"), 2, 4, 3, false},
            {QStringLiteral("CONCLUSIONI"), 1, 9, 0, false}, {lungo, 2, 10, 0, true}};
    Report report;
    report.begin();
    StampaIndice(report, indice, font);
    report.end();
    std::vector<const ReportItem *> righe;
    QStringList pagine;
    for (const ReportItem &i : report.items()) {
        if (i.kind != ReportItem::Text || i.text == QStringLiteral("INDICE"))
            continue;
        // Page numbers are told from titles by position: what starts beyond 160 mm is in the page
        // column.
        if (i.rect.x() > 160)
            pagine << i.text;
        else
            righe.push_back(&i);
    }
    EXPECT_EQ(pagine, QStringList({"1", "4", "12", "13"}));
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_TRUE(righe[0]->text.startsWith(QStringLiteral("PREMESSA ....")));
    EXPECT_TRUE(righe[0]->font.bold);
    EXPECT_DOUBLE_EQ(righe[0]->font.size, 12);
    EXPECT_FALSE(righe[1]->font.bold);
    // The dots reach the page column; a title of more than 200 characters gets none.
    EXPECT_NEAR(righe[1]->rect.right(), 15 + 150 - 0.05 * 25.4, 1.5);
    EXPECT_FALSE(righe[3]->text.contains(QStringLiteral("..")));
    EXPECT_TRUE(righe[3]->font.italic);
    for (const ReportItem *r : righe)
        EXPECT_LE(r->rect.right(), 15 + 150);
}

} // namespace
