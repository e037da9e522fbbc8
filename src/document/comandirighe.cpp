/*
 * Carries out the commands that add, insert, delete, duplicate and move rows in the document
 * window, fill rows from archives or schemes, and edit selected parcels together. A handler set by
 * number calls its command, which in most cases decides from the keyboard focus first (tree,
 * attachment list, picture, photograph, comparables) and then from the active page. The commands
 * work on the document's datasets through the row routines, then rebuild the tree or select the
 * current row so that the view follows. Deletions collect ids before removing rows, because the
 * files and the refocusing still depend on them afterwards.
 */
#include "document/comandirighe.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "common/tstringlistselectionform.h"
#include "document/elencoallegati.h"
#include "document/finestraprincipale.h"
#include "document/formarchivi.h"
#include "document/menuimmagine.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/prompter.h"
#include "store/allegatipratica.h"
#include "store/elementipratica.h"
#include "store/righepratica.h"
#include "valuation/quotediritti.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

// The grid of a page's rows.
QString grigliaPagina(const QString &cPagina)
{
    // Pages whose grid can't be found by swapping the name prefix, or is simply given outright; a
    // lookup here comes before the naming rule below.
    static const QHash<QString, QString> griglie {
        {Elementi::cxTabSheetSOGGETTI, Elementi::cxGridSOGGETTI},
        {Elementi::cxTabSheetIMMOBILI, Elementi::cxGridDATICATASTALI},
        {Elementi::cxTabSheetSUPERFICI, Elementi::cxGridSUPERFICI},
        {Elementi::cxTabSheetVALORIESTIME, Elementi::cxGridCOEFFICIENTI},
        {Elementi::cxTabSheetGIUDIZI, Elementi::cxGridONERIREGOLARIZZAZIONE},
    };
    if (griglie.contains(cPagina))
        return griglie.value(cPagina);
    // For the remaining pages the grid shares the page's suffix: "cxTabSheetVINCOLI" gives
    // "cxGridVINCOLI". A new page that breaks this pattern needs an entry in the table above.
    QString nome = cPagina;
    return nome.replace(QStringLiteral("cxTabSheet"), QStringLiteral("cxGrid"));
}

// Null when the layout has no such element, when its widget isn't created, or when the widget is
// not an item view, so callers that use the view directly must test it.
QAbstractItemView *vistaPagina(TPraticaForm &f, const QString &cPagina)
{
    const ElementoLayout *elemento = f.elementi().trova(grigliaPagina(cPagina));
    return elemento ? qobject_cast<QAbstractItemView *>(elemento->widget()) : nullptr;
}

// The open sub-page of the mortgage and cadastral or expenses page.
int sottoPagina(TPraticaForm &f, const QString &cPagina)
{
    // The grid's "tag" property holds the open sub-page here; an unset property reads as 0, the
    // same as the first sub-page.
    if (cPagina == Elementi::cxTabSheetIPOCATASTALE) {
        const ElementoLayout *griglia = f.elementi().trova(Elementi::cxGridIPOCATASTALE);
        return griglia && griglia->widget() ? griglia->widget()->property("tag").toInt() : 0;
    }
    if (cPagina == Elementi::cxTabSheetSPESE) {
        const ElementoLayout *schede = f.elementi().trova(Elementi::cxPageControlSPESE);
        QWidget *w = schede ? schede->widget() : nullptr;
        // The expenses control may be a whole tab widget or a bare tab bar, so both are tried; in
        // each case the index counts from 0.
        if (auto *tab = qobject_cast<QTabWidget *>(w))
            return tab->currentIndex();
        if (auto *barra = qobject_cast<QTabBar *>(w))
            return barra->currentIndex();
    }
    return 0;
}

// Comparable mode: the comparables' grid of the values page has the focus.
bool modoComparabili(TPraticaForm &f)
{
    // An in-place editor opened inside the grid takes the focus away from the grid itself, so
    // descendants count too. The equality test is separate because a widget is not its own
    // ancestor.
    const ElementoLayout *griglia = f.elementi().trova(Elementi::cxDBVerticalGridMCA);
    QWidget *w = griglia ? griglia->widget() : nullptr;
    QWidget *focalizzato = QApplication::focusWidget();
    return w && focalizzato && (focalizzato == w || w->isAncestorOf(focalizzato));
}

// A property appended to the lot of the focused node: of the focused property's kind, a building on a lot.
void appendiDaAlbero(TPraticaForm &f)
{
    ModelloAlberoImmobili &albero = f.albero();
    const QModelIndex nodo = f.nodoFocalizzato();
    if (!nodo.isValid())
        return;
    // Level 0 is a lot and level 1 a property. From a deeper node the loop climbs to its property;
    // a focused lot stays as it is and so falls into the building case below, type 1, while land
    // gives 2.
    QModelIndex immobile = nodo;
    while (albero.livello(immobile) > 1)
        immobile = immobile.parent();
    const int tipo = albero.livello(immobile) == 1 && albero.tipo(immobile) == NodoTerreno ? 2 : 1;
    f.PopolaAlberoImmobili(0, true, tipo, false);
}

// Deletes the focused property, or the focused lot with its properties, then rebuilds the tree and
// puts the focus back by id. The tree's indexes must not be used after the rebuild, which is why
// the ids are read beforehand.
void eliminaDaAlbero(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    ModelloAlberoImmobili &albero = f.albero();
    const QModelIndex nodo = f.nodoFocalizzato();
    if (!nodo.isValid())
        return;
    const bool lotto = albero.livello(nodo) == 0;
    // The last lot can't go: a document keeps at least one. With two lots the count is 2 and the
    // deletion goes on; with one it stops here, before any question.
    if (lotto && d.ClientDataSetLOTTI.recordCount() < 2) {
        MessaggioInformazione(QStringLiteral("Impossibile eliminare il nodo selezionato"));
        return;
    }
    QList<int> immobili;
    if (lotto) {
        // Hidden properties are included, unlike in the lot duplication, which takes the visible
        // ones alone: a deleted lot must leave no property behind it.
        for (int r = 0; r < albero.rowCount(nodo); ++r)
            immobili << albero.id(albero.index(r, 0, nodo));
    } else {
        immobili << albero.id(nodo);
    }
    const QString domanda = lotto ? QStringLiteral("Eliminare il lotto selezionato e tutti i relativi immobili?")
                                  : QStringLiteral("Eliminare l'immobile selezionato e tutti i relativi dati?");
    if (!ConfermaSiNo(domanda, MessageButton::No))
        return;
    // For a property the lambda climbs to the lot at level 0. The id serves twice: to find the
    // lot's row when the lot is deleted, and to find its node again when a property is.
    const int idLotto = albero.id(lotto ? nodo : [&] {
        QModelIndex l = nodo;
        while (albero.livello(l) > 0)
            l = l.parent();
        return l;
    }());
    {
        // The braces end the guard before the tree is rebuilt below. Within them the properties go
        // first with their dependent data, then the row of the lot that held them.
        CongelamentoGuard congelamento(d, false);
        for (int id : std::as_const(immobili))
            EliminaImmobileConCascata(d, id);
        if (lotto && d.ClientDataSetLOTTI.locate(QStringLiteral("IDUNICO"), {idLotto}))
            d.ClientDataSetLOTTI.remove();
    }
    f.PopolaAlberoImmobili(0, false, 0, true);
    // The lot of what was deleted, or the first one, becomes focused.
    for (int r = 0; r < albero.rowCount(); ++r) {
        const QModelIndex l = albero.index(r, 0);
        // Matching by id makes sense just for a deleted property, whose lot still exists; after a
        // lot deletion the loop finds nothing and the first lot is taken.
        if (!lotto && albero.id(l) == idLotto) {
            f.focalizzaNodo(l);
            return;
        }
    }
    if (albero.rowCount() > 0)
        f.focalizzaNodo(albero.index(0, 0));
}

} // namespace

// The picture is redrawn even when there is no field behind it, so the view matches the data
// whatever the outcome of the loading.
void CaricaImmagineCampo(ImmagineCampo &immagine)
{
    if (Field *campo = immagine.campo())
        CaricaImmagineInCampo(QString(), campo);
    immagine.aggiorna();
}

// An empty picture asks no question. The tests run from left to right, so the field is examined
// once it is known to exist, and the question comes last with "No" as its default.
void EliminaImmagineCampo(ImmagineCampo &immagine)
{
    Field *campo = immagine.campo();
    if (!campo || campo->isNull() || campo->asBytes().isEmpty()
        || !ConfermaSiNo(immagine.domandaElimina(), MessageButton::No))
        return;
    ClientDataSet &tabella = campo->dataSet();
    // A row already being edited or inserted stays in that state, since a second edit is not
    // needed; the post below then also writes the other changes pending on that row.
    if (tabella.state() == DataSetState::Browse)
        tabella.edit();
    campo->clear();
    tabella.post();
    immagine.aggiorna();
}

// Adds at the end, or with lInserisci inserts at the current position. The order of the tests
// matters: a focused control wins over the active page, and each branch returns, so the page's own
// rows are reached last. Attachments, pictures and photographs react to the append alone; with
// insert they fall through to the later branches.
void ComandoAppendi(TPraticaForm &f, bool lInserisci)
{
    DocumentoPratica &d = f.documento();
    QWidget *focalizzato = QApplication::focusWidget();
    // The tree focused: "+" works on the tree as "-" does, a new property in the focused node's lot.
    if (f.cxTreeListIMMOBILI->hasFocus()) {
        if (!lInserisci)
            appendiDaAlbero(f);
        return;
    }
    // The focused attachment list takes a file for its current row.
    if (auto *allegati = qobject_cast<ElencoAllegati *>(focalizzato); allegati && !lInserisci) {
        // The file needs an existing row to belong to; with no dataset or no rows the command ends
        // here instead of adding a row to the page.
        ClientDataSet *sezione = allegati->sorgente() ? allegati->sorgente()->dataSet() : nullptr;
        if (!sezione || sezione->isEmpty())
            return;
        const QString cFile = Prompter::current().pictureFileName(
            QStringLiteral("Seleziona il file da allegare"), f.principale().configurazione().cDocumentiPath);
        if (cFile.isEmpty())
            return;
        NomeFileAllegato(*sezione, d.cArchivioPath, cFile, QString(), allegati->codice());
        allegati->AggiornaGrigliaAllegati();
        return;
    }
    // The focused picture of a field (signature, front page) takes a picture file.
    if (auto *immagine = qobject_cast<ImmagineCampo *>(focalizzato); immagine && !lInserisci) {
        CaricaImmagineCampo(*immagine);
        return;
    }
    // The focused photograph takes a picture for its row.
    if (auto *foto = qobject_cast<VistaFoto *>(focalizzato); foto && !lInserisci) {
        if (d.ClientDataSetDOCFOTO.isEmpty())
            return;
        const QString cFile = Prompter::current().pictureFileName(
            QStringLiteral("Seleziona la fotografia"), f.principale().configurazione().cDocumentiPath);
        if (cFile.isEmpty())
            return;
        // A full-page photograph is not asked about and is attached without adapting, because the
        // && stops at its first operand.
        const bool lAdatta = !d.ClientDataSetDOCFOTO.fieldByName(QStringLiteral("PAGINAINTERA")).asBoolean()
            && ConfermaSiNo(QStringLiteral("Adattare automaticamente la dimensione della foto al formato di stampa?"),
                MessageButton::Yes);
        AllegaFoto(d.ClientDataSetDOCFOTO, d.cArchivioPath, cFile, lAdatta);
        foto->CaricaFotoCorrente();
        return;
    }
    if (modoComparabili(f)) {
        // A new comparable; "Inserisci" adds none.
        if (lInserisci || d.ClientDataSetIMMOBILI.isEmpty()
            || !ConfermaSiNo(QStringLiteral("Inserire un nuovo comparabile?"), MessageButton::No))
            return;
        // Lives until the end of this branch, so the valuation's events stay detached during the
        // whole append and are not triggered by each field written.
        const EventiComparabiliStaccati staccati(f.valutazione());
        AppendiComparabile(
            d.ClientDataSetMCA, d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        return;
    }
    if (f.paginaAttiva() == Elementi::cxTabSheetPERIZIA) {
        ClientDataSet &perizia = d.ClientDataSetPERIZIA;
        if (lInserisci)
            InserisciNodoPerizia(perizia);
        else // on a paragraph, a paragraph of its chapter
            AppendiNodoPerizia(
                perizia, !perizia.isEmpty() && perizia.fieldByName(QStringLiteral("TIPONODO")).asInteger() == 1);
        return;
    }
    // Gathers what the row routine needs to know about the window, so that the routine itself
    // works on the document without touching widgets.
    ContestoNuovaRiga c;
    c.cPagina = f.paginaAttiva();
    c.nIdImmobile = ImmobileFocalizzato(f);
    // With no property at all the page is treated as that of a building, the same rule as in
    // lFabbricatoCorrente.
    c.lFabbricato = d.ClientDataSetIMMOBILI.isEmpty()
        || d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
    c.nSottoPagina = sottoPagina(f, c.cPagina);
    // 0 stands for "no judgement" when the table is closed or empty; reading the field without
    // these tests would have no current row to read.
    c.nIdGiudizio = d.ClientDataSetGIUDIZI.isActive() && !d.ClientDataSetGIUDIZI.isEmpty()
        ? d.ClientDataSetGIUDIZI.fieldByName(QStringLiteral("IDUNICO")).asInteger()
        : 0;
    c.lInserisci = lInserisci;
    // The grid's selection moves when a row was really added; otherwise the user's selection stays
    // untouched.
    if (AppendiRigaPagina(d, c))
        SelezionaRigaCorrente(vistaPagina(f, c.cPagina));
}

// Deletes what has the focus, or else the selected rows of the active page. As in the append, the
// focused control is tested before the page, so a picture or list inside a page doesn't cost the
// page its row.
void ComandoElimina(TPraticaForm &f)
{
    // The focused attachment list deletes its focused file.
    if (auto *allegati = qobject_cast<ElencoAllegati *>(QApplication::focusWidget())) {
        allegati->EliminaAllegatoSelezionato();
        return;
    }
    // The focused picture of a field, after its question.
    if (auto *immagine = qobject_cast<ImmagineCampo *>(QApplication::focusWidget())) {
        EliminaImmagineCampo(*immagine);
        return;
    }
    if (f.cxTreeListIMMOBILI->hasFocus()) {
        eliminaDaAlbero(f);
        return;
    }
    DocumentoPratica &d = f.documento();
    // The focused photograph: its file alone goes, the row stays.
    if (auto *foto = qobject_cast<VistaFoto *>(QApplication::focusWidget())) {
        ClientDataSet &righe = d.ClientDataSetDOCFOTO;
        if (!righe.isActive() || righe.isEmpty())
            return;
        // The photograph has no stored path: its file name is derived from the row's id, inside
        // the document's archive folder. Changing that id would therefore lose the picture.
        const QString cFoto
            = QDir(d.cArchivioPath).filePath(NomeFotografia(righe.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()));
        // No file, no question: a row without its photograph ends the command silently.
        if (!QFileInfo::exists(cFoto)
            || !ConfermaSiNo(QStringLiteral("Eliminare la foto selezionata?"), MessageButton::No))
            return;
        // The exception leaves before the flag is set, so a failed removal doesn't mark the
        // document as modified.
        if (!QFile::remove(cFoto))
            throw ValtorError(
                QStringLiteral("Impossibile eliminare la foto \"%1\".").arg(QDir::toNativeSeparators(cFoto)));
        // No dataset row changes here, so the flag has to be set by hand for the document to count
        // as modified.
        d.lPraticaModificata = true;
        foto->CaricaFotoCorrente();
        return;
    }
    const QString pagina = f.paginaAttiva();
    if (modoComparabili(f)) {
        // Only a comparable goes, never the subject row; the others are numbered again.
        ClientDataSet &mca = d.ClientDataSetMCA;
        if (mca.isEmpty() || mca.fieldByName(QStringLiteral("SUBJECT")).asInteger() != 0)
            return;
        if (!ConfermaSiNo(QStringLiteral("Eliminare il comparabile \"")
                    + mca.fieldByName(QStringLiteral("DESCRIZIONE")).asString() + QStringLiteral("\"?"),
                MessageButton::No))
            return;
        const EventiComparabiliStaccati staccati(f.valutazione());
        // The files go while the comparable is still the current row, since its id names them;
        // after remove() the cursor stands on another row.
        EliminaFileDellaRiga(
            d.cArchivioPath, QStringLiteral("$MCA$"), mca.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
        mca.remove();
        RinumeraComparabili(mca);
        return;
    }
    if (pagina == Elementi::cxTabSheetPERIZIA) {
        ClientDataSet &perizia = d.ClientDataSetPERIZIA;
        // A node without a parent (PADRE 0 or less) is a root of the report and can't be deleted.
        if (perizia.isEmpty() || perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt() <= 0)
            return;
        const bool paragrafo = perizia.fieldByName(QStringLiteral("TIPONODO")).asInteger() != 0;
        if (!ConfermaSiNo(QStringLiteral("Eliminare il ")
                    + (paragrafo ? QStringLiteral("paragrafo") : QStringLiteral("capitolo"))
                    + QStringLiteral(" selezionato?"),
                MessageButton::No))
            return;
        // The ids are listed before anything is removed, because the descendants are found through
        // the parent links that the removals would break.
        QStringList nodi;
        ElencoIdDiscendenti(perizia, perizia.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), nodi);
        DisableControlsGuard controlli(perizia);
        // Children first, then the node itself.
        for (auto it = nodi.crbegin(); it != nodi.crend(); ++it) {
            // Each removal moves the cursor, so every node is looked up again by id. A list of 5,
            // 8, 9 is deleted as 9, 8, 5; an id no longer present is skipped.
            if (perizia.locate(QStringLiteral("IDUNICO"), {it->toLongLong()}))
                perizia.remove();
        }
        return;
    }
    ClientDataSet *tabella = TabellaRighePagina(d, pagina);
    if (!tabella || !tabella->isActive() || tabella->isEmpty())
        return;
    // The rows of this page can be deleted for a building alone (TIPO 1); for land the command
    // does nothing.
    if (pagina == Elementi::cxTabSheetSUPERFICI
        && d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("TIPO")).asInteger() != 1)
        return;
    QAbstractItemView *vista = vistaPagina(f, pagina);
    // The ids of the rows that go, for their files.
    QList<qint64> ids;
    // Must come before the deletion: afterwards neither the selection nor the ids could be read.
    // View rows count from 0 and record numbers from 1, so row 0 is read as record 1; rows beyond
    // the records are skipped.
    const QList<int> righe = RigheSelezionate(vista);
    for (int riga : righe) {
        if (riga < tabella->recordCount()) {
            ClientDataSet cursore;
            // A cloned cursor shares the data but has its own position, so reading the ids doesn't
            // move the table's current row, which the deletion and the linked controls depend on.
            cursore.cloneCursor(*tabella);
            cursore.setRecNo(riga + 1);
            ids << cursore.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        }
    }
    // With nothing selected the current row is the one to go, so its id is taken for the files.
    if (ids.isEmpty() && !tabella->isEmpty())
        ids << tabella->fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    const DomandeEliminazione domande = DomandeEliminazionePagina(pagina, sottoPagina(f, pagina));
    // A refusal or nothing deleted ends here, before any file is touched; files are removed after
    // their rows have gone.
    if (!EliminaRigheSelezionate(*tabella, vista, domande.cUna, domande.cPiu))
        return;
    // Only rows that own the page's attachments take files with them (not the regularisation costs).
    const DocTable *tipo = d.tableOf(*tabella);
    // The attachment code comes from the table really deleted from, not from the page, so rows of
    // another table shown on the page get an empty code.
    const QString codice = tipo ? CodiceAllegatiTabella(QString::fromLatin1(layoutOf(*tipo).name)) : QString();
    for (qint64 id : std::as_const(ids))
        EliminaFileDellaRiga(d.cArchivioPath, codice, id);
    // The coefficients left give the property's global coefficient.
    if (tabella == &d.ClientDataSetCOEFFICIENTI)
        f.valutazione().CalcolaCoeffGlobale();
}

namespace {

// The lot node above the focused node and the ids of its visible properties.
QList<int> immobiliVisibili(ModelloAlberoImmobili &albero, const QModelIndex &lotto)
{
    // Hidden nodes are left out, so duplicating a lot copies what the user sees in the tree. An
    // empty list is a possible result.
    QList<int> ids;
    for (int r = 0; r < albero.rowCount(lotto); ++r) {
        const QModelIndex nodo = albero.index(r, 0, lotto);
        if (albero.visibile(nodo))
            ids << albero.id(nodo);
    }
    return ids;
}

// No property counts as a building, so the building's commands remain available in an empty
// document.
bool lFabbricatoCorrente(DocumentoPratica &d)
{
    return d.ClientDataSetIMMOBILI.isEmpty()
        || d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
}

} // namespace

// Copies the focused lot or property when the tree has the focus, otherwise the current node or
// row of the active page. After a copy in the tree the whole tree is rebuilt on the new property's
// id.
void ComandoDuplica(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    ModelloAlberoImmobili &albero = f.albero();
    if (f.cxTreeListIMMOBILI->hasFocus()) {
        const QModelIndex nodo = f.nodoFocalizzato();
        if (!nodo.isValid())
            return;
        // No valuation is recomputed for each copied row.
        const EventiComparabiliStaccati staccati(f.valutazione());
        // Id of the property to show after the rebuild; it stays 0 when the copied lot leaves no
        // property in the table.
        int ultimo = 0;
        if (albero.livello(nodo) == 0) {
            DuplicaLotto(d, albero.id(nodo), immobiliVisibili(albero, nodo));
            ultimo = d.ClientDataSetIMMOBILI.isEmpty()
                ? 0
                : d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        } else {
            // The property is taken from the table's current row, not from the node, so this
            // relies on the table following the tree's focus. A node below a property thus
            // duplicates the property it belongs to.
            ultimo
                = DuplicaImmobili(d, {d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger()}, 0);
        }
        f.PopolaAlberoImmobili(ultimo, false, 0, false);
        return;
    }
    const QString pagina = f.paginaAttiva();
    if (pagina == Elementi::cxTabSheetPERIZIA) {
        DuplicaNodoPerizia(d.ClientDataSetPERIZIA);
        return;
    }
    if (DuplicaRigaPagina(d, pagina))
        SelezionaRigaCorrente(vistaPagina(f, pagina));
}

// Moves by one place, up when lSu is true. The tree is rebuilt only after a move that succeeded,
// so at the first or last place nothing flickers or loses the focus.
void ComandoSposta(TPraticaForm &f, bool lSu)
{
    DocumentoPratica &d = f.documento();
    ModelloAlberoImmobili &albero = f.albero();
    if (f.cxTreeListIMMOBILI->hasFocus()) {
        const QModelIndex nodo = f.nodoFocalizzato();
        if (!nodo.isValid())
            return;
        const int livello = albero.livello(nodo);
        const int id = albero.id(nodo);
        // Nodes deeper than a property match neither branch and are left alone. A moved property
        // is focused by the rebuild itself, through its id.
        if (livello == 1 && SpostaImmobileNelLotto(d, id, lSu)) {
            f.PopolaAlberoImmobili(id, false, 0, false);
        } else if (livello == 0 && SpostaLotto(d, id, lSu)) {
            f.PopolaAlberoImmobili(0, false, 0, true);
            // The index held before the rebuild no longer applies, so the moved lot is searched
            // for by id among the top-level rows.
            for (int r = 0; r < albero.rowCount(); ++r) {
                if (albero.id(albero.index(r, 0)) == id)
                    f.focalizzaNodo(albero.index(r, 0));
            }
        }
        return;
    }
    const QString pagina = f.paginaAttiva();
    QAbstractItemView *vista = vistaPagina(f, pagina);
    if (pagina == Elementi::cxTabSheetPERIZIA) {
        SpostaNodoPerizia(d.ClientDataSetPERIZIA, lSu);
        return;
    }
    if (pagina == Elementi::cxTabSheetIMMOBILI) {
        // A block of selected parcels moves by one place and stays selected.
        const QList<int> nuove = SpostaBloccoRighe(d.ClientDataSetDATICATASTALI, RigheSelezionate(vista), lSu);
        // An empty list means that no parcel moved, and the existing selection must then survive.
        if (nuove.isEmpty() || !vista)
            return;
        // Clearing once and then adding row by row keeps the whole block selected: rows 2 and 3
        // moved up come back as 1 and 2. Clearing inside the loop would leave just the last one.
        vista->clearSelection();
        for (int riga : nuove)
            vista->selectionModel()->select(
                vista->model()->index(riga, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
    }
    if (SpostaRigaPagina(d, pagina, lSu, lFabbricatoCorrente(d)))
        SelezionaRigaCorrente(vista);
}

// Opens the archive that belongs to the active page. The page is tested together with its
// conditions, so land on the surfaces page, or focused comparables on the values page, end in the
// final return without opening anything.
void ComandoAppendiArchivio(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    const QString pagina = f.paginaAttiva();
    const AmbienteArchivi ambiente = AmbienteArchiviPratica(f);
    if (pagina == Elementi::cxTabSheetALTRO)
        MostraTabellaAltraDocumentazione(ambiente, &f);
    else if (pagina == Elementi::cxTabSheetSERVITU)
        MostraTabellaServitu(ambiente, &f);
    else if (pagina == Elementi::cxTabSheetVINCOLI)
        ApriTabellaVincoli(ambiente, &f);
    else if (pagina == Elementi::cxTabSheetSUPERFICI && lFabbricatoCorrente(d))
        MostraCriteriSuperfici(ambiente, &f, true, QString());
    else if (pagina == Elementi::cxTabSheetVALORIESTIME && !modoComparabili(f))
        f.valutazione().ApriArchivioCoefficienti(true);
    else if (pagina == Elementi::cxTabSheetPROFESSIONISTA)
        ApriTabellaProfessionisti(ambiente, &f, false);
    else if (pagina == Elementi::cxTabSheetSOGGETTI && d.lPraticaEsecuzioneImmobiliare)
        ApriTabellaGiudici(ambiente, &f);
    else if (pagina == Elementi::cxTabSheetDATI) {
        // This archive yields a text for one field instead of rows, hence the separate return
        // without a row selection. An empty text leaves the current method as it was.
        const QString testo = ApriTabellaMetodoStima(ambiente, &f, 0);
        if (!testo.isEmpty()) {
            d.ClientDataSetDATI.edit();
            d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIASTIMA")).setAsString(testo);
            d.ClientDataSetDATI.post();
        }
        return;
    } else {
        return;
    }
    SelezionaRigaCorrente(vistaPagina(f, pagina));
}

// Offers the surface schemes found in the system folder and appends the chosen one to the
// surfaces. With no scheme there is no list to show and the command ends quietly.
void ComandoAppendiDaSchema(TPraticaForm &f)
{
    const QDir cartella(QDir(f.principale().configurazione().cSystemPath).filePath(QStringLiteral("SCHEMISUPERFICI")));
    QStringList schemi;
    for (const QString &nome : cartella.entryList(QDir::Files, QDir::Name)) {
        if (nome.endsWith(QLatin1String(".CDS"), Qt::CaseInsensitive))
            schemi << nome;
    }
    if (schemi.isEmpty())
        return;
    QStringList nomi;
    // Drops the four characters of ".CDS", so "VILLA.CDS" is shown as "VILLA". The two lists must
    // keep the same order, since the position chosen in one is used as the index in the other.
    for (const QString &nome : std::as_const(schemi))
        nomi << nome.chopped(4);
    const int scelta = SelezionaDaLista(nomi, QStringLiteral("Seleziona schema"));
    // A negative answer means that nothing was chosen; the upper bound protects the access to the
    // file list.
    if (scelta < 0 || scelta >= schemi.size())
        return;
    AppendiSchemaSuperfici(f.documento().ClientDataSetSUPERFICI, cartella.filePath(schemi.at(scelta)));
    SelezionaRigaCorrente(vistaPagina(f, Elementi::cxTabSheetSUPERFICI));
}

// "Modifica dati in multiselezione": the group edit on the parcels selected in the grid, then the property's
// cadastral total.
void ComandoModificaMultiselezione(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    ClientDataSet &catasto = d.ClientDataSetDATICATASTALI;
    auto *griglia = f.findChild<QAbstractItemView *>(Elementi::cxGridDATICATASTALI);
    if (!griglia || !griglia->selectionModel() || !catasto.isActive() || catasto.isEmpty())
        return;
    // The selection holds one index per cell, so a row with five selected cells appears five
    // times; each row is kept once.
    QList<int> righe;
    for (const QModelIndex &i : griglia->selectionModel()->selectedIndexes()) {
        if (!righe.contains(i.row()))
            righe << i.row();
    }
    // Without a selection the command works on the parcel under the cursor.
    if (righe.isEmpty() && griglia->currentIndex().isValid())
        righe << griglia->currentIndex().row();
    // Ids instead of row numbers identify the parcels, so the edit doesn't depend on their
    // position in the table.
    QList<qint64> ids;
    for (int r : std::as_const(righe)) {
        if (r < 0 || r >= catasto.recordCount())
            continue;
        // While this object lives, the fields of the table read row r; it ends with each turn of
        // the loop, so the user's current parcel is not changed by the reading.
        const ClientDataSet::Peek riga(catasto, r);
        ids << catasto.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    }
    const QStringList qualita = ElencoQualitaTerreni(d.ambiente());
    ModificaDatiGruppoImmobili(catasto, -1, -1, &ids, qualita, f.principale().configurazione().cSystemPath);
    f.serviziValutazione().CalcolaValoreCatastaleTotale();
}

// Ties the command numbers to the functions above; pairs such as 5 and 6 or 8 and 9 share one
// function and differ in its flag. The handlers hold a reference to the window, so they must not
// be called after it is gone.
void RegistraComandiRighe(TPraticaForm &f)
{
    f.ImpostaGestore(41, [&f](AzionePratica &) { ComandoModificaMultiselezione(f); });
    f.ImpostaGestore(36, [&f](AzionePratica &) { ComandoAppendiArchivio(f); });
    f.ImpostaGestore(37, [&f](AzionePratica &) { ComandoAppendiDaSchema(f); });
    f.ImpostaGestore(4, [&f](AzionePratica &) { ComandoDuplica(f); });
    f.ImpostaGestore(8, [&f](AzionePratica &) { ComandoSposta(f, true); });
    f.ImpostaGestore(9, [&f](AzionePratica &) { ComandoSposta(f, false); });
    f.ImpostaGestore(5, [&f](AzionePratica &) { ComandoAppendi(f, false); });
    f.ImpostaGestore(6, [&f](AzionePratica &) { ComandoAppendi(f, true); });
    f.ImpostaGestore(7, [&f](AzionePratica &) { ComandoElimina(f); });
}

// The tree's node comes first; on a lot, or with no node focused, the current row of the property
// table answers instead. 0 means that the document has no property, so callers must not take it
// for an id.
int ImmobileFocalizzato(TPraticaForm &f)
{
    const QModelIndex nodo = f.nodoFocalizzato();
    if (nodo.isValid() && f.albero().livello(nodo) > 0)
        return f.albero().id(nodo);
    ClientDataSet &immobili = f.documento().ClientDataSetIMMOBILI;
    return immobili.isEmpty() ? 0 : immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger();
}

// Makes the file's private lookup available to other units, so that they and the row commands
// agree on which sub-page is open.
int SottoPaginaAttiva(TPraticaForm &f, const QString &cPagina)
{
    return sottoPagina(f, cPagina);
}
