/*
 * Writes small RTF base texts to a temporary folder, has them composed against a fixture document
 * and reads the result back as plain text to compare its paragraphs. TestiBase prepares each test:
 * the document with its tables open, a letterhead dataset of one row and one added subject.
 * testoBase() writes a template, contesto() gathers document, letterhead, date and chosen
 * subjects, and ComponiTestoBaseRTF() takes both and returns the output path for testoDi(). Two
 * tests take a shorter way: one asks for single placeholder values, the other drives the form
 * without composing a text.
 */
#include "composition/testibase.h"
#include "documentodiprova.h"
#include "platform/dataset/clientdataset.h"
#include "platform/richtext/rtfreader.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Each newline becomes a \par, and one more closes the text. Braces and backslashes pass through
// unescaped, so a test cannot use them as ordinary characters. Latin-1 has accented vowels such as
// ì but not the euro sign, which toLatin1() would lose.
QByteArray rtf(const QString &testo)
{
    QString corpo = testo;
    corpo.replace(QStringLiteral("\n"), QStringLiteral("\\par "));
    return (
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 ") + corpo + QStringLiteral("\\par }"))
        .toLatin1();
}

QString testoDi(const QString &cFile)
{
    QFile f(cFile);
    // EXPECT rather than ASSERT, since gtest's fatal checks need a function that returns void. A
    // file that cannot be opened is therefore reported as a failure and the function goes on with
    // empty text.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument d;
    RtfReader::read(f.readAll(), d);
    // toPlainText() separates paragraphs with \n, the character the tests split on.
    return d.toPlainText();
}

// The fixture document with a letterhead and three subjects.
class TestiBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        // The document is created and its tables opened first, because a subject is appended to
        // one of them below.
        documento = prova.crea();
        documento->ApriTutto();
        // The fields are added before createDataSet(), which builds the dataset from them. FAX and
        // EMAIL never get a value; FAX serves to check that an empty value makes its placeholder
        // disappear.
        for (const char *c : {"RAGIONESOCIALE", "CODFIS", "LSEDELEG", "FAX", "EMAIL"})
            intestazione.addField(QString::fromLatin1(c), ftWideString, 60);
        intestazione.createDataSet();
        intestazione.append();
        intestazione.fieldByName("RAGIONESOCIALE").setAsString(QStringLiteral("Studio Tecnico Rossi"));
        intestazione.fieldByName("CODFIS").setAsString(QStringLiteral("RSSMRA60C45D704X"));
        // $LUOGOSTUDIO$ is expected to give "Forlì" from this and $INTESTAZIONE-SEDE$ "forlì":
        // both drop the province and the full stop, and only the first raises the initial.
        intestazione.fieldByName("LSEDELEG").setAsString(QStringLiteral("forlì (FC)."));
        intestazione.post();
        // This is the third subject, as the counts of three in the tests below show. Being female,
        // she gives the gendered wordings something to agree with.
        ClientDataSet &s = documento->ClientDataSetSOGGETTI;
        s.append();
        s.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("Neri"));
        s.fieldByName("NOME").setAsString(QStringLiteral("Anna"));
        s.fieldByName("NATURA").setAsString(QStringLiteral("PERSONA FISICA"));
        s.fieldByName("SESSO").setAsString(QStringLiteral("FEMMINILE"));
        s.post();
    }
    QString testoBase(const QString &nome, const QString &testo)
    {
        return temp.write(QStringLiteral("testi/") + nome, rtf(testo));
    }
    // The flag before the list is true just when subjects are given, so leaving out the second
    // argument passes false and an empty list.
    ContestoTestoBase contesto(const QString &nome, QList<qint64> soggetti = {})
    {
        return {*documento, intestazione, QDate(2026, 12, 27), nome, !soggetti.isEmpty(), soggetti};
    }
    // Members are built in the order of declaration, and prova takes the path of temp, so temp
    // must come first. Destruction runs backwards: the document goes before prova, and temp goes
    // last.
    TempFolder temp;
    DocumentoDiProva prova {temp.path()};
    std::unique_ptr<DocumentoPratica> documento;
    ClientDataSet intestazione;
};

TEST_F(TestiBase, ThePlaceholdersTakeTheirValuesAndAnEmptyOneDisappears)
{
    const QString cFile = testoBase(QStringLiteral("Lettera.rtf"),
        QStringLiteral("$ilsottoscrittoprofessionista$ dello $INTESTAZIONE-RAGIONESOCIALE$ di $LUOGOSTUDIO$, "
                       "$DATASTAMPA$.\nFax: [$INTESTAZIONE-FAX$]\n$IMMOBILE-I$ in $COMUNE-IMMOBILE$\n$SCONOSCIUTO$"));
    ContestoTestoBase c = contesto(QStringLiteral("Lettera.rtf"));
    // Composing also opens the finished file through the shell. This object has to exist before
    // that call to record the path, which is compared below.
    RecordingShellOpener apertura;
    const QString cUscita = ComponiTestoBaseRTF(cFile, c);
    // The output's name is the context's date as year.month.day followed by the base text's name
    // in capitals, and the file goes to the document's archive folder.
    EXPECT_EQ(QFileInfo(cUscita).fileName(), QStringLiteral("2026.12.27.LETTERA.RTF"));
    EXPECT_EQ(QFileInfo(cUscita).absolutePath(), QFileInfo(documento->cArchivioPath).absoluteFilePath());
    EXPECT_EQ(apertura.opened, QStringList {cUscita});
    const QStringList righe = testoDi(cUscita).split(u'\n');
    ASSERT_GE(righe.size(), 4);
    // Characters 10-11 of the fiscal code are 45: a woman.
    EXPECT_EQ(righe[0], QStringLiteral("La sottoscritta dello Studio Tecnico Rossi di Forlì, 27 dicembre 2026."));
    EXPECT_EQ(righe[1], QStringLiteral("Fax: []"));
    EXPECT_EQ(righe[2], QStringLiteral("IMMOBILI in Forlì"));
    // An unknown placeholder stays as written, unlike a known one with no value, which leaves only
    // the brackets around it.
    EXPECT_EQ(righe[3], QStringLiteral("$SCONOSCIUTO$"));
}

TEST_F(TestiBase, AValueHoldingItsOwnPlaceholderDoesNotLoop)
{
    ClientDataSet &dati = documento->ClientDataSetDATI;
    dati.first();
    dati.edit();
    dati.fieldByName("FINALITA").setAsString(QStringLiteral("vendita $FINALITA-VALUTAZIONE$"));
    dati.post();
    const QString cFile = testoBase(
        QStringLiteral("Finalita.rtf"), QStringLiteral("Scopo: $FINALITA-VALUTAZIONE$ e $FINALITA-VALUTAZIONE$"));
    ContestoTestoBase c = contesto(QStringLiteral("Finalita.rtf"));
    RecordingShellOpener apertura;
    // The value contains the very token it replaces. Both tokens of the template are replaced once
    // and the inserted text is not searched again, so the token survives inside it; a search that
    // started over after each replacement would never end.
    EXPECT_EQ(testoDi(ComponiTestoBaseRTF(cFile, c)).split(u'\n').first(),
        QStringLiteral("Scopo: vendita $FINALITA-VALUTAZIONE$ e vendita $FINALITA-VALUTAZIONE$"));
}

TEST_F(TestiBase, TheOtherPlaceholdersReadTheDocumentTheLetterheadAndTheChoice)
{
    DocumentoPratica &d = *documento;
    ClientDataSet &dati = d.ClientDataSetDATI;
    dati.first();
    dati.edit();
    dati.fieldByName("DATAVALOREMERCATO").setAsDate(QDate(2026, 6, 30));
    dati.post();
    ClientDataSet &t = d.ClientDataSetPROFESSIONISTA;
    t.first();
    // Works whether or not the fixture brings a row: an empty table has nothing to edit, so it
    // gets a new one.
    if (t.isEmpty())
        t.append();
    else
        t.edit();
    t.fieldByName("ASSICURAZIONENUMERO").setAsString(QStringLiteral("123"));
    t.fieldByName("ASSICURAZIONEPRESSO").setAsString(QStringLiteral("Assicura spa"));
    t.post();
    ClientDataSet &im = d.ClientDataSetIMMOBILI;
    im.first();
    const qint64 nImmobile = im.fieldByName("IDUNICO").asInteger();
    ClientDataSet &c = d.ClientDataSetDATICATASTALI;
    // The matching parcels all receive the same values, so the expected lines do not depend on the
    // order of the rows. Parcels of other properties are left as they are.
    for (c.first(); !c.eof(); c.next()) {
        if (c.fieldByName("IDIMMOBILE").asInteger() != nImmobile)
            continue;
        c.edit();
        c.fieldByName("CATASTO").setAsString(QStringLiteral("CF"));
        c.fieldByName("FOGLIO").setAsString(QStringLiteral("5"));
        c.fieldByName("MAPPALE").setAsString(QStringLiteral("10"));
        // Empty strings clear what the fixture may have set. The expected line leaves such parts
        // out and goes from "particella 10" straight to "cat. A/2".
        c.fieldByName("SUB").setAsString(QString());
        c.fieldByName("CATEGORIA").setAsString(QStringLiteral("A/2"));
        c.fieldByName("CLASSE").setAsString(QString());
        c.fieldByName("CONSISTENZA").setAsString(QString());
        c.fieldByName("RENDITA").setAsFloat(1234.5);
        c.fieldByName("GRAFFATITESTO").setAsString(QString());
        c.post();
    }
    ClientDataSet &s = d.ClientDataSetSOGGETTI;
    // Leaves the cursor on the female subject, with whom "diretta interessata" below agrees.
    ASSERT_TRUE(s.locate(QStringLiteral("COGNOME-RAGSOC"), {QStringLiteral("Neri")}));
    ContestoTestoBase due {
        d, intestazione, QDate(2026, 12, 27), QStringLiteral("Incarico professionale.rtf"), true, {1, 2}};
    const QList<std::pair<const char *, const char *>> casi {{"$INTESTAZIONE-SEDE$", "forlì"},
        {"$INTESTA-IMMOBILE$", "quali intestatari"}, {"$DIRETTO-INTERESSATO$", "diretta interessata"},
        {"$ILSOTTOSCRITTO$", "la sottoscritta"}, {"$DATA-VALOREMERCATO$", "30 giugno 2026"},
        {"$DATI-POLIZZA$", "polizza n. 123 contratta con la compagnia di assicurazioni Assicura spa"},
        {"$DATI-CATASTALI$",
            "- foglio 5, particella 10, cat. A/2, rendita € 1.234,50\r\n- foglio 5, particella 10, cat. "
            "A/2, rendita € 1.234,50"},
        {"$INTESTAZIONE-RAGIONESOCIALE$", "Studio Tecnico Rossi"}};
    // The tokens are plain ASCII, while the expected values hold accents and the euro sign, hence
    // the different conversions.
    for (const auto &[token, atteso] : casi)
        EXPECT_EQ(ValoreVariabileTestoBase(QString::fromLatin1(token), due), QString::fromUtf8(atteso)) << token;
    // Only the beginning is compared; sheet 5 in it is the value written to the parcels above.
    EXPECT_TRUE(ValoreVariabileTestoBase(QStringLiteral("$DETTAGLIO-IMMOBILE$"), due)
                    .startsWith(QStringLiteral(
                        "1) Immobile sito in Comune di Forlì (FC), Via dell'Unità 1, censito al foglio 5")))
        << ValoreVariabileTestoBase(QStringLiteral("$DETTAGLIO-IMMOBILE$"), due).toStdString();
}

TEST_F(TestiBase, ThePrivacyNoticeIsOneCopyPerSubject)
{
    const QString nome = QStringLiteral("Informativa relativa al trattamento dei dati personali.rtf");
    const QString cFile = testoBase(nome, QStringLiteral("Informativa per $DATI-SOGGETTO$, $ILSOTTOSCRITTO$\n\n"));
    // No subject is chosen here, and the composed text then holds a copy for each of the three in
    // the document.
    ContestoTestoBase c = contesto(nome);
    RecordingShellOpener apertura;
    const QString testo = testoDi(ComponiTestoBaseRTF(cFile, c));
    EXPECT_EQ(testo.count(QStringLiteral("Informativa per ")), 3) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("la sottoscritta"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("NERI"), Qt::CaseInsensitive)) << testo.toStdString();
}

TEST_F(TestiBase, TheRequestForACertificatePreTicksTheFirstClientAndKeepsOneTicked)
{
    ClientDataSet &s = documento->ClientDataSetSOGGETTI;
    // All the subjects are marked as clients, yet a single tick is expected below: the form ticks
    // the first and leaves the others.
    for (s.first(); !s.eof(); s.next()) {
        s.edit();
        s.fieldByName("COMMITTENTE").setAsBoolean(true);
        s.post();
    }
    // This test writes no file at that path; the form is built from the path alone.
    TComponiTestiBaseForm form(*documento, prova.config,
        temp.filePath(QStringLiteral("testi/Richiesta certificato di destinazione urbanistica.rtf")));
    // The form is never shown, so isVisible() would be false in any case; isHidden() tells whether
    // the group itself was hidden.
    EXPECT_FALSE(form.dxLayoutControlTESTIBASEGroupSOGGETTI->isHidden());
    EXPECT_EQ(form.dxLayoutControlTESTIBASEGroupSOGGETTI->title(), QStringLiteral("Selezione soggetto richiedente"));
    QListWidget *l = form.cxCheckListBoxSOGGETTI;
    ASSERT_EQ(l->count(), 3);
    EXPECT_EQ(form.soggettiSpuntati().size(), 1);
    // Ticking another item has to clear the earlier tick, so only this item's id is left. The id
    // is kept in the item's UserRole data.
    l->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(form.soggettiSpuntati(), QList<qint64> {l->item(2)->data(Qt::UserRole).toLongLong()});
    l->item(2)->setCheckState(Qt::Unchecked);
    // Created before the click so that the message is recorded. With nothing ticked, that message
    // is all the click is expected to bring up.
    ScriptedPrompter prompter;
    form.cxButtonSTAMPAClick();
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {QStringLiteral("Per proseguire è necessario selezionare almeno un soggetto.")});
}

} // namespace
