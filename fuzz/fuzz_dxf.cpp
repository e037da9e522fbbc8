// Reads arbitrary bytes as a DXF drawing and draws what it found: it must fail with ValtorError or give a
// drawing whose extents and entities stay within the limits.
#include "imports/lettori/disegnodxf.h"
#include "platform/core/valtorerror.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_dxf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    const LimitiDxf limiti {1 << 20, 20000, 4};
    try {
        const DisegnoDxf d = LeggiDisegnoDxf(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz.dxf"), limiti);
        if (d.entita.size() > size_t(limiti.maxEntita))
            std::abort();
        QImage immagine(64, 64, QImage::Format_RGB32);
        QPainter p(&immagine);
        const QRectF e = d.estensione;
        QTransform t;
        if (e.width() > 0 && e.height() > 0 && std::isfinite(64 / e.width()) && std::isfinite(64 / e.height()))
            t = QTransform::fromScale(64 / e.width(), -64 / e.height()).translate(-e.left(), -e.bottom());
        DisegnaDxf(p, d, t, limiti.maxAnnidamento);
    } catch (const ValtorError &) {
    }
    return 0;
}
