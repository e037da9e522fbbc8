/*
 * Runs a modal dialog that lets the user pick one text of a list. Carica fills the list, then the
 * OK button or a double click copies the current row into nSelezione and accepts the dialog.
 * SelezionaDaLista reads nSelezione only after an Accepted result and turns any other outcome into
 * -1.
 */
#include "tstringlistselectionform.h"

#include "platform/ui/modalrunner.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TStringListSelectionForm::TStringListSelectionForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selezione"));
    resize(324, 244);
    ListBoxSELEZIONE = new QListWidget(this);
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    cxButtonOK->setDefault(true);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBoxSELEZIONE);
    layout->addLayout(pulsanti);

    connect(cxButtonOK, &QPushButton::clicked, this, &TStringListSelectionForm::cxButtonOKClick);
    connect(ListBoxSELEZIONE, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *voce) {
        // The double-clicked text is made current first, because the shared OK handler reads the
        // current row and not the clicked item.
        ListBoxSELEZIONE->setCurrentItem(voce);
        cxButtonOKClick();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

void TStringListSelectionForm::Carica(const QStringList &lista, const QString &cCaption)
{
    ListBoxSELEZIONE->clear();
    ListBoxSELEZIONE->addItems(lista);
    if (!lista.isEmpty())
        ListBoxSELEZIONE->setCurrentRow(0);
    setWindowTitle(cCaption);
}

void TStringListSelectionForm::cxButtonOKClick()
{
    // With an empty list there is no current row, so OK stores -1 and the caller gets the same
    // answer as for a cancelled choice.
    nSelezione = ListBoxSELEZIONE->currentRow();
    accept();
}

int SelezionaDaLista(const QStringList &lista, const QString &cCaption)
{
    TStringListSelectionForm form;
    form.Carica(lista, cCaption);
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return -1;
    return form.nSelezione;
}
