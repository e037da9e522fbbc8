#pragma once

#include "platform/dataset/clientdataset.h"
#include "valuation/calcoliprezzomca.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class DataSource;
class QComboBox;
class QTableView;

// The market-comparison settings of a property: which characteristics take part, in which order, and how the
// marginal price of each is obtained; kept in the property's record.

// The in-memory list of the dialog (ORDINE, IDUNICO, TIPO, DESCRIZIONE, CAMPO, TIPOCALCOLO), on its index.
void CreaListaCaratteristicheMCA(ClientDataSet &lista);
// The property's included characteristics listed in their stored order.
void CaricaCaratteristicheMCA(const ClientDataSet &IMMOBILI, ClientDataSet &lista);
// Appends one row; with lNuova off nothing for a characteristic the property excludes (IMMOBILI its record).
// nOrdine -1: after the last row.
void AggiungiCaratteristica(ClientDataSet &lista, int nOrdine, const QString &cEtichetta, bool lNuova, int nTipo,
    const QString &cCampo, const ClientDataSet *IMMOBILI = nullptr);
// The menu's append of a kind (0: the first free one); the message that refused it, else empty.
QString AppendiCaratteristica(ClientDataSet &lista, int nTipo);
// Writes the list into the property's current record (left in edit state): types, free labels and orders,
// the included ones numbered first in list order, the others after them in the fixed order.
void SalvaCaratteristicheMCA(ClientDataSet &IMMOBILI, ClientDataSet &lista);

// The dialog "Metodologia calcolo prezzi marginali" on the property record of a data source.
class TImpostaMCAForm : public QDialog {
    Q_OBJECT
public:
    struct Servizi {
        // The surface-group dialog; afterwards the external-area group follows its type.
        std::function<void()> ApriWizardSuperficiAccessorie;
        // The check of the estimation system with the included comparables; false keeps the dialog open.
        std::function<bool()> VerificaSistemaDiStima;
    };
    TImpostaMCAForm(DataSource *immobili, Servizi servizi, bool lCallFromWizard = false, QWidget *parent = nullptr);

    void cxButtonOKClick();
    void cxButtonANNULLAClick();
    void Elimina();
    void Sposta(bool lSu);
    void Appendi(int nTipo);

    bool lResult = false;
    bool lCallFromWizard = false;
    ClientDataSet ClientDataSetCARATTERISTICHE;
    QTableView *cxGridCARATTERISTICHE = nullptr;

private:
    void aggiornaAreaEsterna();
    ClientDataSet &immobili() const;
    DataSource *m_immobili;
    Servizi m_servizi;
    QWidget *m_areaEsterna = nullptr;
    QWidget *m_incidenza = nullptr;
    QWidget *m_prezzo = nullptr;
};

// The document window's settings button: true after OK.
bool ImpostaCaratteristicheMCA(DataSource *immobili, TImpostaMCAForm::Servizi servizi);
