/*
 * Shows an archive table in a dialog, either to edit its rows or to pick from them. Records pass
 * from the dataset through one DataSource to DataSetTableModel and then to a proxy that adds
 * titles, ticks and silver rows; the same source feeds the detail editors, so grid and detail
 * share the current record. A derived form builds its grid and detail panel first and then, for
 * picking, calls impostaSelezione, which hides the panel only if it is already set. The first
 * display applies the field behaviours, and each close goes through done.
 */
#include "document/tabellearchivio.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/valtorapplication.h"

#include <QAction>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// An identity proxy keeps the row and column numbers of its source, which is why the methods below
// build source indexes straight from their own. The titles must follow the order of the source's
// fields.
ModelloGrigliaArchivio::ModelloGrigliaArchivio(DataSetTableModel *sorgente, QStringList titoli, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_titoli(std::move(titoli))
{
    setSourceModel(sorgente);
}

qint64 ModelloGrigliaArchivio::idRiga(int nRiga) const
{
    if (m_spuntaLibera < 0)
        return -1;
    return sourceModel()->data(sourceModel()->index(nRiga, m_spuntaLibera), DataSetTableModel::ValueRole).toLongLong();
}

// The stored column wins when both tick columns are set, as happens when a grid lists IDUNICO as
// well as a boolean field. An id not found in m_spunte counts as unticked.
bool ModelloGrigliaArchivio::spuntata(int nRiga) const
{
    if (m_spuntaCampo >= 0)
        return sourceModel()->data(sourceModel()->index(nRiga, m_spuntaCampo), DataSetTableModel::ValueRole).toBool();
    return m_spunte.value(idRiga(nRiga), false);
}

// Does nothing when the grid has no tick column or the row is out of range, so no tick is ever
// kept under the id -1 that idRiga gives without an IDUNICO column.
void ModelloGrigliaArchivio::setSpunta(int nRiga, bool lSpunta)
{
    const int colonna = m_spuntaCampo >= 0 ? m_spuntaCampo : m_spuntaLibera;
    if (colonna < 0 || nRiga < 0 || nRiga >= rowCount())
        return;
    if (m_spuntaCampo >= 0)
        sourceModel()->setData(sourceModel()->index(nRiga, m_spuntaCampo), lSpunta, DataSetTableModel::ValueRole);
    else
        m_spunte.insert(idRiga(nRiga), lSpunta);
    // The source model knows nothing of m_spunte, so the proxy itself must announce the change or
    // the view would keep drawing the old tick.
    const QModelIndex i = index(nRiga, colonna);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

// Walks the rows rather than m_spunte, which gives the grid's order and leaves out ticked ids
// whose row is no longer there. It needs the IDUNICO column: without it, rows ticked in a stored
// column would each give -1.
QList<qint64> ModelloGrigliaArchivio::idSpuntati() const
{
    QList<qint64> id;
    for (int r = 0; r < rowCount(); ++r) {
        if (spuntata(r))
            id << idRiga(r);
    }
    return id;
}

QVariant ModelloGrigliaArchivio::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titoli.size())
        return m_titoli.at(section);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant ModelloGrigliaArchivio::data(const QModelIndex &index, int role) const
{
    // Tested before the tick columns and on the whole row, so every cell of the row gets the
    // colour.
    if (role == Qt::ForegroundRole && m_rigaSpenta >= 0
        && sourceModel()->data(sourceModel()->index(index.row(), m_rigaSpenta), DataSetTableModel::ValueRole).toBool())
        return QColor(0xC0, 0xC0, 0xC0); // silver
    // An invalid index has column -1, the same as an unset tick column, hence the validity test.
    // The empty display value leaves only the box in the cell, without the boolean or the id
    // beside it.
    const bool spunta = index.column() == m_spuntaCampo || index.column() == m_spuntaLibera;
    if (spunta && index.isValid()) {
        if (role == Qt::CheckStateRole)
            return spuntata(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

// The view's check box arrives here with CheckStateRole; setSpunta then decides whether the tick
// goes to the dataset or to m_spunte.
bool ModelloGrigliaArchivio::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole && (index.column() == m_spuntaCampo || index.column() == m_spuntaLibera)) {
        setSpunta(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags ModelloGrigliaArchivio::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    // The unset columns are -1, the column of no cell.
    if (!index.isValid())
        return f;
    // A tick cell is checkable but not editable, so that no editor can open on the boolean or the
    // id beneath it.
    if (index.column() == m_spuntaCampo || index.column() == m_spuntaLibera)
        return (f | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable;
    if (m_nonFocalizzabili.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

TTabellaArchivioForm::TTabellaArchivioForm(const QString &cTitolo, const AmbienteArchivi &ambiente, QWidget *parent)
    : QDialog(parent)
    , m_ambiente(ambiente)
{
    setWindowTitle(cTitolo);
    m_sorgente = new DataSource(m_tabella, this);
    auto *principale = new QVBoxLayout(this);
    m_corpo = new QHBoxLayout;
    principale->addLayout(m_corpo, 1);
    m_pulsanti = new QHBoxLayout;
    m_pulsanti->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setVisible(false);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    m_pulsanti->addWidget(btnOK);
    m_pulsanti->addWidget(btnChiudi);
    principale->addLayout(m_pulsanti);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    btnAppendi = PopupMenu1->addAction(QStringLiteral("Appendi"));
    btnAppendi->setObjectName(QStringLiteral("btnAppendi"));
    btnAppendi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    btnElimina = PopupMenu1->addAction(QStringLiteral("Elimina"));
    btnElimina->setObjectName(QStringLiteral("btnElimina"));
    btnElimina->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The actions are added to the dialog as well as to the menu, so that their shortcuts work
    // while the menu is closed, wherever the focus is in the window.
    for (QAction *a : {btnAppendi, btnElimina})
        a->setShortcutContext(Qt::WindowShortcut);
    addActions({btnAppendi, btnElimina});
    connect(btnAppendi, &QAction::triggered, this, [this] { AppendiClick(); });
    connect(btnElimina, &QAction::triggered, this, [this] { EliminaClick(); });
    // The detail is enabled as soon as there is a row: the first one appended too.
    connect(m_sorgente, &DataSource::currentChanged, this, [this] { aggiornaDettaglio(); });
    connect(m_sorgente, &DataSource::reset, this, [this] { aggiornaDettaglio(); });
    connect(m_sorgente, &DataSource::rowInserted, this, [this] { aggiornaDettaglio(); });
    connect(m_sorgente, &DataSource::rowRemoved, this, [this] { aggiornaDettaglio(); });
    connect(m_sorgente, &DataSource::stateChanged, this, [this] { aggiornaDettaglio(); });
}

// m_propria is a member and is destroyed right after this body, while the source and the grid are
// child objects that live until the base class destructor runs.
TTabellaArchivioForm::~TTabellaArchivioForm()
{
    // The grid lets go of the table before the table goes.
    m_sorgente->setDataSet(nullptr);
}

// The pointer and the source must change together: the commands work on m_tabella, the grid and
// the detail on m_sorgente. The form does not own the table, which must outlive it.
void TTabellaArchivioForm::usaTabellaEsterna(ClientDataSet &tabella)
{
    m_tabella = &tabella;
    m_sorgente->setDataSet(&tabella);
}

// Both models are children of the view and go with it. The position of a column in the list given
// is its number everywhere else: titles, widths, ticks and silver rows.
void TTabellaArchivioForm::creaGriglia(const QList<ColonnaArchivio> &colonne, bool lModificabile)
{
    auto *vista = new QTableView(this);
    vista->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_modelloDati = new DataSetTableModel(m_sorgente, vista);
    QStringList campi, titoli;
    for (const ColonnaArchivio &c : colonne) {
        campi << c.campo;
        titoli << c.titolo;
    }
    m_modelloDati->setFieldNames(campi);
    m_modelloDati->setReadOnly(!lModificabile);
    modelloGriglia = new ModelloGrigliaArchivio(m_modelloDati, titoli, vista);
    vista->setModel(modelloGriglia);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell opens an editor in the grid, but a check box still toggles, because the delegate
    // handles its click without an edit trigger.
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->verticalHeader()->hide();
    vista->verticalHeader()->setDefaultSectionSize(22);
    vista->horizontalHeader()->setStretchLastSection(true);
    vista->setWordWrap(true);
    for (int i = 0; i < colonne.size(); ++i) {
        if (colonne.at(i).larghezza > 0)
            vista->setColumnWidth(i, colonne.at(i).larghezza);
    }
    // This connection and the next keep the dataset's current record and the grid's current row in
    // step. Each acts only when the rows differ, which stops them from calling each other forever.
    // The grid's column is kept, or 0 is used when there is no current cell yet.
    connect(m_modelloDati, &DataSetTableModel::currentRowChanged, vista, [vista](int row) {
        if (row >= 0 && vista->currentIndex().row() != row)
            vista->setCurrentIndex(vista->model()->index(row, qMax(0, vista->currentIndex().column())));
    });
    connect(vista->selectionModel(), &QItemSelectionModel::currentRowChanged, vista, [this](const QModelIndex &i) {
        if (i.isValid() && m_modelloDati->currentRow() != i.row())
            m_modelloDati->setCurrentRow(i.row());
    });
    connect(vista, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            DoppioClickGriglia(i.row());
    });
    // The grid starts on the table's current row (a first focus would otherwise move it to the first).
    if (m_modelloDati->currentRow() >= 0)
        vista->setCurrentIndex(modelloGriglia->index(m_modelloDati->currentRow(), 0));
    vista->setContextMenuPolicy(Qt::CustomContextMenu);
    // The mode is read at each click, so impostaSelezione may be called after the grid is built.
    // The point is in viewport coordinates.
    connect(vista, &QWidget::customContextMenuRequested, this, [this, vista](const QPoint &p) {
        if (!m_lSelezione)
            PopupMenu1->popup(vista->viewport()->mapToGlobal(p));
    });
    // The column is hidden but already bound to the ticks; its width of 28 counts once a form
    // shows it.
    const int id = campi.indexOf(QStringLiteral("IDUNICO"));
    if (id >= 0) {
        modelloGriglia->setColonnaSpuntaLibera(id);
        vista->setColumnHidden(id, true);
        vista->setColumnWidth(id, 28);
    }
    lblNessunRecord = new QLabel(QStringLiteral("Nessun record inserito. Utilizzare la funzione Appendi del menu che "
                                                "si apre con il tasto destro del mouse."),
        vista->viewport());
    lblNessunRecord->setObjectName(QStringLiteral("lblNessunRecord"));
    lblNessunRecord->setAlignment(Qt::AlignCenter);
    lblNessunRecord->setWordWrap(true);
    // The label lies over the grid's viewport; letting the mouse through keeps the right click its
    // text asks for working.
    lblNessunRecord->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNessunRecord->setGeometry(0, 30, 400, 40);
    cxGrid1DBTableView1 = vista;
    m_corpo->insertWidget(0, vista, 3);
}

QGroupBox *TTabellaArchivioForm::gruppoDettaglio(
    const QString &cNome, const QList<DefinizioneEditore> &editori, int nColonne)
{
    CostruttorePagina costruttore(m_elementi, m_sorgente, QString());
    QGroupBox *gruppo = costruttore.gruppo(cNome, QString(), editori, nColonne);
    gruppo->setFlat(true);
    return gruppo;
}

// There is no way back to edit mode. The actions are removed from the dialog and also disabled,
// because they still belong to PopupMenu1.
void TTabellaArchivioForm::impostaSelezione()
{
    m_lSelezione = true;
    btnChiudi->setText(QStringLiteral("Annulla"));
    btnOK->setVisible(true);
    btnOK->setDefault(true);
    if (pannelloDettaglio)
        pannelloDettaglio->setVisible(false);
    for (QAction *a : {btnAppendi, btnElimina}) {
        removeAction(a);
        a->setEnabled(false);
    }
}

void TTabellaArchivioForm::aggiornaDettaglio()
{
    // A closed table counts as one without rows.
    const bool riga = m_tabella->isActive() && !m_tabella->isEmpty();
    if (pannelloDettaglio && !m_lSelezione)
        pannelloDettaglio->setEnabled(riga);
    if (lblNessunRecord)
        lblNessunRecord->setVisible(!riga && !m_lSelezione);
}

void TTabellaArchivioForm::AppendiClick()
{
    // Posting at once makes the empty row a real record, which the user then fills in through the
    // detail area.
    m_tabella->append();
    m_tabella->post();
}

void TTabellaArchivioForm::EliminaClick()
{
    EliminaRigheSelezionate(*m_tabella, cxGrid1DBTableView1, m_cDomandaElimina, m_cDomandaElimina);
}

// Outside pick mode a double click does nothing. When both pick flags are set, the single choice
// wins.
void TTabellaArchivioForm::DoppioClickGriglia(int nRiga)
{
    if (!m_lSelezione)
        return;
    if (m_lSceltaSingola)
        OKClick();
    else if (m_lSpunteLibere)
        modelloGriglia->invertiSpunta(nRiga);
}

void TTabellaArchivioForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it reappears, but the behaviours and FormShow must run
    // once. They wait until here because the derived constructor has then created its editors; the
    // detail is refreshed last, in case FormShow changed the table.
    if (m_lMostrato)
        return;
    m_lMostrato = true;
    AssegnaComportamentiCampi(*this, m_ambiente.automatismi);
    FormShow();
    aggiornaDettaglio();
}

// Accept, reject and the window's close button all end here. FormClose gets the result as its
// argument because result() changes only in QDialog::done. An exception is reported and not passed
// on, so the dialog still closes.
void TTabellaArchivioForm::done(int r)
{
    try {
        FormClose(r);
    } catch (...) {
        ValtorApplication::reportCurrentException();
    }
    QDialog::done(r);
}
