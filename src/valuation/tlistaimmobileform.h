/*
 * Declares the dialog that edits one of a property's lists, holding the list itself, the tables
 * around it and the widgets that show them.
 */
#pragma once

#include "listeimmobile.h"
#include "menurighe.h"
#include "platform/dbui/datasource.h"

#include <QDialog>
#include <memory>

class ModelloGrigliaValutazione;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

// The dialogs of a property's lists (market values, adjustments, improvements): one shape, the list's own
// captions and amount.
class TListaImmobileForm : public QDialog {
    Q_OBJECT
public:
    TListaImmobileForm(
        TipoListaImmobile tipo, const TabelleValutazione &tabelle, qint64 nIdImmobile, QWidget *parent = nullptr);

    const TabelleValutazione fPraticaForm;
    ListaImmobile Lista;

    QTableView *cxGrid = nullptr;
    ModelloGrigliaValutazione *cxGridModel = nullptr;
    QLabel *cxGridVuota = nullptr;
    // Null unless the dialog shows the market values.
    QCheckBox *cxDBCheckBoxNONINSERIREVALORIOMI = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    MenuRighe Menu;

    void FormShow();
    void cxButtonOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void dopoComando();

    // Declared after Lista, so it is destroyed before the dataset it points to; keep this order.
    std::unique_ptr<DataSource> m_lista;
    std::unique_ptr<DataSource> m_immobili;
    // Set by the first show event, so that FormShow runs once.
    bool m_mostrata = false;
};
