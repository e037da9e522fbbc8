#pragma once

#include "document/tabellearchivio.h"
#include "platform/dataset/clientdataset.h"

#include <QDialog>

class DataSource;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TImpostaMCAForm;

// The new-document wizard: the valuation method, its description, the OMI values and the court appraisal,
// and, for the market comparison, the settings of the first property; written into the new folder's tables by
// "Fine".
class TWizardPraticaForm : public QDialog {
    Q_OBJECT
public:
    TWizardPraticaForm(const QString &cDir, const AmbienteArchivi &ambiente, QWidget *parent = nullptr);
    ~TWizardPraticaForm() override;

    // Selects a method by its position (0 direct comparison ... 4 free valuation).
    void ScegliMetodo(int nPosizione);
    void Avanti();
    void Indietro();
    // False, with the tables unwritten, when the estimation system cannot be solved.
    bool Fine();
    void PrelevaDaArchivio();

    QString cDir;
    bool lResult = false;
    ClientDataSet ClientDataSetDATI, ClientDataSetLOTTI, ClientDataSetIMMOBILI, ClientDataSetIMPOSTAZIONISTAMPA;
    DataSource *DataSourceIMMOBILI = nullptr;
    TImpostaMCAForm *fImpostaMCAForm = nullptr;
    QComboBox *cxImageComboBoxMETODOLOGIASTIMA = nullptr;
    QPlainTextEdit *cxRichEditDESCRIZIONE = nullptr;
    QCheckBox *cxCheckBoxOMI = nullptr;
    QCheckBox *cxCheckBoxESECUZIONE = nullptr;
    QPushButton *pulsanteAvanti = nullptr;
    QPushButton *pulsanteFine = nullptr;
    QPushButton *pulsanteIndietro = nullptr;
    QStackedWidget *pagine = nullptr;

private:
    void PreparaTabelle();
    int metodo() const;
    AmbienteArchivi m_ambiente;
};

// The main window's hook: true when the wizard finished.
bool EseguiWizardPratica(const QString &cDir, const AmbienteArchivi &ambiente);
