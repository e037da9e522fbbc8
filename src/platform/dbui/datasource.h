#pragma once

#include "platform/dataset/clientdataset.h"

#include <QObject>
#include <memory>
#include <vector>

// What a bound editor does when the record is about to be posted: it writes what it holds. Called directly
// by the data source (not through a signal), so that a value the field refuses raises to the caller of post().
class RecordWriter {
public:
    virtual void writeRecord() = 0;

protected:
    ~RecordWriter() = default;
};

// What the views and editors of a form are bound through: a dataset and an enabled flag. A disabled data
// source, or one without an open dataset, shows nothing; enabling it again or changing its dataset resets
// every view. The dataset's notifications are passed on as signals (silenced while its controls are
// disabled; enabling them sends reset).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(ClientDataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet *dataSet);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled with an open dataset: the views show it.
    bool isActive() const;

    // Editors that write their pending values before each post, in the order they were added.
    void addRecordWriter(RecordWriter *writer);
    void removeRecordWriter(RecordWriter *writer);

signals:
    // Anything may have changed: the views read everything again.
    void reset();
    // Positions are 0-based within the dataset's index, range and filter, as the dataset's observers get them.
    void rowInserted(int position);
    void rowRemoved(int position);
    void rowChanged(int from, int to);
    void currentChanged();
    void stateChanged();
    void fieldChanged(Field *field);
    // The record is about to be posted, and the record writers have written (sent also while disabled).
    void updateRecord();

private:
    class Observer;
    friend class Observer;

    std::unique_ptr<Observer> m_observer;
    std::vector<RecordWriter *> m_writers;
    ClientDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
};
