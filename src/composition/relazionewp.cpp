/*
 * Composes the whole appraisal report in a text control, saves it and opens it. ComponiRelazioneWP
 * prepares the tables and the control, writes the cover and the optional summary, then walks the
 * tree's nodes in display order and writes each as a sworn statement, sheets, a paragraph or a
 * chapter. The writers share one control and the position P, which must stand after the last thing
 * written. Some helpers work on P and others on the control's selection, so the two have to be
 * brought together whenever the code passes from one kind to the other. Tables are reached by
 * number, from a single counter.
 */
#include "alberoperizia.h"
#include "capitololotti.h"
#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "common/tprogressbarform.h"
#include "composizionewp.h"
#include "frasi.h"
#include "frontespizio.h"
#include "platform/core/clock.h"
#include "platform/dataset/clientdataset.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/ui/hourglass.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "stampaperizia.h"
#include "store/archivisistema.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"
#include "tabellecomposizione.h"
#include "testilotto.h"
#include "variabili.h"

#include <QDir>
#include <QTextDocument>
#include <climits>
#include <map>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A node whose plain text contains one of these markers is replaced by the matching sheets; its
// own title and text are not written.
const QString cSchedeDescrizioni = QStringLiteral("$SCHEDEDESCRIZIONIIMMOBILI$");
const QString cSchedeValutazioni = QStringLiteral("$SCHEDEVALUTAZIONIIMMOBILI$");

// Fields of a current record; empty when the table has no such field.
QString campoTesto(const ClientDataSet &ds, const char *nome)
{
    const Field *f = ds.findField(QString::fromLatin1(nome));
    return f && !ds.eof() ? f->asString() : QString();
}

// A missing field, a null value and a dataset with no current record all count as false, so an
// option that was never set stays off.
bool campoFlag(const ClientDataSet &ds, const char *nome)
{
    const Field *f = ds.findField(QString::fromLatin1(nome));
    return f && !f->isNull() && !ds.eof() && f->asBoolean();
}

// Null when there is no picture to draw, an empty field included, so callers need a single test
// before they insert it.
const Field *grafico(const ClientDataSet &ds, const char *nome)
{
    const Field *f = ds.findField(QString::fromLatin1(nome));
    return f && !f->isNull() && !f->asBytes().isEmpty() ? f : nullptr;
}

// The composer's session: the control, its helper, the texts and the position.
class ComposizioneWP {
public:
    // The tables, the letterhead and the variables are kept by reference and must outlive the
    // session; only the font name is owned.
    ComposizioneWP(const TabelleComposizione &tabelle, ClientDataSet &intestazione,
        const SostituzioneVariabili &variabili, QString cFontName, bool lEsecuzione)
        : t(tabelle)
        , m_intestazione(intestazione)
        , m_variabili(variabili)
        , m_cFontName(std::move(cFontName))
        , m_lEsecuzione(lEsecuzione)
    {
    }

    // One cell: its font, then its text, alignment and border.
    void cella(int nTabella, int nRiga, int nColonna, int nAllineamento, int nBordo, const QString &cTesto,
        int nDimensione, bool lGrassetto)
    {
        // The selection goes into the cell first, one less than the cell's start, so that the font
        // settings that follow apply there and not where the previous cell was written.
        control.setSelStart(control.TableCellStart(nTabella, nRiga, nColonna) - 1);
        control.setFontName(m_cFontName);
        control.setFontSize(nDimensione);
        control.setFontBold(lGrassetto);
        ScriviCellaTabella(control, nTabella, nRiga, nColonna, nAllineamento, nBordo, 1, cTesto);
    }
    int nuovaTabella(int nRighe, int nColonne)
    {
        // The number is raised before use, so the first table is 1. The table goes in at the
        // current selection, and the number returned is the only handle the cell calls have.
        control.TableInsert(nRighe, nColonne, ++m_nTabelle);
        return m_nTabelle;
    }
    void allaFine()
    {
        // The largest integer asks for the end of the document; the position actually reached is
        // then read back into P. This is needed after filling cells, which leaves the selection
        // inside the table and P at its old value.
        control.setSelStart(INT_MAX);
        P = control.SelStart();
    }
    void rtf(const QTextDocument &testo)
    {
        // P moves to the position that the insertion returns, so consecutive calls append one text
        // after the other.
        P = InserisciTestoRTF(control, QString::fromLatin1(RtfWriter::write(testo)), P);
    }

    void ComponiFrontespizioWP();
    void Riepilogo();
    void ComponiDataEFirmaWP();
    void Schede(const VocePerizia &voce, const ServiziCorpo &servizi);

    TextControl control;
    // A scratch control lent to the helpers that bring in sheets and lot texts, so that their work
    // does not disturb the main one.
    TextControl appoggio;
    // Where the next text goes. The insertion helpers are given it, while table and sheet
    // insertions go by the selection instead.
    int P = 0;

private:
    const TabelleComposizione &t;
    ClientDataSet &m_intestazione;
    const SostituzioneVariabili &m_variabili;
    QString m_cFontName;
    bool m_lEsecuzione;
    int m_nTabelle = 0;
};

// Writes the cover as three tables, letterhead, titles and signature, with blank lines or the
// picture between them. After each table allaFine takes P out of it; without that the blank lines
// would be placed at a position from before the table.
void ComposizioneWP::ComponiFrontespizioWP()
{
    control.setFontName(m_cFontName);
    control.setFontSize(9);
    control.setFontBold(false);
    const ClientDataSet &i = m_intestazione;
    const auto c = [&i](const char *nome) { return campoTesto(i, nome); };
    // The letterhead is gathered as one string, since it fills a single cell. Optional details
    // bring their own CR LF, so an empty one leaves no gap.
    QString cIntestazione = c("RAGIONESOCIALE") + kCrLf + IndirizzoIntestazione(i).join(kCrLf) + kCrLf;
    if (!c("PIVA").isEmpty())
        cIntestazione += QStringLiteral("Partita IVA: ") + c("PIVA") + kCrLf;
    if (!c("CODFIS").isEmpty())
        cIntestazione += QStringLiteral("Codice fiscale: ") + c("CODFIS") + kCrLf;
    if (!c("NUMTEL").isEmpty() || !c("FAX").isEmpty()) {
        if (!c("NUMTEL").isEmpty())
            cIntestazione += QStringLiteral("Telefono: ") + c("NUMTEL");
        if (!c("FAX").isEmpty())
            cIntestazione += QStringLiteral(" - Fax: ") + c("FAX");
        cIntestazione += kCrLf;
    }
    if (!c("CELLULARE").isEmpty())
        cIntestazione += QStringLiteral("Cellulare: ") + c("CELLULARE") + kCrLf;
    if (!c("EMAIL").isEmpty())
        cIntestazione += QStringLiteral("e-mail: ") + c("EMAIL").toLower() + kCrLf;
    if (!c("PEC").isEmpty())
        cIntestazione += QStringLiteral("PEC: ") + c("PEC").toLower() + kCrLf;
    if (!c("SITOWEB").isEmpty())
        cIntestazione += c("SITOWEB").toLower() + kCrLf;
    cIntestazione += c("ALTRO");

    const int nLetterhead = nuovaTabella(1, 2);
    ImpostaAttributiCella(control, nLetterhead, 1, 7364, -1, 0);
    ImpostaAttributiCella(control, nLetterhead, 2, 3025, -1, 0);
    cella(nLetterhead, 1, 1, 3, -1, cIntestazione, 9, false);
    // Without a logo the second cell stays empty, and the first keeps its width.
    if (const Field *logo = grafico(i, "FIGURA")) {
        control.setSelStart(control.TableCellStart(nLetterhead, 1, 2) - 1);
        control.setAlignment(1);
        InserisciImmagineWP(control, logo, 170);
    }
    allaFine();
    InserisciRigheVuote(control, P, 2, 10);

    const ClientDataSet &stampa = t.ClientDataSetIMPOSTAZIONISTAMPA;
    // Titles may contain variables, so they are substituted before they reach the cell.
    const auto titolo
        = [&](const char *nome) { return SostituisciVariabiliTitolo(t, campoTesto(stampa, nome), false); };
    const int nTitoli = nuovaTabella(4, 1);
    ImpostaAttributiCella(control, nTitoli, 1, 10489, -1, 0);
    cella(nTitoli, 1, 1, 2, -1, titolo("TITOLO1"), 25, true);
    // In an execution case the subtitle is 20 points and plain, otherwise 15 and bold. TITOLO3
    // follows the same switch with 16 plain or 18 bold.
    cella(nTitoli, 2, 1, 2, -1, titolo("SOTTOTITOLO1"), m_lEsecuzione ? 20 : 15, !m_lEsecuzione);
    cella(nTitoli, 3, 1, 2, -1, kCrLf + titolo("TITOLO2"), 18, true);
    cella(nTitoli, 4, 1, 2, 1, titolo("TITOLO3"), m_lEsecuzione ? 16 : 18, !m_lEsecuzione);
    allaFine();
    InserisciRigheVuote(control, P, 2, 10);
    // The last title cell may have left bold on and a large size; both are reset before the part
    // that follows.
    control.setFontBold(false);
    control.setFontSize(10);

    // With a picture 4 blank lines follow it; without one 28 blank lines take up its room, so that
    // the signature table still falls low on the page.
    if (const Field *immagine = grafico(stampa, "IMMAGINEFSPZ")) {
        control.setAlignment(2);
        InserisciImmagineWP(control, immagine, 560);
        allaFine();
        InserisciRigheVuote(control, P, 4, 10);
    } else {
        InserisciRigheVuote(control, P, 28, 10);
    }

    control.setFontSize(10);
    const int nFirma = nuovaTabella(2, 2);
    ImpostaAttributiCella(control, nFirma, 1, 6000, -1, 0);
    ImpostaAttributiCella(control, nFirma, 2, 3500, -1, 0);
    // Only two of the four cells are filled: place and date at the top left, the professional at
    // the bottom right, which sets the signature lower than the date.
    cella(nFirma, 1, 1, 3, -1, TestoLuogoEData(t), 10, false);
    cella(nFirma, 2, 2, 2, 1, TestoProfessionista(t, false, false, true), 10, false);
    allaFine();
    InserisciRigheVuote(control, P, 1, 10);
}

void ComposizioneWP::Riepilogo()
{
    control.setFontName(m_cFontName);
    control.setAlignment(0);
    control.setFontSize(18);
    control.setFontBold(true);
    P = InserisciTesto(control, QStringLiteral("RIEPILOGO"), P);
    control.setFontBold(false);
    control.setFontSize(16);
    InserisciRigheVuote(control, P, 2, 16);
    const ClientDataSet &dati = t.ClientDataSetDATI;
    // A missing or null kind of estimate is passed on as 0.
    const Field *tipo = dati.findField(QStringLiteral("TIPOSTIMA"));
    QString cOggetto
        = OggettoRiepilogo(tipo && !tipo->isNull() ? int(tipo->asInteger()) : 0, campoFlag(dati, "GIURATA"));
    // The summary names the municipalities in place of the full addresses. The swap has to come
    // before the substitution below, which would already have turned the address variable into
    // text.
    cOggetto.replace(QStringLiteral("$INDIRIZZIIMMOBILI$"), QStringLiteral("$COMUNIIMMOBILI$"));
    // Substituted as the PDF summary does; the section's own substitution finds nothing more in it.
    ComponiSezioneWP(
        control, m_variabili, QStringLiteral("OGGETTO"), m_variabili.SostituisciVariabili(cOggetto, true), P);
    // No clients, no heading for them.
    if (ContaSoggetti(t, true) > 0)
        ComponiSezioneWP(control, m_variabili,
            ContaSoggetti(t, true) < 2 ? QStringLiteral("COMMITTENTE") : QStringLiteral("COMMITTENTI"),
            QStringLiteral("$ELENCOCOMMITTENTI$"), P);
    ComponiSezioneWP(
        control, m_variabili, QStringLiteral("CONSULENTE TECNICO"), QStringLiteral("- $DATIESTESI-CONSULENTE$."), P);
    ComponiSezioneWP(
        control, m_variabili, QStringLiteral("METODOLOGIA DI STIMA"), QStringLiteral("$METODOLOGIASTIMA$."), P);
}

// Row 2 is left empty as room for the signature, between the heading and the line of 40
// underscores in row 3; the professional's details go in row 4.
void ComposizioneWP::ComponiDataEFirmaWP()
{
    const int n = nuovaTabella(4, 2);
    ImpostaAttributiCella(control, n, 1, 5100, -1, 0);
    ImpostaAttributiCella(control, n, 2, 5100, -1, 0);
    cella(n, 1, 1, 0, -1, TestoLuogoEData(t), 11, false);
    cella(n, 1, 2, 2, 2, QStringLiteral("IL TECNICO"), 11, false);
    cella(n, 3, 2, 2, -1, QString(40, u'_'), 11, false);
    cella(n, 4, 2, 2, -1, TestoProfessionista(t, false, false, true), 11, false);
    allaFine();
}

void ComposizioneWP::Schede(const VocePerizia &voce, const ServiziCorpo &servizi)
{
    const struct {
        const QString &segnaposto;
        const std::function<QString(const QString &)> &componi;
    } tipi[]
        = {{cSchedeDescrizioni, servizi.componiSchedeImmobili}, {cSchedeValutazioni, servizi.componiSchedeValutazione}};
    // A node with both markers gets both sets, descriptions first. One with neither marker writes
    // nothing here.
    for (const auto &tipo : tipi) {
        if (!voce.cTestoSemplice.contains(tipo.segnaposto))
            continue;
        // A page break before and another after keep the sheets on pages of their own.
        InserisciSaltoPagina(control, P);
        // The service may be unset; then no sheet is inserted, though the page breaks are still
        // written.
        if (tipo.componi) {
            // The sheets are inserted at the selection, so it is set from P before the call and P
            // is read back from it afterwards.
            control.setSelStart(P);
            InserisciDocumentoQel(control, appoggio, tipo.componi(voce.cTitoloNumerato), m_cFontName);
            P = control.SelStart();
        }
        InserisciSaltoPagina(control, P);
    }
}

} // namespace

// Returns the path of the file written, or an empty string when no extension is available, the
// user cancels, or the file is not found after saving.
QString TStampaPeriziaForm::ComponiRelazioneWP()
{
    const HourglassGuard clessidra;
    AggiornaTitoloStampa(m_documento);
    const TabelleComposizione tabelle = TabelleDaDocumento(m_documento, m_aImmobiliOrdinati);
    ClientDataSet intestazione;
    intestazione.loadFromFile(QDir(m_configurazione.cSystemPath).filePath(fINTESTAZIONE));
    intestazione.first();
    ClientDataSet coniugazioni;
    ApriConiugazioni(coniugazioni, m_configurazione.cSystemPath);
    const ClientDataSet &stampa = tabelle.ClientDataSetIMPOSTAZIONISTAMPA;
    // The font is trimmed first, so a name made only of blanks also gets the default.
    QString cFontName = campoTesto(stampa, "FONTNAME").trimmed();
    if (cFontName.isEmpty())
        cFontName = QStringLiteral("Liberation Sans");
    // Declared before variabili, which is given its address: locals are destroyed in reverse
    // order, so the lot texts outlive the object that uses them.
    const TestiLottoPratica testiLotto(tabelle);
    const SostituzioneVariabili variabili(tabelle, coniugazioni, campoFlag(stampa, "DETTAGLIODOCFOTO"), &testiLotto);

    ComposizioneWP c(tabelle, intestazione, variabili, cFontName, m_documento.lPraticaEsecuzioneImmobiliare);
    TextControl &control = c.control;
    PreparaDocumentoTX(control, control, control, true);
    control.PageMarginL = 850;
    control.PageMarginR = 850;
    control.setFontName(cFontName);
    control.setFontSize(11);

    c.ComponiFrontespizioWP();
    InserisciSaltoPagina(control, c.P);
    if (campoFlag(stampa, "PAGINARIEPILOGATIVA")) {
        c.Riepilogo();
        InserisciSaltoPagina(control, c.P);
    }

    ClientDataSet &perizia = m_documento.ClientDataSetPERIZIA;
    const StrutturaPerizia struttura = LeggiStrutturaPerizia(perizia, tabelle.ClientDataSetLOTTI.recordCount());
    // Finds an entry by node identifier. The pointers refer to elements of struttura.aVoci, so
    // struttura must stay alive and unchanged while the map is in use.
    std::map<qint64, const VocePerizia *> voci;
    for (const VocePerizia &v : struttura.aVoci)
        voci[v.nId] = &v;
    ClientDataSet albero;
    // A cursor of its own over the same records: locate can move it without shifting the current
    // record of the document's table. The filter is taken off so that a filtered-out statement
    // node can still be found.
    albero.cloneCursor(perizia);
    albero.setFiltered(false);
    const bool lGiurata = campoFlag(tabelle.ClientDataSetDATI, "GIURATA");
    const std::vector<qint64> ordine = OrdineVisualizzazionePerizia(perizia);
    // One phase of the progress window for each node.
    int nPasso = 1;
    const int nPassi = int(ordine.size());
    for (const qint64 nId : ordine) {
        if (ProgressBarForm)
            ProgressBarForm->AggiornacxLabelSTEP(nPasso, nPassi);
        // The sworn statement is handled apart from the numbered entries. It is printed only when
        // the appraisal is sworn, its node exists and is marked for printing; otherwise the node
        // is passed over without even a page break.
        if (nId == struttura.nIdVerbale) {
            if (!lGiurata || !albero.locate(QStringLiteral("IDUNICO"), {nId}) || !campoFlag(albero, "DASTAMPARE"))
                continue;
            InserisciSaltoPagina(control, c.P);
            QTextDocument testo;
            TestoNodoNormalizzato(
                variabili.SostituisciVariabili(campoTesto(albero, "TESTO"), true), cFontName, testo, true);
            c.rtf(testo);
            InserisciRigheVuote(control, c.P, 2, 10);
            continue;
        }
        const auto it = voci.find(nId);
        // The display order can hold nodes that have no entry in the structure; these produce
        // nothing.
        if (it == voci.end())
            continue;
        const VocePerizia &voce = *it->second;
        // An entry is treated as sheets by its kind or by a marker in its text. The continue also
        // skips the date and signature block further down.
        if (voce.scheda != SchedaPerizia::Nessuna || voce.cTestoSemplice.contains(cSchedeDescrizioni)
            || voce.cTestoSemplice.contains(cSchedeValutazioni)) {
            c.Schede(voce, m_servizi);
            continue;
        }
        if (!voce.lCapitolo) {
            // Bold and underline are on for the title alone and go off before the blank lines, so
            // that they do not carry over into the text.
            control.setFontBold(true);
            control.setFontUnderline(true);
            c.P = InserisciTesto(control, voce.cTitoloNumerato, c.P);
            control.setFontBold(false);
            control.setFontUnderline(false);
            InserisciRigheVuote(control, c.P, 2, 10);
            QTextDocument testo;
            TestoNodoNormalizzato(variabili.SostituisciVariabili(voce.cTesto, true), cFontName, testo);
            c.rtf(testo);
            InserisciRigheVuote(control, c.P, 2, 10);
        } else {
            // nuovaTabella inserts at the selection, which must first be brought to P.
            control.setSelStart(c.P);
            // The chapter heading is a grey band made from a table with one cell, with the
            // numbered title in 16 points bold.
            const int nBanda = c.nuovaTabella(1, 1);
            ImpostaAttributiCella(control, nBanda, 1, 10200, -1, 0);
            control.setTableCellBackground(nBanda, 1, 1, QColor(192, 192, 192));
            c.cella(nBanda, 1, 1, 0, -1, voce.cTitoloNumerato, 16, true);
            control.setFontBold(false);
            c.allaFine();
            InserisciRigheVuote(control, c.P, 2, 10);
            control.setFontSize(12);
            // A chapter without text of its own gets only its band; its paragraphs come as later
            // nodes of the loop.
            if (!voce.cTestoSemplice.isEmpty()) {
                if (voce.lCapitoloLotti) {
                    // A local copy, because the entry is constant and the call below takes its own
                    // variable for the paragraph number.
                    int nParagrafo = voce.nParagrafo;
                    const ContestoCapitoloLottiWP contesto {
                        tabelle, variabili, cFontName, c.appoggio, m_servizi.componiSchedeValutazioneLotto};
                    // The lots chapter is written from the selection, hence the same exchange with
                    // P before and after as for the sheets.
                    control.setSelStart(c.P);
                    ComponiCapitoloLotti(control, nParagrafo, struttura.aParagrafiLotto, voce.nCapitolo, contesto);
                    c.P = control.SelStart();
                } else {
                    QTextDocument testo;
                    TestoNodoNormalizzato(variabili.SostituisciVariabili(voce.cTesto, true), cFontName, testo);
                    c.rtf(testo);
                    InserisciRigheVuote(control, c.P, 2, 10);
                }
            }
        }
        // Paragraphs and chapters alike can carry the signature block, which comes after their
        // text.
        if (voce.lDataEFirma) {
            c.ComponiDataEFirmaWP();
            InserisciRigheVuote(control, c.P, 3, 10);
        }
    }

    // An empty extension means that the document cannot be saved in a known format, so the work
    // stops before a name is chosen.
    const QString cEstensione = EstensioneDocumentoWP(m_configurazione.cSystemPath);
    if (cEstensione.isEmpty()) {
        ChiudiProgressBar(); // never left open behind the error
        MessaggioInformazione(QStringLiteral("Errore durante la creazione documento"));
        return {};
    }
    // The proposed name is today's date in sortable form followed by ".RELAZIONE", in the case's
    // own folder.
    const QString cFile
        = NomeFileUscita(QDir(m_documento.cArchivioPath)
                             .filePath(DataOrdinabile(Clock::current().today()) + QStringLiteral(".RELAZIONE")),
            cEstensione, true, true);
    // This value stands for a cancelled choice and is not a path; it has to be caught before the
    // save, or it would be used as a file name.
    if (cFile == cOperazioneAnnullata)
        return {};
    TestataDocumentoTX testata;
    SalvaDocumentoTX(cFile, 0, nullptr, control, false, testata);
    // The file's presence on disk is what decides success, so the output is registered and opened
    // only after this test.
    if (!EsisteFileSicuro(cFile))
        return {};
    m_documento.RegistraUscitaStampa(cFile);
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}
