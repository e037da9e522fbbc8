/*
 * Walks the widget tree of a form depth first and hands the widgets to a callback, stopping at
 * editors so that their inner parts stay hidden.
 */
#include "formeditors.h"

#include "fieldbinding.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

void walk(QWidget &parent, const std::function<void(QWidget &)> &visit)
{
    // A copy: a visitor may add widgets.
    const QObjectList children = parent.children();
    // The copy holds plain pointers, so a visitor must not delete siblings still to come. Child
    // windows, such as a dialog owned by the form, are skipped with all they contain.
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow())
            continue;
        visit(*widget);
        // Tested after the visit, so an editor is itself visited and just its inside is left out.
        if (!isEditor(*widget))
            walk(*widget, visit);
    }
}

} // namespace

bool isEditor(const QWidget &widget)
{
    return qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QPlainTextEdit *>(&widget)
        || qobject_cast<const QTextEdit *>(&widget) || qobject_cast<const QCheckBox *>(&widget)
        || qobject_cast<const QComboBox *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
        || qobject_cast<const QAbstractItemView *>(&widget);
}

void forEachControl(QWidget &form, const std::function<void(QWidget &control)> &visit)
{
    walk(form, visit);
}

void forEachEditor(QWidget &form, const std::function<void(QWidget &editor, FieldBinding *binding)> &visit)
{
    walk(form, [&](QWidget &w) {
        if (isEditor(w))
            visit(w, FieldBinding::of(&w));
    });
}
