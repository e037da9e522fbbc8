// The appraisal report composed as PDF from a document whose report tree gives about 40 pages: front page,
// index and body written, merged and checked (`EseguiStampaPerizia`, the opening of the file left out).
#include "common/configurazione.h"
#include "composition/stampaperizia.h"
#include "platform/core/shellopener.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "righedocumento.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Reports success for each request and launches nothing, so a finished report starts no viewer
// during the measurement.
class NoOpener : public ShellOpener {
public:
    bool open(const QString &) override { return true; }
};

// Members are destroyed in reverse order: `documento` goes first, while the configuration and
// levels it was built with still exist, and the temporary folder goes last, once nothing works in
// it. Keep that order when adding members.
struct Document {
    QTemporaryDir root;
    Configurazione config;
    ClientDataSet levels;
    QString work;
    std::unique_ptr<DocumentoPratica> documento;
};

// The node number is filled into each of the twelve copies, so no two nodes share a text: chapter
// 2 passes 20 and its third paragraph 23.
QString paragraphRtf(int n)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Il sottoscritto perito, ricevuto l'incarico, ha eseguito il sopralluogo presso "
                               "l'immobile e ha verificato la {\\b consistenza} dei beni, lo stato di "
                               "conservazione e la conformità urbanistica e catastale (nodo %1). ")
                    .arg(n);
    return QStringLiteral("{\\rtf1\\ansi ") + text + QStringLiteral("\\par}");
}

// Built on the first call and kept until the program ends. The library may call a benchmark
// function several times while it looks for an iteration count, and the folders, tables and tree
// are then not made again.
Document &document()
{
    static std::unique_ptr<Document> doc;
    if (doc)
        return *doc;
    doc = std::make_unique<Document>();
    const QDir root(doc->root.path());
    doc->work = prepareFolders(root, doc->config);

    writeProfessionalsArchive(root.filePath("system/PROFESSIONISTI.CDS"));
    ClientDataSet levels;
    defineFields(levels, layoutOf(DocTable::VALORICARATTERISTICHE), TableLayout::Form::Created);
    levels.createDataSet();
    levels.saveToFile(root.filePath("system/VALORICARATTERISTICHE.CDS"));
    ClientDataSet letterhead;
    letterhead.addField("RAGIONESOCIALE", ftWideString, 100);
    letterhead.createDataSet();
    letterhead.append();
    letterhead.fieldByName("RAGIONESOCIALE").setAsString(QStringLiteral("Studio Tecnico Associato"));
    letterhead.post();
    letterhead.saveToFile(root.filePath("system/INTESTAZIONE.CDS"));
    QFile::copy(
        QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema/CONIUGAZIONI.CDS"), root.filePath("system/CONIUGAZIONI.CDS"));

    // Fourteen chapters of four paragraphs, each a long justified text.
    ClientDataSet tree;
    defineFields(tree, layoutOf(DocTable::PERIZIA), TableLayout::Form::Created);
    tree.createDataSet();
    // Posts one row and returns its IDUNICO, read back after the post, which the caller passes as
    // PADRE of the children. A parent must therefore be added before its children.
    auto node = [&](int parent, int order, int kind, const QString &title, const QString &text) {
        tree.append();
        tree.fieldByName("PADRE").setAsInteger(parent);
        tree.fieldByName("ORDINE").setAsInteger(order);
        tree.fieldByName("TIPONODO").setAsInteger(kind);
        tree.fieldByName("DESCRIZIONE").setAsString(title);
        tree.fieldByName("TESTO").setAsString(text);
        tree.fieldByName("DASTAMPARE").setAsBoolean(true);
        tree.post();
        return int(tree.fieldByName("IDUNICO").asInteger());
    };
    // The root has parent 0. With 14 chapters and 56 paragraphs the tree has 71 nodes, and the
    // root alone has no text.
    const int rootId = node(0, 0, 0, QStringLiteral("RELAZIONE"), QString());
    for (int c = 1; c <= 14; ++c) {
        const int chapter = node(rootId, c, 0, QStringLiteral("Capitolo %1").arg(c), paragraphRtf(c * 10));
        for (int p = 1; p <= 4; ++p)
            node(chapter, p, 1, QStringLiteral("Paragrafo %1.%2").arg(c).arg(p), paragraphRtf(c * 10 + p));
    }
    // The template has to be in the system folder before the document's tables are created, and
    // these must be in the working folder before `ApriTutto` opens them.
    tree.saveToFile(root.filePath("system/PERIZIE/RELAZIONE STANDARD.XML"));
    CreaTabelleDocumento(doc->work, 1, doc->config);
    doc->documento = std::make_unique<DocumentoPratica>(AmbientePratica {doc->config, doc->levels});
    doc->documento->cArchivioPath = doc->work;
    doc->documento->ApriTutto();
    return *doc;
}

void BM_ComponiRelazionePdf(benchmark::State &state)
{
    Document &doc = document();
    NoOpener opener;
    // Installed before the first report is composed and removed after the loop, because `opener`
    // is a local object and the pointer must not outlive it.
    ShellOpener::setCurrent(&opener);
    int pages = 0;
    for (auto _ : state) {
        const QString file = EseguiStampaPerizia(*doc.documento, doc.config, 1);
        // Counting the pages reads the PDF back, which is no part of composing it, so the clock is
        // stopped meanwhile.
        state.PauseTiming();
        pages = pdfPageCount(file);
        state.ResumeTiming();
    }
    ShellOpener::setCurrent(nullptr);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ComponiRelazionePdf)->Unit(benchmark::kMillisecond);

} // namespace
