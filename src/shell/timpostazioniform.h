#pragma once

#include "common/automatismicampi.h"
#include "platform/dataset/clientdataset.h"

#include <QDialog>
#include <functional>

class DataSource;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct Configurazione;

// The general settings: the studio's letterhead (INTESTAZIONE.CDS with its logo), the update schedule
// (AUTOUPDATE.CDS) and the program options (OPZIONI.CDS) of the system folder, and the documents folder.
class TImpostazioniForm : public QDialog {
    Q_OBJECT
public:
    struct Servizi {
        // The municipalities of the place list, when loaded, and the editors' exit commands.
        ClientDataSet *comuni = nullptr;
        ContestoAutomatismi automatismi;
        // Writes the documents folder into the product's machine-wide settings; false when they cannot be
        // written (not an administrator, or no product key).
        std::function<bool(const QString &cCartella)> ScriviCartellaPratiche;
        // The skin switched: applied to the main window and every document window.
        std::function<void(bool lUseSkin)> ApplicaSkin;
    };
    TImpostazioniForm(Configurazione &configurazione, Servizi servizi, QWidget *parent = nullptr);
    ~TImpostazioniForm() override;

    // "Chiudi": the documents folder of the box written (with the checks), then the dialog closes.
    void cxButtonCHIUDIClick();
    // Saves the three tables (any way of closing).
    void SalvaTabelle();
    void EliminaLogo();

    ClientDataSet ClientDataSetINTESTAZIONE, ClientDataSetAUTOUPDATE, ClientDataSetOPZIONI;
    QLineEdit *cxButtonEditPERCORSOPRATICHE = nullptr;
    QComboBox *cxComboBoxFREQUENZA = nullptr;
    QComboBox *cxComboBoxTIPOWP = nullptr;
    QCheckBox *cxCheckBoxUSESKIN = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    // Saves the tables the first time it is called; a failure is reported and gives false.
    bool salvaUnaVolta();
    void sceltaCartella();
    Configurazione &m_configurazione;
    Servizi m_servizi;
    bool m_lSalvate = false;
    DataSource *m_intestazione = nullptr;
    QLabel *m_logo = nullptr;
    void mostraLogo();
};

// The "Strumenti" command.
void ApriImpostazioni(Configurazione &configurazione, TImpostazioniForm::Servizi servizi);
