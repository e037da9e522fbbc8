/*
 * Writes one formatted cell into a workbook's sheet, translating integer codes for borders,
 * alignment and number format into the library's types. ScriviCellaFoglio merges first, then
 * builds a fresh CellFormat and assigns it together with the parsed value, and sets the borders of
 * a merge last. That order matters, because the assignment replaces the cell's whole format and
 * would wipe borders set earlier.
 */
#include "foglio_calcolo.h"

#include "platform/core/formatsettings.h"
#include "platform/spreadsheet/workbook.h"

#include <QRegularExpression>
#include <array>

namespace {

// Codes start at 1, so 6 reads index 5, Thin. Code 14 gives BorderStyle::None as a set value,
// while 0 and codes out of range give nullopt, which leaves the border unset.
std::optional<BorderStyle> Bordo(int nStile)
{
    static constexpr std::array<BorderStyle, 14> stili {BorderStyle::Hair, BorderStyle::Dotted, BorderStyle::DashDotDot,
        BorderStyle::DashDot, BorderStyle::Dashed, BorderStyle::Thin, BorderStyle::MediumDashDotDot,
        BorderStyle::SlantDashDot, BorderStyle::MediumDashDot, BorderStyle::MediumDashed, BorderStyle::Medium,
        BorderStyle::Thick, BorderStyle::Double, BorderStyle::None};
    if (nStile < 1 || nStile > int(stili.size()))
        return std::nullopt;
    return stili[size_t(nStile - 1)];
}

HorizontalAlignment Allineamento(int nAllineamento)
{
    // The cast relies on the codes being the enumerators' own values, with Distributed the highest
    // accepted; other codes fall back to General.
    if (nAllineamento < 0 || nAllineamento > int(HorizontalAlignment::Distributed))
        return HorizontalAlignment::General;
    return HorizontalAlignment(nAllineamento);
}

void ImpostaFormatoNumero(CellFormat &formato, int nFormato)
{
    switch (nFormato) {
    case 100:
        formato.builtInFormat = 1;
        break;
    case 101:
        formato.numberFormat = QStringLiteral("#,#0.0");
        break;
    case 102:
        formato.builtInFormat = 4;
        break;
    case 103:
        formato.numberFormat = QStringLiteral("#,###0.000");
        break;
    case 104:
        formato.numberFormat = QStringLiteral("#,####0.0000");
        break;
    default:
        formato.builtInFormat = nFormato;
    }
}

// The value a typed text gives: a number when it reads as one (thousands separators only in groups of three;
// whole numbers with leading zeros, such as postal codes, stay texts), the text otherwise.
QVariant ValoreCella(const QString &cTesto)
{
    const FormatSettings &formato = FormatSettings::current();
    // Escaped because a separator such as the point would otherwise match any character in the
    // pattern.
    const QString decimale = QRegularExpression::escape(QString(formato.decimalSeparator));
    const QString migliaia = QRegularExpression::escape(QString(formato.thousandSeparator));
    // With a point for thousands and a comma for decimals, 1.234,5 matches and becomes 1234.5,
    // while 1.23, 007 and ,5 do not match and stay texts.
    const QRegularExpression numero(QStringLiteral("^\\s*([-+]?)(0|[1-9]\\d*|[1-9]\\d{0,2}(?:%1\\d{3})+)"
                                                   "(?:%2(\\d+))?\\s*$")
                                        .arg(migliaia, decimale));
    const QRegularExpressionMatch m = numero.match(cTesto);
    if (!m.hasMatch())
        return cTesto;
    QString intero = m.captured(2);
    intero.remove(formato.thousandSeparator);
    const QString testo = m.captured(1) + intero + (m.captured(3).isEmpty() ? QString() : u'.' + m.captured(3));
    bool ok = false;
    const double valore = testo.toDouble(&ok);
    // A run of digits too large for a double fails the conversion and is kept as text.
    return ok ? QVariant(valore) : QVariant(cTesto);
}

} // namespace

void ScriviCellaFoglio(Workbook &foglio, int nFoglio, const QString &cTesto, int nRiga, int &nColonna,
    int nAllineamento, const QColor &coloreCarattere, double nDimensione, int nStile, const QColor &coloreSfondo,
    int nFormato, int nBordoSopra, int nBordoSotto, int nBordoSinistra, int nBordoDestra, bool lUnisci,
    int nColonneUnite, int nRigheUnite, int nBordoUnione, bool lACapo)
{
    // Negative counts are treated as 0, so the range cannot be inverted. From column 2 with
    // nColonneUnite 3 the last column is 5.
    const int nUltimaColonna = nColonna + std::max(0, nColonneUnite);
    const int nUltimaRiga = nRiga + std::max(0, nRigheUnite);
    if (lUnisci) {
        foglio.mergeCells(nFoglio, CellRange {nRiga, nColonna, nUltimaRiga, nUltimaColonna});
        for (int c = nColonna + 1; c <= nUltimaColonna; ++c)
            foglio.cell(nFoglio, nRiga, c);
        for (int r = nRiga + 1; r <= nUltimaRiga; ++r)
            foglio.cell(nFoglio, r, nColonna);
    }

    SpreadsheetCell &cella = foglio.cell(nFoglio, nRiga, nColonna);
    CellFormat formato;
    ImpostaFormatoNumero(formato, nFormato);
    formato.bold = nStile & fsBold;
    formato.italic = nStile & fsItalic;
    formato.underline = nStile & fsUnderline;
    formato.strikeOut = nStile & fsStrikeOut;
    formato.fontSize = nDimensione;
    if (coloreCarattere.isValid() && coloreCarattere.rgb() != QColor(Qt::black).rgb())
        formato.fontColour = coloreCarattere;
    if (coloreSfondo.isValid() && coloreSfondo.rgb() != QColor(Qt::white).rgb())
        formato.background = coloreSfondo;
    if (!lUnisci) {
        formato.top = Bordo(nBordoSopra);
        formato.bottom = Bordo(nBordoSotto);
        formato.left = Bordo(nBordoSinistra);
        formato.right = Bordo(nBordoDestra);
    }
    formato.horizontal = Allineamento(nAllineamento);
    formato.verticalCenter = true;
    formato.wrap = lACapo;
    cella.format = formato;
    cella.value = ValoreCella(cTesto);

    if (lUnisci) {
        // Code 0 or one out of range skips the borders, and so does a count of 0 for its own
        // direction. When both counts are positive the top left cell is styled by both loops, to
        // the same effect.
        if (const auto bordo = Bordo(nBordoUnione)) {
            if (nColonneUnite > 0) {
                for (int c = nColonna; c <= nUltimaColonna; ++c)
                    foglio.cell(nFoglio, nRiga, c).format.setAllBorders(*bordo);
            }
            if (nRigheUnite > 0) {
                for (int r = nRiga; r <= nUltimaRiga; ++r)
                    foglio.cell(nFoglio, r, nColonna).format.setAllBorders(*bordo);
            }
        }
    }
    // From column 2 with nColonneUnite 3 this gives 3, still inside the merged range; moving past
    // it is up to the caller.
    ++nColonna;
}
