#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

// Limits on what is read from an outside PDF file.
struct PdfImageLimits {
    qint64 maxBytes = 256LL * 1024 * 1024;
    int maxPages = 500;
    int maxImages = 500;
    int maxPixels = 60 * 1000 * 1000; // width times height of one picture
};

// A picture embedded in a PDF file, in the order the document lists its images (page by page, each picture
// once, those inside form XObjects too). JPEG data comes as the file holds it; 8-bit grey, RGB or CMYK data and
// 1-bit CCITT fax data decoded into a picture; JBIG2 and JPEG 2000 pictures listed as not decodable.
struct PdfImage {
    int position = 0; // 1-based, in the document's image list (pictures left out keep their numbers)
    int width = 0;
    int height = 0;
    bool jpeg = false;
    QByteArray jpegData;
    QImage picture; // when not JPEG
    // The encoding ("JBIG2Decode", "JPXDecode") of a picture this program cannot decode; empty otherwise.
    QString undecodable;
};

// The pictures wider and taller than minSide pixels; throws PdfError for a file that cannot be read.
std::vector<PdfImage> pdfImages(const QString &path, int minSide = 10, const PdfImageLimits &limits = {});

// The same pictures listed without their data, the file kept open: each is read (its JPEG data, or decoded)
// only when asked for, so that a file of many large pictures takes the memory of one.
class PdfImageReader {
public:
    // Throws PdfError for a file that cannot be read.
    explicit PdfImageReader(const QString &path, int minSide = 10, const PdfImageLimits &limits = {});
    ~PdfImageReader();
    PdfImageReader(const PdfImageReader &) = delete;
    PdfImageReader &operator=(const PdfImageReader &) = delete;

    // Position, size, kind and the reason a picture cannot be decoded; no data.
    const std::vector<PdfImage> &images() const { return m_images; }
    // The picture at index of images() with its data: a null picture when its data cannot be decoded.
    PdfImage load(size_t index) const;

private:
    struct Document;
    QString m_path;
    std::unique_ptr<Document> m_document;
    std::vector<PdfImage> m_images;
};
// One page (0 the first) drawn at the resolution; throws PdfError.
QImage renderPdfPage(const QString &path, int page, double dpi = 200);

// The pages of one PDF file drawn one at a time, the file read once.
class PdfPageRenderer {
public:
    // Throws PdfError when the file cannot be read.
    explicit PdfPageRenderer(const QString &path);
    ~PdfPageRenderer();
    PdfPageRenderer(const PdfPageRenderer &) = delete;
    PdfPageRenderer &operator=(const PdfPageRenderer &) = delete;

    int pageCount() const;
    // Throws PdfError.
    QImage render(int page, double dpi = 200) const;

private:
    struct Document;
    QString m_path;
    std::unique_ptr<Document> m_document;
};
