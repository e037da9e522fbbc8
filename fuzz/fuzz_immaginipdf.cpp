// Reads arbitrary bytes as a PDF file for its pictures: it must fail with PdfError or give pictures within the
// limits.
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
    const PdfImageLimits limiti {1 << 20, 20, 20, 4 * 1000 * 1000};
    try {
        for (const PdfImage &i : pdfImages(file, 10, limiti)) {
            if (qint64(i.width) * i.height > limiti.maxPixels || i.width <= 10 || i.height <= 10)
                std::abort();
        }
    } catch (const PdfError &) {
    }
    return 0;
}
