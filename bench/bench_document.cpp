// Opening and saving a large document (200 properties, 5,000 section rows, 150 photographs of 2 MB), beside
// the bare unpack and pack of the same archive with libzip alone, member by member with the same methods.
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "righedocumento.h"
#include "store/creatabelle.h"
#include "store/routfile.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

// Times SalvaDocumento and ApriDocumento on a generated document, and next to each a plain libzip
// loop over the same members that serves as its lower bound. The first benchmark to call
// document() pays, outside its timed loop, for building the working folder, saving it and reading
// back which compression method each member got. All four then share that folder and archive,
// which a temporary directory keeps until the program ends. The timed loops leave the working
// folder's contents in place for the others, and delete what they unpack with the clock stopped.
constexpr int properties = 200;
constexpr int sectionRows = 5000;
constexpr int photographs = 150;
constexpr int photoSize = 2 * 1024 * 1024;

struct Document {
    QTemporaryDir root;
    Configurazione config;
    QString work;
    QString file;
    std::vector<std::pair<QString, zip_int32_t>> members; // name and method, as our save chose them
};

void fillSections(const QString &work)
{
    const DocTable sections[]
        = {DocTable::IPOCATASTALE, DocTable::URBANISTICA, DocTable::ATTI, DocTable::SOPRALLUOGHI, DocTable::DOCFOTO};
    // 5,000 rows over five tables make 1,000 each, so each of the 200 properties gets five rows
    // per table: r = 0, 200, 400, 600 and 800 all belong to property 1.
    const int perTable = sectionRows / int(std::size(sections));
    for (DocTable table : sections) {
        const QString path = QDir(work).filePath(layoutOf(table).fileName);
        ClientDataSet d;
        d.loadFromFile(path);
        for (int r = 0; r < perTable; ++r) {
            d.append();
            d.fieldByName("IDIMMOBILE").setAsInteger(r % properties + 1);
            d.fieldByName("ORDINE").setAsInteger(r + 1);
            d.fieldByName("NOTE").setAsString(
                QStringLiteral("Nota della voce %1: documento acquisito presso l'ufficio competente, verificato "
                               "in sede di sopralluogo e conforme allo stato dei luoghi.")
                    .arg(r));
            // These two columns do not have to exist in every table of the list: findField gives
            // null where one is missing, and the row is posted without it.
            if (Field *f = d.findField("STAMPAALLEGATI"))
                f->setAsBoolean(true);
            if (Field *f = d.findField("CODICEALLEGATO"))
                f->setAsString(QStringLiteral("%1.%2").arg(r % 9 + 1).arg(r % 50 + 1));
            d.post();
        }
        d.saveToFile(path);
    }
}

void fillProperties(const QString &work)
{
    const QString path = QDir(work).filePath("IMMOBILI.XML");
    ClientDataSet d;
    d.loadFromFile(path);
    for (int r = 0; r < properties; ++r) {
        d.append();
        d.fieldByName("ORDINE").setAsInteger(r + 1);
        d.fieldByName("TIPO").setAsInteger(1);
        d.fieldByName("COMUNE").setAsString(QStringLiteral("Reggio nell'Emilia"));
        d.fieldByName("INDIRIZZO").setAsString(QStringLiteral("Via Emilia San Pietro %1").arg(r));
        d.fieldByName("DESCRIZIONE")
            .setAsString(QStringLiteral("Appartamento al piano %1 composto da ingresso, soggiorno, cucina, due "
                                        "camere, bagno e balcone; cantina al piano interrato.")
                             .arg(r % 6));
        d.fieldByName("SUPCOMM").setAsFloat(80 + r % 40);
        d.fieldByName("VALORESTIMATOTOT").setAsFloat(150000 + r * 1000.5);
        d.post();
    }
    d.saveToFile(path);
}

Document &document()
{
    static std::unique_ptr<Document> doc;
    if (doc)
        return *doc;
    doc = std::make_unique<Document>();
    const QDir root(doc->root.path());
    // The order matters from here: the folders must exist before the archive of professionals and
    // the tables are written, and the tables must exist before the two fill functions load them
    // and add rows.
    doc->work = prepareFolders(root, doc->config);
    doc->file = root.filePath("Grande.RI3");
    writeProfessionalsArchive(root.filePath("system/PROFESSIONISTI.CDS"));
    CreaTabelleDocumento(doc->work, 0, doc->config);
    fillProperties(doc->work);
    fillSections(doc->work);
    QByteArray photo(photoSize, Qt::Uninitialized);
    for (int i = 1; i <= photographs; ++i) {
        QRandomGenerator gen {quint32(i)};
        // Random bytes hardly compress, like a real photograph's data. Seeding with i makes every
        // photograph different yet the same at each run, and filling by 4-byte words covers the
        // whole buffer because photoSize is a multiple of 4.
        gen.fillRange(reinterpret_cast<quint32 *>(photo.data()), photoSize / 4);
        // These two bytes are the marker that opens a JPEG file; what follows is noise and not a
        // picture that could be decoded.
        photo[0] = char(0xff);
        photo[1] = char(0xd8);
        QFile f(QDir(doc->work).filePath(QStringLiteral("$DOC$%1.JPG").arg(i, 3, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(photo);
    }
    SalvaDocumento(doc->work, doc->file);
    // The archive just saved is read back so that BM_FloorPack can apply the same method to each
    // member. Names are copied into QString because st.name belongs to the archive, which
    // zip_discard frees without writing anything.
    zip_t *z = zip_open(QFile::encodeName(doc->file).constData(), ZIP_RDONLY, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        doc->members.emplace_back(QString::fromUtf8(st.name), st.comp_method);
    }
    zip_discard(z);
    return *doc;
}

void removeFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
}

void BM_SalvaDocumento(benchmark::State &state)
{
    Document &doc = document();
    for (auto _ : state)
        SalvaDocumento(doc.work, doc.file);
    state.counters["MB"] = double(QFileInfo(doc.file).size()) / (1024 * 1024);
}

void BM_FloorPack(benchmark::State &state)
{
    Document &doc = document();
    const QString target = doc.file + ".floor";
    for (auto _ : state) {
        zip_t *z = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        for (const auto &[name, method] : doc.members) {
            // Start 0 and length -1 take the whole file. The source only notes where the data is;
            // once added it belongs to the archive, which releases it.
            zip_source_t *s = zip_source_file(z, QFile::encodeName(QDir(doc.work).filePath(name)).constData(), 0, -1);
            const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(z, zip_uint64_t(i), method, 0);
        }
        // This is where the files are read, compressed and written, so nearly all the packing time
        // falls in this call, and errors in reading a member also surface here.
        if (zip_close(z) != 0)
            state.SkipWithError("zip_close");
        // The same flush to disk as the save's before it takes the document's name.
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
        // A descriptor opened for reading is enough, since fsync flushes the file's data whichever
        // descriptor wrote it. If the open failed, the test stops before fsync and the close below
        // is skipped.
        if (fd < 0 || ::fsync(fd) != 0)
            state.SkipWithError("fsync");
        if (fd >= 0)
            ::close(fd);
    }
    QFile::remove(target);
}

void BM_ApriDocumento(benchmark::State &state)
{
    Document &doc = document();
    for (auto _ : state) {
        const QString folder = ApriDocumento(doc.file, false, doc.config);
        state.PauseTiming();
        // Each open unpacks about 300 MB of photographs into the folder it returns; removing it
        // here keeps copies from piling up on the disk, and the pause keeps the deletion out of
        // the figure.
        removeFolder(folder);
        state.ResumeTiming();
    }
}

void BM_FloorUnpack(benchmark::State &state)
{
    Document &doc = document();
    const QString folder = QDir(doc.config.cTempPath).filePath("floor");
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        // Needed at every pass, because the previous one removed the folder.
        QDir().mkpath(folder);
        zip_t *z = zip_open(QFile::encodeName(doc.file).constData(), ZIP_RDONLY, nullptr);
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_file_t *in = zip_fopen_index(z, zip_uint64_t(i), 0);
            QFile out(QDir(folder).filePath(QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0))));
            out.open(QIODevice::WriteOnly);
            zip_int64_t n;
            // With a 1 MB buffer a photograph of 2 MB takes at least two reads; the loop ends at
            // 0, the end of the member, and also at the negative value that signals an error.
            while ((n = zip_fread(in, buffer.data(), buffer.size())) > 0)
                out.write(buffer.data(), n);
            zip_fclose(in);
        }
        zip_discard(z);
        state.PauseTiming();
        removeFolder(folder);
        state.ResumeTiming();
    }
}

// The count is fixed at five because each pass moves some 300 MB, and so that every figure
// averages the same number of passes.
BENCHMARK(BM_SalvaDocumento)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorPack)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ApriDocumento)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorUnpack)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
