/*
 * Keeps the navigation tree as linked nodes and presents it to Qt views as a three-column model.
 * The window fills it from the top with aggiungi, passing the index of the parent just obtained,
 * and empties it with pulisci. An index carries a pointer to its node, so lookups go straight to
 * it, and the invisible root stands for the invalid index. Dragging a property onto another lot
 * changes nothing here: the ids are handed to spostaImmobile.
 */
#include "document/modelloalbero.h"

#include <QMimeData>

namespace {
const QString cTipoTrascinamento = QStringLiteral("application/x-valtor-immobile");
}

// A node owns its children and points back to its parent without owning it. Children are held
// through unique_ptr so that their addresses stay the same when the vector grows; the indexes
// given to views depend on that.
struct ModelloAlberoImmobili::Nodo {
    int tipo = 0;
    QString caption;
    int id = 0;
    int idImmobile = 0;
    bool visibile = true;
    Nodo *padre = nullptr;
    std::vector<std::unique_ptr<Nodo>> figli;

    // The row is searched among the siblings rather than stored, so the cost grows with their
    // number. The root answers 0.
    int riga() const
    {
        if (!padre)
            return 0;
        for (size_t i = 0; i < padre->figli.size(); ++i) {
            if (padre->figli[i].get() == this)
                return int(i);
        }
        return 0;
    }
};

ModelloAlberoImmobili::ModelloAlberoImmobili(QObject *parent)
    : QAbstractItemModel(parent)
    , m_radice(std::make_unique<Nodo>())
{
}

ModelloAlberoImmobili::~ModelloAlberoImmobili() = default;

// An invalid index gives the root, never null, so top-level rows need no special case. Callers
// that write to a node must check the index themselves.
ModelloAlberoImmobili::Nodo *ModelloAlberoImmobili::nodo(const QModelIndex &indice) const
{
    return indice.isValid() ? static_cast<Nodo *>(indice.internalPointer()) : m_radice.get();
}

QModelIndex ModelloAlberoImmobili::indiceDi(Nodo *n, int colonna) const
{
    if (!n || n == m_radice.get())
        return {};
    return createIndex(n->riga(), colonna, n);
}

// The nodes are freed here, so an index kept from before points to released memory and must not be
// used again.
void ModelloAlberoImmobili::pulisci()
{
    beginResetModel();
    m_radice->figli.clear();
    endResetModel();
}

QModelIndex ModelloAlberoImmobili::aggiungi(
    const QModelIndex &padre, int nTipo, const QString &cCaption, int nId, int nIdImmobile)
{
    Nodo *p = nodo(padre);
    const int riga = int(p->figli.size());
    // Children hang from column 0, hence the parent is brought to that column. The new row is
    // announced at the end of the list before it is inserted, as Qt requires.
    beginInsertRows(padre.isValid() ? padre.siblingAtColumn(0) : QModelIndex(), riga, riga);
    auto nuovo = std::make_unique<Nodo>();
    nuovo->tipo = nTipo;
    nuovo->caption = cCaption;
    nuovo->id = nId;
    nuovo->idImmobile = nIdImmobile;
    nuovo->padre = p;
    Nodo *n = nuovo.get();
    p->figli.push_back(std::move(nuovo));
    endInsertRows();
    return indiceDi(n);
}

void ModelloAlberoImmobili::impostaVisibile(const QModelIndex &indice, bool lVisibile)
{
    Nodo *n = nodo(indice);
    // An invalid index would otherwise change the root. An unchanged value sends no signal. The
    // flag does not remove the row from the model: rowCount still counts it.
    if (!indice.isValid() || n->visibile == lVisibile)
        return;
    n->visibile = lVisibile;
    emit dataChanged(indiceDi(n, 0), indiceDi(n, 2), {VisibileRole});
}

void ModelloAlberoImmobili::impostaCaption(const QModelIndex &indice, const QString &cCaption)
{
    Nodo *n = nodo(indice);
    if (!indice.isValid() || n->caption == cCaption)
        return;
    n->caption = cCaption;
    emit dataChanged(indiceDi(n, 0), indiceDi(n, 0), {Qt::DisplayRole});
}

int ModelloAlberoImmobili::tipo(const QModelIndex &indice) const
{
    return indice.isValid() ? nodo(indice)->tipo : -1;
}

int ModelloAlberoImmobili::id(const QModelIndex &indice) const
{
    return indice.isValid() ? nodo(indice)->id : 0;
}

int ModelloAlberoImmobili::idImmobile(const QModelIndex &indice) const
{
    return indice.isValid() ? nodo(indice)->idImmobile : 0;
}

QString ModelloAlberoImmobili::caption(const QModelIndex &indice) const
{
    return indice.isValid() ? nodo(indice)->caption : QString();
}

bool ModelloAlberoImmobili::visibile(const QModelIndex &indice) const
{
    return indice.isValid() && nodo(indice)->visibile;
}

// Counts the steps up to the root, starting from -1. A section under a property under a lot passes
// three nodes and gives 2; an invalid index gives -1.
int ModelloAlberoImmobili::livello(const QModelIndex &indice) const
{
    int livello = -1;
    for (Nodo *n = nodo(indice); n && n != m_radice.get(); n = n->padre)
        ++livello;
    return livello;
}

QList<QModelIndex> ModelloAlberoImmobili::tuttiINodi() const
{
    QList<QModelIndex> nodi;
    // Depth first: a node is listed, then its whole subtree, then its next sibling. The indexes
    // hold until the tree next changes.
    std::function<void(Nodo *)> visita = [&](Nodo *n) {
        for (const auto &figlio : n->figli) {
            nodi.append(indiceDi(figlio.get()));
            visita(figlio.get());
        }
    };
    visita(m_radice.get());
    return nodi;
}

QModelIndex ModelloAlberoImmobili::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= 3 || (parent.isValid() && parent.column() != 0))
        return {};
    Nodo *p = nodo(parent);
    if (row >= int(p->figli.size()))
        return {};
    return createIndex(row, column, p->figli[size_t(row)].get());
}

QModelIndex ModelloAlberoImmobili::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // The parent of a lot is the root, which indiceDi turns into the invalid index Qt expects for
    // top-level rows.
    return indiceDi(nodo(child)->padre);
}

int ModelloAlberoImmobili::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodo(parent)->figli.size());
}

int ModelloAlberoImmobili::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant ModelloAlberoImmobili::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Nodo *n = nodo(index);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return n->caption;
        if (index.column() == 1)
            return n->id;
        // An id of 0 means no property, and the cell is left empty rather than showing a zero.
        return n->idImmobile ? QVariant(n->idImmobile) : QVariant();
    case TipoNodoRole:
        return n->tipo;
    case IdRole:
        return n->id;
    case IdImmobileRole:
        return n->idImmobile;
    case VisibileRole:
        return n->visibile;
    default:
        return {};
    }
}

// Properties can be dragged and lots can receive them; sections and method nodes do neither.
Qt::ItemFlags ModelloAlberoImmobili::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (livello(index) == 1)
        f |= Qt::ItemIsDragEnabled;
    if (livello(index) == 0)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

QStringList ModelloAlberoImmobili::mimeTypes() const
{
    return {cTipoTrascinamento};
}

QMimeData *ModelloAlberoImmobili::mimeData(const QModelIndexList &indexes) const
{
    // One property node: its id and its lot's.
    QModelIndex nodo;
    // A selected row can supply one index per column, so the first one at property level is
    // enough. Without a property there is no drag data.
    for (const QModelIndex &i : indexes) {
        if (i.isValid() && livello(i) == 1) {
            nodo = i.siblingAtColumn(0);
            break;
        }
    }
    if (!nodo.isValid())
        return nullptr;
    auto *dati = new QMimeData;
    // Property 7 of lot 2 travels as "7;2". The lot is included so that the target can recognise a
    // drop on the same lot.
    dati->setData(cTipoTrascinamento, QStringLiteral("%1;%2").arg(id(nodo)).arg(id(nodo.parent())).toLatin1());
    return dati;
}

bool ModelloAlberoImmobili::canDropMimeData(
    const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent) const
{
    // Row -1 means dropped on the node itself; a drop between two rows is refused, as is one
    // outside a lot.
    if (!data || !data->hasFormat(cTipoTrascinamento) || row != -1 || !parent.isValid() || livello(parent) != 0)
        return false;
    const QList<QByteArray> parti = data->data(cTipoTrascinamento).split(';');
    // "7;2" is refused on lot 2, where the property already is, and accepted on lot 3.
    return parti.size() == 2 && parti.at(1).toInt() != id(parent);
}

bool ModelloAlberoImmobili::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    // The conditions are checked again at the drop, and without a handler in spostaImmobile
    // nothing is moved.
    if (!canDropMimeData(data, action, row, column, parent) || !spostaImmobile)
        return false;
    const int immobile = data->data(cTipoTrascinamento).split(';').at(0).toInt();
    spostaImmobile(immobile, id(parent));
    // The tree is rebuilt by the window; nothing for the view to remove.
    return false;
}
