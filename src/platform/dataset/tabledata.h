#pragma once

#include "cell.h"
#include "fielddef.h"
#include "orderedindex.h"
#include "storedrow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class ClientDataSet;

// A named index definition of a table and the ordered structure that keeps it.
struct IndexEntry {
    QString name;
    QString fieldNames;
    int options = 0;
    std::shared_ptr<OrderedIndex> order;
};

// The rows a dataset and its clones share. Row ids are stable and never reused until the table is emptied.
struct TableData {
    explicit TableData(QList<FieldDef> fieldDefs);
    TableData(const TableData &) = delete;
    TableData &operator=(const TableData &) = delete;

    QList<FieldDef> defs;
    std::vector<CellKind> kinds; // of each field
    quint64 serial; // identity of this table for bookmarks
    std::vector<RowPtr> rows; // by row id; a removed row is null and not live
    quint32 liveCount = 0;
    qint64 autoIncNext = 1;
    // Bumped by every change of rows or indexes: cursors recompute their views when it moves.
    quint64 version = 1;
    OrderedIndex stored; // stored order (insertion order; the order of a file)
    std::vector<IndexEntry> indexes;
    std::vector<std::weak_ptr<OrderedIndex>> adHoc; // orders made for index field names
    std::vector<ClientDataSet *> cursors;
    // Held by datasets that only read it (see SharedTable): a change goes to a copy.
    bool shared = false;

    bool isLive(quint32 row) const { return row < rows.size() && rows[row]; }
    // One value of a live row, read in place.
    CellView cell(quint32 row, int field) const { return rows[row]->at(field, kinds[size_t(field)]); }
    RecordRef record(quint32 row) const { return RecordRef(*rows[row], kinds); }
    // The values of a live row as cells, for an edit.
    std::vector<Cell> cells(quint32 row) const;
    // Adds a row to every order; returns its id.
    quint32 addRow(const std::vector<Cell> &cells);
    quint32 addRow(RowPtr row);
    void removeRow(quint32 row);
    // Removes every row and frees it; ids start again from 0 under a new serial.
    void clearRows();
    // Replaces a row's values, moving it in every order.
    void updateRow(quint32 row, const std::vector<Cell> &cells);
    // Upper-case field name -> index, made once and shared by the datasets that open the table.
    const QHash<QString, int> &fieldLookup() const;
    // Builds rows for this table (its buffers are reused from row to row).
    RowBuilder builder;
    // Every maintained order (stored, named and ad-hoc), for updates.
    template <typename F> void forEachOrder(F f)
    {
        f(stored);
        for (IndexEntry &e : indexes)
            f(*e.order);
        for (auto it = adHoc.begin(); it != adHoc.end();) {
            if (auto p = it->lock()) {
                f(*p);
                ++it;
            } else {
                it = adHoc.erase(it);
            }
        }
    }
    // The order for a list of field indexes, shared with any cursor that asked for the same list.
    std::shared_ptr<OrderedIndex> orderFor(const std::vector<int> &fields);
    // Raises the counter above every auto-increment value held.
    void raiseAutoInc(qint64 id)
    {
        if (id >= autoIncNext)
            autoIncNext = id + 1;
    }

private:
    mutable QHash<QString, int> m_fieldLookup;
};
