#pragma once

#include <QWidget>

class QMenu;
class QTextEdit;
class QToolButton;

// The format bar of a rich-text editor ("FormatBar"): bold, italic, underline, the four alignments and the
// colour menu; in the document window also undo, redo, the extended editor and the placeholder menu. The
// buttons follow the selection of the editor.
class FormatBar : public QWidget {
    Q_OBJECT
public:
    enum class Pulsanti { Formato, Documento };
    FormatBar(QTextEdit *editor, Pulsanti pulsanti = Pulsanti::Formato, QWidget *parent = nullptr);

    QTextEdit *editor() const { return m_editor; }
    // A button by its name (cxButtonBOLD ...), nullptr when the bar has none.
    QToolButton *pulsante(const QString &nome) const;
    // The placeholder menu (CreaMenuVariabili) of cxButtonVARIABILI: its items insert their caption.
    void setMenuVariabili(QMenu *menu);

    // Refreshes the buttons' down states from the selection (AggiornaFormatBar).
    void AggiornaFormatBar();

signals:
    // "Visualizza editor esteso".
    void editoreEstesoRichiesto();

private:
    QToolButton *aggiungi(const QString &nome, const QString &testo, const QString &suggerimento, bool stato);

    QTextEdit *m_editor;
};

// The colour menu PopupMenuCOLORI: each item's data is its colour as 0x00BBGGRR.
QMenu *CreaMenuColori(QWidget *parent);
QColor ColoreDaValore(int nValore);

// The down state of the last pressed style button at mouse-down time, one for the program.
void MemorizzaStatoPulsante(bool lPremuto);
bool StatoPulsanteMemorizzato();

// Toggles bold (0), italic (1) or underline (2) on the selection: removed when the button was down at
// mouse-down time, else added. Only that style changes.
void ApplicaStileSelezione(QTextEdit &editor, int nStile);
void ApplicaAllineamento(QTextEdit &editor, Qt::Alignment allineamento);
void ApplicaColore(QTextEdit &editor, int nValore);
void InserisciVariabile(QTextEdit &editor, const QString &cVariabile);
