#pragma once

#include <QDialog>
#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TPraticaForm;

// "Copia dati da altra pratica": another saved document chosen, and part by part whether its data are left
// out, overwrite the open document's or are added to them.
class TCopyDatidaDocRI3Form : public QDialog {
    Q_OBJECT
public:
    explicit TCopyDatidaDocRI3Form(TPraticaForm &finestra, QWidget *parent = nullptr);

    void cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
    void cxComboBoxIMMOBILIPropertiesEditValueChanged();
    void cxButtonOKClick();

    QComboBox *combo(const QString &cNome) const;
    QCheckBox *casella(const QString &cNome) const;

    TPraticaForm &fPraticaForm;
    bool lResult = false;
    QLineEdit *cxButtonEditPATHDOCUMENTO = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    QProgressBar *cxProgressBar1 = nullptr;

private:
    std::map<QString, QComboBox *> m_combo;
    std::map<QString, QCheckBox *> m_caselle;
};

// Shows the dialog; true only after a completed copy.
bool CopiaDatiDaAltraPratica(TPraticaForm &finestra);
