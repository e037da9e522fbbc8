/*
 * Lets the user edit the formula behind a field and returns its numeric result. ModificaFormula
 * sets the members before the modal dialog opens, because showing it loads the stored formula
 * through the leggi callback. Edits are evaluated as they are typed, and saving trims and
 * evaluates the text once more before passing it to scrivi. The outcome travels in nRisultato,
 * which changes during typing and goes back to nOldRisultato on cancel.
 */
#include "tformulaform.h"

#include "formule.h"
#include "messaggi.h"
#include "numeri_date.h"
#include "platform/core/formatsettings.h"
#include "platform/ui/modalrunner.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A menu entry: the caption shown and the text it puts into the memo.
struct Modello {
    const char *voce;
    const char *testo;
};

// "|" marks where the caret goes.
const Modello kModelli[] = {
    {"Formula di Erone", "&(|Lato1;Lato2;Lato3)"},
    {"Valore assoluto", "abs(|)"},
    {"Arcotangente", "arctan(|)"},
    {"Coseno", "cos(|)"},
    {"Seno", "sin(|)"},
    {"Logaritmo naturale", "ln(|)"},
    {"Esponenziazione", "exp(|)"},
    {"Quadrato", "sqr(|)"},
    {"Radice quadrata", "sqrt(|)"},
    {"Parte intera", "int(|)"},
    {"Elevazione a potenza", "elev(|numero;esponente)"},
    {"Interpolazione", "intp(|x;x1;x2;y1;y2)"},
    {"Area Trapezio (Lati)", "TrapL(|BaseMaggiore;LatoSx;BaseMinore;LatoDx)"},
    {"Area Trapezio (h)", "TrapH(|BaseMaggiore;BaseMinore;Altezza)"},
};

} // namespace

TFormulaForm::TFormulaForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormulaForm"));
    setWindowTitle(QStringLiteral("Formula per"));
    setFixedSize(404, 252);
    setProperty("helpContext", 176);

    cxMemoFORMULA = new QPlainTextEdit(this);
    cxMemoFORMULA->setObjectName(QStringLiteral("cxMemoFORMULA"));
    // Tab leaves the memo instead of adding a tab character to the formula.
    cxMemoFORMULA->setTabChangesFocus(true);
    cxMemoFORMULA->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the keys before the memo handles them.
    cxMemoFORMULA->installEventFilter(this);

    auto *etichetta = new QLabel(QStringLiteral("Risultato formula:"), this);
    cxTextEditFORMULA = new QLineEdit(this);
    cxTextEditFORMULA->setObjectName(QStringLiteral("cxTextEditFORMULA"));
    cxTextEditFORMULA->setReadOnly(true);
    cxTextEditFORMULA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Tab skips the result, but a click still reaches it, so its text can be selected and copied.
    cxTextEditFORMULA->setFocusPolicy(Qt::ClickFocus);
    etichetta->setBuddy(cxTextEditFORMULA);

    cxButtonSALVA = new QPushButton(QStringLiteral("Salva"), this);
    cxButtonSALVA->setObjectName(QStringLiteral("cxButtonSALVA"));
    cxButtonSALVA->setDefault(true);
    // Neither button takes the focus, so a click on one leaves the caret in the memo.
    cxButtonSALVA->setFocusPolicy(Qt::NoFocus);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    cxButtonANNULLA->setObjectName(QStringLiteral("cxButtonANNULLA"));
    // Keeps this button from becoming the default one, a role reserved for Salva.
    cxButtonANNULLA->setAutoDefault(false);
    cxButtonANNULLA->setFocusPolicy(Qt::NoFocus);

    auto *risultato = new QHBoxLayout;
    risultato->addWidget(etichetta);
    risultato->addWidget(cxTextEditFORMULA, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(cxButtonSALVA);
    pulsanti->addWidget(cxButtonANNULLA);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxMemoFORMULA, 1);
    layout->addLayout(risultato);
    layout->addLayout(pulsanti);

    PopupMenuFORMULE = new QMenu(this);
    PopupMenuFORMULE->setObjectName(QStringLiteral("PopupMenuFORMULE"));
    auto voce = [this](const QString &testo, const QKeySequence &tasti) {
        QAction *azione = PopupMenuFORMULE->addAction(testo);
        azione->setShortcut(tasti);
        // Shown in the menu only: the memo has its own keys for these.
        azione->setShortcutContext(Qt::WidgetShortcut);
        // One slot serves the three editing entries and tells them apart by the action passed
        // along.
        connect(azione, &QAction::triggered, this, [this, azione] { Incolla1Click(azione); });
        return azione;
    };
    Taglia1 = voce(QStringLiteral("Taglia"), QKeySequence(Qt::CTRL | Qt::Key_X));
    Copia1 = voce(QStringLiteral("Copia"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Incolla1 = voce(QStringLiteral("Incolla"), QKeySequence(Qt::CTRL | Qt::Key_V));
    PopupMenuFORMULE->addSeparator();
    for (const Modello &m : kModelli) {
        QAction *azione = PopupMenuFORMULE->addAction(QString::fromUtf8(m.voce));
        // The template travels in the action's data, where ScriviFormulaInMemo picks it up.
        azione->setData(QString::fromUtf8(m.testo));
        connect(azione, &QAction::triggered, this, [this, azione] { ScriviFormulaInMemo(azione); });
        aModelli.append(azione);
    }

    connect(cxMemoFORMULA, &QPlainTextEdit::customContextMenuRequested, this,
        [this](const QPoint &punto) { PopupMenuFORMULE->popup(cxMemoFORMULA->mapToGlobal(punto)); });
    connect(cxMemoFORMULA, &QPlainTextEdit::textChanged, this, &TFormulaForm::cxMemoFORMULAPropertiesChange);
    connect(cxButtonSALVA, &QPushButton::clicked, this, &TFormulaForm::cxButtonSALVAClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &TFormulaForm::cxButtonANNULLAClick);
}

void TFormulaForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading the formula again at that point would discard what has been typed.
    if (!event->spontaneous())
        FormShow();
}

void TFormulaForm::FormShow()
{
    setWindowTitle(QStringLiteral("Editor di formula [") + cCampo + u']');
    // The key is "FORMULA" followed by the field name, so "AREA" is read from "FORMULAAREA";
    // cxButtonSALVAClick writes under the same key. Without a leggi callback the memo starts
    // empty.
    cxMemoFORMULA->setPlainText(
        ClientDataSetTEMP.leggi ? ClientDataSetTEMP.leggi(QStringLiteral("FORMULA") + cCampo) : QString());
    if (!cxMemoFORMULA->toPlainText().isEmpty())
        ScriviRisultato();
    else
        cxTextEditFORMULA->clear();
    cxMemoFORMULA->setFocus();
}

void TFormulaForm::ScriviRisultato()
{
    const QString testo = cxMemoFORMULA->toPlainText();
    // An empty memo is not an error: message and result box are cleared, but nRisultato keeps its
    // last value until the dialog is saved or cancelled.
    if (testo.isEmpty()) {
        setToolTip(QString());
        cxTextEditFORMULA->clear();
        return;
    }
    const RisultatoFormula r = CalcolaEspressione(testo);
    // Keeps the full value, while the box shows it with two decimals. On an error the box stays
    // blank and the message appears as the tooltip.
    nRisultato = r.nValore;
    setToolTip(r.cMessaggio);
    if (r.lErrore)
        cxTextEditFORMULA->clear();
    else
        cxTextEditFORMULA->setText(FormattaNumero(nRisultato, 2) + u' ');
}

void TFormulaForm::cxMemoFORMULAPropertiesChange()
{
    ScriviRisultato();
}

// Changes the key in place, so the caller can tell a substitution by comparing it with the
// original. With a comma as decimal separator, typing "3.5" gives "3,5".
void TFormulaForm::cxMemoFORMULAKeyPress(QChar &key)
{
    if (key == u'.')
        key = FormatSettings::current().decimalSeparator;
}

bool TFormulaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxMemoFORMULA && event->type() == QEvent::KeyPress) {
        auto *tasto = static_cast<QKeyEvent *>(event);
        // Enter does not break lines: it presses the default button, as in every other field of the form.
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            cxButtonSALVA->click();
            return true;
        }
        // Only keys that produce exactly one character are considered, which leaves out arrows and
        // function keys.
        if (tasto->text().size() == 1) {
            QChar carattere = tasto->text().front();
            cxMemoFORMULAKeyPress(carattere);
            // A replaced character is inserted here and the event stops, otherwise the memo would
            // add the "." as well. If the separator is itself ".", nothing differs and the key
            // takes its normal way.
            if (carattere != tasto->text().front()) {
                cxMemoFORMULA->insertPlainText(QString(carattere));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormulaForm::ScriviFormulaInMemo(QAction *item)
{
    QTextCursor cursore = cxMemoFORMULA->textCursor();
    // Replaces the selection, if there is one. The change signal evaluates the text with the bar
    // still in it, and the removal below triggers a second evaluation that overwrites that result.
    cursore.insertText(item->data().toString());
    // In an empty memo "sqrt(|)" has its bar at position 5; once it is removed the memo holds
    // "sqrt()" with the caret between the brackets.
    const qsizetype segno = cxMemoFORMULA->toPlainText().indexOf(u'|');
    if (segno >= 0) {
        cursore.setPosition(int(segno));
        cursore.setPosition(int(segno) + 1, QTextCursor::KeepAnchor);
        cursore.removeSelectedText();
    }
    // The cursor is a copy, so the caret moves only when it is handed back to the memo.
    cxMemoFORMULA->setTextCursor(cursore);
    cxMemoFORMULA->setFocus();
}

void TFormulaForm::Incolla1Click(QAction *item)
{
    if (item == Taglia1)
        cxMemoFORMULA->cut();
    else if (item == Copia1)
        cxMemoFORMULA->copy();
    else if (item == Incolla1)
        cxMemoFORMULA->paste();
}

void TFormulaForm::cxButtonSALVAClick()
{
    const QString testo = cxMemoFORMULA->toPlainText().trimmed();
    // Written back only if trimming changed something, since setPlainText resets the caret and
    // sets off another evaluation.
    if (testo != cxMemoFORMULA->toPlainText())
        cxMemoFORMULA->setPlainText(testo);
    const RisultatoFormula r = CalcolaEspressione(testo);
    nRisultato = r.nValore;
    // A faulty formula keeps the dialog open and nothing is stored. An empty text is let through
    // whatever the evaluation says, because that is how a formula is deleted.
    if (r.lErrore && !testo.isEmpty()) {
        MessaggioErrore(r.cMessaggio);
        return;
    }
    // A deleted formula counts as 0, and the empty text is stored in its place.
    if (testo.isEmpty())
        nRisultato = 0;
    if (ClientDataSetTEMP.scrivi)
        ClientDataSetTEMP.scrivi(QStringLiteral("FORMULA") + cCampo, testo);
    accept();
}

void TFormulaForm::cxButtonANNULLAClick()
{
    // Typing has already changed nRisultato, so the old value is put back before closing.
    nRisultato = nOldRisultato;
    // Calls the base class by name: the overridden reject() leads back to this method and would
    // recurse without end.
    QDialog::reject();
}

// Escape arrives here without a click on the button, so it is sent the same way and restores the
// old result too.
void TFormulaForm::reject()
{
    cxButtonANNULLAClick();
}

double ModificaFormula(const QString &cCampo, const DataSetFormula &dataset, double nOldRisultato)
{
    TFormulaForm form;
    form.cCampo = cCampo;
    form.nOldRisultato = nOldRisultato;
    // Starts from the old value, so the result is defined even before a formula has been
    // evaluated.
    form.nRisultato = nOldRisultato;
    form.ClientDataSetTEMP = dataset;
    ModalRunner::exec(form);
    // After a cancel this equals nOldRisultato, so the caller can assign it without asking how the
    // dialog ended.
    return form.nRisultato;
}
