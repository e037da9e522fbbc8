// Reads arbitrary bytes as the formula a user types into a cell (the Italian form) and as the formula a file
// holds (the English form), then computes the workbook: an error value is fine, a crash or a hang is not.
#include "platform/spreadsheet/workbook.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Workbook *w = [] {
        auto *b = new Workbook;
        b->addSheet(QStringLiteral("Stima"));
        b->addSheet(QStringLiteral("Dati"));
        b->setInput(0, 1, 0, QStringLiteral("10"));
        b->setInput(0, 1, 1, QStringLiteral("testo"));
        b->setInput(1, 0, 0, QStringLiteral("2,5"));
        return b;
    }();
    const QString testo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        w->setInput(0, 0, 0, QStringLiteral("=") + testo);
        w->recalculate();
        (void)w->displayText(0, 0, 0);
        w->setInput(0, 0, 2, testo);
        w->recalculate();
    } catch (const ValtorError &) {
    }
    return 0;
}
