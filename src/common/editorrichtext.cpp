/*
 * Rich-text editing for form fields: a QTextEdit with its own paste, menu and key rules, and the
 * binding that carries its content to and from a dataset field. Rich paste needs tag 0 with plain
 * mode off; otherwise the clipboard is reduced to text. The binding loads through showValue and
 * stores through writeValue, and both choose RTF or plain text by m_soloTesto, so that flag has to
 * change between a commit and a refresh.
 */
#include "editorrichtext.h"

#include "platform/dbui/editorbindings.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "testirtf.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

EditorRichText::EditorRichText(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("cxDBRichEditTESTO"));
    setAcceptRichText(true);
}

void EditorRichText::setSemplice(bool semplice)
{
    m_semplice = semplice;
    setAcceptRichText(!semplice);
}

// Text inserted through the cursor replaces the selection and goes in even when the editor is
// read-only, so the menu item and the key handler look at isReadOnly() before this runs.
void EditorRichText::incollaComeTesto()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
        textCursor().insertText(data->text());
}

bool EditorRichText::canInsertFromMimeData(const QMimeData *source) const
{
    return m_tag == 0 && !m_semplice ? QTextEdit::canInsertFromMimeData(source) : source->hasText();
}

void EditorRichText::insertFromMimeData(const QMimeData *source)
{
    if (m_tag == 0 && !m_semplice) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
}

// The enabled states are worked out once, from the selection, undo stack and clipboard of this
// moment, so each opening needs a new menu. The caller must see to its deletion.
QMenu *EditorRichText::creaMenuContestuale()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenuRICHEDIT"));
    const bool sola = isReadOnly();
    auto voce = [&](const QString &testo, const QKeySequence &tasti, auto azione, bool attiva) {
        QAction *a = menu->addAction(testo, this, azione);
        a->setShortcut(tasti);
        a->setEnabled(attiva);
        return a;
    };
    voce(
        QStringLiteral("Annulla"), QKeySequence::Undo, [this] { undo(); }, !sola && document()->isUndoAvailable());
    voce(
        QStringLiteral("Taglia"), QKeySequence::Cut, [this] { cut(); }, !sola && textCursor().hasSelection());
    voce(
        QStringLiteral("Copia"), QKeySequence::Copy, [this] { copy(); }, textCursor().hasSelection());
    voce(
        QStringLiteral("Incolla"), QKeySequence::Paste, [this] { paste(); }, !sola && canPaste());
    if (m_tag == 0)
        voce(
            QStringLiteral("Incolla come testo"), QKeySequence(QStringLiteral("Ctrl+Shift+V")),
            [this] { incollaComeTesto(); }, !sola && canPaste());
    voce(
        QStringLiteral("Seleziona tutto"), QKeySequence(QStringLiteral("Ctrl+Shift+A")), [this] { selectAll(); }, true);
    if (m_tag == 0) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Visualizza editor ..."), this, &EditorRichText::editoreEstesoRichiesto);
    }
    if (m_tag == 1) {
        menu->addSeparator();
        QAction *a = menu->addAction(
            QStringLiteral("Oscura selezione in fase di stampa"), this, [this] { OscuraSelezione(*this); });
        // OscuraSelezione changes the document without looking at the read-only state, so the item
        // has to be disabled here.
        a->setEnabled(!sola);
    }
    return menu;
}

void EditorRichText::keyPressEvent(QKeyEvent *event)
{
    // The menu's own shortcuts, also while it is closed.
    const QKeyCombination tasti = event->keyCombination();
    if (m_semplice) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (tasti == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A)) {
        selectAll();
        return;
    }
    if (tasti == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V) && m_tag == 0) {
        if (!isReadOnly())
            incollaComeTesto();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void EditorRichText::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = m_semplice ? createStandardContextMenu(event->pos()) : creaMenuContestuale();
    // popup() returns at once, so the menu must outlive this call and delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OscuraSelezione(QTextEdit &editor)
{
    QTextCursor cursor = editor.textCursor();
    bool barrata = editor.currentCharFormat().fontStrikeOut();
    if (cursor.hasSelection()) {
        // The style of the selection is that of its first character.
        QTextCursor primo(editor.document());
        // A cursor's charFormat() describes the character before it, hence the + 1: for a
        // selection from 5 to 9 the cursor stands at 6 and reads the character at 5.
        primo.setPosition(cursor.selectionStart() + 1);
        barrata = primo.charFormat().fontStrikeOut();
    }
    QTextCharFormat stile;
    stile.setFontWeight(QFont::Normal);
    stile.setFontItalic(false);
    stile.setFontUnderline(false);
    stile.setFontStrikeOut(!barrata);
    if (cursor.hasSelection())
        cursor.mergeCharFormat(stile);
    editor.mergeCurrentCharFormat(stile);
}

// ---------------------------------------------------------------- binding

RichTextBinding::RichTextBinding(QTextEdit *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    connect(editor, &QTextEdit::textChanged, this, &RichTextBinding::userChanged);
    refresh();
}

QTextEdit *RichTextBinding::textEdit() const
{
    return static_cast<QTextEdit *>(editor());
}

void RichTextBinding::setSoloTesto(bool soloTesto)
{
    if (soloTesto == m_soloTesto)
        return;
    // writeValue picks the format by m_soloTesto, so pending text has to be stored under the old
    // mode before the flag changes; refresh then loads the field under the new one.
    commit();
    m_soloTesto = soloTesto;
    refresh();
}

// A null field empties the editor in either mode. In rich mode a memo that still holds plain text
// is loaded as such, but the next write turns it into RTF.
void RichTextBinding::showValue(const Field *field)
{
    QTextEdit *e = textEdit();
    if (m_soloTesto) {
        QString text = !field ? QString() : hasEditorFocus() ? field->editText() : field->displayText();
        if (RtfReader::isRtf(text))
            text = TestoDaRTF(text);
        e->setPlainText(fromStoredLines(text));
        e->document()->setModified(false);
        return;
    }
    const QString text = field ? field->asString() : QString();
    if (RtfReader::isRtf(text)) {
        RtfReader::read(text, *e->document());
    } else {
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        e->setPlainText(plain);
    }
    e->document()->setModified(false);
}

void RichTextBinding::writeValue(Field &field)
{
    if (m_soloTesto) {
        field.setText(toStoredLines(textEdit()->toPlainText()));
        return;
    }
    // Latin-1 turns each byte of the writer's output into one character of the same value, so the
    // RTF reaches the field unaltered.
    field.setAsString(QString::fromLatin1(RtfWriter::write(*textEdit()->document())));
}
