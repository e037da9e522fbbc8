/*
 * Replaces the import services with stubs, so that a test can check which survey import a window
 * starts, and with which arguments, without reading a real file.
 */
#pragma once

#include "imports/importazioni.h"

#include <QFileInfo>
#include <QStringList>

// Records the survey imports the window asks for; the other imports do nothing.
class ImportazioniFinte : public ServiziImportazione {
public:
    bool EseguiImportazioneVisura(
        const QString &cFile, FinestraDocumento *, bool lFoglio, int nIdImmobile, bool lDaAlbero, bool lNuova) override
    {
        // The folder is dropped, so temporary paths do not matter, and flags print as 1 or 0:
        // "/tmp/a.xml", true, 3, false, true gives "a.xml 1 3 0 1".
        chiamate << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(QFileInfo(cFile).fileName())
                        .arg(lFoglio)
                        .arg(nIdImmobile)
                        .arg(lDaAlbero)
                        .arg(lNuova);
        return lRiuscita;
    }
    bool ConvertiVisuraInFoglio(const QString &, const AmbientePratica &) override { return false; }
    bool EseguiImportazioneRuno(FinestraDocumento *, const QString &, int, int) override { return false; }
    void ImportaDocumentoQV1(FinestraDocumento &, const QString &) override { }
    void ImportaDocumentoQV6(FinestraDocumento &, const QString &) override { }
    void ImportaDatiDaZavoVerediTecnico(ClientDataSet &, bool, const QString &) override { }
    bool EstraiImmaginiDaPDF(Field *, const QString &) override { return false; }
    bool ImportaDisegnoCAD(Field *, const QString &) override { return false; }

    QStringList chiamate;
    // Set to false before the call to play a failed import; the call is recorded all the same.
    bool lRiuscita = true;
};
