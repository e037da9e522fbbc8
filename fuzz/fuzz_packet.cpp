#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the packet readers; a table that loads is saved again in every form and reloaded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    ClientDataSet ds;
    try {
        ds.loadFromBytes(input);
    } catch (const DataSetError &) {
        return 0;
    }
    for (PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml, PacketFormat::XmlUtf8}) {
        const QByteArray saved = ds.saveToBytes(format);
        ClientDataSet again;
        again.loadFromBytes(saved);
        if (again.recordCount() != ds.recordCount() || again.saveToBytes(format) != saved)
            __builtin_trap();
    }
    return 0;
}
