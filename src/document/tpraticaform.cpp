/*
 * Runs the window of one open document: a navigation bar with the property tree on the left, a
 * stack of pages on the right, and numbered commands whose handlers are registered from outside.
 * The constructor builds data sources, actions and widgets with no data behind them;
 * InizializzaDocumento later attaches the tables, opens them and fills the tree. A focus change in
 * the tree or a click in the bar opens a page, and m_lInApertura silences the tree's signal while
 * code moves the focus itself. Closing posts the edits and asks about saving, and the destructor
 * then removes the working folder.
 */
#include "document/tpraticaform.h"

#include "common/comportamenticampi.h"
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "common/tqeleditorform.h"
#include "composition/oscuradati.h"
#include "document/alberopratica.h"
#include "document/comandiappunti.h"
#include "document/comandiimmobili.h"
#include "document/comandirighe.h"
#include "document/comandistampa.h"
#include "document/editoripagine.h"
#include "document/elencoallegati.h"
#include "document/finestraprincipale.h"
#include "document/formarchivi.h"
#include "document/menupagine.h"
#include "document/paginepratica.h"
#include "document/registrodocumenti.h"
#include "document/regolecampi.h"
#include "document/stimalibera.h"
#include "document/valutazionefinestra.h"
#include "imports/importazioni.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/scopeguard.h"
#include "sheets/calcolovaloreomi.h"
#include "store/appuntipratica.h"
#include "store/cartellelavoro.h"
#include "store/elementipratica.h"
#include "valuation/valorecatastale.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The data sources in the order in which AbilitaDataSource sets them.
const QStringList &suffissiDataSource()
{
    // One list serves both creaDataSource and InizializzaDocumento, so a suffix added here also
    // needs an entry in datasetDi, or its source is left without a table.
    static const QStringList suffissi {QStringLiteral("DATI"), QStringLiteral("COMUNIFORLOOKUP"),
        QStringLiteral("IMMOBILI"), QStringLiteral("SOGGETTI"), QStringLiteral("PERIZIA"),
        QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"), QStringLiteral("UFFICI"), QStringLiteral("ATTI"),
        QStringLiteral("CERTIFICAZIONI"), QStringLiteral("ALTRO"), QStringLiteral("SERVITU"),
        QStringLiteral("DATICATASTALI"), QStringLiteral("SOPRALLUOGHI"), QStringLiteral("SUPERFICI"),
        QStringLiteral("COEFFICIENTI"), QStringLiteral("DOCFOTO"), QStringLiteral("VINCOLI"),
        QStringLiteral("PROFESSIONISTA"), QStringLiteral("IMPOSTAZIONISTAMPA"), QStringLiteral("MCA"),
        QStringLiteral("QUALITATERRENI"), QStringLiteral("STATOPOSSESSO"), QStringLiteral("FORMALITA"),
        QStringLiteral("GIUDIZI"), QStringLiteral("ONERIREGOLARIZZAZIONE"), QStringLiteral("SPESE"),
        QStringLiteral("LOTTI")};
    return suffissi;
}

// The dataset behind a data source of the window.
ClientDataSet *datasetDi(DocumentoPratica &d, const AmbientePratica &a, const QString &suffisso)
{
    // The map holds pointers to members, not addresses of tables, so one static copy serves every
    // document. The three lookup tables tested below belong to the environment and are therefore
    // not in it.
    static const QHash<QString, ClientDataSet DocumentoPratica::*> tabelle {
        {QStringLiteral("DATI"), &DocumentoPratica::ClientDataSetDATI},
        {QStringLiteral("IMMOBILI"), &DocumentoPratica::ClientDataSetIMMOBILI},
        {QStringLiteral("SOGGETTI"), &DocumentoPratica::ClientDataSetSOGGETTI},
        {QStringLiteral("PERIZIA"), &DocumentoPratica::ClientDataSetPERIZIA},
        {QStringLiteral("IPOCATASTALE"), &DocumentoPratica::ClientDataSetIPOCATASTALE},
        {QStringLiteral("URBANISTICA"), &DocumentoPratica::ClientDataSetURBANISTICA},
        {QStringLiteral("ATTI"), &DocumentoPratica::ClientDataSetATTI},
        {QStringLiteral("CERTIFICAZIONI"), &DocumentoPratica::ClientDataSetCERTIFICAZIONI},
        {QStringLiteral("ALTRO"), &DocumentoPratica::ClientDataSetALTRO},
        {QStringLiteral("SERVITU"), &DocumentoPratica::ClientDataSetSERVITU},
        {QStringLiteral("DATICATASTALI"), &DocumentoPratica::ClientDataSetDATICATASTALI},
        {QStringLiteral("SOPRALLUOGHI"), &DocumentoPratica::ClientDataSetSOPRALLUOGHI},
        {QStringLiteral("SUPERFICI"), &DocumentoPratica::ClientDataSetSUPERFICI},
        {QStringLiteral("COEFFICIENTI"), &DocumentoPratica::ClientDataSetCOEFFICIENTI},
        {QStringLiteral("DOCFOTO"), &DocumentoPratica::ClientDataSetDOCFOTO},
        {QStringLiteral("VINCOLI"), &DocumentoPratica::ClientDataSetVINCOLI},
        {QStringLiteral("PROFESSIONISTA"), &DocumentoPratica::ClientDataSetPROFESSIONISTA},
        {QStringLiteral("IMPOSTAZIONISTAMPA"), &DocumentoPratica::ClientDataSetIMPOSTAZIONISTAMPA},
        {QStringLiteral("MCA"), &DocumentoPratica::ClientDataSetMCA},
        {QStringLiteral("STATOPOSSESSO"), &DocumentoPratica::ClientDataSetSTATOPOSSESSO},
        {QStringLiteral("FORMALITA"), &DocumentoPratica::ClientDataSetFORMALITA},
        {QStringLiteral("GIUDIZI"), &DocumentoPratica::ClientDataSetGIUDIZI},
        {QStringLiteral("ONERIREGOLARIZZAZIONE"), &DocumentoPratica::ClientDataSetONERIREGOLARIZZAZIONE},
        {QStringLiteral("SPESE"), &DocumentoPratica::ClientDataSetSPESE},
        {QStringLiteral("LOTTI"), &DocumentoPratica::ClientDataSetLOTTI},
    };
    if (suffisso == QLatin1String("COMUNIFORLOOKUP"))
        return a.ClientDataSetCOMUNIFORLOOKUP;
    if (suffisso == QLatin1String("UFFICI"))
        return a.ClientDataSetUFFICI;
    if (suffisso == QLatin1String("QUALITATERRENI"))
        return a.ClientDataSetQUALITATERRENI;
    const auto it = tabelle.constFind(suffisso);
    return it == tabelle.constEnd() ? nullptr : &(d.*(*it));
}

// The environment is taken by value, so filling the gap leaves the main window's copy alone. Rows
// it already brings win over the window's own; otherwise the result points at righe, which must
// live as long as the environment does.
AmbientePratica conCostruttoriCosto(AmbientePratica ambiente, RigheCostApproach &righe)
{
    if (ambiente.righeCostApproach == nullptr)
        ambiente.righeCostApproach = &righe;
    return ambiente;
}

} // namespace

TPraticaForm::TPraticaForm(FinestraPrincipale &principale, QWidget *parent)
    : QWidget(parent)
    , m_principale(principale)
    , m_ambiente(conCostruttoriCosto(principale.ambientePratica(), m_righeCostApproach))
    , m_documento(m_ambiente)
{
    setObjectName(QStringLiteral("PraticaForm"));
    // An accepted close deletes the window, and FormDestroy then runs from the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(620, 380);
    move(10, 10);
    m_documento.setGestoriFinestra(this);
    m_valutazione = std::make_unique<ValutazioneFinestra>(*this);
    // "Preleva da archivio" of the court question's editor: a question of the archive. The environment holds
    // the main window's configuration and lookups only, which outlive this window.
    ImpostaPrelievoQuesitoCTU(
        [ambiente = AmbienteArchiviPratica(*this)] { return ApriTabellaQuesitoCTU(ambiente, false, false); });

    TimerNASCONDI = new QTimer(this);
    TimerNASCONDI->setObjectName(QStringLiteral("TimerNASCONDI"));
    // Fires once, 100 ms after the last start, so the window can be painted before the covering
    // panel goes. FormShow and the two imports start it.
    TimerNASCONDI->setSingleShot(true);
    TimerNASCONDI->setInterval(100);
    connect(TimerNASCONDI, &QTimer::timeout, this, [this] {
        TimerNASCONDI->stop();
        m_principale.NascondiPannelloCopertura();
    });

    creaDataSource();
    // Actions have to exist before handlers are registered: ImpostaGestore silently ignores a
    // number that is not yet in m_azioni.
    creaAzioni();
    creaInterfaccia();
    RegistraComandiRighe(*this);
    RegistraComandiImmobili(*this);
    RegistraComandiAppunti(*this);
    RegistraComandiImportazione(*this);
    RegistraComandiStampa(*this);
    RegistraComandiStimaLibera(*this);
    InstallaMenuPagine(*this);
    // The matching -1 is in FormClose, once the close is certain.
    m_principale.CambiaNumeroFinestre(+1);
}

TPraticaForm::~TPraticaForm()
{
    // Called in the destructor's body, while m_documento and its folder path still exist.
    FormDestroy();
}

void TPraticaForm::creaDataSource()
{
    for (const QString &suffisso : suffissiDataSource()) {
        // Created without a dataset so that the controls can bind to it now; InizializzaDocumento
        // supplies the table. The window owns the source as its parent.
        auto *source = new DataSource(nullptr, this);
        source->setObjectName(QStringLiteral("DataSource") + suffisso);
        m_dataSources.append(source);
        m_dataSourcePerNome.insert(suffisso, source);
    }
}

void TPraticaForm::creaAzioni()
{
    // azione(n) takes entry n - 1 of m_azioni, so the definitions must come in the order of their
    // numbers, starting at 1 and without gaps.
    for (const DefinizioneAzione &definizione : DefinizioniAzioniPratica()) {
        auto *azione = new AzionePratica(definizione, this);
        // Until its handler exists a command stays in the list, disabled.
        azione->setEnabled(false);
        connect(azione, &QAction::triggered, this, [this, azione] { eseguiAzione(*azione); });
        // Attaching the action to the window as well makes its shortcut work without any menu
        // being open.
        addAction(azione);
        m_azioni.append(azione);
    }
}

void TPraticaForm::creaInterfaccia()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("cxSplitterMAIN"));
    splitter->setChildrenCollapsible(false);

    // Built before the navigation bar, because creaBarraNavigazione puts the tree into its own
    // column.
    cxTreeListIMMOBILI = new QTreeView;
    cxTreeListIMMOBILI->setObjectName(QStringLiteral("cxTreeListIMMOBILI"));
    cxTreeListIMMOBILI->setModel(&m_albero);
    cxTreeListIMMOBILI->header()->hide();
    cxTreeListIMMOBILI->setColumnHidden(1, true);
    cxTreeListIMMOBILI->setColumnHidden(2, true);
    cxTreeListIMMOBILI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTreeListIMMOBILI->setDragEnabled(true);
    cxTreeListIMMOBILI->setAcceptDrops(true);
    cxTreeListIMMOBILI->setDropIndicatorShown(true);
    cxTreeListIMMOBILI->setDragDropMode(QAbstractItemView::DragDrop);
    m_albero.spostaImmobile = [this](int nIdImmobile, int nIdLotto) {
        // After the drop has ended: the tree is rebuilt with the property in its new lot.
        QTimer::singleShot(0, this, [this, nIdImmobile, nIdLotto] {
            runReporting([&] {
                // The tree is rebuilt only when the move took place, with the moved property's id
                // as the node to open again.
                if (SpostaImmobileInLotto(m_documento.ClientDataSetIMMOBILI, nIdImmobile, nIdLotto))
                    PopolaAlberoImmobili(nIdImmobile, false, 0, false);
            });
        });
    };
    cxTreeListIMMOBILI->setUniformRowHeights(true);
    cxTreeListIMMOBILI->setMouseTracking(true);
    cxTreeListIMMOBILI->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        cxTreeListIMMOBILI, &QWidget::customContextMenuRequested, this, &TPraticaForm::PopupMenuTREELISTIMMOBILIPopup);
    connect(&m_albero, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &da, const QModelIndex &, const QList<int> &ruoli) {
            // Hiding a row is a state of the view, so a change of the model's visibility role has
            // to be carried over by hand.
            if (ruoli.contains(ModelloAlberoImmobili::VisibileRole))
                cxTreeListIMMOBILI->setRowHidden(da.row(), da.parent(), !m_albero.visibile(da));
        });
    connect(cxTreeListIMMOBILI->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &nuovo, const QModelIndex &) {
            // Set while the tree is rebuilt or the focus is moved by code; without this test those
            // moves would open pages for nodes that are about to change.
            if (m_lInApertura)
                return;
            // Persistent indexes keep pointing at the right node if rows are inserted or removed
            // while the handler runs. The old node is kept aside because m_nodoPrecedente already
            // holds the new one by then, and a failure has to lead back to the old one.
            const QPersistentModelIndex precedente = m_nodoPrecedente;
            m_nodoPrecedente = nuovo.siblingAtColumn(0);
            if (!runReporting([&] { cxTreeListIMMOBILIFocusedNodeChanged(precedente, m_nodoPrecedente); }))
                tornaAlNodo(precedente);
        });

    splitter->addWidget(creaBarraNavigazione());
    cxPageControlMAIN = new QStackedWidget;
    cxPageControlMAIN->setObjectName(QStringLiteral("cxPageControlMAIN"));
    splitter->addWidget(cxPageControlMAIN);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 900});
    layout->addWidget(splitter);
    // Comes last because aggiungiPagina needs cxPageControlMAIN to exist.
    creaPagine();
}

QWidget *TPraticaForm::creaBarraNavigazione()
{
    auto *barra = new QWidget;
    barra->setObjectName(QStringLiteral("dxNavBar1"));
    auto *colonna = new QVBoxLayout(barra);
    colonna->setContentsMargins(4, 4, 4, 4);
    colonna->setSpacing(2);
    // gruppo and voce append to the column as they are called, so the order of the calls below is
    // the order on screen. Each also declares its widget in m_elementi under the same name.
    auto gruppo = [&](const QString &nome, const QString &titolo) {
        auto *intestazione = new QLabel(titolo, barra);
        intestazione->setObjectName(nome);
        intestazione->setProperty("ruolo", QStringLiteral("gruppoNavigazione"));
        intestazione->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; padding: 4px 6px; "
                                                   "background: palette(mid); color: palette(bright-text); }"));
        colonna->addWidget(intestazione);
        m_elementi.dichiara(nome, titolo, intestazione);
    };
    auto voce = [&](const QString &nome, const QString &testo) {
        auto *link = new QPushButton(testo, barra);
        link->setObjectName(nome);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 14px; border: none; }"
                                           "QPushButton:hover { text-decoration: underline; }"));
        colonna->addWidget(link);
        m_elementi.dichiara(nome, testo, link);
        // The name is captured by value, since the reference ends with the call while the button
        // goes on being clicked. Failures are reported here and do not travel through Qt's signal
        // code.
        connect(link, &QPushButton::clicked, this, [this, nome] { runReporting([&] { dxNavBar1LinkClick(nome); }); });
    };
    gruppo(QStringLiteral("dxNavBarGroupDETTAGLIO"), QStringLiteral("Dettaglio stima"));
    voce(Elementi::dxNavBarItemDATI, QStringLiteral("Dati generali"));
    voce(Elementi::dxNavBarItemCONSULENTE, QStringLiteral("Consulente tecnico"));
    voce(Elementi::dxNavBarItemSOGGETTI, QStringLiteral("Committenti e proprietari"));
    voce(Elementi::dxNavBarItemPERIZIA, QStringLiteral("Testo della relazione"));
    gruppo(QStringLiteral("dxNavBarGroupIMMOBILI"), QStringLiteral("Immobili"));
    // The stretch of 1 gives the tree the spare height; the headings and links keep theirs.
    colonna->addWidget(cxTreeListIMMOBILI, 1);
    gruppo(QStringLiteral("dxNavBarGroupTOTALE"), QStringLiteral("Importo totale stima"));
    voce(Elementi::dxNavBarItemRIEPILOGO, QStringLiteral("Riepilogo valori"));
    gruppo(QStringLiteral("dxNavBarGroupDOCUMENTI"), QStringLiteral("Gestione documenti"));
    voce(Elementi::dxNavBarItemREGISTRO, QStringLiteral("Registro documenti"));
    voce(Elementi::dxNavBarItemSTAMPA, QStringLiteral("Opzioni di stampa e frontespizi"));
    barra->setMinimumWidth(240);
    return barra;
}

void TPraticaForm::aggiungiPagina(const QString &cNome, QWidget *pagina)
{
    // The object name and the key in m_pagine must stay the same: paginaAttiva returns the first,
    // mostraPagina looks up the second.
    pagina->setObjectName(cNome);
    cxPageControlMAIN->addWidget(pagina);
    m_pagine.insert(cNome, pagina);
    m_elementi.dichiara(cNome, QString()).collegaRiferimento(pagina);
}

void TPraticaForm::creaPagine()
{
    for (const PaginaPratica &p : CreaPaginePratica(*this))
        aggiungiPagina(p.nome, p.widget);
}

void TPraticaForm::mostraPagina(const QString &cNome)
{
    // An unknown name leaves the current page in place.
    if (QWidget *p = m_pagine.value(cNome))
        cxPageControlMAIN->setCurrentWidget(p);
}

QString TPraticaForm::paginaAttiva() const
{
    QWidget *p = cxPageControlMAIN->currentWidget();
    return p ? p->objectName() : QString();
}

AzionePratica *TPraticaForm::azione(int nNumero) const
{
    // Numbers start at 1: command 22 is m_azioni[21]. Anything outside the list gives nullptr,
    // which callers must allow for.
    if (nNumero < 1 || nNumero > m_azioni.size())
        return nullptr;
    return m_azioni.at(nNumero - 1);
}

void TPraticaForm::ImpostaGestore(int nNumero, GestoreAzione gestore)
{
    AzionePratica *a = azione(nNumero);
    if (!a)
        return;
    // The handler is tested before it is moved into the map, since a moved-from function can no
    // longer be relied on. An empty handler disables the command again.
    a->setEnabled(static_cast<bool>(gestore));
    m_gestori.insert(nNumero, std::move(gestore));
}

// Starts a command from code, passing its arguments through the action's Hint, Tag and GroupIndex.
// True means that the command was started, not that it succeeded, because eseguiAzione reports
// failures itself. An unknown number or a disabled command gives false.
bool TPraticaForm::Trafficator(int nAction, const QString &cFileName, int nIDImmobile, int nIDLotto)
{
    AzionePratica *a = azione(nAction);
    if (!a)
        return false;
    a->Hint = cFileName;
    a->Tag = nIDImmobile;
    a->GroupIndex = nIDLotto;
    if (!a->isEnabled())
        return false;
    a->trigger();
    return true;
}

void TPraticaForm::eseguiAzione(AzionePratica &azione)
{
    // value() returns a copy, so a handler that replaces its own registration while running stays
    // valid to its end.
    const auto gestore = m_gestori.value(azione.numero());
    if (!gestore)
        return;
    // Run from a menu, a shortcut or the toolbar: a failure is shown here, never thrown through Qt.
    runReporting([&] { gestore(azione); });
}

void TPraticaForm::EseguiInParentesiStampa(AzionePratica &azione, const std::function<void(ParentesiStampa &)> &lavoro)
{
    ParentesiStampa parentesi(*this, azione.numero());
    lavoro(parentesi);
    // Reached only when the work returns normally; an exception leaves through the bracket's
    // destructor without Completa.
    parentesi.Completa();
}

void TPraticaForm::AbilitaDataSource(bool lAbilita)
{
    for (DataSource *source : std::as_const(m_dataSources))
        source->setEnabled(lAbilita);
}

DataSource *TPraticaForm::dataSource(const QString &cSuffisso) const
{
    // An unknown suffix gives nullptr.
    return m_dataSourcePerNome.value(cSuffisso);
}

QString TPraticaForm::NomeDocumento() const
{
    // Removes the last four characters, the dot and a three-letter extension: "Casa.abc" becomes
    // "Casa". The name must have at least that many.
    return QFileInfo(m_documento.cNomeFilePraticaQV).fileName().chopped(4);
}

void TPraticaForm::InizializzaDocumento()
{
    m_principale.AggiungiAElencoFinestre(*this);
    {
        AbilitaDataSource(false);
        // The sources are off while tables are attached and opened, so controls do not follow
        // half-loaded data. The guard switches them on again even if opening fails, and its block
        // ends before the tree is filled.
        const ScopeGuard riabilita([this] { AbilitaDataSource(true); });
        for (const QString &suffisso : suffissiDataSource())
            dataSource(suffisso)->setDataSet(datasetDi(m_documento, m_ambiente, suffisso));
        // Must follow the attachment of the tables and precede Lega, which needs them loaded.
        m_documento.ApriTutto();
        // The valuation binds its own handlers to the loaded tables.
        m_valutazione->Lega();
    }
    PopolaAlberoImmobili(0, false, 0, false);
}

void TPraticaForm::SettaPratica()
{
    ContestoLayout contesto = contestoLayout();
    // The result is stored before the rebuild because PopolaAlberoImmobili hands this flag to the
    // tree builder. When it is false the tree filled earlier is kept.
    m_documento.lPraticaEsecuzioneImmobiliare = ::SettaPratica(contesto);
    if (m_documento.lPraticaEsecuzioneImmobiliare)
        PopolaAlberoImmobili(0, false, 0, false);
}

int TPraticaForm::altezzaSchermo() const
{
    const QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen a height of 1080 is assumed, so the layout still gets a usable number.
    return schermo ? schermo->geometry().height() : 1080;
}

ContestoLayout TPraticaForm::contestoLayout()
{
    DocumentoPratica &d = m_documento;
    // The members are filled by position, so this order must follow the declaration of
    // ContestoLayout. Screen height and focused node are read at this moment; build a new context
    // after the tree or the focus has changed rather than keep one.
    ContestoLayout c {m_elementi, m_albero, d.ClientDataSetDATI, d.ClientDataSetIMMOBILI, d.ClientDataSetDATICATASTALI,
        d.ClientDataSetIMPOSTAZIONISTAMPA, d.ClientDataSetSTATOPOSSESSO, d.ClientDataSetFORMALITA, d.ClientDataSetATTI,
        d.ClientDataSetCERTIFICAZIONI, &d.ClientDataSetPERIZIA, altezzaSchermo(), d.lPraticaEsecuzioneImmobiliare,
        nodoFocalizzato(), {}};
    // A court document without a question gets the archive's default one.
    c.quesitoPredefinito
        = [ambiente = AmbienteArchiviPratica(*this)] { return ApriTabellaQuesitoCTU(ambiente, false, true); };
    return c;
}

QModelIndex TPraticaForm::nodoFocalizzato() const
{
    // The first column stands for the whole row, so indexes of the same node compare equal
    // whichever cell was current.
    const QModelIndex i = cxTreeListIMMOBILI->currentIndex();
    return i.isValid() ? i.siblingAtColumn(0) : QModelIndex();
}

int TPraticaForm::IdLottoNodoFocalizzato() const
{
    // The cast hands the lots table over as modifiable although this method is const.
    return ::IdLottoNodoFocalizzato(
        m_albero, nodoFocalizzato(), const_cast<TPraticaForm *>(this)->m_documento.ClientDataSetLOTTI);
}

// Rebuilds the tree from lots and properties, then reapplies layout, hidden nodes, expansion and
// focus in that order. nIDToExpand is the property to open again, 0 for none. With
// lAppendiImmobile a property is added first, and the menu passes nTipo 1 for a building and 2 for
// land. Does nothing while either table is closed.
void TPraticaForm::PopolaAlberoImmobili(int nIDToExpand, bool lAppendiImmobile, int nTipo, bool lChiamanteAppendiLotto)
{
    DocumentoPratica &d = m_documento;
    if (!d.ClientDataSetLOTTI.isActive() || !d.ClientDataSetIMMOBILI.isActive())
        return;
    const QModelIndex focalizzato = nodoFocalizzato();
    // Keeps the rebuild from opening pages for passing focus changes. It has to be cleared on the
    // error path too, or the tree would ignore every later click.
    m_lInApertura = true;
    EsitoAlbero esito;
    try {
        esito = ::PopolaAlberoImmobili(m_albero, {d.ClientDataSetLOTTI, d.ClientDataSetIMMOBILI, d.ClientDataSetDATI},
            d.lPraticaEsecuzioneImmobiliare, focalizzato, nIDToExpand, lAppendiImmobile, nTipo, lChiamanteAppendiLotto);
    } catch (...) {
        m_lInApertura = false;
        throw;
    }
    // The remembered node belonged to the old tree; clearing it stops the next focus change from
    // treating it as the page being left.
    m_nodoPrecedente = QModelIndex();
    m_lInApertura = false;
    ContestoLayout contesto = contestoLayout();
    if (d.ClientDataSetDATI.isActive() && !d.ClientDataSetDATI.isEmpty())
        ::FieldTIPOSTIMAChange(contesto);
    HideNodesByTipologia();
    // Runs last, with the flag already down, so that setting the focus goes through the normal
    // handler and opens the page of the chosen node.
    applicaEsitoAlbero(esito);
}

void TPraticaForm::applicaEsitoAlbero(const EsitoAlbero &esito)
{
    if (esito.espandiLotto.isValid())
        cxTreeListIMMOBILI->expand(esito.espandiLotto);
    for (const QPersistentModelIndex &nodo : esito.espandiTutto) {
        // expandRecursively opens only from the node downwards, so its parent has to be opened
        // separately.
        cxTreeListIMMOBILI->expand(nodo.parent());
        cxTreeListIMMOBILI->expandRecursively(nodo);
    }
    if (esito.focalizza.isValid())
        focalizzaNodo(esito.focalizza);
}

void TPraticaForm::focalizzaNodo(const QModelIndex &nodo)
{
    cxTreeListIMMOBILI->setCurrentIndex(nodo);
}

void TPraticaForm::tornaAlNodo(const QModelIndex &nodo)
{
    // A failed focus change: the tree goes back to the node the page shows, which is opened again.
    m_lInApertura = true;
    // Moved under the flag, otherwise going back would itself count as a focus change. A second
    // failure while reopening the page is only reported, so the two cannot chase each other.
    cxTreeListIMMOBILI->setCurrentIndex(nodo);
    m_lInApertura = false;
    m_nodoPrecedente = nodo;
    if (nodo.isValid())
        runReporting([&] { ApriNodoPratica(*this, QModelIndex(), nodo); });
}

void TPraticaForm::HideNodesByTipologia()
{
    const ClientDataSet &dati = m_documento.ClientDataSetDATI;
    // With the general data closed or empty the method counts as 0.
    const int metodologia
        = dati.isActive() && !dati.isEmpty() ? dati.fieldByName(QStringLiteral("METODOLOGIA")).asInteger() : 0;
    ::HideNodesByTipologia(m_albero, metodologia);
    sincronizzaVisibilitaAlbero();
}

void TPraticaForm::sincronizzaVisibilitaAlbero()
{
    // Goes through all nodes, because the rows hidden in the view must match the model in both
    // directions: some hide, others come back.
    for (const QModelIndex &nodo : m_albero.tuttiINodi())
        cxTreeListIMMOBILI->setRowHidden(nodo.row(), nodo.parent(), !m_albero.visibile(nodo));
}

void TPraticaForm::cxTreeListIMMOBILIFocusedNodeChanged(const QModelIndex &precedente, const QModelIndex &nuovo)
{
    ApriNodoPratica(*this, precedente, nuovo);
    emit nodoCambiato();
}

void TPraticaForm::PopupMenuTREELISTIMMOBILIPopup(const QPoint &punto)
{
    DocumentoPratica &d = m_documento;
    const QModelIndex nodo = nodoFocalizzato();
    // Level 0 is a lot; anything deeper belongs to a lot and gets the commands for a single
    // property.
    const bool sottoLotto = nodo.isValid() && m_albero.livello(nodo) > 0;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenuTREELISTIMMOBILI"));
    menu.addAction(QStringLiteral("Appendi lotto"), this,
            [this, &d] {
                runReporting([&] {
                    AppendiLotto(d.ClientDataSetLOTTI);
                    PopolaAlberoImmobili(0, false, 0, true);
                });
            })
        ->setObjectName(QStringLiteral("MenuItemAPPENDILOTTO"));
    menu.addAction(QStringLiteral("Appendi fabbricato"), this,
            [this] { runReporting([this] { PopolaAlberoImmobili(0, true, 1, false); }); })
        ->setObjectName(QStringLiteral("MenuItemAPPENDIIMMOBILECF"));
    menu.addAction(QStringLiteral("Appendi terreno"), this,
            [this] { runReporting([this] { PopolaAlberoImmobili(0, true, 2, false); }); })
        ->setObjectName(QStringLiteral("MenuItemAPPENDIIMMOBILECT"));
    if (sottoLotto) {
        // Type 1 is a building. It is read from the current record, so the menu relies on the
        // table standing on the focused property.
        const bool fabbricato = d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
        menu.addSeparator();
        menu.addAction(fabbricato ? QStringLiteral("Trasforma in terreno") : QStringLiteral("Trasforma in fabbricato"),
                this,
                [this, &d] {
                    runReporting([&] {
                        if (TrasformaImmobile(d.ClientDataSetIMMOBILI, d.cArchivioPath))
                            PopolaAlberoImmobili(
                                d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger(), false, 0,
                                false);
                    });
                })
            ->setObjectName(QStringLiteral("MenuItemTRASFORMAIMMOBILE"));
    }
    menu.addSeparator();
    for (int n : {4, 22, 7, 8, 9}) {
        // Command 22 is offered on lots only.
        if (n == 22 && !(nodo.isValid() && m_albero.livello(nodo) == 0))
            continue;
        // The window's own action is added, not a copy, so the entry shows the same enabled state
        // and runs the same handler as elsewhere.
        menu.addAction(azione(n));
    }
    menu.addSeparator();
    menu.addAction(azione(13));
    menu.addAction(azione(38));
    if (sottoLotto) {
        menu.addAction(azione(51));
        menu.addAction(azione(52));
    }
    // exec returns only when the menu has closed, so a menu on the stack is enough.
    menu.exec(cxTreeListIMMOBILI->viewport()->mapToGlobal(punto));
}

void TPraticaForm::dxNavBar1LinkClick(const QString &cVoce)
{
    if (nodoFocalizzato().isValid()) {
        const QModelIndex precedente = nodoFocalizzato();
        // The focus is cleared silently and the handler called directly, so that an error in
        // leaving the node reaches the caller and the requested page is not opened. Through the
        // signal the error would be reported there and the navigation would go on.
        m_lInApertura = true;
        cxTreeListIMMOBILI->setCurrentIndex(QModelIndex());
        m_lInApertura = false;
        m_nodoPrecedente = QModelIndex();
        cxTreeListIMMOBILIFocusedNodeChanged(precedente, QModelIndex());
    }
    ApriVoceNavigazione(*this, cVoce);
}

void TPraticaForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later show events, such as after minimising, must not set the field behaviours again or jump
    // back to the first page.
    if (!m_lMostrata) {
        m_lMostrata = true;
        FormShow();
    }
}

void TPraticaForm::FormShow()
{
    // The shared field behaviours: keys, exit commands (fiscal code, provinces, postal codes), grids.
    ContestoAutomatismi automatismi;
    automatismi.pComuni = m_ambiente.ClientDataSetCOMUNIFORLOOKUP;
    automatismi.pUffici = m_ambiente.ClientDataSetUFFICI;
    automatismi.CalcolaValoreCatastaleRiga = [this](const QString &cListaCampi, ClientDataSet &dataSet) {
        ::CalcolaValoreCatastaleRiga(m_principale.configurazione().cSystemPath, cListaCampi, dataSet);
        // The address tells whether the recalculated row belongs to this window's cadastral table;
        // rows of other datasets leave the warning as it is.
        if (&dataSet == &documento().ClientDataSetDATICATASTALI)
            AggiornaAvvisoEtaMancante(*this);
    };
    AssegnaComportamentiCampi(*this, automatismi);
    mostraPagina(Elementi::cxTabSheetDATI);
    if (m_principale.NascondiPannelloDopoApertura())
        TimerNASCONDI->start();
}

void TPraticaForm::closeEvent(QCloseEvent *event)
{
    // A close that fails (a post refused, a save that failed) keeps the window and its folder.
    bool lChiudi = false;
    // If FormClose throws, lChiudi keeps its false and the event is refused.
    runReporting([&] { lChiudi = FormClose(); });
    if (lChiudi) {
        event->accept();
        emit chiusa();
    } else {
        event->ignore();
    }
}

bool TPraticaForm::FormClose()
{
    // Edits still open in the controls are posted first, otherwise PraticaModificata would miss
    // them and the last change would be lost without a question.
    PostTabelleForm(m_documento.tabelleFinestra());
    if (m_documento.PraticaModificata()) {
        const int risposta = ConfermaSiNoAnnulla(
            QStringLiteral("Salvare le modifiche a ") + NomeDocumento() + QStringLiteral("?"), MessageButton::Yes);
        repaint();
        // 6 saves and 7 drops the changes; any other answer keeps the window open.
        if (risposta == 6) {
            m_principale.SalvaPratica(*this);
            // Still modified after the save means that nothing was written, so the close stops
            // here and the data stays on screen.
            if (m_documento.PraticaModificata())
                return false;
        } else if (risposta == 7) {
            m_documento.SegnaNonModificata();
        } else {
            return false;
        }
    }
    m_principale.CambiaNumeroFinestre(-1);
    return true;
}

void TPraticaForm::FormDestroy()
{
    // The save question belongs to the close; a window destroyed otherwise keeps its file as it was.
    m_principale.RimuoviDaElencoFinestre(*this);
    // Two separate try blocks, so trouble with the clipboard does not skip the removal of the
    // folder. ValtorError must not leave this method, since an exception out of a destructor ends
    // the program.
    try {
        // Folder numbers are reused: rows copied from this one must not bring the next document's files.
        DimenticaCartellaAppunti(m_principale.appunti().ClientDataSetALLEGATIAPPOGGIO, m_documento.cArchivioPath);
    } catch (const ValtorError &) {
        // The clipboard keeps its rows; a failure here must not keep the folder.
    }
    try {
        EliminaCartellaLavoro(m_documento.cArchivioPath, m_principale.configurazione().cTempPath);
    } catch (const ValtorError &) {
        // A folder that cannot be removed stays; the program goes on.
    }
}

void TPraticaForm::CongelaTutto(bool lParziale)
{
    m_documento.CongelaTutto(lParziale);
}

void TPraticaForm::ScongelaTutto(bool lParziale)
{
    m_documento.ScongelaTutto(lParziale);
}

void TPraticaForm::SalvaTutto()
{
    m_documento.SalvaTutto();
}

void TPraticaForm::RiattivaNodoFocalizzato()
{
    const QModelIndex nodo = nodoFocalizzato();
    // The same node is passed as both old and new, so its page is left and opened again with fresh
    // data. Errors go to the caller.
    if (nodo.isValid())
        cxTreeListIMMOBILIFocusedNodeChanged(nodo, nodo);
}

void TPraticaForm::CalcoloValoreNormale(int nTipo)
{
    ClientDataSet &immobili = m_documento.ClientDataSetIMMOBILI;
    if (!immobili.isActive() || immobili.isEmpty() || !CalcoloOMIDisponibile(immobili))
        return;
    // The calculation is given the folder, not the tables, so pending changes have to be on disk
    // before it starts.
    SalvaTutto();
    CongelamentoGuard congelamento(m_documento, false);
    ::CalcoloValoreNormale(m_principale.configurazione(), m_documento.cArchivioPath, nTipo,
        immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
}

void TPraticaForm::ImpostaPrivacyStampa(bool lAttiva)
{
    // What the compositions mask follows the switch they read, for this print bracket only.
    m_privacyStampa.reset();
    if (lAttiva)
        m_privacyStampa = std::make_unique<PrivacyStampaGuard>(true);
}

void TPraticaForm::setServiziValutazione(ServiziValutazioneFinestra *servizi)
{
    // A null argument goes back to the window's own services, so m_servizi can be used without a
    // test afterwards.
    m_servizi = servizi ? servizi : &m_serviziPropri;
}

void TPraticaForm::setRegistroDocumenti(RegistroDocumenti *elenco, QWidget *copertura)
{
    m_registro = elenco;
    m_coperturaRegistro = copertura;
}

void TPraticaForm::AggiornaRegistroDocumenti()
{
    if (!m_registro)
        return;
    // The cover can be shown only when the list sits directly in a stacked widget; otherwise the
    // list is just refreshed in view.
    auto *pila = qobject_cast<QStackedWidget *>(m_registro->parentWidget());
    if (pila && m_coperturaRegistro)
        pila->setCurrentWidget(m_coperturaRegistro);
    // Brings the list back to the front even if the refresh throws, so the cover cannot stay on
    // top.
    const ScopeGuard scopri([pila, elenco = m_registro] {
        if (pila)
            pila->setCurrentWidget(elenco);
    });
    m_registro->aggiorna();
}

std::vector<LegameCampo> TPraticaForm::legamiCampi()
{
    return LegamiCampiFinestra(*this);
}

void TPraticaForm::ClientDataSetAfterScroll(ClientDataSet &dataSet)
{
    DopoScorrimentoTabella(*this, dataSet);
}

void TPraticaForm::ImpostaGruppoDettaglio(DocTable tabella, bool lVisibile)
{
    ImpostaGruppoDettaglioPagina(*this, tabella, lVisibile);
}

bool TPraticaForm::AlberoConNodoFocalizzato() const
{
    return nodoFocalizzato().isValid();
}

QString TPraticaForm::HintStimaLibera() const
{
    // Without a sheet the hint is empty; likewise SalvaStimaLibera does nothing and
    // StimaLiberaModificata answers false.
    return m_foglio ? m_foglio->hint() : QString();
}

void TPraticaForm::SalvaStimaLibera(const QString &cNomeFile)
{
    if (m_foglio)
        m_foglio->salva(cNomeFile);
}

void TPraticaForm::cxButtonIPORISORSEClick()
{
    ApriGestioneRisorse(m_principale.configurazione().cDocumentiPath);
}

bool TPraticaForm::StimaLiberaModificata() const
{
    return m_foglio && m_foglio->modificata();
}

namespace {

// The default property of a new document goes before its import fills it.
void EliminaImmobilePredefinito(DocumentoPratica &d)
{
    // Removes the current record only, so it suits a document that still holds just its default
    // property.
    if (d.ClientDataSetIMMOBILI.isActive() && !d.ClientDataSetIMMOBILI.isEmpty())
        d.ClientDataSetIMMOBILI.remove();
}

} // namespace

bool TPraticaForm::ImportaPraticaRUNO(const QString &cFileName)
{
    // Has to come before the import, because afterwards the current record could be an imported
    // property.
    EliminaImmobilePredefinito(m_documento);
    if (!Importazioni().EseguiImportazioneRuno(this, cFileName, 3, -1))
        return false;
    TimerNASCONDI->start();
    // The import fills the tables, not the tree, so the nodes are built again from them.
    PopolaAlberoImmobili(0, false, 0, false);
    return true;
}

bool TPraticaForm::ImportaVisura(const QString &cFileName)
{
    EliminaImmobilePredefinito(m_documento);
    if (!Importazioni().EseguiImportazioneVisura(cFileName, this, false, -1, false, true))
        return false;
    // Uncovers the window shortly after a successful import, as FormShow does for an ordinary
    // opening.
    TimerNASCONDI->start();
    PopolaAlberoImmobili(0, false, 0, false);
    return true;
}
