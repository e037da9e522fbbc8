#pragma once

#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"

#include <QString>
#include <functional>
#include <memory>

// A document for the tests of the open document: a system folder with a professionals archive, a level
// table and a reference report tree, and a working folder with a new document's tables. riempi() gives it
// two lots, three properties, two rows per property in every section table, two subjects and a report tree
// whose sworn-record node is hidden (TIPONODO -1).
class DocumentoDiProva {
public:
    explicit DocumentoDiProva(const QString &root);

    // The ids of the fixture's properties, in their order.
    static constexpr int nImmobili = 3;
    static constexpr int nRighePerImmobile = 2;

    void riempi();
    AmbientePratica ambiente() { return AmbientePratica {config, livelliSistema}; }
    // A document object on the working folder (not loaded yet).
    std::unique_ptr<DocumentoPratica> crea();
    // Writes the system options with the word processor kind given ("1" or "2").
    void scriviTipoWP(const QString &cTipo) const;
    // The document on the working folder, created and loaded the first time.
    DocumentoPratica &aperto();
    // Loads a table of the working folder, changes it and writes it back.
    void modifica(DocTable t, const std::function<void(ClientDataSet &)> &cambia) const;
    QString file(DocTable t) const;
    // Writes the studio's letterhead into the system folder.
    void scriviIntestazione(const QString &cRagioneSociale = QStringLiteral("Studio Tecnico Rossi")) const;

    Configurazione config;
    QString cartella;
    ClientDataSet livelliSistema;

private:
    std::unique_ptr<DocumentoPratica> m_aperto;
};
