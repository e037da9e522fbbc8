/*
 * Saves, reads back and edits word-processor documents and compares the results byte by byte or as
 * text. componi fills one TextControl that the saving tests write as .qel, RTF, HTML, text or DOC,
 * while fileQel assembles .qel bytes by hand so that the reader can be given several layouts.
 * Errors show up as messages in a ScriptedPrompter, which is created before the call that fails.
 * The DOC checks go through OfficeConversion, whose program setting is shared by the tests.
 */
#include "platform/core/officeconversion.h"
#include "platform/richtext/rtfpage.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "testsupport.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Four bytes must exist from nOffset on, which the caller makes sure of by checking the size of
// the data first. Offsets such as 6 need no alignment, since qFromLittleEndian reads raw bytes.
qint32 intero(const QByteArray &dati, int nOffset)
{
    return qFromLittleEndian<qint32>(dati.constData() + nOffset);
}

// A document as the composers make one: a heading, a table of 4 x 3 with borders, a picture, a page break and
// accented text.
void componi(TextControl &c)
{
    TextControl altro;
    PreparaDocumentoTX(c, c, c, true);
    c.setFontName(QStringLiteral("Liberation Sans"));
    c.setFontSize(16);
    c.setFontBold(true);
    // n carries the insertion point from one call to the next: each routine takes a start position
    // and returns the one after its text.
    int n = InserisciTesto(c, QStringLiteral("RIEPILOGO TOTALI"), 0);
    n = InserisciTesto(c, QStringLiteral("\r\n"), n);
    c.setFontBold(false);
    c.setFontSize(10);
    // TableInsert takes no position and works at the selection, so this is moved behind the
    // heading first. The 7 given to it is the number by which the later calls find the table.
    c.setSelStart(n);
    ASSERT_TRUE(c.TableInsert(4, 3, 7));
    for (int col = 1; col <= 3; ++col)
        ASSERT_TRUE(ImpostaAttributiCella(c, 7, col, col == 1 ? 5000 : 2600, 15, 1));
    for (int r = 1; r <= 4; ++r)
        for (int col = 1; col <= 3; ++col)
            ScriviCellaTabella(c, 7, r, col, col == 1 ? 0 : 1, 15, 1, QStringLiteral("Cella %1.%2").arg(r).arg(col));
    // Text inserted from here on must land below the table, so the selection leaves it before
    // SelStart is read.
    c.moveAfterTable(7);
    n = InserisciTestoRTF(c, QStringLiteral("{\\rtf1\\ansi {\\b Perché} la città è più bella\\par}"), c.SelStart());
    QImage foto(40, 30, QImage::Format_RGB32);
    foto.fill(Qt::darkGreen);
    c.setSelStart(n);
    c.InsertImage(foto, 600, 450);
    n = InserisciTesto(c, QStringLiteral("\r\nSeconda pagina"), c.SelStart());
    c.setSelStart(n);
    c.InsertPageBreak();
}

// The 32 bytes are the version (4), the flag (1), the record mark (1), six 32-bit page values (24)
// and two zero bytes, so the values lie at offsets 6 to 29 and the RTF starts at 32.
TEST(DocumentoQel, IsTheHeaderOf32BytesFollowedByTheRtf)
{
    TempFolder cartella;
    TextControl c;
    componi(c);
    // Four different margins make a swapped pair visible in the checks at offsets 6 to 18.
    c.PageMarginL = 850;
    c.PageMarginT = 900;
    c.PageMarginR = 950;
    c.PageMarginB = 1000;
    TestataDocumentoTX testata;
    // A value other than 0, so that the 0 found after the save proves it was reset.
    testata.nStato = 9;
    const QString cFile = cartella.filePath(QStringLiteral("Scheda valutazione.qel"));
    SalvaDocumentoTX(cFile, 0, nullptr, c, false, testata);
    const QByteArray dati = cartella.read(QStringLiteral("Scheda valutazione.qel"));
    ASSERT_GT(dati.size(), nTestataQel);
    // 700 is 0x02BC, stored with the low byte first.
    EXPECT_EQ(dati.left(4), QByteArray::fromHex("bc020000"));
    EXPECT_EQ(dati.at(4), 0); // flag byte
    EXPECT_EQ(dati.at(5), 1); // a page record
    EXPECT_EQ(intero(dati, 6), 850);
    EXPECT_EQ(intero(dati, 10), 900);
    EXPECT_EQ(intero(dati, 14), 950);
    EXPECT_EQ(intero(dati, 18), 1000);
    // The height comes before the width in the file, the reverse of RtfPageSetup, which starts
    // with the width.
    EXPECT_EQ(intero(dati, 22), 16837);
    EXPECT_EQ(intero(dati, 26), 11906);
    EXPECT_EQ(dati.mid(30, 2), QByteArray(2, '\0'));
    EXPECT_EQ(dati.mid(nTestataQel), c.toRtf());
    EXPECT_EQ(testata.nStato, 0);
    EXPECT_EQ(testata.nVersione, 700);
    EXPECT_EQ(testata.pagina.nLarghezzaPagina, 11906);

    // Read back: the page and the text.
    TextControl letto;
    TestataDocumentoTX t2;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, letto, false, t2));
    EXPECT_EQ(letto.page(), c.page());
    EXPECT_EQ(letto.document().toPlainText(), c.document().toPlainText());
    EXPECT_EQ(letto.toRtf(), c.toRtf());
}

// A ".qel" file built byte by byte: version, flag, the page records, the native parts.
QByteArray fileQel(qint32 nVersione, quint8 nFlag, const QList<std::array<qint32, 7>> &record, const QByteArray &coda)
{
    QByteArray dati;
    QDataStream s(&dati, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise.
    s.setByteOrder(QDataStream::LittleEndian);
    s << nVersione << nFlag;
    // Only version 23 states how many records follow; the version 700 file has its single record
    // straight after the flag.
    if (nVersione == 23)
        s << qint32(record.size());
    // Each record takes 27 bytes: one for its kind, six 32-bit numbers and two zeros. With version
    // 700 and one record that gives 5 + 27 = 32 bytes before the RTF, and with version 23 and
    // three records 9 + 81 = 90.
    for (const auto &r : record) {
        s << quint8(r[0]);
        for (int i = 1; i < 7; ++i)
            s << r[i];
        s << quint16(0);
    }
    return dati + coda;
}

// The RTF here names no paper size or margins, so the record decides. The record lists left, top,
// right, bottom, height and width, hence 15000 and 10000 change places in the expected setup.
TEST(DocumentoQel, PageSettingsOfTheRecordStayWhenTheTextGivesNone)
{
    TempFolder cartella;
    const QString cFile = cartella.write(QStringLiteral("A.qel"),
        fileQel(700, 0, {{1, 700, 800, 900, 1000, 15000, 10000}}, "{\\rtf1\\ansi Testo breve\\par}"));
    TextControl c;
    TestataDocumentoTX t;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, c, false, t));
    EXPECT_EQ(c.page(), (RtfPageSetup {10000, 15000, 700, 800, 900, 1000}));
    EXPECT_EQ(c.document().toPlainText(), QStringLiteral("Testo breve"));
}

// Three records go with three RTF documents joined without a separator: body, header and footer,
// in that order. In the last two, $PAGINA$ has to become a field.
TEST(DocumentoQel, TheOlderLayoutGivesTextHeaderAndFooterWithThePageNumberAsAField)
{
    TempFolder cartella;
    const QString cFile = cartella.write(QStringLiteral("B.qel"),
        fileQel(23, 7, {{1, 1000, 1100, 1200, 1300, 16838, 11906}, {2, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}},
            "{\\rtf1\\ansi Corpo del documento\\par}{\\rtf1\\ansi Intestazione $PAGINA$\\par}"
            "{\\rtf1\\ansi Pagina $PAGINA$ di tre\\par}"));
    TextControl c;
    TestataDocumentoTX t;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, c, false, t));
    EXPECT_EQ(t.nFlag, 7);
    EXPECT_EQ(t.nParti, 3);
    EXPECT_EQ(c.page(), (RtfPageSetup {11906, 16838, 1000, 1100, 1200, 1300}));
    EXPECT_EQ(c.HeaderFooter, 5);
    EXPECT_EQ(c.document().toPlainText(), QStringLiteral("Corpo del documento"));
    // Counts characters rather than fragments, because neighbouring characters of equal format
    // share a fragment; a result of 1 means a single field character.
    const auto campi = [](const QTextDocument &d) {
        int n = 0;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().boolProperty(kPageNumberFieldProperty))
                    n += int(it.fragment().length());
        return n;
    };
    EXPECT_FALSE(c.header().toPlainText().contains(QStringLiteral("$PAGINA$")));
    EXPECT_FALSE(c.footer().toPlainText().contains(QStringLiteral("$PAGINA$")));
    EXPECT_EQ(campi(c.header()), 1);
    EXPECT_EQ(campi(c.footer()), 1);
    EXPECT_TRUE(c.footer().toPlainText().startsWith(QStringLiteral("Pagina ")));
    // Saved, the fields are the word processors' page numbers.
    EXPECT_TRUE(c.toRtf().contains("{\\footer"));
    // One field comes from the header and one from the footer.
    EXPECT_EQ(c.toRtf().count("\\fldinst PAGE"), 2);
}

// fileQel writes no record and no count here, so 4 bytes of version and 1 of flag put the RTF at
// offset 5, the sixth byte.
TEST(DocumentoQel, AnyOtherVersionIsReadFromTheSixthByteOnAnA4Page)
{
    TempFolder cartella;
    const QString cFile
        = cartella.write(QStringLiteral("C.qel"), fileQel(12345, 0, {}, "{\\rtf1\\ansi Senza testata\\par}"));
    TextControl c;
    // A margin left over from before must not survive the load: 1440 is expected instead.
    c.PageMarginL = 10;
    TestataDocumentoTX t;
    ASSERT_TRUE(CaricaDocumentoTX(cFile, 3, false, nullptr, c, false, t));
    EXPECT_EQ(c.page(), (RtfPageSetup {11906, 16837, 1440, 1440, 1440, 1440}));
    EXPECT_EQ(c.document().toPlainText(), QStringLiteral("Senza testata"));
}

TEST(DocumentoQel, ADamagedFileIsReportedAndTheFormCloses)
{
    TempFolder cartella;
    ScriptedPrompter prompter;
    // Two bytes are too few even for the 4-byte version number.
    const QString cFile = cartella.write(QStringLiteral("D.qel"), QByteArray::fromHex("bc02"));
    TextControl c;
    TestataDocumentoTX t;
    EXPECT_FALSE(CaricaDocumentoTX(cFile, 3, false, nullptr, c, false, t));
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Errore durante l'apertura ")));
}

TEST(SalvataggioWP, TheLastThreeLettersChooseTheFormat)
{
    struct Caso {
        const char *nome;
        const char *inizio; // empty: refused
    };
    const Caso casi[] = {
        {"a.rtf", "{\\rtf1"},
        {"b.RTF", "{\\rtf1"},
        {"c.html", "<!DOCTYPE"}, // "TML"
        {"d.htm", "<!DOCTYPE"},
        {"e.txt", "RIEPILOGO TOTALI"},
        {"f.qel", "\xbc\x02"},
        {"g.docx", ""},
    };
    TextControl c;
    componi(c);
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A new folder for each case, so that an empty one proves that the refused format left no
        // file behind.
        TempFolder cartella;
        ScriptedPrompter prompter;
        TestataDocumentoTX t;
        // The 5 tells the two outcomes apart: a successful save sets it to 0, a refused one leaves
        // it.
        t.nStato = 5;
        SalvaDocumentoTX(cartella.filePath(QString::fromLatin1(caso.nome)), 0, nullptr, c, false, t);
        if (*caso.inizio) {
            EXPECT_TRUE(prompter.messageTexts().isEmpty());
            EXPECT_TRUE(cartella.read(QString::fromLatin1(caso.nome)).startsWith(caso.inizio));
            EXPECT_EQ(t.nStato, 0);
        } else {
            ASSERT_EQ(prompter.messageTexts().size(), 1);
            EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Errore nel salvare il file ")));
            EXPECT_TRUE(cartella.fileNames().isEmpty());
            EXPECT_EQ(t.nStato, 5);
        }
    }
}

// The result is the start plus the length of the string, so "ab\r\n" at 1 gives 1 + 4 = 5, but a
// lone "\r\n" adds just 1.
TEST(RoutineWP, InsertedTextReturnsThePositionAfterIt)
{
    TextControl c;
    EXPECT_EQ(InserisciTesto(c, QStringLiteral("\r\n"), 0), 1);
    EXPECT_EQ(InserisciTesto(c, QStringLiteral("ab\r\n"), 1), 5);
    EXPECT_EQ(InserisciTesto(c, QStringLiteral("città"), 0), 5);
    // Plain text through the RTF routine, and RTF that keeps the format in use.
    TextControl r;
    // The RTF asks for bold and 20 points (\fs counts half points), yet the control has to come
    // back to 9 and not bold.
    r.setFontSize(9);
    r.setFontBold(false);
    const int n = InserisciTestoRTF(r, QStringLiteral("{\\rtf1\\ansi\\fs40\\b Grande\\par}"), 0);
    EXPECT_GT(n, 0);
    EXPECT_EQ(r.FontSize(), 9);
    EXPECT_FALSE(r.FontBold());
    EXPECT_EQ(InserisciTestoRTF(r, QStringLiteral("semplice"), n), n + 8);
}

// Codes up to 14 are sums of bits: 1 gives 6, 2 gives 7, 4 gives 8 and 8 gives 5, so 13 = 1 + 4 +
// 8 gives 6, 8 and 5. Code 15 is the exception, with the single attribute 2, and the codes tried
// outside 0 to 15 give nothing.
TEST(RoutineWP, BorderCodesSetTheirAttributes)
{
    const QList<QList<int>> attesi {{}, {6}, {7}, {6, 7}, {8}, {6, 8}, {7, 8}, {6, 7, 8}, {5}, {6, 5}, {7, 5},
        {6, 7, 5}, {8, 5}, {6, 8, 5}, {7, 8, 5}, {2}};
    for (int code = 0; code <= 15; ++code) {
        QList<int> a = AttributiBordo(code);
        QList<int> b = attesi[code];
        // The order of the attributes is free, so both lists are sorted before they are compared.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << code;
    }
    EXPECT_TRUE(AttributiBordo(-1).isEmpty());
    EXPECT_TRUE(AttributiBordo(16).isEmpty());
}

TEST(RoutineWP, ACellOutsideTheTableIsReportedAndNothingIsWritten)
{
    TextControl c;
    c.setFontSize(9);
    ASSERT_TRUE(c.TableInsert(4, 3, 1));
    ScriptedPrompter prompter;
    ScriviCellaTabella(c, 1, 5, 2, 0, 15, 1, QStringLiteral("fuori"));
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_EQ(prompter.messageTexts()[0],
        QStringLiteral("Errore di riga nella tabella 1:\r\nRighe presenti: 4\r\nTentativo inserimento riga n. 5"));
    // Row and column are checked separately: both are wrong here, so this call adds two messages,
    // the column one last.
    ScriviCellaTabella(c, 1, 5, 4, 0, 15, 1, QStringLiteral("fuori"));
    ASSERT_EQ(prompter.messageTexts().size(), 3);
    EXPECT_EQ(prompter.messageTexts()[2],
        QStringLiteral(
            "Errore di colonna nella tabella 1:\r\nColonne presenti: 3\r\nTentativo inserimento colonna n. 4"));
    EXPECT_FALSE(c.document().toPlainText().contains(QStringLiteral("fuori")));
    // In range: text, alignment and borders.
    ScriviCellaTabella(c, 1, 2, 3, 1, 15, 20, QStringLiteral("€ 1.000,00"));
    EXPECT_EQ(c.TableCellText(1, 2, 3), QStringLiteral("€ 1.000,00"));
    c.setSelStart(c.TableCellStart(1, 2, 3));
    EXPECT_EQ(c.Alignment(), 1);
    EXPECT_EQ(c.FontSize(), 9); // the cells have the format in use when the table was inserted
    // The 20 in the RTF border width is the last number passed to ScriviCellaTabella.
    EXPECT_TRUE(c.toRtf().contains("\\clbrdrt\\brdrs\\brdrw20"));
}

// What LibreOffice reads of a file, as plain text.
QString testoDaLibreOffice(const QString &cFile, const TempFolder &cartella)
{
    const QString cTesto = cartella.filePath(QStringLiteral("letto.txt"));
    OfficeConversion::convert(cFile, cTesto);
    QFile f(cTesto);
    // A file that cannot be opened gives an empty text, in which the caller's searches then fail.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(SalvataggioWP, RtfAndDocOpenInLibreOfficeWithEveryTextInOrder)
{
    if (!OfficeConversion::available())
        GTEST_SKIP() << "LibreOffice non è installato: i file RTF e DOC non possono essere riletti.";
    TextControl c;
    componi(c);
    for (const char *nome : {"composto.rtf", "composto.doc"}) {
        SCOPED_TRACE(nome);
        TempFolder cartella;
        ScriptedPrompter prompter;
        TestataDocumentoTX t;
        const QString cFile = cartella.filePath(QString::fromLatin1(nome));
        SalvaDocumentoTX(cFile, 0, nullptr, c, false, t);
        ASSERT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u'|').toStdString();
        if (QByteArray(nome).endsWith(".doc")) {
            EXPECT_TRUE(cartella.read(QString::fromLatin1(nome)).startsWith(QByteArray::fromHex("d0cf11e0"))); // OLE
        }
        const QString testo = testoDaLibreOffice(cFile, cartella);
        // da is where the next search starts, so a text that comes only before its predecessor is
        // not found and gives -1, which fails the check.
        qsizetype da = 0;
        QStringList attesi {QStringLiteral("RIEPILOGO TOTALI")};
        for (int r = 1; r <= 4; ++r)
            for (int col = 1; col <= 3; ++col)
                attesi << QStringLiteral("Cella %1.%2").arg(r).arg(col);
        attesi << QStringLiteral("Perché la città è più bella") << QStringLiteral("Seconda pagina");
        for (const QString &a : attesi) {
            const qsizetype dove = testo.indexOf(a, da);
            EXPECT_GE(dove, da) << a.toStdString() << "\n" << testo.toStdString();
            // A missing text gives -1; max keeps the last good position, so that the remaining
            // texts are still searched from there.
            da = std::max(da, dove);
        }
    }
}

TEST(SalvataggioWP, WithoutLibreOfficeADocIsReportedAndNotWritten)
{
    TempFolder cartella;
    ScriptedPrompter prompter;
    // Nothing has been created under the new folder, so there is no program to start at this path.
    OfficeConversion::setProgram(cartella.filePath(QStringLiteral("manca/soffice")));
    TextControl c;
    componi(c);
    TestataDocumentoTX t;
    SalvaDocumentoTX(cartella.filePath(QStringLiteral("x.doc")), 0, nullptr, c, false, t);
    // Done before the first ASSERT, since a failed one leaves the test at once and the unusable
    // path would stay for the tests that follow.
    OfficeConversion::setProgram(QString());
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].contains(QStringLiteral("LibreOffice")))
        << prompter.messageTexts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(cartella.filePath(QStringLiteral("x.doc"))));
}

} // namespace
