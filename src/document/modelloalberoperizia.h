#pragma once

#include "platform/dbui/datasettablemodel.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

class QTreeView;

// The report tree of a document as a tree: the nodes of PADRE 0 at the top, every node under its parent,
// siblings by ORDINE then IDUNICO. Column 0 is the title with the number the composer gives it ("2." for a
// chapter, "2.3" for a paragraph; none for a node not printed, the top node, a lot paragraph), column 1 the
// print switch. Reads and writes through a flat model over the table, whose columns are DESCRIZIONE,
// DASTAMPARE, IDUNICO, PADRE, ORDINE, TIPONODO and TESTO in this order.
class ModelloAlberoPerizia : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Colonna { Descrizione, DaStampare, IdUnico, Padre, Ordine, TipoNodo, Testo };
    static QStringList campi();

    // nLotti gives the document's number of lots, which the lots chapter's numbering depends on.
    ModelloAlberoPerizia(DataSetTableModel *righe, std::function<int()> nLotti, QObject *parent = nullptr);

    DataSetTableModel *righe() const { return m_righe; }
    // The node of a row of the flat model, and back.
    QModelIndex indiceDellaRiga(int nRiga, int nColonna = 0) const;
    int rigaDelNodo(const QModelIndex &indice) const;
    // The number shown before the node's title, empty when it has none.
    QString numero(const QModelIndex &indice) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Nodo {
        int nRiga = -1; // row of the flat model
        int nPadre = -1; // node index, -1 at the top
        int nPosizione = 0; // among its siblings
        std::vector<int> aFigli;
        QString cNumero;
        bool lParagrafoLotto = false;
    };

    void ricostruisci();
    void numera();
    void righeCambiate(const QModelIndex &da, const QModelIndex &a);
    const Nodo *nodo(const QModelIndex &indice) const;
    qint64 valore(int nRiga, Colonna colonna) const;

    QPointer<DataSetTableModel> m_righe;
    std::function<int()> m_nLotti;
    std::vector<Nodo> m_nodi;
    std::vector<int> m_radici;
    std::vector<int> m_nodoDellaRiga;
    // Where each row stood when the tree was built: IDUNICO, PADRE, ORDINE.
    struct Posto {
        qint64 nId, nPadre, nOrdine;
        bool operator==(const Posto &) const = default;
    };
    std::vector<Posto> m_posto;
};

// The tree view over the model: every node opened after each rebuild; its focused node follows the table's
// current record and moves it.
void CollegaAlberoPerizia(QTreeView *vista, ModelloAlberoPerizia *modello);
