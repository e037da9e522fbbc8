#pragma once

#include "superficisecondarie.h"

#include <QDialog>
#include <array>
#include <functional>

class ClientDataSet;
class Field;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "Imputazione guidata superfici secondarie/accessorie": the five secondary surface groups and the external
// area of the property, each switched on with its label and its surfaces.
class TWizardSuperficiAccessorieForm : public QDialog {
    Q_OBJECT
public:
    struct Tabelle {
        ClientDataSet &IMMOBILI;
        ClientDataSet &SUPERFICI; // as the window restricts it to the property
        ClientDataSet &MCA; // the property's comparables
    };
    struct Servizi {
        // Detaches (false) and attaches again (true) the comparables' change handlers.
        std::function<void(bool lAttiva)> SetEventiTabelle;
        // The market comparison run with the changed field.
        std::function<void(Field *sender)> Ricalcola;
        // The surface of a group text for a comparable id (0 for the subject).
        std::function<double(const QString &cGruppo, qint64 nIdComparabile)> Superficie;
    };
    TWizardSuperficiAccessorieForm(Tabelle tabelle, Servizi servizi, QWidget *parent = nullptr);

    std::array<QCheckBox *, 6> cxCheckBoxGRUPPO {};
    std::array<QLineEdit *, 6> cxTextEditETICHETTA {};
    std::array<QPushButton *, 6> cxButtonSELEZIONE {};
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

    void AbilitaControlli();
    // The selection button of the group.
    void SelezioneSuperfici(int nGruppo);
    void cxButtonOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    Tabelle m_tabelle;
    Servizi m_servizi;
    bool m_mostrata = false;
};

void ApriWizardSuperficiAccessorie(
    TWizardSuperficiAccessorieForm::Tabelle tabelle, TWizardSuperficiAccessorieForm::Servizi servizi);
