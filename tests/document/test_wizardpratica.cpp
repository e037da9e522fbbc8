/*
 * Drives the estimate wizard without user input, setting its widgets directly and calling Avanti
 * and Fine as a user's clicks would. The fixture first builds a document folder inside a temporary
 * directory, and each test then opens a wizard on that folder. Results are checked on two sides:
 * the state of the widgets and, after Fine, the table files reloaded from disk. Fine returns
 * whether it succeeded, and lResult is expected to agree with it.
 */
#include "document/twizardpraticaform.h"
#include "finestraprincipalefinta.h"
#include "store/creatabelle.h"
#include "testsupport.h"
#include "valuation/timpostamcaform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A new document's folder with the shipped system folder.
class WizardPratica : public ::testing::Test {
protected:
    WizardPratica()
    {
        // The configuration is filled in before CreaTabelleDocumento receives it, and ambiente
        // keeps only a pointer to it.
        principale.config.cTempPath = temp.path();
        cartella = temp.filePath(QStringLiteral("1"));
        QDir().mkpath(cartella);
        CreaTabelleDocumento(cartella, 1, principale.config);
        ambiente.configurazione = &principale.config;
    }
    // Loads a fresh copy from disk at each call, so a test sees what Fine saved and not the
    // wizard's memory. The caller owns the dataset: a single read can use the temporary, several
    // reads need it held in a variable.
    std::unique_ptr<ClientDataSet> leggi(const char *file)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->loadFromFile(QDir(cartella).filePath(QString::fromLatin1(file)));
        d->first();
        return d;
    }
    // Looks the text up by IDUNICO in the system table, so the tests hold no copy of the wording.
    // An id without a row gives a null string.
    QString descrizioneMetodo(int nRiga)
    {
        ClientDataSet d;
        d.loadFromFile(QDir(principale.config.cSystemPath).filePath(QStringLiteral("METODOSTIMA.CDS")));
        return d.locate(QStringLiteral("IDUNICO"), {nRiga}) ? d.fieldByName("DESCRIZIONE").asString() : QString();
    }
    // Members are destroyed in reverse order, so the temporary folder outlives the rest and
    // principale outlives the pointer in ambiente.
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    AmbienteArchivi ambiente;
    QString cartella;
};

TEST_F(WizardPratica, ItOpensOnTheMarketComparisonWithTheOmiValues)
{
    TWizardPraticaForm w(cartella, ambiente);
    EXPECT_EQ(w.cxImageComboBoxMETODOLOGIASTIMA->currentData().toInt(), 2);
    EXPECT_TRUE(w.pulsanteAvanti->isEnabled());
    EXPECT_FALSE(w.pulsanteFine->isEnabled());
    EXPECT_TRUE(w.cxCheckBoxOMI->isChecked());
    EXPECT_EQ(w.cxRichEditDESCRIZIONE->toPlainText(), descrizioneMetodo(2));
    w.Avanti();
    EXPECT_TRUE(w.pulsanteFine->isEnabled());
    EXPECT_FALSE(w.pulsanteAvanti->isEnabled());
}

TEST_F(WizardPratica, AFreeValuationFinishesAtOnceWithItsMethod)
{
    TWizardPraticaForm w(cartella, ambiente);
    // The index is a position from zero while the table id starts higher: position 4 shows the
    // description of id 5, and is stored in METODOLOGIA as 16, which is 1 << 4.
    w.cxImageComboBoxMETODOLOGIASTIMA->setCurrentIndex(4);
    EXPECT_FALSE(w.pulsanteAvanti->isEnabled());
    EXPECT_TRUE(w.pulsanteFine->isEnabled());
    EXPECT_EQ(w.cxRichEditDESCRIZIONE->toPlainText(), descrizioneMetodo(5));
    ASSERT_TRUE(w.Fine());
    EXPECT_TRUE(w.lResult);
    EXPECT_EQ(leggi("DATI.XML")->fieldByName("METODOLOGIA").asInteger(), 16);
    EXPECT_EQ(leggi("LOTTI.XML")->fieldByName("DESCRIZIONE").asString(), QStringLiteral("Lotto 1"));
    EXPECT_EQ(leggi("IMMOBILI.XML")->recordCount(), 1);
}

TEST_F(WizardPratica, ACourtAppraisalWritesItsTitlesAndTemplate)
{
    TWizardPraticaForm w(cartella, ambiente);
    w.cxImageComboBoxMETODOLOGIASTIMA->setCurrentIndex(0);
    w.cxCheckBoxESECUZIONE->setChecked(true);
    ASSERT_TRUE(w.Fine());
    EXPECT_TRUE(leggi("DATI.XML")->fieldByName("PRATICAESECUZIONEIMMOBILIARE").asBoolean());
    const std::unique_ptr<ClientDataSet> impostazioni = leggi("IMPOSTAZIONISTAMPA.XML");
    const ClientDataSet &s = *impostazioni;
    // The $...$ markers are expected literally in the saved table, not replaced by values at this
    // stage.
    EXPECT_EQ(s.fieldByName("SOTTOTITOLO1").asString(), QStringLiteral("Tribunale di $TRIBUNALE$"));
    EXPECT_EQ(s.fieldByName("TITOLO2").asString(), QStringLiteral("procedura n. $NUMPROCEDURA$"));
    EXPECT_EQ(s.fieldByName("TITOLO3").asString(), QStringLiteral("$SOGGETTI-ESECUZIONE$"));
    EXPECT_EQ(s.fieldByName("TITOLOSTAMPA").asString(), QStringLiteral("CONSULENZA ESTIMATIVA GIUDIZIARIA"));
    // The chosen template is copied under the standard report name, so the two files must match
    // byte for byte.
    QFile modello(QDir(principale.config.cSystemPath).filePath(QStringLiteral("PERIZIE/RELAZIONE ESECUZIONE.XML")));
    QFile copia(QDir(cartella).filePath(QStringLiteral("RELAZIONE STANDARD.XML")));
    ASSERT_TRUE(modello.open(QIODevice::ReadOnly) && copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), modello.readAll());
}

TEST_F(WizardPratica, AFailedSystemCheckKeepsTheWizardOpenWithNoTableWritten)
{
    ScriptedPrompter prompter;
    TWizardPraticaForm w(cartella, ambiente);
    // Four characteristics solved by the system: three comparables cannot solve them.
    for (int k : {-1, -2, -3, -4})
        w.fImpostaMCAForm->Appendi(k);
    ClientDataSet &l = w.fImpostaMCAForm->ClientDataSetCARATTERISTICHE;
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        l.fieldByName("TIPOCALCOLO").setAsString(QStringLiteral("2"));
        l.post();
    }
    // The snapshot is taken after the characteristics are set up, so the comparison at the end
    // covers just what Avanti and Fine do to DATI.XML.
    const QByteArray prima = [&] {
        QFile f(QDir(cartella).filePath(QStringLiteral("DATI.XML")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    w.Avanti();
    EXPECT_FALSE(w.Fine());
    EXPECT_FALSE(w.lResult);
    EXPECT_FALSE(prompter.messageTexts().isEmpty());
    QFile f(QDir(cartella).filePath(QStringLiteral("DATI.XML")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), prima);
}

} // namespace
