#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDialog>
#include <QString>

class DataSource;
class EditorRichText;
class FormatBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Editor": the rich text of one node of a report tree (a document's or a template's), edited in place on the
// caller's node table; the previous and next buttons move that table. The zoom enlarges the view only: the
// stored text keeps its sizes.
class TEditorForm : public QDialog {
    Q_OBJECT
public:
    TEditorForm(DataSource *sorgente, const QString &cSystemPath, QWidget *parent = nullptr);

    void Zoom(int nPassi);
    void Precedente();
    void Successivo();
    void Chiudi();

    int nZoom = 0;
    QLabel *cxDBLabelTITOLO = nullptr;
    EditorRichText *cxDBRichEditTESTO = nullptr;
    FormatBar *barra = nullptr;
    QPushButton *cxButtonPIU = nullptr;
    QPushButton *cxButtonMENO = nullptr;
    QPushButton *cxButtonPREC = nullptr;
    QPushButton *cxButtonSUCC = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

protected:
    void reject() override;

private:
    void aggiornaTitolo();
    DataSource *m_sorgente;
};
void MostraEditorEsteso(DataSource *sorgente, const QString &cSystemPath, QWidget *parent = nullptr);

// The paragraph text of the report tree edited in place: the format bar with its "Variabili" menu (the report
// placeholders) over the rich-text editor cxDBRichEditTESTO bound to TESTO, with live spelling.
class EditorRichText;
struct EditorParagrafo {
    QWidget *pannello;
    EditorRichText *editor;
    QWidget *variabili; // the button of the placeholders menu
};
EditorParagrafo CreaEditorParagrafo(DataSource *sorgente, const QString &cSystemPath, QWidget *parent = nullptr);

// "Modifica relazione": a report template of the folder PERIZIE, its tree of chapters and paragraphs with their
// titles and texts; saved over its file or under a new template name.
class TModificaPeriziaForm : public QDialog {
    Q_OBJECT
public:
    TModificaPeriziaForm(const QString &cFileName, const QString &cSystemPath, QWidget *parent = nullptr);
    ~TModificaPeriziaForm() override;

    // The tree commands on the current node.
    void AppendiCapitolo();
    void AppendiParagrafo();
    void Inserisci();
    void Duplica();
    void Elimina();
    void Sposta(bool lSu);
    void Salva();
    // The new template's path, empty when nothing was saved.
    QString SalvaConNome();
    void Chiudi();
    // The tree shown again from the table, the current node focused.
    void PopolaAlbero();

    QString cFileName;
    QString cSystemPath;
    ClientDataSet ClientDataSetPERIZIA;
    DataSource *DataSourcePERIZIA = nullptr;
    QTreeWidget *cxDBTreeListPERIZIA = nullptr;
    QLineEdit *cxDBTextEditDESCRIZIONE = nullptr;
    EditorRichText *cxDBRichEditTESTO = nullptr;
    FormatBar *barra = nullptr;
    QPushButton *cxButtonSALVA = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

signals:
    // A template was saved under a new name: the main window's template menus are built again.
    void modelliCambiati();

protected:
    void reject() override;

private:
    qint64 idCorrente() const;
    qint64 campo(const char *nome) const;
    void appendi(qint64 nPadre, int nTipo, const QString &cDescrizione);
    void nodoScelto(QTreeWidgetItem *nodo);
    bool m_lPopola = false;
};
// Opens the editor on a template; onCambiati runs after a save under a new name.
void ModificaModelloPerizia(
    const QString &cFile, const QString &cSystemPath, const std::function<void()> &onCambiati = {});

// "Modifica testi base": one base text (RTF file) edited and saved.
class TModificaTestiBaseForm : public QDialog {
    Q_OBJECT
public:
    TModificaTestiBaseForm(const QString &cFileName, const QString &cSystemPath, QWidget *parent = nullptr);
    void Salva();
    void Chiudi();
    QString cFileName;
    EditorRichText *cxDBRichEditTESTO = nullptr;
    FormatBar *barra = nullptr;
    QPushButton *cxButtonSALVA = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

protected:
    void reject() override;
};
void ModificaTestoBase(const QString &cFile, const QString &cSystemPath);
