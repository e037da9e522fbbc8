/*
 * Runs the modal two-page dialog that sets up a new document's folder. The constructor first
 * creates and loads the folder's tables, then builds the pages over them; the choices stay in the
 * widgets and the in-memory tables until Fine writes them back to the XML files. The market
 * comparison (value 2) is the one method that goes through the second page, so the button states
 * depend on both the method and the page. EseguiWizardPratica learns the outcome from lResult, not
 * from the dialog's own return code.
 */
#include "document/twizardpraticaform.h"

#include "common/configurazione.h"
#include "document/formarchivi.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/hourglass.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "valuation/testimca.h"
#include "valuation/timpostamcaform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// The number is the value stored in METODOLOGIA, not the position in the list: the third entry has
// position 2 and value 4. The order matters too, because ScegliMetodo derives the key of the
// description from the position.
const std::pair<const char *, int> metodi[]
    = {{"Stima per confronto diretto", 1}, {"Stima per Market comparison approach", 2},
        {"Stima per capitalizzazione del reddito", 4}, {"Stima per Cost approach", 8}, {"Stima libera", 16}};

// The page comes back with a vertical layout already installed, so callers append their groups
// through layout(). It has no parent until the stacked widget takes it over.
QWidget *pagina(const QString &cTitolo, const QString &cDescrizione)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    auto *titolo = new QLabel(QStringLiteral("<b>") + cTitolo + QStringLiteral("</b>"), w);
    l->addWidget(titolo);
    l->addWidget(new QLabel(cDescrizione, w));
    return w;
}

// A row still being edited is posted first, otherwise its values would be missing from the file.
// The change log is then merged, so the file holds the final rows rather than rows plus pending
// changes.
void salva(ClientDataSet &ds, const QString &cFile)
{
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        ds.post();
    ds.mergeChangeLog();
    ds.saveToFile(cFile, PacketFormat::XmlUtf8);
}

} // namespace

TWizardPraticaForm::TWizardPraticaForm(const QString &dir, const AmbienteArchivi &ambiente, QWidget *parent)
    : QDialog(parent)
    , cDir(dir)
    , m_ambiente(ambiente)
{
    setObjectName(QStringLiteral("TWizardPraticaForm"));
    setWindowTitle(QStringLiteral("Nuovo documento"));
    resize(760, 600);
    // Must come before the pages are built: it creates DataSourceIMMOBILI, which the MCA form of
    // the second page receives in its constructor.
    PreparaTabelle();

    auto *layout = new QVBoxLayout(this);
    pagine = new QStackedWidget(this);
    QWidget *primo = pagina(QStringLiteral("Seleziona tipologia di perizia e modalità di calcolo"),
        QStringLiteral("Selezionare la tipologia di perizia e le modalità di calcolo"));
    auto *gruppo = new QGroupBox(QStringLiteral("Metodologia di stima"), primo);
    auto *fm = new QFormLayout(gruppo);
    cxImageComboBoxMETODOLOGIASTIMA = new QComboBox(gruppo);
    cxImageComboBoxMETODOLOGIASTIMA->setObjectName(QStringLiteral("cxImageComboBoxMETODOLOGIASTIMA"));
    // The value travels as item data, which metodo() and ScegliMetodo read back; the text is for
    // display only.
    for (const auto &[testo, valore] : metodi)
        cxImageComboBoxMETODOLOGIASTIMA->addItem(QString::fromUtf8(testo), valore);
    fm->addRow(QStringLiteral("Metodologia stima:"), cxImageComboBoxMETODOLOGIASTIMA);
    primo->layout()->addWidget(gruppo);
    auto *descrizione = new QGroupBox(QStringLiteral("Descrizione"), primo);
    auto *ld = new QVBoxLayout(descrizione);
    auto *archivio = new QToolButton(descrizione);
    archivio->setObjectName(QStringLiteral("dxLayoutGroupMETODOLOGIASTIMAButton0"));
    archivio->setText(QStringLiteral("..."));
    archivio->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(archivio);
    connect(menu->addAction(QStringLiteral("Preleva da archivio ...")), &QAction::triggered, this,
        &TWizardPraticaForm::PrelevaDaArchivio);
    archivio->setMenu(menu);
    ld->addWidget(archivio, 0, Qt::AlignRight);
    cxRichEditDESCRIZIONE = new QPlainTextEdit(descrizione);
    cxRichEditDESCRIZIONE->setObjectName(QStringLiteral("cxRichEditDESCRIZIONE"));
    ld->addWidget(cxRichEditDESCRIZIONE);
    primo->layout()->addWidget(descrizione);
    cxCheckBoxOMI = new QCheckBox(QStringLiteral("Includi nella perizia il calcolo dei valori OMI"), primo);
    cxCheckBoxOMI->setObjectName(QStringLiteral("cxCheckBoxOMI"));
    cxCheckBoxESECUZIONE = new QCheckBox(QStringLiteral("Perizia di stima per esecuzione immobiliare"), primo);
    cxCheckBoxESECUZIONE->setObjectName(QStringLiteral("cxCheckBoxESECUZIONE"));
    primo->layout()->addWidget(cxCheckBoxOMI);
    primo->layout()->addWidget(cxCheckBoxESECUZIONE);
    pagine->addWidget(primo);

    QWidget *secondo = pagina(
        QStringLiteral("Impostazioni del calcolo"), QStringLiteral("Selezionare i parametri per il calcolo MCA"));
    fImpostaMCAForm = new TImpostaMCAForm(DataSourceIMMOBILI, {}, true, secondo);
    // Makes the form a plain child widget, so that it sits inside the page instead of opening as a
    // window of its own.
    fImpostaMCAForm->setWindowFlags(Qt::Widget);
    secondo->layout()->addWidget(fImpostaMCAForm);
    pagine->addWidget(secondo);
    layout->addWidget(pagine);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanteIndietro = new QPushButton(QStringLiteral("&Indietro"), this);
    pulsanteAvanti = new QPushButton(QStringLiteral("A&vanti"), this);
    pulsanteFine = new QPushButton(QStringLiteral("&Fine"), this);
    auto *annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    for (QPushButton *b : {pulsanteIndietro, pulsanteAvanti, pulsanteFine, annulla}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then press one of them.
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
    }
    connect(pulsanteIndietro, &QPushButton::clicked, this, &TWizardPraticaForm::Indietro);
    connect(pulsanteAvanti, &QPushButton::clicked, this, &TWizardPraticaForm::Avanti);
    // The result of Fine is dropped: when it is false the dialog simply stays open on the current
    // page.
    connect(pulsanteFine, &QPushButton::clicked, this, [this] { Fine(); });
    connect(annulla, &QPushButton::clicked, this, [this] {
        lResult = false;
        reject();
    });
    layout->addLayout(pulsanti);

    // Connected only now because adding the first item already changes the current index, and
    // ScegliMetodo needs the buttons and the description box to exist.
    connect(cxImageComboBoxMETODOLOGIASTIMA, &QComboBox::currentIndexChanged, this, &TWizardPraticaForm::ScegliMetodo);
    // Position 1 is the market comparison (value 2), so the wizard opens with "Avanti" enabled and
    // "Fine" disabled.
    ScegliMetodo(1);
    cxImageComboBoxMETODOLOGIASTIMA->setCurrentIndex(1);
    cxCheckBoxOMI->setChecked(true);
    pulsanteIndietro->setEnabled(false);
}

TWizardPraticaForm::~TWizardPraticaForm() = default;

// For each table the creation call precedes the load of its file from cDir. The data source comes
// last, over a property table that is already loaded.
void TWizardPraticaForm::PreparaTabelle()
{
    const QDir d(cDir);
    CreaTabellaDati(nullptr, cDir);
    ClientDataSetDATI.loadFromFile(d.filePath(QStringLiteral("DATI.XML")));
    // Puts the cursor on the first row, the one Fine edits later without moving.
    ClientDataSetDATI.first();
    CreaTabellaLotti(nullptr, cDir);
    ClientDataSetLOTTI.loadFromFile(d.filePath(QStringLiteral("LOTTI.XML")));
    CreaTabellaImmobili(nullptr, cDir);
    ClientDataSetIMMOBILI.loadFromFile(d.filePath(QStringLiteral("IMMOBILI.XML")));
    ValoriDefaultImmobile(ClientDataSetIMMOBILI, 1, 1);
    CreaTabellaImpostazioniStampa(cDir);
    ClientDataSetIMPOSTAZIONISTAMPA.loadFromFile(d.filePath(QStringLiteral("IMPOSTAZIONISTAMPA.XML")));
    ClientDataSetIMPOSTAZIONISTAMPA.first();
    DataSourceIMMOBILI = new DataSource(&ClientDataSetIMMOBILI, this);
}

// Gives the stored value (1, 2, 4, 8 or 16), or 0 if the combo has no current item.
int TWizardPraticaForm::metodo() const
{
    return cxImageComboBoxMETODOLOGIASTIMA->currentData().toInt();
}

// Takes a position in the combo, not a method value. It adjusts the buttons and reloads the
// description but leaves the combo's own selection alone.
void TWizardPraticaForm::ScegliMetodo(int nPosizione)
{
    const bool lMCA = cxImageComboBoxMETODOLOGIASTIMA->itemData(nPosizione).toInt() == 2;
    // The market comparison must pass through its settings page, so here it gets "Avanti" and no
    // "Fine"; the other methods get the reverse.
    pulsanteAvanti->setEnabled(lMCA && pagine->currentIndex() == 0);
    pulsanteFine->setEnabled(!lMCA);
    QString cTesto;
    const QString cFile = QDir(m_ambiente.configurazione->cSystemPath).filePath(QStringLiteral("METODOSTIMA.CDS"));
    if (QFile::exists(cFile)) {
        ClientDataSet descrizioni;
        descrizioni.loadFromFile(cFile);
        // Descriptions are keyed from 1 in list order, not by method value: income capitalisation
        // has position 2 and value 4, and its row is IDUNICO 3.
        if (descrizioni.locate(QStringLiteral("IDUNICO"), {nPosizione + 1}))
            cTesto = descrizioni.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    }
    // Replaces whatever the user had typed, and empties the box when the file or the row does not
    // exist.
    cxRichEditDESCRIZIONE->setPlainText(cTesto);
}

// For the market comparison this is the step that enables "Fine", once its settings are on screen.
void TWizardPraticaForm::Avanti()
{
    pagine->setCurrentIndex(1);
    pulsanteAvanti->setEnabled(false);
    pulsanteIndietro->setEnabled(true);
    pulsanteFine->setEnabled(true);
}

// Restores the button states ScegliMetodo gives on the first page, but does not call it, since
// that would overwrite an edited description.
void TWizardPraticaForm::Indietro()
{
    pagine->setCurrentIndex(0);
    pulsanteAvanti->setEnabled(metodo() == 2);
    pulsanteIndietro->setEnabled(false);
    pulsanteFine->setEnabled(metodo() != 2);
}

// Passes the method's value rather than its position. An empty answer leaves the present
// description untouched.
void TWizardPraticaForm::PrelevaDaArchivio()
{
    const QString cTesto = ApriTabellaMetodoStima(m_ambiente, nullptr, metodo());
    if (!cTesto.isEmpty())
        cxRichEditDESCRIZIONE->setPlainText(cTesto);
}

// The order protects the folder: the solvability check and the copy of the report template, the
// two steps that can stop the wizard on purpose, come before the first table is saved.
bool TWizardPraticaForm::Fine()
{
    const QDir d(cDir);
    if (metodo() == 2) {
        // The characteristics live in the form's own table and must reach the property row first,
        // because the check below works on ClientDataSetIMMOBILI.
        SalvaCaratteristicheMCA(ClientDataSetIMMOBILI, fImpostaMCAForm->ClientDataSetCARATTERISTICHE);
        if (!VerificaSistemaDiStima(ClientDataSetIMMOBILI, 3))
            return false;
    }
    const HourglassGuard clessidra;
    const bool lEsecuzione = cxCheckBoxESECUZIONE->isChecked();
    // The edit opened here is posted by salva further down.
    ClientDataSetDATI.edit();
    ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(metodo());
    ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIASTIMA")).setAsString(cxRichEditDESCRIZIONE->toPlainText());
    ClientDataSetDATI.fieldByName(QStringLiteral("CALCOLAVALORIOMI")).setAsBoolean(cxCheckBoxOMI->isChecked());
    ClientDataSetDATI.fieldByName(QStringLiteral("PRATICAESECUZIONEIMMOBILIARE")).setAsBoolean(lEsecuzione);
    if (lEsecuzione) {
        const QString cModello
            = QDir(m_ambiente.configurazione->cSystemPath).filePath(QStringLiteral("PERIZIE/RELAZIONE ESECUZIONE.XML"));
        const QString cStandard = d.filePath(QStringLiteral("RELAZIONE STANDARD.XML"));
        // Without the template the document keeps its standard report tree and the wizard carries
        // on.
        if (QFile::exists(cModello)) {
            // Copied beside the standard tree and moved over it: a failed copy keeps the tree the document has.
            const QString cCopia = cStandard + QStringLiteral(".nuova");
            // QFile::copy never overwrites, so a leftover from an earlier attempt would make the
            // copy fail.
            QFile::remove(cCopia);
            if (!QFile::copy(cModello, cCopia)
                || std::rename(QFile::encodeName(cCopia).constData(), QFile::encodeName(cStandard).constData()) != 0) {
                QFile::remove(cCopia);
                throw ValtorError(QStringLiteral("Impossibile copiare il modello della relazione di esecuzione "
                                                 "\"%1\" nel documento.")
                                      .arg(QDir::toNativeSeparators(cModello)));
            }
            // QFile::copy carries the permissions over as well; a read-only template would
            // otherwise leave a report the user cannot save.
            QFile::setPermissions(cStandard, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    salva(ClientDataSetDATI, d.filePath(QStringLiteral("DATI.XML")));
    salva(ClientDataSetIMMOBILI, d.filePath(QStringLiteral("IMMOBILI.XML")));
    if (lEsecuzione) {
        // The $...$ markers are stored literally as part of the titles. This table is saved only
        // for a court appraisal; otherwise its file stays as created.
        ClientDataSet &s = ClientDataSetIMPOSTAZIONISTAMPA;
        s.edit();
        s.fieldByName(QStringLiteral("SOTTOTITOLO1")).setAsString(QStringLiteral("Tribunale di $TRIBUNALE$"));
        s.fieldByName(QStringLiteral("TITOLO2")).setAsString(QStringLiteral("procedura n. $NUMPROCEDURA$"));
        s.fieldByName(QStringLiteral("TITOLO3")).setAsString(QStringLiteral("$SOGGETTI-ESECUZIONE$"));
        s.fieldByName(QStringLiteral("TITOLOSTAMPA")).setAsString(QStringLiteral("CONSULENZA ESTIMATIVA GIUDIZIARIA"));
        salva(s, d.filePath(QStringLiteral("IMPOSTAZIONISTAMPA.XML")));
    }
    // A new document needs at least one lot; existing lots are left as they are.
    if (ClientDataSetLOTTI.isEmpty()) {
        ClientDataSetLOTTI.append();
        ClientDataSetLOTTI.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Lotto 1"));
        ClientDataSetLOTTI.post();
        // ORDINE copies the row's IDUNICO, which is read only after the first post, hence the
        // second edit: a lot with IDUNICO 1 gets ORDINE 1.
        ClientDataSetLOTTI.edit();
        ClientDataSetLOTTI.fieldByName(QStringLiteral("ORDINE"))
            .setAsInteger(ClientDataSetLOTTI.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        ClientDataSetLOTTI.post();
    }
    salva(ClientDataSetLOTTI, d.filePath(QStringLiteral("LOTTI.XML")));
    // Set only after the last table has been saved, so a failure on the way leaves it false.
    lResult = true;
    accept();
    return true;
}

// Closing the dialog in any way other than a completed Fine returns false, because lResult starts
// out false.
bool EseguiWizardPratica(const QString &cDir, const AmbienteArchivi &ambiente)
{
    TWizardPraticaForm form(cDir, ambiente);
    form.exec();
    return form.lResult;
}
