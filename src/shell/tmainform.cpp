/*
 * Runs the program's main window: it builds the commands, menus, toolbar and status bar, reads the
 * configuration, and opens, saves, arranges and closes the document windows inside an MDI area.
 * Opening funnels into one method that tells its callers apart by the sender object, unpacks the
 * file into a working folder and hands that folder, with the file's lock and fingerprint, to a new
 * document window. Saving goes the other way and settles name, lock and outside changes before
 * anything is written. Document commands are looked up in a constant table and passed by number to
 * the active window, while one refresh method recomputes what is enabled whenever focus, window or
 * node changes. The creation steps depend on each other: commands exist before menus, menus before
 * connections, and all of them before the configuration is loaded.
 */
#include "tmainform.h"

#include "autoupdate.h"
#include "avvio.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/stileinterfaccia.h"
#include "document/formarchivi.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"
#include "platform/registry/registry.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/keyboardlocks.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/skin.h"
#include "platform/ui/valtorapplication.h"
#include "shell/compagnostudio.h"
#include "store/cartellelavoro.h"
#include "store/creatabelle.h"
#include "store/filedocumento.h"
#include "store/routfile.h"
#include "testicomponenti.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <exception>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace. The constructor
// calls it first, since the icons built later are read from these resources.
static void inizializzaRisorse()
{
    Q_INIT_RESOURCE(valtor_shell);
}

namespace {

// The hint of a command: its caption without "&"; a dialog command's ends in a blank instead of "...".
QString suggerimentoDi(const QString &didascalia)
{
    // "&Apri documento ..." becomes "Apri documento ": the ampersand goes, then the three dots,
    // and the blank before them stays. creaComandi trims that blank for the tooltip but keeps it
    // in the status tip.
    QString hint = didascalia;
    hint.remove(QLatin1Char('&'));
    if (hint.endsWith(QStringLiteral("...")))
        hint.chop(3);
    return hint;
}

QIcon icona(const char *nome)
{
    // "salva" gives ":/icone/salva.svg". The name must not be null, so creaComandi tests it before
    // calling.
    return QIcon(QStringLiteral(":/icone/%1.svg").arg(QLatin1String(nome)));
}

// Both spellings of the extension are listed because file name matching can be case sensitive.
const QString cFiltroDocumenti = QStringLiteral("Stima immobiliare (*.RI3 *.ri3)");
// Appended by salva when the chosen name has no suffix of its own.
const QString cEstensioneDocumento = QStringLiteral(".RI3");
// While a new document is being made from a source file, the status tip of the command holds the
// path of that file. These two texts are what the tip is set back to afterwards; the trailing
// blank of the second matches what suggerimentoDi yields for its caption.
const QString cHintNuovoDaRUNO = QStringLiteral("Da pratica RU.N.O.");
const QString cHintNuovoDaVisura = QStringLiteral("Nuovo documento da visura in formato PDF ");

// The command of each fixed button: its action number and property id (file name empty, lot 0).
struct Instradamento {
    // A pointer to member rather than an action, so the table can be constant and exist before any
    // window does; it is resolved with this->* at the moment of use.
    QAction *TMainForm::*pulsante;
    int nAzione;
    // 0 in the plain rows, -1 in the rows that add the summary of totals; the per-lot entries
    // built at popup time use the same two values.
    int nIdImmobile;
};
// One row is enough to route a command: collegaComandi connects it, btnCallTrafficatorClick finds
// its number by comparing action pointers, and UpdateItems enables it only if the document has a
// ready action of that number. The numbers have gaps and are not positions in the table, so rows
// may be reordered but a number must stay equal to the one the document window uses.
const Instradamento instradamenti[] = {
    {&TMainForm::btnTaglia, 1, 0},
    {&TMainForm::btnCopia, 2, 0},
    {&TMainForm::btnIncolla, 3, 0},
    {&TMainForm::btnDuplica, 4, 0},
    {&TMainForm::btnAppendi, 5, 0},
    {&TMainForm::btnInserisci, 6, 0},
    {&TMainForm::btnElimina, 7, 0},
    {&TMainForm::btnSpostaSu, 8, 0},
    {&TMainForm::btnSpostaGiu, 9, 0},
    {&TMainForm::btnStampaAllegati, 10, 0},
    {&TMainForm::btnStampaBrogliaccioImmobili, 11, 0},
    {&TMainForm::btnStampaSchedeValutazione, 12, 0},
    {&TMainForm::btnImportaVisura, 13, 0},
    {&TMainForm::btnStampaSchedeImmobili, 14, 0},
    {&TMainForm::btnImportazioneLUMA, 15, 0},
    {&TMainForm::btnImportazioneRUNO, 16, 0},
    {&TMainForm::btnCambiaPerizia, 17, 0},
    {&TMainForm::btnStampaRelazione, 18, 0},
    {&TMainForm::btnEsportaSchedeValutazione, 19, 0},
    {&TMainForm::btnImportazioneLUMACONSULENTE, 20, 0},
    {&TMainForm::btnStampaCheckListSopralluogo, 21, 0},
    {&TMainForm::btnStampaDocumentazioneOccorrente, 24, 0},
    {&TMainForm::btnComponiSchedeImmobili, 25, 0},
    {&TMainForm::btnComponiSchedeValutazione, 26, 0},
    {&TMainForm::btnComponiRelazione, 28, 0},
    {&TMainForm::btnStampaRelazioneAllegati, 29, 0},
    {&TMainForm::btnStampaSchedeValutazioneRiepilogo, 31, -1},
    {&TMainForm::btnImportazioneDaAltraPraticaRI3, 32, 0},
    {&TMainForm::btnEsportaSchedeValutazioneRiepilogo, 33, -1},
    {&TMainForm::btnComponiSchedeValutazioneRiepilogo, 34, -1},
    {&TMainForm::btnEsportaBrogliaccioImmobiliXLS, 35, 0},
    {&TMainForm::btnImportaVisuraXML, 38, 0},
    {&TMainForm::btnStampaCalcoloMCA, 39, 0},
    {&TMainForm::btnImportaComparabiliDaAltraPraticaRI3, 40, 0},
    {&TMainForm::btnStampaFascicoloComparabiliMCA, 43, 0},
};
// Absent from the table above because this command needs a file path as well;
// btnCallTrafficatorClick passes the path carried by the chosen item.
constexpr int nAzioneTestiBase = 27;

// The per-lot submenus: their command, whether they offer the totals entries, and their fixed all-lots items.
struct SottomenuLotti {
    // Identifies the row: the popup handler searches the table for the submenu that is about to
    // open.
    QMenu *TMainForm::*sottomenu;
    int nAzione;
    // Decides on the totals entry inside each lot's menu, whereas tuttiILottiRiepilogo is the
    // fixed entry for the whole document. In this table the two go together: the pointer is null
    // exactly where this is false.
    bool lRiepilogo;
    QAction *TMainForm::*tuttiILotti;
    QAction *TMainForm::*tuttiILottiRiepilogo;
};
// The action numbers repeat those of the plain all-lots buttons in instradamenti, so one lot and
// all lots reach the same document command and differ only in the ids passed with it. The totals
// of a single lot also use the number in this row with id -1, while the totals of all lots have
// numbers of their own, such as 31 against 12.
const SottomenuLotti sottomenuLotti[] = {
    {&TMainForm::dxBarSubItemSTAMPASCHEDEVALUTAZIONE, 12, true, &TMainForm::btnStampaSchedeValutazione,
        &TMainForm::btnStampaSchedeValutazioneRiepilogo},
    {&TMainForm::dxBarSubItemSTAMPASCHEDEIMMOBILI, 14, false, &TMainForm::btnStampaSchedeImmobili, nullptr},
    {&TMainForm::dxBarSubItemESPORTASCHEDEVALUTAZIONE, 19, true, &TMainForm::btnEsportaSchedeValutazione,
        &TMainForm::btnEsportaSchedeValutazioneRiepilogo},
    {&TMainForm::dxBarSubItemCOMPONISCHEDEIMMOBILI, 25, false, &TMainForm::btnComponiSchedeImmobili, nullptr},
    {&TMainForm::dxBarSubItemCOMPONISCHEDEVALUTAZIONE, 26, true, &TMainForm::btnComponiSchedeValutazione,
        &TMainForm::btnComponiSchedeValutazioneRiepilogo},
    {&TMainForm::dxBarSubItemSTAMPACALCOLOMCA, 39, false, &TMainForm::btnStampaCalcoloMCA, nullptr},
    {&TMainForm::dxBarSubItemFASCICOLOCOMPARABILIMCA, 43, false, &TMainForm::btnStampaFascicoloComparabiliMCA, nullptr},
};

// A generated base-text item keeps its full path: ".RTF" or ".PDF" in any case.
bool VoceTestoBase(const QString &cDescrizione)
{
    // Upper-casing a copy makes the test ignore case while the caller keeps the path as it was
    // written. An id such as "12" or "-1" does not match, which is how item data holding a path is
    // told from other data.
    const QString c = cDescrizione.toUpper();
    return c.endsWith(QStringLiteral(".RTF")) || c.endsWith(QStringLiteral(".PDF"));
}

// The text editors in which cut works on the text itself.
bool EditorDiTesto(const QWidget *w)
{
    // A null widget, as when nothing has the focus, gives false because qobject_cast passes null
    // through.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

bool MetodologiaConMCA(DocumentoPratica &d)
{
    // UpdateItems calls this on focus changes too, so the table may be closed or without records
    // at that moment. Both are tested before the field is read, and either one counts as no market
    // comparison.
    ClientDataSet &dati = d.ClientDataSetDATI;
    return dati.isActive() && !dati.isEmpty()
        && ConfrontoDiMercatoSelezionato(dati.fieldByName(QStringLiteral("METODOLOGIA")).asInteger());
}

// The caption of a document window: the file name without folder and extension.
QString DidascaliaDocumento(const QString &cFile)
{
    // Takes off four characters, the length of ".RI3": "Villa.RI3" gives "Villa". The lower bound
    // of zero covers names shorter than that, which give an empty caption.
    const QString nome = QFileInfo(cFile).fileName();
    return nome.left(qMax(0, nome.size() - 4));
}

QString DidascaliaFinestra(const QString &cFile, bool lSolaLettura)
{
    // The suffix is added when a document is opened read-only; salva later sets the plain caption,
    // because a document saved under a new name is no longer read-only.
    return DidascaliaDocumento(cFile) + (lSolaLettura ? QStringLiteral(" (sola lettura)") : QString());
}

bool StessoFile(const QString &a, const QString &b)
{
    // Compared as files and not as strings, so a relative and an absolute spelling of one existing
    // file can match.
    return QFileInfo(a) == QFileInfo(b);
}

QString NomeNativo(const QString &cFile)
{
    // For messages: the full path tells the user which of two files with the same name is meant.
    return QDir::toNativeSeparators(QFileInfo(cFile).absoluteFilePath());
}

// A document another one holds: true when the user opens it read-only.
bool ApriInSolaLettura(const QString &cFile, const std::optional<TitolareDocumento> &titolare)
{
    // The holder may be unknown even when the lock is taken, so the text falls back to another
    // user in general.
    MessageRequest richiesta = MessageRequest::make(MessageKind::Confirmation,
        QStringLiteral("Il documento \"%1\" è già aperto %2.\r\n\r\nAprirlo in sola lettura? Le modifiche si potranno "
                       "salvare solo con un altro nome.")
            .arg(NomeNativo(cFile), titolare ? DescriviTitolare(*titolare) : QStringLiteral("da un altro utente")),
        {MessageButton::Yes, MessageButton::Cancel}, MessageButton::Yes);
    // The captions follow the order of the buttons above, so the two lists must be changed
    // together. Any answer other than Yes gives false and the document is not opened.
    richiesta.captions = {QStringLiteral("Apri in sola &lettura"), QStringLiteral("&Annulla")};
    return Prompter::current().showMessage(richiesta) == ModalResult::Yes;
}

// The document file changed on disk since this window read or wrote it: Yes replaces it, No saves under
// another name, Cancel saves nothing.
int ChiediSostituzione(const QString &cFile)
{
    MessageRequest richiesta = MessageRequest::make(MessageKind::Warning,
        QStringLiteral("Il documento \"%1\" è stato modificato da un altro programma o utente dopo che questa finestra "
                       "lo ha aperto o salvato.\r\n\r\nSostituendolo, le modifiche fatte altrove andranno perse.")
            .arg(NomeNativo(cFile)),
        {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}, MessageButton::Cancel);
    richiesta.captions
        = {QStringLiteral("&Sostituisci"), QStringLiteral("Salva con &nome..."), QStringLiteral("&Annulla")};
    // The raw answer is returned because the caller needs three outcomes; salva tests No and Yes
    // and treats what remains as a cancel.
    return Prompter::current().showMessage(richiesta);
}

bool ContieneTabellaDati(const QString &cCartella)
{
    // An empty path would make QDir look in the current folder, which FormShow sets to the program
    // folder, and a table found there would be mistaken for the document's.
    if (cCartella.isEmpty())
        return false;
    // The folder is listed and compared without regard to case, since asking for one exact
    // spelling would miss "dati.xml" on a case-sensitive file system.
    const QStringList file = QDir(cCartella).entryList(QDir::Files);
    return std::any_of(file.cbegin(), file.cend(),
        [](const QString &f) { return f.compare(QStringLiteral("DATI.XML"), Qt::CaseInsensitive) == 0; });
}

} // namespace

// The order of the calls matters. Menus and toolbar take the actions made by creaComandi;
// collegaComandi connects menus, so it follows creaMenu; disabilitaComandiSenzaGestore can judge
// only after the connections are made. FormCreate comes last because it installs the
// application-wide event filter, which touches the cover panel and the keyboard labels, and fills
// the recent entries of the File menu.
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

    // Opens the document given on the command line. FormShow starts it, and being single-shot it
    // makes one attempt.
    m_TimerOpen = new QTimer(this);
    m_TimerOpen->setObjectName(QStringLiteral("TimerOpen"));
    m_TimerOpen->setInterval(100);
    m_TimerOpen->setSingleShot(true);
    connect(m_TimerOpen, &QTimer::timeout, this, &TMainForm::TimerOpenTimer);

    creaComandi();
    creaMenu();
    creaToolbar();
    creaBarraStato();

    // A child of the MDI area that covers it while a document is being opened, so the window is
    // not seen half built. It fills its own background, otherwise the windows below would show
    // through.
    cxGroupBoxNASCONDI = new QWidget(m_mdiArea);
    cxGroupBoxNASCONDI->setObjectName(QStringLiteral("cxGroupBoxNASCONDI"));
    cxGroupBoxNASCONDI->setAutoFillBackground(true);
    cxGroupBoxNASCONDI->hide();

    collegaComandi();
    creaSottomenuLotti();
    disabilitaComandiSenzaGestore();
    // The temporary folder is handed over as a function because it is still unset here: FormCreate
    // reads it later and may even replace it with a private one.
    m_compagno = new CompagnoStudio([this] { return m_configurazione.cTempPath; }, QDBusConnection::sessionBus(), this);
    m_compagno->risposta = [this](bool lSingolo) { RispostaCompagno(lSingolo); };
    // The professionals archive that asked may stay open over the main window.
    m_compagno->puoConsegnare = [] {
        // An answer is held back while some modal dialog is open, since the user could not reach
        // the main window; the archive dialog is the one exception.
        QWidget *modale = QApplication::activeModalWidget();
        return !modale || modale == TTabellaProfessionistiForm::aperto();
    };
    m_compagno->registra();
    FormCreate();
}

// Called once at the end of the connections. Commands missing from m_comandiCollegati are greyed
// out, so a menu entry without a handler cannot be chosen; UpdateItems then settles the commands
// that depend on a document.
void TMainForm::disabilitaComandiSenzaGestore()
{
    for (QAction *a : std::as_const(m_comandi)) {
        if (!m_comandiCollegati.contains(a))
            a->setEnabled(false);
    }
    UpdateItems();
}

// Asks the active document window whether it has an action of this number and whether that action
// is enabled. No window, no such action and a disabled action all give false, so callers need no
// check of their own.
bool TMainForm::comandoDocumentoPronto(int nAzione) const
{
    TPraticaForm *f = finestraAttiva();
    const AzionePratica *azione = f ? f->azione(nAzione) : nullptr;
    return azione && azione->isEnabled();
}

TMainForm::~TMainForm()
{
    // The document windows go first: they still reach the main window while they are destroyed.
    qDeleteAll(m_mdiArea->subWindowList());
    // Writes the recent list. It has to follow the deletion of the windows and precede that of the
    // members it reads.
    FormDestroy();
    try {
        EliminaCartellaProgramma(m_configurazione.cScratchPath, m_configurazione.cTempPath);
    } catch (const ValtorError &) {
        // What cannot be removed stays in the temporary folder.
    }
    // The application object may already be gone when the window is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TMainForm::FormDestroy()
{
    // Child widgets destroyed after this point can still move the focus, and UpdateItems must not
    // run on a window that is being taken down.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    ScriviElencoRecenti(m_elencoRecenti);
}

// Connects the commands to their handlers. The routed ones share btnCallTrafficatorClick and
// differ only by the action they pass along, so a new row in instradamenti is connected here
// without further code.
void TMainForm::collegaComandi()
{
    collega(btnNuovo, &TMainForm::btnNuovoClick);
    collega(btnNuovoDaRUNO, &TMainForm::btnNuovoDaRUNOClick);
    collega(btnNuovoDaVisura, &TMainForm::btnNuovoDaVisuraClick);
    // Open, save and save-as go through handlers shared with other callers, which decide by the
    // sender; the lambda supplies it explicitly.
    collega(btnApri, [this] { btnApriClick(btnApri); });
    collega(btnSalva, [this] { btnSalvaClick(btnSalva); });
    collega(btnSalvaConNome, [this] { btnSalvaClick(btnSalvaConNome); });
    collega(btnChiudi, &TMainForm::btnChiudiClick);
    collega(BtnFinestreOrizzontali, &TMainForm::BtnFinestreOrizzontaliClick);
    collega(brnFinestreVerticali, &TMainForm::brnFinestreVerticaliClick);
    collega(btnFinestreCascata, &TMainForm::btnFinestreCascataClick);
    connect(siFINESTRA, &QMenu::aboutToShow, this, &TMainForm::btnWindowsGetData);
    for (const Instradamento &r : instradamenti) {
        QAction *pulsante = this->*r.pulsante;
        collega(pulsante, [this, pulsante] { btnCallTrafficatorClick(pulsante); });
        // Inside a document window its own command takes the key: two actions claiming one key in one window
        // would leave Qt running neither. The menus still show the key.
        if (!pulsante->shortcut().isEmpty()) {
            for (const DefinizioneAzione &d : DefinizioniAzioniPratica()) {
                // Number and key must both match. If the document's action of the same number has
                // a different key or none, there is no clash and the main window's shortcut stays
                // active.
                if (d.nNumero == r.nAzione && d.tasto == pulsante->shortcut())
                    pulsante->setShortcutContext(Qt::WidgetShortcut);
            }
        }
    }
    connect(siSTAMPE, &QMenu::aboutToShow, this, &TMainForm::siSTAMPEPopup);
    // Cut depends on which widget has the focus, so every focus change in the program refreshes
    // the commands.
    connect(qApp, &QApplication::focusChanged, this, &TMainForm::UpdateItems);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateItems);
}

// Only connects; the contents are rebuilt each time a submenu opens, so they follow the tree of
// the document that is active then. One handler serves every row despite its name and is told
// which submenu is opening.
void TMainForm::creaSottomenuLotti()
{
    for (const SottomenuLotti &r : sottomenuLotti) {
        QMenu *sottomenu = this->*r.sottomenu;
        connect(sottomenu, &QMenu::aboutToShow, this,
            [this, sottomenu] { dxBarSubItemSTAMPASCHEDEVALUTAZIONEPopup(sottomenu); });
    }
}

// Loads what the program needs before it is shown: folders, recent documents, temporary folders,
// skin. The problems caught here are reported or worked around and the start goes on; FormShow is
// where a missing program folder ends it.
void TMainForm::FormCreate()
{
    nMdiChilds = 0;
    // Installed on the application and not on this window, so Caps Lock and Num Lock are noticed
    // whichever widget or dialog has the keyboard.
    qApp->installEventFilter(this);

    const FormatSettings &formato = FormatSettings::current();
    // With one sign for both, a number such as "1.234" cannot be read one way only. The user is
    // told, but the settings are left as they are.
    if (formato.decimalSeparator == formato.thousandSeparator)
        MessaggioInformazione(cTestoSeparatori);

    // Kept in the configuration because later code needs it too: btnNuovoDaRUNOClick chooses its
    // registry access by it.
    m_configurazione.lAmministratore = TestAmministratore();
    // Two different failures: false means the settings themselves are missing, while a true result
    // can still come with folders that do not pass the check, which are listed together in one
    // message.
    if (LeggiCartelle(m_configurazione)) {
        const QStringList errori = VerificaCartelle(m_configurazione);
        if (!errori.isEmpty())
            MessaggioErrore(errori.join(QStringLiteral("\r\n")));
    } else {
        MessaggioErrore(cTestoChiaviMancanti);
    }

    // The first folder offered by the open dialog; salva copies it for the save dialog the first
    // time it is needed.
    m_cInitialDirOpenDialog = m_configurazione.cDataPath;
    m_elencoRecenti = LeggiElencoRecenti();
    mostraElencoRecenti();

    try {
        CreaCartellaTemporanea(m_configurazione.cTempPath);
    } catch (const ValtorError &e) {
        // A temporary folder others can write into is not used: the program works in a private one.
        const QString cPrivata = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                     .filePath(QStringLiteral("temporanea"));
        // The folder must exist before its permissions can be set to the owner alone.
        QDir().mkpath(cPrivata);
        QFile::setPermissions(cPrivata, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        MessaggioErrore(e.message()
            + QStringLiteral("\r\nPer questa sessione si usa la cartella \"%1\".")
                  .arg(QDir::toNativeSeparators(cPrivata)));
        // Replaced before the scratch folder is created, so that one is made inside the private
        // folder as well.
        m_configurazione.cTempPath = cPrivata;
    }
    // Scratch files of fixed names go in a folder of this running copy alone.
    try {
        m_configurazione.cScratchPath = CreaCartellaProgramma(m_configurazione.cTempPath);
    } catch (const ValtorError &) {
        // They then go in the temporary folder itself, as the working folders do.
        m_configurazione.cScratchPath.clear();
    }

    setWindowState(windowState() | Qt::WindowMaximized);

    try {
        m_configurazione.lUseSkin = LeggiUsaSkin(m_configurazione.cSystemPath);
    } catch (const ValtorError &e) {
        // A damaged options table leaves the skin on.
        m_configurazione.lUseSkin = true;
        MessaggioErrore(e.message());
    }
    // Applied after the try block so that the skin is set in both cases, with the stored choice or
    // with the default.
    ApplicaStileInterfaccia(m_configurazione.lUseSkin);
}

// Qt sends a show event again whenever a hidden window returns, but the start-up work must run
// once. The flag is raised before FormShow, so neither a failure in it nor a message it displays
// can start it a second time.
void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_lMostrato)
        return;
    m_lMostrato = true;
    try {
        FormShow();
    } catch (...) {
        // Exceptions must not travel through Qt's event dispatch, so they are reported here.
        ValtorApplication::reportCurrentException();
    }
}

void TMainForm::FormShow()
{
    Configurazione &c = m_configurazione;
    // Without a program folder the program cannot run. Quitting is queued with a zero timer
    // because the event loop may not be running yet, and a direct quit would then have no effect.
    if (c.cBinPath.isEmpty() || !QFileInfo(c.cBinPath).isDir()) {
        m_lTerminato = true;
        close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    // From here on relative paths refer to the program folder. A failure is thrown and reported by
    // showEvent, and the rest of the start-up is skipped.
    if (!QDir::setCurrent(c.cBinPath))
        throw ValtorError(QStringLiteral("Impossibile usare la cartella del programma \"%1\" (impostazione BinPath).")
                              .arg(c.cBinPath));
    FormatSettings::current().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    setWindowTitle(QStringLiteral("Valtor"));
    // Only the timer is started: the document is opened from the event loop and not in the middle
    // of this show event.
    if (!m_aParametri.isEmpty())
        m_TimerOpen->start();
    c.cDocumentiPath = CartellaDocumenti();

    ImpostaTestiComponenti();
    cxStyleRepositoryMAIN.cxStyleTREELIST.sfondo = ColoreSkin(Skin::name(), QStringLiteral("ContentColor"));
    TraduciComponenti();

    // Without a system folder nothing is upgraded or loaded: no file is read or written in another place.
    if (!c.cSystemPath.isEmpty()) {
        // Optional hook for upgrading the system folder. It runs before the lookup tables are
        // loaded, so they are read in their upgraded form.
        if (m_aggiornamentiAvvio)
            m_aggiornamentiAvvio(c);
        CaricaTabelleRicerca(m_tabelleRicerca, c.cSystemPath);
        // The date and the program starter are passed in rather than fetched inside, so the
        // schedule is judged against the program's own clock. The result goes straight to
        // MostraSetupScaricato.
        const QString cSetup
            = ControlloPeriodicoAggiornamenti(c.cSystemPath, Clock::current().today(), m_avviaAutoUpdate);
        MostraSetupScaricato(cSetup);
    }
    AggiornaMenuCartelle();
    // The cast relies on creaBarraStato having put a QLabel at index 1; the array itself holds
    // plain widgets.
    static_cast<QLabel *>(m_pannelli[1])->setText(cVersioneProgramma);
}

void TMainForm::TimerOpenTimer()
{
    m_TimerOpen->stop();
    // Only the first parameter is used. btnApriClick recognises the timer as sender, takes the
    // name from this field and clears it.
    cFileNameParametro = m_aParametri.value(0);
    if (QFileInfo(cFileNameParametro).isFile())
        btnApriClick(m_TimerOpen);
    else
        MessaggioInformazione(cFileNameParametro + QStringLiteral("\r\n") + QStringLiteral("Parametro non valido"));
}

// Collects the document windows afresh from the MDI area on each call, so no separate list has to
// be kept in step when windows come and go. Sub-windows holding another kind of widget are left
// out.
QList<TPraticaForm *> TMainForm::finestrePratica() const
{
    QList<TPraticaForm *> finestre;
    for (QMdiSubWindow *sotto : m_mdiArea->subWindowList())
        if (auto *f = qobject_cast<TPraticaForm *>(sotto->widget()))
            finestre << f;
    return finestre;
}

TPraticaForm *TMainForm::finestraAttiva() const
{
    // The current window stays current while the program itself is not the active application.
    QMdiSubWindow *sotto = m_mdiArea->currentSubWindow();
    auto *f = sotto ? qobject_cast<TPraticaForm *>(sotto->widget()) : nullptr;
    // The counter is tested as well because it can reach zero while a sub-window still exists:
    // btnApriClick lowers it before deleting a window that could not be completed. Commands then
    // already see no active document.
    return f && nMdiChilds > 0 ? f : nullptr;
}

// Finds the frame around a document window, which is what must be closed or activated. Null when
// the window is not in the area.
QMdiSubWindow *TMainForm::sottofinestra(TPraticaForm *finestra) const
{
    for (QMdiSubWindow *sotto : m_mdiArea->subWindowList())
        if (sotto->widget() == finestra)
            return sotto;
    return nullptr;
}

void TMainForm::btnNuovoClick()
{
    // The proposed name is built from the data folder, or the documents folder when none is set,
    // and the number of open windows. It is left in the field that btnApriClick reads for the
    // new-document commands; an empty name ends the command.
    m_cFileNameOpenDialog = NomeNuovoDocumento(
        m_configurazione.cDataPath.isEmpty() ? m_configurazione.cDocumentiPath : m_configurazione.cDataPath,
        nMdiChilds);
    if (!m_cFileNameOpenDialog.isEmpty())
        btnApriClick(btnNuovo);
}

// Shared by the two commands that start from an existing file. The new document gets a proposed
// name as in btnNuovoClick, while the source file travels separately in the status tip of the
// command.
void TMainForm::apriNuovoDaFile(QAction *comando, const QString &cFile)
{
    m_cFileNameOpenDialog = NomeNuovoDocumento(
        m_configurazione.cDataPath.isEmpty() ? m_configurazione.cDocumentiPath : m_configurazione.cDataPath,
        nMdiChilds);
    if (m_cFileNameOpenDialog.isEmpty())
        return;
    // btnApriClick reads the source path from here once the new window exists. The calling method
    // holds a guard that puts the usual hint back on every way out.
    comando->setStatusTip(cFile);
    btnApriClick(comando);
}

void TMainForm::btnNuovoDaRUNOClick()
{
    // Declared first so that the hint is restored after a cancelled dialog, an empty proposed name
    // or an exception alike.
    const ScopeGuard ripristina([this] { btnNuovoDaRUNO->setStatusTip(cHintNuovoDaRUNO); });
    QString cCartella;
    // Write access to the machine-wide settings needs administrator rights, so other users ask for
    // reading only.
    Registry macchina(RegistryRoot::LocalMachine,
        m_configurazione.lAmministratore ? Registry::Access::ReadWrite : Registry::Access::ReadOnly);
    if (macchina.openKey(QStringLiteral("\\SOFTWARE\\Brontel\\Runo"), false))
        cCartella = macchina.readString(QStringLiteral("DataPath"));
    // No key, no value and an empty value all end here, and the dialog then starts in the
    // documents folder.
    if (cCartella.isEmpty())
        cCartella = m_configurazione.cDocumentiPath;
    const QString cFile
        = Prompter::current().openFileName(QStringLiteral("Nuovo documento da pratica RU.N.O."), cCartella,
            QStringLiteral("Tutti i documenti di RU.N.O. (*.RUNO *.RUNOX *.runo *.runox);;"
                           "Documenti di RU.N.O. - Modello 4 (*.RUNO *.runo);;"
                           "Documenti di RU.N.O. - Modello Telematico (*.RUNOX *.runox)"));
    if (!cFile.isEmpty())
        apriNuovoDaFile(btnNuovoDaRUNO, cFile);
}

void TMainForm::btnNuovoDaVisuraClick()
{
    const ScopeGuard ripristina([this] { btnNuovoDaVisura->setStatusTip(cHintNuovoDaVisura); });
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Nuovo documento da visura in formato PDF"),
        m_configurazione.cDocumentiPath, QStringLiteral("Documento PDF (*.PDF *.pdf)"));
    // A cancelled dialog gives an empty name; it and a path that is not an existing file end the
    // command without a message.
    if (!cFile.isEmpty() && QFileInfo(cFile).isFile())
        apriNuovoDaFile(btnNuovoDaVisura, cFile);
}

// The single way into a document. The sender decides where the name comes from and whether the
// document is new; then follow the check for an open window, the lock, the unpacking or creation
// of the working folder, the window, and any import. Until the window exists, a failure removes
// the working folder here; afterwards chiudiSenzaChiedere closes the window and its folder goes
// with it. Recent documents are updated on the way: a file that opens is added, one that fails is
// taken out.
void TMainForm::btnApriClick(QObject *sender)
{
    const bool lNuovo = sender == btnNuovo || sender == btnNuovoDaRUNO || sender == btnNuovoDaVisura;
    QString cFileName;
    // The recent entries all pass this hidden marker as sender, after storing the chosen path in
    // m_cRecenteScelto.
    if (sender == btnMRUItem) {
        cFileName = m_cRecenteScelto;
    } else if (sender == m_TimerOpen) {
        cFileName = cFileNameParametro;
        cFileNameParametro.clear();
    } else if (sender == btnApri) {
        cFileName = Prompter::current().openFileName(
            QStringLiteral("Apri documento"), m_cInitialDirOpenDialog, cFiltroDocumenti);
    } else if (lNuovo) {
        cFileName = m_cFileNameOpenDialog;
    }
    if (cFileName.isEmpty())
        return;

    // Placed after the test for an empty name, so a cancelled dialog changes nothing while every
    // later exit refreshes the commands.
    const ScopeGuard conclusione([this] { UpdateItems(); });

    // A document already open is not unpacked twice: its window comes to the front.
    if (!lNuovo) {
        // The canonical path resolves links and relative parts, and is empty for a file that does
        // not exist. The empty case is excluded below, since two missing files would otherwise
        // count as the same one.
        const QString cCanonico = QFileInfo(cFileName).canonicalFilePath();
        for (TPraticaForm *f : finestrePratica()) {
            const DocumentoPratica &d = f->documento();
            // The name of a document never saved is only a proposal, so it must not match a real
            // file.
            if (!d.lMaiSalvato && !cCanonico.isEmpty()
                && QFileInfo(d.cNomeFilePraticaQV).canonicalFilePath() == cCanonico) {
                m_mdiArea->setActiveSubWindow(sottofinestra(f));
                aggiungiARecenti(d.cNomeFilePraticaQV);
                return;
            }
        }
    }

    // A document another window or program holds is offered read-only.
    std::unique_ptr<BloccoDocumento> blocco;
    bool lSolaLettura = false;
    if (!lNuovo && QFileInfo(cFileName).isFile()) {
        // The lock is requested before the file is read, so no other holder of the lock can come
        // in between reading and editing.
        blocco = std::make_unique<BloccoDocumento>(cFileName);
        const BloccoDocumento::Esito esito = blocco->prendi();
        if (esito == BloccoDocumento::Esito::Occupato) {
            if (!ApriInSolaLettura(cFileName, blocco->titolare()))
                return;
            lSolaLettura = true;
        }
        // Only a lock really taken is kept. When locking is not possible the document still opens
        // normally, without a lock and not read-only; salva then tries again to take one.
        if (esito != BloccoDocumento::Esito::Preso)
            blocco.reset();
    }

    HourglassGuard clessidra;
    QString cCartella;
    bool lWizardAnnullato = false;
    ImprontaFileDocumento impronta;
    try {
        // Read alongside the unpacking: what a later save compares the file on disk with.
        if (!lNuovo)
            impronta = ImprontaFileDocumento::inParallelo(cFileName);
        // A new document never reads a file that happens to carry the proposed name.
        cCartella = lNuovo ? CreaCartellaLavoro(m_configurazione.cTempPath)
                           : ApriDocumento(cFileName, false, m_configurazione);
        // A new document starts from empty tables. The wizard runs for the plain command alone,
        // because the other two fill the document by importing once its window exists. With no
        // wizard installed the flag stays false and the opening goes on.
        if (lNuovo) {
            CreaTabelleDocumento(cCartella, 1, m_configurazione);
            if (sender == btnNuovo && m_wizardPratica)
                lWizardAnnullato = !m_wizardPratica(cCartella);
        }
    } catch (...) {
        // cCartella is still empty here if unpacking or creating the folder threw before returning
        // it. The lock, if taken, is released when this method returns.
        rimuoviDaRecenti(cFileName);
        EliminaCartellaLavoro(cCartella, m_configurazione.cTempPath);
        ValtorApplication::reportCurrentException();
        return;
    }

    // A folder without the main table is not a usable document even if unpacking raised no error.
    // A cancelled wizard takes the same way out but without a message, as the user chose it.
    if (lWizardAnnullato || !ContieneTabellaDati(cCartella)) {
        rimuoviDaRecenti(cFileName);
        EliminaCartellaLavoro(cCartella, m_configurazione.cTempPath);
        if (!lWizardAnnullato)
            MessaggioInformazione(QStringLiteral("Impossibile aprire il documento ") + cFileName);
        return;
    }

    // The panel looks like the empty document area, whose background the skin sets.
    QPalette sfondo = cxGroupBoxNASCONDI->palette();
    sfondo.setBrush(QPalette::Window, m_mdiArea->background());
    cxGroupBoxNASCONDI->setPalette(sfondo);
    // Fitted to the area and raised above the windows already open; eventFilter keeps the size in
    // step if the area is resized meanwhile.
    cxGroupBoxNASCONDI->setGeometry(m_mdiArea->rect());
    cxGroupBoxNASCONDI->show();
    cxGroupBoxNASCONDI->raise();
    lHideGroupBox = !lNuovo;

    auto *finestra = new TPraticaForm(*this);
    DocumentoPratica &d = finestra->documento();
    // Folder, name and state are stored before InizializzaDocumento is called further down, so the
    // document is fully described by the time its initialisation starts.
    d.cArchivioPath = cCartella;
    d.cNomeFilePraticaQV = cFileName;
    d.lMaiSalvato = lNuovo;
    d.lSolaLettura = lSolaLettura;
    d.improntaFile = impronta;
    // From here the document owns the lock, which lasts until salva replaces it or the document
    // goes.
    d.blocco = std::move(blocco);
    finestra->setWindowTitle(DidascaliaFinestra(cFileName, lSolaLettura));
    QMdiSubWindow *sotto = m_mdiArea->addSubWindow(finestra);
    // Closing is meant to destroy the window, not merely hide it.
    sotto->setAttribute(Qt::WA_DeleteOnClose);
    connect(finestra, &TPraticaForm::nodoCambiato, this, &TMainForm::UpdateItems);
    // A command whose handler comes or goes is offered or withdrawn at once.
    for (AzionePratica *azione : finestra->ActionList1())
        connect(azione, &QAction::enabledChanged, this, &TMainForm::UpdateItems);

    // A window that cannot be completed closes without asking, and its folder goes with it.
    auto chiudiSenzaChiedere = [&] {
        // Clearing the modified mark first keeps the close from asking about saving. If the close
        // is refused or throws, the window is deleted directly; that route skips the normal
        // closing, so the counter is lowered by hand to keep nMdiChilds right.
        d.SegnaNonModificata();
        bool lChiusa = false;
        try {
            lChiusa = sotto->close();
        } catch (...) {
            // The failure being reported already says what went wrong; the window goes all the same.
            lChiusa = false;
        }
        if (!lChiusa) {
            CambiaNumeroFinestre(-1);
            delete sotto;
        }
    };
    try {
        finestra->InizializzaDocumento();
        finestra->SettaPratica();
        // What the opening itself wrote is no change of the user's; a new document is in no file yet.
        d.SegnaNonModificata();
        // Set after the mark was cleared, since the order decides the result: an opened file
        // starts unmodified, a new one modified.
        d.lPraticaModificata = lNuovo;
        sotto->showMaximized();
        m_mdiArea->setActiveSubWindow(sotto);
        // Stays true for a plain opening or a plain new document, which import nothing, so the
        // window is closed below only when an import was tried and did not go through.
        bool lImportato = true;
        if (sender == btnNuovoDaRUNO)
            lImportato = finestra->ImportaPraticaRUNO(btnNuovoDaRUNO->statusTip());
        else if (sender == btnNuovoDaVisura)
            lImportato = finestra->ImportaVisura(btnNuovoDaVisura->statusTip());
        if (!lImportato) {
            chiudiSenzaChiedere();
        } else if (!lNuovo) {
            // A new document is not listed yet, because no file of that name exists; salva adds it
            // after the first save.
            aggiungiARecenti(cFileName);
        }
    } catch (...) {
        rimuoviDaRecenti(cFileName);
        chiudiSenzaChiedere();
        ValtorApplication::reportCurrentException();
    }
    // Counts what is left rather than what was attempted: after a failed opening the cover goes if
    // other documents are open and stays over an empty area.
    cxGroupBoxNASCONDI->setVisible(nMdiChilds == 0);
}

void TMainForm::btnSalvaClick(QObject *sender)
{
    // With no active document the command does nothing.
    if (TPraticaForm *f = finestraAttiva())
        salva(*f, sender == btnSalvaConNome);
}

// Saves the window it is given, active or not, for callers that already hold a document window.
void TMainForm::SalvaPratica(TPraticaForm &finestra)
{
    salva(finestra, false);
}

// Saves in three stages. First the destination is settled and may still be refused or cancelled
// without touching anything. Then the tables are written and packed while the window is disabled,
// and reopened whatever the outcome. Last, the state, captions and messages are updated from
// lScritto, cFileInUso and errore. An exception is held until the end so that the window is usable
// again before the user reads about it.
void TMainForm::salva(TPraticaForm &finestra, bool lConNome)
{
    DocumentoPratica &d = finestra.documento();
    // Starts where documents are opened from, the first time a save is made.
    if (m_cInitialDirSaveDialog.isEmpty())
        m_cInitialDirSaveDialog = m_cInitialDirOpenDialog;
    if (d.cNomeFilePraticaQV.isEmpty())
        return;
    // A read-only document is saved under another name.
    if (d.lMaiSalvato || d.lSolaLettura)
        lConNome = true;

    QString cDestinazione = d.cNomeFilePraticaQV;
    if (lConNome) {
        cDestinazione = Prompter::current().saveFileName(
            QStringLiteral("Salva con nome"), m_cInitialDirSaveDialog, cFiltroDocumenti);
        // Cancelled: nothing is written and the window keeps its state.
        if (cDestinazione.isEmpty())
            return;
        // "Villa" becomes "Villa.RI3"; a name that already has a suffix is left as typed.
        if (QFileInfo(cDestinazione).suffix().isEmpty())
            cDestinazione += cEstensioneDocumento;
    }

    // Another writer's file is never replaced unasked: its lock refuses the name, its changes ask.
    const bool lStessoFile = !d.lMaiSalvato && StessoFile(cDestinazione, d.cNomeFilePraticaQV);
    std::unique_ptr<BloccoDocumento> nuovoBlocco;
    // Three cases: the document's own file with its lock held needs nothing; its own file without
    // a lock, and any other file, must pass bloccoDestinazione. The lock obtained is kept in a
    // local for now, so the document's present lock survives if the save is given up or fails.
    if ((!lStessoFile || !d.blocco) && !bloccoDestinazione(finestra, cDestinazione, nuovoBlocco))
        return;
    // Compares the file on disk with the fingerprint taken at the last opening or save. A
    // different destination is not compared, since the fingerprint says nothing about it.
    if (lStessoFile && FileDocumentoCambiato(cDestinazione, d.improntaFile)) {
        const int risposta = ChiediSostituzione(cDestinazione);
        // The nested call does the whole save under another name; this one then returns below,
        // because the answer was not Yes.
        if (risposta == ModalResult::No)
            salva(finestra, true);
        if (risposta != ModalResult::Yes)
            return;
    }

    cFileInUso.clear();
    bool lScritto = false;
    ImprontaFileDocumento scritto;
    std::exception_ptr errore;
    {
        HourglassGuard clessidra;
        // Keeps the user from editing while the tables are being saved and reopened.
        finestra.setEnabled(false);
        try {
            finestra.SalvaTutto();
            // Returns the names of files that were in use and left out, empty when everything went
            // in. It also fills the fingerprint of the file just written.
            cFileInUso = SalvaDocumento(d.cArchivioPath, cDestinazione, {}, &scritto);
            lScritto = true;
            // Reached only if writing did not throw. The document now answers for the new file:
            // its fingerprint replaces the old one, and taking over the new lock releases the lock
            // held before.
            d.improntaFile = scritto;
            if (nuovoBlocco)
                d.blocco = std::move(nuovoBlocco);
        } catch (...) {
            errore = std::current_exception();
        }
        // Runs after a failed save too, since the window must get its tables back either way. The
        // data sources are detached meanwhile, so the controls do not follow tables that are being
        // reopened.
        try {
            finestra.AbilitaDataSource(false);
            d.ApriTutto();
            finestra.AbilitaDataSource(true);
        } catch (...) {
            // Attached again even if reopening failed. The first error is the one kept, as it is
            // the cause the user needs to see.
            finestra.AbilitaDataSource(true);
            if (!errore)
                errore = std::current_exception();
        }
        finestra.setEnabled(true);
    }
    // Files left out of the archive keep the document unsaved.
    if (lScritto && cFileInUso.isEmpty())
        d.SegnaNonModificata();
    else
        d.lPraticaModificata = true;
    // Holds also when some files were left out: the archive exists under the new name, so name,
    // captions and recent list change while the document stays marked as modified. After a failure
    // none of this happens and the old name remains.
    if (lScritto && lConNome) {
        d.cNomeFilePraticaQV = cDestinazione;
        d.lMaiSalvato = false;
        d.lSolaLettura = false;
        const QString cDidascalia = DidascaliaDocumento(cDestinazione);
        // The menu entry is found by the window pointer stored in its data, because captions need
        // not be unique.
        for (QAction *voce : std::as_const(m_vociFinestre))
            if (voce->data().value<QObject *>() == &finestra)
                voce->setText(cDidascalia);
        finestra.setWindowTitle(cDidascalia);
        aggiungiARecenti(cDestinazione);
    }
    if (errore) {
        try {
            // Rethrown so that there is a current exception for reportCurrentException to
            // describe; by now the wait cursor is gone and the window enabled.
            std::rethrow_exception(errore);
        } catch (...) {
            ValtorApplication::reportCurrentException();
        }
    }
    // Shown last, and only for a file that was written: the save succeeded in part and should be
    // repeated once the listed files are free.
    if (lScritto && !cFileInUso.isEmpty())
        MessaggioInformazione(QStringLiteral("Attenzione, i seguenti files risultano in uso e non sono stati salvati "
                                             "nel documento:\r\n\r\n")
            + cFileInUso + QStringLiteral("\r\n")
            + QStringLiteral("Effettuare nuovamente il salvataggio dopo aver chiuso le relative applicazioni"));
}

// Decides whether the destination may be written. True lets the save go on, and blocco is filled
// only if a lock was actually taken; false means the user has already been told why.
bool TMainForm::bloccoDestinazione(
    TPraticaForm &finestra, const QString &cDestinazione, std::unique_ptr<BloccoDocumento> &blocco)
{
    // The windows of this program are checked first, because they can be named precisely in the
    // message. Documents never saved are passed over, as their name is only a proposal.
    for (TPraticaForm *altra : finestrePratica()) {
        const DocumentoPratica &a = altra->documento();
        if (altra != &finestra && !a.lMaiSalvato && StessoFile(a.cNomeFilePraticaQV, cDestinazione)) {
            MessaggioErrore(QStringLiteral("Impossibile salvare il documento come \"%1\": quel documento è aperto in "
                                           "un'altra finestra.\r\nChiudere quella finestra o scegliere un altro nome")
                                .arg(NomeNativo(cDestinazione)));
            return false;
        }
    }
    auto nuovo = std::make_unique<BloccoDocumento>(cDestinazione);
    switch (nuovo->prendi()) {
    case BloccoDocumento::Esito::Preso:
        blocco = std::move(nuovo);
        return true;
    case BloccoDocumento::Esito::Occupato: {
        // Read from the lock that was refused, and it may be absent; the message then speaks of
        // another user.
        const auto titolare = nuovo->titolare();
        MessaggioErrore(QStringLiteral("Impossibile salvare il documento come \"%1\": quel documento è aperto %2.\r\n"
                                       "Scegliere un altro nome")
                            .arg(NomeNativo(cDestinazione),
                                titolare ? DescriviTitolare(*titolare) : QStringLiteral("da un altro utente")));
        return false;
    }
    // Leaves blocco empty, so the document keeps whatever lock it had.
    case BloccoDocumento::Esito::NonPossibile:
        // The save itself says whether the folder takes the file.
        return true;
    }
    return true;
}

void TMainForm::btnChiudiClick()
{
    // Goes through the sub-window's own close, so the document can still ask about changes and
    // refuse.
    if (TPraticaForm *f = finestraAttiva())
        sottofinestra(f)->close();
}

void TMainForm::btnEsciClick()
{
    // Exit closes one document at a time; with none open it ends the program.
    if (nMdiChilds == 0)
        close();
    else if (TPraticaForm *f = finestraAttiva())
        sottofinestra(f)->close();
}

// Asks every document window to close, last to first, and goes on with the others after a refusal.
// If any remains the program stays open; the test uses the counter because sub-windows marked for
// deletion on close may still exist for a moment.
void TMainForm::closeEvent(QCloseEvent *event)
{
    const QList<QMdiSubWindow *> sotto = m_mdiArea->subWindowList();
    for (auto i = sotto.size() - 1; i >= 0; --i)
        sotto.at(i)->close();
    if (nMdiChilds > 0) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// This method and the next change the list and rebuild the menu together, so the two cannot drift
// apart. The list is written out by FormDestroy.
void TMainForm::aggiungiARecenti(const QString &cFile)
{
    AggiungiAElencoRecenti(m_elencoRecenti, cFile);
    mostraElencoRecenti();
}

void TMainForm::rimuoviDaRecenti(const QString &cFile)
{
    RimuoviDaElencoRecenti(m_elencoRecenti, cFile);
    mostraElencoRecenti();
}

AmbientePratica TMainForm::ambientePratica()
{
    // The three lookup tables are passed by address and remain members of this window, so a
    // document must not outlive it; the destructor therefore deletes the document windows first.
    AmbientePratica a {m_configurazione, m_tabelleRicerca.ClientDataSetVALORICARATTERISTICHESYS};
    a.ClientDataSetCOMUNIFORLOOKUP = &m_tabelleRicerca.ClientDataSetCOMUNIFORLOOKUP;
    a.ClientDataSetUFFICI = &m_tabelleRicerca.ClientDataSetUFFICI;
    a.ClientDataSetQUALITATERRENI = &m_tabelleRicerca.ClientDataSetQUALITATERRENI;
    return a;
}

void TMainForm::CambiaNumeroFinestre(int nDelta)
{
    // Kept at zero or above, because zero is what finestraAttiva, btnEsciClick and closeEvent take
    // to mean that no document is open.
    nMdiChilds = qMax(0, nMdiChilds + nDelta);
}

// Adds a checkable entry just before the hidden marker, which keeps entries in opening order. The
// entry stores a bare pointer to the window, so RimuoviDaElencoFinestre must be called before the
// window is gone: btnWindowsClick casts that pointer.
void TMainForm::AggiungiAElencoFinestre(TPraticaForm &finestra)
{
    auto *voce = new QAction(finestra.windowTitle(), this);
    voce->setCheckable(true);
    voce->setData(QVariant::fromValue<QObject *>(&finestra));
    connect(voce, &QAction::triggered, this, [this, voce] { btnWindowsClick(voce); });
    siFINESTRA->insertAction(btnWindows, voce);
    m_vociFinestre << voce;
}

void TMainForm::RimuoviDaElencoFinestre(TPraticaForm &finestra)
{
    // Runs backwards because taking an entry out shifts those after it. Deleting the action also
    // removes it from the menu.
    for (auto i = m_vociFinestre.size() - 1; i >= 0; --i) {
        if (m_vociFinestre.at(i)->data().value<QObject *>() == &finestra)
            delete m_vociFinestre.takeAt(i);
    }
}

void TMainForm::NascondiPannelloCopertura()
{
    cxGroupBoxNASCONDI->hide();
}

// Ticks the entry of the active window and clears the others. Run when the menu opens, so
// activations made elsewhere need not update the ticks.
void TMainForm::btnWindowsGetData()
{
    TPraticaForm *attiva = finestraAttiva();
    for (QAction *voce : std::as_const(m_vociFinestre))
        voce->setChecked(attiva && voce->data().value<QObject *>() == attiva);
}

void TMainForm::btnWindowsClick(QAction *voce)
{
    auto *f = qobject_cast<TPraticaForm *>(voce->data().value<QObject *>());
    if (QMdiSubWindow *sotto = sottofinestra(f)) {
        sotto->show();
        m_mdiArea->setActiveSubWindow(sotto);
    }
    // Choosing a checkable entry toggles its tick, so picking the window already active would
    // leave it unticked without this.
    btnWindowsGetData();
}

// Tiles the visible windows: true stacks them as full-width rows, false sets them side by side as
// full-height columns. Hidden and minimised windows keep their place.
void TMainForm::affianca(bool lOrizzontale)
{
    QList<QMdiSubWindow *> sotto;
    for (QMdiSubWindow *s : m_mdiArea->subWindowList())
        if (s->isVisible() && !s->isMinimized())
            sotto << s;
    if (sotto.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const auto n = sotto.size();
    for (qsizetype i = 0; i < n; ++i) {
        QMdiSubWindow *s = sotto.at(i);
        // A maximised window has to return to its normal state before a geometry of its own can
        // take effect.
        s->showNormal();
        if (lOrizzontale) {
            // Each row ends where the next begins, both computed from the full height, so rounding
            // leaves no gap. With height 1000 and three windows the tops are 0, 333 and 666 and
            // the heights 333, 333 and 334.
            const int y = static_cast<int>(area.height() * i / n);
            s->setGeometry(0, y, area.width(), static_cast<int>(area.height() * (i + 1) / n) - y);
        } else {
            const int x = static_cast<int>(area.width() * i / n);
            s->setGeometry(x, 0, static_cast<int>(area.width() * (i + 1) / n) - x, area.height());
        }
    }
}

void TMainForm::BtnFinestreOrizzontaliClick()
{
    affianca(true);
}

void TMainForm::brnFinestreVerticaliClick()
{
    affianca(false);
}

void TMainForm::btnFinestreCascataClick()
{
    m_mdiArea->cascadeSubWindows();
}

// Sends a chosen command to the active document. Items carrying the path of a base text are
// handled first, because they are not in the table; the others are found by comparing the action
// with each row. An action in neither group does nothing.
void TMainForm::btnCallTrafficatorClick(QAction *sender)
{
    TPraticaForm *f = finestraAttiva();
    if (!f || !sender)
        return;
    const QString cDescrizione = sender->data().toString();
    if (!cDescrizione.isEmpty() && VoceTestoBase(cDescrizione)) {
        f->Trafficator(nAzioneTestiBase, cDescrizione, 0, 0);
        return;
    }
    for (const Instradamento &r : instradamenti) {
        if (this->*r.pulsante == sender) {
            f->Trafficator(r.nAzione, QString(), r.nIdImmobile, 0);
            return;
        }
    }
}

// Rebuilds a per-lot submenu just before it is shown, from the tree of the active document: one
// menu per lot, one entry per building or plot, closing entries for the whole lot, then the fixed
// all-lots buttons. Without a document the old contents are left alone.
void TMainForm::dxBarSubItemSTAMPASCHEDEVALUTAZIONEPopup(QMenu *sottomenu)
{
    TPraticaForm *f = finestraAttiva();
    const auto riga = std::find_if(std::begin(sottomenuLotti), std::end(sottomenuLotti),
        [&](const SottomenuLotti &r) { return this->*r.sottomenu == sottomenu; });
    if (!f || riga == std::end(sottomenuLotti))
        return;
    const int nAzione = riga->nAzione;

    // Items made by the previous popup go; the fixed all-lots buttons are only taken off.
    for (QAction *a : sottomenu->actions()) {
        // The mark tells generated items from the fixed buttons, which belong to the main window
        // and are reused. For a lot the menu is deleted, since it owns the action that stands for
        // it.
        if (a->property("generata").toBool()) {
            if (QMenu *m = a->menu())
                delete m;
            else
                delete a;
        }
    }
    // Takes off the fixed buttons and drops old separators. The buttons survive because
    // QMenu::clear deletes only actions the menu itself owns.
    sottomenu->clear();

    // Makes an entry holding the property id as text in its data and the lot in "tag". On a click
    // both go to the window active at that time: "12" with lot 0 means one property, "0" or "-1"
    // with a lot number means the whole lot, without or with totals.
    auto voce = [&](QMenu *menu, const QString &cTesto, const QString &cDescrizione, int nTag) {
        QAction *a = menu->addAction(cTesto);
        a->setData(cDescrizione);
        a->setProperty("tag", nTag);
        connect(a, &QAction::triggered, this, [this, a, nAzione] {
            if (TPraticaForm *attiva = finestraAttiva())
                attiva->Trafficator(nAzione, QString(),
                    static_cast<int>(std::trunc(NumeroDaTestoTollerante(a->data().toString()))),
                    a->property("tag").toInt());
        });
        return a;
    };

    ModelloAlberoImmobili &albero = f->albero();
    // A flat list in which a lot is expected before its properties: the loop attaches each
    // property to the last lot seen, or to the submenu itself if none came before.
    const QList<QModelIndex> nodi = albero.tuttiINodi();
    int nLotto = -1;
    QMenu *lotto = nullptr;
    int nImmobili = 0;
    int nFigli = 0;
    for (int i = 0; i < nodi.size(); ++i) {
        const QModelIndex &nodo = nodi.at(i);
        const int nTipo = albero.tipo(nodo);
        if (nTipo == NodoLotto) {
            nFigli = 0;
            // Counts the visible children, which tells the code below when the last property of
            // the lot has been added.
            for (int r = 0; r < albero.rowCount(nodo); ++r)
                nFigli += albero.visibile(albero.index(r, 0, nodo)) ? 1 : 0;
            // A node with the same lot id as the one before keeps using the menu already made.
            if (albero.id(nodo) != nLotto) {
                nLotto = albero.id(nodo);
                const QString cTesto = albero.caption(nodo);
                lotto = new QMenu(cTesto.isEmpty() ? QStringLiteral("Lotto n. ") + QString::number(i) : cTesto, this);
                lotto->menuAction()->setProperty("generata", true);
                sottomenu->addMenu(lotto);
            }
        } else if (nTipo == NodoFabbricato || nTipo == NodoTerreno) {
            const QString cTesto = albero.caption(nodo);
            voce(lotto ? lotto : sottomenu,
                cTesto.isEmpty() ? QStringLiteral("Immobile n. ") + QString::number(i) : cTesto,
                QString::number(albero.id(nodo)), 0)
                ->setProperty("generata", true);
            ++nImmobili;
        }
        // Closes a lot as soon as its properties are complete. With two visible children the
        // counts are 0 of 2, 1 of 2, 2 of 2, and the whole-lot entries are added after the second
        // property. nFigli then becomes -1, a value the count cannot equal, until the next lot
        // sets it again. A lot with no visible children gets its entries at once, as 0 equals 0.
        if (nImmobili == nFigli && lotto) {
            lotto->addSeparator();
            voce(lotto, QStringLiteral("Tutti gli immobili"), QStringLiteral("0"), nLotto);
            if (riga->lRiepilogo)
                voce(lotto, QStringLiteral("Tutti gli immobili con riepilogo totali"), QStringLiteral("-1"), nLotto);
            nImmobili = 0;
            // The entries are made once per lot.
            nFigli = -1;
        }
    }
    // Put back after the generated entries at each popup, because clear took them off.
    sottomenu->addSeparator();
    sottomenu->addAction(this->*riga->tuttiILotti);
    if (riga->tuttiILottiRiepilogo)
        sottomenu->addAction(this->*riga->tuttiILottiRiepilogo);
}

void TMainForm::siSTAMPEPopup()
{
    TPraticaForm *f = finestraAttiva();
    if (!f)
        return;
    // The two market comparison submenus are shown or hidden by the method chosen in the document,
    // read each time the menu opens, so a change made in the document is picked up.
    const bool lMCA = MetodologiaConMCA(f->documento());
    dxBarSubItemSTAMPACALCOLOMCA->menuAction()->setVisible(lMCA);
    dxBarSubItemFASCICOLOCOMPARABILIMCA->menuAction()->setVisible(lMCA);
}

// Recomputes the enabled state of the document commands from scratch, so it can be called at any
// moment and in any state. The order matters: special rules come first, then the pass over the
// routed commands reads those results and narrows them by what the document offers.
void TMainForm::UpdateItems()
{
    TPraticaForm *f = finestraAttiva();
    const bool lDocumento = f != nullptr;
    for (QMenu *m : {siMODIFICA, siOPERAZIONI, siSTAMPE})
        m->menuAction()->setEnabled(lDocumento);
    for (QAction *a : {btnSalva, btnSalvaConNome, btnChiudi, btnAppendi, btnInserisci, btnElimina, btnDuplica,
             btnSpostaSu, btnSpostaGiu, btnCopia, btnIncolla})
        a->setEnabled(lDocumento);
    // Copy and paste also move whole section records; cut only works on text.
    btnTaglia->setEnabled(lDocumento && EditorDiTesto(QApplication::focusWidget()));
    btnImportaComparabiliDaAltraPraticaRI3->setEnabled(lDocumento && MetodologiaConMCA(f->documento()));
    // A routed command is offered only while the document has its handler.
    static QAction *TMainForm::*const gestitiSopra[] {&TMainForm::btnSalva, &TMainForm::btnSalvaConNome,
        &TMainForm::btnChiudi, &TMainForm::btnAppendi, &TMainForm::btnInserisci, &TMainForm::btnElimina,
        &TMainForm::btnDuplica, &TMainForm::btnSpostaSu, &TMainForm::btnSpostaGiu, &TMainForm::btnCopia,
        &TMainForm::btnIncolla, &TMainForm::btnTaglia, &TMainForm::btnImportaComparabiliDaAltraPraticaRI3};
    for (const Instradamento &r : instradamenti) {
        QAction *a = this->*r.pulsante;
        const bool lSopra
            = std::find(std::begin(gestitiSopra), std::end(gestitiSopra), r.pulsante) != std::end(gestitiSopra);
        // With the focus on the tree, cut was disabled above, so lBase is false and it stays
        // disabled even if the document's action 1 is ready. A print command is not in the list
        // and depends on the open document and its own action.
        const bool lBase = lSopra ? a->isEnabled() : lDocumento;
        a->setEnabled(lBase && comandoDocumentoPronto(r.nAzione));
    }
    // A per-lot submenu is greyed out as a whole, so it cannot be opened for a command the
    // document does not offer.
    for (const SottomenuLotti &r : sottomenuLotti)
        (this->*r.sottomenu)->menuAction()->setEnabled(lDocumento && comandoDocumentoPronto(r.nAzione));
    dxBarSubItemCOMPONITESTIBASE->menuAction()->setEnabled(lDocumento && comandoDocumentoPronto(nAzioneTestiBase));
}

void TMainForm::btnManualeClick()
{
    MessaggioInformazione(QStringLiteral("La guida in linea non è disponibile per questa versione del programma"));
}

void TMainForm::ShowHint(const QString &cHint)
{
    // A hint that is filtered out leaves the former text in the panel.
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

// Watches the whole application without consuming events: the base class result is returned in
// every case. It follows the lock keys and keeps the cover panel as large as the document area.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Checked on release, when the new state of the lock has settled.
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
            aggiornaStatoTastiera();
    } else if (event->type() == QEvent::ApplicationActivate) {
        // The locks may have been switched while another program had the keyboard, and no key
        // event arrived here.
        aggiornaStatoTastiera();
    } else if (event->type() == QEvent::Resize && watched == m_mdiArea) {
        cxGroupBoxNASCONDI->setGeometry(m_mdiArea->rect());
    }
    return QMainWindow::eventFilter(watched, event);
}

QWidget *TMainForm::pannelloStato(int nPannello) const
{
    // Valid indexes are 0 to 3: hint, version, progress, keyboard. Any other gives null.
    return nPannello >= 0 && nPannello < 4 ? m_pannelli[nPannello] : nullptr;
}

// Creates the actions from a table and stores each in its member. Menus, toolbar and routing all
// use these same objects, so enabling or disabling one shows everywhere at once.
void TMainForm::creaComandi()
{
    struct Comando {
        QAction *TMainForm::*membro;
        const char *nome;
        const char *didascalia;
        // Null when the command has no icon; in the same way an empty key sequence means no
        // shortcut.
        const char *icona;
        QKeySequence tasti;
    };
    // The caption also yields the hint, so the spelling, the ampersand and the final dots matter
    // for more than the menu. Several commands share the caption "Tutti i lotti" and are told
    // apart by their object name and the submenu they sit in.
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
        {&TMainForm::btnConvertiVisureXLS, "btnConvertiVisureXLS", "In formato Microsoft Excel (XLSX) ...", nullptr,
            {}},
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
        // The captions contain accented letters, as in "Sposta giù", so the bytes must be read as
        // UTF-8.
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
            // The key works anywhere in the main window. collegaComandi narrows this later for
            // commands whose key a document window claims itself.
            azione->setShortcutContext(Qt::WindowShortcut);
        }
        this->*c.membro = azione;
        // The list disabilitaComandiSenzaGestore goes through. The two place markers made below
        // are not in it.
        m_comandi << azione;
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

    collega(btnEsci, &TMainForm::btnEsciClick);
    collega(btnManuale, &TMainForm::btnManualeClick);
}

// Lays the actions out in the menu bar. Submenus are stored in members because later steps need
// them: collegaComandi and creaSottomenuLotti connect to them, and UpdateItems switches them on
// and off.
void TMainForm::creaMenu()
{
    QMenuBar *barra = menuBar();
    barra->setObjectName(QStringLiteral("Menu principale"));
    // Creates a menu under its parent, or in the bar when the parent is null, stores it in the
    // member passed by reference and returns it, so that the caller can add actions in the same
    // statement.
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
    // Last in the menu, so the recent documents appear below the exit command.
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
    // The fixed entries of the per-lot submenus are only their first contents; the popup handler
    // adds the lots and puts these back at the end.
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
    // The window marker comes last, so open documents are listed after the arranging commands.
    finestra->addActions({BtnFinestreOrizzontali, brnFinestreVerticali, btnFinestreCascata, btnWindows});

    QMenu *help = menu(nullptr, siHELP, "siHELP", QStringLiteral("&?"));
    help->addAction(btnManuale);
    menu(help, dxBarSubItemASSISTENZA, "dxBarSubItemASSISTENZA", QStringLiteral("Assistenza tecnica"))
        ->addActions({btnAssistenzaRemota, btnTicketAssistenza});
    help->addAction(btnUltimeNovita);
    help->addSeparator();
    help->addAction(btnInformazioni);

    // Called once the submenu for the system tables exists.
    creaMenuTabelleSistema();

    // The menus of a document are disabled until a document window is open.
    for (QMenu *m : {siMODIFICA, siOPERAZIONI, siSTAMPE})
        m->menuAction()->setEnabled(false);
}

// Uses the same actions as the menus, so the buttons need no state handling of their own. The bar
// is fixed in place.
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
    // Turns off the window's own context menu, through which Qt would let the user hide the
    // toolbar.
    setContextMenuPolicy(Qt::NoContextMenu);
}

// Builds the four panels and records them by position in m_pannelli; FormShow and pannelloStato
// depend on that order. The hint takes the free width, while the other three are permanent widgets
// kept at the right.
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
    // The container keeps its width whether or not the bar inside is visible, so the neighbouring
    // panels do not move when progress is shown.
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
    // Needs both labels, so it comes last; it gives them the right state before any key is
    // pressed.
    aggiornaStatoTastiera();
}

void TMainForm::aggiornaStatoTastiera()
{
    // A lock that is off is shown dimmed, as is every lock where the platform does not tell.
    const KeyboardLocks locks = keyboardLocks();
    m_tastoMaiuscole->setEnabled(locks.known && locks.capsLock);
    m_tastoNumeri->setEnabled(locks.known && locks.numLock);
}

// Rebuilds the recent entries of the File menu from the list. The old actions are deleted, which
// also takes them out of the menu, and the new ones are inserted before the hidden marker in list
// order.
void TMainForm::mostraElencoRecenti()
{
    qDeleteAll(m_vociRecenti);
    m_vociRecenti.clear();
    const QFontMetrics metriche(siFILE->font());
    for (const QString &percorso : std::as_const(m_elencoRecenti)) {
        // A long path is shortened in the middle to 300 pixels, so its start and the file name
        // stay readable. The full path is kept in the data and the status tip.
        auto *voce = new QAction(metriche.elidedText(percorso, Qt::ElideMiddle, 300), this);
        voce->setData(percorso);
        voce->setStatusTip(percorso);
        // The path is captured by value, since the list it comes from may change before the entry
        // is chosen.
        connect(voce, &QAction::triggered, this, [this, percorso] {
            m_cRecenteScelto = percorso;
            btnApriClick(btnMRUItem);
        });
        siFILE->insertAction(btnMRUItem, voce);
        m_vociRecenti << voce;
    }
}
