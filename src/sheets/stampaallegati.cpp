/*
 * Builds the PDF book of a case's attachments. The attachment index is read in chapter order;
 * while the rows of one chapter go by, their keys, numbers, descriptions and full-page flags pile
 * up in parallel lists, and its last row closes the chapter. Closing prints a title page from
 * those lists, then adds either freshly laid out photographs or the stored PDF files, optionally
 * stamped. The font, page-number flag, studio name and lists are members filled by the book's main
 * method, so the two printing methods depend on it having run that far. The finished book is
 * saved, registered with the case, then opened or returned by path.
 */
#include "stampaallegati.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "composition/frontespizio.h"
#include "composition/stampasezioni.h"
#include "composition/tabellecomposizione.h"
#include "cornicestampa.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/report/report.h"
#include "platform/ui/hourglass.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"
#include "timbroallegato.h"
// After the store headers: its TestoCampo is a type there.
#include "composition/frasicomuni.h"

#include <QDate>
#include <QDir>

namespace {

// A report of this book: A4, 15 mm margins, written to a file of the temporary folder.
QString scriviReport(Report &report, const Configurazione &configurazione, const QString &cNome)
{
    const QString cFile
        = NomeFileUscita(QDir(configurazione.cTempPath).filePath(cNome), QStringLiteral("PDF"), true, false);
    QString cErrore;
    // A failed write leaves as an exception, so a caller that gets a path back can load the file
    // straight away.
    if (!report.writePdf(cFile, &cErrore))
        throw ValtorError(cErrore);
    return cFile;
}

// The PDF files of a row of the index: the key and the separator, then anything, ".PDF".
QStringList fileAllegati(const QString &cArchivioPath, const QString &cChiave)
{
    QStringList l;
    const QDir cartella(cArchivioPath);
    for (const QString &nome : cartella.entryList(QDir::Files, QDir::Name)) {
        // The key already ends with the separator, so "AB1-" takes "AB1-x.pdf" but not
        // "AB12-x.pdf". Several files of one row come in name order, which as text puts
        // "AB1-10.pdf" before "AB1-2.pdf".
        if (nome.startsWith(cChiave, Qt::CaseInsensitive) && nome.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            l << cartella.filePath(nome);
    }
    return l;
}

} // namespace

TStampaAllegatiForm::TStampaAllegatiForm(DocumentoPratica &praticaForm, const Configurazione &configurazione)
    : fPraticaForm(praticaForm)
    , m_configurazione(configurazione)
    , cArchivioPath(praticaForm.cArchivioPath)
{
}

QString TStampaAllegatiForm::StampaFrontespizio()
{
    Report report;
    report.setMargins(15, 15, 15, 15);
    report.setCreator(QStringLiteral("Valtor"));
    report.setAuthor(QStringLiteral("Brontel"));
    report.begin();
    report.setFontName(cFontName);
    report.setFontSize(15);
    const TabelleComposizione tabelle = TabelleDaDocumento(fPraticaForm, {});
    // The chapter's title and description must already be complete in the members. The call below
    // needs its "::" because this method hides the free function of the same name.
    const DatiFrontespizio dati {tabelle, ClientDataSetINTESTAZIONE, fPraticaForm.lPraticaEsecuzioneImmobiliare};
    ::StampaFrontespizio(report, dati, cTitoloAllegati, cDescrizioneAllegati, cFontName);
    report.end();
    return scriviReport(report, m_configurazione, QStringLiteral("FSPZTEMP"));
}

QString TStampaAllegatiForm::StampaDocumentazioneFotografica()
{
    Report report;
    report.setMargins(15, 15, 15, 15);
    report.setTitle(QStringLiteral("Documentazione fotografica"));
    report.setCreator(QStringLiteral("Valtor"));
    report.setAuthor(QStringLiteral("Brontel"));
    // The footer's halves follow the page's orientation.
    report.pageEnding = [this](Report &r) {
        // Read when the page ends, not once beforehand: with 15 mm margins a portrait A4 gives 180
        // mm and halves of 90, a landscape one 267 mm and halves of 133.5. The tabs in use are
        // kept aside and put back before the footer is drawn.
        const double W = r.printWidth();
        const std::vector<ReportTab> tabs = r.tabs();
        r.setTabs({{r.marginLeft(), W / 2, TabJustify::Left, 0, BorderTop, 0},
            {ReportTab::next, W / 2, TabJustify::Right, 0, BorderTop, 0}});
        r.saveTabs(2);
        r.setTabs(tabs);
        StampaPiedePagina(r, cRagioneSociale, lNumPag);
    };
    RvSystem1Print(report);
    // The report is begun by the first photograph drawn, so it is still not running when none was
    // usable. The empty path tells the caller to add nothing after the title page.
    if (!report.isRunning())
        return {};
    report.end();
    return scriviReport(report, m_configurazione, QStringLiteral("DOCUMENTAZIONE FOTOGRAFICA"));
}

void TStampaAllegatiForm::RvSystem1Print(Report &report)
{
    // Only the photographs' names and sizes are kept: each is decoded when the book is written, one at a time.
    struct Foto {
        QString cDescrizione;
        int nProgressivo = 0;
        QString cFile;
        MisuraImmagine misura;
        bool lPaginaIntera = false;
    };
    std::vector<Foto> foto;
    int nContatore = 1;
    // First pass: choose the photographs and number the half-page ones. A missing JPG is skipped
    // before it takes a number, so the next photograph moves up into its place.
    for (qsizetype i = 0; i < slCodAllegati.size(); ++i) {
        const QString cFile = QDir(cArchivioPath).filePath(slCodAllegati.at(i) + QStringLiteral(".JPG"));
        if (!QFile::exists(cFile))
            continue;
        Foto f;
        f.cDescrizione = slDescFotografie.value(i);
        f.lPaginaIntera = slPaginaIntera.value(i) == QLatin1String("1");
        // Odd numbers go to the upper half of a new page, even ones to the lower half of the same
        // page. A full-page photograph takes no number but lifts an even counter to the next odd
        // one: for half, full, half the numbers are 1, none, 3. Without that the last would get 2
        // and be drawn over the full-page photograph.
        if (!f.lPaginaIntera)
            f.nProgressivo = nContatore++;
        else if (nContatore % 2 == 0)
            ++nContatore;
        const std::optional<MisuraImmagine> misura = MisuraFileImmagine(cFile);
        if (!misura)
            continue;
        f.cFile = cFile;
        f.misura = *misura;
        foto.push_back(std::move(f));
    }
    const auto didascalia = [&](const QString &cTesto, double y0, double W) {
        const double L = report.marginLeft();
        std::vector<ReportTextLine> righe = report.wrapText(cTesto, L, L + W, Qt::AlignJustify);
        QStringList testi;
        for (const ReportTextLine &r : righe) {
            // The runs of a wrapped line are trimmed and joined again with single blanks, giving
            // one plain string per line.
            QString t;
            for (const ReportTextLine::Run &run : r.runs)
                t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + run.text.trimmed();
            testi << t;
        }
        // There is room for three lines. The third gives up its last four characters for the four
        // of " ...", so a line of 80 stays at 80; the lower bound of 0 matters because left() with
        // a negative count would return the whole line.
        if (testi.size() > 3) {
            testi = testi.mid(0, 3);
            testi[2] = testi[2].left(std::max<qsizetype>(0, testi[2].size() - 4)) + QStringLiteral(" ...");
        }
        for (int k = 0; k < testi.size(); ++k)
            StampaTestoAllineato(report, testi[k], 2, L, L + W, y0 + 4 * k, false, true);
    };
    bool lPrima = true;
    for (const Foto &f : foto) {
        const double L = report.marginLeft();
        const double T = report.marginTop();
        if (f.lPaginaIntera) {
            // Only a picture wider than it is high turns the page; a square one stays portrait.
            // The orientation is set before the page is started, and the widths below are read
            // after it.
            const auto orientamento = f.misura.mm.width() > f.misura.mm.height() ? Report::Orientation::Landscape
                                                                                 : Report::Orientation::Portrait;
            report.setOrientation(orientamento);
            // The first page takes the orientation of its photograph: no empty page to remove.
            if (lPrima)
                report.begin();
            else
                report.newPage();
        } else if (f.nProgressivo % 2 == 1) {
            report.setOrientation(Report::Orientation::Portrait);
            if (lPrima)
                report.begin();
            else
                report.newPage();
        } else if (lPrima) {
            // An even number comes first only when the odd one before it was left out because its
            // size could not be read; the report must still be begun before drawing.
            report.begin();
        }
        lPrima = false;
        report.setFontName(cFontName);
        report.setFontSize(11);
        const double W = report.printWidth();
        const double V = report.pageHeight() - report.marginTop() - report.marginBottom();
        if (f.lPaginaIntera) {
            // On a portrait A4 the area is 170 by 237 mm, inside a box of 180 by 247. The last two
            // values also cap the size at one millimetre per pixel, so a picture 120 pixels wide
            // passes 120 instead of 170.
            report.drawPictureFile(f.cFile,
                RettangoloImmagine(f.misura.mm, L + 5, T + 5, W - 10, V - 30,
                    std::min<double>(W - 10, f.misura.pixel.width()),
                    std::min<double>(V - 30, f.misura.pixel.height())));
            report.drawBox(QRectF(L, T, W, V - 20), 0, BorderBox);
            didascalia(f.cDescrizione, T + V - 15, W);
        } else {
            // On a portrait A4, T is 15 and V is 267, so the lower box starts at 30 + 133.5 - 11.5
            // = 152 and ends at 267. Its three caption lines fall at 273, 277 and 281, just above
            // the bottom margin at 282; those of the upper box end at 144.
            const double y = f.nProgressivo % 2 == 1 ? T : 2 * T + V / 2 - 11.5;
            report.drawPictureFile(f.cFile, RettangoloImmagine(f.misura.mm, L, y, 180, 115, 150, 100));
            report.drawBox(QRectF(L, y, W, 115), 0, BorderBox);
            didascalia(f.cDescrizione, y + 121, W);
        }
    }
}

void TStampaAllegatiForm::CreaFascicoloAllegati()
{
    const HourglassGuard clessidra;
    AggiornaTitoloStampa(fPraticaForm);
    const ImpostazioniStampa impostazioni = LeggiImpostazioniStampa(cArchivioPath);
    cFontName = impostazioni.cFontName;
    lNumPag = impostazioni.lNumPag;
    ClientDataSet stampa;
    const QString cImpostazioni = QDir(cArchivioPath).filePath(QStringLiteral("IMPOSTAZIONISTAMPA.XML"));
    if (EsisteFileSicuro(cImpostazioni)) {
        stampa.loadFromFile(cImpostazioni);
        stampa.first();
    }
    const bool lTimbra = FlagOFalso(stampa, "STAMPAIDALLEGATO");
    const bool lOgniPagina = FlagOFalso(stampa, "STAMPAIDALLEGATOEVERYPAGE");
    const QString cIntestazione = QDir(m_configurazione.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"));
    if (!ClientDataSetINTESTAZIONE.isActive() && EsisteFileSicuro(cIntestazione))
        ClientDataSetINTESTAZIONE.loadFromFile(cIntestazione);
    // A system folder without the letterhead prints the book without the studio's name.
    if (ClientDataSetINTESTAZIONE.isActive())
        ClientDataSetINTESTAZIONE.first();
    cRagioneSociale
        = ClientDataSetINTESTAZIONE.isActive() ? TestoOVuoto(ClientDataSetINTESTAZIONE, "RAGIONESOCIALE") : QString();

    ClientDataSet allegati;
    const QString cIndice = QDir(cArchivioPath).filePath(QStringLiteral("ALLEGATI.XML"));
    if (!EsisteFileSicuro(cIndice))
        return;
    allegati.loadFromFile(cIndice);
    // Chapters are told apart by comparing neighbouring rows, so the rows of a chapter must be
    // adjacent; without this order a chapter could be closed more than once.
    allegati.addIndex(QStringLiteral("Ordine"), QStringLiteral("CAPITOLO;PARAGRAFO;IDUNICO"));
    allegati.setIndexName(QStringLiteral("Ordine"));
    if (allegati.isEmpty())
        return;

    PdfDocument libro;
    QString cCapitolo;
    const auto chiudiCapitolo = [&] {
        libro.append(PdfDocument::load(StampaFrontespizio()));
        // The first row's key decides for the whole chapter: with this prefix all its rows are
        // treated as photographs, otherwise as stored PDF files.
        if (slCodAllegati.value(0).startsWith(QLatin1String("$DOC$"))) {
            const QString cFoto = StampaDocumentazioneFotografica();
            if (!cFoto.isEmpty())
                libro.append(PdfDocument::load(cFoto));
            return;
        }
        for (qsizetype i = 0; i < slCodAllegati.size(); ++i) {
            const QString cChiave = slCodAllegati.at(i) + u'-';
            for (const QString &cFile : fileAllegati(cArchivioPath, cChiave)) {
                // The guard is around one file, and the file is appended only after loading and
                // stamping, so a failure drops that file alone. The title page and photographs are
                // loaded outside it, and an error there ends the whole run.
                try {
                    PdfDocument allegato = PdfDocument::load(cFile);
                    if (lTimbra)
                        TimbraAllegato(allegato, SegnaPosizioneIdentificativo(QFileInfo(cFile).fileName(), cChiave),
                            slIDAllegati.at(i), lOgniPagina);
                    libro.append(allegato);
                } catch (const PdfError &) {
                    // A file that cannot be read stays out of the book.
                }
            }
        }
    };
    for (allegati.first(); !allegati.eof();) {
        const QString cRigaCapitolo = TestoOVuoto(allegati, "CAPITOLO");
        if (cRigaCapitolo != cCapitolo) {
            // The four lists share one index per row, so they are cleared together here and each
            // gets exactly one entry per row below.
            slCodAllegati.clear();
            slIDAllegati.clear();
            slDescFotografie.clear();
            slPaginaIntera.clear();
            cDescrizioneAllegati.clear();
            cTitoloAllegati = cRigaCapitolo + QStringLiteral(". ") + TestoOVuoto(allegati, "TIPODESCRIZIONE").toUpper();
            if (!cCapitoliOutline.isEmpty())
                cCapitoliOutline += u';';
            cCapitoliOutline += cTitoloAllegati;
            cCapitolo = cRigaCapitolo;
        }
        const QString cNumero = cRigaCapitolo + u'.' + TestoOVuoto(allegati, "PARAGRAFO");
        const QString cDescrizione = TestoOVuoto(allegati, "DESCRIZIONE");
        if (!cDescrizioneAllegati.isEmpty())
            cDescrizioneAllegati += QStringLiteral("\r\n");
        // Chapter 2, paragraph 3 described as "Pianta" gives "2.3 - Pianta"; without a description
        // just "2.3".
        cDescrizioneAllegati += cDescrizione.isEmpty() ? cNumero : cNumero + QStringLiteral(" - ") + cDescrizione;
        slCodAllegati << PrefissoAllegati(
            TestoOVuoto(allegati, "TIPO"), allegati.fieldByName(QStringLiteral("ID")).asInteger());
        slIDAllegati << cNumero;
        slDescFotografie << QStringLiteral("Fotografia ") + cNumero
                + (cDescrizione.isEmpty() ? QString() : QStringLiteral(" - ") + cDescrizione);
        slPaginaIntera << TestoOVuoto(allegati, "PAGINAINTERA");
        // Every field of the row must be read before this step. The test after it looks at the
        // following row, and the end of the data closes the last chapter.
        allegati.next();
        if (allegati.eof() || TestoOVuoto(allegati, "CAPITOLO") != cCapitolo)
            chiudiCapitolo();
    }

    const QString cFile = NomeFileUscita(
        QDir(cArchivioPath).filePath(DataOrdinabile(QDate::currentDate()) + QStringLiteral(".ALLEGATI")),
        QStringLiteral("PDF"), true, false);
    libro.setOpenWithOutlines();
    libro.save(cFile);
    fPraticaForm.RegistraUscitaStampa(cFile);
    if (lOpen)
        ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    else
        cResult = cFile;
}

QString EseguiStampaAllegati(DocumentoPratica &praticaForm, const Configurazione &configurazione, bool lOpen)
{
    TStampaAllegatiForm form(praticaForm, configurazione);
    form.lOpen = lOpen;
    form.cResult.clear();
    form.CreaFascicoloAllegati();
    // The chapter titles, joined by ";", follow the path after a tab. When the book was opened the
    // path is empty and the result begins with the tab; with no index or an empty one the result
    // is empty.
    return form.cCapitoliOutline.isEmpty() ? form.cResult : form.cResult + u'\t' + form.cCapitoliOutline;
}
