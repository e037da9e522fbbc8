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
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument d;
    RtfReader::read(f.readAll(), d);
    return d.toPlainText();
}

// The fixture document with a letterhead and three subjects.
class TestiBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        documento = prova.crea();
        documento->ApriTutto();
        for (const char *c : {"RAGIONESOCIALE", "CODFIS", "LSEDELEG", "FAX", "EMAIL"})
            intestazione.addField(QString::fromLatin1(c), ftWideString, 60);
        intestazione.createDataSet();
        intestazione.append();
        intestazione.fieldByName("RAGIONESOCIALE").setAsString(QStringLiteral("Studio Tecnico Rossi"));
        intestazione.fieldByName("CODFIS").setAsString(QStringLiteral("RSSMRA60C45D704X"));
        intestazione.fieldByName("LSEDELEG").setAsString(QStringLiteral("forlì (FC)."));
        intestazione.post();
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
    ContestoTestoBase contesto(const QString &nome, QList<qint64> soggetti = {})
    {
        return {*documento, intestazione, QDate(2026, 12, 27), nome, !soggetti.isEmpty(), soggetti};
    }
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
    RecordingShellOpener apertura;
    const QString cUscita = ComponiTestoBaseRTF(cFile, c);
    EXPECT_EQ(QFileInfo(cUscita).fileName(), QStringLiteral("2026.12.27.LETTERA.RTF"));
    EXPECT_EQ(QFileInfo(cUscita).absolutePath(), QFileInfo(documento->cArchivioPath).absoluteFilePath());
    EXPECT_EQ(apertura.opened, QStringList {cUscita});
    const QStringList righe = testoDi(cUscita).split(u'\n');
    ASSERT_GE(righe.size(), 4);
    // Characters 10-11 of the fiscal code are 45: a woman.
    EXPECT_EQ(righe[0], QStringLiteral("La sottoscritta dello Studio Tecnico Rossi di Forlì, 27 dicembre 2026."));
    EXPECT_EQ(righe[1], QStringLiteral("Fax: []"));
    EXPECT_EQ(righe[2], QStringLiteral("IMMOBILI in Forlì"));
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
    EXPECT_EQ(testoDi(ComponiTestoBaseRTF(cFile, c)).split(u'\n').first(),
        QStringLiteral("Scopo: vendita $FINALITA-VALUTAZIONE$ e vendita $FINALITA-VALUTAZIONE$"));
}

TEST_F(TestiBase, ThePrivacyNoticeIsOneCopyPerSubject)
{
    const QString nome = QStringLiteral("Informativa relativa al trattamento dei dati personali.rtf");
    const QString cFile = testoBase(nome, QStringLiteral("Informativa per $DATI-SOGGETTO$, $ILSOTTOSCRITTO$\n\n"));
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
    for (s.first(); !s.eof(); s.next()) {
        s.edit();
        s.fieldByName("COMMITTENTE").setAsBoolean(true);
        s.post();
    }
    TComponiTestiBaseForm form(*documento, prova.config,
        temp.filePath(QStringLiteral("testi/Richiesta certificato di destinazione urbanistica.rtf")));
    EXPECT_FALSE(form.dxLayoutControlTESTIBASEGroupSOGGETTI->isHidden());
    EXPECT_EQ(form.dxLayoutControlTESTIBASEGroupSOGGETTI->title(), QStringLiteral("Selezione soggetto richiedente"));
    QListWidget *l = form.cxCheckListBoxSOGGETTI;
    ASSERT_EQ(l->count(), 3);
    EXPECT_EQ(form.soggettiSpuntati().size(), 1);
    l->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(form.soggettiSpuntati(), QList<qint64> {l->item(2)->data(Qt::UserRole).toLongLong()});
    l->item(2)->setCheckState(Qt::Unchecked);
    ScriptedPrompter prompter;
    form.cxButtonSTAMPAClick();
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {QStringLiteral("Per proseguire è necessario selezionare almeno un soggetto.")});
}

} // namespace
