/*
 * Gives typed access to one table of rows through a cursor that can be browsed, edited, ordered,
 * ranged and filtered. Reads go through Field to activeRecord, which picks the edit buffer or a
 * stored row; writes go into the buffer and reach the table on post. Several cursors may sit on
 * one TableData: a change is announced to the others before and after it happens, so that each can
 * keep its own row. Tables marked as shared are copied by ownTable before a write. The view and
 * position caches are keyed by a settings version and the table's version, so changes of order,
 * range or filter must bump the former.
 */
#include "clientdataset.h"

#include "filterexpression.h"
#include "packet.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "tabledata.h"
#include "valueconversion.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

QString upperName(const QString &name)
{
    return name.trimmed().toUpper();
}

} // namespace

// ---------------------------------------------------------------- Field

const FieldDef &Field::def() const
{
    // A negative index marks a field whose column is no longer in the table; it then answers from
    // its own saved definition, since its old position may now belong to another column.
    return m_index < 0 ? m_retiredDef : m_dataSet->m_defs[m_index];
}

// Reads whatever activeRecord chooses at this moment: a peeked row, the edit buffer or the stored
// current row. A retired field, or a dataset with no current row, gives an empty view, which reads
// as null.
CellView Field::cell() const
{
    if (m_index < 0)
        return CellView();
    const RecordRef record = m_dataSet->activeRecord();
    return record ? record[m_index] : CellView();
}

// All the typed setters end here. The retired check comes first because the index is used to
// address the buffer, and editBuffer throws unless the dataset is in Edit or Insert. The
// notification comes last, so handlers that read the field back get the new value.
void Field::setCell(Cell value)
{
    if (m_index < 0)
        throw DataSetError(QStringLiteral("Il campo %1 non è più nella tabella.").arg(m_retiredDef.name));
    std::vector<Cell> &buffer = m_dataSet->editBuffer();
    buffer[m_index] = ValueConversion::fitted(def(), std::move(value));
    m_dataSet->fieldAssigned(*this);
}

bool Field::isNull() const
{
    return cell().isNull();
}

void Field::clear()
{
    setCell(Cell());
}

QString Field::asString() const
{
    return ValueConversion::toString(def(), cell());
}

void Field::setAsString(const QString &value)
{
    setCell(ValueConversion::fromString(def(), value));
}

int Field::asInteger() const
{
    // Goes through 64 bits so that a value too big for an int is reported instead of cut:
    // 3000000000 is read whole here and then refused.
    const qint64 v = asLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DataSetError(QStringLiteral("Il valore del campo %1 è troppo grande per un intero.").arg(name()));
    return int(v);
}

void Field::setAsInteger(qint64 value)
{
    setCell(ValueConversion::fromInteger(def(), value));
}

qint64 Field::asLargeInt() const
{
    return ValueConversion::toInteger(def(), cell());
}

double Field::asFloat() const
{
    return ValueConversion::toFloat(def(), cell());
}

void Field::setAsFloat(double value)
{
    setCell(ValueConversion::fromFloat(def(), value));
}

bool Field::asBoolean() const
{
    return ValueConversion::toBoolean(def(), cell());
}

void Field::setAsBoolean(bool value)
{
    setCell(ValueConversion::fromBoolean(def(), value));
}

QDate Field::asDate() const
{
    return ValueConversion::toDate(def(), cell());
}

void Field::setAsDate(const QDate &value)
{
    setCell(ValueConversion::fromDate(def(), value));
}

QByteArray Field::asBytes() const
{
    return ValueConversion::toBytes(def(), cell());
}

void Field::setAsBytes(const QByteArray &value)
{
    setCell(ValueConversion::fromBytes(def(), value));
}

QVariant Field::value() const
{
    return ValueConversion::toVariant(def(), cell());
}

void Field::setValue(const QVariant &value)
{
    setCell(ValueConversion::fromVariant(def(), value));
}

QString Field::displayText() const
{
    // The handler's second argument tells the two uses apart: true asks for the text to show,
    // false in editText for the text to edit.
    return m_getText ? m_getText(*this, true) : asString();
}

QString Field::editText() const
{
    return m_getText ? m_getText(*this, false) : asString();
}

void Field::setText(const QString &text)
{
    // The digits are checked before the handler is chosen, so the check also covers fields with
    // their own m_setText.
    ValueConversion::checkSignificantDigits(def(), text);
    if (m_setText)
        m_setText(*this, text);
    else
        setAsString(text);
}

// ---------------------------------------------------------------- ClientDataSet: fields

ClientDataSet::ClientDataSet() = default;

ClientDataSet::~ClientDataSet()
{
    // The loop runs over a copy because an observer may remove itself, or another one, while it is
    // being told. The search in the live list then skips those already removed, which may no
    // longer exist.
    const auto observers = m_observers;
    for (DataSetObserver *o : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->dataSetDestroyed(*this);
    }
    m_observers.clear();
    detachTable();
}

void ClientDataSet::checkActive() const
{
    if (!m_table)
        throw DataSetError(QStringLiteral("Operazione non possibile: la tabella non è aperta."));
}

void ClientDataSet::checkInactive() const
{
    if (m_table)
        throw DataSetError(QStringLiteral("Operazione non possibile: la tabella è aperta."));
}

// Destroys the Field objects, so references handed out earlier by addField or fieldByName end
// here. It is refused while a table is open, because the definitions must match the table's
// columns.
void ClientDataSet::clearFields()
{
    checkInactive();
    m_fields.clear();
    m_defs.clear();
    m_fieldLookup.clear();
    m_lastFieldList.clear();
}

// Names are compared trimmed and in upper case, so "Id" and " ID " count as the same field and the
// second is refused. A negative size is stored as 0. The reference returned stays good when more
// fields are added, since the vector holds pointers.
Field &ClientDataSet::addField(const QString &name, FieldType type, int size)
{
    checkInactive();
    const QString trimmed = name.trimmed();
    if (!isValidFieldName(trimmed))
        throw DataSetError(QStringLiteral("\"%1\" non è un nome di campo valido.").arg(trimmed));
    if (type <= ftUnknown || type > ftGraphic)
        throw DataSetError(QStringLiteral("Il campo %1 ha un tipo sconosciuto.").arg(trimmed));
    if (m_fieldLookup.contains(upperName(trimmed)))
        throw DataSetError(QStringLiteral("Il campo %1 è definito due volte.").arg(trimmed));
    m_defs.append(FieldDef {trimmed, type, std::max(size, 0)});
    // The index is the vector's size before the push, and the lookup entry below uses the size
    // after it less one: for the third field both give 2. Definitions, fields and lookup must keep
    // the same positions.
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, int(m_fields.size()))));
    m_fieldLookup.insert(upperName(trimmed), int(m_fields.size()) - 1);
    // The cached field list holds positions for the previous set of fields, so it is dropped
    // whenever that set changes.
    m_lastFieldList.clear();
    return *m_fields.back();
}

QList<FieldDef> ClientDataSet::fieldDefs() const
{
    return m_defs;
}

// Definitions are added one at a time through addField and get its checks. If one is refused, the
// exception leaves those before it in place and the old ones are already gone.
void ClientDataSet::setFieldDefs(const QList<FieldDef> &defs)
{
    clearFields();
    for (const FieldDef &d : defs)
        addField(d.name, d.type, d.size);
}

void ClientDataSet::rebuildFieldLookup()
{
    m_lastFieldList.clear();
    m_fieldLookup.clear();
    for (int i = 0; i < m_defs.size(); ++i)
        m_fieldLookup.insert(upperName(m_defs[i].name), i);
}

// Field objects are made on first request; an empty slot means that nobody has asked for that
// field yet. There is no range check here: callers pass an index that they have already checked or
// found in the lookup.
Field &ClientDataSet::fieldAt(int index) const
{
    std::unique_ptr<Field> &f = m_fields[size_t(index)];
    if (!f)
        f.reset(new Field(const_cast<ClientDataSet *>(this), index));
    return *f;
}

Field &ClientDataSet::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw DataSetError(QStringLiteral("Campo numero %1 inesistente.").arg(index));
    return fieldAt(index);
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    // Names are mostly written as defined, in upper case: that costs no new text.
    if (const auto it = m_fieldLookup.constFind(name); it != m_fieldLookup.cend())
        return *it;
    // Keys are stored trimmed and in upper case, so a name such as " id" misses the direct search
    // and is found here. An unknown name gives -1.
    return m_fieldLookup.value(upperName(name), -1);
}

Field *ClientDataSet::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &fieldAt(i);
}

Field &ClientDataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("Campo %1 non trovato.").arg(name));
    return *f;
}

// ---------------------------------------------------------------- opening

void ClientDataSet::attachTable(std::shared_ptr<TableData> table)
{
    // The table's cursor list holds plain pointers, so each attach needs a detachTable before this
    // object goes or takes another table.
    m_table = std::move(table);
    m_table->cursors.push_back(this);
}

// Leaves the cursor list before giving up its hold on the table. The order goes too, since it was
// built over that table's rows. The state, the row and the buffer are left for the caller to
// reset.
void ClientDataSet::detachTable()
{
    if (!m_table)
        return;
    auto &cursors = m_table->cursors;
    cursors.erase(std::remove(cursors.begin(), cursors.end(), this), cursors.end());
    m_table.reset();
    m_order.reset();
}

// Rebuilds the table's index list from this cursor's definitions, replacing any indexes that came
// with the table. It writes to the table, so installTable calls ownTable first when there is
// something to change.
void ClientDataSet::applyIndexDefs()
{
    m_table->indexes.clear();
    for (const IndexEntry &d : m_indexDefs) {
        std::vector<int> fields;
        try {
            fields = parseFieldList(d.fieldNames);
        } catch (const DataSetError &) {
            // The definition is skipped for this table but stays in m_indexDefs, so it is tried
            // again on the next table opened.
            continue; // a definition for fields this table lacks is dropped
        }
        IndexEntry e = d;
        e.order = std::make_shared<OrderedIndex>(*m_table, fields);
        e.order->rebuild();
        m_table->indexes.push_back(std::move(e));
    }
}

// The old filter goes first, so if the text does not parse the cursor is left with no filter at
// all. A null m_filter means that every row passes.
void ClientDataSet::parseFilterIfNeeded()
{
    m_filter.reset();
    if (m_table && m_filtered && !m_filterText.trimmed().isEmpty())
        m_filter = FilterExpression::parse(m_filterText, m_defs);
}

// Makes a freshly built table this cursor's table: the cursor's index definitions, index, filter.
void ClientDataSet::installTable(std::shared_ptr<TableData> table)
{
    // The chosen index is remembered by name because detachTable drops the order itself, and the
    // names are cleared below until a match is found in the new table.
    const QString indexName = m_indexName;
    const QString indexFields = m_indexFieldNames;
    detachTable();
    attachTable(std::move(table));
    // A shared table with no indexes on either side is used as it is, without a copy. As soon as
    // there are index definitions to apply or indexes to clear, the table must be this cursor's
    // own.
    if (!m_indexDefs.empty() || !m_table->indexes.empty())
        ownTable();
    applyIndexDefs();
    m_indexName.clear();
    m_indexFieldNames.clear();
    m_hasRange = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    for (const IndexEntry &e : m_table->indexes) {
        if (!indexName.isEmpty() && e.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            m_order = e.order;
            m_indexName = e.name;
        }
    }
    // An order chosen by field names is tried when no named index was found. If the new table
    // lacks one of those fields, the exception is swallowed and the rows stay in stored order.
    if (!m_order && !indexFields.isEmpty()) {
        try {
            m_order = m_table->orderFor(parseFieldList(indexFields));
            m_indexFieldNames = indexFields;
        } catch (const DataSetError &) {
        }
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    m_buffer.clear();
    ++m_settingsVersion;
    invalidateView();
    // The filter must be settled before the first viewCount below: that call fills the view cache
    // under the version just set, and a filter changed later without a new version would not be
    // seen.
    try {
        parseFilterIfNeeded();
    } catch (const DataSetError &) {
        m_filtered = false; // a filter on fields the table lacks does not keep the table from opening
    }
    // Starts on the first row of the view. On an empty view the row is -1 and both end flags are
    // true.
    m_row = viewCount() > 0 ? viewRow(0) : -1;
    m_bof = true;
    m_eof = m_row < 0;
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
}

void ClientDataSet::createDataSet()
{
    if (m_table)
        close();
    if (m_defs.isEmpty())
        throw DataSetError(QStringLiteral("Impossibile creare la tabella: nessun campo definito."));
    installTable(std::make_shared<TableData>(m_defs));
}

// An edit in progress is thrown away without being posted. Fields and definitions stay, so
// createDataSet can make a new empty table from them and openTable can keep the fields by name.
void ClientDataSet::close()
{
    if (!m_table)
        return;
    detachTable();
    m_state = DataSetState::Inactive;
    m_buffer.clear();
    m_modified = false;
    m_row = -1;
    m_eof = m_bof = true;
    m_filter.reset();
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
}

// A pending edit is cancelled first, since its row is about to go. ownTable comes before the
// clearing so that readers of a shared table keep their rows.
void ClientDataSet::emptyDataSet()
{
    checkActive();
    if (m_state != DataSetState::Browse)
        cancel();
    ownTable();
    m_table->clearRows();
    m_row = -1;
    m_eof = m_bof = true;
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
    otherCursorsChanged(ElsewhereChange::Reset);
}

qint64 ClientDataSet::autoIncValue() const
{
    checkActive();
    return m_table->autoIncNext;
}

// ---------------------------------------------------------------- files

PacketFormat ClientDataSet::defaultFormatFor(const QString &path)
{
    return path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? PacketFormat::Xml : PacketFormat::Binary;
}

// The bytes are turned into a complete table before openTable touches this dataset, so data that
// Packet::read refuses leaves the open table as it was.
void ClientDataSet::loadFromBytes(const QByteArray &data)
{
    openTable(Packet::read(data));
}

// The caller's handle keeps its own hold on the table, so while that handle lives the first write
// here makes a copy.
void ClientDataSet::openShared(const SharedTable &table)
{
    if (table.m_table)
        openTable(table.m_table);
}

// Takes the hold over from the handle. If it was the last other holder, ownTable finds a use count
// of 1 and clears the flag without copying any row.
void ClientDataSet::openShared(SharedTable &&table)
{
    if (table.m_table)
        openTable(std::move(table.m_table));
}

namespace {

// The rows and indexes of a table in a table of their own (same row ids).
std::shared_ptr<TableData> copyOf(const TableData &from)
{
    auto copy = std::make_shared<TableData>(from.defs);
    copy->rows.reserve(from.rows.size());
    // Slots of removed rows are copied as empty pointers rather than skipped. This keeps the ids
    // equal on both sides: with row 1 removed, row 2 is still row 2 in the copy.
    for (const RowPtr &r : from.rows)
        copy->rows.push_back(r ? r->copy(from.kinds) : RowPtr());
    copy->liveCount = from.liveCount;
    copy->autoIncNext = from.autoIncNext;
    // One above the source, so that view and position caches filled at the source's version do not
    // match the copy.
    copy->version = from.version + 1;
    copy->stored.rebuild();
    for (const IndexEntry &e : from.indexes) {
        // An order is built over one table, so the copy gets new ones on the same fields. Orders
        // made by field names are not copied here; ownTable asks for the current one itself.
        IndexEntry c {e.name, e.fieldNames, e.options, std::make_shared<OrderedIndex>(*copy, e.order->fields())};
        c.order->rebuild();
        copy->indexes.push_back(std::move(c));
    }
    return copy;
}

} // namespace

SharedTable ClientDataSet::share()
{
    // Posts or cancels a pending edit first, so the handle carries the changes made so far and not
    // a half-entered row.
    checkBrowseMode();
    SharedTable t;
    // Clones see each other's changes, which the readers of a shared table must not: they get a copy.
    t.m_table = m_table->cursors.size() > 1 ? copyOf(*m_table) : m_table;
    // When no copy was made, this marks the dataset's own table as well: its next write goes
    // through ownTable, which copies as long as the handle is still held.
    t.m_table->shared = true;
    return t;
}

// Must run before any change to the table or its indexes. It does nothing for a table that is not
// shared. Code that takes a reference to *m_table must do so after this call, since the call may
// put another table in its place.
void ClientDataSet::ownTable()
{
    if (!m_table || !m_table->shared)
        return;
    // The only holder left can keep the table and drop the flag. With a handle still alive the
    // count is at least 2 and the rows are copied below.
    if (m_table.use_count() == 1) {
        m_table->shared = false;
        return;
    }
    std::shared_ptr<TableData> copy = copyOf(*m_table);
    // The matching order in the copy is worked out before detachTable, which resets m_order and
    // with it the fields needed for the search. A named index is looked up by name; otherwise the
    // copy is asked for an order on the same fields.
    std::shared_ptr<OrderedIndex> order;
    if (m_order) {
        for (const IndexEntry &e : copy->indexes) {
            if (!m_indexName.isEmpty() && e.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                order = e.order;
        }
        if (!order)
            order = copy->orderFor(m_order->fields());
    }
    detachTable();
    attachTable(std::move(copy));
    m_order = std::move(order);
    // Only the caches are dropped. m_row stays good because copyOf keeps the row ids.
    ++m_settingsVersion;
    invalidateView();
}

// Replaces the table while keeping the Field objects that callers hold. Definitions equal to the
// current ones leave fields and lookup untouched; otherwise each field made earlier is moved to
// its new position or retired.
void ClientDataSet::openTable(std::shared_ptr<TableData> table)
{
    if (m_state != DataSetState::Browse && m_table)
        cancel();
    // Collects the names of fields that had handlers and are missing from the table now being
    // opened, so it starts empty on each opening.
    m_lostHandlers.clear();
    if (table->defs != m_defs) {
        detachTable();
        // Fields, and the handlers attached to them, are kept by name: older documents have other orders.
        std::vector<std::unique_ptr<Field>> previous = std::move(m_fields);
        // Copies of the old lookup and definitions are needed because both members are overwritten
        // before the loops below have finished matching old positions to new ones.
        const QHash<QString, int> previousLookup = m_fieldLookup;
        const QList<FieldDef> previousDefs = m_defs;
        m_fields.clear();
        m_defs = table->defs;
        // No field object made yet: nothing to keep, every field is made when first asked for.
        const bool anyMade = std::any_of(previous.begin(), previous.end(), [](const auto &f) { return bool(f); })
            || !m_retiredFields.empty();
        if (!anyMade)
            m_fields.resize(size_t(m_defs.size()));
        for (int i = 0; anyMade && i < m_defs.size(); ++i) {
            const QString name = upperName(m_defs[i].name);
            const int p = previousLookup.value(name, -1);
            const auto retired = std::find_if(m_retiredFields.begin(), m_retiredFields.end(),
                [&](const std::unique_ptr<Field> &f) { return upperName(f->m_retiredDef.name) == name; });
            // A field in use just before the opening wins over a retired one of the same name.
            // Moving it out empties its slot in previous, so what is left there after the loop is
            // what the new table lacks.
            if (p >= 0 && previous[p]) {
                m_fields.push_back(std::move(previous[p]));
            } else if (retired != m_retiredFields.end()) {
                // A name that comes back finds its field again.
                m_fields.push_back(std::move(*retired));
                m_retiredFields.erase(retired);
            } else {
                m_fields.emplace_back(); // made when first asked for
            }
            // Gives the field its new position and, for one that was retired, makes it live again.
            // If the old columns were A, B and the new ones are B, A, the field B goes from 1 to
            // 0.
            if (m_fields.back())
                m_fields.back()->m_index = i;
        }
        // Fields the file lacks read as null and refuse writes: whoever still holds one (a scoped handler) is
        // safe until the dataset goes.
        for (auto &f : previous) {
            if (!f)
                continue;
            // The definition must be saved before the index is set to -1, since the index is still
            // the field's old position in previousDefs.
            f->m_retiredDef = previousDefs[f->m_index];
            f->m_index = -1;
            if (f->hasHandlers())
                m_lostHandlers << f->m_retiredDef.name;
            m_retiredFields.push_back(std::move(f));
        }
        m_fieldLookup = table->fieldLookup();
        m_lastFieldList.clear();
    }
    installTable(std::move(table));
}

// Pairs the table's serial with its version, so two equal stamps mean the same table with no
// counted change in between. A closed dataset gives the default stamp.
ChangeStamp ClientDataSet::changeStamp() const
{
    return m_table ? ChangeStamp {m_table->serial, m_table->version} : ChangeStamp {};
}

// Later edits do not reach the snapshot because its rows are copied. Values still in the edit
// buffer are not part of it.
RowsSnapshot ClientDataSet::snapshotRows() const
{
    checkActive();
    RowsSnapshot s;
    s.m_table = copyOf(*m_table);
    return s;
}

// Cancels a pending edit, then replaces all the rows with those of the snapshot, leaving the
// snapshot usable for another restore. An empty snapshot changes nothing.
void ClientDataSet::restoreRows(const RowsSnapshot &snapshot)
{
    checkActive();
    if (!snapshot.m_table)
        return;
    if (m_state != DataSetState::Browse)
        cancel();
    ownTable();
    const TableData &da = *snapshot.m_table;
    m_table->clearRows();
    // Rows are added in the snapshot's stored order, as copies. They go in through addRow without
    // their former ids, so code that holds row ids must not expect them to point to the same rows.
    for (quint32 p = 0; p < da.stored.count(); ++p) {
        const quint32 r = da.stored.select(p);
        if (da.isLive(r))
            m_table->addRow(da.rows[r]->copy(da.kinds));
    }
    // Set after the rows are added, so the counter ends at the snapshot's value whatever the
    // clearing and adding did to it.
    m_table->autoIncNext = da.autoIncNext;
    invalidateView();
    m_row = -1;
    m_eof = m_bof = true;
    if (viewCount() > 0) {
        m_row = viewRow(0);
        m_eof = m_bof = false;
    }
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
    otherCursorsChanged(ElsewhereChange::Reset);
}

// Failures are thrown again with the path in the message. The old table is replaced only after the
// bytes were read as a table.
void ClientDataSet::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Impossibile aprire il file \"%1\": %2").arg(path, fileErrorText(file)));
    const QByteArray data = file.readAll();
    try {
        loadFromBytes(data);
    } catch (const DataSetError &e) {
        throw DataSetError(QStringLiteral("Il file \"%1\" non è una tabella leggibile. %2").arg(path, e.message()));
    }
}

// Writes the stored rows; values still in the edit buffer are not included, so a caller who wants
// them must post first. With no path to judge by, the default format is binary.
QByteArray ClientDataSet::saveToBytes(PacketFormat format) const
{
    checkActive();
    if (format == PacketFormat::Default)
        format = PacketFormat::Binary;
    return Packet::write(*m_table, format);
}

void ClientDataSet::saveToFile(const QString &path, PacketFormat format) const
{
    checkActive();
    if (format == PacketFormat::Default)
        format = defaultFormatFor(path);
    // The whole content is built in memory first, so an error while making it is thrown before the
    // file is touched.
    const QByteArray data = Packet::write(*m_table, format);
    // Written under a temporary name and moved into place: a failed save leaves the old file whole.
    try {
        FileReplacement::writeFile(path, data);
    } catch (const ValtorError &error) {
        throw DataSetError(error.message());
    }
}

// ---------------------------------------------------------------- view

const OrderedIndex &ClientDataSet::currentOrder() const
{
    // With no chosen index the rows are seen in stored order. It reads m_table without a check, so
    // a table must be open.
    return m_order ? *m_order : m_table->stored;
}

bool ClientDataSet::passesFilter(quint32 row) const
{
    return !m_filter || m_filter->matches(m_table->record(row));
}

// Refills the cached view when either the settings or the table's content has changed since the
// last time. The unfiltered view is just the stretch from m_lo up to, not including, m_hi in the
// current order; a filter needs a list of rows.
void ClientDataSet::syncView() const
{
    if (!m_table)
        return;
    if (m_viewVersion == m_settingsVersion && m_viewTableVersion == m_table->version)
        return;
    const OrderedIndex &o = currentOrder();
    if (m_hasRange) {
        // With keys 1 to 10 and a range from 3 to 5, m_lo becomes 2 and m_hi 5, which is three
        // rows.
        m_lo = o.lowerBound(m_rangeLow);
        // Keeps m_hi from falling below m_lo when the low key is above the high one. The bounds
        // are unsigned, so their difference would otherwise be huge; this way the view is empty.
        m_hi = std::max(m_lo, o.upperBound(m_rangeHigh));
    } else {
        m_lo = 0;
        m_hi = o.count();
    }
    m_filteredRows.clear();
    if (m_filter) {
        // Rows are gathered in the current order, so their ranks rise through the list. The binary
        // search in viewInsertionPosition depends on that.
        for (quint32 p = m_lo; p < m_hi; ++p) {
            const quint32 row = o.select(p);
            if (passesFilter(row))
                m_filteredRows.push_back(row);
        }
    }
    m_viewVersion = m_settingsVersion;
    m_viewTableVersion = m_table->version;
}

int ClientDataSet::viewCount() const
{
    if (!m_table)
        return 0;
    syncView();
    return m_filter ? int(m_filteredRows.size()) : int(m_hi - m_lo);
}

// The position must be from 0 to viewCount() - 1; it is not checked. Without a filter it is an
// offset into the range: with m_lo at 2, position 0 is the row of rank 2.
quint32 ClientDataSet::viewRow(int position) const
{
    syncView();
    if (m_filter)
        return m_filteredRows[position];
    return currentOrder().select(m_lo + quint32(position));
}

// Tells where a row stands, or would stand, among the visible ones, so it also serves for a live
// row that is hidden. The result can equal viewCount(), meaning after the last row; callers clamp
// it before using it as a position.
int ClientDataSet::viewInsertionPosition(quint32 row) const
{
    syncView();
    const OrderedIndex &o = currentOrder();
    const quint32 r = o.rank(row);
    // With the range at ranks 2 to 4 (m_lo 2, m_hi 5), a row of rank 0 gives 0 and a row of rank 7
    // gives 3.
    if (!m_filter)
        return int(std::clamp(r, m_lo, m_hi) - m_lo);
    const auto it
        = std::partition_point(m_filteredRows.begin(), m_filteredRows.end(), [&](quint32 x) { return o.rank(x) < r; });
    return int(it - m_filteredRows.begin());
}

// Gives -1 for a row that was removed or is outside the range or filter. With a filter, the
// insertion position is the row's own position exactly when the list holds the row there.
int ClientDataSet::viewPosition(quint32 row) const
{
    if (!m_table || !m_table->isLive(row))
        return -1;
    syncView();
    const OrderedIndex &o = currentOrder();
    if (!m_filter) {
        const quint32 r = o.rank(row);
        return r >= m_lo && r < m_hi ? int(r - m_lo) : -1;
    }
    const int p = viewInsertionPosition(row);
    return p < int(m_filteredRows.size()) && m_filteredRows[p] == row ? p : -1;
}

// Judges one row directly, without refilling the view, so the filtered list need not be rebuilt
// just to ask this. Both ends of the range are included.
bool ClientDataSet::isVisible(quint32 row) const
{
    if (!m_table || !m_table->isLive(row))
        return false;
    if (m_filter && !passesFilter(row))
        return false;
    if (!m_hasRange)
        return true;
    const OrderedIndex &o = currentOrder();
    return o.compareKey(row, m_rangeLow) >= 0 && o.compareKey(row, m_rangeHigh) <= 0;
}

// Does not check that the row is in view: callers test isVisible or bookmarkValid first. Observers
// and the scroll handler are called only if the row really changes.
void ClientDataSet::moveToRow(quint32 row)
{
    const qint64 previous = m_row;
    m_row = row;
    m_eof = m_bof = false;
    if (m_row != previous) {
        notify([this](DataSetObserver *o) { o->currentChanged(*this); });
        m_afterScroll(*this);
    }
}

int ClientDataSet::currentPosition() const
{
    if (!m_table || m_row < 0)
        return -1;
    // The cached position holds for one row, one table version and one settings version; if any of
    // them differs it is worked out again.
    if (m_posRow == m_row && m_posTableVersion == m_table->version && m_posSettingsVersion == m_settingsVersion)
        return m_pos;
    m_pos = viewPosition(quint32(m_row));
    m_posRow = m_row;
    m_posTableVersion = m_table->version;
    m_posSettingsVersion = m_settingsVersion;
    return m_pos;
}

// Decides what the fields read. A peek comes first, then the edit buffer, then the stored current
// row; if none applies the record is empty and its fields read as null.
RecordRef ClientDataSet::activeRecord() const
{
    if (!m_table)
        return RecordRef();
    if (m_peekRow >= 0) {
        // Peeking at the row under edit shows its unposted values, so a list of rows agrees with
        // what is being typed. Other rows are read from the table.
        if (m_state == DataSetState::Edit && m_peekRow == m_row)
            return RecordRef(m_buffer);
        return m_table->isLive(quint32(m_peekRow)) ? m_table->record(quint32(m_peekRow)) : RecordRef();
    }
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return RecordRef(m_buffer);
    if (m_row >= 0 && m_table->isLive(quint32(m_row)))
        return m_table->record(quint32(m_row));
    return RecordRef();
}

// The gate for all writes to fields: outside Edit and Insert it throws, so a stored row is not
// changed through a field without a post.
std::vector<Cell> &ClientDataSet::editBuffer()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("La tabella non è in modifica né in inserimento."));
    return m_buffer;
}

void ClientDataSet::fieldAssigned(Field &field)
{
    // Set before the handlers run, and also when the value assigned equals the old one.
    // checkBrowseMode reads this flag to choose between posting and cancelling.
    m_modified = true;
    field.m_onChange(field);
    notify([&](DataSetObserver *o) { o->fieldChanged(*this, field); });
}

// Points field reads at another row for the life of this object without moving the cursor or
// telling anyone. The previous target is saved, so peeks may be nested if they end in reverse
// order.
ClientDataSet::Peek::Peek(ClientDataSet &dataSet, int position)
    : m_dataSet(dataSet)
    , m_previous(dataSet.m_peekRow)
{
    if (position >= 0 && position < dataSet.viewCount())
        m_dataSet.m_peekRow = dataSet.viewRow(position);
    else
        m_dataSet.m_peekRow = std::numeric_limits<qint64>::max(); // reads as null
}

ClientDataSet::Peek::~Peek()
{
    m_dataSet.m_peekRow = m_previous;
}

// ---------------------------------------------------------------- notifications

bool ClientDataSet::hasListeningObservers() const
{
    return m_disableCount == 0 && !m_observers.empty();
}

template <typename F> void ClientDataSet::notify(F f)
{
    // While controls are disabled, messages are dropped and not queued; enableControls makes up
    // for them with one reset.
    if (m_disableCount > 0 || m_observers.empty())
        return;
    // Observers may add or remove observers while being told. One removed during the round is
    // skipped, and one added during it is first told in the next.
    const auto snapshot = m_observers;
    for (DataSetObserver *o : snapshot) {
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            f(o);
    }
}

void ClientDataSet::addObserver(DataSetObserver *observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void ClientDataSet::removeObserver(DataSetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// Lets observers put their pending input into the buffer before it is judged or posted. Unlike
// notify, it does not look at the disable count, so that input is collected even while controls
// are disabled.
void ClientDataSet::updateRecord()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const auto snapshot = m_observers;
    for (DataSetObserver *o : snapshot) {
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->updateRecord(*this);
    }
}

void ClientDataSet::disableControls()
{
    ++m_disableCount;
}

// Calls are counted: after two disables the first enable does nothing visible and the second sends
// the reset. An enable without a matching disable is ignored.
void ClientDataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
}

// Called before another cursor changes or removes the row, because its old position cannot be
// found afterwards. m_pendingPosition is set only when it is this cursor's current row;
// m_changeFrom is for observers and is not worked out when none listens.
void ClientDataSet::rowChangingElsewhere(quint32 row)
{
    m_pendingPosition = m_row == qint64(row) ? currentPosition() : -1;
    m_changeFrom = hasListeningObservers() ? viewPosition(row) : -1;
}

// Second half of the pair begun by rowChangingElsewhere: first puts this cursor on a row that can
// be shown, then tells its observers. The scroll handler is not called for such moves.
void ClientDataSet::changedElsewhere(ElsewhereChange change, quint32 row)
{
    const int pending = m_pendingPosition;
    const int from = change == ElsewhereChange::Inserted ? -1 : m_changeFrom;
    // The noted positions serve one change; left in place they would be taken for those of the
    // next one.
    m_pendingPosition = m_changeFrom = -1;
    const qint64 previous = m_row;
    if (m_state == DataSetState::Edit) {
        // The row being edited stays current even when it went or left the view: its post decides.
        if (pending >= 0)
            m_lostPosition = pending;
        // Checked now: after an empty the row id may come back for another row.
        if (m_row >= 0 && !m_table->isLive(quint32(m_row)))
            m_editRowGone = true;
    } else if (pending >= 0 || (m_row >= 0 && !isVisible(quint32(m_row)))) {
        // Our row went away or out of view: its neighbour becomes current.
        const int count = viewCount();
        int p = pending;
        // With no noted position, a row that is alive but hidden gives the place where it would
        // stand, so the neighbour there is taken.
        if (p < 0 && m_row >= 0 && m_table->isLive(quint32(m_row)))
            p = viewInsertionPosition(quint32(m_row));
        // The clamp covers a row lost at the end: if the last of 5 rows goes, p is 4 and count is
        // 4, so position 3 becomes current. A p of -1 leads to the first row.
        m_row = count == 0 ? -1 : qint64(viewRow(std::clamp(p, 0, count - 1)));
        m_eof = m_bof = count == 0;
    } else if (m_row < 0 && viewCount() > 0) {
        m_row = viewRow(0);
        m_eof = m_bof = false;
    }
    if (!hasListeningObservers())
        return;
    if (change == ElsewhereChange::Reset) {
        notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
        return;
    }
    // The views learn the change at our own positions: where the row was and where it is now.
    const int to = change == ElsewhereChange::Removed ? -1 : viewPosition(row);
    if (from >= 0 && to >= 0)
        notify([&](DataSetObserver *o) { o->rowChanged(*this, from, to); });
    else if (from >= 0)
        notify([&](DataSetObserver *o) { o->rowRemoved(*this, from); });
    else if (to >= 0)
        notify([&](DataSetObserver *o) { o->rowInserted(*this, to); });
    // Sent after the row messages, so the views already have the right rows when they look for the
    // current one.
    if (m_row != previous)
        notify([this](DataSetObserver *o) { o->currentChanged(*this); });
}

// Must be paired with otherCursorsChanged and come before the table is touched. It calls no
// observers, so it can walk the live cursor list.
void ClientDataSet::otherCursorsRowChanging(quint32 row)
{
    for (ClientDataSet *c : m_table->cursors) {
        if (c != this)
            c->rowChangingElsewhere(row);
    }
}

void ClientDataSet::otherCursorsChanged(ElsewhereChange change, quint32 row)
{
    // A copy, because observers called from changedElsewhere may attach or detach cursors during
    // the loop.
    const auto cursors = m_table->cursors;
    for (ClientDataSet *c : cursors) {
        if (c != this)
            c->changedElsewhere(change, row);
    }
}

// ---------------------------------------------------------------- cursor

void ClientDataSet::checkBrowseMode()
{
    // Called before the cursor moves or the view changes. An edit with changes is posted, an
    // untouched one is cancelled, so an insert nobody filled in adds no row. If the post is
    // refused the exception stops the caller before it moves.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // Comes before the test of m_modified, because input still held by an observer counts as a
        // change only once it is in the buffer.
        updateRecord();
        if (m_modified)
            post();
        else
            cancel();
    }
}

// Out-of-range positions are brought to the nearest row, and an empty view gives row -1. The end
// flags are left to the callers, which set them differently.
void ClientDataSet::moveTo(int position, bool alwaysScroll)
{
    const qint64 previous = m_row;
    const int count = viewCount();
    if (count == 0) {
        m_row = -1;
    } else {
        position = std::clamp(position, 0, count - 1);
        m_row = viewRow(position);
        // The position is known here, so the cache is filled at once; a loop over next() then need
        // not search for its own row at each step.
        m_pos = position;
        m_posRow = m_row;
        m_posTableVersion = m_table->version;
        m_posSettingsVersion = m_settingsVersion;
    }
    if (m_row != previous || alwaysScroll) {
        notify([this](DataSetObserver *o) { o->currentChanged(*this); });
        m_afterScroll(*this);
    }
}

void ClientDataSet::first()
{
    checkBrowseMode();
    moveTo(0, true);
    m_bof = true;
    m_eof = m_row < 0;
}

void ClientDataSet::last()
{
    checkBrowseMode();
    moveTo(viewCount() - 1, true);
    m_eof = true;
    m_bof = m_row < 0;
}

// On the last row the cursor stays where it is and only eof becomes true. With 3 rows, first and
// two calls reach position 2, and the third call sets eof, so a loop that tests eof before each
// row visits all three.
void ClientDataSet::next()
{
    checkBrowseMode();
    const int p = currentPosition();
    m_bof = false;
    if (p < 0 || p + 1 >= viewCount()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    moveTo(p + 1, false);
}

void ClientDataSet::prior()
{
    checkBrowseMode();
    const int p = currentPosition();
    m_eof = false;
    // Position 0 and -1 both end here: the row stays and bof becomes true.
    if (p <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    moveTo(p - 1, false);
}

bool ClientDataSet::eof() const
{
    // A closed or empty dataset is at its end whatever the flag says, so a loop on eof does not
    // start.
    return !m_table || m_eof || viewCount() == 0;
}

bool ClientDataSet::bof() const
{
    return !m_table || m_bof || viewCount() == 0;
}

int ClientDataSet::recordCount() const
{
    return viewCount();
}

int ClientDataSet::recNo() const
{
    // Counts from 1; with no current row the position is -1 and the result 0.
    return currentPosition() + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    // The number is clamped by moveTo: in a view of 10 rows, 0 goes to the first and 99 to the
    // last.
    moveTo(recNo - 1, false);
    m_eof = m_bof = false;
}

// ---------------------------------------------------------------- records

void ClientDataSet::append()
{
    // The edit in progress is settled first, since the buffer is about to be reused. m_row is not
    // changed by the insert, so a cancel comes back to the same row.
    checkBrowseMode();
    m_beforeInsert(*this);
    m_buffer.assign(m_defs.size(), Cell());
    // Set before m_afterInsert runs, so that handler can assign starting values to the fields.
    // Such values mark the row as modified and it will then be posted, not dropped.
    m_state = DataSetState::Insert;
    m_modified = false;
    notify([this](DataSetObserver *o) { o->stateChanged(*this); });
    m_afterInsert(*this);
    m_afterScroll(*this);
}

void ClientDataSet::insert()
{
    // Rows are kept in the order they are added; a new row takes its place in the current index on post.
    append();
}

// Does nothing if an edit or insert is already under way, and turns into an append when there is
// no row to edit.
void ClientDataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_row < 0 || !m_table->isLive(quint32(m_row))) {
        append();
        return;
    }
    m_buffer = m_table->cells(quint32(m_row));
    // These record what other cursors do to the row during this edit; they are reset so that
    // nothing from an earlier edit is taken for this one.
    m_editRowGone = false;
    m_lostPosition = -1;
    m_state = DataSetState::Edit;
    m_modified = false;
    notify([this](DataSetObserver *o) { o->stateChanged(*this); });
}

// Throws if a unique index already holds the key made from these values. exceptRow is the row
// being edited, which may keep its own key, or -1 for an insert. newIds lists the fields that have
// just been given a counter value.
void ClientDataSet::checkUnique(const std::vector<Cell> &cells, qint64 exceptRow, const std::vector<int> &newIds) const
{
    for (const IndexEntry &e : m_table->indexes) {
        if (!(e.options & int(IndexOption::Unique)))
            continue;
        const OrderedIndex &o = *e.order;
        // A counter value just given is above every value held: a key that holds it is new.
        if (std::any_of(newIds.begin(), newIds.end(),
                [&](int f) { return std::find(o.fields().begin(), o.fields().end(), f) != o.fields().end(); }))
            continue;
        std::vector<Cell> key;
        key.reserve(o.fields().size());
        for (int f : o.fields())
            key.push_back(cells[f]);
        OrderedIndex::Walker w = o.seek(key);
        // Two steps are enough: in a unique index the first match may be the edited row itself,
        // and a clash would then be the next one. A row edited from key 4 to 5 meets the other
        // holder of 5 at once.
        for (int n = 0; n < 2 && !w.atEnd(); ++n, w.next()) {
            const quint32 row = w.row();
            if (qint64(row) != exceptRow && o.compareKey(row, key) == 0) {
                QStringList values;
                for (int f : o.fields())
                    values << ValueConversion::toString(m_defs[f], cells[f]);
                throw DataSetError(QStringLiteral("Violazione di chiave: l'indice %1 ha già una riga con %2 = %3.")
                                       .arg(e.name, e.fieldNames, values.join(u';')));
            }
        }
    }
}

// Checks everything before writing, so a refused key leaves the dataset in its edit with the
// buffer intact. The order is: table and cursor first, then this cursor's observers, then the
// other cursors, then m_afterPost.
void ClientDataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    updateRecord();
    // Asked again because an observer called by updateRecord may itself have ended the edit.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    ownTable();
    TableData &t = *m_table;
    // This is the buffer itself, not a copy, so it must not be read after m_buffer.clear() below.
    std::vector<Cell> &cells = m_buffer;
    if (m_state == DataSetState::Insert) {
        // Counters are given to the buffer and taken back if the post is refused: the edit stays as it was.
        std::vector<int> assignedFields;
        for (int i = 0; i < m_defs.size(); ++i) {
            // Only empty counter fields are filled; a value set by the caller is kept. If a table
            // has several such fields they all get the same number, and the counter goes up once
            // for the row.
            if (m_defs[i].type == ftAutoInc && isNullCell(cells[i])) {
                cells[i] = t.autoIncNext;
                assignedFields.push_back(i);
            }
        }
        const bool assigned = !assignedFields.empty();
        try {
            // The last number that can be given is 2147483647; once the counter is above it, the
            // insert is refused.
            if (assigned && t.autoIncNext > std::numeric_limits<qint32>::max())
                throw DataSetError(QStringLiteral("Il contatore della tabella ha raggiunto il valore massimo."));
            checkUnique(cells, -1, assignedFields);
        } catch (...) {
            for (int i : assignedFields)
                cells[i] = Cell();
            throw;
        }
        if (assigned)
            ++t.autoIncNext;
        for (int i = 0; i < m_defs.size(); ++i) {
            // Values set by hand must count too, since checkUnique relies on a newly given number
            // being above all those held.
            if (m_defs[i].type == ftAutoInc && !isNullCell(cells[i]))
                t.raiseAutoInc(std::get<qint64>(cells[i]));
        }
        const quint32 row = t.addRow(cells);
        // The state changes before anyone is told, so that handlers reading the fields get the
        // stored row and not the buffer, which is emptied here.
        m_state = DataSetState::Browse;
        m_buffer.clear();
        m_modified = false;
        if (isVisible(row)) {
            m_row = row;
            if (hasListeningObservers()) {
                const int p = viewPosition(row);
                notify([&](DataSetObserver *o) { o->rowInserted(*this, p); });
            }
        } else {
            // Outside the range or filter: the row is stored but not shown; its neighbour is current.
            const int count = viewCount();
            const int p = viewInsertionPosition(row);
            m_row = count == 0 ? -1 : qint64(viewRow(std::clamp(p, 0, count - 1)));
            notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
        }
        m_eof = m_bof = false;
        notify([this](DataSetObserver *o) { o->stateChanged(*this); });
        // No earlier otherCursorsRowChanging is needed: a new row had no previous position, and
        // changedElsewhere uses -1 for an insertion.
        otherCursorsChanged(ElsewhereChange::Inserted, row);
        m_afterPost(*this);
        return;
    }
    const quint32 row = quint32(m_row);
    if (m_editRowGone || !t.isLive(row)) {
        // Deleted through another cursor while edited here: nothing is written.
        cancel();
        throw DataSetError(QStringLiteral("La riga in modifica non esiste più: le modifiche sono annullate."));
    }
    // The row's own id is passed so that keeping the same key is not taken for a clash.
    checkUnique(cells, m_row, {});
    for (int i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].type == ftAutoInc && !isNullCell(cells[i]))
            t.raiseAutoInc(std::get<qint64>(cells[i]));
    }
    // Positions are needed by the views, and to find the neighbour when the row leaves the range or filter.
    // The row may have left the view already through another cursor's post (from is then -1).
    const bool wasVisible = isVisible(row);
    const int from = wasVisible && (hasListeningObservers() || m_hasRange || m_filter) ? currentPosition() : -1;
    // Must come before updateRow: a changed key can move the row, and the others could no longer
    // find where it was.
    otherCursorsRowChanging(row);
    // A post that leaves every value as it was changes nothing: the table's stamp stays.
    if (t.cells(row) != cells)
        t.updateRow(row, cells);
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    m_lostPosition = -1;
    if (isVisible(row)) {
        if (hasListeningObservers()) {
            const int to = viewPosition(row);
            // A row that was hidden before this post is new to the views, so they get an insertion
            // and not a move from position -1.
            if (wasVisible)
                notify([&](DataSetObserver *o) { o->rowChanged(*this, from, to); });
            else
                notify([&](DataSetObserver *o) { o->rowInserted(*this, to); });
        }
    } else {
        const int count = viewCount();
        // When the row leaves the view, the one after it slides into its position, so from points
        // to that neighbour. If it was hidden already, the place where it would stand is used.
        const int p = wasVisible ? from : viewInsertionPosition(row);
        m_row = count == 0 ? -1 : qint64(viewRow(std::clamp(p, 0, count - 1)));
        if (wasVisible)
            notify([&](DataSetObserver *o) { o->rowRemoved(*this, from); });
        else
            notify([this](DataSetObserver *o) { o->currentChanged(*this); });
    }
    notify([this](DataSetObserver *o) { o->stateChanged(*this); });
    otherCursorsChanged(ElsewhereChange::Changed, row);
    m_afterPost(*this);
}

// Drops the buffer without touching the table. After an insert the former row is still current;
// after an edit the row may have been lost meanwhile, which replaceLostRow sorts out.
void ClientDataSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool edited = m_state == DataSetState::Edit;
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    if (edited)
        replaceLostRow();
    notify([this](DataSetObserver *o) { o->stateChanged(*this); });
}

void ClientDataSet::replaceLostRow()
{
    // The row edited went or left the view through another cursor: its neighbour becomes current.
    const int lost = m_lostPosition;
    const bool gone = m_editRowGone || (m_row >= 0 && !m_table->isLive(quint32(m_row)));
    m_lostPosition = -1;
    m_editRowGone = false;
    // Nothing to do when the row is still alive and in view, which is the plain case of a
    // cancelled edit.
    if (m_row < 0 || (!gone && isVisible(quint32(m_row))))
        return;
    const int count = viewCount();
    // A removed row has no rank, so the position noted when it went is used, or 0 if none was
    // noted. A row that is alive but hidden can still be placed in the order.
    const int p = gone ? std::max(lost, 0) : viewInsertionPosition(quint32(m_row));
    m_row = count == 0 ? -1 : qint64(viewRow(std::clamp(p, 0, count - 1)));
    m_eof = m_bof = count == 0;
    notify([this](DataSetObserver *o) { o->currentChanged(*this); });
}

void ClientDataSet::remove()
{
    checkActive();
    // The new row is not in the table yet, so removing it means giving up the insert; no stored
    // row is deleted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    // Read after the cancel above, which may have moved the cursor to another row, and before the
    // removal, after which the position can no longer be found.
    const int p = currentPosition();
    if (p < 0)
        throw DataSetError(QStringLiteral("Impossibile eliminare: la tabella non ha righe."));
    ownTable();
    const quint32 row = quint32(m_row);
    otherCursorsRowChanging(row);
    m_table->removeRow(row);
    const int count = viewCount();
    // The row after the removed one takes its position: in a view of 5, removing position 1 leaves
    // 1 current. Removing the last gives min(4, 3), so the one before it becomes current.
    m_row = count == 0 ? -1 : qint64(viewRow(std::min(p, count - 1)));
    m_eof = m_bof = count == 0;
    notify([&](DataSetObserver *o) { o->rowRemoved(*this, p); });
    otherCursorsChanged(ElsewhereChange::Removed, row);
    m_afterDelete(*this);
    notify([this](DataSetObserver *o) { o->currentChanged(*this); });
    m_afterScroll(*this);
}

// ---------------------------------------------------------------- indexes

std::vector<int> ClientDataSet::parseFieldList(const QString &fields) const
{
    // Remembers the last text and its positions, as the same list is often asked for again and
    // again. The memory is cleared whenever the fields change; an empty text stands for nothing
    // remembered.
    if (fields == m_lastFieldList && !m_lastFieldList.isEmpty())
        return m_lastFields;
    std::vector<int> result;
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    for (const QString &n : names) {
        if (n.trimmed().isEmpty())
            continue;
        result.push_back(fieldByName(n).index());
    }
    // Stored after the loop, so a list with an unknown name, which throws in fieldByName, is not
    // remembered.
    m_lastFieldList = fields;
    m_lastFields = result;
    return result;
}

// On a closed dataset only the definition is kept, and applyIndexDefs builds the index at the next
// opening. On an open one the index is built at once and listed for all the cursors of the table.
void ClientDataSet::addIndex(const QString &name, const QString &fields, IndexOptions options)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw DataSetError(QStringLiteral("Il nome dell'indice non può essere vuoto."));
    for (const IndexEntry &e : m_indexDefs) {
        if (e.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("L'indice %1 è definito due volte.").arg(trimmed));
    }
    std::vector<int> list = parseFieldList(fields);
    if (list.empty())
        throw DataSetError(QStringLiteral("L'indice %1 non ha campi.").arg(trimmed));
    IndexEntry def {trimmed, fields, int(options), nullptr};
    if (m_table) {
        ownTable();
        IndexEntry e = def;
        e.order = std::make_shared<OrderedIndex>(*m_table, list);
        e.order->rebuild();
        // Repeated keys are looked for before the index is listed anywhere, so a refusal leaves
        // the index lists as they were.
        if ((e.options & int(IndexOption::Unique)) && e.order->hasRepeatedKeys())
            throw DataSetError(
                QStringLiteral("Impossibile creare l'indice univoco %1: la tabella ha chiavi ripetute.").arg(trimmed));
        m_table->indexes.push_back(std::move(e));
        // setIndexName searches each cursor's own definitions, so the other cursors need this one
        // to select the index by name.
        for (ClientDataSet *c : m_table->cursors) {
            if (c != this)
                c->m_indexDefs.push_back(def);
        }
    }
    m_indexDefs.push_back(def);
}

// Removes the indexes for every cursor of the table, not just this one. Cursors using a named
// index go back to stored order and lose their range, whose keys belonged to that index.
void ClientDataSet::clearIndexes()
{
    if (m_table) {
        checkBrowseMode();
        ownTable();
        // Cursors that still use a cleared order keep it, maintained as an ad-hoc order.
        for (IndexEntry &e : m_table->indexes)
            m_table->adHoc.push_back(e.order);
        // The adHoc list does not keep an order alive, so after this only those still held by a
        // cursor go on existing.
        m_table->indexes.clear();
        for (ClientDataSet *c : m_table->cursors) {
            c->m_indexDefs.clear();
            if (!c->m_indexName.isEmpty()) {
                c->m_indexName.clear();
                c->m_order.reset();
                c->m_hasRange = false;
                ++c->m_settingsVersion;
            }
        }
    }
    // With a table open the loop has already treated this cursor as well; this part does the work
    // for a closed dataset.
    m_indexDefs.clear();
    if (!m_indexName.isEmpty()) {
        m_indexName.clear();
        m_order.reset();
        m_hasRange = false;
        ++m_settingsVersion;
    }
}

QStringList ClientDataSet::indexNames() const
{
    QStringList names;
    for (const IndexEntry &e : m_indexDefs)
        names << e.name;
    return names;
}

void ClientDataSet::selectOrder(std::shared_ptr<OrderedIndex> order)
{
    m_order = std::move(order);
    // The range goes with the old order, since its keys are values for that order's fields and
    // mean nothing in another.
    m_hasRange = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    // Raised before viewCount below, so that the view is worked out in the new order.
    ++m_settingsVersion;
    if (!m_table)
        return;
    // The current row stays current in the new order.
    if (m_row < 0 && viewCount() > 0)
        m_row = viewRow(0);
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
}

// An empty name goes back to stored order. On a closed dataset the name is just remembered, and
// installTable finds the index when a table is opened.
void ClientDataSet::setIndexName(const QString &name)
{
    if (m_table)
        checkBrowseMode();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        m_indexName.clear();
        m_indexFieldNames.clear();
        selectOrder(nullptr);
        return;
    }
    const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(),
        [&](const IndexEntry &e) { return e.name.compare(trimmed, Qt::CaseInsensitive) == 0; });
    if (it == m_indexDefs.end())
        throw DataSetError(QStringLiteral("Indice %1 non trovato.").arg(trimmed));
    m_indexName = it->name;
    m_indexFieldNames.clear();
    std::shared_ptr<OrderedIndex> order;
    if (m_table) {
        for (const IndexEntry &e : m_table->indexes) {
            if (e.name.compare(trimmed, Qt::CaseInsensitive) == 0)
                order = e.order;
        }
    }
    selectOrder(order);
}

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    if (m_table)
        checkBrowseMode();
    // Parsed before anything is changed, so an unknown field leaves the present order as it is. An
    // empty list means stored order.
    const std::vector<int> list = parseFieldList(fields);
    m_indexName.clear();
    m_indexFieldNames = list.empty() ? QString() : fields;
    selectOrder(list.empty() || !m_table ? nullptr : m_table->orderFor(list));
}

// ---------------------------------------------------------------- ranges, filters, searches

std::vector<Cell> ClientDataSet::keyFromValues(const QVariantList &values, const std::vector<int> &fields) const
{
    // Fewer values than fields are allowed and give a key on the leading ones: for an index on two
    // fields, one value makes a key of one cell.
    if (size_t(values.size()) > fields.size())
        throw DataSetError(QStringLiteral("La chiave ha più valori dei campi dell'indice."));
    std::vector<Cell> key;
    key.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        key.push_back(ValueConversion::fromVariant(m_defs[fields[i]], values[i]));
    return key;
}

void ClientDataSet::setRange(const QVariantList &low, const QVariantList &high)
{
    checkBrowseMode();
    // A range is a stretch of an index, and stored order has no key to compare with, so a chosen
    // index is needed.
    if (!m_order)
        throw DataSetError(QStringLiteral("Per impostare un intervallo la tabella deve avere un indice corrente."));
    m_rangeLow = keyFromValues(low, m_order->fields());
    m_rangeHigh = keyFromValues(high, m_order->fields());
    m_hasRange = true;
    ++m_settingsVersion;
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
    // The current row may be outside the new range, so the cursor goes to the first row inside it.
    first();
}

void ClientDataSet::cancelRange()
{
    if (!m_hasRange)
        return;
    checkBrowseMode();
    m_hasRange = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    ++m_settingsVersion;
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
    first();
}

void ClientDataSet::setFilter(const QString &filter)
{
    if (m_table && m_filtered) {
        checkBrowseMode();
        // Parsed before the members are changed: a text with an error throws here and the old
        // filter stays in force.
        auto parsed = filter.trimmed().isEmpty() ? nullptr : FilterExpression::parse(filter, m_defs);
        m_filterText = filter;
        m_filter = std::move(parsed);
        ++m_settingsVersion;
        notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
        first();
        return;
    }
    // While the filter is off or the dataset is closed, the text is stored unparsed, so a mistake
    // in it shows only when it is put to use.
    m_filterText = filter;
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (!m_table) {
        m_filtered = filtered;
        return;
    }
    checkBrowseMode();
    std::shared_ptr<FilterExpression> parsed;
    // As in setFilter, parsing comes before the change, so a bad text leaves filtering off. When
    // switching off, parsed stays null and all rows pass.
    if (filtered && !m_filterText.trimmed().isEmpty())
        parsed = FilterExpression::parse(m_filterText, m_defs);
    m_filtered = filtered;
    m_filter = std::move(parsed);
    ++m_settingsVersion;
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
    first();
}

// Moves to the first row in view whose fields equal the values and returns true; otherwise returns
// false and leaves the current row. It tries a direct lookup, then a search in a suitable order,
// and last a scan of the view.
bool ClientDataSet::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    const std::vector<int> list = parseFieldList(fields);
    if (list.empty() || size_t(values.size()) != list.size())
        throw DataSetError(QStringLiteral("La ricerca su %1 ha %2 valori per %3 campi.")
                               .arg(fields)
                               .arg(values.size())
                               .arg(list.size()));
    const bool textOptions = options != LocateOptions();
    std::vector<Cell> key;
    key.reserve(list.size());
    std::vector<QString> texts(textOptions ? list.size() : 0);
    std::vector<char> textMatch(list.size(), 0);
    bool anyText = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const FieldDef &d = m_defs[list[i]];
        // With case or prefix options, text values are compared as text and not as cells. A null
        // value is still compared as a cell, so searching for empty fields works with options too.
        if (textOptions && cellKind(d.type) == CellKind::Text && !values[int(i)].isNull()) {
            anyText = true;
            texts[i] = values[int(i)].toString();
            textMatch[i] = 1;
            // Holds the place, so that key[i] goes on matching list[i]; matches does not read it
            // for such a field.
            key.push_back(Cell());
        } else {
            key.push_back(ValueConversion::fromVariant(d, values[int(i)]));
        }
    }
    const Qt::CaseSensitivity cs
        = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    auto matches = [&](quint32 row) {
        for (size_t i = 0; i < list.size(); ++i) {
            const CellView c = m_table->cell(row, list[i]);
            if (textMatch[i]) {
                if (!c.isText())
                    return false;
                const TextRef s = c.textRef();
                // With both options set, "ros" finds "Rossi"; without the prefix option the whole
                // text must agree.
                if (partial ? !s.startsWith(texts[i], cs) : s.compare(texts[i], cs) != 0)
                    return false;
            } else if (compareCells(c, key[i]) != 0) {
                return false;
            }
        }
        return true;
    };
    auto found = [&](int position) {
        moveTo(position, false);
        m_eof = m_bof = false;
        return true;
    };
    // A one-field integer index answers from its lookup table.
    if (!anyText && list.size() == 1) {
        // Returns 1 when it moved to the row, 0 when there is no visible row with the value, and
        // -1 when this order cannot decide. More than one row with the value gives -1, as the
        // first in view still has to be chosen.
        auto lookUp = [&](const OrderedIndex &o) {
            quint32 first = 0, count = 0;
            if (o.fields()[0] != list[0] || !o.findEqual(key[0], first, count) || count > 1)
                return -1;
            if (count == 1 && isVisible(first)) {
                moveToRow(first);
                return 1;
            }
            return 0;
        };
        if (m_order) {
            if (const int r = lookUp(*m_order); r >= 0)
                return r == 1;
        }
        for (const IndexEntry &e : m_table->indexes) {
            if (const int r = lookUp(*e.order); r >= 0)
                return r == 1;
        }
    }
    // An order whose leading fields are the searched fields finds the rows without a scan.
    if (!anyText) {
        // Keeps these orders alive while candidates points to them, as the table holds them only
        // weakly.
        std::vector<std::shared_ptr<OrderedIndex>> adHoc;
        std::vector<OrderedIndex *> candidates;
        if (m_order)
            candidates.push_back(m_order.get());
        for (const IndexEntry &e : m_table->indexes)
            candidates.push_back(e.order.get());
        for (const auto &w : m_table->adHoc) {
            if (auto p = w.lock()) {
                candidates.push_back(p.get());
                adHoc.push_back(std::move(p));
            }
        }
        for (OrderedIndex *order : candidates) {
            const std::vector<int> &of = order->fields();
            if (of.size() < list.size())
                continue;
            std::vector<Cell> orderedKey;
            bool usable = true;
            // The searched fields may come in another sequence than the index's. A search on B;A
            // with an index on A, B, C takes A from key[1] and B from key[0]. If a leading field
            // is not searched for, the order is of no use.
            for (size_t i = 0; i < list.size() && usable; ++i) {
                const auto it = std::find(list.begin(), list.end(), of[i]);
                if (it == list.end())
                    usable = false;
                else
                    orderedKey.push_back(key[it - list.begin()]);
            }
            if (!usable)
                continue;
            quint32 first = 0, count = 0;
            if (orderedKey.size() == 1 && order->findEqual(orderedKey[0], first, count) && count <= 1) {
                if (count == 1 && isVisible(first)) {
                    moveToRow(first);
                    return true;
                }
                return false;
            }
            std::vector<quint32> visible;
            bool tooMany = false;
            for (OrderedIndex::Walker w = order->seek(orderedKey); !w.atEnd(); w.next()) {
                const quint32 row = w.row();
                if (order->compareKey(row, orderedKey) != 0)
                    break;
                if (!isVisible(row))
                    continue;
                visible.push_back(row);
                if (order == m_order.get())
                    break; // the first visible match in the current order is the first in view
                // For an order other than the current one, all visible matches must be compared to
                // find the first in view. At the 65th the attempt is dropped and the next order,
                // or the scan, takes over.
                if (visible.size() > 64) {
                    tooMany = true; // many rows with this key here: scan instead
                    break;
                }
            }
            if (tooMany)
                continue;
            // The order holds all the rows, so finding no visible match here settles the search
            // without a scan.
            if (visible.empty())
                return false;
            // Picks the match with the lowest rank in the current order, which is the row that a
            // scan of the view would reach first.
            quint32 best = visible.front();
            if (visible.size() > 1) {
                const OrderedIndex &current = currentOrder();
                quint32 bestRank = current.rank(best);
                for (quint32 row : visible) {
                    const quint32 r = current.rank(row);
                    if (r < bestRank) {
                        best = row;
                        bestRank = r;
                    }
                }
            }
            moveToRow(best);
            return true;
        }
    }
    // Goes through the view in its order, so the first hit is the first match shown.
    const int count = viewCount();
    for (int p = 0; p < count; ++p) {
        if (matches(viewRow(p)))
            return found(p);
    }
    return false;
}

// Looks in the current index for the first visible row with this key, which may cover just its
// leading fields. Rows with equal keys stand together, so the walk passes over hidden ones and
// stops at the first different key.
bool ClientDataSet::findKey(const QVariantList &values)
{
    checkBrowseMode();
    if (!m_order)
        throw DataSetError(QStringLiteral("Per cercare una chiave la tabella deve avere un indice corrente."));
    const std::vector<Cell> key = keyFromValues(values, m_order->fields());
    for (OrderedIndex::Walker w = m_order->seek(key); !w.atEnd(); w.next()) {
        const quint32 row = w.row();
        if (m_order->compareKey(row, key) != 0)
            break;
        if (isVisible(row)) {
            moveToRow(row);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- bookmarks and clones

Bookmark ClientDataSet::bookmark() const
{
    // Holds the table's serial and the row id, not a position, so it survives a change of order or
    // filter. With no current row it stays null.
    Bookmark b;
    if (m_table && m_row >= 0) {
        b.m_table = m_table->serial;
        b.m_row = quint32(m_row);
    }
    return b;
}

bool ClientDataSet::bookmarkValid(const Bookmark &bookmark) const
{
    // The serial keeps a bookmark from being used on another table, where the same id would be a
    // different row.
    return m_table && !bookmark.isNull() && bookmark.m_table == m_table->serial && m_table->isLive(bookmark.m_row);
}

bool ClientDataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkBrowseMode();
    // A row that exists but is hidden by the range or filter is refused, and the cursor stays
    // where it is.
    if (!bookmarkValid(bookmark) || !isVisible(bookmark.m_row))
        return false;
    moveToRow(bookmark.m_row);
    return true;
}

// Puts this cursor on the source's table with the same order, range, filter and row; from then on
// each moves by itself while both see posted changes. Values in the source's edit buffer are not
// seen here.
void ClientDataSet::cloneCursor(ClientDataSet &source)
{
    source.checkActive();
    if (&source == this)
        return;
    // Clones see each other's changes: a shared table becomes the source's own first.
    source.ownTable();
    close();
    // The old Field objects end here with their handlers, so references to this dataset's fields
    // must be fetched again after cloning.
    m_fields.clear();
    m_defs = source.m_defs;
    m_fields.resize(size_t(m_defs.size())); // made when first asked for
    m_fieldLookup = source.m_fieldLookup; // same fields: the lookup is shared, not rebuilt
    m_lastFieldList.clear();
    m_indexDefs = source.m_indexDefs;
    attachTable(source.m_table);
    m_order = source.m_order;
    m_indexName = source.m_indexName;
    m_indexFieldNames = source.m_indexFieldNames;
    m_hasRange = source.m_hasRange;
    m_rangeLow = source.m_rangeLow;
    m_rangeHigh = source.m_rangeHigh;
    m_filterText = source.m_filterText;
    m_filtered = source.m_filtered;
    m_filter = source.m_filter;
    m_state = DataSetState::Browse;
    m_modified = false;
    ++m_settingsVersion;
    invalidateView();
    // A row id can be taken over as it is, because both cursors now use the same table.
    m_row = source.m_row;
    if (m_row < 0 && viewCount() > 0)
        m_row = viewRow(0);
    m_eof = m_bof = m_row < 0;
    notify([this](DataSetObserver *o) { o->dataSetReset(*this); });
}
