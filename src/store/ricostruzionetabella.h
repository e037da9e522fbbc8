#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/fieldtype.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// Table files of the working folder as the schema upgrades read and write them.

// Loads a table file (any packet form); a missing or unreadable file raises the engine's error.
std::unique_ptr<ClientDataSet> CaricaTabella(const QString &cFile);

// Writes the table (by default in the XML UTF-8 form) under a temporary name and moves it over cFile, so that
// a failed write leaves the old file whole.
void ScriviTabella(const ClientDataSet &tabella, const QString &cFile, PacketFormat formato = PacketFormat::XmlUtf8);
// Moves a complete file over another one in a single step.
void SpostaFileTabella(const QString &cDa, const QString &cA);

// Test seam: runs with a file's path just before the upgrades put that file in place (a table written,
// moved or created); a throw stands for a write that fails. Returns the hook it replaces.
using UpgradeWriteHook = std::function<void(const QString &file)>;
UpgradeWriteHook setUpgradeWriteHook(UpgradeWriteHook hook);
void runUpgradeWriteHook(const QString &file);

// A table rebuilt with a changed layout: the old fields in their order and types (widened or retyped
// where asked), then the added fields in the order they were added. Every row keeps its IDUNICO; rows
// without one, or repeating one already taken, get new ids above the highest, and the counter ends
// above the highest id.
class RicostruzioneTabella {
public:
    using GestoreRiga = std::function<void(ClientDataSet &nuova, ClientDataSet &vecchia)>;

    explicit RicostruzioneTabella(ClientDataSet &vecchia);

    // Adds the field when the table lacks it; every row gets the value (a null value leaves it null).
    // A field the table already has is left as it is, values included.
    RicostruzioneTabella &aggiungi(
        const QString &cNome, FieldType tipo, int nDimensione = 0, const QVariant &valore = {});
    // The text field gets at least that width; a wider one keeps its width.
    RicostruzioneTabella &allarga(const QString &cNome, int nLarghezza);
    // The field keeps its place and gets the type and size.
    RicostruzioneTabella &cambiaTipo(const QString &cNome, FieldType tipo, int nDimensione);
    // Rows taken in ascending IDUNICO instead of stored order.
    RicostruzioneTabella &perIdUnico();
    // Runs for each copied row in insert state, before its post; the old row is current in the old table.
    RicostruzioneTabella &perRiga(GestoreRiga gestore);

    // True when a field is added, widened or retyped.
    bool cambiaLayout() const;
    bool aggiunge(const QString &cNome) const;
    // The new table, in memory, open on its first row.
    std::unique_ptr<ClientDataSet> esegui();

private:
    struct CampoAggiunto {
        QString nome;
        FieldType tipo;
        int dimensione;
        QVariant valore;
    };

    ClientDataSet &m_vecchia;
    QList<int> m_dimensioni; // new size per old field
    QList<FieldType> m_tipi; // new type per old field
    QList<CampoAggiunto> m_aggiunti;
    bool m_perIdUnico = false;
    QList<GestoreRiga> m_gestori;
};
