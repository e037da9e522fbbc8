#pragma once

#include <QWidget>
#include <functional>

class FieldBinding;

// Walks the widgets of a form, each before its children and siblings in the order they were created (added
// to their parent). The inner parts of an editor (the line edit of a combo or spin box, the viewport of a
// text editor or of a grid) are not visited: the editor stands for them.
void forEachControl(QWidget &form, const std::function<void(QWidget &control)> &visit);

// The editors among them: line and text editors, check boxes, combo boxes, spin and date editors, grids and
// trees; binding is the editor's data binding, nullptr for an unbound editor.
void forEachEditor(QWidget &form, const std::function<void(QWidget &editor, FieldBinding *binding)> &visit);

bool isEditor(const QWidget &widget);
