// Showing each page of a property through the document window, on a court document of 60 properties valued by
// every method: the tree's node of the property is focused, as a click does, from another property's building
// page, so that both the page and the property change.
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "platform/dataset/clientdataset.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/routfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>

namespace {

// Times the move from one property's page to another's in a real, shown window. The first call of
// finestra() builds the window over a temporary folder, fills its tables through righe(),
// populates the tree and keeps the indexes of two properties by node type; later calls return that
// same window. BM_MostraPagina looks its node type up in that map, goes to the other property off
// the clock, then times the focus of the measured node. The tables must be filled before the tree
// is populated, and the tree populated before the indexes are taken.
constexpr int properties = 60;

// Members are destroyed in reverse order, so the form goes before the main window it was built on,
// and both before the temporary folder with their files. Keep that order when adding members.
struct Finestra {
    QTemporaryDir temp;
    FinestraPrincipaleFinta principale;
    std::unique_ptr<TPraticaForm> finestra;
    std::map<int, std::pair<QModelIndex, QModelIndex>> nodi; // by node type: the measured property's, another's
};

// riempi runs between append and post, on the open row with IDIMMOBILE already set; an empty
// lambda therefore still gives a row tied to its property.
void righe(ClientDataSet &t, qint64 nId, int n, const std::function<void(ClientDataSet &, int)> &riempi)
{
    for (int r = 0; r < n; ++r) {
        t.append();
        t.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(int(nId));
        riempi(t, r);
        t.post();
    }
}

Finestra &finestra()
{
    static std::unique_ptr<Finestra> w;
    if (w)
        return *w;
    w = std::make_unique<Finestra>();
    w->principale.config.cTempPath = w->temp.path();
    w->principale.caricaTabelleRicerca();
    w->finestra = std::make_unique<TPraticaForm>(w->principale);
    TPraticaForm &f = *w->finestra;
    // The unique_ptr owns the form: with delete-on-close set, closing the window would leave it
    // holding a freed pointer.
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.documento().cArchivioPath = CreaCartellaLavoro(w->temp.path());
    f.documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Esecuzione.RI3");
    CreaTabelleDocumento(f.documento().cArchivioPath, 1, w->principale.config);
    f.InizializzaDocumento();
    f.resize(1280, 900);
    f.show();

    DocumentoPratica &d = f.documento();
    d.ClientDataSetDATI.edit();
    d.ClientDataSetDATI.fieldByName(QStringLiteral("PRATICAESECUZIONEIMMOBILIARE")).setAsBoolean(true);
    d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(31);
    d.ClientDataSetDATI.post();
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    const int nLotto = immobili.fieldByName(QStringLiteral("IDLOTTO")).asInteger();
    // Counts from 2, the row whose lot was just read being the first: 59 additions make 60.
    for (int i = 2; i <= properties; ++i) {
        ValoriDefaultImmobile(immobili, nLotto, 1);
        // The new row may come back already posted or still open; edit() is called just in the
        // first case, so that ORDINE can be set before the post.
        if (immobili.state() == DataSetState::Browse)
            immobili.edit();
        immobili.fieldByName(QStringLiteral("ORDINE")).setAsInteger(i);
        immobili.post();
    }
    for (immobili.first(); !immobili.eof(); immobili.next()) {
        const qint64 id = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        immobili.edit();
        immobili.fieldByName(QStringLiteral("COMUNE")).setAsString(QStringLiteral("Forlì"));
        immobili.fieldByName(QStringLiteral("VALORESTIMATOUNI")).setAsFloat(1800 + double(id));
        immobili.fieldByName(QStringLiteral("SAGGIOCAPITALIZZAZIONE")).setAsFloat(4);
        immobili.post();
        righe(d.ClientDataSetSUPERFICI, id, 4, [](ClientDataSet &t, int r) {
            t.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Vano %1").arg(r + 1));
            t.fieldByName(QStringLiteral("SUPLORDA")).setAsFloat(20 + r);
            // The last of the four rows differs: areas 20, 21 and 22 get 100, area 23 gets 30.
            t.fieldByName(QStringLiteral("COEFFICIENTE")).setAsFloat(r == 3 ? 30 : 100);
        });
        righe(d.ClientDataSetCOEFFICIENTI, id, 5, [](ClientDataSet &t, int r) {
            t.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Coefficiente %1").arg(r + 1));
            t.fieldByName(QStringLiteral("COEFFICIENTE")).setAsFloat(0.95 + 0.02 * r);
        });
        righe(d.ClientDataSetDATICATASTALI, id, 2, [](ClientDataSet &t, int r) {
            t.fieldByName(QStringLiteral("FOGLIO")).setAsString(QString::number(10 + r));
        });
        // 1200 section rows and 300 photographs in all, as a court case has.
        for (ClientDataSet *t : {&d.ClientDataSetATTI, &d.ClientDataSetSOPRALLUOGHI, &d.ClientDataSetFORMALITA,
                 &d.ClientDataSetIPOCATASTALE})
            righe(*t, id, 5, [](ClientDataSet &, int) {});
        righe(d.ClientDataSetDOCFOTO, id, 5, [](ClientDataSet &t, int r) {
            t.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("Foto %1").arg(r + 1));
        });
    }
    f.SalvaTutto();
    f.SettaPratica();
    f.PopolaAlberoImmobili(0, false, 0, false);
    QApplication::processEvents();

    const int nMisurato = 30;
    const int nAltro = 31;
    // Taken after the tree is populated, because a plain QModelIndex does not survive a rebuild of
    // its model. A type found for one property alone leaves the other index invalid, which
    // BM_MostraPagina checks.
    for (const QModelIndex &n : f.albero().tuttiINodi()) {
        const int tipo = f.albero().tipo(n);
        const int id = f.albero().id(n);
        if (id == nMisurato)
            w->nodi[tipo].first = n;
        else if (id == nAltro)
            w->nodi[tipo].second = n;
    }
    return *w;
}

void BM_MostraPagina(benchmark::State &state)
{
    Finestra &w = finestra();
    const auto it = w.nodi.find(int(state.range(0)));
    if (it == w.nodi.end() || !it->second.first.isValid() || !it->second.second.isValid()) {
        state.SkipWithError("no such page");
        return;
    }
    // From the other property's building page (its surfaces page for the building page itself).
    const QModelIndex misurato = it->second.first;
    // The starting page must differ in type from the measured one: NodoMCA is reached from
    // property 31's NodoFabbricato, NodoFabbricato from its NodoSuperfici.
    const QModelIndex altro = w.nodi.at(state.range(0) == NodoFabbricato ? NodoSuperfici : NodoFabbricato).second;
    for (auto _ : state) {
        w.finestra->focalizzaNodo(altro);
        QApplication::processEvents();
        // The clock starts once the events of the way back are drained and stops after those of
        // the measured page, so its queued layout and painting count. SetIterationTime wants
        // seconds: 25,000,000 ns become 0.025.
        QElapsedTimer t;
        t.start();
        w.finestra->focalizzaNodo(misurato);
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

} // namespace

// Without UseManualTime the way back to the other property would be counted too. Each argument is
// a key of nodi.
BENCHMARK(BM_MostraPagina)
    ->ArgName("nodo")
    ->Arg(NodoFabbricato)
    ->Arg(NodoSuperfici)
    ->Arg(NodoValori)
    ->Arg(NodoConfrontoDiretto)
    ->Arg(NodoMCA)
    ->Arg(NodoCapitalizzazione)
    ->Arg(NodoCostApproach)
    ->Arg(NodoStimaLibera)
    ->Arg(NodoSopralluoghi)
    ->Arg(NodoAtti)
    ->Arg(NodoFormalita)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
