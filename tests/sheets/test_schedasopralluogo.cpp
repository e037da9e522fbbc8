/*
 * Checks the site survey questionnaire, printed either to a PDF in the temporary folder or into a
 * caller's report. The fixture writes print settings, letterhead and coefficients into folders of
 * its own; a test may rewrite or delete one of these files before printing. PDFs are read back
 * with Poppler for text, properties and fonts, while positions are measured on the report's items.
 */
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "sheets/stampaschedasopralluogo.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

// A working folder with its print settings, a system folder with the letterhead and the coefficients, and the
// temporary folder the outputs go to.
class Sopralluogo : public ::testing::Test {
protected:
    // The folders are created first because the files below are saved into them. The working
    // folder is not part of the configuration and is passed to the print directly.
    void SetUp() override
    {
        QDir().mkpath(sistema.path());
        QDir().mkpath(temporanea.path());
        config.cSystemPath = sistema.path();
        config.cTempPath = temporanea.path();
        impostazioni(true);
        intestazione(QStringLiteral("Studio Tecnico Rossi"));
        // The number is the parent's id, and ids are assigned by row order from 1. Esposizione is
        // therefore 1 and Impianti 6, which is why the heating row points to 6. Adding or moving a
        // row shifts the ids, and the parents must follow. Rows with parent 0 are group titles.
        coefficienti({{0, "Esposizione"}, {1, "Esposizione prevalente a sud"}, {1, "Esposizione a nord"},
            {1, "Doppia esposizione"}, {0, "Finiture"}, {0, "Impianti"}, {6, "Impianto di riscaldamento autonomo"}});
    }
    // Writes the whole file again, so a test can call it after SetUp to replace the settings.
    void impostazioni(bool lNumeri)
    {
        ClientDataSet ds;
        ds.addField(QStringLiteral("FONTNAME"), ftWideString, 50);
        ds.addField(QStringLiteral("STAMPANUMEROPAGINE"), ftBoolean);
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("FONTNAME")).setAsString(QStringLiteral("Liberation Sans"));
        ds.fieldByName(QStringLiteral("STAMPANUMEROPAGINE")).setAsBoolean(lNumeri);
        ds.post();
        ds.saveToFile(lavoro.filePath(QStringLiteral("IMPOSTAZIONISTAMPA.XML")));
    }
    void intestazione(const QString &cRagione)
    {
        ClientDataSet ds;
        ds.addField(QStringLiteral("RAGIONESOCIALE"), ftWideString, 100);
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("RAGIONESOCIALE")).setAsString(cRagione);
        ds.post();
        ds.saveToFile(sistema.filePath(QStringLiteral("INTESTAZIONE.CDS")));
    }
    void coefficienti(std::initializer_list<std::pair<int, const char *>> righe)
    {
        ClientDataSet ds;
        // Filled by the dataset at each append; the parents given by the tests count on it.
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        ds.addField(QStringLiteral("PADRE"), ftInteger);
        ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 200);
        ds.createDataSet();
        for (const auto &[padre, descrizione] : righe) {
            ds.append();
            ds.fieldByName(QStringLiteral("PADRE")).setAsInteger(padre);
            ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromUtf8(descrizione));
            ds.post();
        }
        ds.saveToFile(sistema.filePath(QStringLiteral("COEFFICIENTIFABBRICATI.CDS")));
    }
    // The questionnaire printed into a report of the test's own.
    void stampaInReport(Report &report)
    {
        // The form reads the same folders as the PDF print. Opening and closing the report is the
        // caller's part.
        TStampaSchedaSopralluogoForm form(config, lavoro.path(), 1);
        report.begin();
        form.StampaInReport(report);
        report.end();
    }
    // Gives the text of one page, counted from 0. A file that does not load or a page past the end
    // gives an empty string, so a failed print shows up as missing text.
    QString testoPdf(const QString &cFile, int nPagina = 0)
    {
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
        if (!pdf || nPagina >= pdf->numPages())
            return QString();
        // An empty rectangle asks Poppler for the whole page.
        return pdf->page(nPagina)->text(QRectF());
    }

    TempFolder lavoro;
    TempFolder cartelle;
    // Both folders lie inside cartelle, so they must stay declared after it.
    QDir sistema {cartelle.filePath(QStringLiteral("SISTEMA"))};
    QDir temporanea {cartelle.filePath(QStringLiteral("TEMP"))};
    Configurazione config;
};

// Finds the first text item equal to the given text, or null. The pointer refers to an item inside
// the report, so it is good as long as the report lives and is not changed. A text cut to fit its
// column does not match.
const ReportItem *testo(const Report &report, const QString &cTesto)
{
    for (const ReportItem &i : report.items()) {
        if (i.kind == ReportItem::Text && i.text == cTesto)
            return &i;
    }
    return nullptr;
}

TEST_F(Sopralluogo, PrintsIntoTheTemporaryFolderAndOpensTheFile)
{
    RecordingShellOpener opener;
    const QString cFile = EseguiStampaSchedaSopralluogo(config, lavoro.path(), 1);
    EXPECT_EQ(cFile, temporanea.filePath(QStringLiteral("SCHEDA SOPRALLUOGO.PDF")));
    EXPECT_EQ(opener.opened, QStringList {cFile});
    // Poppler gives the spaced title with other spacing: texts are compared without blanks.
    const QString pagina = testoPdf(cFile).remove(u' ');
    for (const char *atteso :
        {"SCHEDA SOPRALLUOGO", "FABBRICATO", "TIPOLOGIA", "VILLA A SCHIERA", "SUPERFICIE ABITABILE MQ",
            "BAGNI CON IDROM. N°", "SUL MARE", "Esposizione prevalente a sud", "Studio Tecnico Rossi", "Pagina 1 di 1"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(atteso).remove(u' '))) << atteso;
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Scheda sopralluogo"));
    EXPECT_EQ(pdf->info(QStringLiteral("Creator")), QStringLiteral("Valtor"));
    EXPECT_EQ(pdf->info(QStringLiteral("Author")), QStringLiteral("Brontel"));
    EXPECT_EQ(pdf->info(QStringLiteral("Producer")), QStringLiteral("Brontel"));
    // Embedded fonts let the sheet look the same on a machine that lacks them.
    for (const Poppler::FontInfo &f : pdf->fonts())
        EXPECT_TRUE(f.isEmbedded()) << f.name().toStdString();
}

// One footer: the settings to write and what the page must show. The name becomes part of the
// test's name, so it may hold just letters and digits.
struct PiedeCase {
    const char *name;
    bool lNumeri;
    const char *ragione;
    bool attesoNumero;
};

class PiedeSopralluogo : public Sopralluogo, public ::testing::WithParamInterface<PiedeCase> { };

TEST_P(PiedeSopralluogo, TheFooterFollowsThePrintSettingsAndTheLetterhead)
{
    // Replaces the two files SetUp has written; this must come before the print, which reads them.
    impostazioni(GetParam().lNumeri);
    intestazione(QString::fromUtf8(GetParam().ragione));
    RecordingShellOpener opener;
    const QString pagina = testoPdf(EseguiStampaSchedaSopralluogo(config, lavoro.path(), 1));
    EXPECT_EQ(pagina.contains(QStringLiteral("Pagina 1 di 1")), GetParam().attesoNumero);
    // An empty text is contained in any page, so that check would prove nothing for the case
    // without a letterhead.
    if (*GetParam().ragione) {
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(GetParam().ragione)));
    }
}

// The three cases are letterhead alone, page number alone, and both together. The last name
// contains an ampersand, which must be printed as it stands.
INSTANTIATE_TEST_SUITE_P(Casi, PiedeSopralluogo,
    ::testing::Values(PiedeCase {"SenzaNumeri", false, "Studio Tecnico Rossi", false},
        PiedeCase {"SenzaStudio", true, "", true}, PiedeCase {"Entrambi", true, "Geom. Bianchi & C.", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sopralluogo, AnOutputThatCannotBeReplacedGivesTheFirstFreeName)
{
    // An entry of the output's name that cannot be deleted (a folder with a file in it).
    QDir().mkpath(temporanea.filePath(QStringLiteral("SCHEDA SOPRALLUOGO.PDF")));
    // The file inside keeps the folder from being removed as an ordinary file would be, so the
    // output name stays taken.
    QFile bloccato(temporanea.filePath(QStringLiteral("SCHEDA SOPRALLUOGO.PDF/aperto")));
    ASSERT_TRUE(bloccato.open(QIODevice::WriteOnly));
    bloccato.close();
    RecordingShellOpener opener;
    const QString cFile = EseguiStampaSchedaSopralluogo(config, lavoro.path(), 1);
    // The number goes before the extension, and the new name is the one returned and opened.
    EXPECT_EQ(cFile, temporanea.filePath(QStringLiteral("SCHEDA SOPRALLUOGO (1).PDF")));
    EXPECT_EQ(opener.opened, QStringList {cFile});
    EXPECT_TRUE(testoPdf(cFile).contains(QStringLiteral("SCHEDA SOPRALLUOGO")));
}

TEST_F(Sopralluogo, PrintingIntoACallersReportWritesAndOpensNothing)
{
    RecordingShellOpener opener;
    Report report;
    stampaInReport(report);
    EXPECT_TRUE(opener.opened.isEmpty());
    // Folders count too, so nothing at all may have been left there.
    EXPECT_TRUE(temporanea.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(testo(report, QStringLiteral("SCHEDA SOPRALLUOGO")));
    EXPECT_FALSE(testo(report, QStringLiteral("Studio Tecnico Rossi"))); // the caller's footer, not the sheet's
}

TEST_F(Sopralluogo, CoefficientsFillTwoColumnsUnderTheirGroups)
{
    Report report;
    stampaInReport(report);
    const ReportItem *primo = testo(report, QStringLiteral("Esposizione prevalente a sud"));
    const ReportItem *secondo = testo(report, QStringLiteral("Esposizione a nord"));
    const ReportItem *terzo = testo(report, QStringLiteral("Doppia esposizione"));
    ASSERT_TRUE(primo && secondo && terzo);
    // Left edge and width of the printed area in mm. Texts of the first column start at 15 + 10 =
    // 25, those of the second at 15 + 90 + 6 = 111. The coefficients fill a row from left to
    // right, so the third goes back to the first column, 5 mm lower.
    const double L = 15, W = 180;
    EXPECT_NEAR(primo->rect.x(), L + 10, 1e-6);
    EXPECT_NEAR(secondo->rect.x(), L + W / 2 + 6, 1e-6);
    EXPECT_NEAR(secondo->rect.y(), primo->rect.y(), 1e-6);
    EXPECT_NEAR(terzo->rect.x(), L + 10, 1e-6);
    EXPECT_NEAR(terzo->rect.y(), primo->rect.y() + 5, 1e-6);
    // Two groups in a row: the second title 12 mm below the first.
    const ReportItem *finiture = testo(report, QStringLiteral("Finiture"));
    // Finiture has no coefficients of its own, so nothing but the title spacing separates the two.
    const ReportItem *impianti = testo(report, QStringLiteral("Impianti"));
    ASSERT_TRUE(finiture && impianti);
    EXPECT_NEAR(impianti->rect.y() - finiture->rect.y(), 12, 1e-6);
    EXPECT_TRUE(finiture->font.underline);
    EXPECT_DOUBLE_EQ(finiture->font.size, 12);
}

TEST_F(Sopralluogo, ALongDescriptionIsCutAtItsColumn)
{
    // Replaces the fixture's table with one group, which gets id 1, and one long coefficient under
    // it.
    coefficienti({{0, "Stato"},
        {1,
            "Stato di conservazione delle parti comuni, delle facciate e delle coperture, "
            "con le finiture esterne"}});
    Report report;
    stampaInReport(report);
    const ReportItem *taglio = nullptr;
    // Searched by its beginning, because the item holds the shortened text.
    for (const ReportItem &i : report.items()) {
        if (i.kind == ReportItem::Text && i.text.startsWith(QStringLiteral("Stato di conservazione")))
            taglio = &i;
    }
    ASSERT_TRUE(taglio);
    EXPECT_TRUE(taglio->text.endsWith(QStringLiteral(" ...")));
    // The second column's half starts at 15 + 90 = 105; the text must end at least 1 mm before it.
    EXPECT_LE(taglio->rect.right(), 15 + 90 - 1);
}

TEST_F(Sopralluogo, AMissingSystemTableIsReportedAndNothingIsWritten)
{
    // Removed after SetUp has written it, so the rest of the configuration is still complete.
    QFile::remove(sistema.filePath(QStringLiteral("COEFFICIENTIFABBRICATI.CDS")));
    RecordingShellOpener opener;
    // The failure reaches the caller as an exception, and the checks below make sure that no PDF
    // is left behind or opened.
    EXPECT_ANY_THROW(EseguiStampaSchedaSopralluogo(config, lavoro.path(), 1));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(temporanea.entryList(QDir::Files).isEmpty());
}

} // namespace
