/*
 * Shows or edits a long text in a dialog with spell checking. ModificaTesto puts a string in the
 * plain memo and returns cResult; ModificaTestoCampo instead binds the rich editor to a dataset
 * field through collegaCampo, commits on OK and restores the field otherwise. FormShow applies the
 * title, the read-only state and the spell checker on the first show, so the members it reads must
 * be set before. The dictionary and the function that picks a text from the archive are shared by
 * all the editors.
 */
#include "tqeleditorform.h"

#include "editorrichtext.h"
#include "platform/dbui/datasource.h"
#include "platform/spell/dictionary.h"
#include "platform/spell/spellhighlighter.h"
#include "platform/ui/modalrunner.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString titoloQuesito = QStringLiteral("Quesito per il CTU");

// The editor shows line breaks as LF; the documents' texts hold CR LF.
QString testoInEditor(QString testo)
{
    // CR LF is replaced before the lone CR; the other way round "a CR LF b" would become two line
    // breaks.
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return testo;
}

QString testoDaEditor(QString testo)
{
    // Expects bare LF, as toPlainText() returns it; a CR LF passed in would come out as CR CR LF.
    testo.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return testo;
}

// impostato tells "not opened yet" from "opened, but there is none", since dizionario may be null
// in both cases. sistema owns the system dictionary, while dizionario only points, to it or to one
// owned by a caller.
struct StatoDizionario {
    bool impostato = false;
    const Dictionary *dizionario = nullptr;
    std::unique_ptr<Dictionary> sistema;
};

StatoDizionario &statoDizionario()
{
    static StatoDizionario stato;
    return stato;
}

std::function<QString()> &prelievoQuesito()
{
    static std::function<QString()> prelievo;
    return prelievo;
}

} // namespace

const Dictionary *DizionarioEditor()
{
    StatoDizionario &s = statoDizionario();
    // The system dictionary is opened once, on first use; a failed attempt isn't repeated.
    if (!s.impostato) {
        s.sistema = openItalianDictionary();
        s.dizionario = s.sistema.get();
        s.impostato = true;
    }
    return s.dizionario;
}

const Dictionary *ImpostaDizionarioEditor(const Dictionary *dizionario)
{
    // Going through DizionarioEditor() also sets impostato; otherwise the next call would open the
    // system dictionary and overwrite the one set here. The old pointer is returned so that the
    // caller can put it back. The new one isn't owned and must outlive its use; null switches the
    // checking off for editors opened later.
    const Dictionary *prima = DizionarioEditor();
    statoDizionario().dizionario = dizionario;
    return prima;
}

// Tries the word as it is, then with straight apostrophes, then as two halves split at the first
// apostrophe. A word without an apostrophe gets only the first test.
bool ParolaAccettata(const Dictionary &dizionario, const QString &cParola)
{
    if (dizionario.isCorrect(cParola))
        return true;
    QString parola = cParola;
    parola.replace(QChar(0x2019), QLatin1Char('\''));
    const int apostrofo = int(parola.indexOf(QLatin1Char('\'')));
    if (apostrofo < 0)
        return false;
    // Dictionaries that know elisions know them with the straight apostrophe.
    if (parola != cParola && dizionario.isCorrect(parola))
        return true;
    // The apostrophe stays with the article: in "dell'acqua" it is at index 4, so the halves are
    // "dell'" and "acqua", and both must be correct. With nothing after the apostrophe the article
    // alone decides.
    const QString articolo = parola.left(apostrofo + 1);
    const QString resto = parola.mid(apostrofo + 1);
    return dizionario.isCorrect(articolo) && (resto.isEmpty() || dizionario.isCorrect(resto));
}

SpellHighlighter *AttivaControlloOrtografico(QTextDocument *documento)
{
    const Dictionary *dizionario = DizionarioEditor();
    if (!dizionario || !documento)
        return nullptr;
    // The checker keeps this pointer, so the dictionary must live as long as the checker does, and
    // a later ImpostaDizionarioEditor doesn't affect it.
    return new SpellHighlighter(
        documento, [dizionario](const QString &parola) { return ParolaAccettata(*dizionario, parola); });
}

void ImpostaPrelievoQuesitoCTU(std::function<QString()> prelievo)
{
    // An empty function takes the archive pick away: FormShow then hides ButtonPreleva.
    prelievoQuesito() = std::move(prelievo);
}

TQelEditorForm::TQelEditorForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QelEditorForm"));
    resize(594, 554);
    setSizeGripEnabled(true);

    cxRichEditDESCRIZIONE = new QPlainTextEdit(this);
    cxRichEditDESCRIZIONE->setObjectName(QStringLiteral("cxRichEditDESCRIZIONE"));
    cxRichEditDESCRIZIONE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxDBRichEditDESCRIZIONE = new EditorRichText(this);
    cxDBRichEditDESCRIZIONE->setObjectName(QStringLiteral("cxDBRichEditDESCRIZIONE"));
    cxDBRichEditDESCRIZIONE->setTag(1);
    // The plain memo is the one in use by default; collegaCampo swaps the two.
    cxDBRichEditDESCRIZIONE->hide();

    ButtonPreleva = new QPushButton(QStringLiteral("Preleva da archivio"), this);
    ButtonPreleva->setObjectName(QStringLiteral("ButtonPreleva"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(false);
    ButtonOK->setAutoDefault(false);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setAutoDefault(false);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonPreleva);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOK);
    pulsanti->addWidget(ButtonAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxRichEditDESCRIZIONE, 1);
    layout->addWidget(cxDBRichEditDESCRIZIONE, 1);
    layout->addLayout(pulsanti);

    connect(ButtonOK, &QPushButton::clicked, this, &TQelEditorForm::ButtonOKClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TQelEditorForm::ButtonAnnullaClick);
    connect(ButtonPreleva, &QPushButton::clicked, this, &TQelEditorForm::ButtonPrelevaClick);
    connect(cxRichEditDESCRIZIONE, &QPlainTextEdit::textChanged, this, &TQelEditorForm::cxRichEditDESCRIZIONEChange);
}

TQelEditorForm::~TQelEditorForm() = default;

void TQelEditorForm::collegaCampo(DataSource *source, const QString &cCampo)
{
    // The state and value are read before the binding exists, because they are what
    // ripristinaCampo goes back to. Without an open dataset or a matching field the old value
    // stays an invalid QVariant.
    ClientDataSet *ds = source ? source->dataSet() : nullptr;
    Field *campo = ds && ds->isActive() ? ds->findField(cCampo) : nullptr;
    m_eraInModifica = ds && ds->isActive() && ds->state() != DataSetState::Browse;
    m_valorePrima = campo ? campo->value() : QVariant();
    m_binding = new RichTextBinding(cxDBRichEditDESCRIZIONE, source, cCampo);
    cxDBRichEditDESCRIZIONE->show();
    cxRichEditDESCRIZIONE->hide();
}

// Undoes what the dialog did to the bound field. If the dataset was browsing at the start, an edit
// now open began here and is cancelled whole; otherwise the old value is written back, and only
// when it differs.
void TQelEditorForm::ripristinaCampo()
{
    if (!m_binding)
        return;
    m_binding->refresh();
    Field *campo = m_binding->field();
    if (!campo)
        return;
    ClientDataSet &ds = campo->dataSet();
    // Only this field's edit is undone: a record that was already being edited keeps its other changes.
    if (!m_eraInModifica && ds.state() != DataSetState::Browse)
        ds.cancel();
    else if (campo->value() != m_valorePrima)
        campo->setValue(m_valorePrima);
}

void TQelEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_mostrato) {
        // The setup runs on the first show only; a second run would attach another spell checker.
        m_mostrato = true;
        FormShow();
    }
}

void TQelEditorForm::FormShow()
{
    // The result starts as the original text, so leaving without OK returns it unchanged.
    cResult = cTesto;
    setWindowTitle(cTitolo);
    ButtonOK->setVisible(lEditabile);
    // The pick is offered only under this exact title, for an editable text and with a pick
    // function set.
    ButtonPreleva->setVisible(cTitolo == titoloQuesito && lEditabile && bool(prelievoQuesito()));
    cxRichEditDESCRIZIONE->setReadOnly(!lEditabile);
    cxDBRichEditDESCRIZIONE->setReadOnly(!lEditabile);
    // The checker goes on the document of the editor in use, which depends on whether a field is
    // bound.
    m_correttore = AttivaControlloOrtografico(
        m_binding ? cxDBRichEditDESCRIZIONE->document() : cxRichEditDESCRIZIONE->document());
    if (m_binding)
        cxDBRichEditDESCRIZIONE->setFocus();
    else
        cxRichEditDESCRIZIONE->setFocus();
}

void TQelEditorForm::cxRichEditDESCRIZIONEChange()
{
    // Both sides are compared with LF breaks; against the raw cTesto a text with CR LF would look
    // changed from the start. Typing the original text back disables OK again.
    ButtonOK->setEnabled(cxRichEditDESCRIZIONE->toPlainText() != testoInEditor(cTesto));
}

void TQelEditorForm::ButtonOKClick()
{
    // A bound text goes to its field through commit() and leaves cResult alone.
    if (!m_binding)
        cResult = testoDaEditor(cxRichEditDESCRIZIONE->toPlainText());
    if (m_binding)
        m_binding->commit();
    accept();
}

void TQelEditorForm::ButtonAnnullaClick()
{
    reject();
}

void TQelEditorForm::ButtonPrelevaClick()
{
    if (!prelievoQuesito())
        return;
    // The picked text replaces the whole memo, and may hold CR LF, hence the conversion.
    const QString testo = prelievoQuesito()();
    // A cancelled or empty pick keeps the text.
    if (!testo.isEmpty())
        cxRichEditDESCRIZIONE->setPlainText(testoInEditor(testo));
}

QString ModificaTesto(const QString &cTitolo, const QString &cTesto, bool lEditabile)
{
    TQelEditorForm form;
    form.cTitolo = cTitolo;
    form.cTesto = cTesto;
    form.lEditabile = lEditabile;
    // Also set here, so the original text comes back even if the dialog ends without a show event.
    form.cResult = cTesto;
    // cTesto is set before this line because filling the memo can fire textChanged, whose handler
    // compares the two.
    form.cxRichEditDESCRIZIONE->setPlainText(testoInEditor(cTesto));
    ModalRunner::exec(form);
    return form.cResult;
}

bool ModificaTestoCampo(const QString &cTitolo, const QString &cCampo, DataSource *source, bool lEditabile)
{
    TQelEditorForm form;
    form.cTitolo = cTitolo;
    form.lEditabile = lEditabile;
    form.collegaCampo(source, cCampo);
    // Esc and the window's close button end in a rejection as well, so they restore the field just
    // like "Annulla".
    const bool confermato = ModalRunner::exec(form) == QDialog::Accepted;
    if (!confermato)
        form.ripristinaCampo();
    return confermato;
}
