#pragma once

#include <QString>

// The folders and program-wide settings read at start-up. One object, owned by the main window and handed
// to whoever needs it; tests build their own.
struct Configurazione {
    QString cBinPath; // program folder
    QString cTempPath; // temporary folder: working folders of open documents, outputs
    // This running program's own folder inside the temporary folder, for the scratch files of fixed names
    // (VAM.CDS, TEMPPDF, STIMALIBERA, TICKET), so that two running copies never share one; empty: cTempPath.
    QString cScratchPath;
    const QString &cartellaScratch() const { return cScratchPath.isEmpty() ? cTempPath : cScratchPath; }
    QString cTestiPath; // base texts
    QString cDataPath; // documents
    QString cSystemPath; // system tables, templates, schemes
    QString cCommonPath; // data shared with the sibling products
    QString cDocumentiPath; // the user's Documents folder
    QString cDownloadPath; // where downloads go; empty: the user's download folder
    bool lAmministratore = false;
    bool lUseSkin = true;
    QString cHostServizi;
    QString cEmailAssistenza;
    // The remote-assistance program, started by its name from PATH (setting AssistenzaRemota); none by default.
    QString cAssistenzaRemota;
    // Scheme and host of the land agency's OMI consultation (setting ServizioOMI).
    QString cServizioOMI = QStringLiteral("https://www1.agenziaentrate.gov.it");
};
