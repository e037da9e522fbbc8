/*
 * Checks how a Field stores, rounds, converts and refuses values, and how Field objects outlive a
 * load that changes the layout. The FieldsTest fixture leaves its table in an open insert, so a
 * test can write to the fields at once and read them back without posting. Conversions are tested
 * from both sides, the value kept and the text shown, with a fixed decimal separator.
 * FieldsAcrossALoad builds its own tables: it loads a file with other fields into a dataset whose
 * fields have handlers, then loads the first layout back.
 */
#include "datasettestutil.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        ds.addField(QStringLiteral("COGNOME-RAGSOC"), ftWideString, 10);
        ds.addField(QStringLiteral("CODICE"), ftString, 4);
        // For ftBCD the third argument is the number of decimals, 2 here; for the text fields
        // above it is the greatest length in characters.
        ds.addField(QStringLiteral("IMPORTO"), ftBCD, 2);
        ds.addField(QStringLiteral("QUOTA"), ftBCD, 0);
        ds.addField(QStringLiteral("COEFF"), ftBCD, 4);
        ds.addField(QStringLiteral("NUMERO"), ftInteger);
        ds.addField(QStringLiteral("VALORE"), ftFloat);
        ds.addField(QStringLiteral("FLAG"), ftBoolean);
        ds.addField(QStringLiteral("DATA"), ftDate);
        ds.addField(QStringLiteral("NOTE"), ftWideMemo);
        ds.addField(QStringLiteral("FOTO"), ftGraphic);
        ds.createDataSet();
        // Leaves one unposted row in Insert state. Field writes need Edit or Insert, so without
        // this call nearly all the tests below would throw.
        ds.append();
    }
    // Makes the comma the decimal separator while a test runs, so texts such as 2,68 do not depend
    // on the machine's locale.
    ScopedFormatSettings format {u',', u'.'};
    ClientDataSet ds;
};

TEST_F(FieldsTest, NamesAreFoundWithoutRegardToCaseAndAMissingFieldIsNamed)
{
    EXPECT_EQ(ds.findField(QStringLiteral("cognome-ragsoc")), &ds.field(1));
    EXPECT_EQ(ds.findField(QStringLiteral("MANCANTE")), nullptr);
    // Caught by hand instead of with EXPECT_THROW because the message has to be looked at: it must
    // name the field that was asked for. findField() reports the same miss with a null pointer.
    try {
        ds.fieldByName(QStringLiteral("MANCANTE"));
        FAIL() << "no error";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("MANCANTE")));
    }
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IMPORTO")).dataType(), ftBCD);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IMPORTO")).size(), 2);
}

TEST_F(FieldsTest, EveryFieldStartsNullAndClearMakesItNullAgain)
{
    // The loop includes IDUNICO, so an ftAutoInc field is still null right after append().
    for (int i = 0; i < ds.fieldCount(); ++i)
        EXPECT_TRUE(ds.field(i).isNull()) << ds.field(i).name().toStdString();
    ds.fieldByName(QStringLiteral("NUMERO")).setAsInteger(5);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("NUMERO")).isNull());
    ds.fieldByName(QStringLiteral("NUMERO")).clear();
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("NUMERO")).isNull());
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("NUMERO")).value().isValid());
    // A null reads as 0 or as empty text, so only isNull() or an invalid value() tells it from a
    // stored zero.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NUMERO")).asInteger(), 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NUMERO")).asString(), QString());
}

TEST_F(FieldsTest, TextLongerThanTheWidthIsCut)
{
    // The width counts characters and not encoded bytes: the À takes one of the ten places, so the
    // text is cut after j. The limit holds for setValue() as well as for setAsString().
    ds.fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(QStringLiteral("Àbcdefghijklmno"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), QStringLiteral("Àbcdefghij"));
    ds.fieldByName(QStringLiteral("CODICE")).setValue(QStringLiteral("ABCDEF"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("CODICE")).asString(), QStringLiteral("ABCD"));
}

// One value written as a double and the two ways it is read back. asText has a decimal comma and
// no trailing zeros, so 2.5 in a two-decimal field reads 2,5.
struct DecimalCase {
    const char *name;
    const char *field;
    double written;
    const char *asText;
    qint64 asInteger;
};
VALTOR_PRINT_CASE_NAME(DecimalCase)

class FixedDecimalTest : public FieldsTest, public ::testing::WithParamInterface<DecimalCase> { };

// Four decimals first (ties to even), then half away from zero to the field's decimals; read as an integer,
// nearest with ties to even.
TEST_P(FixedDecimalTest, WrittenValueIsRoundedByTheStoreRule)
{
    const DecimalCase &c = GetParam();
    Field &f = ds.fieldByName(QString::fromLatin1(c.field));
    // With 2.675 the double lies slightly below the written number. Rounding to four decimals
    // first gives 2.6750, and the half then goes away from zero to 2.68; rounded to two decimals
    // directly it would end as 2.67.
    f.setAsFloat(c.written);
    EXPECT_EQ(f.asString(), QString::fromLatin1(c.asText));
    EXPECT_EQ(f.asInteger(), c.asInteger);
}

// 0.00499999 shows both steps: four decimals make it 0.0050 and two make it 0.01. 1.00005 ties
// down to the even 1.0000, while 1.00015 ties up to 1.0002. Reading as an integer starts from the
// stored value, so 2.5 gives 2 and 3.5 gives 4, but 0.5 in QUOTA was already stored as 1.
INSTANTIATE_TEST_SUITE_P(Rounding, FixedDecimalTest,
    ::testing::Values(DecimalCase {"TwoDecimalsHalfUp", "IMPORTO", 2.675, "2,68", 3},
        DecimalCase {"TwoDecimalsNegativeHalfAway", "IMPORTO", -2.675, "-2,68", -3},
        DecimalCase {"FourthDecimalTieToEven", "COEFF", 1.00005, "1", 1},
        DecimalCase {"FourthDecimalTieToEvenUp", "COEFF", 1.00015, "1,0002", 1},
        DecimalCase {"FourDecimalsThenTwo", "IMPORTO", 0.00499999, "0,01", 0},
        DecimalCase {"IntegerTieToEvenDown", "IMPORTO", 2.5, "2,5", 2},
        DecimalCase {"IntegerTieToEvenUp", "IMPORTO", 3.5, "3,5", 4},
        DecimalCase {"NoDecimalsHalfAway", "QUOTA", 0.5, "1", 1},
        DecimalCase {"NoDecimalsNegative", "QUOTA", -1.5, "-2", -2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FieldsTest, FixedDecimalTextUsesTheDecimalSeparator)
{
    Field &f = ds.fieldByName(QStringLiteral("IMPORTO"));
    f.setAsString(QStringLiteral("1234,565"));
    EXPECT_EQ(f.asString(), QStringLiteral("1234,57"));
    EXPECT_DOUBLE_EQ(f.asFloat(), 1234.57);
    // A point is taken as the decimal separator too, even with the comma set. Empty text makes the
    // field null, not zero, and text that is no number throws.
    f.setAsString(QStringLiteral("10.5"));
    EXPECT_DOUBLE_EQ(f.asFloat(), 10.5);
    f.setAsString(QString());
    EXPECT_TRUE(f.isNull());
    EXPECT_THROW(f.setAsString(QStringLiteral("dieci")), DataSetError);
}

TEST_F(FieldsTest, ValuesConvertBetweenTheirForms)
{
    // Blanks around a number are ignored, whereas a stray character, as in 4x below, is an error.
    ds.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NUMERO")).value(), QVariant(42));
    // An integer field takes a fraction and rounds it, with ties going to the even number: 2.5
    // becomes 2.
    ds.fieldByName(QStringLiteral("NUMERO")).setAsFloat(2.5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NUMERO")).asInteger(), 2);
    ds.fieldByName(QStringLiteral("VALORE")).setAsString(QStringLiteral("3,25"));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("VALORE")).asFloat(), 3.25);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("VALORE")).asString(), QStringLiteral("3,25"));
    ds.fieldByName(QStringLiteral("FLAG")).setAsString(QStringLiteral("true"));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("FLAG")).asBoolean());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("FLAG")).asString(), QStringLiteral("True"));
    ds.fieldByName(QStringLiteral("DATA")).setAsString(QStringLiteral("31/01/2024"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATA")).asDate(), QDate(2024, 1, 31));
    ds.fieldByName(QStringLiteral("DATA")).setValue(QDate(2023, 12, 1));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATA")).asString(), QStringLiteral("01/12/2023"));
    // The length is given because the first byte is zero; without it QByteArray would stop there
    // and hold nothing.
    const QByteArray bytes("\x00\xFF\x10", 3);
    ds.fieldByName(QStringLiteral("FOTO")).setAsBytes(bytes);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("FOTO")).asBytes(), bytes);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("4x")), DataSetError);
    // Past the 32-bit limit of 2147483647 the write throws instead of wrapping. A day that does
    // not exist, such as 31 February, is refused as well.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NUMERO")).setAsInteger(5000000000LL), DataSetError);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("DATA")).setAsString(QStringLiteral("31/02/2024")), DataSetError);
}

TEST_F(FieldsTest, WritingOutsideEditOrInsertIsAnError)
{
    // Drops the insert opened by SetUp, so the table is in neither Edit nor Insert.
    ds.cancel();
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NUMERO")).setAsInteger(1), DataSetError);
}

TEST_F(FieldsTest, DisplayAndEditTextsComeFromTheHook)
{
    Field &f = ds.fieldByName(QStringLiteral("IMPORTO"));
    f.setAsFloat(1500);
    // The flag is true for displayText() and false for editText(). The hook must build on
    // asString(), since calling displayText() from inside it would run it again.
    f.setOnGetText([](const Field &field, bool display) {
        return display ? QStringLiteral("€ ") + field.asString() : field.asString();
    });
    EXPECT_EQ(f.displayText(), QStringLiteral("€ 1500"));
    EXPECT_EQ(f.editText(), QStringLiteral("1500"));
    f.setOnGetText(nullptr);
    EXPECT_EQ(f.displayText(), QStringLiteral("1500"));
}

} // namespace

namespace {

// A load to try: the layout of the incoming file and the names that lostHandlers() must then
// report.
struct ReloadCase {
    const char *name;
    std::vector<const char *> fileFields; // the fields of the loaded file, in its order
    QStringList lost; // fields with handlers that the load removed
};

class FieldsAcrossALoad : public ::testing::TestWithParam<ReloadCase> { };

// A, B with a change handler each and C with a text hook; the file written with other fields, in another order.
TEST_P(FieldsAcrossALoad, AreKeptByNameWithTheirHandlers)
{
    const ReloadCase &c = GetParam();
    ClientDataSet file;
    for (const char *name : c.fileFields)
        file.addField(QString::fromLatin1(name), ftInteger);
    file.createDataSet();
    file.append();
    // Values follow the position in the file, not the name: for D, A, E, B, C the field A holds
    // 11. A field matched to the wrong column would therefore show a wrong number.
    for (int i = 0; i < file.fieldCount(); ++i)
        file.field(i).setAsInteger(10 + i);
    file.post();

    ClientDataSet ds;
    Field &a = ds.addField(QStringLiteral("A"), ftInteger);
    Field &b = ds.addField(QStringLiteral("B"), ftInteger);
    Field &cField = ds.addField(QStringLiteral("C"), ftInteger);
    ds.createDataSet();
    QStringList changed;
    // Declared after ds, so the handlers are destroyed before the dataset whose fields they are
    // attached to.
    ScopedHandler<Field &> onA(a.onChange(), [&](Field &f) { changed << f.name(); });
    ScopedHandler<Field &> onB(b.onChange(), [&](Field &f) { changed << f.name(); });
    ClientDataSet original;
    // The clone goes on holding the first table when ds loads another one, and so it can supply
    // the old layout at the end of the test.
    original.cloneCursor(ds);
    cField.setOnGetText([](const Field &f, bool) { return QStringLiteral("c=") + f.asString(); });

    ds.loadFromBytes(file.saveToBytes(PacketFormat::Binary));

    // A text hook counts like a change handler here: C has only the hook, yet it is reported when
    // the file lacks it.
    EXPECT_EQ(ds.lostHandlers(), c.lost);
    ds.first();
    for (int i = 0; i < int(c.fileFields.size()); ++i) {
        const QString name = QString::fromLatin1(c.fileFields[i]);
        EXPECT_EQ(ds.field(i).name(), name);
        EXPECT_EQ(&ds.fieldByName(name), &ds.field(i));
        EXPECT_EQ(ds.fieldByName(name).asInteger(), 10 + i) << name.toStdString();
    }
    if (ds.findField(QStringLiteral("A"))) {
        // Compares addresses: the reference taken before the load must still be the live field,
        // because code that holds one is not told about the load.
        EXPECT_EQ(&ds.fieldByName(QStringLiteral("A")), &a);
        ds.edit();
        a.setAsInteger(1);
        // Exactly one entry also proves that the load itself ran no change handler and that the
        // handler is not attached twice.
        EXPECT_EQ(changed, QStringList {QStringLiteral("A")});
        ds.cancel();
    }
    if (ds.findField(QStringLiteral("C"))) {
        EXPECT_EQ(&ds.fieldByName(QStringLiteral("C")), &cField);
        EXPECT_EQ(cField.displayText(), QStringLiteral("c=") + cField.asString());
    }
    if (!ds.findField(QStringLiteral("B"))) {
        // Still held by its handler: it reads null and refuses writes.
        EXPECT_TRUE(b.isNull());
        ds.edit();
        EXPECT_THROW(b.setAsInteger(1), DataSetError);
        ds.cancel();
    }
    // Back to the first layout: every field finds its object again.
    ds.loadFromBytes(original.saveToBytes(PacketFormat::Binary));
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("A")), &a);
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("B")), &b);
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("C")), &cField);
    EXPECT_TRUE(ds.lostHandlers().isEmpty());
}

// The cases cover the same order, another order, new fields in between, one field gone and all
// three gone. In the last one, a layout of D alone still lets A, B and C come back as the same
// objects.
INSTANTIATE_TEST_SUITE_P(Cases, FieldsAcrossALoad,
    ::testing::Values(ReloadCase {"SameOrder", {"A", "B", "C"}, {}}, ReloadCase {"OtherOrder", {"C", "B", "A"}, {}},
        ReloadCase {"NewFieldsBetween", {"D", "A", "E", "B", "C"}, {}},
        ReloadCase {"AHandledFieldVanished", {"C", "A"}, {QStringLiteral("B")}},
        ReloadCase {
            "EveryHandledFieldVanished", {"D"}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}}),
    [](const ::testing::TestParamInfo<ReloadCase> &info) { return info.param.name; });

} // namespace

namespace {
// A typed amount is kept as written or refused: beyond 15 significant digits it would change where it is
// computed, shown or printed.
TEST_F(FieldsTest, ANumberIsKeptAsWrittenOrRefused)
{
    struct Caso {
        const char *campo;
        const char *scritto;
        const char *letto; // nullptr: refused
    };
    // Digits are counted on both sides of the comma: 1234567890123,45 has 15 and is kept,
    // 123456789012345,67 has 17 and is refused. Leading zeros do not count, so
    // 0,000123456789012345 has 15 and passes.
    const Caso casi[] = {
        {"VALORE", "1234567890123,45", "1234567890123,45"},
        {"VALORE", "0,000123456789012345", "0,000123456789012345"},
        {"VALORE", "123456789012345,67", nullptr},
        {"VALORE", "-98765432109876,54", nullptr},
        {"IMPORTO", "123456789012345,67", nullptr},
        {"IMPORTO", "1234567890123,45", "1234567890123,45"},
    };
    for (const Caso &c : casi) {
        Field &f = ds.fieldByName(QLatin1String(c.campo));
        // A known value goes in first, so a refused text can be seen to leave the field as it was.
        f.setAsString(QStringLiteral("7"));
        if (!c.letto) {
            EXPECT_THROW(f.setText(QLatin1String(c.scritto)), DataSetError) << c.scritto;
            EXPECT_EQ(f.asString(), QStringLiteral("7")) << "the field keeps what it held";
            continue;
        }
        f.setText(QLatin1String(c.scritto));
        EXPECT_EQ(f.asString(), QLatin1String(c.letto)) << c.campo << " " << c.scritto;
    }
}
} // namespace
