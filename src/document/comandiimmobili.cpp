/*
 * Carries out the document window's commands on lots, properties, parcels, attachments and
 * comparables, and binds them to their command numbers at the end. A typical command reads the
 * active page or focused node, asks the user, and returns without changing anything if the answer
 * is missing; then it changes the tables and finally refreshes totals or the tree. Large changes
 * run with the document frozen or a table's controls disabled, and these states are undone on
 * exceptions too. Lookups that must not move the window's current record use a cloned cursor.
 */
#include "document/comandiimmobili.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "common/selezioneimmobili.h"
#include "composition/testilotto.h"
#include "document/comandirighe.h"
#include "document/elencoallegati.h"
#include "document/finestraprincipale.h"
#include "document/modelloalbero.h"
#include "document/servizivalutazionefinestra.h"
#include "document/tcopydatidadocri3form.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompter.h"
#include "store/archivisistema.h"
#include "store/elementipratica.h"
#include "store/nuovoimmobileform.h"
#include "store/operazioniimmobili.h"
#include "store/operazionipratica.h"
#include "valuation/allegaticomparabili.h"
#include "valuation/comparabilialtrapratica.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

// Bundles the text functions that the selection dialogs of this file receive, with the second
// argument of three of them fixed to false.
TestiImmobile testiImmobile()
{
    TestiImmobile t;
    t.TestoUbicazione = [](const ClientDataSet &i) { return TestoUbicazione(i); };
    t.TestoStatoPossesso = [](const ClientDataSet &r) { return TestoStatoPossesso(r, false); };
    t.TestoFormalita = [](const ClientDataSet &r) { return TestoFormalita(r, false); };
    t.TestoSpesa = [](const ClientDataSet &r) { return TestoSpesa(r, false); };
    return t;
}

// Searches the window's child widgets by object name; the result is null if there is none of that
// name or it is not an item view.
QAbstractItemView *griglia(TPraticaForm &f, const QString &nome)
{
    return f.findChild<QAbstractItemView *>(nome);
}

// The IDUNICO of every selected row of the parcels grid, the current one when none is selected.
QList<qint64> particelleSelezionate(TPraticaForm &f)
{
    ClientDataSet &catasto = f.documento().ClientDataSetDATICATASTALI;
    QAbstractItemView *g = griglia(f, Elementi::cxGridDATICATASTALI);
    QList<qint64> ids;
    if (!catasto.isActive() || catasto.isEmpty())
        return ids;
    QList<int> righe;
    if (g && g->selectionModel()) {
        for (const QModelIndex &i : g->selectionModel()->selectedIndexes()) {
            if (!righe.contains(i.row()))
                righe << i.row();
        }
        // Without selected cells the grid's current row counts as the selection.
        if (righe.isEmpty() && g->currentIndex().isValid())
            righe << g->currentIndex().row();
    }
    // Reached when the grid is missing or has neither a selection nor a current row; the table's
    // own current record is then used, so a table that is not empty does not give an empty list
    // here.
    if (righe.isEmpty())
        return {catasto.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()};
    // Selected cells come in selection order; sorting puts the ids in table order, so rows picked
    // as 5 and then 2 are returned as 2, 5.
    std::sort(righe.begin(), righe.end());
    for (int r : std::as_const(righe)) {
        // Grid row numbers are used as record positions, so a row beyond the table's record count
        // is skipped.
        if (r < 0 || r >= catasto.recordCount())
            continue;
        // The id is read from catasto itself while this object has it on row r, so the object must
        // stay alive until the read is done.
        const ClientDataSet::Peek riga(catasto, r);
        ids << catasto.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    return ids;
}

void rinominaLotto(TPraticaForm &f, const QModelIndex &nodo)
{
    ModelloAlberoImmobili &albero = f.albero();
    const QString cCaption = albero.caption(nodo);
    const qsizetype p = cCaption.indexOf(QLatin1String("Lotto "));
    // Skips the six characters of "Lotto ", so the caption "Lotto 3" proposes "3". A caption
    // without that word proposes an empty text.
    const QString cPredefinito = p < 0 ? QString() : cCaption.mid(p + 6);
    const auto risposta
        = Prompter::current().inputText(QStringLiteral("Rinomina"), QStringLiteral("Numero lotto:"), cPredefinito);
    if (!risposta)
        return;
    ClientDataSet &lotti = f.documento().ClientDataSetLOTTI;
    // A pending edit is posted first, because the clone below is about to edit the same table.
    PostSeInModifica(lotti);
    ClientDataSet c;
    // The clone has its own position and range, so the window's current lot stays where it is, and
    // cancelling the range lets the search reach lots outside it.
    c.cloneCursor(lotti);
    c.cancelRange();
    if (!c.locate(QStringLiteral("IDUNICO"), {albero.id(nodo)}))
        return;
    Field &descrizione = c.fieldByName(QStringLiteral("DESCRIZIONE"));
    QString cNuovo = QStringLiteral("Lotto ") + *risposta;
    // A size of 0 means no limit. With a size of 10, "Lotto 12345" becomes "Lotto 1234"; the
    // shortened text also goes to the tree, so that node and record agree.
    if (descrizione.size() > 0)
        cNuovo.truncate(descrizione.size());
    c.edit();
    c.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cNuovo);
    c.post();
    albero.impostaCaption(nodo, cNuovo);
}

void rinominaAllegato(ElencoAllegati &elenco)
{
    const QString cFile = elenco.fileCorrente();
    const int nRiga = elenco.currentRow();
    // The name cell is dereferenced further down, so a row without one has to stop here.
    if (cFile.isEmpty() || nRiga < 0 || !elenco.item(nRiga, 0))
        return;
    // A mirror row shows the files of the row it mirrors: no file is ever written under it.
    if (const ClientDataSet *righe = elenco.dataSet(); righe && righe->isActive() && !righe->isEmpty()) {
        // Only a value above 0 marks a mirror row. A table without this field, a null and a 0 all
        // count as a row with its own files.
        if (const Field *vedi = righe->findField(QStringLiteral("VEDIVOCE"));
            vedi && !vedi->isNull() && vedi->asInteger() > 0) {
            MessaggioInformazione(QStringLiteral("Gli allegati di una voce collegata ad altro immobile si rinominano "
                                                 "dalla voce originaria."));
            return;
        }
    }
    // The grid is reloaded and the signal sent only after a rename that reports success; otherwise
    // nothing has changed to show.
    if (RinominaAllegatoChiedendo(cFile, elenco.item(nRiga, 0)->text())) {
        elenco.AggiornaGrigliaAllegati();
        emit elenco.allegatiCambiati();
    }
}

// Ties a page to the table it edits and to the three-letter type code that the selection dialog
// receives.
struct VoceAssocia {
    QString pagina;
    DocTable tabella;
    const char *tipo;
};

// ComandoAssocia does nothing on a page that has no entry here, so supporting another page starts
// with a row in this list.
const VoceAssocia vociAssocia[] = {
    {Elementi::cxTabSheetIPOCATASTALE, DocTable::IPOCATASTALE, "IPO"},
    {Elementi::cxTabSheetURBANISTICA, DocTable::URBANISTICA, "URB"},
    {Elementi::cxTabSheetATTI, DocTable::ATTI, "ATT"},
    {Elementi::cxTabSheetCERTIFICAZIONI, DocTable::CERTIFICAZIONI, "CER"},
    {Elementi::cxTabSheetSOPRALLUOGHI, DocTable::SOPRALLUOGHI, "SPL"},
    {Elementi::cxTabSheetALTRO, DocTable::ALTRO, "ALT"},
    {Elementi::cxTabSheetSTATOPOSSESSO, DocTable::STATOPOSSESSO, "STA"},
    {Elementi::cxTabSheetFORMALITA, DocTable::FORMALITA, "FOR"},
    {Elementi::cxTabSheetSPESE, DocTable::SPESE, "SPE"},
};

// A bit in METODOLOGIA, not a value to compare with: 2 and 3 both have it set, 1 does not.
constexpr int nMetodoMCA = 2;

} // namespace

void ComandoRinomina(TPraticaForm &f)
{
    // The focused tree comes before the active page. The return below applies to a property node
    // as well, so a rename from the tree never falls through to the page's grid or attachments.
    if (f.cxTreeListIMMOBILI->hasFocus()) {
        const QModelIndex nodo = f.nodoFocalizzato();
        if (nodo.isValid() && f.albero().livello(nodo) == 0)
            rinominaLotto(f, nodo);
        return;
    }
    const QString cPagina = f.paginaAttiva();
    const QString cGriglia = cPagina == Elementi::cxTabSheetSUPERFICI ? Elementi::cxGridSUPERFICI
        : cPagina == Elementi::cxTabSheetVALORIESTIME                 ? Elementi::cxGridCOEFFICIENTI
                                                                      : QString();
    // On these two pages renaming means editing the current cell in place. They end here even
    // without a current cell, so their attachments are not renamed by this command.
    if (!cGriglia.isEmpty()) {
        if (QAbstractItemView *g = griglia(f, cGriglia); g && g->currentIndex().isValid()) {
            g->setFocus();
            g->edit(g->currentIndex());
        }
        return;
    }
    QWidget *pagina = f.cxPageControlMAIN->currentWidget();
    // Takes the first attachment list found anywhere below the current page; a page without one
    // leaves the command without effect.
    ElencoAllegati *elenco = pagina ? pagina->findChild<ElencoAllegati *>() : nullptr;
    if (elenco && elenco->rowCount() > 0)
        rinominaAllegato(*elenco);
}

void ComandoInserisciInArchivio(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    // The subjects page of a court appraisal names the judges' archive, for which nothing is stored.
    if (d.lPraticaEsecuzioneImmobiliare && f.paginaAttiva() == Elementi::cxTabSheetSOGGETTI)
        return;
    const QString cArchivio = QDir(f.principale().configurazione().cSystemPath).filePath(fPROFESSIONISTI);
    try {
        // The callback puts the question about a subject that is already in the archive, with
        // Cancel as the preset button.
        InserisciProfessionistaInArchivio(d.ClientDataSetPROFESSIONISTA, cArchivio, [] {
            return ConfermaOkAnnulla(
                QStringLiteral("Il soggetto è già esistente all'interno dell'archivio. Procedere ugualmente?"),
                MessageButton::Cancel);
        });
    } catch (const std::exception &e) {
        MessaggioErrore(QStringLiteral("Impossibile aggiornare l'archivio dei professionisti: %1")
                            .arg(QString::fromUtf8(e.what())));
    }
}

void ComandoAssocia(TPraticaForm &f)
{
    const QString cPagina = f.paginaAttiva();
    for (const VoceAssocia &v : vociAssocia) {
        if (cPagina != v.pagina)
            continue;
        DocumentoPratica &d = f.documento();
        ClientDataSet &sezione = d.tabella(v.tabella);
        // The sub-page index starts at 0 and the subtype at 1, so the first sub-page gives 1. The
        // other pages have no subtype and pass 0.
        const int nSottoTipo = v.tabella == DocTable::IPOCATASTALE ? SottoPaginaAttiva(f, cPagina) + 1 : 0;
        const qint64 nScelto = SelezionaDatoImmobile(d.ClientDataSetLOTTI, d.ClientDataSetIMMOBILI, sezione,
            QString::fromLatin1(v.tipo), nSottoTipo, testiImmobile());
        // Row ids are positive; anything else means that nothing was chosen.
        if (nScelto <= 0)
            return;
        AssociaVoce(sezione, nScelto, ImmobileFocalizzato(f));
        return;
    }
}

// Switches the parcels grid between two modes. Editing works on one cell at a time, opened by
// double click or key; otherwise cells are closed to editing and whole rows can be selected
// together, which is what moving several parcels relies on.
void ComandoModalitaEditing(TPraticaForm &f, bool lEditing)
{
    auto *g = qobject_cast<QTableView *>(griglia(f, Elementi::cxGridDATICATASTALI));
    if (!g)
        return;
    g->setEditTriggers(lEditing
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(lEditing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    g->setSelectionMode(lEditing ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void ComandoSpostaParticelle(TPraticaForm &f, bool lNuovo)
{
    DocumentoPratica &d = f.documento();
    // The ids are collected before any dialog opens, so what happens to the grid's selection
    // afterwards does not change which parcels move.
    const QList<qint64> particelle = particelleSelezionate(f);
    if (particelle.isEmpty())
        return;
    qint64 nDestinazione = 0;
    if (!lNuovo) {
        nDestinazione = SelezionaImmobile(d.ClientDataSetIMMOBILI, d.ClientDataSetLOTTI, true, testiImmobile());
        // The dialog's answer has three meanings: a positive id is the destination, -1 asks for a
        // new property and turns this into the other command, and 0 or another negative value
        // stops.
        if (nDestinazione == -1)
            lNuovo = true;
        else if (nDestinazione <= 0)
            return;
    }
    if (lNuovo) {
        const int nTipo = ChiediTipoNuovoImmobile();
        // Stopping here leaves the document untouched, as no property has been created yet.
        if (nTipo == 0)
            return;
        // The new property joins the lot of the property the parcels come from.
        ClientDataSet immobili;
        // The clone drops range and filter so that the search sees the properties of all lots, and
        // leaves the window's own cursor alone.
        immobili.cloneCursor(d.ClientDataSetIMMOBILI);
        immobili.cancelRange();
        immobili.setFiltered(false);
        // If the focused property is not found, the current lot is used instead.
        const int nLotto = immobili.locate(QStringLiteral("IDUNICO"), {ImmobileFocalizzato(f)})
            ? immobili.fieldByName(QStringLiteral("IDLOTTO")).asInteger()
            : d.ClientDataSetLOTTI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        // The id is read from the same clone right afterwards, which relies on this call leaving
        // it on the new record.
        ValoriDefaultImmobile(immobili, nLotto, nTipo);
        nDestinazione = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    {
        // The block ends the freeze before the cadastral total is calculated and the tree is
        // filled again.
        CongelamentoGuard congelamento(d, true);
        SpostaParticelle(d.ClientDataSetDATICATASTALI, particelle, nDestinazione);
    }
    f.serviziValutazione().CalcolaValoreCatastaleTotale();
    // Moving parcels to an existing property leaves the tree's nodes as they are, so it is rebuilt
    // only when a property was added.
    if (lNuovo)
        f.PopolaAlberoImmobili(int(nDestinazione), false, 0, false);
}

void ComandoRiordinaParticelle(TPraticaForm &f)
{
    if (!ConfermaOkAnnulla(QStringLiteral("La funzione riordinerà gli immobili indicizzandoli sulla base di: \r\n"
                                          "Catasto, zona, foglio, mappale e subalterno. Proseguire?"),
            MessageButton::Cancel))
        return;
    HourglassGuard clessidra;
    ClientDataSet &catasto = f.documento().ClientDataSetDATICATASTALI;
    // Disabling and enabling must balance, or the grids would stay cut off from the table; hence
    // the second enableControls on the exception path, before the exception goes on to the caller.
    catasto.disableControls();
    try {
        RiordinaParticelle(catasto);
    } catch (...) {
        catasto.enableControls();
        throw;
    }
    catasto.enableControls();
}

void ComandoAppendiDaAltroImmobile(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    const qint64 nCorrente = ImmobileFocalizzato(f);
    const int nMetodologia = d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).asInteger();
    // Without the MCA bit there is just one thing to copy, the coefficients, and a plain choice of
    // property is enough.
    if ((nMetodologia & nMetodoMCA) == 0) {
        const qint64 nSorgente
            = SelezionaImmobile(d.ClientDataSetIMMOBILI, d.ClientDataSetLOTTI, false, testiImmobile());
        if (nSorgente > 0)
            CopiaCoefficienti(d.ClientDataSetCOEFFICIENTI, nSorgente, nCorrente);
        return;
    }
    QString cRisultato;
    SelezionaImmobileOpzioni(d.ClientDataSetIMMOBILI, d.ClientDataSetLOTTI, cRisultato, testiImmobile());
    // The dialog answers with three parts, the source id and two flags: "15;1;0" copies the
    // comparables of property 15 and leaves the characteristics alone. An empty answer splits into
    // one part and stops at the size test.
    const QStringList parti = cRisultato.split(u';');
    if (parti.size() != 3)
        return;
    const qint64 nSorgente = parti.at(0).trimmed().toLongLong();
    const bool lComparabili = parti.at(1) == QLatin1String("1");
    const bool lCaratteristiche = parti.at(2) == QLatin1String("1");
    // A valid property with neither flag set has nothing to copy, so the overwrite question is not
    // asked.
    if (nSorgente <= 0 || (!lComparabili && !lCaratteristiche))
        return;
    const QString cDomanda = lComparabili && lCaratteristiche
        ? QStringLiteral("L'operazione sovrascriverà i beni comparabili e le caratteristiche attualmente inserite. "
                         "Proseguire?")
        : lCaratteristiche
        ? QStringLiteral("L'operazione sovrascriverà le caratteristiche attualmente inserite. Proseguire?")
        : QStringLiteral("L'operazione sovrascriverà i beni comparabili attualmente inseriti. Proseguire?");
    if (!ConfermaSiNo(cDomanda, MessageButton::No))
        return;
    if (lCaratteristiche) {
        CopiaCaratteristicheMCA(d.ClientDataSetIMMOBILI, nSorgente, nCorrente);
        f.serviziValutazione().ClientDataSetMCAOnChange(nullptr);
    }
    if (lComparabili) {
        // Stays alive to the end of this block, so the events are still detached when the controls
        // are enabled again.
        EventiComparabiliStaccati staccati(f.valutazione());
        ClientDataSet &mca = d.ClientDataSetMCA;
        mca.disableControls();
        try {
            // Taken before the rows are copied, so that a failure while copying files can put the
            // table back as it was.
            const RowsSnapshot prima = mca.snapshotRows();
            const auto copiate = CopiaComparabiliMCA(mca, nSorgente, nCorrente);
            // Each copy takes its own attachment files, under its own id.
            QStringList scritti;
            try {
                // A separate cursor looks up the copied rows, so mca itself is not moved by the
                // searches.
                auto righe = CursoreTabella(mca);
                for (const auto &[nDa, nA] : copiate) {
                    if (righe->locate(QStringLiteral("IDUNICO"), {nA}))
                        scritti << CopiaFileAllegatiMCA(d.cArchivioPath, nDa, d.cArchivioPath, nA,
                            righe->fieldByName(QStringLiteral("ALLEGATI")).asString());
                }
            } catch (...) {
                for (const QString &cFile : std::as_const(scritti))
                    QFile::remove(cFile);
                mca.restoreRows(prima);
                throw;
            }
        } catch (...) {
            mca.enableControls();
            throw;
        }
        mca.enableControls();
    }
}

void ComandoCopiaDaAltraPratica(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    // Pending changes are saved before another document's data is brought in.
    d.SalvaTutto();
    bool lCopiato = false;
    {
        // The block ends the freeze before the tree is rebuilt; the result is kept outside it
        // because it decides whether a rebuild is needed.
        CongelamentoGuard congelamento(d, false);
        lCopiato = CopiaDatiDaAltraPratica(f);
    }
    if (!lCopiato)
        return;
    f.PopolaAlberoImmobili(0, false, 0, true);
    // The first top-level node gets the focus after the rebuild, provided the document has any
    // node at all.
    if (f.albero().rowCount() > 0)
        f.focalizzaNodo(f.albero().index(0, 0));
}

void ComandoCopiaComparabiliDaPratica(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    d.SalvaTutto();
    // The target property is read before the freeze starts and stays the same for the whole copy.
    const qint64 nImmobile = ImmobileFocalizzato(f);
    CongelamentoGuard congelamento(d, false);
    // The copy gets its links to the window as callbacks: one switches the table events off and
    // on, the other recalculates as if the PREZZO field had changed. Unlike in the command above,
    // the freeze lasts until the function ends, so both run inside it.
    CopiaComparabiliDaPratica(
        d, nImmobile, [&f](bool lAttiva) { f.valutazione().SetEventiTabelle(lAttiva); },
        [&f, &d] {
            f.serviziValutazione().ClientDataSetMCAOnChange(d.ClientDataSetMCA.findField(QStringLiteral("PREZZO")));
        },
        &f);
}

// The handlers hold the window by reference, so it has to outlive them.
void RegistraComandiImmobili(TPraticaForm &f)
{
    f.ImpostaGestore(22, [&f](AzionePratica &) { ComandoRinomina(f); });
    f.ImpostaGestore(23, [&f](AzionePratica &) { ComandoInserisciInArchivio(f); });
    f.ImpostaGestore(42, [&f](AzionePratica &) { ComandoAssocia(f); });
    f.ImpostaGestore(50, [&f](AzionePratica &) { AggiornaVociRiferite(f.documento(), false); });
    // Qt inverts the checked state of a checkable action at each trigger.
    if (AzionePratica *editing = f.azione(46))
        editing->setCheckable(true);
    // The state read here is already the new one, so the first trigger of an unchecked action
    // switches editing on.
    f.ImpostaGestore(46, [&f](AzionePratica &a) { ComandoModalitaEditing(f, a.isChecked()); });
    // Inverts the flag on the current property and posts at once; with no property there is no
    // record to edit.
    f.ImpostaGestore(48, [&f](AzionePratica &) {
        ClientDataSet &immobili = f.documento().ClientDataSetIMMOBILI;
        if (immobili.isEmpty())
            return;
        const bool lValore = immobili.fieldByName(QStringLiteral("COEFFCOSTOCOSTRUZIONE")).asBoolean();
        immobili.edit();
        immobili.fieldByName(QStringLiteral("COEFFCOSTOCOSTRUZIONE")).setAsBoolean(!lValore);
        immobili.post();
    });
    // Commands 44 and 45 share one function and differ in whether the destination is chosen or
    // created.
    f.ImpostaGestore(44, [&f](AzionePratica &) { ComandoSpostaParticelle(f, false); });
    f.ImpostaGestore(45, [&f](AzionePratica &) { ComandoSpostaParticelle(f, true); });
    f.ImpostaGestore(47, [&f](AzionePratica &) { ComandoRiordinaParticelle(f); });
    f.ImpostaGestore(49, [&f](AzionePratica &) { ComandoAppendiDaAltroImmobile(f); });
    f.ImpostaGestore(32, [&f](AzionePratica &) { ComandoCopiaDaAltraPratica(f); });
    f.ImpostaGestore(40, [&f](AzionePratica &) { ComandoCopiaComparabiliDaPratica(f); });
}
