// Reads arbitrary bytes as a workbook, recomputes it and saves it back: it must fail with SpreadsheetError or
// give a workbook that saves and reads again.
#include "platform/spreadsheet/workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    const QString file = root.filePath("in.xlsx");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        Workbook w = Workbook::loadXlsx(file);
        if (w.sheetCount() > 0 && w.rowCount(0) > 0)
            w.setInput(0, 0, 0, QStringLiteral("=SOMMA(A2:B3)"));
        w.recalculate();
        w.saveXlsx(root.filePath("out.xlsx"));
        Workbook::loadXlsx(root.filePath("out.xlsx"));
    } catch (const ValtorError &) {
    }
    return 0;
}
