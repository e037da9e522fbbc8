#pragma once

#include "cell.h"
#include "dataseterror.h"
#include "event.h"
#include "fielddef.h"
#include "fieldtype.h"
#include "storedrow.h"

#include <QByteArray>
#include <QDate>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClientDataSet;
class FilterExpression;
class OrderedIndex;
struct IndexEntry;
struct TableData;

// Forms of a table file. Default: XML when the file name ends in ".xml" (any case), binary otherwise.
enum class PacketFormat { Default, Binary, Xml, XmlUtf8 };

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class IndexOption { Primary = 1, Unique = 2 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexOptions)

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// One field of a dataset's cursor: it reads and writes the current record (the edit buffer while editing).
class Field {
public:
    // Display and edit texts: the hook gets the field and whether the display text (true) or the edit text
    // (false) is asked; setText hooks replace the plain assignment of a typed text.
    using GetTextHandler = std::function<QString(const Field &, bool displayText)>;
    using SetTextHandler = std::function<void(Field &, const QString &)>;

    const QString &name() const { return def().name; }
    FieldType dataType() const { return def().type; }
    int size() const { return def().size; }
    int index() const { return m_index; }
    ClientDataSet &dataSet() const { return *m_dataSet; }

    bool isNull() const;
    void clear();

    QString asString() const;
    void setAsString(const QString &value);
    int asInteger() const;
    void setAsInteger(qint64 value);
    qint64 asLargeInt() const;
    double asFloat() const;
    void setAsFloat(double value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QDate asDate() const;
    void setAsDate(const QDate &value);
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray &value);
    // Native value: int, double (float and fixed decimal), bool, QDate, QString or QByteArray; null QVariant
    // for null.
    QVariant value() const;
    void setValue(const QVariant &value);

    // Text shown in views and editors: the hook's text when one is attached, otherwise asString().
    QString displayText() const;
    QString editText() const;
    // A text typed by the user: the set-text hook when attached, otherwise setAsString().
    void setText(const QString &text);

    // Runs after every assignment, once the value is stored and before the post.
    Event<Field &> &onChange() { return m_onChange; }
    void setOnGetText(GetTextHandler handler) { m_getText = std::move(handler); }
    void setOnSetText(SetTextHandler handler) { m_setText = std::move(handler); }
    bool hasGetText() const { return bool(m_getText); }
    // Any handler attached (change, get text, set text).
    bool hasHandlers() const { return !m_onChange.isEmpty() || m_getText || m_setText; }

    // The stored form of the value (tests and packet code).
    CellView cell() const;
    void setCell(Cell value);

private:
    friend class ClientDataSet;
    Field(ClientDataSet *dataSet, int index)
        : m_dataSet(dataSet)
        , m_index(index)
    {
    }
    const FieldDef &def() const;
    [[noreturn]] void conversionError(const QString &value) const;

    ClientDataSet *m_dataSet;
    int m_index; // -1 once a load removed the field
    FieldDef m_retiredDef; // the definition of a removed field
    Event<Field &> m_onChange;
    GetTextHandler m_getText;
    SetTextHandler m_setText;
};

// A table read once and opened by several datasets that mostly only read it: each sees it as it was shared,
// and the first change a dataset makes (a row, an index) goes to a copy of its own. The last dataset holding
// it changes it in place.
class SharedTable {
public:
    bool isNull() const { return !m_table; }

private:
    friend class ClientDataSet;
    std::shared_ptr<TableData> m_table;
};

// The rows of a table as they were at one moment, put back whole by restoreRows (a batch of changes taken
// back after a failure).
class RowsSnapshot {
public:
    bool isNull() const { return !m_table; }

private:
    friend class ClientDataSet;
    std::shared_ptr<TableData> m_table;
};

// What the rows of a table are at one moment: equal stamps mean that no row was added, changed, deleted or
// emptied through any of its cursors in between (a post that leaves every value as it was changes nothing),
// and that no other table was opened or loaded. A closed dataset's stamp is null.
struct ChangeStamp {
    quint64 table = 0;
    quint64 version = 0;
    bool operator==(const ChangeStamp &) const = default;
};

// A remembered row. It stays valid while the row exists, through edits, inserts and deletes of other rows
// and changes of index, range and filter.
class Bookmark {
public:
    Bookmark() = default;
    bool isNull() const { return m_table == 0; }
    bool operator==(const Bookmark &) const = default;

private:
    friend class ClientDataSet;
    quint64 m_table = 0;
    quint32 m_row = 0;
};

// What a view (a Qt model, a data-aware editor) learns of a dataset. Positions are 0-based within the
// cursor's index, range and filter. Silenced while the dataset's controls are disabled; re-enabling them
// sends dataSetReset.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    // Anything may have changed: open, close, load, empty, index, range, filter, enableControls. Rows that
    // other cursors insert, delete or post come as rowInserted, rowRemoved and rowChanged at this cursor's
    // positions.
    virtual void dataSetReset(ClientDataSet &) { }
    virtual void rowInserted(ClientDataSet &, int /*position*/) { }
    virtual void rowRemoved(ClientDataSet &, int /*position*/) { }
    // A posted row's values changed; it moved from one position to another (the same when it did not move).
    virtual void rowChanged(ClientDataSet &, int /*from*/, int /*to*/) { }
    // The current row changed (scroll).
    virtual void currentChanged(ClientDataSet &) { }
    virtual void stateChanged(ClientDataSet &) { }
    // A field of the record being edited was assigned.
    virtual void fieldChanged(ClientDataSet &, Field &) { }
    // The record being edited is about to be posted: editors write what they hold but have not written yet
    // (sent even while controls are disabled, so that no typed text is lost).
    virtual void updateRecord(ClientDataSet &) { }
    // The dataset is being destroyed (sent even while controls are disabled): forget it.
    virtual void dataSetDestroyed(ClientDataSet &) { }
};

// An in-memory table with a cursor: the table store of every document and system table.
//
// Event order (synchronous; no handler runs during a load):
//  - append()/insert(): a pending edit is posted first (with its afterPost); then beforeInsert, the new
//    record in insert state, afterInsert, afterScroll.
//  - a field assignment: the value is stored, then the field's onChange, then the views (fieldChanged).
//  - post(): the row is checked against the unique indexes (a violation raises and keeps the state), stored
//    and placed in the current index where it stays current; the views; afterPost.
//  - remove(): the row goes, the neighbour (the next row, or the previous one at the end) becomes current;
//    the views; afterDelete; afterScroll.
//  - first(), last(): afterScroll always; next(), prior(), locate(), findKey(), gotoBookmark(), setRecNo():
//    afterScroll when the current row changed. Setting or cancelling a range or a filter goes to the first
//    row (afterScroll); changing the index cancels the range and keeps the current row (no event).
//  - cancel(): no event.
// Moving, or changing index, range or filter while editing posts the record first.
class ClientDataSet {
public:
    ClientDataSet();
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    // Field definitions (only while closed).
    void clearFields();
    Field &addField(const QString &name, FieldType type, int size = 0);
    QList<FieldDef> fieldDefs() const;
    void setFieldDefs(const QList<FieldDef> &defs);
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) const;
    Field &fieldByName(const QString &name) const;
    Field *findField(const QString &name) const;
    int fieldIndex(const QString &name) const;

    // Opening and closing.
    void createDataSet();
    void close();
    bool isActive() const { return m_table != nullptr; }
    void emptyDataSet();
    // The change log is not kept: both are accepted and do nothing.
    void setLogChanges(bool) { }
    bool logChanges() const { return false; }
    void mergeChangeLog() { }

    // Files. A load detects the form from the content; a failed load leaves the dataset as it was. A load
    // keeps the index definitions, the index and the filter; it keeps the Field objects (and the handlers
    // attached to them) by name, whatever the order of the file's fields, and makes new ones for new names.
    // Fields the file lacks leave the dataset (a Field still held reads null and refuses writes); those that
    // had handlers are named by lostHandlers() until the next load.
    void loadFromFile(const QString &path);
    void loadFromBytes(const QByteArray &data);
    // Opens a shared table as a load would (fields kept by name); taking it gives the caller's hold up.
    void openShared(const SharedTable &table);
    void openShared(SharedTable &&table);
    // Shares this dataset's table: it goes on reading it, and copies it at its first change.
    SharedTable share();
    QStringList lostHandlers() const { return m_lostHandlers; }
    // The rows and the next auto-increment value now; restoreRows puts them back in their stored order, for
    // every cursor of the table (bookmarks of the rows in between are lost).
    RowsSnapshot snapshotRows() const;
    void restoreRows(const RowsSnapshot &snapshot);
    void saveToFile(const QString &path, PacketFormat format = PacketFormat::Default) const;
    QByteArray saveToBytes(PacketFormat format) const;
    static PacketFormat defaultFormatFor(const QString &path);
    ChangeStamp changeStamp() const;

    // Cursor.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    int recordCount() const;
    int recNo() const;
    void setRecNo(int recNo);
    bool isEmpty() const { return recordCount() == 0; }
    DataSetState state() const { return m_state; }
    bool isModified() const { return m_modified; }

    // Records. insert() is append(): rows keep the order they are added in (the stored order), and a new
    // row takes its place in the current index when it is posted.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Has the views write their pending editor values into the record being edited (post() does it first).
    void updateRecord();

    // Indexes. Named definitions are shared with clones; field names are separated by ";".
    void addIndex(const QString &name, const QString &fields, IndexOptions options = {});
    void clearIndexes();
    QStringList indexNames() const;
    QString indexName() const { return m_indexName; }
    void setIndexName(const QString &name);
    QString indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &fields);

    // A range on the current index: low and high keys, each of the first fields of the index (partial keys).
    void setRange(const QVariantList &low, const QVariantList &high);
    void cancelRange();
    bool hasRange() const { return m_hasRange; }

    // Filters: "F=1 AND (G<>'x' OR NOT H)", "VEDIVOCE=NULL", TRUE/FALSE, bare boolean fields.
    void setFilter(const QString &filter);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Searches. On a miss the position does not move.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool findKey(const QVariantList &values);

    Bookmark bookmark() const;
    // True when the row still exists in the table.
    bool bookmarkValid(const Bookmark &bookmark) const;
    // Goes to the row; false (the position does not move) when the row is gone or outside the range and filter.
    bool gotoBookmark(const Bookmark &bookmark);

    // Shares the rows of source with a position, index, range and filter of its own (starting from source's).
    void cloneCursor(ClientDataSet &source);

    // Views: a nesting counter; enabling when not disabled does nothing.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);

    // Reads the values of another row without moving the cursor (views): while the peek lasts, fields read
    // the row at the given 0-based position.
    class Peek {
    public:
        Peek(ClientDataSet &dataSet, int position);
        ~Peek();
        Peek(const Peek &) = delete;
        Peek &operator=(const Peek &) = delete;

    private:
        ClientDataSet &m_dataSet;
        qint64 m_previous;
    };

    Event<ClientDataSet &> &beforeInsert() { return m_beforeInsert; }
    Event<ClientDataSet &> &afterInsert() { return m_afterInsert; }
    Event<ClientDataSet &> &afterPost() { return m_afterPost; }
    Event<ClientDataSet &> &afterDelete() { return m_afterDelete; }
    Event<ClientDataSet &> &afterScroll() { return m_afterScroll; }

    // Next value the auto-increment counter gives.
    qint64 autoIncValue() const;

private:
    friend class Field;
    friend class PacketAccess;

    // Record the fields read: the edit buffer, a peeked row or the current row.
    RecordRef activeRecord() const;
    std::vector<Cell> &editBuffer();
    void checkActive() const;
    void checkInactive() const;
    void checkBrowseMode();
    void fieldAssigned(Field &field);
    void rebuildFieldLookup();
    void attachTable(std::shared_ptr<TableData> table);
    void detachTable();
    void installTable(std::shared_ptr<TableData> table);
    void openTable(std::shared_ptr<TableData> table);
    // Before a change of rows or indexes: a shared table becomes this dataset's own.
    void ownTable();

    // View within index, range and filter.
    void syncView() const;
    void invalidateView() { m_viewVersion = 0; }
    int viewCount() const;
    quint32 viewRow(int position) const;
    int viewPosition(quint32 row) const; // -1 when not visible
    int viewInsertionPosition(quint32 row) const; // visible rows before the row's place in the order
    bool isVisible(quint32 row) const;
    bool passesFilter(quint32 row) const;
    const OrderedIndex &currentOrder() const;

    void moveTo(int position, bool alwaysScroll);
    void moveToRow(quint32 row); // a visible row
    int currentPosition() const;
    void applyIndexDefs();
    void parseFilterIfNeeded();
    std::vector<Cell> keyFromValues(const QVariantList &values, const std::vector<int> &fields) const;
    std::vector<int> parseFieldList(const QString &fields) const;
    // newIds: auto-increment fields just given their counter value.
    void checkUnique(const std::vector<Cell> &cells, qint64 exceptRow, const std::vector<int> &newIds) const;
    void selectOrder(std::shared_ptr<OrderedIndex> order);

    // Notifications.
    template <typename F> void notify(F f);
    bool hasListeningObservers() const;
    // Other cursors of the same table: before a row goes or changes, and after any change.
    enum class ElsewhereChange { Reset, Inserted, Removed, Changed };
    void otherCursorsRowChanging(quint32 row);
    void otherCursorsChanged(ElsewhereChange change, quint32 row = 0);
    void rowChangingElsewhere(quint32 row);
    void changedElsewhere(ElsewhereChange change, quint32 row);
    void replaceLostRow();

    mutable std::vector<std::unique_ptr<Field>> m_fields; // a field object is made when first asked for
    Field &fieldAt(int index) const;
    std::vector<std::unique_ptr<Field>> m_retiredFields; // removed by a load, kept for those that hold them
    QList<FieldDef> m_defs;
    QHash<QString, int> m_fieldLookup; // upper-case name -> index
    QStringList m_lostHandlers; // fields with handlers that the last load removed

    std::vector<IndexEntry> m_indexDefs; // this cursor's definitions, applied to every table it opens
    std::shared_ptr<TableData> m_table;
    std::shared_ptr<OrderedIndex> m_order; // null: stored order
    QString m_indexName;
    QString m_indexFieldNames;
    bool m_hasRange = false;
    std::vector<Cell> m_rangeLow;
    std::vector<Cell> m_rangeHigh;
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<FilterExpression> m_filter;

    mutable quint64 m_viewVersion = 0;
    mutable quint64 m_viewTableVersion = 0;
    mutable quint32 m_lo = 0;
    mutable quint32 m_hi = 0;
    mutable std::vector<quint32> m_filteredRows;
    mutable quint64 m_posTableVersion = 0;
    mutable quint64 m_posSettingsVersion = 0;
    mutable qint64 m_posRow = -1;
    mutable int m_pos = -1;
    int m_pendingPosition = -1;
    int m_changeFrom = -1; // view position of a row another cursor is changing (while views listen)
    int m_lostPosition = -1; // position of the row edited here when another cursor deleted it
    bool m_editRowGone = false; // the row edited here was deleted through another cursor

    qint64 m_row = -1; // current row id, -1 when none
    qint64 m_peekRow = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    std::vector<Cell> m_buffer;
    quint64 m_settingsVersion = 1;

    mutable QString m_lastFieldList; // the last field list parsed, for repeated searches
    mutable std::vector<int> m_lastFields;

    int m_disableCount = 0;
    std::vector<DataSetObserver *> m_observers;

    Event<ClientDataSet &> m_beforeInsert;
    Event<ClientDataSet &> m_afterInsert;
    Event<ClientDataSet &> m_afterPost;
    Event<ClientDataSet &> m_afterDelete;
    Event<ClientDataSet &> m_afterScroll;
};

// Disables a dataset's controls for its lifetime.
class DisableControlsGuard {
public:
    explicit DisableControlsGuard(ClientDataSet &dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet.disableControls();
    }
    ~DisableControlsGuard() { m_dataSet.enableControls(); }
    DisableControlsGuard(const DisableControlsGuard &) = delete;
    DisableControlsGuard &operator=(const DisableControlsGuard &) = delete;

private:
    ClientDataSet &m_dataSet;
};
