#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class DataSource;
class Dictionary;
class EditorRichText;
class QPlainTextEdit;
class QPushButton;
class RichTextBinding;
class QTextDocument;
class SpellHighlighter;

// The text editor dialog of long texts: a plain text (ModificaTesto) or a rich-text field of the current
// record (ModificaTestoCampo), with live Italian spell checking when the dictionary is installed.
class TQelEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TQelEditorForm(QWidget *parent = nullptr);
    ~TQelEditorForm() override;

    QString cTitolo;
    QString cTesto;
    QString cResult;
    bool lEditabile = true;

    // Field mode: the field editor bound to the field of the source's current record.
    void collegaCampo(DataSource *source, const QString &cCampo);
    // Field mode: the field gets back the value it had when the dialog was opened.
    void ripristinaCampo();

    QPlainTextEdit *cxRichEditDESCRIZIONE;
    EditorRichText *cxDBRichEditDESCRIZIONE;
    QPushButton *ButtonOK;
    QPushButton *ButtonAnnulla;
    QPushButton *ButtonPreleva;

    // The spell check of the visible editor, nullptr without dictionary.
    SpellHighlighter *correttore() const { return m_correttore; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ButtonOKClick();
    void ButtonAnnullaClick();
    void ButtonPrelevaClick();
    void cxRichEditDESCRIZIONEChange();

    QPointer<RichTextBinding> m_binding;
    QVariant m_valorePrima;
    bool m_eraInModifica = false;
    bool m_mostrato = false;
    SpellHighlighter *m_correttore = nullptr;
};

// Edits a plain text whose line breaks are CR LF (as the documents hold them); the edited text after "OK",
// else the text passed in.
QString ModificaTesto(const QString &cTitolo, const QString &cTesto, bool lEditabile);
// Edits a rich-text field of the source's current record in place: after "OK" the field holds the edit (posted
// with the record's next post); "Annulla" restores the field's value. True after "OK".
bool ModificaTestoCampo(const QString &cTitolo, const QString &cCampo, DataSource *source, bool lEditabile);

// Spell checking of the editors: the system's Italian dictionary unless replaced (tests); nullptr without one.
const Dictionary *DizionarioEditor();
// Replaces the dictionary (nullptr: none); the caller keeps ownership. Returns the previous one.
const Dictionary *ImpostaDizionarioEditor(const Dictionary *dizionario);

// Live spell checking of a document with the editors' dictionary and ParolaAccettata, as a child of the
// document; nullptr without dictionary.
SpellHighlighter *AttivaControlloOrtografico(QTextDocument *documento);

// A word is accepted when the dictionary knows it (also with its ’ made straight), or when it is elided
// ("dell'immobile") and the dictionary knows both the part up to the first apostrophe and the rest.
bool ParolaAccettata(const Dictionary &dizionario, const QString &cParola);

// "Preleva da archivio" of the court question: the picker of the court-question archive, returning the
// chosen text (empty when cancelled). Set by the program once; without one the button is hidden.
void ImpostaPrelievoQuesitoCTU(std::function<QString()> prelievo);
