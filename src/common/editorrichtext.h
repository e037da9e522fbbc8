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
};

// Strike-out masks a text in print: a struck-out selection becomes plain, any other becomes struck out
// alone.
void OscuraSelezione(QTextEdit &editor);

// A rich-text memo field edited in a QTextEdit: RTF texts are read as RTF, other texts as plain text; what
// is written back is RTF.
class RichTextBinding : public FieldBinding {
    Q_OBJECT
public:
    RichTextBinding(QTextEdit *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::RichText; }
    QTextEdit *textEdit() const;

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
};
