#pragma once

#include "common/configurazione.h"
#include "common/stileinterfaccia.h"
#include "common/tabellericerca.h"
#include "document/finestraprincipale.h"
#include "shell/tabellesistema.h"

#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QProgressBar;
class QTimer;
class QToolBar;
class BloccoDocumento;

// The main window: the frame of the document windows, with the menus, the toolbar and the status bar. It
// owns the program-wide configuration and the shared lookup tables, and hands them on.
class TMainForm : public QMainWindow, public FinestraPrincipale {
    Q_OBJECT
public:
    // Runs the creation steps: folders, recent documents, skin.
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Start-up upgrades of the system tables, run by the first show before the lookup tables are loaded.
    using AggiornamentiAvvio = std::function<void(const Configurazione &)>;
    void setAggiornamentiAvvio(AggiornamentiAvvio aggiornamenti) { m_aggiornamentiAvvio = std::move(aggiornamenti); }
    // The periodic update check; until it is set the schedule alone is kept.
    void setAvviaAutoUpdate(std::function<QString()> avvia) { m_avviaAutoUpdate = std::move(avvia); }
    // The command-line arguments, without the program.
    void setParametri(const QStringList &aParametri) { m_aParametri = aParametri; }

    // The new-document wizard on the new working folder; false when it was cancelled. Until it is set every
    // new document goes on with the tables as created.
    using WizardPratica = std::function<bool(const QString &cDir)>;
    void setWizardPratica(WizardPratica wizard) { m_wizardPratica = std::move(wizard); }

    Configurazione &configurazione() { return m_configurazione; }
    TabelleRicerca &tabelleRicerca() { return m_tabelleRicerca; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    // Status panel 2: the progress bar of long operations, hidden when idle.
    QProgressBar *cxProgressBar1() const { return m_cxProgressBar1; }
    QTimer *TimerOpen() const { return m_TimerOpen; }
    const QStringList &elencoRecenti() const { return m_elencoRecenti; }
    bool terminato() const { return m_lTerminato; }

    // The status panels: 0 the hint, 1 the version, 2 the progress bar, 3 the keyboard state.
    QWidget *pannelloStato(int nPannello) const;

    // Writes the application's hint into status panel 0, except the command hints of the data forms.
    void ShowHint(const QString &cHint);

    // The first show's start-up steps; runs once.
    void FormShow();
    void TimerOpenTimer();

    // The document windows, in the order of the document area, and the active one (none without windows).
    QList<TPraticaForm *> finestrePratica() const;
    TPraticaForm *finestraAttiva() const;
    // Asks the studio companion for clients and owners, or for one consultant (lSingolo).
    void RichiediCompagno(bool lSingolo) override;
    // The companion's accepted answer taken into the active document, or into the professionals archive.
    void RispostaCompagno(bool lSingolo);
    class CompagnoStudio *compagno() const { return m_compagno; }
    QMdiSubWindow *sottofinestra(TPraticaForm *finestra) const;
    // The items of the recent list in the File menu and of the window list in the Window menu.
    const QList<QAction *> &vociRecenti() const { return m_vociRecenti; }
    const QList<QAction *> &vociFinestre() const { return m_vociFinestre; }

    void btnNuovoClick();
    void btnNuovoDaRUNOClick();
    void btnNuovoDaVisuraClick();
    // Document open (the open command's routine): the sender tells where the file name comes from.
    void btnApriClick(QObject *sender);
    // Save (btnSalva) or save as (btnSalvaConNome) of the active document window.
    void btnSalvaClick(QObject *sender);
    void btnChiudiClick();
    void btnEsciClick();
    void btnWindowsGetData();
    void btnWindowsClick(QAction *voce);
    void BtnFinestreOrizzontaliClick();
    void brnFinestreVerticaliClick();
    void btnFinestreCascataClick();
    void btnManualeClick();

    // Sends the command of a fixed button or of a generated base-text item to the active document window.
    void btnCallTrafficatorClick(QAction *sender);
    // Rebuilds a per-lot submenu from the active window's tree.
    void dxBarSubItemSTAMPASCHEDEVALUTAZIONEPopup(QMenu *sottomenu);
    void siSTAMPEPopup();
    void UpdateItems();

    // FinestraPrincipale
    const Configurazione &configurazione() const override { return m_configurazione; }
    AmbientePratica ambientePratica() override;
    AppuntiPrincipale appunti() override
    {
        return {m_tabelleRicerca.ClientDataSetSOGGETTICOPIA, m_tabelleRicerca.ClientDataSetALLEGATIAPPOGGIO};
    }
    void CambiaNumeroFinestre(int nDelta) override;
    void AggiungiAElencoFinestre(TPraticaForm &finestra) override;
    void RimuoviDaElencoFinestre(TPraticaForm &finestra) override;
    void SalvaPratica(TPraticaForm &finestra) override;
    bool NascondiPannelloDopoApertura() const override { return lHideGroupBox; }
    void NascondiPannelloCopertura() override;
    // Folder submenus: rebuilt from the files of cPath; each item keeps the full path in its data.
    void AggiungiMenu(QMenu *Sender, const QString &cPath, const QString &cExt, const QString &cExt2);
    // The four folder submenus of the start-up.
    void AggiornaMenuCartelle();
    void btnModificaPerizieClick(QAction *sender);
    void btnModificaTestiBaseClick(QAction *sender);
    void btnModificaSchemiSuperficiClick(QAction *sender);
    void btnNuovaPeriziaClick();
    void btnCreaNuovoTestoBaseClick();
    void btnCreaNuovoSchemaSuperficiClick();
    void btnConvertiVisureXLSClick();
    void btnUltimeNovitaClick();
    // "Ricerca aggiornamenti su internet ...": the update wizard; the schedule records today unless it was left
    // without a result; a downloaded setup's folder is shown.
    void btnRicercaAggiornamentiInternetClick();
    // "Apri ticket di assistenza tecnica ..." and "Avvia assistenza remota ...".
    void btnAssistenzaClick();
    void btnAssistenzaRemotaClick();
    // What the archive editors borrow from this window.
    AmbienteArchivi ambienteArchivi();
    ServiziStrumenti &serviziStrumenti() { return m_serviziStrumenti; }

    StiliInterfaccia cxStyleRepositoryMAIN;
    QString cFileNameParametro;
    int nMdiChilds = 0;
    QSet<QAction *> m_comandiCollegati;
    QList<QAction *> m_comandi; // every command of the menus and the toolbar
    bool lHideGroupBox = false;

    // The command objects: each is both a menu item and, where the toolbar has it, a toolbar button.
    QAction *btnNuovo = nullptr;
    QAction *btnNuovoDaRUNO = nullptr;
    QAction *btnNuovoDaVisura = nullptr;
    QAction *btnApri = nullptr;
    QAction *btnChiudi = nullptr;
    QAction *btnSalva = nullptr;
    QAction *btnSalvaConNome = nullptr;
    QAction *btnEsci = nullptr;
    QAction *btnMRUItem = nullptr; // marks the place of the recent documents, at the end of the File menu
    QAction *btnTaglia = nullptr;
    QAction *btnCopia = nullptr;
    QAction *btnIncolla = nullptr;
    QAction *btnDuplica = nullptr;
    QAction *btnAppendi = nullptr;
    QAction *btnInserisci = nullptr;
    QAction *btnElimina = nullptr;
    QAction *btnSpostaSu = nullptr;
    QAction *btnSpostaGiu = nullptr;
    QAction *btnImportazioneDaAltraPraticaRI3 = nullptr;
    QAction *btnImportaComparabiliDaAltraPraticaRI3 = nullptr;
    QAction *btnImportazioneRUNO = nullptr;
    QAction *btnImportazioneLUMACONSULENTE = nullptr;
    QAction *btnImportazioneLUMA = nullptr;
    QAction *btnImportaVisura = nullptr;
    QAction *btnImportaVisuraXML = nullptr;
    QAction *btnCambiaPerizia = nullptr;
    QAction *btnStampaRelazione = nullptr;
    QAction *btnStampaAllegati = nullptr;
    QAction *btnStampaRelazioneAllegati = nullptr;
    QAction *btnStampaSchedeImmobili = nullptr;
    QAction *btnStampaSchedeValutazione = nullptr;
    QAction *btnStampaSchedeValutazioneRiepilogo = nullptr;
    QAction *btnStampaCalcoloMCA = nullptr;
    QAction *btnStampaFascicoloComparabiliMCA = nullptr;
    QAction *btnComponiRelazione = nullptr;
    QAction *btnComponiSchedeImmobili = nullptr;
    QAction *btnComponiSchedeValutazione = nullptr;
    QAction *btnComponiSchedeValutazioneRiepilogo = nullptr;
    QAction *btnEsportaSchedeValutazione = nullptr;
    QAction *btnEsportaSchedeValutazioneRiepilogo = nullptr;
    QAction *btnStampaBrogliaccioImmobili = nullptr;
    QAction *btnEsportaBrogliaccioImmobiliXLS = nullptr;
    QAction *btnStampaDocumentazioneOccorrente = nullptr;
    QAction *btnStampaCheckListSopralluogo = nullptr;
    QAction *btnImpostazioni = nullptr;
    QAction *btnConvertiVisureXLS = nullptr;
    QAction *btnDatabaseBrowser = nullptr;
    QAction *btnInformazioniSistema = nullptr;
    QAction *btnRicercaAggiornamenti = nullptr;
    QAction *BtnFinestreOrizzontali = nullptr;
    QAction *brnFinestreVerticali = nullptr;
    QAction *btnFinestreCascata = nullptr;
    QAction *btnWindows = nullptr; // marks the place of the window list in the Window menu
    QAction *btnManuale = nullptr;
    QAction *btnAssistenzaRemota = nullptr;
    QAction *btnTicketAssistenza = nullptr;
    QAction *btnUltimeNovita = nullptr;
    QAction *btnInformazioni = nullptr;

    // Menus of the menu bar, and the submenus other commands fill.
    QMenu *siFILE = nullptr;
    QMenu *siMODIFICA = nullptr;
    QMenu *siOPERAZIONI = nullptr;
    QMenu *siSTAMPE = nullptr;
    QMenu *siSTRUMENTI = nullptr;
    QMenu *siFINESTRA = nullptr;
    QMenu *siHELP = nullptr;
    QMenu *dxBarSubItemSTAMPASCHEDEIMMOBILI = nullptr;
    QMenu *dxBarSubItemSTAMPASCHEDEVALUTAZIONE = nullptr;
    QMenu *dxBarSubItemSTAMPACALCOLOMCA = nullptr;
    QMenu *dxBarSubItemFASCICOLOCOMPARABILIMCA = nullptr;
    QMenu *dxBarSubItemCOMPONISCHEDEIMMOBILI = nullptr;
    QMenu *dxBarSubItemCOMPONISCHEDEVALUTAZIONE = nullptr;
    QMenu *dxBarSubItemESPORTASCHEDEVALUTAZIONE = nullptr;
    QMenu *dxBarSubItemSTAMPEUTILITA = nullptr;
    QMenu *dxBarSubItemCOMPONITESTIBASE = nullptr;
    QMenu *dxBarSubItemMODIFICAPERIZIE = nullptr;
    QMenu *dxBarSubItemMODIFICATESTIBASE = nullptr;
    QMenu *dxBarSubItemMODIFICASCHEMISUPERFICI = nullptr;
    QMenu *dxBarSubItemTABELLESISTEMA = nullptr;
    QMenu *dxBarSubItemCONVERTIVISURE = nullptr;
    QMenu *dxBarSubItemASSISTENZA = nullptr;
    QToolBar *Toolbar = nullptr;
    // Covers the document area while a window is being built.
    QWidget *cxGroupBoxNASCONDI = nullptr;
    // Files the last save left out, one line "- " + name + CR LF each.
    QString cFileInUso;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void salva(TPraticaForm &finestra, bool lConNome);
    // The lock of a save's new file name; false, having said why, when another window or program holds it.
    bool bloccoDestinazione(
        TPraticaForm &finestra, const QString &cDestinazione, std::unique_ptr<BloccoDocumento> &blocco);
    void apriNuovoDaFile(QAction *comando, const QString &cFile);
    void aggiungiARecenti(const QString &cFile);
    void rimuoviDaRecenti(const QString &cFile);
    void affianca(bool lOrizzontale);
    void creaSottomenuLotti();
    void collegaComandi();
    void creaComandi();
    // Connects a command to its handler; a command never connected stays disabled (no item is silent).
    template <typename Gestore> void collega(QAction *comando, Gestore gestore)
    {
        connect(comando, &QAction::triggered, this, gestore);
        m_comandiCollegati.insert(comando);
    }
    void disabilitaComandiSenzaGestore();
    // The main window's command is routed to the active document's command nAzione, which has a handler.
    bool comandoDocumentoPronto(int nAzione) const;
    void creaMenu();
    void creaToolbar();
    void creaBarraStato();
    void creaMenuTabelleSistema();
    void mostraElencoRecenti();
    void aggiornaStatoTastiera();

    Configurazione m_configurazione;
    TabelleRicerca m_tabelleRicerca;
    ServiziStrumenti m_serviziStrumenti;
    AggiornamentiAvvio m_aggiornamentiAvvio;
    std::function<QString()> m_avviaAutoUpdate;
    QStringList m_aParametri;
    WizardPratica m_wizardPratica;
    QStringList m_elencoRecenti;
    QList<QAction *> m_vociRecenti;
    QList<QAction *> m_vociFinestre;
    QString m_cRecenteScelto;
    // The state the document dialogs keep between runs: the new document's name and the first folders.
    QString m_cFileNameOpenDialog;
    QString m_cInitialDirOpenDialog;
    QString m_cInitialDirSaveDialog;
    bool m_lMostrato = false;
    bool m_lTerminato = false;

    QMdiArea *m_mdiArea = nullptr;
    class CompagnoStudio *m_compagno = nullptr;
    QTimer *m_TimerOpen = nullptr;
    QWidget *m_pannelli[4] = {};
    QLabel *m_pannelloSuggerimento = nullptr;
    QLabel *m_tastoMaiuscole = nullptr;
    QLabel *m_tastoNumeri = nullptr;
    QProgressBar *m_cxProgressBar1 = nullptr;
};
