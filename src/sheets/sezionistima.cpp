/*
 * Builds three sections of a property's valuation sheet (the search for the capitalisation rate,
 * the cost approach and the estimated value) and writes each to a printed report, a workbook and a
 * composed document. The Crea functions turn stored fields into plain models whose rows carry a
 * short key; the Stampa, Esporta and Componi functions walk those rows in order. Amounts come from
 * the stored fields, while the workbook rebuilds many of them as live formulas. For that, the rate
 * and cost exports return cell addresses, and the estimated value's export receives such addresses
 * in its references, so the sections it refers to must already have been exported.
 */
#include "sezionistima.h"

#include "cellascheda.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "composition/composizionewp.h"
#include "composition/frasicomuni.h"
#include "composition/stampasezioni.h"
#include "modelloschede.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "sezionischeda.h"
#include "stampaschedavalutazione.h"
#include "store/metodologia.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cmath>

namespace {

// Silver backs headings and result rows in the workbook and headings and labels in the composed
// document. The printed boxes don't use these colours: they pass a shading number to cella
// instead.
const QColor argento(192, 192, 192);
const QColor arancio(255, 204, 153);
// Default inner margin of a printed cell: 5 x 0.254 = 1.27, in the same unit as the tab widths.
constexpr double margineCella = 5 * 0.254;
// Line break inside the estimate's text. The workbook export replaces it with a bare "\n" before
// putting the text in a cell, so both places must use the same sequence.
const QString crlf = QStringLiteral("\r\n");

// Amounts, surfaces and percentages in the printed and composed text go through here, which keeps
// them at two decimals everywhere.
QString cifra(double n)
{
    return FormattaNumero(n, 2);
}

QString importo(double n)
{
    return QStringLiteral("€ ") + cifra(n);
}

// Unlike cifra, this sets no fixed number of decimals. It is the form in which numbers are handed
// to ScriviCellaScheda, where the cell's own number format decides how they look.
QString semplice(double n)
{
    return FormattaGenerale(n);
}

// The amounts and the ratios of the capitalisation-rate rows, as a reader takes them from a sheet.
QString ammontare(double n)
{
    return FormattaNumero(n, 2);
}
// Four decimals, because the ratios are small: a mortgage constant of 0.0802 would be shown as
// 0.08 with two, too coarse to check the next row by hand.
QString rapporto(double n)
{
    return FormattaNumero(n, 4);
}

// Builds a tab from its width and alignment first, since position, margin and shading usually keep
// their defaults. A tab without a position follows the previous one, so the first tab of a row has
// to be given the left margin, or the row would not start there.
ReportTab cella(double nLarghezza, TabJustify a, int nBordi, int nOmbra = 0, double nMargine = margineCella,
    double nPosizione = ReportTab::next)
{
    return {nPosizione, nLarghezza, a, nMargine, nBordi, nOmbra};
}

// Gathers the attributes of a workbook cell. nUnione counts the further columns merged to the
// right, so 5 from column A covers A to F, and -1 leaves the cell alone. With lBordi the four
// sides get the same line.
AttributiCellaScheda attributi(
    const QString &cFontName, int nUnione, bool lGrassetto, const QColor &sfondo, int nAllineamento, bool lBordi)
{
    AttributiCellaScheda a;
    a.nUnione = nUnione;
    a.lGrassetto = lGrassetto;
    a.sfondo = sfondo;
    a.nAllineamento = nAllineamento;
    a.cFontName = cFontName;
    if (lBordi) {
        // The merged range gets its own border only when there is one; with nUnione at -1 it stays
        // 0.
        a.nBordoUnione = nUnione > 0 ? 6 : 0;
        a.nBordoDestro = a.nBordoSinistro = a.nBordoInferiore = a.nBordoSuperiore = 6;
    }
    return a;
}

// Writes one cell of a composed table, with table, row and column counted from 1. Font settings
// act at the caret, so the caret goes to the cell before they are set and the text is written
// last. A border code of 0 or less also sets the line width to 0.
void cellaWP(TextControl &c, int t, int riga, int colonna, int nAllineamento, int nBordo, const QString &cTesto,
    bool lGrassetto = false, int nDimensione = 10, bool lCorsivo = false)
{
    // The - 1 turns the cell's start, counted from 1, into the caret position that setSelStart
    // takes.
    c.setSelStart(c.TableCellStart(t, riga, colonna) - 1);
    c.setFontSize(nDimensione);
    c.setFontBold(lGrassetto);
    c.setFontItalic(lCorsivo);
    ScriviCellaTabella(c, t, riga, colonna, nAllineamento, nBordo, nBordo > 0 ? 1 : 0, cTesto);
}

// Moves the caret to the end of the document and returns that position. It asks for the largest
// possible position and reads back where the control stopped, so no text length has to be known.
// The Componi functions call it before each table they insert, which is why they always append.
int allaFine(TextControl &c)
{
    c.setSelStart(INT_MAX);
    return c.SelStart();
}

} // namespace

// ---------------------------------------------------------------- capitalisation rate

SezioneSaggio CreaSezioneSaggio(const ClientDataSet &IMMOBILI, int nMetodologia)
{
    // nCalcolo picks the method: 5 compares similar properties, 4 splits land and building, 3 uses
    // the debt cover ratio, 2 weighs the mortgage against the owner's share. Below 2, or when the
    // income method isn't chosen, the section isn't written at all.
    SezioneSaggio s;
    s.nCalcolo = int(InteroOZero(IMMOBILI, "CALCOLOSAGGIO"));
    s.lScritta = UsaMetodo(nMetodologia, MetodoCapitalizzazione) && s.nCalcolo >= 2;
    // A value above 5 returns with lScritta still true and no rows, so the drawing functions must
    // cope with an empty list; they then write the heading alone.
    if (!s.lScritta || s.nCalcolo > 5)
        return s;
    // These fields read as 0 when empty, so the divisions below need their guards. sm, Q and i are
    // percentages (5 means 5%), while c is a fraction between 0 and 1 that is used without
    // dividing by 100.
    const double P = NumeroOZero(IMMOBILI, "PREZZORIF");
    const double M = NumeroOZero(IMMOBILI, "IMPORTOMUTUORIF");
    const double sm = NumeroOZero(IMMOBILI, "SAGGIOMUTUORIF");
    const double n = double(InteroOZero(IMMOBILI, "ANNIMUTUORIF"));
    const double R = NumeroOZero(IMMOBILI, "REDDITORIF");
    const double c = NumeroOZero(IMMOBILI, "RAPPORTOTERRENORIF");
    const double Q = NumeroOZero(IMMOBILI, "PERCAMMRIF");
    const double i = NumeroOZero(IMMOBILI, "SAGGIOCAPITALIZZAZIONE");
    // Adds a row and returns a pointer to it, so that a caller can change one attribute. The
    // pointer is good only until the next call, because push_back may move the rows. Names in
    // braces in formulaXls stand for the cells of other rows and are resolved at export, so a row
    // may name only rows added before it.
    const auto riga = [&](const char *simbolo, const QString &etichetta, const QString &valore, const QString &formula,
                          const QString &etichettaXls, const QString &formulaXls, double nXls, int nFormato) {
        RigaSaggio r;
        // Decoded as UTF-8 because one symbol is the Greek μ, which must match the {μ} in the
        // formulas exactly.
        r.cSimbolo = QString::fromUtf8(simbolo);
        r.cEtichetta = etichetta;
        r.cEtichettaWP = etichetta;
        r.cValore = valore;
        r.cFormula = formula;
        r.cEtichettaXls = r.cSimbolo + QStringLiteral(" - ") + etichettaXls;
        r.cFormulaXls = formulaXls;
        r.nXls = nXls;
        r.nFormatoXls = nFormato;
        s.righe.push_back(r);
        return &s.righe.back();
    };
    const QString cSaggio = QStringLiteral("Saggio di capitalizzazione:");
    const QString cSaggioXls = QStringLiteral("Saggio di capitalizzazione");
    // The income per square metre of one group of properties is divided by the price per square
    // metre of another. With Rg 12000, Sg 200, Ph 300000 and Sh 250: 60 / 1200 = 0.05, a rate of
    // 5%.
    if (s.nCalcolo == 5) {
        const double Rg = NumeroOZero(IMMOBILI, "REDDITIANNUICOMPG");
        const double Sg = NumeroOZero(IMMOBILI, "SUPCOMMCOMPG");
        const double Ph = NumeroOZero(IMMOBILI, "PREZZIMERCATOCOMPH");
        const double Sh = NumeroOZero(IMMOBILI, "SUPCOMMCOMPH");
        riga("Rg", QStringLiteral("Reddito annuo immobili comparabili:"), importo(Rg), {},
            QStringLiteral("Reddito annuo immobili comparabili"), {}, Rg, 7);
        riga("Sg", QStringLiteral("Superficie commerciale immobili comparabili:"), cifra(Sg) + QStringLiteral(" m²"),
            {}, QStringLiteral("Superficie commerciale immobili comparabili (m²)"), {}, Sg, 0);
        riga("Ph", QStringLiteral("Prezzo di mercato immobili comparabili:"), importo(Ph), {},
            QStringLiteral("Prezzo di mercato immobili comparabili"), {}, Ph, 7);
        riga("Sh", QStringLiteral("Superficie commerciale immobili comparabili:"), cifra(Sh) + QStringLiteral(" m²"),
            {}, QStringLiteral("Superficie commerciale immobili comparabili (m²)"), {}, Sh, 0);
        // The printed rate is the stored field, not a result worked out here. The workbook formula
        // leaves out the "x 100" of the printed one because built-in format 10 already shows a
        // fraction as a percentage.
        riga("i", cSaggio, cifra(i) + u'%', QStringLiteral("(Rg / Sg) / (Ph / Sh) x 100"), cSaggioXls,
            QStringLiteral("=({Rg}/{Sg})/({Ph}/{Sh})"), 0, 10);
        return s;
    }
    // The price opens the list for all the remaining methods, and it must come before them because
    // their formulas refer to {P}.
    riga(
        "P", QStringLiteral("Prezzo dell'immobile:"), importo(P), {}, QStringLiteral("Prezzo dell'immobile"), {}, P, 7);
    if (s.nCalcolo == 4) {
        // Splits price and net income between land and building by c. With P 200000, c 0.2, Q 3
        // and R 12000: Vt 40000, Vf 160000, Qa 4800, Rt 1440, Rf 5760, so St is 0.036 and Sf
        // 0.066. Weighted by c they give 0.06, which equals R / P.
        const double Vt = c * P;
        const double Vf = P * (1 - c);
        const double Qa = Q * Vf / 100;
        const double Rt = c * (R - Qa);
        const double Rf = (1 - c) * (R - Qa);
        // c at 0 or 1 leaves the land or the building without value; that part's rate is then
        // taken as 0 instead of dividing by zero.
        const double St = Vt > 0 ? Rt / Vt : 0;
        const double Sf = Vf > 0 ? (Rf + Qa) / Vf : 0;
        riga("c", QStringLiteral("Rapporto complementare terreno:"), rapporto(c), {},
            QStringLiteral("Rapporto complementare terreno"), {}, c, 0);
        // Printed as a percentage but stored in the workbook as a fraction (3 becomes 0.03). That
        // is why the workbook's Qa formula is Vf times Q, without the division by 100 that the
        // printed formula shows.
        riga("Q", QStringLiteral("Ammortamento annuale fabbricato:"), cifra(Q) + u'%', {},
            QStringLiteral("Ammortamento annuale fabbricato"), {}, Q / 100, 10);
        riga("R", QStringLiteral("Reddito lordo annuale:"), importo(R), {}, QStringLiteral("Reddito lordo annuale"), {},
            R, 7);
        // The returned row is changed at once: for Vt and Vf the composed document leaves the
        // formula column empty, while print and workbook keep the formula.
        riga("Vt", QStringLiteral("Valore terreno:"), importo(Vt), QStringLiteral("P x c"),
            QStringLiteral("Valore terreno"), QStringLiteral("={P}*{c}"), 0, 7)
            ->lFormulaWP
            = false;
        riga("Vf", QStringLiteral("Valore fabbricato:"), importo(Vf), QStringLiteral("P x (1 - c)"),
            QStringLiteral("Valore fabbricato"), QStringLiteral("={P}*(1-{c})"), 0, 7)
            ->lFormulaWP
            = false;
        riga("Qa", QStringLiteral("Quota ammortamento annua fabbricato:"), ammontare(Qa),
            QStringLiteral("Vf x Q / 100"), QStringLiteral("Quota ammortamento annua fabbricato"),
            QStringLiteral("={Vf}*{Q}"), 0, 0);
        riga("Rt", QStringLiteral("Reddito terreno:"), ammontare(Rt), QStringLiteral("(R - Qa) x c"),
            QStringLiteral("Reddito terreno"), QStringLiteral("=({R}-{Qa})*{c}"), 0, 0);
        riga("Rf", QStringLiteral("Reddito fabbricato:"), ammontare(Rf), QStringLiteral("(R - Qa) x (1 - c)"),
            QStringLiteral("Reddito fabbricato"), QStringLiteral("=({R}-{Qa})*(1-{c})"), 0, 0);
        riga("St", QStringLiteral("Saggio capitalizzazione terreno:"), rapporto(St), QStringLiteral("Rt / Vt"),
            QStringLiteral("Saggio capitalizzazione terreno"), QStringLiteral("={Rt}/{Vt}"), 0, 0);
        riga("Sf", QStringLiteral("Saggio capitalizzazione fabbricato:"), rapporto(Sf),
            QStringLiteral("(Rf + Qa) / Vf"), QStringLiteral("Saggio capitalizzazione fabbricato"),
            QStringLiteral("=({Rf}+{Qa})/{Vf}"), 0, 0);
        riga("i", cSaggio, cifra(i) + u'%', QStringLiteral("(c x St + (1 - c) x Sf) x 100"), cSaggioXls,
            QStringLiteral("={c}*{St}+(1-{c})*{Sf}"), 0, 10);
        return s;
    }
    // The share of the price covered by the mortgage, for example 100000 / 200000 = 0.5. It stays
    // 0 without a price.
    const double LTV = P > 0 ? M / P : 0;
    // Constant yearly instalment per euro lent. At 5% over 20 years: 0.05 / (1 - 1.05^-20) =
    // 0.0802, so a loan of 100000 costs about 8024 a year (Qa). A zero rate or a term under one
    // year would make the denominator zero, hence the guard.
    const double Sm = sm > 0 && n >= 1 ? (sm / 100) / (1 - std::pow(1 + sm / 100, -n)) : 0;
    const double Qa = M * Sm;
    riga("M", QStringLiteral("Importo del mutuo:"), importo(M), {}, QStringLiteral("Importo del mutuo"), {}, M, 7);
    riga("s", QStringLiteral("Saggio di interesse del mutuo:"), cifra(sm) + u'%', {},
        QStringLiteral("Saggio di interesse del mutuo"), {}, sm / 100, 10);
    riga("n", QStringLiteral("Anni di durata del mutuo:"), semplice(n), {}, QStringLiteral("Anni di durata del mutuo"),
        {}, n, 0);
    riga("R", QStringLiteral("Reddito annuale netto:"), importo(R), {}, QStringLiteral("Reddito annuale netto"), {}, R,
        7);
    // The label ends without a colon in print; the composed document gets its own with one. Here
    // too the pointer returned by riga is used before another row is added.
    riga("LTV", QStringLiteral("Rapporto M/P"), rapporto(LTV), QStringLiteral("M / P"), QStringLiteral("Rapporto M/P"),
        QStringLiteral("={M}/{P}"), 0, 0)
        ->cEtichettaWP
        = QStringLiteral("Rapporto M/P:");
    // The workbook cell of s already holds the rate as a fraction, so its formula has no "/ 100"
    // where the printed one has it.
    riga("Sm", QStringLiteral("Saggio capitalizzazione del mutuo:"), rapporto(Sm),
        QStringLiteral("s / 100 / (1 - (1 + s / 100)^-n)"), QStringLiteral("Saggio capitalizzazione del mutuo"),
        QStringLiteral("={s}/(1-(1+{s})^-{n})"), 0, 0);
    riga("Qa", QStringLiteral("Quota ammortamento annua:"), ammontare(Qa), QStringLiteral("M x Sm"),
        QStringLiteral("Quota ammortamento annua"), QStringLiteral("={M}*{Sm}"), 0, 0);
    if (s.nCalcolo == 3) {
        // How many times the income covers the instalment: 12000 / 8024 = 1.4955. As Qa is M x Sm,
        // the product LTV x Sm x DCR reduces to R / P, here 0.06.
        const double DCR = Qa > 0 ? R / Qa : 0;
        riga("DCR", QStringLiteral("Rapporto copertura del debito:"), rapporto(DCR), QStringLiteral("R / Qa"),
            QStringLiteral("Rapporto copertura del debito"), QStringLiteral("={R}/{Qa}"), 0, 0);
        riga("i", cSaggio, cifra(i) + u'%', QStringLiteral("LTV x Sm x DCR x 100"), cSaggioXls,
            QStringLiteral("={LTV}*{Sm}*{DCR}"), 0, 10);
        return s;
    }
    // The share of the income taken by the instalment, 8024 / 12000 = 0.6687 in the same example;
    // 0 when there is no income.
    const double mu = R > 0 ? Qa / R : 0;
    // Return on the owner's own money. The expression reduces to (R - Qa) / (P - M): (12000 -
    // 8024) / 100000 = 0.0398. A loan equal to the price or larger leaves no own money, and the
    // guard then gives 0. With an instalment above the income the result is negative.
    const double Se = mu > 0 && 1 - LTV > 0 ? ((1 - mu) / (1 - LTV)) * (LTV / mu) * Sm : 0;
    riga("μ", QStringLiteral("Rapporto Qa/R"), rapporto(mu), QStringLiteral("Qa / R"), QStringLiteral("Rapporto Qa/R"),
        QStringLiteral("={Qa}/{R}"), 0, 0)
        ->cEtichettaWP
        = QStringLiteral("Rapporto Qa/R:");
    riga("Se", QStringLiteral("Saggio di redditività diretto:"), rapporto(Se),
        QStringLiteral("(LTV / μ) x ((1 - μ) / (1 - LTV)) x Sm"), QStringLiteral("Saggio di redditività diretto"),
        QStringLiteral("=({LTV}/{μ})*((1-{μ})/(1-{LTV}))*{Sm}"), 0, 0);
    riga("i", cSaggio, cifra(i) + u'%', QStringLiteral("LTV x Sm + (1 - LTV) x Se x 100"), cSaggioXls,
        QStringLiteral("={LTV}*{Sm}+(1-{LTV})*{Se}"), 0, 10);
    return s;
}

namespace {
const QString cTitoloSaggio
    = QStringLiteral("R I C E R C A   D E L   S A G G I O   D I   C A P I T A L I Z Z A Z I O N E");
}

// Prints the heading box and then one line per row under five tabs: symbol, label, value, equals
// sign, formula. Bold is switched off for the rows and put back as it was on entry; the tabs are
// cleared at the end, so the caller must set its own.
void StampaSezioneSaggio(Report &report, const SezioneSaggio &s, double W)
{
    if (!s.lScritta)
        return;
    const double L = report.marginLeft();
    report.newLine();
    if (report.linesLeft() < 3)
        report.newPage();
    StampaTitoloSezioneScheda(report, cTitoloSaggio, W);
    // The first four widths add up to 110 and the formula takes the rest, so W has to be larger
    // than that. The rows have only side lines; the last row adds the bottom one, which is why the
    // tabs are set again for each row.
    const auto impostaTabs = [&](bool lChiusura) {
        const int b = lChiusura ? BorderBottom : 0;
        report.setTabs({cella(10, TabJustify::Center, BorderLeft | b, 0, margineCella, L),
            cella(70, TabJustify::Left, b), cella(27, TabJustify::Right, b), cella(3, TabJustify::Center, b, 0, 0),
            cella(W - 110, TabJustify::Left, BorderRight | b, 0, 0.254)});
    };
    const bool lBold = report.font().bold;
    report.setBold(false);
    for (size_t k = 0; k < s.righe.size(); ++k) {
        const RigaSaggio &r = s.righe[k];
        const bool lChiusura = k + 1 == s.righe.size();
        if (report.linesLeft() < 3)
            report.newPage();
        impostaTabs(lChiusura);
        report.printTab(r.cSimbolo);
        report.printTab(r.cEtichetta);
        report.printTab(r.cValore);
        // The cell is printed even when it is empty: each printTab call moves on one tab, and
        // skipping it would put the formula in the wrong column.
        report.printTab(r.cFormula.isEmpty() ? QString() : QStringLiteral("="));
        report.printTab(r.cFormula);
        report.newLine();
    }
    report.setBold(lBold);
    report.clearTabs();
}

// Writes label and value of each row and returns the address of the last value, the rate itself,
// for use in the formulas of the estimated value. The address is empty when the section isn't
// written or has no rows. nRiga ends one empty row below the table.
QString EsportaSezioneSaggio(Workbook &workbook, int nFoglio, int &nRiga, const SezioneSaggio &s, const QString &cFont)
{
    if (!s.lScritta)
        return {};
    ScriviCellaScheda(workbook, nFoglio, cTitoloSaggio, nRiga++, 0, attributi(cFont, 2, true, argento, 2, true));
    // Address of each value written so far, by symbol.
    QHash<QString, QString> celle;
    QString cSaggio;
    for (size_t k = 0; k < s.righe.size(); ++k) {
        const RigaSaggio &r = s.righe[k];
        const bool lEvidenza = k + 1 == s.righe.size();
        // The label covers columns A and B and the value goes in C. The last row, the result, is
        // silver.
        ScriviCellaScheda(workbook, nFoglio, r.cEtichettaXls, nRiga, 0,
            attributi(cFont, 1, true, lEvidenza ? argento : QColor(Qt::white), lEvidenza ? 3 : 1, true));
        QString cValore = semplice(r.nXls);
        if (!r.cFormulaXls.isEmpty()) {
            cValore = r.cFormulaXls;
            // Replaces each {symbol} with its cell. The braces keep {R} from matching inside {Rt}
            // or {Rf}. With P in sheet row 2, the formula of Rt, ({R}-{Qa})*{c}, ends up pointing
            // to rows 5, 8 and 3.
            for (auto it = celle.cbegin(); it != celle.cend(); ++it)
                cValore.replace(u'{' + it.key() + u'}', it.value());
        }
        AttributiCellaScheda a = attributi(cFont, -1, false, lEvidenza ? argento : QColor(Qt::white), 3, true);
        a.nFormato = r.nFormatoXls;
        ScriviCellaScheda(workbook, nFoglio, cValore, nRiga, 2, a);
        // Recorded after the row's own formula has been resolved, so a row can refer to the rows
        // above it but not to itself.
        celle.insert(r.cSimbolo, RiferimentoCella(2, nRiga));
        if (lEvidenza)
            cSaggio = RiferimentoCella(2, nRiga);
        ++nRiga;
    }
    ++nRiga;
    return cSaggio;
}

// Adds the heading table and a table of four columns at the end of the document. nTabella is the
// number of the last table used: it is raised before each insertion so that no two tables share a
// number, and the caller gets it back updated. P is set to the end of the document before the
// closing empty paragraph is inserted there.
void ComponiSezioneSaggio(TextControl &c, int &P, const SezioneSaggio &s, int &nTabella)
{
    if (!s.lScritta)
        return;
    ComponiTitoloSezioneScheda(c, nTabella, cTitoloSaggio);
    if (!s.righe.empty()) {
        c.setSelStart(allaFine(c));
        c.setFontBold(false);
        const int t = ++nTabella;
        c.TableInsert(int(s.righe.size()), 4, t);
        // Both sets of widths add up to 10200 twips, the width of the heading table, so the edges
        // line up. Method 5 has longer labels and takes the room from the value and formula
        // columns.
        const std::vector<int> w
            = s.nCalcolo == 5 ? std::vector<int> {560, 4200, 1790, 3650} : std::vector<int> {560, 3790, 2100, 3750};
        for (int k = 0; k < 4; ++k)
            ImpostaAttributiCella(c, t, k + 1, w[size_t(k)], -1, 0);
        for (size_t k = 0; k < s.righe.size(); ++k) {
            const RigaSaggio &r = s.righe[k];
            const bool lChiusura = k + 1 == s.righe.size();
            const int riga = int(k) + 1;
            // In the last row each cell has a different border code from the rows above (8 becomes
            // 12, 2 becomes 6, and -1 becomes 4), because that row closes the table.
            cellaWP(c, t, riga, 1, 2, lChiusura ? 12 : 8, r.cSimbolo);
            cellaWP(c, t, riga, 2, 0, lChiusura ? 4 : -1, r.cEtichettaWP);
            cellaWP(c, t, riga, 3, 1, lChiusura ? 4 : -1, r.cValore);
            // The equals sign goes in the same cell as the formula here, whereas print gives it a
            // tab of its own.
            cellaWP(c, t, riga, 4, 0, lChiusura ? 6 : 2,
                r.lFormulaWP && !r.cFormula.isEmpty() ? QStringLiteral("= ") + r.cFormula : QString());
        }
    }
    P = allaFine(c);
    InserisciRigheVuote(c, P, 1, 10);
}

// ---------------------------------------------------------------- cost approach

namespace {

const QString cTitoloCosti = QStringLiteral("C A L C O L O   C O S T   A P P R O A C H");

// Turns a dataset field into a table cell that keeps both the text to draw and the number for the
// workbook. A field the table lacks gives a default cell, so tables without some column can still
// be drawn.
CellaCosti cellaCosti(const ClientDataSet &ds, const QString &cCampo)
{
    CellaCosti c;
    const Field *f = ds.findField(cCampo);
    if (!f)
        return c;
    if (f->dataType() == ftBCD || f->dataType() == ftFloat || f->dataType() == ftInteger) {
        // The number is flagged even when it is null or 0. The text then stays empty, so print
        // shows a blank cell instead of a zero, but the column keeps its numeric format and
        // alignment.
        c.lNumero = true;
        c.nValore = f->isNull() ? 0 : f->asFloat();
        // An integer gets no decimals and the other numeric types as many as the field's size; the
        // max keeps a negative size from reaching the formatter.
        if (c.nValore != 0)
            c.cTesto = FormattaNumero(c.nValore, f->dataType() == ftInteger ? 0 : std::max(f->size(), 0));
        return c;
    }
    c.cTesto = f->asString();
    return c;
}

// Loads a table file of the working folder with one index; false when it is missing.
bool caricaTabella(ClientDataSet &ds, const QString &cFile, const QString &cCampi)
{
    if (!QFileInfo::exists(cFile))
        return false;
    // The indexes are dropped after loading, since those read with the file could already hold the
    // name added below. The callers depend on the field order in cCampi: ranges are set on its
    // leading fields, and the rest gives the order in which rows are read.
    ds.loadFromFile(cFile);
    ds.clearIndexes();
    ds.addIndex(QStringLiteral("PrimaryIndex"), cCampi, IndexOption::Primary | IndexOption::Unique);
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    return true;
}

} // namespace

// Builds the cost approach as one flat list of single amounts and tables, in the order in which
// they are drawn. That order matters: the workbook turns each sum into a formula over cells
// already written, so an element has to come after the ones it adds up. CA_TIPOCALCOLO other than
// 0 selects the variant that starts from the value at the end of the works and ends with what is
// still to be spent.
std::vector<ElementoCosti> CreaSezioneCosti(const ClientDataSet &IMMOBILI, int nMetodologia, const QString &cArchivio)
{
    std::vector<ElementoCosti> s;
    if (!UsaMetodo(nMetodologia, MetodoCostApproach))
        return s;
    const qint64 nId = InteroOZero(IMMOBILI, "IDUNICO");
    const bool lCostruzione = InteroOZero(IMMOBILI, "CA_TIPOCALCOLO") != 0;
    ClientDataSet costi;
    // Without this file the detail tables are left out, but the single amounts, which are stored
    // on the property, are still listed.
    const bool lCosti = caricaTabella(costi, QDir(cArchivio).filePath(QStringLiteral("COSTAPPROACH.XML")),
        QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"));

    // Adds a single amount unless it is 0. lPrima asks for an empty line before it in print and
    // workbook, lDopo for a larger gap after it in the composed document.
    const auto riga = [&](const char *chiave, const QString &etichetta, double nImporto, bool lPrima, bool lDopo) {
        if (nImporto == 0)
            return;
        ElementoCosti e;
        e.riga = {QString::fromLatin1(chiave), etichetta, nImporto, lPrima, lDopo};
        s.push_back(std::move(e));
    };
    const QStringList due {QStringLiteral("Descrizione"), QStringLiteral("Importo")};
    // Adds a detail table. It is left out when its total is 0, when the file is missing or when no
    // rows are found, so the drawing functions can count on at least one row. Its key is also the
    // label of its total, as in "(CC) Totale".
    const auto tabella = [&](const char *chiave, int nTipo, const QString &titolo, const QStringList &intestazioni,
                             const QStringList &campi, std::vector<double> mm, std::vector<int> twip, double nImporto) {
        if (nImporto == 0 || !lCosti)
            return;
        TabellaCosti t;
        t.cChiave = QString::fromLatin1(chiave);
        t.cTitolo = titolo;
        t.intestazioni = intestazioni;
        t.mm = std::move(mm);
        t.twip = std::move(twip);
        t.cTotale = u'(' + t.cChiave + QStringLiteral(") Totale");
        t.nImporto = nImporto;
        // IDIMMOBILE and TIPO lead the index, so the range keeps one property's rows of one kind,
        // sorted by ORDINE.
        costi.setRange({nId, nTipo}, {nId, nTipo});
        for (costi.first(); !costi.eof(); costi.next()) {
            std::vector<CellaCosti> celle;
            for (const QString &campo : campi)
                celle.push_back(cellaCosti(costi, campo));
            t.righe.push_back(std::move(celle));
        }
        // The same dataset serves the next table, which sets a range of its own.
        costi.cancelRange();
        if (t.righe.empty())
            return;
        ElementoCosti e;
        e.lTabella = true;
        e.tabella = std::move(t);
        s.push_back(std::move(e));
    };
    // Names the terms of a sum, leaving out those that are not positive: with CC 100000, ST 0 and
    // OC 5000 it gives "CC + OC". The revenues are added last because they are subtracted.
    const auto somma = [&](std::initializer_list<std::pair<const char *, double>> voci, bool lRicavi) {
        QStringList l;
        for (const auto &[sigla, n] : voci) {
            if (n > 0)
                l << QString::fromLatin1(sigla);
        }
        QString t = l.join(QStringLiteral(" + "));
        if (lRicavi)
            t += QStringLiteral(" - ER");
        return t;
    };

    // The heading is an element with the key TITOLO and no amount. It is pushed directly because
    // riga drops zero amounts. It also means that the list holds one element even when nothing
    // else was added.
    ElementoCosti titolo;
    titolo.riga.cChiave = QStringLiteral("TITOLO");
    s.push_back(titolo);
    if (lCostruzione)
        riga("VFL", QStringLiteral("VALORE COMMERCIALE A FINE LAVORI (VFL)"),
            NumeroOZero(IMMOBILI, "CA_VALORECOMMFINALE"), true, true);
    // With manual input the construction cost has only descriptions and amounts; otherwise it
    // shows surface and cost per square metre too. Both layouts add up to 180 in print (147.5 +
    // 32.5, or 82.5 + 3 x 32.5) and to 10200 twips, so the amount column stays at the same place.
    if (FlagOFalso(IMMOBILI, "CA_MANUALINPUT"))
        tabella("CC", 1, QStringLiteral("COSTO DI COSTRUZIONE (CC)"), due,
            {QStringLiteral("DESCRIZIONE"), QStringLiteral("PARZIALE")}, {147.5, 32.5}, {8850, 1350},
            NumeroOZero(IMMOBILI, "COSTOCOSTRUZIONETOT"));
    else
        tabella("CC", 1, QStringLiteral("COSTO DI COSTRUZIONE (CC)"),
            {QStringLiteral("Descrizione"), QStringLiteral("Sup. mq."), QStringLiteral("Costo al mq."),
                QStringLiteral("Parziale")},
            {QStringLiteral("DESCRIZIONE"), QStringLiteral("SUP"), QStringLiteral("COSTO"), QStringLiteral("PARZIALE")},
            {82.5, 32.5, 32.5, 32.5}, {6150, 1350, 1350, 1350}, NumeroOZero(IMMOBILI, "COSTOCOSTRUZIONETOT"));
    const QStringList dueCampi {QStringLiteral("DESCRIZIONE"), QStringLiteral("PARZIALE")};
    tabella("ST", 2, QStringLiteral("SPESE TECNICHE (ST)"), due, dueCampi, {147.5, 32.5}, {8850, 1350},
        NumeroOZero(IMMOBILI, "CA_SPESETECNICHE"));
    tabella("OC", 3, QStringLiteral("ONERI COMUNALI (OC)"), due, dueCampi, {147.5, 32.5}, {8850, 1350},
        NumeroOZero(IMMOBILI, "CA_ONERI"));
    // The revenues are listed only in the variant for works in progress, and before SCC, whose
    // workbook formula subtracts them.
    if (lCostruzione)
        tabella("ER", 8, QStringLiteral("EVENTUALI RICAVI (ER)"), due, dueCampi, {147.5, 32.5}, {8850, 1350},
            NumeroOZero(IMMOBILI, "CA_UTILI"));
    riga("SCC",
        QStringLiteral("SOMMA COSTO DI COSTRUZIONE (SCC) = ")
            + somma({{"CC", NumeroOZero(IMMOBILI, "COSTOCOSTRUZIONETOT")},
                        {"ST", NumeroOZero(IMMOBILI, "CA_SPESETECNICHE")}, {"OC", NumeroOZero(IMMOBILI, "CA_ONERI")}},
                NumeroOZero(IMMOBILI, "CA_UTILI") > 0),
        NumeroOZero(IMMOBILI, "CA_SOMMACOSTO"), true, false);

    const QString cUnitario = FormattaNumero(NumeroOZero(IMMOBILI, "VALOREAREAUNI"), 2);
    const QString cSuperficie = FormattaNumero(NumeroOZero(IMMOBILI, "SUPERFICIEAREA"), 2);
    const QString CT = FormattaGenerale(NumeroOZero(IMMOBILI, "CA_PERCVALOREAREA"));
    const QString UP = FormattaGenerale(NumeroOZero(IMMOBILI, "CA_PERCUTILE4AREA"));
    QString cArea;
    const qint64 nModo = InteroOZero(IMMOBILI, "CA_TIPOVALOREAREA");
    // Only the label is chosen here; the amount is the stored VALOREAREATOT. The modes differ in
    // how the margin enters. With CT 20%, UP 10% and a cost of 100000, mode 2 gives 22000 / 0.8 =
    // 27500, while the last one also applies the margin to the area: 22000 / 0.78 = 28205.13.
    if (lCostruzione)
        cArea
            = QStringLiteral("VALORE ATTUALE DEL BENE (VA) = € ") + cUnitario + QStringLiteral(" x m² ") + cSuperficie;
    else if (nModo == 0)
        cArea = QStringLiteral("VALORE DELL'AREA (VA) = € ") + cUnitario + QStringLiteral(" x m² ") + cSuperficie;
    else if (nModo == 1)
        cArea = QStringLiteral("VALORE DELL'AREA (VA) = ") + CT + QStringLiteral("% DI CT");
    else if (nModo == 2)
        cArea = QStringLiteral("VALORE DELL'AREA (VA) = (CT x CC x (1 + UP)) / (1 - CT) CT=") + CT
            + QStringLiteral("% UP=") + UP + u'%';
    else
        cArea = QStringLiteral("VALORE DELL'AREA (VA) = (CT x CC x (1 + UP)) / (1 - CT x (1 + UP)) CT=") + CT
            + QStringLiteral("% UP=") + UP + u'%';
    riga("VA", cArea, NumeroOZero(IMMOBILI, "VALOREAREATOT"), false, true);
    tabella("UP", 4, QStringLiteral("UTILE PROMOTORE (UP)"),
        {QStringLiteral("Descrizione"), QStringLiteral("Importo"), QStringLiteral("%"), QStringLiteral("Parziale")},
        {QStringLiteral("DESCRIZIONE"), QStringLiteral("COSTO"), QStringLiteral("INCIDENZA"),
            QStringLiteral("PARZIALE")},
        {82.5, 32.5, 32.5, 32.5}, {6150, 1350, 1350, 1350}, NumeroOZero(IMMOBILI, "CA_UTILEPROMOTORE"));
    // Shared by the two variants: the same three terms make up the total cost of the works (CT)
    // and the value as new (VN).
    const QString cNuovo
        = somma({{"SCC", NumeroOZero(IMMOBILI, "CA_SOMMACOSTO")}, {"VA", NumeroOZero(IMMOBILI, "VALOREAREATOT")},
                    {"UP", NumeroOZero(IMMOBILI, "CA_UTILEPROMOTORE")}},
            false);
    if (lCostruzione) {
        riga("CT", QStringLiteral("COSTO TOTALE DELL'INTERVENTO (CT) = ") + cNuovo,
            NumeroOZero(IMMOBILI, "CA_VALORENUOVO"), true, true);
        const double nSal = NumeroOZero(IMMOBILI, "CA_TOTALESAL");
        // The progress statement needs both of its files, the list of statements and their items.
        // If either is missing the table is skipped and the amounts around it are still written.
        if (nSal > 0) {
            ClientDataSet elenco;
            ClientDataSet voci;
            if (caricaTabella(elenco, QDir(cArchivio).filePath(QStringLiteral("SALELENCO.XML")),
                    QStringLiteral("IDIMMOBILE;NUMEROSAL;IDUNICO"))
                && caricaTabella(voci, QDir(cArchivio).filePath(QStringLiteral("SALVOCI.XML")),
                    QStringLiteral("PADRE;ORDINE;IDUNICO"))) {
                // The index sorts the property's statements by NUMEROSAL, so the last record of
                // the range is the one with the highest number; earlier statements are not shown.
                elenco.setRange({nId}, {nId});
                elenco.last();
                if (!elenco.isEmpty()) {
                    TabellaCosti t;
                    t.cChiave = QStringLiteral("SAL");
                    const QDate data = elenco.fieldByName(QStringLiteral("DATASAL")).asDate();
                    // An empty or invalid date leaves nothing after "del".
                    t.cTitolo = QStringLiteral("SAL n. ") + TestoOVuoto(elenco, "NUMEROSAL") + QStringLiteral(" del ")
                        + (data.isValid() ? data.toString(FormatSettings::current().shortDateFormat) : QString());
                    t.intestazioni = QStringList {QStringLiteral("Descrizione"), QStringLiteral("Importi da contratto"),
                        QStringLiteral("% realizzata"), QStringLiteral("Importi SAL")};
                    t.mm = {82.5, 32.5, 32.5, 32.5};
                    t.twip = {6150, 1350, 1350, 1350};
                    t.cTotale = QStringLiteral("Totale");
                    t.nImporto = nSal;
                    // The items are tied to their statement through PADRE, which holds the
                    // statement's IDUNICO.
                    const qint64 nPadre = InteroOZero(elenco, "IDUNICO");
                    voci.setRange({nPadre}, {nPadre});
                    for (voci.first(); !voci.eof(); voci.next()) {
                        std::vector<CellaCosti> celle;
                        for (const char *campo : {"DESCRIZIONE", "CONTRATTO", "PERCENTUALE", "IMPORTO"})
                            celle.push_back(cellaCosti(voci, QString::fromLatin1(campo)));
                        t.righe.push_back(std::move(celle));
                    }
                    // Technical costs, municipal charges and revenues are kept apart from the
                    // items and drawn between them and the total. The revenues are stored with a
                    // minus sign, so that adding all the lines up gives the right result.
                    if (NumeroOZero(elenco, "SPESETECNICHE") > 0)
                        t.extra.push_back({QStringLiteral("Spese tecniche"), NumeroOZero(elenco, "SPESETECNICHE")});
                    if (NumeroOZero(elenco, "ONERICOMUNALI") > 0)
                        t.extra.push_back({QStringLiteral("Oneri comunali"), NumeroOZero(elenco, "ONERICOMUNALI")});
                    if (NumeroOZero(elenco, "UTILI") > 0)
                        t.extra.push_back({QStringLiteral("Eventuali ricavi"), -NumeroOZero(elenco, "UTILI")});
                    // A statement without items is left out, even when it has extra amounts.
                    if (!t.righe.empty()) {
                        ElementoCosti e;
                        e.lTabella = true;
                        e.tabella = std::move(t);
                        s.push_back(std::move(e));
                    }
                }
            }
        }
        riga("LM", QStringLiteral("IMPORTO LAVORI/SPESE MANCANTI (LM) = SCC - SAL"),
            NumeroOZero(IMMOBILI, "CA_LAVORIMANCANTI"), true, true);
    } else {
        // The variant for finished buildings: the value as new, then the depreciation.
        // CA_TIPODEPREZZAMENTO 2 lists coefficients in two columns; the other types show share,
        // useful life (n) and age (t) in five, still 180 wide: 80 + 3 x 22.5 + 32.5.
        riga("VN", QStringLiteral("VALORE AL NUOVO (VN) = ") + cNuovo, NumeroOZero(IMMOBILI, "CA_VALORENUOVO"), true,
            true);
        const qint64 nTipoDep = InteroOZero(IMMOBILI, "CA_TIPODEPREZZAMENTO");
        if (nTipoDep == 2)
            tabella("DP", 5, QStringLiteral("DEPREZZAMENTO PER COEFFICIENTI (DP)"), due, dueCampi, {147.5, 32.5},
                {8850, 1350}, NumeroOZero(IMMOBILI, "CA_DEPREZZAMENTO"));
        else
            tabella("DP", 5,
                nTipoDep == 1 ? QStringLiteral("DEPREZZAMENTO UEC (DP)") : QStringLiteral("DEPREZZAMENTO LINEARE (DP)"),
                {QStringLiteral("Descrizione"), QStringLiteral("Incidenza"), QStringLiteral("Vita utile (n)"),
                    QStringLiteral("Vetustà (t)"), QStringLiteral("Parziale")},
                {QStringLiteral("DESCRIZIONE"), QStringLiteral("INCIDENZA"), QStringLiteral("VITAUTILE"),
                    QStringLiteral("VETUSTA"), QStringLiteral("PARZIALE")},
                {80, 22.5, 22.5, 22.5, 32.5}, {4800, 1350, 1350, 1350, 1350},
                NumeroOZero(IMMOBILI, "CA_DEPREZZAMENTO"));
    }
    // A method ticked without any figure prints no heading: what followed it would pass for its result.
    if (s.size() == 1)
        s.clear();
    return s;
}

// Prints the elements in order: the heading box, single amounts on a shaded line, and tables. Each
// block checks the lines left before it starts, because a page change in the middle would split
// it. The bold setting found on entry is restored and the tabs are cleared.
void StampaSezioneCosti(Report &report, const std::vector<ElementoCosti> &s, double W)
{
    if (s.empty())
        return;
    const double L = report.marginLeft();
    const bool lBold = report.font().bold;
    // An empty boxed line over the full width, so the outline of the section goes on between two
    // blocks.
    const auto spaziatura = [&] {
        if (report.linesLeft() < 2)
            report.newPage();
        report.setTabs({cella(W, TabJustify::Left, BorderBox, 0, margineCella, L)});
        report.printTab(QString());
        report.newLine();
    };
    // A line of boxed cells of the given widths, the last one right-aligned.
    const auto totale = [&](const std::vector<double> &mm, const QString &cEtichetta, double nImporto) {
        if (report.linesLeft() < 2)
            report.newPage();
        // The label takes the width of all columns but the last, so the amount falls under the
        // amounts above it: for 82.5, 32.5, 32.5 and 32.5 that is a label of 147.5 and an amount
        // of 32.5.
        double wEtichetta = 0;
        for (size_t k = 0; k + 1 < mm.size(); ++k)
            wEtichetta += mm[k];
        report.setTabs({cella(wEtichetta, TabJustify::Right, BorderBox, 0, margineCella, L),
            cella(mm.back(), TabJustify::Right, BorderBox)});
        report.printTab(cEtichetta);
        report.printTab(cifra(nImporto));
        report.newLine();
    };
    for (const ElementoCosti &e : s) {
        if (!e.lTabella && e.riga.cChiave == QLatin1String("TITOLO")) {
            report.newLine();
            if (report.linesLeft() < 3)
                report.newPage();
            StampaTitoloSezioneScheda(report, cTitoloCosti, W);
            continue;
        }
        if (!e.lTabella) {
            if (e.riga.lPrima)
                spaziatura();
            if (report.linesLeft() < 2)
                report.newPage();
            // 32.5 is also the width of the last column of every table, which keeps single amounts
            // aligned with the tables when W is 180.
            report.setTabs({cella(W - 32.5, TabJustify::Left, BorderBox, 5, margineCella, L),
                cella(32.5, TabJustify::Right, BorderBox)});
            report.setBold(true);
            report.printTab(e.riga.cEtichetta);
            report.setBold(false);
            report.printTab(cifra(e.riga.nImporto));
            report.newLine();
            continue;
        }
        const TabellaCosti &t = e.tabella;
        spaziatura();
        // Three lines leave room for the title, the column headings and a first row, so a title
        // doesn't end up alone at the foot of a page.
        if (report.linesLeft() < 3)
            report.newPage();
        report.setTabs({cella(W, TabJustify::Center, BorderBox, 5, margineCella, L)});
        report.setBold(true);
        report.printTab(t.cTitolo);
        report.setBold(false);
        report.newLine();
        // Sets the table's columns: all centred for the headings; for the rows, the description on
        // the left and the others on the right. It is called again for every row, as totale and
        // the headings leave other tabs behind.
        const auto colonne = [&](bool lTestata) {
            report.clearTabs();
            for (size_t k = 0; k < t.mm.size(); ++k)
                report.addTab(
                    cella(t.mm[k], lTestata ? TabJustify::Center : (k == 0 ? TabJustify::Left : TabJustify::Right),
                        BorderBox, 0, margineCella, k == 0 ? L : ReportTab::next));
        };
        if (report.linesLeft() < 2)
            report.newPage();
        colonne(true);
        for (const QString &h : t.intestazioni)
            report.printTab(h);
        report.newLine();
        for (const std::vector<CellaCosti> &r : t.righe) {
            if (report.linesLeft() < 2)
                report.newPage();
            colonne(false);
            for (const CellaCosti &c : r)
                report.printTab(c.cTesto);
            report.newLine();
        }
        // The extra amounts come after the rows and before the total, because the total includes
        // them.
        for (const auto &[etichetta, n] : t.extra)
            totale(t.mm, etichetta, n);
        totale(t.mm, t.cTotale, t.nImporto);
    }
    report.setBold(lBold);
    report.clearTabs();
}

// Writes the section over columns A to F, amounts in F, and returns the address of each amount by
// key. The sums are formulas over those addresses, so changing a detail row in the sheet updates
// everything below it. IMMOBILI is needed again for the figures that have no cell of their own,
// such as the percentages and the unit value of the area.
QHash<QString, QString> EsportaSezioneCosti(Workbook &workbook, int nFoglio, int &nRiga,
    const std::vector<ElementoCosti> &s, const ClientDataSet &IMMOBILI, const QString &cFont)
{
    QHash<QString, QString> ref;
    if (s.empty())
        return ref;
    const auto numero = [&](double n, int riga, int colonna, const AttributiCellaScheda &a) {
        ScriviCellaScheda(workbook, nFoglio, semplice(n), riga, colonna, a);
    };
    // Joins the addresses of the given keys, skipping those that were not written. sigle applies
    // the same test to the names, so the label lists exactly the terms its formula adds.
    const auto unisci = [&](std::initializer_list<const char *> chiavi, const QString &cSeparatore) {
        QStringList l;
        for (const char *k : chiavi) {
            if (ref.contains(QString::fromLatin1(k)))
                l << ref.value(QString::fromLatin1(k));
        }
        return l.join(cSeparatore);
    };
    const auto sigle = [&](std::initializer_list<const char *> chiavi) {
        QStringList l;
        for (const char *k : chiavi) {
            if (ref.contains(QString::fromLatin1(k)))
                l << QString::fromLatin1(k);
        }
        return l;
    };
    // Turned into fractions for use inside formulas: 20 becomes 0.2. These two strings are
    // percentages and have nothing to do with the keys "CT" and "UP" of the map, which stand for
    // the total cost and the promoter's profit.
    const QString CT = FormattaGenerale(NumeroOZero(IMMOBILI, "CA_PERCVALOREAREA") / 100);
    const QString UP = FormattaGenerale(NumeroOZero(IMMOBILI, "CA_PERCUTILE4AREA") / 100);
    const bool lCostruzione = InteroOZero(IMMOBILI, "CA_TIPOCALCOLO") != 0;
    for (const ElementoCosti &e : s) {
        if (!e.lTabella && e.riga.cChiave == QLatin1String("TITOLO")) {
            ScriviCellaScheda(workbook, nFoglio, cTitoloCosti, nRiga++, 0, attributi(cFont, 5, true, argento, 2, true));
            continue;
        }
        if (!e.lTabella) {
            const QString &k = e.riga.cChiave;
            QString cEtichetta = e.riga.cEtichetta;
            QString cFormula;
            if (k == QLatin1String("VFL")) {
                cFormula = semplice(e.riga.nImporto);
            } else if (k == QLatin1String("SCC")) {
                // The label is put together again from the cells present in the sheet, instead of
                // using the model's. If a detail table was left out, it disappears from both the
                // label and the formula.
                QString somma = sigle({"CC", "ST", "OC"}).join(QStringLiteral(" + "));
                cFormula = unisci({"CC", "ST", "OC"}, QStringLiteral("+"));
                if (ref.contains(QStringLiteral("ER"))) {
                    somma += QStringLiteral(" - ER");
                    cFormula += u'-' + ref.value(QStringLiteral("ER"));
                }
                cEtichetta = QStringLiteral("SOMMA COSTO DI COSTRUZIONE (SCC) = ") + somma;
            } else if (k == QLatin1String("VA")) {
                const QString scc = ref.value(QStringLiteral("SCC"));
                const qint64 nModo = InteroOZero(IMMOBILI, "CA_TIPOVALOREAREA");
                // Unit value times surface needs no other cell. The other modes start from the SCC
                // cell and give up when it is missing, which leaves the stored amount. With CT 0.2
                // and UP 0.1, mode 2 writes 0.2 times SCC times (1+0.1), divided by (1-0.2).
                if (lCostruzione || nModo == 0)
                    cFormula = semplice(NumeroOZero(IMMOBILI, "VALOREAREAUNI")) + u'*'
                        + semplice(NumeroOZero(IMMOBILI, "SUPERFICIEAREA"));
                else if (scc.isEmpty())
                    cFormula.clear();
                else if (nModo == 1)
                    cFormula = CT + u'*' + scc;
                else if (nModo == 2)
                    cFormula
                        = u'(' + CT + u'*' + scc + QStringLiteral("*(1+") + UP + QStringLiteral("))/(1-") + CT + u')';
                else
                    cFormula = u'(' + CT + u'*' + scc + QStringLiteral("*(1+") + UP + QStringLiteral("))/(1-") + CT
                        + QStringLiteral("*(1+") + UP + QStringLiteral("))");
            } else if (k == QLatin1String("CT") || k == QLatin1String("VN")) {
                // "UP" here is the key of the profit table, whose total cell is added, not the
                // percentage held in the variable UP.
                const QString nuovo = sigle({"SCC", "VA", "UP"}).join(QStringLiteral(" + "));
                cFormula = unisci({"SCC", "VA", "UP"}, QStringLiteral("+"));
                cEtichetta = (k == QLatin1String("CT") ? QStringLiteral("COSTO TOTALE DELL'INTERVENTO (CT) = ")
                                                       : QStringLiteral("VALORE AL NUOVO (VN) = "))
                    + nuovo;
            } else if (k == QLatin1String("LM")) {
                // What is still to be spent: the full cost less the last statement, or the full
                // cost when there is no statement.
                cFormula = ref.value(QStringLiteral("SCC"));
                if (ref.contains(QStringLiteral("SAL")))
                    cFormula += u'-' + ref.value(QStringLiteral("SAL"));
            }
            // The gap goes in before the row is written, so the address recorded below is the
            // final one.
            if (e.riga.lPrima)
                ++nRiga;
            ScriviCellaScheda(workbook, nFoglio, cEtichetta, nRiga, 0, attributi(cFont, 4, true, argento, 1, false));
            AttributiCellaScheda a = attributi(cFont, -1, false, Qt::white, 3, false);
            a.nFormato = 4;
            // A formula with nothing to refer to keeps the stored amount.
            if (cFormula.isEmpty())
                numero(e.riga.nImporto, nRiga, 5, a);
            else
                ScriviCellaScheda(workbook, nFoglio, u'=' + cFormula, nRiga, 5, a);
            // Recorded under the element's key for the rows that follow and for the estimated
            // value.
            ref.insert(k, RiferimentoCella(5, nRiga));
            ++nRiga;
            if (k == QLatin1String("LM"))
                ++nRiga;
            continue;
        }
        const TabellaCosti &t = e.tabella;
        const int nColonne = int(t.mm.size());
        // Chosen so that the last column always falls on F. Two columns: A to E merged, then F.
        // Four: A to C, then D, E and F. Five: A and B, then C to F. Column k goes at nPrima + k,
        // which for the last one is always 5.
        const int nPrima = 7 - nColonne - 1; // cells merged to the right of A
        ++nRiga;
        ScriviCellaScheda(workbook, nFoglio, t.cTitolo, nRiga++, 0, attributi(cFont, 5, true, argento, 2, true));
        ScriviCellaScheda(workbook, nFoglio, t.intestazioni.value(0), nRiga, 0,
            attributi(cFont, nPrima > 0 ? nPrima : -1, false, Qt::white, 2, false));
        for (int k = 1; k < nColonne; ++k)
            ScriviCellaScheda(workbook, nFoglio, t.intestazioni.value(k), nRiga, nPrima + k,
                attributi(cFont, -1, false, Qt::white, 2, false));
        ++nRiga;
        QStringList somma;
        for (const std::vector<CellaCosti> &r : t.righe) {
            for (int k = 0; k < nColonne && k < int(r.size()); ++k) {
                const CellaCosti &c = r[size_t(k)];
                const int col = k == 0 ? 0 : nPrima + k;
                AttributiCellaScheda a
                    = attributi(cFont, k == 0 && nPrima > 0 ? nPrima : -1, false, Qt::white, k == 0 ? 1 : 3, false);
                // A null or zero number is written as an empty cell that still has the numeric
                // format, matching the blank shown in print.
                if (c.lNumero) {
                    a.nFormato = 4;
                    if (c.nValore != 0)
                        numero(c.nValore, nRiga, col, a);
                    else
                        ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, col, a);
                } else {
                    // ScriviCellaScheda also receives numbers and formulas as text, so here it
                    // only sets the cell's look; the description itself is stored straight in the
                    // cell as a string.
                    ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, col, a);
                    if (!c.cTesto.isEmpty())
                        workbook.cell(nFoglio, nRiga, col).value = c.cTesto;
                }
            }
            // The amount cell of every row enters the sum, including empty ones, so an amount
            // typed in later is counted.
            somma << RiferimentoCella(5, nRiga);
            ++nRiga;
        }
        AttributiCellaScheda importoXls = attributi(cFont, -1, false, Qt::white, 3, false);
        importoXls.nFormato = 4;
        for (const auto &[etichetta, n] : t.extra) {
            ScriviCellaScheda(workbook, nFoglio, etichetta, nRiga, 0, attributi(cFont, 4, false, Qt::white, 3, false));
            numero(n, nRiga, 5, importoXls);
            somma << RiferimentoCella(5, nRiga);
            ++nRiga;
        }
        ScriviCellaScheda(workbook, nFoglio, t.cTotale, nRiga, 0, attributi(cFont, 4, false, Qt::white, 3, false));
        // The total is the sum of the cells above it rather than the stored nImporto. The revenues
        // of a statement are already negative, so joining with "+" subtracts them.
        ScriviCellaScheda(workbook, nFoglio, u'=' + somma.join(u'+'), nRiga, 5, importoXls);
        // From here on the key stands for the whole table, for example CC in the sum of SCC or SAL
        // in the missing works.
        ref.insert(t.cChiave, RiferimentoCella(5, nRiga));
        ++nRiga;
    }
    return ref;
}

// Adds the section to the end of the document. Each single amount is a table of its own with one
// row and two cells, and each detail table gets a heading table before it.
void ComponiSezioneCosti(TextControl &c, int &P, const std::vector<ElementoCosti> &s, int &nTabella)
{
    if (s.empty())
        return;
    // Tables that follow each other need a paragraph in between. At size 1 it hardly shows, at
    // size 10 it is a visible gap.
    const auto paragrafo = [&](int nDimensione) {
        P = allaFine(c);
        InserisciRigheVuote(c, P, 1, nDimensione);
    };
    for (const ElementoCosti &e : s) {
        if (!e.lTabella && e.riga.cChiave == QLatin1String("TITOLO")) {
            ComponiTitoloSezioneScheda(c, nTabella, cTitoloCosti);
            paragrafo(10);
            continue;
        }
        if (!e.lTabella) {
            paragrafo(1);
            const int t = ++nTabella;
            c.setSelStart(allaFine(c));
            c.TableInsert(1, 2, t);
            // 8850 + 1350 = 10200 twips, the width of the heading, with the amount as wide as the
            // last column of the detail tables.
            ImpostaAttributiCella(c, t, 1, 8850, 15, 1);
            ImpostaAttributiCella(c, t, 2, 1350, 15, 1);
            c.setTableCellBackground(t, 1, 1, argento);
            cellaWP(c, t, 1, 1, 0, 15, e.riga.cEtichetta, true);
            cellaWP(c, t, 1, 2, 1, 15, cifra(e.riga.nImporto), false);
            c.moveAfterTable(t);
            paragrafo(e.riga.lDopoWP ? 10 : 1);
            continue;
        }
        const TabellaCosti &tc = e.tabella;
        ComponiTitoloSezioneScheda(c, nTabella, tc.cTitolo);
        c.setFontBold(false);
        const int n = int(tc.twip.size());
        const int t = ++nTabella;
        c.setSelStart(allaFine(c));
        // Two rows more than the items and extra amounts: the column headings and the total. With
        // 3 items and 1 extra the table has 6 rows.
        c.TableInsert(int(tc.righe.size() + tc.extra.size()) + 2, n, t);
        for (int k = 0; k < n; ++k)
            ImpostaAttributiCella(c, t, k + 1, tc.twip[size_t(k)], -1, 0);
        for (int k = 0; k < n; ++k)
            cellaWP(c, t, 1, k + 1, 2, 15, tc.intestazioni.value(k));
        int riga = 2;
        for (const std::vector<CellaCosti> &r : tc.righe) {
            for (int k = 0; k < n && k < int(r.size()); ++k)
                cellaWP(c, t, riga, k + 1, r[size_t(k)].lNumero ? 1 : 0, 15, r[size_t(k)].cTesto);
            ++riga;
        }
        // Fills the next row: empty cells up to the last two columns, then label and amount. Their
        // border codes differ by position, so the empty cells and the label read as one wide cell.
        // With two columns there are no empty cells and the label gets the full border.
        const auto totale = [&](const QString &cEtichetta, double nImporto) {
            for (int k = 1; k <= n - 2; ++k)
                cellaWP(c, t, riga, k, 0, k == 1 ? 13 : 5, QString());
            cellaWP(c, t, riga, n - 1, 1, n == 2 ? 15 : 7, cEtichetta);
            cellaWP(c, t, riga, n, 1, 15, cifra(nImporto));
            ++riga;
        };
        for (const auto &[etichetta, v] : tc.extra)
            totale(etichetta, v);
        totale(tc.cTotale, tc.nImporto);
        c.moveAfterTable(t);
        paragrafo(10);
    }
}

// ---------------------------------------------------------------- estimated value

QString DivergenzaStima(const QString &cTesto, const QString &cModo, double nStimato, double nMonoparametrico,
    double nMinimo, double nMassimo)
{
    // Adds the check of the estimate to a text, or gives the check alone when cTesto is empty.
    // cModo chooses what is compared: "1" the estimate with the single-parameter one, "2" the
    // highest price with the lowest, "0" both. nMonoparametrico must not be 0, as D1 divides by
    // it; the callers here go ahead only when it is above 0.
    QString t = cTesto;
    const double D1 = Arrotonda((nStimato - nMonoparametrico) * 100 / nMonoparametrico, 2);
    const double D2 = nMinimo > 0 ? Arrotonda((nMassimo - nMinimo) / nMinimo * 100, 2) : 0;
    if (!t.isEmpty())
        t += u' ';
    // The limits are included and the test uses the rounded figure. Against 200000, an estimate of
    // 210000 differs by 5.00% and passes, while 211000 gives 5.50% and fails; a difference of
    // 5.004% is rounded to 5.00 and passes.
    const auto fuori = [](double d) { return d < -5 || d > 5; };
    bool lNonValida = false;
    if (cModo == QLatin1String("0"))
        lNonValida = fuori(D1) || fuori(D2);
    else if (cModo == QLatin1String("1"))
        lNonValida = fuori(D1);
    else if (cModo == QLatin1String("2"))
        lNonValida = fuori(D2);
    if (lNonValida)
        t += crlf + QStringLiteral("Stima non valida % fuori dai limiti consentiti (+/- 5%).");
    // The calculation is spelled out with the amounts rounded to two decimals, like the percentage
    // above it.
    if (cModo == QLatin1String("0") || cModo == QLatin1String("1"))
        t += crlf + QStringLiteral("Divergenza con stima monoparametrica ") + FormattaGenerale(D1) + u'%' + crlf
            + QStringLiteral("(€ ") + cifra(Arrotonda(nStimato, 2)) + QStringLiteral(" - € ")
            + cifra(Arrotonda(nMonoparametrico, 2)) + QStringLiteral(") / € ") + cifra(Arrotonda(nMonoparametrico, 2));
    if (cModo == QLatin1String("0") || cModo == QLatin1String("2"))
        t += crlf + QStringLiteral("Divergenza percentuale assoluta ") + cifra(D2) + u'%' + crlf + QStringLiteral("(€ ")
            + cifra(Arrotonda(nMassimo, 2)) + QStringLiteral(" - € ") + cifra(Arrotonda(nMinimo, 2))
            + QStringLiteral(") / € ") + cifra(Arrotonda(nMinimo, 2));
    return t;
}

// Collects the rows and texts of the final section from stored amounts. A method's row is added
// only when its value is above 0. Each row's key tells print and workbook how to treat it: "CAT",
// "OMI" and "VAM" are plain amounts, while "RED", "COS" and "MED" get a calculation.
SezioneValoreStimato CreaSezioneValoreStimato(const DatiValoreStimato &d)
{
    const ClientDataSet &im = d.IMMOBILI;
    const ClientDataSet &imp = d.IMPOSTAZIONISTAMPA;
    SezioneValoreStimato s;
    // When each parcel has its own price there is no single price per square metre, so the box
    // with the unit value is left out.
    const bool lParticelle = FlagOFalso(im, "VALOREUNISINGOLAPARTICELLA");
    s.nUnitario = NumeroOZero(im, "VALORESTIMATOUNI");
    s.lUnitario = s.nUnitario > 0 && !lParticelle;
    const qint64 nDivendo = InteroOZero(im, "QUOTASTIMATADIVENDO");
    const qint64 nDivore = InteroOZero(im, "QUOTASTIMATADIVORE");
    // The share being valued, for example " x 1 / 2". A whole share such as 2/2 is not mentioned,
    // and a denominator below 1 is ignored, which also avoids dividing by zero.
    if (nDivore >= 1 && double(nDivendo) / double(nDivore) != 1)
        s.cQuota = QStringLiteral(" x ") + QString::number(nDivendo) + QStringLiteral(" / ") + QString::number(nDivore);
    const double nCoeff = NumeroOZero(im, "COEFFGLOBALE");
    if (nCoeff != 1)
        s.cCoefficiente = QStringLiteral(" x ") + cifra(nCoeff);
    const double nAdeg = NumeroOZero(im, "IMPORTOADEGUAMENTI");
    const double nMigl = NumeroOZero(im, "IMPORTOMIGLIORAMENTI");
    // cApertura and cAdeguamento open and close the same bracket, so they must be set together and
    // used in the same text. Costs of 5000 and improvements of 2000 give "( " before the value and
    // " - € 5000 + € 2000 )" after it, apart from number formatting, so that the share applies to
    // the whole.
    if (nAdeg > 0) {
        s.cApertura = QStringLiteral("( ");
        s.cAdeguamento = QStringLiteral(" - € ") + cifra(nAdeg);
        if (nMigl > 0)
            s.cAdeguamento += QStringLiteral(" + € ") + cifra(nMigl);
        s.cAdeguamento += QStringLiteral(" )");
    } else if (nMigl > 0) {
        s.cApertura = QStringLiteral("( ");
        s.cAdeguamento = QStringLiteral(" + € ") + cifra(nMigl) + QStringLiteral(" )");
    }

    const bool lConfronto = UsaMetodo(d.nMetodologia, MetodoConfrontoDiretto);
    s.lConfronto = lConfronto;
    const bool lMCA = UsaMetodo(d.nMetodologia, MetodoMCA);
    const bool lReddito = UsaMetodo(d.nMetodologia, MetodoCapitalizzazione);
    const bool lCosto = UsaMetodo(d.nMetodologia, MetodoCostApproach);
    const qint64 nTipo = InteroOZero(im, "TIPO");
    // The reference values also need their print setting. The OMI row is for properties of TIPO 1
    // and the VAM row for TIPO 2.
    if (NumeroOZero(im, "VALORECATASTALETOT") > 0 && FlagOFalso(imp, "STAMPAVALORECAT"))
        s.righe.push_back(
            {QStringLiteral("Valore catastale:"), NumeroOZero(im, "VALORECATASTALETOT"), {}, QStringLiteral("CAT")});
    if (nTipo == 1 && NumeroOZero(im, "VALOREOMITOT") > 0 && FlagOFalso(imp, "STAMPAVALOREOMI"))
        s.righe.push_back({QStringLiteral("Valore OMI:"), NumeroOZero(im, "VALOREOMITOT"), {}, QStringLiteral("OMI")});
    if (nTipo == 2 && NumeroOZero(im, "VALOREVAMTOT") > 0 && FlagOFalso(imp, "STAMPAVALOREVAM"))
        s.righe.push_back({QStringLiteral("Valore VAM:"), NumeroOZero(im, "VALOREVAMTOT"), {}, QStringLiteral("VAM")});
    if (lReddito && NumeroOZero(im, "VALORESTIMATORED") > 0)
        s.righe.push_back({QStringLiteral("Valore per capitalizzazione:"), NumeroOZero(im, "VALORESTIMATORED"),
            s.cApertura + QStringLiteral("€ ") + cifra(NumeroOZero(im, "REDDITONETTOANNUALE")) + QStringLiteral(" / ")
                + cifra(NumeroOZero(im, "SAGGIOCAPITALIZZAZIONE")) + u'%' + s.cAdeguamento + s.cQuota,
            QStringLiteral("RED")});
    if (nTipo == 1 && lCosto && NumeroOZero(im, "VALORESTIMATOCOS") > 0) {
        QString cEtichetta;
        QString t;
        if (InteroOZero(im, "CA_TIPOCALCOLO") != 0) {
            cEtichetta = QStringLiteral("Valore commerciale");
            t = QStringLiteral("€ ") + cifra(NumeroOZero(im, "CA_VALORECOMMFINALE"));
            // With nothing left to spend the final commercial value stands alone. Otherwise the
            // missing part is taken off: a value of 300000, a cost of 120000 and a statement of
            // 50000 read 300000 - (120000 - 50000), that is 230000. Without a statement the whole
            // cost is subtracted.
            const bool lMancanti = NumeroOZero(im, "CA_LAVORIMANCANTI") > 0;
            if (lMancanti) {
                if (NumeroOZero(im, "CA_TOTALESAL") > 0)
                    t += QStringLiteral(" - (€ ") + cifra(NumeroOZero(im, "CA_SOMMACOSTO")) + QStringLiteral(" -  € ")
                        + cifra(NumeroOZero(im, "CA_TOTALESAL")) + u')';
                else
                    t += QStringLiteral(" - € ") + cifra(NumeroOZero(im, "CA_SOMMACOSTO"));
            }
            // The share multiplies everything before it, so brackets are added as soon as there is
            // more than one term.
            if (!s.cQuota.isEmpty())
                t = lMancanti ? QStringLiteral("( ") + t + QStringLiteral(" ) ") + s.cQuota : t + u' ' + s.cQuota;
        } else {
            cEtichetta = QStringLiteral("Valore di costo");
            t = QStringLiteral("€ ") + cifra(NumeroOZero(im, "CA_VALORENUOVO"));
            // A negative depreciation is shown as an addition of its absolute value, and the label
            // says "deprezzato" only when something is really taken off.
            const double nDep = NumeroOZero(im, "CA_DEPREZZAMENTO");
            if (nDep > 0) {
                cEtichetta += QStringLiteral(" deprezzato");
                t += QStringLiteral(" - € ") + cifra(nDep);
            } else if (nDep < 0) {
                t += QStringLiteral(" + € ") + cifra(std::abs(nDep));
            }
            if (!s.cQuota.isEmpty())
                t = nDep == 0 ? t + u' ' + s.cQuota : QStringLiteral("( ") + t + QStringLiteral(" ) ") + s.cQuota;
        }
        s.righe.push_back({cEtichetta, NumeroOZero(im, "VALORESTIMATOCOS"), t, QStringLiteral("COS")});
    }
    if (lConfronto && NumeroOZero(im, "VALOREMEDIOTOT") > 0)
        s.righe.push_back({QStringLiteral("Valore medio di mercato:"), NumeroOZero(im, "VALOREMEDIOTOT"),
            s.cApertura + QStringLiteral("€ ") + cifra(NumeroOZero(im, "VALOREMEDIOUNI")) + s.cCoefficiente
                + QStringLiteral(" x m² ") + cifra(NumeroOZero(im, "SUPCOMM")) + s.cAdeguamento + s.cQuota,
            QStringLiteral("MED")});

    s.nStimato = NumeroOZero(im, "VALORESTIMATOTOT");
    // Tells whether the estimate's calculation holds more than the bare amount.
    const bool lAltriTesti
        = !s.cCoefficiente.isEmpty() || !s.cQuota.isEmpty() || !s.cApertura.isEmpty() || !s.cAdeguamento.isEmpty();
    // The total of the parcels is a parameter because print and composition use different ones,
    // with the rows' values rounded or not. Without parcels and without a unit value there is
    // nothing to explain and the text is empty.
    const auto stima = [&](double nTotaleParticelle) {
        if (lParticelle)
            return s.cApertura + QStringLiteral("€ ") + cifra(Arrotonda(nTotaleParticelle, 2)) + s.cCoefficiente
                + s.cAdeguamento + s.cQuota;
        if (s.nUnitario > 0)
            return s.cApertura + QStringLiteral("€ ") + cifra(s.nUnitario) + s.cCoefficiente + QStringLiteral(" x m² ")
                + cifra(NumeroOZero(im, "SUPCOMM")) + s.cAdeguamento + s.cQuota;
        return QString();
    };
    // For parcels without coefficient, share or adjustments the calculation would just repeat the
    // amount beside it, so it is left out.
    QString cStima = lParticelle && !lAltriTesti ? QString() : stima(d.nTotaleParticelleStampa);
    const double nMono = NumeroOZero(im, "VALOREMONOPARAMETRICO");
    const QString cModo = TestoOVuoto(im, "MODALITAVERIFICAMCA");
    // Mode "3" turns the check off. The condition on nMono also guards the division in
    // DivergenzaStima.
    const bool lVerifica = FlagOFalso(imp, "STAMPADIVERGENZA") && cModo != QLatin1String("3") && lMCA && nMono > 0;
    if (lVerifica) {
        cStima = DivergenzaStima(cStima, cModo, s.nStimato, nMono, d.nPrezzoMinimo, d.nPrezzoMassimo);
        // Worked out a second time without the estimate's text: the workbook puts the note in a
        // cell of its own and the composed document adds it to its own calculation.
        s.cDivergenza = DivergenzaStima(QString(), cModo, s.nStimato, nMono, d.nPrezzoMinimo, d.nPrezzoMassimo);
    }
    s.cStima = cStima;
    if (lParticelle ? (lAltriTesti || !s.cDivergenza.isEmpty()) : s.nUnitario > 0)
        s.cStimaWP = stima(d.nTotaleParticelleComposizione) + u' ' + s.cDivergenza;
    s.lArrotondato = FlagOFalso(im, "VALORESTIMATOROUNDED");
    s.nArrotondato = NumeroOZero(im, "VALORESTIMATOTOTROUND");
    // The rounded value, when the property asks for one, is also the one written in the closing
    // box and in words.
    s.nFinale = s.lArrotondato ? s.nArrotondato : s.nStimato;
    s.cLettere = ImportoInLettere(s.nFinale);
    return s;
}

namespace {
const QString cTitoloUnitario = QStringLiteral("V A L O R E   U N I T A R I O   S T I M A T O   A L   M Q .");
QString titoloFinale(double n)
{
    return QStringLiteral("V A L O R E   S T I M A T O   € ") + cifra(n);
}
QString lettere(const SezioneValoreStimato &s)
{
    return QStringLiteral("(euro ") + s.cLettere + u')';
}
} // namespace

// Prints the unit value, a row per method, the estimate, the closing box and, when asked, the
// signature. The column positions come from tab sets 4 and 10 of the report, which must have been
// saved before; for tabs missing from them, fallback widths are worked out from W.
void StampaSezioneValoreStimato(Report &report, const SezioneValoreStimato &s, const FirmaScheda &firma, double W)
{
    const double L = report.marginLeft();
    if (s.lUnitario) {
        if (report.linesLeft() < 5)
            report.newPage();
        else
            report.newLine();
        // Only the first two tabs of the set are used, or fewer if it is shorter.
        report.restoreTabs(4);
        std::vector<ReportTab> due(
            report.tabs().begin(), report.tabs().begin() + std::min<size_t>(2, report.tabs().size()));
        report.setTabs(due);
        // The box is drawn first, and the two texts are then placed inside it, measured back from
        // the baseline y it returns. A negative tab position means "after the previous one", so
        // for the first tab the left margin is used instead.
        const double y = StampaRigaRiquadrata(report);
        const double x1 = due.empty() || due[0].position < 0 ? L : due[0].position;
        const double x2 = x1 + (due.empty() ? W - 66 : due[0].width);
        const double x3 = x2 + (due.size() > 1 ? due[1].width : 22);
        report.setBold(true);
        StampaTestoAllineato(report, cTitoloUnitario, 2, x1, x2 - 2, y - 6.3, false, true);
        report.setBold(false);
        StampaTestoAllineato(report, importo(s.nUnitario), 3, x2, x3 - 1.25, y - 6.3, false, true);
        // Puts the line back to where the box left it, since the texts were placed by coordinates.
        report.setBaseline(y);
    }
    if (report.linesLeft() < 3)
        report.newPage();
    else
        report.newLine();
    report.restoreTabs(10);
    const std::vector<ReportTab> valori = report.tabs();
    // Prints one value. The calculation may need several lines in the fourth column: the first
    // also carries label, amount and equals sign, while the others print three empty tabs to get
    // to the same column. After a page change the tabs are set again.
    const auto rigaValore = [&](const QString &cEtichetta, double nValore, const QString &cCalcolo) {
        // The fourth tab's edges (positions after the first are relative).
        double x1 = valori.empty() || valori[0].position < 0 ? L : valori[0].position;
        for (size_t k = 0; k < 3 && k < valori.size(); ++k)
            x1 += valori[k].width;
        const double x2 = x1 + (valori.size() > 3 ? valori[3].width : W - 80);
        std::vector<ReportTextLine> righe;
        // The text is wrapped to the width of the fourth column less 1 on each side, so it has to
        // be measured with the same tabs it is printed with.
        if (!cCalcolo.isEmpty())
            righe = report.wrapText(cCalcolo, x1 + 1, x2 - 1, Qt::AlignLeft);
        // The max makes the loop run once when there is no calculation, so that label and amount
        // are still printed.
        for (size_t k = 0; k < std::max<size_t>(righe.size(), 1); ++k) {
            if (report.linesLeft() < 3) {
                report.newPage();
                report.setTabs(valori);
            }
            if (k == 0) {
                report.setBold(true);
                report.printTab(cEtichetta);
                report.setBold(false);
                report.printTab(importo(nValore));
                report.printTab(cCalcolo.isEmpty() ? QString() : QStringLiteral("="));
            } else {
                report.printTab(QString());
                report.printTab(QString());
                report.printTab(QString());
            }
            if (k < righe.size())
                report.printTextLine(righe[k]);
            report.newLine();
        }
    };
    for (const RigaValoreStimato &r : s.righe) {
        // The label of the cost row is built without a colon, so print adds it here.
        rigaValore(r.cChiave == QLatin1String("COS") ? r.cEtichetta + u':' : r.cEtichetta, r.nValore, r.cCalcolo);
        if (r.cChiave == QLatin1String("MED"))
            report.newLine();
    }
    // An empty line sets the estimate apart from the rows above. With direct comparison it comes
    // after the "MED" row in the loop instead.
    if (!s.lConfronto)
        report.newLine();
    rigaValore(QStringLiteral("Valore stimato:"), s.nStimato, s.cStima);
    if (s.lArrotondato)
        rigaValore(QStringLiteral("Valore stimato arrotondato:"), s.nArrotondato, QString());

    report.newLine();
    // The box takes four lines and must stay on one page.
    if (report.linesLeft() < 5)
        report.newPage();
    // The box is made of four lines: a small empty one with the top border, the amount, the words,
    // and a small empty one with the bottom border. The sizes are relative to the current one, 5,
    // 12, 12 and 5 for a body of 10, and the original is restored afterwards.
    const double nCorpo = report.font().size;
    report.clearTabs();
    report.addTab(cella(W, TabJustify::Center, BorderLeft | BorderRight | BorderTop, 10, margineCella, L));
    report.setFontSize(nCorpo - 5);
    report.printTab(QString());
    report.newLine();
    report.setFontSize(nCorpo + 2);
    report.clearTabs();
    report.addTab(cella(W, TabJustify::Center, BorderLeft | BorderRight, 10, margineCella, L));
    report.setBold(true);
    report.printTab(titoloFinale(s.nFinale));
    report.newLine();
    report.setBold(false);
    report.setItalic(true);
    report.printTab(lettere(s));
    report.newLine();
    report.setItalic(false);
    report.setFontSize(nCorpo - 5);
    report.clearTabs();
    report.addTab(cella(W, TabJustify::Center, BorderLeft | BorderRight | BorderBottom, 10, margineCella, L));
    report.printTab(QString());
    report.newLine();
    report.setFontSize(nCorpo);

    if (!firma.lStampa) {
        report.clearTabs();
        return;
    }
    report.setFontSize(nCorpo + 7);
    if (firma.lFirma) {
        // The picture is 50 high, so it moves to a new page when less than that is left above the
        // bottom margin.
        if (report.yPos() + 50 > report.pageHeight() - report.marginBottom())
            report.newPage();
        // The line moves down by 36 first and the picture is then drawn from 36 above it, that is
        // from where the line was. As the picture is 50 high, the text below starts over its lower
        // part, like a signature written across the name.
        report.setYPos(report.yPos() + 36);
        StampaImmagine(report, firma.immagine, nullptr, L + W / 2, report.yPos() - 36, W / 2 - 20, 50, 70, 50);
    } else {
        if (report.linesLeft() < 5)
            report.newPage();
        else
            report.newLine();
        report.newLine();
    }
    report.clearTabs();
    // Place and date on the left, the name on the right. The top border of the second tab is the
    // line above the name.
    report.addTab(cella(W / 2, TabJustify::Left, NoBorder, 0, margineCella, 15));
    report.addTab(cella(W / 2 - 20, TabJustify::Center, BorderTop));
    report.printTab(firma.cLuogoData);
    report.newLine();
    report.printTab(QString());
    report.printTab(firma.cProfessionista);
    report.newLine();
    report.setFontSize(nCorpo);
    report.clearTabs();
}

// Writes labels in column A and values from B on, as formulas over the cells of the other sections
// as far as their addresses are given in r, and as stored values otherwise. The share and the rate
// get cells of their own before the formulas that use them. The formulas use the Italian name
// ARROTONDA and a semicolon between arguments.
void EsportaSezioneValoreStimato(Workbook &workbook, int nFoglio, int &nRiga, const SezioneValoreStimato &s,
    const ClientDataSet &im, const RiferimentiValoreStimato &r, const QString &cFont)
{
    const auto etichetta = [&](const QString &cTesto, const QColor &sfondo = Qt::white) {
        ScriviCellaScheda(workbook, nFoglio, cTesto, nRiga, 0, attributi(cFont, -1, true, sfondo, 1, false));
    };
    // Returns the address of the value just written, so that later formulas can refer to it.
    // Neither this nor etichetta moves nRiga, which the caller advances once both are written.
    const auto valore = [&](const QString &cTesto, int nFormato, const QColor &sfondo = Qt::white, int nUnione = 3) {
        AttributiCellaScheda a = attributi(cFont, nUnione, false, sfondo, 1, false);
        a.nFormato = nFormato;
        ScriviCellaScheda(workbook, nFoglio, cTesto, nRiga, 1, a);
        return RiferimentoCella(1, nRiga);
    };
    const auto fattore
        = [](const QString &cSegno, const QString &cCella) { return cCella.isEmpty() ? QString() : cSegno + cCella; };
    QString cUnitario;
    // The unit value has a row of its own, with its address kept for the estimate's formula; nRiga
    // then skips an empty row.
    if (s.lUnitario) {
        ScriviCellaScheda(workbook, nFoglio, cTitoloUnitario, nRiga, 0, attributi(cFont, 1, true, argento, 2, true));
        AttributiCellaScheda a = attributi(cFont, -1, false, argento, 3, true);
        a.nFormato = 7;
        ScriviCellaScheda(workbook, nFoglio, semplice(s.nUnitario), nRiga, 2, a);
        cUnitario = RiferimentoCella(2, nRiga);
        nRiga += 2;
    }
    // The reference values are written in a first pass, because the share must follow them and
    // still come before the formulas of the second pass.
    for (const RigaValoreStimato &v : s.righe) {
        if (v.cChiave == QLatin1String("CAT") || v.cChiave == QLatin1String("OMI")
            || v.cChiave == QLatin1String("VAM")) {
            etichetta(v.cEtichetta);
            valore(semplice(v.nValore), 7);
            ++nRiga;
        }
    }
    QString cQuota;
    if (!s.cQuota.isEmpty()) {
        etichetta(QStringLiteral("Quota stimata:"));
        // Kept with its "*" in front, so it can be added to the end of any formula, and empty for
        // a whole share. The cell holds the division itself: 1/3 shows as two decimals but is used
        // in full.
        cQuota = u'*'
            + valore(u'=' + QString::number(InteroOZero(im, "QUOTASTIMATADIVENDO")) + u'/'
                    + QString::number(InteroOZero(im, "QUOTASTIMATADIVORE")),
                4);
        ++nRiga;
    }
    // These texts go straight after a closed bracket, so each must start with its own sign or be
    // empty.
    const QString cTermini = r.cAdeguamenti + r.cMiglioramenti;
    for (const RigaValoreStimato &v : s.righe) {
        if (v.cChiave == QLatin1String("RED")) {
            etichetta(QStringLiteral("Reddito netto annuale:"), arancio);
            const QString cReddito = valore(semplice(NumeroOZero(im, "REDDITONETTOANNUALE")), 7, arancio);
            ++nRiga;
            // The rate comes from its own section when that was exported. Otherwise it gets a row
            // here, as a fraction: a stored 5.25 is written as 0.0525 and shown as a percentage by
            // format 10.
            QString cSaggio = r.cSaggio;
            if (cSaggio.isEmpty()) {
                etichetta(QStringLiteral("Saggio di capitalizzazione:"), arancio);
                cSaggio = valore(FormattaNumero(NumeroOZero(im, "SAGGIOCAPITALIZZAZIONE") / 100, 5), 10, arancio);
                ++nRiga;
            }
            etichetta(QStringLiteral("Valore per capitalizzazione:"), arancio);
            valore(QStringLiteral("=ARROTONDA(((") + cReddito + u'/' + cSaggio + u')' + cTermini + u')' + cQuota
                    + QStringLiteral(";2)"),
                7, arancio);
            ++nRiga;
        } else if (v.cChiave == QLatin1String("COS")) {
            const bool lCostruzione = InteroOZero(im, "CA_TIPOCALCOLO") != 0;
            const QString VFL = r.costi.value(QStringLiteral("VFL"));
            const QString SCC = r.costi.value(QStringLiteral("SCC"));
            const QString SAL = r.costi.value(QStringLiteral("SAL"));
            const QString VN = r.costi.value(lCostruzione ? QStringLiteral("CT") : QStringLiteral("VN"));
            const QString DP = r.costi.value(QStringLiteral("DP"));
            QString cEspressione;
            if (lCostruzione) {
                etichetta(QStringLiteral("Valore commerciale:"));
                // The same cases as in CreaSezioneValoreStimato: the final value alone, less the
                // whole cost, or less the cost not yet covered by a statement. If a needed cell is
                // missing the expression stays empty.
                if (NumeroOZero(im, "CA_LAVORIMANCANTI") <= 0)
                    cEspressione = VFL;
                else if (!VFL.isEmpty() && !SCC.isEmpty())
                    cEspressione = SAL.isEmpty()
                        ? u'(' + VFL + u'-' + SCC + u')'
                        : u'(' + VFL + QStringLiteral("-(") + SCC + u'-' + SAL + QStringLiteral("))");
            } else {
                etichetta(NumeroOZero(im, "CA_DEPREZZAMENTO") > 0 ? QStringLiteral("Valore di costo deprezzato")
                                                                  : QStringLiteral("Valore di costo"));
                // Subtracting the cell is enough for a negative depreciation as well, since its
                // sign is in the cell.
                if (NumeroOZero(im, "CA_DEPREZZAMENTO") == 0 || DP.isEmpty())
                    cEspressione = VN;
                else if (!VN.isEmpty())
                    cEspressione = u'(' + VN + u'-' + DP + u')';
            }
            // Without the cells to refer to, the stored value.
            valore(cEspressione.isEmpty() ? semplice(v.nValore) : u'=' + cEspressione + cQuota, 7);
            ++nRiga;
        } else if (v.cChiave == QLatin1String("MED")) {
            etichetta(v.cEtichetta);
            // The surface is the sum over the parcels when they are priced singly, otherwise the
            // total of the surfaces section.
            const QString cSuperficie = fattore(QStringLiteral("*"),
                FlagOFalso(im, "VALOREUNISINGOLAPARTICELLA") ? r.cSommaSuperficiParticelle : r.cTotaleSuperfici);
            // The unit value is rounded before it is multiplied: 1333.33 x 1.05 = 1399.9965
            // becomes 1400.00, and 100 m² give 140000 instead of 139999.65. The coefficient's text
            // must bring its own operator.
            valore(r.cValoreMedio.isEmpty() || cSuperficie.isEmpty()
                    ? semplice(v.nValore)
                    : QStringLiteral("=((ARROTONDA(") + r.cValoreMedio + r.cFattoreCoefficienti + QStringLiteral(";2)")
                        + cSuperficie + u')' + cTermini + u')' + cQuota,
                7);
            ++nRiga;
        }
    }
    etichetta(QStringLiteral("Valore stimato:"));
    // Starts from the stored estimate and replaces it with a formula only when the cells it needs
    // are there.
    QString cStimato = semplice(s.nStimato);
    // With parcels priced singly, the referenced total is already an amount, so no unit value
    // multiplies it. Brackets are added around each step so that the coefficient applies before
    // the adjustments and the share after them.
    if (FlagOFalso(im, "VALOREUNISINGOLAPARTICELLA") && !r.cTotaleSuperfici.isEmpty()) {
        QString e = r.cTotaleSuperfici;
        if (!r.cFattoreCoefficienti.isEmpty())
            e = u'(' + e + r.cFattoreCoefficienti + u')';
        e += cTermini;
        if (!cQuota.isEmpty())
            e = u'(' + e + u')' + cQuota;
        cStimato = u'=' + e;
    } else if (!FlagOFalso(im, "VALOREUNISINGOLAPARTICELLA") && s.nUnitario > 0 && !cUnitario.isEmpty()
        && !r.cTotaleSuperfici.isEmpty()) {
        cStimato = QStringLiteral("=((ARROTONDA(") + cUnitario + r.cFattoreCoefficienti + QStringLiteral(";2)*")
            + r.cTotaleSuperfici + u')' + cTermini + u')' + cQuota;
    }
    // Not merged, unlike the other values, because the note on the divergence goes in column C of
    // the same row.
    valore(cStimato, 7, Qt::white, -1);
    if (!s.cDivergenza.isEmpty()) {
        ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, 2, attributi(cFont, -1, false, Qt::white, 1, false));
        // The cell was formatted just before with an empty text; the note is then stored as it is,
        // with the line breaks a cell expects.
        workbook.cell(nFoglio, nRiga, 2).value = QString(s.cDivergenza).replace(crlf, QStringLiteral("\n"));
    }
    ++nRiga;
    if (s.lArrotondato) {
        etichetta(QStringLiteral("Valore stimato arrotondato:"));
        valore(semplice(s.nArrotondato), 7);
        ++nRiga;
    }
    ScriviCellaScheda(workbook, nFoglio, QString(), nRiga++, 0, attributi(cFont, 5, false, Qt::white, 1, false));
    // Amount and words fill two silver rows from A to F. The text is again stored directly in the
    // cell after the formatting.
    for (const QString &t : {titoloFinale(s.nFinale), lettere(s)}) {
        ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, 0, attributi(cFont, 5, true, argento, 2, true));
        workbook.cell(nFoglio, nRiga, 0).value = t;
        ++nRiga;
    }
}

// Composes the same content at the end of the document: the unit value, a borderless table of
// values and the closing box. Each table takes the next number from nTabella. lNonSalto leaves 2
// empty paragraphs at the end instead of 3.
void ComponiSezioneValoreStimato(TextControl &c, int &P, const SezioneValoreStimato &s, int &nTabella, bool lNonSalto)
{
    if (s.lUnitario) {
        const int t = ++nTabella;
        c.setSelStart(allaFine(c));
        c.TableInsert(1, 2, t);
        ImpostaAttributiCella(c, t, 1, 6450, 15, 1);
        ImpostaAttributiCella(c, t, 2, 1350, 15, 1);
        c.setTableCellBackground(t, 1, 1, argento);
        c.setTableCellBackground(t, 1, 2, argento);
        cellaWP(c, t, 1, 1, 2, 15, cTitoloUnitario, true, 11);
        cellaWP(c, t, 1, 2, 2, 15, importo(s.nUnitario), true, 11);
        c.setFontBold(false);
        P = allaFine(c);
        InserisciRigheVuote(c, P, 1, 10);
    }
    const int nValori = int(s.righe.size());
    const int nRighe = nValori + (nValori > 0 ? 1 : 0) + 1 + (s.lArrotondato ? 1 : 0);
    const int t = ++nTabella;
    c.setSelStart(allaFine(c));
    c.TableInsert(nRighe, 4, t);
    int k = 1;
    // Label, amount, equals sign and calculation: 3100 + 1700 + 200 + 5200 = 10200 twips, the same
    // width as the closing box.
    for (int w : {3100, 1700, 200, 5200})
        ImpostaAttributiCella(c, t, k++, w, -1, 0);
    int riga = 1;
    // Fills the current row without moving on; riga is advanced by the code that calls it.
    const auto scrivi = [&](const QString &cEtichetta, double nValore, const QString &cCalcolo, bool lUguale) {
        cellaWP(c, t, riga, 1, 0, -1, cEtichetta, true, 11);
        cellaWP(c, t, riga, 2, 1, -1, importo(nValore), false, 11);
        cellaWP(c, t, riga, 3, 2, -1, lUguale ? QStringLiteral("=") : QString(), false, 11);
        cellaWP(c, t, riga, 4, 0, -1, cCalcolo, false, 11);
    };
    for (const RigaValoreStimato &r : s.righe) {
        scrivi(r.cEtichetta, r.nValore, r.cCalcolo, !r.cCalcolo.isEmpty());
        ++riga;
    }
    // An estimate that isn't positive leaves its row empty, but riga still moves on, so the
    // rounded value keeps its place.
    if (s.nStimato > 0)
        scrivi(QStringLiteral("Valore stimato:"), s.nStimato, s.cStimaWP, true);
    ++riga;
    if (s.lArrotondato)
        scrivi(QStringLiteral("Valore stimato arrotondato:"), s.nArrotondato, QString(), false);
    c.setFontBold(false);

    P = allaFine(c);
    InserisciRigheVuote(c, P, 1, 10);
    const int f = ++nTabella;
    c.setSelStart(allaFine(c));
    c.TableInsert(2, 1, f);
    ImpostaAttributiCella(c, f, 1, 10200, -1, 0);
    c.setTableCellBackground(f, 1, 1, argento);
    c.setTableCellBackground(f, 2, 1, argento);
    cellaWP(c, f, 1, 1, 2, 11, titoloFinale(s.nFinale), true, 11);
    cellaWP(c, f, 2, 1, 2, 14, lettere(s), true, 11, true);
    // Italic and bold are turned off again, so the paragraphs that follow don't take on the look
    // of the last cell.
    c.setFontItalic(false);
    c.setFontBold(false);
    P = allaFine(c);
    InserisciRigheVuote(c, P, lNonSalto ? 2 : 3, 10);
}

// Adds the signature block as a table of two rows and two columns without borders: place and date
// beside a line of 40 underscores, and the name under that line. P is left at the end of the
// document and no empty paragraph is added.
void ComponiFirmaScheda(
    TextControl &c, int &P, const QString &cLuogoData, const QString &cProfessionista, int &nTabella)
{
    const int t = ++nTabella;
    c.setSelStart(allaFine(c));
    c.TableInsert(2, 2, t);
    ImpostaAttributiCella(c, t, 1, 5100, -1, 0);
    ImpostaAttributiCella(c, t, 2, 5100, -1, 0);
    cellaWP(c, t, 1, 1, 0, -1, cLuogoData, false, 11);
    cellaWP(c, t, 1, 2, 2, -1, QString(40, u'_'), false, 11);
    cellaWP(c, t, 2, 1, 0, -1, QString(), false, 11);
    cellaWP(c, t, 2, 2, 2, -1, cProfessionista, false, 11);
    P = allaFine(c);
}
