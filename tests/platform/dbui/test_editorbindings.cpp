/*
 * Drives editor widgets bound to dataset fields and checks both directions: what an editor shows
 * for the current record, and what a user's change leaves in the field. The flow runs from dataset
 * through DataSource to binding to widget, and back when the editor is left, activated, or flushed
 * by a post or scroll. A shared fixture supplies two records, a lookup list and a form, with the
 * first record current when a test starts. One table-driven suite puts the same expectations to
 * each kind of editor, and a second one covers typed dates. The remaining tests follow single
 * scenarios such as refused values, disabled controls, objects destroyed early, and real focus
 * moving between windows.
 */
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datelineedit.h"
#include "platform/dbui/editorbindings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Delivers the event synchronously, so whatever the binding does on focus is finished on return.
// No window has to be shown or active, and the application's real focus widget does not change.
void focusIn(QWidget *w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// The reason matters to the callers: a tab counts as leaving the editor, while a popup reason does
// not.
void focusOut(QWidget *w, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent e(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &e);
}

// The user replaces the text of a line editor and leaves it.
void typeInto(QLineEdit *e, const QString &text, bool leave = true)
{
    // Focus has to come before the selection, because a number editor swaps its text on focus: "€
    // 1234,5" becomes "1234,5", and it is that second text which must be selected and replaced.
    focusIn(e);
    e->selectAll();
    // An empty string would produce no key clicks and leave the old text in place, so the
    // selection is deleted with a key instead.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
    // Without the focus-out the text stays pending in the editor, which is the state that the
    // post, scroll and cancel tests start from.
    if (leave)
        focusOut(e);
}

// A form's dataset of two records and the municipalities list of its lookup combo box.
class BindingFixture {
protected:
    // The comma is the decimal separator that texts such as "1234,5" and "99,25" rely on, whatever
    // the machine's locale is.
    BindingFixture()
        : format(u',', u'.')
    {
        list.addField(QStringLiteral("AUTOINC"), ftInteger);
        list.addField(QStringLiteral("COMUNE"), ftString, 30);
        list.createDataSet();
        // The rows are deliberately not alphabetical. In this order the row after MILANO is TORINO
        // with id 3, which the lookup case reaches with one Down key, and sorting by COMUNE
        // visibly changes the first row.
        for (const auto &[id, name] : {std::pair {1, "ROMA"}, {2, "MILANO"}, {3, "TORINO"}}) {
            list.append();
            list.field(0).setAsInteger(id);
            list.field(1).setAsString(QString::fromLatin1(name));
            list.post();
        }
        // The width of 10 becomes the editor's maximum length, and the tests on cut text and on
        // maxLength depend on it.
        ds.addField(QStringLiteral("NOME"), ftString, 10);
        ds.addField(QStringLiteral("IMPORTO"), ftBCD, 2);
        ds.addField(QStringLiteral("NOTE"), ftMemo);
        ds.addField(QStringLiteral("ATTIVO"), ftBoolean);
        ds.addField(QStringLiteral("TIPO"), ftString, 20);
        ds.addField(QStringLiteral("IDCOMUNE"), ftInteger);
        ds.addField(QStringLiteral("DATA"), ftDate);
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Mario"));
        ds.fieldByName(QStringLiteral("IMPORTO")).setAsFloat(1234.5);
        // The field holds CR LF line ends while a plain text editor works with LF, so this value
        // shows as "prima\nseconda".
        ds.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("prima\r\nseconda"));
        ds.fieldByName(QStringLiteral("ATTIVO")).setAsBoolean(true);
        ds.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("Villa"));
        ds.fieldByName(QStringLiteral("IDCOMUNE")).setAsInteger(2);
        ds.fieldByName(QStringLiteral("DATA")).setAsDate(QDate(2024, 3, 15));
        ds.post();
        // The second record sets just NOME. Its other fields stay null, which is why most cases in
        // the table expect an empty text after scrolling to it.
        ds.append();
        ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Luigi"));
        ds.post();
        // Goes back to Mario after the appends; bindings are created on this record, and the tests
        // expect record number 1.
        ds.first();
        // The prefix is added to the display text alone. The edit text stays plain so that it can
        // be typed over and parsed again, and a null amount shows nothing rather than a lone euro
        // sign.
        ds.fieldByName(QStringLiteral("IMPORTO")).setOnGetText([](const Field &f, bool display) {
            return display && !f.isNull() ? QStringLiteral("€ ") + f.asString() : f.asString();
        });
    }

    ScopedFormatSettings format;
    ClientDataSet list;
    ClientDataSet ds;
    DataSource source {&ds};
    DataSource listSource {&list};
    // Declared last and therefore destroyed first: the editors parented to it go while the sources
    // and datasets they are bound to still exist.
    QWidget form;
};

// One row per kind of editor: what it shows for each record, and what the user's change writes.
struct BindingCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char *name;
    const char *field;
    // Receives the form that will own the widget, the record's source and the list's source; the
    // lookup case alone uses the last one.
    std::function<FieldBinding *(QWidget &, DataSource &, DataSource &)> make;
    // Reads the widget rather than the field, so a binding that fails to refresh its editor is
    // noticed.
    std::function<QString(FieldBinding &)> shown;
    QString firstShown;
    QString secondShown;
    QString nullShown; // also when there is nothing to show
    // Must end with the change already written, by leaving the editor or by an action that writes
    // at once, because the test checks the field straight afterwards.
    std::function<void(FieldBinding &)> userInput;
    // Compared with the field's value as a QVariant, so the type has to suit the field: a bool for
    // ATTIVO, a QDate for DATA.
    QVariant written;
};
VALTOR_PRINT_CASE_NAME(BindingCase)

template <typename W> W *widget(FieldBinding &b)
{
    // The cast is unchecked. W has to be the widget class that the same case's make function
    // created, or a base of it.
    return static_cast<W *>(b.editor());
}

QString comboText(FieldBinding &b)
{
    return widget<QComboBox>(b)->currentText();
}

// "Villa", the value in the first record, sits in the middle, so one Down key selects "Box".
QComboBox *comboWith(QWidget &form, bool editable)
{
    auto *c = new QComboBox(&form);
    c->setEditable(editable);
    c->addItems({QStringLiteral("Appartamento"), QStringLiteral("Villa"), QStringLiteral("Box")});
    return c;
}

// Each row binds one widget to one field of the fixture. The expected texts are those of the first
// record, the second record and a null field, followed by the user's action and the value it must
// leave in the field.
const BindingCase bindingCases[] = {
    {"LineEdit", "NOME",
        [](QWidget &f, DataSource &s, DataSource &) {
            return new LineEditBinding(new QLineEdit(&f), &s, QStringLiteral("NOME"));
        },
        [](FieldBinding &b) { return widget<QLineEdit>(b)->text(); }, "Mario", "Luigi", "",
        [](FieldBinding &b) { typeInto(widget<QLineEdit>(b), QStringLiteral("Giuseppe")); }, "Giuseppe"},
    {"NumberEdit", "IMPORTO",
        [](QWidget &f, DataSource &s, DataSource &) {
            // Unfocused, the editor shows the display text with the euro prefix. Typing "99,25" is
            // parsed with the comma as decimal separator and stored as 99.25.
            return new NumberEditBinding(new QLineEdit(&f), &s, QStringLiteral("IMPORTO"));
        },
        [](FieldBinding &b) { return widget<QLineEdit>(b)->text(); }, "€ 1234,5", "", "",
        [](FieldBinding &b) { typeInto(widget<QLineEdit>(b), QStringLiteral("99,25")); }, 99.25},
    {"Memo", "NOTE",
        [](QWidget &f, DataSource &s, DataSource &) {
            return new MemoBinding(new QPlainTextEdit(&f), &s, QStringLiteral("NOTE"));
        },
        [](FieldBinding &b) { return widget<QPlainTextEdit>(b)->toPlainText(); }, "prima\nseconda", "", "",
        [](FieldBinding &b) {
            // The Return key makes a line break inside the memo, which the binding writes as CR
            // LF: the two typed lines become "uno\r\ndue".
            auto *e = widget<QPlainTextEdit>(b);
            focusIn(e);
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("uno"));
            QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClicks(e, QStringLiteral("due"));
            focusOut(e);
        },
        "uno\r\ndue"},
    {"CheckBox", "ATTIVO",
        [](QWidget &f, DataSource &s, DataSource &) {
            // The first record holds true, so a click turns it to false. No focus-out follows: the
            // click itself has to write the field.
            return new CheckBoxBinding(new QCheckBox(&f), &s, QStringLiteral("ATTIVO"));
        },
        [](FieldBinding &b) { return QString::number(widget<QCheckBox>(b)->isChecked()); }, "1", "0", "0",
        [](FieldBinding &b) { widget<QCheckBox>(b)->click(); }, false},
    {"ComboBoxList", "TIPO",
        [](QWidget &f, DataSource &s, DataSource &) {
            // A key press is used because it counts as a user's choice and emits activated, which
            // setting the index from code does not.
            return new ComboBoxBinding(comboWith(f, false), &s, QStringLiteral("TIPO"));
        },
        comboText, "Villa", "", "", [](FieldBinding &b) { QTest::keyClick(widget<QComboBox>(b), Qt::Key_Down); },
        "Box"},
    {"ComboBoxEditable", "TIPO",
        [](QWidget &f, DataSource &s, DataSource &) {
            return new ComboBoxBinding(comboWith(f, true), &s, QStringLiteral("TIPO"));
        },
        comboText, "Villa", "", "",
        [](FieldBinding &b) {
            // The focus events go to the combo box and the keys to its inner line edit. typeInto
            // is told not to leave, so the write comes from the combo's own focus-out. "Rustico"
            // is not among the items: an editable combo takes free text.
            auto *c = widget<QComboBox>(b);
            focusIn(c);
            typeInto(c->lineEdit(), QStringLiteral("Rustico"), false);
            focusOut(c);
        },
        "Rustico"},
    {"LookupCombo", "IDCOMUNE",
        [](QWidget &f, DataSource &s, DataSource &l) {
            // The field stores AUTOINC while the combo shows COMUNE: 2 appears as MILANO, and Down
            // moves to TORINO and writes 3.
            return new LookupComboBinding(new QComboBox(&f), &s, QStringLiteral("IDCOMUNE"), &l,
                QStringLiteral("AUTOINC"), QStringLiteral("COMUNE"));
        },
        comboText, "MILANO", "", "", [](FieldBinding &b) { QTest::keyClick(widget<QComboBox>(b), Qt::Key_Down); }, 3},
    {"DateEdit", "DATA",
        [](QWidget &f, DataSource &s, DataSource &) {
            return new DateEditBinding(new DateLineEdit(&f), &s, QStringLiteral("DATA"));
        },
        [](FieldBinding &b) {
            // Null is asked of the binding first, and the date is formatted as ISO so that the
            // expected text does not depend on the editor's own format.
            auto *d = static_cast<DateEditBinding &>(b).dateEdit();
            return static_cast<DateEditBinding &>(b).isNullShown() ? QString() : d->date().toString(Qt::ISODate);
        },
        "2024-03-15", "", "", [](FieldBinding &b) { typeInto(widget<DateLineEdit>(b), QStringLiteral("31/1/2025")); },
        QDate(2025, 1, 31)},
};

// The fixture base comes first, so datasets, sources and form are rebuilt for each case and no
// case sees another's changes.
class EditorBindingTest : public BindingFixture, public ::testing::TestWithParam<BindingCase> { };

TEST_P(EditorBindingTest, ShowsTheCurrentRecordAndFollowsTheScroll)
{
    const BindingCase &c = GetParam();
    FieldBinding *b = c.make(form, source, listSource);
    // The binding can be found again from its widget alone.
    EXPECT_EQ(FieldBinding::of(b->editor()), b);
    EXPECT_EQ(c.shown(*b), c.firstShown);
    ds.next();
    EXPECT_EQ(c.shown(*b), c.secondShown);
    ds.prior();
    EXPECT_EQ(c.shown(*b), c.firstShown);
    // A change made in the dataset shows at once.
    ds.edit();
    // Clearing needs the edit state. The editor has to show the null before any post, and the
    // cancel then restores the stored value.
    ds.fieldByName(QString::fromLatin1(c.field)).clear();
    EXPECT_EQ(c.shown(*b), c.nullShown);
    ds.cancel();
    EXPECT_EQ(c.shown(*b), c.firstShown);
}

TEST_P(EditorBindingTest, TheUsersChangeIsWrittenToTheFieldWithoutAPost)
{
    const BindingCase &c = GetParam();
    FieldBinding *b = c.make(form, source, listSource);
    c.userInput(*b);
    // Writing the field ends the pending state, yet the dataset stays in Edit: saving the record
    // is left to whoever posts.
    EXPECT_FALSE(b->isModified());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(QString::fromLatin1(c.field)).value(), c.written);
    ds.post();
    EXPECT_EQ(ds.fieldByName(QString::fromLatin1(c.field)).value(), c.written);
    // Neither the write nor the post may move the dataset off the record that was edited.
    EXPECT_EQ(ds.recNo(), 1);
}

TEST_P(EditorBindingTest, ADisabledDataSourceShowsNothingAndADestroyedDataSetIsForgotten)
{
    const BindingCase &c = GetParam();
    FieldBinding *b = c.make(form, source, listSource);
    const QString empty = c.nullShown;
    source.setEnabled(false);
    EXPECT_EQ(c.shown(*b), empty);
    // Disabling the source detaches the field as well as blanking the editor, so code using the
    // binding must expect a null field here.
    EXPECT_EQ(b->field(), nullptr);
    source.setEnabled(true);
    EXPECT_EQ(c.shown(*b), c.firstShown);
    {
        ClientDataSet temporary;
        // Same field definitions but no records: the binding finds its field and still has nothing
        // to show.
        temporary.setFieldDefs(ds.fieldDefs());
        temporary.createDataSet();
        source.setDataSet(&temporary);
        EXPECT_EQ(c.shown(*b), empty);
    }
    // The inner scope destroyed the dataset while the source pointed at it. Both the source and
    // the binding must have dropped it, or later use would reach a dead object.
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(b->field(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorBindingTest, ::testing::ValuesIn(bindingCases), ::testing::PrintToStringParamName());

class EditorBindings : public BindingFixture, public ::testing::Test { };

// A field of ten characters takes ten, and says so while the text is typed.
TEST_F(EditorBindings, ATextCutToTheFieldsWidthSaysSo)
{
    // The tip needs a visible editor. A child created after its parent is shown stays hidden until
    // shown itself, hence the second show below.
    form.show();
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    edit->show();
    // Sixteen characters are typed into a field of ten. The first ten are kept and the rest
    // dropped while the tip explains why.
    typeInto(edit, QStringLiteral("Bartolomeo Rossi"), false);
    EXPECT_EQ(edit->text(), QStringLiteral("Bartolomeo"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Il campo accetta al massimo 10 caratteri."));
    // The tip is global to the application and would otherwise still be up when the next test
    // starts.
    QToolTip::hideText();
}

TEST_F(EditorBindings, TypedTextNotYetWrittenIsWrittenByAPostOrAScroll)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    typeInto(edit, QStringLiteral("Anna"), false);
    // The keys alone put the dataset in Edit. The text itself reaches the field when the post asks
    // the editors for it.
    EXPECT_TRUE(binding.isModified());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Anna"));

    typeInto(edit, QStringLiteral("Bice"), false);
    // Leaving the record posts it first, so "Bice" is stored in the record where it was typed
    // before the editor turns to "Luigi". Returning with first() proves it landed there.
    ds.next();
    EXPECT_EQ(edit->text(), QStringLiteral("Luigi"));
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Bice"));
}

TEST_F(EditorBindings, ACancelDropsWhatWasTyped)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    typeInto(edit, QStringLiteral("Anna"), false);
    // The pending text must be discarded together with the edit, otherwise a later post could
    // write "Anna" after all.
    ds.cancel();
    EXPECT_FALSE(binding.isModified());
    EXPECT_EQ(edit->text(), QStringLiteral("Mario"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Mario"));
}

TEST_F(EditorBindings, NumberEditorShowsTheEditTextWhileFocusedAndTheDisplayTextOtherwise)
{
    auto *edit = new QLineEdit(&form);
    NumberEditBinding binding(edit, &source, QStringLiteral("IMPORTO"));
    EXPECT_EQ(edit->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(edit->text(), QStringLiteral("€ 1234,5"));
    focusIn(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    // Scrolling away and back refreshes the editor. While it has the focus it must come back to
    // the edit text, not to the one with the prefix.
    ds.next();
    ds.prior();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    focusOut(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("€ 1234,5"));
    EXPECT_EQ(ds.state(), DataSetState::Browse); // leaving without a change writes nothing
}

TEST_F(EditorBindings, ARefusedValueRaisesAndStaysInTheEditor)
{
    auto *edit = new QLineEdit(&form);
    NumberEditBinding binding(edit, &source, QStringLiteral("IMPORTO"));
    typeInto(edit, QStringLiteral("abc"), false);
    // A direct commit reports the refusal to its caller by exception and leaves the text pending,
    // so the user can correct it.
    EXPECT_THROW(binding.commit(), DataSetError);
    EXPECT_TRUE(binding.isModified());
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // The post meets the same pending text and fails as well, and the dataset stays in Edit with
    // nothing saved.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // Emptying the editor is a valid correction: it writes null, not zero, and the post goes
    // through.
    typeInto(edit, QString(), false);
    ds.post();
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("IMPORTO")).isNull());
}

// The post reaches the editors directly, not through a signal: with the data source's signals blocked the
// pending text is still written, and a refused one still raises to the caller of post().
TEST_F(EditorBindings, APostWritesTheEditorsDirectlyAndARefusalReachesItsCaller)
{
    auto *edit = new QLineEdit(&form);
    NumberEditBinding binding(edit, &source, QStringLiteral("IMPORTO"));
    typeInto(edit, QStringLiteral("abc"), false);
    // Both posts below run with the signals blocked: first the refusal reaches the caller, then
    // the corrected "12" is stored as 12.0.
    const QSignalBlocker blocker(&source);
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    typeInto(edit, QStringLiteral("12"), false);
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IMPORTO")).asFloat(), 12.0);
}

TEST_F(EditorBindings, ARefusedChoiceOfAComboBoxIsShownNotRaised)
{
    // Collects the messages that would otherwise be shown to the user, so the test can count them.
    ScriptedPrompter prompter;
    auto *combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("abc"), QStringLiteral("7")});
    ComboBoxBinding binding(combo, &source, QStringLiteral("IMPORTO"));
    // Setting the index from code does not emit activated, so the signal is sent by hand to stand
    // for the user's choice. "abc" is no number for IMPORTO, and since a signal has no caller that
    // could catch an exception, the refusal becomes one message.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(binding.isModified());
}

TEST_F(EditorBindings, TheFieldsHooksAndWidthShapeWhatIsWritten)
{
    // The hook decides what is stored. After the write the editor shows the field's text again, so
    // "francesca" turns to capitals in both places.
    ds.fieldByName(QStringLiteral("NOME")).setOnSetText([](Field &f, const QString &text) {
        f.setAsString(text.toUpper());
    });
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    EXPECT_EQ(edit->maxLength(), 10);
    typeInto(edit, QStringLiteral("francesca"));
    EXPECT_EQ(edit->text(), QStringLiteral("FRANCESCA"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("FRANCESCA"));
}

TEST_F(EditorBindings, LeavingAnEditorSignalsItsExitButAPopupDoesNot)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    QSignalSpy exits(&binding, &FieldBinding::exited);
    focusIn(edit);
    // Opening a popup such as a context menu takes the focus for a moment while the user is still
    // in the editor, so no exit is signalled.
    focusOut(edit, Qt::PopupFocusReason);
    EXPECT_EQ(exits.count(), 0);
    focusOut(edit);
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(EditorBindings, APostedAtOnceCheckBoxPostsItsClick)
{
    auto *box = new QCheckBox(&form);
    CheckBoxBinding binding(box, &source, QStringLiteral("ATTIVO"));
    // With this set, the click both writes the field and posts the record, leaving the dataset in
    // Browse instead of Edit.
    binding.setPostOnWrite(true);
    box->click();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("ATTIVO")).asBoolean());
}

TEST_F(EditorBindings, APostedAtOnceEditorWrittenByAPostDoesNotPostAgain)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    binding.setPostOnWrite(true);
    int posts = 0;
    // Declared after the counter it captures by reference, so it is destroyed before the counter
    // is.
    ScopedHandler<ClientDataSet &> counter(ds.afterPost(), [&](ClientDataSet &) { ++posts; });
    typeInto(edit, QStringLiteral("Elia"), false);
    // The post itself writes the pending text, and that write must not start another post in turn:
    // the count is 1. Leaving the editor with "Ezio" then posts by itself and brings it to 2.
    ds.post();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Elia"));
    typeInto(edit, QStringLiteral("Ezio"));
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST_F(EditorBindings, TypingIntoAnEmptyDataSetAppendsARecord)
{
    ds.emptyDataSet();
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    EXPECT_EQ(edit->text(), QString());
    // With no record to edit, the typing starts an insert. The typed text has to survive the
    // change of state and end up in the new record.
    typeInto(edit, QStringLiteral("Nuovo"));
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Nuovo"));
}

TEST_F(EditorBindings, EditorsDoNotFollowWhileControlsAreDisabled)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    {
        // The dataset moves at once while the editor keeps showing the old record. It catches up
        // when the guard ends with the inner scope.
        DisableControlsGuard frozen(ds);
        ds.next();
        EXPECT_EQ(edit->text(), QStringLiteral("Mario"));
    }
    EXPECT_EQ(edit->text(), QStringLiteral("Luigi"));
}

// A combo that owns its list source: the source goes first while the combo is being destroyed, and the binding
// must not show a value in it then (it crashed the program after the settings dialog).
TEST_F(EditorBindings, AComboThatOwnsItsListIsDestroyedCleanly)
{
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    // The list source is a child of the combo, so deleting the combo also deletes the source the
    // binding reads its rows from.
    auto *lista = new DataSource(&list, combo);
    new LookupComboBinding(
        combo, &source, QStringLiteral("IDCOMUNE"), lista, QStringLiteral("AUTOINC"), QStringLiteral("COMUNE"));
    EXPECT_EQ(combo->count(), 3);
    // Deleting a child removes it from its parent, so the form will not delete the combo a second
    // time.
    delete combo;
    // The form's source still works for the other editors.
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    EXPECT_FALSE(edit->text().isEmpty());
}

TEST_F(EditorBindings, LookupComboListsTheRowsOfItsListAndMatchesTypedNames)
{
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    LookupComboBinding binding(
        combo, &source, QStringLiteral("IDCOMUNE"), &listSource, QStringLiteral("AUTOINC"), QStringLiteral("COMUNE"));
    EXPECT_EQ(combo->count(), 3);
    // Sorting the list reorders the combo too: MILANO, ROMA, TORINO.
    list.setIndexFieldNames(QStringLiteral("COMUNE"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("MILANO"));
    list.append();
    list.field(0).setAsInteger(4);
    list.field(1).setAsString(QStringLiteral("NAPOLI"));
    list.post();
    // NAPOLI is inserted second in the sorted list. The row count follows, and the selection stays
    // on the record's municipality.
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("MILANO"));

    // The combo gets the focus events and its line edit the keys, as when a user types into an
    // editable combo.
    const auto typeAndLeave = [&](const QString &text) {
        focusIn(combo);
        typeInto(combo->lineEdit(), text, false);
        focusOut(combo);
    };
    // Matching ignores case, and the combo then takes the spelling of the list.
    typeAndLeave(QStringLiteral("napoli"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDCOMUNE")).asInteger(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("NAPOLI"));
    // A name that is not in the list changes nothing: the field keeps 4 and the text goes back to
    // NAPOLI.
    typeAndLeave(QStringLiteral("Atlantide"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDCOMUNE")).asInteger(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("NAPOLI"));
    // Empty text is no failed match but a request for null.
    typeAndLeave(QString());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("IDCOMUNE")).isNull());

    // The filter keeps ids 1 and 2, and the combo drops the other two rows.
    list.setFilter(QStringLiteral("AUTOINC<3"));
    list.setFiltered(true);
    EXPECT_EQ(combo->count(), 2);
}

// The municipalities: some 13,700 rows shown through a model over the list, never copied into the combo.
TEST(LookupComboOnALargeList, ShowsTheListThroughAModelThatFollowsItsChanges)
{
    ClientDataSet comuni;
    comuni.addField(QStringLiteral("ID"), ftInteger);
    comuni.addField(QStringLiteral("COMUNE"), ftString, 40);
    comuni.createDataSet();
    for (int id = 1; id <= 13700; ++id) {
        comuni.append();
        comuni.field(0).setAsInteger(id);
        // Numbers are padded to five digits, so id 9000 reads "COMUNE 09000".
        comuni.field(1).setAsString(QStringLiteral("COMUNE %1").arg(id, 5, 10, QLatin1Char('0')));
        comuni.post();
    }
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDCOMUNE"), ftInteger);
    ds.createDataSet();
    ds.append();
    ds.field(0).setAsInteger(9000);
    ds.post();
    DataSource source(&ds), listSource(&comuni);
    QWidget form;
    auto *combo = new QComboBox(&form);
    LookupComboBinding binding(
        combo, &source, QStringLiteral("IDCOMUNE"), &listSource, QStringLiteral("ID"), QStringLiteral("COMUNE"));
    // The cast gives null if the combo still had its default item model, that is, if the rows had
    // been copied into it.
    auto *model = qobject_cast<DataSetTableModel *>(combo->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->dataSet(), &comuni);
    EXPECT_EQ(combo->count(), 13700);
    EXPECT_EQ(combo->currentText(), QStringLiteral("COMUNE 09000"));
    EXPECT_EQ(comuni.recNo(), 13700); // the search does not move the list

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // One row goes from the top and one is added at the end, so the count is again 13700. No model
    // reset may occur: the changes must arrive as row changes.
    comuni.setRecNo(1);
    comuni.remove();
    comuni.append();
    comuni.field(0).setAsInteger(20000);
    comuni.field(1).setAsString(QStringLiteral("NUOVO COMUNE"));
    comuni.post();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(combo->count(), 13700);
    EXPECT_EQ(combo->currentText(), QStringLiteral("COMUNE 09000"));
    // Id 9000 was at index 8999, counting from zero. With the first row gone it is at 8998, and
    // the combo has to follow it.
    EXPECT_EQ(combo->currentIndex(), 8998);

    // The last row is the one just added, so choosing it must write its id, 20000. As before,
    // activated is emitted by hand.
    combo->setCurrentIndex(combo->count() - 1);
    emit combo->activated(combo->count() - 1);
    EXPECT_EQ(ds.field(0).asInteger(), 20000);
}

TEST_F(EditorBindings, DateEditorClearsToNullAndStartsFromTodayWhenEmpty)
{
    FixedClock clock(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
    // The clock is held by pointer and lives on the stack, so it must be unset before the test
    // returns.
    Clock::setCurrent(&clock);
    auto *edit = new DateLineEdit(&form);
    DateEditBinding binding(edit, &source, QStringLiteral("DATA"));
    typeInto(edit, QString());
    // The empty editor is a state of its own, and the field behind it is null rather than some
    // default date.
    EXPECT_TRUE(binding.isNullShown());
    // The empty editor says what to type, in Italian: giorno, mese, anno.
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("gg/mm/aaaa"));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("DATA")).isNull());

    focusIn(edit);
    // From empty, the first step gives today's date by the fixed clock, 20 May 2026, and not the
    // day after it.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_FALSE(binding.isNullShown());
    focusOut(edit);
    Clock::setCurrent(nullptr);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATA")).asDate(), QDate(2026, 5, 20));
}

// One typed text and the date it must give.
struct CasoData {
    const char *name;
    const char *digitato;
    QDate attesa; // invalid: refused, the previous date stays
};

VALTOR_PRINT_CASE_NAME(CasoData)

class DataDigitata : public BindingFixture, public ::testing::TestWithParam<CasoData> { };

// The date typed is the date stored, into an empty editor or over a date; an impossible one is refused with
// the field's caption and the previous date stays, the editor getting the focus back.
TEST_P(DataDigitata, TheTypedDateIsStoredOrRefused)
{
    const CasoData &c = GetParam();
    // Today is fixed in 2026, which keeps the expected years of two-digit input steady: "70" gives
    // 1970 and "30" gives 2030.
    FixedClock clock(QDateTime(QDate(2026, 12, 26), QTime(9, 0)));
    Clock::setCurrent(&clock);
    ScriptedPrompter prompter;
    auto *layout = new QVBoxLayout(&form);
    auto *etichetta = new QLabel(QStringLiteral("Data di nascita"), &form);
    auto *edit = new DateLineEdit(&form);
    // The buddy link is how the editor gets its caption: the refusal message quotes this label's
    // text.
    etichetta->setBuddy(edit);
    layout->addWidget(etichetta);
    layout->addWidget(edit);
    DateEditBinding binding(edit, &source, QStringLiteral("DATA"));
    // Each text is tried twice, over an empty field and over 15 March 2024, since a refusal has to
    // restore whichever was there.
    for (const QDate &prima : {QDate(), QDate(2024, 3, 15)}) {
        SCOPED_TRACE(prima.toString(Qt::ISODate).toStdString());
        ds.edit();
        ds.fieldByName(QStringLiteral("DATA")).setAsDate(prima);
        ds.post();
        // Messages from the first pass would otherwise be counted in the second.
        prompter.clear();
        typeInto(edit, QString::fromUtf8(c.digitato));
        // Lets anything queued by leaving the editor run before the results are checked.
        QCoreApplication::processEvents();
        const Field &data = ds.fieldByName(QStringLiteral("DATA"));
        if (c.attesa.isValid()) {
            EXPECT_EQ(data.asDate(), c.attesa);
            // The editor rewrites the date in full whatever was typed: "1/2/2025" shows as
            // "01/02/2025".
            EXPECT_EQ(edit->text(), c.attesa.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_TRUE(prompter.messages().isEmpty());
        } else {
            EXPECT_EQ(data.asDate(), prima);
            // In the first pass both sides are invalid dates, which compare equal, so this also
            // checks that the editor is empty again.
            EXPECT_EQ(edit->date(), prima);
            ASSERT_EQ(prompter.messages().size(), 1);
            EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
            EXPECT_EQ(prompter.messages().first().text,
                QStringLiteral("\"%1\" non è una data valida per \"Data di nascita\"").arg(c.digitato));
        }
    }
    Clock::setCurrent(nullptr);
}

// Accepted forms differ in separators, leading zeros and length of the year. The refused ones have
// a day or month that does not exist, a letter in place of a digit, or no year; an invalid date
// marks them.
INSTANTIATE_TEST_SUITE_P(Date, DataDigitata,
    ::testing::Values(CasoData {"FullDate", "10/05/1970", QDate(1970, 5, 10)},
        CasoData {"WithoutLeadingZeros", "1/2/2025", QDate(2025, 2, 1)},
        CasoData {"TwoDigitYearInThePast", "10/05/70", QDate(1970, 5, 10)},
        CasoData {"TwoDigitYearAhead", "01-03-30", QDate(2030, 3, 1)},
        CasoData {"DigitsOnly", "10051970", QDate(1970, 5, 10)}, CasoData {"ImpossibleDay", "31/02/2025", QDate()},
        CasoData {"NoMonth", "10/13/2025", QDate()}, CasoData {"Letters", "1o/05/2025", QDate()},
        CasoData {"TwoParts", "10/05", QDate()}),
    [](const auto &info) { return std::string(info.param.name); });

// A number the field refuses does not stay in the editor: the field's value comes back, the message names the
// caption, and a post afterwards succeeds.
TEST_F(EditorBindings, ARefusedNumberIsNamedByItsCaptionAndDoesNotLinger)
{
    ScriptedPrompter prompter;
    auto *layout = new QVBoxLayout(&form);
    auto *etichetta = new QLabel(QStringLiteral("Superficie commerciale m²:"), &form);
    auto *edit = new QLineEdit(&form);
    etichetta->setBuddy(edit);
    layout->addWidget(etichetta);
    layout->addWidget(edit);
    NumberEditBinding binding(edit, &source, QStringLiteral("IMPORTO"));
    // The display text, "€ 1234,5", as the editor has not been focused yet.
    const QString prima = edit->text();
    typeInto(edit, QStringLiteral("12x"));
    QCoreApplication::processEvents();

    // The caption comes from the buddy label without its trailing colon.
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {QStringLiteral("\"12x\" non è un valore valido per \"Superficie commerciale m²\"")});
    // Leaving the editor drops the refused text, unlike a failed commit or post, which keeps it.
    // Nothing is pending, so the post below has nothing to refuse.
    EXPECT_FALSE(binding.isModified());
    EXPECT_EQ(edit->text(), prima);
    EXPECT_NO_THROW(ds.post());
}

TEST_F(EditorBindings, EditorsOutliveTheirDataSet)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    {
        ClientDataSet other;
        other.addField(QStringLiteral("NOME"), ftString, 10);
        other.createDataSet();
        other.append();
        other.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Altro"));
        other.post();
        source.setDataSet(&other);
        EXPECT_EQ(edit->text(), QStringLiteral("Altro"));
    }
    // The dataset died with the inner scope and the editor was emptied. With no dataset behind it,
    // typing has nowhere to go and leaves no text.
    EXPECT_EQ(edit->text(), QString());
    typeInto(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QString());
}

// Focus moved by the window system, through the focus proxies of combo and spin boxes.
TEST_F(EditorBindings, MovingTheFocusBetweenEditorsWritesThem)
{
    auto *layout = new QVBoxLayout(&form);
    auto *name = new QLineEdit(&form);
    auto *combo = comboWith(form, true);
    auto *date = new DateLineEdit(&form);
    auto *memo = new QPlainTextEdit(&form);
    // The casts give the list one element type; four different widget classes would not deduce to
    // one.
    for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(combo), static_cast<QWidget *>(date),
             static_cast<QWidget *>(memo)})
        layout->addWidget(w);
    LineEditBinding nameBinding(name, &source, QStringLiteral("NOME"));
    ComboBoxBinding comboBinding(combo, &source, QStringLiteral("TIPO"));
    DateEditBinding dateBinding(date, &source, QStringLiteral("DATA"));
    MemoBinding memoBinding(memo, &source, QStringLiteral("NOTE"));
    form.show();
    // setFocus gives a widget the real focus only in an active window, so the test has to wait for
    // activation before moving it.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Ugo"));
    // Moving the focus is what writes the name: no event is sent by hand here.
    combo->setFocus();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ugo"));
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, QStringLiteral("Casale"));
    date->setFocus();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("Casale"));
    // Up moves the date one day on, from 15 to 16 March, and it is written when the memo takes the
    // focus.
    QTest::keyClick(date, Qt::Key_Up);
    memo->setFocus();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATA")).asDate(), QDate(2024, 3, 16));
    QTest::keyClicks(memo, QStringLiteral("x"));
    name->setFocus();
    // Checks that the letter is there without saying where, since its place depends on the memo's
    // cursor.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("NOTE")).asString().contains(u'x'));
    // The four writes gather in one edit of the record; changing editors does not post.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
}

// A dialog takes the focus from a number being typed; the focus comes back to another editor of the form.
TEST_F(EditorBindings, AnEditorLeftWhileAnotherWindowHadTheFocusIsWrittenAndFormatted)
{
    auto *layout = new QVBoxLayout(&form);
    auto *amount = new QLineEdit(&form);
    auto *name = new QLineEdit(&form);
    layout->addWidget(amount);
    layout->addWidget(name);
    NumberEditBinding amountBinding(amount, &source, QStringLiteral("IMPORTO"));
    LineEditBinding nameBinding(name, &source, QStringLiteral("NOME"));
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("42500"));
    QDialog dialog(&form);
    auto *field = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    // Losing the window's focus to the dialog does not count as leaving the editor, so the text is
    // neither written nor formatted yet.
    EXPECT_EQ(amount->text(), QStringLiteral("42500")); // still being typed
    // With the form inactive this just settles which child gets the focus on its return. The
    // amount loses its place without an ordinary focus-out, so the binding has to write and format
    // it all the same.
    name->setFocus(); // the form's focus moves while the dialog is up
    dialog.hide();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(name->hasFocus());
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("IMPORTO")).asFloat(), 42500);
    EXPECT_EQ(amount->text(), QStringLiteral("€ 42500"));

    // Back from a dialog to the same editor, it is still being typed into.
    amount->setFocus();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.hide();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(amount->hasFocus());
    // The plain text without the euro prefix shows that the editor still counts as focused after
    // the detour.
    EXPECT_EQ(amount->text(), QStringLiteral("42500"));
}

TEST_F(EditorBindings, EnablingControlsAgainKeepsWhatWasTypedIntoTheRecordBeingEdited)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    typeInto(edit, QStringLiteral("Dario"), false);
    {
        // Nothing moves inside the guard. When it ends the editors are refreshed, and that refresh
        // must not overwrite "Dario" with the stored "Mario".
        DisableControlsGuard frozen(ds);
    }
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Dario"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Dario"));
}

TEST_F(EditorBindings, APostWhileControlsAreDisabledStillWritesWhatWasTyped)
{
    auto *edit = new QLineEdit(&form);
    LineEditBinding binding(edit, &source, QStringLiteral("NOME"));
    typeInto(edit, QStringLiteral("Carla"), false);
    {
        DisableControlsGuard frozen(ds);
        // Even with the first record already current, the move posts the pending edit, and the
        // editors must hand over their text although they are frozen.
        ds.first();
    }
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Carla"));
    EXPECT_EQ(edit->text(), QStringLiteral("Carla"));
}

TEST_F(EditorBindings, ADataSourceDestroyedFirstLeavesTheEditorsEmpty)
{
    auto own = std::make_unique<DataSource>(&ds);
    auto *edit = new QLineEdit(&form);
    auto *combo = new QComboBox(&form);
    LineEditBinding binding(edit, own.get(), QStringLiteral("NOME"));
    // The same source serves here as a list, with NOME as both key and shown text, so one
    // destruction tests both uses. The two records give two rows.
    LookupComboBinding lookup(
        combo, &source, QStringLiteral("IDCOMUNE"), own.get(), QStringLiteral("NOME"), QStringLiteral("NOME"));
    EXPECT_EQ(edit->text(), QStringLiteral("Mario"));
    EXPECT_EQ(combo->count(), 2);
    // The bindings outlive the source. The editor empties, the binding reports a null source, and
    // the combo loses its rows although its own record source is still alive.
    own.reset();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(binding.dataSource(), nullptr);
    EXPECT_EQ(combo->count(), 0);
}

} // namespace
