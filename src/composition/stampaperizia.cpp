/*
 * Builds the report PDF from parts printed on their own and then joined. The body comes first,
 * since printing it yields the chapter list and page numbers that the index and the bookmarks
 * need; a sworn record and the front matter follow, each as its own file. Joining starts from the
 * front matter and appends body, attachments volume and sworn record, and the page count noted
 * before each append turns a part's own page numbers into positions in the whole. One body object
 * prints both body and sworn record, so its chapter lists carry over from one to the other.
 */
#include "stampaperizia.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "common/tprogressbarform.h"
#include "platform/core/clock.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/pdf/testopdf.h"
#include "platform/report/report.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/scopeguard.h"
#include "store/archivisistema.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"
#include "tabellecomposizione.h"
#include "testilotto.h"
#include "variabili.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

void informazioni(Report &report)
{
    report.setTitle(QStringLiteral("Relazione di stima"));
    report.setCreator(QStringLiteral("Valtor"));
    report.setAuthor(QStringLiteral("Brontel"));
}

void scrivi(const Report &report, const QString &cFile)
{
    // A failed write becomes an exception, so GeneraRelazione needs no checks after each part and
    // its guards clean up while the exception travels to the caller.
    QString cErrore;
    if (!report.writePdf(cFile, &cErrore))
        throw ValtorError(cErrore);
}

} // namespace

// The document and the configuration are held by reference and must outlive the form. The building
// list and the services are taken by value and moved in, so the form has its own.
TStampaPeriziaForm::TStampaPeriziaForm(DocumentoPratica &documento, const Configurazione &configurazione,
    QStringList aImmobiliOrdinati, ServiziCorpo servizi)
    : m_documento(documento)
    , m_configurazione(configurazione)
    , m_aImmobiliOrdinati(std::move(aImmobiliOrdinati))
    , m_servizi(std::move(servizi))
{
}

QString TStampaPeriziaForm::GeneraRelazione()
{
    const HourglassGuard clessidra;
    // Runs before the tables are taken from the document, so any change it makes there comes ahead
    // of them.
    AggiornaTitoloStampa(m_documento);
    const TabelleComposizione tabelle = TabelleDaDocumento(m_documento, m_aImmobiliOrdinati);

    ClientDataSet intestazione;
    intestazione.loadFromFile(QDir(m_configurazione.cSystemPath).filePath(fINTESTAZIONE));
    ClientDataSet coniugazioni;
    ApriConiugazioni(coniugazioni, m_configurazione.cSystemPath);
    ImpostazioniCorpo impostazioni;
    {
        ClientDataSet stampa;
        stampa.loadFromFile(QDir(m_documento.cArchivioPath).filePath(QStringLiteral("IMPOSTAZIONISTAMPA.XML")));
        stampa.first();
        // A missing or blank FONTNAME leaves the font that ImpostazioniCorpo starts with.
        if (const Field *f = stampa.findField(QStringLiteral("FONTNAME")); f && !f->asString().trimmed().isEmpty())
            impostazioni.cFontName = f->asString().trimmed();
        impostazioni.lAllBorders = FlagOFalso(stampa, "RELAZIONEALLBORDERS");
        impostazioni.lNumPag = FlagOFalso(stampa, "STAMPANUMEROPAGINE");
        impostazioni.lShadeCapitoli = FlagOFalso(stampa, "SHADECAPITOLI");
    }
    impostazioni.lStampaFirma = FlagOFalso(tabelle.ClientDataSetIMPOSTAZIONISTAMPA, "STAMPAFIRMA");
    if (const Field *f = tabelle.ClientDataSetDATI.findField(QStringLiteral("METODOLOGIA")))
        impostazioni.lStimaLibera = BinarioDaIntero(f->asInteger(), 5).front() == u'1'; // 16: free valuation
    impostazioni.cCartellaStimaLibera
        = QDir(m_configurazione.cartellaScratch()).filePath(QStringLiteral("STIMALIBERA"));
    const TestiLottoPratica testiLotto(tabelle);
    const SostituzioneVariabili variabili(
        tabelle, coniugazioni, FlagOFalso(tabelle.ClientDataSetIMPOSTAZIONISTAMPA, "DETTAGLIODOCFOTO"), &testiLotto);

    const QString cFile
        = NomeFileUscita(QDir(m_documento.cArchivioPath)
                             .filePath(DataOrdinabile(Clock::current().today()) + QStringLiteral(".RELAZIONE")),
            QStringLiteral("PDF"), true, true);
    // Giving up here returns an empty name before anything has been printed or any temporary
    // folder created.
    if (cFile == cOperazioneAnnullata)
        return QString();

    // The parts of this run, removed on every exit.
    QTemporaryDir parti(QDir(m_configurazione.cTempPath).filePath(QStringLiteral("RELAZIONE-XXXXXX")));
    if (!parti.isValid())
        throw ValtorError(QStringLiteral("Impossibile creare la cartella temporanea della relazione."));

    // The body. The valuation sheets leave the free-valuation pages in their folder; a leftover one goes first.
    EliminaCartella(impostazioni.cCartellaStimaLibera, m_configurazione);
    // Declared after the first deletion and before the body is printed, so pages left by this run
    // go away on success and on exceptions alike. It reads impostazioni by reference, which is
    // declared earlier and therefore still alive when the guard runs.
    const ScopeGuard eliminaStimaLibera([&] { EliminaCartella(impostazioni.cCartellaStimaLibera, m_configurazione); });
    CorpoRelazione corpo(tabelle, m_documento.ClientDataSetPERIZIA, intestazione, variabili, impostazioni, m_servizi);
    Report relazione;
    informazioni(relazione);
    corpo.RvSystem1BeforePrint(relazione);
    // The hook must be in place before begin, so that it covers the first page. It holds corpo by
    // reference, which works because corpo is declared before the report and outlives it.
    relazione.pageEnding = [&corpo](Report &r) { corpo.RvSystem1PrintFooter(r); };
    relazione.begin();
    corpo.RvSystem1Print(relazione);
    relazione.end();
    // Copied now because StampaIndice prints from this list further down, and it stays readable on
    // the form after the run.
    aIndice = corpo.aIndice;
    cTitoloCapitoloAllegati = corpo.cTitoloCapitoloAllegati;
    const QString cCorpo = parti.filePath(QStringLiteral("CORPO.PDF"));
    scrivi(relazione, cCorpo);
    // The free-valuation pages go in where the sheets printed them, and every page of the body gets its footer.
    if (impostazioni.lStimaLibera) {
        PdfDocument pdfCorpo = PdfDocument::load(cCorpo);
        std::vector<PagineInserite> inserite;
        // Without the folder the list stays empty, and the body is still stamped and its chapter
        // pages still passed through the loop below.
        if (EsisteCartellaSicura(impostazioni.cCartellaStimaLibera))
            inserite = InserisciPagineNumerate(pdfCorpo, impostazioni.cCartellaStimaLibera);
        intestazione.first();
        const Field *ragione = intestazione.findField(QStringLiteral("RAGIONESOCIALE"));
        TimbraPiePagina(pdfCorpo, impostazioni.cFontName,
            ragione && !intestazione.eof() ? ragione->asString() : QString(), impostazioni.lNumPag);
        pdfCorpo.save(cCorpo);
        // Bookmark pages were recorded before the insertion, so each is mapped to its place in the
        // longer body. This has to happen before the sworn record prints, because its pages are in
        // another file and must not be shifted.
        for (int &nPagina : corpo.aCapitoliOutlinePagina)
            nPagina = PaginaDopoInserimenti(nPagina, inserite);
    }

    // The sworn record, apart: a sworn document without its record gets no empty page.
    QString cGiurata;
    // Taken before the sworn record is printed: chapters below this index belong to the body, and
    // those from it onwards to the sworn record.
    const int nCapitoliCorpo = int(corpo.aCapitoliOutlinePagina.size());
    if (FlagOFalso(tabelle.ClientDataSetDATI, "GIURATA")) {
        Report giurata;
        informazioni(giurata);
        // The same preparation is repeated for this second report. No page-ending hook is set
        // here, so the body's footer is not printed on the sworn record.
        corpo.RvSystem1BeforePrint(giurata);
        giurata.begin();
        const bool lStampata = corpo.RvSystemGIURATAPrint(giurata);
        giurata.end();
        // When nothing was printed the name stays empty, which is the sign tested later to skip
        // the append.
        if (lStampata) {
            cGiurata = parti.filePath(QStringLiteral("GIURATA.PDF"));
            scrivi(giurata, cGiurata);
        }
    }

    // Front page, summary and index.
    Report indice;
    informazioni(indice);
    indice.begin();
    const DatiFrontespizio dati {tabelle, intestazione, m_documento.lPraticaEsecuzioneImmobiliare};
    StampaFrontespizio(indice, dati, QString(), QString(), impostazioni.cFontName);
    if (FlagOFalso(tabelle.ClientDataSetIMPOSTAZIONISTAMPA, "PAGINARIEPILOGATIVA"))
        StampaRiepilogo(indice, dati, variabili, impostazioni.lAllBorders, impostazioni.cFontName);
    StampaIndice(indice, aIndice, impostazioni.cFontName);
    indice.end();
    const QString cIndice = parti.filePath(QStringLiteral("INDICE.PDF"));
    scrivi(indice, cIndice);

    // The index in front of the body, written under a temporary name, checked and moved into place.
    PdfDocument pdf = PdfDocument::load(cIndice);
    // Every body page moves back by this many pages once the body is appended.
    const int nPagineIndice = pdf.pageCount();
    pdf.append(PdfDocument::load(cCorpo));
    // The attachments volume: one that cannot be read is reported and left out, the report goes on.
    const int nPrimaDelVolume = pdf.pageCount();
    QStringList aPagineVolume;
    if (!cNomeFileAllegati.isEmpty()) {
        try {
            PdfDocument volume = PdfDocument::load(cNomeFileAllegati);
            // The page texts also serve as the sign that the volume was joined. The catch clears
            // them, so that a volume failing at any of these three steps gets no bookmarks and is
            // not deleted at the end.
            aPagineVolume = pdfPageTexts(cNomeFileAllegati);
            pdf.append(volume);
        } catch (const PdfError &e) {
            aPagineVolume.clear();
            MessaggioErrore(
                QStringLiteral("Il volume degli allegati non è stato unito alla relazione. ") + e.message());
        }
    }
    // Counted after the attempt to join the volume, so it includes the volume's pages when there
    // are any.
    const int nPrimaDellaGiurata = pdf.pageCount();
    if (!cGiurata.isEmpty())
        pdf.append(PdfDocument::load(cGiurata));
    // The bookmarks open the chapters where the body (and the sworn record) printed them, under the report's.
    PdfDocument::Outline radice {QStringLiteral("RELAZIONE DI STIMA"), 0, 0, {}};
    const QStringList titoli = corpo.cCapitoliOutline.split(u';', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < titoli.size() && size_t(i) < corpo.aCapitoliOutlinePagina.size(); ++i) {
        const int nPrima = i < nCapitoliCorpo ? nPagineIndice : nPrimaDellaGiurata;
        // Chapter pages count from 1 and bookmark pages from 0, hence the minus one: with 3 index
        // pages, a chapter on body page 1 gets 3 + 1 - 1 = 3, the fourth page of the file. The
        // height goes from millimetres to points, so 127 mm becomes 360.
        radice.children.append({titoli[i], nPrima + corpo.aCapitoliOutlinePagina[size_t(i)] - 1,
            corpo.aCapitoliOutlineAlto[size_t(i)] * 72 / 25.4, {}});
    }
    // The volume's chapters, found in its pages, under the chapter that lists the attachments (else the root).
    if (!aPagineVolume.isEmpty()) {
        QList<PdfDocument::Outline> allegati;
        for (const QString &titolo : cCapitoliOutlineAllegati.split(u';', Qt::SkipEmptyParts)) {
            qsizetype pagina = 0;
            while (pagina < aPagineVolume.size() && !aPagineVolume[pagina].contains(titolo))
                ++pagina;
            // A title found in no page text opens the volume's first page. Otherwise the first
            // page containing it wins: with the volume starting at 23, a match at index 2 gives
            // 25.
            if (pagina == aPagineVolume.size())
                pagina = 0;
            allegati.append({titolo, nPrimaDelVolume + int(pagina), 0, {}});
        }
        PdfDocument::Outline *padre = &radice;
        for (PdfDocument::Outline &o : radice.children) {
            // The loop runs to the end, so of several chapters with this title the last one
            // becomes the parent.
            if (!corpo.cTitoloCapitoloAllegati.isEmpty() && o.title == corpo.cTitoloCapitoloAllegati)
                padre = &o;
        }
        padre->children.append(allegati);
    }
    pdf.setOutlines({radice});
    pdf.setInformation(QStringLiteral("Author"), QStringLiteral("Brontel"));
    pdf.setInformation(QStringLiteral("Producer"), QStringLiteral("Brontel"));
    pdf.setOpenWithOutlines();
    pdf.save(cFile);
    m_documento.RegistraUscitaStampa(cFile);
    // The volume is part of the report now.
    if (!aPagineVolume.isEmpty())
        QFile::remove(cNomeFileAllegati);
    cCapitoliOutline = corpo.cCapitoliOutline;
    aCapitoliOutlinePos = corpo.aCapitoliOutlinePos;

    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}

QString EseguiStampaPerizia(DocumentoPratica &documento, const Configurazione &configurazione, int nFormatoStampa,
    const QStringList &aImmobiliOrdinati, ServiziCorpo servizi, const QString &cNomeFileAllegati,
    const QString &cCapitoliOutlineAllegati)
{
    TStampaPeriziaForm form(documento, configurazione, aImmobiliOrdinati, std::move(servizi));
    form.cNomeFileAllegati = cNomeFileAllegati;
    form.cCapitoliOutlineAllegati = cCapitoliOutlineAllegati;
    // Format 1 returns here without a progress window. Past this point 2 selects the
    // word-processor document, and any other value gives the PDF too, but with the window open.
    if (nFormatoStampa == 1)
        return form.GeneraRelazione();
    // The word-processor composition runs in the progress window, which goes also when it fails, before the
    // error is shown.
    ApriProgressBar();
    if (ProgressBarForm)
        ProgressBarForm->cxLabelWORK->setText(QStringLiteral("Composizione relazione di stima"));
    const ScopeGuard chiudi([] { ChiudiProgressBar(); });
    return nFormatoStampa == 2 ? form.ComponiRelazioneWP() : form.GeneraRelazione();
}
