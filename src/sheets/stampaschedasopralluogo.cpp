/*
 * Prints a blank inspection questionnaire: fixed sections of tick boxes and fill-in lines, then
 * one group of tick boxes per heading found in a coefficient table of the system folder.
 * StampaScheda starts the PDF job, and the drawing is done in RvSystem1Print. Drawing goes through
 * a helper that keeps its own vertical position y, separate from the report's baseline. The two
 * are brought together only at construction and in the page-break check, so code that moves one
 * must not expect the other to follow.
 */
#include "stampaschedasopralluogo.h"

#include "common/configurazione.h"
#include "common/pdf_immagini.h"
#include "platform/dataset/clientdataset.h"

#include <QDir>

namespace {

const QString fCOEFFICIENTIFABBRICATI = QStringLiteral("COEFFICIENTIFABBRICATI.CDS");

// The form's drawing conventions: texts on a baseline y between limits, cut with " ..." when too wide.
class Modulo {
public:
    // Takes the report's current baseline as the starting y, so it must be built when the page is
    // ready to be written on.
    Modulo(Report &report, double nAreaStampa)
        : r(report)
        , L(report.marginLeft())
        , W(nAreaStampa)
        , y(report.baseline())
    {
    }

    void testo(const QString &cTesto, int nAllineamento, double nSinistra, double nDestra)
    {
        StampaTestoAllineato(r, cTesto, nAllineamento, nSinistra, nDestra, y, false, true);
    }
    // A 2.5 mm square whose top is 2.5 mm above y, so it stands on the baseline of its label.
    void casella(double x) { r.drawBox(QRectF(x, y - 2.5, 2.5, 2.5), 0, BorderBox); }
    // A section title; the form's own sections then move 7 mm down, the coefficient groups do not.
    void titolo(const QString &cTitolo, bool lAvanza = true)
    {
        // Leaves the font at size 10 whatever it was before; a caller working in another size must
        // set it again.
        r.setFontSize(12);
        r.setUnderline(true);
        testo(cTitolo, 1, L, L + W);
        r.setUnderline(false);
        r.setFontSize(10);
        if (lAvanza)
            y += 7;
    }
    // Two columns of tick boxes; an empty label leaves the column empty.
    void dueColonne(const QString &cSinistra, const QString &cDestra)
    {
        // Draws on the current line without moving down, so the two halves may come from separate
        // calls. With W = 180 the left label runs from L+10 to L+89, and the right box stands at
        // L+91 with its label from L+96 to L+180.
        if (!cSinistra.isEmpty()) {
            casella(L + 5);
            testo(cSinistra, 1, L + 10, L + W / 2 - 1);
        }
        if (!cDestra.isEmpty()) {
            casella(L + W / 2 + 1);
            testo(cDestra, 1, L + W / 2 + 6, L + W);
        }
    }
    // Three columns of tick boxes; labels ending in "MQ" or "N°" get a fill-in line.
    void treColonne(const QStringList &voci)
    {
        // With W = 180 the labels run from 10 to 59, 66 to 119 and 126 to 179 mm from L. Each box
        // stands 5 mm before its label and each fill-in line ends 1 mm before the label's limit.
        const double limiti[3][2]
            = {{L + 10, L + W / 3 - 1}, {L + W / 3 + 6, L + 2 * W / 3 - 1}, {L + 2 * W / 3 + 6, L + W - 1}};
        const double caselle[3] = {L + 5, L + W / 3 + 1, L + 2 * W / 3 + 1};
        const double fineRiga[3] = {L + W / 3 - 2, L + 2 * W / 3 - 2, L + W - 2};
        for (int c = 0; c < voci.size() && c < 3; ++c) {
            casella(caselle[c]);
            testo(voci[c], 1, limiti[c][0], limiti[c][1]);
            if (voci[c].endsWith(QStringLiteral("MQ")) || voci[c].endsWith(QStringLiteral("N°")))
                testo(QStringLiteral("......"), 3, limiti[c][0], fineRiga[c]);
        }
    }
    void riga() { y += 5; }
    // A new page when fewer than 3 lines are left.
    void spazio()
    {
        // linesLeft works from the report's baseline, so y is handed over first and read back
        // after a break. Only the coefficient loop calls this; the fixed sections have no page
        // check, and adding rows to them pushes everything below further down.
        r.setBaseline(y);
        if (r.linesLeft() < 3) {
            r.newPage();
            y = r.baseline();
        }
    }

    Report &r;
    const double L;
    const double W;
    double y;
};

} // namespace

TStampaSchedaSopralluogoForm::TStampaSchedaSopralluogoForm(
    const Configurazione &configurazione, const QString &cArchivioPath, int nTipo)
    : CorniceStampa(configurazione, cArchivioPath)
    , nTipoStampa(nTipo)
{
}

QString TStampaSchedaSopralluogoForm::StampaScheda()
{
    return StampaPDF({QStringLiteral("SCHEDA SOPRALLUOGO"), QStringLiteral("Scheda sopralluogo"), true});
}

void TStampaSchedaSopralluogoForm::RvSystem1BeforePrint(Report &report)
{
    CorniceStampa::RvSystem1BeforePrint(report);
    report.setFontName(cFontName);
    report.setFontSize(10);
}

void TStampaSchedaSopralluogoForm::RvSystem1Print(Report &report)
{
    // Another kind leaves the body empty, but the print job itself still runs.
    if (nTipoStampa != 1)
        return;
    ClientDataSet coefficienti;
    coefficienti.loadFromFile(QDir(m_configurazione.cSystemPath).filePath(fCOEFFICIENTIFABBRICATI));

    Modulo m(report, nAreaStampa);
    const double L = m.L, W = m.W;
    report.setFontSize(20);
    report.setBold(true);
    m.testo(QStringLiteral("SCHEDA SOPRALLUOGO"), 2, L, L + W);
    report.setBold(false);
    report.setFontSize(12);
    m.y += 10;
    m.testo(QStringLiteral("F A B B R I C A T O"), 2, L, L + W);
    m.y += 10;
    report.setFontSize(10);

    m.titolo(QStringLiteral("TIPOLOGIA"));
    // Thirteen labels and an empty one: the loop below reads i + 1 without a check, so the list
    // must keep an even length.
    const QStringList tipologie = {QStringLiteral("APPARTAMENTO IN CONDOMINIO"),
        QStringLiteral("APPARTAMENTO IN SEMINDIPENDENTE"), QStringLiteral("VILLA A SCHIERA"),
        QStringLiteral("INDIPENDENTE"), QStringLiteral("VILLA UNIFAMILIARE"), QStringLiteral("CASA RURALE O COLONICA"),
        QStringLiteral("VILLA BIFAMILIARE"), QStringLiteral("TERRENO"), QStringLiteral("FONDO COMMERCIALE"),
        QStringLiteral("STRUTTURA ALBERGHIERA"), QStringLiteral("AREA EDIFICABILE"), QStringLiteral("RUSTICO"),
        QStringLiteral("ALTRO ..............................................."), QString()};
    for (int i = 0; i < tipologie.size(); i += 2) {
        if (i > 0)
            m.riga();
        m.dueColonne(tipologie[i], tipologie[i + 1]);
    }

    m.y += 10;
    m.titolo(QStringLiteral("DIMENSIONE"));
    const QString cPuntini = QStringLiteral(".........");
    auto misura = [&](const QString &cSinistra, const QString &cDestra) {
        m.testo(cSinistra, 1, L + 5, L + W / 2 - 1);
        m.testo(cPuntini, 3, L + 5, L + W / 2 - 20);
        m.testo(cDestra, 1, L + W / 2 + 1, L + W);
        m.testo(cPuntini, 3, L + W / 2 + 1, L + W - 20);
    };
    misura(QStringLiteral("VANI"), QStringLiteral("SUPERFICIE ABITABILE MQ"));
    m.riga();
    misura(QStringLiteral("COMPLESSIVI MQ"), QStringLiteral("PIANO"));
    m.riga();
    m.testo(QStringLiteral("ASCENSORE"), 1, L + 5, L + 30);
    // The box ends at L + W/2 - 20, exactly where the dotted lines of the left column end.
    m.casella(L + W / 2 - 22.5);
    m.testo(QStringLiteral("EVENTUALE AMPLIAMENTO MQ"), 1, L + W / 2 + 1, L + W);
    m.testo(cPuntini, 3, L + W / 2 + 1, L + W - 20);

    m.y += 10;
    m.titolo(QStringLiteral("COMPOSIZIONE"));
    const QList<QStringList> stanze = {
        {QStringLiteral("VANO DI INGRESSO"), QStringLiteral("SOGGIORNO MQ"), QStringLiteral("CAMERE MATRIMONIALI N°")},
        {QStringLiteral("CAMERE SINGOLE N°"), QStringLiteral("CUCINA MQ"), QStringLiteral("CUCINOTTO N°")},
        {QStringLiteral("ANGOLO COTTORA"), QStringLiteral("TINELLO"), QStringLiteral("STUDIO")},
        {QStringLiteral("WC N°"), QStringLiteral("BAGNI CON VASCA N°"), QStringLiteral("BAGNI CON DOCCIA N°")},
        {QStringLiteral("BAGNI CON IDROM. N°"), QStringLiteral("RIPOSTIGLI N°"), QStringLiteral("LAVANDERIE N°")},
        {QStringLiteral("PORTICATI E LOGGE N°"), QStringLiteral("TERRAZZE N°"), QStringLiteral("BALCONI N°")},
        {QStringLiteral("CANTINA MQ"), QStringLiteral("AUTORIM. N°"), QStringLiteral("GIARDINO MQ")},
        {QStringLiteral("MANSARDA MQ"), QStringLiteral("TAVERNA MQ")}};
    for (int i = 0; i < stanze.size(); ++i) {
        if (i > 0)
            m.riga();
        m.treColonne(stanze[i]);
    }
    // The last row's third column: a tick box and a line to write on.
    m.casella(L + 2 * W / 3 + 1);
    m.testo(QStringLiteral("....................................."), 1, L + 2 * W / 3 + 6, L + W - 1);

    m.y += 10;
    m.titolo(QStringLiteral("UBICAZIONE"));
    m.treColonne({QStringLiteral("CENTRO STORICO"), QStringLiteral("CENTRO"), QStringLiteral("SEMICENTRO")});
    m.riga();
    m.treColonne({QStringLiteral("PERIFERIA"), QStringLiteral("CAMPAGNA COLLINA"), QStringLiteral("CAMPAGNA PIANURA")});
    m.riga();
    m.treColonne({QStringLiteral("MONTAGNA"), QStringLiteral("SUL MARE")});

    // These references are bound once and read the current record as the loop moves on. A row with
    // PADRE 0 opens a group and the rows after it are its items. No index is set, so the order of
    // the file decides which group an item appears under.
    const Field &padre = coefficienti.fieldByName(QStringLiteral("PADRE"));
    const Field &descrizione = coefficienti.fieldByName(QStringLiteral("DESCRIZIONE"));
    int nVoce = 0;
    for (coefficienti.first(); !coefficienti.eof(); coefficienti.next()) {
        if (padre.asInteger() == 0) {
            // The title does not advance by itself: 2 mm here and the 5 mm before the first item
            // give the same 7 mm as in the fixed sections.
            m.y += 10;
            m.spazio();
            m.titolo(descrizione.asString(), false);
            m.y += 2;
            nVoce = 0;
            continue;
        }
        // Odd items open a line on the left, even ones fill its right half: of three items, the
        // first two share a line and the third starts another. The page check is made for odd
        // items alone, so a pair is never split between pages.
        ++nVoce;
        if (nVoce % 2 == 1) {
            m.spazio();
            m.riga();
            m.dueColonne(descrizione.asString(), QString());
        } else {
            m.dueColonne(QString(), descrizione.asString());
        }
    }
}

QString EseguiStampaSchedaSopralluogo(const Configurazione &configurazione, const QString &cArchivioPath, int nTipo)
{
    TStampaSchedaSopralluogoForm form(configurazione, cArchivioPath, nTipo);
    return form.StampaScheda();
}
