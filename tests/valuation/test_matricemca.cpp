/*
 * Checks the matrix behind the estimate system, from its arithmetic to its stored form. The tests
 * build matrices from nested lists, take determinants, solve for single unknowns and compare the
 * saved bytes with ones put together from ten-byte extended numbers. Reading is tested on whole,
 * cut and damaged streams. The last tests store a coefficient matrix and a column of constants in
 * a property and read the system back as text.
 */
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/matricemca.h"
#include "valuation/sistemastima.h"

#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds a matrix from rows written as they look on paper. The setter takes the column first and
// counts from 1, so righe[0][1] goes to imposta(2, 1, ...). The width comes from the first row,
// and an empty list gives 0 by 0.
MatriceMCA matrice(const std::vector<std::vector<double>> &righe)
{
    MatriceMCA m;
    m.impostaDimensioni(int(righe.size()), righe.empty() ? 0 : int(righe[0].size()));
    for (size_t r = 0; r < righe.size(); ++r)
        for (size_t c = 0; c < righe[r].size(); ++c)
            m.imposta(int(c + 1), int(r + 1), righe[r][c]);
    return m;
}

// The ten stored bytes of one number, used to compose the expected streams. scriviEsteso writes
// into the caller's buffer, which must have room for all ten.
QByteArray esteso(double v)
{
    QByteArray b(10, '\0');
    MatriceMCA::scriviEsteso(v, b.data());
    return b;
}

TEST(MatriceMCA, StartsOneByOneAndIgnoresCellsOutside)
{
    MatriceMCA m;
    EXPECT_EQ(m.righe(), 1);
    EXPECT_EQ(m.colonne(), 1);
    EXPECT_EQ(m.valore(1, 1), 0);
    // Column 2 and column 0 both lie outside a 1 by 1 matrix. The writes have no effect, and a
    // read from outside gives 0.
    m.imposta(2, 1, 5);
    m.imposta(0, 1, 5);
    EXPECT_EQ(m.valore(2, 1), 0);
    m.imposta(1, 1, 7);
    // The size is given as rows, then columns, the reverse of the order used for a cell: valore(3,
    // 2) is column 3 of row 2.
    m.impostaDimensioni(2, 3);
    EXPECT_EQ(m.valore(1, 1), 7) << "a kept cell keeps its value";
    EXPECT_EQ(m.valore(3, 2), 0);
}

// An expected value of 0 asks for an exact match; other values are compared with a relative
// tolerance.
struct CasoDeterminante {
    const char *name;
    std::vector<std::vector<double>> righe;
    double atteso;
};
VALTOR_PRINT_CASE_NAME(CasoDeterminante)

class DeterminanteMCA : public testing::TestWithParam<CasoDeterminante> { };

TEST_P(DeterminanteMCA, IsExact)
{
    const double d = matrice(GetParam().righe).determinante();
    // The tolerance scales with the expected value and would shrink to 0 here, so the zero cases
    // are compared directly.
    if (GetParam().atteso == 0)
        EXPECT_EQ(d, 0.0) << "a singular matrix gives exactly 0";
    else
        EXPECT_NEAR(d, GetParam().atteso, 1e-9 * std::fabs(GetParam().atteso));
}

// Noto3x3 expands along its last row to 1 x (1 x 2 - 1 x 3) = -1. ScambioDiRighe has a zero in the
// first pivot place, so rows must be exchanged and the sign turned. SistemaDiStima gives 1 x (0 +
// 1) - 1 x (-1 - 1) = 3. A matrix that is not square has no determinant and answers 0.
INSTANTIATE_TEST_SUITE_P(Casi, DeterminanteMCA,
    testing::Values(CasoDeterminante {"RigaTuttaZero", {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}, 0},
        // The product of the pivots would be 1e-202: below the threshold it is 0.
        CasoDeterminante {"PivotSottoSoglia", {{1e-101, 0}, {0, 1e-101}}, 0},
        CasoDeterminante {"ColonneUguali", {{1, 1}, {2, 2}}, 0},
        CasoDeterminante {"Noto3x3", {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}}, -1},
        CasoDeterminante {"ScambioDiRighe", {{0, 1}, {1, 0}}, -1},
        CasoDeterminante {"SistemaDiStima", {{1, 1, 0}, {1, 0, 1}, {1, -1, -1}}, 3},
        CasoDeterminante {"NonQuadrata", {{1, 2, 3}, {4, 5, 6}}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RisolviSistemaCramer, SolvesAKnown3x3)
{
    // 2x + y + z = 7, x + 3y + 2z = 13, x = 1: x = 1, y = 2, z = 3.
    const MatriceMCA A = matrice({{2, 1, 1}, {1, 3, 2}, {1, 0, 0}});
    // The constants form a single column. For the second unknown they replace column 2 of A, whose
    // determinant then is -2; divided by the -1 of A itself this gives 2.
    const MatriceMCA B = matrice({{7}, {13}, {1}});
    StatoMCA stato;
    EXPECT_NEAR(RisolviSistemaCramer(A, B, 1, stato), 1, 1e-12);
    EXPECT_NEAR(RisolviSistemaCramer(A, B, 2, stato), 2, 1e-12);
    EXPECT_NEAR(RisolviSistemaCramer(A, B, 3, stato), 3, 1e-12);
    EXPECT_FALSE(stato.lErroreNelSistemaDiStima);
    // The flag is checked before this call, so it speaks for the three valid unknowns alone.
    EXPECT_EQ(RisolviSistemaCramer(A, B, 4, stato), 0) << "no unknown beyond the matrix";
}

TEST(RisolviSistemaCramer, SingularSetsTheErrorAndNotApplicableGivesZero)
{
    const MatriceMCA singolare = matrice({{1, 2}, {1, 2}});
    const MatriceMCA B = matrice({{5}, {6}});
    StatoMCA stato;
    EXPECT_EQ(RisolviSistemaCramer(singolare, B, 1, stato), 0);
    // The result 0 could also be a true solution; the flag is what tells the caller that the
    // system cannot be solved.
    EXPECT_TRUE(stato.lErroreNelSistemaDiStima);

    StatoMCA nonApplicabile;
    nonApplicabile.lSistemaDiStimaApplicabile = false;
    // The identity matrix would give 5 for the first unknown, so the 0 shows that nothing was
    // solved once the system was marked not applicable.
    EXPECT_EQ(RisolviSistemaCramer(matrice({{1, 0}, {0, 1}}), B, 1, nonApplicabile), 0);
    EXPECT_FALSE(nonApplicabile.lErroreNelSistemaDiStima) << "not applicable is no error";
}

struct CasoEsteso {
    const char *name;
    double valore;
    QByteArray byte;
};
VALTOR_PRINT_CASE_NAME(CasoEsteso)

class EstesoMCA : public testing::TestWithParam<CasoEsteso> { };

// Writing and reading are tested apart: the reader gets the expected bytes, not those just
// written, so two matching mistakes cannot cancel out. Hex text makes a failure readable.
TEST_P(EstesoMCA, WritesTheX87LayoutAndReadsItBack)
{
    EXPECT_EQ(esteso(GetParam().valore).toHex(' '), GetParam().byte.toHex(' '));
    EXPECT_EQ(MatriceMCA::leggiEsteso(GetParam().byte.constData()), GetParam().valore);
}

INSTANTIATE_TEST_SUITE_P(Casi, EstesoMCA,
    testing::Values(CasoEsteso {"Zero", 0, QByteArray::fromHex("00000000000000000000")},
        CasoEsteso {"Uno", 1, QByteArray::fromHex("0000000000000080ff3f")},
        CasoEsteso {"Tre", 3, QByteArray::fromHex("00000000000000c00040")},
        CasoEsteso {"MenoMezzo", -0.5, QByteArray::fromHex("0000000000000080febf")},
        CasoEsteso {"Prezzo255000", 255000, QByteArray::fromHex("00000000000006f91040")},
        CasoEsteso {"UnDecimo", 0.1, QByteArray::fromHex("00d0ccccccccccccfb3f")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EstesoMCA, MatchesTheMachinesLongDouble)
{
    // The comparison makes sense just where long double has the 64-bit mantissa; elsewhere its
    // memory looks different.
    if (LDBL_MANT_DIG != 64)
        GTEST_SKIP() << "long double is not the x87 extended type here";
    for (const double v : {1.0, -1.0, 2.5, 1e-300, -123456789.125, 4.9e-324, 1e300, 185000.0, 0.3}) {
        long double l = v;
        QByteArray atteso(10, '\0');
        // The variable may occupy more than ten bytes because of padding, so just the first ten,
        // which hold the number, are copied.
        std::memcpy(atteso.data(), &l, 10);
        EXPECT_EQ(esteso(v).toHex(), atteso.toHex()) << v;
        // Each double, even the smallest subnormal in the list, fits into the extended type
        // without loss, so exact equality can be asked.
        EXPECT_EQ(MatriceMCA::leggiEsteso(atteso.constData()), v) << v;
    }
}

TEST(StreamMCA, ThreeByThreeSystemTakes130And70Bytes)
{
    const MatriceMCA A = matrice({{1, 1, 0}, {1, 0, 1}, {1, -1, -1}});
    const MatriceMCA B = matrice({{255000}, {260000}, {235000}});
    const QByteArray a = A.salva();
    const QByteArray b = B.salva();
    // Four bounds and nine values make 13 numbers of 10 bytes, hence 130; the column of constants
    // has 4 + 3 = 7 numbers, hence 70.
    ASSERT_EQ(a.size(), 130);
    ASSERT_EQ(b.size(), 70);
    // Bounds: first row, last row, first column, last column.
    EXPECT_EQ(a.mid(0, 40), esteso(1) + esteso(3) + esteso(1) + esteso(3));
    EXPECT_EQ(b.mid(0, 40), esteso(1) + esteso(3) + esteso(1) + esteso(1));
    // Values row by row.
    EXPECT_EQ(a.mid(40),
        esteso(1) + esteso(1) + esteso(0) + esteso(1) + esteso(0) + esteso(1) + esteso(1) + esteso(-1) + esteso(-1));
    EXPECT_EQ(b.mid(40), esteso(255000) + esteso(260000) + esteso(235000));

    MatriceMCA letta;
    // The target starts as 1 by 1 and takes its size from the bounds in the stream. Saving it
    // again must give identical bytes.
    ASSERT_TRUE(letta.carica(a));
    EXPECT_EQ(letta.righe(), 3);
    EXPECT_EQ(letta.colonne(), 3);
    EXPECT_EQ(letta.valore(3, 3), -1);
    EXPECT_EQ(letta.salva(), a);
}

TEST(StreamMCA, EmptySystemWritesZeroBoundsAndOneValue)
{
    MatriceMCA A;
    A.impostaDimensioni(0, 0);
    MatriceMCA B;
    B.impostaDimensioni(0, 1);
    // A matrix without rows still writes one value after the bounds, so its stream has 50 bytes.
    // On reading, the bounds 0 to 0 mean no rows and not a single row.
    EXPECT_EQ(A.salva(), esteso(0) + esteso(0) + esteso(0) + esteso(0) + esteso(0));
    EXPECT_EQ(B.salva(), esteso(0) + esteso(0) + esteso(1) + esteso(1) + esteso(0));
    MatriceMCA letta;
    EXPECT_TRUE(letta.carica(B.salva()));
    EXPECT_EQ(letta.righe(), 0);
}

TEST(StreamMCA, ShortOrDamagedStreams)
{
    const QByteArray intero = matrice({{1, 2}, {3, 4}}).salva();
    MatriceMCA corta;
    // A stream that ends early is accepted as long as the bounds are whole: the 25 bytes after
    // them hold two full values, and the incomplete third is not used.
    ASSERT_TRUE(corta.carica(intero.left(40 + 25))) << "two values and half of the third";
    EXPECT_EQ(corta.righe(), 2);
    EXPECT_EQ(corta.valore(1, 1), 1);
    EXPECT_EQ(corta.valore(2, 1), 2);
    EXPECT_EQ(corta.valore(1, 2), 0) << "cells not read stay 0";

    MatriceMCA danneggiata;
    EXPECT_FALSE(danneggiata.carica(esteso(1) + esteso(1e12) + esteso(1) + esteso(1e12)))
        << "bounds no document holds are refused, not allocated";
    // After a refusal the matrix is empty, not the 1 by 1 it was before.
    EXPECT_EQ(danneggiata.righe(), 0);
    // Three bytes cannot hold even the first bound.
    EXPECT_FALSE(danneggiata.carica(QByteArray("abc")));
}

TEST(TestoSistemaDiStima, OneEquationPerRow)
{
    // The decimal comma in the expected text comes from these settings; the grouping point is not
    // used, as 185000 shows.
    ScopedFormatSettings formato(u',', u'.');
    ClientDataSet immobili;
    defineFields(immobili, layoutOf(DocTable::IMMOBILI), TableLayout::Form::Loaded);
    immobili.createDataSet();
    immobili.append();
    immobili.fieldByName("MATRIX1").setAsBytes(matrice({{1, 2, -1}, {1, -0.5, 0}, {1, 0, 0}}).salva());
    immobili.fieldByName("MATRIX2").setAsBytes(matrice({{185000}, {190000.5}, {200000}}).salva());
    immobili.post();
    // The constant is written first. A coefficient of 1 or -1 leaves just its sign, one of 0 drops
    // the unknown, so the row 1, 2, -1 becomes x+2y-z.
    EXPECT_EQ(TestoSistemaDiStima(immobili), "185000 = x+2y-z\r\n190000,5 = x-0,5y\r\n200000 = x");

    immobili.edit();
    immobili.fieldByName("MATRIX1").clear();
    immobili.fieldByName("MATRIX2").clear();
    immobili.post();
    EXPECT_EQ(TestoSistemaDiStima(immobili), "") << "no stored system, no text";
}

TEST(TestoSistemaDiStima, NamesTheUnknownsBackwardsFromW)
{
    ClientDataSet immobili;
    defineFields(immobili, layoutOf(DocTable::IMMOBILI), TableLayout::Form::Loaded);
    immobili.createDataSet();
    immobili.append();
    MatriceMCA A;
    // One equation with six unknowns, all with coefficient 1, so that the text shows nothing but
    // the letters: after x, y and z they run back from w to u.
    A.impostaDimensioni(1, 6);
    for (int c = 1; c <= 6; ++c)
        A.imposta(c, 1, 1);
    immobili.fieldByName("MATRIX1").setAsBytes(A.salva());
    immobili.fieldByName("MATRIX2").setAsBytes(matrice({{10}}).salva());
    immobili.post();
    EXPECT_EQ(TestoSistemaDiStima(immobili), "10 = x+y+z+w+v+u");
}

} // namespace
