#pragma once

#include "platform/dbui/fieldbinding.h"

#include <QTextEdit>

class QMenu;

// The rich-text editor of the forms, named "cxDBRichEditTESTO" unless renamed. Its context menu has the items
// of the document pages: "Annulla", "Taglia", "Copia", "Incolla", "Incolla come testo" and "Visualizza
// editor ..." (tag 0, the report text), "Seleziona tutto", "Oscura selezione in fase di stampa" (tag 1, the
// texts struck out in print). Every editor but the report text's pastes plain text.
class EditorRichText : public QTextEdit {
    Q_OBJECT
public:
    explicit EditorRichText(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Plain mode: a multi-line plain text editor with the system's own context menu, taking only text.
    bool semplice() const { return m_semplice; }
    void setSemplice(bool semplice);

    // Pastes the clipboard's plain text at the caret.
    void incollaComeTesto();
    // The context menu as it opens, its items shown by the editor's tag (PopupMenuRICHEDITPopup).
    QMenu *creaMenuContestuale();

signals:
    // "Visualizza editor ...": the extended editor of the current report node is asked for.
    void editoreEstesoRichiesto();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_tag = 0;
    bool m_semplice = false;
};

// Strike-out masks a text in print: a struck-out selection becomes plain, any other becomes struck out
// alone.
void OscuraSelezione(QTextEdit &editor);

// A rich-text memo field edited in a QTextEdit: RTF texts are read as RTF, other texts as plain text; what
// is written back is RTF. In plain mode the field is edited as a plain memo is: an RTF text is shown as its
// plain text, and plain text with CR LF line ends is written back.
class RichTextBinding : public FieldBinding {
    Q_OBJECT
public:
    RichTextBinding(QTextEdit *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return m_soloTesto ? Kind::Memo : Kind::RichText; }
    QTextEdit *textEdit() const;
    // Switches the mode; what the editor holds is written first, then the field shown again.
    void setSoloTesto(bool soloTesto);

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;

private:
    bool m_soloTesto = false;
};
