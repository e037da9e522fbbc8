#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Calcola saggio ordinario": rate = gross annual income x 100 / market value.
class TCalcolaSaggioOrdinarioForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalcolaSaggioOrdinarioForm(QWidget *parent = nullptr);

    double nResult = 0;
    QLineEdit *cxTextEditREDDITOANNUO = nullptr;
    QLineEdit *cxTextEditVALOREMERCATO = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

    void FormShow();
    void cxButtonCHIUDIClick();
    void cxTextEditREDDITOANNUOPropertiesEditValueChanged();
    void cxTextEditVALOREMERCATOPropertiesEditValueChanged();

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the dialog; the rate computed, 0 when none was.
double CalcolaSaggioDaReddito();
