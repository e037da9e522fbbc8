/*
 * Checks that CSV tables and report trees load into the expected rows and nodes, that malformed
 * sources are refused with a DataSourceError, and that text turned into RTF is escaped properly.
 * CSV goes to the parser as raw bytes, while trees are first written to a temporary folder because
 * loadReportTree takes a path.
 */
#include "datagen/datasources.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// The LF inside the quotes stays in its cell, a doubled quote gives one quote, and the semicolon
// ending B002 gives an empty second cell.
TEST(CsvTable, ReadsQuotedCellsAndEveryLineEnd)
{
    const CsvTable t = CsvTable::parse(
        "CODICE;COMUNE\r\nA001;\"ABANO; TERME\"\n\"Z1\"\"\";\"DUE\nRIGHE\"\r\nB002;\n", QStringLiteral("prova.csv"));
    EXPECT_EQ(t.header, (QStringList {QStringLiteral("CODICE"), QStringLiteral("COMUNE")}));
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows.at(0), (QStringList {QStringLiteral("A001"), QStringLiteral("ABANO; TERME")}));
    EXPECT_EQ(t.rows.at(1), (QStringList {QStringLiteral("Z1\""), QStringLiteral("DUE\nRIGHE")}));
    EXPECT_EQ(t.rows.at(2), (QStringList {QStringLiteral("B002"), QString()}));
}

struct BadCsvCase {
    const char *name;
    QByteArray text;
    QString message;
};
VALTOR_PRINT_CASE_NAME(BadCsvCase)

class BadCsv : public ::testing::TestWithParam<BadCsvCase> { };

TEST_P(BadCsv, IsRefusedWithItsReason)
{
    try {
        CsvTable::parse(GetParam().text, QStringLiteral("prova.csv"));
        FAIL() << "accepted";
    } catch (const DataSourceError &e) {
        EXPECT_EQ(e.message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, BadCsv,
    ::testing::Values(BadCsvCase {"empty", "", QStringLiteral("Il file prova.csv non ha la riga di intestazione.")},
        BadCsvCase {"missingColumn", "A;B\n1;2\n3\n",
            QStringLiteral("Il file prova.csv ha 1 colonne nella riga di dati 2 invece di 2.")},
        BadCsvCase {"openQuote", "A\n\"x\n", QStringLiteral("Virgolette non chiuse nel file prova.csv (riga 3).")},
        BadCsvCase {"notUtf8", "A\n\xe8\n", QStringLiteral("Il file prova.csv non è in UTF-8.")}));

TEST(RtfFromParagraphs, EscapesWhatRtfReserves)
{
    // é, € and ² have a byte in code page 1252 and become hex escapes; Ω has none, so it is
    // written as its decimal code point 937 with ? as fallback.
    const QByteArray rtf = rtfFromParagraphs({QStringLiteral("Perché {costa} € 10\\m²"), QStringLiteral("Ω")});
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("Perch\\'e9 \\{costa\\} \\'80 10\\\\m\\'b2\\par\r\n\\u937?\\par\r\n}")) << rtf.constData();
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf.at(i) == '\\') {
            // Skips the escaped character, so that \{ and \} do not count as group braces.
            ++i;
            continue;
        }
        depth += rtf.at(i) == '{' ? 1 : rtf.at(i) == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST(ReportTreeSource, NodesComeDepthFirstWithTheirParents)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("albero.xml"),
        "<perizia titolo=\"RADICE\"><capitolo titolo=\"UNO\"><p>^</p><paragrafo titolo=\"a\" codarticolo=\"3011\">"
        "<p>~</p></paragrafo></capitolo><verbale titolo=\"V\" stampa=\"no\"/></perizia>");
    // The p elements make text, not nodes: perizia, capitolo, paragrafo and verbale get indexes 0
    // to 3, and parent is an index into the same list.
    const QList<ReportNode> nodes = loadReportTree(path);
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes.at(0).parent, -1);
    EXPECT_EQ(nodes.at(0).title, QStringLiteral("RADICE"));
    EXPECT_EQ(nodes.at(1).parent, 0);
    EXPECT_EQ(nodes.at(1).kind, 0);
    EXPECT_TRUE(nodes.at(1).rtf.contains(" ^\\par"));
    EXPECT_EQ(nodes.at(2).parent, 1);
    EXPECT_EQ(nodes.at(2).kind, 1);
    EXPECT_EQ(nodes.at(2).articleCode, 3011);
    EXPECT_EQ(nodes.at(3).parent, 0);
    EXPECT_EQ(nodes.at(3).kind, 2);
    EXPECT_FALSE(nodes.at(3).printed);

    const QString bad = folder.write(QStringLiteral("cattivo.xml"), "<perizia><sezione titolo=\"x\"/></perizia>");
    EXPECT_THROW(loadReportTree(bad), DataSourceError);
}

TEST(ReportTreeSource, APackageHoldsItsNodesWithoutARoot)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("pacchetto.xml"),
        "<pacchetto><paragrafo titolo=\"NUOVO\" codarticolo=\"3015\"><p>~testo</p></paragrafo></pacchetto>");
    const QList<ReportNode> nodes = loadReportTree(path);
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes.at(0).parent, -1);
    EXPECT_EQ(nodes.at(0).title, QStringLiteral("NUOVO"));
    EXPECT_EQ(nodes.at(0).kind, 1);
    EXPECT_EQ(nodes.at(0).articleCode, 3015);

    // A package without nodes is an error, not an empty list.
    const QString empty = folder.write(QStringLiteral("vuoto.xml"), "<pacchetto/>");
    EXPECT_THROW(loadReportTree(empty), DataSourceError);
}

} // namespace
