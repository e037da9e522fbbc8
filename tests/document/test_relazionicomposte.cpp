#include "composition/oscuradati.h"
#include "document/menuimmagine.h"
#include "document/tpraticaform.h"
#include "document/twizardpraticaform.h"
#include "finestraprincipalefinta.h"
#include "platform/core/officeconversion.h"
#include "platform/pdf/immaginipdf.h"
#include "platform/pdf/testopdf.h"
#include "platform/ui/modalrunner.h"
#include "store/creatabelle.h"
#include "store/righepratica.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct CasoRelazione {
    const char *nome;
    bool lEsecuzione;
    int nLotti;
    bool lDoc;
};

void PrintTo(const CasoRelazione &c, std::ostream *os)
{
    *os << c.nome;
}

// A document made as a new user makes it: the new-document wizard, then the general data and one valued
// property typed on the pages; composed from the toolbar.
class RelazioniComposte : public ::testing::TestWithParam<CasoRelazione> {
protected:
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    std::unique_ptr<TPraticaForm> finestra;

    RelazioniComposte()
    {
        // A system folder of its own, whose options choose the word-processor form.
        const QString cSistema = temp.filePath(QStringLiteral("Sistema"));
        copiaCartella(principale.config.cSystemPath, cSistema);
        principale.config.cSystemPath = cSistema;
        principale.config.cTempPath = temp.path();
        principale.caricaTabelleRicerca();
        ClientDataSet opzioni;
        opzioni.loadFromFile(QDir(cSistema).filePath(QStringLiteral("OPZIONI.CDS")));
        opzioni.first();
        opzioni.edit();
        opzioni.fieldByName(QStringLiteral("TIPOWP")).setAsString(QStringLiteral("2"));
        opzioni.post();
        opzioni.saveToFile(QDir(cSistema).filePath(QStringLiteral("OPZIONI.CDS")));
    }

    void SetUp() override
    {
        const QString cartella = CreaCartellaLavoro(temp.path());
        CreaTabelleDocumento(cartella, 1, principale.config);
        AmbienteArchivi ambiente;
        ambiente.configurazione = &principale.config;
        {
            TWizardPraticaForm w(cartella, ambiente);
            w.cxImageComboBoxMETODOLOGIASTIMA->setCurrentIndex(0);
            w.cxCheckBoxESECUZIONE->setChecked(GetParam().lEsecuzione);
            ASSERT_TRUE(w.Fine());
        }
        finestra = std::make_unique<TPraticaForm>(principale);
        finestra->setAttribute(Qt::WA_DeleteOnClose, false);
        finestra->documento().cArchivioPath = cartella;
        finestra->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
        finestra->InizializzaDocumento();
        finestra->SettaPratica();
        finestra->resize(1200, 900);
        finestra->show();
        QApplication::setActiveWindow(finestra.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    }

    DocumentoPratica &d() { return finestra->documento(); }

    // What a user types first: the court and procedure of a court document, one property valued at
    // 2.500 €/m² on 83 m², and as many lots as asked, each a copy of the first.
    void datiMinimi()
    {
        finestra->mostraPagina(QStringLiteral("cxTabSheetDATI"));
        if (GetParam().lEsecuzione) {
            digita(finestra->findChild<QWidget *>(QStringLiteral("cxDBDATITRIBUNALE")), QStringLiteral("Bologna"));
            digita(finestra->findChild<QWidget *>(QStringLiteral("cxDBDATINUMEROANNOPROCEDURA")),
                QStringLiteral("123/2024"));
        }
        ImmobileValutatoDiProva(d());
        ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
        const int nLotto = immobili.fieldByName("IDLOTTO").asInteger();
        for (int i = 1; i < GetParam().nLotti; ++i)
            DuplicaLotto(d(), nLotto, {immobili.fieldByName("IDUNICO").asInteger()});
    }

    // The composed report as plain text.
    QString componi()
    {
        RecordingShellOpener apertura;
        EXPECT_TRUE(finestra->Trafficator(GetParam().lDoc ? 28 : 18, QString(), 0, 0));
        EXPECT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
        if (apertura.opened.size() != 1)
            return {};
        if (qEnvironmentVariableIsSet("VALTOR_SHOTS"))
            QFile::copy(apertura.opened[0],
                QDir(qEnvironmentVariable("VALTOR_SHOTS"))
                    .filePath(QString::fromLatin1(GetParam().nome)
                        + (GetParam().lDoc ? QStringLiteral(".doc") : QStringLiteral(".pdf"))));
        if (!GetParam().lDoc)
            return pdfPageTexts(apertura.opened[0]).join(u'\n');
        const QString cTesto = temp.filePath(QStringLiteral("relazione.txt"));
        OfficeConversion::convert(apertura.opened[0], cTesto);
        QFile f(cTesto);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_P(RelazioniComposte, NoPlaceholderMarkerOrHoleIsPrinted)
{
    if (GetParam().lDoc && !OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: il documento DOC non può essere riletto.";
    datiMinimi();
    const QString testo = componi();
    ASSERT_FALSE(testo.isEmpty());
    const auto dove = [&](qsizetype i) { return testo.mid(std::max<qsizetype>(0, i - 120), 240).toStdString(); };
    // Nothing of the templates' own marks, nor the separators of data that is missing.
    for (const char *resto : {"$", "~", "€ -", "()", "#ERRORE#", "I beni risultano di proprietà di"}) {
        const qsizetype i = testo.indexOf(QString::fromUtf8(resto));
        EXPECT_LT(i, 0) << resto << ": " << dove(i);
    }
    const struct {
        const char *cosa;
        const char *schema;
    } buchi[] = {
        {"a date announced and not given", R"(in data\s+(?!\d))"},
        {"a cadastral reference without its rows", R"(censito al\s+(?!foglio))"},
        {"a line of punctuation only", R"(^\s*[.,;:]\s*$)"},
        {"a line starting with a comma", R"(^\s*,)"},
        {"a sentence without its subject", R"(^\s*sito in )"},
        {"a court without its name", R"(presso il\s*[,.])"},
    };
    for (const auto &b : buchi) {
        const QRegularExpression schema(QString::fromLatin1(b.schema), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = schema.match(testo);
        EXPECT_FALSE(m.hasMatch()) << b.cosa << ": " << dove(m.capturedStart());
    }
    if (GetParam().lEsecuzione) {
        // The procedure where the body names it, and the court typed on the general data.
        EXPECT_TRUE(testo.contains(QStringLiteral("presso il Tribunale di Bologna"))) << testo.toStdString();
        EXPECT_TRUE(testo.simplified().contains(QStringLiteral("procedura esecutiva immobiliare n. 123/2024")));
        EXPECT_TRUE(testo.contains(QStringLiteral("procedura n. 123/2024")));
    } else if (GetParam().nLotti > 1) {
        // The total by lot, without the centred euro sign of a single amount.
        for (int n = 1; n <= GetParam().nLotti; ++n)
            EXPECT_TRUE(testo.contains(QStringLiteral("- per il Lotto %1 € 207.500,00").arg(n))) << n;
    }
}

// The signature loaded on the consultant's page is printed in the report's signature block.
TEST_P(RelazioniComposte, TheSignatureLoadedOnTheConsultantPageIsPrinted)
{
    if (GetParam().lDoc || GetParam().nLotti > 1)
        GTEST_SKIP() << "one composition of each kind is enough";
    datiMinimi();
    QImage firma(300, 120, QImage::Format_RGB32);
    firma.fill(QColor(20, 40, 160));
    const QString cFirma = temp.filePath(QStringLiteral("firma.png"));
    ASSERT_TRUE(firma.save(cFirma));
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemCONSULENTE"));
    auto *immagine = finestra->findChild<ImmagineCampo *>(QStringLiteral("cxDBImageFIRMA"));
    ASSERT_NE(immagine, nullptr);
    prompter.answerText(cFirma);
    immagine->findChild<MenuImmagine *>()->azioneInserisci()->trigger();
    ASSERT_FALSE(d().ClientDataSetPROFESSIONISTA.fieldByName("FIRMA").asBytes().isEmpty());
    // "Stampa la firma" ticked on the print settings page.
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
    auto *stampaFirma = finestra->findChild<QCheckBox *>(QStringLiteral("cxDBIMPOSTAZIONISTAMPASTAMPAFIRMA"));
    ASSERT_NE(stampaFirma, nullptr);
    if (!stampaFirma->isChecked())
        stampaFirma->click();
    ASSERT_TRUE(d().ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("STAMPAFIRMA").asBoolean());

    RecordingShellOpener apertura;
    ASSERT_TRUE(finestra->Trafficator(18, QString(), 0, 0));
    ASSERT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
    bool lFirma = false;
    for (const PdfImage &i : pdfImages(apertura.opened[0]))
        lFirma = lFirma || (i.width == 300 && i.height == 120);
    EXPECT_TRUE(lFirma) << "the signature is not among the report's pictures";
}

// "Stampa con oscuramento dei dati personali" ticked: the client's name and fiscal code are masked wherever
// the report prints them; unticked, they print.
TEST_P(RelazioniComposte, WithPrivacyOnNoPersonalValueIsPrinted)
{
    if (GetParam().nLotti > 1)
        GTEST_SKIP() << "one composition of each kind is enough";
    if (GetParam().lDoc && !OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: il documento DOC non può essere riletto.";
    datiMinimi();
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSOGGETTI"));
    ContestoNuovaRiga c;
    c.cPagina = QStringLiteral("cxTabSheetSOGGETTI");
    ASSERT_TRUE(AppendiRigaPagina(d(), c));
    ClientDataSet &soggetti = d().ClientDataSetSOGGETTI;
    soggetti.edit();
    soggetti.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("Zanardelli"));
    soggetti.fieldByName("NOME").setAsString(QStringLiteral("Ottavio"));
    soggetti.fieldByName("CODFIS").setAsString(QStringLiteral("ZNRTTV70A01A944X"));
    soggetti.fieldByName("COMMITTENTE").setAsBoolean(true);
    // In a court document, the debtor.
    if (GetParam().lEsecuzione)
        soggetti.fieldByName("TIPOSOGGETTOESECUZIONE").setAsInteger(3);
    soggetti.post();
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
    auto *privacy = finestra->findChild<QCheckBox *>(QStringLiteral("cxDBIMPOSTAZIONISTAMPASTAMPADATICONPRIVACY"));
    ASSERT_NE(privacy, nullptr);
    privacy->click();
    ASSERT_TRUE(d().ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("STAMPADATICONPRIVACY").asBoolean());

    const QString oscurato = componi();
    ASSERT_FALSE(oscurato.isEmpty());
    for (const char *personale : {"Zanardelli", "ZANARDELLI", "Ottavio", "ZNRTTV70A01A944X"})
        EXPECT_FALSE(oscurato.contains(QLatin1String(personale), Qt::CaseInsensitive)) << personale;
    EXPECT_TRUE(oscurato.contains(QLatin1String(kDatiOscurati), Qt::CaseInsensitive));
    EXPECT_FALSE(PrivacyStampaAttiva()) << "the switch is off after the print";

    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
    privacy->click();
    const QString chiaro = componi();
    EXPECT_TRUE(chiaro.contains(QStringLiteral("Zanardelli"), Qt::CaseInsensitive));
    EXPECT_FALSE(chiaro.contains(QLatin1String(kDatiOscurati), Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(Modelli, RelazioniComposte,
    ::testing::Values(CasoRelazione {"PrivateOneLotPdf", false, 1, false},
        CasoRelazione {"PrivateThreeLotsPdf", false, 3, false}, CasoRelazione {"CourtOneLotPdf", true, 1, false},
        CasoRelazione {"CourtThreeLotsPdf", true, 3, false}, CasoRelazione {"PrivateOneLotDoc", false, 1, true},
        CasoRelazione {"PrivateThreeLotsDoc", false, 3, true}, CasoRelazione {"CourtOneLotDoc", true, 1, true},
        CasoRelazione {"CourtThreeLotsDoc", true, 3, true}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
