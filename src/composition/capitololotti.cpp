/*
 * Writes the lots chapter of the report in two forms: StampaCapitoloLotti prints it on a paged
 * Report and fills the index, ComponiCapitoloLotti inserts it into a word-processor TextControl.
 * Both start from LottiDelCapitolo, which collects each lot with the text sections of its
 * buildings. For every lot they write the description, the building sections and then the lot
 * paragraphs. The paragraph counter is the caller's own variable, so it runs on from lot to lot
 * and is left at the last number used.
 */
#include "capitololotti.h"

#include "common/testirtf.h"
#include "composizionewp.h"
#include "corporelazione.h"
#include "frasicomuni.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "stampasezioni.h"
#include "store/tabellaperid.h"
#include "tabellecomposizione.h"
#include "variabili.h"

#include <QSet>
#include <QTextDocument>
#include <climits>

namespace {

// A section heading with the field of the buildings table that holds its text. The order of the
// two arrays below is the order of printing.
struct Sezione {
    const char *titolo;
    const char *campo;
};

const Sezione sezioniComplesso[] = {
    {"Descrizione del complesso immobiliare", "COMPLESSODESCRIZIONE"},
    {"Stato di conservazione e manutenzione", "COMPLESSOSTATOCONSERVAZIONE"},
    {"Impianti tecnologici del complesso immobiliare", "COMPLESSOIMPIANTITECNOLOGICI"},
    {"Finiture del complesso immobiliare", "COMPLESSOFINITURE"},
    {"Parti comuni del complesso immobiliare", "COMPLESSOPARTICOMUNI"},
};
const Sezione sezioniEdificio[] = {
    {"Descrizione dell'edificio", "DESCRIZIONE"},
    {"Zona di ubicazione dell'edificio", "ZONA"},
    {"Stato di conservazione e manutenzione", "STATOCONSERVAZIONE"},
    {"Impianti tecnologici dell'edificio", "IMPIANTITECNOLOGICI"},
    {"Finiture dell'edificio", "FINITURE"},
    {"Parti comuni dell'edificio", "PARTICOMUNI"},
};

// The sections of the building on the current record, those of the whole complex first when the
// building is flagged as part of one. The result is empty when all the texts are blank.
std::vector<SezioneEdificio> sezioniDi(const ClientDataSet &stabile)
{
    std::vector<SezioneEdificio> sezioni;
    const auto aggiungi = [&](const Sezione &s) {
        // A blank text drops the section, so no heading is printed with nothing under it.
        if (const QString testo = TestoOVuoto(stabile, s.campo); !testo.trimmed().isEmpty())
            sezioni.push_back({QString::fromUtf8(s.titolo), testo});
    };
    if (FlagOFalso(stabile, "COMPLESSOIMMOBILIARE")) {
        for (const Sezione &s : sezioniComplesso)
            aggiungi(s);
    }
    for (const Sezione &s : sezioniEdificio)
        aggiungi(s);
    return sezioni;
}

} // namespace

std::vector<LottoCapitolo> LottiDelCapitolo(const TabelleComposizione &tabelle)
{
    auto immobili = CaricaTabellaArchivio(tabelle, QStringLiteral("IMMOBILI.XML"), QString());
    // The findKey calls below look the properties up by id and need this index.
    IndicizzaPerId(*immobili);
    auto stabili = CaricaTabellaArchivio(tabelle, QStringLiteral("STABILI.XML"), QString());

    std::vector<LottoCapitolo> lotti;
    ClientDataSet lotto;
    // The lots are walked on a clone, so the current record of the shared lots table does not
    // move.
    lotto.cloneCursor(tabelle.ClientDataSetLOTTI);
    for (lotto.first(); !lotto.eof(); lotto.next()) {
        LottoCapitolo l;
        l.nIdLotto = lotto.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        l.cDescrizione = TestoOVuoto(lotto, "DESCRIZIONE");
        // Narrows the table to the lot's own properties, so the ids of other lots are not found
        // below and are passed over. The table is loaded once and filtered again for each lot.
        immobili->setFilter(QStringLiteral("IDLOTTO=%1").arg(l.nIdLotto));
        immobili->setFiltered(true);
        // Keeps a building with several properties from being described twice: properties in
        // buildings 4, 4 and 7 give sections for 4 and 7, in that order. The set starts empty for
        // each lot, so a building shared by two lots is described in both.
        QSet<qint64> descritti;
        for (const QString &cId : tabelle.aImmobiliOrdinati) {
            if (!immobili->findKey({cId.toLongLong()}))
                continue;
            const qint64 nStabile = immobili->fieldByName(QStringLiteral("IDSTABILE")).asInteger();
            // A property with no positive IDSTABILE adds no building.
            if (nStabile <= 0 || descritti.contains(nStabile))
                continue;
            descritti.insert(nStabile);
            if (stabili->locate(QStringLiteral("IDUNICO"), {nStabile}))
                l.edifici.push_back(sezioniDi(*stabili));
        }
        lotti.push_back(std::move(l));
    }
    return lotti;
}

void StampaCapitoloLotti(Report &report, int &nParagrafo, const std::vector<ParagrafoLotto> &aParagrafi, int nCapitolo,
    const ContestoCapitoloLotti &contesto)
{
    const std::vector<LottoCapitolo> lotti = LottiDelCapitolo(contesto.tabelle);
    // With a single lot the index gets no line for the lot itself, and the paragraph titles are
    // not indented under one.
    const bool lPiuLotti = lotti.size() >= 2;
    for (const LottoCapitolo &lotto : lotti) {
        StampaSezioneTestoRTF(report, lotto.cDescrizione.toUpper(), false, QStringLiteral(" "), contesto.cFontName);
        report.setFontName(contesto.cFontName);
        report.setFontSize(10);
        for (const std::vector<SezioneEdificio> &edificio : lotto.edifici) {
            for (const SezioneEdificio &s : edificio)
                StampaSezioneTesto(
                    report, s.cTitolo, contesto.lAllBorders, SezioneGiustificata, s.cTesto, contesto.cFontName);
        }
        for (size_t i = 0; i < aParagrafi.size(); ++i) {
            const ParagrafoLotto &p = aParagrafi[i];
            // Never restarted between lots: in chapter 4, from a counter of 0, two lots with two
            // paragraphs each give 4.1 and 4.2, then 4.3 and 4.4. LeggiStrutturaPerizia counts on
            // the same total for the paragraphs after the chapter.
            ++nParagrafo;
            const QString cTitolo = QStringLiteral("%1.%2 ").arg(nCapitolo).arg(nParagrafo) + p.cTitolo;
            // The lot's index line goes in just ahead of its first paragraph, so without lot
            // paragraphs the lot is not listed.
            if (i == 0 && lPiuLotti)
                contesto.aIndice.push_back({lotto.cDescrizione.toUpper(), 2, report.currentPage(), 0, true});
            // The page the title is printed on (the valuation sheets start where they are).
            contesto.aIndice.push_back({(lPiuLotti ? QStringLiteral("    ") : QString()) + cTitolo, 2,
                p.lSchedeValutazione ? report.currentPage() : PaginaTitoloSezione(report, contesto.lAllBorders), 0,
                false});
            if (p.lSchedeValutazione) {
                // The sheets may start on a new page: the index line takes the page of their first text.
                const size_t nPrima = report.items().size();
                // The line is remembered by position, which still holds if the index grows while
                // the sheets are printed; a reference might not.
                const size_t nVoce = contesto.aIndice.size() - 1;
                // Without a callback no sheets are printed, but the paragraph keeps its number and
                // its index line.
                if (contesto.stampaSchedeLotto)
                    contesto.stampaSchedeLotto(report, cTitolo, lotto.nIdLotto);
                contesto.aIndice[nVoce].Pagina = PaginaPrimoTesto(report, nPrima, contesto.aIndice[nVoce].Pagina);
                continue;
            }
            // The variables are replaced from the stored text again for each lot, with that lot's
            // id, so one paragraph can read differently from lot to lot.
            QTextDocument testo;
            TestoNodoNormalizzato(contesto.variabili.SostituisciVariabiliLotto(lotto.nIdLotto, p.cTesto, true),
                contesto.cFontName, testo);
            StampaSezioneTestoRTF(report, cTitolo, contesto.lAllBorders, testo, contesto.cFontName);
        }
    }
}

// The same lots, order and numbering as in StampaCapitoloLotti, without index lines. Throughout, p
// is the position of the next insertion and has to be brought up to date after each piece, or
// later text would land inside earlier text.
void ComponiCapitoloLotti(TextControl &control, int &nParagrafo, const std::vector<ParagrafoLotto> &aParagrafi,
    int nCapitolo, const ContestoCapitoloLottiWP &contesto)
{
    for (const LottoCapitolo &lotto : LottiDelCapitolo(contesto.tabelle)) {
        int p = control.SelStart();
        control.setFontBold(true);
        control.setFontUnderline(true);
        p = InserisciTesto(control, lotto.cDescrizione.toUpper(), p);
        // Bold and underline are switched off again at once, so that they do not carry over to the
        // text that follows the heading.
        control.setFontBold(false);
        control.setFontUnderline(false);
        InserisciRigheVuote(control, p, 3, 10);
        for (const std::vector<SezioneEdificio> &edificio : lotto.edifici) {
            // The building sections are written 4 larger than the surrounding text, and the size
            // is then put back: 10 becomes 14 and returns to 10. Without that, each further
            // building would grow by another 4.
            const int nDimensione = control.FontSize();
            control.setFontSize(nDimensione + 4);
            control.setAlignment(3);
            for (const SezioneEdificio &s : edificio)
                ComponiSezioneWP(control, contesto.variabili, s.cTitolo + u':', s.cTesto, p);
            control.setFontSize(nDimensione);
            // INT_MAX stands for the end of the text; reading SelStart back gives the actual
            // position to go on from.
            control.setSelStart(INT_MAX);
            p = control.SelStart();
        }
        for (const ParagrafoLotto &par : aParagrafi) {
            ++nParagrafo;
            const QString cTitolo = QStringLiteral("%1.%2 ").arg(nCapitolo).arg(nParagrafo) + par.cTitolo;
            if (par.lSchedeValutazione) {
                // Without a callback the number is still used up, which keeps the later paragraphs
                // numbered as in the printed report.
                if (contesto.componiSchedeLotto) {
                    // The document insertion is given no position, so the caret is placed at p
                    // beforehand and p is read back from it afterwards.
                    control.setSelStart(p);
                    InserisciDocumentoQel(control, contesto.appoggio,
                        contesto.componiSchedeLotto(cTitolo, lotto.nIdLotto), contesto.cFontName);
                    p = control.SelStart();
                }
            } else {
                control.setFontBold(true);
                control.setFontUnderline(true);
                p = InserisciTesto(control, cTitolo, p);
                control.setFontBold(false);
                control.setFontUnderline(false);
                InserisciRigheVuote(control, p, 2, 10);
                QTextDocument testo;
                TestoNodoNormalizzato(contesto.variabili.SostituisciVariabiliLotto(lotto.nIdLotto, par.cTesto, true),
                    contesto.cFontName, testo);
                // The RTF is written as bytes, and fromLatin1 turns each byte into one character
                // without altering it.
                p = InserisciTestoRTF(control, QString::fromLatin1(RtfWriter::write(testo)), p);
            }
            InserisciRigheVuote(control, p, 2, 10);
        }
    }
}
