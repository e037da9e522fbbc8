/*
 * Edits the general settings: the studio's data and logo, the update frequency, the folder of the
 * files, the skin and the word processor format. Three datasets are loaded from the system folder
 * in the constructor, changed through bound editors or handlers, and written back when the dialog
 * closes. The ways of closing meet in salvaUnaVolta, whose flag keeps a single close from saving
 * twice. The folder is apart: it is checked and stored by the close button's handler, before the
 * tables are saved. Configurazione is held by reference, so its new values are seen by the caller.
 */
#include "shell/timpostazioniform.h"

#include "common/comportamenticampi.h"
#include "common/configurazione.h"
#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "common/tviewimgform.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/editorbindings.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/ui/modalrunner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Field name and label, in the order of the rows on the page. A field missing from the loaded
// table is skipped by the constructor.
const std::pair<const char *, const char *> campiIntestazione[]
    = {{"RAGIONESOCIALE", "Ragione sociale:"}, {"LSEDELEG", "Sede studio in:"}, {"PSEDELEG", "Provincia:"},
        {"CAPSEDELEG", "C.A.P.:"}, {"ISEDELEG", "Indirizzo:"}, {"NCIVICOSEDELEG", "Num. civico:"},
        {"CODFIS", "Codice fiscale:"}, {"PIVA", "Partita IVA:"}, {"NUMTEL", "Telefono:"}, {"CELLULARE", "Cellulare:"},
        {"FAX", "Fax:"}, {"EMAIL", "Indirizzo e-mail:"}, {"PEC", "Indirizzo pec:"}, {"SITOWEB", "Sito WEB:"},
        {"TITOLAREPRIVACY", "Titolare trattamento dati personali:"}, {"ALTRO", "Altre informazioni:"}};

// Days between updates and their caption; the days are kept as item data and stored in FREQUENZA.
const std::pair<int, const char *> frequenze[] = {{0, "Mai"}, {7, "Settimanale"}, {30, "Mensile"}, {90, "Trimestrale"}};
// The code stored in TIPOWP and its caption. The codes don't follow the order of the list, so
// items are matched by code and not by position.
const std::pair<const char *, const char *> formatiWP[]
    = {{"2", "Formato Microsoft Word"}, {"1", "Formato Brontel Penvar"}, {"3", "Formato RTF"}};

QString file(const Configurazione &c, const char *nome)
{
    return QDir(c.cSystemPath).filePath(QString::fromLatin1(nome));
}

// An exception from the load is not caught here: it leaves the constructor and the dialog is not
// built.
void carica(ClientDataSet &ds, const QString &cFile)
{
    ds.loadFromFile(cFile);
    ds.first();
}

// Closes a pending edit before writing, as an unposted record is not yet part of the table. A
// dataset that isn't open is skipped, and its file left as it is.
void salva(ClientDataSet &ds, const QString &cFile)
{
    if (!ds.isActive())
        return;
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        ds.post();
    ds.mergeChangeLog();
    ds.saveToFile(cFile, PacketFormat::Binary);
}

// A record to edit: the first, or one appended to an empty table.
void inModifica(ClientDataSet &ds)
{
    // A record already being edited or inserted is left alone, so that several changes gather in
    // the same one.
    if (ds.state() != DataSetState::Browse)
        return;
    if (ds.isEmpty())
        ds.append();
    else
        ds.edit();
}

} // namespace

TImpostazioniForm::TImpostazioniForm(Configurazione &configurazione, Servizi servizi, QWidget *parent)
    : QDialog(parent)
    , m_configurazione(configurazione)
    , m_servizi(std::move(servizi))
{
    setObjectName(QStringLiteral("TImpostazioniForm"));
    setWindowTitle(QStringLiteral("Impostazioni generali"));
    resize(640, 560);
    carica(ClientDataSetINTESTAZIONE, file(configurazione, "INTESTAZIONE.CDS"));
    carica(ClientDataSetAUTOUPDATE, file(configurazione, "AUTOUPDATE.CDS"));
    carica(ClientDataSetOPZIONI, file(configurazione, "OPZIONI.CDS"));

    auto *layout = new QVBoxLayout(this);
    auto *pagine = new QTabWidget(this);
    auto *studio = new QWidget;
    auto *fs = new QFormLayout(studio);
    m_intestazione = new DataSource(&ClientDataSetINTESTAZIONE, this);
    for (const auto &[campo, etichetta] : campiIntestazione) {
        const QString cCampo = QString::fromLatin1(campo);
        if (!ClientDataSetINTESTAZIONE.findField(cCampo))
            continue;
        QWidget *editore = nullptr;
        // Without a place list the municipality falls to the plain line editor in the other
        // branch. The combo is editable, so a place missing from the list can still be typed.
        if (cCampo == QLatin1String("LSEDELEG") && m_servizi.comuni) {
            // The studio's municipality from the place list; leaving it fills the province.
            auto *c = new QComboBox(studio);
            c->setEditable(true);
            // The list belongs to the dialog: it outlives the combo that reads it.
            auto *lista = new DataSource(m_servizi.comuni, this);
            new LookupComboBinding(
                c, m_intestazione, cCampo, lista, QStringLiteral("COMUNE"), QStringLiteral("COMUNE"));
            editore = c;
        } else {
            auto *e = new QLineEdit(studio);
            // No pointer to the binding is kept: SalvaTabelle finds it again through
            // FieldBinding::of.
            new LineEditBinding(e, m_intestazione, cCampo);
            editore = e;
        }
        editore->setObjectName(QStringLiteral("cxDBTextEdit") + cCampo);
        // Each hint names a routine and two fields. The one on PSEDELEG names the municipality
        // again, not the province, together with the C.A.P. to find.
        if (cCampo == QLatin1String("LSEDELEG"))
            ImpostaHint(*editore, QStringLiteral("TROVAPROVINCIA;LSEDELEG;PSEDELEG"), false);
        else if (cCampo == QLatin1String("PSEDELEG"))
            ImpostaHint(*editore, QStringLiteral("TROVACAP;LSEDELEG;CAPSEDELEG"), false);
        fs->addRow(QString::fromUtf8(etichetta), editore);
    }
    pagine->addTab(studio, QStringLiteral("Dati dello studio"));

    auto *logo = new QWidget;
    auto *ll = new QVBoxLayout(logo);
    m_logo = new QLabel(logo);
    m_logo->setObjectName(QStringLiteral("cxDBImageLOGO"));
    m_logo->setMinimumSize(300, 200);
    m_logo->setAlignment(Qt::AlignCenter);
    ll->addWidget(m_logo);
    auto *pl = new QHBoxLayout;
    // Makes a button of the logo page. The references it captures are used during the constructor
    // alone; the click handler is copied into the connection.
    const auto pulsante = [&](const char *nome, const QString &testo, const std::function<void()> &gestore) {
        auto *b = new QPushButton(testo, logo);
        b->setObjectName(QString::fromLatin1(nome));
        connect(b, &QPushButton::clicked, this, gestore);
        pl->addWidget(b);
    };
    pulsante("cxButtonADD", QStringLiteral("Inserisci immagine"), [this] {
        Field *f = ClientDataSetINTESTAZIONE.findField(QStringLiteral("FIGURA"));
        if (!f)
            return;
        // The record must be in edit state before the image is put in the field. It is not posted
        // here: salva does so when the dialog closes.
        inModifica(ClientDataSetINTESTAZIONE);
        try {
            CaricaImmagineInCampo(QString(), f);
        } catch (const std::exception &e) {
            MessaggioErrore(QString::fromUtf8(e.what()));
        }
        // Runs after a failure too, so the preview shows what the field really holds.
        mostraLogo();
    });
    pulsante("cxButtonDEL", QStringLiteral("Elimina immagine"), [this] { EliminaLogo(); });
    pulsante("cxButtonVIEW", QStringLiteral("Visualizza immagine"), [this] {
        const Field *f = ClientDataSetINTESTAZIONE.findField(QStringLiteral("FIGURA"));
        if (f && !f->isNull())
            VisualizzaImmagine(m_intestazione, QStringLiteral("FIGURA"));
    });
    ll->addLayout(pl);
    pagine->addTab(logo, QStringLiteral("Logo dello studio"));

    auto *altre = new QWidget;
    auto *fa = new QFormLayout(altre);
    cxComboBoxFREQUENZA = new QComboBox(altre);
    cxComboBoxFREQUENZA->setObjectName(QStringLiteral("cxComboBoxFREQUENZA"));
    const Field *frequenza = ClientDataSetAUTOUPDATE.findField(QStringLiteral("FREQUENZA"));
    for (const auto &[giorni, testo] : frequenze) {
        cxComboBoxFREQUENZA->addItem(QString::fromUtf8(testo), giorni);
        // The item just added is the last one, hence count() - 1. A stored value that isn't in the
        // list, say 15, leaves the combo on its first item, and the field keeps 15 until the user
        // picks something.
        if (frequenza && frequenza->asInteger() == giorni)
            cxComboBoxFREQUENZA->setCurrentIndex(cxComboBoxFREQUENZA->count() - 1);
    }
    // activated comes from the user's choice and not from setCurrentIndex, so showing the stored
    // value doesn't put the table in edit.
    connect(cxComboBoxFREQUENZA, &QComboBox::activated, this, [this](int i) {
        inModifica(ClientDataSetAUTOUPDATE);
        ClientDataSetAUTOUPDATE.fieldByName(QStringLiteral("FREQUENZA"))
            .setAsInteger(cxComboBoxFREQUENZA->itemData(i).toInt());
    });
    fa->addRow(QStringLiteral("Frequenza aggiornamento del programma:"), cxComboBoxFREQUENZA);
    auto *riga = new QHBoxLayout;
    cxButtonEditPERCORSOPRATICHE = new QLineEdit(m_configurazione.cDataPath, altre);
    cxButtonEditPERCORSOPRATICHE->setObjectName(QStringLiteral("cxButtonEditPERCORSOPRATICHE"));
    auto *sfoglia = new QToolButton(altre);
    sfoglia->setText(QStringLiteral("..."));
    connect(sfoglia, &QToolButton::clicked, this, &TImpostazioniForm::sceltaCartella);
    riga->addWidget(cxButtonEditPERCORSOPRATICHE);
    riga->addWidget(sfoglia);
    fa->addRow(QStringLiteral("Cartella di salvataggio delle pratiche:"), riga);
    cxCheckBoxUSESKIN
        = new QCheckBox(QStringLiteral("Utilizza skin (disabilitare in caso di problemi di visualizzazione)"), altre);
    cxCheckBoxUSESKIN->setObjectName(QStringLiteral("cxCheckBoxUSESKIN"));
    const Field *skin = ClientDataSetOPZIONI.findField(QStringLiteral("USESKIN"));
    // The skin is on unless the table says otherwise: a missing field and a null both count as
    // true. SalvaTabelle applies the same rule. The box is set before toggled is connected, so
    // this first value doesn't start an edit.
    cxCheckBoxUSESKIN->setChecked(!skin || skin->isNull() || skin->asBoolean());
    connect(cxCheckBoxUSESKIN, &QCheckBox::toggled, this, [this](bool on) {
        if (!ClientDataSetOPZIONI.findField(QStringLiteral("USESKIN")))
            return;
        inModifica(ClientDataSetOPZIONI);
        ClientDataSetOPZIONI.fieldByName(QStringLiteral("USESKIN")).setAsBoolean(on);
    });
    fa->addRow(cxCheckBoxUSESKIN);
    cxComboBoxTIPOWP = new QComboBox(altre);
    cxComboBoxTIPOWP->setObjectName(QStringLiteral("cxComboBoxTIPOWP"));
    const Field *tipowp = ClientDataSetOPZIONI.findField(QStringLiteral("TIPOWP"));
    for (const auto &[codice, testo] : formatiWP) {
        cxComboBoxTIPOWP->addItem(QString::fromUtf8(testo), QString::fromLatin1(codice));
        if (tipowp && tipowp->asString() == QLatin1String(codice))
            cxComboBoxTIPOWP->setCurrentIndex(cxComboBoxTIPOWP->count() - 1);
    }
    connect(cxComboBoxTIPOWP, &QComboBox::activated, this, [this](int i) {
        if (!ClientDataSetOPZIONI.findField(QStringLiteral("TIPOWP")))
            return;
        inModifica(ClientDataSetOPZIONI);
        ClientDataSetOPZIONI.fieldByName(QStringLiteral("TIPOWP"))
            .setAsString(cxComboBoxTIPOWP->itemData(i).toString());
    });
    fa->addRow(QStringLiteral("Elaboratore di testi predefinito:"), cxComboBoxTIPOWP);
    pagine->addTab(altre, QStringLiteral("Altre preferenze"));
    layout->addWidget(pagine);

    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    connect(chiudi, &QPushButton::clicked, this, &TImpostazioniForm::cxButtonCHIUDIClick);
    layout->addWidget(chiudi, 0, Qt::AlignRight);
    mostraLogo();
    // Receives the whole dialog, so it comes last, when the editors, their object names and their
    // hints are in place.
    AssegnaComportamentiCampi(*this, m_servizi.automatismi);
}

TImpostazioniForm::~TImpostazioniForm() = default;

// One close can ask for the save twice: closeEvent calls it, then QDialog::closeEvent leads
// through reject to done, which calls it again. The second call finds m_lSalvate set and returns
// true. After an error the flag is still false, so the next attempt saves again.
bool TImpostazioniForm::salvaUnaVolta()
{
    if (m_lSalvate)
        return true;
    try {
        SalvaTabelle();
    } catch (const ValtorError &errore) {
        MessaggioErrore(errore.message());
        return false;
    }
    return true;
}

void TImpostazioniForm::done(int r)
{
    // Chiudi, Esc and the close box all save here; a failed save keeps the dialog and what was typed.
    if (salvaUnaVolta())
        QDialog::done(r);
}

void TImpostazioniForm::mostraLogo()
{
    QImage immagine;
    if (const Field *f = ClientDataSetINTESTAZIONE.findField(QStringLiteral("FIGURA")))
        CampoImmagineInBitmap(*f, immagine);
    // The image is fitted into 300 by 200 with its proportions: 1200 by 600 becomes 300 by 150,
    // and a small 100 by 100 is enlarged to 200 by 200. With no image an empty pixmap clears the
    // preview.
    m_logo->setPixmap(immagine.isNull()
            ? QPixmap()
            : QPixmap::fromImage(immagine.scaled(300, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TImpostazioniForm::EliminaLogo()
{
    Field *f = ClientDataSetINTESTAZIONE.findField(QStringLiteral("FIGURA"));
    // Nothing to delete: the question is not asked when the field is missing, the table empty, or
    // the image null or of zero bytes.
    if (!f || ClientDataSetINTESTAZIONE.isEmpty() || f->isNull() || f->asBytes().isEmpty())
        return;
    if (!ConfermaSiNo(QStringLiteral("Eliminare l'immagine associata al logo dello studio?"), MessageButton::No))
        return;
    inModifica(ClientDataSetINTESTAZIONE);
    f->clear();
    // Posted at once, unlike an inserted image, but the file on disk changes only when the dialog
    // saves its tables.
    ClientDataSetINTESTAZIONE.post();
    mostraLogo();
}

void TImpostazioniForm::sceltaCartella()
{
    if (!m_configurazione.lAmministratore) {
        MessaggioInformazione(QStringLiteral("Per cambiare la cartella di salvataggio delle pratiche è necessario "
                                             "eseguire il software come amministratore"));
        return;
    }
    // Browsing starts from the folder in the box, even if just typed, and from the current one
    // when the box is empty. The choice only fills the box; cxButtonCHIUDIClick applies it.
    const QString cInizio = cxButtonEditPERCORSOPRATICHE->text().isEmpty() ? m_configurazione.cDataPath
                                                                           : cxButtonEditPERCORSOPRATICHE->text();
    const QString cScelta = QFileDialog::getExistingDirectory(this, QStringLiteral("Cartella delle pratiche"), cInizio);
    if (!cScelta.isEmpty())
        cxButtonEditPERCORSOPRATICHE->setText(QDir::toNativeSeparators(cScelta));
}

void TImpostazioniForm::cxButtonCHIUDIClick()
{
    const QString cCartella = cxButtonEditPERCORSOPRATICHE->text().trimmed();
    // Compares cleaned paths, so another spelling of the same folder isn't taken as a change:
    // "/dati/pratiche/" and "/dati/./pratiche" both become "/dati/pratiche".
    const auto stessa = [](const QString &a, const QString &b) {
        return QDir::cleanPath(QDir::fromNativeSeparators(a))
                   .compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), Qt::CaseInsensitive)
            == 0;
    };
    // An empty box means no change: the current folder stays and the dialog closes.
    if (!cCartella.isEmpty() && !stessa(cCartella, m_configurazione.cDataPath)) {
        // The typed folder is not applied, but after the message the dialog goes on to close and
        // save the rest.
        if (!m_configurazione.lAmministratore) {
            MessaggioInformazione(QStringLiteral("Per cambiare la cartella di salvataggio delle pratiche è necessario "
                                                 "eseguire il software come amministratore"));
        } else if (!QFileInfo(cCartella).isAbsolute() || !QFileInfo(cCartella).isDir()) {
            MessaggioErrore(QStringLiteral("La cartella \"%1\" non esiste: scegliere una cartella esistente.")
                                .arg(QDir::toNativeSeparators(cCartella)));
            // Keeps the dialog open so that the path can be corrected; nothing has been saved yet.
            return;
        } else if (m_servizi.ScriviCartellaPratiche && m_servizi.ScriviCartellaPratiche(QDir::cleanPath(cCartella))) {
            // Follows a successful write of the setting. If the service is absent or returns
            // false, the folder in use stays the old one.
            m_configurazione.cDataPath = QDir::cleanPath(cCartella);
        }
    }
    // Leads to closeEvent, where the tables are saved.
    close();
}

void TImpostazioniForm::SalvaTabelle()
{
    // An editor still being typed in writes its text first.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // isModified is true for text typed since the box was last set by code. The folder's box
        // has no binding and is passed over. Without the commit, text in the editor that still has
        // the focus could miss the save.
        if (FieldBinding *legame = FieldBinding::of(e); legame && e->isModified())
            legame->commit();
    }
    salva(ClientDataSetINTESTAZIONE, file(m_configurazione, "INTESTAZIONE.CDS"));
    salva(ClientDataSetAUTOUPDATE, file(m_configurazione, "AUTOUPDATE.CDS"));
    if (ClientDataSetOPZIONI.isActive()) {
        // Posted before USESKIN is read, so the comparison below sees the value the user chose.
        if (ClientDataSetOPZIONI.state() != DataSetState::Browse)
            ClientDataSetOPZIONI.post();
        const Field *skin = ClientDataSetOPZIONI.findField(QStringLiteral("USESKIN"));
        const bool lSkin = !skin || skin->isNull() || skin->asBoolean();
        // The skin is applied just when it differs from the one in use. The configuration is
        // updated first, so a callback that reads it finds the new value.
        if (lSkin != m_configurazione.lUseSkin) {
            m_configurazione.lUseSkin = lSkin;
            if (m_servizi.ApplicaSkin)
                m_servizi.ApplicaSkin(lSkin);
        }
    }
    salva(ClientDataSetOPZIONI, file(m_configurazione, "OPZIONI.CDS"));
    // Set after all three files are written. If one fails, the exception skips this and the
    // closing of the datasets, which stay open with their data for another try.
    m_lSalvate = true;
    for (ClientDataSet *ds : {&ClientDataSetINTESTAZIONE, &ClientDataSetAUTOUPDATE, &ClientDataSetOPZIONI})
        ds->close();
}

void TImpostazioniForm::closeEvent(QCloseEvent *event)
{
    if (!salvaUnaVolta()) {
        // Ignoring the event keeps the window open with the user's data after a failed save.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Returns after the dialog has closed. The caller's configuration may then hold a new cDataPath
// and lUseSkin.
void ApriImpostazioni(Configurazione &configurazione, TImpostazioniForm::Servizi servizi)
{
    TImpostazioniForm form(configurazione, std::move(servizi));
    ModalRunner::exec(form);
}
