#pragma once

#include "modellogrigliavalutazione.h"
#include "platform/dbui/datasource.h"
#include "tabellevalutazione.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;

// The adjustment grid's model: a value outside its bounds (the bounds included) is refused and the row is
// left as it was.
class ModelloAggiustamentiSaggi : public ModelloGrigliaValutazione {
    Q_OBJECT
public:
    using ModelloGrigliaValutazione::ModelloGrigliaValutazione;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};

// "Ricerca del saggio di capitalizzazione": the rate of the focused property by one of five ways, its inputs
// edited in the property's record through a cursor of its own.
class TWizardSaggioForm : public QDialog {
    Q_OBJECT
public:
    TWizardSaggioForm(const TabelleValutazione &tabelle, QWidget *parent = nullptr);

    bool lResult = false;
    int nCalcoloSaggioOld = 0;
    double nSaggio = 0;
    ClientDataSet ClientDataSetIMMOBILI; // a clone of the document's
    ClientDataSet ClientDataSetAGGIUSTAMENTISAGGI;

    QListWidget *dxNavBar1 = nullptr;
    QStackedWidget *cxPageControl = nullptr;
    QLabel *cxLabelTITOLO = nullptr;
    QGroupBox *dxLayoutGroupMUTUO = nullptr;
    QGroupBox *dxLayoutGroupTERRENO = nullptr;
    QGroupBox *dxLayoutGroupCOMPARABILI = nullptr;
    QLabel *cxLabelSAGGIO = nullptr;
    QTableView *cxGridAGGIUSTAMENTISAGGI = nullptr;
    ModelloAggiustamentiSaggi *cxGridAGGIUSTAMENTISAGGIModel = nullptr;
    QLabel *cxGridAGGIUSTAMENTISAGGIFooter = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    QPushButton *cxButtonMANUALE = nullptr;

    // Locates the property; false when it is not there.
    bool Prepara(qint64 nIdImmobile, double nSaggioIniziale);
    void FormShow();
    // A link of the bar, by its CALCOLOSAGGIO.
    void dxNavBar1LinkClick(int nModo);
    void Ricalcola();
    void cxButtonOKClick();
    void cxButtonANNULLAClick(bool lManuale);
    int modo() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void aggiornaPiede();

    const TabelleValutazione m_tabelle;
    std::unique_ptr<DataSource> m_immobili;
    std::unique_ptr<DataSource> m_aggiustamenti;
    bool m_mostrata = false;
    bool m_ricalcolo = false;
    QList<QVariant> m_ingressi; // the inputs at opening: only OK keeps what was typed
};

// Opens the wizard on the property with the rate given; true (and the rate found in nSaggio) when it was
// closed with OK.
bool RicercaSaggioCapitalizzazione(const TabelleValutazione &tabelle, qint64 nIdImmobile, double &nSaggio);
