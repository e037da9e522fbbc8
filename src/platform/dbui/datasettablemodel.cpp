/*
 * Presents the records of a ClientDataSet to Qt views as a table whose rows are record positions
 * and whose columns are chosen fields. Signals from the DataSource drive it: the dataset changes
 * first, then the handlers announce the matching insert, remove, move or reset and adjust the
 * cached row count and current row. While such a change is being announced, m_pending lets data()
 * translate the rows views still know into the positions the dataset already uses. Edits go the
 * other way, from setData() into the dataset, whose signals then refresh the views.
 */
#include "datasettablemodel.h"

#include "platform/ui/valtorapplication.h"

#include <QPersistentModelIndex>

namespace {

bool isBinary(FieldType type)
{
    return type == ftBlob || type == ftGraphic;
}

bool isNumeric(FieldType type)
{
    // These types are right-aligned by data(); the rest are left-aligned.
    return type == ftInteger || type == ftAutoInc || type == ftBCD || type == ftFloat;
}

// Bytes are not shown as text, nor edited through one.
QString binaryPlaceholder(const Field &field)
{
    // A null field gives an empty string, so a cell without content can be told from one that
    // holds bytes.
    if (field.isNull())
        return QString();
    return field.dataType() == ftGraphic ? QStringLiteral("(GRAPHIC)") : QStringLiteral("(BLOB)");
}

} // namespace

// Rejects indexes of other models, such as a proxy's, whose row and column would mean something
// else here. Rows are checked against the cached m_rowCount, not the dataset's own count, because
// that is what views have been told.
bool DataSetTableModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rowCount
        && index.column() < int(m_columns.size());
}

DataSetTableModel::DataSetTableModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    connect(source, &DataSource::reset, this, &DataSetTableModel::resetFromDataSet);
    connect(source, &DataSource::rowInserted, this, &DataSetTableModel::onRowInserted);
    connect(source, &DataSource::rowRemoved, this, &DataSetTableModel::onRowRemoved);
    connect(source, &DataSource::rowChanged, this, &DataSetTableModel::onRowChanged);
    connect(source, &DataSource::fieldChanged, this, &DataSetTableModel::onFieldChanged);
    connect(source, &DataSource::currentChanged, this, &DataSetTableModel::updateCurrentRow);
    connect(source, &DataSource::stateChanged, this, [this] {
        // A cancelled edit puts the stored values back.
        if (m_currentRow >= 0)
            emitRowChanged(m_currentRow);
        updateCurrentRow();
    });
    connect(source, &QObject::destroyed, this, [this] {
        // Cleared before the reset is announced, because QObject emits destroyed when the
        // DataSource part is already gone; anything that asks for data during the reset then finds
        // no source. currentRowChanged is not emitted on this path.
        m_source = nullptr;
        beginResetModel();
        m_columns.clear();
        m_rowCount = 0;
        endResetModel();
        m_currentRow = -1;
    });
    // No reset is announced here, since no view can be attached to a model still under
    // construction.
    resolveColumns();
    m_rowCount = datasetRowCount();
    m_currentRow = datasetCurrentRow();
}

DataSetTableModel::DataSetTableModel(ClientDataSet &dataSet, QObject *parent)
    : DataSetTableModel(new DataSource(&dataSet), parent)
{
    // The model owns the DataSource it made for itself. With the other constructor the source
    // belongs to the caller and may go first, which the destroyed handler deals with.
    m_source->setParent(this);
}

ClientDataSet *DataSetTableModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetTableModel::setFieldNames(const QStringList &names)
{
    beginResetModel();
    m_fieldNames = names;
    resolveColumns();
    endResetModel();
}

// Fills m_columns with dataset field indexes; an empty name list means every field in dataset
// order. Unknown names are skipped, so later columns move up: for names A, X, B without a field X,
// B becomes column 1. It changes the column count, so outside the constructor it must run between
// beginResetModel and endResetModel.
void DataSetTableModel::resolveColumns()
{
    m_columns.clear();
    const ClientDataSet *ds = dataSet();
    if (!ds)
        return;
    if (m_fieldNames.isEmpty()) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            m_columns.push_back(i);
        return;
    }
    for (const QString &name : m_fieldNames) {
        const int i = ds->fieldIndex(name);
        if (i >= 0)
            m_columns.push_back(i);
    }
}

Field *DataSetTableModel::fieldAt(int column) const
{
    // The field count is checked again because m_columns holds indexes taken at the last resolve,
    // and the dataset may have fewer fields by now.
    const ClientDataSet *ds = dataSet();
    if (!ds || column < 0 || column >= int(m_columns.size()) || m_columns[column] >= ds->fieldCount())
        return nullptr;
    return &ds->field(m_columns[column]);
}

// Returns the first matching column, ignoring case, or -1 when the field is not shown.
int DataSetTableModel::columnOf(const QString &fieldName) const
{
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const Field *f = fieldAt(c);
        if (f && f->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void DataSetTableModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // The cell flags depend on m_readOnly, so the whole table is announced as changed. An empty
    // table has no valid corner cells to name.
    if (m_rowCount > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1));
}

int DataSetTableModel::datasetRowCount() const
{
    return m_source && m_source->isActive() ? m_source->dataSet()->recordCount() : 0;
}

int DataSetTableModel::datasetCurrentRow() const
{
    // recNo counts from 1 and model rows from 0, so record 1 is row 0 and a recNo of 0 becomes -1,
    // no current row.
    return m_source && m_source->isActive() ? m_source->dataSet()->recNo() - 1 : -1;
}

// Moves the dataset cursor to a row picked in a view. Requests made during a restructuring are
// ignored: views shift their own current index while rows come and go, and following that would
// move the cursor off its record. Asking for the row that is already current does nothing, which
// ends the loop between a view and currentRowChanged.
void DataSetTableModel::setCurrentRow(int row)
{
    ClientDataSet *ds = dataSet();
    if (m_restructuring || !ds || !m_source->isActive() || row < 0 || row >= m_rowCount || row == m_currentRow)
        return;
    ds->setRecNo(row + 1);
    // Does nothing if a currentChanged signal from the source has already brought m_currentRow up
    // to date.
    updateCurrentRow();
}

void DataSetTableModel::updateCurrentRow()
{
    const int row = datasetCurrentRow();
    if (row == m_currentRow)
        return;
    // Stored before the signal, so a listener that answers with setCurrentRow(row) returns at
    // once.
    m_currentRow = row;
    emit currentRowChanged(row);
}

void DataSetTableModel::emitRowChanged(int row)
{
    if (row >= 0 && row < m_rowCount && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

// Emits even when the row number is unchanged, because after an insert, removal or move the same
// number can stand for another record, and views may have shifted their own selection meanwhile.
// The flag is dropped first so that listeners may call setCurrentRow again.
void DataSetTableModel::afterRestructuring()
{
    m_restructuring = false;
    m_currentRow = datasetCurrentRow();
    emit currentRowChanged(m_currentRow);
}

// Rebuilds columns and row count from scratch. It is also the fallback when a row signal does not
// fit the cached count. A reset invalidates persistent indexes, including the one setData() holds.
void DataSetTableModel::resetFromDataSet()
{
    m_restructuring = true;
    beginResetModel();
    resolveColumns();
    m_rowCount = datasetRowCount();
    endResetModel();
    afterRestructuring();
}

void DataSetTableModel::onRowInserted(int position)
{
    // The dataset already contains the new row, so its count must be exactly one more than the
    // cached one; otherwise changes were missed and a single insert would leave views out of step.
    // A position equal to m_rowCount is valid and means an append.
    if (position < 0 || position > m_rowCount || datasetRowCount() != m_rowCount + 1) {
        resetFromDataSet();
        return;
    }
    m_restructuring = true;
    // Must be set before beginInsertRows, whose signal can make views read cells by their old row
    // numbers. It is cleared before endInsertRows, from where row numbers and dataset positions
    // agree again. Removal and move follow the same order.
    m_pending = {Pending::Insert, position, position};
    beginInsertRows(QModelIndex(), position, position);
    ++m_rowCount;
    m_pending = {};
    endInsertRows();
    afterRestructuring();
}

void DataSetTableModel::onRowRemoved(int position)
{
    if (position < 0 || position >= m_rowCount || datasetRowCount() != m_rowCount - 1) {
        resetFromDataSet();
        return;
    }
    m_restructuring = true;
    m_pending = {Pending::Remove, position, position};
    beginRemoveRows(QModelIndex(), position, position);
    // Lowered between begin and end, so views see the old count while the removal is announced and
    // the new one afterwards.
    --m_rowCount;
    m_pending = {};
    endRemoveRows();
    afterRestructuring();
}

// Handles a record changed in place, or one whose change also moved it, for example under a sort
// order. The row count must be unchanged in both cases.
void DataSetTableModel::onRowChanged(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_rowCount || to >= m_rowCount || datasetRowCount() != m_rowCount) {
        resetFromDataSet();
        return;
    }
    if (from != to) {
        m_restructuring = true;
        m_pending = {Pending::Move, from, to};
        // The destination counts the rows before the move.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        m_pending = {};
        endMoveRows();
        emitRowChanged(to);
        afterRestructuring();
        return;
    }
    emitRowChanged(to);
    updateCurrentRow();
}

void DataSetTableModel::onFieldChanged(Field *field)
{
    // Only the current record is edited; in insert state the new row is not shown yet.
    const ClientDataSet *ds = dataSet();
    if (!ds || ds->state() != DataSetState::Edit || m_currentRow < 0)
        return;
    // Does not stop at the first match, as a field named twice in the column list fills two
    // columns.
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (m_columns[c] == field->index()) {
            const QModelIndex i = index(m_currentRow, c);
            emit dataChanged(i, i);
        }
    }
}

// Maps a row as views know it to its position in the dataset while a change is pending; -1 means
// the record is gone. With an insert at 2, row 1 stays 1 and row 2 is read from 3. With a removal
// at 2, row 2 gives -1 and row 3 is read from 2.
int DataSetTableModel::positionOf(int row) const
{
    switch (m_pending.kind) {
    case Pending::None:
        return row;
    case Pending::Insert:
        return row >= m_pending.from ? row + 1 : row;
    case Pending::Remove:
        if (row == m_pending.from)
            return -1;
        return row > m_pending.from ? row - 1 : row;
    // For a move from 1 to 4, row 1 is read from 4, rows 2 to 4 from one position lower, and the
    // others stay. For a move from 4 to 1, row 4 is read from 1 and rows 1 to 3 from one position
    // higher.
    case Pending::Move:
        if (row == m_pending.from)
            return m_pending.to;
        if (m_pending.from < m_pending.to && row > m_pending.from && row <= m_pending.to)
            return row - 1;
        if (m_pending.from > m_pending.to && row >= m_pending.to && row < m_pending.from)
            return row + 1;
        return row;
    }
    return row;
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index) || !m_source || !m_source->isActive())
        return QVariant();
    const Field *field = fieldAt(index.column());
    const int position = positionOf(index.row());
    if (!field || position < 0)
        return QVariant();
    // Alignment and field name do not depend on the record, so they are answered before a row is
    // looked up.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((isNumeric(field->dataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == FieldNameRole)
        return field->name();
    // A tick field shows a tick box, never "True" or "False".
    const bool tick = field->dataType() == ftBoolean;
    if (tick && role == Qt::DisplayRole)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != ValueRole && !(tick && role == Qt::CheckStateRole))
        return QVariant();
    // Must stay in scope until the value has been read: the field reads below are meant for the
    // record at this position, not for the one under the cursor.
    ClientDataSet::Peek peek(*m_source->dataSet(), position);
    if (role == Qt::CheckStateRole)
        return field->asBoolean() ? Qt::Checked : Qt::Unchecked;
    if (role == ValueRole)
        return field->value();
    if (isBinary(field->dataType()))
        return binaryPlaceholder(*field);
    if (role == Qt::DisplayRole) {
        // A composing function receives the dataset while the peek is in place, along with the
        // field's usual text. It affects display only; editors still get editText().
        const auto composed = m_columnTexts.find(index.column());
        return composed == m_columnTexts.end() ? field->displayText()
                                               : composed->second(*m_source->dataSet(), field->displayText());
    }
    return field->editText();
}

// Sets the function that composes a column's displayed text; an empty one restores the field's own
// text. Entries are keyed by column number, not by field.
void DataSetTableModel::setColumnText(int column, ColumnText text)
{
    if (text)
        m_columnTexts[column] = std::move(text);
    else
        m_columnTexts.erase(column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

// Writes one cell. If the dataset is browsing, the change is a complete edit and post of its own.
// If this row is already being edited, only the field is set, and posting or cancelling is left to
// whoever began that edit. Returns false when the cell is not writable, its row vanished or the
// dataset refused.
bool DataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A tick field is written by its tick box, or by value.
    const bool writable = flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    const bool tick = role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable);
    if (!writable || (!tick && role != Qt::EditRole && role != ValueRole))
        return false;
    // An editor closed without a change (the view commits every editor it closes, also when the cursor moves
    // under it) writes nothing and leaves the cursor where it is.
    if (role == Qt::EditRole && value.typeId() == QMetaType::QString && data(index, Qt::EditRole) == value)
        return true;
    // Called from the grid's editor: a refusal is shown through the application's error handler, not raised.
    ClientDataSet &ds = *dataSet();
    bool started = false;
    try {
        const QPersistentModelIndex target(index);
        const bool editingThisRow = ds.state() == DataSetState::Edit && m_currentRow == index.row();
        if (ds.state() != DataSetState::Browse && !editingThisRow)
            ds.post(); // may move or hide rows: the persistent index follows
        // The post above may have filtered the row out or caused a model reset; in both cases
        // there is no longer a cell to write to.
        if (!target.isValid())
            return false;
        if (ds.state() == DataSetState::Browse) {
            if (ds.recNo() - 1 != target.row())
                ds.setRecNo(target.row() + 1);
            ds.edit();
            // Set only once edit() has succeeded, so the handler below never cancels an edit that
            // was begun elsewhere.
            started = true;
        }
        // Looked up after the post and through the persistent index, since both can alter what a
        // column refers to.
        Field &field = *fieldAt(target.column());
        // Only Qt::Checked counts as true; a partially checked value is stored as false. Typed
        // values go in as they are, while strings under EditRole go through setText so the field
        // does the conversion. An invalid variant under EditRole becomes an empty text.
        if (tick)
            field.setAsBoolean(value.toInt() == Qt::Checked);
        else if (role == ValueRole || (value.isValid() && value.typeId() != QMetaType::QString))
            field.setValue(value);
        else
            field.setText(value.toString());
        if (started)
            ds.post();
    } catch (...) {
        // The state is tested because the failure may have come after the dataset had already left
        // edit mode.
        if (started && ds.state() != DataSetState::Browse)
            ds.cancel();
        // Has to be called inside the catch block, where the exception is still the current one.
        ValtorApplication::reportCurrentException();
        updateCurrentRow();
        return false;
    }
    updateCurrentRow();
    return true;
}

// Also decides what setData() accepts, so read-only mode blocks writes through the model as well
// as editors. Boolean fields are checkable but not editable, which keeps a text editor from
// opening on them; binary fields are neither.
Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Field *field = fieldAt(index.column());
    if (!m_readOnly && field && field->dataType() == ftBoolean)
        f |= Qt::ItemIsUserCheckable;
    else if (!m_readOnly && field && !isBinary(field->dataType()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A column's field, for the code that acts on a column whatever its place.
    if (role == FieldNameRole && orientation == Qt::Horizontal) {
        const Field *field = fieldAt(section);
        return field ? QVariant(field->name()) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers count from 1, so row 0 is labelled 1, in line with the dataset's record numbers.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rowCount ? QVariant(section + 1) : QVariant();
    const Field *field = fieldAt(section);
    return field ? QVariant(field->name()) : QVariant();
}
