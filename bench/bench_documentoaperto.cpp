// What guarding a document against a second writer costs on a court case of 60 properties and 300 photographs:
// the lock, the fingerprint read alongside the unpacking, the check before a save, the fingerprint of the file a
// save writes, and the close after an open that changed nothing.
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "platform/dataset/clientdataset.h"
#include "righedocumento.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/filedocumento.h"
#include "store/routfile.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int properties = 60;
constexpr int sectionRows = 1200;
constexpr int photographs = 300;
constexpr int photoSize = 1024 * 1024;

struct Document {
    QTemporaryDir root;
    Configurazione config;
    ClientDataSet systemLevels;
    QString work;
    QString file;
};

Document &document()
{
    static std::unique_ptr<Document> doc;
    if (doc)
        return *doc;
    doc = std::make_unique<Document>();
    const QDir root(doc->root.path());
    doc->work = prepareFolders(root, doc->config);
    doc->file = root.filePath("Esecuzione.RI3");
    writeSystemFolder(root);
    CreaTabelleDocumento(doc->work, 1, doc->config);
    appendRows(doc->work, DocTable::IMMOBILI, properties, [](ClientDataSet &d, int r) {
        d.fieldByName("ORDINE").setAsInteger(r + 1);
        d.fieldByName("TIPO").setAsInteger(1);
        d.fieldByName("COMUNE").setAsString(QStringLiteral("Forlì"));
        d.fieldByName("INDIRIZZO").setAsString(QStringLiteral("Via dell'Unità d'Italia %1").arg(r));
        d.fieldByName("SUPCOMM").setAsFloat(80 + r % 40);
    });
    for (DocTable table : {DocTable::DATICATASTALI, DocTable::SUPERFICI, DocTable::ATTI, DocTable::DOCFOTO}) {
        appendRows(
            doc->work, table, table == DocTable::DOCFOTO ? photographs : sectionRows / 3, [](ClientDataSet &d, int r) {
                d.fieldByName("IDIMMOBILE").setAsInteger(r % properties + 1);
                d.fieldByName("ORDINE").setAsInteger(r + 1);
            });
    }
    QByteArray photo(photoSize, Qt::Uninitialized);
    for (int i = 1; i <= photographs; ++i) {
        QRandomGenerator gen {quint32(i)};
        gen.fillRange(reinterpret_cast<quint32 *>(photo.data()), photoSize / 4);
        QFile f(QDir(doc->work).filePath(QStringLiteral("$DOC$%1.JPG").arg(i, 10, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(photo);
    }
    // Saved as the window saves it: tables upgraded and written in their forms, then packed.
    {
        DocumentoPratica documento(AmbientePratica {doc->config, doc->systemLevels});
        documento.cArchivioPath = doc->work;
        documento.ApriTutto();
        documento.SalvaTutto();
    }
    SalvaDocumento(doc->work, doc->file);
    return *doc;
}

void BM_PrendiERilasciaBlocco(benchmark::State &state)
{
    Document &doc = document();
    for (auto _ : state) {
        BloccoDocumento blocco(doc.file);
        benchmark::DoNotOptimize(blocco.prendi());
    }
}

// The unpacking alone, and with the fingerprint read alongside it, as the open does.
void BM_Apertura(benchmark::State &state)
{
    Document &doc = document();
    const bool lImpronta = state.range(0) != 0;
    for (auto _ : state) {
        ImprontaFileDocumento impronta;
        if (lImpronta)
            impronta = ImprontaFileDocumento::inParallelo(doc.file);
        const QString cartella = ApriDocumento(doc.file, false, doc.config);
        if (lImpronta)
            benchmark::DoNotOptimize(impronta.digest.get());
        state.PauseTiming();
        QDir(cartella).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_ImprontaSola(benchmark::State &state)
{
    Document &doc = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImprontaFileDocumento::di(doc.file));
}

// Before every save: the file as the window knows it (the usual case: nobody wrote it).
void BM_ControlloPrimaDelSalvataggio(benchmark::State &state)
{
    Document &doc = document();
    const ImprontaFileDocumento nota = ImprontaFileDocumento::di(doc.file);
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDocumentoCambiato(doc.file, nota));
}

// The save alone, and with the fingerprint of the file it writes (its digest read in a worker thread: the
// second figure waits for it too, as the next save's check would).
void BM_Salvataggio(benchmark::State &state)
{
    Document &doc = document();
    const int nImpronta = int(state.range(0));
    // Kept as the window keeps it, until the next save replaces it.
    ImprontaFileDocumento scritto;
    for (auto _ : state) {
        SalvaDocumento(doc.work, doc.file, {}, nImpronta > 0 ? &scritto : nullptr);
        if (nImpronta > 1)
            benchmark::DoNotOptimize(scritto.digest.get());
    }
}

// The close right after an open: whether anything changed, on the loaded tables and the working folder.
void BM_ChiusuraDopoApertura(benchmark::State &state)
{
    Document &doc = document();
    DocumentoPratica documento(AmbientePratica {doc.config, doc.systemLevels});
    documento.cArchivioPath = doc.work;
    documento.ApriTutto();
    documento.SegnaNonModificata();
    bool lModificata = false;
    for (auto _ : state) {
        PostTabelleForm(documento.tabelleFinestra());
        lModificata = documento.PraticaModificata() || lModificata;
    }
    if (lModificata)
        state.SkipWithError("the close would ask");
}

BENCHMARK(BM_PrendiERilasciaBlocco)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Apertura)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImprontaSola)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ControlloPrimaDelSalvataggio)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Salvataggio)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ChiusuraDopoApertura)->Unit(benchmark::kMillisecond);

} // namespace
