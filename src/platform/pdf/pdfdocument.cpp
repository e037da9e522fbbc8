/*
 * Builds, edits, reads and writes PDF files on top of qpdf, with one in-memory QPDF per document.
 * A document starts empty or from a loaded file; pages are then appended, inserted, stamped or
 * made from pictures, with outlines, information entries and text fields added to the same object.
 * Nothing reaches the disk until save, which writes to a temporary path, reads the result back and
 * only then replaces the target. Documents whose pages were taken over are kept in m_sources,
 * because qpdf may still fetch stream data from them at writing time. Fields are added without a
 * drawn appearance, so generateFieldAppearances belongs after the last addTextField and before
 * save.
 */
#include "pdfdocument.h"

#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// Used for the paths shown in messages; files are opened with the path as given.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString detail(const std::exception &error)
{
    return QString::fromLocal8Bit(error.what());
}

// qpdf keeps going on damaged files where it can; what it cannot read throws.
std::shared_ptr<QPDF> readFile(const QString &path)
{
    // Tested first so that a missing file or a folder gets its own message instead of being
    // reported as damaged.
    if (!QFileInfo(path).isFile())
        throw PdfError(QStringLiteral("Il file PDF \"%1\" non esiste.").arg(native(path)));
    auto pdf = std::make_shared<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(QFile::encodeName(path).constData());
        // The page tree is read here, so that a damaged one fails on loading.
        QPDFPageDocumentHelper(*pdf).getAllPages();
    } catch (const QPDFExc &error) {
        // The password case has to be told apart here, in the QPDFExc handler, because the error
        // code exists only on that type; the std::exception handler below catches whatever else is
        // thrown.
        if (error.getErrorCode() == qpdf_e_password)
            throw PdfError(
                QStringLiteral("Il file PDF \"%1\" è protetto da password e non può essere letto.").arg(native(path)));
        throw PdfError(QStringLiteral("Il file PDF \"%1\" è danneggiato o non è un file PDF (%2).")
                           .arg(native(path), detail(error)));
    } catch (const std::exception &error) {
        throw PdfError(QStringLiteral("Il file PDF \"%1\" è danneggiato o non è un file PDF (%2).")
                           .arg(native(path), detail(error)));
    }
    return pdf;
}

// What a JPEG's frame header says; a PDF reader decodes 8-bit grey and colour JPEG data as it is.
struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
};

// Walks the marker segments from the start of the file up to the first frame header and returns
// what it says. Gives nothing when the data is not a JPEG, is cut short, or reaches the scan data
// or the end marker before any frame header. No pixel is decoded here, so a result does not mean
// that the picture is intact.
std::optional<JpegFrame> jpegFrame(const QByteArray &data)
{
    // Through quint8, because a plain char may be signed and 0xFF would then compare as -1.
    const auto byte = [&data](qsizetype i) { return int(quint8(data.at(i))); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    // Four bytes are needed at each step: 0xFF, the marker and the two length bytes.
    while (i + 4 <= data.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const int marker = byte(i + 1);
        // Any number of 0xFF fill bytes may stand before a marker; moving one byte on lets the
        // last of them act as the prefix.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length after them, so reading one would take the next
        // segment's bytes for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        // C4, C8 and CC lie within the range of the frame markers but are not frame headers:
        // taking a Huffman table (C4) for one would yield a meaningless size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The last byte read below is at i + 9, the component count.
            if (i + 10 > data.size())
                return std::nullopt;
            JpegFrame f;
            f.precision = byte(i + 4);
            f.height = (byte(i + 5) << 8) | byte(i + 6);
            f.width = (byte(i + 7) << 8) | byte(i + 8);
            f.components = byte(i + 9);
            return f;
        }
        // After the scan marker comes entropy-coded data that cannot be walked by lengths. A
        // length below 2 is invalid, as the field counts its own two bytes.
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return std::nullopt;
        // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by
        // the next one at 2 + 2 + 16 = 20.
        i += 2 + length;
    }
    return std::nullopt;
}

// Picture data ready to go into a PDF image object, 8 bits per component. With dct set, data is a
// whole JPEG file; otherwise it is RGB rows from the top, three bytes per pixel and no padding.
struct ImageStream {
    int width = 0;
    int height = 0;
    // A PDF name that must agree with the number of components in data.
    const char *colourSpace = "/DeviceRGB";
    std::string data;
    bool dct = false;
};

// Reads a picture file and chooses between two forms: a JPEG the PDF can hold as it is goes in
// byte for byte, with no loss from a second compression, and anything else becomes plain RGB.
// Throws PdfError when the file cannot be opened or decoded.
ImageStream imageStream(const QString &picturePath)
{
    const auto notAPicture = [&picturePath](const QString &reason) {
        return PdfError(
            QStringLiteral("Il file \"%1\" non è un'immagine valida: %2.").arg(native(picturePath), reason));
    };
    QFile file(picturePath);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfError(
            QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(native(picturePath), fileErrorText(file)));
    const QByteArray bytes = file.readAll();

    // The reader checks the whole picture: a JPEG kept as it is must decode too.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Keeps the stored orientation, so that the size compared with the frame header below is not
    // swapped by a rotation tag.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        throw notAPicture(QStringLiteral("formato non riconosciuto o file danneggiato"));

    ImageStream stream;
    const auto frame = jpegFrame(bytes);
    // A JPEG with four components, or with a precision other than 8, fails this test and takes the
    // RGB path below, using the picture Qt has already decoded.
    if (frame && frame->precision == 8 && (frame->components == 1 || frame->components == 3)
        && frame->width == image.width() && frame->height == image.height()) {
        stream.width = frame->width;
        stream.height = frame->height;
        stream.colourSpace = frame->components == 1 ? "/DeviceGray" : "/DeviceRGB";
        stream.data.assign(bytes.constData(), size_t(bytes.size()));
        stream.dct = true;
        return stream;
    }

    // Transparent parts show white, as on paper.
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB888);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    } else {
        image = image.convertToFormat(QImage::Format_RGB888);
    }
    stream.width = image.width();
    stream.height = image.height();
    // Widened before multiplying, so that the byte count of a large picture does not overflow an
    // int.
    const qsizetype rowBytes = qsizetype(image.width()) * 3;
    stream.data.reserve(size_t(rowBytes * image.height()));
    // Copied row by row because QImage pads each scan line to a multiple of 4 bytes: a picture 5
    // pixels wide has 15 bytes of colour in a line of 16, and the padding would shift every later
    // row.
    for (int y = 0; y < image.height(); ++y)
        stream.data.append(reinterpret_cast<const char *>(image.constScanLine(y)), size_t(rowBytes));
    return stream;
}

} // namespace

// Leaves a valid document with no pages, to which pages can be added straight away. Its m_name
// stays empty until load sets it.
PdfDocument::PdfDocument()
    : m_pdf(std::make_shared<QPDF>())
{
    m_pdf->setSuppressWarnings(true);
    m_pdf->emptyPDF();
}

PdfDocument::~PdfDocument() = default;
// A document that has been moved from no longer holds a QPDF, so it may only be destroyed or
// assigned to.
PdfDocument::PdfDocument(PdfDocument &&) noexcept = default;
PdfDocument &PdfDocument::operator=(PdfDocument &&) noexcept = default;

PdfDocument PdfDocument::load(const QString &path)
{
    PdfDocument document;
    document.m_pdf = readFile(path);
    // Kept for the error messages of later calls.
    document.m_name = path;
    return document;
}

int PdfDocument::pageCount() const
{
    try {
        return int(QPDFPageDocumentHelper(*m_pdf).getAllPages().size());
    } catch (const std::exception &error) {
        throw PdfError(QStringLiteral("Impossibile leggere le pagine del file PDF \"%1\" (%2).")
                           .arg(native(m_name), detail(error)));
    }
}

// Sizes in points, in page order, taken as the difference of the media box corners because a box
// need not start at 0,0: [10 10 605 852] gives 595 by 842. Rotation is not applied.
QList<QSizeF> PdfDocument::pageSizes() const
{
    QList<QSizeF> sizes;
    try {
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*m_pdf).getAllPages()) {
            const auto box = page.getMediaBox().getArrayAsRectangle();
            sizes.append(QSizeF(box.urx - box.llx, box.ury - box.lly));
        }
    } catch (const std::exception &error) {
        throw PdfError(QStringLiteral("Impossibile leggere le pagine del file PDF \"%1\" (%2).")
                           .arg(native(m_name), detail(error)));
    }
    return sizes;
}

// Adds the pages of other after the last one, in their order; qpdf copies pages that belong to
// another QPDF.
void PdfDocument::append(const PdfDocument &other)
{
    try {
        QPDFPageDocumentHelper target(*m_pdf);
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*other.m_pdf).getAllPages())
            target.addPage(page, false);
    } catch (const std::exception &error) {
        throw PdfError(
            QStringLiteral("Impossibile unire il file PDF \"%1\" (%2).").arg(native(other.m_name), detail(error)));
    }
    // The copied pages may still draw their stream data from other, and from the documents other
    // had itself taken pages from, so all of them must live as long as this one.
    m_sources.push_back(other.m_pdf);
    m_sources.insert(m_sources.end(), other.m_sources.begin(), other.m_sources.end());
}

// Puts the pages of other before the page now at index (0 the first); an index that is negative or
// past the last page appends them.
void PdfDocument::insert(int index, const PdfDocument &other)
{
    try {
        QPDFPageDocumentHelper target(*m_pdf);
        std::vector<QPDFPageObjectHelper> pages = target.getAllPages();
        if (index < 0 || index >= int(pages.size())) {
            // The append call also records the sources, hence the return before the lines that do
            // so below.
            append(other);
            return;
        }
        // The anchor is fixed once and each page goes directly before it, which keeps their order:
        // A and B inserted at 1 give 0, A, B, 1.
        QPDFPageObjectHelper before = pages[size_t(index)];
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*other.m_pdf).getAllPages())
            target.addPageAt(page, true, before);
    } catch (const PdfError &) {
        // An error from append already has its message and would otherwise be wrapped a second
        // time.
        throw;
    } catch (const std::exception &error) {
        throw PdfError(
            QStringLiteral("Impossibile unire il file PDF \"%1\" (%2).").arg(native(other.m_name), detail(error)));
    }
    m_sources.push_back(other.m_pdf);
    m_sources.insert(m_sources.end(), other.m_sources.begin(), other.m_sources.end());
}

// Draws page i of stamp on top of page i of this document. When the page counts differ, the
// surplus pages of either one are left out.
void PdfDocument::overlay(const PdfDocument &stamp)
{
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*m_pdf).getAllPages();
        std::vector<QPDFPageObjectHelper> stamps = QPDFPageDocumentHelper(*stamp.m_pdf).getAllPages();
        for (size_t i = 0; i < pages.size() && i < stamps.size(); ++i) {
            QPDFPageObjectHelper &page = pages[i];
            // The stamp page becomes a self-contained form object, with its own resources, and
            // must be copied into this QPDF before any page here can refer to it.
            QPDFObjectHandle form = m_pdf->copyForeignObject(stamps[i].getFormXObjectForPage());
            // The true asks for a private copy if the dictionary is inherited or shared, so that
            // adding to it does not change other pages.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            if (!resources.getKey("/XObject").isDictionary())
                resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            int suffix = 0;
            // A name not yet in use, so that no resource the page already draws with gets
            // replaced.
            const std::string name = resources.getUniqueResourceName("/Fx", suffix);
            resources.getKey("/XObject").replaceKey(name, form);
            // The drawing commands that fit the form into the media box, centred; the three flags
            // make up for the page's rotation and let the form shrink or grow to fit.
            const std::string place
                = page.placeFormXObject(form, name, page.getMediaBox().getArrayAsRectangle(), true, true, true);
            // The page's own drawing is closed first, so that its state does not move the stamp.
            page.addPageContents(QPDFObjectHandle::newStream(m_pdf.get(), "q\n"), true);
            // The content then reads q, page, Q, q, stamp, Q. The line breaks keep these operators
            // from running into the page's last one.
            page.addPageContents(QPDFObjectHandle::newStream(m_pdf.get(), "\nQ\nq\n" + place + "\nQ\n"), false);
        }
    } catch (const std::exception &error) {
        throw PdfError(QStringLiteral("Impossibile scrivere sulle pagine del file PDF \"%1\" (%2).")
                           .arg(native(m_name), detail(error)));
    }
    m_sources.push_back(stamp.m_pdf);
}

void PdfDocument::setOpenWithOutlines()
{
    m_pdf->getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

// Replaces the whole outline tree. An entry whose page does not exist is dropped together with its
// children, and when nothing is left the document ends up with no outline at all.
void PdfDocument::setOutlines(const QList<Outline> &outlines)
{
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*m_pdf).getAllPages();
    // Indirect, like each item below, because parents, children and neighbours refer to one
    // another and would otherwise form an endless nesting.
    QPDFObjectHandle root = m_pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    // Builds the items under parent; returns how many there are, nested ones included.
    std::function<int(const QList<Outline> &, QPDFObjectHandle &)> add = [&](const QList<Outline> &items,
                                                                             QPDFObjectHandle &parent) {
        QPDFObjectHandle previous;
        int count = 0;
        for (const Outline &o : items) {
            if (o.page < 0 || o.page >= int(pages.size()))
                continue;
            QPDFObjectHandle item = m_pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(o.title.toStdString()));
            item.replaceKey("/Parent", parent);
            QPDFObjectHandle page = pages[size_t(o.page)].getObjectHandle();
            // PDF heights are measured from the bottom edge while top is measured from the upper
            // one: on a page 842 high, a top of 100 becomes 742. 842 is used when the page object
            // itself has no /MediaBox array.
            const double height
                = page.getKey("/MediaBox").isArray() ? page.getKey("/MediaBox").getArrayItem(3).getNumericValue() : 842;
            QPDFObjectHandle dest = QPDFObjectHandle::newArray();
            dest.appendItem(page);
            dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
            // The nulls for left position and zoom leave the viewer's current values unchanged.
            dest.appendItem(QPDFObjectHandle::newNull());
            dest.appendItem(QPDFObjectHandle::newReal(std::max(0.0, height - o.top), 2));
            dest.appendItem(QPDFObjectHandle::newNull());
            item.replaceKey("/Dest", dest);
            // The children are hung under this item before it is linked to its neighbours. A
            // positive /Count shows the item unfolded: with two childless children, nested is 2
            // and this item adds 3 to its parent's count.
            const int nested = add(o.children, item);
            if (nested > 0)
                item.replaceKey("/Count", QPDFObjectHandle::newInteger(nested));
            if (previous.isInitialized()) {
                previous.replaceKey("/Next", item);
                item.replaceKey("/Prev", previous);
            } else {
                parent.replaceKey("/First", item);
            }
            // Overwritten at each turn, so it ends up on the last entry kept.
            parent.replaceKey("/Last", item);
            previous = item;
            count += 1 + nested;
        }
        return count;
    };
    const int total = add(outlines, root);
    if (total == 0) {
        m_pdf->getRoot().removeKey("/Outlines");
        return;
    }
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(total));
    m_pdf->getRoot().replaceKey("/Outlines", root);
}

// Sets one entry of the document information, replacing an earlier value. The key is given without
// its slash, "Title" for example, and should hold Latin-1 characters only; the value may be any
// Unicode text.
void PdfDocument::setInformation(const QString &key, const QString &value)
{
    QPDFObjectHandle trailer = m_pdf->getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = m_pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    const QByteArray name = QByteArrayLiteral("/") + key.toLatin1();
    info.replaceKey(name.toStdString(), QPDFObjectHandle::newUnicodeString(value.toStdString()));
}

// The page takes the size of the picture at one point per pixel: 800 by 600 pixels give a page of
// 800 by 600 points, filled to the edges.
void PdfDocument::addImagePage(const QString &picturePath)
{
    const ImageStream stream = imageStream(picturePath);
    addImagePage(picturePath, QSizeF(stream.width, stream.height), QRectF(0, 0, stream.width, stream.height));
}

namespace {

// Numbers for PDF syntax, which knows no exponents and wants a point as decimal sign whatever the
// locale: 595.2756 becomes "595.276".
std::string numero(double v)
{
    return QString::number(v, 'f', 3).toStdString();
}

} // namespace

// Adds a page with one picture stretched to fill box, without regard to its proportions. Page size
// and box are in points, the box measured from the top left corner of the page.
void PdfDocument::addImagePage(const QString &picturePath, const QSizeF &pageSize, const QRectF &box)
{
    const ImageStream stream = imageStream(picturePath);
    const std::string width = std::to_string(stream.width);
    const std::string height = std::to_string(stream.height);

    QPDFObjectHandle image = QPDFObjectHandle::newStream(m_pdf.get());
    // The dictionary is set before the data, because replaceStreamData records the filter in it
    // and a later replaceDict would lose that entry.
    image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + width + " /Height " + height
        + " /ColorSpace " + stream.colourSpace + " /BitsPerComponent 8 >>"));
    // Without a filter the writer deflates the stream.
    image.replaceStreamData(stream.data,
        stream.dct ? QPDFObjectHandle::newName("/DCTDecode") : QPDFObjectHandle::newNull(),
        QPDFObjectHandle::newNull());

    // PDF pages count from the bottom left.
    const double y = pageSize.height() - box.y() - box.height();
    // An image is drawn in a unit square, which the matrix scales to the box and moves to its
    // lower left corner. On a page 842 high, a box at y 100 with height 200 lands at 842 - 100 -
    // 200 = 542.
    QPDFObjectHandle contents = QPDFObjectHandle::newStream(m_pdf.get(),
        "q " + numero(box.width()) + " 0 0 " + numero(box.height()) + " " + numero(box.x()) + " " + numero(y)
            + " cm /Im0 Do Q\n");
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
    resources.getKey("/XObject").replaceKey("/Im0", image);
    QPDFObjectHandle page = m_pdf->makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 " + numero(pageSize.width()) + " " + numero(pageSize.height()) + "] >>"));
    page.replaceKey("/Contents", contents);
    page.replaceKey("/Resources", resources);
    QPDFPageDocumentHelper(*m_pdf).addPage(QPDFPageObjectHelper(page), false);
}

void PdfDocument::addBlankPage(const QSizeF &pageSize)
{
    QPDFObjectHandle page = m_pdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 "
        + numero(pageSize.width()) + " " + numero(pageSize.height()) + "] /Resources << >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(m_pdf.get(), ""));
    QPDFPageDocumentHelper(*m_pdf).addPage(QPDFPageObjectHelper(page), false);
}

// Writes to a temporary path, reads that file again and compares the page count before the target
// is replaced; an error before the commit skips the replacement. Writing straight over a loaded
// file would not do, as qpdf still reads streams from it while writing.
void PdfDocument::save(const QString &path) const
{
    const int pages = pageCount();
    try {
        FileReplacement replacement(path);
        try {
            // The writer keeps the name it is given: it must outlive the writer.
            const QByteArray fileName = QFile::encodeName(replacement.temporaryPath());
            QPDFWriter writer(*m_pdf, fileName.constData());
            writer.write();
        } catch (const std::exception &error) {
            throw PdfError(
                QStringLiteral("Impossibile salvare il file PDF \"%1\" (%2).").arg(native(path), detail(error)));
        }
        // The writer is already destroyed here, and readFile parses the result like any other
        // input, so a damaged page tree shows up now.
        if (int(QPDFPageDocumentHelper(*readFile(replacement.temporaryPath())).getAllPages().size()) != pages)
            throw PdfError(QStringLiteral("Il file PDF \"%1\" non è stato salvato correttamente.").arg(native(path)));
        replacement.commit();
    } catch (const PdfError &) {
        throw;
    } catch (const ValtorError &error) {
        // Failures of the replacement itself come out as PdfError too, so callers have one type to
        // catch.
        throw PdfError(error.message());
    }
}

// Adds a form text field to a page (0 the first). The box is in millimetres from the top left
// corner of the media box, and the font size in points. What the form lacks, from /AcroForm to the
// font, is created on the first call and used again afterwards.
void PdfDocument::addTextField(
    int page, const QString &name, const QRectF &boxMm, const QString &value, double fontSize, int alignment)
{
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*m_pdf).getAllPages();
        if (page < 0 || page >= int(pages.size()))
            throw PdfError(QStringLiteral("La pagina %1 del modulo PDF non esiste.").arg(page + 1));
        QPDFObjectHandle root = m_pdf->getRoot();
        QPDFObjectHandle form = root.getKey("/AcroForm");
        if (!form.isDictionary()) {
            form = m_pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
            root.replaceKey("/AcroForm", form);
        }
        if (!form.getKey("/Fields").isArray())
            form.replaceKey("/Fields", QPDFObjectHandle::newArray());
        QPDFObjectHandle resources = form.getKey("/DR");
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            form.replaceKey("/DR", resources);
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) {
            fonts = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/Font", fonts);
        }
        // The /DA strings refer to the font by this name, so it has to be in the form's resources.
        if (!fonts.hasKey("/CoBo"))
            fonts.replaceKey("/CoBo",
                m_pdf->makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding >>")));
        form.replaceKey("/DA", QPDFObjectHandle::newString("/CoBo 10 Tf 0 g"));

        QPDFPageObjectHelper &p = pages[size_t(page)];
        const auto media = p.getMediaBox().getArrayAsRectangle();
        const double mm = 72.0 / 25.4;
        // Millimetres become points and the vertical axis is turned over: with the top of the page
        // at 842, a box top of 25.4 mm gives 842 - 72 = 770.
        const double llx = media.llx + boxMm.left() * mm;
        const double urx = media.llx + boxMm.right() * mm;
        const double ury = media.ury - boxMm.top() * mm;
        const double lly = media.ury - boxMm.bottom() * mm;
        // One dictionary serves as both form field and page annotation, which is why it is added
        // to /Fields and to /Annots below. /F 4 is the print flag.
        QPDFObjectHandle field
            = m_pdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 >>"));
        field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(name.toStdString()));
        field.replaceKey("/V", QPDFObjectHandle::newUnicodeString(value.toStdString()));
        field.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(llx, lly, urx, ury)));
        field.replaceKey("/DA",
            QPDFObjectHandle::newString(QStringLiteral("/CoBo %1 Tf 0 g").arg(fontSize, 0, 'g', 4).toStdString()));
        // 0 is left, 1 centred, 2 right; with any other value the entry is left out and the form's
        // default applies.
        if (alignment >= 0 && alignment <= 2)
            field.replaceKey("/Q", QPDFObjectHandle::newInteger(alignment));
        field.replaceKey("/P", p.getObjectHandle());
        QPDFObjectHandle page = p.getObjectHandle();
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(field);
        form.getKey("/Fields").appendItem(field);
    } catch (const PdfError &) {
        throw;
    } catch (const std::exception &error) {
        throw PdfError(
            QStringLiteral("Impossibile aggiungere il campo \"%1\" al modulo PDF (%2).").arg(name, detail(error)));
    }
}

// Draws the fields from their values and /DA strings, for viewers that do not do so themselves. A
// document without a form is left as it is.
void PdfDocument::generateFieldAppearances()
{
    try {
        QPDFObjectHandle form = m_pdf->getRoot().getKey("/AcroForm");
        if (!form.isDictionary())
            return;
        // The helper does nothing unless this flag is set, so it must come first.
        form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
        QPDFAcroFormDocumentHelper(*m_pdf).generateAppearancesIfNeeded();
    } catch (const std::exception &error) {
        throw PdfError(QStringLiteral("Impossibile disegnare i campi del modulo PDF (%1).").arg(detail(error)));
    }
}

// Loads the document just for the count, so it throws PdfError for the same files as load.
int pdfPageCount(const QString &path)
{
    return PdfDocument::load(path).pageCount();
}
