/*
 * Handles pictures and PDF documents for the program: merging, inserting and stamping pages,
 * converting pictures to JPEG or PDF, measuring them, moving them in and out of dataset fields,
 * dating photographs and printing fitted text. A picture import starts in CaricaImmagineInCampo,
 * which picks a path by file extension, decodes the data as a check, and only then touches the
 * field or the disk. PDF files and DXF drawings are handed to the callbacks held in
 * ImportatoriImmagine::current(), shared state that must be filled in before such an import.
 * Resolutions pass through DpiDaPixelMetro, so the measuring functions round alike. Failures are
 * mostly thrown as exceptions, while a false or empty result means there was nothing to do.
 */
#include "pdf_immagini.h"

#include "file_cartelle.h"
#include "platform/core/clock.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/report/report.h"
#include "platform/ui/prompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <libexif/exif-data.h>
#include <memory>

namespace {

// The compression quality of the pictures the program stores.
constexpr int qualitaJpeg = 90;

QString nativo(const QString &cFile)
{
    return QDir::toNativeSeparators(cFile);
}

// The extension comes back in upper case with its dot, so "foto.jpeg" gives ".JPEG"; comparisons
// elsewhere rely on that form. Only the file name is searched, so a dot in a folder name does not
// count.
QString estensione(const QString &cFile)
{
    const QString nome = QFileInfo(cFile).fileName();
    const qsizetype punto = nome.lastIndexOf(u'.');
    return punto < 0 ? QString() : nome.mid(punto).toUpper();
}

// The path with its extension replaced.
QString CambiaEstensione(const QString &cFile, const QString &cEstensione)
{
    const QFileInfo info(cFile);
    const QString nome = info.fileName();
    const qsizetype punto = nome.lastIndexOf(u'.');
    const QString base = punto < 0 ? nome : nome.left(punto);
    return info.dir().filePath(base + cEstensione);
}

// Marked noreturn because callers carry on as if the picture were valid after the check that calls
// it.
[[noreturn]] void ImmagineNonValida(const QString &cFile)
{
    throw ValtorError(QStringLiteral("Il file \"%1\" non è un'immagine valida.").arg(nativo(cFile)));
}

QByteArray LeggiFile(const QString &cFile)
{
    QFile file(cFile);
    if (!file.open(QIODevice::ReadOnly))
        throw ValtorError(
            QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(nativo(cFile), fileErrorText(file)));
    return file.readAll();
}

// Reads a picture of the given format (any format when empty); a file that is not one throws.
QImage LeggiImmagine(const QByteArray &dati, const QByteArray &formato, const QString &cFile)
{
    QBuffer buffer;
    buffer.setData(dati);
    QImageReader reader(&buffer, formato);
    if (!formato.isEmpty() && reader.format() != formato)
        ImmagineNonValida(cFile);
    QImage immagine = reader.read();
    if (immagine.isNull())
        ImmagineNonValida(cFile);
    return immagine;
}

// Throws instead of returning an empty array when encoding fails, so callers can store the result
// without checking it.
QByteArray InJpeg(const QImage &immagine)
{
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qualitaJpeg);
    if (!writer.write(immagine))
        throw ValtorError(QStringLiteral("Impossibile convertire l'immagine in JPEG: %1.")
                              .arg(QStringLiteral("formato non supportato")));
    return dati;
}

// A PNG drawn over an opaque bitmap of its size: transparent parts come out white.
QImage SuBitmap(const QImage &immagine)
{
    QImage bitmap(immagine.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, immagine);
    painter.end();
    return bitmap;
}

void ScriviFile(const QString &cFile, const QByteArray &dati)
{
    FileReplacement::writeFile(cFile, dati);
}

// An std::function that was never assigned would throw std::bad_function_call when called; testing
// it first turns that into a message naming the kind of file.
bool Importa(const std::function<bool(Field *, const QString &)> &importatore, Field *campo, const QString &cFile,
    const QString &cTipo)
{
    if (!importatore)
        throw ValtorError(QStringLiteral("L'importazione di immagini da %1 non è disponibile.").arg(cTipo));
    return importatore(campo, cFile);
}

// Older stores put a graphic header (count 1, type 0x0100, size) before the bitmap.
QByteArray SenzaIntestazioneGrafica(const QByteArray &dati)
{
    // The first four bytes are 01 00 00 01, the count and the type in little-endian order,
    // followed by four bytes of size: eight in all. Data without this mark is returned whole, so
    // the function can be applied to any field content.
    if (dati.size() > 8 && quint8(dati.at(0)) == 1 && dati.at(1) == 0 && dati.at(2) == 0 && quint8(dati.at(3)) == 1)
        return dati.mid(8);
    return dati;
}

bool IsBmp(const QByteArray &dati)
{
    return dati.startsWith("BM") && dati.size() >= 26;
}

// The date of an EXIF tag when it holds a valid one.
QDateTime DataEtichetta(ExifData *exif, ExifTag etichetta)
{
    ExifEntry *voce = exif_data_get_entry(exif, etichetta);
    if (!voce)
        return {};
    // The buffer starts zeroed and its size is passed on, so the text stays terminated. A tag
    // whose text does not match the date pattern gives an invalid QDateTime, which DataScattoFoto
    // tests for.
    char testo[64] = {};
    exif_entry_get_value(voce, testo, sizeof testo);
    return QDateTime::fromString(QString::fromLatin1(testo).trimmed(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// Divides by the inches in a metre and rounds: 2835 pixels per metre give 72, 3780 give 96. A
// missing or negative density counts as 96, but densities from 1 to 19 round to 0, so callers must
// check for that before dividing.
int DpiDaPixelMetro(qint64 nPixelMetro)
{
    return nPixelMetro <= 0 ? 96 : int(std::lround(nPixelMetro / 39.370079));
}

} // namespace

QByteArray ImmagineInJpeg(const QImage &immagine)
{
    return InJpeg(immagine);
}

// The file written without a field has the same path CambiaEstensione builds with ".JPG", which is
// where ImmagineInPDF looks for the picture of a converted drawing.
void SalvaJpegImportato(const QByteArray &jpeg, Field *campo, const QString &cFileOrigine)
{
    if (!campo) {
        const QFileInfo origine(cFileOrigine);
        ScriviFile(origine.dir().filePath(origine.completeBaseName() + QStringLiteral(".JPG")), jpeg);
        return;
    }
    ClientDataSet &dataSet = campo->dataSet();
    // Only a dataset that is just browsing is put into edit; one already being edited or inserted
    // keeps its pending changes, and the post below stores them together with the picture.
    if (dataSet.state() == DataSetState::Browse)
        dataSet.edit();
    campo->setAsBytes(jpeg);
    dataSet.post();
}

void UnisciPDF(const QString &cPDF1, const QString &cPDF2, bool lElimina, const QString &cUscita)
{
    PdfDocument documento = PdfDocument::load(cPDF1);
    documento.setOpenWithOutlines();
    documento.append(PdfDocument::load(cPDF2));
    const QString cDestinazione = cUscita.isEmpty() ? cPDF1 : cUscita;
    documento.save(cDestinazione);
    if (!lElimina)
        return;
    // Canonical paths are compared because the same file can be written in different ways, through
    // a relative path or a link. With cUscita empty the destination is cPDF1, so only cPDF2 is
    // deleted.
    const QString destinazione = QFileInfo(cDestinazione).canonicalFilePath();
    for (const QString &sorgente : {cPDF1, cPDF2}) {
        if (QFileInfo(sorgente).canonicalFilePath() != destinazione)
            QFile::remove(sorgente);
    }
}

std::vector<PagineInserite> InserisciPagineNumerate(PdfDocument &documento, const QString &cCartella)
{
    QStringList elenco;
    CercaFile(cCartella, QStringLiteral("*.PDF"), elenco, false);
    std::vector<std::pair<int, QString>> file;
    for (const QString &cFile : std::as_const(elenco)) {
        bool lNumero = false;
        // The whole base name must be a number: "12.PDF" is taken, while "12.bis.PDF" and "0.PDF"
        // are passed over.
        const int nPagina = QFileInfo(cFile).completeBaseName().toInt(&lNumero);
        if (lNumero && nPagina > 0 && QFileInfo(cFile).isFile())
            file.emplace_back(nPagina, cFile);
    }
    // Sorting by number puts 10 after 9, which a sort by name would not. Equal numbers, such as
    // "5.PDF" and "05.PDF", fall back to the order of their paths.
    std::sort(file.begin(), file.end());
    std::vector<PagineInserite> inserite;
    int nInserite = 0;
    for (const auto &[nPagina, cFile] : file) {
        const PdfDocument pagine = PdfDocument::load(cFile);
        const int nPagine = pagine.pageCount();
        // The position counts from zero and is moved on by the pages already put in. With a
        // two-page "3.PDF" and a one-page "5.PDF", the first goes in at 3 + 0 - 1 = 2 and the
        // second at 5 + 2 - 1 = 6. The ascending order is needed for this sum to hold.
        documento.insert(nPagina + nInserite - 1, pagine);
        nInserite += nPagine;
        inserite.push_back({nPagina, nPagine});
    }
    return inserite;
}

int PaginaDopoInserimenti(int nPagina, const std::vector<PagineInserite> &inserite)
{
    int n = nPagina;
    for (const PagineInserite &i : inserite) {
        // The comparison uses the printed number, not the running n, because the entries are
        // numbered as printed too. With two pages put in at 3 and one at 5, page 2 stays 2, page 4
        // becomes 6 and page 5 becomes 8.
        if (i.nPagina <= nPagina)
            n += i.nPagine;
    }
    return n;
}

// Builds a temporary PDF with one footer page for each page of the document, each of the same
// size, and lays it over the document in one go.
void TimbraPiePagina(PdfDocument &documento, const QString &cFontName, const QString &cRagioneSociale, bool lNumPag)
{
    const QList<QSizeF> pagine = documento.pageSizes();
    if (pagine.isEmpty())
        return;
    QTemporaryFile timbro(QDir::temp().filePath(QStringLiteral("valtor-piede-XXXXXX.pdf")));
    if (!timbro.open())
        throw PdfError(QStringLiteral("Impossibile creare un file temporaneo: %1.").arg(fileErrorText(timbro)));
    // Closing keeps the file and its unique name, so the PDF writer can open it by path;
    // QTemporaryFile deletes it when the function ends.
    timbro.close();
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // completes the PDF before it is loaded below.
        QPdfWriter writer(timbro.fileName());
        writer.setResolution(720);
        // Without margins the origin is the corner of the sheet, so the millimetre positions below
        // count from the paper edge.
        writer.setPageMargins(QMarginsF());
        // ExactMatch keeps the size as given; a looser policy could replace it with a nearby
        // standard format.
        const auto formato
            = [](const QSizeF &punti) { return QPageSize(punti, QPageSize::Point, QString(), QPageSize::ExactMatch); };
        writer.setPageSize(formato(pagine.first()));
        QPainter painter(&writer);
        // Device units per millimetre: 720 / 25.4 is about 28.35.
        const double mm = writer.resolution() / 25.4;
        QFont font(cFontName);
        font.setPointSizeF(9);
        painter.setFont(font);
        const QFontMetricsF metriche(font, &writer);
        painter.setPen(QPen(Qt::black, 0.2 * mm));
        for (qsizetype i = 0; i < pagine.size(); ++i) {
            if (i > 0) {
                // The size has to be set before newPage, since it applies to the page that newPage
                // begins. The first page got its size before the painter started.
                writer.setPageSize(formato(pagine.at(i)));
                writer.newPage();
            }
            // Page sizes are in points, 72 to the inch: a width of 595 becomes about 209.9 mm.
            const double w = pagine.at(i).width() * 25.4 / 72;
            const double h = pagine.at(i).height() * 25.4 / 72;
            painter.drawLine(QPointF(15 * mm, (h - 19) * mm), QPointF((w - 15) * mm, (h - 19) * mm));
            painter.drawText(QPointF(15 * mm, (h - 16) * mm), cRagioneSociale);
            if (lNumPag) {
                const QString cPagina = QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pagine.size());
                painter.drawText(QPointF((w - 15) * mm - metriche.horizontalAdvance(cPagina), (h - 16) * mm), cPagina);
            }
        }
    }
    // The stamp stays open in the document until it is saved, also once its file is gone.
    documento.overlay(PdfDocument::load(timbro.fileName()));
}

void ImmagineInPDF(const QString &cFile)
{
    QString cImmagine = cFile;
    if (estensione(cFile) == u".DXF") {
        // The import runs without a field, so it leaves a ".JPG" beside the drawing. If it is
        // refused, or the drawing cannot be deleted, no PDF is made.
        if (!CaricaImmagineInCampo(cFile, nullptr) || !QFile::remove(cFile))
            return;
        cImmagine = CambiaEstensione(cFile, QStringLiteral(".JPG"));
    }
    PdfDocument documento;
    documento.addImagePage(cImmagine);
    documento.save(CambiaEstensione(cImmagine, QStringLiteral(".PDF")));
    // Reached only after the save, so a save that throws leaves the picture in place.
    QFile::remove(cImmagine);
}

// The width is limited first, then the height on the result, and the second step can only shrink
// further. A size of 4000 x 3000 in a box of 800 x 500 becomes 800 x 600, then about 667 x 500.
// Smaller sizes are not enlarged.
void AdattaDimensioni(double &nLarghezza, double &nAltezza, double nMaxLarghezza, double nMaxAltezza)
{
    if (nMaxLarghezza > 0 && nLarghezza > nMaxLarghezza) {
        nAltezza = nAltezza * nMaxLarghezza / nLarghezza;
        nLarghezza = nMaxLarghezza;
    }
    if (nMaxAltezza > 0 && nAltezza > nMaxAltezza) {
        nLarghezza = nLarghezza * nMaxAltezza / nAltezza;
        nAltezza = nMaxAltezza;
    }
}

int DpiIntestazioneBmp(const QByteArray &bmp)
{
    // The density is a four-byte number at offset 38, so at least 42 bytes are needed to read it.
    if (!bmp.startsWith("BM") || bmp.size() < 42)
        return 96;
    return DpiDaPixelMetro(qFromLittleEndian<qint32>(bmp.constData() + 38));
}

int DpiBitmap(const QImage &bitmap)
{
    // The resolution the BMP header of the bitmap would carry, without writing the whole bitmap out.
    return bitmap.isNull() ? 96 : DpiDaPixelMetro(bitmap.dotsPerMeterX());
}

double LarghezzaBitmapMm(const QImage &bitmap)
{
    // At 300 dpi a bitmap 1000 pixels wide gives about 84.7 mm.
    const int nDpi = DpiBitmap(bitmap);
    return nDpi < 1 ? 0 : bitmap.width() / double(nDpi) * 25.4;
}

double AltezzaBitmapMm(const QImage &bitmap)
{
    // The horizontal resolution is used for the height as well.
    const int nDpi = DpiBitmap(bitmap);
    return nDpi < 1 ? 0 : bitmap.height() / double(nDpi) * 25.4;
}

std::optional<MisuraImmagine> MisuraFileImmagine(const QString &cFile)
{
    QImageReader lettore(cFile);
    lettore.setAutoTransform(true);
    // QImageReader reports the size as stored, before any EXIF turn, whereas read() returns the
    // picture already turned.
    QSize misura = lettore.size();
    if (!misura.isValid() || misura.isEmpty())
        return std::nullopt;
    // An eighth of the size gives the resolution and the turn at a fraction of the decoding.
    lettore.setScaledSize(QSize(std::max(1, misura.width() / 8), std::max(1, misura.height() / 8)));
    const QImage ridotta = lettore.read();
    if (ridotta.isNull())
        return std::nullopt;
    // A photograph stored as 4000 x 3000 with a quarter turn is read here as 375 x 500, so the
    // full size is swapped to 3000 x 4000.
    if ((ridotta.width() > ridotta.height()) != (misura.width() > misura.height()))
        misura.transpose();
    const int nDpi = DpiDaPixelMetro(ridotta.dotsPerMeterX());
    if (nDpi < 1)
        return std::nullopt;
    return MisuraImmagine {misura, QSizeF(misura.width() / double(nDpi) * 25.4, misura.height() / double(nDpi) * 25.4)};
}

bool CampoContieneBitmap(const Field &campo)
{
    if (campo.isNull())
        return false;
    // The signature is looked for after dropping the older header, which would otherwise hide the
    // "BM".
    const QByteArray dati = SenzaIntestazioneGrafica(campo.asBytes());
    if (!IsBmp(dati))
        return false;
    QBuffer buffer;
    buffer.setData(dati);
    return QImageReader(&buffer, "bmp").canRead();
}

void CampoImmagineInBitmap(const Field &campo, QImage &bitmap)
{
    // Cleared first, so that an empty or unreadable field does not leave the caller's previous
    // picture in place.
    bitmap = QImage();
    if (campo.isNull())
        return;
    if (CampoContieneBitmap(campo)) {
        bitmap.loadFromData(SenzaIntestazioneGrafica(campo.asBytes()), "BMP");
        return;
    }
    const QImage jpeg = QImage::fromData(campo.asBytes(), "JPEG");
    if (jpeg.isNull())
        return;
    // Drawing onto a 32-bit bitmap gives the same pixel format whatever the JPEG held, greyscale
    // included.
    bitmap = QImage(jpeg.size(), QImage::Format_RGB32);
    QPainter painter(&bitmap);
    painter.drawImage(bitmap.rect(), jpeg);
}

// One instance for the whole program, created at the first call; callbacks assigned through the
// returned reference are the ones later imports use.
ImportatoriImmagine &ImportatoriImmagine::current()
{
    static ImportatoriImmagine importatori;
    return importatori;
}

bool CaricaImmagineInCampo(const QString &cFile, Field *campo)
{
    QString cNome = cFile;
    if (cNome.isEmpty()) {
        // The pictures folder when there is one: a missing folder would be offered as a file name.
        const QString cImmagini = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        cNome = Prompter::current().pictureFileName(
            QStringLiteral("Apri immagine"), QFileInfo(cImmagini).isDir() ? cImmagini : QDir::homePath());
        if (cNome.isEmpty())
            return false;
    }
    if (!QFileInfo(cNome).isFile())
        return false;

    const QString cEstensione = estensione(cNome);
    // PDF files and drawings leave here: storing the picture is up to the callback, and its result
    // is returned as it is.
    if (cEstensione == u".PDF")
        return Importa(ImportatoriImmagine::current().EstraiImmaginiDaPDF, campo, cNome, QStringLiteral("file PDF"));
    if (cEstensione == u".DXF")
        return Importa(ImportatoriImmagine::current().ImportaDisegnoCAD, campo, cNome, QStringLiteral("disegni DXF"));

    QByteArray jpeg;
    if (cEstensione == u".BMP")
        jpeg = InJpeg(LeggiImmagine(LeggiFile(cNome), "bmp", cNome));
    else if (cEstensione == u".PNG")
        jpeg = InJpeg(SuBitmap(LeggiImmagine(LeggiFile(cNome), "png", cNome)));
    else if (cEstensione == u".JPG" || cEstensione == u".JPEG") {
        // The original bytes are kept and decoding serves only as a check, so a JPEG is not
        // compressed a second time.
        jpeg = LeggiFile(cNome);
        LeggiImmagine(jpeg, "jpeg", cNome);
    } else
        return false;

    // By now the picture has been decoded, so an unreadable one has thrown before the dataset was
    // put into edit.
    if (campo) {
        ClientDataSet &dataSet = campo->dataSet();
        if (dataSet.state() == DataSetState::Browse)
            dataSet.edit();
        campo->setAsBytes(jpeg);
        dataSet.post();
        return true;
    }

    // A ".JPEG" file is renamed and so disappears under its old name, while a BMP or PNG stays
    // beside its new JPEG. A ".jpg" in lower case counts as ".JPG" and keeps its name.
    const QString cJpg = CambiaEstensione(cNome, QStringLiteral(".JPG"));
    if (cEstensione == u".JPEG") {
        if (std::rename(QFile::encodeName(cNome).constData(), QFile::encodeName(cJpg).constData()) != 0)
            throw ValtorError(
                QStringLiteral("Impossibile rinominare il file \"%1\" in \"%2\".").arg(nativo(cNome), nativo(cJpg)));
    } else if (cEstensione != u".JPG")
        ScriviFile(cJpg, jpeg);
    return true;
}

// The decoded picture is discarded; only the exception matters. Files with other extensions pass
// without being opened.
void VerificaImmagine(const QString &cFile)
{
    const QString cEstensione = estensione(cFile);
    if (cEstensione == u".JPG" || cEstensione == u".JPEG")
        LeggiImmagine(LeggiFile(cFile), "jpeg", cFile);
    else if (cEstensione == u".PNG")
        LeggiImmagine(LeggiFile(cFile), "png", cFile);
    else if (cEstensione == u".BMP")
        LeggiImmagine(LeggiFile(cFile), "bmp", cFile);
}

QDateTime DataScattoFoto(const QString &cFile)
{
    const QDateTime oggi(Clock::current().today(), QTime(0, 0));
    if (!QFileInfo(cFile).isFile())
        return oggi;
    // The smart pointer releases the EXIF data through exif_data_unref on every return below.
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(
        exif_data_new_from_file(QFile::encodeName(cFile).constData()), &exif_data_unref);
    if (!exif)
        return oggi;
    const QDateTime minimo(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime dScatto = DataEtichetta(exif.get(), EXIF_TAG_DATE_TIME_ORIGINAL);
    const QDateTime dImmagine = DataEtichetta(exif.get(), EXIF_TAG_DATE_TIME);
    // Strictly later than midnight on 1 January 2000: a date equal to that moment does not count
    // as recent.
    const bool lScatto = dScatto.isValid() && dScatto > minimo;
    const bool lImmagine = dImmagine.isValid() && dImmagine > minimo;
    if (!lScatto && !lImmagine)
        return oggi;
    // A valid capture date wins, even one before 2000, as long as one of the two dates is recent.
    return dScatto.isValid() ? dScatto : dImmagine;
}

void StampaTestoAllineato(Report &report, const QString &cTesto, int nAllineamento, double nSinistra, double nDestra,
    double nY, bool lRiduci, bool lTaglia)
{
    const double nDisponibile = nDestra - nSinistra;
    if (nDisponibile <= 0)
        return;
    QString cStampa = cTesto;
    double nLarghezza = report.textWidth(cStampa);
    if (lRiduci) {
        // The size drops one step at a time until the text fits with 0.8 to spare, or stops once
        // it is no longer above 1, where the text may still be too wide. The reduced size remains
        // set on the report after the call.
        while (nDisponibile < report.textWidth(cStampa) + 0.8 && report.font().size > 1) {
            report.setFontSize(report.font().size - 1);
            nLarghezza = report.textWidth(cStampa);
        }
    } else if (lTaglia) {
        bool lTagliato = false;
        while (!cStampa.isEmpty() && nDisponibile < report.textWidth(cStampa) + 2) {
            cStampa.chop(1);
            lTagliato = true;
        }
        if (lTagliato) {
            // Four more characters make room for the four of " ...": a text cut to "Via Giuseppe
            // G" is printed as "Via Giusep ...". The minimum covers a text cut to fewer than four.
            cStampa.chop(std::min<qsizetype>(4, cStampa.size()));
            cStampa += QStringLiteral(" ...");
        }
        nLarghezza = report.textWidth(cStampa);
    }
    report.setBaseline(nY);
    // Centre and right are worked out from the final width, measured again after shrinking or
    // cutting. Between 10 and 110, a text 40 wide starts at 40 when centred and at 70 when aligned
    // right. Other values print from the left limit.
    switch (nAllineamento) {
    case 2:
        report.printLeft(cStampa, (nSinistra + nDestra - nLarghezza) / 2);
        break;
    case 3:
        report.printLeft(cStampa, nDestra - nLarghezza);
        break;
    default:
        report.printLeft(cStampa, nSinistra);
        break;
    }
}
