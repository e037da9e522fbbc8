/*
 * Exercises the computation of average agricultural values, where a text of quality, tab and value
 * per hectare prices the land rows of one property. The fixture fills two in-memory datasets,
 * parcels and surfaces, which meet through IDUNICO and IDPARTICELLA; its five parcels keep their
 * insertion order, so the tests name them by record number. The tests follow the data from the
 * computed VAMVALORE and totals to the print table, the cleaned values text and the dialog that
 * edits it.
 */
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"
#include "valuation/valoriagricolimedi.h"

#include <QDir>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Land parcels of two properties and their surface rows.
class ValoriAgricoli : public ::testing::Test {
protected:
    ValoriAgricoli()
    {
        // The dataset assigns this key itself, so the loop below reads it back to link a surface
        // row to its parcel.
        catasto.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        catasto.addField(QStringLiteral("IDIMMOBILE"), ftInteger);
        catasto.addField(QStringLiteral("CATASTO"), ftWideString, 2);
        catasto.addField(QStringLiteral("UBICAZIONE"), ftWideString, 80);
        catasto.addField(QStringLiteral("VAMVALORE"), ftFloat);
        catasto.createDataSet();
        superfici.addField(QStringLiteral("IDIMMOBILE"), ftInteger);
        superfici.addField(QStringLiteral("IDPARTICELLA"), ftInteger);
        superfici.addField(QStringLiteral("SUPREALE"), ftFloat);
        superfici.addField(QStringLiteral("SUPCATASTALE"), ftFloat);
        superfici.createDataSet();
        // Property 1: two vineyards and a wood; property 2: a vineyard.
        const struct {
            int immobile;
            const char *catasto, *qualita;
            double reale, catastale;
        } righe[] = {{1, "CT", "Vigneto", 5000, 4000}, {1, "CT", "Vigneto", 1000, 1000},
            {1, "CT", "Bosco ceduo", 20000, 20000}, {1, "CF", "", 0, 0}, {2, "CT", "Vigneto", 3000, 3000}};
        for (const auto &r : righe) {
            catasto.append();
            catasto.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(r.immobile);
            catasto.fieldByName(QStringLiteral("CATASTO")).setAsString(QString::fromLatin1(r.catasto));
            catasto.fieldByName(QStringLiteral("UBICAZIONE")).setAsString(QString::fromLatin1(r.qualita));
            catasto.post();
            // The CF row gets no surface row, so five parcels give four surface rows. The
            // QByteArray makes this a comparison of characters instead of pointers.
            if (QByteArray(r.catasto) != "CT")
                continue;
            superfici.append();
            superfici.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(r.immobile);
            superfici.fieldByName(QStringLiteral("IDPARTICELLA"))
                .setAsInteger(catasto.fieldByName(QStringLiteral("IDUNICO")).asInteger());
            superfici.fieldByName(QStringLiteral("SUPREALE")).setAsFloat(r.reale);
            superfici.fieldByName(QStringLiteral("SUPCATASTALE")).setAsFloat(r.catastale);
            superfici.post();
        }
    }
    // Record numbers start at 1 and follow the order of righe. The call moves the cursor of
    // catasto and leaves it there.
    double vam(int nRiga)
    {
        catasto.setRecNo(nRiga);
        return catasto.fieldByName(QStringLiteral("VAMVALORE")).asFloat();
    }
    // Comma for decimals, dot for thousands: the texts below, such as 3000,5 and 12.000,00, depend
    // on it.
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet catasto;
    ClientDataSet superfici;
};

TEST_F(ValoriAgricoli, EachParcelGetsItsValueAndTheSameQualityAddsItsSurfaces)
{
    QString cErrori;
    std::vector<RigaVAM> righe;
    const double totale = CalcolaValoreVAM(
        catasto, superfici, 1, true, QStringLiteral("Vigneto\t12000\r\nBosco ceduo\t3000,5"), cErrori, &righe);
    EXPECT_TRUE(cErrori.isEmpty()) << cErrori.toStdString();
    EXPECT_DOUBLE_EQ(vam(1), 6000); // 12000 €/ha on 5000 m²
    EXPECT_DOUBLE_EQ(vam(2), 1200);
    // 20000 m² are 2 ha, and 2 × 3000.5 = 6001, so the comma in the text must be read as a decimal
    // sign.
    EXPECT_DOUBLE_EQ(vam(3), 6001);
    // One row per quality, not per parcel: the two vineyards share righe[0], with 5000 + 1000 =
    // 6000 m² and 0.6 × 12000 = 7200.
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_DOUBLE_EQ(righe[0].nSup, 6000);
    EXPECT_DOUBLE_EQ(righe[0].nTotale, 7200);
    EXPECT_DOUBLE_EQ(totale, 7200 + 6001);
    // The cadastral surfaces on the next recomputation.
    CalcolaValoreVAM(catasto, superfici, 1, false, QStringLiteral("Vigneto\t12000\r\nBosco ceduo\t3000,5"), cErrori);
    // SUPCATASTALE now counts: 0.4 ha × 12000 = 4800 replaces the earlier 6000.
    EXPECT_DOUBLE_EQ(vam(1), 4800);
    // Property 2 is not touched by property 1's computation.
    EXPECT_DOUBLE_EQ(vam(5), 0);
}

TEST_F(ValoriAgricoli, AMissingValueOrQualityIsReportedAndLeftOutOfTheTotal)
{
    QString cErrori;
    // The wood has no value; an unused quality with a value stays in the table with nothing.
    std::vector<RigaVAM> righe;
    const double totale = CalcolaValoreVAM(
        catasto, superfici, 1, true, QStringLiteral("Vigneto\t12000\r\nPascolo\t500"), cErrori, &righe);
    EXPECT_EQ(cErrori, QString::fromLatin1(kErroreVAM));
    EXPECT_DOUBLE_EQ(totale, 7200);
    // The rows follow the qualities of the text, so the unpriced wood has none and Pascolo comes
    // second.
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[1].cDescrizione, QStringLiteral("Pascolo"));
    EXPECT_DOUBLE_EQ(righe[1].nSup, 0);
    EXPECT_DOUBLE_EQ(righe[1].nTotale, 0);
    // A value of 0 is reported like a missing one.
    CalcolaValoreVAM(catasto, superfici, 1, true, QStringLiteral("Vigneto\t12000\r\nBosco ceduo\t0"), cErrori);
    EXPECT_EQ(cErrori, QString::fromLatin1(kErroreVAM));
}

TEST_F(ValoriAgricoli, ThePrintTableAndTheValuesText)
{
    TempFolder cartella;
    PreparaTabellaVAM(
        catasto, superfici, 1, true, QStringLiteral("Vigneto\t12000\r\nBosco ceduo\t3000"), cartella.path());
    ClientDataSet tabella;
    tabella.loadFromFile(cartella.filePath(QStringLiteral("VAM.CDS")));
    // With the index on the description, first() lands on the wood whatever the order in the file;
    // 2 ha × 3000 = 6000.
    tabella.addIndex(QStringLiteral("Nome"), QStringLiteral("DESCRIZIONE"));
    tabella.setIndexName(QStringLiteral("Nome"));
    tabella.first();
    EXPECT_EQ(tabella.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("Bosco ceduo"));
    EXPECT_DOUBLE_EQ(tabella.fieldByName(QStringLiteral("TOTALE")).asFloat(), 6000);
    // The qualities of the property's land rows, sorted; a quality gone from the rows leaves the text.
    const QStringList qualita = QualitaTerreniImmobile(catasto, 1);
    // The two vineyards merge into one name, and the CF row with its empty UBICAZIONE adds none.
    EXPECT_EQ(qualita, (QStringList {"Bosco ceduo", "Vigneto"}));
    // The wood has no value in the text and comes out as 0, while 12.000,00 is rewritten without
    // separators.
    const auto valori = ValoriVAMDaTesto(qualita, QStringLiteral("Vigneto\t12.000,00\r\nSeminativo\t900"));
    EXPECT_EQ(TestoValoriVAM(valori), QStringLiteral("Bosco ceduo\t0\r\nVigneto\t12000"));
}

TEST_F(ValoriAgricoli, TheDialogListsTheQualitiesAndWritesTheTypedValues)
{
    QString cValori = QStringLiteral("Vigneto\t12000");
    ScopedModalHandler gestore([](QDialog &d) {
        auto *griglia = d.findChild<QTableWidget *>(QStringLiteral("cxGridVAM"));
        ASSERT_NE(griglia, nullptr);
        ASSERT_EQ(griglia->rowCount(), 2);
        EXPECT_EQ(griglia->item(0, 0)->text(), QStringLiteral("Bosco ceduo"));
        EXPECT_EQ(griglia->item(1, 1)->text(), QStringLiteral("12.000,00"));
        EXPECT_FALSE(griglia->item(0, 0)->flags() & Qt::ItemIsEditable);
        // Typed with separators, it comes back as 3500,5; the replace below puts that comma into
        // the expected text.
        griglia->item(0, 1)->setText(QStringLiteral("3.500,50"));
        d.accept();
    });
    ASSERT_TRUE(ImpostaValoriAgricoliMedi(catasto, 1, cValori));
    EXPECT_EQ(cValori, QStringLiteral("Bosco ceduo\t3500.5\r\nVigneto\t12000").replace(u'.', u','));
}

TEST_F(ValoriAgricoli, WithoutLandQualitiesTheUserIsToldAndNothingOpens)
{
    ScriptedPrompter prompter;
    QString cValori;
    // No row belongs to property 7, so there are no qualities to list.
    EXPECT_FALSE(ImpostaValoriAgricoliMedi(catasto, 7, cValori));
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Per impostare i Valori Agricoli Medi")));
}

} // namespace
