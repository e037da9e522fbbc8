/*
 * Ties Qt editors to dataset fields, one FieldBinding subclass per kind of editor. showValue()
 * carries the field into the widget and writeValue() carries the widget into the field. User edits
 * are reported through userChanged(), followed by commitFromSignal() where one click or choice
 * completes the edit. Constructors that connect these signals end with refresh(), since a virtual
 * call from the base constructor would not reach the overrides here. The lookup combo also follows
 * a second data source, which supplies its items.
 */
#include "editorbindings.h"

#include "datasettablemodel.h"
#include "datelineedit.h"
#include "platform/dataset/dataseterror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>

QString fromStoredLines(QString text)
{
    // CR LF goes first: replacing lone CRs first would turn one CR LF into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString toStoredLines(QString text)
{
    // Reduced to LF first, so that a CR LF already in the text does not become CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// ---------------------------------------------------------------- line and number editors

LineEditBinding::LineEditBinding(QLineEdit *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    // textEdited is sent for typing but not for setText(), so showing a value does not count as a
    // user change.
    connect(editor, &QLineEdit::textEdited, this, &LineEditBinding::userChanged);
    // A text cut to the field's width says so while it is typed.
    connect(editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        QLineEdit *e = lineEdit();
        if (e->maxLength() < 32767 && text.size() >= e->maxLength())
            QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())),
                QStringLiteral("Il campo accetta al massimo %1 caratteri.").arg(e->maxLength()), e);
    });
    refresh();
}

QLineEdit *LineEditBinding::lineEdit() const
{
    return static_cast<QLineEdit *>(editor());
}

void LineEditBinding::showValue(const Field *field)
{
    QLineEdit *e = lineEdit();
    // Only text fields with a declared size limit the editor; otherwise 32767, QLineEdit's
    // default, lifts a limit left by an earlier field. The limit is set before the text because
    // setText() cuts to the limit in force: with size 20, a 25-character display text shows its
    // first 20.
    const bool sized
        = field && (field->dataType() == ftString || field->dataType() == ftWideString) && field->size() > 0;
    e->setMaxLength(sized ? field->size() : 32767);
    e->setText(!field ? QString() : hasEditorFocus() || m_showsEditText ? field->editText() : field->displayText());
}

void LineEditBinding::writeValue(Field &field)
{
    field.setText(lineEdit()->text());
}

QString LineEditBinding::typedText() const
{
    return lineEdit()->text();
}

NumberEditBinding::NumberEditBinding(QLineEdit *editor, DataSource *source, const QString &fieldName)
    : LineEditBinding(editor, source, fieldName)
{
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// ---------------------------------------------------------------- memo

MemoBinding::MemoBinding(QPlainTextEdit *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    // Unlike textEdited, textChanged is also sent when showValue() calls setPlainText().
    connect(editor, &QPlainTextEdit::textChanged, this, &MemoBinding::userChanged);
    refresh();
}

QPlainTextEdit *MemoBinding::plainTextEdit() const
{
    return static_cast<QPlainTextEdit *>(editor());
}

void MemoBinding::showValue(const Field *field)
{
    const QString text = !field ? QString() : hasEditorFocus() ? field->editText() : field->displayText();
    plainTextEdit()->setPlainText(fromStoredLines(text));
}

void MemoBinding::writeValue(Field &field)
{
    field.setText(toStoredLines(plainTextEdit()->toPlainText()));
}

// ---------------------------------------------------------------- check box

CheckBoxBinding::CheckBoxBinding(QCheckBox *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    // clicked is not sent by setChecked(), so showing a value does not write it back. The change
    // is marked before it is committed.
    connect(editor, &QCheckBox::clicked, this, [this] {
        userChanged();
        commitFromSignal();
    });
    refresh();
}

QCheckBox *CheckBoxBinding::checkBox() const
{
    return static_cast<QCheckBox *>(editor());
}

void CheckBoxBinding::showValue(const Field *field)
{
    // Null is tested before asBoolean(), and a missing field also shows unchecked.
    checkBox()->setChecked(field && !field->isNull() && field->asBoolean());
}

void CheckBoxBinding::writeValue(Field &field)
{
    field.setAsBoolean(checkBox()->isChecked());
}

// ---------------------------------------------------------------- combo box

ComboBoxBinding::ComboBoxBinding(QComboBox *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    // editTextChanged is also sent when showValue() sets the text; isShowing() tells that apart
    // from typing.
    connect(editor, &QComboBox::editTextChanged, this, [this] {
        if (!isShowing() && comboBox()->isEditable())
            userChanged();
    });
    // activated is sent only for a choice by the user, not for setCurrentIndex().
    connect(editor, &QComboBox::activated, this, [this] {
        userChanged();
        commitFromSignal();
    });
    refresh();
}

QComboBox *ComboBoxBinding::comboBox() const
{
    return static_cast<QComboBox *>(editor());
}

void ComboBoxBinding::showValue(const Field *field)
{
    QComboBox *c = comboBox();
    const QString text = field ? field->editText() : QString();
    // An empty text selects no item, even if the list has an empty one.
    const int item = text.isEmpty() ? -1 : c->findText(text, Qt::MatchExactly);
    c->setCurrentIndex(item);
    // After setCurrentIndex(), which overwrites the edit text: a value missing from the list gives
    // index -1 and would otherwise show as blank.
    if (c->isEditable())
        c->setEditText(text);
}

void ComboBoxBinding::writeValue(Field &field)
{
    field.setText(comboBox()->currentText());
}

// ---------------------------------------------------------------- lookup combo box

LookupComboBinding::LookupComboBinding(QComboBox *editor, DataSource *source, const QString &fieldName,
    DataSource *listSource, const QString &keyField, const QString &listField)
    : FieldBinding(editor, source, fieldName)
    , m_listSource(listSource)
    , m_keyField(keyField)
    , m_listField(listField)
{
    connect(editor, &QComboBox::editTextChanged, this, [this] {
        if (!isShowing() && comboBox()->isEditable())
            userChanged();
    });
    connect(editor, &QComboBox::activated, this, [this] {
        userChanged();
        commitFromSignal();
    });
    // Without a list source the combo gets no model, and itemOf() answers -1 for every key.
    if (listSource) {
        // The items are the list's rows, read through a model that follows its changes.
        m_list = new DataSetTableModel(listSource, this);
        m_list->setFieldNames({listField});
        m_list->setReadOnly(true);
        {
            // Setting a model can select its first row; with the signals blocked, that selection
            // is not announced to the connected slots.
            const QSignalBlocker blocker(editor);
            editor->setModel(m_list);
            editor->setModelColumn(0);
        }
        connect(listSource, &DataSource::reset, this, [this] {
            // The list may now be another dataset, so the clone is dropped and itemOf() makes a
            // new one at the next search.
            m_finder.reset();
            refresh();
        });
        connect(listSource, &DataSource::rowInserted, this, &LookupComboBinding::refresh);
        connect(listSource, &DataSource::rowRemoved, this, &LookupComboBinding::refresh);
        connect(listSource, &DataSource::rowChanged, this, &LookupComboBinding::refresh);
        connect(listSource, &QObject::destroyed, this, [this] {
            m_listSource = nullptr;
            m_finder.reset();
            refresh();
        });
    }
    refresh();
}

LookupComboBinding::~LookupComboBinding() = default;

QComboBox *LookupComboBinding::comboBox() const
{
    return static_cast<QComboBox *>(editor());
}

// Turns a key value into the combo's item index, or -1 for a null key, an inactive list, a missing
// key field or a key that no row has.
int LookupComboBinding::itemOf(const QVariant &key)
{
    if (key.isNull() || !m_listSource || !m_listSource->isActive())
        return -1;
    ClientDataSet &list = *m_listSource->dataSet();
    if (!list.findField(m_keyField))
        return -1;
    // A cursor of our own on the list's rows, with its index, range and filter: a search does not move the
    // list, and the position found is the item's.
    if (!m_finder) {
        m_finder = std::make_unique<ClientDataSet>();
        m_finder->cloneCursor(list);
    }
    try {
        // recNo() counts from 1 and items from 0: a key found in the third row gives item 2.
        return m_finder->locate(m_keyField, {key}) ? m_finder->recNo() - 1 : -1;
    } catch (const DataSetError &) {
        return -1; // a key the list's field cannot hold names no row
    }
}

// The exact spelling wins over a match that ignores case: with both "Roma" and "ROMA" listed,
// typing "ROMA" picks the second, while "roma" matches only through the fallback.
int LookupComboBinding::itemNamed(const QString &text) const
{
    const QComboBox *c = comboBox();
    const int exact = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return exact >= 0 ? exact : c->findText(text, Qt::MatchFixedString);
}

void LookupComboBinding::showValue(const Field *field)
{
    QComboBox *c = comboBox();
    const int item = field ? itemOf(field->value()) : -1;
    c->setCurrentIndex(item);
    // When the key names no row, an editable combo falls back to the field's own display text
    // instead of going blank.
    if (c->isEditable())
        c->setEditText(item >= 0 ? c->itemText(item) : field ? field->displayText() : QString());
}

void LookupComboBinding::writeValue(Field &field)
{
    const QString text = comboBox()->currentText();
    // Handled before the list is consulted, so the field can be cleared even while the list is
    // inactive.
    if (text.trimmed().isEmpty()) {
        field.clear();
        return;
    }
    const int item = itemNamed(text);
    if (item < 0 || !m_listSource || !m_listSource->isActive())
        return; // the text names no row: the field keeps its value and commit() shows it again
    ClientDataSet &list = *m_listSource->dataSet();
    const Field *key = list.findField(m_keyField);
    if (!key)
        return;
    QVariant value;
    {
        // item serves as a row position in the list because the model has one item per row. The
        // value is copied out inside this scope, so the peek has ended before setValue() runs.
        ClientDataSet::Peek peek(list, item);
        value = key->value();
    }
    field.setValue(value);
}

// ---------------------------------------------------------------- date editor

DateEditBinding::DateEditBinding(DateLineEdit *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    connect(editor, &QLineEdit::textEdited, this, &DateEditBinding::userChanged);
    // Needed besides textEdited: choose() sets the text by program, which textEdited does not
    // report.
    connect(editor, &DateLineEdit::dateChosen, this, [this] {
        userChanged();
        commitFromSignal();
    });
    refresh();
}

DateLineEdit *DateEditBinding::dateEdit() const
{
    return static_cast<DateLineEdit *>(editor());
}

bool DateEditBinding::isNullShown() const
{
    return dateEdit()->text().trimmed().isEmpty();
}

void DateEditBinding::showValue(const Field *field)
{
    // A missing field and a null one both give an invalid date, which empties the editor.
    dateEdit()->setDate(field && !field->isNull() ? field->asDate() : QDate());
}

void DateEditBinding::writeValue(Field &field)
{
    // Tested first because an empty text has no valid date either and would be refused below.
    if (isNullShown()) {
        field.clear();
        return;
    }
    const QDate date = dateEdit()->date();
    if (!date.isValid())
        throw DataSetError(refusalText());
    field.setAsDate(date);
}

QString DateEditBinding::typedText() const
{
    return dateEdit()->text();
}

QString DateEditBinding::refusalText() const
{
    // Both arguments go into one arg() call, so a "%2" typed by the user is shown as typed and not
    // replaced by the caption.
    return QStringLiteral("\"%1\" non è una data valida per \"%2\"").arg(typedText().trimmed(), caption());
}
