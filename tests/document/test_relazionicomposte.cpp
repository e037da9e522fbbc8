/*
 * Composes whole reports through the program's window and reads the output back as text or
 * pictures, to see that typed values are printed and that no hole is left around missing ones. Two
 * parameterised fixtures share the flow: SetUp opens a new document of the wanted kind, helpers
 * put in the data, and the print commands compose it. The first fixture crosses document kind, lot
 * count and output format; the second gives each case one special content and prints both the
 * report and the valuation sheets. Data has to be complete before composing, because the checks
 * see nothing but the output.
 */
#include "composition/oscuradati.h"
#include "document/fogliostimalibera.h"
#include "document/menuimmagine.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "document/twizardpraticaform.h"
#include "finestranuovapratica.h"
#include "finestraprincipalefinta.h"
#include "platform/core/officeconversion.h"
#include "platform/pdf/immaginipdf.h"
#include "platform/pdf/testopdf.h"
#include "platform/ui/modalrunner.h"
#include "store/creatabelle.h"
#include "store/metodologia.h"
#include "store/operazionipratica.h"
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

// One combination of document kind, lot count and output format. The name is handed to
// testoStampato and also becomes the test's suffix, so it has to be unique and made of characters
// GoogleTest accepts in a test name.
struct CasoRelazione {
    const char *nome;
    bool lEsecuzione;
    int nLotti;
    bool lDoc;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the struct's
// namespace; without it a failing case is shown as raw bytes.
void PrintTo(const CasoRelazione &c, std::ostream *os)
{
    *os << c.nome;
}

// A document made as a new user makes it, of the kind asked: the general data and one valued property typed on
// the pages; composed from the toolbar.
class RelazioniComposte : public ::testing::TestWithParam<CasoRelazione>, protected FinestraNuovaPratica {
protected:
    void SetUp() override { apri(GetParam().lEsecuzione); }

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
        // The sample property already stands in the first lot, so counting starts at 1: three lots
        // take two duplications, one lot takes none. The source lot is read once before the loop,
        // while the property id is read again on each pass from the row that is current then.
        for (int i = 1; i < GetParam().nLotti; ++i)
            DuplicaLotto(d(), nLotto, {immobili.fieldByName("IDUNICO").asInteger()});
    }

    // The composed report as plain text.
    QString componi()
    {
        // The command number and the flag have to change together: 28 goes with the DOC output, 18
        // with the PDF one.
        return testoStampato(GetParam().lDoc ? 28 : 18, GetParam().lDoc, QString::fromLatin1(GetParam().nome));
    }
};

TEST_P(RelazioniComposte, NoPlaceholderMarkerOrHoleIsPrinted)
{
    if (GetParam().lDoc && !OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: il documento DOC non può essere riletto.";
    datiMinimi();
    const QString testo = componi();
    ASSERT_FALSE(testo.isEmpty());
    EXPECT_EQ(BuchiStampati(testo), QStringList());
    // Court cases check the court and procedure whatever their lot count; the private three-lot
    // cases check the totals by lot, 2.500 × 83 = 207.500,00 for each; the private one-lot cases
    // rest on the hole check alone.
    if (GetParam().lEsecuzione) {
        // The procedure where the body names it, and the court typed on the general data.
        EXPECT_TRUE(testo.contains(QStringLiteral("presso il Tribunale di Bologna"))) << testo.toStdString();
        // The phrase can be broken over two lines on the page; simplified() turns the line break
        // into a blank so that it still matches.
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
    // The unusual size is the picture's mark: further down the signature is recognised among the
    // PDF's images by 300 × 120 alone, so both places have to change together.
    QImage firma(300, 120, QImage::Format_RGB32);
    firma.fill(QColor(20, 40, 160));
    const QString cFirma = temp.filePath(QStringLiteral("firma.png"));
    ASSERT_TRUE(firma.save(cFirma));
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemCONSULENTE"));
    auto *immagine = finestra->findChild<ImmagineCampo *>(QStringLiteral("cxDBImageFIRMA"));
    ASSERT_NE(immagine, nullptr);
    // The answer is queued before the action is triggered, because the insert command asks for the
    // file while it runs.
    prompter.answerText(cFirma);
    immagine->findChild<MenuImmagine *>()->azioneInserisci()->trigger();
    ASSERT_FALSE(d().ClientDataSetPROFESSIONISTA.fieldByName("FIRMA").asBytes().isEmpty());
    // "Stampa la firma" ticked on the print settings page.
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
    auto *stampaFirma = finestra->findChild<QCheckBox *>(QStringLiteral("cxDBIMPOSTAZIONISTAMPASTAMPAFIRMA"));
    ASSERT_NE(stampaFirma, nullptr);
    // A click toggles the box, so it is made only when the box is off; the default state is not
    // taken for granted.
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
    committenteDiProva(GetParam().lEsecuzione);
    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
    auto *privacy = finestra->findChild<QCheckBox *>(QStringLiteral("cxDBIMPOSTAZIONISTAMPASTAMPADATICONPRIVACY"));
    ASSERT_NE(privacy, nullptr);
    // Clicked without looking at its state first: the assertion below stops the test if the box
    // was already on and the click turned it off.
    privacy->click();
    ASSERT_TRUE(d().ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("STAMPADATICONPRIVACY").asBoolean());

    const QString oscurato = componi();
    ASSERT_FALSE(oscurato.isEmpty());
    for (const char *personale : {"Zanardelli", "ZANARDELLI", "Ottavio", "ZNRTTV70A01A944X"})
        EXPECT_FALSE(oscurato.contains(QLatin1String(personale), Qt::CaseInsensitive)) << personale;
    // The mask has to be there as well, otherwise a report that merely left the client out would
    // pass.
    EXPECT_TRUE(oscurato.contains(QLatin1String(kDatiOscurati), Qt::CaseInsensitive));
    EXPECT_FALSE(PrivacyStampaAttiva()) << "the switch is off after the print";

    finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
    // The second click turns masking off in the same window. Finding the name again shows that the
    // masked print changed the output and not the stored data.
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

// The documents a new user makes, each with one of the values that used to miss the page or leave a hole:
// what was typed is printed, in the report and in the valuation sheets, and nothing around what is missing.
enum class Contenuto { SenzaValore, ParticellaDaVisura, OccupanteLocazioneUrbanistica, StimaLibera, Riservato };

// The two lists are matched differently: attesi are literal texts, while vietati are regular
// expressions, so a bracket or a full stop meant literally has to be escaped there.
struct CasoDocumentoNuovo {
    const char *nome;
    Contenuto contenuto;
    bool lEsecuzione;
    std::vector<const char *> attesi; // printed, blanks folded
    std::vector<const char *> vietati; // patterns, matched case-insensitively
};

void PrintTo(const CasoDocumentoNuovo &c, std::ostream *os)
{
    *os << c.nome;
}

class DocumentiNuovi : public ::testing::TestWithParam<CasoDocumentoNuovo>, protected FinestraNuovaPratica {
protected:
    void SetUp() override { apri(GetParam().lEsecuzione); }

    int idImmobile() { return d().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger(); }

    // Appends a row through the page's own command and fills it as the current row of that page's
    // table. The assertions leave only this helper when they fail, so a caller that goes on needs
    // its own check of HasFatalFailure.
    void riga(const char *cPagina, const std::vector<std::pair<const char *, QVariant>> &valori)
    {
        ContestoNuovaRiga c;
        c.cPagina = QString::fromLatin1(cPagina);
        c.nIdImmobile = idImmobile();
        ASSERT_TRUE(AppendiRigaPagina(d(), c));
        ClientDataSet *t = TabellaRighePagina(d(), c.cPagina);
        ASSERT_NE(t, nullptr);
        t->edit();
        for (const auto &[campo, valore] : valori)
            t->fieldByName(QString::fromLatin1(campo)).setValue(valore);
        t->post();
    }

    void prepara()
    {
        ImmobileValutatoDiProva(d());
        finestra->PopolaAlberoImmobili(idImmobile(), false, 0, false);
        switch (GetParam().contenuto) {
        case Contenuto::SenzaValore: {
            ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
            // Adds a second property with default values to the same lot. The first keeps its
            // 207.500,00, which the case still expects, so the report has to print one valued and
            // one unvalued property side by side.
            ValoriDefaultImmobile(immobili, immobili.fieldByName("IDLOTTO").asInteger(), 1);
            finestra->PopolaAlberoImmobili(idImmobile(), false, 0, false);
            break;
        }
        case Contenuto::ParticellaDaVisura:
            ASSERT_TRUE(ImportaVisuraXmlImmobilePerRiga(
                *finestra, prompter, sourcePath(QStringLiteral("tests/fixtures/visure/terreno-uliveto.xml"))));
            break;
        case Contenuto::OccupanteLocazioneUrbanistica:
            // The lease has a state and a contract type but no occupant's name and no dates; these
            // gaps are what the patterns "occupato da in" and "durata dal" look for.
            riga("cxTabSheetSTATOPOSSESSO", {{"STATO", 1}, {"QUALITA", 2}, {"TIPOCONTRATTOLOCAZIONE", "4+4"}});
            {
                ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
                immobili.edit();
                immobili.fieldByName("NORMEPRGPUC")
                    .setAsString(QStringLiteral("Zona B1 residenziale di completamento"));
                immobili.post();
            }
            riga("cxTabSheetURBANISTICA",
                {{"TIPOPRATICAEDILIZIA", QStringLiteral("Permesso di costruire")},
                    {"NUMEROPRATICAEDILIZIA", QStringLiteral("45/1998")}});
            break;
        case Contenuto::StimaLibera: {
            ClientDataSet &dati = d().ClientDataSetDATI;
            dati.edit();
            dati.fieldByName("METODOLOGIA").setAsInteger(MetodoStimaLibera);
            dati.post();
            // The method is posted before this call and the tree is rebuilt after it; the loop
            // that follows then looks for the free valuation node among the rebuilt ones.
            finestra->SettaPratica();
            finestra->PopolaAlberoImmobili(idImmobile(), false, 0, false);
            for (const QModelIndex &n : finestra->albero().tuttiINodi())
                if (finestra->albero().tipo(n) == NodoStimaLibera)
                    finestra->focalizzaNodo(n);
            ClientDataSet &immobili = d().ClientDataSetIMMOBILI;
            immobili.edit();
            // The result cell is stored counting from 1, while enterText counts from 0: row 10 and
            // column 3 here are the cell written below as (9, 2). If the two disagree, the typed
            // amount does not reach VALORESTIMATOTOT.
            immobili.fieldByName("DEFAULTFOGLIO").setAsInteger(1);
            immobili.fieldByName("DEFAULTCOLONNA").setAsInteger(3);
            immobili.fieldByName("DEFAULTRIGA").setAsInteger(10);
            immobili.post();
            auto &foglio = dynamic_cast<FoglioStimaLiberaEditor &>(finestra->foglioStimaLibera());
            foglio.enterText(9, 2, QStringLiteral("209628,5"));
            ASSERT_DOUBLE_EQ(immobili.fieldByName("VALORESTIMATOTOT").asFloat(), 209628.5);
            break;
        }
        case Contenuto::Riservato: {
            committenteDiProva(true);
            if (HasFatalFailure())
                return;
            riga("cxTabSheetSTATOPOSSESSO",
                {{"STATO", 1}, {"QUALITA", 2}, {"NOMEOCCUPANTE", QStringLiteral("Bianchi Mario")}});
            finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSTAMPA"));
            auto *privacy
                = finestra->findChild<QCheckBox *>(QStringLiteral("cxDBIMPOSTAZIONISTAMPASTAMPADATICONPRIVACY"));
            ASSERT_NE(privacy, nullptr);
            privacy->click();
            ASSERT_TRUE(d().ClientDataSetIMPOSTAZIONISTAMPA.fieldByName("STAMPADATICONPRIVACY").asBoolean());
            break;
        }
        }
    }
};

TEST_P(DocumentiNuovi, PrintWhatWasTypedAndNoHoleAroundWhatIsMissing)
{
    prepara();
    if (HasFatalFailure())
        return;
    const QString cNome = QString::fromLatin1(GetParam().nome);
    const QString relazione = testoStampato(18, false, cNome);
    const QString schede = testoStampato(31, false, cNome + QStringLiteral("-schede"));
    ASSERT_FALSE(relazione.isEmpty());
    ASSERT_FALSE(schede.isEmpty());
    EXPECT_EQ(BuchiStampati(relazione), QStringList());
    EXPECT_EQ(BuchiStampati(schede), QStringList());
    // Folding blanks lets an expected text run from a heading into the line below it. It also lets
    // ".*" in a forbidden pattern span what were separate lines, since the dot does not match a
    // line break by default.
    const QString tutto = (relazione + u'\n' + schede).simplified();
    for (const char *atteso : GetParam().attesi)
        EXPECT_TRUE(tutto.contains(QString::fromUtf8(atteso))) << atteso;
    for (const char *vietato : GetParam().vietati) {
        const QRegularExpression schema(QString::fromUtf8(vietato), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = schema.match(tutto);
        // On a failure up to 200 characters around the match are shown, starting 100 before it. A
        // match at 40 would give -60, so the start is held at 0.
        EXPECT_FALSE(m.hasMatch()) << vietato << ": "
                                   << tutto.mid(std::max<qsizetype>(0, m.capturedStart() - 100), 200).toStdString();
    }
}

// Forbidden texts carry the point of several cases: the free valuation must replace 207.500,00
// with 209.628,50 and not print both, and the imported parcel may be named twice but not three
// times.
INSTANTIATE_TEST_SUITE_P(Documenti, DocumentiNuovi,
    ::testing::Values(CasoDocumentoNuovo {"PropertyWithoutValue", Contenuto::SenzaValore, false,
                          {"207.500,00", "Frascati"}, {R"(\(euro \))", "CALCOLO COST APPROACH"}},
        CasoDocumentoNuovo {"LandParcelFromTheXmlSurvey", Contenuto::ParticellaDaVisura, true,
            {"Foglio 25", "Uliveto", "207.500,00"},
            {R"(Foglio 25, num\. 266.*Foglio 25, num\. 266.*Foglio 25, num\. 266)"}},
        CasoDocumentoNuovo {"EmptyOccupantLeaseWithoutDatesTownPlanning", Contenuto::OccupanteLocazioneUrbanistica,
            true,
            {"Permesso di costruire, prot. 45/1998", "SITUAZIONE URBANISTICA Zona B1 residenziale di completamento"},
            {R"(SITUAZIONE URBANISTICA Nessun dato)", R"(durata dal)", R"(occupato da\s+in)"}},
        CasoDocumentoNuovo {"FreeValuation", Contenuto::StimaLibera, false, {"209.628,50"}, {"207.500,00"}},
        CasoDocumentoNuovo {"PrivacyOn", Contenuto::Riservato, true, {"DATI OSCURATI"},
            {"Zanardelli", "Ottavio", "ZNRTTV70A01A944X", "Bianchi Mario"}}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
