#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "tabellevalutazione.h"

#include <QDialog>
#include <memory>

class ModelloGrigliaValutazione;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Stima reddito netto annuale": the gross annual income of the property less its outgoing items
// (SPESESAGGI.XML of the working folder), entered as amounts or as percentages of the gross income.
class TStimaRedditoNettoAnnualeForm : public QDialog {
    Q_OBJECT
public:
    explicit TStimaRedditoNettoAnnualeForm(const TabelleValutazione &tabelle, QWidget *parent = nullptr);
    ~TStimaRedditoNettoAnnualeForm() override;

    const TabelleValutazione fPraticaForm;
    double nResult = 0;
    ClientDataSet ClientDataSetSPESESAGGI;

    QTableView *cxGridSPESE = nullptr;
    ModelloGrigliaValutazione *cxGridSPESEModel = nullptr;
    QLabel *cxGridSPESEFooter = nullptr;
    QLineEdit *cxDBCurrencyEditREDDITOLORDOANNUALE = nullptr;
    QCheckBox *cxDBCheckBoxINPUTPERC = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

    void FormShow();
    void cxButtonCHIUDIClick();
    void FormClose();
    void ClientDataSetINPUTPERCOnChange();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void aggiornaPiede();

    // Destroyed while the editors bound to it (children of the form) still live.
    std::unique_ptr<DataSource> m_immobili;
    std::unique_ptr<ScopedHandler<Field &>> m_inputPerc;
    bool m_mostrata = false;
    bool m_chiusa = false;
};

// Shows the dialog for the current property and returns the net income, 0 unless closed with "Chiudi".
double StimaRedditoNetto(const TabelleValutazione &tabelle);
