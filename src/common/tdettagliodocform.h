#pragma once

#include <QDialog>

class ClientDataSet;
class DataSource;
class QComboBox;
class DateLineEdit;
class QLineEdit;
class QPushButton;

// The identity document of a person: editors bound to the current record of its table.
class TDettaglioDocForm : public QDialog {
    Q_OBJECT
public:
    explicit TDettaglioDocForm(ClientDataSet &tabella, QWidget *parent = nullptr);

    DataSource *DataSourceTMP = nullptr;
    QComboBox *cxDBComboBoxTIPODOC = nullptr;
    QLineEdit *cxDBTextEditNUMDOC = nullptr;
    QLineEdit *cxDBTextEditAUTDOC = nullptr;
    DateLineEdit *cxDBDateEditDATADOC = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

protected:
    // Every control gets the shared key handler.
    void showEvent(QShowEvent *event) override;
};

// Edits the identity document of the table's current record; the table is posted when the dialog closes, if in
// edit.
void ApriDettaglioDoc(ClientDataSet &tabella);
