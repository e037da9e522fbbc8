/*
 * Drives the formula editor dialog through ModificaFormula, which opens it on the formula stored
 * for a field and returns either the new value or the old one. Since the call blocks while the
 * dialog is open, each test first installs a ScopedModalHandler whose lambda receives the dialog,
 * types or clicks in it and leaves it; results are checked after the call returns. DataSetProva
 * replaces the real dataset: it keeps formulas by field name, counts posts and reports writes made
 * outside edit(). The formula for a field called X is stored under "FORMULA" followed by X.
 */
#include "common/tformulaform.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

struct DataSetProva;

// Handle to one field of DataSetProva. It holds no text of its own: reading and writing go to the
// dataset's valori under this name, so a test can preset or inspect a value there directly.
struct CampoProva {
    DataSetProva *dataSet = nullptr;
    QString nome;
    QString asString() const;
    void setAsString(const QString &testo);
};

// A dataset row with the calls the editor makes; writing outside edit() is a fault.
struct DataSetProva {
    // Field texts by name. A name that is absent reads as an empty string, which is how a field
    // without a formula is represented.
    std::map<QString, QString> valori;
    // Handles already given out. Elements of a std::map do not move when others are added, so a
    // reference returned by fieldByName stays valid as long as the dataset.
    std::map<QString, CampoProva> campi;
    bool inModifica = false;
    // Number of post() calls. Tests use it to tell a cancelled dialog, 0, from a saved one, 1.
    int registrazioni = 0;

    CampoProva &fieldByName(const QString &nome)
    {
        // try_emplace creates the handle at the first request and returns the existing one
        // afterwards.
        return campi.try_emplace(nome, CampoProva {this, nome}).first->second;
    }
    void edit() { inModifica = true; }
    void post()
    {
        EXPECT_TRUE(inModifica);
        // Closing edit mode here means that a later write needs a new edit() call.
        inModifica = false;
        ++registrazioni;
    }
};

QString CampoProva::asString() const
{
    const auto it = dataSet->valori.find(nome);
    return it == dataSet->valori.end() ? QString() : it->second;
}

void CampoProva::setAsString(const QString &testo)
{
    EXPECT_TRUE(dataSet->inModifica) << "written outside edit()";
    dataSet->valori[nome] = testo;
}

// The cast is unchecked, so it is valid only in handlers for the dialog opened by ModificaFormula.
TFormulaForm &form(QDialog &d)
{
    return static_cast<TFormulaForm &>(d);
}

// Finds a template action by its exact menu text, so renaming an entry in the dialog makes the
// tests that use it fail here.
QAction *modello(TFormulaForm &f, const QString &voce)
{
    for (QAction *a : f.aModelli)
        if (a->text() == voce)
            return a;
    ADD_FAILURE() << "no template " << voce.toStdString();
    return nullptr;
}

class FormulaEditor : public ::testing::Test {
protected:
    // Formulas are typed and results shown with a decimal comma and grouping points, so the
    // settings must be in force before the dialog opens. The prompter records messages and beeps,
    // which the tests then read.
    ScopedFormatSettings formato {u',', u'.'};
    ScriptedPrompter prompter;
    DataSetProva dataSet;
};

TEST_F(FormulaEditor, OpensOnAFieldWithoutAFormulaEmpty)
{
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Editor di formula [SUPERFICIE]"));
        EXPECT_TRUE(f.cxMemoFORMULA->toPlainText().isEmpty());
        EXPECT_TRUE(f.cxTextEditFORMULA->text().isEmpty());
        // The caret must start in the memo, so that the user can type at once, and Save must be
        // the default button.
        EXPECT_EQ(f.focusWidget(), f.cxMemoFORMULA);
        EXPECT_TRUE(f.cxButtonSALVA->isDefault());
        f.cxButtonANNULLA->click();
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 12.5), 12.5);
    // Confirms that the dialog really opened: without it the expectations inside the lambda could
    // be skipped unnoticed.
    EXPECT_EQ(h.handled(), 1);
}

TEST_F(FormulaEditor, OpensWithTheStoredFormulaAndItsGroupedResult)
{
    dataSet.valori[QStringLiteral("FORMULASUPERFICIE")] = QStringLiteral("1234,5 * 2");
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("1234,5 * 2"));
        // The shown result is grouped, has two decimals and ends with a blank, here 1234.5 * 2 =
        // 2469 as "2.469,00 ". nRisultato holds the plain number.
        EXPECT_EQ(f.cxTextEditFORMULA->text(), QStringLiteral("2.469,00 "));
        EXPECT_EQ(f.nRisultato, 2469);
        f.cxButtonANNULLA->click();
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 2469), 2469);
    EXPECT_EQ(dataSet.registrazioni, 0);
}

TEST_F(FormulaEditor, TypingShowsTheResultAtEveryKeystroke)
{
    struct Passo {
        const char *tasto;
        QString risultato;
        QString suggerimento;
    };
    const QString termine = QStringLiteral("Errore: Manca un termine nell'espressione");
    // The expression is evaluated after each key. A blank after "2" changes nothing, "2 +" empties
    // the result and explains why in the tooltip, and the second "2" brings back a result, 4, and
    // clears the tooltip.
    const Passo passi[] = {{"2", QStringLiteral("2,00 "), QString()}, {" ", QStringLiteral("2,00 "), QString()},
        {"+", QString(), termine}, {" ", QString(), termine}, {"2", QStringLiteral("4,00 "), QString()}};
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        for (const Passo &p : passi) {
            QTest::keyClicks(f.cxMemoFORMULA, QString::fromLatin1(p.tasto));
            SCOPED_TRACE(f.cxMemoFORMULA->toPlainText().toStdString());
            EXPECT_EQ(f.cxTextEditFORMULA->text(), p.risultato);
            EXPECT_EQ(f.toolTip(), p.suggerimento);
        }
        f.cxButtonSALVA->click();
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 0), 4);
    EXPECT_EQ(dataSet.valori[QStringLiteral("FORMULASUPERFICIE")], QStringLiteral("2 + 2"));
}

TEST_F(FormulaEditor, ATypedPointBecomesTheDecimalSeparatorAndEnterSaves)
{
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        // The point is typed as on a numeric keypad, and it must arrive in the memo as a comma, or
        // "1.5" would not be read as one and a half.
        QTest::keyClicks(f.cxMemoFORMULA, QStringLiteral("1.5 * 2"));
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("1,5 * 2"));
        EXPECT_EQ(f.cxTextEditFORMULA->text(), QStringLiteral("3,00 "));
        // Return must save and close instead of adding a line to the memo.
        QTest::keyClick(f.cxMemoFORMULA, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("VALORE"), dataSet, 0), 3);
    EXPECT_EQ(dataSet.valori[QStringLiteral("FORMULAVALORE")], QStringLiteral("1,5 * 2"));
}

TEST_F(FormulaEditor, SavingAFormulaWithAnErrorShowsItAndKeepsTheDialogOpen)
{
    // The stored formula is worth 37.5, the value passed in below, so both must come back
    // untouched after the failed save.
    dataSet.valori[QStringLiteral("FORMULASUPERFICIE")] = QStringLiteral("30 + 7,5");
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        f.cxMemoFORMULA->setPlainText(QStringLiteral("10 / 0"));
        f.cxButtonSALVA->click();
        // A failed save leaves the dialog open with one error message and one beep, so the formula
        // can be corrected. It is then left with Cancel.
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
        EXPECT_EQ(prompter.messages().first().text, QStringLiteral("Errore: Di divisione per zero."));
        EXPECT_EQ(prompter.beeps(), 1);
        f.cxButtonANNULLA->click();
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 37.5), 37.5);
    EXPECT_EQ(dataSet.registrazioni, 0);
    EXPECT_EQ(dataSet.valori[QStringLiteral("FORMULASUPERFICIE")], QStringLiteral("30 + 7,5"));
}

TEST_F(FormulaEditor, SavingStoresTheTrimmedFormulaAndReturnsItsValue)
{
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        f.cxMemoFORMULA->setPlainText(QStringLiteral("  (2 + 3) * 4 \t"));
        f.cxButtonSALVA->click();
        // The blanks and the tab are trimmed in the memo itself, not only in the stored text.
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("(2 + 3) * 4"));
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 1), 20);
    EXPECT_EQ(dataSet.registrazioni, 1);
    EXPECT_EQ(dataSet.valori[QStringLiteral("FORMULASUPERFICIE")], QStringLiteral("(2 + 3) * 4"));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(FormulaEditor, SavingAnEmptiedMemoClearsTheFormulaAndReturnsZero)
{
    dataSet.valori[QStringLiteral("FORMULASUPERFICIE")] = QStringLiteral("5 * 2");
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        EXPECT_EQ(f.cxTextEditFORMULA->text(), QStringLiteral("10,00 "));
        // Blanks alone count as no formula. Saving them is no error: it stores an empty text with
        // one post and returns 0 instead of the old 10.
        f.cxMemoFORMULA->setPlainText(QStringLiteral("   "));
        f.cxButtonSALVA->click();
    });
    EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 10), 0);
    EXPECT_EQ(dataSet.valori[QStringLiteral("FORMULASUPERFICIE")], QString());
    EXPECT_EQ(dataSet.registrazioni, 1);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(FormulaEditor, EveryWayOutButSaveReturnsTheOldValueAndWritesNothing)
{
    // Ways to leave without saving. The last one does nothing, so the dialog is still open when
    // the handler returns.
    const std::pair<const char *, std::function<void(TFormulaForm &)>> uscite[] = {
        {"annulla", [](TFormulaForm &f) { f.cxButtonANNULLA->click(); }},
        {"esc", [](TFormulaForm &f) { QTest::keyClick(f.cxMemoFORMULA, Qt::Key_Escape); }},
        {"leftOpen", [](TFormulaForm &) {}},
    };
    for (const auto &[nome, esci] : uscite) {
        SCOPED_TRACE(nome);
        // The handler lives for one pass of the loop, so each way out gets its own dialog.
        ScopedModalHandler h([&](QDialog &d) {
            TFormulaForm &f = form(d);
            QTest::keyClicks(f.cxMemoFORMULA, QStringLiteral("100 * 3"));
            // The new result is already computed as 300, so getting 42 back shows that the
            // dialog's result is ignored unless it is saved.
            EXPECT_EQ(f.nRisultato, 300);
            esci(f);
        });
        EXPECT_EQ(ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 42), 42);
        EXPECT_EQ(dataSet.registrazioni, 0);
    }
}

TEST_F(FormulaEditor, ATemplateReplacesTheSelectionWithTheCaretInsideItsParentheses)
{
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        // Adding or removing a template in the dialog means updating this count.
        EXPECT_EQ(f.aModelli.size(), 14);
        f.cxMemoFORMULA->setPlainText(QStringLiteral("2 * area"));
        QTextCursor selezione = f.cxMemoFORMULA->textCursor();
        selezione.setPosition(4);
        // Positions 4 to 8 select "area", the word that the template has to replace.
        selezione.setPosition(8, QTextCursor::KeepAnchor);
        f.cxMemoFORMULA->setTextCursor(selezione);
        modello(f, QStringLiteral("Radice quadrata"))->trigger();
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("2 * sqrt()"));
        // "2 * " takes 4 characters and "sqrt(" 5, so position 9 lies between the parentheses.
        EXPECT_EQ(f.cxMemoFORMULA->textCursor().position(), 9);
        EXPECT_FALSE(f.cxMemoFORMULA->textCursor().hasSelection());

        f.cxMemoFORMULA->clear();
        modello(f, QStringLiteral("Area Trapezio (h)"))->trigger();
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("TrapH(BaseMaggiore;BaseMinore;Altezza)"));
        // The caret goes after "TrapH(", before the first argument name, and the names stay in the
        // text as a guide.
        EXPECT_EQ(f.cxMemoFORMULA->textCursor().position(), 6);

        // Typing goes where the "|" was.
        f.cxMemoFORMULA->clear();
        modello(f, QStringLiteral("Elevazione a potenza"))->trigger();
        QTest::keyClicks(f.cxMemoFORMULA, QStringLiteral("2"));
        // The argument name is not selected, so a typed digit is added in front of it and does not
        // replace it.
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("elev(2numero;esponente)"));
        f.cxButtonANNULLA->click();
    });
    ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 0);
    EXPECT_EQ(h.handled(), 1);
}

TEST_F(FormulaEditor, CutCopyAndPasteActOnTheMemo)
{
    ScopedModalHandler h([&](QDialog &d) {
        TFormulaForm &f = form(d);
        f.cxMemoFORMULA->setPlainText(QStringLiteral("2 + 3"));
        f.cxMemoFORMULA->selectAll();
        f.Copia1->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2 + 3"));
        f.Taglia1->trigger();
        EXPECT_TRUE(f.cxMemoFORMULA->toPlainText().isEmpty());
        f.Incolla1->trigger();
        // Pasting twice shows that the caret moves past the pasted text. The two copies meet as "2
        // + 32 + 3", which is evaluated as 37.
        f.Incolla1->trigger();
        EXPECT_EQ(f.cxMemoFORMULA->toPlainText(), QStringLiteral("2 + 32 + 3"));
        EXPECT_EQ(f.cxTextEditFORMULA->text(), QStringLiteral("37,00 "));
        f.cxButtonANNULLA->click();
    });
    ModificaFormula(QStringLiteral("SUPERFICIE"), dataSet, 0);
}

} // namespace
