#include "imports/lettori/righevisura.h"
#include "imports/lettori/tabellevisura.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// Feeds arbitrary text, one piece per line, to the survey line reader with the owners and the target list
// of a new document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList righe = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    ClientDataSet tab, soggetti;
    CreaTabellaImmobiliVisura(tab);
    CreaTabellaSoggettiVisura(soggetti);
    ElencoImmobiliVisura elenco;
    ContestoRigheVisura ctx;
    ctx.lConFinestra = true;
    ctx.lNuovaPratica = size % 2 == 0;
    ctx.elenco = &elenco;
    ctx.provincia = [](const QString &c) { return c.left(2); };
    ctx.siglaSezione = [](const QString &n) { return n.left(1); };
    try {
        const EsitoRigheVisura esito = LeggiRigheVisura(righe, ctx, tab, &soggetti);
        if (esito.nRighe != tab.recordCount() || esito.nSpuntate > esito.nRighe)
            __builtin_trap();
    } catch (const ValtorError &) {
    }
    return 0;
}
