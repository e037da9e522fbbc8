/*
 * Prints titled text sections, pictures and width-fitted text into a Report held in memory, then
 * checks the items it holds: their text, page, rectangle and font. A test begins a report, calls
 * the printing function, ends the report and only then looks pieces up with texts(), because the
 * pointers it gives refer to the report's own items. Page-break tests first use up the page with
 * leaveLines(), so that the section starts at a known distance from the foot. The two
 * parameterised suites keep their figures in StartCase and PictureCase. Sections and pictures can
 * also take their content from a dataset field.
 */
#include "composition/stampasezioni.h"
#include "platform/dataset/clientdataset.h"
#include "platform/report/report.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

const QString font = QStringLiteral("Liberation Sans");

// Compares the whole text of a piece, so a single word is found only if it was printed as a piece
// of its own. The pointers lead into the report's item list and could go stale if more were
// printed, so callers collect them after the last print.
std::vector<const ReportItem *> texts(const Report &report, const QString &text)
{
    std::vector<const ReportItem *> out;
    for (const ReportItem &i : report.items()) {
        if (i.kind == ReportItem::Text && i.text == text)
            out.push_back(&i);
    }
    return out;
}

// Moves the current line down until the given number of lines is left.
void leaveLines(Report &report, int lines)
{
    // Stops once the count is at or below the target, so a report that already has fewer lines
    // left is not moved. The report must have begun, as it has in both callers.
    while (report.linesLeft() > lines)
        report.newLine();
}

// linesLeft is what the page still offers before the section; expectedPage is where both the title
// and the first text line must land. name becomes the test's suffix, where gtest accepts only
// letters, digits and underscores.
struct StartCase {
    const char *name;
    bool boxed;
    int linesLeft;
    int expectedPage;
};

class SectionStart : public ::testing::TestWithParam<StartCase> { };

TEST_P(SectionStart, ATitledSectionNeedsRoomForItsTitleAndAFirstLine)
{
    Report report;
    report.begin();
    leaveLines(report, GetParam().linesLeft);
    StampaSezioneTesto(report, QStringLiteral("Descrizione"), GetParam().boxed, SezioneSinistra,
        QStringLiteral("Appartamento al secondo piano."), font);
    report.end();
    // A boxed title is printed with a leading space and a plain one without. As texts() compares
    // whole strings, each style needs its own search text.
    const auto title = texts(report, GetParam().boxed ? QStringLiteral(" Descrizione") : QStringLiteral("Descrizione"));
    // A section moved to page 2 must not leave a copy of its title on page 1, hence exactly one.
    // ASSERT stops the test here because title[0] is read next.
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->page, GetParam().expectedPage);
    const auto line = texts(report, QStringLiteral("Appartamento al secondo piano."));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]->page, GetParam().expectedPage);
}

// The limit depends on the style: a boxed section still starts on page 1 with five lines left and
// moves to page 2 with four, while a plain one stays with four and moves with two.
INSTANTIATE_TEST_SUITE_P(Casi, SectionStart,
    ::testing::Values(StartCase {"BoxedWithFourLinesLeft", true, 4, 2},
        StartCase {"BoxedWithFiveLinesLeft", true, 5, 1}, StartCase {"PlainWithFourLinesLeft", false, 4, 1},
        StartCase {"PlainWithTwoLinesLeft", false, 2, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Sezioni, ALongBoxedSectionBreaksWithTheClosingBandAndTheContinuationTitle)
{
    Report report;
    report.begin();
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("Riga %1").arg(i);
    // Sixty lines are more than the thirty left, so a page break has to fall inside the section.
    leaveLines(report, 30);
    StampaSezioneTesto(report, QStringLiteral("Note"), true, SezioneSinistra, lines.join(QStringLiteral("\r\n")), font);
    report.end();

    ASSERT_GE(report.pageCount(), 2);
    EXPECT_EQ(texts(report, QStringLiteral(" Note")).size(), 1u);
    // Every later page starts with the continuation title, and every page ends its box.
    const auto continued = texts(report, QStringLiteral(" Note (... segue)"));
    // The first page has the plain title and each later page the continuation, so there is one
    // fewer than there are pages. With 3 pages there are 2 continuations, on pages 2 and 3, which
    // is the i + 2 below.
    ASSERT_EQ(int(continued.size()), report.pageCount() - 1);
    for (size_t i = 0; i < continued.size(); ++i)
        EXPECT_EQ(continued[i]->page, int(i) + 2);
    int previousPage = 0, previousLine = 0;
    for (int i = 1; i <= 60; ++i) {
        const auto line = texts(report, QStringLiteral("Riga %1").arg(i));
        ASSERT_EQ(line.size(), 1u) << i;
        EXPECT_GE(line[0]->page, previousPage);
        // Page and height are folded into one growing number, because y starts again near the top
        // of each page: y 270 on page 1 gives 1270, y 20 on page 2 gives 2020. This holds while y
        // stays under 1000.
        EXPECT_GT(line[0]->page * 1000 + line[0]->rect.y(), previousLine) << i;
        EXPECT_NEAR(line[0]->rect.x(), 17, 1e-6); // the text band of a boxed section
        previousPage = line[0]->page;
        previousLine = int(line[0]->page * 1000 + line[0]->rect.y());
    }
    // The box's bottom line: a line above the 4 mm side cell, once per page.
    std::vector<int> bottoms;
    for (const ReportItem &i : report.items()) {
        if (i.kind == ReportItem::Line && i.rect.height() == 0 && i.rect.x() == 15 && i.rect.width() == 4)
            bottoms.push_back(i.page);
    }
    std::vector<int> pages;
    // Comparing with 1, 2 and so on up to pageCount() checks three things at once: no page lacks
    // its closing line, none has two, and they were added in page order.
    for (int p = 1; p <= report.pageCount(); ++p)
        pages.push_back(p);
    // Each page has the title band's top and bottom lines over the side cell only where the band is (not
    // counted: they are 180 mm wide) and one closing line.
    EXPECT_EQ(bottoms, pages);
    // No line of the section goes below the bottom margin.
    for (const ReportItem &i : report.items())
        EXPECT_LE(i.rect.bottom(), report.pageHeight() - report.marginBottom() + 1e-6);
}

TEST(Sezioni, AnEmptyFieldPrintsNothingNotEvenTheTitle)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("DESCRIZIONE"), ftWideMemo);
    ds.createDataSet();
    // The row is posted with the memo never set, so the field exists but is empty.
    ds.append();
    ds.post();
    Report report;
    report.begin();
    const double y = report.yPos();
    // A field given here takes precedence over the text argument: it is empty, so nothing is
    // printed although "ignorato" is passed. Falling back to the argument would add items and fail
    // the check below.
    StampaSezioneTesto(report, QStringLiteral("Descrizione"), true, SezioneGiustificata, QStringLiteral("ignorato"),
        font, &ds.fieldByName(QStringLiteral("DESCRIZIONE")));
    StampaSezioneTestoRTF(report, QStringLiteral("Descrizione"), false, QString(), font);
    EXPECT_TRUE(report.items().empty());
    // The position must be where it was before the two calls, so an empty section may not leave a
    // blank line or spacing behind either.
    EXPECT_DOUBLE_EQ(report.yPos(), y);
    // A field holding rich text prints its plain text.
    ds.edit();
    // The bold group sits in the middle of the phrase, yet the phrase is expected back as one
    // piece, without its formats or control words.
    ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("{\\rtf1 Villa {\\b con} giardino\\par}"));
    ds.post();
    StampaSezioneTesto(
        report, QString(), false, SezioneSinistra, QString(), font, &ds.fieldByName(QStringLiteral("DESCRIZIONE")));
    report.end();
    EXPECT_EQ(texts(report, QStringLiteral("Villa con giardino")).size(), 1u);
}

TEST(Sezioni, RichTextSectionsKeepTheirFormatsJustified)
{
    Report report;
    report.begin();
    const QString rtf = QStringLiteral("{\\rtf1 Il fabbricato {\\b principale} \\'e in buono stato di "
                                       "conservazione, con finiture di pregio e impianti a norma, come risulta dal "
                                       "sopralluogo e dalla documentazione fornita dalla proprietà.\\par}");
    StampaSezioneTestoRTF(report, QStringLiteral("Stato"), true, rtf, font);
    report.end();
    const auto bold = texts(report, QStringLiteral("principale"));
    ASSERT_EQ(bold.size(), 1u);
    EXPECT_TRUE(bold[0]->font.bold);
    EXPECT_EQ(texts(report, QStringLiteral("fabbricato")).size(), 1u); // justified: a piece per word
}

// A maximum of 0 by 0 sets no limit, so the picture fills the box and grows if needed; a given
// maximum only brings a larger picture down. expectedLeft is half of the spare width, as in (180 -
// 170) / 2 = 5.
struct PictureCase {
    const char *name;
    int width, height; // pixels at 96 dots per inch
    double boxWidth, boxHeight, maxWidth, maxHeight;
    double expectedWidth, expectedHeight, expectedLeft; // mm, left from the box's edge
};

class Pictures : public ::testing::TestWithParam<PictureCase> { };

TEST_P(Pictures, APictureIsFittedAndCentredInItsBox)
{
    const PictureCase &c = GetParam();
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // The resolution gives the pixels a size in mm: 100 pixels at 3780 per metre are about 26.46
    // mm, the size the signature case expects unchanged.
    image.setDotsPerMeterX(3780); // 96 dots per inch
    image.setDotsPerMeterY(3780);
    Report report;
    report.begin();
    StampaImmagine(report, nullptr, &image, 15, 40, c.boxWidth, c.boxHeight, c.maxWidth, c.maxHeight);
    report.end();
    ASSERT_EQ(report.items().size(), 1u);
    const QRectF r = report.items().front().rect;
    EXPECT_NEAR(r.width(), c.expectedWidth, 0.1);
    EXPECT_NEAR(r.height(), c.expectedHeight, 0.1);
    EXPECT_NEAR(r.x() - 15, c.expectedLeft, 0.1);
    // The picture is centred vertically too: the box starts at y 40, so a height of 85 puts the
    // centre at 82.5.
    EXPECT_NEAR(r.center().y(), 40 + c.boxHeight / 2, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Casi, Pictures,
    ::testing::Values(PictureCase {"WidePhotoIntoTheBox", 1000, 500, 180, 85, 0, 0, 170, 85, 5},
        PictureCase {"SignatureKeepsItsSize", 100, 100, 70, 50, 70, 50, 26.46, 26.46, 21.77},
        PictureCase {"SmallPhotoGrowsToTheBox", 100, 50, 180, 85, 0, 0, 170, 85, 5},
        PictureCase {"LargeSignatureBroughtDown", 400, 200, 70, 50, 40, 30, 40, 20, 15}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Sezioni, APictureFromAFieldAndNoPicture)
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray jpeg = imageBytes(image, "JPG");
    ClientDataSet ds;
    ds.addField(QStringLiteral("FOTO"), ftGraphic);
    ds.createDataSet();
    ds.append();
    ds.post();
    Report report;
    report.begin();
    // With no image passed and nothing in the field, no item is added at all, not even an empty
    // frame.
    StampaImmagine(report, &ds.fieldByName(QStringLiteral("FOTO")), nullptr, 15, 15, 100, 100, 0, 0);
    EXPECT_TRUE(report.items().empty());
    ds.edit();
    // The same row is filled and the same call repeated, so the field's content is the one thing
    // that differs from the first print.
    ds.fieldByName(QStringLiteral("FOTO")).setAsBytes(jpeg);
    ds.post();
    StampaImmagine(report, &ds.fieldByName(QStringLiteral("FOTO")), nullptr, 15, 15, 100, 100, 0, 0);
    report.end();
    ASSERT_EQ(report.items().size(), 1u);
    EXPECT_EQ(report.items().front().kind, ReportItem::Picture);
}

TEST(Sezioni, AFittedTextShrinksToItsWidthAndTheSizeComesBack)
{
    Report report;
    report.begin();
    report.setFontSize(25);
    // Growing the title to at least 400 mm at 25 points makes the result predictable: to fit 180
    // mm the size can be at most 25 * 180 / 400 = 11.25 points, and the piece is expected at 11.
    QString title = QStringLiteral("Relazione di stima");
    while (report.textWidth(title) < 400)
        title += QStringLiteral(" a");
    report.addTab({15, 180, TabJustify::Left, 0, NoBorder, 0});
    report.addTab({15, 180, TabJustify::Left, 0, NoBorder, 0});
    StampaTestoAdattato(report, title, 180);
    // The smaller size is for that text alone; if it stayed, whatever is printed next would shrink
    // as well.
    EXPECT_DOUBLE_EQ(report.font().size, 25);
    // No font size can meet a width of zero, so the text is dropped and the call still returns.
    StampaTestoAdattato(report, QStringLiteral("nulla"), 0);
    report.end();
    const auto printed = texts(report, title);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_DOUBLE_EQ(printed[0]->font.size, 11);
    EXPECT_TRUE(texts(report, QStringLiteral("nulla")).empty());
}

} // namespace
