#include "tmainform.h"

#include "avvio.h"
#include "common/messaggi.h"
#include "common/stileinterfaccia.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/ui/keyboardlocks.h"
#include "platform/ui/skin.h"
#include "platform/ui/valtorapplication.h"
#include "testicomponenti.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

static void inizializzaRisorse()
{
    Q_INIT_RESOURCE(valtor_shell);
}

namespace {

// The hint of a command: its caption without "&"; a dialog command's ends in a blank instead of "...".
QString suggerimentoDi(const QString &didascalia)
{
    QString hint = didascalia;
    hint.remove(QLatin1Char('&'));
    if (hint.endsWith(QStringLiteral("...")))
        hint.chop(3);
    return hint;
}

QIcon icona(const char *nome)
{
    return QIcon(QStringLiteral(":/icone/%1.svg").arg(QLatin1String(nome)));
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    inizializzaRisorse();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Valtor"));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    resize(1280, 800);

    m_TimerOpen = new QTimer(this);
    m_TimerOpen->setObjectName(QStringLiteral("TimerOpen"));
    m_TimerOpen->setInterval(100);
    m_TimerOpen->setSingleShot(true);
    connect(m_TimerOpen, &QTimer::timeout, this, &TMainForm::TimerOpenTimer);

    creaComandi();
    creaMenu();
    creaToolbar();
    creaBarraStato();
    FormCreate();
}

TMainForm::~TMainForm()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TMainForm::FormCreate()
{
    nMdiChilds = 0;
    qApp->installEventFilter(this);

    const FormatSettings &formato = FormatSettings::current();
    if (formato.decimalSeparator == formato.thousandSeparator)
        MessaggioInformazione(cTestoSeparatori);

    m_configurazione.lAmministratore = TestAmministratore();
    if (LeggiCartelle(m_configurazione)) {
        const QStringList errori = VerificaCartelle(m_configurazione);
        if (!errori.isEmpty())
            MessaggioErrore(errori.join(QStringLiteral("\r\n")));
    } else {
        MessaggioErrore(cTestoChiaviMancanti);
    }

    m_elencoRecenti = LeggiElencoRecenti();
    mostraElencoRecenti();

    try {
        CreaCartellaTemporanea(m_configurazione.cTempPath);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
    }

    setWindowState(windowState() | Qt::WindowMaximized);

    try {
        m_configurazione.lUseSkin = LeggiUsaSkin(m_configurazione.cSystemPath);
    } catch (const ValtorError &e) {
        // A damaged options table leaves the skin on.
        m_configurazione.lUseSkin = true;
        MessaggioErrore(e.message());
    }
    ApplicaStileInterfaccia(m_configurazione.lUseSkin);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_lMostrato)
        return;
    m_lMostrato = true;
    try {
        FormShow();
    } catch (...) {
        ValtorApplication::reportCurrentException();
    }
}

void TMainForm::FormShow()
{
    Configurazione &c = m_configurazione;
    if (c.cBinPath.isEmpty() || !QFileInfo(c.cBinPath).isDir()) {
        m_lTerminato = true;
        close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    if (!QDir::setCurrent(c.cBinPath))
        throw ValtorError(QStringLiteral("Impossibile usare la cartella del programma \"%1\" (impostazione BinPath).")
                              .arg(c.cBinPath));
    FormatSettings::current().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    setWindowTitle(QStringLiteral("Valtor"));
    if (!m_aParametri.isEmpty())
        m_TimerOpen->start();
    c.cDocumentiPath = CartellaDocumenti();

    ImpostaTestiComponenti();
    cxStyleRepositoryMAIN.cxStyleTREELIST.sfondo = ColoreSkin(Skin::name(), QStringLiteral("ContentColor"));
    TraduciComponenti();

    // Without a system folder nothing is upgraded or loaded: no file is read or written in another place.
    if (!c.cSystemPath.isEmpty()) {
        if (m_aggiornamentiAvvio)
            m_aggiornamentiAvvio(c);
        CaricaTabelleRicerca(m_tabelleRicerca, c.cSystemPath);
        ControlloPeriodicoAggiornamenti(c.cSystemPath, Clock::current().today(), m_avviaAutoUpdate);
    }
    AggiornaMenuCartelle();
    static_cast<QLabel *>(m_pannelli[1])->setText(cVersioneProgramma);
}

void TMainForm::TimerOpenTimer()
{
    m_TimerOpen->stop();
    cFileNameParametro = m_aParametri.value(0);
    if (QFileInfo(cFileNameParametro).isFile())
        btnApriClick(m_TimerOpen);
    else
        MessaggioInformazione(cFileNameParametro + QStringLiteral("\r\n") + QStringLiteral("Parametro non valido"));
}

void TMainForm::btnApriClick(QObject *sender)
{
    // Opening a document comes with the document commands; the command-line name is consumed here.
    if (sender == m_TimerOpen)
        cFileNameParametro.clear();
}

void TMainForm::btnEsciClick()
{
    if (QMdiSubWindow *attiva = m_mdiArea->activeSubWindow())
        attiva->close();
    else if (m_mdiArea->subWindowList().isEmpty())
        close();
}

void TMainForm::btnManualeClick()
{
    MessaggioInformazione(QStringLiteral("La guida in linea non è disponibile per questa versione del programma"));
}

void TMainForm::ShowHint(const QString &cHint)
{
    if (!SuggerimentoNascosto(cHint))
        m_pannelloSuggerimento->setText(cHint);
}

bool TMainForm::event(QEvent *event)
{
    // Status tips are the application's hints: they go to panel 0, never to the bar's message area.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
            aggiornaStatoTastiera();
    } else if (event->type() == QEvent::ApplicationActivate) {
        aggiornaStatoTastiera();
    }
    return QMainWindow::eventFilter(watched, event);
}

QWidget *TMainForm::pannelloStato(int nPannello) const
{
    return nPannello >= 0 && nPannello < 4 ? m_pannelli[nPannello] : nullptr;
}

void TMainForm::creaComandi()
{
    struct Comando {
        QAction *TMainForm::*membro;
        const char *nome;
        const char *didascalia;
        const char *icona;
        QKeySequence tasti;
    };
    const Comando comandi[] = {
        {&TMainForm::btnNuovo, "btnNuovo", "Nuovo documento", "nuovo", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&TMainForm::btnNuovoDaRUNO, "btnNuovoDaRUNO", "Nuovo documento da pratica RU.N.O. ...", nullptr, {}},
        {&TMainForm::btnNuovoDaVisura, "btnNuovoDaVisura", "Nuovo documento da visura in formato PDF ...", nullptr, {}},
        {&TMainForm::btnApri, "btnApri", "&Apri documento ...", "apri", QKeySequence(Qt::CTRL | Qt::Key_F12)},
        {&TMainForm::btnChiudi, "btnChiudi", "&Chiudi documento", "chiudi", {}},
        {&TMainForm::btnSalva, "btnSalva", "&Salva", "salva", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {&TMainForm::btnSalvaConNome, "btnSalvaConNome", "Salva con &nome ...", "salvaconnome", {}},
        {&TMainForm::btnEsci, "btnEsci", "&Esci", "esci", {}},
        {&TMainForm::btnTaglia, "btnTaglia", "&Taglia", "taglia", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {&TMainForm::btnCopia, "btnCopia", "&Copia", "copia", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {&TMainForm::btnIncolla, "btnIncolla", "&Incolla", "incolla", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {&TMainForm::btnDuplica, "btnDuplica", "Duplica", "duplica", QKeySequence(Qt::Key_F7)},
        {&TMainForm::btnAppendi, "btnAppendi", "Appendi", "appendi", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {&TMainForm::btnInserisci, "btnInserisci", "Inserisci", "inserisci", QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
        {&TMainForm::btnElimina, "btnElimina", "Elimina", "elimina", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {&TMainForm::btnSpostaSu, "btnSpostaSu", "Sposta su", "su", {}},
        {&TMainForm::btnSpostaGiu, "btnSpostaGiu", "Sposta giù", "giu", {}},
        {&TMainForm::btnImportazioneDaAltraPraticaRI3, "btnImportazioneDaAltraPraticaRI3",
            "Importazione dati da altra pratica ...", nullptr, {}},
        {&TMainForm::btnImportaComparabiliDaAltraPraticaRI3, "btnImportaComparabiliDaAltraPraticaRI3",
            "Importazione comparabili da altra pratica ...", nullptr, {}},
        {&TMainForm::btnImportazioneRUNO, "btnImportazioneRUNO", "Importazione dati da RU.N.O. ...", nullptr, {}},
        {&TMainForm::btnImportazioneLUMACONSULENTE, "btnImportazioneLUMACONSULENTE",
            "Importazione consulente tecnico da LUMA Studio Tecnico ...", nullptr, {}},
        {&TMainForm::btnImportazioneLUMA, "btnImportazioneLUMA",
            "Importazione committenti e proprietari da LUMA Studio Tecnico ...", nullptr, {}},
        {&TMainForm::btnImportaVisura, "btnImportaVisura", "Importazione dati immobili da visura catastale (PDF) ...",
            nullptr, {}},
        {&TMainForm::btnImportaVisuraXML, "btnImportaVisuraXML",
            "Importazione dati immobili da visura catastale (XML) ...", nullptr, {}},
        {&TMainForm::btnCambiaPerizia, "btnCambiaPerizia", "Carica un diverso modello di relazione ...", nullptr, {}},
        {&TMainForm::btnStampaRelazione, "btnStampaRelazione", "Stampa relazione di stima", "stampa", {}},
        {&TMainForm::btnStampaAllegati, "btnStampaAllegati", "Stampa allegati alla relazione", nullptr, {}},
        {&TMainForm::btnStampaRelazioneAllegati, "btnStampaRelazioneAllegati", "Stampa relazione di stima ed allegati",
            nullptr, {}},
        {&TMainForm::btnStampaSchedeImmobili, "btnStampaSchedeImmobili", "Tutti i lotti", nullptr, {}},
        {&TMainForm::btnStampaSchedeValutazione, "btnStampaSchedeValutazione", "Tutti i lotti", nullptr, {}},
        {&TMainForm::btnStampaSchedeValutazioneRiepilogo, "btnStampaSchedeValutazioneRiepilogo",
            "Tutti i lotti con riepilogo totali", nullptr, {}},
        {&TMainForm::btnStampaCalcoloMCA, "btnStampaCalcoloMCA", "Tutti i lotti", nullptr, {}},
        {&TMainForm::btnStampaFascicoloComparabiliMCA, "btnStampaFascicoloComparabiliMCA", "Tutti i lotti", nullptr,
            {}},
        {&TMainForm::btnComponiRelazione, "btnComponiRelazione", "Componi relazione di stima", nullptr, {}},
        {&TMainForm::btnComponiSchedeImmobili, "btnComponiSchedeImmobili", "Tutti i lotti", nullptr, {}},
        {&TMainForm::btnComponiSchedeValutazione, "btnComponiSchedeValutazione", "Tutti i lotti", nullptr, {}},
        {&TMainForm::btnComponiSchedeValutazioneRiepilogo, "btnComponiSchedeValutazioneRiepilogo",
            "Tutti i lotti con riepilogo totali", nullptr, {}},
        {&TMainForm::btnEsportaSchedeValutazione, "btnEsportaSchedeValutazione", "Tutti i lotti", nullptr, {}},
        {&TMainForm::btnEsportaSchedeValutazioneRiepilogo, "btnEsportaSchedeValutazioneRiepilogo",
            "Tutti i lotti con riepilogo totali", nullptr, {}},
        {&TMainForm::btnStampaBrogliaccioImmobili, "btnStampaBrogliaccioImmobili", "Brogliaccio immobili ", nullptr,
            {}},
        {&TMainForm::btnEsportaBrogliaccioImmobiliXLS, "btnEsportaBrogliaccioImmobiliXLS",
            "Brogliaccio immobili (formato XLS)", nullptr, {}},
        {&TMainForm::btnStampaDocumentazioneOccorrente, "btnStampaDocumentazioneOccorrente",
            "Check list documentazione", nullptr, {}},
        {&TMainForm::btnStampaCheckListSopralluogo, "btnStampaCheckListSopralluogo", "Check list sopralluogo", nullptr,
            {}},
        {&TMainForm::btnImpostazioni, "btnImpostazioni", "Impostazioni generali ...", "impostazioni", {}},
        {&TMainForm::btnConvertiVisureXLS, "btnConvertiVisureXLS", "In formato Microsoft Excel (XLS) ...", nullptr, {}},
        {&TMainForm::btnDatabaseBrowser, "btnDatabaseBrowser", "Database browser ...", nullptr, {}},
        {&TMainForm::btnInformazioniSistema, "btnInformazioniSistema", "Informazioni di sistema ...", nullptr, {}},
        {&TMainForm::btnRicercaAggiornamenti, "btnRicercaAggiornamenti", "Ricerca aggiornamenti su internet ...",
            "aggiornamenti", {}},
        {&TMainForm::BtnFinestreOrizzontali, "BtnFinestreOrizzontali", "Finestre affiancate orizzontalmente", nullptr,
            {}},
        {&TMainForm::brnFinestreVerticali, "brnFinestreVerticali", "Finestre affiancate verticalmente", nullptr, {}},
        {&TMainForm::btnFinestreCascata, "btnFinestreCascata", "Finestre in cascata", nullptr, {}},
        {&TMainForm::btnManuale, "btnManuale", "Help", "guida", {}},
        {&TMainForm::btnAssistenzaRemota, "btnAssistenzaRemota", "Avvia assistenza remota ...", "assistenza", {}},
        {&TMainForm::btnTicketAssistenza, "btnTicketAssistenza", "Apri ticket di assistenza tecnica ...", nullptr, {}},
        {&TMainForm::btnUltimeNovita, "btnUltimeNovita", "Ultime novità introdotte ...", nullptr, {}},
        {&TMainForm::btnInformazioni, "btnInformazioni", "Informazioni sul programma ...", "informazioni", {}},
    };
    for (const Comando &c : comandi) {
        const QString didascalia = QString::fromUtf8(c.didascalia);
        auto *azione = new QAction(didascalia, this);
        azione->setObjectName(QLatin1String(c.nome));
        const QString hint = suggerimentoDi(didascalia);
        azione->setStatusTip(hint);
        azione->setToolTip(hint.trimmed());
        if (c.icona)
            azione->setIcon(icona(c.icona));
        if (!c.tasti.isEmpty()) {
            azione->setShortcut(c.tasti);
            azione->setShortcutContext(Qt::WindowShortcut);
        }
        this->*c.membro = azione;
    }
    // The new-document commands carry hints of their own.
    btnNuovoDaRUNO->setStatusTip(QStringLiteral("Da pratica RU.N.O."));
    btnNuovoDaRUNO->setToolTip(btnNuovoDaRUNO->statusTip());

    // Inline lists of the File and Window menus: the place marker itself is never shown.
    btnMRUItem = new QAction(QStringLiteral("Documenti recenti"), this);
    btnMRUItem->setObjectName(QStringLiteral("btnMRUItem"));
    btnMRUItem->setVisible(false);
    btnWindows = new QAction(QStringLiteral("Windows aperte"), this);
    btnWindows->setObjectName(QStringLiteral("btnWindows"));
    btnWindows->setVisible(false);

    // Commands of a document are disabled until a document window is open.
    for (QAction *a : {btnChiudi, btnSalva, btnSalvaConNome, btnTaglia, btnCopia, btnIncolla, btnDuplica, btnAppendi,
             btnInserisci, btnElimina, btnSpostaSu, btnSpostaGiu})
        a->setEnabled(false);

    connect(btnEsci, &QAction::triggered, this, &TMainForm::btnEsciClick);
    connect(btnManuale, &QAction::triggered, this, &TMainForm::btnManualeClick);
}

void TMainForm::creaMenu()
{
    QMenuBar *barra = menuBar();
    barra->setObjectName(QStringLiteral("Menu principale"));
    auto menu = [this](QMenu *genitore, QMenu *&membro, const char *nome, const QString &didascalia) {
        membro = genitore ? genitore->addMenu(didascalia) : menuBar()->addMenu(didascalia);
        membro->setObjectName(QLatin1String(nome));
        return membro;
    };

    QMenu *file = menu(nullptr, siFILE, "siFILE", QStringLiteral("&File"));
    file->addAction(btnNuovo);
    file->addSeparator();
    file->addActions({btnNuovoDaRUNO, btnNuovoDaVisura});
    file->addSeparator();
    file->addActions({btnApri, btnChiudi});
    file->addSeparator();
    file->addActions({btnSalva, btnSalvaConNome});
    file->addSeparator();
    file->addAction(btnEsci);
    file->addAction(btnMRUItem);

    QMenu *modifica = menu(nullptr, siMODIFICA, "siMODIFICA", QStringLiteral("&Modifica"));
    modifica->addActions({btnTaglia, btnCopia, btnIncolla, btnDuplica});
    modifica->addSeparator();
    modifica->addActions({btnAppendi, btnInserisci, btnElimina});
    modifica->addSeparator();
    modifica->addActions({btnSpostaSu, btnSpostaGiu});

    QMenu *operazioni = menu(nullptr, siOPERAZIONI, "siOPERAZIONI", QStringLiteral("Operazioni"));
    operazioni->addActions({btnImportazioneDaAltraPraticaRI3, btnImportaComparabiliDaAltraPraticaRI3});
    operazioni->addSeparator();
    operazioni->addActions({btnImportazioneRUNO, btnImportazioneLUMACONSULENTE, btnImportazioneLUMA});
    operazioni->addSeparator();
    operazioni->addActions({btnImportaVisura, btnImportaVisuraXML});
    operazioni->addSeparator();
    operazioni->addAction(btnCambiaPerizia);

    QMenu *stampe = menu(nullptr, siSTAMPE, "siSTAMPE", QStringLiteral("&Stampe"));
    stampe->addActions({btnStampaRelazione, btnStampaAllegati, btnStampaRelazioneAllegati});
    menu(stampe, dxBarSubItemSTAMPASCHEDEIMMOBILI, "dxBarSubItemSTAMPASCHEDEIMMOBILI",
        QStringLiteral("Stampa schede descrittive immobili"))
        ->addAction(btnStampaSchedeImmobili);
    menu(stampe, dxBarSubItemSTAMPASCHEDEVALUTAZIONE, "dxBarSubItemSTAMPASCHEDEVALUTAZIONE",
        QStringLiteral("Stampa schede di valutazione immobili"))
        ->addActions({btnStampaSchedeValutazione, btnStampaSchedeValutazioneRiepilogo});
    menu(stampe, dxBarSubItemSTAMPACALCOLOMCA, "dxBarSubItemSTAMPACALCOLOMCA",
        QStringLiteral("Stampa dettaglio calcolo MCA"))
        ->addAction(btnStampaCalcoloMCA);
    menu(stampe, dxBarSubItemFASCICOLOCOMPARABILIMCA, "dxBarSubItemFASCICOLOCOMPARABILIMCA",
        QStringLiteral("Stampa fascicolo dei comparabili MCA"))
        ->addAction(btnStampaFascicoloComparabiliMCA);
    stampe->addSeparator();
    stampe->addAction(btnComponiRelazione);
    menu(stampe, dxBarSubItemCOMPONISCHEDEIMMOBILI, "dxBarSubItemCOMPONISCHEDEIMMOBILI",
        QStringLiteral("Composizione schede descrittive immobili"))
        ->addAction(btnComponiSchedeImmobili);
    menu(stampe, dxBarSubItemCOMPONISCHEDEVALUTAZIONE, "dxBarSubItemCOMPONISCHEDEVALUTAZIONE",
        QStringLiteral("Composizione schede di valutazione immobili"))
        ->addActions({btnComponiSchedeValutazione, btnComponiSchedeValutazioneRiepilogo});
    stampe->addSeparator();
    menu(stampe, dxBarSubItemESPORTASCHEDEVALUTAZIONE, "dxBarSubItemESPORTASCHEDEVALUTAZIONE",
        QStringLiteral("Esporta schede di valutazione immobili"))
        ->addActions({btnEsportaSchedeValutazione, btnEsportaSchedeValutazioneRiepilogo});
    stampe->addSeparator();
    menu(stampe, dxBarSubItemSTAMPEUTILITA, "dxBarSubItemSTAMPEUTILITA", QStringLiteral("Stampe di utilità"))
        ->addActions({btnStampaBrogliaccioImmobili, btnEsportaBrogliaccioImmobiliXLS, btnStampaDocumentazioneOccorrente,
            btnStampaCheckListSopralluogo});
    stampe->addSeparator();
    menu(stampe, dxBarSubItemCOMPONITESTIBASE, "dxBarSubItemCOMPONITESTIBASE",
        QStringLiteral("Composizione documenti integrativi"));

    QMenu *strumenti = menu(nullptr, siSTRUMENTI, "siSTRUMENTI", QStringLiteral("Strumenti"));
    strumenti->addAction(btnImpostazioni);
    menu(strumenti, dxBarSubItemMODIFICAPERIZIE, "dxBarSubItemMODIFICAPERIZIE",
        QStringLiteral("Modifica relazione di stima"));
    menu(strumenti, dxBarSubItemMODIFICATESTIBASE, "dxBarSubItemMODIFICATESTIBASE",
        QStringLiteral("Modifica testi base"));
    menu(strumenti, dxBarSubItemMODIFICASCHEMISUPERFICI, "dxBarSubItemMODIFICASCHEMISUPERFICI",
        QStringLiteral("Modifica schemi superfici"));
    menu(strumenti, dxBarSubItemTABELLESISTEMA, "dxBarSubItemTABELLESISTEMA", QStringLiteral("Tabelle di sistema"));
    strumenti->addSeparator();
    menu(strumenti, dxBarSubItemCONVERTIVISURE, "dxBarSubItemCONVERTIVISURE",
        QStringLiteral("Converti visure catastali"))
        ->addAction(btnConvertiVisureXLS);
    strumenti->addSeparator();
    strumenti->addActions({btnDatabaseBrowser, btnInformazioniSistema, btnRicercaAggiornamenti});

    QMenu *finestra = menu(nullptr, siFINESTRA, "siFINESTRA", QStringLiteral("Fi&nestra"));
    finestra->addActions({BtnFinestreOrizzontali, brnFinestreVerticali, btnFinestreCascata, btnWindows});

    QMenu *help = menu(nullptr, siHELP, "siHELP", QStringLiteral("&?"));
    help->addAction(btnManuale);
    menu(help, dxBarSubItemASSISTENZA, "dxBarSubItemASSISTENZA", QStringLiteral("Assistenza tecnica"))
        ->addActions({btnAssistenzaRemota, btnTicketAssistenza});
    help->addAction(btnUltimeNovita);
    help->addSeparator();
    help->addAction(btnInformazioni);

    creaMenuTabelleSistema();

    // The menus of a document are disabled until a document window is open.
    for (QMenu *m : {siMODIFICA, siOPERAZIONI, siSTAMPE})
        m->menuAction()->setEnabled(false);
}

void TMainForm::creaToolbar()
{
    Toolbar = addToolBar(QStringLiteral("Toolbar"));
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setIconSize(QSize(24, 24));
    Toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar->addActions({btnNuovo, btnApri, btnSalva});
    Toolbar->addSeparator();
    Toolbar->addActions({btnTaglia, btnCopia, btnIncolla});
    Toolbar->addSeparator();
    Toolbar->addActions({btnAppendi, btnInserisci, btnElimina, btnDuplica});
    Toolbar->addSeparator();
    Toolbar->addActions({btnSpostaSu, btnSpostaGiu});
    Toolbar->addSeparator();
    Toolbar->addActions({btnManuale, btnAssistenzaRemota});
    Toolbar->addSeparator();
    Toolbar->addAction(btnEsci);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TMainForm::creaBarraStato()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("dxStatusBar1"));
    barra->setSizeGripEnabled(false);

    m_pannelloSuggerimento = new QLabel(barra);
    m_pannelloSuggerimento->setObjectName(QStringLiteral("pannelloSuggerimento"));
    m_pannelli[0] = m_pannelloSuggerimento;
    barra->addWidget(m_pannelloSuggerimento, 1);

    auto *versione = new QLabel(barra);
    versione->setObjectName(QStringLiteral("pannelloVersione"));
    versione->setAlignment(Qt::AlignCenter);
    versione->setFixedWidth(65);
    m_pannelli[1] = versione;
    barra->addPermanentWidget(versione);

    auto *contenitore = new QWidget(barra);
    contenitore->setObjectName(QStringLiteral("pannelloAvanzamento"));
    contenitore->setFixedWidth(155);
    auto *layoutAvanzamento = new QHBoxLayout(contenitore);
    layoutAvanzamento->setContentsMargins(4, 2, 4, 2);
    m_cxProgressBar1 = new QProgressBar(contenitore);
    m_cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    m_cxProgressBar1->setTextVisible(false);
    m_cxProgressBar1->setMaximumHeight(14);
    m_cxProgressBar1->hide();
    layoutAvanzamento->addWidget(m_cxProgressBar1);
    m_pannelli[2] = contenitore;
    barra->addPermanentWidget(contenitore);

    auto *tastiera = new QWidget(barra);
    tastiera->setObjectName(QStringLiteral("pannelloTastiera"));
    auto *layoutTastiera = new QHBoxLayout(tastiera);
    layoutTastiera->setContentsMargins(0, 0, 0, 0);
    layoutTastiera->setSpacing(0);
    m_tastoMaiuscole = new QLabel(QStringLiteral("MAIU"), tastiera);
    m_tastoMaiuscole->setObjectName(QStringLiteral("tastoMaiuscole"));
    m_tastoNumeri = new QLabel(QStringLiteral("NUM"), tastiera);
    m_tastoNumeri->setObjectName(QStringLiteral("tastoNumeri"));
    layoutTastiera->addWidget(m_tastoMaiuscole);
    layoutTastiera->addWidget(m_tastoNumeri);
    m_pannelli[3] = tastiera;
    barra->addPermanentWidget(tastiera);
    aggiornaStatoTastiera();
}

void TMainForm::aggiornaStatoTastiera()
{
    // A lock that is off is shown dimmed, as is every lock where the platform does not tell.
    const KeyboardLocks locks = keyboardLocks();
    m_tastoMaiuscole->setEnabled(locks.known && locks.capsLock);
    m_tastoNumeri->setEnabled(locks.known && locks.numLock);
}

void TMainForm::mostraElencoRecenti()
{
    qDeleteAll(m_vociRecenti);
    m_vociRecenti.clear();
    const QFontMetrics metriche(siFILE->font());
    for (const QString &percorso : std::as_const(m_elencoRecenti)) {
        auto *voce = new QAction(metriche.elidedText(percorso, Qt::ElideMiddle, 300), this);
        voce->setData(percorso);
        voce->setStatusTip(percorso);
        connect(voce, &QAction::triggered, this, [this] { btnApriClick(btnMRUItem); });
        siFILE->insertAction(btnMRUItem, voce);
        m_vociRecenti << voce;
    }
}
