// The attachments book of a court case: a chapter of photographs of 2-4 MB each, at 30 and at 300 photographs.
// Reports the time and the process's peak memory: the photographs are decoded one at a time, so the peak
// does not grow with their number.
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "righedocumento.h"
#include "sheets/stampaallegati.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {

// A photograph of 12 megapixels with enough detail that its JPEG takes about 3 MB.
QByteArray photograph()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    QPainter painter(&image);
    image.fill(QColor(120, 140, 110));
    for (int i = 0; i < 40000; ++i)
        painter.fillRect(random.bounded(4000), random.bounded(3000), 12, 12,
            QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return data;
}

struct Book {
    QTemporaryDir root;
    Configurazione config;
    ClientDataSet systemLevels;
    QString work;
    std::unique_ptr<DocumentoPratica> document;
};

std::unique_ptr<Book> book(int photographs)
{
    auto b = std::make_unique<Book>();
    const QDir root(b->root.path());
    b->work = prepareFolders(root, b->config);
    writeSystemFolder(root);
    CreaTabelleDocumento(b->work, 1, b->config);
    static const QByteArray jpeg = photograph();
    ClientDataSet index;
    defineFields(index, layoutOf(DocTable::ALLEGATI), TableLayout::Form::Loaded);
    index.createDataSet();
    for (int i = 1; i <= photographs; ++i) {
        QFile file(QDir(b->work).filePath(QStringLiteral("$DOC$%1.JPG").arg(i, 3, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
        index.append();
        index.fieldByName("CAPITOLO").setAsString(QStringLiteral("A"));
        index.fieldByName("PARAGRAFO").setAsInteger(i);
        index.fieldByName("TIPO").setAsString(QStringLiteral("$DOC$"));
        index.fieldByName("TIPODESCRIZIONE").setAsString(QStringLiteral("Documentazione fotografica"));
        index.fieldByName("ID").setAsInteger(i);
        index.fieldByName("PAGINAINTERA").setAsString(i % 10 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        index.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Vista %1").arg(i));
        index.post();
    }
    index.saveToFile(QDir(b->work).filePath(QStringLiteral("ALLEGATI.XML")), PacketFormat::XmlUtf8);
    b->document = std::make_unique<DocumentoPratica>(AmbientePratica {b->config, b->systemLevels});
    b->document->cArchivioPath = b->work;
    b->document->ApriTutto();
    return b;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_AttachmentsBookOfPhotographs(benchmark::State &state)
{
    const std::unique_ptr<Book> b = book(int(state.range(0)));
    for (auto _ : state) {
        const QString out = EseguiStampaAllegati(*b->document, b->config, false).section(u'\t', 0, 0);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
    state.counters["photographs"] = double(state.range(0));
    state.counters["peak_MB"] = peakMegabytes();
}
// 30 first: the peak is the process's, so the larger case shows whether it grows.
BENCHMARK(BM_AttachmentsBookOfPhotographs)->Arg(30)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
