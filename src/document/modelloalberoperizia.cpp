/*
 * Turns the flat rows of a table model into a two-column tree and keeps the two in step.
 * ricostruisci reads and orders the rows and lays the nodes out in m_nodi, where a node's position
 * doubles as the internal id of its indexes; numera then adds the numbers worked out by the report
 * composer. Structural signals of the flat model lead to a full reset, while righeCambiate gets by
 * with repainting when no node has moved. Reads and writes go back to the flat model through the
 * node's nRiga, and CollegaAlberoPerizia ties a view's current node to the table's current row in
 * both directions.
 */
#include "modelloalberoperizia.h"

#include "composition/alberoperizia.h"
#include "platform/dbui/datasettablemodel.h"

#include <QApplication>
#include <QFont>
#include <QItemSelectionModel>
#include <QPalette>
#include <QSet>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <tuple>

QStringList ModelloAlberoPerizia::campi()
{
    return {QStringLiteral("DESCRIZIONE"), QStringLiteral("DASTAMPARE"), QStringLiteral("IDUNICO"),
        QStringLiteral("PADRE"), QStringLiteral("ORDINE"), QStringLiteral("TIPONODO"), QStringLiteral("TESTO")};
}

ModelloAlberoPerizia::ModelloAlberoPerizia(DataSetTableModel *righe, std::function<int()> nLotti, QObject *parent)
    : QAbstractItemModel(parent)
    , m_righe(righe)
    , m_nLotti(std::move(nLotti))
{
    // Internal ids are positions in m_nodi, so a rebuild makes the old indexes meaningless: it has
    // to stand between the begin and end of a reset, which makes views drop them.
    const auto daCapo = [this] {
        beginResetModel();
        ricostruisci();
        endResetModel();
    };
    connect(righe, &QAbstractItemModel::modelReset, this, daCapo);
    connect(righe, &QAbstractItemModel::layoutChanged, this, daCapo);
    connect(righe, &QAbstractItemModel::rowsInserted, this, daCapo);
    connect(righe, &QAbstractItemModel::rowsRemoved, this, daCapo);
    connect(righe, &QAbstractItemModel::rowsMoved, this, daCapo);
    connect(righe, &QAbstractItemModel::dataChanged, this, &ModelloAlberoPerizia::righeCambiate);
    ricostruisci();
}

qint64 ModelloAlberoPerizia::valore(int nRiga, Colonna colonna) const
{
    // A null or non-numeric value converts to 0, so a row without PADRE counts as a top node.
    return m_righe->data(m_righe->index(nRiga, colonna), DataSetTableModel::ValueRole).toLongLong();
}

void ModelloAlberoPerizia::ricostruisci()
{
    m_nodi.clear();
    m_radici.clear();
    const int nRighe = m_righe ? m_righe->rowCount() : 0;
    // -1 marks a row that has no node yet; indiceDellaRiga answers such a row with an invalid
    // index.
    m_nodoDellaRiga.assign(size_t(nRighe), -1);
    struct Riga {
        int nRiga;
        qint64 nId, nPadre, nOrdine;
    };
    std::vector<Riga> righe;
    QHash<qint64, int> rigaDellId;
    m_posto.clear();
    for (int r = 0; r < nRighe; ++r) {
        righe.push_back({r, valore(r, IdUnico), valore(r, Padre), valore(r, Ordine)});
        m_posto.push_back({righe.back().nId, righe.back().nPadre, righe.back().nOrdine});
        rigaDellId.insert(righe.back().nId, r);
    }
    // Sorting once here is enough to order every group of siblings, because the loop below hands
    // the rows out in this order. IDUNICO breaks ties of ORDINE, which std::sort alone would leave
    // in no fixed order.
    std::sort(righe.begin(), righe.end(),
        [](const Riga &a, const Riga &b) { return std::tie(a.nOrdine, a.nId) < std::tie(b.nOrdine, b.nId); });
    // The top holds the nodes of PADRE 0 and those whose parent is missing, so that no node is out of reach.
    QHash<qint64, std::vector<int>> figli;
    std::vector<int> cima;
    for (const Riga &r : righe) {
        if (r.nPadre == 0 || r.nPadre == r.nId || !rigaDellId.contains(r.nPadre))
            cima.push_back(r.nRiga);
        else
            figli[r.nPadre].push_back(r.nRiga);
    }
    // Depth first without recursion; rows on a loop of PADRE links are reached once at most.
    struct Passo {
        int nRiga, nPadre;
    };
    std::vector<Passo> pila;
    // The stack gives back the last row pushed, so siblings go in reversed: for a top of A, B, C
    // the pushes are C, B, A and A comes out first.
    for (auto it = cima.rbegin(); it != cima.rend(); ++it)
        pila.push_back({*it, -1});
    while (!pila.empty()) {
        const Passo p = pila.back();
        pila.pop_back();
        // Two rows with the same IDUNICO both find the same children in figli and push them twice;
        // the first of the two visited keeps them and the second push ends here.
        if (m_nodoDellaRiga[size_t(p.nRiga)] >= 0)
            continue;
        const int n = int(m_nodi.size());
        m_nodoDellaRiga[size_t(p.nRiga)] = n;
        Nodo nodo;
        nodo.nRiga = p.nRiga;
        nodo.nPadre = p.nPadre;
        // This may refer to a vector inside m_nodi, so it must be used before m_nodi.push_back
        // below, which can move the nodes and leave the reference dangling.
        std::vector<int> &fratelli = p.nPadre < 0 ? m_radici : m_nodi[size_t(p.nPadre)].aFigli;
        nodo.nPosizione = int(fratelli.size());
        fratelli.push_back(n);
        m_nodi.push_back(std::move(nodo));
        const auto f = figli.constFind(valore(p.nRiga, IdUnico));
        if (f == figli.constEnd())
            continue;
        for (auto it = f->rbegin(); it != f->rend(); ++it)
            pila.push_back({*it, n});
    }
    numera();
}

void ModelloAlberoPerizia::numera()
{
    ClientDataSet *tabella = m_righe ? m_righe->dataSet() : nullptr;
    // During an edit or insert the numbers are left as they are: blank after a rebuild, the
    // previous ones when called from righeCambiate.
    if (!tabella || !tabella->isActive() || tabella->state() != DataSetState::Browse)
        return;
    // The composer's numbering, read on a cursor of its own so the table does not move.
    ClientDataSet cursore;
    cursore.cloneCursor(*tabella);
    const StrutturaPerizia struttura = LeggiStrutturaPerizia(cursore, m_nLotti ? m_nLotti() : 0);
    QHash<qint64, QString> numeri;
    for (const VocePerizia &v : struttura.aVoci)
        numeri.insert(v.nId,
            v.lCapitolo ? QString::number(v.nCapitolo) + u'.'
                        : QString::number(v.nCapitolo) + u'.' + QString::number(v.nParagrafo));
    QSet<qint64> lotto;
    for (const ParagrafoLotto &p : struttura.aParagrafiLotto)
        lotto.insert(p.nId);
    // A node missing from the composer's entries gets an empty number, which also clears one it
    // had before.
    for (Nodo &n : m_nodi) {
        const qint64 id = valore(n.nRiga, IdUnico);
        n.cNumero = numeri.value(id);
        n.lParagrafoLotto = lotto.contains(id);
    }
}

void ModelloAlberoPerizia::righeCambiate(const QModelIndex &da, const QModelIndex &a)
{
    const auto tocca = [&](int c) { return da.column() <= c && c <= a.column(); };
    // A posted row announces all its columns: the tree is built again only when its place did change.
    if (tocca(IdUnico) || tocca(Padre) || tocca(Ordine)) {
        // Example: posting a new title announces ORDINE too, but the stored IDUNICO, PADRE and
        // ORDINE still match, so there is no reset and the view keeps its open nodes. Changing
        // ORDINE from 3 to 1 differs from m_posto and rebuilds the tree.
        for (int r = da.row(); r <= a.row(); ++r) {
            const bool lNota = r >= 0 && r < int(m_posto.size());
            if (!lNota || m_posto[size_t(r)] != Posto {valore(r, IdUnico), valore(r, Padre), valore(r, Ordine)}) {
                beginResetModel();
                ricostruisci();
                endResetModel();
                return;
            }
        }
    }
    // Switching one node's printing can shift the numbers of nodes whose rows did not change, so
    // the old numbers are kept to find those that need repainting.
    std::vector<QString> prima;
    for (const Nodo &n : m_nodi)
        prima.push_back(n.cNumero);
    if (tocca(DaStampare) || tocca(TipoNodo) || tocca(Testo))
        numera();
    for (size_t i = 0; i < m_nodi.size(); ++i) {
        const Nodo &n = m_nodi[i];
        const bool lRiga = n.nRiga >= da.row() && n.nRiga <= a.row();
        if (!lRiga && prima[i] == n.cNumero)
            continue;
        // A changed row repaints both columns; a node that was merely renumbered needs column 0,
        // where the number is shown.
        const QModelIndex sinistra = createIndex(n.nPosizione, 0, quintptr(i));
        emit dataChanged(sinistra, lRiga ? sinistra.siblingAtColumn(1) : sinistra);
    }
}

const ModelloAlberoPerizia::Nodo *ModelloAlberoPerizia::nodo(const QModelIndex &indice) const
{
    // An index of another model could carry an internal id that happens to fit, so the model is
    // checked before the id is used. The pointer returned holds until the next rebuild of m_nodi.
    if (!indice.isValid() || indice.model() != this || indice.internalId() >= m_nodi.size())
        return nullptr;
    return &m_nodi[indice.internalId()];
}

QModelIndex ModelloAlberoPerizia::indiceDellaRiga(int nRiga, int nColonna) const
{
    if (nRiga < 0 || nRiga >= int(m_nodoDellaRiga.size()) || m_nodoDellaRiga[size_t(nRiga)] < 0)
        return {};
    const int n = m_nodoDellaRiga[size_t(nRiga)];
    return createIndex(m_nodi[size_t(n)].nPosizione, nColonna, quintptr(n));
}

int ModelloAlberoPerizia::rigaDelNodo(const QModelIndex &indice) const
{
    const Nodo *n = nodo(indice);
    return n ? n->nRiga : -1;
}

QString ModelloAlberoPerizia::numero(const QModelIndex &indice) const
{
    const Nodo *n = nodo(indice);
    return n ? n->cNumero : QString();
}

QModelIndex ModelloAlberoPerizia::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount() || row < 0)
        return {};
    const std::vector<int> *fratelli = &m_radici;
    if (parent.isValid()) {
        const Nodo *p = nodo(parent);
        if (!p)
            return {};
        fratelli = &p->aFigli;
    }
    if (row >= int(fratelli->size()))
        return {};
    return createIndex(row, column, quintptr((*fratelli)[size_t(row)]));
}

QModelIndex ModelloAlberoPerizia::parent(const QModelIndex &child) const
{
    const Nodo *n = nodo(child);
    if (!n || n->nPadre < 0)
        return {};
    // Parents are given in column 0, matching rowCount, which reports no children under column 1.
    return createIndex(m_nodi[size_t(n->nPadre)].nPosizione, 0, quintptr(n->nPadre));
}

int ModelloAlberoPerizia::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_radici.size());
    if (parent.column() != 0)
        return 0;
    const Nodo *n = nodo(parent);
    return n ? int(n->aFigli.size()) : 0;
}

int ModelloAlberoPerizia::columnCount(const QModelIndex &) const
{
    // These two are the first two columns of the flat model, so a tree column number can be passed
    // to m_righe unchanged.
    return 2;
}

QVariant ModelloAlberoPerizia::data(const QModelIndex &index, int role) const
{
    const Nodo *n = nodo(index);
    if (!n || !m_righe)
        return {};
    const QModelIndex sorgente = m_righe->index(n->nRiga, index.column());
    if (index.column() == DaStampare)
        return m_righe->data(sorgente, role);
    const int nTipo = int(valore(n->nRiga, TipoNodo));
    switch (role) {
    case Qt::DisplayRole: {
        // The number is added for display alone. Qt::EditRole falls to the default case and
        // returns the bare title, so an editor does not write "2.3 " back into DESCRIZIONE.
        const QString cTitolo = m_righe->data(sorgente, role).toString();
        return n->cNumero.isEmpty() ? cTitolo : n->cNumero + u' ' + cTitolo;
    }
    case Qt::DecorationRole:
        return QApplication::style()->standardIcon(nTipo == nodoCapitolo ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    case Qt::FontRole:
        // A chapter at the top of the tree keeps the plain font; the bold one is for chapters that
        // have a parent.
        if (nTipo == nodoCapitolo && n->nPadre >= 0) {
            QFont grassetto = QApplication::font();
            grassetto.setBold(true);
            return grassetto;
        }
        return {};
    case Qt::ForegroundRole:
        // What is not printed is shown greyed.
        if (!m_righe->data(m_righe->index(n->nRiga, DaStampare), DataSetTableModel::ValueRole).toBool())
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::ToolTipRole:
        if (n->lParagrafoLotto)
            return QStringLiteral("Paragrafo stampato per ogni lotto");
        if (nTipo == nodoVerbale)
            return QStringLiteral("Verbale di giuramento, stampato a parte");
        return {};
    default:
        return m_righe->data(sorgente, role);
    }
}

bool ModelloAlberoPerizia::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Nodo *n = nodo(index);
    // Nothing is stored in the tree: the flat model takes the value, and its dataChanged comes
    // back through righeCambiate to repaint the node.
    return n && m_righe && m_righe->setData(m_righe->index(n->nRiga, index.column()), value, role);
}

Qt::ItemFlags ModelloAlberoPerizia::flags(const QModelIndex &index) const
{
    const Nodo *n = nodo(index);
    if (!n || !m_righe)
        return Qt::NoItemFlags;
    // The rows' flags, but a node may have children.
    return m_righe->flags(m_righe->index(n->nRiga, index.column())) & ~Qt::ItemNeverHasChildren;
}

QVariant ModelloAlberoPerizia::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == Descrizione ? QStringLiteral("Capitoli e paragrafi") : QStringLiteral("Da stampare");
}

void CollegaAlberoPerizia(QTreeView *vista, ModelloAlberoPerizia *modello)
{
    // The view must already show modello when this is called: setModel gives a view a new
    // selection model, and the connection below is made on the one it has now. It also lets the
    // view's own reset handling run before expandAll.
    DataSetTableModel *righe = modello->righe();
    const auto seguiTabella = [vista, modello, righe] {
        const QModelIndex corrente
            = modello->indiceDellaRiga(righe->currentRow(), qMax(0, vista->currentIndex().column()));
        // Together with the row comparison in the currentChanged handler, this stops the two sides
        // from calling each other endlessly: each moves the other only when it stands elsewhere.
        if (corrente.isValid() && corrente != vista->currentIndex())
            vista->setCurrentIndex(corrente);
    };
    QObject::connect(modello, &QAbstractItemModel::modelReset, vista, [vista, seguiTabella] {
        vista->expandAll();
        seguiTabella();
    });
    QObject::connect(righe, &DataSetTableModel::currentRowChanged, vista, seguiTabella);
    QObject::connect(vista->selectionModel(), &QItemSelectionModel::currentChanged, vista,
        [modello, righe](const QModelIndex &corrente) {
            const int nRiga = modello->rigaDelNodo(corrente);
            // An invalid index gives -1, so a reset that clears the view's current node does not
            // move the table.
            if (nRiga >= 0 && righe->currentRow() != nRiga)
                righe->setCurrentRow(nRiga);
        });
    // The tree was filled in the model's constructor, before any signal could reach the view, so
    // the first opening and positioning are done by hand.
    vista->expandAll();
    seguiTabella();
}
