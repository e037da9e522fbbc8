/*
 * Asks for a gross annual income and a market value and returns the rate computed from them. Each
 * field rewrites its own text through TestoEuroSaggio when its editing ends, and both texts go to
 * CalcolaSaggioOrdinario when the close button is pressed. The dialog is accepted only if that
 * call allows it; otherwise its message is shown and the user stays in the form.
 */
#include "tcalcolasaggioordinarioform.h"

#include "capitalizzazionereddito.h"
#include "common/messaggi.h"
#include "platform/ui/modalrunner.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCalcolaSaggioOrdinarioForm::TCalcolaSaggioOrdinarioForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calcola saggio ordinario"));
    auto *layout = new QVBoxLayout(this);
    auto *campi = new QFormLayout;
    cxTextEditREDDITOANNUO = new QLineEdit(this);
    cxTextEditVALOREMERCATO = new QLineEdit(this);
    campi->addRow(QStringLiteral(" Reddito annuo lordo:"), cxTextEditREDDITOANNUO);
    campi->addRow(QStringLiteral(" Valore di mercato:"), cxTextEditVALOREMERCATO);
    layout->addLayout(campi);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    // Buttons in a dialog are auto-default, so Enter in a field would also press this one and try
    // to close the dialog. With this off, Enter only ends the editing.
    cxButtonCHIUDI->setAutoDefault(false);
    pulsanti->addWidget(cxButtonCHIUDI);
    layout->addLayout(pulsanti);

    connect(cxTextEditREDDITOANNUO, &QLineEdit::editingFinished, this,
        [this] { cxTextEditREDDITOANNUOPropertiesEditValueChanged(); });
    connect(cxTextEditVALOREMERCATO, &QLineEdit::editingFinished, this,
        [this] { cxTextEditVALOREMERCATOPropertiesEditValueChanged(); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] { cxButtonCHIUDIClick(); });
}

void TCalcolaSaggioOrdinarioForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TCalcolaSaggioOrdinarioForm::FormShow()
{
    cxTextEditREDDITOANNUO->setText(QStringLiteral("€ 0,00"));
    cxTextEditVALOREMERCATO->setText(QStringLiteral("€ 0,00"));
}

void TCalcolaSaggioOrdinarioForm::cxTextEditREDDITOANNUOPropertiesEditValueChanged()
{
    cxTextEditREDDITOANNUO->setText(TestoEuroSaggio(cxTextEditREDDITOANNUO->text()));
}

void TCalcolaSaggioOrdinarioForm::cxTextEditVALOREMERCATOPropertiesEditValueChanged()
{
    cxTextEditVALOREMERCATO->setText(TestoEuroSaggio(cxTextEditVALOREMERCATO->text()));
}

void TCalcolaSaggioOrdinarioForm::cxButtonCHIUDIClick()
{
    // Cleared first, so a refused attempt cannot leave behind a rate from an earlier one.
    nResult = 0;
    const EsitoSaggioOrdinario esito
        = CalcolaSaggioOrdinario(cxTextEditREDDITOANNUO->text(), cxTextEditVALOREMERCATO->text());
    if (!esito.lChiudi) {
        MessaggioInformazione(esito.cMessaggio);
        return;
    }
    nResult = esito.nResult;
    accept();
}

double CalcolaSaggioDaReddito()
{
    TCalcolaSaggioOrdinarioForm form;
    // Esc and the window frame reject the dialog, which gives 0 whatever the fields hold.
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return 0;
    return form.nResult;
}
