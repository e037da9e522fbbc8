/*
 * Builds the context menu of a document window afresh at each opening and runs the file imports
 * behind some of its commands. A right click on an installed view, or the opening of a button's
 * menu, leads to CostruisciMenuOperazioni, which takes the items worked out for the window's
 * present state and binds them to a numbered AzionePratica or to a handler made here. The import
 * handlers are registered by command number, so a menu item reaches them through the window's
 * action. They ask for a file, settle the target property and call Importazioni; the survey and
 * RUNO imports may then refill the tree.
 */
#include "document/menupagine.h"

#include "common/configurazione.h"
#include "common/messaggi.h"
#include "document/editoripagine.h"
#include "document/elencoallegati.h"
#include "document/finestraprincipale.h"
#include "document/menuoperazioni.h"
#include "document/modelloalbero.h"
#include "document/pagine/pagine.h"
#include "document/tpraticaform.h"
#include "imports/importazioni.h"
#include "platform/dbui/datasource.h"
#include "platform/registry/registry.h"
#include "platform/spreadsheet/workbookeditor.h"
#include "platform/ui/prompter.h"
#include "platform/ui/valtorapplication.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/elementipratica.h"
#include "store/righepratica.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

namespace {

// The table whose rows the active page lists.
ClientDataSet *tabellaPagina(TPraticaForm &f)
{
    // Searched by page name at each call, so the result follows the active page. A page without a
    // definition gives nullptr, which callers must test.
    for (const DefinizionePagina &p : PagineDocumento())
        if (p.nome == f.paginaAttiva())
            return &f.documento().tabella(p.tabella);
    return nullptr;
}

// The items the menu runs itself: appending a chapter or a paragraph of the report, the print switches of the
// current row, the resampling of the photographs. False for the other items.
bool aggiungiVoceDelMenu(TPraticaForm &f, QMenu &menu, const VoceMenuOperazioni &voce)
{
    DocumentoPratica &d = f.documento();
    if (voce.cNome == QLatin1String("MenuItemAPPENDIPERIZIA")) {
        QMenu *sottomenu = menu.addMenu(voce.cCaption);
        sottomenu->setObjectName(voce.cNome);
        for (int i = 0; i < voce.aSottovoci.size(); ++i) {
            QAction *a = sottomenu->addAction(voce.aSottovoci.at(i));
            // The position decides the kind of node: entry 0 appends a chapter, entry 1 a
            // paragraph. Reordering the submenu captions would swap the two.
            QObject::connect(a, &QAction::triggered, &f, [&d, lParagrafo = i == 1] {
                runReporting([&] { AppendiNodoPerizia(d.ClientDataSetPERIZIA, lParagrafo); });
            });
        }
        return true;
    }
    for (const auto &[nome, campo] : {std::pair {"MenuItemSTAMPASCHEDAIMMOBILE", "STAMPASCHEDAIMMOBILE"},
             std::pair {"MenuItemSTAMPAALLEGATI", "STAMPAALLEGATI"}}) {
        if (voce.cNome != QLatin1String(nome))
            continue;
        QAction *a = menu.addAction(voce.cCaption);
        a->setObjectName(voce.cNome);
        a->setCheckable(true);
        a->setChecked(voce.lSpuntata);
        // The table is looked up when the item is chosen, not when the menu is built, and the post
        // happens only if InvertiFlagStampa reports true.
        QObject::connect(a, &QAction::triggered, &f, [&f, cCampo = QString::fromLatin1(campo)] {
            runReporting([&] {
                if (ClientDataSet *t = tabellaPagina(f); t && InvertiFlagStampa(*t, cCampo))
                    t->post();
            });
        });
        return true;
    }
    // Where the attachments book stamps the focused attachment's identifier: the file's marker, checked, and
    // the file renamed with the marker chosen.
    if (voce.cNome == QLatin1String("MenuItemALLINEAMENTOALLEGATO")) {
        // The list may be destroyed between the building of the menu and the choice; QPointer then
        // reads as null, and the handler below tests it before refreshing.
        QPointer<ElencoAllegati> elenco = qobject_cast<ElencoAllegati *>(QApplication::focusWidget());
        ClientDataSet *sezione = elenco && elenco->sorgente() ? elenco->sorgente()->dataSet() : nullptr;
        const QString cFile = elenco ? elenco->fileCorrente() : QString();
        // Returning false adds no submenu and leaves the caller's separator flag as it was.
        if (!sezione || !sezione->isActive() || sezione->isEmpty() || cFile.isEmpty())
            return false;
        const QString cChiave = ChiaveAllegato(elenco->codice(), IdProprietarioAllegati(*sezione));
        QMenu *sottomenu = menu.addMenu(voce.cCaption);
        sottomenu->setObjectName(voce.cNome);
        // An action group is exclusive by default, so a single position is shown as checked.
        auto *gruppo = new QActionGroup(sottomenu);
        const PosizioneIdentificativo attuale
            = SegnaPosizioneIdentificativo(QFileInfo(cFile).completeBaseName(), cChiave);
        // The order must match the submenu captions, since both are read with the same index. The
        // loop stops at the shorter of the two lists.
        const PosizioneIdentificativo posizioni[]
            = {PosizioneIdentificativo::AltoSinistra, PosizioneIdentificativo::AltoDestra,
                PosizioneIdentificativo::BassoDestra, PosizioneIdentificativo::BassoSinistra};
        for (int i = 0; i < voce.aSottovoci.size() && i < int(std::size(posizioni)); ++i) {
            QAction *a = sottomenu->addAction(voce.aSottovoci.at(i));
            a->setCheckable(true);
            a->setChecked(posizioni[i] == attuale);
            gruppo->addAction(a);
            // File and key are copied in, so the choice acts on the attachment that was current
            // when the menu was built, even if the list has moved to another row since.
            QObject::connect(a, &QAction::triggered, &f, [elenco, cFile, cChiave, posizione = posizioni[i]] {
                runReporting([&] {
                    // An empty result means there is no new name to show, so the list is refreshed
                    // only for a non-empty one.
                    if (!ImpostaPosizioneIdentificativo(cFile, cChiave, posizione).isEmpty() && elenco)
                        elenco->AggiornaGrigliaAllegati();
                });
            });
        }
        return true;
    }
    if (voce.cNome == QLatin1String("MenuItemADATTAMENTOFOTO")) {
        QAction *a = menu.addAction(voce.cCaption);
        a->setObjectName(voce.cNome);
        QObject::connect(a, &QAction::triggered, &f, [&d] { runReporting([&d] { AdattaFotografieImmobile(d); }); });
        return true;
    }
    return false;
}

} // namespace

// Invisible items are skipped, and so is a numbered item for which the window has no action.
// Number 0 goes to aggiungiVoceDelMenu, whose result tells whether something was really added. The
// menu is not cleared here: a caller that reuses one must empty it first.
void CostruisciMenuOperazioni(TPraticaForm &f, QMenu &menu)
{
    menu.setObjectName(QStringLiteral("PopupMenuOPERAZIONI"));
    bool separatore = false;
    for (const VoceMenuOperazioni &voce : PopupMenuOPERAZIONIPopup(f)) {
        if (!voce.lVisibile)
            continue;
        AzionePratica *azione = voce.nAzione > 0 ? f.azione(voce.nAzione) : nullptr;
        if (!azione) {
            if (voce.nAzione == 0 && aggiungiVoceDelMenu(f, menu, voce))
                separatore = true;
            continue;
        }
        // Commands 10 and 22 open a new group, but a line is drawn only if something stands above
        // it. With visible commands 3, 10, 22 in that order, 3 sets the flag, 10 gets a line and
        // sets the flag again, and 22 gets its own line; if 10 came first there would be no line
        // at the top.
        if (separatore && (voce.nAzione == 10 || voce.nAzione == 22)) {
            menu.addSeparator();
            separatore = false;
        }
        separatore = true;
        // An item without a caption of its own takes the text of its action, whose enabled state
        // is copied as it is at this moment.
        QAction *elemento = menu.addAction(voce.cCaption.isEmpty() ? azione->text() : voce.cCaption);
        elemento->setObjectName(voce.cNome);
        elemento->setEnabled(azione->isEnabled());
        // An item that is not ticked is not checkable either, so it appears as a plain command
        // without an empty box.
        elemento->setCheckable(voce.lSpuntata);
        elemento->setChecked(voce.lSpuntata);
        // Run from the menu, a command keeps the parameters it last received.
        QObject::connect(elemento, &QAction::triggered, azione, &QAction::trigger);
    }
}

void MenuOperazioniPulsante(TPraticaForm &f, QPushButton &pulsante)
{
    auto *menu = new QMenu(&pulsante);
    // Filling at aboutToShow keeps the drop-down in step with the window. Without the clear, the
    // items of earlier openings would pile up.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&f, menu] {
        menu->clear();
        CostruisciMenuOperazioni(f, *menu);
    });
    pulsante.setMenu(menu);
}

namespace {

void mostraMenu(TPraticaForm &f, QAbstractItemView *vista, const QPoint &punto)
{
    // The commands act on the view clicked, which has the focus from now on.
    vista->setFocus(Qt::MouseFocusReason);
    QMenu menu(&f);
    {
        // The inner block ends the request before the menu is shown, so the commands chosen from
        // it no longer run under the override.
        const MenuRichiestoDa richiedente(vista);
        CostruisciMenuOperazioni(f, menu);
    }
    // With no visible item nothing is opened. The point arrives in viewport coordinates, so it is
    // the viewport that maps it to the screen.
    if (!menu.isEmpty())
        menu.exec(vista->viewport()->mapToGlobal(punto));
}

void importaVisura(TPraticaForm &f, bool lXml)
{
    DocumentoPratica &d = f.documento();
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Importa da visura catastale"),
        f.principale().configurazione().cDocumentiPath,
        lXml ? QStringLiteral("Visure catastali XML (*.xml *.XML)")
             : QStringLiteral("Visure catastali PDF (*.pdf *.PDF)"));
    if (cFile.isEmpty())
        return;
    const bool lDaAlbero = f.cxTreeListIMMOBILI->hasFocus();
    // The import goes to the node it was asked from: the focused property (or one of its pages), the first
    // property of a focused lot, else the first property.
    int nIdImmobile = -1;
    // Stays 0 unless a lot node has the focus, and so also tells the end of the function whether
    // to return to a lot.
    int nIdLotto = 0;
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    if (immobili.isActive() && !immobili.isEmpty()) {
        const QModelIndex nodo = f.nodoFocalizzato();
        QModelIndex livello = nodo;
        // Climbs from a section or method node to its property; a lot node, at level 0, stays as
        // it is. From a node at level 3 this takes two steps.
        while (livello.isValid() && f.albero().livello(livello) > 1)
            livello = livello.parent();
        // The search runs on a cloned cursor, so the document's current record does not move until
        // the target is settled.
        ClientDataSet cerca;
        cerca.cloneCursor(immobili);
        // The node's id is used only if the table still has that record; otherwise the first
        // property is taken.
        if (livello.isValid() && f.albero().livello(livello) == 1
            && cerca.locate(QStringLiteral("IDUNICO"), {f.albero().id(livello)})) {
            nIdImmobile = f.albero().id(livello);
        } else {
            if (livello.isValid() && f.albero().livello(livello) == 0)
                nIdLotto = f.albero().id(livello);
            cerca.first();
            // For lot 4 this finds a property whose IDLOTTO is 4. A lot without properties falls
            // back on the first of the table, while nIdLotto remains 4 and the focus still returns
            // to that lot.
            if (nIdLotto > 0 && !cerca.locate(QStringLiteral("IDLOTTO"), {nIdLotto}))
                cerca.first();
            nIdImmobile = int(cerca.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        }
        // The dialog reads the property it is opened on.
        immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile});
    }
    bool lImportata = false;
    {
        // The block destroys the guard as soon as the import ends, before the file is copied and
        // the tree refilled.
        CongelamentoGuard congelamento(d, false);
        lImportata = Importazioni().EseguiImportazioneVisura(cFile, &f, false, nIdImmobile, lDaAlbero, false);
    }
    if (!lImportata)
        return;
    // The survey PDF is kept with the document, as a dropped one is.
    if (!lXml)
        CopiaVisuraInCartellaLavoro(cFile, d);
    // With no property to point at, nIdImmobile is still -1 and the tree receives 0.
    f.PopolaAlberoImmobili(nIdImmobile > 0 ? nIdImmobile : 0, false, 0, false);
    // Asked from a lot: back to that lot.
    if (nIdLotto > 0) {
        // Refilling the tree makes earlier indexes useless, so the lot is found again by id. The
        // level is tested too, because a lot and a property may carry the same number.
        for (const QModelIndex &n : f.albero().tuttiINodi()) {
            if (f.albero().livello(n) == 0 && f.albero().id(n) == nIdLotto) {
                f.focalizzaNodo(n);
                break;
            }
        }
    }
}

// The folder a sibling product registers under the maker's key, when it exists; else the Documents folder.
QString cartellaProdotto(TPraticaForm &f, const QString &cProdotto)
{
    // Only a folder that is present on disk is accepted. The empty value is tested first because a
    // QDir on an empty path stands for the working directory, which exists.
    try {
        Registry registro(RegistryRoot::LocalMachine, Registry::Access::ReadOnly);
        if (registro.openKey(QStringLiteral("\\SOFTWARE\\Brontel\\") + cProdotto, false)) {
            const QString cCartella = registro.readString(QStringLiteral("DataPath"));
            if (!cCartella.isEmpty() && QDir(cCartella).exists())
                return cCartella;
        }
    } catch (const std::exception &) {
        // An unreadable registry falls back to the Documents folder.
    }
    return f.principale().configurazione().cDocumentiPath;
}

// 16: an inheritance declaration of the sibling product, its kind by the active page.
void importaRuno(TPraticaForm &f)
{
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Importa da RU.N.O."),
        cartellaProdotto(f, QStringLiteral("Runo")),
        QStringLiteral("Tutti i documenti di RU.N.O. (*.RUNO *.RUNOX *.runo *.runox);;Documenti di RU.N.O. - Modello 4 "
                       "(*.RUNO *.runo);;Documenti di RU.N.O. - Modello Telematico (*.RUNOX *.runox)"));
    if (cFile.isEmpty())
        return;
    DocumentoPratica &d = f.documento();
    const QString cPagina = f.paginaAttiva();
    // A clone reads the first property without moving the record the window is on.
    ClientDataSet primo;
    primo.cloneCursor(d.ClientDataSetIMMOBILI);
    primo.first();
    const int nPrimo = primo.eof() ? -1 : primo.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    // Kind 3 with the first property serves the pages not named below; the lot page changes the
    // kind to 4 but keeps that property. The subjects page passes no property, and the properties
    // page passes its current one.
    int nTipo = 3;
    int nId = nPrimo;
    if (cPagina == Elementi::cxTabSheetSOGGETTI) {
        nTipo = 1;
        nId = -1;
    } else if (cPagina == Elementi::cxTabSheetIMMOBILI) {
        nTipo = 2;
        nId = d.ClientDataSetIMMOBILI.isEmpty()
            ? -1
            : d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        // Covers both an empty table and a current record without a usable id; the import is not
        // started.
        if (nId <= 0)
            return;
    } else if (cPagina == Elementi::cxTabSheetLOTTO) {
        nTipo = 4;
    }
    // Taken before the import, so the tree is refilled around the property that was current when
    // the command began.
    const int nCorrente = d.ClientDataSetIMMOBILI.isEmpty()
        ? 0
        : d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    const bool lFatto = Importazioni().EseguiImportazioneRuno(&f, cFile, nTipo, nId);
    // Kinds 1 and 2, from the subjects and properties pages, leave the tree as it is.
    if (lFatto && nTipo >= 3)
        f.PopolaAlberoImmobili(nCorrente, false, 0, false);
}

// 51 and 52: a document of the transfer or the due-diligence edition into the focused property.
void importaQV(TPraticaForm &f, bool lQV6)
{
    const QString cEdizione = lQV6 ? QStringLiteral("Valtor Due Diligence") : QStringLiteral("Valtor Trasferimenti");
    QModelIndex nodo = f.nodoFocalizzato();
    // A lot, at level 0, is refused like a missing focus, and this happens before a file is asked
    // for.
    if (!nodo.isValid() || f.albero().livello(nodo) < 1) {
        MessaggioInformazione(QStringLiteral("Per proseguire con l'importazione dati da ") + cEdizione
            + QStringLiteral(" è necessario selezionare un immobile"));
        return;
    }
    const QString cEstensione = lQV6 ? QStringLiteral("QV6") : QStringLiteral("QV1");
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Importa da ") + cEdizione,
        cartellaProdotto(f, lQV6 ? QStringLiteral("vtrDueDiligence") : QStringLiteral("vtrTrasferimenti")),
        cEdizione + QStringLiteral(" (*.%1 *.%2)").arg(cEstensione, cEstensione.toLower()));
    if (cFile.isEmpty())
        return;
    while (f.albero().livello(nodo) > 1)
        nodo = nodo.parent();
    // The import calls receive the window and the file but no property id, so the focus must be on
    // the property node before they run.
    if (nodo != f.nodoFocalizzato())
        f.focalizzaNodo(nodo);
    if (lQV6)
        Importazioni().ImportaDocumentoQV6(f, cFile);
    else
        Importazioni().ImportaDocumentoQV1(f, cFile);
}

} // namespace

void InstallaMenuPagine(TPraticaForm &f)
{
    for (const QString &nome : f.elementi().nomi()) {
        QAbstractItemView *vista = nullptr;
        if (nome.startsWith(QLatin1String("cxGrid")) || nome == QLatin1String("cxDBTreeListDOCUMENTO"))
            vista = qobject_cast<QAbstractItemView *>(f.elementi()[nome].widget());
        else if (auto *foglio = qobject_cast<WorkbookEditor *>(f.elementi()[nome].widget()))
            // The free-valuation sheet offers the page's commands too (its value cell among them).
            vista = foglio->view();
        // Skips elements that are not views. The policy also serves as a mark: a view that already
        // has it is left alone, so a second call does not connect the menu twice.
        if (!vista || vista->contextMenuPolicy() == Qt::CustomContextMenu)
            continue;
        vista->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(vista, &QWidget::customContextMenuRequested, &f,
            [&f, vista](const QPoint &punto) { mostraMenu(f, vista, punto); });
    }
}

void RegistraComandiImportazione(TPraticaForm &f)
{
    // These numbers must agree with the nAzione of the menu items, which find their action by
    // number. Commands 13 and 38 share one import and differ in the file type, PDF or XML; 51 and
    // 52 differ likewise in the edition.
    f.ImpostaGestore(13, [&f](AzionePratica &) { importaVisura(f, false); });
    f.ImpostaGestore(38, [&f](AzionePratica &) { importaVisura(f, true); });
    f.ImpostaGestore(16, [&f](AzionePratica &) { importaRuno(f); });
    f.ImpostaGestore(51, [&f](AzionePratica &) { importaQV(f, false); });
    f.ImpostaGestore(52, [&f](AzionePratica &) { importaQV(f, true); });
}
