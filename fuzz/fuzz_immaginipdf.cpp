// Reads arbitrary bytes as a PDF file and takes its pictures: it must fail with PdfError or give pictures within
// the limits, never crash, hang or exhaust the memory.
#include "platform/pdf/immaginipdf.h"
#include "platform/pdf/pdferror.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    const QString file = root.filePath("in.pdf");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const PdfImageLimits limiti {};
    try {
        for (const PdfImage &i : pdfImages(file, 10, limiti)) {
            if (qint64(i.width) * i.height > limiti.maxPixels
                || (!i.jpeg && i.picture.isNull() && i.undecodable.isEmpty()))
                std::abort();
        }
    } catch (const ValtorError &) {
    }
    return 0;
}
