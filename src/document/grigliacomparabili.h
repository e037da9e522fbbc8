#pragma once

#include "valuation/grigliamca.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class DataSetTableModel;
class DataSource;

// The comparables grid: one column per comparable of the focused property and the subject last, one row per
// field of the grid's rows (category rows as headings). Values are read and written through a model of the
// comparables table, so an edit runs the table's change handlers as any change does.
class ModelloGrigliaComparabili : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { RigaRole = Qt::UserRole + 100 };
    ModelloGrigliaComparabili(DataSource *sorgente, QObject *parent = nullptr);

    // The rows shown: the grid's visible rows, categories followed by their visible rows.
    void setRighe(const std::vector<RigaGrigliaMCA> &righe);
    const RigaGrigliaMCA *riga(int nRiga) const;
    DataSetTableModel *sorgente() const { return m_sorgente; }
    // The column of the subject, -1 when there is none.
    int colonnaSubject() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QModelIndex sorgenteDi(const QModelIndex &index) const;
    std::vector<RigaGrigliaMCA> m_righe; // flattened
    DataSetTableModel *m_sorgente;
    bool m_lInReimpostazione = false; // setRighe's reset under way
};

// The drop-down of a level row: the levels' descriptions, storing the chosen level's IDUNICO.
class DelegatoGrigliaComparabili : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class GrigliaComparabili : public QTableView {
    Q_OBJECT
public:
    explicit GrigliaComparabili(DataSource *sorgente, QWidget *parent = nullptr);
    ModelloGrigliaComparabili *modello() const { return m_modello; }
    // The button of a row pressed on a cell: the comparable of its column becomes current, then the signal.
    void premiPulsante(const QModelIndex &index);

signals:
    // "PREZZO" (the aligned price), "ALLEGATI" (the comparable's attachments) or "SUPERFICIE" (the commercial
    // surface; on the subject too).
    void pulsantePremuto(const QString &cCampo);

private:
    ModelloGrigliaComparabili *m_modello;
    // The cell and scroll position kept across the model's resets (nested ones count once).
    int m_nReimpostazioni = 0;
    int m_nRigaCorrente = -1;
    int m_nColonnaCorrente = -1;
    int m_nScorrimentoV = 0;
    int m_nScorrimentoH = 0;
};
