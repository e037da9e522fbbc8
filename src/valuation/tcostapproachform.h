#pragma once

#include "componenticostapproach.h"
#include "menurighe.h"
#include "platform/dbui/datasource.h"
#include "tabellevalutazione.h"

#include <QDialog>
#include <memory>

class ModelloGrigliaValutazione;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// "Cost Approach": one component list of the current property (ListaCostApproach), its check boxes and the
// global coefficient bound to the property itself.
class TCostApproachForm : public QDialog {
    Q_OBJECT
public:
    TCostApproachForm(const TabelleValutazione &tabelle, int nTipo, const MetodiCollegati *metodi = nullptr,
        QWidget *parent = nullptr);

    const TabelleValutazione fPraticaForm;
    ListaCostApproach Lista;

    QTableView *cxGridCOSTAPPROACH = nullptr;
    ModelloGrigliaValutazione *cxGridCOSTAPPROACHModel = nullptr;
    QLabel *cxGridCOSTAPPROACHFooter = nullptr;
    QLabel *cxGridCOSTAPPROACHVuota = nullptr;
    QCheckBox *cxDBCheckBoxCA_USASUPCOMM = nullptr;
    QCheckBox *cxDBCheckBoxCA_MANUALINPUT = nullptr;
    QCheckBox *cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE = nullptr;
    QLineEdit *cxDBButtonEditCOEFFGLOBALE = nullptr;
    QToolButton *cxDBButtonEditCOEFFGLOBALEButton = nullptr;
    QLabel *cxDBButtonEditCOEFFGLOBALELabel = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    MenuRighe Menu;

    void FormShow();
    void cxButtonOKClick();
    void cxButtonANNULLAClick();
    void MenuItemAPPENDIClick();
    void MenuItemINSERISCIClick();
    void MenuItemDUPLICAClick();
    void MenuItemELIMINAClick();
    void MenuItemSPOSTASUClick(QAction *Sender);
    void cxDBButtonEditCOEFFGLOBALEPropertiesButtonClick();
    void cxDBCheckBoxCA_USASUPCOMMPropertiesEditValueChanged();
    void cxDBCheckBoxCOEFFCOSTOCOSTRUZIONEPropertiesEditValueChanged();
    void cxDBCheckBoxCA_MANUALINPUTPropertiesChange();

    // The list 1 columns and commands of the manual or automatic input.
    void ImpostaImputazioneManuale();
    // Context menu and appending on or off.
    void ImpostaModifiche(bool lModifiche);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void colonna(const char *nome, bool lVisibile, const QString &cDidascalia = {});
    void aggiornaPiede();
    void dopoComando();

    const MetodiCollegati *m_metodi;
    // Destroyed while the editors bound to it (children of the form) still live.
    std::unique_ptr<DataSource> m_immobili;
    bool m_mostrata = false;
    bool m_cambioImputazione = false;
};

// The total of a list of the current property; with lMostra the list is shown in its dialog and saved by
// "OK". Without it nothing is saved. The coefficient button of list 7 runs metodi->ApriCoefficienti.
double CalcolaCostApproach(
    const TabelleValutazione &tabelle, int nTipo, bool lMostra, const MetodiCollegati *metodi = nullptr);
