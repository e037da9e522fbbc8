/*
 * Stores the estimation system's numbers in one row-by-row vector, computes its determinant and
 * turns it into the stored byte stream and back. The writing and reading of single cells goes
 * through imposta and valore, which check the 1-based column and row, while the determinant works
 * on a 0-based copy and leaves the matrix as it was. salva and carica mirror each other: four
 * bounds, then the values, each number passing through scriviEsteso or leggiEsteso. A change to
 * the layout in one has to be made in the other.
 */
#include "matricemca.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Larger systems than this never come from a document: n is the number of included comparables.
constexpr int nMassimaDimensione = 1000;
// Eight bytes of significand, then two that hold the sign and the exponent.
constexpr int nByteEsteso = 10;

} // namespace

// The single cell matches the 1 by 1 size that the members start with; the vector's length must
// stay rows times columns.
MatriceMCA::MatriceMCA()
    : m_valori(1, 0.0)
{
}

// Negative sizes count as 0. The values move to a new vector because the position of a cell
// depends on the column count: cell (1, 2) is at index 2 with two columns and at index 3 with
// three.
void MatriceMCA::impostaDimensioni(int righe, int colonne)
{
    righe = std::max(righe, 0);
    colonne = std::max(colonne, 0);
    std::vector<double> valori(size_t(righe) * size_t(colonne), 0.0);
    for (int r = 0; r < std::min(righe, m_righe); ++r)
        for (int c = 0; c < std::min(colonne, m_colonne); ++c)
            valori[size_t(r) * size_t(colonne) + size_t(c)] = m_valori[size_t(r) * size_t(m_colonne) + size_t(c)];
    // The sizes change after the copy, since the loop above still needs the old column count to
    // find the old cells.
    m_righe = righe;
    m_colonne = colonne;
    m_valori = std::move(valori);
}

void MatriceMCA::imposta(int colonna, int riga, double valore)
{
    if (colonna < 1 || colonna > m_colonne || riga < 1 || riga > m_righe)
        return;
    // With four columns, column 2 of row 3 lands at (3 - 1) * 4 + (2 - 1) = 9.
    m_valori[size_t(riga - 1) * size_t(m_colonne) + size_t(colonna - 1)] = valore;
}

double MatriceMCA::valore(int colonna, int riga) const
{
    if (colonna < 1 || colonna > m_colonne || riga < 1 || riga > m_righe)
        return 0;
    return m_valori[size_t(riga - 1) * size_t(m_colonne) + size_t(colonna - 1)];
}

// Elimination on a copy, the determinant being the product of the pivots with its sign turned at
// each row swap. For rows (1, 2) and (3, 4) the scales are 2 and 4 and the ratios 0.5 and 0.75, so
// the rows swap; the pivots are then 3 and 2 - 4/3 = 2/3, giving -2.
double MatriceMCA::determinante() const
{
    const int n = m_righe;
    if (n == 0 || n != m_colonne)
        return 0;
    std::vector<double> a = m_valori;
    auto el = [&](int r, int c) -> double & { return a[size_t(r) * size_t(n) + size_t(c)]; };
    // The largest magnitude of each row. It is a divisor in the pivot choice, so a row of zeros
    // has to return before that.
    std::vector<double> scala(size_t(n), 0.0);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            scala[size_t(r)] = std::max(scala[size_t(r)], std::fabs(el(r, c)));
        if (scala[size_t(r)] == 0)
            return 0;
    }
    double det = 1;
    for (int k = 0; k < n; ++k) {
        int p = k;
        // Starts below any ratio, so a column of zeros still selects row k and reaches the pivot
        // check.
        double migliore = -1;
        for (int r = k; r < n; ++r) {
            const double rapporto = std::fabs(el(r, k)) / scala[size_t(r)];
            if (rapporto > migliore) {
                migliore = rapporto;
                p = r;
            }
        }
        if (std::fabs(el(p, k)) < 1e-100)
            return 0;
        if (p != k) {
            for (int c = 0; c < n; ++c)
                std::swap(el(p, c), el(k, c));
            // The scale belongs to its row and must move with it, or later ratios would use
            // another row's scale.
            std::swap(scala[size_t(p)], scala[size_t(k)]);
            det = -det;
        }
        const double pivot = el(k, k);
        det *= pivot;
        for (int r = k + 1; r < n; ++r) {
            const double f = el(r, k) / pivot;
            if (f == 0)
                continue;
            for (int c = k; c < n; ++c)
                el(r, c) -= f * el(k, c);
        }
    }
    return det;
}

void MatriceMCA::copiaDa(
    const MatriceMCA &origine, int colonnaDa, int rigaDa, int colonnaA, int rigaA, int colonna, int riga)
{
    for (int r = rigaDa; r <= rigaA; ++r) {
        for (int c = colonnaDa; c <= colonnaA; ++c) {
            if (c < 1 || c > origine.m_colonne || r < 1 || r > origine.m_righe)
                continue;
            imposta(colonna + c - colonnaDa, riga + r - rigaDa, origine.valore(c, r));
        }
    }
}

QByteArray MatriceMCA::salva() const
{
    // An empty dimension is written as the bounds 0 to 0, with its one (zero) value.
    const int primaRiga = std::min(1, m_righe);
    const int primaColonna = std::min(1, m_colonne);
    // A matrix with no rows and three columns gets row bounds 0 to 0 and three values; valore
    // returns 0 for row 0, so they are zeros. A 2 by 2 matrix takes 40 + 40 = 80 bytes.
    const qsizetype nValori = qsizetype(m_righe - primaRiga + 1) * qsizetype(m_colonne - primaColonna + 1);
    QByteArray stream(4 * nByteEsteso + nValori * nByteEsteso, '\0');
    char *p = stream.data();
    for (const int limite : {primaRiga, m_righe, primaColonna, m_colonne}) {
        scriviEsteso(limite, p);
        p += nByteEsteso;
    }
    for (int r = primaRiga; r <= m_righe; ++r) {
        for (int c = primaColonna; c <= m_colonne; ++c) {
            scriviEsteso(valore(c, r), p);
            p += nByteEsteso;
        }
    }
    return stream;
}

bool MatriceMCA::carica(const QByteArray &stream)
{
    // Emptied first, so that each failure return leaves a 0 by 0 matrix.
    impostaDimensioni(0, 0);
    if (stream.size() < 4 * nByteEsteso)
        return false;
    int limiti[4];
    for (int i = 0; i < 4; ++i) {
        const double v = std::round(leggiEsteso(stream.constData() + i * nByteEsteso));
        // Written as a negated range test so that a NaN bound is refused too, before the
        // conversion to int.
        if (!(v >= 0 && v <= nMassimaDimensione))
            return false;
        limiti[i] = int(v);
    }
    const int primaRiga = limiti[0], ultimaRiga = limiti[1], primaColonna = limiti[2], ultimaColonna = limiti[3];
    impostaDimensioni(ultimaRiga, ultimaColonna);
    qsizetype posizione = 4 * nByteEsteso;
    // A first bound of 0 is walked like the others: imposta ignores the cell but the position
    // still advances past its value.
    for (int r = primaRiga; r <= ultimaRiga; ++r) {
        for (int c = primaColonna; c <= ultimaColonna; ++c) {
            if (posizione + nByteEsteso > stream.size())
                return true;
            imposta(c, r, leggiEsteso(stream.constData() + posizione));
            posizione += nByteEsteso;
        }
    }
    return true;
}

// The extended format stores the leading 1 that a double leaves implicit, so it is set in bit 63
// and the 52 fraction bits move up by 11. For 1.0 the exponent 1023 becomes 16383, and the bytes
// are seven 00, then 80, FF, 3F.
void MatriceMCA::scriviEsteso(double valore, char *destinazione)
{
    quint64 bit = 0;
    std::memcpy(&bit, &valore, sizeof bit);
    const quint16 segno = quint16((bit >> 63) & 1u);
    const int esponente = int((bit >> 52) & 0x7FF);
    quint64 frazione = bit & ((quint64(1) << 52) - 1);
    quint16 esponenteEsteso = 0;
    quint64 significando = 0;
    if (esponente == 0x7FF) {
        esponenteEsteso = 0x7FFF;
        significando = (quint64(1) << 63) | (frazione << 11);
    } else if (esponente != 0) {
        esponenteEsteso = quint16(esponente - 1023 + 16383);
        significando = (quint64(1) << 63) | (frazione << 11);
    } else if (frazione != 0) {
        // Subnormal double: normal in the wider exponent range.
        int e = -1022;
        significando = frazione << 11;
        // Each shift towards bit 63 is paid for with one less in the exponent. The smallest double
        // has fraction 1, takes 52 shifts and ends at exponent -1074.
        while (!(significando & (quint64(1) << 63))) {
            significando <<= 1;
            --e;
        }
        esponenteEsteso = quint16(e + 16383);
    }
    const quint16 alto = quint16((segno << 15) | esponenteEsteso);
    for (int i = 0; i < 8; ++i)
        destinazione[i] = char((significando >> (8 * i)) & 0xFF);
    destinazione[8] = char(alto & 0xFF);
    destinazione[9] = char(alto >> 8);
}

// The significand is read as a whole number, hence the extra 63 in the exponent: for 1.0 it is
// 2^63 times 2^-63. Converting it to double rounds away bits beyond a double's 53.
double MatriceMCA::leggiEsteso(const char *origine)
{
    quint64 significando = 0;
    for (int i = 0; i < 8; ++i)
        significando |= quint64(quint8(origine[i])) << (8 * i);
    const quint16 alto = quint16(quint8(origine[8]) | (quint16(quint8(origine[9])) << 8));
    const bool negativo = alto & 0x8000;
    const int esponente = alto & 0x7FFF;
    double v;
    if (esponente == 0x7FFF)
        v = (significando << 1) ? std::nan("") : HUGE_VAL;
    else if (esponente == 0 && significando == 0)
        v = 0;
    else
        v = std::ldexp(double(significando), (esponente == 0 ? 1 : esponente) - 16383 - 63);
    return negativo ? -v : v;
}
