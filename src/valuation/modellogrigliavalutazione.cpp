/*
 * Lays captions and read-only marks, both kept by field name, over the dataset grid model, and
 * sums a column for a grid's footer. Since the keys are names, campo translates a column number
 * first and the settings do not depend on column order.
 */
#include "modellogrigliavalutazione.h"

#include "common/numeri_date.h"

void ModelloGrigliaValutazione::ImpostaDidascalia(const QString &cCampo, const QString &cDidascalia)
{
    m_didascalie.insert(cCampo, cDidascalia);
    const int colonna = columnOf(cCampo);
    // A field that is not shown as a column has no header to refresh, but its caption is kept.
    if (colonna >= 0)
        emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

void ModelloGrigliaValutazione::ImpostaSolaLettura(const QString &cCampo, bool lSolaLettura)
{
    if (lSolaLettura)
        m_solaLettura.insert(cCampo);
    else
        m_solaLettura.remove(cCampo);
}

QString ModelloGrigliaValutazione::campo(int colonna) const
{
    const Field *f = fieldAt(colonna);
    // A column without a field gives an empty name, so the lookups need no check of their own.
    return f ? f->name() : QString();
}

QVariant ModelloGrigliaValutazione::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const auto it = m_didascalie.constFind(campo(section));
        if (it != m_didascalie.constEnd())
            return *it;
    }
    return DataSetTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ModelloGrigliaValutazione::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DataSetTableModel::flags(index);
    // Takes the edit flag away and never grants it: what the base model forbids stays forbidden.
    if (m_solaLettura.contains(campo(index.column())))
        f &= ~Qt::ItemIsEditable;
    return f;
}

QString PiedeSomma(ClientDataSet &dataSet, const QString &cCampo)
{
    if (!dataSet.isActive())
        return {};
    double somma = 0;
    const Field &campo = dataSet.fieldByName(cCampo);
    for (int i = 0; i < dataSet.recordCount(); ++i) {
        // The field is looked up once; the Peek made in each pass points it at row i for as long
        // as it lives.
        ClientDataSet::Peek riga(dataSet, i);
        somma += campo.asFloat();
    }
    return FormattaNumero(somma, 2);
}
