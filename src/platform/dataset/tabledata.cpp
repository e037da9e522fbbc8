/*
 * Keeps a table's rows by row id and keeps the orders over them in step with each change. Cells
 * are packed into a new stored row by the shared builder, the row vector takes it, the orders are
 * told, and the version moves so that cursors notice. An order has to see a row while its old
 * values are still readable, so removal and update tell the orders before the row goes, and
 * addition after it is in place.
 */
#include "tabledata.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>

bool isValidFieldName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name[0].isDigit() || name[0] == u'-' || name[0] == u'.')
        return false;
    for (QChar c : name) {
        if (c.isSpace() || c.unicode() < 0x20 || QStringView(u"=<>/\"'&;:").contains(c))
            return false;
    }
    return true;
}

namespace {

quint64 nextSerial()
{
    static quint64 lastSerial = 0;
    return ++lastSerial;
}

} // namespace

TableData::TableData(QList<FieldDef> fieldDefs)
    : defs(std::move(fieldDefs))
    , serial(nextSerial())
    , stored(*this, {})
{
    kinds.reserve(size_t(defs.size()));
    for (const FieldDef &d : defs)
        kinds.push_back(cellKind(d.type));
}

void TableData::clearRows()
{
    // Swapping with an empty vector also gives back the memory of the row list, which clear()
    // would keep.
    std::vector<RowPtr>().swap(rows);
    liveCount = 0;
    forEachOrder([](OrderedIndex &o) { o.clear(); });
    // Row ids start again from 0: bookmarks of the old rows must not find the new ones.
    serial = nextSerial();
    ++version;
}

const QHash<QString, int> &TableData::fieldLookup() const
{
    if (m_fieldLookup.isEmpty()) {
        for (int i = 0; i < defs.size(); ++i)
            m_fieldLookup.insert(defs[i].name.trimmed().toUpper(), i);
    }
    return m_fieldLookup;
}

std::vector<Cell> TableData::cells(quint32 row) const
{
    std::vector<Cell> out(size_t(defs.size()));
    for (int i = 0; i < defs.size(); ++i)
        out[size_t(i)] = cell(row, i).toCell();
    return out;
}

quint32 TableData::addRow(const std::vector<Cell> &cells)
{
    return addRow(builder.build(kinds, cells));
}

quint32 TableData::addRow(RowPtr data)
{
    const quint32 row = quint32(rows.size());
    // Grown by an eighth, not doubled: the spare room of a large table stays small.
    if (rows.size() == rows.capacity())
        rows.reserve(rows.size() + rows.size() / 8 + 16);
    rows.push_back(std::move(data));
    ++liveCount;
    ++version;
    forEachOrder([row](OrderedIndex &o) { o.insert(row); });
    return row;
}

void TableData::removeRow(quint32 row)
{
    if (!isLive(row))
        return;
    forEachOrder([row](OrderedIndex &o) { o.erase(row); });
    rows[row].reset();
    --liveCount;
    ++version;
}

void TableData::updateRow(quint32 row, const std::vector<Cell> &cells)
{
    // Built before the orders are touched, so a failure here leaves the old row and its places
    // intact.
    RowPtr data = builder.build(kinds, cells);
    // Each order takes the row out under its old key and back under the new one.
    forEachOrder([row](OrderedIndex &o) {
        // An order without fields, such as the stored one, does not depend on values: the row
        // keeps its place.
        if (!o.fields().empty())
            o.beforeChange(row);
    });
    rows[row] = std::move(data);
    forEachOrder([row](OrderedIndex &o) {
        if (!o.fields().empty())
            o.afterChange(row);
    });
    ++version;
}

std::shared_ptr<OrderedIndex> TableData::orderFor(const std::vector<int> &fields)
{
    for (const IndexEntry &e : indexes) {
        if (e.order->fields() == fields)
            return e.order;
    }
    for (const auto &w : adHoc) {
        if (auto p = w.lock(); p && p->fields() == fields)
            return p;
    }
    auto order = std::make_shared<OrderedIndex>(*this, fields);
    order->rebuild();
    // Held weakly: the order lives as long as a caller keeps it, and forEachOrder drops the
    // expired entry.
    adHoc.push_back(order);
    return order;
}
