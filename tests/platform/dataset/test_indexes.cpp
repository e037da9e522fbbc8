/*
 * Checks the orders a ClientDataSet can show its rows in, and what works on top of them: ranges,
 * filters, locate, findKey, bookmarks and clones. The IndexTest fixture holds seven small rows,
 * and most of its tests compare the ids read in the current order with a list worked out by hand.
 * The later tests check larger tables against a second dataset or a plain vector that receives the
 * same changes, so an index may change its inner form as long as nothing shows outside. Ranges and
 * findKey need a current index; locate works without one.
 */
#include "datasettestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>

using namespace datasettest;

namespace {

// Rows of a per-property section: (IDIMMOBILE, TIPO, ORDINE) with ids in insertion order.
class IndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        ds.addField(QStringLiteral("IDIMMOBILE"), ftInteger);
        ds.addField(QStringLiteral("TIPO"), ftInteger);
        ds.addField(QStringLiteral("ORDINE"), ftInteger);
        ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 40);
        ds.addField(QStringLiteral("VEDIVOCE"), ftInteger);
        ds.addField(QStringLiteral("STAMPA"), ftBoolean);
        ds.addField(QStringLiteral("IMPORTO"), ftBCD, 2);
        ds.createDataSet();
        // As ids: 1 is (2,1,2), 2 is (1,2,1), 3 is (1,1,2), 4 is (2,1,1), 5 is (1,1,1), 6 is
        // (3,1,1) and 7 is (1,2,2). The id lists expected below all follow from this table, so
        // changing a row here means working them out again.
        const int rows[][3] = {{2, 1, 2}, {1, 2, 1}, {1, 1, 2}, {2, 1, 1}, {1, 1, 1}, {3, 1, 1}, {1, 2, 2}};
        int n = 0;
        for (const auto &r : rows) {
            ++n;
            // The other columns derive from the id: VEDIVOCE is null in rows 3 and 6, STAMPA is
            // true in 2, 4 and 6, and IMPORTO runs from 1.5 to 10.5, with 4.5 in row 3.
            addRow(ds,
                {{"IDIMMOBILE", r[0]}, {"TIPO", r[1]}, {"ORDINE", r[2]}, {"DESCRIZIONE", QStringLiteral("r%1").arg(n)},
                    {"VEDIVOCE", n % 3 == 0 ? QVariant() : QVariant(n)}, {"STAMPA", n % 2 == 0}, {"IMPORTO", n * 1.5}});
        }
        // IDUNICO closes the key to keep it unique: rows 2 and 5 share property 1 and ORDINE 1 and
        // differ in their id alone. It also settles their order, 2 before 5.
        ds.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
            {IndexOption::Primary, IndexOption::Unique});
        ds.addIndex(QStringLiteral("TipoIndex"), QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"), IndexOption::Unique);
        // Not unique, so it can take the repeated ids that a later test adds.
        ds.addIndex(QStringLiteral("CodIndex"), QStringLiteral("IDUNICO"));
    }
    // Lists the visible rows in their current order, so one string shows the effect of index,
    // range and filter together.
    QString ids() { return column(ds, QStringLiteral("IDUNICO")); }
    ClientDataSet ds;
};

TEST_F(IndexTest, IndexesOrderByTheirFieldsAndNoIndexIsStoredOrder)
{
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5,6,7"));
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    // Property 1 comes first with 2 and 5 at ORDINE 1 and 3 and 7 at ORDINE 2, then 4 and 1 of
    // property 2, then 6.
    EXPECT_EQ(ids(), QStringLiteral("2,5,3,7,4,1,6"));
    // Index names are found without regard to case. TIPO now outranks ORDINE, so 5 and 3 of type 1
    // go before 2 and 7 of type 2.
    ds.setIndexName(QStringLiteral("tipoindex"));
    EXPECT_EQ(ids(), QStringLiteral("5,3,2,7,4,1,6"));
    // Sorts by a field for which no index was added.
    ds.setIndexFieldNames(QStringLiteral("DESCRIZIONE"));
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5,6,7"));
    ds.setIndexFieldNames(QStringLiteral("IMPORTO"));
    ds.last();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 7);
    // An empty name goes back to stored order, while an unknown one throws.
    ds.setIndexName(QString());
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5,6,7"));
    EXPECT_THROW(ds.setIndexName(QStringLiteral("Mancante")), DataSetError);
}

// One edit of ORDINE in the PrimaryIndex order: the row, its new value, the ids afterwards and the
// row's place, counted from 1.
struct ReorderCase {
    const char *name;
    int id;
    int newOrdine;
    const char *order;
    int recNo;
};
VALTOR_PRINT_CASE_NAME(ReorderCase)

class IndexReorderTest : public IndexTest, public ::testing::WithParamInterface<ReorderCase> { };

TEST_P(IndexReorderTest, EditedRowMovesToItsPlaceAndStaysCurrent)
{
    const ReorderCase &c = GetParam();
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    // The edit changes a key field of the current index, so post() has to move the row. The cursor
    // must follow the row to its new place and not stay at the old position.
    ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {c.id}));
    ds.edit();
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(c.newOrdine);
    ds.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), c.id);
    EXPECT_EQ(ds.recNo(), c.recNo);
    EXPECT_EQ(ids(), QString::fromLatin1(c.order));
}

// Row 2 with ORDINE 9 falls behind 5, 3 and 7 but stays in property 1, at place 4. Row 6 with
// ORDINE 0 remains seventh because property 3 decides before ORDINE does. Row 3 is given the 2 it
// already has and must not move.
INSTANTIATE_TEST_SUITE_P(Edits, IndexReorderTest,
    ::testing::Values(ReorderCase {"FirstToLastOfItsProperty", 2, 9, "5,3,7,2,4,1,6", 4},
        ReorderCase {"LastToFirst", 6, 0, "2,5,3,7,4,1,6", 7}, ReorderCase {"MiddleToFront", 7, 0, "7,2,5,3,4,1,6", 1},
        ReorderCase {"UnchangedKey", 3, 2, "2,5,3,7,4,1,6", 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IndexTest, UniqueIndexRefusesADuplicateKeyAndKeepsTheEdit)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ds.append();
    // Writes over the automatic id so that the key (1,1,5) equals that of row 5. TIPO stays null,
    // which keeps the row distinct in TipoIndex, so the error has to name PrimaryIndex.
    ds.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(5);
    ds.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(1);
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(1);
    try {
        ds.post();
        FAIL() << "duplicate accepted";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PrimaryIndex")));
    }
    // The refused row is still open with its values, so correcting one field is enough: (1,3,5) is
    // free and the second post() succeeds.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(3);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 8);
    // An index without the unique option takes duplicates.
    ds.setIndexName(QStringLiteral("CodIndex"));
    addRow(ds, {{"IDUNICO", 1}, {"IDIMMOBILE", 9}});
    EXPECT_EQ(ds.recordCount(), 9);
}

TEST_F(IndexTest, UniqueIndexOnDuplicateRowsCannotBeAdded)
{
    // Property 1 occurs four times, so the check over the existing rows fails, and the index must
    // not be left behind half defined.
    EXPECT_THROW(
        ds.addIndex(QStringLiteral("Doppio"), QStringLiteral("IDIMMOBILE"), IndexOption::Unique), DataSetError);
    EXPECT_FALSE(ds.indexNames().contains(QStringLiteral("Doppio")));
}

// The bounds may give fewer values than the index has fields. Only the leading fields are then
// compared, and both ends are included.
struct RangeCase {
    const char *name;
    const char *index;
    QVariantList low;
    QVariantList high;
    const char *ids;
};
VALTOR_PRINT_CASE_NAME(RangeCase)

class RangeTest : public IndexTest, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(RangeTest, RangeOnAPartialKeyKeepsTheMatchingRows)
{
    const RangeCase &c = GetParam();
    ds.setIndexName(QString::fromLatin1(c.index));
    ds.setRange(c.low, c.high);
    EXPECT_EQ(ids(), QString::fromLatin1(c.ids));
    // Splitting an empty text still yields one empty part, so the case without rows needs its own
    // zero.
    EXPECT_EQ(ds.recordCount(), c.ids[0] ? int(QString::fromLatin1(c.ids).split(u',').size()) : 0);
    ds.cancelRange();
    EXPECT_EQ(ds.recordCount(), 7);
}

// With PrimaryIndex, {1,2} matches IDIMMOBILE and ORDINE, hence 3 and 7; with TipoIndex the second
// value is TIPO, hence 2 and 7. Bounds the wrong way round, 3 to 1, give no rows and no error.
INSTANTIATE_TEST_SUITE_P(Keys, RangeTest,
    ::testing::Values(RangeCase {"FirstOfThree", "PrimaryIndex", {1}, {1}, "2,5,3,7"},
        RangeCase {"FirstOfThreeSpan", "PrimaryIndex", {2}, {3}, "4,1,6"},
        RangeCase {"FirstTwoOfThree", "PrimaryIndex", {1, 2}, {1, 2}, "3,7"},
        RangeCase {"FirstOfFour", "TipoIndex", {1}, {1}, "5,3,2,7"},
        RangeCase {"FirstTwoOfFour", "TipoIndex", {1, 2}, {1, 2}, "2,7"},
        RangeCase {"FirstThreeOfFour", "TipoIndex", {1, 1, 2}, {1, 1, 2}, "3"},
        RangeCase {"NoMatch", "PrimaryIndex", {4}, {4}, ""}, RangeCase {"Inverted", "PrimaryIndex", {3}, {1}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IndexTest, RangeCombinesWithAFilterAndNewRowsOutsideItAreHidden)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ds.setRange({1}, {1});
    // The range leaves 2, 5, 3 and 7, and of these only row 2 has STAMPA true. Setting another
    // filter text while filtering is on takes effect at once.
    ds.setFilter(QStringLiteral("STAMPA"));
    ds.setFiltered(true);
    EXPECT_EQ(ids(), QStringLiteral("2"));
    ds.setFilter(QStringLiteral("STAMPA = FALSE"));
    EXPECT_EQ(ids(), QStringLiteral("5,3,7"));
    EXPECT_EQ(ds.recordCount(), 3);
    ds.last();
    EXPECT_EQ(ds.recNo(), 3);
    // Row 8 passes the filter, but property 2 lies outside the range, so it is stored and hidden.
    // Row 9 meets both conditions and its ORDINE 0 puts it first. With filter and range gone, all
    // nine rows count.
    addRow(ds, {{"IDIMMOBILE", 2}, {"STAMPA", false}});
    EXPECT_EQ(ids(), QStringLiteral("5,3,7"));
    addRow(ds, {{"IDIMMOBILE", 1}, {"ORDINE", 0}, {"STAMPA", false}});
    EXPECT_EQ(ids(), QStringLiteral("9,5,3,7"));
    ds.setFiltered(false);
    ds.cancelRange();
    EXPECT_EQ(ds.recordCount(), 9);
}

TEST_F(IndexTest, RangeNeedsACurrentIndex)
{
    // Without a current index there are no key fields to compare with. Four bounds for a key of
    // three fields are refused as well.
    EXPECT_THROW(ds.setRange({1}, {1}), DataSetError);
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    EXPECT_THROW(ds.setRange({1, 2, 3, 4}, {1}), DataSetError);
}

TEST_F(IndexTest, ChangingTheIndexCancelsTheRangeAndKeepsTheCurrentRow)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ds.setRange({1}, {1});
    // The last row of the range is 7. It stays current under the new index, although the range
    // that led to it is gone.
    ds.last();
    ds.setIndexName(QStringLiteral("CodIndex"));
    EXPECT_FALSE(ds.hasRange());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 7);
    EXPECT_EQ(ds.recordCount(), 7);
}

// A filter text and the ids it must leave, in stored order.
struct FilterCase {
    const char *name;
    const char *filter;
    const char *ids;
};
VALTOR_PRINT_CASE_NAME(FilterCase)

class FilterTest : public IndexTest, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(FilterTest, FilterKeepsTheRowsThatMatch)
{
    ds.setFilter(QString::fromUtf8(GetParam().filter));
    ds.setFiltered(true);
    EXPECT_EQ(ids(), QString::fromLatin1(GetParam().ids));
}

// AND binds before OR: the precedence case keeps row 6 as well as 2 and 7, while grouping from the
// left would drop it. A null matches no ordering test, so VEDIVOCE>0 leaves out rows 3 and 6,
// which only a comparison with NULL can pick. A quote inside a text is written twice, a boolean
// field may stand alone as a condition, and an empty filter keeps all rows.
INSTANTIATE_TEST_SUITE_P(Expressions, FilterTest,
    ::testing::Values(FilterCase {"Equal", "IDIMMOBILE=1", "2,3,5,7"},
        FilterCase {"NotEqual", "IDIMMOBILE<>1", "1,4,6"}, FilterCase {"Less", "ORDINE<2", "2,4,5,6"},
        FilterCase {"Greater", "IDIMMOBILE > 1", "1,4,6"}, FilterCase {"LessOrEqual", "IDUNICO<=2", "1,2"},
        FilterCase {"GreaterOrEqual", "IDUNICO>=6", "6,7"}, FilterCase {"NegativeNumber", "TIPO>-1", "1,2,3,4,5,6,7"},
        FilterCase {"Decimal", "IMPORTO>4.5", "4,5,6,7"}, FilterCase {"DecimalEqual", "IMPORTO=4.50", "3"},
        FilterCase {"And", "IDIMMOBILE=1 AND TIPO=2", "2,7"}, FilterCase {"Or", "IDIMMOBILE=3 or IDUNICO=1", "1,6"},
        FilterCase {"Not", "NOT IDIMMOBILE=1", "1,4,6"},
        FilterCase {"Parentheses", "(IDIMMOBILE=1 OR IDIMMOBILE=3) AND NOT (TIPO=2)", "3,5,6"},
        FilterCase {"PrecedenceAndBeforeOr", "IDIMMOBILE=3 OR IDIMMOBILE=1 AND TIPO=2", "2,6,7"},
        FilterCase {"QuotedString", "DESCRIZIONE='r4'", "4"},
        FilterCase {"QuotedStringWithQuote", "DESCRIZIONE<>'l''r'", "1,2,3,4,5,6,7"},
        FilterCase {"StringsCompareByCharacter", "DESCRIZIONE>='r5'", "5,6,7"},
        FilterCase {"TrueUpper", "STAMPA=TRUE", "2,4,6"}, FilterCase {"FalseLower", "STAMPA=false", "1,3,5,7"},
        FilterCase {"BareBoolean", "STAMPA", "2,4,6"}, FilterCase {"NotBareBoolean", "not STAMPA", "1,3,5,7"},
        FilterCase {"IsNull", "VEDIVOCE=NULL", "3,6"}, FilterCase {"IsNotNull", "VEDIVOCE<>NULL", "1,2,4,5,7"},
        FilterCase {"NullNeverCompares", "VEDIVOCE>0", "1,2,4,5,7"},
        FilterCase {"HyphenatedAndBracketedNames", "[DESCRIZIONE]='r1'", "1"},
        FilterCase {"ConstantTrue", "TRUE", "1,2,3,4,5,6,7"}, FilterCase {"Empty", "", "1,2,3,4,5,6,7"}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadFilterCase {
    const char *name;
    const char *filter;
};
VALTOR_PRINT_CASE_NAME(BadFilterCase)

class BadFilterTest : public IndexTest, public ::testing::WithParamInterface<BadFilterCase> { };

TEST_P(BadFilterTest, MalformedFilterIsAnEngineErrorAndChangesNothing)
{
    // The same text is tried in both states. With filtering on, setFilter() has to reject it and
    // go on with the old filter, so the four rows of property 1 remain.
    ds.setFilter(QStringLiteral("IDIMMOBILE=1"));
    ds.setFiltered(true);
    EXPECT_THROW(ds.setFilter(QString::fromLatin1(GetParam().filter)), DataSetError);
    EXPECT_EQ(ids(), QStringLiteral("2,3,5,7"));
    ds.setFiltered(false);
    // With filtering off the text is stored without complaint. The error comes when filtering is
    // switched on, and that must leave it off with all seven rows in view.
    ds.setFilter(QString::fromLatin1(GetParam().filter));
    EXPECT_THROW(ds.setFiltered(true), DataSetError);
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 7);
}

// IDIMMOBILE alone fails because only a boolean field can be a condition by itself. An unknown
// field name is reported here too, not treated as null.
INSTANTIATE_TEST_SUITE_P(Texts, BadFilterTest,
    ::testing::Values(BadFilterCase {"MissingOperand", "IDIMMOBILE="},
        BadFilterCase {"UnclosedParenthesis", "(IDIMMOBILE=1"}, BadFilterCase {"UnclosedQuote", "DESCRIZIONE='abc"},
        BadFilterCase {"DanglingAnd", "IDIMMOBILE=1 AND"}, BadFilterCase {"UnknownField", "NESSUNO=1"},
        BadFilterCase {"BareNonBoolean", "IDIMMOBILE"}, BadFilterCase {"StrayCharacter", "IDIMMOBILE=1 ;"},
        BadFilterCase {"TwoComparisons", "IDIMMOBILE=1=2"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IndexTest, LocateFindsTheFirstMatchAndAMissKeepsThePosition)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    // The first match is looked for in the current order: row 2 leads but has TIPO 2, so row 5 is
    // found.
    ASSERT_TRUE(ds.locate(QStringLiteral("IDIMMOBILE;TIPO"), {1, 1}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 5);
    ds.setRecNo(4);
    const int before = ds.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    int scrolls = 0;
    // Attached after setRecNo(), so it counts only the scrolls of the two failed searches, which
    // must be none.
    ScopedHandler<ClientDataSet &> h(ds.afterScroll(), [&](ClientDataSet &) { ++scrolls; });
    EXPECT_FALSE(ds.locate(QStringLiteral("IDIMMOBILE"), {42}));
    EXPECT_FALSE(ds.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("R9")}, LocateOption::CaseInsensitive));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), before);
    EXPECT_EQ(scrolls, 0);
    ASSERT_TRUE(ds.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("R6")}, LocateOption::CaseInsensitive));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 6);
    EXPECT_FALSE(ds.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("R6")}));
    // With PartialKey the single letter matches all the descriptions, so the first row in index
    // order wins.
    ASSERT_TRUE(ds.locate(QStringLiteral("DESCRIZIONE"), {QStringLiteral("r")}, LocateOption::PartialKey));
    EXPECT_EQ(ds.recNo(), 1);
    // An invalid QVariant searches for null. Rows 3 and 6 qualify, and 3 comes earlier in this
    // order.
    ASSERT_TRUE(ds.locate(QStringLiteral("VEDIVOCE"), {QVariant()}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
    ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {6}));
    EXPECT_EQ(ds.recNo(), 7);
}

// Unlike locate(), findKey() names no fields: its values are matched with the leading fields of
// the current index, which is why it throws without one. {2} stops at row 4, the first of property
// 2, and {1,2,7} gives the full key of row 7. A miss leaves the cursor where it was, and with the
// range 2 to 3 set, a key of property 1 counts as a miss.
TEST_F(IndexTest, FindKeySearchesTheCurrentIndexWithinTheRange)
{
    EXPECT_THROW(ds.findKey({1}), DataSetError);
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ASSERT_TRUE(ds.findKey({2}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 4);
    ASSERT_TRUE(ds.findKey({1, 2, 7}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 7);
    EXPECT_FALSE(ds.findKey({1, 3}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 7);
    ds.setRange({2}, {3});
    EXPECT_FALSE(ds.findKey({1}));
    ASSERT_TRUE(ds.findKey({3}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 6);
}

TEST_F(IndexTest, BookmarkSurvivesIndexChangesAndDeletesOfOtherRows)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {3}));
    // The mark has to stand for the row itself and not for its place: the steps that follow change
    // the index, set a range, delete row 2 and edit row 5, and it must still lead to row 3.
    const Bookmark mark = ds.bookmark();
    ds.setIndexName(QStringLiteral("TipoIndex"));
    ds.setRange({1}, {1});
    ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {2}));
    ds.remove();
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("cambiata"));
    ds.post();
    ASSERT_TRUE(ds.bookmarkValid(mark));
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
    // Its own edit keeps it too.
    ds.edit();
    // ORDINE is part of the current key, so this edit moves the marked row within the index.
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(0);
    ds.post();
    ds.first();
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
}

TEST_F(IndexTest, BookmarkOfADeletedRowFailsAndLeavesThePosition)
{
    ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {4}));
    const Bookmark mark = ds.bookmark();
    ds.remove();
    ds.first();
    // Once its row is gone the mark is reported as invalid, and going to it returns false without
    // moving. A default Bookmark fails in the same way.
    EXPECT_FALSE(ds.bookmarkValid(mark));
    EXPECT_FALSE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.gotoBookmark(Bookmark()));
    // A bookmark of another table is not valid here.
    ClientDataSet other;
    // The clone first shares the table of ds, then gives it up with close() and creates its own.
    // Its mark is on an existing row there, so a bookmark must also tell which table it belongs
    // to.
    other.cloneCursor(ds);
    other.close();
    other.addField(QStringLiteral("X"), ftInteger);
    other.createDataSet();
    addRow(other, {{"X", 1}});
    EXPECT_FALSE(ds.bookmarkValid(other.bookmark()));
}

TEST_F(IndexTest, CloneHasItsOwnPositionAndSeesChangesAtOnce)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ds.setRange({1}, {1});
    ClientDataSet clone;
    // The clone starts with the index and range of ds, hence four rows. From then on the view is
    // its own: choosing another index cancels only its range, while ds keeps the one it has.
    clone.cloneCursor(ds);
    EXPECT_EQ(clone.recordCount(), 4);
    clone.setIndexName(QStringLiteral("CodIndex"));
    EXPECT_EQ(clone.recordCount(), 7);
    clone.last();
    EXPECT_EQ(clone.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 7);
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 2);
    // An edit through the clone is seen by the original, and the reverse.
    ASSERT_TRUE(clone.locate(QStringLiteral("IDUNICO"), {2}));
    clone.edit();
    clone.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("dal clone"));
    clone.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("dal clone"));
    ds.edit();
    ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("dall'originale"));
    ds.post();
    EXPECT_EQ(clone.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("dall'originale"));
    // A row deleted through the original moves the clone that stood on it to the neighbour.
    ds.remove();
    EXPECT_EQ(clone.recordCount(), 6);
    EXPECT_EQ(clone.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
    // The new row has property 1, so it enters the range of ds next to 5, 3 and 7 and makes four.
    addRow(clone, {{"IDIMMOBILE", 1}, {"ORDINE", 9}});
    EXPECT_EQ(ds.recordCount(), 4);
    // Closing one dataset must not take the shared rows away from the other.
    ds.close();
    EXPECT_EQ(clone.recordCount(), 7);
}

TEST_F(IndexTest, ClearIndexesGoesBackToStoredOrderAndClonesKeepWorking)
{
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    ClientDataSet clone;
    clone.cloneCursor(ds);
    // The clone was ordered by PrimaryIndex, which vanishes under it. Row 8 with property 0 would
    // come first in that index; finding it last shows that the clone has gone over to stored order
    // too.
    ds.clearIndexes();
    EXPECT_TRUE(ds.indexNames().isEmpty());
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5,6,7"));
    addRow(ds, {{"IDIMMOBILE", 0}});
    ds.first();
    ds.remove();
    EXPECT_EQ(clone.recordCount(), 7);
    EXPECT_EQ(column(clone, QStringLiteral("IDUNICO")), QStringLiteral("2,3,4,5,6,7,8"));
}

// Locating by a one-field integer index keeps finding the first row of a key while rows with that key
// come and go (loaded tables may repeat ids).
TEST(IndexLookup, LocateOnARepeatedKeyFollowsInsertsAndDeletes)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.addField(QStringLiteral("NOME"), ftWideString, 10);
    ds.createDataSet();
    // The index is never made current here, so the searches run in stored order and must return
    // the earliest row with the key.
    ds.addIndex(QStringLiteral("CodIndex"), QStringLiteral("ID"));
    addRow(ds, {{"ID", 5}, {"NOME", QStringLiteral("a")}});
    addRow(ds, {{"ID", 7}, {"NOME", QStringLiteral("b")}});
    addRow(ds, {{"ID", 5}, {"NOME", QStringLiteral("c")}});
    // No ID is given, so this row has a null key, which can be searched for like a value.
    addRow(ds, {{"NOME", QStringLiteral("senza")}});
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {5}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("a"));
    ds.remove();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {5}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("c"));
    // Takes the last row with ID 5 away from that key: 5 must now be missing and 8 must lead to
    // the row.
    ds.edit();
    ds.fieldByName(QStringLiteral("ID")).setAsInteger(8);
    ds.post();
    EXPECT_FALSE(ds.locate(QStringLiteral("ID"), {5}));
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {8}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("c"));
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {QVariant()}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("senza"));
    // A row hidden by the filter is not found.
    ds.setFilter(QStringLiteral("ID<>7"));
    ds.setFiltered(true);
    EXPECT_FALSE(ds.locate(QStringLiteral("ID"), {7}));
}

TEST(FilterNames, HyphenatedFieldNamesAreFieldsNotSubtractions)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("COGNOME-RAGSOC"), ftWideString, 100);
    ds.addField(QStringLiteral("COGNOME"), ftWideString, 100);
    ds.createDataSet();
    // COGNOME is a field of its own, so a parser that stopped at the hyphen would still find a
    // valid name. The whole of COGNOME-RAGSOC has to win, also in lower case and when compared
    // with another field.
    addRow(ds, {{"COGNOME-RAGSOC", QStringLiteral("Rossi srl")}, {"COGNOME", QStringLiteral("Bianchi")}});
    addRow(ds, {{"COGNOME-RAGSOC", QStringLiteral("Verdi")}, {"COGNOME", QStringLiteral("Verdi")}});
    ds.setFilter(QStringLiteral("COGNOME-RAGSOC='Rossi srl'"));
    ds.setFiltered(true);
    EXPECT_EQ(column(ds, QStringLiteral("COGNOME")), QStringLiteral("Bianchi"));
    ds.setFilter(QStringLiteral("cognome-ragsoc = COGNOME"));
    EXPECT_EQ(column(ds, QStringLiteral("COGNOME")), QStringLiteral("Verdi"));
}

} // namespace

namespace {

// The same rows with an index defined before them (kept row by row) and one added over them (built at once):
// every walk, range and later change must agree.
TEST(IndexBuild, AnIndexBuiltOverExistingRowsBehavesLikeOneKeptRowByRow)
{
    auto define = [](ClientDataSet &ds) {
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        ds.addField(QStringLiteral("GRUPPO"), ftInteger);
        ds.addField(QStringLiteral("NOME"), ftWideString, 20);
        ds.createDataSet();
    };
    auto fill = [](ClientDataSet &ds, int from, int count) {
        for (int i = from; i < from + count; ++i) {
            // Groups run from 0 to 12 and names take 17 forms, at most 221 pairs for far more
            // rows, so many keys repeat and the order among equal keys is tested too. Each
            // eleventh row has a null group.
            const QVariant gruppo = i % 11 == 0 ? QVariant() : QVariant((i * 7) % 13);
            addRow(ds, {{"GRUPPO", gruppo}, {"NOME", QStringLiteral("Nome %1 è").arg((i * 31) % 17)}});
        }
    };
    const QString fields = QStringLiteral("GRUPPO;NOME");
    ClientDataSet kept;
    define(kept);
    kept.addIndex(QStringLiteral("Idx"), fields);
    fill(kept, 0, 500);
    ClientDataSet built;
    define(built);
    fill(built, 0, 500);
    built.addIndex(QStringLiteral("Idx"), fields);

    // Compares the two datasets in full order and then in the range 4 to 6, which bounds GRUPPO
    // only and leaves NOME open. It ends by cancelling the ranges, so the next stage starts from
    // all the rows.
    auto same = [&](const char *stage) {
        kept.setIndexName(QStringLiteral("Idx"));
        built.setIndexName(QStringLiteral("Idx"));
        EXPECT_EQ(column(built, QStringLiteral("IDUNICO")), column(kept, QStringLiteral("IDUNICO"))) << stage;
        kept.setRange({4}, {6});
        built.setRange({4}, {6});
        EXPECT_EQ(column(built, QStringLiteral("IDUNICO")), column(kept, QStringLiteral("IDUNICO"))) << stage;
        EXPECT_EQ(built.recordCount(), kept.recordCount()) << stage;
        kept.cancelRange();
        built.cancelRange();
    };
    same("built");
    // Deletes and inserts on the tree built at once.
    for (ClientDataSet *ds : {&kept, &built}) {
        // With stored order current, the index is changed while it is not the one in use. The loop
        // deletes ids 3, 10, 17 and so on up to 500, 72 rows, and the fill then adds 100.
        ds->setIndexName(QString());
        for (int id = 3; id <= 500; id += 7) {
            ASSERT_TRUE(ds->locate(QStringLiteral("IDUNICO"), {id}));
            ds->remove();
        }
        fill(*ds, 500, 100);
    }
    same("changed");
    // The repeated pairs rule out a unique index, also when it is built over existing rows.
    EXPECT_THROW(built.addIndex(QStringLiteral("Unico"), fields, IndexOption::Unique), DataSetError);
}

} // namespace

namespace {

// Rows kept beside the dataset: an order is the live rows sorted by key, equal keys by id.
struct ModelRow {
    int id;
    std::optional<int> code;
    QString name;
};

// Sorts a copy, so the caller's rows stay in insertion order. That order is also id order, and the
// stable sort keeps it among equal keys, as the dataset is expected to do.
QString modelColumn(std::vector<ModelRow> rows, const QString &by)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const ModelRow &a, const ModelRow &b) {
        if (by == u"CODICE")
            return a.code < b.code; // null first
        if (by == u"NOME")
            return a.name < b.name;
        // Without a sort field all rows compare equal, and the stable sort leaves them as they
        // were.
        return false;
    });
    QStringList out;
    for (const ModelRow &r : rows)
        out << QString::number(r.id);
    return out.join(u',');
}

// Every order, locate, range and position of the dataset against the model.
void expectAsModel(ClientDataSet &ds, const std::vector<ModelRow> &model, const std::string &stage)
{
    for (const QString &index :
        {QString(), QStringLiteral("CodIndex"), QStringLiteral("NomeIndex"), QStringLiteral("IdIndex")}) {
        ds.setIndexName(index);
        // IdIndex gets no sort field because the ids rise in insertion order, so it must look the
        // same as no index.
        const QString by = index == u"CodIndex" ? QStringLiteral("CODICE")
            : index == u"NomeIndex"             ? QStringLiteral("NOME")
                                                : QString();
        ASSERT_EQ(column(ds, QStringLiteral("IDUNICO")), modelColumn(model, by)) << stage << " " << index.toStdString();
    }
    ds.setIndexName(QStringLiteral("CodIndex"));
    const QStringList order = modelColumn(model, QStringLiteral("CODICE")).split(u',', Qt::SkipEmptyParts);
    // Null, four codes that may be present or not, and 99, which the callers do not use. The model
    // decides whether the search has to succeed.
    for (const std::optional<int> code : {std::optional<int>(), std::optional<int>(0), std::optional<int>(3),
             std::optional<int>(7), std::optional<int>(12), std::optional<int>(99)}) {
        const QVariant key = code ? QVariant(*code) : QVariant();
        // The model is in id order, so its first match is the lowest id, the one locate() must
        // stop at among equal codes.
        auto first = std::find_if(model.begin(), model.end(), [&](const ModelRow &r) { return r.code == code; });
        ASSERT_EQ(ds.locate(QStringLiteral("CODICE"), {key}), first != model.end()) << stage;
        if (first == model.end())
            continue;
        EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), first->id) << stage;
        // indexOf() counts from 0 and recNo() from 1.
        EXPECT_EQ(ds.recNo(), order.indexOf(QString::number(first->id)) + 1) << stage;
    }
    ds.setRange({3}, {7});
    // The test for a value comes first because a null code lies outside the range and must not be
    // counted.
    const auto inRange = std::count_if(
        model.begin(), model.end(), [](const ModelRow &r) { return r.code && *r.code >= 3 && *r.code <= 7; });
    EXPECT_EQ(ds.recordCount(), int(inRange)) << stage;
    ds.cancelRange();
    ds.setIndexName(QStringLiteral("IdIndex"));
    for (const ModelRow &r : model) {
        ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {r.id})) << stage << " id " << r.id;
        EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), r.name) << stage;
    }
    // Ids that no row has: one well past those handed out, both ends of the 32-bit range and a
    // negative one. None of them may be mistaken for a nearby row.
    for (const qint64 missing : {qint64(model.size()) + 1000, qint64(std::numeric_limits<qint32>::max()),
             qint64(std::numeric_limits<qint32>::min()), qint64(-1)})
        EXPECT_FALSE(ds.locate(QStringLiteral("IDUNICO"), {missing})) << stage << " id " << missing;
}

// Orders start out as their rows' ids while keys only rise, and turn into trees at the first row, edit or
// delete that breaks this; every step must look the same from outside.
TEST(IndexLookup, OrdersAgreeWithTheirRowsThroughAppendsEditsAndDeletes)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("CODICE"), ftInteger);
    ds.addField(QStringLiteral("NOME"), ftWideString, 20);
    ds.createDataSet();
    ds.addIndex(QStringLiteral("CodIndex"), QStringLiteral("CODICE"));
    ds.addIndex(QStringLiteral("NomeIndex"), QStringLiteral("NOME"));
    ds.addIndex(QStringLiteral("IdIndex"), QStringLiteral("IDUNICO"));
    std::vector<ModelRow> model;
    // Mirrors the ftAutoInc counter, which does not reuse numbers: after row 40 is removed, the
    // next row gets 41.
    int nextId = 1;
    auto append = [&](std::optional<int> code, const QString &name) {
        addRow(ds, {{"CODICE", code ? QVariant(*code) : QVariant()}, {"NOME", name}});
        model.push_back({nextId++, code, name});
    };
    // Makes the same change in the dataset and in the model; the two must stay in step or the
    // later comparisons mean nothing. The index at refers to the model, and its id finds the row
    // in the dataset.
    auto edit = [&](size_t at, std::optional<int> code, const QString &name) {
        ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {model[at].id}));
        ds.edit();
        ds.fieldByName(QStringLiteral("CODICE")).setValue(code ? QVariant(*code) : QVariant());
        ds.fieldByName(QStringLiteral("NOME")).setAsString(name);
        ds.post();
        model[at].code = code;
        model[at].name = name;
    };
    auto remove = [&](size_t at) {
        ASSERT_TRUE(ds.locate(QStringLiteral("IDUNICO"), {model[at].id}));
        ds.remove();
        model.erase(model.begin() + std::ptrdiff_t(at));
    };

    // Rising keys, two null codes first.
    append({}, QStringLiteral("a00"));
    append({}, QStringLiteral("a01"));
    for (int i = 2; i < 40; ++i)
        append(i / 3, QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')));
    expectAsModel(ds, model, "rising");
    // The name a20x still sorts between a20 and a21 and the code stays the same, so no order is
    // broken.
    edit(20, model[20].code, QStringLiteral("a20x")); // keeps its place
    expectAsModel(ds, model, "edit in place");
    remove(model.size() - 1);
    expectAsModel(ds, model, "last removed");
    // Code 13 and name a99 lie above those that are left, so the keys go on rising after the
    // removal.
    append(13, QStringLiteral("a99"));
    expectAsModel(ds, model, "appended after a removal");
    // Code 30 is the highest but now belongs to the sixth row, so CODICE no longer rises with the
    // ids. The name is unchanged, and the order by NOME still does.
    edit(5, 30, QStringLiteral("a05")); // out of place in the codes only
    expectAsModel(ds, model, "edit out of place");

    // A fixed seed gives the same sequence on each run, so a failing step can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        const int what = int(random() % 4);
        // About one code in nine is null and the others run from 0 to 13, so equal keys are
        // common.
        const std::optional<int> code
            = random() % 9 == 0 ? std::optional<int>() : std::optional<int>(int(random() % 14));
        const QString name = QStringLiteral("b%1").arg(random() % 50);
        // Appending while fewer than five rows are left keeps the model from running empty, which
        // would make the remainders below divide by zero.
        if (what == 0 || model.size() < 5)
            append(code, name);
        else if (what == 1)
            edit(random() % model.size(), code, name);
        else if (what == 2)
            remove(random() % model.size());
        else
            remove(model.size() - 1);
        // The full comparison runs at each twenty-fifth step and once more after the loop.
        if (step % 25 == 0)
            expectAsModel(ds, model, "step " + std::to_string(step));
    }
    expectAsModel(ds, model, "random");

    // Indexes made over rows whose keys rise, and over rows that do not.
    ClientDataSet again;
    again.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    again.addField(QStringLiteral("CODICE"), ftInteger);
    again.addField(QStringLiteral("NOME"), ftWideString, 20);
    again.createDataSet();
    std::vector<ModelRow> rows;
    for (int i = 0; i < 30; ++i) {
        // Codes climb from 0 to 9 in pairs and then fall from 10 to 1, so the index on CODICE is
        // built over keys out of order, while those on NOME and IDUNICO get rising ones.
        const std::optional<int> code = i < 20 ? std::optional<int>(i / 2) : std::optional<int>(30 - i);
        addRow(again,
            {{"CODICE", code ? QVariant(*code) : QVariant()},
                {"NOME", QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'))}});
        rows.push_back({i + 1, code, QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'))});
    }
    again.addIndex(QStringLiteral("CodIndex"), QStringLiteral("CODICE"));
    again.addIndex(QStringLiteral("NomeIndex"), QStringLiteral("NOME"));
    again.addIndex(QStringLiteral("IdIndex"), QStringLiteral("IDUNICO"));
    expectAsModel(again, rows, "built over rows");
}

} // namespace

namespace {

// Amounts are kept as scaled integers: an index on them first holds keys of 32 bits and must widen them when
// a larger amount arrives, with nulls still first.
TEST(IndexLookup, AnIndexOnAmountsKeepsItsOrderWhenTheyOutgrowThirtyTwoBits)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("IMPORTO"), ftBCD, 2);
    ds.addField(QStringLiteral("GRUPPO"), ftInteger);
    ds.createDataSet();
    ds.addIndex(QStringLiteral("ImportoIndex"), QStringLiteral("IMPORTO;GRUPPO"));
    ds.setIndexName(QStringLiteral("ImportoIndex"));
    // Even counted in hundredths, 98765432.1 is 9876543210, well past the 32-bit limit of
    // 2147483647. The negative amount does the same at the other end, after smaller keys and a
    // null are already in the index.
    const QVariant amounts[] = {12.5, -3.25, QVariant(), 7.0, 98765432.1, -98765432.1, 0.0, 12.5, 214748.36};
    int group = 0;
    for (const QVariant &a : amounts)
        addRow(ds, {{"IMPORTO", a}, {"GRUPPO", 9 - group++}});
    EXPECT_EQ(column(ds, QStringLiteral("IDUNICO")), QStringLiteral("3,6,2,7,4,8,1,9,5"));
    // Bounds on the amount alone: the null and the negative amounts stay out below, 214748.36 and
    // the largest one above.
    ds.setRange({0.0}, {100000.0});
    EXPECT_EQ(column(ds, QStringLiteral("IDUNICO")), QStringLiteral("7,4,8,1"));
    ds.cancelRange();
    ASSERT_TRUE(ds.locate(QStringLiteral("IMPORTO"), {98765432.1}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 5);
    EXPECT_EQ(ds.recNo(), 9);
}

} // namespace
