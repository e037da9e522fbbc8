// Reads any bytes as RTF, then writes the document and reads the result again.
#include "platform/richtext/rtferror.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

// The one application object serves all inputs. It is static because it must outlive every
// document the runs create.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Set before the application is built, since Qt picks its platform plugin then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy is made here; prepend below gives the array its own buffer, so the caller's bytes
    // stay untouched.
    QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!input.startsWith("{\\rtf"))
        input.prepend("{\\rtf1 ");
    try {
        QTextDocument document;
        RtfReader::read(input, document);
        const QByteArray written = RtfWriter::write(document);
        QTextDocument again;
        RtfReader::read(written, again);
    } catch (const RtfError &) {
    }
    return 0;
}
