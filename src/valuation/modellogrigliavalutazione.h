#pragma once

#include "platform/dbui/datasettablemodel.h"

#include <QHash>
#include <QSet>
#include <QString>

// A dataset grid model with captions and read-only columns of its own.
class ModelloGrigliaValutazione : public DataSetTableModel {
    Q_OBJECT
public:
    using DataSetTableModel::DataSetTableModel;

    void ImpostaDidascalia(const QString &cCampo, const QString &cDidascalia);
    void ImpostaSolaLettura(const QString &cCampo, bool lSolaLettura);
    bool SolaLettura(const QString &cCampo) const { return m_solaLettura.contains(cCampo); }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString campo(int colonna) const;

    QHash<QString, QString> m_didascalie;
    QSet<QString> m_solaLettura;
};

// The footer of a sum column: the sum over the dataset's rows in view, ",0.00"; empty while it is closed.
QString PiedeSomma(ClientDataSet &dataSet, const QString &cCampo);
