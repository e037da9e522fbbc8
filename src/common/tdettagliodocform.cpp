/*
 * Edits four fields of a record in a modal dialog. The editors are bound through one data source
 * to the caller's own dataset, so typing works on the current record and not on a copy.
 * ApriDettaglioDoc runs the dialog and then posts what is still pending, however the dialog was
 * closed, because its result is not read.
 */
#include "tdettagliodocform.h"

#include "comportamenticampi.h"
#include "dataset_routines.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/datelineedit.h"
#include "platform/dbui/editorbindings.h"
#include "platform/dbui/formeditors.h"
#include "platform/ui/modalrunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDettaglioDocForm::TDettaglioDocForm(ClientDataSet &tabella, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Estremi documento identificativo"));
    // Keeps working on the caller's dataset, which therefore has to outlive the dialog.
    DataSourceTMP = new DataSource(&tabella, this);

    cxDBComboBoxTIPODOC = new QComboBox(this);
    // The three entries are suggestions: an editable box also takes other kinds of document.
    cxDBComboBoxTIPODOC->setEditable(true);
    cxDBComboBoxTIPODOC->addItems(
        {QStringLiteral("Carta d'identità"), QStringLiteral("Passaporto"), QStringLiteral("Patente auto")});
    // TestoCampoDocumento looks up TIPODOC, NUMDOC, AUTDOC and DATADOC by the same names, so a
    // renamed field has to change in both places.
    new ComboBoxBinding(cxDBComboBoxTIPODOC, DataSourceTMP, QStringLiteral("TIPODOC"));
    cxDBTextEditNUMDOC = new QLineEdit(this);
    new LineEditBinding(cxDBTextEditNUMDOC, DataSourceTMP, QStringLiteral("NUMDOC"));
    cxDBTextEditAUTDOC = new QLineEdit(this);
    new LineEditBinding(cxDBTextEditAUTDOC, DataSourceTMP, QStringLiteral("AUTDOC"));
    cxDBDateEditDATADOC = new DateLineEdit(this);
    new DateEditBinding(cxDBDateEditDATADOC, DataSourceTMP, QStringLiteral("DATADOC"));
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Tipo documento:"), cxDBComboBoxTIPODOC);
    campi->addRow(QStringLiteral("Numero:"), cxDBTextEditNUMDOC);
    campi->addRow(QStringLiteral("Rilasciato da:"), cxDBTextEditAUTDOC);
    campi->addRow(QStringLiteral("Data di rilascio:"), cxDBDateEditDATADOC);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);

    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::accept);
}

void TDettaglioDocForm::showEvent(QShowEvent *event)
{
    // Done at show time, when the constructor has already created all the controls that the walk
    // has to find.
    forEachControl(*this, [](QWidget &controllo) { AssegnaTastoPremutoCampo(controllo); });
    QDialog::showEvent(event);
}

void ApriDettaglioDoc(ClientDataSet &tabella)
{
    TDettaglioDocForm form(tabella);
    ModalRunner::exec(form);
    PostSeInModifica(tabella);
}
