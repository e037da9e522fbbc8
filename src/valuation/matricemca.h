#pragma once

#include <QByteArray>
#include <vector>

// Matrix of doubles addressed by (column, row), both from 1, as the estimation system of the market
// comparison keeps it. Its stream is the one stored in MATRIX1 and MATRIX2 of IMMOBILI: four bounds (first
// row, last row, first column, last column) and then the values row by row, every number an 80-bit extended
// float, little-endian.
class MatriceMCA {
public:
    MatriceMCA(); // 1 by 1, zero

    int righe() const { return m_righe; }
    int colonne() const { return m_colonne; }
    // New cells are 0; cells that remain keep their value.
    void impostaDimensioni(int righe, int colonne);
    void impostaRighe(int righe) { impostaDimensioni(righe, m_colonne); }
    void impostaColonne(int colonne) { impostaDimensioni(m_righe, colonne); }

    // Outside the matrix: the write is ignored, the read gives 0.
    void imposta(int colonna, int riga, double valore);
    double valore(int colonna, int riga) const;

    // LU decomposition with scaled partial pivoting; exactly 0 when a row is all 0 or a pivot's magnitude
    // falls below 1e-100. A matrix that is not square gives 0.
    double determinante() const;

    // Copies the block of origine from (colonnaDa, rigaDa) to (colonnaA, rigaA) into this matrix from
    // (colonna, riga); cells outside either matrix are skipped.
    void copiaDa(const MatriceMCA &origine, int colonnaDa, int rigaDa, int colonnaA, int rigaA, int colonna, int riga);

    QByteArray salva() const;
    // Takes the size from the stream's bounds and reads as many values as the stream holds (the rest stay 0).
    // False, with an empty matrix, when the stream has no bounds or bounds no document can hold.
    bool carica(const QByteArray &stream);

    // The 80-bit extended form of a double and back (10 bytes, little-endian).
    static void scriviEsteso(double valore, char *destinazione);
    static double leggiEsteso(const char *origine);

private:
    int m_righe = 1;
    int m_colonne = 1;
    std::vector<double> m_valori; // row by row
};
