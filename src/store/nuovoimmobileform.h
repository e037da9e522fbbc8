#pragma once

#include <QDialog>

class QPushButton;

// Asks whether a new property is a building or a plot of land.
class TNuovoImmobileForm : public QDialog {
    Q_OBJECT
public:
    explicit TNuovoImmobileForm(QWidget *parent = nullptr);

    int nResult = 0;
    QPushButton *cxButtonFABBRICATO;
    QPushButton *cxButtonTERRENO;
};

// 1 building, 2 land, 0 when the dialog was closed without a choice.
int ChiediTipoNuovoImmobile();
