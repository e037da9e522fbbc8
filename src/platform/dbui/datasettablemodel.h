#pragma once

#include "datasource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

// A table model over a dataset's cursor: one row per row of the cursor's current index, range and filter,
// one column per field (or per field of a chosen list). Display and edit texts are the fields' own, so their
// text hooks apply. Follows the dataset's changes; while its controls are disabled the model stays as it
// was and is reset when they are enabled again.
class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the field's native value (null QVariant for null)
        FieldNameRole,
    };

    explicit DataSetTableModel(DataSource *source, QObject *parent = nullptr);
    // Over a dataset through a data source of the model's own.
    explicit DataSetTableModel(ClientDataSet &dataSet, QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    ClientDataSet *dataSet() const;

    // The columns: every field when the list is empty, otherwise these fields in this order (names of fields
    // the dataset lacks are left out).
    void setFieldNames(const QStringList &names);
    QStringList fieldNames() const { return m_fieldNames; }
    // The field shown in a column, nullptr when there is none.
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;

    // A column whose display text is composed from the row: given the dataset at the row drawn and the
    // field's own display text, the text to show.
    using ColumnText = std::function<QString(const ClientDataSet &row, const QString &text)>;
    void setColumnText(int column, ColumnText text);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The row of the dataset's current record, -1 when there is none.
    int currentRow() const { return m_currentRow; }
    // Moves the dataset's cursor to a row (a pending edit is posted first).
    void setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Writes the text through the field (its set-text hook) and posts the row, unless the dataset was already
    // editing that row: then the value joins the edit. A value the field refuses shows the dataset's error
    // through the application's error handler, leaves the row as it was and returns false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    // While a change is being announced the dataset already holds it; rows are read as they were before it.
    struct Pending {
        enum Kind { None, Insert, Remove, Move } kind = None;
        int from = 0;
        int to = 0;
    };

    bool isCell(const QModelIndex &index) const;
    void resetFromDataSet();
    void onRowInserted(int position);
    void onRowRemoved(int position);
    void onRowChanged(int from, int to);
    void onFieldChanged(Field *field);
    void updateCurrentRow();
    void emitRowChanged(int row);
    int positionOf(int row) const;
    int datasetRowCount() const;
    int datasetCurrentRow() const;
    void resolveColumns();

    QPointer<DataSource> m_source;
    QStringList m_fieldNames;
    std::vector<int> m_columns; // field indexes
    int m_rowCount = 0;
    int m_currentRow = -1;
    bool m_readOnly = false;
    Pending m_pending;
    // Rows are being added, removed or reset: the view's current row moves with them and must not move the
    // dataset; afterwards the view is told the dataset's row.
    bool m_restructuring = false;
    void afterRestructuring();
    std::map<int, ColumnText> m_columnTexts;
};
