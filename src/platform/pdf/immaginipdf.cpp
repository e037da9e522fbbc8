/*
 * Reads the pictures out of a PDF file with qpdf and draws its pages with Poppler. PdfImageReader
 * first lists the pictures by their dictionaries alone, and load() then fetches the data of one of
 * them, so a long document need not be decoded at once. JPEG data is handed over as it is, fax
 * data goes through libtiff, and other pictures are built from 8-bit samples. The size limits are
 * applied while listing, before picture data is decoded. Files that cannot be read end in a
 * PdfError with a text for the user.
 */
#include "immaginipdf.h"

#include "pdferror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <poppler-qt6.h>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <stdexcept>
#include <tiffio.h>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void damaged(const QString &path, const std::exception &error)
{
    throw PdfError(QStringLiteral("Il file PDF \"%1\" è danneggiato o non è un file PDF (%2).")
                       .arg(native(path), QString::fromLocal8Bit(error.what())));
}

void checkSize(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // Also refuses a directory. A limit of zero or less means no limit; the check comes before the
    // file is opened for parsing.
    if (!info.isFile())
        throw PdfError(QStringLiteral("Il file PDF \"%1\" non esiste.").arg(native(path)));
    if (maxBytes > 0 && info.size() > maxBytes)
        throw PdfError(QStringLiteral("Il file PDF \"%1\" è troppo grande per essere letto.").arg(native(path)));
}

// The filters of a stream, by name.
std::vector<std::string> filters(QPDFObjectHandle dict)
{
    // /Filter may be one name or an array of names, and the order is kept. A stream with no filter
    // gives an empty list. [/FlateDecode /DCTDecode] gives two names, so such a picture is not
    // mistaken for a bare JPEG.
    std::vector<std::string> out;
    QPDFObjectHandle f = dict.getKey("/Filter");
    if (f.isName())
        out.push_back(f.getName());
    else if (f.isArray())
        for (int i = 0; i < f.getArrayNItems(); ++i)
            if (f.getArrayItem(i).isName())
                out.push_back(f.getArrayItem(i).getName());
    return out;
}

int components(QPDFObjectHandle colourSpace)
{
    // The result is the number of samples per pixel, and 0 for a colour space not handled here, an
    // /Indexed palette for example; decoded() then gives a null picture.
    if (colourSpace.isName()) {
        const std::string n = colourSpace.getName();
        if (n == "/DeviceGray" || n == "/CalGray" || n == "/G")
            return 1;
        if (n == "/DeviceRGB" || n == "/CalRGB" || n == "/RGB")
            return 3;
        if (n == "/DeviceCMYK" || n == "/CMYK")
            return 4;
    }
    if (colourSpace.isArray() && colourSpace.getArrayNItems() >= 2 && colourSpace.getArrayItem(0).isName()
        && colourSpace.getArrayItem(0).getName() == "/ICCBased") {
        // An ICC colour space is an array whose second item is the profile's stream, and that
        // stream's /N tells the number of components.
        QPDFObjectHandle n = colourSpace.getArrayItem(1).getDict().getKey("/N");
        if (n.isInteger())
            return int(n.getIntValue());
    }
    return 0;
}

// Takes decoded bytes up to the picture's own size, then stops the decoding: a small picture whose stream
// inflates to gigabytes never fills the memory.
class BoundedBuffer : public Pipeline {
public:
    explicit BoundedBuffer(size_t limit)
        : Pipeline("valtor-bounded", nullptr)
        , m_limit(limit)
    {
        // At most 64 MiB is set aside in advance, so a picture that merely claims to be huge does
        // not take the memory before its data arrives.
        m_data.reserve(std::min<size_t>(limit, size_t(64) << 20));
    }
    void write(unsigned char const *data, size_t len) override
    {
        // m_data never grows past m_limit, so the subtraction cannot wrap. With a limit of 300,
        // 200 bytes held and 150 arriving, 100 are kept and the exception ends the decoding.
        const size_t room = m_limit - m_data.size();
        m_data.insert(m_data.end(), data, data + std::min(len, room));
        if (len > room) {
            m_overflow = true;
            throw std::length_error("picture data beyond its size");
        }
    }
    void finish() override { }
    const std::vector<unsigned char> &data() const { return m_data; }
    bool overflow() const { return m_overflow; }

private:
    size_t m_limit;
    std::vector<unsigned char> m_data;
    bool m_overflow = false;
};

// Raw 8-bit samples as a picture; a null picture for a layout not read here.
QImage decoded(QPDFObjectHandle image, int width, int height)
{
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
    if (!bpc.isInteger() || bpc.getIntValue() != 8)
        return {};
    const int n = components(dict.getKey("/ColorSpace"));
    if (n != 1 && n != 3 && n != 4)
        return {};
    // Computed in 64 bits, since width times height times four can exceed an int.
    const qint64 rowBytes = qint64(width) * n;
    BoundedBuffer buffer(size_t(rowBytes * height));
    try {
        // When the limit stops the decoding, the buffer holds exactly the picture's bytes, so that
        // case still gives a full picture.
        image.pipeStreamData(&buffer, nullptr, 0, qpdf_dl_generalized, true, false);
    } catch (const std::exception &) {
        // The data so far is what there is: enough or not is checked below.
    }
    // An RGB picture of 100 by 50 needs 15000 bytes; with one byte less it is given up, because
    // the loop below would read past the buffer.
    if (qint64(buffer.data().size()) < rowBytes * height)
        return {};
    const unsigned char *p = buffer.data().data();
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const unsigned char *s = p + rowBytes * y;
        for (int x = 0; x < width; ++x, s += n) {
            // One sample is grey, three are RGB, four are CMYK. For CMYK each ink is turned into
            // light and dimmed by black: cyan 51 with black 0 gives red 204, and black 255 gives 0
            // in all three channels.
            if (n == 1)
                line[x] = qRgb(s[0], s[0], s[0]);
            else if (n == 3)
                line[x] = qRgb(s[0], s[1], s[2]);
            else
                line[x] = qRgb((255 - s[0]) * (255 - s[3]) / 255, (255 - s[1]) * (255 - s[3]) / 255,
                    (255 - s[2]) * (255 - s[3]) / 255);
        }
    }
    return out;
}

// A 1-bit fax picture (CCITT group 3 or 4, the usual form of scanned deeds and plans), decoded by libtiff from
// a TIFF made in memory around the stream's own data; a null picture when it cannot be decoded.
struct MemoryTiff {
    QByteArray data;
    toff_t at = 0;
};

tmsize_t memoryRead(thandle_t h, void *out, tmsize_t n)
{
    auto *m = static_cast<MemoryTiff *>(h);
    // Near the end fewer bytes than asked for are returned, and 0 at the end, which libtiff takes
    // as a short read.
    const tmsize_t left = tmsize_t(m->data.size()) - tmsize_t(m->at);
    const tmsize_t k = std::max<tmsize_t>(0, std::min(n, left));
    std::memcpy(out, m->data.constData() + m->at, size_t(k));
    m->at += toff_t(k);
    return k;
}
tmsize_t memoryWrite(thandle_t, void *, tmsize_t)
{
    // The file is opened for reading, so there is nothing to store; the function exists because
    // libtiff asks for a write callback.
    return 0;
}
toff_t memorySeek(thandle_t h, toff_t offset, int whence)
{
    auto *m = static_cast<MemoryTiff *>(h);
    const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? toff_t(m->data.size()) : 0;
    // Held within the data, so that memoryRead() never starts from a pointer past the buffer.
    m->at = std::min<toff_t>(base + offset, toff_t(m->data.size()));
    return m->at;
}
int memoryClose(thandle_t)
{
    // Nothing to release: the bytes belong to the MemoryTiff in decodedFax().
    return 0;
}
toff_t memorySize(thandle_t h)
{
    return toff_t(static_cast<MemoryTiff *>(h)->data.size());
}

// A little-endian TIFF of one strip holding the fax data.
QByteArray faxTiff(const QByteArray &fax, int width, int height, int compression, int t4Options)
{
    struct Tag {
        quint16 tag, type;
        quint32 count, value;
    };
    // TIFF wants the entries in ascending order of tag, so a new one must go in its place; 292 is
    // the highest and can be appended. The value of 273 is filled in below, once the number of
    // entries is known.
    std::vector<Tag> tags {{256, 4, 1, quint32(width)}, {257, 4, 1, quint32(height)}, {258, 3, 1, 1},
        {259, 3, 1, quint32(compression)}, {262, 3, 1, 0}, {273, 4, 1, 0}, {277, 3, 1, 1}, {278, 4, 1, quint32(height)},
        {279, 4, 1, quint32(fax.size())}};
    if (compression == 3)
        tags.push_back({292, 4, 1, quint32(t4Options)});
    // The length is given because the text holds a zero byte, where a plain C string would end.
    QByteArray t("II\x2A\x00", 4);
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            t.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto le16 = [&](quint16 v) {
        t.append(char(v & 0xFF));
        t.append(char(v >> 8));
    };
    // The directory starts at byte 8, right after this header.
    le32(8);
    le16(quint16(tags.size()));
    // Header, entry count, 12 bytes for each entry, then the closing offset: nine entries put the
    // data at 8 + 2 + 108 + 4 = 122, ten put it at 134.
    const quint32 dataOffset = quint32(8 + 2 + tags.size() * 12 + 4);
    for (Tag &g : tags) {
        if (g.tag == 273)
            g.value = dataOffset;
        le16(g.tag);
        le16(g.type);
        le32(g.count);
        // A 16-bit value takes the first half of the four-byte field and zeros fill the rest, so
        // every entry stays 12 bytes long.
        if (g.type == 3) {
            le16(quint16(g.value));
            le16(0);
        } else {
            le32(g.value);
        }
    }
    // A zero offset says that no other directory follows; the fax data comes next.
    le32(0);
    return t + fax;
}

QImage decodedFax(QPDFObjectHandle image, int width, int height)
{
    QPDFObjectHandle dict = image.getDict();
    // The raw stream is handed to libtiff, so fax coding must be its one and only filter; under a
    // second filter the raw bytes would not be fax data.
    if (filters(dict).size() != 1)
        return {};
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    // With an array of parameters the first item belongs to the first filter, here the sole one.
    if (parms.isArray() && parms.getArrayNItems() > 0)
        parms = parms.getArrayItem(0);
    const auto integer = [&](const char *key, long long fallback) {
        // A missing key, a value of another type or no parameters at all give the fallback. The
        // fallbacks used below are the defaults of the PDF standard.
        QPDFObjectHandle v = parms.isDictionary() ? parms.getKey(key) : QPDFObjectHandle::newNull();
        return v.isInteger() ? v.getIntValue() : fallback;
    };
    const auto boolean = [&](const char *key) {
        QPDFObjectHandle v = parms.isDictionary() ? parms.getKey(key) : QPDFObjectHandle::newNull();
        return v.isBool() && v.getBoolValue();
    };
    const long long k = integer("/K", 0);
    const long long columns = integer("/Columns", 1728);
    // libtiff fills rows of the width declared in the TIFF, so a stream coded for another row
    // length would come out skewed.
    if (columns != width)
        return {};
    std::shared_ptr<Buffer> raw = image.getRawStreamData();
    // A negative /K is group 4; zero is group 3 in one dimension; a positive one is group 3 in two
    // dimensions. So -1 gives compression 4 and no options entry, while 2 gives compression 3 with
    // options 1. The object must outlive the TIFF handle, which keeps its address.
    MemoryTiff memory {faxTiff(QByteArray(reinterpret_cast<const char *>(raw->getBuffer()), qsizetype(raw->getSize())),
                           width, height, k < 0 ? 4 : 3, k > 0 ? 1 : 0),
        0};
    // These handlers are global to libtiff, so its messages are silenced for the whole process,
    // not just for this picture.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // The "m" turns memory mapping off, which is why the two mapping callbacks can be left out.
    TIFF *tiff = TIFFClientOpen(
        "fax", "rm", &memory, memoryRead, memoryWrite, memorySeek, memoryClose, memorySize, nullptr, nullptr);
    if (!tiff)
        return {};
    // One bit per pixel, as libtiff delivers the rows, so each is decoded straight into the
    // picture without a copy.
    QImage out(width, height, QImage::Format_Mono);
    out.setColorCount(2);
    // The fax's own convention: a set bit is black; /BlackIs1 or a /Decode of [1 0] swaps it.
    QPDFObjectHandle decode = dict.getKey("/Decode");
    // Comparing with != means that two swaps cancel out: /BlackIs1 true together with a /Decode of
    // [1 0] gives the normal colours again. The palette is exchanged and the bits stay as they
    // are.
    const bool inverted = boolean("/BlackIs1")
        != (decode.isArray() && decode.getArrayNItems() == 2 && decode.getArrayItem(0).isNumber()
            && decode.getArrayItem(0).getNumericValue() > 0.5);
    out.setColor(0, inverted ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    out.setColor(1, inverted ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    bool ok = true;
    // The first row that fails ends the loop and the whole picture is given up; the handle is
    // closed in either case.
    for (int y = 0; y < height && ok; ++y)
        ok = TIFFReadScanline(tiff, out.scanLine(y), uint32_t(y), 0) >= 0;
    TIFFClose(tiff);
    return ok ? out.convertToFormat(QImage::Format_RGB32) : QImage();
}

} // namespace

struct PdfImageReader::Document {
    // Kept open for the reader's whole life, because load() fetches the picture objects from it
    // later.
    QPDF pdf;
    std::vector<QPDFObjGen> objects; // of each listed picture
};

PdfImageReader::PdfImageReader(const QString &path, int minSide, const PdfImageLimits &limits)
    : m_path(path)
    , m_document(std::make_unique<Document>())
{
    checkSize(path, limits.maxBytes);
    QPDF &pdf = m_document->pdf;
    // Damage that qpdf can repair by itself is not reported; what it cannot read still throws.
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(path).constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (limits.maxPages > 0 && int(pages.size()) > limits.maxPages)
            throw PdfError(QStringLiteral("Il file PDF \"%1\" ha troppe pagine per essere letto.").arg(native(path)));
        // A picture used on many pages, such as a letterhead, is one object in the file and is
        // listed once.
        std::set<QPDFObjGen> seen;
        int position = 0;
        bool full = false;
        for (QPDFPageObjectHelper &page : pages) {
            // Pictures inside form XObjects (stamped or overlaid pages) are the document's pictures too.
            page.forEachImage(true, [&](QPDFObjectHandle &image, QPDFObjectHandle &, std::string const &) {
                // The walk over a page cannot be broken off from inside this callback, so once the
                // limit is passed the remaining calls return at once and the page loop stops
                // afterwards.
                if (full || !seen.insert(image.getObjGen()).second)
                    return;
                // Counts each distinct picture, also those left out below, so position can run
                // ahead of the index in the list and small pictures use up the limit too.
                if (++position > limits.maxImages) {
                    full = true;
                    return;
                }
                QPDFObjectHandle dict = image.getDict();
                QPDFObjectHandle w = dict.getKey("/Width");
                QPDFObjectHandle h = dict.getKey("/Height");
                if (!w.isInteger() || !h.isInteger())
                    return;
                PdfImage item;
                item.position = position;
                item.width = int(w.getIntValue());
                item.height = int(h.getIntValue());
                // Both sides must be larger than minSide: with 50, a picture 50 wide is left out
                // and one of 51 by 51 stays. The area is computed in 64 bits.
                if (item.width <= minSide || item.height <= minSide
                    || qint64(item.width) * item.height > limits.maxPixels)
                    return;
                const std::vector<std::string> f = filters(dict);
                // With this as the sole filter the raw stream is a complete JPEG, so load() can
                // pass it on without decoding.
                if (f.size() == 1 && f[0] == "/DCTDecode") {
                    item.jpeg = true;
                } else if (std::find(f.begin(), f.end(), "/JBIG2Decode") != f.end()
                    || std::find(f.begin(), f.end(), "/JPXDecode") != f.end()) {
                    // Kept in the list with the reason, so that the user knows why it cannot be taken.
                    item.undecodable = QString::fromStdString(f.back().substr(1));
                }
                // The two lists grow together, after the last early return, since load() uses one
                // index for both.
                m_images.push_back(std::move(item));
                m_document->objects.push_back(image.getObjGen());
            });
            if (full)
                break;
        }
    } catch (const PdfError &) {
        // Lets the message about too many pages through as it is, instead of wrapping it as a
        // damaged file.
        throw;
    } catch (const QPDFExc &error) {
        if (error.getErrorCode() == qpdf_e_password)
            throw PdfError(
                QStringLiteral("Il file PDF \"%1\" è protetto da password e non può essere letto.").arg(native(path)));
        damaged(path, error);
    } catch (const std::exception &error) {
        damaged(path, error);
    }
}

PdfImageReader::~PdfImageReader() = default;

PdfImage PdfImageReader::load(size_t index) const
{
    // An index out of range throws std::out_of_range, outside the try block, so it is not reported
    // as a damaged file.
    PdfImage item = m_images.at(index);
    if (!item.undecodable.isEmpty())
        return item;
    try {
        QPDFObjectHandle image = m_document->pdf.getObjectByObjGen(m_document->objects.at(index));
        if (item.jpeg) {
            std::shared_ptr<Buffer> raw = image.getRawStreamData();
            // Copies the bytes, since the buffer of qpdf is released at the end of this block.
            item.jpegData = QByteArray(reinterpret_cast<const char *>(raw->getBuffer()), qsizetype(raw->getSize()));
        } else {
            const std::vector<std::string> f = filters(image.getDict());
            // Either decoder may return a null picture without throwing, so the caller has to test
            // picture. A fax filter combined with others also goes to decodedFax(), which turns it
            // down.
            item.picture = std::find(f.begin(), f.end(), "/CCITTFaxDecode") != f.end()
                ? decodedFax(image, item.width, item.height)
                : decoded(image, item.width, item.height);
        }
    } catch (const QPDFExc &error) {
        damaged(m_path, error);
    } catch (const std::exception &error) {
        damaged(m_path, error);
    }
    return item;
}

std::vector<PdfImage> pdfImages(const QString &path, int minSide, const PdfImageLimits &limits)
{
    // The pictures are all held in memory together; a caller that can take them one by one uses
    // the reader and load() directly.
    const PdfImageReader reader(path, minSide, limits);
    std::vector<PdfImage> images;
    for (size_t i = 0; i < reader.images().size(); ++i) {
        PdfImage item = reader.load(i);
        // A picture whose data does not decode is left out; one this program cannot decode is listed.
        if (item.undecodable.isEmpty() && !item.jpeg && item.picture.isNull())
            continue;
        images.push_back(std::move(item));
    }
    return images;
}

namespace {

QImage renderPage(const Poppler::Document &document, const QString &path, int page, double dpi)
{
    // Pages are numbered from 0 here, while the messages add 1 for the user.
    std::unique_ptr<Poppler::Page> p(document.page(page));
    if (!p)
        throw PdfError(QStringLiteral("La pagina %1 del file PDF \"%2\" non esiste.").arg(page + 1).arg(native(path)));
    const QSizeF points = p->pageSizeF();
    // A page far larger than any paper is not drawn at full resolution.
    double resolution = dpi;
    // Page sizes are in points, 72 to the inch. An A4 page of 595 by 842 points at 300 dpi gives
    // about 8.7 million pixels, well under the limit.
    const double pixels = points.width() * points.height() * (dpi / 72) * (dpi / 72);
    // The pixel count grows with the square of the resolution, hence the root: 320 million pixels
    // at 300 dpi are four times too many, so the page is drawn at 150 dpi.
    if (pixels > 80e6)
        resolution = dpi * std::sqrt(80e6 / pixels);
    QImage image = p->renderToImage(resolution, resolution);
    if (image.isNull())
        throw PdfError(QStringLiteral("La pagina %1 del file PDF \"%2\" non può essere disegnata.")
                           .arg(page + 1)
                           .arg(native(path)));
    return image;
}

std::unique_ptr<Poppler::Document> loadDocument(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A file that needs a password does load, but stays locked, and its pages cannot be drawn; it
    // gets the same message as an unreadable one.
    if (!document || document->isLocked())
        throw PdfError(QStringLiteral("Il file PDF \"%1\" non può essere letto.").arg(native(path)));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

} // namespace

QImage renderPdfPage(const QString &path, int page, double dpi)
{
    // The temporary document lives until the end of this statement, long enough for the drawing.
    // The file is opened anew at every call, so several pages are better drawn through
    // PdfPageRenderer.
    return renderPage(*loadDocument(path), path, page, dpi);
}

struct PdfPageRenderer::Document {
    std::unique_ptr<Poppler::Document> poppler;
};

PdfPageRenderer::PdfPageRenderer(const QString &path)
    : m_path(path)
    , m_document(std::make_unique<Document>())
{
    // Throws when the file cannot be read, so a renderer that exists has a document, and
    // pageCount() and render() use it without a test.
    m_document->poppler = loadDocument(path);
}

PdfPageRenderer::~PdfPageRenderer() = default;

int PdfPageRenderer::pageCount() const
{
    return m_document->poppler->numPages();
}

QImage PdfPageRenderer::render(int page, double dpi) const
{
    return renderPage(*m_document->poppler, m_path, page, dpi);
}
