/*
 * Turns one text into a workbook cell, deciding whether it is a formula, a number, a date or plain
 * text. ScriviCellaScheda settles the format, then the value, then the borders. A formula goes
 * through FormulaStandard both when it is evaluated and when it is stored, so result and formula
 * agree. The result is computed at the moment of writing, so the cells a formula refers to must be
 * written before it.
 */
#include "cellascheda.h"

#include "common/numeri_date.h"
#include "platform/spreadsheet/workbook.h"

#include <QDate>

namespace {

// Style 6 alone gives a line; 0, 14 and other values leave the side unset.
std::optional<BorderStyle> bordo(int nStile)
{
    if (nStile == 6)
        return BorderStyle::Thin;
    return std::nullopt;
}

} // namespace

// Both indexes count from zero: column 2, row 4 gives "C5".
QString RiferimentoCella(int nColonna, int nRiga)
{
    return QChar(u'A' + nColonna) + QString::number(nRiga + 1);
}

CellValue ValutaFormulaScheda(const Workbook &workbook, int nFoglio, const QString &cFormula)
{
    CellValue v;
    // Only an unreadable formula raises; one that computes to an error value is returned, and the
    // caller stores it as such.
    if (!workbook.evaluate(nFoglio, FormulaStandard(cFormula), v))
        throw SpreadsheetError(QStringLiteral("La formula \"%1\" della scheda non è valida.").arg(cFormula));
    return v;
}

QString FormulaStandard(const QString &cFormula)
{
    return formulaFromLocal(cFormula.startsWith(u'=') ? cFormula.mid(1) : cFormula);
}

void ScriviCellaScheda(
    Workbook &workbook, int nFoglio, const QString &cTesto, int nRiga, int nColonna, const AttributiCellaScheda &a)
{
    CellFormat formato;
    formato.wrap = a.lAcapo;
    formato.builtInFormat = a.nFormato;
    // Amounts in euro with the Italian separators, whatever the locale of the program that opens the workbook
    // (the built-in currency format shows the reader's own currency).
    if (a.nFormato == 7) {
        formato.builtInFormat = 0;
        formato.numberFormat = QStringLiteral("[$-410]\"€ \"#,##0.00;[$-410]-\"€ \"#,##0.00");
    }
    formato.verticalCenter = true;
    formato.bold = a.lGrassetto;
    formato.fontSize = 8;
    formato.fontName = a.cFontName;
    if (a.sfondo.isValid() && a.sfondo != QColor(Qt::white))
        formato.background = a.sfondo;
    formato.horizontal = a.nAllineamento == 2 ? HorizontalAlignment::Center
        : a.nAllineamento == 3                ? HorizontalAlignment::Right
                                              : HorizontalAlignment::Left;
    SpreadsheetCell &cella = workbook.cell(nFoglio, nRiga, nColonna);
    if (cTesto.startsWith(u'=')) {
        const CellValue v = ValutaFormulaScheda(workbook, nFoglio, cTesto);
        cella.formula = FormulaStandard(cTesto);
        // An error result keeps its text here and leaves the value empty.
        cella.error = v.isError() ? v.text : QString();
        cella.value = v.kind == CellValue::Kind::Text ? QVariant(v.text)
            : v.isError()                             ? QVariant()
                                                      : QVariant(v.number);
    } else if (!cTesto.isEmpty() && IsNumero(cTesto, true)) {
        cella.value = NumeroDaTestoTollerante(cTesto);
    } else if (const QDate d = QDate::fromString(cTesto, QStringLiteral("dd/MM/yyyy")); d.isValid()) {
        // Dates are stored as days from 30 December 1899: 01/03/1900 becomes 61.
        cella.value = double(QDate(1899, 12, 30).daysTo(d));
        // Without a date format the cell would show the bare day count.
        if (formato.builtInFormat == 0)
            formato.builtInFormat = 14;
    } else {
        cella.value = cTesto.isEmpty() ? QVariant() : QVariant(cTesto);
    }
    if (a.nUnione >= 0) {
        if (a.nUnione > 0)
            workbook.mergeCells(nFoglio, {nRiga, nColonna, nRiga, nColonna + a.nUnione});
        if (const auto b = bordo(a.nBordoUnione))
            formato.setAllBorders(*b);
        // The covered cells take the same format, so the border surrounds the whole range.
        for (int k = 1; k <= a.nUnione; ++k)
            workbook.cell(nFoglio, nRiga, nColonna + k).format = formato;
    } else {
        formato.right = bordo(a.nBordoDestro);
        formato.left = bordo(a.nBordoSinistro);
        formato.bottom = bordo(a.nBordoInferiore);
        formato.top = bordo(a.nBordoSuperiore);
    }
    cella.format = formato;
}
