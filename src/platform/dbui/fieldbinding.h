#pragma once

#include "datasource.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Binds an editor of a form to a field of a data source's dataset. The editor shows the current record's
// value and follows the dataset when it scrolls or changes; what the user types puts the dataset in edit and
// is written to the field when the editor is left (kinds that change at a click write at once) or when the
// record is posted. The binding is a child of the editor and goes with it. No binding posts unless asked to.
class FieldBinding : public QObject, public RecordWriter {
    Q_OBJECT
public:
    enum class Kind { LineEdit, NumberEdit, Memo, CheckBox, ComboBox, LookupCombo, DateEdit, RichText };

    ~FieldBinding() override;

    // The binding of an editor, nullptr for an unbound one.
    static FieldBinding *of(const QWidget *editor);

    virtual Kind kind() const = 0;
    QWidget *editor() const { return m_editor; }
    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    ClientDataSet *dataSet() const;
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The bound field, nullptr when the data source is not active or the dataset has no such field.
    Field *field() const;

    // Posts the record after every write ("posted at once" editors).
    void setPostOnWrite(bool post) { m_postOnWrite = post; }
    bool postOnWrite() const { return m_postOnWrite; }

    // The editor holds a value the field does not have yet.
    bool isModified() const { return m_modified; }
    // Writes a modified editor's value to the field, putting the dataset in edit. A value the field refuses
    // raises the dataset's error; the editor keeps it so that it can be corrected.
    void commit();
    // Shows the field's value, dropping what the editor held.
    void refresh();
    // The post under way writes what the editor holds (without a post of its own).
    void writeRecord() override;

    // How the user knows the field: the text of the editor's label (its buddy), of a check box, or else the
    // field's name. Refusals name it.
    QString caption() const;

signals:
    // The editor was left and its value written (the exit of the forms' shared behaviours).
    void exited();

protected:
    // Each kind shows the value (refresh()) at the end of its constructor.
    FieldBinding(QWidget *editor, DataSource *source, const QString &fieldName);

    // Shows the field's value; field is nullptr when there is nothing to show.
    virtual void showValue(const Field *field) = 0;
    virtual void writeValue(Field &field) = 0;
    // What the user typed, for the message of a refused value; empty for kinds that are not typed into.
    virtual QString typedText() const { return {}; }
    // The message of a refused value, naming the caption.
    virtual QString refusalText() const;

    // The user changed the editor: it becomes modified and the dataset goes in edit.
    void userChanged();
    // commit() from a signal of the editor: a refused value is shown through the application's error
    // handler instead of crossing Qt's signal dispatch; the editor keeps it.
    void commitFromSignal();
    // Changes of the editor made while showing a value are not the user's.
    bool isShowing() const { return m_showing; }
    // While the editor has the focus it shows the field's edit text, otherwise its display text.
    bool hasEditorFocus() const { return m_focused; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSource();
    // The editor was left with a value the field refuses: the field's value comes back, the editor gets the
    // focus again and the refusal is shown (call from a catch block).
    void refuseOnExit();
    // The editor is left: what was typed is written and the display text comes back; true when refused.
    bool leave();
    void onReset();
    void onFieldChanged(Field *field);

    QWidget *m_editor;
    const QMetaObject *m_editorType;
    QPointer<DataSource> m_source;
    QPointer<DataSource> m_registered; // where this binding is a record writer
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_postOnWrite = false;
    bool m_modified = false;
    bool m_showing = false;
    bool m_writing = false;
    bool m_focused = false;
    QMetaObject::Connection m_away; // while another window has the focus
};
