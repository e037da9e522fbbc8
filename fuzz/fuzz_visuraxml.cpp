#include "imports/lettori/tabellevisura.h"
#include "imports/lettori/visuraxml.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the XML survey reader: it reads rows or refuses the file, and a refused file
// leaves no row behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    try {
        const int n = LeggiRigheVisuraXML(input, tab, [](const QString &c) { return c; });
        if (n != tab.recordCount())
            __builtin_trap();
    } catch (const ValtorError &) {
        if (tab.recordCount() != 0)
            __builtin_trap();
    }
    return 0;
}
