#pragma once

#include "platform/dbui/datasource.h"
#include "tabellevalutazione.h"

#include <QDialog>
#include <functional>
#include <memory>

class ModelloGrigliaValutazione;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

// "Coefficienti di differenziazione": the coefficient rows of the focused property, edited outside the values
// page; every change of them recomputes the property's global coefficient.
class TCoefficientiForm : public QDialog {
    Q_OBJECT
public:
    struct Servizi {
        // The archive in picker mode (several coefficients, or one into the current row).
        std::function<void(bool lMultipla)> ApriArchivio;
        // Another property's id picked by the user, 0 when none.
        std::function<qint64()> SelezionaImmobile;
        std::function<void()> CalcolaCoeffGlobale;
    };
    TCoefficientiForm(
        const TabelleValutazione &tabelle, qint64 nIdImmobile, Servizi servizi, QWidget *parent = nullptr);

    const TabelleValutazione fPraticaForm;
    const qint64 nIDImmobile;
    QTableView *cxGridCOEFFICIENTI = nullptr;
    ModelloGrigliaValutazione *cxGridCOEFFICIENTIModel = nullptr;
    QLabel *cxGridCOEFFICIENTIVuota = nullptr;
    QLineEdit *cxDBTextEditCOEFFGLOBALE = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;
    QMenu *PopupMenu = nullptr;

    void AppendiDaArchivio(bool lMultipla);
    // The other property's rows copied into this one, each with its own order.
    void AppendiDaAltroImmobile();
    void Appendi();
    void Inserisci();
    void Elimina();
    void Ricalcola();

private:
    void dopo();

    Servizi m_servizi;
    std::unique_ptr<DataSource> m_coefficienti;
    std::unique_ptr<DataSource> m_immobili;
};

void ApriCoefficienti(const TabelleValutazione &tabelle, qint64 nIdImmobile, TCoefficientiForm::Servizi servizi);
