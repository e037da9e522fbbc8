#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// A single choice from a list of texts.
class TStringListSelectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TStringListSelectionForm(QWidget *parent = nullptr);

    int nSelezione = -1;

    QListWidget *ListBoxSELEZIONE = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

    // Fills the list and selects its first text.
    void Carica(const QStringList &lista, const QString &cCaption);
    void cxButtonOKClick();
};

// The index of the chosen text, -1 when the choice is cancelled (also by closing the window).
int SelezionaDaLista(const QStringList &lista, const QString &cCaption);
