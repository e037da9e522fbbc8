#include "common/numeri_date.h"
#include "documentodiprova.h"
#include "platform/core/formatsettings.h"
#include "platform/core/officeconversion.h"
#include "platform/pdf/testopdf.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "sheets/cellascheda.h"
#include "sheets/modelloschede.h"
#include "sheets/stampacalcolomca.h"
#include "sheets/stampafascicolomca.h"
#include "sheets/stampaschedavalutazione.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/calcolomca.h"
#include "valuation/matricemca.h"
#include "valuation/mca_modello.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// A PDF of n pages, each with its text.
void scriviPagine(const QString &cFile, int n, const QString &cTesto)
{
    // Coordinates are device units of the writer, 1200 to the inch by default, so the text at 500,
    // 500 starts about 10.6 mm inside the printable area.
    QPdfWriter writer(cFile);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < n; ++i) {
        // The writer starts with a page already open, so a break is needed only from the second
        // page on: n = 3 calls newPage twice.
        if (i > 0)
            writer.newPage();
        painter.drawText(500, 500, cTesto);
    }
}

// The fixture document: two lots of two properties each (ids 1, 2 in the first lot, 3, 4 in the second), with
// their values and parcels, the letterhead in the system folder and an open document on the working folder.
class SchedeValutazione : public ::testing::Test {
protected:
    // The tables must be on disk before the edits below, because modifica loads each one from its
    // file. The temporary folder is made here too, since the tests expect their output under it.
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        prova.scriviIntestazione();
        // A fourth property is appended, then the values are given to all four in one pass.
        // IDUNICO is not set here but read back in the loop, and later tests count on the new row
        // having id 4.
        modifica(DocTable::IMMOBILI, [](ClientDataSet &d) {
            d.append();
            d.fieldByName("ORDINE").setAsInteger(4);
            d.fieldByName("IDLOTTO").setAsInteger(2);
            d.fieldByName("TIPO").setAsInteger(2);
            // The stored name ends in a full stop, while the heading test expects "Roma (RM)"
            // without it.
            d.fieldByName("COMUNE").setAsString(QStringLiteral("Roma (RM)."));
            d.fieldByName("PROVINCIA").setAsString(QStringLiteral("RM"));
            d.post();
            for (d.first(); !d.eof(); d.next()) {
                const int id = int(d.fieldByName("IDUNICO").asInteger());
                d.edit();
                // Multiples of the id make the totals easy to check: 1000.25 x (1 + 2 + 3 + 4) =
                // 10002.50 estimated and 10000 rounded. Having four different amounts also shows
                // when a row takes its value from the wrong property.
                d.fieldByName("VALORESTIMATOTOT").setAsFloat(1000.25 * id);
                d.fieldByName("VALORESTIMATOTOTROUND").setAsFloat(1000.0 * id);
                // Just the first property has a cadastral value, so the summary's total for that
                // column equals its first row, 500.
                d.fieldByName("VALORECATASTALETOT").setAsFloat(id == 1 ? 500 : 0);
                // This code is what the heading prints as "Superficie esterna lorda - SEL" for the
                // buildings; the land, which has it too, prints no such line.
                d.fieldByName("TIPOCALCOLOSUP").setAsString(QStringLiteral("3"));
                d.post();
            }
        });
        // Parcels are filled in for the first property alone, so that one sheet has a cadastral
        // line and the others can be checked for its absence.
        modifica(DocTable::DATICATASTALI, [](ClientDataSet &d) {
            for (d.first(); !d.eof(); d.next()) {
                if (d.fieldByName("IDIMMOBILE").asInteger() != 1)
                    continue;
                d.edit();
                d.fieldByName("FOGLIO").setAsString(QStringLiteral("5"));
                // The parcel number follows the row order: orders 1 and 2 give 10 and 11, the
                // numbers the heading test looks for.
                d.fieldByName("MAPPALE").setAsString(QString::number(9 + d.fieldByName("ORDINE").asInteger()));
                d.post();
            }
        });
        // Page numbering is switched on for the "Pagina n di N" footers; a free valuation test
        // switches it off again to check the footer without it.
        impostazioni({{"STAMPANUMEROPAGINE", true}, {"FONTNAME", QStringLiteral("Liberation Sans")}});
    }
    // Changes a table on disk: load the file, let the callback edit the rows, write it back as
    // XML. A document already open is not told of the change, so call this before documento(). The
    // callback has to post its own edits, since the data set is saved as soon as it returns.
    void modifica(DocTable t, const std::function<void(ClientDataSet &)> &cambia)
    {
        ClientDataSet d;
        const QString file = QDir(prova.cartella).filePath(QString::fromLatin1(layoutOf(t).fileName));
        d.loadFromFile(file);
        cambia(d);
        d.saveToFile(file, PacketFormat::XmlUtf8);
    }
    // Changes the print settings in the first row of their table, leaving the fields that are not
    // named as they were, so that successive calls add up.
    void impostazioni(const QList<std::pair<const char *, QVariant>> &valori)
    {
        modifica(DocTable::IMPOSTAZIONISTAMPA, [&](ClientDataSet &d) {
            d.first();
            d.edit();
            for (const auto &[campo, valore] : valori)
                d.fieldByName(campo).setValue(valore);
            d.post();
        });
    }
    // Sets the valuation methods of the document. The number is a set of bits: the fixtures pass 2
    // for market comparison, 16 for free valuation and 4 | 8 for income and cost together.
    void metodologia(int n)
    {
        modifica(DocTable::DATI, [n](ClientDataSet &d) {
            d.first();
            d.edit();
            d.fieldByName("METODOLOGIA").setAsInteger(n);
            d.post();
        });
    }
    // Gives the report held at the moment of the call. A test may replace m_report, so a reference
    // kept from before the replacement would dangle.
    Report &report() const { return *m_report; }
    // Opens the document on the first call and returns the same one afterwards. This delay lets a
    // test, or the SetUp of a derived fixture, go on editing the table files after the base SetUp
    // has run.
    DocumentoPratica &documento()
    {
        if (!m_documento) {
            m_documento = prova.crea();
            m_documento->ApriTutto();
        }
        return *m_documento;
    }
    // The sheets printed into a report of the test's own, as the full report prints them.
    Report &inReport(int nIDImmobile, int nIDLotto = 0, bool lNonSalto = false, ServiziSchedaValutazione servizi = {})
    {
        // The sheet routine prints into a report that its caller has opened, so begin and end are
        // called here, around it, as the full report would do.
        report().begin();
        // For nIDImmobile, -1 means the summary and then the sheets, 0 the sheets without the
        // summary, and a positive number that property alone. For nIDLotto, 0 means no lot filter.
        EseguiStampaSchedaValutazione(documento(), prova.config, 1, nIDImmobile, &report(), QStringLiteral("4. SCHEDE"),
            false, false, nIDLotto, lNonSalto, std::move(servizi));
        report().end();
        return report();
    }
    // Collects the text items that begin with cInizio, in print order. The match is case sensitive
    // and at the start, so "Totali" does not find "RIEPILOGO TOTALI". The pointers refer to items
    // held by the report and must not be used after another print or after m_report is replaced.
    std::vector<const ReportItem *> testi(const QString &cInizio) const
    {
        std::vector<const ReportItem *> out;
        for (const ReportItem &i : report().items()) {
            if (i.kind == ReportItem::Text && i.text.startsWith(cInizio))
                out.push_back(&i);
        }
        return out;
    }
    // Lists the sheet titles in print order. It relies on inReport passing "4. SCHEDE" as the
    // title, since it finds them by that beginning.
    QStringList titoli() const
    {
        QStringList l;
        for (const ReportItem *i : testi(QStringLiteral("4. SCHEDE")))
            l << i->text;
        return l;
    }

    // Comma for decimals and point for thousands, in that order. As the first member it is in
    // force before the others are built and stays so until they are gone.
    ScopedFormatSettings formato {u',', u'.'};
    // Must stay above prova, which takes its path when it is built. Members are destroyed in
    // reverse order, so the report and the document go first and the folder last.
    TempFolder radice;
    DocumentoDiProva prova {radice.path()};
    std::unique_ptr<DocumentoPratica> m_documento;
    std::unique_ptr<Report> m_report = std::make_unique<Report>();
};

// Covers the full run with summary, asked for with -1. The number in a title restarts at each lot,
// so properties 3 and 4 are printed as «1» and «2» of the second lot.
TEST_F(SchedeValutazione, PropertiesAreNumberedWithinTheirLotAfterTheSummaryOfTotals)
{
    inReport(-1);
    EXPECT_EQ(titoli(),
        (QStringList {"4. SCHEDE - IMMOBILE «1»", "4. SCHEDE - IMMOBILE «2»", "4. SCHEDE - IMMOBILE «1»",
            "4. SCHEDE - IMMOBILE «2»"}));
    // The summary fills the first page; each sheet begins a page of its own.
    ASSERT_EQ(testi(QStringLiteral("RIEPILOGO TOTALI")).size(), 1u);
    // The summary takes page 1, so the sheet at index i must be on page i + 2: the first on page
    // 2, the fourth on page 5.
    EXPECT_EQ(testi(QStringLiteral("RIEPILOGO TOTALI"))[0]->page, 1);
    const auto t = testi(QStringLiteral("4. SCHEDE"));
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(t[i]->page, int(i) + 2);
    // The rows come under the two-line heading cell, the totals under the rows.
    const auto intestazione = testi(QStringLiteral("catastale"));
    const auto riga = testi(QStringLiteral("Lotto unico - città - IMMOBILE «1»"));
    const auto totali = testi(QStringLiteral("Totali"));
    ASSERT_EQ(intestazione.size(), 1u);
    ASSERT_EQ(riga.size(), 1u);
    ASSERT_EQ(totali.size(), 1u);
    // The margin of 2 asks for a row clearly lower on the page, so a row printed over the second
    // heading line would fail. The totals are held to the same distance from the last property's
    // row.
    EXPECT_GT(riga[0]->rect.y(), intestazione[0]->rect.y() + 2);
    EXPECT_GT(totali[0]->rect.y(), testi(QStringLiteral("Lotto secondo - IMMOBILE «2»"))[0]->rect.y() + 2);
    // With two lots every sheet says its lot.
    EXPECT_EQ(testi(QStringLiteral("Lotto unico - città")).size(), 2u + 2u); // two sheets, two summary rows
    EXPECT_EQ(testi(QStringLiteral("Lotto secondo")).size(), 2u + 2u);
}

TEST_F(SchedeValutazione, TheLotFilterAndTheRequestedPropertyChooseTheSheets)
{
    struct Caso {
        const char *nome;
        int nIDImmobile;
        int nIDLotto;
        QStringList titoli;
    };
    // Each case gives the requested property, the lot and the titles expected. The number counts
    // within the sheets chosen: property 4 is second in its lot, yet asked for alone with its lot
    // it is «1». A property that is not in the lot, or a lot without properties, prints nothing
    // and raises no error.
    const QList<Caso> casi {
        {"tutti", 0, 0,
            {"4. SCHEDE - IMMOBILE «1»", "4. SCHEDE - IMMOBILE «2»", "4. SCHEDE - IMMOBILE «1»",
                "4. SCHEDE - IMMOBILE «2»"}},
        {"secondo lotto", 0, 2, {"4. SCHEDE - IMMOBILE «1»", "4. SCHEDE - IMMOBILE «2»"}},
        {"uno del lotto", 4, 2, {"4. SCHEDE - IMMOBILE «1»"}},
        {"immobile di un altro lotto", 1, 2, {}},
        {"lotto senza immobili", 0, 7, {}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Every case gets a fresh report, so titles from the case before cannot be counted.
        m_report = std::make_unique<Report>();
        inReport(caso.nIDImmobile, caso.nIDLotto);
        EXPECT_EQ(titoli(), caso.titoli);
        // The summary belongs to -1 only; neither 0 nor a single id prints it.
        EXPECT_TRUE(testi(QStringLiteral("RIEPILOGO TOTALI")).empty());
        if (!caso.titoli.isEmpty()) {
            EXPECT_EQ(testi(QStringLiteral("4. SCHEDE"))[0]->page, 1); // no page break before the first sheet
        }
    }
}

// With lNonSalto set, the two sheets of the lot share a page, the second lower than the first.
TEST_F(SchedeValutazione, WithoutPageBreaksTheSheetsOfALotRunOn)
{
    inReport(0, 1, true);
    const auto t = testi(QStringLiteral("4. SCHEDE"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->page, t[1]->page);
    EXPECT_GT(t[1]->rect.y(), t[0]->rect.y());
    // The title is 13 points and underlined, also when the sheets run on.
    EXPECT_DOUBLE_EQ(t[0]->font.size, 13);
    EXPECT_TRUE(t[0]->font.underline);
}

TEST_F(SchedeValutazione, TheHeadingShowsTheLocationTheParcelsAndTheSurfaceStandardOfABuilding)
{
    inReport(0);
    // Finds the value printed beside a label: the first text on the same page and at the same
    // height, to the right of the label. nScheda counts the occurrences of the label, not the
    // sheets, so index 3 means the fourth sheet only for a label that all four print, such as
    // "Comune:". A missing label or value gives an empty string.
    const auto valore = [this](const char *etichetta, int nScheda) {
        const auto e = testi(QString::fromUtf8(etichetta));
        if (size_t(nScheda) >= e.size())
            return QString();
        for (const ReportItem &i : report().items()) {
            // Heights are compared with a small tolerance because they are floating point numbers.
            // The test on x keeps the label from matching itself.
            if (i.kind == ReportItem::Text && i.page == e[size_t(nScheda)]->page
                && qAbs(i.rect.y() - e[size_t(nScheda)]->rect.y()) < 0.01 && i.rect.x() > e[size_t(nScheda)]->rect.x())
                return i.text;
        }
        return QString();
    };
    EXPECT_EQ(valore("Comune:", 0), QStringLiteral("Forlì (FC)"));
    EXPECT_EQ(valore("Indirizzo:", 0), QStringLiteral("Via dell'Unità 1"));
    EXPECT_EQ(valore("Dati catastali:", 0), QStringLiteral("Fg. 5, num. 10, num. 11"));
    EXPECT_EQ(valore("Modalità seguita per il calcolo della superficie:", 0),
        QStringLiteral("Superficie esterna lorda - SEL"));
    // The fourth is land in Rome, without address or parcels: no such lines.
    EXPECT_EQ(valore("Comune:", 3), QStringLiteral("Roma (RM)"));
    // Counting the labels shows which sheets leave a line out: the land has neither address nor
    // surface standard, so three remain of each, and only the first property has parcels.
    EXPECT_EQ(testi(QStringLiteral("Indirizzo:")).size(), 3u);
    EXPECT_EQ(testi(QStringLiteral("Dati catastali:")).size(), 1u);
    EXPECT_EQ(testi(QStringLiteral("Modalità seguita")).size(), 3u);
}

// The routine changes fonts and tabs while it prints, so a caller in the middle of its own layout
// must find both as they were.
TEST_F(SchedeValutazione, PrintingIntoTheReportLeavesItsTabSetsAndFont)
{
    report().begin();
    report().clearTabs();
    // A right-justified tab in slot 1 and a size of 11 serve as markers. The sheet title is 13
    // points, so a font that is not put back shows up in the size.
    report().addTab({15, 50, TabJustify::Right, 0, BorderBottom, 0});
    report().saveTabs(1);
    report().setFontSize(11);
    EseguiStampaSchedaValutazione(
        documento(), prova.config, 1, 0, &report(), QStringLiteral("4. SCHEDE"), false, false, 0, false);
    EXPECT_DOUBLE_EQ(report().font().size, 11);
    // Restoring slot 1 after the print shows that the sheets did not save tabs of their own over
    // the caller's.
    report().restoreTabs(1);
    ASSERT_EQ(report().tabs().size(), 1u);
    EXPECT_EQ(report().tabs()[0].justify, TabJustify::Right);
    report().end();
}

// Without a report the routine writes its own PDF in the temporary folder, opens it and returns
// the path.
TEST_F(SchedeValutazione, TheOwnFileHasTheSummaryThenASheetPerPageWithTheFooter)
{
    // Has to exist before the print: it takes the request to open the file and records the path,
    // so the test can compare it with the one returned.
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 1, -1, nullptr, QString(), false, false, 0, false);
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("SCHEDA DI VALUTAZIONE.PDF")));
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    const QStringList pagine = pdfPageTexts(cFile);
    // One page for the summary and one for each of the four sheets.
    ASSERT_EQ(pagine.size(), 5);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("RIEPILOGO TOTALI")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("€ 10.002,50"))); // 1000,25 x (1 + 2 + 3 + 4)
    for (int i = 1; i < 5; ++i) {
        // Turns the page index into the number within the lot: pages 1 and 2 keep 1 and 2, pages 3
        // and 4 become 1 and 2 again. The footer counts the summary as well, so index 1 is "Pagina
        // 2 di 5".
        EXPECT_TRUE(pagine[i].contains(QStringLiteral("SCHEDA DI VALUTAZIONE - IMMOBILE «%1»").arg(i < 3 ? i : i - 2)))
            << i;
        EXPECT_TRUE(pagine[i].contains(QStringLiteral("Pagina %1 di 5").arg(i + 1))) << i;
    }
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Scheda di valutazione"));
    // The title stands at the top of its page.
    for (const QString &pezzo : pdfTextPieces(cFile)) {
        if (pezzo.contains(QStringLiteral("SCHEDA DI VALUTAZIONE - IMMOBILE «1»"))) {
            // The second comma-separated field of a piece is its height in points, converted here
            // to millimetres: 56.7 points are 20 mm, the middle of the range accepted.
            const double y = pezzo.section(u',', 1, 1).toDouble() * 25.4 / 72;
            EXPECT_GT(y, 15);
            EXPECT_LT(y, 25);
            break;
        }
    }
}

// Asked for alone and without a lot, a property needs no number to tell it from others, so the
// title has none and there is no summary page.
TEST_F(SchedeValutazione, ASinglePropertyHasTheTitleWithoutNumber)
{
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 1, 2, nullptr, QString(), false, false, 0, false);
    const QStringList pagine = pdfPageTexts(cFile);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("SCHEDA DI VALUTAZIONE")));
    EXPECT_FALSE(pagine[0].contains(QStringLiteral("IMMOBILE «")));
}

// Free valuation: every property but the third has its workbook (the first of two sheets, the next
// referring to the first); the fake exporter writes 3 pages for the first, 1 for the others.
class StimaLibera : public SchedeValutazione {
protected:
    // The base SetUp comes first because it writes the tables that metodologia edits and the
    // folder in which the workbooks are saved.
    void SetUp() override
    {
        SchedeValutazione::SetUp();
        metodologia(16);
        // The third property is left without a workbook on purpose of the checks below: its sheet
        // must print with nothing after it.
        for (int id : {1, 2, 4}) {
            Workbook libera;
            libera.addSheet(QStringLiteral("Dati"));
            libera.setInput(0, 0, 0, QStringLiteral("Foglio di STIMALIBERA%1").arg(id));
            // Typed as a user would, with a decimal comma; it is stored as the number 1250.5,
            // which the format of two decimals shows as 1.250,50.
            libera.setInput(0, 1, 1, QStringLiteral("1250,5"));
            libera.cell(0, 1, 1).format.numberFormat = QStringLiteral("#,##0.00");
            if (id == 1) {
                libera.addSheet(QStringLiteral("Calcolo"));
                // The formula uses the Italian function name and separator and refers to the other
                // sheet: 1250.5 x 100 = 125050. The export has to rename both sheets, which makes
                // this the reference that must be rewritten.
                libera.setInput(1, 0, 0, QStringLiteral("=ARROTONDA(Dati!B2*100;0)"));
            }
            // Recalculating before saving puts the formula's result in the file, where a reader
            // that does not compute formulas can find it.
            libera.recalculate();
            libera.saveXlsx(QDir(prova.cartella).filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(id)));
        }
        // Stands in for the real exporter: it notes which workbook goes to which PDF and writes
        // pages whose text names the workbook. It captures this, so the copy given to the routine
        // may not outlive the fixture.
        servizi.esportaStimaLibera = [this](const QString &cXlsx, const QString &cPdf) {
            // The + operators bind tighter than <<, so one entry is added for each call, such as
            // "STIMALIBERA1.xlsx>2.PDF".
            esportati << QFileInfo(cXlsx).fileName() + u'>' + QFileInfo(cPdf).fileName();
            const bool lPrimo = cXlsx.endsWith(QStringLiteral("STIMALIBERA1.xlsx"));
            scriviPagine(cPdf, lPrimo ? 3 : 1, QStringLiteral("Foglio di ") + QFileInfo(cXlsx).baseName());
        };
    }
    // Where the exported pages wait between the printing of the sheets and their joining. It is
    // removed after a file of its own, and kept when printing into a report.
    QString cartellaStimaLibera() const { return QDir(prova.config.cTempPath).filePath(QStringLiteral("STIMALIBERA")); }
    ServiziSchedaValutazione servizi;
    QStringList esportati;
};

// Checks that the exported pages are placed behind the right sheets and that page numbers are
// given to the joined file, not to its parts.
TEST_F(StimaLibera, TheWorkbookPagesFollowEachSheetAndEveryPageGetsTheStampedFooter)
{
    RecordingShellOpener apertura;
    const QString cFile = EseguiStampaSchedaValutazione(
        documento(), prova.config, 1, 0, nullptr, QString(), false, false, 0, false, servizi);
    // The PDF numbers follow the position of the property, starting from 2. The third property has
    // no workbook and its number 4 is left unused, so the gap keeps the later pages with their
    // sheet.
    EXPECT_EQ(
        esportati, (QStringList {"STIMALIBERA1.xlsx>2.PDF", "STIMALIBERA2.xlsx>3.PDF", "STIMALIBERA4.xlsx>5.PDF"}));
    const QStringList pagine = pdfPageTexts(cFile);
    EXPECT_EQ(qpdfCheck(cFile), QString());
    // Four sheets with 3 + 1 + 1 workbook pages make nine. The seventh page belongs to the third
    // property, which is followed directly by the fourth.
    const QStringList attese {"IMMOBILE «1»", "Foglio di STIMALIBERA1", "Foglio di STIMALIBERA1",
        "Foglio di STIMALIBERA1", "IMMOBILE «2»", "Foglio di STIMALIBERA2", "IMMOBILE «1»", "IMMOBILE «2»",
        "Foglio di STIMALIBERA4"};
    ASSERT_EQ(pagine.size(), attese.size());
    for (qsizetype i = 0; i < pagine.size(); ++i) {
        EXPECT_TRUE(pagine[i].contains(attese[i])) << i;
        // A count of exactly one catches both a page without footer and a page that was stamped
        // twice, which a plain contains would let through.
        EXPECT_EQ(pagine[i].count(QStringLiteral("Studio Tecnico Rossi")), 1) << i;
        EXPECT_TRUE(pagine[i].contains(QStringLiteral("Pagina %1 di 9").arg(i + 1))) << i;
    }
    // Once the pages are joined in the file, the folder must be gone.
    EXPECT_FALSE(QDir(cartellaStimaLibera()).exists());
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    // Looks at the fonts of the joined file, so those of the added pages and of the stamped footer
    // are included.
    for (const Poppler::FontInfo &f : pdf->fonts())
        EXPECT_TRUE(f.isEmbedded()) << f.name().toStdString();
}

// No exporter is passed here, so the routine prints the workbooks itself and their formats can be
// checked on the page.
TEST_F(StimaLibera, TheWorkbooksArePrintedInTheirFormatsAndWithoutPageNumbersTheFooterHasTheStudioOnly)
{
    impostazioni({{"STAMPANUMEROPAGINE", false}});
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 1, 0, nullptr, QString(), false, false, 0, false);
    const QStringList pagine = pdfPageTexts(cFile);
    // Four sheets, two pages of the first workbook (a page a sheet) and one of each other.
    ASSERT_EQ(pagine.size(), 8);
    // Pages 1 and 2 are the two sheets of the first workbook. The amount follows its number format
    // with Italian separators, while the formula's cell has no format and shows plain 125050.
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Foglio di STIMALIBERA1")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("1.250,50"))) << pagine[1].toStdString();
    EXPECT_TRUE(pagine[2].contains(QStringLiteral("125050"))) << pagine[2].toStdString();
    EXPECT_TRUE(pagine[7].contains(QStringLiteral("Foglio di STIMALIBERA4")));
    for (const QString &p : pagine) {
        EXPECT_TRUE(p.contains(QStringLiteral("Studio Tecnico Rossi")));
        EXPECT_FALSE(p.contains(QStringLiteral("Pagina")));
    }
}

// Form 2 copies the sheets of the free valuations into the exported workbook. The formulas must
// still point to the right cells after the sheets are renamed.
TEST_F(StimaLibera, TheWorkbookExportCopiesEachPropertysFreeValuationSheetsWithLiveFormulas)
{
    // The file is read back by a library that shares no code with the writer; without it the test
    // is skipped, not failed.
    if (!pythonModulePresent(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl non è installato: la cartella di lavoro non può essere riletta.";
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 2, 0, nullptr, QString(), false, false, 0, false);
    // The script goes over the workbook twice, first printing the formulas and then the stored
    // results, so one output serves both checks.
    QString uscita;
    ASSERT_TRUE(runPython(
        QStringLiteral("import sys, openpyxl\n"
                       "for dati in (False, True):\n"
                       "    wb = openpyxl.load_workbook(sys.argv[1], data_only=dati)\n"
                       "    for ws in wb.worksheets:\n"
                       "        print(ws.title, repr(ws['A1'].value), repr(ws['B2'].value), ws['B2'].number_format)\n"),
        {cFile}, uscita))
        << uscita.toStdString();
    const QStringList righe = uscita.split(u'\n', Qt::SkipEmptyParts);
    // A workbook of two sheets gives names with the number and the sheet's own name; a single
    // sheet gives "Stima libera immobile". The second and fourth properties are both «2» in their
    // lots, so the later one gets " (2)" to keep names unique. Python puts the formula in double
    // quotes because it holds single ones.
    const QStringList attese {QStringLiteral("Imm. «1» Dati 'Foglio di STIMALIBERA1' 1250.5 #,##0.00"),
        QStringLiteral("Imm. «1» Calcolo \"=ROUND('Imm. «1» Dati'!B2*100,0)\" None General"),
        QStringLiteral("Stima libera immobile «2» 'Foglio di STIMALIBERA2' 1250.5 #,##0.00"),
        QStringLiteral("Stima libera immobile «2» (2) 'Foglio di STIMALIBERA4' 1250.5 #,##0.00")};
    // The output also lists the valuation sheets themselves, so the lines are searched for and not
    // compared as a whole.
    for (const QString &attesa : attese)
        EXPECT_TRUE(righe.contains(attesa)) << attesa.toStdString() << "\n" << uscita.toStdString();
    // This line comes from the second pass: 125050 is the result stored in the file beside the
    // formula, not one computed by the reader.
    EXPECT_TRUE(righe.contains(QStringLiteral("Imm. «1» Calcolo 125050 None General"))) << uscita.toStdString();
    // Recalculated by LibreOffice, the copied formula gives the value we cached.
    if (!OfficeConversion::available())
        return;
    const QString cRicalcolato = QDir(prova.config.cTempPath).filePath(QStringLiteral("ricalcolo.xlsx"));
    OfficeConversion::convert(cFile, cRicalcolato);
    ASSERT_TRUE(runPython(QStringLiteral("import sys, openpyxl\n"
                                         "wb = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                                         "print(wb['Imm. «1» Calcolo']['A1'].value)\n"),
        {cRicalcolato}, uscita))
        << uscita.toStdString();
    EXPECT_EQ(uscita.trimmed(), QStringLiteral("125050"));
}

// Inside a report the routine cannot join PDF pages, so it leaves them in the folder under their
// numbers for the caller, who also prints the footer.
TEST_F(StimaLibera, IntoTheReportThePagesStayForTheCallerAndNoFooterIsPrinted)
{
    inReport(0, 0, false, servizi);
    EXPECT_EQ(
        QDir(cartellaStimaLibera()).entryList(QDir::Files, QDir::Name), (QStringList {"2.PDF", "3.PDF", "5.PDF"}));
    EXPECT_TRUE(testi(QStringLiteral("Studio Tecnico Rossi")).empty());
}

// The third property has no workbook, so its print is one page. A second page or the word
// "vecchio" could only come from the file left in the folder before the run.
TEST_F(StimaLibera, ALeftoverFolderIsClearedBeforeTheRun)
{
    QDir().mkpath(cartellaStimaLibera());
    scriviPagine(QDir(cartellaStimaLibera()).filePath(QStringLiteral("1.PDF")), 2, QStringLiteral("vecchio"));
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 1, 3, nullptr, QString(), false, false, 0, false);
    const QStringList pagine = pdfPageTexts(cFile);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_FALSE(pagine[0].contains(QStringLiteral("vecchio")));
}

// What python's openpyxl reads of a workbook: one line per sheet "name|A1=...|..." for the given cells, values
// or formulas; empty with the reason in lettura when it cannot run.
QString LeggiConOpenpyxl(const QString &cFile, const QString &cCelle, bool lValori, QString *errore = nullptr)
{
    // The placeholder becomes the data_only switch: True reads the stored results, False the
    // formulas. The cell list arrives as one argument split at the commas. After the cells come
    // the merged ranges, sorted so that their order is fixed, and the width of column A; callers
    // cut the line at the bars, so cell texts should not hold one.
    const QString script
        = QStringLiteral("import sys, openpyxl\n"
                         "wb = openpyxl.load_workbook(sys.argv[1], data_only=%1)\n"
                         "for ws in wb.worksheets:\n"
                         "    parts = [ws.title]\n"
                         "    for ref in sys.argv[2].split(','):\n"
                         "        parts.append(ref + '=' + str(ws[ref].value))\n"
                         "    parts.append('merged=' + ';'.join(sorted(str(r) for r in ws.merged_cells.ranges)))\n"
                         "    parts.append('widthA=' + str(ws.column_dimensions['A'].width))\n"
                         "    print('|'.join(parts))\n")
              .arg(lValori ? QStringLiteral("True") : QStringLiteral("False"));
    QString uscita;
    // On failure the result is empty and the script's output goes to errore if the caller gave
    // one. Callers then fail on the number of sheets and can print the reason.
    if (!runPython(script, {cFile, cCelle}, uscita)) {
        if (errore)
            *errore = uscita;
        return {};
    }
    return uscita;
}

bool OpenpyxlPresente()
{
    return pythonModulePresent(QStringLiteral("openpyxl"));
}

// Form 2 with -1: the summary sheet comes first, then one sheet for each property.
TEST_F(SchedeValutazione, TheWorkbookHasTheSummaryAndASheetPerPropertyReadByAnOutsideReader)
{
    if (!OpenpyxlPresente())
        GTEST_SKIP() << "python3-openpyxl non è installato: la cartella di lavoro non può essere riletta.";
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 2, -1, nullptr, QString(), false, false, 0, false);
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("Scheda di valutazione.XLSX")));
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    QString errore;
    // One list of cells serves for two layouts: A6 and B6 are the totals in the summary, after the
    // heading and four rows, while A3, B3 and B4 are the lot and the municipality in a property's
    // sheet.
    const QStringList fogli = LeggiConOpenpyxl(cFile, QStringLiteral("A1,B1,C1,D1,A2,B2,A6,B6,A3,B3,B4"), true, &errore)
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(fogli.size(), 5) << errore.toStdString();
    // The summary's cadastral column has 500 in the first row and 500 in the total, because the
    // other properties have none.
    EXPECT_TRUE(fogli[0].startsWith(QStringLiteral(
        "RIEPILOGO TOTALI|A1=None|B1=Valore catastale|C1=Valore stimato|D1=Valore arrotondato|A2=Lotto unico - città - "
        "IMMOBILE «1»|B2=500|A6=Totali|B6=500|")))
        << fogli[0].toStdString();
    // A caption has at most 31 characters: the lot's description is cut.
    EXPECT_TRUE(fogli[1].startsWith(QStringLiteral("Lotto unico - citt Immobile «1»|A1=SCHEDA DI VALUTAZIONE - "
                                                   "IMMOBILE «1»")))
        << fogli[1].toStdString();
    EXPECT_TRUE(fogli[1].contains(QStringLiteral("|A3=Lotto:|B3=Lotto unico - città|B4=Forlì (FC)|")))
        << fogli[1].toStdString();
    // Takes out the list between "merged=" and the next bar. Looking for single ranges leaves the
    // sheet free to merge others.
    const QStringList unite = fogli[1].section(QStringLiteral("merged="), 1).section(u'|', 0, 0).split(u';');
    for (const char *u : {"A1:F1", "B3:F3", "B4:F4"})
        EXPECT_TRUE(unite.contains(QString::fromLatin1(u))) << u << " " << fogli[1].toStdString();
    // Column A is 200 pixels wide on every sheet (about 28.6 characters).
    for (const QString &foglio : fogli)
        EXPECT_TRUE(foglio.endsWith(QStringLiteral("widthA=28.5703125"))) << foglio.toStdString();
    // "Lotto secondo" has 13 characters and " Immobile «1»" another 13, so 26 fit uncut. The first
    // lot's 19 would make 32, one over the limit, and so lose the last letter of "città" while the
    // number is kept.
    EXPECT_TRUE(fogli[3].startsWith(QStringLiteral("Lotto secondo Immobile «1»|"))) << fogli[3].toStdString();
    EXPECT_TRUE(fogli[4].startsWith(QStringLiteral("Lotto secondo Immobile «2»|"))) << fogli[4].toStdString();
}

// A property without any value prints its amount in words as zero, never an empty "(euro )".
TEST_F(SchedeValutazione, AnAmountOfNothingIsWrittenAsZeroInWords)
{
    // Both amounts are cleared before the document is opened; the rounded one has to go as well,
    // since the base fixture gives it 2000 for this property.
    modifica(DocTable::IMMOBILI, [](ClientDataSet &d) {
        d.locate(QStringLiteral("IDUNICO"), {2});
        d.edit();
        d.fieldByName("VALORESTIMATOTOT").setAsFloat(0);
        d.fieldByName("VALORESTIMATOTOTROUND").setAsFloat(0);
        d.post();
    });
    inReport(2);
    QStringList lettere;
    for (const ReportItem *i : testi(QStringLiteral("(euro")))
        lettere << i->text;
    // Comparing the whole list also checks that the amount in words is printed once.
    EXPECT_EQ(lettere, QStringList {QStringLiteral("(euro zero/00)")});
}

// Without a number the name is "Lotto unico - città Immobile", 28 characters, so here the lot's
// description is not cut.
TEST_F(SchedeValutazione, OnePropertyAloneIsOneSheetCalledImmobile)
{
    if (!OpenpyxlPresente())
        GTEST_SKIP() << "python3-openpyxl non è installato: la cartella di lavoro non può essere riletta.";
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 2, 2, nullptr, QString(), false, false, 0, false);
    const QStringList fogli = LeggiConOpenpyxl(cFile, QStringLiteral("A1"), true).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(fogli.size(), 1);
    EXPECT_TRUE(fogli[0].startsWith(QStringLiteral("Lotto unico - città Immobile|A1=SCHEDA DI VALUTAZIONE|")))
        << fogli[0].toStdString();
}

// Cells are written as text in Italian form and the results are checked twice: as computed here
// and as LibreOffice computes them from the saved file.
TEST(CellaScheda, FormulasKeepTheirComputedResultsAndLibreOfficeAgrees)
{
    ScopedFormatSettings formato {u',', u'.'};
    Workbook workbook;
    workbook.addSheet(QStringLiteral("Prova"));
    // The last two arguments are row and column from zero, so this is B1 and the next is C1.
    ScriviCellaScheda(workbook, 0, QStringLiteral("83,5"), 0, 1);
    ScriviCellaScheda(workbook, 0, QStringLiteral("1.234,567"), 0, 2);
    // 83.5 x 1234.567 = 103086.3445, rounded to 103086.34. Formula texts use Italian function
    // names and semicolons, while the cells are named as in any spreadsheet.
    ScriviCellaScheda(workbook, 0, QStringLiteral("=ARROTONDA(B1*C1;2)"), 0, 3);
    ScriviCellaScheda(workbook, 0, QStringLiteral("10"), 1, 1);
    ScriviCellaScheda(workbook, 0, QStringLiteral("=SOMMA(B1:B2)"), 2, 1);
    // Mixes brackets, division and a power to check precedence: (93.5 - 10) / 2 + 2^3 = 41.75 + 8
    // = 49.75.
    ScriviCellaScheda(workbook, 0, QStringLiteral("=(B3-B2)/2+2^3"), 3, 1);
    ScriviCellaScheda(workbook, 0, QStringLiteral("testo"), 4, 1);
    EXPECT_DOUBLE_EQ(workbook.findCell(0, 0, 3)->value.toDouble(), 103086.34);
    EXPECT_DOUBLE_EQ(workbook.findCell(0, 2, 1)->value.toDouble(), 93.5);
    EXPECT_DOUBLE_EQ(workbook.findCell(0, 3, 1)->value.toDouble(), 49.75);
    // The formula is kept in its English form, with commas and without the leading equals sign,
    // while the text written was Italian.
    EXPECT_EQ(workbook.findCell(0, 0, 3)->formula, QStringLiteral("ROUND(B1*C1,2)"));
    // Here the column comes first and the row second, the other way round from ScriviCellaScheda:
    // column 2 is C and row 11, counted from zero, is 12.
    EXPECT_EQ(RiferimentoCella(2, 11), QStringLiteral("C12"));
    // A bracket left open raises an error instead of giving a result, so a broken formula cannot
    // pass for a value.
    EXPECT_THROW(ValutaFormulaScheda(workbook, 0, QStringLiteral("=SOMMA(B1")), SpreadsheetError);
    EXPECT_EQ(workbook.findCell(0, 4, 1)->value, QVariant(QStringLiteral("testo")));
    TempFolder cartella;
    const QString cFile = cartella.filePath(QStringLiteral("formule.xlsx"));
    workbook.saveXlsx(cFile);
    // The checks on our own results have run by now; the skip concerns only the comparison with
    // LibreOffice.
    if (!OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: le formule non possono essere ricalcolate.";
    const QString cCsv = cartella.filePath(QStringLiteral("formule.csv"));
    OfficeConversion::convert(cFile, cCsv);
    QFile f(cCsv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    // The four rows checked below must be there before they are indexed. A closing line break may
    // add an empty one, hence "at least".
    ASSERT_GE(righe.size(), 4);
    EXPECT_EQ(righe[0].split(u',').value(3).toDouble(), 103086.34) << righe[0].toStdString();
    EXPECT_EQ(righe[2].split(u',').value(1).toDouble(), 93.5) << righe[2].toStdString();
    EXPECT_EQ(righe[3].split(u',').value(1).toDouble(), 49.75) << righe[3].toStdString();
}

// Amounts are written in euro with the Italian separators, as an outside spreadsheet program shows them.
TEST(CellaScheda, AmountsShowInEuroInLibreOffice)
{
    ScopedFormatSettings formato {u',', u'.'};
    Workbook workbook;
    workbook.addSheet(QStringLiteral("Prova"));
    AttributiCellaScheda importo;
    // Format 7 is the one that shows an amount with the euro sign in front and two decimals.
    importo.nFormato = 7;
    ScriviCellaScheda(workbook, 0, QStringLiteral("194.561,13"), 0, 0, importo);
    // The negative amount is got from a formula, so the test covers both the sign after an
    // operator and the format on a computed cell. The minus sign is expected before the euro sign.
    ScriviCellaScheda(workbook, 0, QStringLiteral("=A1*-1"), 1, 0, importo);
    EXPECT_EQ(workbook.displayText(0, 0, 0), QStringLiteral("€ 194.561,13"));
    TempFolder cartella;
    const QString cFile = cartella.filePath(QStringLiteral("importi.xlsx"));
    workbook.saveXlsx(cFile);
    if (!OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: il formato non può essere letto.";
    // The HTML export writes the cells as LibreOffice shows them.
    const QString cHtml = cartella.filePath(QStringLiteral("importi.html"));
    OfficeConversion::convert(cFile, cHtml);
    QFile f(cHtml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(testo.contains(QStringLiteral("€ 194.561,13"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("-€ 194.561,13"))) << testo.toStdString();
    // English separators here would mean that the format written to the file leaves them to the
    // program's own language.
    EXPECT_FALSE(testo.contains(QStringLiteral("194,561.13"))) << testo.toStdString();
}

// With the word processor option at "1" the composition is saved as a QEL file, which the loader
// can read back for checking.
TEST_F(SchedeValutazione, TheCompositionHoldsTheSummaryAndTheHeadingsAndIsSavedByTheSystemOption)
{
    prova.scriviTipoWP(QStringLiteral("1"));
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 3, -1, nullptr, QString(), false, false, 0, false);
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("Scheda valutazione.QEL")));
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    TextControl letto;
    TestataDocumentoTX t;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, letto, false, t));
    const QString testo = letto.document().toPlainText();
    // A page for the summary and one for each sheet.
    int nSalti = 0;
    // Counts the paragraphs that force a new page before them. Four breaks separate five pages,
    // the summary and four sheets.
    for (QTextBlock b = letto.document().begin(); b.isValid(); b = b.next())
        nSalti += (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) ? 1 : 0;
    EXPECT_EQ(nSalti, 4);
    // Each text is searched from just after the start of the one before, so the list checks the
    // order as well as the presence. That is also how the repeated titles «1» and «2» are told
    // apart between the two lots.
    qsizetype da = 0;
    for (const char *atteso : {"RIEPILOGO TOTALI", "Valore stimato", "Lotto unico - città - IMMOBILE «1»", "€ 1.000,25",
             "Totali", "€ 10.002,50", "SCHEDA DI VALUTAZIONE - IMMOBILE «1»", "Lotto: ", "Comune: ", "Forlì (FC)",
             "Frazione: ", "Dati catastali: ", "Fg. 5, num. 10, num. 11",
             "Modalità seguita per il calcolo della superficie:", "Superficie esterna lorda - SEL",
             "SCHEDA DI VALUTAZIONE - IMMOBILE «2»", "SCHEDA DI VALUTAZIONE - IMMOBILE «1»",
             "SCHEDA DI VALUTAZIONE - IMMOBILE «2»"}) {
        const qsizetype dove = testo.indexOf(QString::fromUtf8(atteso), da);
        EXPECT_GE(dove, da) << atteso;
        // If a text is missing, indexOf gives -1 and max keeps the old position, so the remaining
        // texts are still checked from the right place.
        da = std::max(da, dove + 1);
    }
}

TEST_F(SchedeValutazione, InsideTheReportTheCompositionIsTheFixedFileWithTheReportsTitles)
{
    prova.scriviTipoWP(QStringLiteral("4")); // not read inside the report
    RecordingShellOpener apertura;
    ScriptedPrompter prompter;
    const QString cFisso = QDir(prova.config.cTempPath).filePath(QStringLiteral("Scheda valutazione.qel"));
    // Both forms write to the same fixed file, so the second pass must replace the first; the
    // title differs between them, which shows that the file read is the new one.
    for (bool lNonSalto : {false, true}) {
        SCOPED_TRACE(lNonSalto);
        // No report is passed: what selects the report's form is the title together with the flag
        // set to true. The lot is the second, with two properties.
        const QString cFile = EseguiStampaSchedaValutazione(
            documento(), prova.config, 3, 0, nullptr, QStringLiteral("4. SCHEDE"), false, true, 2, lNonSalto);
        EXPECT_EQ(cFile, cFisso);
        TextControl letto;
        TestataDocumentoTX t;
        ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, letto, false, t));
        const QString testo = letto.document().toPlainText();
        EXPECT_TRUE(testo.contains(
            lNonSalto ? QStringLiteral("4. SCHEDE IMMOBILE ---- «2»") : QStringLiteral("4. SCHEDE - IMMOBILE «2»")))
            << testo.toStdString();
        // The numbers stop at «2», so they count within the lot and do not follow the ids 3 and 4.
        EXPECT_FALSE(testo.contains(QStringLiteral("IMMOBILE «3»")));
    }
    // The file is for the caller to insert, so it is not opened, and no message interrupts the
    // report.
    EXPECT_TRUE(apertura.opened.isEmpty());
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// Outside the report the option is read, and a form that is not known ends in one message, an
// empty path and nothing opened.
TEST_F(SchedeValutazione, AnUnknownWordProcessorFormIsReported)
{
    prova.scriviTipoWP(QStringLiteral("4"));
    RecordingShellOpener apertura;
    ScriptedPrompter prompter;
    EXPECT_EQ(
        EseguiStampaSchedaValutazione(documento(), prova.config, 3, 0, nullptr, QString(), false, false, 0, false),
        QString());
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Errore durante la creazione documento")));
    EXPECT_TRUE(apertura.opened.isEmpty());
}

TEST(PassiComposizione, OnePropertyAllAndAllWithTheSummary)
{
    // The first argument follows the same convention as the print routine: 7 is the id of one
    // property and not a quantity, 0 means all of them and -1 adds the summary. The second is the
    // number of properties.
    EXPECT_EQ(PassiComposizioneScheda(7, 4), 9);
    EXPECT_EQ(PassiComposizioneScheda(0, 4), 35);
    EXPECT_EQ(PassiComposizioneScheda(-1, 4), 42);
}

} // namespace

// The first property valued by market comparison on the worked example of the valuation tests: three
// comparables and the subject, corrected prices 281.000, 241.727 and 251.900, estimated total 258.209.
class SchedaMCA : public SchedeValutazione {
protected:
    // Writes the inputs of the comparison first and runs the calculation last, because it reads
    // the tables back from the files. A field set after that point would not be reflected in the
    // corrected prices.
    void SetUp() override
    {
        SchedeValutazione::SetUp();
        metodologia(2);
        modifica(DocTable::DATI, [](ClientDataSet &d) {
            d.first();
            d.edit();
            d.fieldByName("SAGGIOVARIAZIONESEMESTRALE").setAsFloat(3);
            d.post();
        });
        // Turns on the check line that the printed sheet test looks for as "Divergenza percentuale
        // assoluta".
        impostazioni({{"STAMPADIVERGENZA", true}});
        // Adds two levels of maintenance, worth 3 and 2, to which the comparables below refer by
        // id.
        modifica(DocTable::VALORICARATTERISTICHE, [](ClientDataSet &d) {
            for (const auto &[cDescrizione, nValore] : {std::pair {"Ottimo", 3}, std::pair {"Normale", 2}}) {
                d.append();
                d.fieldByName("TIPO").setAsInteger(2);
                d.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(cDescrizione));
                d.fieldByName("VALORE").setAsFloat(nValore);
                d.post();
            }
        });
        // The ids are not known when the rows are appended, so the table is read again. The new
        // rows are the last two of their type: the one before last, A, is "Ottimo" and the last,
        // B, is "Normale".
        ClientDataSet livelli;
        livelli.loadFromFile(file(DocTable::VALORICARATTERISTICHE));
        QStringList idLivelli;
        for (livelli.first(); !livelli.eof(); livelli.next()) {
            if (livelli.fieldByName("TIPO").asInteger() == 2)
                idLivelli << livelli.fieldByName("IDUNICO").asString();
        }
        const QString A = idLivelli.value(idLivelli.size() - 2), B = idLivelli.value(idLivelli.size() - 1);
        modifica(DocTable::IMMOBILI, [](ClientDataSet &d) {
            d.locate(QStringLiteral("IDUNICO"), {1});
            d.edit();
            // The defaults go in before the fields below; called after them, it could put back the
            // calculation types chosen here.
            ValoriDefaultMCA(d);
            for (const auto &[campo, tipo] : {std::pair {"TIPOCALCOLOPIANO", "7"}, {"TIPOCALCOLOMAN", "1"},
                     {"TIPOCALCOLOORI", "5"}, {"TIPOCALCOLOAFF", "3"}, {"TIPOCALCOLOIMP", "8"}})
                d.fieldByName(campo).setAsString(QString::fromLatin1(tipo));
            // Agrees with the two surface rows written next, 50 + 50 = 100.
            d.fieldByName("SUPCOMM").setAsFloat(100);
            d.fieldByName("COEFFGLOBALE").setAsFloat(1);
            d.fieldByName("MODALITAVERIFICAMCA").setAsString(QStringLiteral("0"));
            d.post();
        });
        // Two surface rows of 50 m² make the property's 100 m².
        modifica(DocTable::SUPERFICI, [](ClientDataSet &d) {
            for (d.first(); !d.eof(); d.next()) {
                if (d.fieldByName("IDIMMOBILE").asInteger() != 1)
                    continue;
                d.edit();
                d.fieldByName("SUPLORDA").setAsFloat(50);
                d.fieldByName("COEFFICIENTE").setAsFloat(100);
                d.fieldByName("SUPCOMM").setAsFloat(50);
                d.post();
            }
        });
        modifica(DocTable::MCA, [&](ClientDataSet &d) {
            // The loop has no step of its own: removing a row brings the next one under the
            // cursor, so next is called only for rows that stay. Moving on after a removal would
            // leave out a row.
            for (d.first(); !d.eof();) {
                if (d.fieldByName("IDIMMOBILE").asInteger() == 1)
                    d.remove();
                else
                    d.next();
            }
            // Appends a row for the first property as an included comparable, then applies the
            // given values. They are written last, so a list can override the start values, as the
            // excluded comparable does with INCLUDI and the subject with SUBJECT.
            const auto riga = [&](const QList<std::pair<const char *, QVariant>> &valori) {
                d.append();
                d.fieldByName("IDIMMOBILE").setAsInteger(1);
                d.fieldByName("SUBJECT").setAsInteger(0);
                d.fieldByName("INCLUDI").setAsBoolean(true);
                for (const auto &[campo, valore] : valori)
                    d.fieldByName(campo).setValue(valore);
                d.post();
            };
            // Marginal prices and rates that are the same for the three comparables; each call
            // below adds to these what differs.
            const QList<std::pair<const char *, QVariant>> condivisi {{"PERCENTUALEPIANO", 10},
                {"PREZZOMARGINALEORIENTAMENTO", 3000}, {"PERCENTUALEAFFACCI", 2}, {"PREZZONUOVOIMPIANTI", 12000},
                {"VETUSTAIMPIANTI", 10}, {"VITAIMPIANTI", 40}};
            // The price comes from an offer: 210000 x 0.9524 is about 200000. The long description
            // ends its lines with CR and LF, as text typed in a window does.
            riga(condivisi
                + QList<std::pair<const char *, QVariant>> {{"ORDINE", 1}, {"DESCRIZIONE", "C1"}, {"PREZZO", 200000},
                    {"DATA", QDate(2023, 11, 1)}, {"SUPERFICIE", 100}, {"LIVELLODIPIANO", "1"}, {"ASCENSORE", true},
                    {"STATOMANUTENZIONE", B}, {"ORIENTAMENTO", "1"}, {"AFFACCI", "1"}, {"IMPIANTI", "0"},
                    {"DESCRIZIONEESTESA", "Appartamento al primo piano\r\ncon cantina\r\n"}, {"PREZZOOFFERTA", 210000},
                    {"RAPPORTOSTRUMENTALE", 0.9524}});
            riga(condivisi
                + QList<std::pair<const char *, QVariant>> {{"ORDINE", 2}, {"DESCRIZIONE", "C2"}, {"PREZZO", 300000},
                    {"DATA", QDate(2024, 1, 1)}, {"SUPERFICIE", 120}, {"LIVELLODIPIANO", "3"}, {"ASCENSORE", true},
                    {"STATOMANUTENZIONE", A}, {"ORIENTAMENTO", "2"}, {"AFFACCI", "0"}, {"IMPIANTI", "1"}});
            riga(condivisi
                + QList<std::pair<const char *, QVariant>> {{"ORDINE", 3}, {"DESCRIZIONE", "C3"}, {"PREZZO", 180000},
                    {"DATA", QDate(2024, 3, 1)}, {"SUPERFICIE", 90}, {"LIVELLODIPIANO", "2"}, {"ASCENSORE", false},
                    {"STATOMANUTENZIONE", B}, {"ORIENTAMENTO", "3"}, {"AFFACCI", "2"}, {"IMPIANTI", "1"}});
            // Left out of the calculation, with a price of 1 that would upset the result if it
            // were taken in.
            riga({{"ORDINE", 4}, {"DESCRIZIONE", "C4"}, {"INCLUDI", false}, {"PREZZO", 1},
                {"DESCRIZIONEESTESA", "Escluso dal calcolo"}});
            riga({{"ORDINE", nOrdineSubject}, {"SUBJECT", 1}, {"DESCRIZIONE", "SUBJECT"}, {"DATA", QDate(2024, 3, 1)},
                {"LIVELLODIPIANO", "2"}, {"ASCENSORE", true}, {"STATOMANUTENZIONE", A}, {"ORIENTAMENTO", "2"},
                {"AFFACCI", "1"}, {"IMPIANTI", "1"}});
        });
        // The market comparison as the document window runs it before a print.
        ClientDataSet mca, immobili, dati, superfici;
        mca.loadFromFile(file(DocTable::MCA));
        // A range works on the current index, so the index is added and chosen first. Its first
        // field is the property, and the range from 1 to 1 leaves just that property's rows.
        mca.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
        mca.setIndexName(QStringLiteral("PrimaryIndex"));
        mca.setRange({1}, {1});
        immobili.loadFromFile(file(DocTable::IMMOBILI));
        // Leaves the cursor on the first property, the row for which the comparison is run and
        // into which the estimate is written.
        immobili.locate(QStringLiteral("IDUNICO"), {1});
        dati.loadFromFile(file(DocTable::DATI));
        dati.first();
        superfici.loadFromFile(file(DocTable::SUPERFICI));
        // The surfaces are restricted to the same property, here with a filter.
        superfici.setFilter(QStringLiteral("IDIMMOBILE=1"));
        superfici.setFiltered(true);
        livelli.loadFromFile(file(DocTable::VALORICARATTERISTICHE));
        TabelleMCA tabelle {mca, immobili, dati, superfici, &livelli};
        StatoMCA stato;
        FinestraMCA finestra;
        ClientDataSetMCAOnChange(tabelle, stato, finestra, nullptr);
        // Saved so that the document opened later, and the tests that load these files, find the
        // corrected prices and the estimated value.
        mca.saveToFile(file(DocTable::MCA), PacketFormat::XmlUtf8);
        immobili.saveToFile(file(DocTable::IMMOBILI), PacketFormat::XmlUtf8);
    }
    QString file(DocTable t) const { return QDir(prova.cartella).filePath(QString::fromLatin1(layoutOf(t).fileName)); }
};

// The expected numbers are read from the tables that the calculation wrote, so the test checks
// that the sheet shows the stored results, not that the method itself is right.
TEST_F(SchedaMCA, ThePrintedSheetShowsTheCorrectedPricesAndTheValueComputed)
{
    ClientDataSet mca, immobili;
    mca.loadFromFile(file(DocTable::MCA));
    immobili.loadFromFile(file(DocTable::IMMOBILI));
    ASSERT_TRUE(immobili.locate(QStringLiteral("IDUNICO"), {1}));
    QStringList corretti;
    for (mca.first(); !mca.eof(); mca.next()) {
        // Takes the corrected prices of the included comparables only; the subject and C4 have no
        // column in the table.
        if (mca.fieldByName("IDIMMOBILE").asInteger() == 1 && mca.fieldByName("SUBJECT").asInteger() == 0
            && mca.fieldByName("INCLUDI").asBoolean())
            corretti << FormattaNumero(mca.fieldByName("PREZZOCORRETTO").asFloat(), 0);
    }
    ASSERT_EQ(corretti.size(), 3);
    const double nStimato = immobili.fieldByName("VALORESTIMATOTOT").asFloat();
    ASSERT_GT(nStimato, 0);

    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 1, 1, nullptr, QString(), false, false, 0, false);
    // The texts of the pieces, without their positions.
    QStringList righe;
    // A piece ends with its text in quotes after an empty quoted field. Cutting at that field and
    // dropping the closing quote leaves the text alone, so whole cells can be compared.
    for (const QString &pezzo : pdfTextPieces(cFile))
        righe << pezzo.section(QStringLiteral(",\"\",\""), 1).chopped(1);
    const QString testo = pdfPageTexts(cFile).join(u'\n');
    EXPECT_TRUE(
        testo.contains(QStringLiteral("D E S C R I Z I O N E")) || testo.contains(QStringLiteral("DESCRIZIONE")));
    EXPECT_TRUE(righe.contains(QStringLiteral("Prezzo ricavato da offerta:")));
    // The excluded comparable is described but has no column.
    EXPECT_TRUE(righe.contains(QStringLiteral("C4:")));
    // The list is compared by whole piece, so "C4:" in the descriptions does not count as a column
    // headed "C4".
    EXPECT_FALSE(righe.contains(QStringLiteral("C4")));
    for (const QString &p : corretti)
        EXPECT_TRUE(righe.contains(p)) << p.toStdString();
    const QString cStimato = QStringLiteral("€ ") + FormattaNumero(nStimato, 2);
    EXPECT_TRUE(righe.contains(cStimato)) << cStimato.toStdString();
    EXPECT_TRUE(testo.contains(FormattaNumero(nStimato, 2) + QStringLiteral("\n(euro ")
                    + NumeroInLettere(nStimato, true, false) + u')')
        || testo.contains(QStringLiteral("(euro ") + NumeroInLettere(nStimato, true, false) + u')'));
    // The check against the single-parameter estimate with the property's own corrected prices.
    EXPECT_TRUE(testo.contains(QStringLiteral("Divergenza percentuale assoluta")));
}

// The workbook must hold a formula for the value, not just the number, and the formula's result
// must agree with the calculation.
TEST_F(SchedaMCA, TheWorkbookValueFormulaGivesTheValueComputedAndTheDetailListsTheRates)
{
    ClientDataSet immobili;
    immobili.loadFromFile(file(DocTable::IMMOBILI));
    ASSERT_TRUE(immobili.locate(QStringLiteral("IDUNICO"), {1}));
    const double nStimato = immobili.fieldByName("VALORESTIMATOTOT").asFloat();
    RecordingShellOpener apertura;
    const QString cXlsx
        = EseguiStampaSchedaValutazione(documento(), prova.config, 2, 1, nullptr, QString(), false, false, 0, false);
    const Workbook w = Workbook::loadXlsx(cXlsx);
    // Starts at -1 so that a missing label is caught by the check after the loop, before the row
    // is used.
    int nStimatoRiga = -1;
    for (int r = 0; r < w.rowCount(0); ++r) {
        if (w.displayText(0, r, 0) == QLatin1String("Valore stimato:"))
            nStimatoRiga = r;
    }
    ASSERT_GE(nStimatoRiga, 0);
    EXPECT_FALSE(w.inputText(0, nStimatoRiga, 1).isEmpty());
    EXPECT_TRUE(w.findCell(0, nStimatoRiga, 1)->formula.startsWith(QStringLiteral("((ROUND(")));
    // Allows half a cent, since the formula works on rounded steps and the stored value is a
    // floating point number.
    EXPECT_NEAR(w.numericValue(0, nStimatoRiga, 1), nStimato, 0.005) << w.inputText(0, nStimatoRiga, 1).toStdString();

    // The maintenance's price variation rate, from the comparables' stored ratios.
    const QString cDettaglio = EseguiStampaCalcoloMCA(documento(), prova.config, 1, nullptr, 0);
    const QString dettaglio = pdfPageTexts(cDettaglio).join(u'\n');
    EXPECT_TRUE(dettaglio.contains(QStringLiteral("DETTAGLIO CALCOLO MCA")));
    EXPECT_TRUE(dettaglio.contains(QStringLiteral("manutenzione generale")));
    // The marginal price is the comparable's price times its rate: 200000 x 0.225 = 45000.
    EXPECT_TRUE(dettaglio.contains(QStringLiteral("Prezzo marginale (comparable 1): 200.000 x 0,225 = € 45.000")))
        << dettaglio.toStdString();
    EXPECT_FALSE(dettaglio.contains(QStringLiteral("Nel calcolo MCA non sono presenti")));
}

// The second property solves the floor and the panorama by a system of n equations, the third has no
// characteristic by system or rate.
class DettaglioMCA : public SchedeValutazione, public ::testing::WithParamInterface<int> { };

// Runs with the number of equations as parameter, and prints the detail into a report so that the
// brace can be measured as a picture item.
TEST_P(DettaglioMCA, TheSystemNamesItsUnknownsAndTheBraceFitsItsEquations)
{
    const int n = GetParam();
    modifica(DocTable::IMMOBILI, [n](ClientDataSet &d) {
        d.locate(QStringLiteral("IDUNICO"), {2});
        d.edit();
        ValoriDefaultMCA(d);
        d.fieldByName("TIPOCALCOLOPIANO").setAsString(QStringLiteral("2"));
        d.fieldByName("TIPOCALCOLOPAN").setAsString(QStringLiteral("2"));
        MatriceMCA A;
        MatriceMCA B;
        A.impostaDimensioni(n, 3);
        B.impostaDimensioni(n, 1);
        // Row r stands for 100000 + r = x + r·y - z; the first argument of imposta is the column.
        // With r = 1 this is the "100001 = x+y-z" looked for below, where coefficients of 1 and -1
        // are printed without the digit.
        for (int r = 1; r <= n; ++r) {
            A.imposta(1, r, 1);
            A.imposta(2, r, r);
            A.imposta(3, r, -1);
            B.imposta(1, r, 100000 + r);
        }
        // The known terms and the coefficients are kept in the property's record as bytes, in two
        // separate fields.
        d.fieldByName("MATRIX1").setAsBytes(A.salva());
        d.fieldByName("MATRIX2").setAsBytes(B.salva());
        d.post();
        // The third property gets the defaults and a floor type that needs no system, so it has a
        // page but nothing to detail.
        d.locate(QStringLiteral("IDUNICO"), {3});
        d.edit();
        ValoriDefaultMCA(d);
        d.fieldByName("TIPOCALCOLOPIANO").setAsString(QStringLiteral("0"));
        d.post();
    });
    report().begin();
    EseguiStampaCalcoloMCA(documento(), prova.config, 0, &report(), 0);
    report().end();
    // This list hides the fixture's function of the same name until the end of the test.
    QStringList testi;
    std::vector<QSize> graffe;
    for (const ReportItem &i : report().items()) {
        if (i.kind == ReportItem::Text)
            testi << i.text;
        else if (i.kind == ReportItem::Picture)
            graffe.push_back(i.picture.size());
    }
    EXPECT_TRUE(testi.contains(QStringLiteral("- Livello di piano (y)")));
    EXPECT_TRUE(testi.contains(QStringLiteral("- Panorama (z)")));
    EXPECT_TRUE(testi.contains(QStringLiteral("y = € 0")));
    EXPECT_TRUE(testi.contains(QStringLiteral("100001 = x+y-z")));
    // Each equation is printed as one text with the known term on the left, so the count must
    // equal n.
    EXPECT_EQ(testi.filter(QStringLiteral(" = x+")).size(), n);
    // Just one property has a system, so there is one brace. It changes to the large picture from
    // seven equations on.
    ASSERT_EQ(graffe.size(), 1u);
    EXPECT_EQ(graffe[0], n < 7 ? QSize(14, 117) : QSize(246, 1286));
    // Properties without a system or a rate say so; the land without comparables has no page at all.
    EXPECT_EQ(
        testi.count(QStringLiteral(
            "Nel calcolo MCA non sono presenti \"sistemi di stima\" o \"saggi di variazione dei prezzi calcolati\"")),
        2);
    // The first three properties have a page each: the second with its system, the other two with
    // the notice counted above.
    EXPECT_EQ(testi.filter(QStringLiteral("DETTAGLIO CALCOLO MCA - IMMOBILE")).size(), 3);
}

// Six and seven lie on either side of the change of brace.
INSTANTIATE_TEST_SUITE_P(Equazioni, DettaglioMCA, ::testing::Values(6, 7));

// The second property valued by income capitalisation (the rate from comparable properties) and by the cost
// approach of an existing building, with figures that agree with each other.
class SchedaCostiReddito : public SchedeValutazione {
protected:
    // The figures can be worked out from each other. Rate: (12000 / 150) / (200000 / 100) x 100 =
    // 4. Income value: 6000 / 0.04 = 150000. Cost: 120000 + 12000 = 132000, plus 20000 for the
    // area and 7600 of profit makes 159600, less 9600 of depreciation gives 150000 again. Change
    // one and the others must follow.
    void SetUp() override
    {
        SchedeValutazione::SetUp();
        metodologia(4 | 8);
        modifica(DocTable::IMMOBILI, [](ClientDataSet &d) {
            d.locate(QStringLiteral("IDUNICO"), {2});
            d.edit();
            for (const auto &[campo, valore] : QList<std::pair<const char *, QVariant>> {{"CALCOLOSAGGIO", 5},
                     {"REDDITIANNUICOMPG", 12000}, {"SUPCOMMCOMPG", 150}, {"PREZZIMERCATOCOMPH", 200000},
                     {"SUPCOMMCOMPH", 100}, {"SAGGIOCAPITALIZZAZIONE", 4}, {"REDDITONETTOANNUALE", 6000},
                     {"VALORESTIMATORED", 150000}, {"COSTOCOSTRUZIONETOT", 120000}, {"CA_SPESETECNICHE", 12000},
                     {"CA_SOMMACOSTO", 132000}, {"CA_TIPOVALOREAREA", 0}, {"VALOREAREAUNI", 200},
                     {"SUPERFICIEAREA", 100}, {"VALOREAREATOT", 20000}, {"CA_UTILEPROMOTORE", 7600},
                     {"CA_VALORENUOVO", 159600}, {"CA_DEPREZZAMENTO", 9600}, {"VALORESTIMATOCOS", 150000},
                     {"VALORESTIMATOTOT", 150000}, {"VALORESTIMATOUNI", 0}, {"COEFFGLOBALE", 1}})
                d.fieldByName(campo).setValue(valore);
            d.post();
        });
        ClientDataSet costi;
        // The cost table is built from its layout and not loaded, so the test does not depend on
        // the rows, or even the file, of the base fixture.
        defineFields(costi, layoutOf(DocTable::COSTAPPROACH), TableLayout::Form::Loaded);
        costi.createDataSet();
        // TIPO says which cost table a row belongs to: construction, technical expenses, profit
        // and depreciation. The profit is 5% of 152000, the building cost of 132000 plus the
        // area's 20000, that is 7600.
        for (const auto &riga : QList<QList<std::pair<const char *, QVariant>>> {
                 {{"TIPO", 1}, {"DESCRIZIONE", "Residenziale"}, {"SUP", 100}, {"COSTO", 1200}, {"PARZIALE", 120000}},
                 {{"TIPO", 2}, {"DESCRIZIONE", "Progetto e direzione lavori"}, {"PARZIALE", 12000}},
                 {{"TIPO", 4}, {"DESCRIZIONE", "Utile"}, {"COSTO", 152000}, {"INCIDENZA", 5}, {"PARZIALE", 7600}},
                 {{"TIPO", 5}, {"DESCRIZIONE", "Strutture"}, {"INCIDENZA", 0.6}, {"VITAUTILE", 100}, {"VETUSTA", 10},
                     {"PARZIALE", 9600}}}) {
            costi.append();
            costi.fieldByName("IDIMMOBILE").setAsInteger(2);
            costi.fieldByName("ORDINE").setAsInteger(1);
            for (const auto &[campo, valore] : riga)
                costi.fieldByName(campo).setValue(valore);
            costi.post();
        }
        costi.saveToFile(QDir(prova.cartella).filePath(QStringLiteral("COSTAPPROACH.XML")), PacketFormat::XmlUtf8);
    }
};

TEST_F(SchedaCostiReddito, TheWorkbookRecomputesTheRateTheCostsAndBothValuesFromItsCells)
{
    RecordingShellOpener apertura;
    const Workbook w = Workbook::loadXlsx(
        EseguiStampaSchedaValutazione(documento(), prova.config, 2, 2, nullptr, QString(), false, false, 0, false));
    // Finds the first row whose label in column A begins with the given text, or -1. The last
    // check of the test uses that -1 to show that a row is absent.
    const auto riga = [&](const QString &cEtichetta) {
        for (int r = 0; r < w.rowCount(0); ++r) {
            if (w.displayText(0, r, 0).startsWith(cEtichetta))
                return r;
        }
        return -1;
    };
    // Label, column counted from zero and value expected there. The rate is stored as 4 in the
    // table but must be 0.04 in its cell.
    const std::pair<const char *, std::pair<int, double>> attesi[]
        = {{"i - Saggio di capitalizzazione", {2, 0.04}}, {"SOMMA COSTO DI COSTRUZIONE (SCC) = CC + ST", {5, 132000}},
            {"VALORE AL NUOVO (VN) = SCC + VA + UP", {5, 159600}}, {"(DP) Totale", {5, 9600}},
            {"Valore per capitalizzazione:", {1, 150000}}, {"Valore di costo deprezzato", {1, 150000}}};
    for (const auto &[cEtichetta, cella] : attesi) {
        const int r = riga(QString::fromUtf8(cEtichetta));
        ASSERT_GE(r, 0) << cEtichetta;
        // A right number alone is not enough: a constant would stay as it is when the user changes
        // an input, so the cell must hold a formula.
        EXPECT_TRUE(w.findCell(0, r, cella.first)->formula.size() > 0) << cEtichetta;
        EXPECT_NEAR(w.numericValue(0, r, cella.first), cella.second, 1e-6) << cEtichetta;
    }
    // The rate cell of the derivation is the one the income value divides by: no rate row of its own.
    EXPECT_LT(riga(QStringLiteral("Saggio di capitalizzazione:")), 0);
}

// The texts searched show the steps as well as the results: the rate's expression, then 6000 / 4%
// and 159600 - 9600, the two ways to the same value.
TEST_F(SchedaCostiReddito, ThePrintedSheetShowsTheDerivationTheCostTablesAndTheValues)
{
    RecordingShellOpener apertura;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 1, 2, nullptr, QString(), false, false, 0, false);
    const QString testo = pdfPageTexts(cFile).join(u'\n');
    for (const char *atteso : {"(Rg / Sg) / (Ph / Sh) x 100", "COSTO DI COSTRUZIONE (CC)", "DEPREZZAMENTO LINEARE (DP)",
             "VALORE AL NUOVO (VN) = SCC + VA + UP", "€ 6.000,00 / 4,00%", "€ 159.600,00 - € 9.600,00",
             "Valore di costo deprezzato:"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso;
}

TEST_F(SchedaMCA, TheDossierHasACardPerIncludedComparableWithItsSurfacesAndListedAttachments)
{
    // The id is kept because the names of the attachment files are built from it.
    qint64 nC1 = 0;
    modifica(DocTable::MCA, [&](ClientDataSet &d) {
        for (d.first(); !d.eof(); d.next()) {
            if (d.fieldByName("DESCRIZIONE").asString() != QLatin1String("C1"))
                continue;
            nC1 = d.fieldByName("IDUNICO").asInteger();
            d.edit();
            // One attachment per line, with the name, a tab and the number. Numbers 1 and 3 are
            // listed; number 2 is not, though its file is written below.
            d.fieldByName("ALLEGATI").setAsString(QStringLiteral("Rogito\t1\r\nPlanimetria\t3"));
            // Description, measure and percentage, separated by tabs. The balcony gives 12 x 2 =
            // 24, of which 30% is 7.20; with the 95 of the dwelling at 100% the total is 102.20.
            d.fieldByName("FORMULASUPERFICIE").setAsString(QStringLiteral("Balcone\t12*2\t30\r\nAbitazione\t95\t100"));
            d.post();
        }
    });
    // The prefix holds the id padded to three digits, so id 5 would give "$MCA$005", and the
    // attachment number follows directly.
    const QString cC1 = QStringLiteral("$MCA$%1").arg(nC1, 3, 10, QChar(u'0'));
    for (const auto &[suffisso, pagine] :
        {std::pair {"001-[AS]-rogito.pdf", 2}, {"002-altro.pdf", 1}, {"003-planimetria.PDF", 1}})
        scriviPagine(QDir(prova.cartella).filePath(cC1 + QString::fromLatin1(suffisso)), pagine,
            QStringLiteral("Allegato ") + QString::fromLatin1(suffisso).left(3));
    // The attachment's number is stamped, but on its first page only; the second page of
    // attachment 1 is checked for its absence.
    impostazioni({{"STAMPAIDALLEGATO", true}, {"STAMPAIDALLEGATOEVERYPAGE", false}});
    RecordingShellOpener apertura;
    const QString cFile = EseguiStampaFascicoloComparabiliMCA(documento(), prova.config, 1, 0);
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("FASCICOLO COMPARABILI MCA.PDF")));
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    // The cards of the run are gone once joined.
    EXPECT_TRUE(QDir(prova.config.cTempPath).entryList({QStringLiteral("FASCICOLO COMPARABILI MCA 0*")}).isEmpty());
    const QStringList pagine = pdfPageTexts(cFile);
    // Card 1 (two pages) and its attachments 1 (two pages) and 3, then the cards of C2 and C3.
    ASSERT_EQ(pagine.size(), 9);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("FASCICOLO COMPARABILI MCA")));
    for (const char *atteso : {"Balcone (12x2)", "24,00", "30%", "7,20", "m² 102,20", "All. 1.1 - Rogito",
             "All. 1.3 - Planimetria", "€ 200.000"})
        EXPECT_TRUE(pagine[0].contains(QString::fromUtf8(atteso))) << atteso << "\n" << pagine[0].toStdString();
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("€ 281.000")));
    EXPECT_TRUE(pagine[2].contains(QStringLiteral("Allegato 001")));
    EXPECT_TRUE(pagine[2].contains(QStringLiteral("ALLEGATO")) && pagine[2].contains(QStringLiteral("1.1")));
    EXPECT_FALSE(pagine[3].contains(QStringLiteral("ALLEGATO")));
    // Attachment 3 is found although its extension is in capitals, and it follows attachment 1
    // directly because number 2 is not listed.
    EXPECT_TRUE(pagine[4].contains(QStringLiteral("Allegato 003")));
    EXPECT_FALSE(pagine.join(u'\n').contains(QStringLiteral("Allegato 002")));
    EXPECT_TRUE(pagine[5].contains(QStringLiteral("- C2")));
    EXPECT_TRUE(pagine[7].contains(QStringLiteral("- C3")));
}

TEST_F(SchedaMCA, ADossierOfOneCardKeepsItsCardNameAndNoComparableGivesNone)
{
    // Leaves C1 as the only comparable included, so there is a single card and nothing to join.
    modifica(DocTable::MCA, [&](ClientDataSet &d) {
        for (d.first(); !d.eof(); d.next()) {
            const QString c = d.fieldByName("DESCRIZIONE").asString();
            if (c == QLatin1String("C2") || c == QLatin1String("C3")) {
                d.edit();
                d.fieldByName("INCLUDI").setAsBoolean(false);
                d.post();
            }
        }
    });
    RecordingShellOpener apertura;
    // The second property has no comparables to print: the path is empty and nothing is opened.
    EXPECT_EQ(EseguiStampaFascicoloComparabiliMCA(documento(), prova.config, 2, 0), QString());
    EXPECT_TRUE(apertura.opened.isEmpty());
    const QString cFile = EseguiStampaFascicoloComparabiliMCA(documento(), prova.config, 1, 0);
    // With one card the file keeps the card's own name instead of the name used for joined cards.
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("FASCICOLO COMPARABILI MCA 001001.PDF")));
    EXPECT_EQ(apertura.opened, QStringList {cFile});
}

TEST_F(SchedaMCA, TheComposedSheetHoldsTheMcaTableWithoutARowError)
{
    prova.scriviTipoWP(QStringLiteral("1"));
    RecordingShellOpener apertura;
    // Problems met while composing are shown as messages, so an empty list means that no table row
    // failed. The messages are printed if the check does not hold.
    ScriptedPrompter prompter;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 3, 1, nullptr, QString(), false, false, 0, false);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'\n').toStdString();
    TextControl letto;
    TestataDocumentoTX t;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, letto, false, t));
    const QString testo = letto.document().toPlainText();
    // The headings are matched letter by letter, with one space between letters and three between
    // words, as they stand in the composed text.
    for (const char *atteso : {"C A L C O L O   M C A", "D E S C R I Z I O N E   C O M P A R A B I L I",
             "Prezzo ricavato da offerta:", "RISULTATI", "V A L O R E   S T I M A T O", "(euro "})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso;
}

// The same check for the other two methods, whose tables differ from the market comparison's: the
// rate search, the cost tables and the depreciation.
TEST_F(SchedaCostiReddito, TheComposedSheetHoldsTheRateAndTheCostTablesWithoutARowError)
{
    prova.scriviTipoWP(QStringLiteral("1"));
    RecordingShellOpener apertura;
    ScriptedPrompter prompter;
    const QString cFile
        = EseguiStampaSchedaValutazione(documento(), prova.config, 3, 2, nullptr, QString(), false, false, 0, false);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'\n').toStdString();
    TextControl letto;
    TestataDocumentoTX t;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, letto, false, t));
    const QString testo = letto.document().toPlainText();
    for (const char *atteso : {"R I C E R C A   D E L   S A G G I O", "= (Rg / Sg) / (Ph / Sh) x 100",
             "C A L C O L O   C O S T   A P P R O A C H", "(CC) Totale", "DEPREZZAMENTO LINEARE (DP)",
             "Valore di costo deprezzato", "________________________________________"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso;
}
