/*
 * Ties two list widgets to integer fields: a combo box stores the position of its current item, a
 * check list stores a bit set. Each constructor connects the widget's signal to a handler that
 * calls userChanged and then commit, and ends with refresh. showValue carries the field to the
 * widget, and writeValue carries the widget's state back to the field.
 */
#include "document/legamipagina.h"

#include <QComboBox>
#include <QListWidget>

IndiceComboBinding::IndiceComboBinding(QComboBox *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    // activated fires for the user's own choices only, so the setCurrentIndex in showValue does
    // not come back here as an edit.
    connect(editor, &QComboBox::activated, this, [this] {
        userChanged();
        commit();
    });
    refresh();
}

void IndiceComboBinding::showValue(const Field *field)
{
    auto *c = static_cast<QComboBox *>(editor());
    // Index -1 selects nothing, and writeValue turns that same index back into a null field.
    c->setCurrentIndex(field && !field->isNull() ? int(field->asInteger()) : -1);
}

void IndiceComboBinding::writeValue(Field &field)
{
    const auto *c = static_cast<QComboBox *>(editor());
    const int item = c->currentIndex();
    // The blank item of a text field stores nothing: "0" there would be a value (a floor, a kind) like any other.
    const bool lTesto = field.dataType() == ftString || field.dataType() == ftWideString;
    if (item < 0 || (lTesto && c->itemText(item).isEmpty()))
        field.clear();
    else
        field.setAsInteger(item);
}

CheckListBinding::CheckListBinding(QListWidget *editor, DataSource *source, const QString &fieldName)
    : FieldBinding(editor, source, fieldName)
{
    // Items change also when they are enabled or disabled: only a changed bit set is the user's.
    connect(editor, &QListWidget::itemChanged, this, [this] {
        const Field *campo = field();
        if (isShowing() || !campo || campo->asInteger() == bitSelezionati())
            return;
        userChanged();
        commit();
    });
    refresh();
}

void CheckListBinding::showValue(const Field *field)
{
    auto *l = static_cast<QListWidget *>(editor());
    const qint64 bit = field ? field->asInteger() : 0;
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setCheckState(bit & (qint64(1) << i) ? Qt::Checked : Qt::Unchecked);
}

// Items 0 and 2 checked give 1 + 4 = 5. The shifted one is 64 bits wide, so items from 31 on do
// not overflow an int.
qint64 CheckListBinding::bitSelezionati() const
{
    auto *l = static_cast<QListWidget *>(editor());
    qint64 bit = 0;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked)
            bit |= qint64(1) << i;
    return bit;
}

void CheckListBinding::writeValue(Field &field)
{
    field.setAsInteger(bitSelezionati());
}
