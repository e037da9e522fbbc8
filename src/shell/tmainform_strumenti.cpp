// The folder submenus and the "Strumenti" commands of the main window that need no document.
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/stileinterfaccia.h"
#include "composition/editoriperizia.h"
#include "document/formarchivi.h"
#include "document/tpraticaform.h"
#include "document/tselezioneperiziaform.h"
#include "imports/compagnostudio.h"
#include "imports/importazioni.h"
#include "platform/core/clock.h"
#include "platform/core/shellopener.h"
#include "platform/dataset/clientdataset.h"
#include "platform/registry/registry.h"
#include "platform/ui/prompter.h"
#include "platform/ui/valtorapplication.h"
#include "shell/assistenza.h"
#include "shell/autoupdate.h"
#include "shell/avvio.h"
#include "shell/compagnostudio.h"
#include "shell/infosistema.h"
#include "shell/tdbbrowserform.h"
#include "shell/timpostazioniform.h"
#include "shell/tmainform.h"
#include "store/archivisistema.h"
#include "valuation/ttabellacoeffdiffform.h"
#include "valuation/ttabellavaloricaratteristicheform.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// Joins the folder name to cSystemPath without testing that path; AggiornaMenuCartelle makes the
// test itself before calling, so that no folder is composed from an empty base.
QString CartellaSchemi(const Configurazione &c)
{
    return FileInCartella(c.cSystemPath, cCartellaSchemiSuperfici);
}

// A hook of another subsystem (the main window sets them all when it is made).
template <typename F, typename... A> void Esegui(const F &funzione, A &&...argomenti)
{
    // A hook that is not set is skipped, so its command does nothing when clicked. Whatever the
    // hook returns is dropped; callers that need the result call the hook directly after their own
    // test.
    if (funzione)
        funzione(std::forward<A>(argomenti)...);
}

} // namespace

// Composed afresh at each call. The menu handlers call it at the moment of the click, so the
// editors see the lookup tables as they are then and not as they were when the menu was built. It
// holds pointers into this window and a callback on it, so it must not outlive the window.
AmbienteArchivi TMainForm::ambienteArchivi()
{
    AmbienteArchivi a;
    a.configurazione = &m_configurazione;
    TabelleRicerca &t = m_tabelleRicerca;
    // A lookup table is lent only while it is open. For a closed one the pointer keeps the value
    // AmbienteArchivi starts with, so whoever uses the result has to allow for a table that was
    // not lent.
    if (t.ClientDataSetCOMUNIFORLOOKUP.isActive())
        a.ClientDataSetCOMUNIFORLOOKUP = &t.ClientDataSetCOMUNIFORLOOKUP;
    if (t.ClientDataSetCOMUNI.isActive())
        a.automatismi.pComuni = &t.ClientDataSetCOMUNI;
    if (t.ClientDataSetUFFICI.isActive())
        a.automatismi.pUffici = &t.ClientDataSetUFFICI;
    // The archives ask for a single consultant, hence true; RispostaCompagno later decides where
    // the answer goes.
    a.RichiediProfessionistiCompagno = [this] { RichiediCompagno(true); };
    return a;
}

void TMainForm::RichiediCompagno(bool lSingolo)
{
    // The companion object must have been made before any command or archive can reach this call,
    // as the pointer is used untested.
    m_compagno->Richiedi(lSingolo);
}

// The destination is chosen when the answer arrives, not when the request was made: it depends on
// which windows are open at that moment. With neither an active document nor an open professionals
// archive the answer is not taken in.
void TMainForm::RispostaCompagno(bool lSingolo)
{
    TTabellaProfessionistiForm *archivio = TTabellaProfessionistiForm::aperto();
    TPraticaForm *f = finestraAttiva();
    runReporting([&] {
        // The document wins unless the archive is the active modal window. With both open and the
        // archive modal, the data go to the archive; with the archive open but not modal, they go
        // to the document; with no document, the archive takes them in either case.
        if (f && !(archivio && QApplication::activeModalWidget() == archivio)) {
            DocumentoPratica &d = f->documento();
            // lSingolo picks both the table and the flag: true gives the PROFESSIONISTA table with
            // false, false gives the SOGGETTI table with true. The two must change together.
            Importazioni().ImportaDatiDaZavoVerediTecnico(
                lSingolo ? d.ClientDataSetPROFESSIONISTA : d.ClientDataSetSOGGETTI, !lSingolo,
                m_configurazione.cTempPath);
        } else if (archivio) {
            ImportaProfessionistiStudio(archivio->tabella(), m_configurazione.cTempPath);
        }
    });
}

// Empties the submenu and fills it again from the folder. What a click does depends on which
// submenu Sender is, so a new folder submenu needs its own branch here, or its items go to
// btnCallTrafficatorClick.
void TMainForm::AggiungiMenu(QMenu *Sender, const QString &cPath, const QString &cExt, const QString &cExt2)
{
    // The loop runs on the list returned by actions(), which is a copy, so removing items from the
    // menu does not disturb it.
    for (QAction *a : Sender->actions()) {
        Sender->removeAction(a);
        // Only the actions owned by this window are deleted, which are the ones made below. The
        // deletion is deferred because a rebuild can start from a click on one of them: "Crea
        // nuova relazione ..." reaches this point through btnNuovaPeriziaClick while its own
        // triggered signal is still being delivered.
        if (a->parent() == this)
            a->deleteLater();
    }
    for (const QString &cFile : FileMenuCartella(cPath, cExt, cExt2)) {
        auto *voce = new QAction(DidascaliaVoceFile(cFile), this);
        // The edit handlers take the path from here and not from the caption, so the caption can
        // be changed freely but the data must stay the full path.
        voce->setData(cFile);
        voce->setStatusTip(cFile);
        if (Sender == dxBarSubItemMODIFICAPERIZIE)
            connect(voce, &QAction::triggered, this, [this, voce] { btnModificaPerizieClick(voce); });
        else if (Sender == dxBarSubItemMODIFICATESTIBASE)
            connect(voce, &QAction::triggered, this, [this, voce] { btnModificaTestiBaseClick(voce); });
        else if (Sender == dxBarSubItemMODIFICASCHEMISUPERFICI)
            connect(voce, &QAction::triggered, this, [this, voce] { btnModificaSchemiSuperficiClick(voce); });
        else
            connect(voce, &QAction::triggered, this, [this, voce] { btnCallTrafficatorClick(voce); });
        Sender->addAction(voce);
    }
    // The creation item comes after the files, behind a separator, and is added even when the
    // folder gave no files. It carries no path, so its handler takes no action argument.
    auto creazione = [&](const char *nome, const QString &didascalia, void (TMainForm::*gestore)()) {
        Sender->addSeparator();
        auto *voce = new QAction(didascalia, this);
        voce->setObjectName(QLatin1String(nome));
        connect(voce, &QAction::triggered, this, gestore);
        Sender->addAction(voce);
    };
    // The compose submenu matches none of these cases and so ends with its files alone.
    if (Sender == dxBarSubItemMODIFICAPERIZIE)
        creazione("btnNuovaPerizia", QStringLiteral("Crea nuova relazione ..."), &TMainForm::btnNuovaPeriziaClick);
    else if (Sender == dxBarSubItemMODIFICATESTIBASE)
        creazione("btnCreaNuovoTestoBase", QStringLiteral("Crea nuovo testo base ..."),
            &TMainForm::btnCreaNuovoTestoBaseClick);
    else if (Sender == dxBarSubItemMODIFICASCHEMISUPERFICI)
        creazione("btnCreaNuovoSchemaSuperfici", QStringLiteral("Crea nuovo schema ..."),
            &TMainForm::btnCreaNuovoSchemaSuperficiClick);
}

// Needs the submenus to exist already. It is also run again after a new template or base text is
// made, and it rebuilds all four submenus each time.
void TMainForm::AggiornaMenuCartelle()
{
    const Configurazione &c = m_configurazione;
    // Without a system path an empty folder is handed on, here and for the schemes below, instead
    // of a path made of the folder name alone.
    const QString perizie
        = c.cSystemPath.isEmpty() ? QString() : FileInCartella(c.cSystemPath, QStringLiteral("PERIZIE"));
    const QString schemi = c.cSystemPath.isEmpty() ? QString() : CartellaSchemi(c);
    AggiungiMenu(dxBarSubItemMODIFICAPERIZIE, perizie, QStringLiteral("XML"), QString());
    AggiungiMenu(dxBarSubItemMODIFICATESTIBASE, c.cTestiPath, QStringLiteral("RTF"), QString());
    // The same folder feeds two submenus: the edit one lists RTF only, while the compose one lists
    // PDF too.
    AggiungiMenu(dxBarSubItemCOMPONITESTIBASE, c.cTestiPath, QStringLiteral("RTF"), QStringLiteral("PDF"));
    AggiungiMenu(dxBarSubItemMODIFICASCHEMISUPERFICI, schemi, QStringLiteral("CDS"), QString());
}

void TMainForm::btnModificaPerizieClick(QAction *sender)
{
    Esegui(m_serviziStrumenti.ModificaModelloPerizia, sender->data().toString());
}

void TMainForm::btnModificaTestiBaseClick(QAction *sender)
{
    Esegui(m_serviziStrumenti.ModificaTestoBase, sender->data().toString());
}

void TMainForm::btnModificaSchemiSuperficiClick(QAction *sender)
{
    // The chosen scheme goes in as the last argument; the entry in the system tables menu makes
    // the same call with an empty name.
    MostraCriteriSuperfici(ambienteArchivi(), nullptr, false, sender->data().toString());
}

void TMainForm::btnNuovaPeriziaClick()
{
    // Tested by hand because Esegui drops the result, and here the name of the new file is needed.
    if (!m_serviziStrumenti.NuovoModelloPerizia)
        return;
    const QString cFile = m_serviziStrumenti.NuovoModelloPerizia();
    // The submenus are rebuilt before the editor opens and whatever the outcome, so a new template
    // is already listed while it is being edited.
    AggiornaMenuCartelle();
    if (EsisteFileSicuro(cFile))
        Esegui(m_serviziStrumenti.ModificaModelloPerizia, cFile);
}

void TMainForm::btnCreaNuovoTestoBaseClick()
{
    if (!m_serviziStrumenti.NuovoTestoBase)
        return;
    // There is no menu refresh here because the hook set in creaMenuTabelleSistema does it before
    // returning the name. A different hook would have to do the same.
    const QString cFile = m_serviziStrumenti.NuovoTestoBase();
    if (EsisteFileSicuro(cFile))
        Esegui(m_serviziStrumenti.ModificaTestoBase, cFile);
}

void TMainForm::btnCreaNuovoSchemaSuperficiClick()
{
    const std::optional<QString> nome = Prompter::current().inputText(
        QStringLiteral("Crea schema superfici"), QStringLiteral("Nome dello schema:"), {});
    // Covers both a cancelled prompt, which gives no value, and a name made only of spaces.
    if (!nome || nome->trimmed().isEmpty())
        return;
    // The name becomes a file of the schemes' folder and nothing else.
    if (!NomeFileUtenteValido(*nome)) {
        MessaggioErrore(QStringLiteral("Il nome \"%1\" non può essere usato come nome di uno schema: non può "
                                       "contenere separatori di cartella, \"..\", caratteri di controllo né "
                                       "i caratteri \\ / : * ? \" < > |, e non può iniziare con un punto")
                            .arg(*nome));
        return;
    }
    const QString cartella = CartellaSchemi(m_configurazione);
    const QString cFile = FileInCartella(cartella, *nome + QStringLiteral(".CDS"));
    // The question is asked only when the file exists; refusing it leaves before anything is read
    // or written.
    if (EsisteFileSicuro(cFile)
        && !ConfermaOkAnnulla(QStringLiteral("Schema già esistente. Sovrascriverlo?"), MessageButton::Cancel))
        return;
    // The empty scheme written through the engine's atomic save.
    ClientDataSet vuoto;
    // EMPTY is a file without extension kept in the schemes folder itself. It is loaded and saved
    // under the new name, so a name such as "Prova" gives Prova.CDS with the same content as the
    // template.
    vuoto.loadFromFile(FileInCartella(cartella, QStringLiteral("EMPTY")));
    vuoto.saveToFile(cFile, PacketFormat::Binary);
    if (EsisteFileSicuro(cFile)) {
        // The editor and the menu refresh depend on the file being found on disk, not merely on
        // the save having returned. Only the schemes submenu is rebuilt, since nothing else has
        // changed.
        MostraCriteriSuperfici(ambienteArchivi(), nullptr, false, cFile);
        AggiungiMenu(dxBarSubItemMODIFICASCHEMISUPERFICI, cartella, QStringLiteral("CDS"), QString());
    }
}

void TMainForm::btnConvertiVisureXLSClick()
{
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Converti visura catastale"),
        m_configurazione.cDataPath, QStringLiteral("Documento PDF (*.PDF *.pdf)"));
    if (cFile.isEmpty() || !EsisteFileSicuro(cFile))
        return;
    // Paints the window at once, before the conversion starts; a plain update() would wait for the
    // event loop, which the conversion may keep busy.
    repaint();
    runReporting([&] { Importazioni().ConvertiVisuraInFoglio(cFile, ambientePratica()); });
}

void TMainForm::btnUltimeNovitaClick()
{
    if (m_configurazione.cHostServizi.isEmpty()) {
        MessaggioErrore(QStringLiteral("Indirizzo dei servizi non impostato: si indica con il valore HostServizi "
                                       "della chiave %1 nel file delle impostazioni \"%2\".")
                            .arg(cChiaveProdotto, Registry::filePath(RegistryRoot::LocalMachine)));
        return;
    }
    // The setting must hold the host alone, since the scheme is put in front of it and the path,
    // with its leading slash, after it.
    ShellOpener::current().open(QStringLiteral("https://") + m_configurazione.cHostServizi
        + QStringLiteral("/valtor_zodez_aroduzidava/factsheet/"));
}

void TMainForm::btnRicercaAggiornamentiInternetClick()
{
    // Depends on nMdiChilds being kept in step with the open document windows.
    if (nMdiChilds > 0) {
        MessaggioInformazione(
            QStringLiteral("Per eseguire la funzione di AutoUpdate è necessario chiudere tutti i documenti attivi"));
        return;
    }
    const QString cResult = AvviaAutoUpdate(m_configurazione, false);
    // Leaving here keeps the recorded date as it was, so a check without a result does not count
    // as done.
    if (cResult.isEmpty())
        return;
    RegistraControlloAggiornamenti(m_configurazione.cSystemPath, Clock::current().today());
    MostraSetupScaricato(cResult);
}

void TMainForm::btnAssistenzaClick()
{
    ApriTicketAssistenza(m_configurazione);
}

void TMainForm::btnAssistenzaRemotaClick()
{
    AvviaAssistenzaRemota(m_configurazione);
}

// Sets the hooks, connects the commands and fills the system tables submenu. The commands and the
// submenu must have been created first. It is meant for one run: a second would add every entry
// again and connect each command twice.
void TMainForm::creaMenuTabelleSistema()
{
    // The hooks capture this window and read the configuration when they are called, so a setting
    // changed later is seen without setting them again.
    m_serviziStrumenti.ApriTabellaCoeffDiff = [this](const QString &cFile) {
        ApriTabellaCoeffDiff(m_configurazione.cSystemPath, cFile, nullptr, false, {});
    };
    m_serviziStrumenti.NuovoModelloPerizia
        = [this] { return SelezioneModelloPerizia(m_configurazione, nullptr, true); };
    // Refreshes the submenus itself, so btnCreaNuovoTestoBaseClick can go straight on to the
    // editor.
    m_serviziStrumenti.NuovoTestoBase = [this] {
        const QString cFile = NuovoTestoBase(m_configurazione);
        AggiornaMenuCartelle();
        return cFile;
    };
    m_serviziStrumenti.ModificaModelloPerizia = [this](const QString &cFile) {
        ModificaModelloPerizia(cFile, m_configurazione.cSystemPath, [this] { AggiornaMenuCartelle(); });
    };
    m_serviziStrumenti.ModificaTestoBase
        = [this](const QString &cFile) { ModificaTestoBase(cFile, m_configurazione.cSystemPath); };
    m_serviziStrumenti.ApriTabellaValoriCaratteristiche
        = [](int nTipo, const QString &cDir) { ApriTabellaValoriCaratteristiche(nTipo, cDir); };

    collega(btnConvertiVisureXLS, &TMainForm::btnConvertiVisureXLSClick);
    collega(btnInformazioniSistema, [this] { MostraInfoSistema(m_configurazione); });
    collega(btnImpostazioni, [this] {
        TImpostazioniForm::Servizi servizi;
        const AmbienteArchivi ambiente = ambienteArchivi();
        servizi.comuni = ambiente.ClientDataSetCOMUNIFORLOOKUP;
        servizi.automatismi = ambiente.automatismi;
        // The documents folder is the user's own: it goes in his settings, which are read first.
        servizi.ScriviCartellaPratiche = [](const QString &cCartella) {
            // The result tells the settings window whether the folder was written. A registry
            // exception is shown and turned into false; a key that cannot be opened gives false
            // with no message from here.
            try {
                Registry utente(RegistryRoot::CurrentUser, Registry::Access::ReadWrite);
                if (!utente.openKey(cChiaveProdotto, true))
                    return false;
                utente.writeString(QStringLiteral("DataPath"), cCartella);
                return true;
            } catch (const std::exception &e) {
                MessaggioErrore(QString::fromUtf8(e.what()));
                return false;
            }
        };
        // The style of the program is one for all its windows.
        servizi.ApplicaSkin = [](bool lUseSkin) { ApplicaStileInterfaccia(lUseSkin); };
        // Copied beforehand because ApriImpostazioni receives the configuration itself and can
        // change it in place. If the folder comes back unchanged, the dialogs keep the folders
        // they last used.
        const QString cPrima = m_configurazione.cDataPath;
        ApriImpostazioni(m_configurazione, std::move(servizi));
        // A new documents folder is where the open and save dialogs start from now on.
        if (m_configurazione.cDataPath != cPrima) {
            m_cInitialDirOpenDialog = m_configurazione.cDataPath;
            m_cInitialDirSaveDialog = m_configurazione.cDataPath;
        }
    });
    collega(btnInformazioni, [] { MostraAbout(); });
    collega(btnDatabaseBrowser, [this] {
        // The browser also works with no document open: the archive path is then empty and only
        // the system folder is given.
        TPraticaForm *f = finestraAttiva();
        runReporting(
            [&] { ApriDBBrowser(f ? f->documento().cArchivioPath : QString(), m_configurazione.cSystemPath); });
    });
    collega(btnUltimeNovita, &TMainForm::btnUltimeNovitaClick);
    collega(btnRicercaAggiornamenti, &TMainForm::btnRicercaAggiornamentiInternetClick);
    collega(btnTicketAssistenza, &TMainForm::btnAssistenzaClick);
    collega(btnAssistenzaRemota, &TMainForm::btnAssistenzaRemotaClick);
    QMenu *m = dxBarSubItemTABELLESISTEMA;
    // Connects directly and not through collega, so these entries are not recorded in
    // m_comandiCollegati. The action is returned for callers that still have data to attach.
    auto voce = [this](QMenu *menu, const char *nome, const QString &didascalia, std::function<void()> azione) {
        QAction *a = menu->addAction(didascalia);
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, std::move(azione));
        return a;
    };
    voce(m, "btnTabellaComuni", QStringLiteral("Comuni (e zone urbanistiche) ..."),
        [this] { ApriTabellaComuni(ambienteArchivi(), m_tabelleRicerca.ClientDataSetCOMUNI); });
    voce(m, "btnTabellaQualitaTerreni", QStringLiteral("Qualità dei terreni ..."),
        [this] { ApriTabellaQualitaTerreni(ambienteArchivi(), m_tabelleRicerca.ClientDataSetQUALITATERRENI); });
    voce(m, "btnTabellaCriteriSuperfici", QStringLiteral("Criteri di ponderazione (superficie commerciale) ..."),
        [this] { MostraCriteriSuperfici(ambienteArchivi(), nullptr, false, QString()); });
    QMenu *coefficienti = m->addMenu(QStringLiteral("Coefficienti di differenziazione (valore ordinario)"));
    coefficienti->setObjectName(QStringLiteral("dxBarSubItemCOEFFICIENTI"));
    // Only the file name is given; the hook adds the system path. The hook is looked up at the
    // click, so one replaced meanwhile is honoured.
    voce(coefficienti, "btnCoefficientiFabbricati", QStringLiteral("Fabbricati ..."),
        [this] { Esegui(m_serviziStrumenti.ApriTabellaCoeffDiff, QStringLiteral("COEFFICIENTIFABBRICATI.CDS")); });
    voce(coefficienti, "btnCoefficientiTerreni", QStringLiteral("Terreni ..."),
        [this] { Esegui(m_serviziStrumenti.ApriTabellaCoeffDiff, QStringLiteral("COEFFICIENTITERRENI.CDS")); });
    QMenu *caratteristiche = m->addMenu(QStringLiteral("Valori delle caratteristiche MCA"));
    caratteristiche->setObjectName(QStringLiteral("dxBarSubItemVALORICARATTERISTICHE"));
    // The number identifies the table and does not follow the menu order: the second entry is 4
    // and the fourth is 2. The free characteristics run from 6 for #1 to 10 for #5. Rows can be
    // moved, but each must keep its number.
    const std::pair<const char *, int> livelli[] = {{"Livello di piano ...", 1}, {"Orientamento prevalente ...", 4},
        {"Panorama ...", 3}, {"Stato di manutenzione ...", 2}, {"Affacci ...", 5}, {"Caratteristica libera #1 ...", 6},
        {"Caratteristica libera #2 ...", 7}, {"Caratteristica libera #3 ...", 8}, {"Caratteristica libera #4 ...", 9},
        {"Caratteristica libera #5 ...", 10}};
    for (const auto &[didascalia, nTipo] : livelli) {
        // The number is copied into the lambda as n because the loop variables are gone by the
        // time of the click, and because C++17 does not let a lambda capture a structured binding
        // directly. All ten entries share one object name; the number set as data below tells them
        // apart.
        QAction *a
            = voce(caratteristiche, "btnValoriCaratteristiche", QString::fromUtf8(didascalia), [this, n = nTipo] {
                  Esegui(m_serviziStrumenti.ApriTabellaValoriCaratteristiche, n, m_configurazione.cSystemPath);
              });
        a->setData(nTipo);
    }
    m->addSeparator();
    voce(m, "btnTabellaAltraDocumentazione", QStringLiteral("Altra documentazione ..."),
        [this] { MostraTabellaAltraDocumentazione(ambienteArchivi(), nullptr); });
    voce(m, "btnTabellaProfessionisti", QStringLiteral("Professionisti ..."),
        [this] { ApriTabellaProfessionisti(ambienteArchivi(), nullptr, false); });
    voce(m, "btnTabellaGiudici", QStringLiteral("Giudici ..."),
        [this] { ApriTabellaGiudici(ambienteArchivi(), nullptr); });
    voce(m, "btnTabellaVincoli", QStringLiteral("Vincoli ..."),
        [this] { ApriTabellaVincoli(ambienteArchivi(), nullptr); });
    voce(m, "btnTabellaServitu", QStringLiteral("Servitù esistenti (o da costituire) ..."),
        [this] { MostraTabellaServitu(ambienteArchivi(), nullptr); });
    voce(m, "btnTabellaMetodoStima", QStringLiteral("Descrizioni metodologie di stima ..."),
        [this] { ApriTabellaMetodoStima(ambienteArchivi(), nullptr, 0); });
    voce(m, "btnTabellaQuesitoCTU", QStringLiteral("Quesito per il CTU ..."),
        [this] { ApriTabellaQuesitoCTU(ambienteArchivi(), true, false); });
    voce(m, "btnTabellaDocumentazioneOccorrente", QStringLiteral("Documentazione occorrente ..."),
        [this] { ApriTabellaDocumentazioneOccorrente(ambienteArchivi(), nullptr); });
}
