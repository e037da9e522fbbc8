/*
 * Exercises the merging and stamping of PDF files, the conversion and storing of pictures, the
 * reading of resolutions and capture dates, and the printing of aligned text. Most tests work on
 * real files in a TempFolder: helpers write small PDFs whose page widths identify the pages, or
 * encode small pictures, and the results are read back from disk. Failure tests compare file
 * contents and folder listings with those before the call. Tests that replace the current clock or
 * the picture importers put the earlier state back, since later tests share it.
 */
#include "common/pdf_immagini.h"
#include "platform/core/clock.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/pdf/testopdf.h"
#include "platform/report/report.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>
#include <gtest/gtest.h>
// qpdf's own transition switch: we use only std::shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// A PDF whose pages are as wide (in points) as the given widths, 300 pt high: the widths tell pages apart.
QString scriviPdf(const TempFolder &cartella, const QString &nome, const QList<int> &larghezze)
{
    const QString percorso = cartella.filePath(nome);
    QPdfWriter writer(percorso);
    writer.setPageMargins(QMarginsF());
    // The size must be set before the painter starts, because that opens the first page.
    writer.setPageSize(QPageSize(QSizeF(larghezze.first(), 300), QPageSize::Point));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < larghezze.size(); ++i) {
        // The first page already exists; for the others the new size is set before newPage, so
        // that it applies to the page being opened.
        if (i > 0) {
            writer.setPageSize(QPageSize(QSizeF(larghezze[i], 300), QPageSize::Point));
            writer.newPage();
        }
        painter.drawText(20, 20, QStringLiteral("Pagina %1").arg(i + 1));
    }
    // Ending the painter completes the document, so the returned path names a finished file.
    painter.end();
    return percorso;
}

QList<int> larghezzePagine(const QString &percorso)
{
    QList<int> larghezze;
    // Sizes are stored as real numbers in the file; rounding brings back the whole widths used as
    // page marks.
    for (const QSizeF &pagina : PdfDocument::load(percorso).pageSizes())
        larghezze.append(qRound(pagina.width()));
    return larghezze;
}

QByteArray immagine(int larghezza, int altezza, const char *formato)
{
    QImage img(larghezza, altezza, QImage::Format_RGB32);
    img.fill(QColor(200, 120, 40));
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, formato);
    return dati;
}

QStringList nomiFile(const TempFolder &cartella)
{
    // Hidden files are listed too, so a temporary file left behind by a routine would show up in
    // the comparisons.
    return QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class UnionePdf : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers of the two paths below write their files into
    // this folder, and members are initialised in order of declaration.
    TempFolder cartella;
    QString primo = scriviPdf(cartella, QStringLiteral("A.PDF"), {101, 102});
    QString secondo = scriviPdf(cartella, QStringLiteral("B.PDF"), {201, 202, 203});
};

TEST_F(UnionePdf, TheSecondDocumentsPagesFollowTheFirstsInOrder)
{
    UnisciPDF(primo, secondo, false, cartella.filePath(QStringLiteral("C.PDF")));
    EXPECT_EQ(larghezzePagine(cartella.filePath(QStringLiteral("C.PDF"))), (QList<int> {101, 102, 201, 202, 203}));
    EXPECT_EQ(larghezzePagine(primo), (QList<int> {101, 102}));
    EXPECT_TRUE(QFile::exists(secondo));
    // The result asks the viewer to open with the bookmarks panel. The raw bytes are searched, so
    // the entry has to be stored uncompressed.
    EXPECT_TRUE(cartella.read(QStringLiteral("C.PDF")).contains("/UseOutlines"));
}

TEST_F(UnionePdf, WithoutAnOutputNameTheFirstFileTakesTheResultAndTheDeleteFlagRemovesOnlyTheSecond)
{
    // With an empty output name the result replaces the first file. The flag removes the second,
    // so a single file is left.
    UnisciPDF(primo, secondo, true, QString());
    EXPECT_EQ(larghezzePagine(primo), (QList<int> {101, 102, 201, 202, 203}));
    EXPECT_EQ(nomiFile(cartella), QStringList {QStringLiteral("A.PDF")});
}

// Page files named by the page they go before: the body's pages are 1 to 12 wide, the inserted ones 100 on.
class PagineNumerate : public ::testing::Test {
protected:
    // The whole numbers from the first to the last, both included; used as page widths.
    QList<int> pagine(int nPrima, int nUltima)
    {
        QList<int> l;
        for (int i = nPrima; i <= nUltima; ++i)
            l << i;
        return l;
    }
    TempFolder cartella;
    TempFolder inserti;
};

TEST_F(PagineNumerate, EachFileBeginsAtItsPageOfThePrintedDocumentInAscendingOrder)
{
    struct Caso {
        const char *nome;
        QList<std::pair<const char *, QList<int>>> file;
        QList<int> attese;
    };
    const QList<int> corpo = pagine(1, 12);
    // In the first case 102 goes before body page 2, and 110 and 111 before body page 10. Ten
    // pages then precede 110 (1, 102 and 2 to 9), so it ends up as page 11 of the result.
    const QList<Caso> casi {
        // 10 sorts after 2 as a number; the pages of 2 move the page 10 of the body to 11.
        {"due e dieci", {{"10.PDF", {110, 111}}, {"2.PDF", {102}}},
            QList<int> {1, 102} + pagine(2, 9) + QList<int> {110, 111} + pagine(10, 12)},
        // Past the last page, and right after it: appended.
        {"in coda", {{"13.PDF", {113}}, {"40.PDF", {140}}}, corpo + QList<int> {113, 140}},
        {"in testa", {{"1.PDF", {101, 102}}}, QList<int> {101, 102} + corpo},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A new folder for each case, so that files of an earlier one are not inserted again.
        TempFolder file;
        for (const auto &[nome, larghezze] : caso.file)
            scriviPdf(file, QString::fromLatin1(nome), larghezze);
        PdfDocument documento = PdfDocument::load(scriviPdf(cartella, QStringLiteral("CORPO.PDF"), corpo));
        InserisciPagineNumerate(documento, file.path());
        documento.save(cartella.filePath(QStringLiteral("ESITO.PDF")));
        // An empty text means that the check found nothing to report.
        EXPECT_EQ(qpdfCheck(cartella.filePath(QStringLiteral("ESITO.PDF"))), QString());
        EXPECT_EQ(larghezzePagine(cartella.filePath(QStringLiteral("ESITO.PDF"))), caso.attese);
    }
}

TEST_F(PagineNumerate, APageOfThePrintedDocumentMovesByThePagesPutInBeforeIt)
{
    scriviPdf(inserti, QStringLiteral("2.PDF"), {702}); // pages wide enough for a footer
    scriviPdf(inserti, QStringLiteral("10.PDF"), {710, 711});
    scriviPdf(inserti, QStringLiteral("note.PDF"), {999}); // not a page number: left out
    PdfDocument documento = PdfDocument::load(scriviPdf(cartella, QStringLiteral("CORPO.PDF"), pagine(601, 612)));
    const std::vector<PagineInserite> inserite = InserisciPagineNumerate(documento, inserti.path());
    // 12 pages of the body, plus 1 and 2 inserted; note.PDF adds none.
    EXPECT_EQ(documento.pageCount(), 15);
    // Page 1 has nothing before it, pages 2 to 9 move by the one page of 2.PDF, and from page 10
    // on the two pages of 10.PDF are added: 10 becomes 13 and 12 becomes 15.
    for (const auto &[nPrima, nDopo] : {std::pair {1, 1}, {2, 3}, {9, 10}, {10, 13}, {12, 15}})
        EXPECT_EQ(PaginaDopoInserimenti(nPrima, inserite), nDopo) << nPrima;
    // The footers then count every page.
    TimbraPiePagina(documento, QStringLiteral("Liberation Sans"), QStringLiteral("Studio"), true);
    const QString esito = cartella.filePath(QStringLiteral("ESITO.PDF"));
    documento.save(esito);
    EXPECT_EQ(qpdfCheck(esito), QString());
    const QStringList testi = pdfPageTexts(esito);
    ASSERT_EQ(testi.size(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(testi[i].contains(QStringLiteral("Pagina %1 di 15").arg(i + 1))) << i;
}

TEST_F(PagineNumerate, ADamagedFileIsReported)
{
    // The name is a valid page number, so the file is read and its content must raise an error
    // instead of being left out like note.PDF.
    inserti.write(QStringLiteral("3.PDF"), "non è un PDF");
    PdfDocument documento = PdfDocument::load(scriviPdf(cartella, QStringLiteral("CORPO.PDF"), pagine(1, 4)));
    EXPECT_THROW(InserisciPagineNumerate(documento, inserti.path()), PdfError);
}

TEST(PiePaginaTimbrato, EveryPageGetsTheRuleTheStudioAndItsPageNumberAtTheBottom)
{
    TempFolder cartella;
    // An A4 portrait page and a landscape one.
    const QString file = cartella.filePath(QStringLiteral("A.PDF"));
    {
        // The inner block ends the painter and then the writer, which completes the file before it
        // is loaded below.
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.drawText(200, 200, QStringLiteral("Contenuto"));
        writer.setPageSize(QPageSize(QSizeF(842, 595), QPageSize::Point));
        writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Contenuto"));
    }
    for (bool lNumPag : {true, false}) {
        SCOPED_TRACE(lNumPag);
        // Loaded anew on each pass, so the second one does not carry the footers of the first.
        PdfDocument documento = PdfDocument::load(file);
        TimbraPiePagina(documento, QStringLiteral("Liberation Sans"), QStringLiteral("Studio Tecnico Rossi"), lNumPag);
        const QString esito = cartella.filePath(QStringLiteral("B.PDF"));
        documento.save(esito);
        EXPECT_EQ(qpdfCheck(esito), QString());
        const QStringList testi = pdfPageTexts(esito);
        ASSERT_EQ(testi.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(testi[i].contains(QStringLiteral("Contenuto")));
            EXPECT_TRUE(testi[i].contains(QStringLiteral("Studio Tecnico Rossi")));
            // The page number depends on the flag; the name checked above is printed in both
            // passes.
            EXPECT_EQ(testi[i].contains(QStringLiteral("Pagina %1 di 2").arg(i + 1)), lNumPag);
        }
        // The studio's name stands 16 mm above the bottom edge, from 15 mm on the left.
        for (const QString &pezzo : pdfTextPieces(esito)) {
            // Each piece is a text with comma-separated fields, the first being the horizontal
            // position in points. 15 mm are 15 * 72 / 25.4, about 42.5 points.
            if (!pezzo.contains(QStringLiteral("Studio Tecnico Rossi")))
                continue;
            const QStringList campi = pezzo.split(u',');
            EXPECT_NEAR(campi[0].toDouble(), 15 * 72 / 25.4, 1.5);
        }
    }
}

TEST_F(UnionePdf, AFailedSaveKeepsBothSources)
{
    const QByteArray a = cartella.read(QStringLiteral("A.PDF"));
    const QByteArray b = cartella.read(QStringLiteral("B.PDF"));
    // The folder "manca" does not exist, so saving fails. Although the delete flag is set, the
    // second file must survive: it may go just after the result has been written.
    EXPECT_THROW(UnisciPDF(primo, secondo, true, cartella.filePath(QStringLiteral("manca/C.PDF"))), PdfError);
    EXPECT_EQ(cartella.read(QStringLiteral("A.PDF")), a);
    EXPECT_EQ(cartella.read(QStringLiteral("B.PDF")), b);
}

TEST_F(UnionePdf, ADamagedSourceIsReportedAndNothingChanges)
{
    const QString rotto = cartella.write(QStringLiteral("ROTTO.PDF"), "questo non è un PDF");
    const QByteArray a = cartella.read(QStringLiteral("A.PDF"));
    try {
        UnisciPDF(primo, rotto, true, QString());
        // Reached if no exception came, and turns the missing error into a failure.
        FAIL() << "no error";
    } catch (const PdfError &errore) {
        EXPECT_TRUE(errore.message().contains(QStringLiteral("è danneggiato o non è un file PDF")))
            << errore.message().toStdString();
    }
    EXPECT_EQ(cartella.read(QStringLiteral("A.PDF")), a);
    // The listing also shows that no partial result or temporary file stays behind.
    EXPECT_EQ(nomiFile(cartella), (QStringList {"A.PDF", "B.PDF", "ROTTO.PDF"}));
    // A file that does not exist is reported with the same exception type as a damaged one.
    EXPECT_THROW(pdfPageCount(cartella.filePath(QStringLiteral("NESSUNO.PDF"))), PdfError);
}

TEST(PdfProtetto, AFileWithAPasswordIsReportedAsSuchAndNothingChanges)
{
    TempFolder cartella;
    const QString primo = scriviPdf(cartella, QStringLiteral("A.PDF"), {101});
    const QString chiaro = scriviPdf(cartella, QStringLiteral("CHIARO.PDF"), {201});
    const QString protetto = cartella.filePath(QStringLiteral("B.PDF"));
    {
        // The source document must stay open until write has run, because qpdf reads its objects
        // on demand. Closing the block also releases the written file before the merge opens it.
        QPDF pdf;
        pdf.processFile(QFile::encodeName(chiaro).constData());
        // Kept in a variable so that the character pointer handed to the writer stays valid.
        const QByteArray nome = QFile::encodeName(protetto);
        QPDFWriter writer(pdf, nome.constData());
        // The first two arguments are the user and the owner password. With a user password that
        // is not empty the file can't be opened without it, which is the situation tested here.
        writer.setR6EncryptionParameters("segreto", "segreto", true, true, true, true, true, true, qpdf_r3p_full, true);
        writer.write();
    }
    const QByteArray a = cartella.read(QStringLiteral("A.PDF"));
    try {
        UnisciPDF(primo, protetto, true, QString());
        FAIL() << "no error";
    } catch (const PdfError &errore) {
        // The message must name the file and give the password as the reason, to set this case
        // apart from a damaged file.
        EXPECT_TRUE(errore.message().contains(QStringLiteral("B.PDF")));
        EXPECT_TRUE(errore.message().contains(QStringLiteral("protetto da password"))) << errore.what();
    }
    EXPECT_EQ(cartella.read(QStringLiteral("A.PDF")), a);
    EXPECT_TRUE(QFile::exists(protetto));
}

struct CasoDanno {
    const char *name;
    // Receives the bytes of a good PDF and returns the damaged ones.
    std::function<QByteArray(const QByteArray &buono)> danneggia;
};
VALTOR_PRINT_CASE_NAME(CasoDanno)

class PdfDanneggiato : public ::testing::TestWithParam<CasoDanno> { };

// Whatever qpdf can or cannot recover, a merge either completes or fails with nothing changed.
TEST_P(PdfDanneggiato, IsReportedAndChangesNothing)
{
    TempFolder cartella;
    const QString primo = scriviPdf(cartella, QStringLiteral("A.PDF"), {101, 102});
    const QString secondo = scriviPdf(cartella, QStringLiteral("B.PDF"), {201, 202, 203});
    // The damaged bytes replace the good file under the same name, which the error message must
    // then contain.
    cartella.write(QStringLiteral("B.PDF"), GetParam().danneggia(cartella.read(QStringLiteral("B.PDF"))));
    const QByteArray a = cartella.read(QStringLiteral("A.PDF"));
    const QByteArray b = cartella.read(QStringLiteral("B.PDF"));
    try {
        UnisciPDF(primo, secondo, true, QString());
        FAIL() << "no error";
    } catch (const PdfError &errore) {
        EXPECT_TRUE(errore.message().contains(QStringLiteral("B.PDF"))) << errore.what();
    }
    EXPECT_EQ(cartella.read(QStringLiteral("A.PDF")), a);
    EXPECT_EQ(cartella.read(QStringLiteral("B.PDF")), b);
    EXPECT_EQ(nomiFile(cartella), (QStringList {"A.PDF", "B.PDF"}));
}

// Damage from total to scattered. Keeping the first third loses the end of the file, where a PDF
// holds its trailer and the pointer to its cross-reference table.
INSTANTIATE_TEST_SUITE_P(Damage, PdfDanneggiato,
    ::testing::Values(CasoDanno {"Empty", [](const QByteArray &) { return QByteArray(); }},
        CasoDanno {"HeaderOnly", [](const QByteArray &) { return QByteArray("%PDF-1.4\n"); }},
        CasoDanno {"Truncated", [](const QByteArray &buono) { return buono.left(buono.size() / 3); }},
        CasoDanno {"Scrambled",
            [](const QByteArray &buono) {
                QByteArray rotto = buono;
                // Starts after nine bytes, the length of a line like "%PDF-1.4\n", so that the
                // header still looks like a PDF. From there every seventh byte changes, since XOR
                // with a nonzero value can't leave a byte as it was.
                for (qsizetype i = 9; i < rotto.size(); i += 7)
                    rotto[i] = char(rotto[i] ^ 0x5A);
                return rotto;
            }}),
    [](const auto &info) { return std::string(info.param.name); });

struct CasoImmagine {
    const char *name;
    const char *file;
    const char *formato;
    bool datiJpeg; // the JPEG data goes into the PDF as it is
};
VALTOR_PRINT_CASE_NAME(CasoImmagine)

class ImmagineInPdf : public ::testing::TestWithParam<CasoImmagine> { };

TEST_P(ImmagineInPdf, OnePageAsLargeInPointsAsThePictureInPixelsAndThePictureGoes)
{
    const CasoImmagine &caso = GetParam();
    TempFolder cartella;
    const QString file = cartella.write(caso.file, immagine(1000, 800, caso.formato));
    ImmagineInPDF(file);
    const QString pdf = cartella.filePath(QStringLiteral("FOTO.PDF"));
    const PdfDocument documento = PdfDocument::load(pdf);
    ASSERT_EQ(documento.pageCount(), 1);
    // One pixel becomes one point, so the page measures 1000 x 800 points whatever the resolution
    // of the picture.
    EXPECT_EQ(documento.pageSizes().first(), QSizeF(1000, 800));
    // DCTDecode is the PDF filter for JPEG data: it must appear for JPEG files and be absent for
    // the other formats.
    EXPECT_EQ(cartella.read(QStringLiteral("FOTO.PDF")).contains("/DCTDecode"), caso.datiJpeg);
    // The picture is gone once its PDF has been written.
    EXPECT_EQ(nomiFile(cartella), QStringList {QStringLiteral("FOTO.PDF")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImmagineInPdf,
    ::testing::Values(CasoImmagine {"Jpg", "FOTO.JPG", "JPEG", true}, CasoImmagine {"Jpeg", "FOTO.jpeg", "JPEG", true},
        CasoImmagine {"Bmp", "FOTO.BMP", "BMP", false}, CasoImmagine {"Png", "FOTO.PNG", "PNG", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImmagineInPdfErrori, AFileThatIsNoPictureIsReportedAndKept)
{
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("FOTO.JPG"), QByteArray(3000, 'x'));
    try {
        ImmagineInPDF(file);
        FAIL() << "no error";
    } catch (const ValtorError &errore) {
        EXPECT_TRUE(errore.message().contains(QStringLiteral("non è un'immagine valida"))) << errore.what();
    }
    // The source is removed after success alone: here it stays and no PDF is left beside it.
    EXPECT_EQ(nomiFile(cartella), QStringList {QStringLiteral("FOTO.JPG")});
}

struct CasoAdatta {
    const char *name;
    // Size and box in the same unit. A maximum of 0 means no limit in that direction.
    double larghezza, altezza, maxLarghezza, maxAltezza;
    double attesaLarghezza, attesaAltezza;
};
VALTOR_PRINT_CASE_NAME(CasoAdatta)

class Adattamento : public ::testing::TestWithParam<CasoAdatta> { };

TEST_P(Adattamento, ScalesDownIntoTheBoxKeepingProportions)
{
    const CasoAdatta &c = GetParam();
    // The routine changes both values in place, so it works on copies of the row.
    double w = c.larghezza;
    double h = c.altezza;
    AdattaDimensioni(w, h, c.maxLarghezza, c.maxAltezza);
    EXPECT_DOUBLE_EQ(w, c.attesaLarghezza);
    EXPECT_DOUBLE_EQ(h, c.attesaAltezza);
}

// The width is fitted first, then the height. 420 x 1000 is halved to 210 x 500, still too high
// for 297, and the factor 297 / 500 = 0.594 gives 124.74 x 297. A size that fits already, like 100
// x 50, is not enlarged.
INSTANTIATE_TEST_SUITE_P(Sizes, Adattamento,
    ::testing::Values(CasoAdatta {"TooWide", 300, 200, 210, 297, 210, 140},
        CasoAdatta {"TooHigh", 200, 400, 210, 297, 148.5, 297}, CasoAdatta {"Inside", 100, 50, 210, 297, 100, 50},
        CasoAdatta {"WideThenStillTooHigh", 420, 1000, 210, 297, 124.74, 297},
        CasoAdatta {"NoWidthLimit", 1000, 100, 0, 297, 1000, 100},
        CasoAdatta {"NoHeightLimit", 100, 1000, 210, 0, 100, 1000}),
    [](const auto &info) { return std::string(info.param.name); });

// A BMP header of a 2 x 1 bitmap stored at the given pixels per metre.
QByteArray bmpConRisoluzione(qint32 pixelMetro)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    // Bytes 38 to 41 of a BMP file hold the horizontal resolution in pixels per metre, low byte
    // first. Writing there sets values that an image library might not store, such as a negative
    // one.
    qToLittleEndian<qint32>(pixelMetro, dati.data() + 38);
    return dati;
}

struct CasoDpi {
    const char *name;
    QByteArray bmp;
    int dpi;
};
VALTOR_PRINT_CASE_NAME(CasoDpi)

class RisoluzioneBmp : public ::testing::TestWithParam<CasoDpi> { };

TEST_P(RisoluzioneBmp, FromTheHeadersPixelsPerMetre)
{
    EXPECT_EQ(DpiIntestazioneBmp(GetParam().bmp), GetParam().dpi);
}

// Pixels per metre times 0.0254 gives dpi: 11811 gives 299.9994, rounded to 300. Zero, negative or
// unreadable values fall back to 96. The truncated header ends after 40 bytes, in the middle of
// the four-byte resolution.
INSTANTIATE_TEST_SUITE_P(Headers, RisoluzioneBmp,
    ::testing::Values(CasoDpi {"At300", bmpConRisoluzione(11811), 300}, CasoDpi {"None", bmpConRisoluzione(0), 96},
        CasoDpi {"At2400", bmpConRisoluzione(94488), 2400}, CasoDpi {"Negative", bmpConRisoluzione(-5), 96},
        CasoDpi {"Truncated", bmpConRisoluzione(11811).left(40), 96}, CasoDpi {"NotABitmap", QByteArray(64, 'x'), 96}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RisoluzioneBitmap, SizeInMillimetresFromTheBitmapsResolution)
{
    QImage bitmap(600, 300, QImage::Format_RGB32);
    bitmap.setDotsPerMeterX(11811);
    bitmap.setDotsPerMeterY(11811);
    EXPECT_EQ(DpiBitmap(bitmap), 300);
    // 600 pixels at 300 dpi are 2 inches, 50.8 mm. The exact figure comes from the rounded 300
    // dpi; 11811 pixels per metre would give slightly more.
    EXPECT_DOUBLE_EQ(LarghezzaBitmapMm(bitmap), 50.8);
    EXPECT_DOUBLE_EQ(AltezzaBitmapMm(bitmap), 25.4);
    EXPECT_EQ(DpiBitmap(QImage::fromData(bmpConRisoluzione(94488), "BMP")), 2400);
    // An image without content gets the same 96 dpi as an unreadable header.
    EXPECT_EQ(DpiBitmap(QImage()), 96);
}

class CampoImmagine : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabella.addField(QStringLiteral("FOTO"), ftGraphic);
        tabella.createDataSet();
        // One posted record, so that the field has a row to be stored in and the tests start in
        // the Browse state.
        tabella.append();
        tabella.post();
    }
    Field &foto() { return tabella.fieldByName(QStringLiteral("FOTO")); }

    TempFolder cartella;
    ClientDataSet tabella;
    ScriptedPrompter prompter;
};

TEST_F(CampoImmagine, APngIsStoredAsJpegAndPosted)
{
    const QString file = cartella.write(QStringLiteral("firma.png"), immagine(40, 30, "PNG"));
    EXPECT_TRUE(CaricaImmagineInCampo(file, &foto()));
    // The routine both opens and posts the edit: the table was in Browse before the call and must
    // be again.
    EXPECT_EQ(tabella.state(), DataSetState::Browse);
    // FF D8 are the bytes with which a JPEG starts, so the PNG was converted on its way into the
    // field.
    EXPECT_TRUE(foto().asBytes().startsWith("\xFF\xD8"));
    EXPECT_FALSE(CampoContieneBitmap(foto()));
    QImage bitmap;
    CampoImmagineInBitmap(foto(), bitmap);
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
    // The source stays, unlike with ImmagineInPDF.
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(CampoImmagine, AnOlderBitmapContentIsRecognisedAndDrawn)
{
    tabella.edit();
    // Writes the BMP bytes straight into the field, bypassing the loading routine, which stores
    // pictures as JPEG.
    foto().setAsBytes(immagine(12, 8, "BMP"));
    tabella.post();
    EXPECT_TRUE(CampoContieneBitmap(foto()));
    QImage bitmap;
    CampoImmagineInBitmap(foto(), bitmap);
    EXPECT_EQ(bitmap.size(), QSize(12, 8));
}

TEST_F(CampoImmagine, WithoutAFileTheDialogAsksAndACancelGivesFalse)
{
    // Without a queued answer the file dialog counts as cancelled.
    EXPECT_FALSE(CaricaImmagineInCampo(QString(), &foto()));
    EXPECT_EQ(prompter.dialogCaptions().size(), 1);
    // The dialog starts in a folder that exists, never on a missing one taken for a file name.
    ASSERT_EQ(prompter.dialogFolders().size(), 1);
    EXPECT_TRUE(QFileInfo(prompter.dialogFolders()[0]).isDir()) << prompter.dialogFolders()[0].toStdString();
    const QString file = cartella.write(QStringLiteral("f.jpg"), immagine(5, 5, "JPEG"));
    prompter.answerText(file);
    EXPECT_TRUE(CaricaImmagineInCampo(QString(), &foto()));
    // A JPEG is stored byte for byte, not encoded again.
    EXPECT_EQ(foto().asBytes(), cartella.read(QStringLiteral("f.jpg")));
}

TEST_F(CampoImmagine, AFileThatIsNotThePictureItsNameSaysChangesNothing)
{
    // JPEG data under a PNG name: the content does not match the extension and must be refused.
    const QString file = cartella.write(QStringLiteral("finta.PNG"), immagine(5, 5, "JPEG"));
    EXPECT_THROW(CaricaImmagineInCampo(file, &foto()), ValtorError);
    EXPECT_TRUE(foto().isNull());
    // Without a field the picture would be written as a JPG beside the file; the listing below
    // shows that none was left.
    EXPECT_THROW(CaricaImmagineInCampo(file, nullptr), ValtorError);
    EXPECT_EQ(nomiFile(cartella), QStringList {QStringLiteral("finta.PNG")});
}

struct CasoFile {
    const char *name;
    const char *file;
    QByteArray contenuto;
    bool risultato;
    QStringList dopo; // the folder's files afterwards
    bool jpegScritto; // the ".JPG" file is a new JPEG picture
};
VALTOR_PRINT_CASE_NAME(CasoFile)

class ImmagineSenzaCampo : public ::testing::TestWithParam<CasoFile> { };

TEST_P(ImmagineSenzaCampo, LeavesAJpgBesideTheFile)
{
    const CasoFile &caso = GetParam();
    TempFolder cartella;
    const QString file = cartella.write(caso.file, caso.contenuto);
    // With a null field there is nowhere to store the picture, so the result is a JPG file in the
    // same folder.
    EXPECT_EQ(CaricaImmagineInCampo(file, nullptr), caso.risultato);
    EXPECT_EQ(nomiFile(cartella), caso.dopo);
    if (caso.jpegScritto) {
        EXPECT_TRUE(cartella.read(QStringLiteral("FOTO.JPG")).startsWith("\xFF\xD8"));
        EXPECT_EQ(QImage(cartella.filePath(QStringLiteral("FOTO.JPG"))).size(), QSize(20, 10));
    }
}

// A JPEG with the longer extension is renamed, so its old name disappears. BMP and PNG files stay
// beside the new JPG. Another extension gives false and leaves the folder alone, even though the
// content is a readable picture.
INSTANTIATE_TEST_SUITE_P(Kinds, ImmagineSenzaCampo,
    ::testing::Values(CasoFile {"JpegRenamed", "FOTO.JPEG", immagine(20, 10, "JPEG"), true, {"FOTO.JPG"}, true},
        CasoFile {"JpgUntouched", "FOTO.JPG", immagine(20, 10, "JPEG"), true, {"FOTO.JPG"}, true},
        CasoFile {"BmpConverted", "FOTO.BMP", immagine(20, 10, "BMP"), true, {"FOTO.BMP", "FOTO.JPG"}, true},
        CasoFile {"PngConverted", "FOTO.png", immagine(20, 10, "PNG"), true, {"FOTO.JPG", "FOTO.png"}, true},
        CasoFile {"OtherExtension", "FOTO.GIF", immagine(20, 10, "PNG"), false, {"FOTO.GIF"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImmagineImportata, PdfFilesAndDrawingsGoToTheirImportDialogs)
{
    TempFolder cartella;
    const QString pdf = cartella.write(QStringLiteral("doc.pdf"), "%PDF");
    const QString dxf = cartella.write(QStringLiteral("pianta.DXF"), "0\nEOF\n");
    ImportatoriImmagine &importatori = ImportatoriImmagine::current();
    // A copy of the shared importers, taken before the reference is used to replace them.
    const ImportatoriImmagine precedenti = importatori;
    QStringList chiamate;
    // Records the call and returns false, while the drawing importer below returns true: the
    // caller must pass each answer on.
    importatori.EstraiImmaginiDaPDF = [&](Field *campo, const QString &file) {
        chiamate << QStringLiteral("PDF ") + QFileInfo(file).fileName() + (campo ? "" : " senza campo");
        return false;
    };
    importatori.ImportaDisegnoCAD = [&](Field *campo, const QString &file) {
        chiamate << QStringLiteral("DXF ") + QFileInfo(file).fileName() + (campo ? "" : " senza campo");
        return true;
    };
    EXPECT_FALSE(CaricaImmagineInCampo(pdf, nullptr));
    EXPECT_TRUE(CaricaImmagineInCampo(dxf, nullptr));
    // The lambdas refer to local variables of this test, so they must not remain installed after
    // it.
    importatori = precedenti;
    EXPECT_EQ(chiamate, (QStringList {"PDF doc.pdf senza campo", "DXF pianta.DXF senza campo"}));
}

TEST(ImmagineImportata, ADrawingBecomesAPdfThroughItsJpegSnapshot)
{
    TempFolder cartella;
    const QString dxf = cartella.write(QStringLiteral("PIANTA.DXF"), "0\nEOF\n");
    ImportatoriImmagine &importatori = ImportatoriImmagine::current();
    const ImportatoriImmagine precedenti = importatori;
    bool lSalva = false;
    importatori.ImportaDisegnoCAD = [&](Field *campo, const QString &file) {
        EXPECT_EQ(campo, nullptr);
        // Plays the import dialog: when confirmed it leaves a JPG snapshot beside the drawing,
        // when cancelled it writes nothing.
        if (lSalva)
            cartella.write(QFileInfo(file).completeBaseName() + QStringLiteral(".JPG"), immagine(30, 20, "JPEG"));
        return lSalva;
    };
    ImmagineInPDF(dxf);
    // A cancelled import must leave the drawing in place and create no PDF.
    EXPECT_EQ(nomiFile(cartella), QStringList {QStringLiteral("PIANTA.DXF")});
    lSalva = true;
    ImmagineInPDF(dxf);
    importatori = precedenti;
    // The drawing and its snapshot are both gone once the PDF exists.
    EXPECT_EQ(nomiFile(cartella), QStringList {QStringLiteral("PIANTA.PDF")});
    EXPECT_EQ(
        PdfDocument::load(cartella.filePath(QStringLiteral("PIANTA.PDF"))).pageSizes(), QList<QSizeF> {QSizeF(30, 20)});
}

// The APP1 segment of EXIF data with the date of the picture (tag 306) and the capture date (tag 36867); an
// empty text leaves its tag out.
QByteArray segmentoExif(const QByteArray &dataImmagine, const QByteArray &dataScatto)
{
    // The TIFF header: "II" for low byte first, the number 42, and 8 as the offset of the first
    // directory. The length is given explicitly because the text contains zero bytes.
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    const auto u16 = [&tiff](quint16 v) {
        tiff.append(char(v & 0xFF));
        tiff.append(char(v >> 8));
    };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    };
    // The first directory always has the entry that points to the Exif directory; the picture's
    // date is added if there is one.
    const int voci0 = (dataImmagine.isEmpty() ? 0 : 1) + 1;
    const int voci1 = dataScatto.isEmpty() ? 0 : 1;
    // A directory takes 2 bytes for its count, 12 for each entry and 4 for the offset of the next
    // one. With both dates the Exif directory starts at 8 + 2 + 24 + 4 = 38 and the texts at 38 +
    // 2 + 12 + 4 = 56.
    const quint32 ifdExif = 8 + 2 + 12 * voci0 + 4;
    const quint32 testi = ifdExif + 2 + 12 * voci1 + 4;
    u16(quint16(voci0));
    if (!dataImmagine.isEmpty()) {
        // Tag, type 2 (text), length 20 and offset of the text. This entry precedes the pointer
        // because TIFF wants the tags in ascending order.
        u16(0x0132), u16(2), u32(20), u32(testi);
    }
    // The pointer to the Exif directory: type 4 is a 32-bit number, here the offset computed
    // above.
    u16(0x8769), u16(4), u32(1), u32(ifdExif);
    u32(0);
    u16(quint16(voci1));
    if (!dataScatto.isEmpty()) {
        // The capture date stands after the picture's date, 20 bytes on, or takes its place if
        // that one is left out.
        u16(0x9003), u16(2), u32(20), u32(testi + (dataImmagine.isEmpty() ? 0 : 20));
    }
    u32(0);
    for (const QByteArray &data : {dataImmagine, dataScatto}) {
        // Each text is cut or padded to 19 characters and closed with a zero byte, which makes the
        // 20 bytes declared in its entry. The order must match the offsets given above.
        if (!data.isEmpty())
            tiff.append(data.leftJustified(19, ' ', true)).append('\0');
    }
    const QByteArray corpo = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker before it. It is written high byte
    // first, unlike the numbers inside the TIFF data.
    const int lunghezza = int(corpo.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(lunghezza >> 8) + char(lunghezza & 0xFF) + corpo;
}

struct CasoScatto {
    const char *name;
    QByteArray dataImmagine;
    QByteArray dataScatto;
    QDateTime attesa; // invalid: today
};
VALTOR_PRINT_CASE_NAME(CasoScatto)

class DataScatto : public ::testing::TestWithParam<CasoScatto> {
protected:
    // The current clock points to this member, so TearDown takes it out before the fixture is
    // destroyed.
    FixedClock orologio {QDateTime(QDate(2026, 6, 15), QTime(14, 30))};
    void SetUp() override { Clock::setCurrent(&orologio); }
    void TearDown() override { Clock::setCurrent(nullptr); }
};

TEST_P(DataScatto, FromTheExifDataOrToday)
{
    const CasoScatto &caso = GetParam();
    TempFolder cartella;
    const QByteArray jpeg = immagine(8, 8, "JPEG");
    // The segment goes directly after the two bytes that open a JPEG, ahead of the remaining
    // segments.
    const QString file = cartella.write(
        QStringLiteral("F.JPG"), jpeg.left(2) + segmentoExif(caso.dataImmagine, caso.dataScatto) + jpeg.mid(2));
    // Without a usable date the result is today at midnight, not the 14:30 of the clock.
    const QDateTime attesa = caso.attesa.isValid() ? caso.attesa : QDateTime(QDate(2026, 6, 15), QTime(0, 0));
    EXPECT_EQ(DataScattoFoto(file), attesa);
}

// The capture date wins, even one of 1999 if the picture's date is recent. When both lie before
// 2000 neither is taken and today is returned, as for a date made of zeros.
INSTANTIATE_TEST_SUITE_P(Tags, DataScatto,
    ::testing::Values(CasoScatto {"CaptureDateWins", "2016:01:02 03:04:05", "2015:03:05 10:20:30",
                          QDateTime(QDate(2015, 3, 5), QTime(10, 20, 30))},
        CasoScatto {"PictureDateAlone", "2016:01:02 03:04:05", "", QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5))},
        CasoScatto {"OldCaptureDateWithARecentPictureDate", "2016:01:02 03:04:05", "1999:12:31 23:00:00",
            QDateTime(QDate(1999, 12, 31), QTime(23, 0))},
        CasoScatto {"BothBefore2000", "1998:01:01 00:00:00", "1999:05:05 05:05:05", {}},
        CasoScatto {"NotADate", "", "0000:00:00 00:00:00", {}}, CasoScatto {"NoDates", "", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DataScattoSenzaExif, AMissingFileOrOneWithoutExifGivesToday)
{
    FixedClock orologio(QDateTime(QDate(2026, 6, 15), QTime(14, 30)));
    // Installed by hand, as this test does not use the fixture, and removed at the end because the
    // clock is a local object.
    Clock::setCurrent(&orologio);
    TempFolder cartella;
    const QString senzaExif = cartella.write(QStringLiteral("F.JPG"), immagine(8, 8, "JPEG"));
    EXPECT_EQ(DataScattoFoto(senzaExif), QDateTime(QDate(2026, 6, 15), QTime(0, 0)));
    EXPECT_EQ(
        DataScattoFoto(cartella.filePath(QStringLiteral("manca.jpg"))), QDateTime(QDate(2026, 6, 15), QTime(0, 0)));
    Clock::setCurrent(nullptr);
}

} // namespace

namespace {

struct AllineatoCase {
    const char *name;
    const char *testo;
    int allineamento;
    // The two ways to handle a text that is too long: shrink the font or cut the text.
    bool riduci, taglia;
    const char *atteso; // the text printed
    double bordo; // the left edge (1), the centre (2) or the right edge (3) of what is printed, mm
};

class TestoAllineato : public ::testing::TestWithParam<AllineatoCase> { };

TEST_P(TestoAllineato, PrintsBetweenTheLimitsOnTheBaseline)
{
    const AllineatoCase &c = GetParam();
    Report report;
    report.begin();
    // The limits are 20 and 80 mm and the vertical position is 100 mm.
    StampaTestoAllineato(report, QString::fromUtf8(c.testo), c.allineamento, 20, 80, 100, c.riduci, c.taglia);
    report.end();
    // Stops here if nothing was printed, because front on an empty list is not defined.
    ASSERT_EQ(report.items().size(), 1u);
    const ReportItem &i = report.items().front();
    EXPECT_EQ(i.text, QString::fromUtf8(c.atteso));
    EXPECT_NEAR(i.rect.y(), 100, 1e-9);
    // Picks the edge that the alignment fixes: the left one at 20, the centre at (20 + 80) / 2 =
    // 50, or the right one at 80.
    const double bordo
        = c.allineamento == 1 ? i.rect.left() : (c.allineamento == 2 ? i.rect.center().x() : i.rect.right());
    EXPECT_NEAR(bordo, c.bordo, 1e-6);
    EXPECT_LE(i.rect.right(), 80 + 1e-6);
}

// Too long for the 60 mm between the limits at the normal size. It contains accented letters,
// hence the conversion from UTF-8 wherever it is used.
const char *const lungo = "Relazione di stima del più probabile valore di mercato dell'immobile";

// The cut falls between characters, not between words, and " ..." marks it. The shrunk text keeps
// its full wording and still ends at the right limit.
INSTANTIATE_TEST_SUITE_P(Casi, TestoAllineato,
    ::testing::Values(AllineatoCase {"SinistraIntero", "Perizia", 1, false, true, "Perizia", 20},
        AllineatoCase {"CentroIntero", "Perizia", 2, false, true, "Perizia", 50},
        AllineatoCase {"DestraIntero", "Perizia", 3, false, true, "Perizia", 80},
        AllineatoCase {"Tagliato", lungo, 1, false, true, "Relazione di stima del più probab ...", 20},
        AllineatoCase {"RidottoADestra", lungo, 3, true, false, lungo, 80}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestoAllineato, NoWidthPrintsNothingAndAShrunkTextIsSmaller)
{
    Report report;
    report.begin();
    // Both limits are 50, which leaves no width: no item may be added, so the next call yields the
    // first one.
    StampaTestoAllineato(report, QStringLiteral("Perizia"), 1, 50, 50, 100, false, true);
    EXPECT_TRUE(report.items().empty());
    StampaTestoAllineato(report, QString::fromUtf8(lungo), 1, 20, 80, 100, true, false);
    report.end();
    ASSERT_EQ(report.items().size(), 1u);
    EXPECT_LT(report.items().front().font.size, 10);
    // The shrunk text must leave at least 0.8 mm of the 60 mm free.
    EXPECT_LE(report.items().front().rect.width() + 0.8, 60 + 1e-6);
}

} // namespace
