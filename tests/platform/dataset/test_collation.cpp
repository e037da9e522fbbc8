/*
 * Pins down the text order of the datasets, first on pairs given to compareTexts and then through
 * an index on a table of names. Order and equality are kept apart: sorting and ranges treat case
 * and accents as lesser differences, while searches and equality filters take them as real ones.
 * The order must not depend on the default locale.
 */
#include "datasettestutil.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace datasettest;

namespace {

struct OrderCase {
    const char *name;
    const char16_t *before;
    const char16_t *after;
};

class TextOrder : public ::testing::TestWithParam<OrderCase> { };

// Checks both directions and a text against itself, since sorting needs a comparison that agrees
// with itself when its arguments are swapped.
TEST_P(TextOrder, ComesBefore)
{
    const OrderCase &c = GetParam();
    const QString a = QString::fromUtf16(c.before), b = QString::fromUtf16(c.after);
    EXPECT_LT(compareTexts(a, b), 0) << a.toStdString() << " / " << b.toStdString();
    EXPECT_GT(compareTexts(b, a), 0);
    EXPECT_EQ(compareTexts(a, a), 0);
}

// Each name tells which difference has to decide. Digits compare one by one and not as numbers, so
// 10 comes before 9a.
INSTANTIATE_TEST_SUITE_P(Cases, TextOrder,
    ::testing::Values(OrderCase {"CaseOnlyUpperFirst", u"Bianchi", u"bianchi"},
        OrderCase {"LettersBeforeCase", u"bianchi", u"Bossi"}, OrderCase {"AccentIgnoredFirst", u"Éboli", u"Ezio"},
        OrderCase {"AccentAfterLetters", u"Eboli", u"Éboli"}, OrderCase {"AccentBeforeCase", u"eboli", u"Éboli"},
        OrderCase {"ApostropheBeforeLetters", u"D'Amico", u"de Angelis"},
        OrderCase {"SpaceBeforeLetters", u"de Angelis", u"Dell'Orto"}, OrderCase {"ShorterFirst", u"Rossi", u"rossini"},
        OrderCase {"GraveAndAcute", u"perche", u"perché"}, OrderCase {"Digits", u"10", u"9a"},
        OrderCase {"CombiningAccentIsLonger", u"\u00C1", u"A\u0301"}, OrderCase {"CodesLast", u"K", u"\u212A"}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return info.param.name; });

class CollationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("NOME"), ftWideString, 30);
        ds.createDataSet();
        for (const char16_t *name :
            {u"Zanetti", u"Éboli", u"de Angelis", u"bianchi", u"Dell'Orto", u"D'Amico", u"Bianchi", u"eboli"})
            addRow(ds, {{"NOME", QString::fromUtf16(name)}});
        // Added after the rows, so it has to sort what is already stored.
        ds.addIndex(QStringLiteral("ByNome"), QStringLiteral("NOME"));
        ds.setIndexName(QStringLiteral("ByNome"));
    }
    ClientDataSet ds;
};

TEST_F(CollationTest, AnIndexOrdersNamesAsAnItalianListIsReadOnEveryLocale)
{
    const QString expected = QStringLiteral("Bianchi,bianchi,D'Amico,de Angelis,Dell'Orto,eboli,Éboli,Zanetti");
    EXPECT_EQ(column(ds, QStringLiteral("NOME")), expected);
    // The default locale belongs to the whole process. The loop uses EXPECT, which does not leave
    // the test, so the restore below is reached even after a mismatch.
    const QLocale previous;
    for (QLocale::Language l : {QLocale::Swedish, QLocale::Turkish, QLocale::C}) {
        QLocale::setDefault(QLocale(l));
        ds.setIndexName(QString());
        ds.setIndexFieldNames(QStringLiteral("NOME"));
        EXPECT_EQ(column(ds, QStringLiteral("NOME")), expected) << int(l);
    }
    QLocale::setDefault(previous);
}

TEST_F(CollationTest, RangesFollowTheOrderAndSearchesStayExact)
{
    // D'Amico is inside: it begins with the same letter as the bound and is longer. Dell'Orto
    // still comes before dz.
    ds.setRange({QStringLiteral("d")}, {QStringLiteral("dz")});
    EXPECT_EQ(column(ds, QStringLiteral("NOME")), QStringLiteral("D'Amico,de Angelis,Dell'Orto"));
    ds.cancelRange();
    EXPECT_FALSE(ds.findKey({QStringLiteral("BIANCHI")}));
    EXPECT_TRUE(ds.findKey({QStringLiteral("bianchi")}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("bianchi"));
    EXPECT_FALSE(ds.locate(QStringLiteral("NOME"), {QStringLiteral("Eboli")}));
    EXPECT_TRUE(ds.locate(QStringLiteral("NOME"), {QStringLiteral("EBOLI")}, LocateOption::CaseInsensitive));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("eboli"));
    ds.setFilter(QStringLiteral("NOME='bianchi'"));
    ds.setFiltered(true);
    EXPECT_EQ(column(ds, QStringLiteral("NOME")), QStringLiteral("bianchi"));
    // Replaces the filter while filtering is on. By character codes bianchi would come after D and
    // be lost; by the text order it stays.
    ds.setFilter(QStringLiteral("NOME<'D'"));
    EXPECT_EQ(column(ds, QStringLiteral("NOME")), QStringLiteral("Bianchi,bianchi"));
}

} // namespace
