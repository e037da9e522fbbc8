#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDialog>
#include <QPointer>

class DataSource;
class DocumentoPratica;
class FieldBinding;
class MemoBinding;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Dettaglio edificio/complesso": the building of the focused property, the choice of an existing building
// for a property without one, and the deletion of a building. Works on its own copies of IMMOBILI.XML and
// STABILI.XML of the working folder; the window's properties are changed only by a deletion.
class TDettaglioStabileForm : public QDialog {
    Q_OBJECT
public:
    // immobili: the window's properties, the focused one current.
    TDettaglioStabileForm(ClientDataSet &immobili, const QString &cArchivioPath, QWidget *parent = nullptr);
    ~TDettaglioStabileForm() override;

    // Loads the tables and chooses the mode; false when the user cancels (the dialog is not shown).
    bool CaricaStabili();

    int nResult = 0;
    bool lSelezione = false;

    ClientDataSet ClientDataSetIMMOBILI;
    ClientDataSet ClientDataSetSTABILI;

    QTreeWidget *cxTreeListIMMOBILI;
    QGroupBox *GroupDettagli;
    QCheckBox *cxDBCheckBoxCOMPLESSOIMMOBILIARE;
    QTabBar *cxTabControlSTABILE;
    QGroupBox *GroupDESCRIZIONE;
    QToolButton *ButtonDESCRIZIONE;
    QPlainTextEdit *cxDBMemoDESCRIZIONE;
    QPlainTextEdit *cxDBMemoSTATOCONSERVAZIONE;
    QPlainTextEdit *cxDBMemoIMPIANTITECNOLOGICI;
    QPlainTextEdit *cxDBMemoFINITURE;
    QPlainTextEdit *cxDBMemoZONA;
    QPlainTextEdit *cxDBMemoPARTICOMUNI;
    QLabel *LabelZONA;
    QToolButton *ButtonZONA;
    QPushButton *ButtonELIMINA;
    QPushButton *ButtonOK;
    QPushButton *ButtonAnnulla;

    // The long-text editor of a memo (its "Modifica avanzata" button), by the memo.
    void ModificaAvanzata(QPlainTextEdit *memo);
    void ButtonOKClick();
    void ButtonELIMINAClick();
    void AggiornaLayout();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AggiungiNodoStabile();
    void cxTreeListIMMOBILIFocusedNodeChanged(QTreeWidgetItem *nodo);
    QWidget *rigaMemo(QPlainTextEdit *memo, QToolButton **pulsante = nullptr);
    bool complesso() const;

    ClientDataSet &m_immobiliFinestra;
    QString m_cArchivioPath;
    int m_nIdImmobile = 0;
    DataSource *m_source;
    QList<QPair<QPlainTextEdit *, QString>> m_memo;
    bool m_mostrato = false;
};

// Opens the dialog on the current property of immobili: 0 when nothing is to change, a building id after "OK"
// on its details, minus a building id after the choice of an existing building.
int ApriDettaglioStabile(ClientDataSet &immobili, const QString &cArchivioPath);

// "Dati edificio/complesso" of the property page: writes every table, runs the dialog and writes the chosen
// building into IDSTABILE of the current property (posted), opening the dialog again after a choice.
void EseguiDettaglioStabile(DocumentoPratica &documento);
// The same on the window's properties, whose file IMMOBILI.XML the caller has written.
void EseguiDettaglioStabile(ClientDataSet &immobili, const QString &cArchivioPath);
