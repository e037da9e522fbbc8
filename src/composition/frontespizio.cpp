/*
 * Draws the report's front page, summary and index by moving a print position down the page of a
 * Report and writing through its tab stops. The front page mixes text that flows from the line
 * before with blocks set at fixed heights, and the number of lines taken by the third title shifts
 * what follows it. Tabs, font, bold and italic are state held by the Report, so a step sets what
 * it needs before printing. The summary builds its texts through the variable substitution and
 * skips the empty ones. The summary and the index each start with a new page, and the index turns
 * a list of entries into dotted lines whose page numbers include the pages added by earlier
 * entries.
 */
#include "frontespizio.h"

#include "common/testi.h"
#include "frasi.h"
#include "frasicomuni.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "stampasezioni.h"
#include "tabellecomposizione.h"
#include "variabili.h"

#include <QImage>
#include <algorithm>

namespace {

constexpr double margineTab = 0.05 * 25.4; // 0.05 inch
// The engine's pen unit: 1 is the thinnest line, the others keep their proportion to it.
constexpr double penna = 0.04;
const QColor grigio(128, 128, 128);

// Looks up a picture field in the current record. A missing field, a null and an empty value all
// give nullptr, so callers need a single test. The pointer belongs to the dataset and is read
// while the record stays current.
const Field *campoGrafico(const ClientDataSet &ds, const char *nome)
{
    const Field *f = ds.findField(QString::fromLatin1(nome));
    return f && !f->isNull() && !f->asBytes().isEmpty() ? f : nullptr;
}

// The width is in pen units: 65 gives 65 * 0.04 = 2.6 mm, and the box is centred on y, so at y =
// 70 it covers 68.7 to 71.3. Black takes the plain line with the same width.
void linea(Report &report, double y, const QColor &colore, double nPenna)
{
    // A grey line is drawn as a box of its width, so that its colour is kept.
    if (colore != Qt::black) {
        const double spessore = nPenna * penna;
        report.drawBox(QRectF(report.marginLeft(), y - spessore / 2, report.printWidth(), spessore), 50, NoBorder);
        return;
    }
    report.drawLine(report.marginLeft(), y, report.marginLeft() + report.printWidth(), y, nPenna * penna);
}

// Replaces the whole tab set with one centred tab; a caller that needs its earlier tabs has to add
// them again.
void tabCentrata(Report &report, double x, double w, double margine = 0, int bordi = NoBorder)
{
    report.clearTabs();
    report.addTab({x, w, TabJustify::Center, margine, bordi, 0});
}

// Prints a wrapped text centred between two x positions, a line each; the number of lines printed.
int stampaCentrato(Report &report, const QString &cTesto, double x1, double x2)
{
    // Wrapping uses the font in force at the call, so the size and weight must be set before it.
    const auto righe = report.wrapText(cTesto, x1, x2, Qt::AlignHCenter);
    for (const ReportTextLine &r : righe) {
        report.printTextLine(r);
        report.newLine();
    }
    return int(righe.size());
}

// Fills one tab and ends the line, so the first tab of the current set decides where the text
// falls.
void stampaRiga(Report &report, const QString &cTesto)
{
    report.printTab(cTesto);
    report.newLine();
}

} // namespace

// Builds the opening sentence of the summary with its $...$ variables still in place;
// StampaRiepilogo passes it on for substitution. The opening carries the agreement: "teso" with
// "Giudizio", "tesa" with "Perizia".
QString OggettoRiepilogo(int nTipoStima, bool lGiurata)
{
    QString cInizio;
    switch (nTipoStima) {
    case 1:
        cInizio
            = lGiurata ? QStringLiteral("Giudizio di stima giurato teso") : QStringLiteral("Giudizio di stima teso");
        break;
    case 2:
        cInizio = lGiurata ? QStringLiteral("Perizia di stima sommaria giurata tesa")
                           : QStringLiteral("Perizia di stima sommaria tesa");
        break;
    case 3:
        cInizio = lGiurata ? QStringLiteral("Perizia di stima analitica giurata tesa")
                           : QStringLiteral("Perizia di stima analitica tesa");
        break;
    default:
        break;
    }
    return cInizio
        + QStringLiteral(" ad individuare il più probabile valore di mercato $DELLIMMOBILE#IMMOBILI$ "
                         "$SITO#IMMOBILI$ in $INDIRIZZIIMMOBILI$.");
}

// Prints either the report's own front page or that of a volume. A non-empty cElencoVolume selects
// the volume layout and its list takes the place of the front-page picture; cTitoloVolume also
// decides whether the signature block depends on its setting.
void StampaFrontespizio(Report &report, const DatiFrontespizio &dati, const QString &cTitoloVolume,
    const QString &cElencoVolume, const QString &cFontName)
{
    const TabelleComposizione &t = dati.tabelle;
    const ClientDataSet &stampa = t.ClientDataSetIMPOSTAZIONISTAMPA;
    ClientDataSet &intestazione = dati.intestazione;
    // Without the letterhead's table the front page has no studio block: its fields read empty.
    if (intestazione.isActive())
        intestazione.first();
    const bool lVolume = !cElencoVolume.isEmpty();
    const bool lAllegati = lVolume;
    const Field *immagine = campoGrafico(stampa, "IMMAGINEFSPZ");
    // A picture or a volume list needs the middle of the page, so this flag moves the upper line
    // from 80 to 70 and the title from 95 to 75, and fixes the lower line at 246.
    const bool lImmagineOVolume = immagine || lVolume;
    // Without a volume title the place, date and name are printed; with one they need the
    // STAMPAFIRMAALLEGATI setting. The signature picture further requires STAMPAFIRMA.
    const bool lFirmaQui = cTitoloVolume.isEmpty() || FlagOFalso(stampa, "STAMPAFIRMAALLEGATI");
    const double L = report.marginLeft();
    const double W = report.printWidth();
    const double R = L + W;

    // 1. Titles with their variables.
    const QString cTitolo1 = SostituisciVariabiliTitolo(t, TestoOVuoto(stampa, "TITOLO1"), lAllegati);
    const QString cSottotitolo1 = SostituisciVariabiliTitolo(t, TestoOVuoto(stampa, "SOTTOTITOLO1"), lAllegati);
    const QString cTitolo2 = SostituisciVariabiliTitolo(t, TestoOVuoto(stampa, "TITOLO2"), lAllegati);
    const QString cTitolo3 = SostituisciVariabiliTitolo(t, TestoOVuoto(stampa, "TITOLO3"), lAllegati);

    // 2. Letterhead.
    report.setYPos(report.marginTop());
    report.clearTabs();
    // The tab stops 41 mm before the right edge. The logo box of step 12 starts at R - 40 rounded
    // down, less than 1 mm further left, so the letterhead text and the box do not overlap.
    report.addTab({L, W - 41, TabJustify::Left, 0, NoBorder, 0});
    report.setFontName(cFontName);
    report.setFontSize(11);
    report.setBold(true);
    stampaRiga(report, TestoOVuoto(intestazione, "RAGIONESOCIALE"));
    report.setFontSize(9);
    report.setBold(false);
    for (const QString &riga : IndirizzoIntestazione(intestazione))
        stampaRiga(report, riga);
    // Prints a letterhead value on its own line, with its label, and takes no line when the value
    // is empty, so the block closes up.
    auto seNonVuoto = [&](const char *nome, const QString &cPrima, bool lMinuscolo) {
        const QString v = TestoOVuoto(intestazione, nome);
        if (!v.isEmpty())
            stampaRiga(report, cPrima + (lMinuscolo ? v.toLower() : v));
    };
    seNonVuoto("PIVA", QStringLiteral("Partita IVA: "), false);
    seNonVuoto("CODFIS", QStringLiteral("Codice fiscale: "), false);
    QString cTelefono;
    // Phone and fax share a line: numbers 1 and 2 give "Telefono: 1 - Fax: 2".
    if (!TestoOVuoto(intestazione, "NUMTEL").isEmpty())
        cTelefono = QStringLiteral("Telefono: ") + TestoOVuoto(intestazione, "NUMTEL");
    if (!TestoOVuoto(intestazione, "FAX").isEmpty())
        cTelefono += (cTelefono.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("- Fax: ")
            + TestoOVuoto(intestazione, "FAX");
    if (!cTelefono.isEmpty())
        stampaRiga(report, cTelefono);
    seNonVuoto("CELLULARE", QStringLiteral("Cellulare: "), false);
    seNonVuoto("EMAIL", QStringLiteral("e-mail: "), true);
    seNonVuoto("PEC", QStringLiteral("PEC: "), true);
    seNonVuoto("SITOWEB", QString(), true);
    seNonVuoto("ALTRO", QString(), false);

    // 3. The upper grey line.
    linea(report, lImmagineOVolume ? 70 : 80, grigio, 65);

    // 4. The main title, shrunk to the width.
    tabCentrata(report, L, W);
    // Positions on the page are baselines, as the form's measures are.
    report.setFontSize(25);
    // An absolute position, so the title starts at the same height however many letterhead lines
    // were printed.
    report.setBaseline(lImmagineOVolume ? 75 : 95);
    report.newLine();
    report.setBold(true);
    StampaTestoAdattato(report, cTitolo1, W);
    report.newLine();

    // 5. The subtitle, whole.
    if (!cSottotitolo1.isEmpty()) {
        report.setFontSize(dati.lPraticaEsecuzioneImmobiliare ? 20 : 15);
        stampaCentrato(report, cSottotitolo1, L, R);
        report.setFontSize(25);
    }

    // 6. The second title and the line below it.
    report.setFontSize(19);
    report.newLine();
    tabCentrata(report, L, W);
    StampaTestoAdattato(report, cTitolo2, W);
    report.newLine();
    // The line follows the second title, whose height depends on how the subtitle wrapped. With
    // the baseline at 120 the line falls at 114 and the third title starts from 121.
    const double nLinea = report.baseline() - 6;
    report.drawLine(L + 15, nLinea, R - 15, nLinea, penna);
    report.setBaseline(nLinea + 7);

    // 7. The third title, whole.
    report.setFontSize(dati.lPraticaEsecuzioneImmobiliare ? 16 : 19);
    // L3 keeps the number of lines printed, 0 for an empty title; step 9 uses it to push its
    // content below a long title.
    const int L3 = cTitolo3.isEmpty() ? 0 : stampaCentrato(report, cTitolo3, L + 15, R - 15);
    report.setBold(false);

    // 8. Signature.
    if (lFirmaQui && FlagOFalso(stampa, "STAMPAFIRMA"))
        StampaImmagine(report, campoGrafico(t.ClientDataSetPROFESSIONISTA, "FIRMA"), nullptr, L + W / 2, 234,
            W / 2 - 20, 50, 70, 50);

    // 9. The lower line, with the volume's list or the front-page picture between the lines.
    std::vector<ReportTextLine> restanti; // same font and width on the continuation pages
    if (lImmagineOVolume) {
        linea(report, 246, grigio, 25);
        if (lVolume) {
            // The steps add up: up to two title lines leave y at 140, three give 150, four 160,
            // and five or more 170.
            double y = 140;
            if (L3 > 2)
                y += 10;
            if (L3 > 3)
                y += 10;
            if (L3 > 4)
                y += 10;
            report.setFontSize(24);
            report.setBold(true);
            report.setBaseline(y);
            tabCentrata(report, L, W);
            stampaRiga(report, cTitoloVolume);
            report.setFontSize(11);
            report.setBold(false);
            report.newLine();
            report.newLine();
            report.setItalic(true);
            const auto righe = report.wrapText(cElencoVolume, L + 15, R - 15, Qt::AlignLeft);
            // Taken once before the loop, because linesLeft shrinks as lines are printed. Eight
            // lines stay free below the list: with 30 left, 22 are printed and the rest go to
            // restanti in order. The lower bound keeps the count from turning negative on a nearly
            // full page.
            const int nStampabili = std::max(0, report.linesLeft() - 8);
            for (size_t i = 0; i < righe.size(); ++i) {
                if (int(i) < nStampabili) {
                    report.printTextLine(righe[i]);
                    report.newLine();
                } else {
                    restanti.push_back(righe[i]);
                }
            }
            report.setItalic(false);
        } else {
            StampaImmagine(report, immagine, nullptr, L, 145, W, 85, 0, 0);
        }
    } else {
        // Without picture or list the lower line follows the title instead of standing at 246: 170
        // as a rule, and with lPraticaEsecuzioneImmobiliare 175 for four title lines and 180 for
        // five or more.
        double y = 170;
        if (dati.lPraticaEsecuzioneImmobiliare && L3 > 3)
            y += 5;
        if (dati.lPraticaEsecuzioneImmobiliare && L3 > 4)
            y += 5;
        report.setBaseline(y);
        linea(report, y, grigio, 25);
    }

    // 10.
    report.setFontSize(10);
    report.newLine();

    // 11. Place and date, and the professional's name under a line.
    if (lFirmaQui) {
        // Fixed near the foot of the page, whatever the steps above have used.
        report.setBaseline(270);
        report.clearTabs();
        report.addTab({15, W / 2, TabJustify::Left, margineTab, NoBorder, 0});
        // The top border of this tab is the line above the professional's name.
        report.addTab({ReportTab::next, W / 2 - 20, TabJustify::Center, margineTab, BorderTop, 0});
        stampaRiga(report, TestoLuogoEData(t));
        // An empty text uses up the first tab, so that the name lands in the second one, under its
        // border.
        report.printTab(QString());
        report.printTab(TestoProfessionista(t, false, false, true));
        report.newLine();
    }

    // 12. The studio's logo in the top right corner.
    if (const Field *logo = campoGrafico(intestazione, "FIGURA")) {
        QImage figura;
        // Data that cannot be decoded as JPG leaves the image null, and the page goes on without a
        // logo.
        figura.loadFromData(logo->asBytes(), "JPG");
        if (!figura.isNull()) {
            // Pixels become millimetres at 96 per inch: 96 pixels measure 25.4 mm. A side of 151
            // pixels is 39.95 mm and stays below the limit of 40; 152 pixels is 40.2 mm and sends
            // the logo to the 40 mm box.
            const double w = figura.width() / 96.0 * 25.4;
            const double h = figura.height() / 96.0 * 25.4;
            const double top = std::floor(report.marginTop());
            // One side reaching 40 mm is enough to use the box; a smaller logo keeps its own size
            // and is set against the right margin.
            if (w >= 40 || h >= 40)
                StampaImmagine(report, nullptr, &figura, std::floor(R - 40), top, 40, 40, 0, 0);
            else
                report.drawPicture(figura, QRectF(R - w, top, w, h));
        }
    }

    // 13. What is left of a volume's list, on pages of its own.
    size_t nProssima = 0;
    // Each turn opens a page, repeats the volume's title with "(segue)" and resumes from
    // nProssima; nothing happens when the whole list fitted on the front page.
    while (nProssima < restanti.size()) {
        report.newPage();
        tabCentrata(report, L, W, margineTab, BorderBottom);
        report.setYPos(15);
        report.setFontSize(14);
        report.setBold(true);
        stampaRiga(report, cTitoloVolume + QStringLiteral(" (segue)"));
        report.newLine();
        report.setFontSize(11);
        report.setBold(false);
        report.setItalic(true);
        // At least one line is printed per page even when linesLeft reports almost no room, so
        // nProssima advances and the outer loop ends.
        for (int n = std::max(1, report.linesLeft() - 1); n > 0 && nProssima < restanti.size(); --n) {
            report.printTextLine(restanti[nProssima++]);
            report.newLine();
        }
        report.setItalic(false);
    }
}

// Prints the summary on a new page. The texts are all substituted while the array is built, before
// the first section is printed.
void StampaRiepilogo(Report &report, const DatiFrontespizio &dati, const SostituzioneVariabili &variabili,
    bool lAllBorders, const QString &cFontName)
{
    const TabelleComposizione &t = dati.tabelle;
    report.newPage();
    report.setFontName(cFontName);
    report.setFontSize(16);
    report.clearTabs();
    report.addTab({report.marginLeft(), report.printWidth(), TabJustify::Left, margineTab, BorderBottom, 0});
    report.setBold(true);
    stampaRiga(report, QStringLiteral("RIEPILOGO"));
    report.setBold(false);
    report.newLine();
    report.setFontSize(11);
    const ClientDataSet &datiPratica = t.ClientDataSetDATI;
    const Field *tipo = datiPratica.findField(QStringLiteral("TIPOSTIMA"));
    // A missing or null type becomes 0, which OggettoRiepilogo handles with its default case.
    const int nTipo = tipo && !tipo->isNull() ? int(tipo->asInteger()) : 0;
    const struct {
        QString titolo;
        QString testo;
    } sezioni[] = {
        {QStringLiteral("OGGETTO"),
            variabili.SostituisciVariabili(OggettoRiepilogo(nTipo, FlagOFalso(datiPratica, "GIURATA")), true)},
        {ContaSoggetti(t, true) < 2 ? QStringLiteral("COMMITTENTE") : QStringLiteral("COMMITTENTI"),
            variabili.SostituisciVariabili(QStringLiteral("$ELENCOCOMMITTENTI$"), false)},
        {QStringLiteral("CONSULENTE TECNICO"),
            variabili.SostituisciVariabili(QStringLiteral("- $DATIESTESI-CONSULENTE$."), false)},
        {QStringLiteral("METODOLOGIA DI STIMA"),
            variabili.SostituisciVariabili(QStringLiteral("$METODOLOGIASTIMA$"), false)},
    };
    for (size_t i = 0; i < std::size(sezioni); ++i) {
        // A heading without its text (a document with no clients) is left out.
        if (sezioni[i].testo.trimmed().isEmpty())
            continue;
        StampaSezioneTesto(report, sezioni[i].titolo, lAllBorders, SezioneGiustificata, sezioni[i].testo, cFontName);
        // Bordered sections are set apart by a blank line, with none after the last position of
        // the array; a skipped section adds none either.
        if (lAllBorders && i + 1 < std::size(sezioni))
            report.newLine();
    }
}

// Prints the entries in the order given, which matters because the page correction builds up from
// one to the next.
void StampaIndice(Report &report, const std::vector<ItemIndice> &aIndice, const QString &cFontName)
{
    report.newPage();
    report.setFontName(cFontName);
    report.setFontSize(16);
    const double L = report.marginLeft();
    const double W = report.printWidth();
    report.clearTabs();
    report.addTab({L, W, TabJustify::Left, margineTab, BorderBottom, 0});
    report.setBold(true);
    stampaRiga(report, QStringLiteral("INDICE"));
    report.setBold(false);
    report.clearTabs();
    report.addTab({L, W - 30, TabJustify::Left, margineTab, NoBorder, 0});
    report.addTab({ReportTab::next, 10, TabJustify::Right, margineTab, NoBorder, 0});
    // Sum of the pages added by the entries already printed. With pages 3, 5 and 6 and added pages
    // 0, 2 and 0, the index shows 3, 5 and 8: an entry's own added pages move those after it, not
    // itself.
    int S = 0;
    for (const ItemIndice &voce : aIndice) {
        // A type 1 entry takes two lines, a blank one and its title, so two must be left or the
        // title would be parted from its space.
        if (report.linesLeft() < 2)
            report.newPage();
        if (voce.Tipo == 1) {
            report.newLine();
            report.setFontSize(12);
            report.setBold(true);
        } else {
            report.setFontSize(10);
            report.setBold(false);
        }
        report.setItalic(voce.Italic);
        // Dots up to the page column: what does not fit the tab is cut.
        QString cRiga = voce.Titolo + QStringLiteral(" ");
        // Pads to 200 characters, more than the cut below is meant to keep: a 20-character title
        // plus its space gets 179 dots. A title already that long gets no dots.
        if (cRiga.size() < 200)
            cRiga += QString(200 - cRiga.size(), u'.');
        const double nLarghezza = W - 30 - 2 * margineTab;
        // The width is measured in the font chosen above for this entry, so the font must be set
        // first. Characters go one at a time from the end, dots before the title, and one
        // character is kept so the loop ends even in a very narrow tab.
        while (cRiga.size() > 1 && report.textWidth(cRiga) > nLarghezza)
            cRiga.chop(1);
        report.printTab(cRiga);
        report.printTab(QString::number(voce.Pagina + S));
        report.newLine();
        // Added after the number is printed, so the correction starts with the next entry.
        S += voce.PagineAggiuntive;
    }
    report.setItalic(false);
    report.setBold(false);
}
