#pragma once

#include "fieldbinding.h"

#include <QVariantList>
#include <memory>

class DataSetTableModel;
class DateLineEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A one-line text editor: the field's display text, its edit text while the editor has the focus; the typed
// text goes through the field's set-text hook. Texts of sized text fields are limited to the field's width.
class LineEditBinding : public FieldBinding {
    Q_OBJECT
public:
    LineEditBinding(QLineEdit *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::LineEdit; }
    QLineEdit *lineEdit() const;
    // Shows the field's edit text also when the editor has no focus: for a field whose display text is made
    // for a list (a surname shown with the first name).
    void setShowsEditText(bool on)
    {
        m_showsEditText = on;
        refresh();
    }

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
    QString typedText() const override;

private:
    bool m_showsEditText = false;
};

// A number editor: a right-aligned line editor whose display and edit texts come from the field's hooks
// (grouped numbers, amounts, percentages when shown; the plain number while typed).
class NumberEditBinding : public LineEditBinding {
    Q_OBJECT
public:
    NumberEditBinding(QLineEdit *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::NumberEdit; }
};

// The line breaks of a stored text as an editor has them (LF), and back as the documents store them (CR LF);
// both stored forms are read.
QString fromStoredLines(QString text);
QString toStoredLines(QString text);

// A multi-line text editor. Line breaks are stored as CR LF, the form of the documents' texts; both forms
// are read.
class MemoBinding : public FieldBinding {
    Q_OBJECT
public:
    MemoBinding(QPlainTextEdit *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::Memo; }
    QPlainTextEdit *plainTextEdit() const;

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
};

// A check box on a boolean field, written at each click; a null value shows unchecked.
class CheckBoxBinding : public FieldBinding {
    Q_OBJECT
public:
    CheckBoxBinding(QCheckBox *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::CheckBox; }
    QCheckBox *checkBox() const;

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
};

// A combo box with the form's own items: the field holds the chosen item's text. A drop-down list shows no
// item for a value it does not list; an editable combo box shows any text and writes what is typed when it
// is left. A choice from the list is written at once.
class ComboBoxBinding : public FieldBinding {
    Q_OBJECT
public:
    ComboBoxBinding(QComboBox *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::ComboBox; }
    QComboBox *comboBox() const;

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
};

// A combo box whose items are the rows of another dataset (its index, range and filter): it shows the list
// field's text and writes the row's key field value. A typed text that names no row (also ignoring case) is
// dropped; an empty text clears the field. The items are a model over the list (nothing is copied), so a
// large list (the municipalities) costs nothing when it changes; the shown row is found by a key search.
class LookupComboBinding : public FieldBinding {
    Q_OBJECT
public:
    LookupComboBinding(QComboBox *editor, DataSource *source, const QString &fieldName, DataSource *listSource,
        const QString &keyField, const QString &listField);
    ~LookupComboBinding() override;
    Kind kind() const override { return Kind::LookupCombo; }
    QComboBox *comboBox() const;
    DataSource *listSource() const { return m_listSource; }
    QString keyField() const { return m_keyField; }
    QString listField() const { return m_listField; }

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;

private:
    int itemOf(const QVariant &key);
    int itemNamed(const QString &text) const;

    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    DataSetTableModel *m_list = nullptr;
    std::unique_ptr<ClientDataSet> m_finder; // a clone of the list for key searches
};

// A date editor on a date field: empty is null; what is typed is read when the editor is left (an impossible
// date is refused there, naming the field); a date chosen in the calendar or stepped with Up and Down is
// written at once.
class DateEditBinding : public FieldBinding {
    Q_OBJECT
public:
    DateEditBinding(DateLineEdit *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::DateEdit; }
    DateLineEdit *dateEdit() const;
    bool isNullShown() const;

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
    QString typedText() const override;
    QString refusalText() const override;
};
