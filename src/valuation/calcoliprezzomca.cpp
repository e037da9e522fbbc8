/*
 * Translates between the stored code of a price calculation, its enum value and its description,
 * all from one table. The table's row order is also the order of the offered choices, which is why
 * the codes in it are not ascending. Lookups scan the table, and a code without a row becomes
 * Ignoto.
 */
#include "valuation/calcoliprezzomca.h"

namespace {

using C = CalcoloPrezzoMCA;

struct VoceCalcolo {
    CalcoloPrezzoMCA calcolo;
    const char *codice;
    const char *descrizione;
};

// In the order of the drop-down.
constexpr VoceCalcolo voci[]
    = {{C::Escluso, "0", "Escludi dal calcolo"}, {C::SaggioCalcolato, "1", "Saggio di variazione dei prezzi calcolato"},
        {C::SistemaDiStima, "2", "Sistema di stima"}, {C::PercentualePrezzo, "3", "Percentuale del prezzo"},
        {C::PercentualePiano, "7", "Percentuale del prezzo (livello di piano)"}, {C::PrezzoAlMq, "4", "Prezzo al mq"},
        {C::Prezzo, "5", "Prezzo"}, {C::PrezzoVetusta, "8", "Prezzo (1-vetustà/vita utile)"},
        {C::PercentualeMedioMinimo, "6", "Percentuale del prezzo medio minimo"}};

// Null for a value without a row, such as Ignoto; callers must allow for it.
const VoceCalcolo *voceDi(CalcoloPrezzoMCA calcolo)
{
    for (const VoceCalcolo &v : voci)
        if (v.calcolo == calcolo)
            return &v;
    return nullptr;
}

} // namespace

// Surrounding blanks are ignored, but the rest must match exactly: " 3 " gives PercentualePrezzo,
// "03" gives Ignoto.
CalcoloPrezzoMCA CalcoloPrezzoMCADaCodice(const QString &cCodice)
{
    const QString c = cCodice.trimmed();
    for (const VoceCalcolo &v : voci)
        if (c == QLatin1String(v.codice))
            return v.calcolo;
    return C::Ignoto;
}

QString CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA calcolo)
{
    const VoceCalcolo *v = voceDi(calcolo);
    return v ? QString::fromLatin1(v->codice) : QString();
}

QString DescrizioneTipoCalcoloMCA(const QString &cCodice)
{
    const VoceCalcolo *v = voceDi(CalcoloPrezzoMCADaCodice(cCodice));
    // The fallback relies on the table keeping its Escluso row. The descriptions contain accented
    // letters, hence UTF-8.
    return QString::fromUtf8((v ? v : voceDi(C::Escluso))->descrizione);
}

bool CalcoloInPercentuale(CalcoloPrezzoMCA calcolo)
{
    return calcolo == C::PercentualePrezzo || calcolo == C::PercentualeMedioMinimo || calcolo == C::PercentualePiano;
}

// Of the nine rows, kind -1 gets eight (no PrezzoVetusta), kind 3 eight (no PercentualePiano) and
// kind -2 seven.
QList<std::pair<QString, QString>> TipiCalcoloMCA(int nTipo)
{
    QList<std::pair<QString, QString>> l;
    for (const VoceCalcolo &v : voci) {
        // The floor's own percentage only to the floor; the age-based price to services, plants and free ones.
        if (v.calcolo == C::PercentualePiano && nTipo != -1)
            continue;
        if (v.calcolo == C::PrezzoVetusta && !(nTipo == -6 || nTipo == -7 || nTipo > 0))
            continue;
        l.append({QString::fromLatin1(v.codice), QString::fromUtf8(v.descrizione)});
    }
    return l;
}
