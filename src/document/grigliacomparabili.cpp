/*
 * Turns a table of records on its side: each record of the data source becomes a column and each
 * field chosen through setRighe becomes a row. The model stores only the flattened row
 * descriptions; values and edits pass through sorgenteDi to an inner model of the dataset, whose
 * changes come back as resets or dataChanged. The delegate picks an editor from the row's editor
 * kind and writes through the model, whose flags decide what may change. The view puts the current
 * cell and scroll position back after a reset, and announces a pressed row button by field name.
 */
#include "document/grigliacomparabili.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/scopeguard.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The fields the subject's column never takes from the grid: its price and surface come from its own pages.
bool bloccatoSulSubject(const QString &cCampo)
{
    // Both data() and flags() ask here, so a cell painted as locked for the subject is also one
    // that refuses an edit. The match is exact and case-sensitive.
    return cCampo == QLatin1String("PREZZO") || cCampo == QLatin1String("SUPERFICIE");
}

} // namespace

ModelloGrigliaComparabili::ModelloGrigliaComparabili(DataSource *sorgente, QObject *parent)
    : QAbstractTableModel(parent)
    , m_sorgente(new DataSetTableModel(sorgente, this))
{
    // The source resets inside setRighe too: that is this model's own reset, not one more.
    const auto reimposta = [this] {
        if (m_lInReimpostazione)
            return;
        // The source has already changed when its signal arrives, so begin and end run back to
        // back with nothing between them.
        beginResetModel();
        endResetModel();
    };
    connect(m_sorgente, &QAbstractItemModel::modelReset, this, reimposta);
    // A record added, removed or moved in the source changes the columns here. It is answered with
    // a full reset, not with column signals.
    connect(m_sorgente, &QAbstractItemModel::rowsInserted, this, reimposta);
    connect(m_sorgente, &QAbstractItemModel::rowsRemoved, this, reimposta);
    connect(m_sorgente, &QAbstractItemModel::rowsMoved, this, reimposta);
    connect(m_sorgente, &QAbstractItemModel::layoutChanged, this, reimposta);
    // The changed field is not looked at: whole columns are refreshed. With 10 rows here, a change
    // in source records 1 to 2 refreshes the cells from (0, 1) to (9, 2).
    connect(m_sorgente, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &a, const QModelIndex &b) {
        if (m_lInReimpostazione || rowCount() == 0 || columnCount() == 0)
            return;
        // Rows of the source are this model's columns.
        emit dataChanged(index(0, std::max(0, a.row())), index(rowCount() - 1, std::min(columnCount() - 1, b.row())));
        // The column titles are read from the records too, so a changed record may have a new
        // title.
        emit headerDataChanged(Qt::Horizontal, std::max(0, a.row()), std::min(columnCount() - 1, b.row()));
    });
}

// Flattens two levels into one list. A visible category with a visible child A and a hidden child
// B gives two rows, the heading and A, and asks the source for A alone. A hidden category takes
// its children with it, and a category nested in another is left out.
void ModelloGrigliaComparabili::setRighe(const std::vector<RigaGrigliaMCA> &righe)
{
    beginResetModel();
    m_lInReimpostazione = true;
    // Runs on leaving the function, after setFieldNames, so whoever listens to modelReset finds
    // the new rows and the new fields together.
    const ScopeGuard fine([this] {
        m_lInReimpostazione = false;
        endResetModel();
    });
    m_righe.clear();
    QStringList campi;
    for (const RigaGrigliaMCA &r : righe) {
        if (!r.lVisibile)
            continue;
        if (!r.lCategoria) {
            m_righe.push_back(r);
            campi << r.cNome;
            continue;
        }
        RigaGrigliaMCA titolo = r;
        // The heading's children follow it as rows of their own, so its copy does not carry them a
        // second time.
        titolo.figli.clear();
        m_righe.push_back(titolo);
        for (const RigaGrigliaMCA &f : r.figli) {
            if (f.lVisibile && !f.lCategoria) {
                m_righe.push_back(f);
                campi << f.cNome;
            }
        }
    }
    // No row need show these two. SUBJECT has to be among the source's fields for colonnaSubject
    // to find the subject.
    campi << QStringLiteral("SUBJECT") << QStringLiteral("IDUNICO");
    // Two rows may name the same field; both then read the one source column.
    campi.removeDuplicates();
    m_sorgente->setFieldNames(campi);
}

// Null outside the list, which callers use as their bounds check, also for the row -1 of an
// invalid index. The pointer aims into m_righe and must not be kept past the next setRighe.
const RigaGrigliaMCA *ModelloGrigliaComparabili::riga(int nRiga) const
{
    return nRiga >= 0 && nRiga < int(m_righe.size()) ? &m_righe[size_t(nRiga)] : nullptr;
}

int ModelloGrigliaComparabili::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloGrigliaComparabili::columnCount(const QModelIndex &parent) const
{
    // Without rows no field has been chosen, so there are no columns even when the source has
    // records.
    return parent.isValid() || m_righe.empty() ? 0 : m_sorgente->rowCount();
}

// Gives the first record whose SUBJECT is 1. Nothing is cached, so the answer follows the dataset
// when records move.
int ModelloGrigliaComparabili::colonnaSubject() const
{
    const int c = m_sorgente->columnOf(QStringLiteral("SUBJECT"));
    // When the source lacks the field, c is negative, the loop does not start and the result is
    // -1.
    for (int i = 0; c >= 0 && i < m_sorgente->rowCount(); ++i) {
        if (m_sorgente->data(m_sorgente->index(i, c), DataSetTableModel::ValueRole).toInt() == 1)
            return i;
    }
    return -1;
}

// Swaps the axes. For cell (4, 1), if row 4 names a field found at source column 3, the result is
// the source index (1, 3). Headings and fields unknown to the source give an invalid index, which
// callers must test.
QModelIndex ModelloGrigliaComparabili::sorgenteDi(const QModelIndex &index) const
{
    const RigaGrigliaMCA *r = riga(index.row());
    if (!r || r->lCategoria)
        return {};
    const int c = m_sorgente->columnOf(r->cNome);
    return c < 0 ? QModelIndex() : m_sorgente->index(index.column(), c);
}

QVariant ModelloGrigliaComparabili::data(const QModelIndex &index, int role) const
{
    const RigaGrigliaMCA *r = riga(index.row());
    if (!r || !index.isValid())
        return {};
    // Answered before the heading test, so category rows report their row number as well.
    if (role == RigaRole)
        return index.row();
    // A heading has only a coloured band across the columns; its title is in the vertical header.
    if (r->lCategoria) {
        if (role == Qt::BackgroundRole)
            return QPalette().color(QPalette::Mid);
        return {};
    }
    // With no subject the function returns -1, which no valid column equals.
    const bool lSubject = index.column() == colonnaSubject();
    // Comes before sorgenteDi because the text is fixed and needs no source field. The subject's
    // cell is blank, as premiPulsante refuses this row there.
    if (r->cNome == QLatin1String("ALLEGATI")) {
        if (role == Qt::DisplayRole)
            return lSubject ? QString() : QStringLiteral("<< Modifica >>");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    const QModelIndex s = sorgenteDi(index);
    if (!s.isValid())
        return {};
    // The stored value is turned into its description. With an entry of value 7 and description
    // "Buono", a stored 7 shows "Buono", while an unlisted 9 shows as 9. Other roles still give
    // the stored value.
    if (r->editor == EditorGrigliaMCA::Elenco && role == Qt::DisplayRole) {
        const QString v = m_sorgente->data(s, Qt::EditRole).toString().trimmed();
        for (const VoceElencoMCA &voce : r->voci) {
            if (!v.isEmpty() && voce.valore.toString() == v)
                return voce.cDescrizione;
        }
        return v;
    }
    if (r->editor == EditorGrigliaMCA::Etichetta && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::BackgroundRole && (r->lSolaLettura || (lSubject && bloccatoSulSubject(r->cNome))))
        return QPalette().color(QPalette::AlternateBase);
    return m_sorgente->data(s, role);
}

// Asking flags() first makes every caller obey the locks, not only the editors. It also ensures a
// valid source index, since those two flags are added only when sorgenteDi finds one.
bool ModelloGrigliaComparabili::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    return m_sorgente->setData(sorgenteDi(index), value, role);
}

Qt::ItemFlags ModelloGrigliaComparabili::flags(const QModelIndex &index) const
{
    const RigaGrigliaMCA *r = riga(index.row());
    if (!r || !index.isValid())
        return Qt::NoItemFlags;
    if (r->lCategoria)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool lSubject = index.column() == colonnaSubject();
    // These cells can be selected but not edited. A SoloPulsante row therefore opens no editor and
    // is reached through the view's activated signal.
    if (r->lSolaLettura || r->editor == EditorGrigliaMCA::Etichetta || r->editor == EditorGrigliaMCA::SoloPulsante
        || (lSubject && bloccatoSulSubject(r->cNome)))
        return f;
    const QModelIndex s = sorgenteDi(index);
    // The grid can only narrow what the source allows: the edit and check flags are copied from
    // the source, never added on its own account.
    return s.isValid() ? f | (m_sorgente->flags(s) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) : f;
}

QVariant ModelloGrigliaComparabili::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        const RigaGrigliaMCA *r = riga(section);
        if (!r)
            return {};
        if (role == Qt::DisplayRole)
            return r->cTitolo;
        if (role == Qt::FontRole && r->lCategoria) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const int c = m_sorgente->columnOf(QStringLiteral("DESCRIZIONE"));
    return c < 0 ? QVariant() : m_sorgente->data(m_sorgente->index(section, c), Qt::DisplayRole);
}

namespace {

// The field's editor with the row's button beside it.
class EditorConPulsante : public QWidget {
public:
    EditorConPulsante(QWidget *parent)
        : QWidget(parent)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        pulsante = new QToolButton(this);
        pulsante->setObjectName(QStringLiteral("pulsanteRiga"));
        pulsante->setText(QStringLiteral("..."));
        // A click on the button leaves the keyboard in the inner field.
        pulsante->setFocusPolicy(Qt::NoFocus);
    }
    // Separate from the constructor because the inner editor is created with this widget as its
    // parent, so this widget must exist first. The focus proxy passes to the inner editor the
    // focus given to the whole.
    void imposta(QWidget *w)
    {
        interno = w;
        auto *l = static_cast<QHBoxLayout *>(layout());
        l->addWidget(w, 1);
        l->addWidget(pulsante);
        setFocusProxy(w);
    }
    QWidget *interno = nullptr;
    QToolButton *pulsante = nullptr;
};

} // namespace

// Three outcomes: field plus button, drop-down, or the standard editor. An index of another model
// gives no row description and so gets the standard one.
QWidget *DelegatoGrigliaComparabili::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *m = qobject_cast<const ModelloGrigliaComparabili *>(index.model());
    const RigaGrigliaMCA *r = m ? m->riga(index.row()) : nullptr;
    if (r && r->editor == EditorGrigliaMCA::Pulsante && index.column() != m->colonnaSubject()) {
        auto *e = new EditorConPulsante(parent);
        e->imposta(QStyledItemDelegate::createEditor(e, option, index));
        auto *delegato = const_cast<DelegatoGrigliaComparabili *>(this);
        // The click comes long after this call and a reset may fall between. A persistent index
        // then turns invalid, and the press is dropped instead of reaching another cell.
        const QPersistentModelIndex cella(index);
        // The editor closes unsaved: the dialog writes the value itself.
        connect(e->pulsante, &QToolButton::clicked, delegato, [delegato, e, cella] {
            emit delegato->closeEditor(e, QAbstractItemDelegate::NoHint);
            if (auto *g = qobject_cast<GrigliaComparabili *>(delegato->parent()); g && cella.isValid())
                g->premiPulsante(cella);
        });
        return e;
    }
    if (!r || r->editor != EditorGrigliaMCA::Elenco)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    // The blank first entry holds an invalid value, which setModelData writes as an empty string:
    // this is how a choice is removed.
    combo->addItem(QString(), QVariant());
    for (const VoceElencoMCA &v : r->voci)
        combo->addItem(v.cDescrizione, v.valore);
    // The choice is posted at once.
    auto *delegato = const_cast<DelegatoGrigliaComparabili *>(this);
    // The signal activated comes only from the user's choice, so the setCurrentIndex in
    // setEditorData does not post anything.
    connect(combo, &QComboBox::activated, delegato, [delegato, combo] { emit delegato->commitData(combo); });
    return combo;
}

void DelegatoGrigliaComparabili::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The class has no Q_OBJECT, so qobject_cast cannot name it. The base class must be given the
    // inner editor, because the container itself has no value to fill.
    if (auto *e = dynamic_cast<EditorConPulsante *>(editor)) {
        QStyledItemDelegate::setEditorData(e->interno, index);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const auto *m = qobject_cast<const ModelloGrigliaComparabili *>(index.model());
        const RigaGrigliaMCA *r = m ? m->riga(index.row()) : nullptr;
        const QString v = r
            ? m->sorgente()
                  ->data(m->sorgente()->index(index.column(), m->sorgente()->columnOf(r->cNome)), Qt::EditRole)
                  .toString()
                  .trimmed()
            : QString();
        // Entry 0 is the blank one and stays chosen when nothing matches. With values 5 and 8 in
        // the list, a stored 8 gives entry 2.
        int i = 0;
        for (int k = 1; k < combo->count(); ++k) {
            if (combo->itemData(k).toString() == v)
                i = k;
        }
        combo->setCurrentIndex(i);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DelegatoGrigliaComparabili::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *e = dynamic_cast<EditorConPulsante *>(editor)) {
        QStyledItemDelegate::setModelData(e->interno, model, index);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant v = combo->currentData();
        model->setData(index, v.isValid() ? v.toString() : QString(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

GrigliaComparabili::GrigliaComparabili(DataSource *sorgente, QWidget *parent)
    : QTableView(parent)
    , m_modello(new ModelloGrigliaComparabili(sorgente, this))
{
    // The view connects its own slots here, before the connections below. Slots run in the order
    // they were connected, so the view has finished its reset when the last handler puts the cell
    // back.
    setModel(m_modello);
    setItemDelegate(new DelegatoGrigliaComparabili(this));
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumWidth(215);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(120);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The header names each record: the descriptions' row would show the same names a second time.
    const auto nascondiDescrizioni = [this] {
        // Each row is set either way, because after a reset another field may stand where the
        // hidden one was.
        for (int r = 0; r < m_modello->rowCount(); ++r) {
            const RigaGrigliaMCA *riga = m_modello->riga(r);
            setRowHidden(r, riga && riga->cNome == QLatin1String("DESCRIZIONE"));
        }
    };
    nascondiDescrizioni();
    connect(m_modello, &QAbstractItemModel::modelReset, this, nascondiDescrizioni);
    connect(m_modello, &QAbstractItemModel::rowsInserted, this, nascondiDescrizioni);
    // Its rows are fields and its columns records: the wheel scrolls it as any long form.
    setProperty("rotellaNativa", true);
    // A recalculation resets the model after every edit: the cell and the scroll position stay.
    connect(m_modello, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Only the outermost reset saves. For two nested ones the counter goes 0, 1, 2, then 1, 0:
        // the position is saved at the first step and restored at the last.
        if (m_nReimpostazioni++ > 0)
            return;
        const QModelIndex corrente = currentIndex();
        // Kept as plain numbers, since a reset makes the model's indexes invalid.
        m_nRigaCorrente = corrente.isValid() ? corrente.row() : -1;
        m_nColonnaCorrente = corrente.isValid() ? corrente.column() : -1;
        m_nScorrimentoV = verticalScrollBar()->value();
        m_nScorrimentoH = horizontalScrollBar()->value();
    });
    connect(m_modello, &QAbstractItemModel::modelReset, this, [this] {
        if (--m_nReimpostazioni > 0)
            return;
        // The position is kept by number, not by record. If the grid has shrunk below it, no cell
        // is made current.
        if (m_nRigaCorrente >= 0 && m_nRigaCorrente < m_modello->rowCount() && m_nColonnaCorrente >= 0
            && m_nColonnaCorrente < m_modello->columnCount())
            selectionModel()->setCurrentIndex(
                m_modello->index(m_nRigaCorrente, m_nColonnaCorrente), QItemSelectionModel::ClearAndSelect);
        // The scroll bars come last because setting the current cell can itself scroll the view.
        verticalScrollBar()->setValue(m_nScorrimentoV);
        horizontalScrollBar()->setValue(m_nScorrimentoH);
    });
    // The attachments row has only its button: activating the cell (double click, Enter) presses it.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex &i) {
        const RigaGrigliaMCA *r = m_modello->riga(i.row());
        if (r && r->editor == EditorGrigliaMCA::SoloPulsante)
            premiPulsante(i);
    });
}

void GrigliaComparabili::premiPulsante(const QModelIndex &index)
{
    const RigaGrigliaMCA *r = m_modello->riga(index.row());
    // The subject has only the surface button, which leads to its own surfaces.
    if (!r || index.column() < 0
        || (index.column() == m_modello->colonnaSubject() && r->cNome != QLatin1String("SUPERFICIE")))
        return;
    // The signal carries only the field name, so the record must be current before it is sent. The
    // column number here is the record's row in the source.
    m_modello->sorgente()->setCurrentRow(index.column());
    emit pulsantePremuto(r->cNome);
}
