// Reads arbitrary bytes as a DXF drawing: it must fail with ValtorError or give a drawing within the limits,
// with finite extents.
#include "imports/lettori/disegnodxf.h"
#include "platform/core/valtorerror.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The program's own limits, so that what passes here passes in the dialog.
    const LimitiDxf limiti {};
    try {
        const DisegnoDxf d = LeggiDisegnoDxf(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz.dxf"), limiti);
        if (d.entita.size() > size_t(limiti.maxEntita) || d.visite > limiti.maxVisite)
            std::abort();
        const QRectF e = d.estensione;
        if (!std::isfinite(e.left()) || !std::isfinite(e.right()) || !std::isfinite(e.top())
            || !std::isfinite(e.bottom()))
            std::abort();
    } catch (const ValtorError &) {
    }
    return 0;
}
