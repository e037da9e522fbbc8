/*
 * Takes a document through its whole life with no GUI application: tables are created in a work
 * folder, the folder is saved to one file, the file is opened into a folder again and loaded, then
 * saved a second time. The folder path links the steps, since SalvaDocumento and ApriDocumento
 * deal in paths while DocumentoPratica works on the tables inside.
 */
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/hourglass.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/routfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A tool without a GUI application saves, opens and loads a document: the routines that show the hourglass
// do their work without one.
TEST(SenzaInterfaccia, ADocumentIsSavedOpenedAndLoadedUnderACoreApplication)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    Configurazione configurazione;
    configurazione.cSystemPath = QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema");
    configurazione.cTempPath = QDir(temp.path()).filePath(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(configurazione.cTempPath));
    const QString cNuova = CreaCartellaLavoro(configurazione.cTempPath);
    CreaTabelleDocumento(cNuova, 1, configurazione);
    const QString cFile = QDir(temp.path()).filePath(QStringLiteral("Perizia.RI3"));
    // An empty result counts as a successful save.
    EXPECT_TRUE(SalvaDocumento(cNuova, cFile).isEmpty());
    ASSERT_TRUE(QFileInfo::exists(cFile));

    const QString cCartella = ApriDocumento(cFile, false, configurazione);
    ClientDataSet livelli;
    DocumentoPratica documento(AmbientePratica {configurazione, livelli});
    documento.cArchivioPath = cCartella;
    documento.cNomeFilePraticaQV = cFile;
    documento.ApriTutto();

    EXPECT_EQ(documento.ClientDataSetDATI.recordCount(), 1);
    {
        // Building and destroying the guard at once exercises both ends of the hourglass.
        HourglassGuard clessidra;
    }
    // The open tables go back to the folder first, because SalvaDocumento is given only the folder
    // and the file.
    documento.SalvaTutto();
    EXPECT_TRUE(SalvaDocumento(cCartella, cFile).isEmpty());
}

} // namespace
