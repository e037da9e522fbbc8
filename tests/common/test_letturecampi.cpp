/*
 * Checks two families of field readers on a small data set filled by the fixture. Both give the
 * same result for a filled value and the same empty, zero or false for a null; they part only when
 * the field does not exist. Tests start on the filled record, and the test of nulls moves to the
 * second.
 */
#include "common/letturecampi.h"
#include "platform/dataset/clientdataset.h"

#include <gtest/gtest.h>

namespace {

// A record with a text, a number and a switch set, and each of them null in a second record.
class LettureCampi : public ::testing::Test {
protected:
    ClientDataSet ds;

    LettureCampi()
    {
        // Fields are defined first, then the data set is created, and only then can records be
        // appended.
        ds.addField("TESTO", FieldType::ftString, 20);
        ds.addField("NUMERO", FieldType::ftFloat);
        ds.addField("INTERO", FieldType::ftInteger);
        ds.addField("FLAG", FieldType::ftBoolean);
        ds.createDataSet();
        ds.append();
        ds.fieldByName("TESTO").setAsString(QStringLiteral("Frascati"));
        ds.fieldByName("NUMERO").setAsFloat(2.5);
        ds.fieldByName("INTERO").setAsInteger(7);
        ds.fieldByName("FLAG").setAsBoolean(true);
        ds.post();
        // Posted without setting a field, so all four stay null.
        ds.append();
        ds.post();
        // The cursor is still on the null record here; without this step the first test would read
        // nulls.
        ds.first();
    }
};

TEST_F(LettureCampi, AValueReadsTheSameInBothFamilies)
{
    EXPECT_EQ(TestoOVuoto(ds, "TESTO"), QStringLiteral("Frascati"));
    EXPECT_EQ(TestoRichiesto(ds, QStringLiteral("TESTO")), QStringLiteral("Frascati"));
    EXPECT_DOUBLE_EQ(NumeroOZero(ds, "NUMERO"), 2.5);
    EXPECT_DOUBLE_EQ(NumeroRichiesto(ds, "NUMERO"), 2.5);
    EXPECT_EQ(InteroOZero(ds, "INTERO"), 7);
    EXPECT_EQ(InteroRichiesto(ds, "INTERO"), 7);
    EXPECT_TRUE(FlagOFalso(ds, "FLAG"));
    EXPECT_TRUE(FlagRichiesto(ds, "FLAG"));
}

TEST_F(LettureCampi, ANullValueReadsAsEmptyZeroOrFalse)
{
    ds.last();
    EXPECT_TRUE(TestoOVuoto(ds, "TESTO").isEmpty());
    // What is required is the field, not a value: a null raises no error.
    EXPECT_TRUE(TestoRichiesto(ds, "TESTO").isEmpty());
    EXPECT_EQ(NumeroOZero(ds, "NUMERO"), 0.0);
    EXPECT_EQ(NumeroRichiesto(ds, "NUMERO"), 0.0);
    EXPECT_EQ(InteroOZero(ds, "INTERO"), 0);
    EXPECT_EQ(InteroRichiesto(ds, "INTERO"), 0);
    EXPECT_FALSE(FlagOFalso(ds, "FLAG"));
    EXPECT_FALSE(FlagRichiesto(ds, "FLAG"));
}

// A field an older document lacks: the tolerant readers read nothing, the others raise the dataset's error.
TEST_F(LettureCampi, AMissingFieldIsNothingOrAnError)
{
    EXPECT_TRUE(TestoOVuoto(ds, "MANCANTE").isEmpty());
    EXPECT_EQ(NumeroOZero(ds, "MANCANTE"), 0.0);
    EXPECT_EQ(InteroOZero(ds, "MANCANTE"), 0);
    EXPECT_FALSE(FlagOFalso(ds, "MANCANTE"));
    // Any exception passes, so its type is not fixed here.
    EXPECT_ANY_THROW(TestoRichiesto(ds, "MANCANTE"));
    EXPECT_ANY_THROW(NumeroRichiesto(ds, "MANCANTE"));
    EXPECT_ANY_THROW(InteroRichiesto(ds, "MANCANTE"));
    EXPECT_ANY_THROW(FlagRichiesto(ds, "MANCANTE"));
}

} // namespace
