/*
 * Checks the property sheets and the building sheets printed with them, in the three forms
 * EseguiStampaSchedaImmobile can give: a PDF of its own, items in a caller's report, and a text
 * document. The fixture rewrites the buildings and properties tables on disk before a test opens
 * the document. Each test then prints and reads the text back, looking at sheet order, lettering,
 * masking and page breaks.
 */
#include "composition/oscuradati.h"
#include "documentodiprova.h"
#include "platform/core/formatsettings.h"
#include "platform/pdf/testopdf.h"
#include "platform/report/report.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "sheets/stampaschedaimmobile.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The fixture's three properties: the first and the third in two buildings (the second a complex), the
// second in none.
class SchedaImmobile : public ::testing::Test {
protected:
    // The files must be complete before documento() is first called in the test body. Buildings 7
    // and 9 are written first, then the properties are pointed at them.
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        prova.scriviIntestazione();
        ClientDataSet stabili;
        // The fields come from the table's own layout, so the file matches what the document
        // expects to load.
        defineFields(stabili, layoutOf(DocTable::STABILI), TableLayout::Form::Loaded);
        stabili.createDataSet();
        // Both buildings get the same complex description; the flag is what marks the second one
        // as a complex.
        for (const auto &[nId, lComplesso, cDescrizione] :
            {std::tuple {7, false, "Palazzina in linea"}, std::tuple {9, true, "Condominio a torre"}}) {
            stabili.append();
            stabili.fieldByName("IDUNICO").setAsInteger(nId);
            stabili.fieldByName("COMPLESSOIMMOBILIARE").setAsBoolean(lComplesso);
            stabili.fieldByName("DESCRIZIONE").setAsString(QString::fromUtf8(cDescrizione));
            stabili.fieldByName("COMPLESSODESCRIZIONE").setAsString(QStringLiteral("Complesso di tre torri"));
            stabili.post();
        }
        stabili.saveToFile(file(DocTable::STABILI), PacketFormat::XmlUtf8);
        ClientDataSet immobili;
        // The existing rows are loaded, changed in place and saved back, so fields not touched
        // here keep their values.
        immobili.loadFromFile(file(DocTable::IMMOBILI));
        for (immobili.first(); !immobili.eof(); immobili.next()) {
            const int id = int(immobili.fieldByName("IDUNICO").asInteger());
            immobili.edit();
            // Property 1 goes to building 7, property 3 to building 9, and property 2 gets 0,
            // meaning no building.
            immobili.fieldByName("IDSTABILE").setAsInteger(id == 1 ? 7 : id == 3 ? 9 : 0);
            immobili.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Appartamento %1").arg(id));
            immobili.fieldByName("QUOTEUNIVOCHE").setAsBoolean(true);
            // This text holds the owner's name that the privacy test expects to be masked.
            immobili.fieldByName("QUOTETESTO").setAsString(QStringLiteral("Piena proprietà di Mario Bianchi"));
            immobili.post();
        }
        immobili.saveToFile(file(DocTable::IMMOBILI), PacketFormat::XmlUtf8);
    }
    QString file(DocTable t) const { return prova.file(t); }
    DocumentoPratica &documento() { return prova.aperto(); }

    ScopedFormatSettings formato {u',', u'.'};
    TempFolder radice;
    // Uses the path of radice and so must stay declared after it.
    DocumentoDiProva prova {radice.path()};
};

TEST(LetteraEdificio, PastZComeTwoLetters)
{
    // Numbers start at 1 and there is no letter for zero: after Z (26) comes AA (27). The A pairs
    // run to 52, so 53 is BA.
    EXPECT_EQ(LetteraEdificio(1), QStringLiteral("A"));
    EXPECT_EQ(LetteraEdificio(26), QStringLiteral("Z"));
    EXPECT_EQ(LetteraEdificio(27), QStringLiteral("AA"));
    EXPECT_EQ(LetteraEdificio(28), QStringLiteral("AB"));
    EXPECT_EQ(LetteraEdificio(53), QStringLiteral("BA"));
}

TEST_F(SchedaImmobile, EachBuildingSheetComesOnceBeforeItsFirstPropertyLetteredInPrintOrder)
{
    RecordingShellOpener apertura;
    // Property 0 asks for the whole set, and without a report the print makes its own PDF and
    // opens it.
    const QString cFile
        = EseguiStampaSchedaImmobile(documento(), prova.config, 0, nullptr, QString(), false, false, false, 0);
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    const QStringList pagine = pdfPageTexts(cFile);
    QStringList titoli;
    // The title is the first line of text on a page.
    for (const QString &p : pagine)
        titoli << p.section(u'\n', 0, 0).trimmed();
    // The letters go on from A to B in print order, while the third property is numbered «1»
    // again.
    EXPECT_EQ(titoli.mid(0, 5),
        (QStringList {"SCHEDA EDIFICIO «A»", "SCHEDA IMMOBILE «1»", "SCHEDA IMMOBILE «2»",
            "SCHEDA COMPLESSO IMMOBILIARE ED EDIFICIO «B»", "SCHEDA IMMOBILE «1»"}));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Palazzina in linea")));
    EXPECT_TRUE(pagine[3].contains(QStringLiteral("Complesso di tre torri")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Edificio:")) && pagine[1].contains(QStringLiteral("«A»")));
    // The second property belongs to no building, so the row is missing.
    EXPECT_FALSE(pagine[2].contains(QStringLiteral("Edificio:")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Piena proprietà di Mario Bianchi")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Appartamento 1")));
}

TEST_F(SchedaImmobile, OnePropertyHasItsBuildingUnletteredAndNoBuildingRow)
{
    RecordingShellOpener apertura;
    // Printing one property still brings its building's sheet first. With a single building there
    // is no letter to refer to, so the title and the property sheet go without.
    const QStringList pagine = pdfPageTexts(
        EseguiStampaSchedaImmobile(documento(), prova.config, 1, nullptr, QString(), false, false, false, 0));
    ASSERT_EQ(pagine.size(), 2);
    EXPECT_EQ(pagine[0].section(u'\n', 0, 0).trimmed(), QStringLiteral("SCHEDA EDIFICIO"));
    EXPECT_EQ(pagine[1].section(u'\n', 0, 0).trimmed(), QStringLiteral("SCHEDA IMMOBILE"));
    EXPECT_FALSE(pagine[1].contains(QStringLiteral("Edificio:")));
}

TEST_F(SchedaImmobile, ThePrivacySwitchMasksTheSharesInPrintAndComposition)
{
    RecordingShellOpener apertura;
    // Masking stays on until the end of the test, so it covers both prints below.
    const PrivacyStampaGuard privacy(true);
    Report report;
    // The caller begins and ends the report; the print just adds its items in between.
    report.begin();
    EseguiStampaSchedaImmobile(
        documento(), prova.config, 2, &report, QStringLiteral("3. SCHEDE"), false, false, false, 0);
    report.end();
    QStringList testi;
    for (const ReportItem &i : report.items())
        if (i.kind == ReportItem::Text)
            testi << i.text;
    EXPECT_TRUE(testi.contains(QStringLiteral("3. SCHEDE - IMMOBILE «1»"))
        || testi.contains(QStringLiteral("3. SCHEDE - IMMOBILE «2»")));
    EXPECT_TRUE(testi.contains(QStringLiteral("DATI OSCURATI")));
    EXPECT_FALSE(testi.join(u' ').contains(QStringLiteral("Mario Bianchi")));

    // The same sheets as a text document: the result is the path of a file in the temporary
    // folder, loaded again below to read its text.
    const QString cFile = EseguiStampaSchedaImmobile(
        documento(), prova.config, 0, nullptr, QStringLiteral("3. SCHEDE"), false, true, true, 0);
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("Scheda immobile.qel")));
    TextControl c;
    TestataDocumentoTX testata;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, c, false, testata));
    const QString testo = c.document().toPlainText();
    EXPECT_TRUE(testo.contains(QStringLiteral("DATI OSCURATI")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Mario Bianchi")));
    EXPECT_TRUE(testo.contains(QStringLiteral("3. SCHEDE - COMPLESSO/EDIFICIO «B»")));
    // Every sheet but the first starts on a new page: two buildings and three properties.
    int nSalti = 0;
    // Each block adds 1 if it carries a break before it. Five sheets, the first without one, make
    // 4.
    for (QTextBlock b = c.document().begin(); b.isValid(); b = b.next())
        nSalti += b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ? 1 : 0;
    EXPECT_EQ(nSalti, 4);
}

} // namespace
