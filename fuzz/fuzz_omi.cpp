#include "platform/core/valtorerror.h"
#include "valuation/zoneomi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

void scrivi(const QString &cFile, const QByteArray &dati)
{
    QFile f(cFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
        __builtin_trap();
}

} // namespace

// Arbitrary bytes as a semester of the agency (the zone file before the first NUL, the quotation file after
// it) converted into its tables, and as the consultation service's page read for zones and quotations. A
// refusal is fine, a crash or a hang is not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir cartella;
    const QByteArray dati(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = dati.indexOf('\0');
    const QDir dir(cartella.path());
    const QString cZone = dir.filePath(QStringLiteral("QI_1_1_20181_ZONE.csv"));
    const QString cValori = dir.filePath(QStringLiteral("QI_1_1_20181_VALORI.csv"));
    scrivi(cZone, nul < 0 ? dati : dati.left(nul));
    scrivi(cValori, nul < 0 ? dati : dati.mid(nul + 1));
    const QString cComune = dir.filePath(QStringLiteral("comune"));
    try {
        const SemestreOMI s = ConvertiSemestreOMI(cZone, cValori, cComune);
        if (s.nZone < 0 || s.nQuotazioni < 0)
            __builtin_trap();
    } catch (const ValtorError &) {
    }
    QDir(cComune).removeRecursively();

    const QString cPagina = QString::fromUtf8(dati);
    (void)ZoneDaPaginaOMI(cPagina);
    for (const QuotazioneOMI &q : QuotazioniDaPaginaOMI(cPagina))
        if (q.nDestinazione < 1 || q.nDestinazione > 4)
            __builtin_trap();
    return 0;
}
