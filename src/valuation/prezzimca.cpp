/*
 * Prices the characteristics of the comparables. CalcolaRapportoMercantile derives one ratio from
 * the comparables taken together, along with a text that shows the working; ImpostaPrezzoMarginale
 * then sets the marginal price of one characteristic on the current comparable, by the chosen
 * calculation. The ratio and its text are passed from the first to the second as arguments, so the
 * ratio must be computed before the records are priced by it. The record must be in edit state and
 * is not posted here.
 */
#include "prezzimca.h"

#include "calcoliprezzomca.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"

#include <QStringList>

namespace {

// Each step is rounded to eight decimals before the next uses it, so the sum adds the same figures
// the text is built from.
double R8(double v)
{
    return ArrotondaSemplice(v, 8);
}

// The space takes the place of the minus sign, so that positive and negative figures line up.
QString conSpazioSeNonNegativo(double v)
{
    return (v >= 0 ? QStringLiteral(" ") : QString()) + FormattaGenerale(v);
}

} // namespace

// Each pair is taken in both directions, which gives different rates since the divisor changes.
// With prices 1000 and 1100 and values 1 and 2, pair [1/2] gives -0.09090909 / -1 = 0.09090909 and
// pair [2/1] gives 0.1 / 1 = 0.1; the ratio is their mean, about 0.0954545.
double CalcolaRapportoMercantile(
    const std::vector<double> &aPrezzi, const std::vector<double> &aValori, QString &cTesto)
{
    cTesto.clear();
    const size_t n = std::min(aPrezzi.size(), aValori.size());
    double T = 0;
    int c = 0;
    QStringList saggi;
    QStringList rapporti;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            const double Pi = aPrezzi[i], Pj = aPrezzi[j], xi = aValori[i], xj = aValori[j];
            // Pj and xi - xj are divisors below. Equal values also rule out a comparable paired
            // with itself.
            if (!(Pi > 0 && Pj > 0 && xi != xj))
                continue;
            const double s = R8((Pi - Pj) / Pj);
            const double t = R8(s / (xi - xj));
            T = R8(T + t);
            ++c;
            const QString coppia = QStringLiteral("[%1/%2]: ").arg(i + 1).arg(j + 1);
            saggi << QStringLiteral("Saggio di variazione ") + coppia + u'(' + FormattaGenerale(Pi) + u'-'
                    + FormattaGenerale(Pj) + QStringLiteral(")/") + FormattaGenerale(Pj) + QStringLiteral(" = ")
                    + conSpazioSeNonNegativo(s);
            rapporti << QStringLiteral("Rapporto mercantile unitario ") + coppia
                    + conSpazioSeNonNegativo(s).rightJustified(11, u' ') + QStringLiteral("/(") + FormattaGenerale(xi)
                    + u'-' + FormattaGenerale(xj) + QStringLiteral(") = ") + conSpazioSeNonNegativo(t);
        }
    }
    if (c == 0)
        return 0;
    const double risultato = R8(T / c);
    const QString crlf = QStringLiteral("\r\n");
    cTesto = saggi.join(crlf) + crlf + crlf + rapporti.join(crlf) + crlf + crlf
        + QStringLiteral("Rapporto mercantile: ") + FormattaGenerale(T) + u'/' + QString::number(c)
        + QStringLiteral(" = ") + FormattaGenerale(risultato);
    return risultato;
}

void ImpostaPrezzoMarginale(ClientDataSet &MCA, const CaratteristicaMCA &c, CalcoloPrezzoMCA calcolo,
    double nRapportoMercantile, const QString &cTestoRapporto)
{
    auto campo = [&](const char *cPrefisso) -> Field & { return MCA.fieldByName(c.campo(cPrefisso)); };
    Field &marginale = campo("PREZZOMARGINALE");
    const double nPrezzo = MCA.fieldByName(QStringLiteral("PREZZO")).asFloat();
    const double nPercentuale = campo("PERCENTUALE").asFloat();
    switch (calcolo) {
    case CalcoloPrezzoMCA::Escluso:
    case CalcoloPrezzoMCA::SistemaDiStima:
        marginale.setAsFloat(0);
        break;
    case CalcoloPrezzoMCA::SaggioCalcolato:
        campo("RAPPORTOMERCANTILE").setAsFloat(nRapportoMercantile);
        marginale.setAsFloat(nPrezzo * nRapportoMercantile);
        campo("CALCOLORM").setAsString(cTestoRapporto);
        break;
    case CalcoloPrezzoMCA::PercentualePrezzo:
        // A price of 200000 at 5 per cent gives 10000.
        marginale.setAsFloat(nPrezzo * nPercentuale / 100);
        break;
    case CalcoloPrezzoMCA::PrezzoAlMq:
        marginale.setAsFloat(
            MCA.fieldByName(QStringLiteral("SUPERFICIE")).asFloat() * campo("PREZZOMARGINALEUNI").asFloat());
        break;
    case CalcoloPrezzoMCA::PercentualeMedioMinimo:
        marginale.setAsFloat(
            MCA.fieldByName(QStringLiteral("PREZZOMARGINALESUPERFICIE")).asFloat() * nPercentuale / 100);
        break;
    case CalcoloPrezzoMCA::PercentualePiano:
        // The floor: a higher floor than the subject's is priced on the price, a lower one on the price
        // without the percentage.
        if (c.lettura == CaratteristicaMCA::Lettura::Piano && campo("DIFFERENZIALE").asLargeInt() >= 0)
            marginale.setAsFloat(nPrezzo * nPercentuale / 100);
        else if (1 + nPercentuale / 100 == 0)
            marginale.setAsFloat(0); // a percentage of -100 leaves no price to take it from
        else
            marginale.setAsFloat(nPrezzo - nPrezzo / (1 + nPercentuale / 100));
        break;
    case CalcoloPrezzoMCA::PrezzoVetusta:
        // Stops before VITA, PREZZONUOVO and VETUSTA are looked up, which the other
        // characteristics do not have.
        if (!c.lVetusta)
            break;
        // A life below 1 gives 0 and avoids a division by zero. Otherwise the new price falls in
        // proportion to age: 10000 new, age 5 and life 20 give 10000 * (1 - 0.25) = 7500.
        if (const int nVita = campo("VITA").asInteger(); nVita < 1)
            marginale.setAsFloat(0);
        else
            marginale.setAsFloat(
                double(campo("PREZZONUOVO").asLargeInt()) * (1 - double(campo("VETUSTA").asInteger()) / double(nVita)));
        break;
    case CalcoloPrezzoMCA::Prezzo:
    case CalcoloPrezzoMCA::Ignoto:
        break;
    }
}
