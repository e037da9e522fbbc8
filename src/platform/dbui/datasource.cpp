/*
 * Relays one dataset's notifications as the data source's own signals, through a private observer
 * registered with whichever dataset is set. The enabled flag gates the row, field and state
 * signals, but not the request to write the record. Changing the dataset or the flag ends in
 * reset(), so views read everything again.
 */
#include "datasource.h"

#include <algorithm>

class DataSource::Observer : public DataSetObserver {
public:
    explicit Observer(DataSource &source)
        : q(source)
    {
    }

    void dataSetReset(ClientDataSet &) override
    {
        if (q.m_enabled)
            emit q.reset();
    }
    void rowInserted(ClientDataSet &, int position) override
    {
        if (q.m_enabled)
            emit q.rowInserted(position);
    }
    void rowRemoved(ClientDataSet &, int position) override
    {
        if (q.m_enabled)
            emit q.rowRemoved(position);
    }
    void rowChanged(ClientDataSet &, int from, int to) override
    {
        if (q.m_enabled)
            emit q.rowChanged(from, to);
    }
    void currentChanged(ClientDataSet &) override
    {
        if (q.m_enabled)
            emit q.currentChanged();
    }
    void stateChanged(ClientDataSet &) override
    {
        if (q.m_enabled)
            emit q.stateChanged();
    }
    void fieldChanged(ClientDataSet &, Field &field) override
    {
        if (q.m_enabled)
            emit q.fieldChanged(&field);
    }
    // Not gated by m_enabled. An exception from a writer leaves the loop, so later writers do not
    // run and the signal is not sent.
    void updateRecord(ClientDataSet &) override
    {
        // A writer may remove itself or others while it writes.
        const auto writers = q.m_writers;
        // The loop runs over the copy and looks each writer up in the live list: if A removes B
        // while writing, B's pointer is skipped and C still writes.
        for (RecordWriter *w : writers) {
            if (std::find(q.m_writers.begin(), q.m_writers.end(), w) != q.m_writers.end())
                w->writeRecord();
        }
        emit q.updateRecord();
    }
    void dataSetDestroyed(ClientDataSet &) override
    {
        // Cleared before the signal, so slots find no dataset and the destructor does not call
        // removeObserver() on a destroyed one.
        q.m_dataSet = nullptr;
        emit q.reset();
    }

private:
    DataSource &q;
};

DataSource::DataSource(ClientDataSet *dataSet, QObject *parent)
    : QObject(parent)
    , m_observer(std::make_unique<Observer>(*this))
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeObserver(m_observer.get());
}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(m_observer.get());
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(m_observer.get());
    emit reset();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Set before the signal, so isActive() already gives the new answer inside the slots.
    m_enabled = enabled;
    emit reset();
}

bool DataSource::isActive() const
{
    return m_enabled && m_dataSet && m_dataSet->isActive();
}

void DataSource::addRecordWriter(RecordWriter *writer)
{
    // A writer added twice keeps its first place and writes once per post.
    if (std::find(m_writers.begin(), m_writers.end(), writer) == m_writers.end())
        m_writers.push_back(writer);
}

void DataSource::removeRecordWriter(RecordWriter *writer)
{
    m_writers.erase(std::remove(m_writers.begin(), m_writers.end(), writer), m_writers.end());
}
