/*
 * Checks the path from a scanner to a saved PDF: choosing a device, acquiring pages into a working
 * folder, assembling them into one document and clearing the pages away. ScansioneDocumento is
 * driven through its callbacks and by calling its timer step by hand, while a fake scanner and a
 * scripted prompter stand in for the device and the user. Both are reached through process-wide
 * hooks, so a test that installs one has to remove it again. The frame format check is tested
 * alone, and the last test goes through SANE itself.
 */
#include "common/scansione.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/scan/scanner.h"
#include "platform/ui/modalrunner.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

// The test backend allocates on its reader thread too, where disabling the checker on this thread does not
// reach: its allocations are named by the library, kept loaded so that the report can name it.
extern "C" const char *__lsan_default_suppressions()
{
    // One suppression a line: a leak is dropped when a frame of its stack matches the text after
    // "leak:".
    return "leak:libsane-test\nleak:libsane.so\n";
}
#endif

namespace {

// SANE's backends are not ours: what they keep until the process ends is not reported as a leak.
struct PerditeSaneIgnorate {
#if defined(__SANITIZE_ADDRESS__)
    PerditeSaneIgnorate()
    {
        // The backend is looked for in two folders; a path that does not exist makes dlopen return
        // null, which is harmless here. RTLD_NODELETE keeps a library mapped after SANE closes it,
        // so its name can still be matched at exit.
        for (const char *libreria :
            {"libsane.so.1", "/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
            dlopen(libreria, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        // Acts on the calling thread alone and is counted, so the destructor must run on the same
        // thread to balance it.
        __lsan_disable();
    }
    ~PerditeSaneIgnorate()
    {
        __lsan_enable();
    }
#endif
};

// Pages of a given size and resolution, from the devices named.
class ScannerFinto : public Scanner {
public:
    QStringList nomi;
    int nPagine = 0;
    QSize dimensione {850, 1100};
    int dpi = 100;
    // Index passed to the last acquire; -1 means that no acquisition was made.
    int nUsato = -1;
    QStringList sources() override { return nomi; }
    bool acquire(int source, int maxPages, const std::function<void(const QImage &)> &page, QString &) override
    {
        nUsato = source;
        for (int i = 0; i < std::min(nPagine, maxPages); ++i) {
            QImage img(dimensione, QImage::Format_RGB32);
            // A different hue for each page: 0, 40, 80 for three pages. Hues must stay below 360,
            // so nine pages is the limit.
            img.fill(QColor::fromHsv(40 * i, 200, 200));
            // QImage keeps its resolution in dots per metre: 100 dpi is 100 / 0.0254 = 3937.0, and
            // the 0.5 rounds to the nearest integer. At that resolution 850 x 1100 pixels measure
            // 8.5 x 11 inches, which is not A4.
            img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
            img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
            page(img);
        }
        return true;
    }
};

class Scansione : public ::testing::Test {
protected:
    Scansione() { Scanner::setCurrent(&scanner); }
    // The body runs before the members are destroyed, so the global pointer is cleared while
    // scanner still exists.
    ~Scansione() override { Scanner::setCurrent(nullptr); }

    // The whole run of the button and the timer, without waiting for the timer.
    void esegui(ScansioneDocumento &s)
    {
        s.Avvia();
        // A run that ends stops its timer; the limit of five steps keeps a run that never stops
        // from hanging the test.
        for (int i = 0; i < 5 && s.TimerSCAN->isActive(); ++i)
            s.TimerSCANTimer();
    }
    TempFolder temp;
    ScannerFinto scanner;
    ScriptedPrompter prompter;
};

TEST_F(Scansione, PagesBecomeAnA4PdfUnderTheFirstFreeNumberAndTheBitmapsGo)
{
    scanner.nomi = {QStringLiteral("Finto")};
    scanner.nPagine = 3;
    ScansioneDocumento s;
    QStringList salvate;
    s.cartella = [&] { return temp.path(); };
    // Evaluated anew for each run: the second finds PAG001 already on disk and gets PAG002.
    s.destinazione = [&] { return ProssimoFileScansione(temp.path(), QStringLiteral("$URB$005")); };
    s.qualita = [] { return 30; };
    s.salvata = [&](const QString &f) { salvate << QFileInfo(f).fileName(); };
    esegui(s);
    esegui(s);
    EXPECT_EQ(s.cScanState, QStringLiteral("idle"));
    EXPECT_EQ(salvate, QStringList({"$URB$005-PAG001.PDF", "$URB$005-PAG002.PDF"}));
    EXPECT_TRUE(QDir(temp.path()).entryList({"TEMP*"}, QDir::Files).isEmpty());
    const PdfDocument pdf = PdfDocument::load(QDir(temp.path()).filePath("$URB$005-PAG001.PDF"));
    ASSERT_EQ(pdf.pageCount(), 3);
    // A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm gives 841.89. The scanned pages would
    // be 612 x 792 at their own size.
    for (const QSizeF &p : pdf.pageSizes()) {
        EXPECT_NEAR(p.width(), 595.28, 0.1);
        EXPECT_NEAR(p.height(), 841.89, 0.1);
    }
    // With one device no chooser is shown.
    EXPECT_EQ(scanner.nUsato, 0);
}

TEST_F(Scansione, TheQualityIsTheJpegsAndAnEmptyScanStillSavesABlankPage)
{
    scanner.nomi = {QStringLiteral("Finto")};
    scanner.nPagine = 1;
    qint64 dimensioni[2] = {};
    for (int q : {10, 95}) {
        const QString cFile = QDir(temp.path()).filePath(QStringLiteral("q%1.PDF").arg(q));
        ScansioneDocumento s;
        s.cartella = [&] { return temp.path(); };
        s.destinazione = [&] { return cFile; };
        s.qualita = [q] { return q; };
        esegui(s);
        // The comparison serves as index: quality 10 goes to element 0, quality 95 to element 1.
        dimensioni[q == 95] = QFileInfo(cFile).size();
    }
    EXPECT_LT(dimensioni[0], dimensioni[1]);

    scanner.nPagine = 0;
    const QString cVuoto = QDir(temp.path()).filePath("vuoto.PDF");
    // Neither qualita nor salvata is set here, so a run has to work without them.
    ScansioneDocumento s;
    s.cartella = [&] { return temp.path(); };
    s.destinazione = [&] { return cVuoto; };
    esegui(s);
    EXPECT_EQ(PdfDocument::load(cVuoto).pageCount(), 1);
}

TEST_F(Scansione, NoDeviceSaysSoAndSeveralAreChosenFrom)
{
    ScansioneDocumento s;
    s.cartella = [&] { return temp.path(); };
    s.destinazione = [&] { return QDir(temp.path()).filePath("x.PDF"); };
    s.Avvia();
    EXPECT_EQ(prompter.messageTexts(), QStringList {"Impossibile continuare. Nessuno scanner installato."});
    EXPECT_FALSE(s.TimerSCAN->isActive());

    scanner.nomi = {QStringLiteral("Uno"), QStringLiteral("Due")};
    scanner.nPagine = 1;
    // Takes the place of the user in the modal chooser. The cast holds because the chooser is the
    // one dialog expected during this run; nResult carries the chosen index back. The previous
    // handler is put back afterwards, since it is shared by the whole process.
    const auto precedente = ModalRunner::setHandler([](QDialog &d) {
        auto &form = static_cast<TScannerForm &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Scansione documenti"));
        EXPECT_EQ(form.cxComboBoxSORGENTE->currentIndex(), 0);
        form.cxComboBoxSORGENTE->setCurrentIndex(1);
        form.nResult = form.cxComboBoxSORGENTE->currentIndex();
        form.accept();
    });
    esegui(s);
    ModalRunner::setHandler(precedente);
    EXPECT_EQ(scanner.nUsato, 1);
    EXPECT_TRUE(QFile::exists(QDir(temp.path()).filePath("x.PDF")));
}

// What a device reports of a frame is checked before a byte is read: a line shorter than its pixels would
// make the reader run past its buffer.
struct CasoFormato {
    const char *name;
    // In the order of the arguments of erroreFormatoScansione; the last is the length of a line in
    // bytes, padding included.
    int formato, profondita, pixel, righe, bytePerRiga;
    bool valido;
};
VALTOR_PRINT_CASE_NAME(CasoFormato)

class FormatoScansione : public ::testing::TestWithParam<CasoFormato> { };

TEST_P(FormatoScansione, OnlyAFrameWhoseLinesHoldTheirPixelsIsRead)
{
    const CasoFormato &c = GetParam();
    // An empty error text means that the frame is accepted.
    EXPECT_EQ(erroreFormatoScansione(c.formato, c.profondita, c.pixel, c.righe, c.bytePerRiga).isEmpty(), c.valido);
}

// The shortest line is pixels * channels * depth / 8, rounded up: 3000 * 3 = 9000 for rgb8, 2480 *
// 3 * 2 = 14880 for rgb16, 100 / 8 = 13 for grey1. The cases rgb1, depth12, unknownFormat,
// widerThanA3At1200 and absurdLines are refused for other reasons, so their lines are long enough
// for their pixels: 300 bits fit in 38 bytes and 1200 bits in 150.
INSTANTIATE_TEST_SUITE_P(Frame, FormatoScansione,
    ::testing::Values(CasoFormato {"rgb8", 1, 8, 3000, 4000, 9000, true},
        CasoFormato {"rgb8ShortLines", 1, 8, 3000, 4000, 16, false},
        CasoFormato {"rgb16", 1, 16, 2480, 3508, 14880, true},
        CasoFormato {"rgb16ShortLines", 1, 16, 2480, 3508, 7440, false},
        CasoFormato {"grey1", 0, 1, 100, 10, 13, true}, CasoFormato {"grey1ShortLines", 0, 1, 100, 10, 12, false},
        CasoFormato {"rgb1", 1, 1, 100, 10, 38, false}, CasoFormato {"depth12", 0, 12, 100, 10, 150, false},
        CasoFormato {"redPass", 2, 8, 100, 10, 100, true}, CasoFormato {"unknownFormat", 7, 8, 100, 10, 100, false},
        CasoFormato {"widerThanA3At1200", 0, 8, 30000, 10, 30000, false},
        CasoFormato {"absurdLines", 0, 8, 100, 10, 1 << 30, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Lifts a simulated full disk when the user is asked to try again.
class PrompterDiscoLiberato : public ScriptedPrompter {
public:
    std::unique_ptr<SimulatedFullDisk> pieno;
    int showMessage(const MessageRequest &request) override
    {
        // Freed before the answer is returned, so that a retry finds room. The first attempt has
        // already failed by then.
        pieno.reset();
        return ScriptedPrompter::showMessage(request);
    }
};

TEST(ScansioneDiscoPieno, ADocumentThatCannotBeWrittenKeepsItsPagesUntilTheUserGivesUp)
{
    ScannerFinto scanner;
    scanner.nomi = {QStringLiteral("Finto")};
    scanner.nPagine = 3;
    Scanner::setCurrent(&scanner);
    for (const bool lRiprova : {true, false}) {
        TempFolder temp;
        PrompterDiscoLiberato prompter;
        const QString cFile = QDir(temp.path()).filePath(QStringLiteral("$URB$005-PAG001.PDF"));
        ScansioneDocumento s;
        s.cartella = [&] { return temp.path(); };
        s.destinazione = [&] { return cFile; };
        // The start and one timer step bring the pages in and reach "done" while the disk still
        // has room; the failure then falls on the writing of the document alone.
        s.Avvia();
        s.TimerSCANTimer();
        ASSERT_EQ(s.cScanState, QStringLiteral("done"));
        prompter.pieno = std::make_unique<SimulatedFullDisk>(2000);
        // Queued beforehand, because the question is asked inside the next timer step.
        prompter.answerMessage(lRiprova ? ModalResult::Yes : ModalResult::No);
        s.TimerSCANTimer();
        // One question in both cases: a Yes leads to a retry that succeeds, a No ends the run
        // without asking again.
        ASSERT_EQ(prompter.messages().size(), 1) << lRiprova;
        EXPECT_TRUE(prompter.messageTexts().first().contains(QStringLiteral("Riprovare")));
        if (lRiprova)
            EXPECT_EQ(PdfDocument::load(cFile).pageCount(), 3);
        else
            EXPECT_FALSE(QFile::exists(cFile));
        // Nothing of the scan is left in the working folder.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            lRiprova ? QStringList {QFileInfo(cFile).fileName()} : QStringList {});
    }
    // There is no fixture here to do it, and scanner is about to go out of scope.
    Scanner::setCurrent(nullptr);
}

TEST_F(Scansione, TheTargetIsTheRowOfTheStartAndAScanWithoutARowLeavesNoPages)
{
    scanner.nomi = {QStringLiteral("Finto")};
    scanner.nPagine = 2;
    QString cDestinazione;
    ScansioneDocumento s;
    s.cartella = [&] { return temp.path(); };
    s.destinazione = [&] { return cDestinazione; };
    // The target is still empty, so this run ends with the message. Had its pages stayed in the
    // folder, the document of the next run would count more than one.
    esegui(s);
    EXPECT_EQ(
        prompter.messageTexts(), QStringList {QStringLiteral("Selezionare la riga a cui allegare la scansione.")});
    scanner.nPagine = 1;
    cDestinazione = QDir(temp.path()).filePath(QStringLiteral("$URB$005-PAG001.PDF"));
    // The target is asked for here and kept. The callback reads cDestinazione by reference, so
    // asking again at the assembly would give PAG001 of $URB$009.
    s.Avvia();
    s.TimerSCANTimer();
    // The user moves to another row while the pages are assembled.
    cDestinazione = QDir(temp.path()).filePath(QStringLiteral("$URB$009-PAG001.PDF"));
    s.TimerSCANTimer();
    EXPECT_EQ(PdfDocument::load(QDir(temp.path()).filePath(QStringLiteral("$URB$005-PAG001.PDF"))).pageCount(), 1);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("$URB$005-PAG001.PDF")});
}

// SANE's own test backend, where it is installed: its frames become a page of the document.
TEST_F(Scansione, TheSaneTestBackendGivesAPage)
{
    // Takes away the fake that the fixture installed.
    Scanner::setCurrent(nullptr);
    // Declared before sane and therefore destroyed after it, so leak checking stays off on this
    // thread for the whole life of the scanner.
    [[maybe_unused]] const PerditeSaneIgnorate perdite;
    const QString cConfig = temp.filePath("sane");
    QDir().mkpath(cConfig);
    {
        // SANE reads the names of the backends to load from dll.conf, one a line, so no real
        // device is searched for. The inner block closes the file, which flushes it before SANE
        // reads it.
        QFile dll(QDir(cConfig).filePath("dll.conf"));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
    }
    // Must be set before SANE is started, and is removed on the skip path as well, because the
    // environment outlives the test.
    qputenv("SANE_CONFIG_DIR", cConfig.toLocal8Bit());
    SaneScanner sane;
    const QStringList sorgenti = sane.sources();
    if (sorgenti.isEmpty()) {
        qunsetenv("SANE_CONFIG_DIR");
        GTEST_SKIP() << "SANE's test backend is not installed here";
    }
    int nPagine = 0;
    QString cErrore;
    // Apart from the configuration folder, so that the assembly finds nothing but pages here.
    const QString cCartella = temp.filePath("lavoro");
    QDir().mkpath(cCartella);
    EXPECT_TRUE(sane.acquire(
        0, 100,
        [&](const QImage &p) {
            ++nPagine;
            EXPECT_FALSE(p.isNull());
            // Pages are saved and assembled directly, without ScansioneDocumento and its timer.
            SalvaPaginaScansione(cCartella, p);
        },
        cErrore))
        << cErrore.toStdString();
    qunsetenv("SANE_CONFIG_DIR");
    EXPECT_EQ(nPagine, 1);
    const QString cFile = QDir(cCartella).filePath("$ATT$001-PAG001.PDF");
    AssemblaScansione(cCartella, cFile, 50);
    EXPECT_EQ(PdfDocument::load(cFile).pageCount(), 1);
}

} // namespace
