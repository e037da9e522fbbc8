#include "imports/textractimagesfrompdfform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/immaginipdf.h"
#include "platform/pdf/pdfdocument.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

namespace {

// PDF files made of picture pages: each picture a page of its own size.
class ImmaginiPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        immagini.addField(QStringLiteral("IMMAGINE"), ftGraphic);
        immagini.createDataSet();
        immagini.append();
        immagini.post();
    }
    QString picture(const QString &nome, int w, int h, const char *formato, QColor colore)
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(colore);
        QPainter(&i).fillRect(0, 0, w / 2, h / 2, Qt::black);
        return cartella.write(nome, imageBytes(i, formato));
    }
    QString pdf(const QString &nome, const QStringList &pagine)
    {
        PdfDocument d;
        for (const QString &p : pagine)
            d.addImagePage(p);
        const QString file = cartella.filePath(nome);
        d.save(file);
        return file;
    }
    TempFolder cartella;
    ScriptedPrompter prompter;
    ClientDataSet immagini;
};

TEST_F(ImmaginiPdf, TheOnlyJpegOfAOnePageScanIsStoredAsItIsWithoutADialog)
{
    const QString jpeg = picture(QStringLiteral("scansione.jpg"), 400, 300, "JPG", Qt::red);
    const QString file = pdf(QStringLiteral("scansione.pdf"), {jpeg});
    ScopedModalHandler dialogo([](QDialog &d) { d.reject(); });
    ASSERT_TRUE(EstraiImmaginiDaPDF(&immagini.fieldByName(QStringLiteral("IMMAGINE")), file));
    EXPECT_EQ(dialogo.handled(), 0);
    QFile originale(jpeg);
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    EXPECT_EQ(immagini.fieldByName(QStringLiteral("IMMAGINE")).asBytes(), originale.readAll());
}

TEST_F(ImmaginiPdf, ARuleLineIsNoPictureAndTheOnlyPageIsStoredRendered)
{
    const QString file
        = pdf(QStringLiteral("riga.pdf"), {picture(QStringLiteral("riga.png"), 10, 200, "PNG", Qt::blue)});
    EXPECT_TRUE(pdfImages(file).empty());
    ScopedModalHandler dialogo([](QDialog &d) { d.reject(); });
    ASSERT_TRUE(EstraiImmaginiDaPDF(&immagini.fieldByName(QStringLiteral("IMMAGINE")), file));
    EXPECT_EQ(dialogo.handled(), 0);
    const QImage pagina = QImage::fromData(immagini.fieldByName(QStringLiteral("IMMAGINE")).asBytes(), "JPEG");
    // 10 x 200 points at 200 dots per inch.
    EXPECT_EQ(pagina.size(), QSize(28, 556));
}

TEST_F(ImmaginiPdf, PicturesKeepTheirPositionInTheDocumentsList)
{
    const QString file = pdf(QStringLiteral("tre.pdf"),
        {picture(QStringLiteral("a.png"), 8, 8, "PNG", Qt::red),
            picture(QStringLiteral("b.png"), 200, 5, "PNG", Qt::red),
            picture(QStringLiteral("c.png"), 60, 40, "PNG", Qt::green)});
    const std::vector<PdfImage> trovate = pdfImages(file);
    ASSERT_EQ(trovate.size(), 1u);
    EXPECT_EQ(trovate[0].position, 3);
    EXPECT_FALSE(trovate[0].jpeg);
    EXPECT_EQ(trovate[0].picture.pixel(50, 30), QColor(Qt::green).rgb());
    EXPECT_EQ(trovate[0].picture.pixel(5, 5), QColor(Qt::black).rgb());
}

TEST_F(ImmaginiPdf, WithoutAFieldTheChosenPageIsWrittenBesideThePdf)
{
    const QString file = pdf(QStringLiteral("PIANTA.PDF"),
        {picture(QStringLiteral("p1.jpg"), 300, 200, "JPG", Qt::red),
            picture(QStringLiteral("p2.jpg"), 200, 300, "JPG", Qt::blue)});
    ScopedModalHandler dialogo([](QDialog &d) {
        auto &form = dynamic_cast<TExtractImagesFromPDFForm &>(d);
        EXPECT_EQ(form.dxLayoutGroupTAB->currentIndex(), 0);
        EXPECT_EQ(form.dxLayoutGroupTAB->tabText(0), QStringLiteral("Pagine (2)"));
        EXPECT_EQ(form.dxLayoutGroupTAB->tabText(1), QStringLiteral("Immagini (2)"));
        form.cxSpinEditPAGINE->setValue(2);
        form.cxButtonSELEZIONAClick();
    });
    ASSERT_TRUE(EstraiImmaginiDaPDF(nullptr, file));
    EXPECT_EQ(dialogo.handled(), 1);
    const QImage scritta(cartella.filePath(QStringLiteral("PIANTA.JPG")));
    ASSERT_FALSE(scritta.isNull());
    EXPECT_EQ(scritta.size(), QSize(556, 833)); // the second page, 200 x 300 points at 200 dpi
}

TEST_F(ImmaginiPdf, ADamagedFileSaysSoAndStoresNothing)
{
    const QString file = cartella.write(QStringLiteral("rotto.pdf"), "%PDF-1.4 non è un pdf");
    EXPECT_FALSE(EstraiImmaginiDaPDF(&immagini.fieldByName(QStringLiteral("IMMAGINE")), file));
    EXPECT_EQ(
        prompter.messageTexts(), QStringList {QStringLiteral("Nessun immagine trovata nel file PDF selezionato.")});
    EXPECT_TRUE(immagini.fieldByName(QStringLiteral("IMMAGINE")).isNull());
}

// The dialog draws a page when it is shown, not every page of the file up front.
TEST_F(ImmaginiPdf, PagesAreDrawnWhenShown)
{
    const QString file = pdf(QStringLiteral("tre.pdf"),
        {picture(QStringLiteral("a.png"), 300, 200, "PNG", Qt::red),
            picture(QStringLiteral("b.png"), 300, 200, "PNG", Qt::green),
            picture(QStringLiteral("c.png"), 300, 200, "PNG", Qt::blue)});
    TExtractImagesFromPDFForm form;
    form.cFileName = file;
    ASSERT_TRUE(form.CaricaImmaginiPDF());
    ASSERT_EQ(form.pagine(), 3);
    auto disegnata = [&](int n) {
        for (QStackedWidget *pila : form.findChildren<QStackedWidget *>()) {
            if (pila->count() != 3 || pila->widget(0)->objectName() != QLatin1String("Pagina 1"))
                continue;
            auto *area = qobject_cast<QScrollArea *>(pila->widget(n));
            auto *vista = area ? qobject_cast<QLabel *>(area->widget()) : nullptr;
            return vista && !vista->pixmap().isNull();
        }
        return false;
    };
    EXPECT_TRUE(disegnata(0));
    EXPECT_FALSE(disegnata(1));
    EXPECT_FALSE(disegnata(2));
    form.cxSpinEditPAGINE->setValue(3);
    EXPECT_TRUE(disegnata(2));
    EXPECT_FALSE(disegnata(1));
}

// A 100 x 100 picture whose stream inflates to 256 MiB: only its own 10,000 bytes are ever held.
TEST(ImmaginiPdfOstili, APictureThatInflatesFarBeyondItsSizeIsReadWithinItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory hides what the reader takes";
#endif
    QByteArray compressi;
    {
        z_stream z {};
        ASSERT_EQ(deflateInit(&z, Z_BEST_SPEED), Z_OK);
        const QByteArray zeri(1 << 20, '\x80');
        QByteArray uscita(1 << 16, '\0');
        for (int blocco = 0; blocco <= 256; ++blocco) {
            const bool fine = blocco == 256;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeri.constData()));
            z.avail_in = fine ? 0 : uInt(zeri.size());
            do {
                z.next_out = reinterpret_cast<Bytef *>(uscita.data());
                z.avail_out = uInt(uscita.size());
                deflate(&z, fine ? Z_FINISH : Z_NO_FLUSH);
                compressi.append(uscita.constData(), uscita.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                     "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im1 4 "
                     "0 R >> >> /Contents 5 0 R >> endobj\n"
                     "4 0 obj << /Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Filter /FlateDecode /Length "
        + QByteArray::number(compressi.size()) + " >> stream\n" + compressi
        + "\nendstream endobj\n5 0 obj << /Length 0 >> stream\n\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("bomba.pdf"), pdf);
    rusage prima {};
    getrusage(RUSAGE_SELF, &prima);
    const std::vector<PdfImage> immagini = pdfImages(file);
    rusage dopo {};
    getrusage(RUSAGE_SELF, &dopo);
    ASSERT_EQ(immagini.size(), 1u);
    EXPECT_EQ(immagini[0].picture.size(), QSize(100, 100));
    EXPECT_EQ(qGray(immagini[0].picture.pixel(50, 50)), 0x80);
    // The peak of the process grew by far less than the inflated stream (ru_maxrss in kilobytes).
    EXPECT_LT(dopo.ru_maxrss - prima.ru_maxrss, 64 * 1024);
}

} // namespace
