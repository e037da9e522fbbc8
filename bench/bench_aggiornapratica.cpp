// The schema upgrades on a large document: the run at every load of an up-to-date document (nothing to
// write), and the rebuild of a property table whose ids have large gaps.
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "righedocumento.h"
#include "store/aggiornapratica.h"
#include "store/creatabelle.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times AggiornaPratica on a temporary document of 500 properties and 5,000 section rows.
// makeDocument builds the tables and already upgrades them once, so BM_AggiornaPraticaAggiornata
// repeats the upgrade on tables in their current form. BM_RicostruzioneIdSparsi derives from that
// result a property table lacking one column, and puts it back on disk before each timed upgrade.
constexpr int properties = 500;
constexpr int sectionRows = 5000;
constexpr int idGap = 1000;

// root deletes its folder when the Document is destroyed, so work and the paths in config hold
// only while the Document lives.
struct Document {
    QTemporaryDir root;
    Configurazione config;
    QString work;
    ClientDataSet levels;

    void upgrade()
    {
        AmbienteAggiornamento ambiente {config, levels};
        AggiornaPratica(work, ambiente);
    }
};

std::unique_ptr<Document> makeDocument()
{
    auto doc = std::make_unique<Document>();
    QDir root(doc->root.path());
    root.mkpath("system");
    root.mkpath("work");
    doc->config.cSystemPath = root.filePath("system");
    doc->work = root.filePath("work");
    writeProfessionalsArchive(root.filePath("system/PROFESSIONISTI.CDS"));
    CreaTabelleDocumento(doc->work, 0, doc->config);

    appendRows(doc->work, DocTable::IMMOBILI, properties, [](ClientDataSet &d, int r) {
        d.fieldByName("IDUNICO").setAsInteger(qint64(r + 1) * idGap);
        d.fieldByName("ORDINE").setAsInteger(r + 1);
        d.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Appartamento al piano %1 con cantina").arg(r));
        d.fieldByName("INDIRIZZO").setAsString(QStringLiteral("Via Roma %1").arg(r));
        d.fieldByName("SUPCOMM").setAsFloat(85.5 + r);
    });
    for (DocTable table :
        {DocTable::IPOCATASTALE, DocTable::URBANISTICA, DocTable::ATTI, DocTable::SOPRALLUOGHI, DocTable::MCA}) {
        appendRows(doc->work, table, sectionRows / 5, [](ClientDataSet &d, int r) {
            // Uses the same formula as IDUNICO above, so that every row points at an existing
            // property: r = 0 and r = 500 both give 1000, and each property gets two of the 1,000
            // rows in each table.
            d.fieldByName("IDIMMOBILE").setAsInteger(qint64(r % properties + 1) * idGap);
            d.fieldByName("ORDINE").setAsInteger(r + 1);
        });
    }
    doc->upgrade();
    return doc;
}

void BM_AggiornaPraticaAggiornata(benchmark::State &state)
{
    auto doc = makeDocument();
    for (auto _ : state)
        doc->upgrade();
}

void BM_RicostruzioneIdSparsi(benchmark::State &state)
{
    auto doc = makeDocument();
    const QString path = QDir(doc->work).filePath("IMMOBILI.XML");
    // The same table without INPUTPERC: one rebuild keeping ids 1000, 2000, ... 500000.
    ClientDataSet current;
    current.loadFromFile(path);
    ClientDataSet old;
    QList<FieldDef> defs = current.fieldDefs();
    defs.removeIf([](const FieldDef &d) { return d.name == u"INPUTPERC"; });
    old.setFieldDefs(defs);
    old.createDataSet();
    for (current.first(); !current.eof(); current.next()) {
        old.append();
        // Values are matched by name because the columns after the removed one have moved down a
        // place.
        for (int i = 0; i < old.fieldCount(); ++i)
            old.field(i).setValue(current.fieldByName(old.field(i).name()).value());
        old.post();
    }
    const QByteArray oldFile = old.saveToBytes(PacketFormat::XmlUtf8);
    for (auto _ : state) {
        // The previous upgrade leaves the rebuilt table at this path, so without restoring the old
        // bytes later iterations would time the case with nothing to write. The file is closed
        // before the clock resumes, so its buffered bytes are written out when the upgrade starts.
        state.PauseTiming();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(oldFile);
        f.close();
        state.ResumeTiming();
        doc->upgrade();
    }
}

BENCHMARK(BM_AggiornaPraticaAggiornata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicostruzioneIdSparsi)->Unit(benchmark::kMillisecond);

} // namespace
