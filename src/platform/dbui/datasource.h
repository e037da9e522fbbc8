#pragma once

#include "platform/dataset/clientdataset.h"

#include <QObject>
#include <memory>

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
    // The record is about to be posted: editors write what they hold (sent also while disabled).
    void updateRecord();

private:
    class Observer;
    friend class Observer;

    std::unique_ptr<Observer> m_observer;
    ClientDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
};
