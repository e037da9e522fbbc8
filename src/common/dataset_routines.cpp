/*
 * Works on the records of a ClientDataSet: posts, copies, duplicates, renumbers, reorders and
 * deletes them, and collects the descendants of a tree node. A Field taken from a dataset follows
 * its cursor, so values needed after a move or an append are copied out first. Writes go through
 * edit or append, then setting the fields, then post. Routines that move the cursor do not in
 * general bring it back.
 */
#include "dataset_routines.h"

#include "griglie.h"
#include "messaggi.h"
#include "platform/dataset/clientdataset.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// Restores the dataset's index on every exit path.
class IndiceGuard {
public:
    // Both the index name and the field list are kept, since a dataset may be sorted in either
    // way; on restoring, a name takes precedence over the list.
    explicit IndiceGuard(ClientDataSet &dataSet)
        : m_dataSet(dataSet)
        , m_nome(dataSet.indexName())
        , m_campi(dataSet.indexFieldNames())
    {
    }
    ~IndiceGuard()
    {
        // A destructor must not let an exception out, as that would end the program. An edit still
        // open is posted before the index changes.
        try {
            PostSeInModifica(m_dataSet);
            if (!m_nome.isEmpty())
                m_dataSet.setIndexName(m_nome);
            else
                m_dataSet.setIndexFieldNames(m_campi);
        } catch (...) {
            // Leaving through another failure: that one reaches the caller.
        }
    }
    IndiceGuard(const IndiceGuard &) = delete;
    IndiceGuard &operator=(const IndiceGuard &) = delete;

private:
    ClientDataSet &m_dataSet;
    QString m_nome;
    QString m_campi;
};

// Depth first, each node before its children: if 1 has children 2 and 3, and 2 has child 4, the
// list becomes 1, 2, 4, 3. The starting node is included.
void discendenti(ClientDataSet &dataSet, qint64 id, QStringList &lista, QSet<qint64> &visti)
{
    lista.append(QString::number(id));
    visti.insert(id);
    Field &padre = dataSet.fieldByName(QStringLiteral("PADRE"));
    Field &idUnico = dataSet.fieldByName(QStringLiteral("IDUNICO"));
    if (!dataSet.locate(QStringLiteral("PADRE"), {id}))
        return;
    // Stops at the first record of another parent, so the active index must keep the children of
    // one parent together. A null PADRE ends the walk even when the id sought is 0.
    while (!dataSet.eof() && !padre.isNull() && padre.asLargeInt() == id) {
        const qint64 figlio = idUnico.asLargeInt();
        // Guards against loops in the data: if 5 is the parent of 7 and 7 of 5, the recursion
        // would otherwise never end.
        if (!visti.contains(figlio)) {
            // The recursive call moves the same cursor, so the place among the siblings is marked
            // and taken up again afterwards.
            const Bookmark segno = dataSet.bookmark();
            discendenti(dataSet, figlio, lista, visti);
            dataSet.gotoBookmark(segno);
        }
        dataSet.next();
    }
}

} // namespace

void PostSeInModifica(ClientDataSet &dataSet)
{
    // Does nothing on a closed dataset or one without an open edit, so callers need not check the
    // state.
    if (dataSet.isActive() && (dataSet.state() == DataSetState::Edit || dataSet.state() == DataSetState::Insert))
        dataSet.post();
}

void PostTabelleForm(const QList<ClientDataSet *> &tabelle)
{
    for (ClientDataSet *tabella : tabelle) {
        if (tabella)
            PostSeInModifica(*tabella);
    }
}

QVariant CopiaValoreCampo(ClientDataSet &dataSet, const QString &cCampoOrigine, const QString &cCampoDestinazione)
{
    Field &origine = dataSet.fieldByName(cCampoOrigine);
    Field &destinazione = dataSet.fieldByName(cCampoDestinazione);
    dataSet.edit();
    const QVariant valore = origine.value();
    destinazione.setValue(valore);
    dataSet.post();
    return valore;
}

void CopiaCampiRecord(ClientDataSet &origine, ClientDataSet &destinazione, bool lAppendi, bool lPost)
{
    // The source's values are read first: the target may be a clone of the source.
    QList<QVariant> valori;
    QList<Field *> campi;
    for (int i = 0; i < destinazione.fieldCount(); ++i) {
        Field &campo = destinazione.field(i);
        // Autoincrement fields are left out so that the target keeps its own number. Fields are
        // matched by name, and those the source lacks are not written.
        if (campo.dataType() == ftAutoInc)
            continue;
        if (const Field *sorgente = origine.findField(campo.name())) {
            valori.append(sorgente->value());
            campi.append(&campo);
        }
    }
    if (lAppendi)
        destinazione.append();
    else
        destinazione.edit();
    for (qsizetype i = 0; i < campi.size(); ++i)
        campi.at(i)->setValue(valori.at(i));
    // Without lPost the record stays open, for the caller to fill in further and post.
    if (lPost)
        destinazione.post();
}

bool DuplicaRecord(ClientDataSet &dataSet)
{
    if (dataSet.isEmpty())
        return false;
    QList<QVariant> valori;
    QList<int> campi;
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        if (dataSet.field(i).dataType() != ftAutoInc) {
            valori.append(dataSet.field(i).value());
            campi.append(i);
        }
    }
    // From here the cursor is on the new record; the values of the source can only come from the
    // lists filled above.
    dataSet.append();
    for (qsizetype i = 0; i < campi.size(); ++i)
        dataSet.field(campi.at(i)).setValue(valori.at(i));
    dataSet.post();
    Field *ordine = dataSet.findField(QStringLiteral("ORDINE"));
    Field *idUnico = dataSet.findField(QStringLiteral("IDUNICO"));
    if (ordine && idUnico) {
        dataSet.edit();
        // ORDINE was copied too and would tie with the source record. It takes the IDUNICO that
        // the posted record carries: 58 gives ORDINE 58.
        ordine->setAsInteger(idUnico->asLargeInt());
        dataSet.post();
    }
    return true;
}

qint64 SpostaOrdine(ClientDataSet &dataSet, const QString &cCampoOrdine, qint64 nPasso)
{
    PostSeInModifica(dataSet);
    DisableControlsGuard controlli(dataSet);
    Field &campo = dataSet.fieldByName(cCampoOrdine);
    const qint64 corrente = campo.asLargeInt();
    // Makes room at the current position, walking up from the end of a dataset sorted by this
    // field. With orders 10, 20, 30, the cursor on 20 and a step of 10, 30 becomes 40, then 20
    // becomes 30, and 10 ends the loop; the 20 returned is now free. Starting from the largest
    // keeps the records in order while they are renumbered.
    dataSet.last();
    while (!dataSet.bof() && !dataSet.isEmpty()) {
        const qint64 valore = campo.asLargeInt();
        if (valore < corrente)
            break;
        dataSet.edit();
        campo.setAsInteger(valore + nPasso);
        dataSet.post();
        dataSet.prior();
    }
    return corrente;
}

void ElencoIdDiscendenti(ClientDataSet &dataSet, qint64 nId, QStringList &lista)
{
    // Built before the index is changed, so that it remembers the caller's. It restores the index
    // only, not the record the cursor was on.
    IndiceGuard indice(dataSet);
    PostSeInModifica(dataSet);
    dataSet.setIndexName(QStringLiteral("PrimaryIndex"));
    QSet<qint64> visti;
    // Ids already in the list count as visited, so those nodes and their branches are not added
    // again when met as children; entries that are not numbers are ignored.
    for (const QString &voce : std::as_const(lista)) {
        bool ok = false;
        const qint64 id = voce.toLongLong(&ok);
        if (ok)
            visti.insert(id);
    }
    discendenti(dataSet, nId, lista, visti);
}

void SpostaRecord(ClientDataSet &dataSet, bool lSu, const QString &cCampoId, const QString &cCampoOrdine,
    const QString &cCampoGruppo, qint64 nValoreGruppo)
{
    DisableControlsGuard controlli(dataSet);
    if (dataSet.isEmpty())
        return;
    PostSeInModifica(dataSet);
    Field &ordine = dataSet.fieldByName(cCampoOrdine);
    Field &id = dataSet.fieldByName(cCampoId);
    Field *gruppo = cCampoGruppo.isEmpty() ? nullptr : dataSet.findField(cCampoGruppo);
    // Copied before the move, because afterwards the same Field objects read the neighbour's
    // values.
    const QVariant o = ordine.value();
    const QVariant k = id.value();
    const qint64 g = gruppo ? gruppo->asLargeInt() : nValoreGruppo;

    // Stays empty unless a neighbour has given up its order, so a record at the first or last
    // position is left unchanged.
    std::optional<QVariant> e;
    if (lSu)
        dataSet.prior();
    else
        dataSet.next();
    if (!(lSu ? dataSet.bof() : dataSet.eof())) {
        if (nValoreGruppo == g || (gruppo && gruppo->asLargeInt() == g)) {
            e = ordine.value();
            dataSet.edit();
            ordine.setValue(o);
            dataSet.post();
        }
    }
    // Posting the neighbour may re-sort the dataset, so the record is found again by its id, not
    // by stepping back. Moving B (20) above A (10): A takes 20, then B is located and takes the
    // saved 10. The search also runs when nothing was swapped, to return to the starting record.
    if (dataSet.locate(cCampoId, {k}) && e) {
        dataSet.edit();
        ordine.setValue(*e);
        dataSet.post();
    }
}

bool EliminaRigheSelezionate(
    ClientDataSet &dataSet, QAbstractItemView *vista, const QString &cDomandaUna, const QString &cDomandaPiu)
{
    if (!dataSet.isActive() || dataSet.isEmpty())
        return false;
    const QList<int> righe = RigheSelezionate(vista);
    const QString domanda = righe.size() < 2 ? cDomandaUna : cDomandaPiu;
    // An empty question deletes without asking. The pending edit is posted only after this point,
    // so a refusal leaves it open.
    if (!domanda.isEmpty() && !ConfermaSiNo(domanda, MessageButton::No))
        return false;
    PostSeInModifica(dataSet);
    // Bottom up, so the rows still to delete keep their numbers.
    QAbstractItemModel *modello = vista ? vista->model() : nullptr;
    for (auto it = righe.crbegin(); it != righe.crend(); ++it) {
        if (modello && modello->removeRows(*it, 1))
            continue;
        // A view whose model does not delete rows: its rows are the dataset's positions.
        if (*it < dataSet.recordCount()) {
            // View rows count from 0 and record numbers from 1: row 4 is record 5.
            dataSet.setRecNo(*it + 1);
            dataSet.remove();
        }
    }
    SelezionaRigaCorrente(vista);
    return true;
}

std::unique_ptr<ClientDataSet> CursoreTabella(ClientDataSet &tabella)
{
    auto c = std::make_unique<ClientDataSet>();
    c->cloneCursor(tabella);
    // Index, range and filter are cleared after cloning, so that restrictions set on the table do
    // not hide records from this cursor. The caller owns the result.
    c->setIndexName(QString());
    c->cancelRange();
    c->setFiltered(false);
    return c;
}
