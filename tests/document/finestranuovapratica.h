#pragma once

#include "document/tpraticaform.h"
#include "document/twizardpraticaform.h"
#include "finestraprincipalefinta.h"
#include "platform/core/officeconversion.h"
#include "platform/pdf/testopdf.h"
#include "platform/ui/modalrunner.h"
#include "store/creatabelle.h"
#include "store/righepratica.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The holes a printed text must not have: the templates' own marks, the separators of data that is missing,
// the words left around a value that is not there. Each one found, with the text around it.
inline QStringList BuchiStampati(const QString &testo)
{
    QStringList trovati;
    const auto dove = [&](const char *cosa, qsizetype i) {
        trovati << QString::fromUtf8(cosa) + QStringLiteral(": ") + testo.mid(std::max<qsizetype>(0, i - 120), 240);
    };
    for (const char *resto : {"$", "~", "€ -", "()", "#ERRORE#", "(euro )", "I beni risultano di proprietà di"})
        if (const qsizetype i = testo.indexOf(QString::fromUtf8(resto)); i >= 0)
            dove(resto, i);
    const struct {
        const char *cosa;
        const char *schema;
    } buchi[] = {
        {"a date announced and not given", R"(in data\s+(?!\d|successiva|anteriore|antecedente))"},
        {"a cadastral reference without its rows", R"(censito al\s+(?!foglio))"},
        {"a line of punctuation only", R"(^\s*[.,;:]\s*$)"},
        {"a line starting with a comma", R"(^\s*,)"},
        {"a sentence without its subject", R"(^(?!Immobile \d+$).*\n\s*sito in )"},
        {"a court without its name", R"(presso il\s*[,.])"},
        {"a period without its dates", R"(\bdal\s+al\b)"},
        {"an occupant without a name", R"(occupat[oi] da\s+in qualità)"},
        {"a time without its figure", R"(regolarizzazione:\s*$)"},
        // Two blanks exactly, within a sentence between lower-case words: the columns of a table are set apart
        // by wider runs.
        {"a doubled blank where a value is missing", R"([a-zàèéìòù,]  [a-zàèéìòù])"},
    };
    for (const auto &b : buchi) {
        const QRegularExpression schema(QString::fromUtf8(b.schema), QRegularExpression::MultilineOption);
        if (const QRegularExpressionMatch m = schema.match(testo); m.hasMatch())
            dove(b.cosa, m.capturedStart());
    }
    return trovati;
}

// The survey command of the toolbar on an XML file, every row ticked (whatever its municipality) and a property
// made for each parcel, confirmed without rights and shares. False when the dialog did not open once.
inline bool ImportaVisuraXmlImmobilePerRiga(TPraticaForm &finestra, ScriptedPrompter &prompter, const QString &cFile)
{
    ScopedModalHandler dialogo([&](QDialog &form) {
        for (QAction *a : form.findChildren<QAction *>())
            if (a->text() == QStringLiteral("Seleziona tutti"))
                a->trigger();
        for (QCheckBox *c : form.findChildren<QCheckBox *>())
            if (c->text() == QStringLiteral("Crea un immobile diverso per ogni mappale/subalterno"))
                c->setChecked(true);
        prompter.answerMessage(ModalResult::Yes);
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("OK")) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no OK button";
        form.reject();
    });
    prompter.answerText(cFile);
    return finestra.Trafficator(38, QString(), 0, 0) && dialogo.handled() == 1;
}

// A document made as a new user makes it: a system folder of its own (whose options choose the
// word-processor form), the new-document wizard, then the window on its pages.
class FinestraNuovaPratica {
protected:
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    std::unique_ptr<TPraticaForm> finestra;

    FinestraNuovaPratica()
    {
        const QString cSistema = temp.filePath(QStringLiteral("Sistema"));
        copiaCartella(principale.config.cSystemPath, cSistema);
        principale.config.cSystemPath = cSistema;
        principale.config.cTempPath = temp.path();
        principale.caricaTabelleRicerca();
        ClientDataSet opzioni;
        opzioni.loadFromFile(QDir(cSistema).filePath(QStringLiteral("OPZIONI.CDS")));
        opzioni.first();
        opzioni.edit();
        opzioni.fieldByName(QStringLiteral("TIPOWP")).setAsString(QStringLiteral("2"));
        opzioni.post();
        opzioni.saveToFile(QDir(cSistema).filePath(QStringLiteral("OPZIONI.CDS")));
    }

    void apri(bool lEsecuzione)
    {
        const QString cartella = CreaCartellaLavoro(temp.path());
        CreaTabelleDocumento(cartella, 1, principale.config);
        AmbienteArchivi ambiente;
        ambiente.configurazione = &principale.config;
        {
            TWizardPraticaForm w(cartella, ambiente);
            w.cxImageComboBoxMETODOLOGIASTIMA->setCurrentIndex(0);
            w.cxCheckBoxESECUZIONE->setChecked(lEsecuzione);
            ASSERT_TRUE(w.Fine());
        }
        finestra = std::make_unique<TPraticaForm>(principale);
        finestra->setAttribute(Qt::WA_DeleteOnClose, false);
        finestra->documento().cArchivioPath = cartella;
        finestra->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
        finestra->InizializzaDocumento();
        finestra->SettaPratica();
        finestra->resize(1200, 900);
        finestra->show();
        QApplication::setActiveWindow(finestra.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    }

    DocumentoPratica &d() { return finestra->documento(); }

    // The client Zanardelli Ottavio, with fiscal code, appended on the subjects page; in a court document the
    // debtor.
    void committenteDiProva(bool lEsecuzione)
    {
        finestra->dxNavBar1LinkClick(QStringLiteral("dxNavBarItemSOGGETTI"));
        ContestoNuovaRiga c;
        c.cPagina = QStringLiteral("cxTabSheetSOGGETTI");
        ASSERT_TRUE(AppendiRigaPagina(d(), c));
        ClientDataSet &soggetti = d().ClientDataSetSOGGETTI;
        soggetti.edit();
        soggetti.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("Zanardelli"));
        soggetti.fieldByName("NOME").setAsString(QStringLiteral("Ottavio"));
        soggetti.fieldByName("CODFIS").setAsString(QStringLiteral("ZNRTTV70A01A944X"));
        soggetti.fieldByName("COMMITTENTE").setAsBoolean(true);
        if (lEsecuzione)
            soggetti.fieldByName("TIPOSOGGETTOESECUZIONE").setAsInteger(3);
        soggetti.post();
    }

    // What a toolbar command prints, as plain text: a PDF read with poppler, a word-processor document
    // converted by LibreOffice. VALTOR_SHOTS keeps a copy named cNome.
    QString testoStampato(int nComando, bool lDoc, const QString &cNome)
    {
        RecordingShellOpener apertura;
        EXPECT_TRUE(finestra->Trafficator(nComando, QString(), 0, 0));
        EXPECT_EQ(apertura.opened.size(), 1) << prompter.messageTexts().join(u'|').toStdString();
        if (apertura.opened.size() != 1)
            return {};
        if (qEnvironmentVariableIsSet("VALTOR_SHOTS"))
            QFile::copy(apertura.opened[0],
                QDir(qEnvironmentVariable("VALTOR_SHOTS"))
                    .filePath(cNome + (lDoc ? QStringLiteral(".doc") : QStringLiteral(".pdf"))));
        if (!lDoc)
            return pdfPageTexts(apertura.opened[0]).join(u'\n');
        const QString cTesto = temp.filePath(QStringLiteral("relazione.txt"));
        QFile::remove(cTesto);
        OfficeConversion::convert(apertura.opened[0], cTesto);
        QFile f(cTesto);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};
