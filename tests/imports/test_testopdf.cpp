/*
 * Checks that the text of a PDF comes back as pieces with positions, and that those pieces are
 * enough to rebuild a survey's rows. The tests write small PDF files into a temporary folder with
 * scriviVisuraPdf and read them with pdfTextPieces; one passes the result on to LeggiRigheVisura.
 * Damaged, missing or oversized files must end in a ValtorError.
 */
#include "imports/lettori/righevisura.h"
#include "imports/lettori/tabellevisura.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/testopdf.h"
#include "righevisuratest.h"
#include "testsupport.h"
#include "visurapdftest.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using visuratest::controllaRiga;
using visuratest::scriviVisuraPdf;
using visuratest::TestoPagina;

namespace {

// x of a piece line, read as the reader does.
double posizione(const QString &riga)
{
    return riga.section(u',', 0, 0).toDouble();
}

QString testo(const QString &riga)
{
    // Takes everything from the sixth field to the end, so commas inside the text survive, as in
    // "Euro 1.234,56". The next line drops the enclosing character on each side.
    QString t = riga.section(u',', 5);
    return t.mid(1, t.size() - 2);
}

TEST(TestoPdf, PiecesComeLineByLineWithTheirPositions)
{
    TempFolder temp;
    const QString file = temp.filePath(QStringLiteral("pagina.pdf"));
    // Drawn out of order on purpose: the heading at height 60 is written last but must come first,
    // and the line at 100 must be sorted from left to right. The second page follows the first,
    // giving 5 + 2 pieces.
    scriviVisuraPdf(file,
        {{{300, 100, QStringLiteral("A/2")}, {116, 100, QStringLiteral("12")}, {36, 100, QStringLiteral("1")},
             {562, 100, QStringLiteral("VIA APPIA NUOVA n. 12;")}, {40, 60, QStringLiteral("Catasto Fabbricati")}},
            {{62, 50, QStringLiteral("7")}, {385, 50, QStringLiteral("Euro 1.234,56")}}});
    const QStringList righe = pdfTextPieces(file);
    // Has to stop the test on a mismatch, because the loop below indexes the list by the expected
    // count.
    ASSERT_EQ(righe.size(), 7) << righe.join(u'\n').toStdString();
    const std::vector<std::pair<double, QString>> attese = {{40, "Catasto Fabbricati"}, {36, "1"}, {116, "12"},
        {300, "A/2"}, {562, "VIA APPIA NUOVA n. 12;"}, {62, "7"}, {385, "Euro 1.234,56"}};
    for (size_t i = 0; i < attese.size(); ++i) {
        SCOPED_TRACE(righe[qsizetype(i)].toStdString());
        // The position may differ by up to one unit from where the text was drawn, while the text
        // has to match exactly.
        EXPECT_NEAR(posizione(righe[qsizetype(i)]), attese[i].first, 1.0);
        EXPECT_EQ(testo(righe[qsizetype(i)]), attese[i].second);
    }
}

TEST(TestoPdf, ASurveyPageIsReadBackIntoItsRows)
{
    TempFolder temp;
    const QString file = temp.filePath(QStringLiteral("visura.pdf"));
    // a building with a merged sub-unit, then a land parcel with two portions
    scriviVisuraPdf(file,
        {{{30, 40, "Visura per soggetto"}, {30, 60, "Immobili siti nel Comune di ROMA (Codice H501)"},
             {30, 80, "Catasto Fabbricati"}, {37, 120, "1"}, {117, 120, "12"}, {165, 120, "345"}, {206, 120, "3"},
             {237, 120, "1"}, {306, 120, "A/2"}, {350, 120, "2"}, {381, 120, "5,5 vani"}, {503, 120, "Euro 1.234,56"},
             {562.5, 120, "VIA APPIA NUOVA n. 12;"}, {206, 135, "4"}},
            {{30, 60, "Immobili siti nel Comune di TIVOLI (Codice L182)"}, {30, 80, "Catasto Terreni"}, {63, 120, "7"},
                {100, 120, "45"}, {164.5, 120, "AA"}, {191, 120, "SEMINATIVO"}, {293, 120, "50"},
                {386, 120, "Euro 10,00"}, {458, 120, "Euro 4,00"}, {164.5, 135, "AB"}, {191, 135, "ULIVETO"},
                {293, 135, "30"}, {386, 135, "Euro 3,00"}, {458, 135, "Euro 1,00"}}});
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    ContestoRigheVisura ctx;
    const QStringList righe = pdfTextPieces(file);
    // Two building rows, the second being the merged sub-unit, and a single land row for both
    // portions.
    ASSERT_EQ(LeggiRigheVisura(righe, ctx, tab, nullptr).nRighe, 3) << righe.join(u'\n').toStdString();
    controllaRiga(tab, 1,
        {{"COMUNE", "ROMA"}, {"FOGLIO", "12"}, {"MAPPALE", "345"}, {"SUB", "3"}, {"ZONA", "1"}, {"CATEGORIA", "A/2"},
            {"CLASSE", "2"}, {"CONSISTENZA", "5,5 vani"}, {"RENDITA", 1234.56},
            {"UBICAZIONE", "VIA APPIA NUOVA n. 12"}});
    // The lone 4 drawn one line lower at the sub-unit's position has no number of its own, so it
    // becomes a row marked as merged.
    controllaRiga(tab, 2, {{"SUB", "4"}, {"GRAFFATO", 1}});
    // The second portion fills the fields ending in 2 of the same row. Surfaces are in ares, so 50
    // becomes 5000 and 30 becomes 3000.
    controllaRiga(tab, 3,
        {{"CATASTO", "CT"}, {"COMUNE", "TIVOLI"}, {"FOGLIO", "7"}, {"MAPPALE", "45"}, {"UBICAZIONE", "SEMINATIVO"},
            {"PORZIONE", "AA"}, {"UBICAZIONE2", "ULIVETO"}, {"PORZIONE2", "AB"}, {"SUPCAT", 5000.0},
            {"SUPCAT2", 3000.0}, {"RENDITA", 10.0}, {"RENDITA2", 3.0}, {"RAL", 4.0}, {"RAL2", 1.0}});
}

TEST(TestoPdf, AFileThatIsNoPdfGivesAClearError)
{
    TempFolder temp;
    // Three ways to be unreadable: plain text, a PDF header followed by a cut object, and an empty
    // file.
    for (const QByteArray &contenuto : {QByteArray("non un pdf"), QByteArray("%PDF-1.4\n1 0 obj <<"), QByteArray()}) {
        const QString file = temp.write(QStringLiteral("rotto.pdf"), contenuto);
        try {
            pdfTextPieces(file);
            FAIL() << "nessun errore";
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Impossibile aprire il file PDF")))
                << e.message().toStdString();
        }
    }
    EXPECT_THROW(pdfTextPieces(temp.filePath(QStringLiteral("assente.pdf"))), ValtorError);
}

TEST(TestoPdf, AFileOverItsLimitsIsRefusedBeforeItsTextIsRead)
{
    TempFolder temp;
    const QString file = temp.filePath(QStringLiteral("visura.pdf"));
    scriviVisuraPdf(file, {{{30, 40, "Visura per soggetto"}}, {{30, 40, "Pagina 2"}}, {{30, 40, "Pagina 3"}}});
    // The actual size, so that the limits can be set exactly at the boundary and one byte below
    // it.
    const qint64 byte = QFileInfo(file).size();
    struct Caso {
        PdfTextLimits limiti;
        const char *messaggio;
    };
    // Each case sets one limit and leaves the other at zero. In the second the zero size must not
    // refuse the file, since the message expected is the one about pages.
    for (const Caso &c : {Caso {{byte - 1, 0}, "troppo grande"}, Caso {{0, 2}, "ha 3 pagine"}}) {
        try {
            pdfTextPieces(file, c.limiti);
            FAIL() << c.messaggio;
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messaggio))) << e.message().toStdString();
        }
    }
    // Limits are inclusive: a file of exactly this size and page count is read, with one piece
    // from each page.
    EXPECT_EQ(pdfTextPieces(file, {byte, 3}).size(), 3);
}

} // namespace
