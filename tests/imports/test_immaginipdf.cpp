/*
 * Tests reading pictures out of PDF files, from the plain listing by pdfImages up to the choice
 * made in the extraction dialog. The fixture builds its own input: it paints pictures into a
 * temporary folder, makes each a page of a PDF and offers a one-record dataset whose graphic field
 * takes the result. The later tests write the PDF objects by hand instead, to control the streams
 * and their encodings. Two of them compare the peak memory of the process before and after, so
 * their input is built before the first reading.
 */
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
#include <tiffio.h>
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
    // Paints the top left quarter black over the given colour, so that two pixels are enough to
    // check a decoded picture. At 60 x 40 the black part covers x 0 to 29 and y 0 to 19.
    QString picture(const QString &nome, int w, int h, const char *formato, QColor colore)
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(colore);
        // The painter is a temporary that ends with this statement, so the picture is no longer
        // being painted on when it is encoded.
        QPainter(&i).fillRect(0, 0, w / 2, h / 2, Qt::black);
        return cartella.write(nome, imageBytes(i, formato));
    }
    // Makes one page per picture file, in the order given. The tests rely on a pixel becoming a
    // point: a 200 x 300 picture gives a page of 200 x 300 points.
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
    // Closes a dialog should one open, so that the test fails on the count instead of waiting for
    // input.
    ScopedModalHandler dialogo([](QDialog &d) { d.reject(); });
    ASSERT_TRUE(EstraiImmaginiDaPDF(&immagini.fieldByName(QStringLiteral("IMMAGINE")), file));
    EXPECT_EQ(dialogo.handled(), 0);
    QFile originale(jpeg);
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    // Comparing bytes rather than pixels shows that the JPEG was not encoded again, which would
    // have changed the data.
    EXPECT_EQ(immagini.fieldByName(QStringLiteral("IMMAGINE")).asBytes(), originale.readAll());
}

TEST_F(ImmaginiPdf, ARuleLineIsNoPictureAndTheOnlyPageIsStoredRendered)
{
    const QString file
        = pdf(QStringLiteral("riga.pdf"), {picture(QStringLiteral("riga.png"), 10, 200, "PNG", Qt::blue)});
    // The 10 x 200 picture is not listed, so the extraction has nothing to take and falls back on
    // drawing the page.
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
    // The 8 x 8 and 200 x 5 pictures are too small to be listed; the 60 x 40 one remains.
    const QString file = pdf(QStringLiteral("tre.pdf"),
        {picture(QStringLiteral("a.png"), 8, 8, "PNG", Qt::red),
            picture(QStringLiteral("b.png"), 200, 5, "PNG", Qt::red),
            picture(QStringLiteral("c.png"), 60, 40, "PNG", Qt::green)});
    const std::vector<PdfImage> trovate = pdfImages(file);
    ASSERT_EQ(trovate.size(), 1u);
    // The position counts from 1 and includes the pictures left out, so the third stays 3 although
    // it is the only one returned.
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
    // With two pages somebody has to choose, so the handler plays the user while the dialog is
    // open: it checks the tabs, picks a page and confirms.
    ScopedModalHandler dialogo([](QDialog &d) {
        auto &form = dynamic_cast<TExtractImagesFromPDFForm &>(d);
        EXPECT_EQ(form.dxLayoutGroupTAB->currentIndex(), 0);
        EXPECT_EQ(form.dxLayoutGroupTAB->tabText(0), QStringLiteral("Pagine (2)"));
        EXPECT_EQ(form.dxLayoutGroupTAB->tabText(1), QStringLiteral("Immagini (2)"));
        // The spin box counts from 1, so 2 is the 200 x 300 page. Its proportions differ from the
        // first page's, which lets the size of the written file prove which page was taken.
        form.cxSpinEditPAGINE->setValue(2);
        form.cxButtonSELEZIONAClick();
    });
    ASSERT_TRUE(EstraiImmaginiDaPDF(nullptr, file));
    EXPECT_EQ(dialogo.handled(), 1);
    // The file takes the name and folder of the PDF, with JPG as extension. 200 x 200 / 72 gives
    // 555.6 and 300 x 200 / 72 gives 833.3, hence 556 x 833.
    const QImage scritta(cartella.filePath(QStringLiteral("PIANTA.JPG")));
    ASSERT_FALSE(scritta.isNull());
    EXPECT_EQ(scritta.size(), QSize(556, 833)); // the second page, 200 x 300 points at 200 dpi
}

TEST_F(ImmaginiPdf, ADamagedFileSaysSoAndStoresNothing)
{
    // The header looks like a PDF but no objects follow, so there is neither a picture to list nor
    // a page to draw.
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
    // CaricaImmaginiPDF takes the file from this field, so it has to be set first. The form is
    // driven directly and never executed as a dialog.
    form.cFileName = file;
    ASSERT_TRUE(form.CaricaImmaginiPDF());
    ASSERT_EQ(form.pagine(), 3);
    // Tells whether page n, counted from 0, has been drawn. The file also holds three pictures, so
    // a stack of three entries is not proof enough; the name of the first entry identifies the
    // pages. A page counts as drawn once the label in its scroll area has a pixmap.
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
    // Going straight to page 3 has to draw that page and leave page 2 undrawn.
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
        // The bytes are 0x80, not zero, so that the pixel check below can tell decoded data from a
        // buffer that was merely cleared.
        const QByteArray zeri(1 << 20, '\x80');
        QByteArray uscita(1 << 16, '\0');
        // Passes 0 to 255 feed 1 MiB each, 256 MiB together. Pass 256 feeds nothing and asks for
        // Z_FINISH, which writes out what zlib still holds and the end of the stream.
        for (int blocco = 0; blocco <= 256; ++blocco) {
            const bool fine = blocco == 256;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeri.constData()));
            z.avail_in = fine ? 0 : uInt(zeri.size());
            // A full output buffer means that zlib may have more to give, so it is called again.
            // Room left over means that the input of this pass is used up.
            do {
                z.next_out = reinterpret_cast<Bytef *>(uscita.data());
                z.avail_out = uInt(uscita.size());
                deflate(&z, fine ? Z_FINISH : Z_NO_FLUSH);
                compressi.append(uscita.constData(), uscita.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    // The picture declares 100 x 100 pixels of 8 bits, while its stream inflates to 268,435,456
    // bytes. /Length is the compressed size. There is no cross-reference table, so the reader has
    // to find the objects without one.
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
    // ru_maxrss is a high-water mark that never falls. It is first read after the stream and the
    // file are built, so that their memory is not charged to the reader.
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

// A PDF file of the objects given, numbered from 1 (the first the catalogue), with its cross-reference table.
QByteArray pdfDiOggetti(const QList<QByteArray> &oggetti)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> posizioni;
    for (int n = 0; n < oggetti.size(); ++n) {
        // The offset is taken before the object is written, since the table must point at its
        // first byte. The header is 9 bytes long, so object 1 starts at 9.
        posizioni << pdf.size();
        pdf += QByteArray::number(n + 1) + " 0 obj\n" + oggetti[n] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, which is why the counts are one more than the objects.
    // Each entry must be exactly 20 bytes long, including the space before the line end.
    pdf += "xref\n0 " + QByteArray::number(oggetti.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype p : posizioni)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer << /Size " + QByteArray::number(oggetti.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Eight grey pictures of 36 megapixels in a small PDF: listed and shown in the extraction dialog, and one taken,
// with the memory of one picture, not of eight (1.2 GB decoded).
TEST(ImmaginiPdfOstili, EightLargePicturesAreListedWithTheMemoryOfOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory hides what the reader takes";
#endif
    constexpr int lato = 6000;
    QByteArray grigio(qsizetype(lato) * lato, '\x60');
    // Scattered lighter pixels keep the picture from being one flat grey, while it still
    // compresses well enough for the size check below.
    for (qsizetype i = 0; i < grigio.size(); i += 7919)
        grigio[i] = '\xa0';
    const QByteArray compressi = qCompress(grigio, 9).mid(4); // zlib data without Qt's length prefix
    grigio.clear();
    grigio.squeeze();
    QList<QByteArray> oggetti {"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    // Objects 1 and 2 are the catalogue and the page tree. Page n is then object 3 + 2n and its
    // picture 4 + 2n: first 3 and 4, last 17 and 18. The loop below must append in this order,
    // because pdfDiOggetti numbers objects by their place in the list.
    for (int n = 0; n < 8; ++n)
        kids += QByteArray::number(3 + 2 * n) + " 0 R ";
    oggetti << "<< /Type /Pages /Kids [" + kids + "] /Count 8 >>";
    for (int n = 0; n < 8; ++n) {
        // The page has no /Contents, so its picture can be found only through the resources.
        oggetti << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 "
                + QByteArray::number(4 + 2 * n) + " 0 R >> >> >>";
        oggetti << "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(lato) + " /Height "
                + QByteArray::number(lato)
                + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length "
                + QByteArray::number(compressi.size()) + " >>\nstream\n" + compressi + "\nendstream";
    }
    const QByteArray pdf = pdfDiOggetti(oggetti);
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("grigi.pdf"), pdf);
    ASSERT_LT(pdf.size(), 2'000'000);

    rusage prima {};
    getrusage(RUSAGE_SELF, &prima);
    {
        TExtractImagesFromPDFForm form;
        form.cFileName = file;
        // Sends the chosen picture to a file beside the PDF, here grigi.JPG, as no field is given.
        form.lSalvaSuFile = true;
        ASSERT_TRUE(form.CaricaImmaginiPDF());
        EXPECT_EQ(form.immagini(), 8);
        form.dxLayoutGroupTAB->setCurrentIndex(1);
        form.cxSpinEditIMMAGINI->setValue(8);
        form.SalvaImmagineScelta(1);
        EXPECT_TRUE(form.lResult);
    }
    rusage dopo {};
    getrusage(RUSAGE_SELF, &dopo);
    EXPECT_TRUE(QFileInfo::exists(cartella.filePath(QStringLiteral("grigi.JPG"))));
    // The peak grew by about one decoded picture (144 MB as 32-bit pixels), far below eight (ru_maxrss in kB).
    EXPECT_LT(dopo.ru_maxrss - prima.ru_maxrss, 600 * 1024);
}

// A PDF of one page whose picture is given by its dictionary and stream, inside a form XObject when asked.
QByteArray pdfConImmagine(const QByteArray &dizionario, const QByteArray &dati, bool lInForm)
{
    // Object 4 is the picture, 5 the page content and 6 the form. X1 leads either straight to 4 or
    // to 6, whose Im1 leads to 4; without lInForm nothing refers to 6. The dictionary passed in
    // must be left open, since /Length and the closing brackets are added here.
    QList<QByteArray> oggetti {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /X1 "
            + QByteArray(lInForm ? "6" : "4") + " 0 R >> >> /Contents 5 0 R >>",
        dizionario + " /Length " + QByteArray::number(dati.size()) + " >>\nstream\n" + dati + "\nendstream",
        "<< /Length 7 >>\nstream\n/X1 Do\n\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /Im1 4 0 R >> >> /Length 8 "
        ">>\nstream\n/Im1 Do\n\nendstream"};
    return pdfDiOggetti(oggetti);
}

// The CCITT group 4 data of a 1-bit picture, as scanners write it: white with a black square top left.
QByteArray faxG4(const QString &cFile, int w, int h)
{
    // libtiff serves as the encoder: the picture is written to a TIFF file, and its compressed
    // strip is then read back undecoded.
    TIFF *t = TIFFOpen(QFile::encodeName(cFile).constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Here a 0 bit is white and a 1 bit black, so a cleared row is a white one.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // The whole picture goes into one strip, so that strip 0, read below, is the complete fax data
    // and not just its first rows.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    std::vector<unsigned char> riga(size_t((w + 7) / 8));
    for (int y = 0; y < h; ++y) {
        std::fill(riga.begin(), riga.end(), 0);
        // Sets the left half of the rows in the upper half, highest bit first: x = 10 sets 0x80 >>
        // 2 = 0x20 in byte 1.
        for (int x = 0; y < h / 2 && x < w / 2; ++x)
            riga[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        TIFFWriteScanline(t, riga.data(), uint32_t(y), 0);
    }
    // Closing writes out what is still buffered; only then can the strip be read from the file.
    TIFFClose(t);
    t = TIFFOpen(QFile::encodeName(cFile).constData(), "r");
    QByteArray dati(qsizetype(TIFFRawStripSize(t, 0)), '\0');
    TIFFReadRawStrip(t, 0, dati.data(), dati.size());
    TIFFClose(t);
    return dati;
}

// Scanned deeds and plans hold 1-bit fax pictures, often inside a form XObject: both are found and decoded; a
// JBIG2 picture is listed as one that cannot be decoded.
TEST(ImmaginiPdfScansioni, FaxPicturesInFormsAreFoundAndDecoded)
{
    TempFolder cartella;
    const QByteArray fax = faxG4(cartella.filePath(QStringLiteral("fax.tif")), 64, 48);
    // The sizes must match those given to faxG4. /K -1 stands for group 4, and with /BlackIs1
    // false a black pixel decodes to 0, which is black in DeviceGray.
    const QByteArray dizionario = "<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 "
                                  "/Rows 48 /BlackIs1 false >>";
    for (const bool lInForm : {false, true}) {
        const QString file = cartella.write(QStringLiteral("scansione.pdf"), pdfConImmagine(dizionario, fax, lInForm));
        const std::vector<PdfImage> immagini = pdfImages(file);
        ASSERT_EQ(immagini.size(), 1u) << lInForm;
        ASSERT_FALSE(immagini[0].picture.isNull()) << lInForm;
        EXPECT_EQ(immagini[0].picture.size(), QSize(64, 48));
        // The square covers x 0 to 31 and y 0 to 23.
        EXPECT_EQ(qGray(immagini[0].picture.pixel(5, 5)), 0) << "the black square";
        EXPECT_EQ(qGray(immagini[0].picture.pixel(60, 40)), 255) << "the white rest";
    }
    const QString jbig2 = cartella.write(QStringLiteral("jbig2.pdf"),
        pdfConImmagine("<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 1 /Filter /JBIG2Decode",
            QByteArray(40, '\x01'), false));
    const std::vector<PdfImage> immagini = pdfImages(jbig2);
    ASSERT_EQ(immagini.size(), 1u);
    EXPECT_EQ(immagini[0].undecodable, QStringLiteral("JBIG2Decode"));
    // The dialog says so, and the page stays to be chosen.
    ScriptedPrompter prompter;
    TExtractImagesFromPDFForm form;
    form.cFileName = jbig2;
    ASSERT_TRUE(form.CaricaImmaginiPDF());
    // pdfImages lists the picture, but the form does not count it among those to choose from.
    // Loading still succeeds, with the page left.
    EXPECT_EQ(form.immagini(), 0);
    EXPECT_EQ(form.pagine(), 1);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().contains(QStringLiteral("JBIG2")));
}

} // namespace
