#include "composition/corporelazione.h"
#include "composition/variabili.h"
#include "platform/report/report.h"
#include "praticacomposizione.h"

#include <gtest/gtest.h>

using namespace provacomposizione;

namespace {

const QString font = QStringLiteral("Liberation Sans");

// The lot texts: the placeholder's name and the lot.
class TestiLottoFinti : public TestiLotto {
public:
    // For $STATO-POSSESSO-BENE$ and lot 1 this gives [STATO-POSSESSO-BENE del lotto 1]. The dollar
    // signs are taken out because a test demands that no $ is left in the printed text. The copy
    // is needed since remove() changes the string in place.
    QString TestoLotto(const QString &cNome, qint64 nIDLotto, bool) const override
    {
        return QStringLiteral("[%1 del lotto %2]").arg(QString(cNome).remove(u'$')).arg(nIDLotto);
    }
};

// The members are destroyed in reverse order of declaration, so m_corpo goes first, before the
// datasets and m_variabili that were handed to it. Keep it after them when adding members.
class Corpo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApriConiugazioni(pratica.CONIUGAZIONI, CartellaSistema());
        letterhead.addField(QStringLiteral("RAGIONESOCIALE"), ftWideString, 100);
        letterhead.createDataSet();
        letterhead.append();
        letterhead.fieldByName(QStringLiteral("RAGIONESOCIALE")).setAsString(QStringLiteral("Studio Tecnico Rossi"));
        letterhead.post();
        DefinisciPerizia(perizia);
        // The printed chapters are 1 PREMESSA, 2 LOTTI, 3 SCHEDE, 4 VUOTO, 5 ANCHE VUOTO and 6
        // ALLEGATI; the expected titles in the tests depend on this order.
        AggiungiNodi(perizia,
            {
                {0, 1, 0, "RELAZIONE", "", false}, // 1
                {1, 10, 0, "PREMESSA", "Premessa della relazione per $NOMICOMMITTENTI$.", true}, // 2
                {2, 1, 1, "Incarico", "Incarico ricevuto. $DATAEFIRMA$", true}, // 3
                {2, 2, 1, "Stato di possesso", "~$STATO-POSSESSO-BENE$", true}, // 4: a lot paragraph
                {1, 20, 0, "LOTTI", "^", true}, // 5
                {1, 30, 0, "SCHEDE", "$SCHEDEDESCRIZIONIIMMOBILI$ $SCHEDEVALUTAZIONIIMMOBILI$", true}, // 6
                {1, 40, 0, "VUOTO", "", true}, // 7
                {1, 50, 0, "ANCHE VUOTO", "", true}, // 8
                {1, 60, 0, "ALLEGATI", "$ELENCOALLEGATI$", true}, // 9
            });
        perizia.addIndex(QStringLiteral("PrimaryIndex"), QString::fromLatin1(kIndicePerizia), IndexOption::Unique);
        perizia.setIndexName(QStringLiteral("PrimaryIndex"));
    }
    // Builds a new body for the given settings, with the font always replaced by the test font.
    // The substitution object must exist before the body, which receives a reference to it.
    CorpoRelazione &corpo(ImpostazioniCorpo impostazioni)
    {
        impostazioni.cFontName = font;
        m_variabili
            = std::make_unique<SostituzioneVariabili>(pratica.tabelle, pratica.CONIUGAZIONI, false, &testiLotto);
        // Each service logs its kind and the numbered title it is given, then draws a marker: the
        // log shows the order and arguments of the calls, the marker the place on the page.
        ServiziCorpo servizi;
        servizi.stampaSchedeImmobili = [this](Report &r, const QString &t, bool) {
            chiamate << QStringLiteral("immobili:") + t;
            r.printLeft(QStringLiteral("[schede immobili]"), 20);
        };
        servizi.stampaSchedeValutazione = [this](Report &r, const QString &t, bool) {
            chiamate << QStringLiteral("valutazioni:") + t;
            r.printLeft(QStringLiteral("[schede valutazione]"), 20);
        };
        servizi.stampaSchedeValutazioneLotto = [this](Report &r, const QString &t, qint64 nLotto) {
            chiamate << QStringLiteral("lotto %1:").arg(nLotto) + t;
            r.printLeft(QStringLiteral("[schede del lotto]"), 20);
        };
        m_corpo = std::make_unique<CorpoRelazione>(
            pratica.tabelle, perizia, letterhead, *m_variabili, impostazioni, servizi);
        return *m_corpo;
    }
    // Runs the print events in the order the body needs: preparation before the report begins,
    // then the body between begin() and end(). The footer hook is set before begin() so that the
    // first page gets its footer too. It refers to the body owned by m_corpo, so the report must
    // not end a page after that body is replaced.
    Report &stampa(ImpostazioniCorpo impostazioni = {})
    {
        CorpoRelazione &c = corpo(impostazioni);
        c.RvSystem1BeforePrint(report);
        report.pageEnding = [&c](Report &r) { c.RvSystem1PrintFooter(r); };
        report.begin();
        c.RvSystem1Print(report);
        report.end();
        return report;
    }
    // Matches the whole text of an item, leading spaces included. The pointers lead into the
    // report's own items, so use them before the report is printed again.
    std::vector<const ReportItem *> testi(const QString &t) const
    {
        std::vector<const ReportItem *> out;
        for (const ReportItem &i : report.items()) {
            if (i.kind == ReportItem::Text && i.text == t)
                out.push_back(&i);
        }
        return out;
    }
    // Joins the text items in the order of the report's list, so that a test can search for words
    // or compare their sequence without caring where one item ends.
    QString tutto() const
    {
        QStringList t;
        for (const ReportItem &i : report.items()) {
            if (i.kind == ReportItem::Text)
                t << i.text;
        }
        return t.join(u' ');
    }

    PraticaComposizione pratica;
    TestiLottoFinti testiLotto;
    ClientDataSet letterhead;
    ClientDataSet perizia;
    Report report;
    QStringList chiamate;
    std::unique_ptr<SostituzioneVariabili> m_variabili;
    std::unique_ptr<CorpoRelazione> m_corpo;
};

TEST_F(Corpo, ChaptersAndParagraphsPrintNumberedWithTheirIndexAndOutline)
{
    // With borders on, paragraph titles are drawn with a leading space, while the index keeps them
    // without it.
    stampa({.lAllBorders = true, .lNumPag = true});
    const CorpoRelazione &c = *m_corpo;
    const auto premessa = testi(QStringLiteral("1. PREMESSA"));
    ASSERT_EQ(premessa.size(), 1u);
    EXPECT_TRUE(premessa[0]->font.bold);
    EXPECT_TRUE(premessa[0]->font.underline);
    EXPECT_DOUBLE_EQ(premessa[0]->font.size, 16);
    EXPECT_EQ(testi(QStringLiteral(" 1.1 Incarico")).size(), 1u); // a boxed paragraph's title
    // Placeholders replaced; the lot paragraph prints in the lots chapter only; the signature block follows.
    EXPECT_FALSE(tutto().contains(u'$'));
    EXPECT_EQ(testi(QStringLiteral("1.2 Stato di possesso")).size(), 0u);
    EXPECT_EQ(testi(QStringLiteral("IL TECNICO")).size(), 1u);
    ASSERT_GE(c.aIndice.size(), 3u);
    EXPECT_EQ(c.aIndice[0].Titolo, QStringLiteral("1. PREMESSA"));
    EXPECT_EQ(c.aIndice[0].Tipo, 1);
    EXPECT_EQ(c.aIndice[0].Pagina, 1);
    EXPECT_EQ(c.aIndice[1].Titolo, QStringLiteral("1.1 Incarico"));
    EXPECT_EQ(c.aIndice[1].Tipo, 2);
    EXPECT_TRUE(c.cCapitoliOutline.startsWith(QStringLiteral("1. PREMESSA;2. LOTTI;3. SCHEDE")));
    // The outline titles are joined by semicolons with one position each: three titles have two
    // semicolons and need three positions.
    EXPECT_EQ(c.aCapitoliOutlinePos.size(), size_t(c.cCapitoliOutline.count(u';') + 1));
    EXPECT_LT(c.aCapitoliOutlinePos[0], 0);
    EXPECT_EQ(c.cTitoloCapitoloAllegati, QStringLiteral("6. ALLEGATI"));
    // The sheets come in their order.
    EXPECT_EQ(chiamate, (QStringList {"immobili:3. SCHEDE", "valutazioni:3. SCHEDE"}));
    // The footer on every page: the studio's name and the page count.
    for (int p = 1; p <= report.pageCount(); ++p)
        EXPECT_EQ(testi(QStringLiteral("Pagina %1 di %2").arg(p).arg(report.pageCount())).size(), 1u) << p;
}

// The lots chapter: each lot's heading, its buildings once each, and the lot paragraphs numbered on across the
// lots with the lot's own texts; with two lots the index has a line per lot and indented paragraph lines.
TEST_F(Corpo, TheLotsChapterNumbersItsParagraphsAcrossTheLots)
{
    // With this node there are two lot paragraphs for each of two lots, so lot 1 takes 2.1 and 2.2
    // and lot 2 takes 2.3 and 2.4.
    AggiungiNodi(perizia,
        {
            {2, 3, 1, "SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI", "~", true}, // 10: the lot's valuation sheets
        });
    stampa();
    const CorpoRelazione &c = *m_corpo;
    const QStringList attesi {"LOTTO 1", "Descrizione del complesso immobiliare", "Complesso residenziale Appia",
        "Finiture del complesso immobiliare", "Descrizione dell'edificio", "Palazzina A",
        "Zona di ubicazione dell'edificio", "2.1 Stato di possesso", "[STATO-POSSESSO-BENE del lotto 1]",
        "[schede del lotto]", "LOTTO 2", "Casale in pietra", "Parti comuni dell'edificio", "2.3 Stato di possesso",
        "[STATO-POSSESSO-BENE del lotto 2]", "[schede del lotto]"};
    const QString t = tutto();
    qsizetype da = t.indexOf(QStringLiteral("2. LOTTI"));
    ASSERT_GE(da, 0);
    // Each text is searched from where the previous one was found, which checks the order as well
    // as the presence. When one is missing, indexOf gives -1 and max() keeps the old position, so
    // the later texts are still checked.
    for (const QString &a : attesi) {
        const qsizetype dove = t.indexOf(a, da);
        EXPECT_GE(dove, da) << a.toStdString();
        da = std::max(da, dove);
    }
    // The building of the complex is described once in its lot; the land's has no complex.
    EXPECT_EQ(t.count(QStringLiteral("Palazzina A")), 1);
    EXPECT_FALSE(t.contains(QStringLiteral("non stampata")));
    // The lots chapter comes before SCHEDE, so the first two logged calls are those of the lots.
    EXPECT_EQ(chiamate.mid(0, 2),
        (QStringList {"lotto 1:2.2 SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI",
            "lotto 2:2.4 SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI"}));
    // Collects the index lines of the lots chapter and puts a slash before the italic ones, so
    // that one comparison covers text, indentation and style.
    QStringList indice;
    for (const ItemIndice &i : c.aIndice) {
        if (i.Titolo.contains(QStringLiteral("LOTTO")) || i.Titolo.contains(QStringLiteral("2.")))
            indice << (i.Italic ? QStringLiteral("/") : QString()) + i.Titolo;
    }
    EXPECT_EQ(indice,
        (QStringList {"2. LOTTI", "/LOTTO 1", "    2.1 Stato di possesso",
            "    2.2 SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI", "/LOTTO 2", "    2.3 Stato di possesso",
            "    2.4 SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI"}));
}

// With a single lot the paragraph lines lose their indentation as well: contains() on a string
// list compares whole strings, so four leading spaces would make the check of 2.1 fail.
TEST_F(Corpo, WithOneLotTheHeadingPrintsButTheIndexHasNoLotLine)
{
    pratica.UnSoloLotto();
    stampa();
    EXPECT_EQ(testi(QStringLiteral("LOTTO 1")).size(), 1u);
    QStringList indice;
    for (const ItemIndice &i : m_corpo->aIndice)
        indice << i.Titolo;
    EXPECT_FALSE(indice.contains(QStringLiteral("LOTTO 1")));
    EXPECT_TRUE(indice.contains(QStringLiteral("2.1 Stato di possesso")));
    // Both buildings are in the one lot now, each described once.
    EXPECT_EQ(testi(QStringLiteral("Palazzina A")).size(), 1u);
    EXPECT_EQ(testi(QStringLiteral("Casale in pietra")).size(), 1u);
}

TEST_F(Corpo, NodeTextsPrintInTheReportFontWithoutChangingTheDocument)
{
    perizia.locate(QStringLiteral("IDUNICO"), {2});
    const QString prima = perizia.fieldByName(QStringLiteral("TESTO")).asString();
    stampa();
    // Printing reads the same dataset, so the node is located again before its text is compared.
    perizia.locate(QStringLiteral("IDUNICO"), {2});
    EXPECT_EQ(perizia.fieldByName(QStringLiteral("TESTO")).asString(), prima);
    bool trovato = false;
    for (const ReportItem &i : report.items()) {
        // Looks for the beginning of the text, because the placeholder that follows it is replaced
        // by names.
        if (i.kind == ReportItem::Text && i.text.startsWith(QStringLiteral("Premessa della relazione per "))) {
            trovato = true;
            EXPECT_DOUBLE_EQ(i.font.size, 11);
            EXPECT_EQ(i.font.family, font);
        }
    }
    EXPECT_TRUE(trovato);
}

TEST_F(Corpo, AChapterWithBothSheetKindsGetsOneIndexEntryAndTheFreeValuationPages)
{
    // The sheets left two page files of the free valuation, of 2 and 1 pages.
    TempFolder cartella;
    // begin() already opens the first page, so the loop adds one page for 4.PDF and none for
    // 9.PDF. The 2 + 1 pages must appear as 3 additional pages on the index line of the chapter.
    for (const auto &[nome, pagine] : {std::pair {"4.PDF", 2}, std::pair {"9.PDF", 1}}) {
        Report pdf;
        pdf.begin();
        for (int p = 1; p < pagine; ++p)
            pdf.newPage();
        pdf.end();
        ASSERT_TRUE(pdf.writePdf(cartella.filePath(QString::fromLatin1(nome))));
    }
    stampa({.lStimaLibera = true, .cCartellaStimaLibera = cartella.path()});
    const CorpoRelazione &c = *m_corpo;
    // The chapter holds both sheet placeholders, so a line written for each kind would make this
    // count 2.
    int schede = 0;
    for (const ItemIndice &i : c.aIndice) {
        if (i.Titolo == QStringLiteral("3. SCHEDE")) {
            ++schede;
            EXPECT_EQ(i.PagineAggiuntive, 3);
        }
    }
    EXPECT_EQ(schede, 1);
    // Each sheet kind ends with a new page.
    const auto immobili = testi(QStringLiteral("[schede immobili]"));
    const auto valutazioni = testi(QStringLiteral("[schede valutazione]"));
    ASSERT_EQ(immobili.size(), 1u);
    ASSERT_EQ(valutazioni.size(), 1u);
    EXPECT_EQ(valutazioni[0]->page, immobili[0]->page + 1);
    // With the free valuation the body draws no footer.
    EXPECT_TRUE(testi(QStringLiteral("Studio Tecnico Rossi")).empty());
}

// Nodes 7 and 8 have no text, so the second title must follow on the same page instead of opening
// a new one. The vertical position grows downwards.
TEST_F(Corpo, EmptyChaptersShareAPageWhenFourLinesAreLeft)
{
    stampa();
    const auto vuoto = testi(QStringLiteral("4. VUOTO"));
    const auto ancheVuoto = testi(QStringLiteral("5. ANCHE VUOTO"));
    ASSERT_EQ(vuoto.size(), 1u);
    ASSERT_EQ(ancheVuoto.size(), 1u);
    EXPECT_EQ(vuoto[0]->page, ancheVuoto[0]->page);
    EXPECT_GT(ancheVuoto[0]->rect.y(), vuoto[0]->rect.y());
}

// The studio's name must appear once for each page even when the page count is switched off.
TEST_F(Corpo, WithoutPageNumbersTheFooterKeepsTheStudioAndItsLine)
{
    stampa({.lNumPag = false});
    EXPECT_EQ(int(testi(QStringLiteral("Studio Tecnico Rossi")).size()), report.pageCount());
    EXPECT_FALSE(tutto().contains(QStringLiteral("Pagina")));
}

} // namespace

namespace {

// Many paragraphs of growing length, so that titles fall at every height of the page: each index line names the
// page its title is printed on, also where the section moves its title to a new page.
class IndiceCorpo : public Corpo, public ::testing::WithParamInterface<bool> { };

TEST_P(IndiceCorpo, EveryIndexLineNamesThePageItsTitleIsOn)
{
    // The nodes hold bare char pointers, so these vectors own the strings and must be complete
    // before the nodes are built: a later push_back could move a string and leave its pointer
    // dangling.
    std::vector<std::string> titoli, testi;
    for (int i = 1; i <= 60; ++i) {
        titoli.push_back("Paragrafo " + std::to_string(i));
        std::string testo;
        // Gives 1 to 7 repetitions: 2 for paragraph 1, 7 for paragraph 6, and 1 again for
        // paragraph 7.
        for (int r = 0; r < i % 7 + 1; ++r)
            testo += "Testo del paragrafo con una riga che occupa quasi tutta la larghezza della pagina. ";
        testi.push_back(testo);
    }
    std::vector<NodoPerizia> nodi;
    // Orders from 10 upwards place these paragraphs after the children of PREMESSA, which have 1
    // and 2.
    for (int i = 0; i < 60; ++i)
        nodi.push_back({2, 10 + i, 1, titoli[size_t(i)].c_str(), testi[size_t(i)].c_str(), true});
    AggiungiNodi(perizia, nodi);
    stampa({.lAllBorders = GetParam()});
    int controllate = 0;
    for (const ItemIndice &voce : m_corpo->aIndice) {
        if (voce.Tipo != 2 || !voce.Titolo.contains(QStringLiteral("Paragrafo")))
            continue;
        // Zero means that the title was not found, as pages count from 1. Trimming removes the
        // space that a boxed title starts with.
        int pagina = 0;
        for (const ReportItem &i : report.items())
            if (i.kind == ReportItem::Text && i.text.trimmed() == voce.Titolo)
                pagina = i.page;
        ASSERT_GT(pagina, 0) << voce.Titolo.toStdString();
        EXPECT_EQ(voce.Pagina, pagina) << voce.Titolo.toStdString();
        ++controllate;
    }
    // Guards against a test that passes because the filter above skipped the lines it should
    // compare.
    EXPECT_EQ(controllate, 60);
}

// Runs the test without and with borders, since lAllBorders takes the parameter.
INSTANTIATE_TEST_SUITE_P(Bordi, IndiceCorpo, ::testing::Bool());

} // namespace
