/*
 * Shows a two-level table of coefficients grouped by category, either as an editor of the archive
 * or as a picker that hands chosen coefficients to the caller. Archivio holds the rows and the
 * choice, and the tree is only a view of them: each command changes Archivio and then has
 * AggiornaAlbero rebuild the tree. Selecting an item moves the dataset to its record, which the
 * detail editors are bound to. The editor saves on closing, while the picker passes its choice on
 * with OK and then triggers the caller's recalculation.
 */
#include "ttabellacoeffdiffform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/valtorapplication.h"

#include <QAction>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TTabellaCoeffDiffForm::TTabellaCoeffDiffForm(const QString &cTable, ClientDataSet *coefficienti, bool lMulti,
    std::function<void()> calcolaCoeffGlobale, QWidget *parent)
    : QDialog(parent)
    , cTableName(cTable)
    , Archivio(cTable)
    , lMultiCheck(lMulti)
    , m_coefficienti(coefficienti)
    , m_calcola(std::move(calcolaCoeffGlobale))
{
    setWindowTitle(QStringLiteral("Tabella dei coefficienti di differenziazione"));
    // The archive is loaded before the data source and the tree are set up on it. The choice is
    // prepared only in the picker and after loading, since it works on the loaded rows.
    Archivio.Carica();
    if (picker())
        Archivio.PreparaScelta();
    m_sorgente = std::make_unique<DataSource>(&Archivio.ClientDataSetCOEFF);

    auto *layout = new QVBoxLayout(this);
    cxTreeList = new QTreeWidget(this);
    cxTreeList->setObjectName(QStringLiteral("cxTreeList"));
    cxTreeList->setColumnCount(2);
    cxTreeList->setHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Coefficiente")});
    cxTreeList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(cxTreeList, 1);

    dxLayoutGroupDETTAGLIO = new QWidget(this);
    auto *dettaglio = new QFormLayout(dxLayoutGroupDETTAGLIO);
    cxDBTextEditDESCRIZIONE = new QLineEdit(dxLayoutGroupDETTAGLIO);
    cxDBTextEditDESCRIZIONE->setObjectName(QStringLiteral("cxDBTextEditDESCRIZIONE"));
    new LineEditBinding(cxDBTextEditDESCRIZIONE, m_sorgente.get(), QStringLiteral("DESCRIZIONE"));
    dettaglio->addRow(QStringLiteral("Descrizione:"), cxDBTextEditDESCRIZIONE);
    cxDBTextEditCOEFFICIENTE = new QLineEdit(dxLayoutGroupDETTAGLIO);
    cxDBTextEditCOEFFICIENTE->setObjectName(QStringLiteral("cxDBTextEditCOEFFICIENTE"));
    cxDBTextEditCOEFFICIENTE->setMaximumWidth(120);
    new NumberEditBinding(cxDBTextEditCOEFFICIENTE, m_sorgente.get(), QStringLiteral("COEFFICIENTE"));
    auto *etichetta = new QLabel(QStringLiteral("Coefficiente:"), dxLayoutGroupDETTAGLIO);
    dettaglio->addRow(etichetta, cxDBTextEditCOEFFICIENTE);
    dxLayoutItemCOEFFICIENTE = cxDBTextEditCOEFFICIENTE;
    layout->addWidget(dxLayoutGroupDETTAGLIO);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonCHIUDI = new QPushButton(picker() ? QStringLiteral("Annulla") : QStringLiteral("Chiudi"), this);
    cxButtonOK->setVisible(picker());
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonCHIUDI);
    layout->addLayout(pulsanti);

    if (picker()) {
        dxLayoutGroupDETTAGLIO->setVisible(false);
    } else {
        PopupMenu = new QMenu(this);
        // Each action is added to the tree as well as to the menu, so its shortcut works without
        // opening the menu. The context limits it to the tree and its children: Ctrl+Insert and
        // Ctrl+Delete typed in the detail editors do not reach these commands.
        const auto voce = [this](const QString &testo, const QKeySequence &tasto, std::function<void()> lavoro) {
            QAction *a = PopupMenu->addAction(testo);
            a->setShortcut(tasto);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            cxTreeList->addAction(a);
            connect(a, &QAction::triggered, this, [lavoro] { runReporting(lavoro); });
        };
        voce(QStringLiteral("Appendi categoria"), {}, [this] { AppendiCategoriaClick(); });
        voce(QStringLiteral("Appendi coefficiente"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
            [this] { AppendiCoefficienteClick(); });
        voce(QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { EliminaClick(); });
        PopupMenu->addSeparator();
        voce(QStringLiteral("Sposta su"), {}, [this] { SpostaClick(true); });
        voce(QStringLiteral("Sposta giù"), {}, [this] { SpostaClick(false); });
        cxTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cxTreeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(cxTreeList->viewport()->mapToGlobal(p)); });
    }
    // Keeps the dataset on the record of the selected item, found by the id stored in the item.
    // Rebuilding the tree also changes the current item, and m_aggiornando keeps those changes
    // from moving the record.
    connect(cxTreeList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *attuale) {
        if (m_aggiornando || !attuale)
            return;
        runReporting([&] {
            PostSeInModifica(Archivio.ClientDataSetCOEFF);
            Archivio.ClientDataSetCOEFF.locate(QStringLiteral("IDUNICO"), {attuale->data(0, Qt::UserRole)});
            // The value only for a coefficient.
            cxDBTextEditCOEFFICIENTE->setVisible(attuale->parent() != nullptr);
        });
    });
    // The signal is also sent for changes of text, font or data, so the box is compared with the
    // choice held by Archivio. A ticked box on an id not yet chosen calls Scegli; when the two
    // agree nothing happens.
    connect(cxTreeList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int colonna) {
        if (m_aggiornando || colonna != 0 || !picker())
            return;
        const qint64 id = item->data(0, Qt::UserRole).toLongLong();
        if ((item->checkState(0) == Qt::Checked) != Archivio.Scelto(id))
            runReporting([&] { Scegli(id); });
    });
    // Only an item with a parent is a coefficient, so double-clicking a category chooses nothing.
    connect(cxTreeList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (picker() && item->parent())
            runReporting([&] { Scegli(item->data(0, Qt::UserRole).toLongLong()); });
    });
    // Changes made through the detail editors come back to the tree by this signal.
    connect(m_sorgente.get(), &DataSource::rowChanged, this, [this] { AggiornaAlbero(); });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::reject);
    AssegnaComportamentiVista(*cxTreeList);
    AggiornaAlbero();
    resize(620, 520);
}

// Walks the items at both levels and returns the one with this id, or null. AggiornaAlbero passes
// -1 for an empty table and then selects nothing.
QTreeWidgetItem *TTabellaCoeffDiffForm::voce(qint64 nId) const
{
    for (QTreeWidgetItemIterator it(cxTreeList); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == nId)
            return *it;
    return nullptr;
}

// Rebuilds the whole tree from the archive and selects the current record again. The flag stops
// the signals raised by clearing and filling from reaching the handlers, and stops a nested call
// from starting a second rebuild.
void TTabellaCoeffDiffForm::AggiornaAlbero()
{
    if (m_aggiornando)
        return;
    m_aggiornando = true;
    ClientDataSet &t = Archivio.ClientDataSetCOEFF;
    // The id is read before the tree is cleared because the old items cannot be used to find the
    // selection afterwards.
    const qint64 corrente = t.isEmpty() ? -1 : t.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    cxTreeList->clear();
    // Rows are looked up through a cloned cursor, so the record the detail editors are bound to
    // stays current during the rebuild.
    ClientDataSet righe;
    righe.cloneCursor(t);
    QTreeWidgetItem *categoria = nullptr;
    for (qint64 id : Archivio.OrdineAlbero()) {
        if (!righe.locate(QStringLiteral("IDUNICO"), {id}))
            continue;
        const bool lCategoria = righe.fieldByName(QStringLiteral("PADRE")).asLargeInt() <= 0;
        // A coefficient goes under the last category met, so OrdineAlbero must give each category
        // before its own coefficients. With ids 1, 2, 3, 4 where 1 and 4 have PADRE 0, items 2 and
        // 3 are placed under 1. PADRE only tells the two levels apart here.
        auto *item = lCategoria ? new QTreeWidgetItem(cxTreeList) : new QTreeWidgetItem(categoria);
        if (lCategoria) {
            categoria = item;
            QFont grassetto = item->font(0);
            grassetto.setBold(true);
            item->setFont(0, grassetto);
        } else {
            item->setText(1, righe.fieldByName(QStringLiteral("COEFFICIENTE")).displayText());
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            if (picker())
                item->setCheckState(0, Archivio.Scelto(id) ? Qt::Checked : Qt::Unchecked);
        }
        item->setText(0, righe.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
        // The id stored here is the item's only link to its record. Selection, ticking and voce
        // all read it back.
        item->setData(0, Qt::UserRole, id);
    }
    cxTreeList->expandAll();
    // The selection handler ignores this change because the flag is still set, so the coefficient
    // editor is shown or hidden here too.
    if (QTreeWidgetItem *c = voce(corrente)) {
        cxTreeList->setCurrentItem(c);
        cxDBTextEditCOEFFICIENTE->setVisible(c->parent() != nullptr);
    }
    m_aggiornando = false;
}

// The tree is rebuilt before the focus moves, so that the description editor is ready for typing
// the new category's name.
void TTabellaCoeffDiffForm::AppendiCategoriaClick()
{
    Archivio.AppendiCategoria();
    AggiornaAlbero();
    cxDBTextEditDESCRIZIONE->setFocus();
}

void TTabellaCoeffDiffForm::AppendiCoefficienteClick()
{
    Archivio.AppendiCoefficiente();
    AggiornaAlbero();
    cxDBTextEditDESCRIZIONE->setFocus();
}

// An empty table has nothing to delete. A category that still holds coefficients is refused before
// the question is asked, so no coefficient is left without its category.
void TTabellaCoeffDiffForm::EliminaClick()
{
    if (Archivio.ClientDataSetCOEFF.isEmpty())
        return;
    if (!Archivio.PuoEliminare()) {
        MessaggioErrore(
            QStringLiteral("Impossibile eliminare la categoria selezionata perchè contiene uno o più coefficienti"));
        return;
    }
    if (!ConfermaSiNo(QStringLiteral("Eliminare il record selezionato?"), MessageButton::No))
        return;
    Archivio.EliminaCorrente();
    AggiornaAlbero();
}

void TTabellaCoeffDiffForm::SpostaClick(bool lSu)
{
    Archivio.Sposta(lSu);
    AggiornaAlbero();
}

// Reached from a tick or a double click. The boxes are redrawn from Archivio because, depending on
// lMultiCheck, one choice may affect the ticks of other rows.
void TTabellaCoeffDiffForm::Scegli(qint64 nId)
{
    Archivio.Scegli(nId, lMultiCheck);
    AggiornaAlbero();
}

void TTabellaCoeffDiffForm::cxButtonOKClick()
{
    // The guard runs the recalculation when this block ends, after Conferma has changed the
    // caller's table and before the dialog closes. It runs even if Conferma throws, in which case
    // accept is not reached and the dialog stays open.
    if (m_coefficienti) {
        const ScopeGuard ricalcola([this] {
            // Calling an empty std::function throws, so a caller that passed no recalculation is
            // skipped here.
            if (m_calcola)
                m_calcola();
        });
        Archivio.Conferma(*m_coefficienti, lMultiCheck);
    }
    accept();
}

// OK, the close button, Escape and the window's own close all pass through here, so saving does
// not depend on a particular button.
void TTabellaCoeffDiffForm::done(int r)
{
    // The editor writes the archive back whatever button closes it; the picker never does.
    if (!picker())
        runReporting([this] { Archivio.Salva(); });
    QDialog::done(r);
}

// Nothing is returned: the caller sees the outcome in its own coefficients table and through the
// callback, which has already run when this function ends.
void ApriTabellaCoeffDiff(const QString &cSystemPath, const QString &cFile, ClientDataSet *coefficienti, bool lMulti,
    const std::function<void()> &calcolaCoeffGlobale)
{
    const QString cPercorso = FileInCartella(cSystemPath, cFile);
    TTabellaCoeffDiffForm form(cPercorso, coefficienti, lMulti, calcolaCoeffGlobale);
    ModalRunner::exec(form);
}
