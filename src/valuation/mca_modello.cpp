/*
 * Holds the fixed table of market-comparison characteristics and uses it to fill in starting data.
 * The table ties each characteristic to its columns in the property and comparables tables, so
 * code can loop over it instead of naming fields, as ValoriDefaultMCA does for the calculation
 * types. The two filling routines differ in who saves: InizializzaComparabiliMCA posts its own
 * rows, while ValoriDefaultMCA only sets fields on a record that the caller has already put in
 * edit or insert state and must post.
 */
#include "mca_modello.h"

#include "calcoliprezzomca.h"
#include "platform/dataset/clientdataset.h"

using L = CaratteristicaMCA::Lettura;

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<CaratteristicaMCA, nCaratteristicheMCA> &CaratteristicheMCA()
{
    // The order of the rows is the order of computation. The level kind has to be given for each
    // row because it does not follow the position: PANORAMA stands fifth with kind 3, and SERVIZI
    // has 17 because 11 to 16 belong to the surfaces. Column names are also spelled out, as they
    // do not always follow the suffix: MANUTENZIONE has its price in PREZZOSTATOMANUTENZIONE.
    static const std::array<CaratteristicaMCA, nCaratteristicheMCA> caratteristiche = {{
        {"PIANO", "TIPOCALCOLOPIANO", "ORDINECALCOLOPIANO", "LIVELLODIPIANO", "VALOREPIANO", "PREZZOPIANO", 1, L::Piano,
            false},
        {"MANUTENZIONE", "TIPOCALCOLOMAN", "ORDINECALCOLOMAN", "STATOMANUTENZIONE", "VALORESTATOMANUTENZIONE",
            "PREZZOSTATOMANUTENZIONE", 2, L::Intero, false},
        {"ORIENTAMENTO", "TIPOCALCOLOORI", "ORDINECALCOLOORI", "ORIENTAMENTO", "VALOREORIENTAMENTO",
            "PREZZOORIENTAMENTO", 4, L::Intero, false},
        {"AFFACCI", "TIPOCALCOLOAFF", "ORDINECALCOLOAFF", "AFFACCI", "VALOREAFFACCI", "PREZZOAFFACCI", 5, L::Intero,
            false},
        {"PANORAMA", "TIPOCALCOLOPAN", "ORDINECALCOLOPAN", "PANORAMA", "VALOREPANORAMA", "PREZZOPANORAMA", 3, L::Intero,
            false},
        {"SERVIZI", "TIPOCALCOLOSER", "ORDINECALCOLOSER", "SERVIZI", "VALORESERVIZI", "PREZZOSERVIZI", 17, L::Intero,
            true},
        {"IMPIANTI", "TIPOCALCOLOIMP", "ORDINECALCOLOIMP", "IMPIANTI", "VALOREIMPIANTI", "PREZZOIMPIANTI", 18,
            L::Intero, true},
        {"LIBERO1", "TIPOCALCOLOLIB1", "ORDINECALCOLOLIB1", "LIBERO1", "VALORELIBERO1", "PREZZOLIBERO1", 6, L::Libero,
            true},
        {"LIBERO2", "TIPOCALCOLOLIB2", "ORDINECALCOLOLIB2", "LIBERO2", "VALORELIBERO2", "PREZZOLIBERO2", 7, L::Libero,
            true},
        {"LIBERO3", "TIPOCALCOLOLIB3", "ORDINECALCOLOLIB3", "LIBERO3", "VALORELIBERO3", "PREZZOLIBERO3", 8, L::Libero,
            true},
        {"LIBERO4", "TIPOCALCOLOLIB4", "ORDINECALCOLOLIB4", "LIBERO4", "VALORELIBERO4", "PREZZOLIBERO4", 9, L::Libero,
            true},
        {"LIBERO5", "TIPOCALCOLOLIB5", "ORDINECALCOLOLIB5", "LIBERO5", "VALORELIBERO5", "PREZZOLIBERO5", 10, L::Libero,
            true},
    }};
    return caratteristiche;
}

bool InizializzaComparabiliMCA(ClientDataSet &MCA, int nIdImmobile)
{
    // One existing row, of either sort, is enough to leave the table alone, so a second call adds
    // nothing.
    if (!MCA.isEmpty())
        return false;
    auto aggiungi = [&](const QString &cDescrizione, int nSubject, int nOrdine) {
        MCA.append();
        MCA.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        MCA.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cDescrizione);
        MCA.fieldByName(QStringLiteral("INCLUDI")).setAsBoolean(true);
        MCA.fieldByName(QStringLiteral("SUBJECT")).setAsInteger(nSubject);
        MCA.fieldByName(QStringLiteral("ORDINE")).setAsInteger(nOrdine);
        MCA.post();
    };
    for (int i = 1; i <= 3; ++i)
        aggiungi(QStringLiteral("COMPARABLE %1").arg(i), 0, i);
    // The large ORDINE keeps the subject after the comparables, which start at 1 to 3, when rows
    // are sorted by it.
    aggiungi(QStringLiteral("SUBJECT"), 1, nOrdineSubject);
    return true;
}

void ValoriDefaultMCA(ClientDataSet &IMMOBILI)
{
    auto testo
        = [&](const QString &cCampo, const QString &cValore) { IMMOBILI.fieldByName(cCampo).setAsString(cValore); };
    testo(QStringLiteral("TIPOLOGIAIMMOBILEMCA"), QStringLiteral("1"));
    // Sets each characteristic to excluded first; floor and maintenance get their own type
    // afterwards, so these lines must stay below the loop.
    for (const CaratteristicaMCA &c : CaratteristicheMCA())
        testo(QLatin1String(c.cCampoTipo), CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::Escluso));
    testo(QStringLiteral("TIPOCALCOLOPIANO"), CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::PercentualePiano));
    testo(QStringLiteral("TIPOCALCOLOMAN"), CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::PrezzoAlMq));
    for (int n = 1; n <= 5; ++n) {
        testo(QStringLiteral("ETICHETTALIB%1").arg(n), QStringLiteral("Caratteristica libera %1:").arg(n));
        testo(QStringLiteral("TIPOCALCOLOSUPSEC%1").arg(n), CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::Escluso));
        testo(QStringLiteral("ETICHETTASUPSEC%1").arg(n), QStringLiteral("Superficie secondaria %1:").arg(n));
    }
    testo(QStringLiteral("TIPOCALCOLOSUPEXT"), CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::Escluso));
    IMMOBILI.fieldByName(QStringLiteral("TIPODETRAZIONESUPEXT")).setAsInteger(0);
    testo(QStringLiteral("MODALITAVERIFICAMCA"), QStringLiteral("0"));
    // A new property is estimated for the whole, 1/1.
    IMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO")).setAsInteger(1);
    IMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVORE")).setAsInteger(1);
}
