/*
 * Checks how forEachEditor() and forEachControl() walk a form. The fixture builds one small form
 * with a bound line edit, a group box with nested controls, a date edit, a grid and a text box
 * that joins late, and both tests collect object names in the order visited. The first walk hands
 * over editors with their binding, or null; the second also takes in the group box and the label.
 */
#include "platform/dbui/editorbindings.h"
#include "platform/dbui/formeditors.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QWidget *named(QWidget *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A form as the forms are built: editors inside group boxes, one of them added later through a layout.
class FormEditorsTest : public ::testing::Test {
protected:
    FormEditorsTest()
    {
        ds.addField(QStringLiteral("NOME"), ftString, 10);
        ds.createDataSet();
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(named(new QLineEdit(&form), "nome"));
        auto *group = named(new QGroupBox(&form), "gruppo");
        auto *combo = new QComboBox(group);
        combo->setEditable(true);
        named(combo, "tipo");
        named(new QLabel(group), "etichetta");
        named(new QCheckBox(group), "attivo");
        layout->addWidget(group);
        layout->addWidget(named(new QDateEdit(&form), "data"));
        layout->addWidget(named(new QTableView(&form), "griglia"));
        // Created without a parent: addWidget() makes it a child of the form, which puts it last
        // in the form's child list.
        auto *late = named(new QPlainTextEdit, "note");
        layout->addWidget(late);
        // The editor is looked up by object name, so this must follow the naming above.
        new LineEditBinding(form.findChild<QLineEdit *>(QStringLiteral("nome")), &source, QStringLiteral("NOME"));
    }

    // Members are destroyed in reverse order: the form and its widgets go while source and ds
    // still exist.
    ClientDataSet ds;
    DataSource source {&ds};
    QWidget form;
};

TEST_F(FormEditorsTest, EditorsAreVisitedInCreationOrderWithTheirBindings)
{
    QStringList visited;
    QStringList bound;
    forEachEditor(form, [&](QWidget &editor, FieldBinding *binding) {
        visited << editor.objectName();
        if (binding)
            bound << binding->fieldName();
    });
    EXPECT_EQ(visited, (QStringList {"nome", "tipo", "attivo", "data", "griglia", "note"}));
    EXPECT_EQ(bound, (QStringList {"NOME"}));
}

TEST_F(FormEditorsTest, EveryControlIsVisitedButNotTheInsidesOfEditors)
{
    QStringList visited;
    forEachControl(form, [&](QWidget &control) {
        // Helper widgets without a name stay out of the list, but the parent checks below still
        // run for them.
        if (!control.objectName().isEmpty())
            visited << control.objectName();
        // The line edit of the combo box and the viewport of the grid are no controls of the form.
        EXPECT_FALSE(qobject_cast<QComboBox *>(control.parentWidget()));
        EXPECT_FALSE(qobject_cast<QAbstractItemView *>(control.parentWidget()));
    });
    EXPECT_EQ(visited, (QStringList {"nome", "gruppo", "tipo", "etichetta", "attivo", "data", "griglia", "note"}));
}

} // namespace
