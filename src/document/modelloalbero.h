#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <vector>

// Kinds of the nodes of the navigation tree; the page shown for a node depends on its kind.
enum TipoNodoAlbero : int {
    NodoLotto = 0,
    NodoFabbricato = 2,
    NodoAltraDocumentazione = 4,
    NodoValori = 5,
    NodoSuperfici = 6,
    NodoSopralluoghi = 8,
    NodoFotografie = 9,
    NodoIpocatastale = 10,
    NodoUrbanistica = 11,
    NodoAtti = 12,
    NodoServitu = 13,
    NodoCertificazioni = 14,
    NodoVincoli = 15,
    NodoTerreno = 18,
    NodoConfrontoDiretto = 21,
    NodoMCA = 22,
    NodoCapitalizzazione = 23,
    NodoCostApproach = 24,
    NodoStatoPossesso = 25,
    NodoFormalita = 26,
    NodoGiudizi = 27,
    NodoSpese = 28,
    NodoStimaLibera = 29,
};

// The navigation tree of lots, properties and their sections. It holds no data of its own: it is rebuilt
// from the tables. Column 0 is the caption, column 1 the lot id on a lot node and the property id below it,
// column 2 the property id on property nodes only.
class ModelloAlberoImmobili : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Ruolo { TipoNodoRole = Qt::UserRole + 1, IdRole, IdImmobileRole, VisibileRole };

    explicit ModelloAlberoImmobili(QObject *parent = nullptr);
    ~ModelloAlberoImmobili() override;

    void pulisci();
    QModelIndex aggiungi(const QModelIndex &padre, int nTipo, const QString &cCaption, int nId, int nIdImmobile = 0);
    void impostaVisibile(const QModelIndex &indice, bool lVisibile);
    void impostaCaption(const QModelIndex &indice, const QString &cCaption);

    int tipo(const QModelIndex &indice) const;
    int id(const QModelIndex &indice) const;
    int idImmobile(const QModelIndex &indice) const;
    QString caption(const QModelIndex &indice) const;
    bool visibile(const QModelIndex &indice) const;
    // 0 for a lot, 1 for a property, 2 for its sections, 3 for the method nodes.
    int livello(const QModelIndex &indice) const;
    // Every node, parents before children.
    QList<QModelIndex> tuttiINodi() const;

    // A property node dropped on another lot: the window moves it (ids of the property and of the lot).
    std::function<void(int nIdImmobile, int nIdLotto)> spostaImmobile;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Nodo;
    Nodo *nodo(const QModelIndex &indice) const;
    QModelIndex indiceDi(Nodo *nodo, int colonna = 0) const;

    std::unique_ptr<Nodo> m_radice;
};
