/*
 * Prints the attachments book of a document built in a temporary folder and reads the resulting
 * PDF back. The fixture writes an ALLEGATI.XML index with the photo and deed files it refers to; a
 * test then adjusts the print settings, the letterhead or the index, opens the document and calls
 * EseguiStampaAllegati. The result is one string, the book's path, a tab and the chapter titles,
 * and the checks split it and look at page texts, images and text positions.
 */
#include "documentodiprova.h"
#include "platform/core/formatsettings.h"
#include "platform/pdf/immaginipdf.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/pdf/testopdf.h"
#include "sheets/stampaallegati.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace {

void scriviPdf(const QString &cFile, int nPagine)
{
    // The painter is declared after the writer and so destroyed first, which ends the drawing
    // while the writer still exists.
    QPdfWriter writer(cFile);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < nPagine; ++i) {
        // The writer starts with one page open, so three pages take two calls.
        if (i > 0)
            writer.newPage();
        // At the writer's default 1200 dots per inch, 2000 units are about 120 points, clear of
        // the corners where the stamps are measured.
        painter.drawText(2000, 2000, QStringLiteral("Pagina allegata %1").arg(i + 1));
    }
}

void scriviFoto(const QString &cFile, int w, int h)
{
    QImage foto(w, h, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    foto.save(cFile, "JPG");
}

// A chapter of four photographs (half, half, full, half) and a chapter of deeds: the first deed has a
// three-page file stamped top left, the second a file of its own and one of the deed with id 1000, which the
// index does not list.
class Allegati : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        prova.scriviIntestazione();
        ClientDataSet indice;
        defineFields(indice, layoutOf(DocTable::ALLEGATI), TableLayout::Form::Loaded);
        indice.createDataSet();
        const QDir cartella(prova.cartella);
        int nParagrafo = 0;
        // The flag is PAGINAINTERA: 11 and 12 share a page, 13 takes a whole one, and 14, coming
        // after it, ends up alone. The file name is made from the id, 11 giving $DOC$011.JPG.
        for (const auto &[nId, cPagina] : {std::pair {11, "0"}, {12, "0"}, {13, "1"}, {14, "0"}}) {
            riga(indice, "A", ++nParagrafo, "$DOC$", "Documentazione fotografica", nId, cPagina,
                QStringLiteral("Vista %1").arg(nId));
            scriviFoto(cartella.filePath(QStringLiteral("$DOC$0%1.JPG").arg(nId)), 400, 300);
        }
        riga(indice, "B", 1, "$ATT$", "Atti di provenienza", 1, "0", QStringLiteral("Compravendita"));
        riga(indice, "B", 2, "$ATT$", "Atti di provenienza", 100, "0", QString());
        indice.saveToFile(cartella.filePath(QStringLiteral("ALLEGATI.XML")), PacketFormat::XmlUtf8);
        // The file with [AS] in its name is expected to have its stamp top left; the next one,
        // without it, bottom right.
        scriviPdf(cartella.filePath(QStringLiteral("$ATT$001-[AS]-rogito.pdf")), 3);
        scriviPdf(cartella.filePath(QStringLiteral("$ATT$100-nota.PDF")), 1);
        // This name also begins with $ATT$100, so a search by bare prefix would add it to deed B.2
        // and the book would have 10 pages instead of 9.
        scriviPdf(cartella.filePath(QStringLiteral("$ATT$1000-altro.pdf")), 1);
    }
    // Static, as it uses nothing of the fixture: a test can fill an index of its own. The dataset
    // must already have its fields and be created.
    static void riga(ClientDataSet &d, const char *capitolo, int paragrafo, const char *tipo, const char *titolo,
        int id, const char *pagina, const QString &descrizione)
    {
        d.append();
        d.fieldByName("CAPITOLO").setAsString(QString::fromLatin1(capitolo));
        d.fieldByName("PARAGRAFO").setAsInteger(paragrafo);
        d.fieldByName("TIPO").setAsString(QString::fromLatin1(tipo));
        d.fieldByName("TIPODESCRIZIONE").setAsString(QString::fromLatin1(titolo));
        d.fieldByName("ID").setAsInteger(id);
        d.fieldByName("PAGINAINTERA").setAsString(QString::fromLatin1(pagina));
        d.fieldByName("DESCRIZIONE").setAsString(descrizione);
        d.post();
    }
    // Changes two flags in the settings file already in the folder and writes it back, so the
    // other settings keep their values.
    void impostazioni(bool lTimbra, bool lOgniPagina)
    {
        ClientDataSet d;
        const QString file = QDir(prova.cartella).filePath(QStringLiteral("IMPOSTAZIONISTAMPA.XML"));
        d.loadFromFile(file);
        d.first();
        d.edit();
        d.fieldByName("STAMPAIDALLEGATO").setAsBoolean(lTimbra);
        d.fieldByName("STAMPAIDALLEGATOEVERYPAGE").setAsBoolean(lOgniPagina);
        d.post();
        d.saveToFile(file, PacketFormat::XmlUtf8);
    }
    DocumentoPratica &documento() { return prova.aperto(); }

    // Members are built in this order: the separators are set before the document is made, and
    // radice must exist before prova takes its path.
    ScopedFormatSettings formato {u',', u'.'};
    TempFolder radice;
    DocumentoDiProva prova {radice.path()};
};

TEST_F(Allegati, ChaptersHaveTheirCoversThePhotoPagesAndTheStampedFilesOfTheirRowsOnly)
{
    impostazioni(true, true);
    RecordingShellOpener apertura;
    const QString cRisultato = EseguiStampaAllegati(documento(), prova.config, false);
    const QString cFile = cRisultato.section(u'\t', 0, 0);
    EXPECT_EQ(cFile,
        QDir(prova.cartella).filePath(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")) + ".ALLEGATI.PDF"));
    EXPECT_EQ(cRisultato.section(u'\t', 1), QStringLiteral("A. DOCUMENTAZIONE FOTOGRAFICA;B. ATTI DI PROVENIENZA"));
    EXPECT_TRUE(apertura.opened.isEmpty());
    const QStringList pagine = pdfPageTexts(cFile);
    // Cover, photos on pages of two, one and one; cover, three pages of the first deed, one of the second.
    ASSERT_EQ(pagine.size(), 9);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("A. DOCUMENTAZIONE FOTOGRAFICA")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("A.2 - Vista 12")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Fotografia A.1 - Vista 11")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Fotografia A.2 - Vista 12")));
    EXPECT_TRUE(pagine[2].contains(QStringLiteral("Fotografia A.3 - Vista 13")));
    EXPECT_TRUE(pagine[3].contains(QStringLiteral("Fotografia A.4 - Vista 14")));
    EXPECT_TRUE(pagine[4].contains(QStringLiteral("B. ATTI DI PROVENIENZA")));
    // Page 4 is the cover of chapter B, so i = 1 to 3 gives pages 5 to 7. The stamp's number
    // counts within the deed, not from the start of the book.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(pagine[4 + i].contains(QStringLiteral("Pagina allegata %1").arg(i)));
        EXPECT_TRUE(pagine[4 + i].contains(QStringLiteral("B.1 - Pag. %1").arg(i))) << pagine[4 + i].toStdString();
    }
    EXPECT_TRUE(pagine[8].contains(QStringLiteral("B.2 - Pag. 1")));
    // Each photograph in the book at its own size, decoded from its file as the book was written.
    int nFoto = 0;
    // Adds 1 for a match and 0 otherwise, so images of another size do not count.
    for (const PdfImage &i : pdfImages(cFile))
        nFoto += i.width == 400 && i.height == 300;
    EXPECT_EQ(nFoto, 4);
    // The first deed's stamp top left, the second's bottom right (points from the page's top left corner).
    for (const QString &pezzo : pdfTextPieces(cFile)) {
        // A piece starts with x and y and ends with its text in quotes, hence the quote in
        // endsWith. A4 is about 595 by 842 points, so x over 490 and y over 780 is the bottom
        // right corner.
        const double x = pezzo.section(u',', 0, 0).toDouble();
        const double y = pezzo.section(u',', 1, 1).toDouble();
        if (pezzo.endsWith(QStringLiteral("B.1 - Pag. 2\""))) {
            EXPECT_TRUE(x < 100 && y < 60) << pezzo.toStdString();
        }
        if (pezzo.endsWith(QStringLiteral("B.2 - Pag. 1\""))) {
            EXPECT_TRUE(x > 490 && y > 780) << pezzo.toStdString();
        }
    }
}

// A system folder without the studio's letterhead still gives the book, its covers without the studio.
TEST_F(Allegati, WithoutTheLetterheadTheBookIsMadeAllTheSame)
{
    impostazioni(false, false);
    // Asserted, because without a letterhead to remove the test would prove nothing.
    ASSERT_TRUE(QFile::remove(QDir(prova.config.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"))));
    RecordingShellOpener apertura;
    const QString cFile = EseguiStampaAllegati(documento(), prova.config, false).section(u'\t', 0, 0);
    ASSERT_FALSE(cFile.isEmpty());
    EXPECT_EQ(pdfPageTexts(cFile).size(), 9);
    EXPECT_FALSE(pdfPageTexts(cFile).join(u'\n').contains(QStringLiteral("Studio Tecnico Rossi")));
}

TEST_F(Allegati, UnstampedFilesGoInUnchangedAndTheOpenedBookLeavesOnlyTheOutline)
{
    impostazioni(false, false);
    RecordingShellOpener apertura;
    const QString cRisultato = EseguiStampaAllegati(documento(), prova.config, true);
    // The path before the tab is empty when the book is opened; the opener receives it instead.
    EXPECT_EQ(cRisultato, QStringLiteral("\tA. DOCUMENTAZIONE FOTOGRAFICA;B. ATTI DI PROVENIENZA"));
    ASSERT_EQ(apertura.opened.size(), 1);
    // The search is case-sensitive, so the attached files' own text, Pagina allegata 1, does not
    // match.
    EXPECT_FALSE(pdfPageTexts(apertura.opened[0]).join(u'\n').contains(QStringLiteral("ALLEGATO")));
}

TEST_F(Allegati, ALeadingLandscapePhotoStartsTheChapterWithoutAnEmptyPageAndAnEmptyIndexWritesNothing)
{
    const QDir cartella(prova.cartella);
    ClientDataSet indice;
    defineFields(indice, layoutOf(DocTable::ALLEGATI), TableLayout::Form::Loaded);
    indice.createDataSet();
    // Photo 13 is still in the folder from SetUp. The description has 40 + 200 + 4 = 244
    // characters, and the chapter is still expected to take two pages.
    riga(indice, "A", 1, "$DOC$", "Documentazione fotografica", 13, "1",
        QString(40, u'x') + QString(200, u' ') + "fine");
    indice.saveToFile(cartella.filePath(QStringLiteral("ALLEGATI.XML")), PacketFormat::XmlUtf8);
    RecordingShellOpener apertura;
    const QString cFile = EseguiStampaAllegati(documento(), prova.config, false).section(u'\t', 0, 0);
    const QStringList pagine = pdfPageTexts(cFile);
    ASSERT_EQ(pagine.size(), 2);
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Fotografia A.1")));
    PdfDocument pdf = PdfDocument::load(cFile);
    EXPECT_GT(pdf.pageSizes()[1].width(), pdf.pageSizes()[1].height());

    ClientDataSet vuoto;
    defineFields(vuoto, layoutOf(DocTable::ALLEGATI), TableLayout::Form::Loaded);
    vuoto.createDataSet();
    vuoto.saveToFile(cartella.filePath(QStringLiteral("ALLEGATI.XML")), PacketFormat::XmlUtf8);
    // A second book made on the same day would have the same name, so the first is removed to make
    // the check below meaningful.
    QFile::remove(cFile);
    EXPECT_EQ(EseguiStampaAllegati(documento(), prova.config, false), QString());
    EXPECT_FALSE(QFile::exists(cFile));
}

} // namespace
