/*
 * Builds a one-sheet example workbook, recalculates it and saves it in the SCHEMISTIMALIBERA
 * subfolder of the given folder. The code counts rows and columns from 0, while the formulas use
 * sheet addresses: row 9, column 2 is C10. The comparables fill rows 4 to 6 of the sheet, the mean
 * unit price goes to D7, the area and coefficient of the valued property to C8 and C9, and the
 * result to C10. These addresses are written out in the formulas and in the note, so moving a row
 * means changing them too.
 */
#include "modellistimalibera.h"

#include "platform/spreadsheet/workbook.h"

#include <QDir>

void WriteFreeValuationModel(const QString &folder)
{
    Workbook w;
    const int s = w.addSheet(QStringLiteral("Confronto diretto"));
    auto scrivi = [&](int riga, int colonna, const QString &testo, const CellFormat &formato = {}) {
        w.setInput(s, riga, colonna, testo);
        w.cell(s, riga, colonna).format = formato;
    };
    CellFormat titolo;
    titolo.bold = true;
    titolo.fontSize = 14;
    scrivi(0, 0, QStringLiteral("Stima per confronto diretto"), titolo);
    w.mergeCells(s, {0, 0, 0, 4});
    CellFormat nota;
    nota.italic = true;
    nota.fontSize = 9;
    scrivi(1, 0,
        QStringLiteral("Il valore stimato è nella cella C10: sceglierla con \"Impostazioni foglio e cella valore "
                       "stimato ...\""),
        nota);
    w.mergeCells(s, {1, 0, 1, 4});

    CellFormat intestazione;
    intestazione.bold = true;
    intestazione.wrap = true;
    intestazione.verticalCenter = true;
    intestazione.horizontal = HorizontalAlignment::Center;
    intestazione.background = QColor(0xD9, 0xE1, 0xF2);
    intestazione.setAllBorders(BorderStyle::Thin);
    const QStringList titoli {QStringLiteral("Comparabile"), QStringLiteral("Prezzo (€)"),
        QStringLiteral("Superficie (m²)"), QStringLiteral("Prezzo unitario (€/m²)"),
        QStringLiteral("Coefficiente di omogeneizzazione")};
    for (int c = 0; c < titoli.size(); ++c)
        scrivi(2, c, titoli[c], intestazione);
    w.setRowHeight(s, 2, 32);

    CellFormat testo;
    testo.setAllBorders(BorderStyle::Thin);
    CellFormat euro = testo;
    euro.numberFormat = QStringLiteral("#,##0.00");
    CellFormat coefficiente = testo;
    coefficiente.numberFormat = QStringLiteral("0.00");
    const QList<std::tuple<const char *, const char *, const char *, const char *>> comparabili {
        {"Comparabile 1", "185000", "110", "1"}, {"Comparabile 2", "162000", "95", "1,05"},
        {"Comparabile 3", "210000", "125", "0,95"}};
    int riga = 3;
    for (const auto &[nome, prezzo, superficie, coeff] : comparabili) {
        // The sheet row is one more than riga, and arg fills both places in the formula: riga 3
        // gives B4/C4, that is 185000/110, rounded to 1681,82.
        const QString n = QString::number(riga + 1);
        scrivi(riga, 0, QString::fromUtf8(nome), testo);
        scrivi(riga, 1, QString::fromUtf8(prezzo), euro);
        scrivi(riga, 2, QString::fromUtf8(superficie), euro);
        scrivi(riga, 3, QStringLiteral("=ARROTONDA(B%1/C%1;2)").arg(n), euro);
        scrivi(riga, 4, QString::fromUtf8(coeff), coefficiente);
        ++riga;
    }
    CellFormat etichetta;
    etichetta.bold = true;
    CellFormat totale = euro;
    totale.bold = true;
    totale.background = QColor(0xFF, 0xF2, 0xCC);
    totale.setAllBorders(BorderStyle::Medium);
    scrivi(6, 0, QStringLiteral("Prezzo unitario omogeneizzato medio (€/m²)"), etichetta);
    // With the sample data, (1681,82*1 + 1705,26*1,05 + 1680*0,95)/3 gives 1689,45. The sum is
    // divided by the number of prices, not by the sum of the coefficients. A fourth comparable
    // would land on this row.
    scrivi(6, 3, QStringLiteral("=ARROTONDA(MATR.SOMMA.PRODOTTO(D4:D6;E4:E6)/CONTA.NUMERI(D4:D6);2)"), euro);
    scrivi(7, 0, QStringLiteral("Superficie commerciale del bene (m²)"), etichetta);
    scrivi(7, 2, QStringLiteral("100"), euro);
    scrivi(8, 0, QStringLiteral("Coefficiente di differenziazione del bene"), etichetta);
    scrivi(8, 2, QStringLiteral("1"), coefficiente);
    scrivi(9, 0, QStringLiteral("Valore stimato (€)"), etichetta);
    // With the sample 100 m² and a coefficient of 1 this is 1689,45*100*1 = 168945,00.
    scrivi(9, 2, QStringLiteral("=ARROTONDA(D7*C8*C9;2)"), totale);
    w.setColumnWidth(s, 0, 300);
    for (int c = 1; c < 5; ++c)
        w.setColumnWidth(s, c, 130);
    // Done after the last input, so that the formulas work on the final cells.
    w.recalculate();
    const QString cartella = QDir(folder).filePath(QStringLiteral("SCHEMISTIMALIBERA"));
    QDir().mkpath(cartella);
    w.saveXlsx(QDir(cartella).filePath(QStringLiteral("Esempio Confronto diretto.xlsx")));
}
