/*
 * Rebuilds a table with a changed layout and puts table files in place, running a replaceable hook
 * before a write or a move. A rebuild is planned first: the constructor records the types and
 * sizes of the old fields, and aggiungi, allarga and cambiaTipo alter that plan without touching
 * data. esegui then creates the new dataset from the plan and copies the rows across. The old
 * dataset is held by reference, so it must outlive the object, and esegui moves its cursor and
 * drops its filter, range and index order.
 */
#include "ricostruzionetabella.h"

#include "common/dataset_routines.h"
#include "platform/dataset/clientdataset.h"

#include <QFileInfo>
#include <QSet>
#include <filesystem>
#include <system_error>

namespace {

// A function-local static is built on first use, so the hook can be set or run from other
// translation units without depending on their initialization order. It starts empty.
UpgradeWriteHook &writeHook()
{
    static UpgradeWriteHook hook;
    return hook;
}

const QString cIdUnico = QStringLiteral("IDUNICO");

} // namespace

UpgradeWriteHook setUpgradeWriteHook(UpgradeWriteHook hook)
{
    // After the swap the parameter holds the former hook, which goes back to the caller so that it
    // can be restored later.
    std::swap(writeHook(), hook);
    return hook;
}

void runUpgradeWriteHook(const QString &file)
{
    if (writeHook())
        writeHook()(file);
}

std::unique_ptr<ClientDataSet> CaricaTabella(const QString &cFile)
{
    auto tabella = std::make_unique<ClientDataSet>();
    tabella->loadFromFile(cFile);
    return tabella;
}

void ScriviTabella(const ClientDataSet &tabella, const QString &cFile, PacketFormat formato)
{
    runUpgradeWriteHook(cFile);
    tabella.saveToFile(cFile, formato);
}

void SpostaFileTabella(const QString &cDa, const QString &cA)
{
    runUpgradeWriteHook(cA);
    // The error_code overload reports a failed rename without throwing a filesystem_error, so
    // callers see a DataSetError with both paths.
    std::error_code errore;
    // rename replaces the target in one step.
    std::filesystem::rename(
        QFileInfo(cDa).filesystemAbsoluteFilePath(), QFileInfo(cA).filesystemAbsoluteFilePath(), errore);
    if (errore)
        throw DataSetError(QStringLiteral("Impossibile spostare il file \"%1\" in \"%2\": %3")
                               .arg(cDa, cA, QString::fromStdString(errore.message())));
}

RicostruzioneTabella::RicostruzioneTabella(ClientDataSet &vecchia)
    : m_vecchia(vecchia)
{
    // Both lists run parallel to the old fields: entry i describes field i, and the rest of the
    // class relies on that.
    for (int i = 0; i < vecchia.fieldCount(); ++i) {
        m_dimensioni.append(vecchia.field(i).size());
        m_tipi.append(vecchia.field(i).dataType());
    }
}

RicostruzioneTabella &RicostruzioneTabella::aggiungi(
    const QString &cNome, FieldType tipo, int nDimensione, const QVariant &valore)
{
    // The first request for a name wins: a second one with the same name, in upper or lower case,
    // changes neither type nor value.
    if (!m_vecchia.findField(cNome) && !aggiunge(cNome))
        m_aggiunti.append({cNome, tipo, nDimensione, valore});
    return *this;
}

RicostruzioneTabella &RicostruzioneTabella::allarga(const QString &cNome, int nLarghezza)
{
    // An unknown field gives a negative index and is ignored. With a present size of 50, a request
    // for 100 stores 100 and a request for 30 changes nothing.
    const int i = m_vecchia.fieldIndex(cNome);
    if (i >= 0 && m_dimensioni[i] < nLarghezza)
        m_dimensioni[i] = nLarghezza;
    return *this;
}

RicostruzioneTabella &RicostruzioneTabella::cambiaTipo(const QString &cNome, FieldType tipo, int nDimensione)
{
    const int i = m_vecchia.fieldIndex(cNome);
    if (i >= 0) {
        m_tipi[i] = tipo;
        m_dimensioni[i] = nDimensione;
    }
    return *this;
}

RicostruzioneTabella &RicostruzioneTabella::perIdUnico()
{
    m_perIdUnico = true;
    return *this;
}

RicostruzioneTabella &RicostruzioneTabella::perRiga(GestoreRiga gestore)
{
    m_gestori.append(std::move(gestore));
    return *this;
}

// Compares the plan with the old fields. Row handlers and the IDUNICO order do not count as a
// layout change.
bool RicostruzioneTabella::cambiaLayout() const
{
    if (!m_aggiunti.isEmpty())
        return true;
    for (int i = 0; i < m_vecchia.fieldCount(); ++i) {
        if (m_tipi[i] != m_vecchia.field(i).dataType() || m_dimensioni[i] != m_vecchia.field(i).size())
            return true;
    }
    return false;
}

bool RicostruzioneTabella::aggiunge(const QString &cNome) const
{
    for (const CampoAggiunto &campo : m_aggiunti) {
        if (campo.nome.compare(cNome, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::unique_ptr<ClientDataSet> RicostruzioneTabella::esegui()
{
    QList<FieldDef> definizioni = m_vecchia.fieldDefs();
    for (int i = 0; i < definizioni.size(); ++i) {
        definizioni[i].type = m_tipi[i];
        definizioni[i].size = m_dimensioni[i];
    }
    for (const CampoAggiunto &campo : m_aggiunti)
        definizioni.append({campo.nome, campo.tipo, campo.dimensione});

    auto nuova = std::make_unique<ClientDataSet>();
    nuova->setFieldDefs(definizioni);
    nuova->createDataSet();

    m_vecchia.setFiltered(false);
    m_vecchia.cancelRange();
    // The order must be fixed before the two passes below, because idRighe is matched to the rows
    // by position. An empty name means stored order.
    m_vecchia.setIndexFieldNames(m_perIdUnico && m_vecchia.findField(cIdUnico) ? cIdUnico : QString());

    // Ids written directly: each row keeps its own; a missing, non-positive or repeated id gets a new one
    // above the highest.
    Field *idNuovo = nuova->findField(cIdUnico);
    // The numbering below applies only to an auto-increment IDUNICO; with another type both id
    // steps are skipped.
    if (idNuovo && idNuovo->dataType() != ftAutoInc)
        idNuovo = nullptr;
    const Field *idVecchio = idNuovo ? m_vecchia.findField(cIdUnico) : nullptr;
    QList<qint64> idRighe;
    qint64 nIdMassimo = 0;
    if (idNuovo) {
        // This pass over the whole table comes first because a later row may hold the highest id.
        // Ids 5, 5, null, 2 are noted as 5, 0, 0, 2 with a maximum of 5, and the copy pass turns
        // them into 5, 6, 7, 2.
        QSet<qint64> presi;
        for (m_vecchia.first(); !m_vecchia.eof(); m_vecchia.next()) {
            qint64 id = idVecchio && !idVecchio->isNull() ? idVecchio->asLargeInt() : 0;
            if (id <= 0 || presi.contains(id))
                id = 0;
            else
                presi.insert(id);
            idRighe.append(id);
            nIdMassimo = std::max(nIdMassimo, id);
        }
    }

    QList<Field *> campiAggiunti;
    for (const CampoAggiunto &campo : m_aggiunti)
        campiAggiunti.append(&nuova->fieldByName(campo.nome));

    int nRiga = 0;
    for (m_vecchia.first(); !m_vecchia.eof(); m_vecchia.next(), ++nRiga) {
        CopiaCampiRecord(m_vecchia, *nuova, true, false);
        if (idNuovo) {
            const qint64 id = idRighe[nRiga] > 0 ? idRighe[nRiga] : ++nIdMassimo;
            idNuovo->setValue(id);
        }
        for (int i = 0; i < m_aggiunti.size(); ++i) {
            if (!m_aggiunti[i].valore.isNull())
                campiAggiunti[i]->setValue(m_aggiunti[i].valore);
        }
        // Handlers run in the order they were registered, after the id and the default values are
        // set, so they can read or replace both.
        for (const GestoreRiga &gestore : m_gestori)
            gestore(*nuova, m_vecchia);
        nuova->post();
    }
    nuova->first();
    return nuova;
}
