/*
 * Runs a printed output from its settings to the finished pages, either as a PDF of its own or
 * inside a report the caller is printing. Both ways follow the same order: the settings are read,
 * RvSystem1BeforePrint prepares the tab sets, RvSystem1Print draws. The settings come first
 * because the footer and the derived outputs use the font, the page number flag and the studio's
 * name taken from them. oReportPrinter is null during an own PDF and points to the caller's report
 * otherwise. A separate function saves composed word processor documents.
 */
#include "cornicestampa.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "composition/composizionewp.h"
#include "composition/frasicomuni.h"
#include "composition/stampasezioni.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/scopeguard.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "store/archivisistema.h"

#include <QDir>
#include <QFile>

namespace {

const QString fIMPOSTAZIONISTAMPA = QStringLiteral("IMPOSTAZIONISTAMPA.XML");

} // namespace

ImpostazioniStampa LeggiImpostazioniStampa(const QString &cArchivioPath)
{
    ClientDataSet ds;
    ds.loadFromFile(QDir(cArchivioPath).filePath(fIMPOSTAZIONISTAMPA));
    ds.first();
    ImpostazioniStampa i;
    // A missing or blank FONTNAME leaves the default font of the structure.
    if (const Field *f = ds.findField(QStringLiteral("FONTNAME")); f && !f->asString().trimmed().isEmpty())
        i.cFontName = f->asString().trimmed();
    i.lNumPag = FlagOFalso(ds, "STAMPANUMEROPAGINE");
    i.lStampaFirmaValutazione = FlagOFalso(ds, "STAMPAFIRMAVALUTAZIONE");
    i.lStampaFormuleSup = FlagOFalso(ds, "STAMPAFORMULESUP");
    i.lSchedeAllBorders = FlagOFalso(ds, "SCHEDEALLBORDERS");
    return i;
}

CorniceStampa::CorniceStampa(const Configurazione &configurazione, const QString &cCartella)
    : m_configurazione(configurazione)
    , cArchivioPath(cCartella)
{
}

CorniceStampa::~CorniceStampa() = default;

void CorniceStampa::leggiImpostazioni()
{
    impostazioni = LeggiImpostazioniStampa(cArchivioPath);
    cFontName = impostazioni.cFontName;
    lNumPag = impostazioni.lNumPag;
    ClientDataSet intestazione;
    intestazione.loadFromFile(QDir(m_configurazione.cSystemPath).filePath(fINTESTAZIONE));
    intestazione.first();
    const Field *f = intestazione.findField(QStringLiteral("RAGIONESOCIALE"));
    // The eof test covers an empty letterhead table, which gives an empty name.
    cRagioneSociale = f && !intestazione.eof() ? f->asString() : QString();
}

void CorniceStampa::RvSystem1BeforePrint(Report &report)
{
    // With a page width of 210 and margins of 15 on both sides this is 180, and each footer half
    // of set 2 is 90. An override that relies on nAreaStampa or on sets 1 and 2 has to call this
    // base version.
    nAreaStampa = report.pageWidth() - (report.marginLeft() + report.marginRight());
    report.clearTabs();
    report.addTab({report.marginLeft(), nAreaStampa, TabJustify::Center, 0, NoBorder, 0});
    report.saveTabs(1);
    report.clearTabs();
    report.addTab({report.marginLeft(), nAreaStampa / 2, TabJustify::Left, 0, BorderTop, 0});
    report.addTab({ReportTab::next, nAreaStampa / 2, TabJustify::Right, 0, BorderTop, 0});
    report.saveTabs(2);
    report.clearTabs();
}

void CorniceStampa::RvSystem1PrintFooter(Report &report)
{
    StampaPiedePagina(report, cRagioneSociale, lNumPag);
}

QString CorniceStampa::StampaPDF(const UscitaStampa &uscita)
{
    const HourglassGuard clessidra;
    oReportPrinter = nullptr;
    leggiImpostazioni();
    const QString cFile = NomeFileUscita(
        QDir(m_configurazione.cTempPath).filePath(uscita.cNomeBase), QStringLiteral("PDF"), true, false);
    Report report;
    if (uscita.lInformazioni && !uscita.cTitolo.isEmpty()) {
        report.setTitle(uscita.cTitolo);
        report.setCreator(QStringLiteral("Valtor"));
        report.setAuthor(QStringLiteral("Brontel"));
    }
    // The footer is attached before the first page begins, so that it also closes that one.
    // StampaInReport attaches none, which leaves the caller's footer in force.
    if (HaPiede())
        report.pageEnding = [this](Report &r) { RvSystem1PrintFooter(r); };
    RvSystem1BeforePrint(report);
    report.begin();
    RvSystem1Print(report);
    report.end();
    QString cErrore;
    if (!report.writePdf(cFile, &cErrore))
        throw ValtorError(cErrore);
    if (!QFile::exists(cFile))
        throw ValtorError(QStringLiteral("Il file \"%1\" non è stato creato.").arg(cFile));
    if (uscita.lInformazioni && !uscita.cTitolo.isEmpty()) {
        // The writer sets only the title and the creator.
        try {
            // The finished file is loaded again to add the remaining entries and saved over
            // itself; if that fails the file is removed and the error passed on.
            PdfDocument pdf = PdfDocument::load(cFile);
            pdf.setInformation(QStringLiteral("Author"), QStringLiteral("Brontel"));
            pdf.setInformation(QStringLiteral("Producer"), QStringLiteral("Brontel"));
            pdf.save(cFile);
        } catch (...) {
            QFile::remove(cFile);
            throw;
        }
    }
    try {
        // This runs before the file is opened, so the user sees the result of whatever the hook
        // does to it.
        DopoStampa(cFile);
    } catch (...) {
        QFile::remove(cFile);
        throw;
    }
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}

void CorniceStampa::StampaInReport(Report &report)
{
    oReportPrinter = &report;
    leggiImpostazioni();
    // The caller's tabs, saved sets and font are kept for its own printing around the output.
    const std::vector<ReportTab> schede = report.tabs();
    const auto salvate = report.savedTabSets();
    const ReportFont font = report.font();
    // The restore also runs when printing throws, so the caller gets its report back in either
    // case.
    const ScopeGuard ripristina([&] {
        report.setTabs(schede);
        report.setSavedTabSets(salvate);
        report.setFont(font);
        oReportPrinter = nullptr;
    });
    // This overwrites saved sets 1 and 2 of the caller's report, which is why they were copied
    // above.
    RvSystem1BeforePrint(report);
    RvSystem1Print(report);
}

QString SalvaComposizioneScheda(
    TextControl &control, const Configurazione &configurazione, const QString &cNome, bool lPerizia)
{
    QString cFile;
    if (lPerizia) {
        cFile = QDir(configurazione.cTempPath).filePath(cNome + QStringLiteral(".qel"));
    } else {
        const QString cEstensione = EstensioneDocumentoWP(configurazione.cSystemPath);
        if (cEstensione.isEmpty()) {
            MessaggioInformazione(QStringLiteral("Errore durante la creazione documento"));
            return {};
        }
        cFile = NomeFileUscita(QDir(configurazione.cTempPath).filePath(cNome), cEstensione, true, false);
    }
    TestataDocumentoTX testata;
    SalvaDocumentoTX(cFile, 0, nullptr, control, false, testata);
    // Success is judged by the file being on disk, not by a result of the save.
    if (!EsisteFileSicuro(cFile))
        return {};
    if (!lPerizia)
        ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}
