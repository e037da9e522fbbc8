// Loading and saving the tables of a large open document (200 properties, 5,000 section rows, 150
// comparables), beside the bare packet load and save of the same files.
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "righedocumento.h"
#include "store/aggiornapratica.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Measures opening, upgrading and saving a whole document against the plain cost of its table
// files. document() builds one working folder on first use, fills it table by table, then opens
// and saves it once; the benchmarks all work on that folder. windowFiles() lists the files of the
// window's tables, which the two floor benchmarks load and save directly, with no DocumentoPratica
// around them. The gap between BM_ApriTutto and BM_FloorLoad, or BM_SalvaTutto/1 and BM_FloorSave,
// is what the document layer adds.
constexpr int properties = 200;
constexpr int sectionRows = 5000;
constexpr int comparables = 150;

// root comes first so that it is destroyed last, removing the folder after the other members are
// gone. config and systemLevels are shared by every document and upgrade the benchmarks make.
struct Document {
    QTemporaryDir root;
    Configurazione config;
    ClientDataSet systemLevels;
    QString work;
};

// The library may call a benchmark function several times while it looks for an iteration count;
// the static pointer keeps those calls from building the folder again.
Document &document()
{
    static std::unique_ptr<Document> doc;
    if (doc)
        return *doc;
    doc = std::make_unique<Document>();
    const QDir root(doc->root.path());
    root.mkpath("system/PERIZIE");
    root.mkpath("work");
    doc->config.cSystemPath = root.filePath("system");
    doc->work = root.filePath("work");
    // The system folder is written and its path set in config before the document's tables are
    // created with that config.
    writeSystemFolder(root);
    CreaTabelleDocumento(doc->work, 1, doc->config);

    appendRows(doc->work, DocTable::LOTTI, 10, [](ClientDataSet &d, int r) {
        d.fieldByName("ORDINE").setAsInteger(r);
        d.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Lotto %1 - unità abitativa").arg(r + 1));
    });
    appendRows(doc->work, DocTable::IMMOBILI, properties, [](ClientDataSet &d, int r) {
        d.fieldByName("ORDINE").setAsInteger(r + 1);
        // Lots 1 to 10 in turn, so the 200 properties give 20 to each lot.
        d.fieldByName("IDLOTTO").setAsInteger(r % 10 + 1);
        d.fieldByName("TIPO").setAsInteger(1);
        d.fieldByName("COMUNE").setAsString(QStringLiteral("Forlì"));
        d.fieldByName("INDIRIZZO").setAsString(QStringLiteral("Via dell'Unità d'Italia %1").arg(r));
        d.fieldByName("DESCRIZIONE")
            .setAsString(QStringLiteral("Appartamento al piano %1 composto da ingresso, soggiorno, cucina, due "
                                        "camere, bagno e balcone; cantina al piano interrato.")
                             .arg(r % 6));
        d.fieldByName("SUPCOMM").setAsFloat(80 + r % 40);
        d.fieldByName("VALORESTIMATOTOT").setAsFloat(150000 + r * 1000.5);
    });
    const DocTable sections[] = {DocTable::DATICATASTALI, DocTable::IPOCATASTALE, DocTable::URBANISTICA, DocTable::ATTI,
        DocTable::SOPRALLUOGHI, DocTable::SUPERFICI, DocTable::DOCFOTO, DocTable::STATOPOSSESSO, DocTable::FORMALITA,
        DocTable::SPESE};
    // 5,000 rows over 10 tables give 500 each. An integer division: with a count that is not a
    // multiple, the remainder is dropped.
    const int perTable = sectionRows / int(std::size(sections));
    for (DocTable table : sections) {
        appendRows(doc->work, table, perTable, [](ClientDataSet &d, int r) {
            // Spreads the rows over properties 1 to 200: of the 500 in a table, properties 1 to
            // 100 get three and the others two.
            d.fieldByName("IDIMMOBILE").setAsInteger(r % properties + 1);
            d.fieldByName("ORDINE").setAsInteger(r + 1);
            // One lambda serves ten tables with different columns: findField gives null where a
            // column is absent, and the type test keeps text out of an integer NOTE.
            if (Field *f = d.findField("NOTE"); f && f->dataType() != ftInteger)
                f->setAsString(QStringLiteral("Nota %1: documento acquisito presso l'ufficio competente, verificato "
                                              "in sede di sopralluogo e conforme allo stato dei luoghi (è così).")
                                   .arg(r));
            if (Field *f = d.findField("DESCRIZIONE"); f && f->dataType() == ftWideMemo)
                f->setAsString(QStringLiteral("Voce %1 della sezione, con accenti: perché, città").arg(r));
            if (Field *f = d.findField("SUPLORDA"))
                f->setAsFloat(10.5 + r % 30);
        });
    }
    appendRows(doc->work, DocTable::MCA, comparables, [](ClientDataSet &d, int r) {
        // 150 rows over 200 properties: 1 to 150 get one comparable each, the rest none.
        d.fieldByName("IDIMMOBILE").setAsInteger(r % properties + 1);
        d.fieldByName("ORDINE").setAsInteger(r + 1);
        d.fieldByName("PREZZO").setAsFloat(120000 + r * 500);
        d.fieldByName("DESCRIZIONEESTESA").setAsString(QStringLiteral("Comparabile %1, compravendita recente").arg(r));
    });

    // A saved document: its tables upgraded and written in the window's forms.
    DocumentoPratica documento(AmbientePratica {doc->config, doc->systemLevels});
    documento.cArchivioPath = doc->work;
    // Done here once, so that the timed rounds do not meet the freshly created tables.
    documento.ApriTutto();
    documento.SalvaTutto();
    return *doc;
}

// The order is that of windowLayouts(); BM_FloorSave pairs each path with its table by position.
std::vector<QString> windowFiles(const Document &doc)
{
    std::vector<QString> files;
    for (const TableLayout *layout : windowLayouts())
        files.push_back(QDir(doc.work).filePath(layout->fileName));
    return files;
}

void BM_ApriTutto(benchmark::State &state)
{
    Document &doc = document();
    for (auto _ : state) {
        // Built inside the loop, so construction and destruction of the document are timed with
        // the opening, as BM_FloorLoad times the freeing of its tables.
        DocumentoPratica documento(AmbientePratica {doc.config, doc.systemLevels});
        documento.cArchivioPath = doc.work;
        documento.ApriTutto();
    }
}

// The upgrade steps alone, which every load runs first on the working folder.
void BM_AggiornaPratica(benchmark::State &state)
{
    Document &doc = document();
    for (auto _ : state) {
        AmbienteAggiornamento ambiente {doc.config, doc.systemLevels};
        AggiornaPratica(doc.work, ambiente);
    }
}

void BM_FloorLoad(benchmark::State &state)
{
    Document &doc = document();
    const std::vector<QString> files = windowFiles(doc);
    for (auto _ : state) {
        // Declared in the loop so that every round loads into new tables and frees them.
        std::vector<std::unique_ptr<ClientDataSet>> tables;
        for (const QString &file : files) {
            tables.push_back(std::make_unique<ClientDataSet>());
            tables.back()->loadFromFile(file);
        }
    }
}

// /1: every table file is touched before each save, so that each is written (as when every table changed);
// /0: nothing changed since the last save, which then writes nothing.
void BM_SalvaTutto(benchmark::State &state)
{
    Document &doc = document();
    // One document stays open over all rounds, so that the loop times saving and not loading.
    DocumentoPratica documento(AmbientePratica {doc.config, doc.systemLevels});
    documento.cArchivioPath = doc.work;
    documento.ApriTutto();
    const std::vector<QString> files = windowFiles(doc);
    QDateTime when = QDateTime::currentDateTime();
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            // A whole second more each round, so that a stamp never equals the one set the round
            // before, however short the save: 12:00:01, then 12:00:02.
            when = when.addSecs(1);
            for (const QString &name : files) {
                QFile file(name);
                // ReadWrite keeps the contents, where WriteOnly alone would truncate the file;
                // setFileTime needs the file open.
                if (file.open(QIODevice::ReadWrite))
                    file.setFileTime(when, QFileDevice::FileModificationTime);
            }
            state.ResumeTiming();
        }
        documento.SalvaTutto();
    }
}

void BM_FloorSave(benchmark::State &state)
{
    Document &doc = document();
    const std::vector<QString> files = windowFiles(doc);
    std::vector<std::unique_ptr<ClientDataSet>> tables;
    for (const QString &file : files) {
        tables.push_back(std::make_unique<ClientDataSet>());
        tables.back()->loadFromFile(file);
    }
    // Each round writes every table unconditionally, so the figure to compare is BM_SalvaTutto/1.
    // The files get back the tables read from them, which leaves the shared folder usable.
    for (auto _ : state) {
        for (size_t i = 0; i < files.size(); ++i)
            tables[i]->saveToFile(files[i]);
    }
}

BENCHMARK(BM_ApriTutto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggiornaPratica)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalvaTutto)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSave)->Unit(benchmark::kMillisecond);

} // namespace
