/*
 * Prints whole reports with EseguiStampaPerizia on a test document and reads the files back, PDFs
 * through Poppler and word-processor files through CaricaDocumentoTX or LibreOffice. The third
 * argument picks the form: 1 gives the PDF, 2 the word-processor file, whose format comes from the
 * TIPOWP option. The fixture sets up folders, letterhead, clock and document; a test then changes
 * datasets, options or services before it prints. Reports of the same day share one file name and
 * replace each other, so tests that compare two prints take the page count of the first before
 * running the second.
 */
#include "common/tprogressbarform.h"
#include "composition/alberoperizia.h"
#include "composition/corporelazione.h"
#include "composition/oscuradati.h"
#include "composition/stampaperizia.h"
#include "composition/variabili.h"
#include "documentodiprova.h"
#include "platform/core/clock.h"
#include "platform/core/officeconversion.h"
#include "platform/core/valtorerror.h"
#include "platform/report/report.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "praticacomposizione.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// An open document with the letterhead and the agreement table in its system folder, on a fixed day.
class Relazione : public ::testing::Test {
protected:
    // The files in the system folder and the temporary folder are put in place before the document
    // is created and opened. The clock is fixed last, and it must be fixed before any print,
    // because the date goes into the file name and the signature block.
    void SetUp() override
    {
        prova.riempi();
        QFile::copy(QDir(provacomposizione::CartellaSistema()).filePath(QStringLiteral("CONIUGAZIONI.CDS")),
            QDir(prova.config.cSystemPath).filePath(QStringLiteral("CONIUGAZIONI.CDS")));
        // The letterhead is one record. Its RAGIONESOCIALE is the text that the tests look for in
        // the footers of the body pages, so a new value here has to be changed there too.
        ClientDataSet intestazione;
        intestazione.addField(QStringLiteral("RAGIONESOCIALE"), ftWideString, 100);
        intestazione.createDataSet();
        intestazione.append();
        intestazione.fieldByName(QStringLiteral("RAGIONESOCIALE")).setAsString(QStringLiteral("Studio Tecnico Rossi"));
        intestazione.post();
        intestazione.saveToFile(QDir(prova.config.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS")));
        QDir().mkpath(prova.config.cTempPath);
        documento = prova.crea();
        documento->ApriTutto();
        Clock::setCurrent(&orologio);
    }
    // The clock was given the address of a fixture member, so it is taken back before the fixture
    // is destroyed.
    void TearDown() override { Clock::setCurrent(nullptr); }
    // Gives the text of the whole PDF and, through nPagine, its page count. A file that Poppler
    // cannot load gives 0 pages and an empty text instead of a crash, so callers see the failure
    // in their own checks. The empty rectangle asks Poppler for the full page.
    QString testoPdf(const QString &cFile, int &nPagine)
    {
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
        nPagine = pdf ? pdf->numPages() : 0;
        QStringList pagine;
        for (int p = 0; p < nPagine; ++p)
            pagine << pdf->page(p)->text(QRectF());
        return pagine.join(QStringLiteral("\n\f"));
    }
    // The valuation sheets' placeholder as the text of the chapter named.
    void SchedeNelCapitolo(const QString &cCapitolo)
    {
        ClientDataSet &perizia = documento->ClientDataSetPERIZIA;
        // A failed ASSERT leaves this helper and not the test that called it. The locate also
        // moves the cursor of the document's own dataset, which stays on the chapter changed.
        ASSERT_TRUE(perizia.locate(QStringLiteral("DESCRIZIONE"), {cCapitolo}));
        perizia.edit();
        perizia.fieldByName(QStringLiteral("TESTO"))
            .setAsString(provacomposizione::Rtf(QStringLiteral("$SCHEDEVALUTAZIONIIMMOBILI$")));
        perizia.post();
    }
    // Lists files and folders alike, so a part file or a working folder left behind by a print
    // shows up by name.
    QStringList restiTemporanei() const
    {
        return QDir(prova.config.cTempPath).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    // The order of these members matters: prova takes the path of cartella when it is built, and
    // members are destroyed from the last to the first, so the document goes before the folders it
    // works in.
    TempFolder cartella;
    DocumentoDiProva prova {cartella.path()};
    std::unique_ptr<DocumentoPratica> documento;
    FixedClock orologio {QDateTime(QDate(2026, 12, 20), QTime(10, 0))};
    // Keeps the paths the print asked to open, so a test can tell that a finished report was
    // opened once and a failed one not at all.
    RecordingShellOpener opener;
};

TEST_F(Relazione, ComposesTheDatedReportWithItsIndexAndOpensIt)
{
    const QString cFile = EseguiStampaPerizia(*documento, prova.config, 1);
    // The name is the fixed day as year, month and day followed by RELAZIONE, so 20 December 2026
    // gives 2026.12.20.RELAZIONE.PDF in the document's folder.
    EXPECT_EQ(cFile, QDir(prova.cartella).filePath(QStringLiteral("2026.12.20.RELAZIONE.PDF")));
    EXPECT_EQ(qpdfCheck(cFile), QString());
    EXPECT_EQ(opener.opened, QStringList {cFile});
    int nPagine = 0;
    const QString testo = testoPdf(cFile, nPagine);
    EXPECT_GE(nPagine, 3);
    EXPECT_TRUE(testo.contains(QStringLiteral("INDICE")));
    EXPECT_FALSE(testo.contains(QStringLiteral("#ERRORE#")));
    // The index lists the body's chapters, which follow it numbered.
    const int indice = testo.indexOf(QStringLiteral("INDICE"));
    const int capitolo = testo.indexOf(QStringLiteral("1. "), indice);
    EXPECT_GT(capitolo, indice);
    EXPECT_TRUE(testo.contains(QStringLiteral("Studio Tecnico Rossi")));
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Relazione di stima"));
    EXPECT_EQ(pdf->info(QStringLiteral("Author")), QStringLiteral("Brontel"));
    EXPECT_TRUE(restiTemporanei().isEmpty()) << restiTemporanei().join(u',').toStdString();
    // Every bookmark, under the report's own, opens the page where its chapter's title is printed.
    const QList<Poppler::OutlineItem> radice = pdf->outline();
    ASSERT_EQ(radice.size(), 1);
    EXPECT_EQ(radice[0].name(), QStringLiteral("RELAZIONE DI STIMA"));
    const QList<Poppler::OutlineItem> outline = radice[0].children();
    ASSERT_FALSE(outline.isEmpty());
    for (const Poppler::OutlineItem &voce : outline) {
        ASSERT_TRUE(voce.destination()) << voce.name().toStdString();
        // Poppler counts a bookmark's pages from 1 and its page() from 0, hence the subtraction
        // below: a bookmark to page 3 is read with page(2). The check for at least 1 keeps that
        // index from going negative.
        const int pagina = voce.destination()->pageNumber();
        ASSERT_GE(pagina, 1);
        EXPECT_TRUE(pdf->page(pagina - 1)->text(QRectF()).contains(voce.name())) << voce.name().toStdString();
    }
}

// A report tree as appraisers write them: chapters and paragraphs with placeholders, a lot paragraph and the
// lots chapter, nodes left out of the print, and the place, date and signature after a chapter.
void AlberoCompleto(ClientDataSet &perizia)
{
    // The filter is lifted so that the loop also reaches the rows it hides; otherwise they would
    // stay in the tree beside the new ones. The loop has no next(), as remove() leaves the cursor
    // on the following row.
    perizia.setFiltered(false);
    for (perizia.first(); !perizia.eof();)
        perizia.remove();
    struct Nodo {
        int padre, ordine, tipo;
        const char *titolo, *testo;
        bool stampa;
    };
    // The numbers expected elsewhere follow from this list. "Nota interna" is not printed and
    // takes no number, so "Sopralluogo" is 1.2. The lot paragraph, marked with ~, is not counted
    // in chapter 2, so "Consistenza" is 2.1; it comes out in the lots chapter instead, once for
    // each lot, as 3.1 and 3.2.
    const Nodo nodi[] = {
        {0, 1, 0, "RELAZIONE", "", false}, // 1
        {1, 1, 0, "PREMESSA", "$ILSOTTOSCRITTO-CONSULENTE$, per $NOMICOMMITTENTI$, su $ELENCOIMMOBILI$", true}, // 2
        {2, 1, 1, "Incarico", "Incarico del $DATAINCARICO$.", true}, // 3
        {2, 2, 1, "Nota interna", "da non stampare", false}, // 4
        {2, 3, 1, "Sopralluogo", "Sopralluogo eseguito.", true}, // 5
        {1, 2, 0, "DESCRIZIONE DEI BENI", "$ELENCOIMMOBILI$", true}, // 6
        {6, 1, 1, "Stato di possesso", "~$STATO-POSSESSO-BENE$", true}, // 7: a lot paragraph
        {6, 2, 1, "Consistenza", "Consistenza rilevata in loco.", true}, // 8
        {1, 3, 0, "LOTTI", "^", true}, // 9: the lots chapter
        {1, 4, 0, "CONCLUSIONI",
            "Valore complessivo $IMPORTOSTIMATOTALE$ ($IMPORTOSTIMATOTALEINLETTERE$). $DATAEFIRMA$", true}, // 10
    };
    // Parents are given by their place in the list: the table's ids go on from the rows removed.
    QList<qint64> id {0};
    // The list of ids starts with a 0 for the root's parent, so a node's place, counted from 1, is
    // also its index. "Incarico" has parent 2 and gets the id of "PREMESSA". A parent must
    // therefore stand before its children, or id.at() runs past the end.
    for (const Nodo &n : nodi) {
        perizia.append();
        perizia.fieldByName(QStringLiteral("PADRE")).setAsInteger(id.at(n.padre));
        perizia.fieldByName(QStringLiteral("ORDINE")).setAsInteger(n.ordine);
        perizia.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(n.tipo);
        perizia.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromUtf8(n.titolo));
        perizia.fieldByName(QStringLiteral("TESTO")).setAsString(provacomposizione::Rtf(QString::fromUtf8(n.testo)));
        perizia.fieldByName(QStringLiteral("DASTAMPARE")).setAsBoolean(n.stampa);
        perizia.post();
        // The id is read back after the post, while the cursor is still on the new row, and is
        // what the children of this node refer to.
        id << perizia.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    }
    perizia.setFiltered(true);
}

TEST_F(Relazione, ACourtAndAPrivateReportReadBackWithTheirNumberingIndexAndFooters)
{
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    // Both kinds of report are printed from the same document and tree. The second replaces the
    // file of the first, so all checks on a file are made within its own pass.
    for (bool lEsecuzione : {false, true}) {
        SCOPED_TRACE(lEsecuzione ? "esecuzione" : "privata");
        documento->lPraticaEsecuzioneImmobiliare = lEsecuzione;
        QStringList ordinati;
        ElencoImmobiliOrdinati(documento->cArchivioPath, ordinati);
        const QString cFile = EseguiStampaPerizia(*documento, prova.config, 1, ordinati);
        EXPECT_EQ(qpdfCheck(cFile), QString());
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
        ASSERT_TRUE(pdf);
        QStringList pagine;
        for (int p = 0; p < pdf->numPages(); ++p)
            pagine << pdf->page(p)->text(QRectF());
        const QString tutto = pagine.join(u'\n');
        EXPECT_FALSE(tutto.contains(QStringLiteral("#ERRORE#")));
        EXPECT_FALSE(tutto.contains(QStringLiteral("da non stampare")));
        // The lot placeholders are filled by the document's lot texts, which this document does not give.
        QString resto = tutto;
        // The known lot placeholders are taken out of a copy of the text; any $ still there
        // belongs to a placeholder that was not filled.
        for (const QString &nome : VariabiliLotto())
            resto.remove(nome);
        EXPECT_FALSE(resto.contains(u'$')) << resto.mid(resto.indexOf(u'$') - 80, 160).toStdString();
        // The index, then the body from its first chapter: numbered in the tree's order, every body page with
        // its footer counting the body's pages.
        int nIndice = 0;
        // The pages before the index are skipped, whatever their number. If no page starts with
        // INDICE the loop stops at the end of the list, and the check after it fails before the
        // index is used.
        while (nIndice < pagine.size() && !pagine[nIndice].trimmed().startsWith(QStringLiteral("INDICE")))
            ++nIndice;
        ASSERT_LT(nIndice, pagine.size());
        // The index page names "1. PREMESSA" too, so the search for the body starts on the page
        // after it.
        int nCorpo = nIndice + 1;
        while (nCorpo < pagine.size() && !pagine[nCorpo].contains(QStringLiteral("1. PREMESSA")))
            ++nCorpo;
        ASSERT_LT(nCorpo, pagine.size()) << pagine.join(QStringLiteral("\n=====\n")).toStdString();
        const QString corpo = pagine.mid(nCorpo).join(u'\n');
        qsizetype da = 0;
        for (const char *titolo : {"1. PREMESSA", "1.1 Incarico", "1.2 Sopralluogo", "2. DESCRIZIONE DEI BENI",
                 "2.1 Consistenza", "3. LOTTI", "4. CONCLUSIONI"}) {
            // Each title is searched from the place of the one before, which proves the order as
            // well as the presence. A missing title gives -1 and fails even when da is still 0, as
            // -1 is not greater than -1. The max keeps da where it was, so one missing title does
            // not spoil the search for the next.
            const qsizetype dove = corpo.indexOf(QString::fromUtf8(titolo), da);
            EXPECT_GT(dove, da - 1) << titolo;
            da = std::max(da, dove);
        }
        // The body is taken to run to the last page of the file. With three body pages the footers
        // must read "Pagina 1 di 3" to "Pagina 3 di 3", so the front page and the index are not
        // counted.
        const int nPagineCorpo = int(pagine.size()) - nCorpo;
        for (int p = 0; p < nPagineCorpo; ++p) {
            EXPECT_TRUE(pagine[nCorpo + p].contains(QStringLiteral("Studio Tecnico Rossi"))) << p;
            EXPECT_TRUE(pagine[nCorpo + p].contains(QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(nPagineCorpo)))
                << p;
        }
        // The signature block follows the chapters that asked for it.
        EXPECT_EQ(corpo.count(QStringLiteral("IL TECNICO")), 1);
        EXPECT_TRUE(corpo.contains(QStringLiteral("20 dicembre 2026")));
        // Each index line gives the body page on which its title stands.
        const QRegularExpression riga(QStringLiteral("^(\\d+(?:\\.\\d+)*\\.? .*?)\\s*\\.{3,}\\s*(\\d+)\\s*$"),
            QRegularExpression::MultilineOption);
        int nVoci = 0;
        for (auto m = riga.globalMatch(pagine[nIndice]); m.hasNext();) {
            const auto r = m.next();
            const int nPagina = r.captured(2).toInt();
            ASSERT_GE(nPagina, 1);
            ASSERT_LE(nPagina, nPagineCorpo);
            // Index pages count from 1 at the start of the body, so page 1 is pagine[nCorpo].
            EXPECT_TRUE(pagine[nCorpo + nPagina - 1].contains(r.captured(1).trimmed()))
                << r.captured(1).toStdString() << " " << nPagina;
            ++nVoci;
        }
        // Without a minimum the loop above would pass when no line matched the pattern.
        EXPECT_GE(nVoci, 6) << pagine[nIndice].toStdString();
    }
}

TEST_F(Relazione, ASwornReportEndsWithItsRecordAndItsBookmark)
{
    ClientDataSet &dati = documento->ClientDataSetDATI;
    dati.first();
    dati.edit();
    dati.fieldByName(QStringLiteral("GIURATA")).setAsBoolean(true);
    dati.post();
    int nSenza = 0;
    // Sworn, but the tree's record is not in force: no empty page is added.
    testoPdf(EseguiStampaPerizia(*documento, prova.config, 1), nSenza);
    // The sworn flag by itself changed no page count above; once this call puts the record in
    // force, the same document grows by one page.
    ApplicaRegolaVerbale(documento->ClientDataSetPERIZIA, true);
    const QString cFile = EseguiStampaPerizia(*documento, prova.config, 1);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), nSenza + 1);
    // value(0) gives an empty item when the PDF has no outline, so the ASSERT on the children
    // fails cleanly where an index into the list would be out of range.
    const QList<Poppler::OutlineItem> capitoli = pdf->outline().value(0).children();
    ASSERT_FALSE(capitoli.isEmpty());
    EXPECT_EQ(capitoli.back().name(), QStringLiteral("VERBALE DI GIURAMENTO"));
    ASSERT_TRUE(capitoli.back().destination());
    EXPECT_EQ(capitoli.back().destination()->pageNumber(), pdf->numPages());
    EXPECT_TRUE(restiTemporanei().isEmpty());
}

// Collects the bookmarks of a level and those below it.
void segnalibri(const QList<Poppler::OutlineItem> &voci, QList<Poppler::OutlineItem> &tutti)
{
    // Each bookmark goes in before those below it, so the list keeps the order of the outline. It
    // is added to and never cleared, so callers pass an empty one.
    for (const Poppler::OutlineItem &v : voci) {
        tutti.append(v);
        segnalibri(v.children(), tutti);
    }
}

TEST_F(Relazione, TheAttachmentsVolumeFollowsTheBodyWithItsChaptersInTheOutline)
{
    const QString cVolume = QDir(prova.cartella).filePath(QStringLiteral("ALLEGATI.PDF"));
    // The volume has one page for each chapter, and the titles, given to the print in one string
    // with semicolons between them, stand in page order. This is what lets the test expect the
    // first on the page after the body and the second on the next.
    Report volume;
    volume.begin();
    volume.printLeft(QStringLiteral("A. Documenti catastali"), 20);
    volume.newPage();
    volume.printLeft(QStringLiteral("B. Documentazione fotografica"), 20);
    volume.end();
    ASSERT_TRUE(volume.writePdf(cVolume));
    int nSenza = 0;
    testoPdf(EseguiStampaPerizia(*documento, prova.config, 1), nSenza);

    const QString cFile = EseguiStampaPerizia(*documento, prova.config, 1, {}, {}, cVolume,
        QStringLiteral("A. Documenti catastali;B. Documentazione fotografica"));
    EXPECT_EQ(qpdfCheck(cFile), QString());
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), nSenza + 2);
    // The volume is deleted once its pages are in the report.
    EXPECT_FALSE(QFile::exists(cVolume));
    QList<Poppler::OutlineItem> tutti;
    segnalibri(pdf->outline(), tutti);
    // With a report of 5 pages the volume's chapters must open pages 6 and 7.
    const std::pair<const char *, int> attesi[]
        = {{"A. Documenti catastali", nSenza + 1}, {"B. Documentazione fotografica", nSenza + 2}};
    for (const auto &[titolo, pagina] : attesi) {
        const auto it = std::find_if(tutti.begin(), tutti.end(),
            [&](const Poppler::OutlineItem &v) { return v.name() == QString::fromUtf8(titolo); });
        ASSERT_NE(it, tutti.end()) << titolo;
        EXPECT_EQ(it->destination()->pageNumber(), pagina) << titolo;
    }
}

// A free valuation: the valuation sheets leave the pages of a workbook for the page after theirs; the body
// gets them there, a footer on every page, and the later chapters' index lines and bookmarks move on.
TEST_F(Relazione, TheFreeValuationPagesGoAfterTheSheetsAndEveryBodyPageGetsItsFooter)
{
    ClientDataSet &dati = documento->ClientDataSetDATI;
    dati.first();
    dati.edit();
    dati.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(16);
    dati.post();
    ClientDataSet &perizia = documento->ClientDataSetPERIZIA;
    perizia.append();
    perizia.fieldByName(QStringLiteral("PADRE")).setAsInteger(1);
    perizia.fieldByName(QStringLiteral("ORDINE")).setAsInteger(4);
    perizia.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(0);
    perizia.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("SCHEDE"));
    perizia.fieldByName(QStringLiteral("TESTO")).setAsString(QStringLiteral("{\\rtf1 $SCHEDEVALUTAZIONIIMMOBILI$}"));
    perizia.fieldByName(QStringLiteral("DASTAMPARE")).setAsBoolean(true);
    perizia.post();
    ServiziCorpo servizi;
    // Stands in for the printing of the sheets. It leaves a two-page PDF in STIMALIBERA, named
    // after the page that follows the one being printed: sheets on page 4 write 5.PDF. The name is
    // how the print learns where the pages go. An ASSERT that fails in here leaves the lambda
    // alone, not the test.
    servizi.stampaSchedeValutazione = [this](Report &r, const QString &, bool) {
        r.printLeft(QStringLiteral("[schede di valutazione]"), 20);
        const QString cartella = QDir(prova.config.cTempPath).filePath(QStringLiteral("STIMALIBERA"));
        QDir().mkpath(cartella);
        Report libera;
        libera.begin();
        libera.printLeft(QStringLiteral("Foglio libero 1"), 20);
        libera.newPage();
        libera.printLeft(QStringLiteral("Foglio libero 2"), 20);
        libera.end();
        ASSERT_TRUE(libera.writePdf(QDir(cartella).filePath(QStringLiteral("%1.PDF").arg(r.currentPage() + 1))));
    };
    const QString cFile = EseguiStampaPerizia(*documento, prova.config, 1, {}, servizi);
    EXPECT_EQ(qpdfCheck(cFile), QString());
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    QStringList pagine;
    for (int p = 0; p < pdf->numPages(); ++p)
        pagine << pdf->page(p)->text(QRectF());
    // Takes an index counted from 0 but returns a page counted from 1, or 0 when the text is not
    // found. A result passed back as da thus starts the search on the following page: an index
    // found on page 2 gives da 2, and pagine[2] is page 3.
    const auto pagina = [&](const QString &t, int da = 0) {
        for (qsizetype p = da; p < pagine.size(); ++p)
            if (pagine[p].contains(t))
                return int(p) + 1;
        return 0;
    };
    const int nSchede = pagina(QStringLiteral("[schede di valutazione]"));
    ASSERT_GT(nSchede, 0);
    EXPECT_EQ(pagina(QStringLiteral("Foglio libero 1")), nSchede + 1);
    EXPECT_EQ(pagina(QStringLiteral("Foglio libero 2")), nSchede + 2);
    // The body begins after the index; its pages, the inserted ones too, carry the stamped footer.
    const int nInizioCorpo = pagina(QStringLiteral("1. PREMESSA"), pagina(QStringLiteral("INDICE")));
    ASSERT_GT(nInizioCorpo, 0);
    for (int p = nInizioCorpo; p <= pdf->numPages(); ++p) {
        EXPECT_TRUE(pagine[p - 1].contains(QStringLiteral("Studio Tecnico Rossi"))) << p;
        // Exactly one footer a page: the inserted pages must get one, and the pages that were
        // there before must not get a second.
        EXPECT_EQ(pagine[p - 1].count(QStringLiteral("Studio Tecnico Rossi")), 1) << p;
    }
    // The chapter after the sheets is found where its bookmark says.
    QList<Poppler::OutlineItem> tutti;
    segnalibri(pdf->outline(), tutti);
    for (const Poppler::OutlineItem &voce : tutti) {
        if (!voce.name().contains(QStringLiteral("CONCLUSIONI")))
            continue;
        ASSERT_TRUE(voce.destination());
        // The two inserted pages take the places nSchede + 1 and nSchede + 2, so a later chapter
        // whose bookmark had not been moved would point at or before them.
        EXPECT_GT(voce.destination()->pageNumber(), nSchede + 2);
        EXPECT_TRUE(pagine[voce.destination()->pageNumber() - 1].contains(voce.name()));
    }
    EXPECT_TRUE(restiTemporanei().isEmpty()) << restiTemporanei().join(u',').toStdString();
}

TEST_F(Relazione, ADamagedVolumeIsReportedAndTheReportIsCompleteWithoutIt)
{
    const QString cVolume = QDir(prova.cartella).filePath(QStringLiteral("ALLEGATI.PDF"));
    QFile rotto(cVolume);
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    // The file starts like a PDF but has no structure behind its first line, so it exists and
    // opens as a file and fails when it is read as a volume.
    rotto.write("%PDF-1.4 non è un PDF");
    rotto.close();
    // It is in place before both prints, and one message is expected in all, so the print without
    // a volume must show none.
    ScriptedPrompter prompter;
    int nSenza = 0;
    testoPdf(EseguiStampaPerizia(*documento, prova.config, 1), nSenza);
    const QString cFile
        = EseguiStampaPerizia(*documento, prova.config, 1, {}, {}, cVolume, QStringLiteral("A. Documenti"));
    int nPagine = 0;
    testoPdf(cFile, nPagine);
    EXPECT_EQ(nPagine, nSenza);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().text.contains(QStringLiteral("ALLEGATI.PDF")))
        << prompter.messages().first().text.toStdString();
    EXPECT_TRUE(QFile::exists(cVolume)); // what was not merged stays
}

TEST_F(Relazione, ASecondReportOfTheDayReplacesTheFirstUnlessItCannot)
{
    const QString cPrimo = EseguiStampaPerizia(*documento, prova.config, 1);
    const QString cSecondo = EseguiStampaPerizia(*documento, prova.config, 1);
    EXPECT_EQ(cSecondo, cPrimo);
    // A name taken by what cannot be deleted: the next free one.
    QFile::remove(cPrimo);
    QDir().mkpath(QDir(cPrimo).filePath(QStringLiteral("aperto")));
    const QString cTerzo = EseguiStampaPerizia(*documento, prova.config, 1);
    EXPECT_EQ(cTerzo, QDir(prova.cartella).filePath(QStringLiteral("2026.12.20.RELAZIONE (1).PDF")));
}

// The lots chapter of a court report holds each lot's texts under its heading; the print privacy masks the
// occupant's name.
TEST_F(Relazione, TheLotTextsFollowTheirLotAndAreMaskedWithThePrivacySwitch)
{
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    const QString cPossesso = QDir(prova.cartella).filePath(QStringLiteral("STATOPOSSESSO.XML"));
    ClientDataSet possesso;
    // The state of possession is changed in its file in the document's folder, so it has to be
    // saved there before the first print.
    possesso.loadFromFile(cPossesso);
    for (possesso.first(); !possesso.eof(); possesso.next()) {
        // Property 3 is the one that comes out under LOTTO SECONDO. The first lot keeps its free
        // state, so the two texts show that each lot gets its own.
        if (possesso.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger() != 3)
            continue;
        possesso.edit();
        possesso.fieldByName(QStringLiteral("STATO")).setAsInteger(1);
        possesso.fieldByName(QStringLiteral("NOMEOCCUPANTE")).setAsString(QStringLiteral("Giulia Neri"));
        possesso.fieldByName(QStringLiteral("QUALITA")).setAsInteger(7);
        possesso.post();
    }
    possesso.saveToFile(cPossesso, PacketFormat::XmlUtf8);
    QStringList ordinati;
    ElencoImmobiliOrdinati(documento->cArchivioPath, ordinati);
    for (bool lPrivacy : {false, true}) {
        SCOPED_TRACE(lPrivacy);
        // The print is not told about privacy; it finds the switch set by this guard, which must
        // therefore live until the report is composed. The guard of one pass ends before the next
        // begins.
        const PrivacyStampaGuard privacy(lPrivacy);
        int nPagine = 0;
        const QString testo = testoPdf(EseguiStampaPerizia(*documento, prova.config, 1, ordinati), nPagine);
        // The headings are listed in the index too: the body's come last.
        const qsizetype primo = testo.lastIndexOf(QStringLiteral("LOTTO UNICO - CITTÀ"));
        const qsizetype secondo = testo.lastIndexOf(QStringLiteral("LOTTO SECONDO"));
        ASSERT_GE(primo, 0);
        ASSERT_GT(secondo, primo);
        const qsizetype libero = testo.indexOf(QStringLiteral("l'immobile risulta libero"), primo);
        EXPECT_GT(libero, primo);
        EXPECT_LT(libero, secondo);
        const QString occupato = lPrivacy ? QStringLiteral("risulta occupato da DATI OSCURATI senza alcun titolo")
                                          : QStringLiteral("risulta occupato da Giulia Neri senza alcun titolo");
        EXPECT_GT(testo.indexOf(occupato, secondo), secondo) << testo.mid(secondo, 600).toStdString();
        // The check covers the whole report, so the name must not slip through in another chapter
        // or in the index either.
        EXPECT_EQ(testo.contains(QStringLiteral("Giulia Neri")), !lPrivacy);
    }
}

// The word-processor form: the system option TIPOWP gives the file's form.
QString TestoDocumentoWP(const QString &cFile)
{
    TextControl letto;
    TestataDocumentoTX testata;
    const bool lQel = cFile.endsWith(QStringLiteral(".QEL"), Qt::CaseInsensitive);
    // The reading mode has to fit the file: 3 for QEL, 5 for any other extension, here RTF. A file
    // that cannot be loaded gives an empty text, which makes the searches of the caller fail.
    if (!CaricaDocumentoTX(cFile, lQel ? 3 : 5, false, nullptr, letto, false, testata))
        return {};
    return letto.document().toPlainText();
}

TEST_F(Relazione, TheWordProcessorFormHoldsTheFrontPageChaptersLotsAndSheetsInOrder)
{
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    // The sheets' placeholder takes the place of the chapter's own text, so the sheets are
    // expected after chapter 1 and before "2.1 Consistenza".
    SchedeNelCapitolo(QStringLiteral("DESCRIZIONE DEI BENI"));
    ClientDataSet &stampa = documento->ClientDataSetIMPOSTAZIONISTAMPA;
    stampa.first();
    stampa.edit();
    stampa.fieldByName(QStringLiteral("TITOLO1")).setAsString(QStringLiteral("PERIZIA DI STIMA"));
    stampa.fieldByName(QStringLiteral("PAGINARIEPILOGATIVA")).setAsBoolean(true);
    stampa.post();
    // The sheets composed for the report: a document of their own.
    const QString cSchede = QDir(prova.config.cTempPath).filePath(QStringLiteral("Scheda valutazione.qel"));
    QStringList titoliSchede;
    ServiziCorpo servizi;
    // Here the sheets come as a file whose path is returned, and not printed on a Report as for
    // the PDF. The title is kept to show that the print passes it already numbered, as "2.
    // DESCRIZIONE DEI BENI", and asks once in each of the two passes.
    servizi.componiSchedeValutazione = [&](const QString &cTitolo) {
        titoliSchede << cTitolo;
        TextControl schede;
        InserisciTesto(schede, QStringLiteral("Scheda composta degli immobili"), 0);
        TestataDocumentoTX t;
        SalvaDocumentoTX(cSchede, 0, nullptr, schede, false, t);
        return cSchede;
    };
    QStringList ordinati;
    ElencoImmobiliOrdinati(documento->cArchivioPath, ordinati);
    for (const char *tipo : {"1", "3"}) {
        SCOPED_TRACE(tipo);
        prova.scriviTipoWP(QString::fromLatin1(tipo));
        // Emptied at each pass, so that the check below sees the file of this pass alone.
        opener.opened.clear();
        const QString cFile = EseguiStampaPerizia(*documento, prova.config, 2, ordinati, servizi);
        EXPECT_TRUE(cFile.endsWith(QStringLiteral("2026.12.20.RELAZIONE.") + (*tipo == '1' ? "QEL" : "RTF")))
            << cFile.toStdString();
        EXPECT_EQ(opener.opened, QStringList {cFile});
        const QString testo = TestoDocumentoWP(cFile);
        qsizetype da = 0;
        // The document has no clients: no heading for them.
        for (const char *atteso : {"Studio Tecnico Rossi", "PERIZIA DI STIMA", "RIEPILOGO", "OGGETTO",
                 "CONSULENTE TECNICO", "METODOLOGIA DI STIMA", "1. PREMESSA", "1.1 Incarico", "1.2 Sopralluogo",
                 "Sopralluogo eseguito.", "Scheda composta degli immobili", "2.1 Consistenza", "3. LOTTI",
                 "LOTTO UNICO - CITTÀ", "3.1 Stato di possesso", "l'immobile risulta libero", "LOTTO SECONDO",
                 "3.2 Stato di possesso", "4. CONCLUSIONI", "IL TECNICO"}) {
            const qsizetype dove = testo.indexOf(QString::fromUtf8(atteso), da);
            EXPECT_GE(dove, da) << atteso;
            da = std::max(da, dove);
        }
        EXPECT_FALSE(testo.contains(QStringLiteral("da non stampare")));
        EXPECT_FALSE(testo.contains(QStringLiteral("#ERRORE#")));
        EXPECT_FALSE(testo.contains(QStringLiteral("COMMITTENTE")));
    }
    EXPECT_EQ(titoliSchede, (QStringList {"2. DESCRIZIONE DEI BENI", "2. DESCRIZIONE DEI BENI"}));
}

TEST_F(Relazione, TheLotsChapterIsNumberedAlikeInBothForms)
{
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    prova.scriviTipoWP(QStringLiteral("3"));
    // Matches the numbered paragraphs of chapter 3. The letters and spaces allowed in the title
    // stop at a dot or a line end, so leader dots and page numbers stay out, and trimming removes
    // the spaces left at the end.
    const QRegularExpression titolo(QStringLiteral("\\b3\\.\\d+ [A-Za-z ]+"));
    const auto titoli = [&](const QString &testo) {
        QStringList l;
        for (auto m = titolo.globalMatch(testo); m.hasNext();)
            l << m.next().captured().trimmed();
        return l;
    };
    int nPagine = 0;
    const QString pdf = testoPdf(EseguiStampaPerizia(*documento, prova.config, 1), nPagine);
    // The PDF lists the paragraphs in its index too: the body's come after it.
    const QStringList nelPdf = titoli(pdf.mid(pdf.lastIndexOf(QStringLiteral("3. LOTTI"))));
    const QStringList nelDocumento = titoli(TestoDocumentoWP(EseguiStampaPerizia(*documento, prova.config, 2)));
    // The tree holds one lot paragraph, and the numbering goes on from lot to lot instead of
    // starting again, in the PDF as in the document.
    EXPECT_EQ(nelPdf, (QStringList {"3.1 Stato di possesso", "3.2 Stato di possesso"}));
    EXPECT_EQ(nelDocumento, nelPdf);
}

TEST_F(Relazione, TheWordProcessorFormComposesTheSwornRecordInItsPlace)
{
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    ClientDataSet &perizia = documento->ClientDataSetPERIZIA;
    // The tree is extended with the filter off, and the filter is put back before the print.
    perizia.setFiltered(false);
    perizia.append();
    // The root is looked up with a cloned cursor, because the dataset itself is in the middle of
    // an append and a locate on it would leave the new row.
    perizia.fieldByName(QStringLiteral("PADRE")).setAsInteger([&] {
        ClientDataSet c;
        c.cloneCursor(perizia);
        c.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("RELAZIONE")});
        return c.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    }());
    perizia.fieldByName(QStringLiteral("ORDINE")).setAsInteger(1); // after the first chapter's paragraphs
    // Type 2 sets the record apart from the chapters, 0, and the paragraphs, 1, of the tree above.
    // It is printed without its title, as the last check shows.
    perizia.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(2);
    perizia.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("VERBALE DI GIURAMENTO"));
    perizia.fieldByName(QStringLiteral("TESTO"))
        .setAsString(provacomposizione::Rtf(QStringLiteral("Giuro di bene e fedelmente procedere.")));
    perizia.fieldByName(QStringLiteral("DASTAMPARE")).setAsBoolean(true);
    perizia.post();
    perizia.setFiltered(true);
    ClientDataSet &dati = documento->ClientDataSetDATI;
    dati.first();
    dati.edit();
    dati.fieldByName(QStringLiteral("GIURATA")).setAsBoolean(true);
    dati.post();
    prova.scriviTipoWP(QStringLiteral("1"));
    const QString testo = TestoDocumentoWP(EseguiStampaPerizia(*documento, prova.config, 2));
    const qsizetype giuro = testo.indexOf(QStringLiteral("Giuro di bene e fedelmente procedere."));
    ASSERT_GE(giuro, 0);
    // After the first chapter, before the second, without a title.
    EXPECT_GT(giuro, testo.indexOf(QStringLiteral("Sopralluogo eseguito.")));
    EXPECT_LT(giuro, testo.indexOf(QStringLiteral("2. DESCRIZIONE DEI BENI")));
    EXPECT_FALSE(testo.contains(QStringLiteral("VERBALE DI GIURAMENTO")));
}

// What the progress window showed when each message was shown.
class PrompterConProgresso : public ScriptedPrompter {
public:
    int showMessage(const MessageRequest &request) override
    {
        // The state is noted before the message is passed on, so it is the one at the moment of
        // showing. The pointer is tested first because it is null when no progress window exists.
        progressoAperto << (ProgressBarForm != nullptr && ProgressBarForm->isVisible());
        return ScriptedPrompter::showMessage(request);
    }
    QList<bool> progressoAperto;
};

TEST_F(Relazione, AnUnknownWordProcessorFormIsReportedAndNothingIsSaved)
{
    PrompterConProgresso prompter;
    // 1, 2 and 3 give QEL, DOC and RTF in the other tests; 4 stands for none of them. The print
    // reports it with a message and returns an empty name, with no exception for the caller.
    prova.scriviTipoWP(QStringLiteral("4"));
    EXPECT_EQ(EseguiStampaPerizia(*documento, prova.config, 2), QString());
    // No progress window behind the message, none left after it.
    EXPECT_EQ(prompter.progressoAperto, QList<bool> {false});
    EXPECT_EQ(ProgressBarForm, nullptr);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Errore durante la creazione documento")));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(QDir(prova.cartella).entryList({QStringLiteral("*.RELAZIONE.*")}).isEmpty());
}

TEST_F(Relazione, TheWordProcessorFormAsDocOpensInLibreOffice)
{
    // The DOC file is read back by converting it to text with LibreOffice, so on a machine without
    // it the test is skipped and not failed.
    if (!OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: il documento DOC non può essere riletto.";
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    prova.scriviTipoWP(QStringLiteral("2"));
    const QString cFile = EseguiStampaPerizia(*documento, prova.config, 2);
    ASSERT_TRUE(cFile.endsWith(QStringLiteral(".RELAZIONE.DOC")));
    const QString cTesto = QDir(prova.config.cTempPath).filePath(QStringLiteral("relazione.txt"));
    OfficeConversion::convert(cFile, cTesto);
    QFile f(cTesto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    qsizetype da = 0;
    for (const char *atteso :
        {"1. PREMESSA", "1.1 Incarico", "2. DESCRIZIONE DEI BENI", "3. LOTTI", "4. CONCLUSIONI", "IL TECNICO"}) {
        const qsizetype dove = testo.indexOf(QString::fromUtf8(atteso), da);
        EXPECT_GE(dove, da) << atteso;
        da = std::max(da, dove);
    }
}

// A failure while the body prints (here the disk filling up under the valuation sheets): no output, no part
// file, and the reason reaches the caller as it was given.
TEST_F(Relazione, AFailureHalfwayLeavesNoOutputAndNoPartFiles)
{
    AlberoCompleto(documento->ClientDataSetPERIZIA);
    // The placeholder goes into the last chapter, so the chapters before it have already been
    // composed when the service throws, and there is something to clean up.
    SchedeNelCapitolo(QStringLiteral("CONCLUSIONI"));
    ServiziCorpo servizi;
    servizi.stampaSchedeValutazione
        = [](Report &, const QString &, bool) { throw ValtorError(QStringLiteral("Spazio su disco esaurito.")); };
    // A try block and not EXPECT_THROW, since the message is checked too: it must arrive without
    // added words. An exception of another type is not caught here and fails the test.
    try {
        EseguiStampaPerizia(*documento, prova.config, 1, {}, servizi);
        FAIL() << "no error";
    } catch (const ValtorError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Spazio su disco esaurito."));
    }
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(prova.cartella).filePath(QStringLiteral("2026.12.20.RELAZIONE.PDF"))));
    EXPECT_TRUE(restiTemporanei().isEmpty()) << restiTemporanei().join(u',').toStdString();
}

// A signature picture that cannot be read is left out; the report is complete without it.
TEST_F(Relazione, ADamagedSignaturePictureIsLeftOut)
{
    ClientDataSet &professionista = documento->ClientDataSetPROFESSIONISTA;
    professionista.first();
    professionista.edit();
    // The bytes do not make up a picture. In the literal, the space after \xd8 ends the escape; a
    // hexadecimal digit there would be read as part of it.
    professionista.fieldByName(QStringLiteral("FIRMA")).setAsBytes(QByteArray("\xff\xd8 non una foto"));
    professionista.post();
    ClientDataSet &stampa = documento->ClientDataSetIMPOSTAZIONISTAMPA;
    stampa.first();
    stampa.edit();
    // Printing the signature is turned on so that the print has a reason to read the picture.
    stampa.fieldByName(QStringLiteral("STAMPAFIRMA")).setAsBoolean(true);
    stampa.post();
    const QString cFile = EseguiStampaPerizia(*documento, prova.config, 1);
    EXPECT_EQ(qpdfCheck(cFile), QString());
    int nPagine = 0;
    testoPdf(cFile, nPagine);
    EXPECT_GE(nPagine, 3);
    EXPECT_TRUE(restiTemporanei().isEmpty());
}

TEST_F(Relazione, AFailedCompositionLeavesNoOutputAndNoPartFiles)
{
    // The letterhead is removed after SetUp has opened the document, so the failure comes from the
    // print and not from the opening.
    QFile::remove(QDir(prova.config.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS")));
    EXPECT_ANY_THROW(EseguiStampaPerizia(*documento, prova.config, 1));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(prova.cartella).filePath(QStringLiteral("2026.12.20.RELAZIONE.PDF"))));
    EXPECT_TRUE(restiTemporanei().isEmpty());
}

} // namespace
