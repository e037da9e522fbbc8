#include "imports/lettori/tabellevisura.h"
#include "imports/runo.h"
#include "platform/core/valtorerror.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Reads arbitrary bytes as an inheritance declaration, alternately for the wizard (subjects, items and the
// target list) and for the parcels of one property: a refusal is fine, a crash or a hang is not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray dati(reinterpret_cast<const char *>(data), qsizetype(size));
    TabelleRuno t;
    ElencoImmobiliVisura elenco;
    ContestoRuno c;
    if (size % 2 == 0) {
        c.nTipoImportazione = 3;
        c.nUltimoIdSoggetto = 40;
        c.elenco = &elenco;
    } else {
        c.nTipoImportazione = 2;
        c.nIDImmobile = 5;
        c.nTipoImmobile = 1;
        c.nTipoFocalizzato = 1;
        c.cComuneImmobile = QStringLiteral("forli'");
    }
    c.valoreCatastale = [](const QString &, int nDivendo, double nRendita, int nDivore, const QString &, int) {
        return nDivore != 0 ? nRendita * nDivendo / nDivore : 0.0;
    };
    try {
        const EsitoRuno esito = LeggiFileRuno(dati, t, c);
        if (esito.nSpuntati > t.IMMOBILI.recordCount())
            __builtin_trap();
    } catch (const ValtorError &) {
    }
    return 0;
}
