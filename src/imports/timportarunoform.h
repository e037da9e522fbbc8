#pragma once

#include "imports/runo.h"

#include <QDialog>

class FinestraDocumento;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "Importazione dati da Runo": the subjects and the cadastral items of an inheritance declaration, reviewed
// and ticked, then written into the document.
class TImportaRunoForm : public QDialog {
    Q_OBJECT
public:
    TImportaRunoForm(FinestraDocumento &finestra, int nTipoImportazione, qint64 nIDImmobile, QWidget *parent = nullptr);

    // The target list (kinds 3 and 4) and the context of the readers.
    void CaricaElencoImmobili();
    ContestoRuno contesto();
    // Reads the file by its extension; false (the user told why) when it gives nothing or cannot be read.
    bool LeggiFile(const QString &cFile, LettoreTabelleRuno &lettore);
    // The tables shown in the grids.
    void MostraTabelle();

    void cxButtonOKClick();
    void cxButtonINDIETROClick();
    void SelezionaTutti(bool lSeleziona);
    // "Appendi nuovo immobile" for the current item.
    void NuovoImmobile();

    FinestraDocumento &fPraticaForm;
    int nTipoImportazione;
    qint64 nIDImmobile;
    int nTipoImmobile = 0;
    bool lResult = false;
    TabelleRuno tabelle;
    ElencoImmobiliVisura elenco;

    QStackedWidget *cxPageControlRUNO = nullptr;
    QTableWidget *cxGridSOGGETTI = nullptr;
    QTableWidget *cxGridDATICATASTALI = nullptr;
    QLabel *lblImmobile = nullptr;
    QList<QLineEdit *> dettaglioSoggetto;
    QList<QLineEdit *> dettaglioImmobile;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonINDIETRO = nullptr;

private:
    void aggiornaPulsanti();
    void rigaSoggetto(int r);
    void rigaImmobile(int r);
    void vociImmobili();
    // The read-only details of the row selected in a grid.
    void mostraDettaglio(
        QTableWidget *griglia, ClientDataSet &tabella, const QList<QLineEdit *> &campi, const QStringList &nomi);
};

// The entry of the import: nTipo 1 subjects, 2 parcels of nIdImmobile, 3 wizard, 4 wizard from the lot. True
// when the dialog was confirmed and the data written.
bool EseguiImportazioneRuno(FinestraDocumento &finestra, const QString &cFile, int nTipo, qint64 nIdImmobile,
    LettoreTabelleRuno &lettore = LettoreTabelleRunoPredefinito());
