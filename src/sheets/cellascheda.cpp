#include "cellascheda.h"

#include "common/numeri_date.h"
#include "platform/spreadsheet/workbook.h"

#include <QDate>
#include <cmath>

namespace {

std::optional<BorderStyle> bordo(int nStile)
{
    if (nStile == 6)
        return BorderStyle::Thin;
    return std::nullopt;
}

// A recursive reader of the sheet formulas: + - * / ^, unary minus, brackets, numbers, references, ranges inside
// SOMMA, ARROTONDA(x;n).
class Lettore {
public:
    Lettore(const Workbook &workbook, int nFoglio, const QString &testo)
        : m_workbook(workbook)
        , m_nFoglio(nFoglio)
        , m_testo(testo)
    {
    }

    double formula()
    {
        if (m_i < m_testo.size() && m_testo[m_i] == u'=')
            ++m_i;
        const double v = somma();
        spazi();
        if (m_i != m_testo.size())
            errore();
        return v;
    }

private:
    [[noreturn]] void errore() const
    {
        throw SpreadsheetError(QStringLiteral("La formula \"%1\" non è valida.").arg(m_testo));
    }
    void spazi()
    {
        while (m_i < m_testo.size() && m_testo[m_i].isSpace())
            ++m_i;
    }
    bool segno(QChar c)
    {
        spazi();
        if (m_i < m_testo.size() && m_testo[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    double somma()
    {
        double v = prodotto();
        for (;;) {
            if (segno(u'+'))
                v += prodotto();
            else if (segno(u'-'))
                v -= prodotto();
            else
                return v;
        }
    }
    double prodotto()
    {
        double v = potenza();
        for (;;) {
            if (segno(u'*')) {
                v *= potenza();
            } else if (segno(u'/')) {
                const double d = potenza();
                v = d == 0 ? 0 : v / d;
            } else {
                return v;
            }
        }
    }
    double potenza()
    {
        const double base = unario();
        return segno(u'^') ? std::pow(base, potenza()) : base;
    }
    double unario()
    {
        if (segno(u'-'))
            return -unario();
        if (segno(u'+'))
            return unario();
        return primario();
    }
    // A reference at the position: column letters and row digits.
    bool riferimento(int &nColonna, int &nRiga)
    {
        spazi();
        qsizetype j = m_i;
        int colonna = 0;
        while (j < m_testo.size() && m_testo[j] >= u'A' && m_testo[j] <= u'Z')
            colonna = colonna * 26 + (m_testo[j++].unicode() - u'A' + 1);
        const qsizetype inizioRiga = j;
        while (j < m_testo.size() && m_testo[j].isDigit())
            ++j;
        if (colonna == 0 || j == inizioRiga || (j < m_testo.size() && m_testo[j] == u'('))
            return false;
        nColonna = colonna - 1;
        nRiga = m_testo.mid(inizioRiga, j - inizioRiga).toInt() - 1;
        m_i = j;
        return true;
    }
    double valoreCella(int nColonna, int nRiga) const
    {
        const SpreadsheetCell *c = m_workbook.findCell(m_nFoglio, nRiga, nColonna);
        if (!c || c->value.isNull())
            return 0;
        bool ok = false;
        const double v = c->value.toDouble(&ok);
        return c->value.typeId() == QMetaType::QString ? 0 : (ok ? v : 0);
    }
    double primario()
    {
        spazi();
        if (segno(u'(')) {
            const double v = somma();
            if (!segno(u')'))
                errore();
            return v;
        }
        for (const char *nome : {"ARROTONDA", "SOMMA"}) {
            const QString n = QString::fromLatin1(nome) + u'(';
            if (m_testo.mid(m_i, n.size()).compare(n, Qt::CaseInsensitive) == 0) {
                m_i += n.size();
                return qstrcmp(nome, "SOMMA") == 0 ? funzioneSomma() : funzioneArrotonda();
            }
        }
        int nColonna = 0, nRiga = 0;
        if (riferimento(nColonna, nRiga))
            return valoreCella(nColonna, nRiga);
        qsizetype j = m_i;
        while (j < m_testo.size() && (m_testo[j].isDigit() || m_testo[j] == u',' || m_testo[j] == u'.'))
            ++j;
        if (j == m_i)
            errore();
        bool ok = false;
        const double v = QString(m_testo.mid(m_i, j - m_i)).replace(u',', u'.').toDouble(&ok);
        if (!ok)
            errore();
        m_i = j;
        return v;
    }
    double funzioneSomma()
    {
        double totale = 0;
        do {
            int c1 = 0, r1 = 0;
            if (riferimento(c1, r1)) {
                int c2 = c1, r2 = r1;
                if (segno(u':') && !riferimento(c2, r2))
                    errore();
                for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
                        totale += valoreCella(c, r);
            } else {
                totale += somma();
            }
        } while (segno(u';'));
        if (!segno(u')'))
            errore();
        return totale;
    }
    double funzioneArrotonda()
    {
        const double v = somma();
        if (!segno(u';'))
            errore();
        const int n = int(std::lround(somma()));
        if (!segno(u')'))
            errore();
        return ArrotondaSemplice(v, n);
    }

    const Workbook &m_workbook;
    int m_nFoglio;
    QString m_testo;
    qsizetype m_i = 0;
};

} // namespace

QString RiferimentoCella(int nColonna, int nRiga)
{
    return QChar(u'A' + nColonna) + QString::number(nRiga + 1);
}

double ValutaFormulaScheda(const Workbook &workbook, int nFoglio, const QString &cFormula)
{
    return Lettore(workbook, nFoglio, cFormula).formula();
}

QString FormulaStandard(const QString &cFormula)
{
    QString f = cFormula.startsWith(u'=') ? cFormula.mid(1) : cFormula;
    f.replace(QStringLiteral("ARROTONDA("), QStringLiteral("ROUND("), Qt::CaseInsensitive);
    f.replace(QStringLiteral("SOMMA("), QStringLiteral("SUM("), Qt::CaseInsensitive);
    f.replace(u',', u'.');
    f.replace(u';', u',');
    return f;
}

void ScriviCellaScheda(
    Workbook &workbook, int nFoglio, const QString &cTesto, int nRiga, int nColonna, const AttributiCellaScheda &a)
{
    CellFormat formato;
    formato.wrap = a.lAcapo;
    formato.builtInFormat = a.nFormato;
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
        cella.value = ValutaFormulaScheda(workbook, nFoglio, cTesto);
        cella.formula = FormulaStandard(cTesto);
    } else if (!cTesto.isEmpty() && IsNumero(cTesto, true)) {
        cella.value = NumeroDaTestoTollerante(cTesto);
    } else if (const QDate d = QDate::fromString(cTesto, QStringLiteral("dd/MM/yyyy")); d.isValid()) {
        cella.value = double(QDate(1899, 12, 30).daysTo(d));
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
