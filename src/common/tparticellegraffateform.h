#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDialog>
#include <memory>

class DataSetTableModel;
class QTableView;
class QPushButton;

// Joined parcels of a cadastral row (GRAFFATI): lines separated by CR LF, each sheet TAB parcel TAB sub-unit.

// The in-memory table of the editor: FOGLIO (7), MAPPALE (8), SUB (5), open and empty.
void CreaTabellaGraffati(ClientDataSet &graffati);
// Appends a row per line; empty lines and lines whose three parts are empty are skipped, parts beyond the
// third ignored.
void CaricaParticelleGraffate(ClientDataSet &graffati, const QString &cGraffati);
// Every row as one line, both TABs always written, no CR LF after the last line.
QString TestoDaParticelleGraffate(ClientDataSet &graffati);

// The editor "Particelle graffate": the parcels as a grid of sheet, parcel and sub-unit.
class TParticelleGraffateForm : public QDialog {
    Q_OBJECT
public:
    explicit TParticelleGraffateForm(QWidget *parent = nullptr);
    ~TParticelleGraffateForm() override;

    QString cGraffati;
    bool lResult = false;

    ClientDataSet ClientDataSetGRAFFATI;
    QTableView *cxGridGRAFFATI;
    QAction *MenuItemAPPENDI;
    QAction *MenuItemELIMINA;
    QPushButton *ButtonOK;
    QPushButton *ButtonAnnulla;

    void FormShow();
    void ButtonOKClick();
    void AppendiParticella();
    void EliminaParticella();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSetTableModel *m_modello = nullptr;
    bool m_mostrato = false;
};

// Edits the joined parcels; true after "OK". The text is always written back: the edited one after "OK",
// else the one that came in.
bool ModificaParticelleGraffate(QString &cGraffati);
