#pragma once

#include "common/modificheinsospeso.h"
#include "platform/dataset/clientdataset.h"

#include <QDialog>

class DataSetTableModel;
class QLabel;
class QTableView;

// The levels of one kind of characteristic (floor, maintenance, panorama, ...): their descriptions, shown in
// the comparables grid's drop-downs, and their values. Edited on a copy of the table file of a folder (the
// document's working folder or the system folder); the file is written, every kind of it, only by OK.
class TTabellaValoriCaratteristicheForm : public QDialog {
    Q_OBJECT
public:
    // "Annulla", Escape and the window's close ask before edits are dropped.
    void reject() override;
    TTabellaValoriCaratteristicheForm(int nTipo, const QString &cDir, QWidget *parent = nullptr);

    void Appendi();
    // After the Yes/No question.
    void Elimina();
    void Sposta(bool lSu);
    void cxButtonOKClick();

    int nTipo;
    QString cDir;
    bool lResult = false;
    ClientDataSet ClientDataSetVALORICARATTERISTICHE;
    QTableView *cxGridVALORI = nullptr;

private:
    QString file() const;
    DataSetTableModel *m_modello = nullptr;
    QLabel *m_vuota = nullptr;
    ModificheInSospeso m_modifiche;
    void aggiornaVuota();
};

// The caption of the editor of a kind.
QString TitoloTabellaValoriCaratteristiche(int nTipo);

// The editor shown modally on the file of cDir; true after OK.
bool ApriTabellaValoriCaratteristiche(int nTipo, const QString &cDir);
