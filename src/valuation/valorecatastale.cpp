/*
 * Works out the cadastral value of a row and the total for a property. CalcolaValoreCatastaleRiga
 * reads the row through a list of field names, reduces its right to one of four with
 * DirittoValoreCatastale and lets CalcolaValoreCatastale do the arithmetic on the tables MULTI.CDS
 * and USU.CDS. Both tables are loaded from the system folder at the moment they are needed, with
 * nothing cached between calls. CalcolaValoreCatastaleTotale then adds up the values stored in the
 * rows, so it has to run after they are up to date.
 */
#include "valorecatastale.h"

#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"
#include "tabellevalutazione.h"

#include <QDir>
#include <cmath>

// Each list starts with the name that stands for the whole list. The match is exact, letter case
// and apostrophes included, and a text found nowhere gives an empty string.
QString DirittoValoreCatastale(const QString &cDiritto)
{
    static const QStringList piena {QStringLiteral("PIENA PROPRIETA'"), QStringLiteral("PROPRIETA' SUPERFICIARIA"),
        QStringLiteral("PROPRIETA' PER L'AREA")};
    static const QStringList nuda {QStringLiteral("NUDA PROPRIETA'"), QStringLiteral("NUDA PROPRIETA' SUPERFICIARIA"),
        QStringLiteral("NUDA PROPRIETA' PER L'AREA")};
    static const QStringList usufrutto {QStringLiteral("USUFRUTTO"),
        QStringLiteral("USUFRUTTO SU PROPRIETA' SUPERFICIARIA"), QStringLiteral("USUFRUTTO SU PROPRIETA' PER L'AREA"),
        QStringLiteral("ABITAZIONE"), QStringLiteral("ABITAZIONE SU PROPRIETA' SUPERFICIARIA"), QStringLiteral("USO"),
        QStringLiteral("USO SU PROPRIETA' SUPERFICIARIA")};
    if (piena.contains(cDiritto))
        return piena.first();
    if (nuda.contains(cDiritto))
        return nuda.first();
    if (usufrutto.contains(cDiritto))
        return usufrutto.first();
    if (cDiritto == QLatin1String("USO/ABITAZIONE"))
        return cDiritto;
    return {};
}

bool EtaUsufruttoMancante(const QString &cSystemPath, const QString &cDiritto, int nEta)
{
    const QString cTipo = DirittoValoreCatastale(cDiritto);
    if (cTipo != QLatin1String("USUFRUTTO") && cTipo != QLatin1String("NUDA PROPRIETA'"))
        return false;
    ClientDataSet usu;
    usu.loadFromFile(QDir(cSystemPath).filePath(QStringLiteral("USU.CDS")));
    for (usu.first(); !usu.eof(); usu.next()) {
        // Both ends of a band belong to it: a band 51-53 covers 51, 52 and 53. A coefficient of 0
        // counts as missing, because CalcolaValoreCatastale applies only those above 0.
        if (usu.fieldByName(QStringLiteral("DAETA")).asInteger() <= nEta
            && nEta <= usu.fieldByName(QStringLiteral("AETA")).asInteger()
            && usu.fieldByName(QStringLiteral("COEFF")).asFloat() > 0)
            return false;
    }
    return true;
}

// The right must already be reduced by DirittoValoreCatastale: just the exact texts "NUDA
// PROPRIETA'" and "USUFRUTTO" are split by age, and any other is valued in full. For example,
// income 500, multiplier 120 and revaluation 1.05 give 63000; a share of 1/2 leaves 31500; with a
// coefficient of 40 the usufruct is 12600 and the bare ownership 18900, which add up to the 31500
// again.
double CalcolaValoreCatastale(const QString &cSystemPath, const QString &cCategoria, int nDivendo, double nRendita,
    int nDivore, const QString &cDiritto, int nEta)
{
    ClientDataSet multi;
    multi.loadFromFile(QDir(cSystemPath).filePath(QStringLiteral("MULTI.CDS")));
    double m = 0;
    double r = 0;
    if (multi.locate(QStringLiteral("CATEGORIA"), {cCategoria})) {
        m = multi.fieldByName(QStringLiteral("MULTIALTRO")).asFloat();
        r = multi.fieldByName(QStringLiteral("RIVALUTA")).asFloat();
    }
    double v = 0;
    if (m > 0) {
        v = nRendita * m * r;
        // The cast keeps the share from being an integer division, where 1/2 would be 0.
        v = nDivore > 0 ? double(nDivendo) / nDivore * v : 0;
    }
    const bool lNuda = cDiritto == QLatin1String("NUDA PROPRIETA'");
    if (lNuda || cDiritto == QLatin1String("USUFRUTTO")) {
        ClientDataSet usu;
        usu.loadFromFile(QDir(cSystemPath).filePath(QStringLiteral("USU.CDS")));
        usu.addIndex(
            QStringLiteral("PrimaryIndex"), QStringLiteral("DAETA;AETA"), IndexOption::Primary | IndexOption::Unique);
        usu.setIndexName(QStringLiteral("PrimaryIndex"));
        double c = 0;
        for (usu.first(); !usu.eof(); usu.next()) {
            if (usu.fieldByName(QStringLiteral("DAETA")).asInteger() <= nEta
                && nEta <= usu.fieldByName(QStringLiteral("AETA")).asInteger())
                c = usu.fieldByName(QStringLiteral("COEFF")).asFloat();
        }
        // When no band matches, c is still 0 and v stays the full-ownership value.
        if (c > 0)
            v = lNuda ? v - c / 100 * v : c / 100 * v;
    }
    if (v > 0) {
        // Up to the next cent.
        double w = Arrotonda(v, 6) * 100;
        // The tolerance keeps binary noise from adding a cent: 1.10 * 100 is a hair above 110 and
        // stays 110. A product a hair below a whole, as 0.29 * 100, gets the 1 and the floor
        // brings it to 29. A real fraction goes up: 100.001 becomes 100.01.
        if (w - std::floor(w) > 0.0000001)
            w += 1;
        v = Arrotonda(std::floor(w) / 100, 2);
    }
    return v;
}

void CalcolaValoreCatastaleRiga(const QString &cSystemPath, const QString &cListaCampi, ClientDataSet &ds)
{
    const QStringList campi = cListaCampi.split(u';', Qt::SkipEmptyParts);
    if (campi.size() < 9)
        return;
    // Fields are taken by position in the list, so its order is part of the contract; the names
    // themselves are free.
    const auto campo = [&](int i) -> Field & { return ds.fieldByName(campi.at(i)); };
    if (!campo(8).asBoolean())
        return;
    const QString cDiritto = DirittoValoreCatastale(campo(3).asString());
    double v = 0;
    // A right without value, or a register other than "CF" and "CT", writes 0 into the row and so
    // replaces an earlier value.
    if (!cDiritto.isEmpty()) {
        const QString cCatasto = campo(0).asString();
        const auto valore = [&](const QString &cCategoria) {
            return CalcolaValoreCatastale(cSystemPath, cCategoria, int(campo(4).asInteger()), campo(2).asFloat(),
                int(campo(5).asInteger()),
                cDiritto == QLatin1String("USO/ABITAZIONE") ? QStringLiteral("PIENA PROPRIETA'") : cDiritto,
                int(campo(6).asInteger()));
        };
        if (cCatasto == QLatin1String("CF"))
            v = valore(campo(1).asString());
        else if (cCatasto == QLatin1String("CT"))
            v = valore(QStringLiteral("TERRENI"));
    }
    InModifica(ds);
    campo(7).setAsFloat(v);
}

void CalcolaValoreCatastaleTotale(ClientDataSet &datiCatastali, ClientDataSet &immobili)
{
    if (!datiCatastali.isActive() || !immobili.isActive() || immobili.isEmpty())
        return;
    double totale = 0;
    {
        // The clone has a cursor of its own, so the scan does not move the rows the user is
        // looking at. With no rows the total written is 0.
        ClientDataSet righe;
        righe.cloneCursor(datiCatastali);
        for (righe.first(); !righe.eof(); righe.next())
            totale += righe.fieldByName(QStringLiteral("VALORECATASTALE")).asFloat();
    }
    InModifica(immobili);
    immobili.fieldByName(QStringLiteral("VALORECATASTALETOT")).setAsFloat(totale);
}
