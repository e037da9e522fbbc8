/*
 * Checks the conversions of a QVariant field value to boolean, integer and real. The main suite
 * combines each value of the table with two pairs of separators, so the texts are tried both as
 * "12,7" and as "12.7". A last test covers texts that are not a boolean at all, for which the
 * boolean conversion throws and the integer one gives 0.
 */
#include "common/varianti.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"
#include "testsupport.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

struct CasoVariant {
    const char *name;
    QVariant valore;
    int booleano; // 0, 1, or -1 when the value is no boolean
    qint64 intero;
    // Stays 0 for texts, integers and booleans: in this table only a floating value converts to a
    // real, so 42 gives 0 and 12.75 gives 12.75.
    double reale;
};
VALTOR_PRINT_CASE_NAME(CasoVariant)

struct Separatori {
    const char *name;
    QChar decimale;
    QChar migliaia;
};

class Varianti : public ::testing::TestWithParam<std::tuple<CasoVariant, Separatori>> { };

TEST_P(Varianti, ConvertFieldValues)
{
    const auto &[c, s] = GetParam();
    ScopedFormatSettings impostazioni(s.decimale, s.migliaia);
    // Texts are written with Italian separators and turned into those under test.
    QVariant valore = c.valore;
    // A null text is left alone, because assigning a string would make it a non-null empty text,
    // which throws as a boolean instead of giving false.
    if (valore.typeId() == QMetaType::QString && !valore.isNull() && s.decimale == u'.') {
        QString testo = valore.toString();
        // Both separators are exchanged in one pass, so "1.234,5" becomes "1,234.5"; two
        // successive replacements would merge them.
        for (QChar &ch : testo)
            ch = ch == u',' ? u'.' : ch == u'.' ? u',' : ch;
        valore = testo;
    }
    if (c.booleano < 0)
        EXPECT_THROW(VariantInBooleano(valore), ValtorError);
    else
        EXPECT_EQ(VariantInBooleano(valore), c.booleano == 1);
    // Decimals are cut towards zero, so -12.75 gives -12. Grouped text is accepted here, "1.234,5"
    // giving 1234, although it throws as a boolean.
    EXPECT_EQ(VariantInIntero(valore), c.intero);
    EXPECT_DOUBLE_EQ(VariantInReale(valore), c.reale);
}

INSTANTIATE_TEST_SUITE_P(Table, Varianti,
    ::testing::Combine(
        ::testing::Values(CasoVariant {"null", QVariant(), false, 0, 0},
            CasoVariant {"nullText", QVariant(QMetaType(QMetaType::QString)), false, 0, 0},
            CasoVariant {"textWithDecimals", QVariant(QStringLiteral("12,7")), true, 12, 0},
            CasoVariant {"negativeText", QVariant(QStringLiteral("-12,7")), true, -12, 0},
            CasoVariant {"groupedText", QVariant(QStringLiteral("1.234,5")), -1, 1234, 0},
            CasoVariant {"zeroText", QVariant(QStringLiteral("0")), false, 0, 0},
            CasoVariant {"trueText", QVariant(QStringLiteral("TRUE")), true, 0, 0},
            CasoVariant {"integer", QVariant(42), true, 42, 0}, CasoVariant {"zeroInteger", QVariant(0), false, 0, 0},
            CasoVariant {"bigInteger", QVariant(qint64(5000000000)), true, 5000000000, 0},
            CasoVariant {"floating", QVariant(12.75), true, 12, 12.75},
            CasoVariant {"negativeFloating", QVariant(-12.75), true, -12, -12.75},
            CasoVariant {"floatingWithExponent", QVariant(1.5e12), true, 1500000000000, 1.5e12},
            CasoVariant {"boolean", QVariant(true), true, 0, 0}),
        ::testing::Values(Separatori {"virgola", u',', u'.'}, Separatori {"punto", u'.', u','})),
    [](const auto &info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

TEST(Varianti, TextThatIsNoBoolean)
{
    EXPECT_THROW(VariantInBooleano(QVariant(QStringLiteral("forse"))), ValtorError);
    // An empty text that is not null throws, unlike the null text of the table.
    EXPECT_THROW(VariantInBooleano(QVariant(QString(""))), ValtorError);
    EXPECT_EQ(VariantInIntero(QVariant(QStringLiteral("forse"))), 0);
}

} // namespace
