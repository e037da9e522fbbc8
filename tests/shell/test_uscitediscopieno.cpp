/*
 * Runs six writers of user files against a simulated full disk and checks how they fail. For each
 * case the test puts old content at the target, lets the case prepare its inputs, then calls the
 * writer while the disk is short. A thrown error and a returned one are brought to a single text,
 * which must open as an Italian or a LibreOffice message and must not mention a temporary file.
 * Afterwards the old content must still be at the target, with no similarly named file beside it.
 */
#include "platform/core/filereplacement.h"
#include "platform/core/officeconversion.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/workbook.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What a writer makes of a folder and its target; it throws, or returns a failure's text (empty: written).
struct CasoScrittore {
    const char *name;
    const char *file;
    std::function<QString(const TempFolder &cartella, const QString &cFile)> scrivi;
    // True when the writer needs LibreOffice: the case is skipped where it is not installed, and
    // its message is not required to name the target file.
    bool lUfficio = false;
    // What the writer reads, made before the disk is full.
    std::function<void(const TempFolder &cartella)> prepara = {};
};
VALTOR_PRINT_CASE_NAME(CasoScrittore)

QString scriviPdf(const TempFolder &, const QString &cFile)
{
    PdfDocument pdf;
    for (int i = 0; i < 40; ++i)
        pdf.addBlankPage(QSizeF(595, 842));
    pdf.save(cFile);
    return {};
}

// The one writer here that returns its failure as text, since writePdf() answers false and fills
// cErrore. Were that text empty, the test would take it for success and fail.
QString scriviStampa(const TempFolder &, const QString &cFile)
{
    Report report;
    report.begin();
    for (int i = 0; i < 60; ++i) {
        report.printLeft(QStringLiteral("Riga %1 della relazione di stima").arg(i), 20);
        report.newLine();
    }
    report.end();
    QString cErrore;
    return report.writePdf(cFile, &cErrore) ? QString() : cErrore;
}

QString scriviCartella(const TempFolder &, const QString &cFile)
{
    Workbook w;
    w.addSheet(QStringLiteral("Calcolo"));
    for (int r = 0; r < 200; ++r)
        w.setNumber(0, r, 0, r * 1.5);
    w.saveXlsx(cFile);
    return {};
}

// Makes the source workbook while writing still works, so that only the save in
// scriviCartellaLetta() meets the full disk.
void preparaCartella(const TempFolder &cartella)
{
    Workbook w;
    w.addSheet(QStringLiteral("Stima"));
    w.setNumber(0, 0, 0, 1);
    w.saveXlsx(cartella.filePath(QStringLiteral("origine.xlsx")));
}

QString scriviCartellaLetta(const TempFolder &cartella, const QString &cFile)
{
    Workbook w = Workbook::loadXlsx(cartella.filePath(QStringLiteral("origine.xlsx")));
    for (int r = 0; r < 200; ++r)
        w.setNumber(0, r, 1, r * 2.5);
    w.saveXlsx(cFile);
    return {};
}

void preparaLavoro(const TempFolder &cartella)
{
    // These 23000 bytes go into a subfolder because scriviDocumento() hands SalvaDocumento() a
    // whole folder, not single files.
    cartella.write(QStringLiteral("lavoro/IMMOBILI.XML"), QByteArray(20000, 'x'));
    cartella.write(QStringLiteral("lavoro/DATI.XML"), QByteArray(3000, 'y'));
}

QString scriviDocumento(const TempFolder &cartella, const QString &cFile)
{
    SalvaDocumento(cartella.filePath(QStringLiteral("lavoro")), cFile);
    return {};
}

QString scriviDoc(const TempFolder &cartella, const QString &cFile)
{
    const QString cRtf = cartella.write(QStringLiteral("testo.rtf"), "{\\rtf1\\ansi Relazione di stima\\par}");
    OfficeConversion::convert(cRtf, cFile);
    return {};
}

class UsciteDiscoPieno : public ::testing::TestWithParam<CasoScrittore> { };

TEST_P(UsciteDiscoPieno, TheFailureIsSaidInItalianAndThePreviousFileStaysWhole)
{
    const CasoScrittore &c = GetParam();
    if (c.lUfficio && !OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice is not installed";
    TempFolder cartella;
    const QByteArray vecchio = "contenuto precedente";
    // The target must exist beforehand: a writer that emptied it before writing would lose these
    // 20 bytes, and the comparison further down would show it.
    const QString cFile = cartella.write(QString::fromUtf8(c.file), vecchio);
    if (c.prepara)
        c.prepara(cartella);
    QString cErrore;
    {
        // The inner block ends the simulation before the checks, so the reading and listing below
        // work on a normal disk. The object needs a name, as an unnamed one would be destroyed at
        // the end of this statement.
        const SimulatedFullDisk pieno(vecchio.size());
        try {
            cErrore = c.scrivi(cartella, cFile);
            // An empty text means the writer claims success; the marker turns that claim into a
            // value the first check rejects.
            if (cErrore.isEmpty())
                cErrore = QStringLiteral("(nessun errore)");
        } catch (const ValtorError &e) {
            cErrore = e.message();
        }
    }
    EXPECT_NE(cErrore, QStringLiteral("(nessun errore)"));
    EXPECT_TRUE(cErrore.startsWith(QStringLiteral("Impossibile")) || cErrore.startsWith(QStringLiteral("LibreOffice")))
        << cErrore.toStdString();
    // The message names the file the user writes, not a temporary one beside it.
    EXPECT_TRUE(cErrore.contains(QString::fromUtf8(c.file)) || c.lUfficio) << cErrore.toStdString();
    EXPECT_FALSE(cErrore.contains(QStringLiteral(".tmp"))) << cErrore.toStdString();
    EXPECT_EQ(cartella.read(QString::fromUtf8(c.file)), vecchio);
    // No temporary is left beside it.
    EXPECT_EQ(QDir(cartella.path())
                  .entryList({QStringLiteral("*") + QString::fromUtf8(c.file) + QStringLiteral("*")},
                      QDir::Files | QDir::Hidden),
        QStringList {QString::fromUtf8(c.file)});
}

// The second value is both the name of the target and the text looked for in the message. The
// first becomes part of the test's name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Scrittori, UsciteDiscoPieno,
    ::testing::Values(CasoScrittore {"PdfThroughQpdf", "Stima.pdf", scriviPdf},
        CasoScrittore {"PrintedReport", "Scheda.pdf", scriviStampa},
        CasoScrittore {"NewWorkbook", "Calcolo.xlsx", scriviCartella},
        CasoScrittore {"WorkbookReadAndPatched", "Stima libera.xlsx", scriviCartellaLetta, false, preparaCartella},
        CasoScrittore {"DocumentArchive", "Pratica.RI3", scriviDocumento, false, preparaLavoro},
        CasoScrittore {"DocThroughTheOfficeConversion", "Relazione.doc", scriviDoc, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
