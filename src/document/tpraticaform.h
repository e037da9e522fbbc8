#pragma once

#include "document/azionipratica.h"
#include "document/fogliostimalibera.h"
#include "document/layoutpratica.h"
#include "document/modelloalbero.h"
#include "document/parentesistampa.h"
#include "document/registroelementi.h"
#include "document/servizivalutazionefinestra.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"
#include "store/gestoripratica.h"
#include "valuation/componenticostapproach.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QWidget>
#include <functional>
#include <memory>

class DataSource;
class PrivacyStampaGuard;
class ValutazioneFinestra;
class FinestraPrincipale;
class QStackedWidget;
class QTimer;
class QTreeView;
class QVBoxLayout;
class RegistroDocumenti;

// The window of one open document: a child of the main window's document area. It owns the document's
// tables (through its DocumentoPratica), binds its pages to them and carries the 54 commands.
class TPraticaForm : public QWidget,
                     public FinestraDocumento,
                     public OperazioniParentesiStampa,
                     public GestoriFinestra {
    Q_OBJECT
public:
    explicit TPraticaForm(FinestraPrincipale &principale, QWidget *parent = nullptr);
    ~TPraticaForm() override;

    // First set-up, once, after cArchivioPath and cNomeFilePraticaQV are assigned.
    void InizializzaDocumento();
    // Applies the court or ordinary layout; once, after InizializzaDocumento.
    void SettaPratica();

    // Runs command nAction (1..54) with its parameters; false when the number is out of range or the action
    // is disabled.
    bool Trafficator(int nAction, const QString &cFileName, int nIDImmobile, int nIDLotto);

    // The action list in command order.
    const QList<AzionePratica *> &ActionList1() const { return m_azioni; }
    AzionePratica *azione(int nNumero) const;
    // Installs the handler of a command and enables it.
    using GestoreAzione = std::function<void(AzionePratica &)>;
    void ImpostaGestore(int nNumero, GestoreAzione gestore);

    // Runs a print, composition or export command's work inside the print bracket.
    void EseguiInParentesiStampa(AzionePratica &azione, const std::function<void(ParentesiStampa &)> &lavoro);

    void AbilitaDataSource(bool lAbilita);
    DataSource *dataSource(const QString &cSuffisso) const;

    // A new document filled from a RU.N.O. file or a PDF survey: the default property gives way to the
    // imported data. False when nothing was imported.
    bool ImportaPraticaRUNO(const QString &cFileName);
    bool ImportaVisura(const QString &cFileName);

    // The document name shown in the save question: the file name without folder and extension.
    QString NomeDocumento() const;

    // Navigation tree.
    void PopolaAlberoImmobili(int nIDToExpand, bool lAppendiImmobile, int nTipo, bool lChiamanteAppendiLotto);
    void HideNodesByTipologia();
    int IdLottoNodoFocalizzato() const;
    QModelIndex nodoFocalizzato() const;
    void focalizzaNodo(const QModelIndex &nodo);
    // Back to the node after a failed focus change; the node is opened again.
    void tornaAlNodo(const QModelIndex &nodo);
    ModelloAlberoImmobili &albero() { return m_albero; }
    // The focus handler of the tree: runs at once for the nodes given (either may be invalid).
    void cxTreeListIMMOBILIFocusedNodeChanged(const QModelIndex &precedente, const QModelIndex &nuovo);

    // Named elements of the pages and the pages themselves.
    RegistroElementi &elementi() { return m_elementi; }
    void mostraPagina(const QString &cNome);
    // A link of the navigation bar, as a click activates it.
    void dxNavBar1LinkClick(const QString &cVoce);
    QString paginaAttiva() const;
    QWidget *pagina(const QString &cNome) const { return m_pagine.value(cNome); }
    ContestoLayout contestoLayout();
    int altezzaSchermo() const;

    // FinestraDocumento
    DocumentoPratica &documento() override { return m_documento; }
    void CongelaTutto(bool lParziale) override;
    void ScongelaTutto(bool lParziale) override;

    // OperazioniParentesiStampa
    void SalvaTutto() override;
    void RiattivaNodoFocalizzato() override;
    // The OMI buttons of the values page: 1 the normal value PDF, 2 its workbook, 3 the zone's quotations of the
    // current property; the tables are written first and the window frozen meanwhile.
    void CalcoloValoreNormale(int nTipo);
    void ImpostaPrivacyStampa(bool lAttiva) override;
    void AggiornaRegistroDocumenti() override;

    // GestoriFinestra
    std::vector<LegameCampo> legamiCampi() override;
    void ClientDataSetAfterScroll(ClientDataSet &dataSet) override;
    void ImpostaGruppoDettaglio(DocTable tabella, bool lVisibile) override;
    bool AlberoConNodoFocalizzato() const override;
    QString HintStimaLibera() const override;
    void SalvaStimaLibera(const QString &cNomeFile) override;
    bool StimaLiberaModificata() const override;
    // The eleven "Apri Gestione Risorse" buttons of the section pages.
    void cxButtonIPORISORSEClick();

    FinestraPrincipale &principale() const { return m_principale; }
    // The valuation handlers bound to the tables.
    ValutazioneFinestra &valutazione() { return *m_valutazione; }

    // The valuation the pages call when a node opens (by default the window's own; nullptr restores it).
    ServiziValutazioneFinestra &serviziValutazione() { return *m_servizi; }
    void setServiziValutazione(ServiziValutazioneFinestra *servizi);
    // The free-valuation workbook of the values page.
    FoglioStimaLibera &foglioStimaLibera() { return *m_foglio; }
    void setFoglioStimaLibera(FoglioStimaLibera *foglio) { m_foglio = foglio; }
    void setRegistroDocumenti(RegistroDocumenti *elenco, QWidget *copertura);
    RegistroDocumenti *registroDocumenti() const { return m_registro; }

    // The property whose OMI quotations ClientDataSetVALORI holds (0 none).
    int nIdImmobileValoriOMI = 0;
    // The grids that files dropped on the window go to: the section grid and its attachment grid.
    QString DMTextTargetALLEGATIMASTER;
    QString DMTextTargetALLEGATIDETAIL;

    QTreeView *cxTreeListIMMOBILI = nullptr;
    QStackedWidget *cxPageControlMAIN = nullptr;
    QTimer *TimerNASCONDI = nullptr;

signals:
    // The window was freed by its close (the main window drops its sub-window).
    void chiusa();
    // The focused node of the tree changed (the main window refreshes its commands).
    void nodoCambiato();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    bool FormClose();
    void FormDestroy();
    void creaAzioni();
    void creaDataSource();
    void creaInterfaccia();
    QWidget *creaBarraNavigazione();
    void creaPagine();
    void aggiungiPagina(const QString &cNome, QWidget *pagina);
    void eseguiAzione(AzionePratica &azione);
    void applicaEsitoAlbero(const struct EsitoAlbero &esito);
    void sincronizzaVisibilitaAlbero();
    void apriPaginaNodo(const QModelIndex &nodo);
    void PopupMenuTREELISTIMMOBILIPopup(const QPoint &punto);

    FinestraPrincipale &m_principale;
    // The cost-approach row builders the schema upgrades of this document run, unless the main window gives its own.
    RigheCostApproachValutazione m_righeCostApproach;
    AmbientePratica m_ambiente;
    DocumentoPratica m_documento;
    RegistroElementi m_elementi;
    std::unique_ptr<ValutazioneFinestra> m_valutazione;
    ModelloAlberoImmobili m_albero;
    QList<AzionePratica *> m_azioni;
    QHash<int, GestoreAzione> m_gestori;
    QList<DataSource *> m_dataSources; // in the enabling order
    QHash<QString, DataSource *> m_dataSourcePerNome;
    QHash<QString, QWidget *> m_pagine;
    QPersistentModelIndex m_nodoPrecedente;
    bool m_lMostrata = false;
    // The program-wide masking switch, on for one print bracket.
    std::unique_ptr<PrivacyStampaGuard> m_privacyStampa;
    bool m_lInApertura = false;
    ServiziValutazioneDellaFinestra m_serviziPropri {*this};
    ServiziValutazioneFinestra *m_servizi = &m_serviziPropri;
    FoglioStimaLibera *m_foglio = nullptr;
    RegistroDocumenti *m_registro = nullptr;
    QWidget *m_coperturaRegistro = nullptr;
};
