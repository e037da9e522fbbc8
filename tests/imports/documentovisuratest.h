/*
 * Gives the import tests a real document behind the FinestraDocumento interface, without a main
 * window. The constructor loads the shipped lookup tables, creates the document's tables in a
 * temporary folder, opens them and posts one lot. That lot stays current, and idLotto and
 * aggiungiImmobile rely on it.
 */
#pragma once

#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"
#include "testsupport.h"

#include <QDir>
#include <memory>

namespace visuratest {

// A new document made in a temporary folder with the shipped system folder, with the main window's
// municipalities and land qualities, and one lot.
class DocumentoVisura : public FinestraDocumento {
public:
    TempFolder temp;
    Configurazione config;
    ClientDataSet valoriCaratteristiche;
    ClientDataSet comuni;
    ClientDataSet qualita;
    // Declared after the datasets and the configuration its environment refers to, so it is
    // destroyed before them.
    std::unique_ptr<DocumentoPratica> doc;
    // Goes up with each freeze and down with each thaw, so balanced calls bring it back to 0.
    int nCongelamenti = 0;

    DocumentoVisura()
    {
        config.cSystemPath = QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema");
        config.cTempPath = temp.path();
        comuni.loadFromFile(QDir(config.cSystemPath).filePath(QStringLiteral("COMUNI.CDS")));
        comuni.setIndexFieldNames(QStringLiteral("COMUNE"));
        qualita.loadFromFile(QDir(config.cSystemPath).filePath(QStringLiteral("QUALITATERRENI.CDS")));
        const QString cartella = temp.filePath(QStringLiteral("1"));
        QDir().mkpath(cartella);
        CreaTabelleDocumento(cartella, 1, config);
        AmbientePratica ambiente {config, valoriCaratteristiche};
        // The environment gets the addresses of members, which outlive this local variable.
        ambiente.ClientDataSetCOMUNIFORLOOKUP = &comuni;
        ambiente.ClientDataSetQUALITATERRENI = &qualita;
        doc = std::make_unique<DocumentoPratica>(ambiente);
        // The folder must be set before ApriTutto, which takes no path of its own.
        doc->cArchivioPath = cartella;
        doc->ApriTutto();
        ClientDataSet &lotti = doc->ClientDataSetLOTTI;
        lotti.append();
        lotti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Lotto 1"));
        lotti.post();
    }

    DocumentoPratica &documento() override { return *doc; }
    void CongelaTutto(bool) override { ++nCongelamenti; }
    void ScongelaTutto(bool) override { --nCongelamenti; }

    int idLotto() const { return doc->ClientDataSetLOTTI.fieldByName(QStringLiteral("IDUNICO")).asInteger(); }

    // An existing property of the document, which becomes the current one.
    int aggiungiImmobile(int nTipo, const QString &cComune);
};

} // namespace visuratest
