// Unpacks arbitrary bytes as a document archive: it must fail cleanly or write only plain files directly in
// the target folder, within the caps.
#include "platform/archive/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    const QString archive = root.filePath("in.zip");
    const QString folder = root.filePath("out");
    {
        QFile f(archive);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir().mkpath(folder);
    const ZipLimits limits {1 << 20, 4 << 20, 200};
    bool extracted = false;
    try {
        ZipReader reader(archive, limits);
        reader.extractAll(folder);
        extracted = true;
    } catch (const ArchiveError &) {
    }
    qint64 total = 0;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || entry.isExecutable())
            std::abort();
        total += entry.size();
    }
    // A failed unpack leaves nothing; a successful one stays within the caps.
    if ((!extracted && !entries.isEmpty()) || total > limits.maxTotalSize)
        std::abort();
    if (QFileInfo::exists(root.filePath("x"))
        || QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() != 2)
        std::abort();
    QDir(folder).removeRecursively();
    return 0;
}
