/*
 * Solves the linear estimation system one unknown at a time and writes it out as readable
 * equations. The solver takes its matrices from the caller and reports through the shared state,
 * while the text is built from the matrices stored in the record.
 */
#include "sistemastima.h"

#include "common/numeri_date.h"
#include "matricemca.h"
#include "platform/dataset/clientdataset.h"

QString NomeIncognitaSistema(int nColonna)
{
    if (nColonna <= 3)
        return QString(QChar(u'x' + (nColonna - 1)));
    // Column 4 gives 'a' + 22, which is w, and column 26 gives a, the last letter left.
    if (nColonna <= 26)
        return QString(QChar(u'a' + (26 - nColonna)));
    return QStringLiteral("?");
}

double RisolviSistemaCramer(const MatriceMCA &A, const MatriceMCA &B, int k, StatoMCA &stato)
{
    if (!stato.lSistemaDiStimaApplicabile)
        return 0;
    const double d0 = A.determinante();
    if (d0 == 0) {
        stato.lErroreNelSistemaDiStima = true;
        return 0;
    }
    if (k < 1 || k > A.righe())
        return 0;
    // Column k is replaced by B in a copy, so A stays intact for the next unknown.
    MatriceMCA copia = A;
    copia.copiaDa(B, 1, 1, 1, B.righe(), k, 1);
    return copia.determinante() / d0;
}

QString TestoSistemaDiStima(const ClientDataSet &IMMOBILI)
{
    MatriceMCA A;
    MatriceMCA B;
    A.carica(IMMOBILI.fieldByName(QStringLiteral("MATRIX1")).asBytes());
    B.carica(IMMOBILI.fieldByName(QStringLiteral("MATRIX2")).asBytes());
    QStringList righe;
    for (int r = 1; r <= A.righe(); ++r) {
        QString riga = FormattaGenerale(B.valore(1, r)) + QStringLiteral(" = ");
        for (int c = 1; c <= A.colonne(); ++c) {
            const double v = A.valore(c, r);
            if (v == 0)
                continue;
            // Coefficients 1 and -1 show only their sign and letter; other negative ones bring
            // their own minus.
            if (v == 1)
                riga += (c > 1 ? QStringLiteral("+") : QString()) + NomeIncognitaSistema(c);
            else if (v == -1)
                riga += u'-' + NomeIncognitaSistema(c);
            else
                riga += (v > 0 && c > 1 ? QStringLiteral("+") : QString()) + FormattaGenerale(v)
                    + NomeIncognitaSistema(c);
        }
        righe << riga;
    }
    return righe.join(QStringLiteral("\r\n"));
}
