/*
 * Prepares the MCA comparison grid once as a table of print rows and renders it in three forms:
 * report, workbook and composed document. CreaTabellaStampaMCA turns the grid and the MCA records
 * into STAMPAMCA rows, split into pages of three comparables plus the subject. CreaGruppoMCA then
 * collects the descriptions and keeps a pointer to STAMPAMCA, which must therefore outlive the
 * group. The three renderers walk those rows in index order and start a new title or table
 * whenever PAGINA changes. Preparing puts MCA back on its record, while rendering moves STAMPAMCA
 * and leaves it moved.
 */
#include "sezionimca.h"

#include "cellascheda.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "common/testi.h"
#include "composition/composizionewp.h"
#include "composition/frasicomuni.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "sezionischeda.h"

#include <QColor>
#include <algorithm>
#include <climits>

namespace {

const QColor argento(192, 192, 192);
// Comes to 1.27, the inner margin of a cell unless the caller gives another.
constexpr double margineCella = 5 * 0.254;
const QString cTitoloDescrizione = QStringLiteral("D E S C R I Z I O N E   C O M P A R A B I L I");
const QString cTitoloMCA
    = QStringLiteral("C A L C O L O   M C A   ( M A R K E T   C O M P A R I S O N   A P P R O A C H )");

// A record whose SUBJECT is missing or null counts as a comparable.
bool isSubject(const ClientDataSet &MCA)
{
    const Field *f = MCA.findField(QStringLiteral("SUBJECT"));
    return f && !f->isNull() && f->asInteger() == 1;
}

// One row of STAMPAMCA before it is stored.
struct RigaStampa {
    int nPagina = 1;
    bool lCategoria = false;
    QString cDescrizione;
    // The comparables of this page in order, with the subject's text after them.
    std::vector<QString> valori;
    QChar cAllineamento = u'L';
    bool lLineBreak = false;
    bool lBold = false;
    // Slots in use on this page, the subject's included: 4 on a full page, fewer on a shorter last
    // one.
    int nValori = 0;
    int nFormato = 0;
};

// The rows of one grid row, one per page: three comparables, then the subject in the next slot.
void aggiungiRiga(std::vector<RigaStampa> &righe, bool lCategoria, const QString &cTitolo, const QStringList &testi,
    int nFormato, bool lBold, bool lLineBreak, QChar cAllineamento)
{
    // The last text must be the subject's, so one less is the number of comparables. With no
    // comparables no row is made.
    const int n = int(testi.size()) - 1;
    // Rounds up to whole pages: 4 comparables give (4 + 2) / 3 = 2 pages, 3 give one.
    for (int p = 1; p <= (n + 2) / 3 && n > 0; ++p) {
        RigaStampa r;
        r.nPagina = p;
        r.lCategoria = lCategoria;
        r.cDescrizione = cTitolo;
        int s = 1;
        // With 4 comparables, page 2 takes the text at index 3 and stops, since the next would be
        // the fifth. The subject then goes into slot 2 and s ends at 2.
        for (int j = 1; j <= 3 && 3 * (p - 1) + j <= n; ++j, ++s)
            r.valori.push_back(testi.at(3 * (p - 1) + j - 1));
        r.valori.push_back(testi.last());
        r.nValori = s;
        r.cAllineamento = cAllineamento;
        r.lLineBreak = lLineBreak;
        r.lBold = lBold;
        r.nFormato = nFormato;
        righe.push_back(std::move(r));
    }
}

QString campoTesto(const ClientDataSet &ds, const QString &campo)
{
    const Field *f = ds.findField(campo);
    return f ? f->asString() : QString();
}

// Replaces the current tabs with one row of adjoining cells: the first starts at the left margin,
// the others where the previous one ends. Borders and shade apply to the whole row, so it is
// called again whenever they change.
void tabs(Report &report, std::initializer_list<std::pair<double, TabJustify>> celle, int nBordi, int nOmbra,
    double nMargine = margineCella)
{
    report.clearTabs();
    bool lPrima = true;
    for (const auto &[w, allineamento] : celle) {
        ReportTab t;
        t.position = lPrima ? report.marginLeft() : ReportTab::next;
        t.width = w;
        t.justify = allineamento;
        t.margin = nMargine;
        t.borders = nBordi;
        t.shade = nOmbra;
        report.addTab(t);
        lPrima = false;
    }
}

TabJustify allineamentoTab(QChar c)
{
    return c == u'C' ? TabJustify::Center : c == u'R' ? TabJustify::Right : TabJustify::Left;
}

// The composed document has its own codes, 1 for right and 2 for centre, unlike the workbook
// cells, where 3 is right.
int allineamentoWP(QChar c)
{
    return c == u'C' ? 2 : c == u'R' ? 1 : 0;
}

} // namespace

// Gives the text shown for one grid row on the current MCA record, with the number format its
// workbook cell should take. Null values and unknown fields give an empty text.
TestoMCA TestoValoreMCA(const RigaGrigliaMCA &riga, const ClientDataSet &MCA)
{
    const Field *f = MCA.findField(riga.cNome);
    if (!f)
        return {};
    if (riga.editor == EditorGrigliaMCA::Elenco) {
        if (f->isNull())
            return {};
        const QString cValore = f->asString().trimmed();
        // A list field holds a stored value, and what is printed is the description of the
        // matching entry. A value that matches none is left blank.
        for (const VoceElencoMCA &v : riga.voci) {
            if (v.valore.toString() == cValore)
                return {v.cDescrizione, 0};
        }
        return {};
    }
    switch (f->dataType()) {
    case ftBCD: {
        // Zero is treated like null here, so an amount not filled in prints as an empty cell and
        // not as 0.
        if (f->isNull() || f->asFloat() == 0)
            return {};
        int nFormato = 0;
        // The test is on the beginning of the name, so PREZZOCORRETTOMEDIO also gets the euro
        // format.
        if (riga.cNome.startsWith(QLatin1String("PREZZO")) || riga.cNome == QLatin1String("SCARTOASSOLUTO"))
            nFormato = 7;
        else if (riga.cNome == QLatin1String("SCARTOPERCENTUALE") || riga.cNome == QLatin1String("PERCENTUALEPIANO"))
            nFormato = 10;
        // The field's own size sets the number of decimals.
        return {FormattaNumero(f->asFloat(), f->size()), nFormato};
    }
    case ftDate:
        if (f->isNull() || !f->asDate().isValid())
            return {};
        return {f->asDate().toString(FormatSettings::current().shortDateFormat), 14};
    case ftFloat:
        if (f->isNull() || f->asFloat() == 0)
            return {};
        return {FormattaNumero(f->asFloat(), 5), 0};
    case ftBoolean:
        // False prints as blank, not as "NO".
        return {!f->isNull() && f->asBoolean() ? QStringLiteral("SI") : QString(), 0};
    default:
        // Integers end up here, so unlike the decimal types a zero comes out as "0";
        // CreaTabellaStampaMCA allows for that when it looks for empty rows.
        return {f->isNull() ? QString() : f->asString(), 0};
    }
}

// Depends on the row's name and the field's type, not on the values, so the answer is the same on
// whichever MCA record it is asked.
QChar AllineamentoRigaMCA(const RigaGrigliaMCA &riga, const ClientDataSet &MCA)
{
    if (riga.cNome == QLatin1String("DESCRIZIONE"))
        return u'C';
    const Field *f = MCA.findField(riga.cNome);
    if (!f)
        return u'L';
    switch (f->dataType()) {
    case ftBCD:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
        return u'R';
    case ftBoolean:
        return u'C';
    default:
        return u'L';
    }
}

void CreaTabellaStampaMCA(ClientDataSet &STAMPAMCA, ClientDataSet &MCA, const std::vector<RigaGrigliaMCA> &griglia)
{
    const Bookmark segno = MCA.bookmark();
    std::vector<Bookmark> colonne;
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        // The subject is taken whatever its INCLUDI says. The columns follow the order of MCA,
        // where the subject has to come last because aggiungiRiga treats the last text as the
        // subject's.
        if (FlagOFalso(MCA, "INCLUDI") || isSubject(MCA))
            colonne.push_back(MCA.bookmark());
    }

    // The structure is rebuilt on each call because the number of VALORE fields depends on how
    // many columns there are.
    STAMPAMCA.close();
    STAMPAMCA.clearFields();
    STAMPAMCA.clearIndexes();
    STAMPAMCA.addField(QStringLiteral("PAGINA"), ftInteger);
    // Numbered as rows are appended, so the index on PAGINA;IDUNICO keeps the grid's order within
    // each page.
    STAMPAMCA.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    STAMPAMCA.addField(QStringLiteral("CATEGORIA"), ftBoolean);
    STAMPAMCA.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 100);
    // One field per slot that can occur: two columns need VALORE1 and VALORE2, while seven columns
    // still need only four, since no page holds more.
    for (size_t c = 1; c <= std::min<size_t>(colonne.size(), 4); ++c)
        STAMPAMCA.addField(QStringLiteral("VALORE%1").arg(c), ftWideString, 100);
    STAMPAMCA.addField(QStringLiteral("ALLINEAMENTO"), ftWideString, 1);
    STAMPAMCA.addField(QStringLiteral("LINEBREAK"), ftBoolean);
    STAMPAMCA.addField(QStringLiteral("BOLD"), ftBoolean);
    STAMPAMCA.addField(QStringLiteral("NVALORI"), ftInteger);
    STAMPAMCA.addField(QStringLiteral("CELLFORMAT"), ftInteger);
    STAMPAMCA.createDataSet();
    STAMPAMCA.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("PAGINA;IDUNICO"), IndexOption::Primary | IndexOption::Unique);
    STAMPAMCA.setIndexName(QStringLiteral("PrimaryIndex"));
    // The table stays open with no rows, so it can be walked without special care.
    if (MCA.isEmpty()) {
        MCA.gotoBookmark(segno);
        return;
    }

    // Collects one text per column for a grid row, moving MCA through the chosen records; the
    // caller restores the position at the end.
    const auto testi = [&](const RigaGrigliaMCA &r, int &nFormato, QChar &cAllineamento) {
        QStringList l;
        nFormato = 0;
        for (const Bookmark &b : colonne) {
            MCA.gotoBookmark(b);
            const TestoMCA t = TestoValoreMCA(r, MCA);
            l << t.cTesto;
            // The subject's code, or the last comparable's when the subject shows nothing (its price).
            if (!t.cTesto.isEmpty() || nFormato == 0)
                nFormato = t.nFormato;
            cAllineamento = AllineamentoRigaMCA(r, MCA);
        }
        return l;
    };
    std::vector<RigaStampa> righe;
    for (const RigaGrigliaMCA &r : griglia) {
        if (!r.lVisibile)
            continue;
        if (!r.lCategoria) {
            // INCLUDI serves only to choose the columns, and the long descriptions go into the
            // separate section fed by CreaGruppoMCA.
            if (r.cNome == QLatin1String("INCLUDI") || r.cNome == QLatin1String("DESCRIZIONEESTESA")
                || r.cNome == QLatin1String("ALLEGATI"))
                continue;
            int nFormato = 0;
            QChar cAllineamento = u'L';
            const QStringList l = testi(r, nFormato, cAllineamento);
            // The price is preceded by the offer it comes from and by its coefficient. One offer
            // above zero is enough to add both rows; columns without one stay blank. The same
            // column list is used, so these texts line up with the price below them.
            if (r.cNome == QLatin1String("PREZZO")) {
                QStringList offerte;
                QStringList rapporti;
                bool lOfferta = false;
                for (const Bookmark &b : colonne) {
                    MCA.gotoBookmark(b);
                    const Field *offerta = MCA.findField(QStringLiteral("PREZZOOFFERTA"));
                    const Field *rapporto = MCA.findField(QStringLiteral("RAPPORTOSTRUMENTALE"));
                    const double nOfferta = offerta && !offerta->isNull() ? offerta->asFloat() : 0;
                    const double nRapporto = rapporto && !rapporto->isNull() ? rapporto->asFloat() : 0;
                    lOfferta = lOfferta || nOfferta > 0;
                    offerte << (nOfferta > 0 ? FormattaNumero(nOfferta, 0) : QString());
                    rapporti << (nRapporto > 0 ? FormattaNumero(nRapporto, 4) : QString());
                }
                if (lOfferta) {
                    aggiungiRiga(righe, false, QStringLiteral("Prezzo ricavato da offerta:"), offerte, nFormato, false,
                        false, u'R');
                    aggiungiRiga(righe, false, QStringLiteral("Coefficiente di allineamento:"), rapporti, nFormato,
                        false, false, u'R');
                }
            }
            aggiungiRiga(righe, false, r.cTitolo, l, nFormato, false, false, cAllineamento);
            continue;
        }
        // A category carries empty texts, one per column, so that aggiungiRiga repeats it on each
        // page. Only the results category asks for a blank line before it.
        aggiungiRiga(righe, true, r.cTitolo, QStringList(int(colonne.size()), QString()), 0, true,
            MaiuscoloAccentato(r.cTitolo) == QLatin1String("RISULTATI"), u'C');
        for (const RigaGrigliaMCA &figlio : r.figli) {
            if (!figlio.lVisibile || figlio.lCategoria || figlio.cNome == QLatin1String("FORMULASUPERFICIE"))
                continue;
            int nFormato = 0;
            QChar cAllineamento = u'L';
            const QStringList l = testi(figlio, nFormato, cAllineamento);
            // A row inside a category is dropped when each of its columns is blank or "0". Rows
            // outside categories are not tested this way and stay even if blank.
            if (std::any_of(l.cbegin(), l.cend(), [](const QString &t) { return !t.isEmpty() && t != u'0'; }))
                aggiungiRiga(righe, false, figlio.cTitolo, l, nFormato,
                    figlio.cNome == QLatin1String("PREZZOCORRETTOMEDIO"), false, cAllineamento);
        }
    }
    // The remaining steps work on the collected rows only, so MCA can go back to its record now.
    MCA.gotoBookmark(segno);

    // Index order, then a category followed by another category goes; the last row stays.
    std::stable_sort(
        righe.begin(), righe.end(), [](const RigaStampa &a, const RigaStampa &b) { return a.nPagina < b.nPagina; });
    std::vector<RigaStampa> tenute;
    for (size_t i = 0; i < righe.size(); ++i) {
        // Such a category has lost its rows to the test above. With categories A and B followed by
        // a row x, A is dropped and B kept. The rows are already sorted by page, since before that
        // the pages of one grid row stood next to each other and the neighbour would have been the
        // wrong one.
        if (righe[i].lCategoria && i + 1 < righe.size() && righe[i + 1].lCategoria)
            continue;
        tenute.push_back(std::move(righe[i]));
    }
    for (const RigaStampa &r : tenute) {
        STAMPAMCA.append();
        STAMPAMCA.fieldByName(QStringLiteral("PAGINA")).setAsInteger(r.nPagina);
        STAMPAMCA.fieldByName(QStringLiteral("CATEGORIA")).setAsBoolean(r.lCategoria);
        STAMPAMCA.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(r.cDescrizione);
        for (size_t j = 0; j < r.valori.size(); ++j) {
            // Blank texts are not stored; valoreStampa gives an empty text for them.
            if (!r.valori[j].isEmpty())
                STAMPAMCA.fieldByName(QStringLiteral("VALORE%1").arg(j + 1)).setAsString(r.valori[j]);
        }
        STAMPAMCA.fieldByName(QStringLiteral("ALLINEAMENTO")).setAsString(QString(r.cAllineamento));
        STAMPAMCA.fieldByName(QStringLiteral("LINEBREAK")).setAsBoolean(r.lLineBreak);
        STAMPAMCA.fieldByName(QStringLiteral("BOLD")).setAsBoolean(r.lBold);
        STAMPAMCA.fieldByName(QStringLiteral("NVALORI")).setAsInteger(r.nValori);
        STAMPAMCA.fieldByName(QStringLiteral("CELLFORMAT")).setAsInteger(r.nFormato);
        STAMPAMCA.post();
    }
    // Folds the appended rows into the base data, so they do not remain as pending changes.
    STAMPAMCA.mergeChangeLog();
    STAMPAMCA.first();
}

GruppoMCA CreaGruppoMCA(ClientDataSet &MCA, ClientDataSet &STAMPAMCA)
{
    GruppoMCA g;
    g.STAMPAMCA = &STAMPAMCA;
    const Bookmark segno = MCA.bookmark();
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        // Trailing line breaks go before the test, so a description made only of them counts as
        // empty.
        const QString cTesto = TogliACapoFinali(campoTesto(MCA, QStringLiteral("DESCRIZIONEESTESA")));
        const bool lSubject = isSubject(MCA);
        if (!lSubject && FlagOFalso(MCA, "INCLUDI"))
            ++g.nComparabiliAttivi;
        if (cTesto.isEmpty())
            continue;
        ++g.nRigheConDescrizione;
        if (!lSubject)
            g.descrizioni.push_back({campoTesto(MCA, QStringLiteral("DESCRIZIONE")) + u':', cTesto});
    }
    MCA.gotoBookmark(segno);
    // The description section needs both an included comparable and some text to show.
    g.lDescrizione = g.nComparabiliAttivi > 0 && g.nRigheConDescrizione > 0;
    return g;
}

namespace {

// Slots beyond NVALORI read as empty: on a page with one comparable and the subject, slots 3 and 4
// are blank. The field itself may be absent when the table has fewer than four columns.
QString valoreStampa(const ClientDataSet &ds, int j)
{
    const Field *f = ds.findField(QStringLiteral("VALORE%1").arg(j));
    const int nValori = int(ds.fieldByName(QStringLiteral("NVALORI")).asInteger());
    return f && j <= nValori ? f->asString() : QString();
}

QChar allineamento(const ClientDataSet &ds)
{
    const QString a = ds.fieldByName(QStringLiteral("ALLINEAMENTO")).asString();
    return a.isEmpty() ? u'L' : a.at(0);
}

} // namespace

void StampaGruppoMCA(Report &report, const GruppoMCA &g, double W)
{
    const double L = report.marginLeft();
    report.newLine();
    // Keeps the title from standing alone at the foot of a page.
    if (report.linesLeft() < 3)
        report.newPage();
    // Without included comparables only the blank line above is printed.
    if (g.nComparabiliAttivi <= 0)
        return;
    if (g.lDescrizione) {
        StampaTitoloSezioneScheda(report, cTitoloDescrizione, W);
        for (const DescrizioneComparabile &d : g.descrizioni) {
            const std::vector<ReportTextLine> righe = report.wrapText(d.cTesto, L + 31, 194, Qt::AlignLeft);
            // Runs at least once, so a description that wraps to no lines still shows its label.
            for (size_t i = 0; i < std::max<size_t>(righe.size(), 1); ++i) {
                if (report.linesLeft() < 3)
                    report.newPage();
                // Each wrapped line is a row of its own. The sides are drawn on each of them, the
                // top on the first and the bottom on the last, so together they look like one box;
                // a single line gets all four.
                int nBordi = BorderLeft | BorderRight;
                if (i == 0)
                    nBordi |= BorderTop;
                if (i + 1 >= righe.size())
                    nBordi |= BorderBottom;
                tabs(report, {{30, TabJustify::Left}, {W - 30, TabJustify::Left}}, nBordi, 0);
                report.setBold(true);
                report.printTab(i == 0 ? d.cEtichetta : QString());
                report.setBold(false);
                // The empty text only moves into the second cell and draws it; the wrapped line is
                // then printed inside.
                report.printTab(QString());
                if (i < righe.size())
                    report.printTextLine(righe[i]);
                report.newLine();
            }
        }
        report.newLine();
    }
    ClientDataSet &t = *g.STAMPAMCA;
    if (!t.isActive())
        return;
    int nPagina = 0;
    for (t.first(); !t.eof(); t.next()) {
        const int p = int(t.fieldByName(QStringLiteral("PAGINA")).asInteger());
        // Starting from 0, the first row also counts as a change and prints the title, but only
        // pages from 2 onwards break the sheet.
        if (p != nPagina) {
            nPagina = p;
            if (p >= 2)
                report.newPage();
            StampaTitoloSezioneScheda(report, cTitoloMCA, 180);
        }
        if (report.linesLeft() < 2)
            report.newPage();
        // The blank line may use up the space checked above, so the room for the row is checked
        // again.
        if (t.fieldByName(QStringLiteral("LINEBREAK")).asBoolean()) {
            report.newLine();
            if (report.linesLeft() < 2)
                report.newPage();
        }
        report.setBold(t.fieldByName(QStringLiteral("BOLD")).asBoolean());
        const TabJustify a = allineamentoTab(allineamento(t));
        if (t.fieldByName(QStringLiteral("CATEGORIA")).asBoolean()) {
            tabs(report, {{180, a}}, BorderBox, 5);
            report.printTab(MaiuscoloAccentato(t.fieldByName(QStringLiteral("DESCRIZIONE")).asString()));
        } else {
            // The widths add up to the title's 180: 50 plus four times 32.5. Four value cells are
            // drawn on each row even when fewer are in use, so the grid keeps its shape.
            tabs(report, {{50, TabJustify::Left}, {32.5, a}, {32.5, a}, {32.5, a}, {32.5, a}}, BorderBox, 0);
            report.printTab(t.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
            for (int j = 1; j <= 4; ++j)
                report.printTab(valoreStampa(t, j));
        }
        report.newLine();
        report.setBold(false);
    }
    // Stops the last row's cells from shaping what is printed next.
    report.clearTabs();
}

// Writes from row nRiga downwards and leaves nRiga on the next free row. The group covers columns
// 0 to 5: titles and categories span all six, while a normal row has its label over the first two
// and its values in columns 2 to 5.
void EsportaGruppoMCA(Workbook &workbook, int nFoglio, int &nRiga, const GruppoMCA &g, const QString &cFontName)
{
    const auto attributi = [&](int nUnione, bool lGrassetto, const QColor &sfondo, int nAllineamento) {
        AttributiCellaScheda a;
        a.nUnione = nUnione;
        // ScriviCellaScheda uses this style for merged cells and the four separate sides for the
        // others, so both are filled in.
        a.nBordoUnione = nUnione > 0 ? 6 : 0;
        a.nBordoDestro = a.nBordoSinistro = a.nBordoInferiore = a.nBordoSuperiore = 6;
        a.lGrassetto = lGrassetto;
        a.sfondo = sfondo;
        a.nAllineamento = nAllineamento;
        a.cFontName = cFontName;
        return a;
    };
    if (g.nComparabiliAttivi > 0) {
        if (g.lDescrizione) {
            ScriviCellaScheda(workbook, nFoglio, cTitoloDescrizione, nRiga++, 0, attributi(5, true, argento, 2));
            for (const DescrizioneComparabile &d : g.descrizioni) {
                ScriviCellaScheda(workbook, nFoglio, d.cEtichetta, nRiga, 0, attributi(-1, true, Qt::white, 1));
                ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, 1, attributi(4, false, Qt::white, 1));
                // The empty write above sets the merge, borders and format. The text is then
                // stored directly, because ScriviCellaScheda would turn one that starts with "="
                // or reads as a number or date into something else.
                workbook.cell(nFoglio, nRiga, 1).value = d.cTesto;
                ++nRiga;
            }
            ++nRiga;
        }
        ClientDataSet &t = *g.STAMPAMCA;
        int nPagina = 0;
        for (t.first(); t.isActive() && !t.eof(); t.next()) {
            const int p = int(t.fieldByName(QStringLiteral("PAGINA")).asInteger());
            if (p != nPagina) {
                nPagina = p;
                if (p >= 2)
                    ++nRiga;
                ScriviCellaScheda(workbook, nFoglio, cTitoloMCA, nRiga++, 0, attributi(5, true, argento, 2));
            }
            if (t.fieldByName(QStringLiteral("CATEGORIA")).asBoolean()) {
                ScriviCellaScheda(workbook, nFoglio,
                    MaiuscoloAccentato(t.fieldByName(QStringLiteral("DESCRIZIONE")).asString()), nRiga++, 0,
                    attributi(5, true, Qt::white, 2));
                continue;
            }
            ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, 0, attributi(1, false, Qt::white, 1));
            // Stored directly for the same reason as the descriptions.
            workbook.cell(nFoglio, nRiga, 0).value = t.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
            const int nFormato = int(t.fieldByName(QStringLiteral("CELLFORMAT")).asInteger());
            for (int j = 1; j <= 4; ++j) {
                const QString cTesto = valoreStampa(t, j);
                AttributiCellaScheda a = attributi(-1, false, Qt::white, 3);
                a.nFormato = cTesto.isEmpty() ? 4 : nFormato;
                if (nFormato == 10 && !cTesto.isEmpty()) {
                    // Percentages are kept on a 0-100 scale; the format shows fractions.
                    QString cNumero = cTesto;
                    // The thousands separator is removed before the number test. With a comma as
                    // decimal sign, "12,50" is stored as 0.125 and shown as 12.50%; a text that is
                    // not a number is kept as it is.
                    cNumero.remove(FormatSettings::current().thousandSeparator);
                    ScriviCellaScheda(workbook, nFoglio, QString(), nRiga, j + 1, a);
                    workbook.cell(nFoglio, nRiga, j + 1).value = IsNumero(cNumero, false)
                        ? QVariant(NumeroDaTestoTollerante(cNumero) / 100)
                        : QVariant(cTesto);
                } else {
                    ScriviCellaScheda(workbook, nFoglio, cTesto, nRiga, j + 1, a);
                }
            }
            ++nRiga;
        }
    }
    // The closing blank row is left even when the group wrote nothing.
    ++nRiga;
}

// Appends the group at the end of the document and returns the new end in P. nTabella is the
// running table number: it is raised before each insertion here, so that the cell calls address
// the table just made.
void ComponiGruppoMCA(TextControl &c, int &P, const GruppoMCA &g, int &nTabella)
{
    const auto titolo = [&](const QString &cTitolo) { ComponiTitoloSezioneScheda(c, nTabella, cTitolo); };
    const auto cella = [&](int t, int riga, int colonna, int nAllineamento, bool lGrassetto, const QString &cTesto) {
        // The cursor goes into the cell first, so that the font size and weight set next apply
        // there.
        c.setSelStart(c.TableCellStart(t, riga, colonna) - 1);
        c.setFontSize(10);
        c.setFontBold(lGrassetto);
        ScriviCellaTabella(c, t, riga, colonna, nAllineamento, 15, 1, cTesto);
    };
    const auto fine = [&] {
        // A position beyond any text puts the cursor at the end, and reading it back gives the
        // real position.
        c.setSelStart(INT_MAX);
        P = c.SelStart();
    };
    if (g.nComparabiliAttivi > 0) {
        if (g.lDescrizione) {
            titolo(cTitoloDescrizione);
            const int t = ++nTabella;
            c.setSelStart(INT_MAX);
            c.TableInsert(g.nRigheConDescrizione, 2, t);
            ImpostaAttributiCella(c, t, 1, 4000, 15, 1);
            // The two widths make 10200, the same as the five columns of the grid tables below
            // (4000, three of 1650, and 1250), so the tables line up.
            ImpostaAttributiCella(c, t, 2, 6200, 15, 1);
            int riga = 1;
            for (const DescrizioneComparabile &d : g.descrizioni) {
                cella(t, riga, 1, 0, true, d.cEtichetta);
                cella(t, riga, 2, 0, false, d.cTesto);
                ++riga;
            }
            c.setFontBold(false);
            fine();
            InserisciRigheVuote(c, P, 1, 10);
        }
        ClientDataSet &s = *g.STAMPAMCA;
        // Each page its own table, as long as its rows.
        std::map<int, int> righePagina;
        // The rows of each page are counted in a first pass, because a table's length has to be
        // given when it is inserted.
        for (s.first(); s.isActive() && !s.eof(); s.next())
            ++righePagina[int(s.fieldByName(QStringLiteral("PAGINA")).asInteger())];
        int nPagina = 0;
        int t = 0;
        int riga = 0;
        for (s.first(); s.isActive() && !s.eof(); s.next()) {
            const int p = int(s.fieldByName(QStringLiteral("PAGINA")).asInteger());
            if (p != nPagina) {
                nPagina = p;
                fine();
                InserisciRigheVuote(c, P, 1, 10);
                titolo(cTitoloMCA);
                t = ++nTabella;
                c.setSelStart(INT_MAX);
                // Filling starts at row 2, so a page with 12 rows needs a table of 13.
                c.TableInsert(righePagina[p] + 1, 5, t);
                int k = 1;
                for (int w : {4000, 1650, 1650, 1650, 1250})
                    ImpostaAttributiCella(c, t, k++, w, 15, 1);
                riga = 2;
            }
            if (s.fieldByName(QStringLiteral("CATEGORIA")).asBoolean()) {
                cella(t, riga, 1, 0, true, MaiuscoloAccentato(s.fieldByName(QStringLiteral("DESCRIZIONE")).asString()));
                // The category is not merged across the table: its text stands in the first cell
                // and the other four are written blank.
                for (int k = 2; k <= 5; ++k)
                    cella(t, riga, k, 1, true, QString());
            } else {
                const bool lBold = s.fieldByName(QStringLiteral("BOLD")).asBoolean();
                const int a = allineamentoWP(allineamento(s));
                cella(t, riga, 1, 0, lBold, s.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
                for (int j = 1; j <= 4; ++j)
                    cella(t, riga, j + 1, a, lBold, valoreStampa(s, j));
            }
            ++riga;
        }
        c.setFontBold(false);
    }
    // Done even without comparables, so P is valid and one blank line separates what follows.
    fine();
    InserisciRigheVuote(c, P, 1, 10);
}
