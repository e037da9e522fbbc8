#pragma once

#include "calcolosuperficie.h"
#include "platform/dbui/datasource.h"

#include <QDialog>
#include <functional>
#include <memory>

class ModelloGrigliaValutazione;
class PiedeGriglia;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// "Calcolo superficie commerciale": the surface text of a comparable edited as surface rows.
class TCalcolaSuperficiForm : public QDialog {
    Q_OBJECT
public:
    struct Servizi {
        // The surface criteria archive as a picker on the working table: several criteria as new rows, or
        // one into the current row.
        std::function<void(ClientDataSet &superfici, bool lMultipla)> MostraCriteri;
        // The folder of the surface schemes; empty when there is none.
        QString cCartellaSchemi;
    };
    // superfici: the document's surface rows, of which the subject's (IDIMMOBILE = nIdImmobile) are copied.
    TCalcolaSuperficiForm(const QString &cFormula, qint64 nIdImmobile, ClientDataSet &superfici, Servizi servizi,
        QWidget *parent = nullptr);

    QString cFormulaSuperficie;
    double nSuperficie = 0;
    double nSuperficiePrincipale = 0;
    bool lResult = false;

    CalcoloSuperficie Calcolo;
    ClientDataSet ClientDataSetSUPSUBJECT;

    QTableView *cxGrid = nullptr;
    ModelloGrigliaValutazione *cxGridModel = nullptr;
    QLabel *cxGridVuota = nullptr;
    PiedeGriglia *cxGridPiede = nullptr;
    QLabel *cxLabelFORMULA = nullptr;
    QToolButton *cxButtonAPPENDI = nullptr;
    QPushButton *cxButtonELIMINA = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    QMenu *PopupMenu = nullptr;

    void Appendi();
    void Elimina();
    void AppendiDaArchivio();
    void AppendiDaSchema();
    void CopiaDaSubject();
    // The description's criterion or the gross surface's formula of the current row.
    void ModificaCella(int nColonna);
    void cxButtonOKClick();

private:
    void dopo();
    void aggiorna();

    Servizi m_servizi;
    std::unique_ptr<DataSource> m_superfici;
};

// The calculator on the text; true with OK, when the text and both surfaces are replaced.
bool CalcolaSuperficieCommerciale(QString &cFormulaSuperficie, double &nSuperficie, double &nSuperficiePrincipale,
    qint64 nIdImmobile, ClientDataSet &superfici, TCalcolaSuperficiForm::Servizi servizi);
