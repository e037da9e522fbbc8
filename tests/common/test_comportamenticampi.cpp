/*
 * Drives the behaviours that AssegnaComportamentiCampi gives to the controls of a form, using real
 * key, mouse and wheel events on a shown window. One fixture holds a form of bound and unbound
 * editors, the other a grid over three records; both build their widgets first and then call
 * AssegnaComportamentiCampi, so each test starts with the behaviours in place. Tests then read
 * back the focus, the editor text, the dataset state and the selection. Parameterised cases reach
 * the widgets through functions or field names, because the widgets exist only once a fixture has
 * been built.
 */
#include "common/comportamenticampi.h"
#include "common/griglie.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/editorbindings.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Focus can be checked only in the active window, so this waits until the window system has
// activated the form. ASSERT_TRUE needs a function returning void, and a failure leaves only this
// helper, not the calling test.
void mostra(QWidget &form)
{
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// Sends one wheel event straight to the viewport. Qt counts 120 units for one notch of a common
// wheel; a negative delta turns towards the user and so moves down. sendEvent delivers at once and
// does not take ownership, which is why the event may live on the stack.
void rotella(QWidget &area, int delta)
{
    QWheelEvent e(QPointF(5, 5), area.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&area, &e);
}

// A form with a record of every kind of field, bound editors and unbound ones.
class FormFixture : public ::testing::Test {
public:
    FormFixture()
    {
        ds.addField(QStringLiteral("NOME"), ftWideString, 40);
        ds.addField(QStringLiteral("VALORE"), ftBCD, 2);
        ds.addField(QStringLiteral("COEFF"), ftFloat);
        ds.addField(QStringLiteral("NUMERO"), ftInteger);
        ds.addField(QStringLiteral("NOTE"), ftWideMemo);
        ds.createDataSet();
        // One posted blank record gives the bound editors something to edit.
        ds.append();
        ds.post();
        auto *layout = new QVBoxLayout(&form);
        const auto aggiungi = [&](QWidget *w) {
            // The name uses the count before insertion, so the first editor is w0. Adding to the
            // layout makes the form the parent, and the order of these calls is the order in which
            // Enter later walks the controls.
            w->setObjectName(QStringLiteral("w%1").arg(layout->count()));
            layout->addWidget(w);
            return w;
        };
        const auto testo = [&](const char *campo) {
            auto *e = new QLineEdit;
            aggiungi(e);
            new LineEditBinding(e, &source, QString::fromLatin1(campo));
            return e;
        };
        nome = testo("NOME");
        valore = testo("VALORE");
        coeff = testo("COEFF");
        numero = testo("NUMERO");
        libero = static_cast<QLineEdit *>(aggiungi(new QLineEdit));
        spin = static_cast<QDoubleSpinBox *>(aggiungi(new QDoubleSpinBox));
        // A spin box takes its decimal separator from its own locale and not from FormatSettings,
        // so it must be set to agree with the comma of formato.
        spin->setLocale(QLocale(QLocale::Italian));
        combo = static_cast<QComboBox *>(aggiungi(new QComboBox));
        combo->setEditable(true);
        data = static_cast<QDateEdit *>(aggiungi(new QDateEdit));
        spunta = static_cast<QCheckBox *>(aggiungi(new QCheckBox(QStringLiteral("Spunta"))));
        memo = static_cast<QPlainTextEdit *>(aggiungi(new QPlainTextEdit));
        new MemoBinding(memo, &source, QStringLiteral("NOTE"));
        pulsante = static_cast<QPushButton *>(aggiungi(new QPushButton(QStringLiteral("Chiudi"))));
        ultimo = static_cast<QLineEdit *>(aggiungi(new QLineEdit));
        // Called last, when all editors are on the form and the bound ones already have their
        // fields.
        AssegnaComportamentiCampi(form, {});
    }

    // Declared first so that the comma is in force before any binding is made.
    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet ds;
    DataSource source {&ds};
    // Declared after ds and source, hence destroyed before them: the editors go while their data
    // source still exists.
    QWidget form;
    QLineEdit *nome, *valore, *coeff, *numero, *libero, *ultimo;
    QDoubleSpinBox *spin;
    QComboBox *combo;
    QDateEdit *data;
    QCheckBox *spunta;
    QPlainTextEdit *memo;
    QPushButton *pulsante;
};

// The start and target are functions because this table is built before any fixture, when there
// are no widgets to point at.
struct CasoInvio {
    const char *name;
    std::function<QWidget *(FormFixture &)> da;
    std::function<QWidget *(FormFixture &)> a;
};
VALTOR_PRINT_CASE_NAME(CasoInvio)

class InvioTest : public FormFixture, public ::testing::WithParamInterface<CasoInvio> { };

TEST_P(InvioTest, EnterMovesTheFocusToTheNextControl)
{
    mostra(form);
    QWidget *da = GetParam().da(*this);
    da->setFocus();
    // Without this check a control that refused the focus would make the key go elsewhere and the
    // result meaningless.
    ASSERT_EQ(QApplication::focusWidget(), da);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), GetParam().a(*this));
}

// The pairs follow the order of creation in FormFixture. The push button is left out as a start
// because it keeps Enter for itself, and the last editor goes round to the first.
const CasoInvio casiInvio[] = {
    {"LineEdit", [](FormFixture &f) { return f.nome; }, [](FormFixture &f) { return f.valore; }},
    {"LineEditUnbound", [](FormFixture &f) { return f.libero; }, [](FormFixture &f) { return f.spin; }},
    {"SpinBox", [](FormFixture &f) { return f.spin; }, [](FormFixture &f) { return f.combo; }},
    {"EditableCombo", [](FormFixture &f) { return f.combo; }, [](FormFixture &f) { return f.data; }},
    {"DateEdit", [](FormFixture &f) { return f.data; }, [](FormFixture &f) { return f.spunta; }},
    {"CheckBox", [](FormFixture &f) { return f.spunta; }, [](FormFixture &f) { return f.memo; }},
    {"MemoNeverBreaksALine", [](FormFixture &f) { return f.memo; }, [](FormFixture &f) { return f.pulsante; }},
    {"LastWrapsToFirst", [](FormFixture &f) { return f.ultimo; }, [](FormFixture &f) { return f.nome; }},
};

INSTANTIATE_TEST_SUITE_P(Controlli, InvioTest, ::testing::ValuesIn(casiInvio),
    [](const auto &info) { return std::string(info.param.name); });

// A plain text edit would normally start a new line on Return; here the key is taken for moving
// on, so the text must stay as typed.
TEST_F(FormFixture, EnterInTheMemoAddsNoLine)
{
    mostra(form);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("riga"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("riga"));
}

// Buttons are exempt from the move: the focus must not pass on to ultimo, the next control.
TEST_F(FormFixture, EnterOnAPushButtonStillPressesIt)
{
    mostra(form);
    pulsante->setFocus();
    QTest::keyClick(pulsante, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), pulsante);
}

// The text is read through a function since a line edit and a spin box offer it differently.
struct CasoPunto {
    const char *name;
    std::function<QWidget *(FormFixture &)> editor;
    std::function<QString(FormFixture &)> testo;
    QString virgola; // typed "1.5" with "," as the decimal separator
    QString punto; // with "."
};
VALTOR_PRINT_CASE_NAME(CasoPunto)

class PuntoTest : public FormFixture, public ::testing::WithParamInterface<CasoPunto> { };

TEST_P(PuntoTest, TypesTheDecimalSeparatorOnlyInDecimalEditors)
{
    mostra(form);
    const CasoPunto &c = GetParam();
    QWidget *editor = c.editor(*this);
    editor->setFocus();
    // The spin box starts with a number in it, and selecting it lets the typed text replace it.
    // For the other editors this has no effect on the outcome.
    spin->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1.5"));
    EXPECT_EQ(c.testo(*this), c.virgola);

    // Changed after the behaviours were assigned, so the separator has to be looked up at each key
    // press; a remembered comma would give 1,5 here.
    const ScopedFormatSettings inglese(u'.', u',');
    spin->setLocale(QLocale(QLocale::English));
    // The cast gives null for the spin box, which is then emptied by selecting its text before
    // typing.
    if (auto *linea = qobject_cast<QLineEdit *>(editor))
        linea->clear();
    else
        spin->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1.5"));
    EXPECT_EQ(c.testo(*this), c.punto);
}

// The dot turns into the decimal separator only for BCD and float fields and for the spin box. An
// integer field, a text field and an unbound line edit keep the dot as typed, since nothing there
// calls for decimals.
const CasoPunto casiPunto[] = {
    {"TextField", [](FormFixture &f) { return f.nome; }, [](FormFixture &f) { return f.nome->text(); }, "1.5", "1.5"},
    {"BcdField", [](FormFixture &f) { return f.valore; }, [](FormFixture &f) { return f.valore->text(); }, "1,5",
        "1.5"},
    {"FloatField", [](FormFixture &f) { return f.coeff; }, [](FormFixture &f) { return f.coeff->text(); }, "1,5",
        "1.5"},
    {"IntegerField", [](FormFixture &f) { return f.numero; }, [](FormFixture &f) { return f.numero->text(); }, "1.5",
        "1.5"},
    {"UnboundLineEdit", [](FormFixture &f) { return f.libero; }, [](FormFixture &f) { return f.libero->text(); }, "1.5",
        "1.5"},
    {"UnboundSpinBox", [](FormFixture &f) { return f.spin; }, [](FormFixture &f) { return f.spin->cleanText(); }, "1,5",
        "1.5"},
};

INSTANTIATE_TEST_SUITE_P(
    Editori, PuntoTest, ::testing::ValuesIn(casiPunto), [](const auto &info) { return std::string(info.param.name); });

// A second assignment must not stack a second handler, which could treat the same dot twice.
// Typing 2.5 has to give exactly one comma.
TEST_F(FormFixture, BindingTwiceBindsOnce)
{
    mostra(form);
    AssegnaComportamentiCampi(form, {});
    valore->setFocus();
    QTest::keyClicks(valore, QStringLiteral("2.5"));
    EXPECT_EQ(valore->text(), QStringLiteral("2,5"));
}

// A grid over a dataset of three rows: an amount with its formula, a text, a date.
class GrigliaFixture : public ::testing::Test {
public:
    GrigliaFixture()
    {
        ds.addField(QStringLiteral("VALORE"), ftBCD, 2);
        ds.addField(QStringLiteral("FORMULAVALORE"), ftWideString, 100);
        ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 40);
        ds.addField(QStringLiteral("DATA"), ftDate);
        ds.addField(QStringLiteral("COEFF"), ftFloat);
        ds.createDataSet();
        // Row i holds i * 10.5 and the matching formula text, so the second record has 21 and
        // 10,5*2. COEFF is left unset.
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds.field(0).setAsFloat(i * 10.5);
            ds.field(1).setAsString(QStringLiteral("10,5*%1").arg(i));
            ds.field(2).setAsString(QStringLiteral("Riga %1").arg(i));
            ds.field(3).setAsDate(QDate(2024, 1, i));
            ds.post();
        }
        // Appending leaves the cursor on the last record, so it is brought back to the start.
        ds.first();
        vista = new QTableView(&form);
        vista->setModel(&modello);
        vista->setSelectionBehavior(QAbstractItemView::SelectRows);
        vista->resize(400, 300);
        form.resize(420, 320);
        AssegnaComportamentiCampi(form, {});
    }

    // Moves the dataset cursor and the current cell of the view together. Rows count from 0 here
    // while recNo counts from 1, so row 1 is record 2.
    void vaiA(int riga, const char *campo)
    {
        modello.setCurrentRow(riga);
        vista->setCurrentIndex(modello.index(riga, modello.columnOf(QString::fromLatin1(campo))));
    }

    ScopedFormatSettings formato {u',', u'.'};
    ClientDataSet ds;
    DataSetTableModel modello {ds};
    QWidget form;
    QTableView *vista;
};

struct CasoCanc {
    const char *name;
    const char *campo;
    QVariant valore; // of the cell after Del
    QVariant formula; // of FORMULAVALORE after Del
};
VALTOR_PRINT_CASE_NAME(CasoCanc)

class CancTest : public GrigliaFixture, public ::testing::WithParamInterface<CasoCanc> { };

// Del acts on the cell and not on the record: the dataset goes into Edit and nothing is posted
// until the test does so. The final count of three shows that no row was removed.
TEST_P(CancTest, DelClearsTheCellAndLeavesTheRecordInEdit)
{
    const CasoCanc &c = GetParam();
    mostra(form);
    vista->setFocus();
    vaiA(1, c.campo);
    QTest::keyClick(vista, Qt::Key_Delete);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 2);
    const Field &campo = ds.fieldByName(QString::fromLatin1(c.campo));
    EXPECT_EQ(campo.value(), c.valore) << campo.asString().toStdString();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("FORMULAVALORE")).asString(), c.formula.toString());
    // The grid must show the changed field at once, before the record is posted.
    EXPECT_EQ(modello.data(vista->currentIndex()).toString(), campo.displayText());
    ds.post();
    EXPECT_EQ(ds.recordCount(), 3);
}

// Only the amount takes its formula with it, so no old formula remains beside a value of 0.
// Clearing the text leaves 10,5*2 alone, and a date keeps its value although the record still
// enters Edit.
const CasoCanc casiCanc[] = {
    {"BcdWithFormula", "VALORE", 0.0, ""},
    {"Text", "DESCRIZIONE", QVariant(QString()), "10,5*2"},
    {"DateUnchanged", "DATA", QDate(2024, 1, 2), "10,5*2"},
};

INSTANTIATE_TEST_SUITE_P(
    Celle, CancTest, ::testing::ValuesIn(casiCanc), [](const auto &info) { return std::string(info.param.name); });

// The first Down reaches the last row, index 2. The second must do nothing, neither add a blank
// record nor leave Browse.
TEST_F(GrigliaFixture, DownOnTheLastRowAppendsNothing)
{
    mostra(form);
    vista->setFocus();
    vaiA(1, "VALORE");
    QTest::keyClick(vista, Qt::Key_Down);
    EXPECT_EQ(vista->currentIndex().row(), 2);
    QTest::keyClick(vista, Qt::Key_Down);
    EXPECT_EQ(vista->currentIndex().row(), 2);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(modello.rowCount(), 3);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

// With the model read-only, Del must not even open the record for editing.
TEST_F(GrigliaFixture, DelOnAReadOnlyGridWritesNothing)
{
    modello.setReadOnly(true);
    mostra(form);
    vista->setFocus();
    vaiA(0, "VALORE");
    QTest::keyClick(vista, Qt::Key_Delete);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_DOUBLE_EQ(ds.field(0).asFloat(), 10.5);
}

struct CasoCella {
    const char *name;
    const char *campo;
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(CasoCella)

class CellaTest : public GrigliaFixture, public ::testing::WithParamInterface<CasoCella> { };

TEST_P(CellaTest, DotInACellEditor)
{
    mostra(form);
    vista->setFocus();
    vaiA(0, GetParam().campo);
    vista->edit(vista->currentIndex());
    // The cell editor is created by edit() as a child of the viewport, long after the behaviours
    // were assigned, so they have to reach editors that did not exist then.
    auto *editore = vista->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editore);
    editore->clear();
    QTest::keyClicks(editore, QStringLiteral("1.5"));
    EXPECT_EQ(editore->text(), GetParam().atteso);
}

const CasoCella casiCella[] = {
    {"Bcd", "VALORE", "1,5"},
    {"Float", "COEFF", "1,5"},
    {"Text", "DESCRIZIONE", "1.5"},
};

INSTANTIATE_TEST_SUITE_P(
    Colonne, CellaTest, ::testing::ValuesIn(casiCella), [](const auto &info) { return std::string(info.param.name); });

TEST_F(GrigliaFixture, EnterInACellEditorWritesTheCellAndStaysInTheGrid)
{
    // This line edit is the control Enter would reach if a cell editor behaved like an editor on
    // the form. The behaviours are assigned again so that it has them too.
    auto *dopo = new QLineEdit(&form);
    dopo->move(0, 300);
    AssegnaComportamentiCampi(form, {});
    mostra(form);
    vista->setFocus();
    vaiA(0, "DESCRIZIONE");
    vista->edit(vista->currentIndex());
    auto *editore = vista->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editore);
    editore->selectAll();
    QTest::keyClicks(editore, QStringLiteral("Nuova"));
    QTest::keyClick(editore, Qt::Key_Return);
    // The delegate may queue the writing and closing of the editor, so pending events are handled
    // before the result is read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), vista);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("Nuova"));
}

TEST_F(GrigliaFixture, TheWheelWalksTheRecordsWithOneRowSelected)
{
    mostra(form);
    vaiA(0, "VALORE");
    // A second row is selected on purpose: the first notch must reduce the selection to the row it
    // moves to.
    vista->selectionModel()->select(modello.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    rotella(*vista->viewport(), -120);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(vista->currentIndex().row(), 1);
    EXPECT_EQ(RigheSelezionate(vista), QList<int>({1}));
    // From record 2, two notches down end at record 3, as the wheel stops at the last row and does
    // not go round.
    rotella(*vista->viewport(), -120);
    rotella(*vista->viewport(), -120);
    EXPECT_EQ(ds.recNo(), 3);
    rotella(*vista->viewport(), 120);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(RigheSelezionate(vista), QList<int>({1}));
}

// The selection mode is switched by the click itself: Ctrl turns on extended selection before the
// row is added, giving rows 0 and 2, and a plain click returns to single selection with one row.
TEST_F(GrigliaFixture, SeveralRowsOnlyWithShiftOrCtrl)
{
    mostra(form);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    const auto clic = [&](int riga, Qt::KeyboardModifiers tasti) {
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view.
        const QRect r = vista->visualRect(modello.index(riga, 0));
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, tasti, r.center());
    };
    clic(0, Qt::NoModifier);
    clic(2, Qt::ControlModifier);
    EXPECT_EQ(vista->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(vista->selectionModel()->selectedRows().size(), 2);
    clic(1, Qt::NoModifier);
    EXPECT_EQ(vista->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(vista->selectionModel()->selectedRows().size(), 1);
}

// The wheel follows the nodes in the order they are displayed, whatever their level: down from
// Lotto 1 into its child, then out to Lotto 2, where a further notch changes nothing.
TEST(RotellaAlberoTest, TheWheelWalksTheNodes)
{
    QWidget form;
    QStandardItemModel modello;
    auto *radice = new QStandardItem(QStringLiteral("Lotto 1"));
    radice->appendRow(new QStandardItem(QStringLiteral("Immobile 1")));
    modello.appendRow(radice);
    modello.appendRow(new QStandardItem(QStringLiteral("Lotto 2")));
    auto *albero = new QTreeView(&form);
    albero->setModel(&modello);
    // Without this the child would be hidden and could not be the next node.
    albero->expandAll();
    AssegnaComportamentiCampi(form, {});
    mostra(form);
    albero->setCurrentIndex(modello.index(0, 0));
    rotella(*albero->viewport(), -120);
    EXPECT_EQ(albero->currentIndex().data().toString(), QStringLiteral("Immobile 1"));
    rotella(*albero->viewport(), -120);
    EXPECT_EQ(albero->currentIndex().data().toString(), QStringLiteral("Lotto 2"));
    rotella(*albero->viewport(), -120);
    EXPECT_EQ(albero->currentIndex().data().toString(), QStringLiteral("Lotto 2"));
    rotella(*albero->viewport(), 120);
    EXPECT_EQ(albero->currentIndex().data().toString(), QStringLiteral("Immobile 1"));
}

// The line edit inside an editable combo is an internal part, so the combo is reported whichever
// of the two is given the focus. A push button is no editor and gives null.
TEST_F(FormFixture, EditorAttivoIsTheOwnerOfTheInnerEditor)
{
    mostra(form);
    combo->setFocus();
    EXPECT_EQ(EditorAttivo(), combo);
    combo->lineEdit()->setFocus();
    EXPECT_EQ(EditorAttivo(), combo);
    nome->setFocus();
    EXPECT_EQ(EditorAttivo(), nome);
    pulsante->setFocus();
    EXPECT_EQ(EditorAttivo(), nullptr);
    EXPECT_EQ(VisibilitaVoce(true), 2);
    EXPECT_EQ(VisibilitaVoce(false), 0);
}

} // namespace
