/*
 * Gives the controls of a form their shared keyboard, wheel, click and exit behaviour by means of
 * event filters. Each filter is a child of the widget it watches, so it is destroyed with that
 * widget, and the binding functions look among the children for an existing one before adding
 * another. The filters mostly recognise the event and pass it to the public handlers, whose true
 * result stops the event before the widget sees it. Grids and trees get one filter for both the
 * view and its drawing area, with a kind chosen at binding time; editors bound to a field report
 * their exit through the binding instead.
 */
#include "comportamenticampi.h"

#include "griglie.h"
#include "platform/core/formatsettings.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/dbui/formeditors.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

namespace {

bool decimale(const Field *field)
{
    // A null field counts as not decimal, so callers can pass the result of a lookup unchecked.
    return field && (field->dataType() == ftFloat || field->dataType() == ftBCD);
}

// Sends the decimal separator in place of a typed ".".
bool digitaSeparatore(QWidget &destinatario, QKeyEvent &evento)
{
    const QChar separatore = FormatSettings::current().decimalSeparator;
    // When the separator is already "." the original key goes on untouched. The test also stops a
    // loop: the substitute passes through the same filters again, but its text is then "," for
    // instance, no longer ".", and it reaches the editor.
    if (evento.text() != QLatin1String(".") || separatore == u'.')
        return false;
    // The character code doubles as the key code, which holds for ASCII punctuation: "," is 0x2C,
    // the value of Qt::Key_Comma.
    QKeyEvent sostituto(QEvent::KeyPress, separatore.unicode(), evento.modifiers(), QString(separatore),
        evento.isAutoRepeat(), evento.count());
    QCoreApplication::sendEvent(&destinatario, &sostituto);
    // The typed "." is swallowed whatever the editor did with the substitute, or both characters
    // could be entered.
    return true;
}

// A key that a focused child (a grid's cell editor, say) did not take reaches its parents too: it is the
// child's own.
bool passatoDaFiglio(const QWidget &controllo)
{
    const QWidget *fuoco = QApplication::focusWidget();
    return fuoco && fuoco != &controllo && controllo.isAncestorOf(fuoco);
}

bool invio(const QKeyEvent &evento)
{
    return evento.key() == Qt::Key_Return || evento.key() == Qt::Key_Enter;
}

// The next control in tab order after the form's active one.
void fuocoAlSuccessivo(QWidget &controllo)
{
    QWidget *form = controllo.window();
    // Falls back on the given control when the form has no focus widget. The walk ends on coming
    // back to the starting control, so a form with no other candidate keeps its focus where it is.
    QWidget *attivo = form->focusWidget() ? form->focusWidget() : &controllo;
    for (QWidget *w = attivo->nextInFocusChain(); w && w != attivo; w = w->nextInFocusChain()) {
        // Controls that take the focus by click only, that hand it to a proxy, or that are
        // disabled or hidden are passed over, as Tab would do.
        if (w->window() == form && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled()
            && w->isVisibleTo(form)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// The dataset model of a grid, also behind the identity proxies that give the pages their column titles (row
// for row the same, so positions need no mapping).
DataSetTableModel *modelloDati(const QAbstractItemView &vista)
{
    QAbstractItemModel *modello = vista.model();
    // Proxies may be stacked, so they are peeled off one at a time. Any other kind of proxy, a
    // sorting one for example, ends the loop and gives null, because its rows may not match the
    // dataset's positions.
    while (auto *proxy = qobject_cast<QIdentityProxyModel *>(modello))
        modello = proxy->sourceModel();
    return qobject_cast<DataSetTableModel *>(modello);
}

bool modificabile(const QAbstractItemView &vista)
{
    const DataSetTableModel *modello = modelloDati(vista);
    return modello && !modello->isReadOnly() && vista.editTriggers() != QAbstractItemView::NoEditTriggers;
}

// A cell editor's keys.
class FiltroCella : public QObject {
public:
    FiltroCella(QAbstractItemView &vista, QWidget &editore)
        : QObject(&editore)
        , m_vista(&vista)
    {
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        // The view pointer is checked because it turns null when the view is destroyed, and the
        // handler needs a live view to find the column.
        if (evento->type() == QEvent::KeyPress && m_vista && oggetto == parent())
            return TastoPremutoCellaGriglia(
                *m_vista, *static_cast<QWidget *>(oggetto), *static_cast<QKeyEvent *>(evento));
        return false;
    }

private:
    QPointer<QAbstractItemView> m_vista;
};

class FiltroTasti : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress && oggetto == parent())
            return TastoPremutoCampo(*static_cast<QWidget *>(oggetto), *static_cast<QKeyEvent *>(evento));
        return false;
    }
};

// The exit of an editor without a data binding.
class FiltroUscita : public QObject {
public:
    FiltroUscita(QWidget &editor, const ContestoAutomatismi &contesto)
        : QObject(&editor)
        , m_contesto(contesto)
    {
    }
    const ContestoAutomatismi &contesto() const { return m_contesto; }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::FocusOut && oggetto == parent()) {
            // Opening a drop-down or switching to another window takes the focus away only for a
            // while; the user has not left the field, so nothing runs.
            const Qt::FocusReason motivo = static_cast<QFocusEvent *>(evento)->reason();
            if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
                EseguiAutomatismoCampo(*static_cast<QWidget *>(oggetto), m_contesto);
        }
        // Never swallowed: the editor still has to handle its own loss of focus, which it does
        // after this filter has run.
        return false;
    }

private:
    ContestoAutomatismi m_contesto;
};

// A grid or tree view: keys on the view, wheel, clicks and cell editors on its drawing area.
class FiltroVista : public QObject {
public:
    enum class Tipo { GrigliaDati, GrigliaDatiModificabile, Griglia, Albero, Altro };

    FiltroVista(QAbstractItemView &vista, Tipo tipo)
        : QObject(&vista)
        , m_vista(vista)
        , m_viewport(vista.viewport())
        , m_tipo(tipo)
    {
        // Keys and hiding arrive at the view, while the wheel, the mouse buttons and newly added
        // cell editors arrive at its drawing area, hence the same filter on both.
        vista.installEventFilter(this);
        vista.viewport()->installEventFilter(this);
        // A cell editor's drop-down is a window of its own: it would stay where it opened.
        for (QScrollBar *barra : {vista.verticalScrollBar(), vista.horizontalScrollBar()})
            connect(barra, &QScrollBar::valueChanged, this, [this] { chiudiTendine(); });
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto == &m_vista && evento->type() == QEvent::Hide)
            chiudiTendine();
        if (oggetto == &m_vista && evento->type() == QEvent::KeyPress) {
            // TastoGriglia does not make this check itself. Without it, a Del left over by an open
            // cell editor would empty the whole cell.
            if (passatoDaFiglio(m_vista))
                return false;
            auto &tasto = *static_cast<QKeyEvent *>(evento);
            // The grid's own keys come first; what TastoGriglia leaves, Enter included, goes on to
            // the handler shared with the other controls.
            if (m_tipo == Tipo::GrigliaDatiModificabile && TastoGriglia(m_vista, tasto))
                return true;
            return TastoPremutoCampo(m_vista, tasto);
        }
        // Compared with the drawing area kept at the start: while the view is destroyed its children still
        // send events, and the view is no longer a scroll area to ask.
        if (oggetto != m_viewport)
            return false;
        switch (evento->type()) {
        case QEvent::Wheel: {
            // A grid whose rows are fields scrolls as a form does.
            if (m_vista.property("rotellaNativa").toBool())
                return false;
            auto &rotella = *static_cast<QWheelEvent *>(evento);
            // The cast holds because this kind is given only to a view already recognised as a
            // QTreeView.
            if (m_tipo == Tipo::Albero)
                return RotellaAlbero(static_cast<QTreeView &>(m_vista), rotella);
            if (m_tipo == Tipo::Griglia)
                return RotellaGriglia(m_vista, rotella);
            if (m_tipo != Tipo::Altro)
                return RotellaGrigliaDB(m_vista, rotella);
            return false;
        }
        case QEvent::MouseButtonPress:
            // Runs before the view handles the press, so the selection mode is already the right
            // one when the view applies the click.
            if (m_tipo == Tipo::GrigliaDatiModificabile)
                ClicGriglia(m_vista, static_cast<QMouseEvent *>(evento)->modifiers());
            return false;
        case QEvent::MouseButtonRelease: {
            // A click on a cell opens its editor at once, not at a second click.
            const auto &clic = *static_cast<QMouseEvent *>(evento);
            if (m_tipo == Tipo::GrigliaDatiModificabile && clic.button() == Qt::LeftButton
                && clic.modifiers() == Qt::NoModifier) {
                // By the time of the release the press has already set the current cell. A release
                // over empty space, over a read-only cell or over a cell that is not the current
                // one opens nothing.
                const QModelIndex cella = m_vista.indexAt(clic.position().toPoint());
                if (cella.isValid() && (cella.flags() & Qt::ItemIsEditable) && cella == m_vista.currentIndex())
                    m_vista.edit(cella);
            }
            return false;
        }
        case QEvent::ChildAdded: {
            // The child may still be under construction at this point, so only its being a widget
            // is asked. The new filter belongs to the editor and goes away with it.
            auto *figlio = qobject_cast<QWidget *>(static_cast<QChildEvent *>(evento)->child());
            if (figlio && m_tipo == Tipo::GrigliaDatiModificabile)
                figlio->installEventFilter(new FiltroCella(m_vista, *figlio));
            return false;
        }
        default:
            return false;
        }
    }

private:
    void chiudiTendine()
    {
        for (QWidget *w : m_viewport->findChildren<QWidget *>()) {
            if (!w->isWindow() || !w->isVisible() || w->windowType() != Qt::Popup)
                continue;
            // A combo is asked to close its own list so that it keeps track of its state; other
            // popups are simply closed.
            if (auto *combo = qobject_cast<QComboBox *>(w->parentWidget()))
                combo->hidePopup();
            else
                w->close();
        }
    }

    QAbstractItemView &m_vista;
    QWidget *m_viewport;
    Tipo m_tipo;
};

template <typename Filtro> Filtro *filtroDi(const QObject &oggetto)
{
    // The filters carry no Q_OBJECT of their own, so qobject_cast could not tell one class from
    // another; dynamic_cast can.
    for (QObject *figlio : oggetto.children()) {
        if (auto *filtro = dynamic_cast<Filtro *>(figlio))
            return filtro;
    }
    return nullptr;
}

// Moves a grid's focused row by a step, the dataset's cursor with it.
void spostaRiga(QAbstractItemView &vista, int passo)
{
    QAbstractItemModel *modello = vista.model();
    QItemSelectionModel *selezione = vista.selectionModel();
    if (!modello || !selezione || modello->rowCount() == 0)
        return;
    const QModelIndex corrente = vista.currentIndex();
    // Clamped to the existing rows: in a grid of 5 rows, a step of 1 from row 4 stays on 4 and a
    // step of -1 from row 0 stays on 0. With no current cell the count starts from row 0.
    const int riga = qBound(0, (corrente.isValid() ? corrente.row() : 0) + passo, modello->rowCount() - 1);
    const QModelIndex nuovo = modello->index(riga, corrente.isValid() ? corrente.column() : 0);
    if (DataSetTableModel *dati = modelloDati(vista))
        dati->setCurrentRow(riga);
    // NoUpdate moves the current cell without touching the selection, which the wheel handler sets
    // afterwards through SelezionaRigaCorrente.
    selezione->setCurrentIndex(nuovo, QItemSelectionModel::NoUpdate);
    vista.scrollTo(nuovo);
}

} // namespace

// ---------------------------------------------------------------- binding

void AssegnaTastoPremutoCampo(QWidget &controllo)
{
    if (controllo.focusPolicy() == Qt::NoFocus || filtroDi<FiltroTasti>(controllo))
        return;
    controllo.installEventFilter(new FiltroTasti(&controllo));
}

void AssegnaEseguiAutomatismoCampo(QWidget &editor, const ContestoAutomatismi &contesto)
{
    // An editor already bound keeps the context of its first call; a later call with a different
    // one has no effect.
    if (qobject_cast<QCheckBox *>(&editor) || filtroDi<FiltroUscita>(editor))
        return;
    // Created for bound editors too, though not installed on them: there it holds the copy of the
    // context, ends the connection when it is destroyed and marks the editor as already done.
    auto *filtro = new FiltroUscita(editor, contesto);
    if (FieldBinding *binding = FieldBinding::of(&editor)) {
        // A bound editor's exit comes after its value was written.
        QObject::connect(binding, &FieldBinding::exited, filtro,
            [filtro, e = &editor] { EseguiAutomatismoCampo(*e, filtro->contesto()); });
    } else {
        editor.installEventFilter(filtro);
    }
}

void AssegnaComportamentiVista(QAbstractItemView &vista)
{
    if (filtroDi<FiltroVista>(vista))
        return;
    FiltroVista::Tipo tipo = FiltroVista::Tipo::Altro;
    if (qobject_cast<QTreeView *>(&vista))
        tipo = FiltroVista::Tipo::Albero;
    else if (qobject_cast<QTableView *>(&vista))
        tipo = !modelloDati(vista) ? FiltroVista::Tipo::Griglia
            : modificabile(vista)  ? FiltroVista::Tipo::GrigliaDatiModificabile
                                   : FiltroVista::Tipo::GrigliaDati;
    // The kind is fixed here. A model or edit triggers set later do not change it, so the view
    // must have both before this call.
    new FiltroVista(vista, tipo);
}

void AssegnaComportamentiCampi(QWidget &form, const ContestoAutomatismi &contesto)
{
    forEachControl(form, [&](QWidget &controllo) {
        // A view gets only its own filter, which already passes its keys to TastoPremutoCampo; a
        // second key filter on it would repeat the work.
        if (auto *vista = qobject_cast<QAbstractItemView *>(&controllo)) {
            AssegnaComportamentiVista(*vista);
            return;
        }
        AssegnaTastoPremutoCampo(controllo);
        if (isEditor(controllo))
            AssegnaEseguiAutomatismoCampo(controllo, contesto);
    });
}

// ---------------------------------------------------------------- handlers

bool TastoPremutoCampo(QWidget &controllo, QKeyEvent &evento)
{
    if (passatoDaFiglio(controllo))
        return false;
    if (invio(evento)) {
        // Enter is left to the button, which can then act on it instead of losing the focus.
        if (qobject_cast<QPushButton *>(&controllo) || qobject_cast<QToolButton *>(&controllo))
            return false;
        fuocoAlSuccessivo(controllo);
        return true;
    }
    if (evento.text() != QLatin1String("."))
        return false;
    // For a bound control the field decides: a line editor on a text field keeps its ".", and
    // other kinds of binding never have it replaced.
    if (const FieldBinding *binding = FieldBinding::of(&controllo)) {
        const bool testo
            = binding->kind() == FieldBinding::Kind::LineEdit || binding->kind() == FieldBinding::Kind::NumberEdit;
        return testo && decimale(binding->field()) && digitaSeparatore(controllo, evento);
    }
    // Date editors are spin boxes too, but their "." may stand between the parts of a date, so it
    // is left alone.
    if (qobject_cast<QAbstractSpinBox *>(&controllo) && !qobject_cast<QDateTimeEdit *>(&controllo))
        return digitaSeparatore(controllo, evento);
    return false;
}

bool TastoPremutoCellaGriglia(QAbstractItemView &vista, QWidget &editoreCella, QKeyEvent &evento)
{
    const DataSetTableModel *modello = modelloDati(vista);
    if (!modello || evento.text() != QLatin1String("."))
        return false;
    // The editor itself does not know its field, so the column of the view's current cell tells
    // whether the value is decimal.
    return decimale(modello->fieldAt(vista.currentIndex().column())) && digitaSeparatore(editoreCella, evento);
}

bool TastoGriglia(QAbstractItemView &vista, QKeyEvent &evento)
{
    if (evento.key() == Qt::Key_Down) {
        const QAbstractItemModel *modello = vista.model();
        // With 5 rows, Down is swallowed on row 4 and passes on row 3. An empty grid has no
        // current row, and -1 >= -1 swallows the key as well.
        return !modello || vista.currentIndex().row() >= modello->rowCount() - 1;
    }
    if (evento.key() != Qt::Key_Delete)
        return false;
    DataSetTableModel *modello = modelloDati(vista);
    const QModelIndex corrente = vista.currentIndex();
    // Del is swallowed even where nothing can be emptied, so it never reaches the view's own
    // handling.
    if (!modello || !corrente.isValid() || !(modello->flags(corrente) & Qt::ItemIsEditable))
        return true;
    Field *campo = modello->fieldAt(corrente.column());
    ClientDataSet *ds = modello->dataSet();
    if (!campo || !ds)
        return true;
    // Fields write into the dataset's current record, so the cursor must be on the cell's row
    // before the edit starts.
    modello->setCurrentRow(corrente.row());
    // A record already being edited or inserted stays in that state and keeps its other unsaved
    // values.
    if (ds->state() == DataSetState::Browse)
        ds->edit();
    switch (campo->dataType()) {
    case ftBCD:
        campo->setAsInteger(0);
        // The name is built in capitals: emptying a field called Importo also empties
        // FORMULAIMPORTO, if the dataset has it. A formula left behind would no longer match the
        // 0.
        if (Field *formula = ds->findField(QStringLiteral("FORMULA") + campo->name().toUpper()))
            formula->setAsString(QString());
        break;
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        campo->setAsString(QString());
        break;
    default:
        break;
    }
    return true;
}

void ClicGriglia(QAbstractItemView &vista, Qt::KeyboardModifiers modificatori)
{
    const bool multipla = vista.selectionMode() == QAbstractItemView::ExtendedSelection
        || vista.selectionMode() == QAbstractItemView::MultiSelection;
    if (modificatori & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // Shift or Ctrl switches a single-selection grid to extended selection, and the next plain
        // click drops the selected rows and goes back to single.
        if (!multipla)
            vista.setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else if (multipla) {
        vista.clearSelection();
        vista.setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

bool RotellaGrigliaDB(QAbstractItemView &vista, QWheelEvent &evento)
{
    vista.clearSelection();
    const int delta = evento.angleDelta().y();
    // Only the sign counts: a delta of 120 or of 240 goes up one record, -120 goes down one. A
    // purely horizontal turn moves nothing but still selects the current row again.
    if (delta != 0)
        spostaRiga(vista, delta > 0 ? -1 : 1);
    SelezionaRigaCorrente(&vista);
    // Accepted even at the first or last record, so that the form around the grid does not start
    // scrolling.
    evento.accept();
    return true;
}

bool RotellaGriglia(QAbstractItemView &vista, QWheelEvent &evento)
{
    // Without a dataset model spostaRiga skips the cursor and moves only the view's current cell,
    // so the same code serves both kinds of grid.
    return RotellaGrigliaDB(vista, evento);
}

bool RotellaAlbero(QTreeView &albero, QWheelEvent &evento)
{
    const QModelIndex corrente = albero.currentIndex();
    QModelIndex nuovo;
    // With no current node the first top-level one is taken, whichever way the wheel turns.
    // Otherwise the walk follows the nodes as displayed, and past either end the index is invalid
    // and the current node stays.
    if (!corrente.isValid())
        nuovo = albero.model() ? albero.model()->index(0, 0) : QModelIndex();
    else
        nuovo = evento.angleDelta().y() <= 0 ? albero.indexBelow(corrente) : albero.indexAbove(corrente);
    if (nuovo.isValid()) {
        albero.setCurrentIndex(nuovo);
        albero.scrollTo(nuovo);
    }
    evento.accept();
    return true;
}

// ---------------------------------------------------------------- focus and menus

QWidget *EditorAttivo()
{
    QWidget *fuoco = QApplication::focusWidget();
    if (!fuoco)
        return nullptr;
    // The inner line editor of a combo, spin or date editor, the drawing area of a text editor.
    QWidget *proprietario = fuoco->parentWidget();
    if (proprietario
        && (qobject_cast<QComboBox *>(proprietario) || qobject_cast<QAbstractSpinBox *>(proprietario)
            || qobject_cast<QPlainTextEdit *>(proprietario) || qobject_cast<QTextEdit *>(proprietario)))
        return proprietario;
    // A focused grid or tree is not an editor here, nor is a button or any other control that
    // isEditor refuses.
    if (qobject_cast<QAbstractItemView *>(fuoco) || !isEditor(*fuoco))
        return nullptr;
    return fuoco;
}

int VisibilitaVoce(bool lVisibile)
{
    return lVisibile ? 2 : 0;
}
