// Readers of outside files on large crafted inputs: each must stay linear in the size of what it reads.
#include "imports/lettori/tabellevisura.h"
#include "imports/runo.h"
#include "platform/archive/ziparchive.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A fixed-width record of an inheritance declaration: each text at its 1-based column.
QByteArray record(const char *tipo, std::initializer_list<std::pair<int, QByteArray>> campi)
{
    QByteArray riga(tipo);
    for (const auto &[colonna, testo] : campi) {
        if (riga.size() < colonna - 1 + testo.size())
            riga = riga.leftJustified(colonna - 1 + testo.size(), ' ');
        riga.replace(colonna - 1, testo.size(), testo);
    }
    return riga + "\r\n";
}

// A declaration of n subjects, n items and n share lines per note of ten items.
QByteArray dichiarazione(int n)
{
    QByteArray d = record("01", {{7, "UFFICIO DI FORLI'"}, {161, "12062024"}, {169, "1234"}, {174, "9"}})
        + record("02", {{7, "BIANCHI"}, {35, "GIUSEPPE"}});
    for (int i = 0; i < n; ++i)
        d += record("04",
            {{7, "1"}, {8, QByteArray::number(i).rightJustified(4, '0')}, {13, "ROSSI"}, {41, "MARIO"}, {72, "FORLI'"},
                {112, "FC"}, {114, "05031950"}, {122, "1"}, {123, "1"}, {124, "RSSMRA50C05D704X"}});
    for (int i = 0; i < n; ++i)
        d += record("05",
            {{13, "FORLI'"}, {53, "FC"}, {55, "CF"}, {77, "3"}, {81, QByteArray::number(i)}, {144, "2"},
                {148, "A/2"}, {193, "00000123456"}, {215, "1"}, {223, "1"}, {231, "PIENA PROPRIETA'"},
                {287, QByteArray::number(i / 10 + 1)}});
    for (int i = 0; i < n; ++i)
        d += record("13",
            {{3, QByteArray::number(i / 10 + 1)}, {11, QByteArray::number(i).rightJustified(4, '0')}, {15, "1"},
                {23, "10"}, {31, "01"}});
    return d;
}

void BM_RunoLarge(benchmark::State &state)
{
    const QByteArray dati = dichiarazione(int(state.range(0)));
    for (auto _ : state) {
        TabelleRuno t;
        ElencoImmobiliVisura elenco;
        ContestoRuno c;
        c.elenco = &elenco;
        c.valoreCatastale = [](const QString &, int, double rendita, int, const QString &, int) { return rendita; };
        benchmark::DoNotOptimize(LeggiFileRuno(dati, t, c));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * dati.size());
}
BENCHMARK(BM_RunoLarge)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A document archive of many empty members, as a hostile one may hold.
void BM_ZipManyEmptyMembers(benchmark::State &state)
{
    QTemporaryDir cartella;
    const QString archivio = cartella.filePath(QStringLiteral("molti.RI3"));
    {
        ZipWriter w(archivio);
        for (int i = 0; i < state.range(0); ++i)
            w.addData(QStringLiteral("M%1.XML").arg(i), QByteArray());
        w.commit();
    }
    int n = 0;
    for (auto _ : state) {
        ZipReader r(archivio);
        r.extractAll(cartella.filePath(QStringLiteral("uscita%1").arg(n++)), {});
    }
}
BENCHMARK(BM_ZipManyEmptyMembers)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
