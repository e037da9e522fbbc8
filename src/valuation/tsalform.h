#pragma once

#include "common/modificheinsospeso.h"
#include "menurighe.h"
#include "platform/dbui/datasource.h"
#include "statiavanzamento.h"
#include "tabellevalutazione.h"

#include <QDialog>
#include <memory>

class ModelloGrigliaValutazione;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTableView;

// "Stato avanzamento lavori": the work progress statements of the current property.
class TSALForm : public QDialog {
    Q_OBJECT
public:
    // "Annulla", Escape and the window's close ask before edits are dropped.
    void reject() override;
    TSALForm(const TabelleValutazione &tabelle, QWidget *parent = nullptr);

    const TabelleValutazione fPraticaForm;
    StatiAvanzamento Stati;
    double nResult = 0;

    QListWidget *dxNavBarOPERAZIONI = nullptr;
    QListWidget *dxNavBarSAL = nullptr;
    QTableView *cxGridSALVOCI = nullptr;
    ModelloGrigliaValutazione *cxGridSALVOCIModel = nullptr;
    QLabel *cxGridSALVOCIFooter = nullptr;
    QLabel *cxGridSALVOCIVuota = nullptr;
    QLabel *cxLabelTOTALE = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    MenuRighe Menu;

    void FormShow();
    void cxButtonOKClick();
    void cxButtonANNULLAClick();
    // "Nuovo SAL", "Elimina SAL", "Aggiorna importi", or a statement's link (its number).
    void dxNavBarSALLinkClick(const QString &cVoce, int nNumero = 0);
    void aggiornaTotale();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void elencoSAL();
    void dopoComando();

    std::unique_ptr<DataSource> m_stati;
    std::unique_ptr<DataSource> m_voci;
    bool m_mostrata = false;
    ModificheInSospeso m_modifiche;
};

// Loads the statements of the current property and gives the total of the last one; with lMostra the dialog
// is shown (a property without statements gets statement 1, with the construction-cost items when the user
// wants them). "OK" saves and gives the last statement's total; "Annulla" the opening total.
double CalcolaSAL(const TabelleValutazione &tabelle, bool lMostra);
