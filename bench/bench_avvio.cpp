// Start-up of the program: the main window created and shown, with the lookup tables of the shipped system
// folder loaded; and the loading of those tables alone (the municipalities are the largest).
#include "common/tabellericerca.h"
#include "platform/registry/registry.h"
#include "platform/ui/prompter.h"
#include "shell/avvio.h"
#include "shell/tmainform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A user's installation in a temporary folder: settings of both roots, and a copy of the shipped system folder.
struct Installazione {
    QTemporaryDir radice;

    Installazione()
    {
        const QDir r(radice.path());
        for (const char *nome : {"etc", "home", "bin", "Sistema", "Testi", "Documenti", "temp"})
            r.mkpath(QLatin1String(nome));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(r.filePath("etc")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(r.filePath("home")));
        const QDir spedita(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"));
        for (const QString &file : spedita.entryList(QDir::Files))
            QFile::copy(spedita.filePath(file), r.filePath(QStringLiteral("Sistema/") + file));
        Registry registro(RegistryRoot::LocalMachine);
        registro.openKey(cChiaveProdotto, true);
        registro.writeString(QStringLiteral("BinPath"), r.filePath("bin"));
        registro.writeString(QStringLiteral("TempPath"), r.filePath("temp"));
        registro.writeString(QStringLiteral("TestiPath"), r.filePath("Testi"));
        registro.writeString(QStringLiteral("DataPath"), r.filePath("Documenti"));
        registro.writeString(QStringLiteral("SystemPath"), r.filePath("Sistema"));
    }
    QString sistema() const { return QDir(radice.path()).filePath("Sistema"); }
};

void BM_AvvioFinestraPrincipale(benchmark::State &state)
{
    Installazione installazione;
    for (auto _ : state) {
        TMainForm form;
        form.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form.tabelleRicerca().ClientDataSetCOMUNI.recordCount());
        state.PauseTiming();
        form.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AvvioFinestraPrincipale)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CaricaTabelleRicerca(benchmark::State &state)
{
    Installazione installazione;
    for (auto _ : state) {
        TabelleRicerca tabelle;
        CaricaTabelleRicerca(tabelle, installazione.sistema());
        benchmark::DoNotOptimize(tabelle.ClientDataSetCOMUNI.recordCount());
    }
}
BENCHMARK(BM_CaricaTabelleRicerca)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
