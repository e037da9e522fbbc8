/*
 * Turns a survey's work table into a two-sheet workbook, saves it and opens it.
 * CompilaFoglioVisura narrows the table to one cadastre at a time, and CompilaFoglio walks those
 * rows, guided by an array of column descriptions, and starts a titled block whenever the
 * municipality differs from the row before. The grouping therefore relies on the order the index
 * gives. Text, format and merging of each cell go through ScriviCellaVisura.
 */
#include "imports/esportavisura.h"

#include "common/file_cartelle.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"
#include "platform/spreadsheet/workbook.h"

#include <QDir>

namespace {

// An entry's place in its array is its column in the sheet, and the array's length sets how far
// the title is merged.
struct ColonnaVisura {
    const char *intestazione;
    int nPixel;
    int nAllineamento; // 1 left, 2 centred, 3 right
    const char *campo; // empty: the merge text; a leading "€" an amount
};

const ColonnaVisura colonneFabbricati[] = {{"Prog.", 30, 2, "PROG"}, {"Sez.", 30, 3, "SEZIONE"},
    {"Fg.", 30, 3, "FOGLIO"}, {"Num.", 30, 3, "MAPPALE"}, {"Sub", 30, 3, "SUB"}, {"Zona", 30, 3, "ZONA"},
    {"Cat.", 30, 1, "CATEGORIA"}, {"Cl.", 30, 3, "CLASSE"}, {"Superficie", 80, 3, "CONSISTENZA"},
    {"Rendita", 60, 3, "€RENDITA"}, {"Ubicazione", 380, 1, "UBICAZIONE"}, {"Graffati", 150, 1, ""}};

const ColonnaVisura colonneTerreni[] = {{"Prog.", 30, 2, "PROG"}, {"Sez.", 30, 3, "SEZIONE"}, {"Fg.", 30, 3, "FOGLIO"},
    {"Num.", 30, 3, "MAPPALE"}, {"Sub", 30, 3, "SUB"}, {"Cl.", 30, 3, "CLASSE"}, {"Superficie", 80, 3, "CONSISTENZA"},
    {"Rendita", 60, 3, "€RENDITA"}, {"Ral", 60, 3, "€RAL"}, {"Graffati", 150, 1, ""}};

// One cell: the text as a text, merged with the n cells on its right when asked, thin borders on all of them;
// a header is bold and takes the background when it is not white.
void ScriviCellaVisura(Workbook &w, int nFoglio, const QString &cTesto, int n, bool lUnisci, const QColor &sfondo,
    int nAllineamento, bool lIntestazione, int nColonna, int nRiga)
{
    CellFormat f;
    f.fontName = QStringLiteral("Arial");
    f.fontSize = 8;
    f.bold = lIntestazione;
    if (lIntestazione && sfondo.isValid() && sfondo != QColor(Qt::white))
        f.background = sfondo;
    f.horizontal = nAllineamento == 2 ? HorizontalAlignment::Center
        : nAllineamento == 3          ? HorizontalAlignment::Right
                                      : HorizontalAlignment::Left;
    f.setAllBorders(BorderStyle::Thin);
    // With n = 11 from column 0 the last column is 11. All twelve cells take the format, so the
    // border runs round the whole merged area, while the text goes into the first alone.
    const int nUltima = lUnisci ? nColonna + n : nColonna;
    for (int c = nColonna; c <= nUltima; ++c)
        w.cell(nFoglio, nRiga, c).format = f;
    w.cell(nFoglio, nRiga, nColonna).value = cTesto;
    if (lUnisci && n > 0)
        w.mergeCells(nFoglio, {nRiga, nColonna, nRiga, nUltima});
}

template <size_t N> void CompilaFoglio(ClientDataSet &t, Workbook &w, int nFoglio, const ColonnaVisura (&colonne)[N])
{
    int nRiga = 0;
    QString cComune;
    bool lPrimo = true;
    QString cMappaleGraffato;
    const QColor argento(192, 192, 192);
    for (t.first(); !t.eof(); t.next()) {
        const QString comune = t.fieldByName(QStringLiteral("COMUNE")).asString();
        // lPrimo is needed because a first row with an empty municipality would equal the initial
        // cComune and get no header.
        if (lPrimo || comune != cComune) {
            // Leaves a blank row between blocks. The first title is on row 0, its header on row 2
            // and its data from row 3; with two data rows, row 5 stays blank and the next title
            // falls on row 6.
            if (!lPrimo)
                ++nRiga;
            lPrimo = false;
            cComune = comune;
            ScriviCellaVisura(w, nFoglio, (QStringLiteral("Comune di ") + comune).toUpper(), int(N) - 1, true, argento,
                2, true, 0, nRiga);
            nRiga += 2;
            for (size_t c = 0; c < N; ++c) {
                ScriviCellaVisura(w, nFoglio, QString::fromUtf8(colonne[c].intestazione), 0, false, QColor(Qt::white),
                    2, true, int(c), nRiga);
                w.setColumnWidth(nFoglio, int(c), colonne[c].nPixel);
            }
            ++nRiga;
        }
        const Field &graffato = t.fieldByName(QStringLiteral("GRAFFATO"));
        QString cGraffato;
        // A 0 marks the main parcel, whose number is remembered for the rows after it; a 1 marks a
        // row joined to it. Parcel 120 with 0 followed by 121 with 1 prints "Graffato al mappale
        // num. 120" beside 121. A null prints nothing and leaves the remembered number alone.
        if (!graffato.isNull() && graffato.asInteger() == 0)
            cMappaleGraffato = t.fieldByName(QStringLiteral("MAPPALE")).asString();
        else if (!graffato.isNull() && graffato.asInteger() == 1)
            cGraffato = QStringLiteral("Graffato al mappale num. ") + cMappaleGraffato;
        for (size_t c = 0; c < N; ++c) {
            const QString campo = QString::fromUtf8(colonne[c].campo);
            QString cTesto;
            // The marker is cut off to get the field name: "€RENDITA" reads RENDITA and writes the
            // amount with two decimals as text.
            if (campo.isEmpty())
                cTesto = cGraffato;
            else if (campo.startsWith(u'€'))
                cTesto = QStringLiteral("€ ") + FormattaNumero(t.fieldByName(campo.mid(1)).asFloat(), 2);
            else
                cTesto = t.fieldByName(campo).asString();
            ScriviCellaVisura(
                w, nFoglio, cTesto, 0, false, QColor(Qt::white), colonne[c].nAllineamento, false, int(c), nRiga);
        }
        ++nRiga;
    }
}

} // namespace

void CompilaFoglioVisura(ClientDataSet &t, Workbook &w)
{
    const int nFabbricati = w.addSheet(QStringLiteral("Catasto Fabbricati"));
    const int nTerreni = w.addSheet(QStringLiteral("Catasto Terreni"));
    // The index comes first because a range works on the key of the current index; equal bounds
    // keep the rows of that one cadastre.
    t.setIndexName(QStringLiteral("CatastoIndex"));
    t.setRange({QStringLiteral("CF")}, {QStringLiteral("CF")});
    CompilaFoglio(t, w, nFabbricati, colonneFabbricati);
    t.setRange({QStringLiteral("CT")}, {QStringLiteral("CT")});
    CompilaFoglio(t, w, nTerreni, colonneTerreni);
}

QString EsportaVisuraXLS(ClientDataSet &t, const QString &cTempPath)
{
    Workbook w;
    CompilaFoglioVisura(t, w);
    const QString cFile
        = NomeFileUscita(QDir(cTempPath).filePath(QStringLiteral("Visure")), QStringLiteral("XLSX"), true, true);
    // Giving up the name can show as an empty text or as the cancel marker; either way nothing is
    // saved or opened.
    if (cFile.isEmpty() || cFile == cOperazioneAnnullata)
        return {};
    w.saveXlsx(cFile);
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}
