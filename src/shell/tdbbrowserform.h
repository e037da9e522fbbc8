#pragma once

#include "common/modificheinsospeso.h"
#include "platform/dataset/clientdataset.h"

#include <QDialog>

class DataSetTableModel;
class QTableView;

// "Database Browser": any table file of the program opened, its records edited in a grid and saved back in
// the binary form, after asking, with the previous file kept as ".bak".
class TDBBrowserForm : public QDialog {
    Q_OBJECT
public:
    // "Chiudi", Escape and the window's close ask before unsaved edits are dropped.
    void reject() override;
    TDBBrowserForm(const QString &cCartella, const QString &cSystemPath, QWidget *parent = nullptr);

    bool lResult = false;
    QString cFileName;
    QString cCartellaIniziale;
    ClientDataSet ClientDataSetBROWSER;
    QTableView *cxGridBROWSER = nullptr;

    // Opens the file (a damaged one gives its Italian error and leaves the browser as it was).
    void Apri(const QString &cFile);
    void ApriClick();
    void SalvaClick();

private:
    DataSetTableModel *m_modello = nullptr;
    ModificheInSospeso m_modifiche;
};

// True when a file was saved.
bool ApriDBBrowser(const QString &cCartella, const QString &cSystemPath);
