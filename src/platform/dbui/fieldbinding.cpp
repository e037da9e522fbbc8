/*
 * Keeps an editor widget and one field of a dataset in step, in both directions. Signals of the
 * data source lead to refresh(), which hands the field to showValue(); typing leads to
 * userChanged(), and commit() later passes the text to writeValue(). Two flags break the echo
 * between the directions: m_showing marks changes made by refresh(), m_writing marks field changes
 * made by commit(). m_modified says that the editor is ahead of the field, and it decides whether
 * a signal may overwrite the text. The event filter turns focus changes into leave(), which
 * commits or brings the old value back.
 */
#include "fieldbinding.h"

#include "platform/dataset/dataseterror.h"
#include "platform/dataset/valueconversion.h"
#include "platform/ui/valtorapplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QTimer>

// The value is not shown here, because showValue() is still pure virtual while this constructor
// runs. The meta-object taken now is what refresh() later compares with to notice an editor being
// destroyed.
FieldBinding::FieldBinding(QWidget *editor, DataSource *source, const QString &fieldName)
    : QObject(editor)
    , m_editor(editor)
    , m_editorType(editor->metaObject())
    , m_source(source)
    , m_fieldName(fieldName)
{
    editor->installEventFilter(this);
    connectSource();
}

FieldBinding::~FieldBinding()
{
    // The source to sign off from is the one signed on to, which can differ from m_source; the
    // QPointer is null if that source has already gone.
    if (m_registered)
        m_registered->removeRecordWriter(this);
}

void FieldBinding::writeRecord()
{
    // The post under way is the post: none of our own inside it.
    const bool post = m_postOnWrite;
    m_postOnWrite = false;
    try {
        commit();
    } catch (...) {
        // Restored on the failing path too: otherwise one refused value would leave posting at
        // once switched off.
        m_postOnWrite = post;
        throw;
    }
    m_postOnWrite = post;
}

void FieldBinding::commitFromSignal()
{
    try {
        commit();
    } catch (...) {
        // m_modified is still set at this point, since commit() clears it only after a successful
        // write, so the next commit tries the same text again.
        ValtorApplication::reportCurrentException();
    }
}

FieldBinding *FieldBinding::of(const QWidget *editor)
{
    // Relies on the constructor making the binding a direct child of its editor; bindings of
    // nested widgets are not found.
    return editor ? editor->findChild<FieldBinding *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FieldBinding::connectSource()
{
    // Everything of the old source is undone first. setDataSource() has already replaced m_source
    // by now, so m_registered is what still knows the old one. With no new source the binding
    // simply stays detached.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_registered)
        m_registered->removeRecordWriter(this);
    m_registered = m_source;
    if (m_source) {
        DataSource *s = m_source;
        s->addRecordWriter(this);
        m_connections << connect(s, &DataSource::reset, this, &FieldBinding::onReset)
                      << connect(s, &DataSource::currentChanged, this, &FieldBinding::refresh)
                      << connect(s, &DataSource::rowChanged, this, &FieldBinding::refresh)
                      << connect(s, &DataSource::rowRemoved, this, &FieldBinding::refresh)
                      << connect(s, &DataSource::rowInserted, this, &FieldBinding::refresh)
                      << connect(s, &DataSource::fieldChanged, this, &FieldBinding::onFieldChanged)
                      << connect(s, &DataSource::stateChanged, this,
                             [this] {
                                 // Going in edit keeps what the user is typing; a cancel drops it.
                                 const ClientDataSet *ds = dataSet();
                                 if (!m_modified || !ds || ds->state() == DataSetState::Browse)
                                     refresh();
                             })
                      << connect(s, &QObject::destroyed, this, [this] {
                             // field() now returns nullptr, so the refresh passes nullptr to
                             // showValue() and drops any typed text.
                             m_source = nullptr;
                             refresh();
                         });
    }
}

void FieldBinding::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    m_source = source;
    connectSource();
    refresh();
}

void FieldBinding::setFieldName(const QString &name)
{
    m_fieldName = name;
    refresh();
}

ClientDataSet *FieldBinding::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field *FieldBinding::field() const
{
    if (!m_source || !m_source->isActive())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

void FieldBinding::refresh()
{
    // An editor whose own destructor has run (its children, this binding among them, go next) is not touched.
    if (m_editor->metaObject() != m_editorType)
        return;
    // Cleared before showValue(), while m_showing makes userChanged() ignore the change signals
    // that setting the editor's value sets off; without it a mere scroll would put the dataset in
    // edit.
    m_modified = false;
    m_showing = true;
    const Field *f = field();
    // An empty dataset has no record to show.
    const bool hasRecord = f && (!f->dataSet().isEmpty() || f->dataSet().state() == DataSetState::Insert);
    // A dataset in Insert counts as having a record even while it is still empty.
    showValue(hasRecord ? f : nullptr);
    m_showing = false;
}

void FieldBinding::onReset()
{
    // The record is still being edited (controls enabled again, say): what was typed goes into it first.
    const ClientDataSet *ds = field() ? dataSet() : nullptr;
    if (m_modified && ds && ds->state() != DataSetState::Browse) {
        try {
            commit();
        } catch (const DataSetError &) {
            return; // the editor keeps the text; the post reports it
        }
    }
    refresh();
}

QString FieldBinding::caption() const
{
    QString text;
    if (QWidget *parent = m_editor->parentWidget()) {
        // Just the labels under the editor's own parent are searched. A label "&Importo:" gives
        // "Importo": the shortcut mark and the final colon go.
        for (const QLabel *label : parent->findChildren<QLabel *>()) {
            if (label->buddy() == m_editor) {
                text = label->text();
                break;
            }
        }
    }
    if (text.isEmpty())
        if (const auto *button = qobject_cast<const QAbstractButton *>(m_editor))
            text = button->text();
    text.remove(u'&');
    text = text.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.isEmpty() ? m_fieldName : text;
}

QString FieldBinding::refusalText() const
{
    // Both texts go to a single arg() call, which replaces the markers in one pass, so a "%2"
    // typed by the user stays as typed.
    const QString typed = typedText().trimmed();
    return typed.isEmpty() ? QStringLiteral("Valore non valido per \"%1\"").arg(caption())
                           : QStringLiteral("\"%1\" non è un valore valido per \"%2\"").arg(typed, caption());
}

void FieldBinding::refuseOnExit()
{
    refresh();
    // Queued, because the focus is still on its way to another widget and a direct setFocus()
    // would be undone when that move completes. With the editor as context the call is dropped if
    // the editor is deleted first.
    QTimer::singleShot(0, m_editor, [editor = m_editor] { editor->setFocus(Qt::OtherFocusReason); });
    ValtorApplication::reportCurrentException();
}

void FieldBinding::onFieldChanged(Field *changed)
{
    // During commit() the change comes from the editor itself. A refresh here would clear
    // m_modified halfway through the write; commit() does its own at the end.
    if (!m_writing && changed == field())
        refresh();
}

void FieldBinding::userChanged()
{
    if (m_showing)
        return;
    // Set before edit(): a stateChanged arriving from it then finds the editor modified and the
    // dataset out of Browse, and leaves the typed text alone.
    m_modified = true;
    Field *f = field();
    if (f && f->dataSet().state() == DataSetState::Browse)
        f->dataSet().edit();
}

void FieldBinding::commit()
{
    // Makes repeated calls harmless: leaving the editor and then posting the record writes the
    // value once.
    if (!m_modified)
        return;
    Field *f = field();
    if (!f) {
        refresh();
        return;
    }
    ClientDataSet &ds = f->dataSet();
    if (ds.state() == DataSetState::Browse)
        ds.edit();
    m_writing = true;
    try {
        writeValue(*f);
    } catch (const DataSetError &) {
        m_writing = false;
        // The engine's text names the internal field: the user is told the editor's caption, and why a number
        // that is too long is refused.
        if (f->dataType() == ftFloat || f->dataType() == ftBCD) {
            // The digit check is run again just to find out why the write failed. If it throws,
            // the message about 15 digits leaves the function from the inner catch; if it passes,
            // the general refusal below is used.
            try {
                FieldDef numero;
                numero.name = f->name();
                numero.type = f->dataType();
                ValueConversion::checkSignificantDigits(numero, typedText());
            } catch (const DataSetError &) {
                throw DataSetError(QStringLiteral("\"%1\" ha più di 15 cifre significative: \"%2\" non può "
                                                  "conservarlo esattamente.")
                                       .arg(typedText().trimmed(), caption()));
            }
        }
        throw DataSetError(refusalText());
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    // Cleared before post(), which comes back here through writeRecord() and must find nothing
    // left to write.
    m_modified = false;
    if (m_postOnWrite)
        ds.post();
    // The field may have changed what was typed (its hooks, its width).
    refresh();
}

bool FieldBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn) {
            QObject::disconnect(m_away);
            // Set before refresh(), so that showValue() can ask hasEditorFocus() and choose the
            // edit text. Text typed earlier and not yet written is not refreshed away.
            m_focused = true;
            if (!m_modified)
                refresh();
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A popup of the editor or another window taking the focus does not leave the editor, unless the
            // focus comes back to another widget of its window.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                if (leave())
                    return QObject::eventFilter(watched, event);
            } else if (m_focused && !m_away) {
                m_away = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
                    // now is nullptr while the whole application is without focus, and lies in
                    // another window while a dialog has it: in both cases the wait goes on.
                    if (!now || now->window() != m_editor->window())
                        return;
                    QObject::disconnect(m_away);
                    // Focus on an inner part, such as the line edit of a combo box, is still focus
                    // on the editor.
                    if (now != m_editor && !m_editor->isAncestorOf(now))
                        leave();
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool FieldBinding::leave()
{
    QObject::disconnect(m_away);
    // Cleared before commit(), whose closing refresh must already show the display text.
    m_focused = false;
    try {
        commit();
    } catch (...) {
        refuseOnExit();
        return true;
    }
    // commit() does nothing for an untouched editor, which would otherwise go on showing its edit
    // text.
    if (!m_modified)
        refresh();
    emit exited();
    return false;
}
