#pragma once

#include "document/tabellearchivio.h"

#include <QString>
#include <functional>

class DocumentoPratica;
class QLabel;
class QLineEdit;
class QCheckBox;

// The archive editors of the system folder. With no document window each maintains its table (the main
// window's "Tabelle di sistema"); with one it becomes a picker that copies chosen rows into the document or
// returns a chosen text. Every entry routine loads the table, shows the form through the modal runner and
// frees it; a missing or damaged archive file raises the engine's error before anything is shown.

// Easements and other documents: ticks stored in SELEZIONATO, the table written back on "OK" in both modes.
class TTabellaSelezioneForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    struct Definizione {
        QString cTitolo;
        QString cFile;
        QString cNuovaDescrizione;
        QString cDomandaElimina;
        bool lNote; // DESCRIZIONE as a line and NOTE as a memo, else DESCRIZIONE as a memo
        // The pick: appends the ticked rows to the document and writes the archive.
        std::function<int(
            ClientDataSet &archivio, const QString &cPercorso, DocumentoPratica &documento, qint64 nIDImmobile)>
            preleva;
    };
    TTabellaSelezioneForm(const Definizione &definizione, const AmbienteArchivi &ambiente, FinestraDocumento *finestra,
        QWidget *parent = nullptr);
    void AppendiClick() override;
    void EliminaClick() override;
    void OKClick() override;

private:
    Definizione m_definizione;
    FinestraDocumento *m_finestra;
    QString m_cPercorso;
};

class TTabellaServituForm : public TTabellaSelezioneForm {
    Q_OBJECT
public:
    TTabellaServituForm(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent = nullptr);
};

class TTabellaAltraDocumentazioneForm : public TTabellaSelezioneForm {
    Q_OBJECT
public:
    TTabellaAltraDocumentazioneForm(
        const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent = nullptr);
};

class TTabellaVincoliForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaVincoliForm(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent = nullptr);
    void OKClick() override;

protected:
    void FormClose(int nRisultato) override;

private:
    FinestraDocumento *m_finestra;
    QString m_cPercorso;
};

// Surface weighting criteria, or one surface scheme; as a picker it writes into a surfaces dataset.
class TTabellaCriteriSuperficiForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaCriteriSuperficiForm(const AmbienteArchivi &ambiente, ClientDataSet *superfici, bool lMultipla,
        const QString &cSchema, QWidget *parent = nullptr);
    void OKClick() override;
    QLabel *lblNota = nullptr;

protected:
    void FormClose(int nRisultato) override;

private:
    ClientDataSet *m_superfici;
    bool m_lMultipla;
    QString m_cPercorso;
};

// Professionals and judges: a grid of names and the personal data in tabs.
class TTabellaPersoneForm : public TTabellaArchivioForm {
    Q_OBJECT
protected:
    TTabellaPersoneForm(const QString &cTitolo, const QString &cFile, const AmbienteArchivi &ambiente,
        FinestraDocumento *finestra, QWidget *parent);
    // The tabs of the detail area; the professionals add theirs.
    void creaSchede(bool lProfessionista);
    void appendiSoggetto(const std::function<void(ClientDataSet &)> &valori);
    void FormClose(int nRisultato) override;
    FinestraDocumento *m_finestra;
    QString m_cPercorso;
    class QTabWidget *m_schede = nullptr;
    class QLineEdit *m_cognome = nullptr;
};

class TTabellaProfessionistiForm : public TTabellaPersoneForm {
    Q_OBJECT
public:
    TTabellaProfessionistiForm(
        const AmbienteArchivi &ambiente, FinestraDocumento *finestra, bool lSemina, QWidget *parent = nullptr);
    ~TTabellaProfessionistiForm() override;
    void AppendiClick() override;
    void OKClick() override;
    void InserisciImmagineClick();
    void EliminaImmagineClick();
    // Professionals received from the studio companion, appended to the table.
    void AppendiProfessionisti(ClientDataSet &ricevuti);
    // The professionals editor open now, for the studio companion's reply; none when closed.
    static TTabellaProfessionistiForm *aperto();
    QLabel *imgFirma = nullptr;

private:
    void mostraFirma();
};

class TTabellaGiudiciForm : public TTabellaPersoneForm {
    Q_OBJECT
public:
    TTabellaGiudiciForm(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent = nullptr);
    void AppendiClick() override;
    void OKClick() override;
};

class TTabellaQuesitoCTUForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaQuesitoCTUForm(const AmbienteArchivi &ambiente, bool lArchivio, QWidget *parent = nullptr);
    ~TTabellaQuesitoCTUForm() override;
    void AppendiClick() override;
    void EliminaClick() override;
    void OKClick() override;
    QString cRisultato;
    QCheckBox *chkDefault = nullptr;

protected:
    void FormClose(int nRisultato) override;

private:
    QString m_cPercorso;
    std::function<void()> m_scollegaDefault;
};

class TTabellaMetodoStimaForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaMetodoStimaForm(
        const AmbienteArchivi &ambiente, FinestraDocumento *finestra, int nMetodo, QWidget *parent = nullptr);
    void DoppioClickGriglia(int nRiga) override;
    void OKClick() override;
    QString cRisultato;

protected:
    void FormClose(int nRisultato) override;

private:
    QString m_cPercorso;
};

class TTabellaDocumentazioneOccorrenteForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaDocumentazioneOccorrenteForm(const AmbienteArchivi &ambiente, QWidget *parent = nullptr);
    void AppendiClick() override;
    void SpostaClick(bool lSu);
    // Prints the check list with the settings given and opens it; returns the file written.
    QString StampaClick(const struct ImpostazioniCheckList &impostazioni);
    QPushButton *btnStampa = nullptr;
    QAction *btnSpostaSu = nullptr;
    QAction *btnSpostaGiu = nullptr;

protected:
    void FormClose(int nRisultato) override;

private:
    QString m_cPercorso;
};

class TTabellaZoneUrbanisticheForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaZoneUrbanisticheForm(const AmbienteArchivi &ambiente, qint64 nIdComune, const QString &cComune,
        qint64 nIdZona, QWidget *parent = nullptr);
    void AppendiClick() override;
    void EliminaClick() override;
    void OKClick() override;
    void DoppioClickGriglia(int nRiga) override;
    QString cRisultato;
    QLineEdit *edtComune = nullptr;

private:
    qint64 m_nIdComune;
    QString m_cPercorso;
};

// The entry routines.
void MostraTabellaServitu(const AmbienteArchivi &ambiente, FinestraDocumento *finestra);
void MostraTabellaAltraDocumentazione(const AmbienteArchivi &ambiente, FinestraDocumento *finestra);
void ApriTabellaVincoli(const AmbienteArchivi &ambiente, FinestraDocumento *finestra);
// With a document the picks go into its SUPERFICI; without, the criteria or the scheme file are edited.
void MostraCriteriSuperfici(
    const AmbienteArchivi &ambiente, FinestraDocumento *finestra, bool lMultipla, const QString &cSchema);
void MostraCriteriSuperficiDataset(
    const AmbienteArchivi &ambiente, ClientDataSet &superfici, bool lMultipla, const QString &cSchema);
void ApriTabellaProfessionisti(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, bool lSemina);
void ApriTabellaGiudici(const AmbienteArchivi &ambiente, FinestraDocumento *finestra);
QString ApriTabellaQuesitoCTU(const AmbienteArchivi &ambiente, bool lArchivio, bool lNuovaPratica);
QString ApriTabellaMetodoStima(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, int nMetodo);
void ApriTabellaDocumentazioneOccorrente(const AmbienteArchivi &ambiente, FinestraDocumento *finestra);
QString SelezionaZonaUrbanistica(
    const AmbienteArchivi &ambiente, qint64 nIdComune, const QString &cComune, qint64 nIdZona);

// What the editors borrow, as an open document holds it from the main window.
AmbienteArchivi AmbienteArchiviPratica(FinestraDocumento &finestra);
// The focused property of a document window: IDUNICO of its current IMMOBILI row.
qint64 IdImmobileFocalizzato(FinestraDocumento &finestra);
