/*
 * Checks how a cadastral value is worked out from income, multiplier, revaluation, share and kind
 * of right. The first fixture writes two small tables, multipliers by category and usufruct
 * percentages by age, into a temporary folder, and the function under test reads them from there.
 * The derived fixture adds a dataset of cadastral rows and tests the calculation on the current
 * row and the total over the rows. The last test leaves the fixtures aside and uses the tables
 * shipped with the program, so it also depends on their contents.
 */
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"
#include "valuation/valorecatastale.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A system folder with one category (multiplier and revaluation of the case) and the usufruct bands.
class ValoreCatastale : public ::testing::Test {
protected:
    // Each tuple is category, multiplier and revaluation factor. A second call replaces the table,
    // as it is built anew and saved under the same name.
    void multi(const QList<std::tuple<const char *, double, double>> &righe)
    {
        ClientDataSet ds;
        ds.addField(QStringLiteral("CATEGORIA"), ftWideString, 10);
        ds.addField(QStringLiteral("MULTIALTRO"), ftFloat);
        ds.addField(QStringLiteral("RIVALUTA"), ftFloat);
        ds.createDataSet();
        for (const auto &[categoria, m, r] : righe) {
            ds.append();
            ds.fieldByName(QStringLiteral("CATEGORIA")).setAsString(QString::fromLatin1(categoria));
            ds.fieldByName(QStringLiteral("MULTIALTRO")).setAsFloat(m);
            ds.fieldByName(QStringLiteral("RIVALUTA")).setAsFloat(r);
            ds.post();
        }
        ds.saveToFile(cartella.filePath(QStringLiteral("MULTI.CDS")));
    }
    // Each tuple is first age, last age and usufruct percentage. Both ends belong to the band:
    // with 0-69 and 70-72, age 69 takes 45 and age 70 takes 40.
    void usu(const QList<std::tuple<int, int, double>> &bande)
    {
        ClientDataSet ds;
        ds.addField(QStringLiteral("DAETA"), ftInteger);
        ds.addField(QStringLiteral("AETA"), ftInteger);
        ds.addField(QStringLiteral("COEFF"), ftFloat);
        ds.createDataSet();
        for (const auto &[da, a, c] : bande) {
            ds.append();
            ds.fieldByName(QStringLiteral("DAETA")).setAsInteger(da);
            ds.fieldByName(QStringLiteral("AETA")).setAsInteger(a);
            ds.fieldByName(QStringLiteral("COEFF")).setAsFloat(c);
            ds.post();
        }
        ds.saveToFile(cartella.filePath(QStringLiteral("USU.CDS")));
    }
    void SetUp() override
    {
        // X/1 has both factors at 1, so its value is simply income times share, which makes
        // rounding and rights easy to read. Z/0 exists in the table but has a multiplier of 0,
        // unlike B/9, which the tests ask for and do not find.
        multi({{"A/2", 120, 1.05}, {"X/1", 1, 1}, {"TERRENI", 90, 1.25}, {"Z/0", 0, 1}});
        // The bands stop at 72 on purpose: age 90 is used below as an age that no band covers.
        usu({{0, 69, 45}, {70, 72, 40}});
    }
    // The income stands between the two parts of the share, in the order the function takes them.
    // Age 0 is the default for rights that do not depend on it.
    double valore(const char *categoria, int num, double rendita, int den, const char *diritto, int eta = 0)
    {
        return CalcolaValoreCatastale(
            cartella.path(), QString::fromLatin1(categoria), num, rendita, den, QString::fromLatin1(diritto), eta);
    }
    TempFolder cartella;
};

TEST_F(ValoreCatastale, IncomeTimesMultiplierRevaluationAndShareRoundedUpToTheCent)
{
    // 1000 x 120 x 1.05 = 126000, and a third of it is 42000.
    EXPECT_DOUBLE_EQ(valore("A/2", 1, 1000, 3, "PIENA PROPRIETA'"), 42000);
    // Any fraction of a cent goes up, so 12.341 becomes 12.35; an amount already in whole cents,
    // as in the next line, must not gain one.
    EXPECT_DOUBLE_EQ(valore("X/1", 1, 12.341, 1, "PIENA PROPRIETA'"), 12.35);
    EXPECT_DOUBLE_EQ(valore("X/1", 1, 12.34, 1, "PIENA PROPRIETA'"), 12.34);
    EXPECT_DOUBLE_EQ(valore("A/2", 1, 1000, 0, "PIENA PROPRIETA'"), 0); // no denominator
    EXPECT_DOUBLE_EQ(valore("B/9", 1, 1000, 1, "PIENA PROPRIETA'"), 0); // no such category
    EXPECT_DOUBLE_EQ(valore("Z/0", 1, 1000, 1, "PIENA PROPRIETA'"), 0); // no multiplier
}

TEST_F(ValoreCatastale, UsufructAndBareOwnershipByTheAgeBand)
{
    // 10000 of full value: 40 % from 70 years, 45 % up to 69.
    EXPECT_DOUBLE_EQ(valore("X/1", 1, 10000, 1, "USUFRUTTO", 70), 4000);
    // Bare ownership is what the usufruct leaves: 10000 x (100 - 40) / 100 = 6000.
    EXPECT_DOUBLE_EQ(valore("X/1", 1, 10000, 1, "NUDA PROPRIETA'", 70), 6000);
    EXPECT_DOUBLE_EQ(valore("X/1", 1, 10000, 1, "USUFRUTTO", 69), 4500);
    // An age in no band keeps the full value.
    EXPECT_DOUBLE_EQ(valore("X/1", 1, 10000, 1, "USUFRUTTO", 90), 10000);
}

TEST(DirittoValoreCatastale, RightsAreReducedToFourKinds)
{
    struct Caso {
        const char *diritto;
        const char *tipo;
    };
    // Containing PROPRIETA' is not enough to decide: a right of use on a surface property counts
    // as usufruct, and bare ownership stays bare. USO/ABITAZIONE keeps its own kind, although
    // ABITAZIONE alone is usufruct. Easements and lower-case names give an empty kind, so the
    // match depends on case.
    for (const Caso &c :
        {Caso {"PIENA PROPRIETA'", "PIENA PROPRIETA'"}, Caso {"PROPRIETA' PER L'AREA", "PIENA PROPRIETA'"},
            Caso {"NUDA PROPRIETA' SUPERFICIARIA", "NUDA PROPRIETA'"}, Caso {"ABITAZIONE", "USUFRUTTO"},
            Caso {"USO SU PROPRIETA' SUPERFICIARIA", "USUFRUTTO"}, Caso {"USO/ABITAZIONE", "USO/ABITAZIONE"},
            Caso {"SERVITU'", ""}, Caso {"piena proprieta'", ""}})
        EXPECT_EQ(DirittoValoreCatastale(QString::fromLatin1(c.diritto)), QString::fromLatin1(c.tipo)) << c.diritto;
}

// A cadastral row as the property page edits it.
class RigaCatastale : public ValoreCatastale {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp; without this line the two tables would not
        // be written.
        ValoreCatastale::SetUp();
        for (const char *campo : {"CATASTO", "CATEGORIA", "DIRITTO"})
            righe.addField(QString::fromLatin1(campo), ftWideString, 50);
        righe.addField(QStringLiteral("RENDITA"), ftFloat);
        for (const char *campo : {"DIVENDO", "DIVORE", "ETA"})
            righe.addField(QString::fromLatin1(campo), ftInteger);
        righe.addField(QStringLiteral("VALORECATASTALE"), ftFloat);
        righe.addField(QStringLiteral("CALVALORECATASTALE"), ftBoolean);
        righe.createDataSet();
    }
    double calcola(const QList<std::pair<const char *, QVariant>> &valori)
    {
        righe.append();
        // Pairs are applied in order, so a later pair for the same field wins. The tests rely on
        // this: they copy a base list and append only what differs.
        for (const auto &[campo, valore] : valori)
            righe.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        righe.post();
        // Gets no row id and works on the current record, which is the one just added.
        CalcolaValoreCatastaleRiga(cartella.path(), QString::fromLatin1(kCampiValoreCatastale), righe);
        const double v = righe.fieldByName(QStringLiteral("VALORECATASTALE")).asFloat();
        // The calculation may leave the row in edit, so it is posted only when there is something
        // to post.
        if (righe.state() != DataSetState::Browse)
            righe.post();
        return v;
    }
    ClientDataSet righe;
};

TEST_F(RigaCatastale, TheSwitchTheRegisterAndTheRightDecide)
{
    const QList<std::pair<const char *, QVariant>> base {{"CATASTO", "CF"}, {"CATEGORIA", "A/2"}, {"RENDITA", 1000.0},
        {"DIVENDO", 1}, {"DIVORE", 3}, {"DIRITTO", "PIENA PROPRIETA'"}, {"CALVALORECATASTALE", true}};
    EXPECT_DOUBLE_EQ(calcola(base), 42000);
    auto uso = base;
    uso.append(std::pair<const char *, QVariant> {"DIRITTO", "USO/ABITAZIONE"});
    EXPECT_DOUBLE_EQ(calcola(uso), 42000); // valued as full ownership
    auto servitu = base;
    servitu.append(std::pair<const char *, QVariant> {"DIRITTO", "SERVITU'"});
    // An easement has no kind of right to be valued by, so the result is 0 even with income and
    // category in place.
    EXPECT_DOUBLE_EQ(calcola(servitu), 0);
    // A land row is looked up under "TERRENI" whatever its category: 1000 x 90 x 1.25 / 3.
    auto terreno = base;
    terreno.append(std::pair<const char *, QVariant> {"CATASTO", "CT"});
    terreno.append(std::pair<const char *, QVariant> {"CATEGORIA", "SEMINATIVO"});
    EXPECT_DOUBLE_EQ(calcola(terreno), 37500);
    // With the switch off the stored value stays.
    auto manuale = base;
    manuale.append(std::pair<const char *, QVariant> {"CALVALORECATASTALE", false});
    manuale.append(std::pair<const char *, QVariant> {"VALORECATASTALE", 123.0});
    EXPECT_DOUBLE_EQ(calcola(manuale), 123);
}

TEST_F(RigaCatastale, TheTotalSumsTheRowsTheDatasetShows)
{
    ClientDataSet immobili;
    immobili.addField(QStringLiteral("VALORECATASTALETOT"), ftFloat);
    immobili.createDataSet();
    immobili.append();
    immobili.post();
    // Only the value field is filled: the total adds stored values and needs neither category nor
    // right. The amounts, 100.5 and 200.25, are exact in binary.
    for (double v : {100.5, 200.25}) {
        righe.append();
        righe.fieldByName(QStringLiteral("VALORECATASTALE")).setAsFloat(v);
        righe.post();
    }
    CalcolaValoreCatastaleTotale(righe, immobili);
    EXPECT_DOUBLE_EQ(immobili.fieldByName(QStringLiteral("VALORECATASTALETOT")).asFloat(), 300.75);
}

// Changes to the shipped tables show up here, not in the tests above, which bring their own.
TEST(ValoreCatastaleSpedito, TheShippedTablesValueAFlatAndALifeUsufruct)
{
    const QString cSistema = QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema");
    // A/2: 1000 x 120 x 1.05; the usufruct of a 70-year-old is 40 % of it.
    EXPECT_DOUBLE_EQ(
        CalcolaValoreCatastale(cSistema, QStringLiteral("A/2"), 1, 1000, 1, QStringLiteral("PIENA PROPRIETA'"), 0),
        126000);
    EXPECT_DOUBLE_EQ(
        CalcolaValoreCatastale(cSistema, QStringLiteral("A/2"), 1, 1000, 1, QStringLiteral("USUFRUTTO"), 70), 50400);
    // Multiplier times revaluation comes to 42.84 for C/1, against 126 for A/2.
    EXPECT_DOUBLE_EQ(
        CalcolaValoreCatastale(cSistema, QStringLiteral("C/1"), 1, 1000, 1, QStringLiteral("PIENA PROPRIETA'"), 0),
        42840);
    // Full value first: 100 x 90 x 1.25 / 2 = 5625.
    EXPECT_DOUBLE_EQ(
        CalcolaValoreCatastale(cSistema, QStringLiteral("TERRENI"), 1, 100, 2, QStringLiteral("NUDA PROPRIETA'"), 30),
        562.5); // 10 % of 5625 at 30 years
}

} // namespace
