/*
 * Drives the rich-text editor, its format bar, the spelling rules and the modal text dialog with
 * simulated clicks and keys, then reads the outcome from the document's character and block
 * formats. The dialog calls block until the dialog closes, so those tests first register a handler
 * whose lambda plays the user's part, and check the returned text or field afterwards. The
 * editors' dictionary and the archive picker are settings shared beyond a single dialog; tests
 * that replace them put them back.
 */
#include "common/editorrichtext.h"
#include "common/formatbar.h"
#include "common/tqeleditorform.h"
#include "platform/dbui/datasource.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/spell/dictionary.h"
#include "platform/spell/spellhighlighter.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Selects the characters [from, to) of the editor.
void seleziona(QTextEdit &editor, int from, int to)
{
    // textCursor returns a copy, so the change takes effect only when it is set back. The anchor
    // goes to from and the caret to to; when both are equal this just places the caret.
    QTextCursor c = editor.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
}

bool grassetto(QTextEdit &editor, int posizione)
{
    QTextCursor c(editor.document());
    // charFormat describes the character before the cursor, hence the + 1: to ask about character
    // 0 the cursor must stand at 1.
    c.setPosition(posizione + 1);
    return c.charFormat().fontWeight() > QFont::Medium;
}

// An editor with "Valore di stima" where "Valore" is bold, and its format bar.
struct EditorConBarra {
    EditorConBarra()
        : barra(&editor)
    {
        editor.setPlainText(QStringLiteral("Valore di stima"));
        seleziona(editor, 0, 6);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        editor.textCursor().mergeCharFormat(bold);
        barra.show();
    }
    QToolButton *pulsante(const char *nome) { return barra.pulsante(QLatin1String(nome)); }

    EditorRichText editor;
    // Declared after editor because it is built with the editor's address; it is also destroyed
    // first, while the editor still exists.
    FormatBar barra;
};

TEST(FormatBar, BoldOnAPartlyBoldSelectionFollowsTheButtonAtMouseDown)
{
    for (const bool giu : {false, true}) {
        SCOPED_TRACE(giu ? "button down" : "button up");
        EditorConBarra e;
        seleziona(e.editor, 3, 12); // "ore di st": partly bold
        QToolButton *bold = e.pulsante("cxButtonBOLD");
        ASSERT_NE(bold, nullptr);
        // Set after selecting, since the selection moves the button by itself. The click then
        // makes the whole range bold if the button was up and plain if it was down, although the
        // range was mixed.
        bold->setChecked(giu);
        QTest::mouseClick(bold, Qt::LeftButton);
        for (int i = 3; i < 12; ++i)
            EXPECT_EQ(grassetto(e.editor, i), !giu) << i;
        EXPECT_TRUE(grassetto(e.editor, 0)) << "outside the selection nothing changes";
        EXPECT_FALSE(grassetto(e.editor, 13));
    }
}

TEST(FormatBar, StyleButtonsAndAlignmentFollowTheSelection)
{
    EditorConBarra e;
    const struct {
        const char *name;
        Qt::Alignment allineamento;
        const char *giu;
    } casi[] = {
        {"left", Qt::AlignLeft, "cxButtonLEFT"},
        {"center", Qt::AlignHCenter, "cxButtonCENTER"},
        {"right", Qt::AlignRight, "cxButtonRIGHT"},
        {"justify", Qt::AlignJustify, "cxButtonJUSTIFY"},
    };
    const char *tutti[] = {"cxButtonLEFT", "cxButtonCENTER", "cxButtonRIGHT", "cxButtonJUSTIFY"};
    e.editor.append(QStringLiteral("Secondo paragrafo"));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.name);
        // Align the second paragraph, then come back to it from the first.
        QTextCursor cursore(e.editor.document()->lastBlock());
        e.editor.setTextCursor(cursore);
        e.editor.setAlignment(c.allineamento);
        seleziona(e.editor, 1, 1);
        e.editor.setTextCursor(QTextCursor(e.editor.document()->lastBlock()));
        // Exactly one of the four buttons may be down. qstrcmp is needed to compare the names as
        // text, not as pointers.
        for (const char *nome : tutti)
            EXPECT_EQ(e.pulsante(nome)->isChecked(), qstrcmp(nome, c.giu) == 0) << nome;
    }
    seleziona(e.editor, 1, 1);
    EXPECT_TRUE(e.pulsante("cxButtonBOLD")->isChecked());
    EXPECT_TRUE(e.pulsante("cxButtonLEFT")->isChecked());
    seleziona(e.editor, 9, 9);
    EXPECT_FALSE(e.pulsante("cxButtonBOLD")->isChecked());

    QTest::mouseClick(e.pulsante("cxButtonCENTER"), Qt::LeftButton);
    EXPECT_EQ(e.editor.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(e.pulsante("cxButtonCENTER")->isChecked());
    EXPECT_FALSE(e.pulsante("cxButtonLEFT")->isChecked());
}

TEST(FormatBar, ColourMenuWritesTheItemsColour)
{
    EditorConBarra e;
    QMenu *menu = e.pulsante("cxButtonCOLOR")->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 16);
    QAction *rosso = menu->actions().at(9);
    EXPECT_EQ(rosso->text(), QStringLiteral("Rosso"));
    // The value keeps red in its lowest byte, so 255 is pure red. In the same layout 8388608 is
    // 0x800000, which puts 128 in the blue byte.
    EXPECT_EQ(rosso->data().toInt(), 255);
    EXPECT_EQ(ColoreDaValore(8388608), QColor(0, 0, 128)) << "Blu scuro is 0x00BBGGRR";
    seleziona(e.editor, 0, 6);
    // Emits the menu's own signal without opening the menu, so the bar must listen to the menu and
    // not to the separate actions.
    menu->triggered(rosso);
    QTextCursor c(e.editor.document());
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(EditorRichText, PasteOutsideTheReportTextInsertsPlainText)
{
    auto *dati = new QMimeData;
    dati->setHtml(QStringLiteral("<b>Grassetto</b> <i>corsivo</i>"));
    dati->setText(QStringLiteral("Grassetto corsivo"));
    // The clipboard takes ownership of the object. It offers the text both as HTML and as plain
    // text, so the editor has a choice to make.
    QApplication::clipboard()->setMimeData(dati);

    EditorRichText note;
    note.setTag(1);
    note.paste();
    EXPECT_EQ(note.toPlainText(), QStringLiteral("Grassetto corsivo"));
    EXPECT_FALSE(grassetto(note, 2));

    EditorRichText relazione; // tag 0: "Incolla" keeps the formats, "Incolla come testo" does not
    relazione.paste();
    EXPECT_TRUE(grassetto(relazione, 2));
    relazione.clear();
    QTest::keyClick(&relazione, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(relazione.toPlainText(), QStringLiteral("Grassetto corsivo"));
    EXPECT_FALSE(grassetto(relazione, 2));
}

TEST(EditorRichText, ContextMenuItemsFollowTheTag)
{
    const struct {
        const char *name;
        int tag;
        bool incollaTesto;
        bool oscura;
    } casi[] = {{"report text", 0, true, false}, {"court notes", 1, false, true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.name);
        EditorRichText editor;
        editor.setTag(c.tag);
        QStringList voci;
        for (QAction *a : editor.creaMenuContestuale()->actions())
            if (!a->isSeparator())
                voci << a->text();
        // Pasting as text and opening the larger editor belong to the report text alone, so one
        // flag covers both entries.
        EXPECT_EQ(voci.contains(QStringLiteral("Incolla come testo")), c.incollaTesto);
        EXPECT_EQ(voci.contains(QStringLiteral("Visualizza editor ...")), c.incollaTesto);
        EXPECT_EQ(voci.contains(QStringLiteral("Oscura selezione in fase di stampa")), c.oscura);
        EXPECT_TRUE(voci.contains(QStringLiteral("Seleziona tutto")));
    }
}

TEST(EditorRichText, MaskingTogglesStrikeOutAndTheRtfKeepsIt)
{
    EditorConBarra e;
    seleziona(e.editor, 0, 6);
    OscuraSelezione(e.editor);
    QTextCursor c(e.editor.document());
    c.setPosition(3);
    EXPECT_TRUE(c.charFormat().fontStrikeOut());
    EXPECT_FALSE(c.charFormat().fontWeight() > QFont::Medium) << "struck out alone";

    const QByteArray rtf = RtfWriter::write(*e.editor.document());
    // The space ends the control word, so strike0, which switches the attribute off, would not
    // match.
    EXPECT_TRUE(rtf.contains("\\strike ")) << rtf.constData();
    QTextDocument riletto;
    RtfReader::read(rtf, riletto);
    QTextCursor r(&riletto);
    r.setPosition(3);
    EXPECT_TRUE(r.charFormat().fontStrikeOut());
    r.setPosition(10);
    EXPECT_FALSE(r.charFormat().fontStrikeOut());

    // The same range is still selected. Masking has removed the bold, so the second call gives
    // plain text and not the bold it had at first.
    OscuraSelezione(e.editor);
    c.setPosition(3);
    EXPECT_FALSE(c.charFormat().fontStrikeOut()) << "a second time the text is plain again";
}

TEST(Dizionario, ItalianDictionaryAcceptsElidedWordsAndFlagsMisspellings)
{
    const auto italiano = openItalianDictionary();
    ASSERT_NE(italiano, nullptr) << "hunspell-it is not installed (scripts/install-deps.sh)";
    for (const char *parola : {"dell'immobile", "dell\u2019immobile", "immobile", "l'appartamento", "perizia"})
        EXPECT_TRUE(ParolaAccettata(*italiano, QString::fromUtf8(parola))) << parola;
    for (const char *parola : {"immobbile", "dell'immobbile", "perrizia"})
        EXPECT_FALSE(ParolaAccettata(*italiano, QString::fromUtf8(parola))) << parola;
}

TEST(Dizionario, ElidedWordNeedsBothParts)
{
    // The elided article is listed with its apostrophe. A word passes when it is known whole, or
    // when the part up to the apostrophe and the rest are both known: nell' and imobile are not in
    // the list, and dellimmobile has no apostrophe to split at. The curly apostrophe counts as the
    // straight one.
    const WordListDictionary parole({QStringLiteral("dell'"), QStringLiteral("immobile")});
    const struct {
        const char *parola;
        bool accettata;
    } casi[] = {
        {"dell'immobile", true},
        {"dell\u2019immobile", true},
        {"dell'imobile", false},
        {"nell'immobile", false},
        {"dellimmobile", false},
        {"immobile", true},
    };
    for (const auto &c : casi)
        EXPECT_EQ(ParolaAccettata(parole, QString::fromUtf8(c.parola)), c.accettata) << c.parola;

    const auto trovate = SpellHighlighter::words(QString::fromUtf8("Stato dell\u2019immobile: buono."));
    ASSERT_EQ(trovate.size(), 3);
    EXPECT_EQ(trovate[1].text, QString::fromUtf8("dell\u2019immobile"));
    // Stato takes positions 0 to 4 and the space 5. The apostrophe does not split the word, and
    // the colon and full stop belong to no word.
    EXPECT_EQ(trovate[1].start, 6);
}

// The dictionary of the editors replaced for a test.
class DizionarioDiProva {
public:
    // Installing a dictionary returns the previous one, which the destructor puts back even when
    // an assertion ends the test early. The new dictionary is not owned, so it must be declared
    // before this object and outlive it.
    explicit DizionarioDiProva(const Dictionary *d)
        : m_prima(ImpostaDizionarioEditor(d))
    {
    }
    ~DizionarioDiProva() { ImpostaDizionarioEditor(m_prima); }

private:
    const Dictionary *m_prima;
};

TEST(TQelEditorForm, OkIsEnabledOnlyWhileTheTextDiffers)
{
    DizionarioDiProva nessuno(nullptr);
    QString risultato;
    // The handler has to be in place before ModificaTesto, which does not return until the dialog
    // has closed.
    ScopedModalHandler gestore([](QDialog &d) {
        auto &f = static_cast<TQelEditorForm &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Descrizione finiture"));
        EXPECT_FALSE(f.ButtonOK->isHidden());
        EXPECT_TRUE(f.ButtonPreleva->isHidden());
        EXPECT_FALSE(f.ButtonOK->isEnabled()) << "unchanged";
        f.cxRichEditDESCRIZIONE->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.cxRichEditDESCRIZIONE, QStringLiteral("xy"));
        EXPECT_TRUE(f.ButtonOK->isEnabled());
        // OK follows a comparison with the starting text, not a flag set by typing: after two
        // deletions the text is Infissi again and the button goes off.
        QTest::keyClick(f.cxRichEditDESCRIZIONE, Qt::Key_Backspace);
        QTest::keyClick(f.cxRichEditDESCRIZIONE, Qt::Key_Backspace);
        EXPECT_FALSE(f.ButtonOK->isEnabled()) << "typed and deleted back";
        QTest::keyClicks(f.cxRichEditDESCRIZIONE, QStringLiteral(" in legno"));
        f.ButtonOK->click();
    });
    risultato = ModificaTesto(QStringLiteral("Descrizione finiture"), QStringLiteral("Infissi"), true);
    // Without this check a dialog that never opened would leave the expectations in the lambda
    // unrun and unnoticed.
    EXPECT_EQ(gestore.handled(), 1);
    EXPECT_EQ(risultato, QStringLiteral("Infissi in legno"));
}

TEST(TQelEditorForm, ReadOnlyOrCancelledGivesTheTextBack)
{
    DizionarioDiProva nessuno(nullptr);
    for (const bool editabile : {false, true}) {
        ScopedModalHandler gestore([editabile](QDialog &d) {
            auto &f = static_cast<TQelEditorForm &>(d);
            EXPECT_EQ(f.ButtonOK->isHidden(), !editabile);
            EXPECT_EQ(f.cxRichEditDESCRIZIONE->isReadOnly(), !editabile);
            // Changing the text first shows that cancelling discards the change; the read-only
            // pass has nothing to discard.
            if (editabile)
                f.cxRichEditDESCRIZIONE->setPlainText(QStringLiteral("altro"));
            f.ButtonAnnulla->click();
        });
        EXPECT_EQ(
            ModificaTesto(QStringLiteral("Annotazioni"), QStringLiteral("Testo"), editabile), QStringLiteral("Testo"));
    }
}

TEST(TQelEditorForm, PickFromTheArchiveReplacesTheTextUnlessEmpty)
{
    DizionarioDiProva nessuno(nullptr);
    for (const QString &scelto : {QString(), QStringLiteral("Il CTU determini il valore")}) {
        SCOPED_TRACE(scelto.toStdString());
        // The picker stays set after this iteration ends, so the lambda holds its own copy of the
        // text.
        ImpostaPrelievoQuesitoCTU([scelto] { return scelto; });
        ScopedModalHandler gestore([](QDialog &d) {
            auto &f = static_cast<TQelEditorForm &>(d);
            EXPECT_FALSE(f.ButtonPreleva->isHidden());
            f.ButtonPreleva->click();
            f.ButtonOK->click();
        });
        const QString risultato = ModificaTesto(QStringLiteral("Quesito per il CTU"), QStringLiteral("Quesito"), true);
        EXPECT_EQ(risultato, scelto.isEmpty() ? QStringLiteral("Quesito") : scelto);
    }
    // Clears the picker, which would otherwise still be set for dialogs opened by later tests.
    ImpostaPrelievoQuesitoCTU({});
}

// A table with a rich-text field and a text field, one row.
struct TabellaNote {
    TabellaNote()
    {
        ds.addField(QStringLiteral("RIFERITOA"), ftWideMemo);
        ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
        ds.createDataSet();
        ds.append();
        // Stored as plain text, so the isRtf check after an accepted edit shows that the dialog's
        // editor writes RTF.
        ds.fieldByName(QStringLiteral("RIFERITOA")).setAsString(QStringLiteral("Abitazione"));
        ds.post();
    }
    QString riferito() const { return ds.fieldByName(QStringLiteral("RIFERITOA")).asString(); }

    ClientDataSet ds;
    DataSource source {&ds};
};

TEST(TQelEditorForm, FieldModeOkLeavesTheEditAndCancelRestoresOnlyTheField)
{
    DizionarioDiProva nessuno(nullptr);
    // The steps shared by the three cases below. In field mode the plain editor is hidden and the
    // one bound to the field shows the stored value, so the typing goes there.
    const auto scrivi = [](QDialog &d) {
        auto &f = static_cast<TQelEditorForm &>(d);
        EXPECT_TRUE(f.cxRichEditDESCRIZIONE->isHidden());
        EXPECT_EQ(f.cxDBRichEditDESCRIZIONE->toPlainText(), QStringLiteral("Abitazione"));
        f.cxDBRichEditDESCRIZIONE->moveCursor(QTextCursor::End);
        f.cxDBRichEditDESCRIZIONE->insertPlainText(QStringLiteral(" e box"));
    };
    {
        TabellaNote t;
        ScopedModalHandler gestore([&](QDialog &d) {
            scrivi(d);
            static_cast<TQelEditorForm &>(d).ButtonOK->click();
        });
        EXPECT_TRUE(ModificaTestoCampo(QStringLiteral("Riferito a"), QStringLiteral("RIFERITOA"), &t.source, true));
        EXPECT_EQ(t.ds.state(), DataSetState::Edit) << "posted with the record's next post";
        t.ds.post();
        EXPECT_TRUE(RtfReader::isRtf(t.riferito()));
        EXPECT_TRUE(t.riferito().contains(QStringLiteral("Abitazione e box")));
    }
    {
        TabellaNote t; // the record is already being edited: its other change stays
        t.ds.edit();
        t.ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Villa"));
        ScopedModalHandler gestore([&](QDialog &d) {
            scrivi(d);
            auto &f = static_cast<TQelEditorForm &>(d);
            // The new text is now in the field itself, so cancelling has to write the old value
            // back. It cannot cancel the whole record edit, as that would also lose Villa.
            FieldBinding::of(f.cxDBRichEditDESCRIZIONE)->commit(); // as when the editor loses the focus
            f.ButtonAnnulla->click();
        });
        EXPECT_FALSE(ModificaTestoCampo(QStringLiteral("Riferito a"), QStringLiteral("RIFERITOA"), &t.source, true));
        EXPECT_EQ(t.ds.state(), DataSetState::Edit);
        EXPECT_EQ(t.riferito(), QStringLiteral("Abitazione"));
        EXPECT_EQ(t.ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("Villa"));
    }
    {
        TabellaNote t; // not in edit before: nothing is left pending
        ScopedModalHandler gestore([&](QDialog &d) {
            scrivi(d);
            static_cast<TQelEditorForm &>(d).ButtonAnnulla->click();
        });
        EXPECT_FALSE(ModificaTestoCampo(QStringLiteral("Riferito a"), QStringLiteral("RIFERITOA"), &t.source, true));
        // Here the record was in browse state before, so cancelling also has to end the edit that
        // the typing began.
        EXPECT_EQ(t.ds.state(), DataSetState::Browse);
        EXPECT_EQ(t.riferito(), QStringLiteral("Abitazione"));
    }
}

TEST(TQelEditorForm, LiveSpellCheckMarksUnknownWords)
{
    const WordListDictionary parole(
        {QStringLiteral("Stato"), QStringLiteral("dell'"), QStringLiteral("immobile"), QStringLiteral("buono")});
    DizionarioDiProva prova(&parole);
    ScopedModalHandler gestore([](QDialog &d) {
        auto &f = static_cast<TQelEditorForm &>(d);
        ASSERT_NE(f.correttore(), nullptr);
        const QTextBlock blocco = f.cxRichEditDESCRIZIONE->document()->firstBlock();
        QList<int> segnate;
        // The highlighter keeps its underlines in the block's layout and not in the document's
        // character formats, so they have to be read there.
        for (const QTextLayout::FormatRange &r : blocco.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                segnate << r.start;
        // Stato takes 0 to 4, the elided word 6 to 18, the colon 19 and the space 20, so bouno
        // starts at 21. The other words are in the list.
        EXPECT_EQ(segnate, QList<int>({21})) << "only \"bouno\"";
        const QString cartella = qEnvironmentVariable("VALTOR_SHOTS_DIR");
        // A picture of the dialog is saved only when the variable names a folder; the checks do
        // not depend on it.
        if (!cartella.isEmpty()) {
            f.cxRichEditDESCRIZIONE->moveCursor(QTextCursor::End);
            f.grab().save(cartella + QStringLiteral("/testi-editor.png"));
        }
        f.ButtonAnnulla->click();
    });
    ModificaTesto(QStringLiteral("Stato di conservazione e manutenzione"),
        QString::fromUtf8("Stato dell\u2019immobile: bouno, buono."), true);
    EXPECT_EQ(gestore.handled(), 1);
}

} // namespace

namespace {

TEST(FormatBar, DocumentButtonsUndoRedoAndInsertPlaceholders)
{
    EditorRichText editor;
    FormatBar barra(&editor, FormatBar::Pulsanti::Documento);
    QSignalSpy esteso(&barra, &FormatBar::editoreEstesoRichiesto);
    QMenu variabili;
    variabili.addAction(QStringLiteral("$COMUNE$"));
    barra.setMenuVariabili(&variabili);
    editor.setPlainText(QStringLiteral("Sito in "));
    // setPlainText leaves the caret at the start, and the placeholder goes in at the caret.
    editor.moveCursor(QTextCursor::End);
    variabili.actions().at(0)->trigger();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Sito in $COMUNE$"));
    // One undo takes out the whole placeholder. The text before it cannot be undone, because
    // setPlainText clears the undo history.
    barra.pulsante(QStringLiteral("cxButtonUNDO"))->click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Sito in "));
    barra.pulsante(QStringLiteral("cxButtonREDO"))->click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Sito in $COMUNE$"));
    barra.pulsante(QStringLiteral("cxButtonEDITOR"))->click();
    EXPECT_EQ(esteso.count(), 1);
    // A bar built with the default button set has no undo button, and asking for it by name gives
    // a null pointer.
    EXPECT_EQ(FormatBar(&editor).pulsante(QStringLiteral("cxButtonUNDO")), nullptr) << "only in the document window";
}

} // namespace
