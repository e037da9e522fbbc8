#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;
class TPraticaForm;
class Workbook;
class WorkbookEditor;

// The sheet, column and row of the cell that holds the property's estimated value (DEFAULTFOGLIO,
// DEFAULTCOLONNA, DEFAULTRIGA, 1-based), edited on the current IMMOBILI record.
class TImpostaStimaLiberaForm : public QDialog {
    Q_OBJECT
public:
    TImpostaStimaLiberaForm(TPraticaForm &finestra, const Workbook *cartella, QWidget *parent = nullptr);

    bool lResult = false;
    QComboBox *cxComboBoxFOGLIO = nullptr;
    QComboBox *cxComboBoxCOLONNA = nullptr;
    QSpinBox *cxSpinEditRIGA = nullptr;

    void cxButtonOKClick();
    void cxButtonANNULLAClick();

private:
    TPraticaForm &m_finestra;
};

// True when the user pressed OK.
bool ImpostaStimaLiberaCella(TPraticaForm &f);

// The chosen cell's value becomes the property's VALORESTIMATOTOT when the values page is shown and it differs
// at the field's decimals; a cell in error, a text or a position outside the workbook give 0.
void dxSpreadSheetSTIMALIBERADataChanged(TPraticaForm &f);
// The percentage aid: a number typed into a cell of the two-decimal percentage format is divided by 100.
void dxSpreadSheetSTIMALIBERAEditValueChanged(WorkbookEditor &editor, int nFoglio, int nRiga, int nColonna);
// Connects the workbook's two events to the window.
void CollegaStimaLibera(TPraticaForm &f, WorkbookEditor &editor);

// Commands 53 (another free-valuation model) and 54 (the cell of the estimated value).
void RegistraComandiStimaLibera(TPraticaForm &f);
