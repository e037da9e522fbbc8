#pragma once

#include "coefficientidifferenziazione.h"
#include "platform/dbui/datasource.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Tabella dei coefficienti di differenziazione": the archive as a tree of categories and coefficients,
// edited, or picked from for a property when its coefficient rows are given.
class TTabellaCoeffDiffForm : public QDialog {
    Q_OBJECT
public:
    TTabellaCoeffDiffForm(const QString &cTableName, ClientDataSet *coefficienti, bool lMultiCheck,
        std::function<void()> calcolaCoeffGlobale, QWidget *parent = nullptr);

    const QString cTableName;
    ArchivioCoefficienti Archivio;
    const bool lMultiCheck;

    QTreeWidget *cxTreeList = nullptr;
    QLineEdit *cxDBTextEditDESCRIZIONE = nullptr;
    QLineEdit *cxDBTextEditCOEFFICIENTE = nullptr;
    QWidget *dxLayoutItemCOEFFICIENTE = nullptr;
    QWidget *dxLayoutGroupDETTAGLIO = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;
    QMenu *PopupMenu = nullptr;

    bool picker() const { return m_coefficienti != nullptr; }
    void AppendiCategoriaClick();
    void AppendiCoefficienteClick();
    void EliminaClick();
    void SpostaClick(bool lSu);
    // A click on a coefficient's check box or a double click on it (picker only).
    void Scegli(qint64 nId);
    void cxButtonOKClick();
    void AggiornaAlbero();

protected:
    void done(int r) override;

private:
    QTreeWidgetItem *voce(qint64 nId) const;

    ClientDataSet *m_coefficienti;
    std::function<void()> m_calcola;
    std::unique_ptr<DataSource> m_sorgente;
    bool m_aggiornando = false;
};

// Shows the archive of the system folder's file: an editor without coefficient rows, a picker (several
// coefficients with lMulti, or one into the current row) with them; the picker recomputes the global
// coefficient on OK.
void ApriTabellaCoeffDiff(const QString &cSystemPath, const QString &cFile, ClientDataSet *coefficienti, bool lMulti,
    const std::function<void()> &calcolaCoeffGlobale);
