#pragma once

#include "superficisecondarie.h"

#include <QDialog>

class ClientDataSet;
class QListWidget;
class QPushButton;

// "Selezione superfici da associare": the surfaces that make one group, ticked among the property's and the
// comparables' surfaces that are not at 100 %.
class TSelezioneSuperficiForm : public QDialog {
    Q_OBJECT
public:
    TSelezioneSuperficiForm(const QString &cCampo, ClientDataSet &immobili, ClientDataSet &superfici,
        ClientDataSet &mca, QWidget *parent = nullptr);

    const QString cCampo;
    ClientDataSet &ClientDataSetIMMOBILITEMP;
    bool lResult = false;
    QString cDescrizione;
    double nRapportoMercantile = 0;

    QList<CandidatoSuperficie> Candidati;
    QListWidget *cxCheckListBoxSUPERFICI = nullptr;
    QPushButton *cxButtonCONFERMA = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

    void cxButtonCONFERMAClick();
};

// The choice of a group's surfaces for the property field cCampo (GRUPPOSUP + suffix); true when a group
// text was stored, with the one surface's description and the group's common percentage.
bool SelezionaSuperfici(const QString &cCampo, ClientDataSet &immobili, ClientDataSet &superfici, ClientDataSet &mca,
    QString &cDescrizione, double &nRapportoMercantile);
