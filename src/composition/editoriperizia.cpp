/*
 * Builds the windows that edit report texts: a paragraph editor panel, an enlarged editor over the
 * same records, a template editor with its node tree, and an editor for a single RTF file. In the
 * first three a RichTextBinding ties the editor to the TESTO field of the current record, so
 * moving the cursor changes what is shown. Stepping, choosing a tree node and saving a template
 * call updateRecord first, so that typed text reaches the record it belongs to. The template
 * editor rebuilds its tree from the records after each structural change. Only the template and
 * RTF editors write files.
 */
#include "editoriperizia.h"

#include "common/dataset_routines.h"
#include "common/editorrichtext.h"
#include "common/formatbar.h"
#include "common/messaggi.h"
#include "common/tqeleditorform.h"
#include "menuvariabili.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasource.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/valtorapplication.h"
#include "store/archivisistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The format bar with its variables menu, above the editor.
FormatBar *barraConVariabili(EditorRichText *editor, const QString &cTipo, const QString &cSystemPath, QWidget *parent)
{
    auto *barra = new FormatBar(editor, FormatBar::Pulsanti::Documento, parent);
    barra->setObjectName(QStringLiteral("FormatBar"));
    if (QToolButton *variabili = barra->pulsante(QStringLiteral("cxButtonVARIABILI"))) {
        auto *menu = new QMenu(variabili);
        runReporting([&] { CreaMenuVariabili(cTipo, *variabili, *menu, cSystemPath); });
        barra->setMenuVariabili(menu);
    }
    AttivaControlloOrtografico(editor->document());
    return barra;
}

// "Chiudi" of an editor with its own file: saved after "Sì", closed either way.
void chiudiChiedendo(QDialog &dialogo, const std::function<void()> &salva)
{
    // Asked at every close, whether or not anything was changed. If salva throws, accept is not
    // reached and the window stays open with the text still in it.
    if (ConfermaSiNo(QStringLiteral("Salvare le modifiche?"), MessageButton::Yes))
        salva();
    dialogo.accept();
}

// "Salva" and "Chiudi" at the bottom right of an editor.
void pulsantiSalvaChiudi(QWidget *editor, QBoxLayout *layout, QPushButton *&salva, QPushButton *&chiudi)
{
    // The two pointers are set for the caller, which connects them; the buttons belong to the
    // editor widget.
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    salva = new QPushButton(QStringLiteral("Salva"), editor);
    chiudi = new QPushButton(QStringLiteral("Chiudi"), editor);
    pulsanti->addWidget(salva);
    pulsanti->addWidget(chiudi);
    layout->addLayout(pulsanti);
}

} // namespace

EditorParagrafo CreaEditorParagrafo(DataSource *sorgente, const QString &cSystemPath, QWidget *parent)
{
    auto *pannello = new QWidget(parent);
    auto *lp = new QVBoxLayout(pannello);
    lp->setContentsMargins(0, 0, 0, 0);
    // The report's text: its menu pastes as text and opens the extended editor; masking is the notes' own.
    auto *editor = new EditorRichText(pannello);
    FormatBar *barra = barraConVariabili(editor, QStringLiteral("01"), cSystemPath, pannello);
    // The extended editor has its own button on the page.
    if (QToolButton *esteso = barra->pulsante(QStringLiteral("cxButtonEDITOR")))
        esteso->hide();
    lp->addWidget(barra);
    lp->addWidget(editor, 1);
    // The panel itself saves nothing: the binding ties the editor to TESTO of the source's current
    // record, and posting is up to whoever owns the data set.
    new RichTextBinding(editor, sorgente, QStringLiteral("TESTO"));
    return {pannello, editor, barra->pulsante(QStringLiteral("cxButtonVARIABILI"))};
}

// The form works on the caller's data source, not on a copy: stepping through the articles here
// moves the caller's current record too. With a null source the title stays empty and the step
// buttons do nothing.
TEditorForm::TEditorForm(DataSource *sorgente, const QString &cSystemPath, QWidget *parent)
    : QDialog(parent)
    , m_sorgente(sorgente)
{
    setWindowTitle(QStringLiteral("Editor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(801, 689);
    auto *layout = new QVBoxLayout(this);
    cxDBLabelTITOLO = new QLabel(this);
    QFont f = cxDBLabelTITOLO->font();
    f.setBold(true);
    cxDBLabelTITOLO->setFont(f);
    layout->addWidget(cxDBLabelTITOLO);
    auto *pannello = new QWidget(this);
    auto *lp = new QVBoxLayout(pannello);
    lp->setContentsMargins(0, 0, 0, 0);
    cxDBRichEditTESTO = new EditorRichText(pannello);
    cxDBRichEditTESTO->setTag(1);
    barra = barraConVariabili(cxDBRichEditTESTO, QStringLiteral("01"), cSystemPath, pannello);
    if (QToolButton *esteso = barra->pulsante(QStringLiteral("cxButtonEDITOR")))
        esteso->hide();
    auto *riga = new QHBoxLayout;
    riga->addWidget(barra);
    cxButtonMENO = new QPushButton(QStringLiteral("Zoom -"), pannello);
    cxButtonPIU = new QPushButton(QStringLiteral("Zoom +"), pannello);
    cxButtonPREC = new QPushButton(QStringLiteral("Articolo precedente"), pannello);
    cxButtonSUCC = new QPushButton(QStringLiteral("Articolo successivo"), pannello);
    for (QPushButton *b : {cxButtonMENO, cxButtonPIU, cxButtonPREC, cxButtonSUCC})
        riga->addWidget(b);
    riga->addStretch();
    lp->addLayout(riga);
    lp->addWidget(cxDBRichEditTESTO, 1);
    layout->addWidget(pannello, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    pulsanti->addWidget(cxButtonCHIUDI);
    layout->addLayout(pulsanti);
    new RichTextBinding(cxDBRichEditTESTO, sorgente, QStringLiteral("TESTO"));
    connect(cxButtonPIU, &QPushButton::clicked, this, [this] { Zoom(1); });
    connect(cxButtonMENO, &QPushButton::clicked, this, [this] { Zoom(-1); });
    connect(cxButtonPREC, &QPushButton::clicked, this, [this] { runReporting([this] { Precedente(); }); });
    connect(cxButtonSUCC, &QPushButton::clicked, this, [this] { runReporting([this] { Successivo(); }); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] { runReporting([this] { Chiudi(); }); });
    if (sorgente) {
        connect(sorgente, &DataSource::currentChanged, this, [this] { aggiornaTitolo(); });
        connect(sorgente, &DataSource::reset, this, [this] { aggiornaTitolo(); });
    }
    aggiornaTitolo();
}

void TEditorForm::aggiornaTitolo()
{
    ClientDataSet *d = m_sorgente ? m_sorgente->dataSet() : nullptr;
    cxDBLabelTITOLO->setText(
        d && d->isActive() && !d->isEmpty() ? d->fieldByName(QStringLiteral("DESCRIZIONE")).asString() : QString());
}

void TEditorForm::Zoom(int nPassi)
{
    // The view only: the sizes of the stored text do not change.
    if (nPassi > 0)
        cxDBRichEditTESTO->zoomIn(nPassi);
    else
        cxDBRichEditTESTO->zoomOut(-nPassi);
    nZoom += nPassi;
}

void TEditorForm::Precedente()
{
    if (ClientDataSet *d = m_sorgente ? m_sorgente->dataSet() : nullptr; d && d->isActive() && !d->bof()) {
        // The editor's text is handed to the record before the cursor leaves it; after prior() the
        // binding shows another record's text.
        d->updateRecord();
        d->prior();
    }
}

void TEditorForm::Successivo()
{
    ClientDataSet *d = m_sorgente ? m_sorgente->dataSet() : nullptr;
    if (!d || !d->isActive())
        return;
    d->updateRecord();
    // Stepping past the last record may leave the cursor beyond it. The record number taken before
    // tells: if eof is set and the number has changed, the cursor goes back, so on record 5 of 5
    // the form stays on 5.
    const int n = d->recNo();
    d->next();
    if (d->eof() && d->recNo() != n)
        d->setRecNo(n);
}

void TEditorForm::Chiudi()
{
    // Closing asks nothing and writes no file: it posts the pending edit to the shared data set,
    // and any file is the caller's concern.
    if (ClientDataSet *d = m_sorgente ? m_sorgente->dataSet() : nullptr; d && d->isActive())
        PostSeInModifica(*d);
    accept();
}

// Qt calls reject for Escape and for the window's close button, so these take the same way out as
// Chiudi and the edit is posted, not dropped.
void TEditorForm::reject()
{
    runReporting([this] { Chiudi(); });
}

void MostraEditorEsteso(DataSource *sorgente, const QString &cSystemPath, QWidget *parent)
{
    TEditorForm form(sorgente, cSystemPath, parent);
    ModalRunner::exec(form);
}

TModificaPeriziaForm::TModificaPeriziaForm(const QString &cFile, const QString &cSistema, QWidget *parent)
    : QDialog(parent)
    , cFileName(cFile)
    , cSystemPath(cSistema)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(980, 640);
    ClientDataSetPERIZIA.loadFromFile(cFileName);
    // The file's own indexes are replaced by one that sorts by parent, then order. Inserisci needs
    // PADRE as the leading field for its range, and IDUNICO at the end keeps the key unique when
    // two siblings share an ORDINE.
    ClientDataSetPERIZIA.clearIndexes();
    ClientDataSetPERIZIA.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("PADRE;ORDINE;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    ClientDataSetPERIZIA.setIndexName(QStringLiteral("PrimaryIndex"));
    DataSourcePERIZIA = new DataSource(&ClientDataSetPERIZIA, this);
    // chopped(4) takes off the dot and a three-letter extension: "CASA.XML" shows as "CASA".
    setWindowTitle(QStringLiteral("Modifica relazione [") + QFileInfo(cFileName).fileName().chopped(4) + u']');

    auto *layout = new QVBoxLayout(this);
    auto *divisore = new QSplitter(this);
    auto *sinistra = new QWidget(divisore);
    auto *ls = new QVBoxLayout(sinistra);
    ls->addWidget(new QLabel(QStringLiteral("Indice del documento"), sinistra));
    cxDBTreeListPERIZIA = new QTreeWidget(sinistra);
    cxDBTreeListPERIZIA->setHeaderHidden(true);
    cxDBTreeListPERIZIA->setContextMenuPolicy(Qt::ActionsContextMenu);
    ls->addWidget(cxDBTreeListPERIZIA, 1);
    auto *destra = new QWidget(divisore);
    auto *ld = new QVBoxLayout(destra);
    auto *titolo = new QFormLayout;
    cxDBTextEditDESCRIZIONE = new QLineEdit(destra);
    titolo->addRow(QStringLiteral("Titolo:"), cxDBTextEditDESCRIZIONE);
    ld->addLayout(titolo);
    ld->addWidget(new QLabel(QStringLiteral("Testo dell'articolo selezionato"), destra));
    cxDBRichEditTESTO = new EditorRichText(destra);
    barra = barraConVariabili(cxDBRichEditTESTO, QStringLiteral("01"), cSystemPath, destra);
    ld->addWidget(barra);
    ld->addWidget(cxDBRichEditTESTO, 1);
    divisore->setStretchFactor(1, 2);
    layout->addWidget(divisore, 1);
    pulsantiSalvaChiudi(this, layout, cxButtonSALVA, cxButtonCHIUDI);

    new RichTextBinding(cxDBRichEditTESTO, DataSourcePERIZIA, QStringLiteral("TESTO"));
    // editingFinished also comes when the field merely loses the focus, so an unchanged title
    // returns before the record is put in edit state. The new title is not posted here; Salva
    // posts it at the latest. The tree item is renamed in place, without a rebuild.
    connect(cxDBTextEditDESCRIZIONE, &QLineEdit::editingFinished, this, [this] {
        if (ClientDataSetPERIZIA.isEmpty())
            return;
        const QString t = cxDBTextEditDESCRIZIONE->text();
        if (t == ClientDataSetPERIZIA.fieldByName(QStringLiteral("DESCRIZIONE")).asString())
            return;
        if (ClientDataSetPERIZIA.state() == DataSetState::Browse)
            ClientDataSetPERIZIA.edit();
        ClientDataSetPERIZIA.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(t);
        if (QTreeWidgetItem *n = cxDBTreeListPERIZIA->currentItem())
            n->setText(0, t);
    });
    connect(cxDBTreeListPERIZIA, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *n) { runReporting([&] { nodoScelto(n); }); });
    connect(DataSourcePERIZIA, &DataSource::currentChanged, this, [this] {
        cxDBTextEditDESCRIZIONE->setText(ClientDataSetPERIZIA.isEmpty()
                ? QString()
                : ClientDataSetPERIZIA.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
    });

    // Adds an entry to the tree's context menu, which shows the actions in the order they are
    // added. A shortcut works only while the tree has the focus, so Ctrl+Ins or Ctrl+Del typed in
    // the text editor is not taken as a command on nodes.
    const auto azione = [this](const QString &testo, const QKeySequence &tasto, std::function<void()> fai) {
        auto *a = new QAction(testo, cxDBTreeListPERIZIA);
        if (!tasto.isEmpty()) {
            a->setShortcut(tasto);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, [fai = std::move(fai)] { runReporting(fai); });
        cxDBTreeListPERIZIA->addAction(a);
        return a;
    };
    // Ctrl+Ins appends a paragraph; the chapter has its own key.
    azione(QStringLiteral("Appendi capitolo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert),
        [this] { AppendiCapitolo(); });
    azione(
        QStringLiteral("Appendi paragrafo"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { AppendiParagrafo(); });
    azione(QStringLiteral("Inserisci"), QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { Inserisci(); });
    azione(QStringLiteral("Duplica"), QKeySequence(Qt::Key_F7), [this] { Duplica(); });
    azione(QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Elimina(); });
    azione(QStringLiteral("Sposta su"), {}, [this] { Sposta(true); });
    azione(QStringLiteral("Sposta giù"), {}, [this] { Sposta(false); });
    azione(QStringLiteral("Salva con nome ..."), {}, [this] { SalvaConNome(); });
    connect(cxButtonSALVA, &QPushButton::clicked, this, [this] { runReporting([this] { Salva(); }); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] { runReporting([this] { Chiudi(); }); });
    // The bar and the editor can both ask for the larger window; it edits the same record through
    // the same source, so nothing has to be copied back.
    connect(barra, &FormatBar::editoreEstesoRichiesto, this,
        [this] { MostraEditorEsteso(DataSourcePERIZIA, cSystemPath, this); });
    connect(cxDBRichEditTESTO, &EditorRichText::editoreEstesoRichiesto, this,
        [this] { MostraEditorEsteso(DataSourcePERIZIA, cSystemPath, this); });
    ClientDataSetPERIZIA.first();
    PopolaAlbero();
}

TModificaPeriziaForm::~TModificaPeriziaForm() = default;

// Gives 0 for an empty set as well as for a null field, so a test such as campo("PADRE") <= 0
// covers both having no record and standing on a node without a parent.
qint64 TModificaPeriziaForm::campo(const char *nome) const
{
    if (ClientDataSetPERIZIA.isEmpty())
        return 0;
    const Field &f = ClientDataSetPERIZIA.fieldByName(QLatin1String(nome));
    return f.isNull() ? 0 : f.asLargeInt();
}

qint64 TModificaPeriziaForm::idCorrente() const
{
    return campo("IDUNICO");
}

void TModificaPeriziaForm::PopolaAlbero()
{
    // Clearing and selecting items makes the tree emit currentItemChanged; the flag keeps
    // nodoScelto from moving the record meanwhile.
    m_lPopola = true;
    const qint64 nCorrente = idCorrente();
    cxDBTreeListPERIZIA->clear();
    QHash<qint64, QTreeWidgetItem *> nodi;
    QList<std::pair<qint64, QTreeWidgetItem *>> orfani;
    // A cloned cursor walks the records, so the current record and the bound editors stay where
    // they are.
    ClientDataSet cursore;
    cursore.cloneCursor(ClientDataSetPERIZIA);
    QTreeWidgetItem *focalizzato = nullptr;
    // In index order the parents come before their children only by id; the links are made after.
    for (cursore.first(); !cursore.eof(); cursore.next()) {
        auto *n = new QTreeWidgetItem({cursore.fieldByName(QStringLiteral("DESCRIZIONE")).asString()});
        const qint64 id = cursore.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        n->setData(0, Qt::UserRole, id);
        nodi.insert(id, n);
        orfani << std::pair {cursore.fieldByName(QStringLiteral("PADRE")).asLargeInt(), n};
        if (id == nCorrente)
            focalizzato = n;
    }
    // Links wait until every item exists, because the index can place a child first: a record with
    // PADRE 3 sorts before record 3 if that one has PADRE 8. A node whose parent is not found, or
    // that names itself as parent, becomes a top-level item.
    for (const auto &[nPadre, n] : std::as_const(orfani)) {
        if (QTreeWidgetItem *p = nodi.value(nPadre); p && p != n)
            p->addChild(n);
        else
            cxDBTreeListPERIZIA->addTopLevelItem(n);
    }
    cxDBTreeListPERIZIA->expandAll();
    if (focalizzato)
        cxDBTreeListPERIZIA->setCurrentItem(focalizzato);
    m_lPopola = false;
}

void TModificaPeriziaForm::nodoScelto(QTreeWidgetItem *nodo)
{
    if (m_lPopola || !nodo)
        return;
    // The text goes to the record it was typed in before locate changes the current one; the tree
    // item carries only the IDUNICO.
    ClientDataSetPERIZIA.updateRecord();
    ClientDataSetPERIZIA.locate(QStringLiteral("IDUNICO"), {nodo->data(0, Qt::UserRole).toLongLong()});
}

void TModificaPeriziaForm::appendi(qint64 nPadre, int nTipo, const QString &cDescrizione)
{
    ClientDataSetPERIZIA.append();
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("PADRE")).setAsInteger(nPadre);
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(nTipo);
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cDescrizione);
    // A new node prints, as in the document window.
    if (Field *stampa = ClientDataSetPERIZIA.findField(QStringLiteral("DASTAMPARE")))
        stampa->setAsBoolean(true);
    ClientDataSetPERIZIA.post();
    // ORDINE is taken from IDUNICO once the record is posted: a node with id 42 gets order 42,
    // which puts it after the siblings with lower orders.
    CopiaValoreCampo(ClientDataSetPERIZIA, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
    PopolaAlbero();
}

void TModificaPeriziaForm::AppendiCapitolo()
{
    // A new chapter goes under node 1 wherever the selection stands.
    appendi(1, 0, QStringLiteral("NUOVO CAPITOLO"));
}

void TModificaPeriziaForm::AppendiParagrafo()
{
    if (campo("PADRE") <= 0)
        return;
    // On a paragraph the new one becomes its sibling, on a chapter its child: with chapter 5 or
    // its paragraph 9 selected, the parent is 5 both times. Nodes without a parent are refused
    // above.
    appendi(campo("TIPONODO") == 1 ? campo("PADRE") : idCorrente(), 1, QStringLiteral("Nuovo paragrafo"));
}

void TModificaPeriziaForm::Inserisci()
{
    if (ClientDataSetPERIZIA.isEmpty() || campo("PADRE") <= 0)
        return;
    // Read before append, which makes the new record the current one.
    const qint64 nPadre = campo("PADRE");
    const bool lCapitolo = campo("TIPONODO") == 0;
    const qint64 nOrdine = campo("ORDINE");
    // Only the siblings from the current one on move down.
    ClientDataSet fratelli;
    fratelli.cloneCursor(ClientDataSetPERIZIA);
    fratelli.setRange({nPadre}, {nPadre});
    // Backwards, because raising ORDINE moves the record within the index being walked. Starting
    // from the end, a record moves only among those already visited: with orders 3, 4, 5 and the
    // new node at 4, 5 becomes 6, 4 becomes 5 and 3 stays.
    for (fratelli.last(); !fratelli.bof() && !fratelli.isEmpty(); fratelli.prior()) {
        if (fratelli.fieldByName(QStringLiteral("ORDINE")).asLargeInt() >= nOrdine) {
            fratelli.edit();
            fratelli.fieldByName(QStringLiteral("ORDINE"))
                .setAsInteger(fratelli.fieldByName(QStringLiteral("ORDINE")).asLargeInt() + 1);
            fratelli.post();
        }
        if (fratelli.recNo() <= 1)
            break;
    }
    ClientDataSetPERIZIA.append();
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("PADRE")).setAsInteger(nPadre);
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(lCapitolo ? 0 : 1);
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("DESCRIZIONE"))
        .setAsString(lCapitolo ? QStringLiteral("NUOVO CAPITOLO") : QStringLiteral("Nuovo paragrafo"));
    if (Field *stampa = ClientDataSetPERIZIA.findField(QStringLiteral("DASTAMPARE")))
        stampa->setAsBoolean(true);
    // Set by hand to the place just freed, not taken from IDUNICO as in appendi.
    ClientDataSetPERIZIA.fieldByName(QStringLiteral("ORDINE")).setAsInteger(nOrdine);
    ClientDataSetPERIZIA.post();
    PopolaAlbero();
}

void TModificaPeriziaForm::Duplica()
{
    if (ClientDataSetPERIZIA.isEmpty() || campo("PADRE") <= 0)
        return;
    QStringList ids;
    ElencoIdDiscendenti(ClientDataSetPERIZIA, idCorrente(), ids);
    // Maps each original id to that of its copy. The list has to give a parent before its
    // children, or a copied child would stay under the original. Copying chapter 5 with paragraphs
    // 8 and 9 as 20, 21 and 22 maps 5 to 20, so 21 and 22 move from parent 5 to 20.
    QHash<qint64, qint64> nuovi;
    qint64 nPrimo = 0;
    for (const QString &cId : std::as_const(ids)) {
        const qint64 id = cId.toLongLong();
        if (!ClientDataSetPERIZIA.locate(QStringLiteral("IDUNICO"), {id}) || !DuplicaRecord(ClientDataSetPERIZIA))
            continue;
        const qint64 nNuovo = idCorrente();
        nuovi.insert(id, nNuovo);
        // The first copy keeps its PADRE, so it stands beside the original.
        if (nPrimo == 0) {
            nPrimo = nNuovo;
            continue;
        }
        const qint64 nPadre = campo("PADRE");
        if (nuovi.contains(nPadre)) {
            ClientDataSetPERIZIA.edit();
            ClientDataSetPERIZIA.fieldByName(QStringLiteral("PADRE")).setAsInteger(nuovi.value(nPadre));
            ClientDataSetPERIZIA.post();
        }
    }
    // Makes the first copy current, so that the rebuilt tree selects it.
    ClientDataSetPERIZIA.locate(QStringLiteral("IDUNICO"), {nPrimo});
    PopolaAlbero();
}

void TModificaPeriziaForm::Elimina()
{
    if (ClientDataSetPERIZIA.isEmpty() || campo("PADRE") <= 0)
        return;
    const QString cCosa = campo("TIPONODO") == 0 ? QStringLiteral("capitolo") : QStringLiteral("paragrafo");
    // The question names only the selected node, yet its descendants go with it.
    if (!ConfermaSiNo(QStringLiteral("Eliminare il ") + cCosa + QStringLiteral(" selezionato?"), MessageButton::No))
        return;
    QStringList ids;
    ElencoIdDiscendenti(ClientDataSetPERIZIA, idCorrente(), ids);
    // Last id first, so that descendants are removed before the node they hang from, which the
    // list gives ahead of them.
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        if (ClientDataSetPERIZIA.locate(QStringLiteral("IDUNICO"), {ids[i].toLongLong()}))
            ClientDataSetPERIZIA.remove();
    PopolaAlbero();
}

void TModificaPeriziaForm::Sposta(bool lSu)
{
    if (ClientDataSetPERIZIA.isEmpty())
        return;
    SpostaRecord(
        ClientDataSetPERIZIA, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QStringLiteral("PADRE"), -1);
    PopolaAlbero();
}

void TModificaPeriziaForm::Salva()
{
    // The order matters: updateRecord brings the typed text into the record, the post makes it
    // part of the data, and only then is the file written.
    ClientDataSetPERIZIA.updateRecord();
    PostSeInModifica(ClientDataSetPERIZIA);
    ClientDataSetPERIZIA.saveToFile(cFileName, PacketFormat::Binary);
}

// An empty result means nothing was written: the question was cancelled, or the name was blank,
// not usable or already taken. On success the edits go to the new file only, and the one that was
// opened stays as last saved.
QString TModificaPeriziaForm::SalvaConNome()
{
    const std::optional<QString> nome
        = Prompter::current().inputText(QStringLiteral("Salva con nome"), QStringLiteral("Nome del modello:"), {});
    if (!nome || nome->trimmed().isEmpty())
        return {};
    // The check has to come before the name is joined to the folder path, where a separator or
    // ".." would lead elsewhere.
    if (!NomeFileUtenteValido(nome->trimmed())) {
        MessaggioErrore(
            QStringLiteral("Il nome \"%1\" non può essere usato come nome di un modello: non può "
                           "contenere separatori di cartella, \"..\", caratteri di controllo né i caratteri "
                           "\\ / : * ? \" < > |, e non può iniziare con un punto")
                .arg(*nome));
        return {};
    }
    const QString cNuovo = QDir(QDir(cSystemPath).filePath(QStringLiteral("PERIZIE")))
                               .filePath(nome->trimmed() + QStringLiteral(".XML"));
    if (QFileInfo::exists(cNuovo)) {
        MessaggioInformazione(QStringLiteral("Modello di perizia estimativa già esistente. Impossibile proseguire"));
        return {};
    }
    ClientDataSetPERIZIA.updateRecord();
    PostSeInModifica(ClientDataSetPERIZIA);
    // A binary packet as in Salva, although the name ends in .XML.
    ClientDataSetPERIZIA.saveToFile(cNuovo, PacketFormat::Binary);
    emit modelliCambiati();
    accept();
    return cNuovo;
}

void TModificaPeriziaForm::Chiudi()
{
    // Answering no drops the edits with the form, which owns the data set; the file keeps its last
    // saved state.
    chiudiChiedendo(*this, [this] { Salva(); });
}

// Escape and the window's close button ask about saving too, instead of dropping the edits
// silently.
void TModificaPeriziaForm::reject()
{
    runReporting([this] { Chiudi(); });
}

void ModificaModelloPerizia(const QString &cFile, const QString &cSystemPath, const std::function<void()> &onCambiati)
{
    TModificaPeriziaForm form(cFile, cSystemPath);
    if (onCambiati)
        QObject::connect(&form, &TModificaPeriziaForm::modelliCambiati, &form, [onCambiati] { onCambiati(); });
    ModalRunner::exec(form);
}

TModificaTestiBaseForm::TModificaTestiBaseForm(const QString &cFile, const QString &cSystemPath, QWidget *parent)
    : QDialog(parent)
    , cFileName(cFile)
{
    setWindowTitle(QStringLiteral("Modifica testi base [") + QFileInfo(cFile).completeBaseName() + u']');
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(784, 624);
    auto *layout = new QVBoxLayout(this);
    cxDBRichEditTESTO = new EditorRichText(this);
    barra = barraConVariabili(cxDBRichEditTESTO, QStringLiteral("10"), cSystemPath, this);
    if (QToolButton *esteso = barra->pulsante(QStringLiteral("cxButtonEDITOR")))
        esteso->hide();
    layout->addWidget(barra);
    layout->addWidget(cxDBRichEditTESTO, 1);
    pulsantiSalvaChiudi(this, layout, cxButtonSALVA, cxButtonCHIUDI);
    QFile f(cFileName);
    // Throwing from the constructor means that no window appears when the file cannot be opened;
    // the error goes to the caller of ModificaTestoBase.
    if (!f.open(QIODevice::ReadOnly))
        throw ValtorError(
            QStringLiteral("Impossibile aprire il testo base \"%1\": %2").arg(cFileName, fileErrorText(f)));
    RtfReader::read(f.readAll(), *cxDBRichEditTESTO->document());
    // Loading counts as a change to the document, so the mark is cleared to start from an
    // unmodified text.
    cxDBRichEditTESTO->document()->setModified(false);
    connect(cxButtonSALVA, &QPushButton::clicked, this, [this] { runReporting([this] { Salva(); }); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] { runReporting([this] { Chiudi(); }); });
}

void TModificaTestiBaseForm::Salva()
{
    // The text is written back as RTF. The mark is cleared only after writing, so a save that
    // throws leaves the document marked as modified.
    FileReplacement::writeFile(cFileName, RtfWriter::write(*cxDBRichEditTESTO->document()));
    cxDBRichEditTESTO->document()->setModified(false);
}

void TModificaTestiBaseForm::Chiudi()
{
    chiudiChiedendo(*this, [this] { Salva(); });
}

// Leaving by Escape or the close button goes through the same question as the Chiudi button.
void TModificaTestiBaseForm::reject()
{
    runReporting([this] { Chiudi(); });
}

void ModificaTestoBase(const QString &cFile, const QString &cSystemPath)
{
    TModificaTestiBaseForm form(cFile, cSystemPath);
    ModalRunner::exec(form);
}
