/*
 * Edits the outgoing items of one property and works out its net annual income from them and the
 * gross income. The first show loads or creates the items table, limits it to the current property
 * and binds the editors. Closing with the button computes nResult, and closing in whatever way
 * saves the items to the working folder. FormShow and FormClose form a pair guarded by two flags:
 * the first keeps setup from running twice, the second does the same for saving.
 */
#include "tstimaredditonettoannualeform.h"

#include "capitalizzazionereddito.h"
#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/testicampo.h"
#include "modellogrigliavalutazione.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "store/tablelayout.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString cFileSpeseSaggi = QStringLiteral("SPESESAGGI.XML");

// These positions must follow the order of the names given to setFieldNames in FormShow, since
// columns are stretched and hidden by number.
enum ColonnaSpese { ColonnaDescrizione = 0, ColonnaValore = 1, ColonnaMinimo = 2, ColonnaMassimo = 3 };

} // namespace

TStimaRedditoNettoAnnualeForm::TStimaRedditoNettoAnnualeForm(const TabelleValutazione &tabelle, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(tabelle)
{
    setWindowTitle(QStringLiteral("Stima reddito netto annuale"));
    m_immobili = std::make_unique<DataSource>(&fPraticaForm.ClientDataSetIMMOBILI);

    auto *layout = new QVBoxLayout(this);
    auto *campi = new QFormLayout;
    cxDBCurrencyEditREDDITOLORDOANNUALE = new QLineEdit(this);
    cxDBCurrencyEditREDDITOLORDOANNUALE->setObjectName(QStringLiteral("cxDBCurrencyEditREDDITOLORDOANNUALE"));
    campi->addRow(QStringLiteral("Reddito lordo annuale:"), cxDBCurrencyEditREDDITOLORDOANNUALE);
    layout->addLayout(campi);
    cxDBCheckBoxINPUTPERC = new QCheckBox(QStringLiteral("Imputazione dati in percentuale"), this);
    cxDBCheckBoxINPUTPERC->setObjectName(QStringLiteral("cxDBCheckBoxINPUTPERC"));
    layout->addWidget(cxDBCheckBoxINPUTPERC);

    cxGridSPESE = new QTableView(this);
    cxGridSPESE->setObjectName(QStringLiteral("cxGridSPESE"));
    cxGridSPESEModel = new ModelloGrigliaValutazione(ClientDataSetSPESESAGGI, this);
    layout->addWidget(cxGridSPESE, 1);
    cxGridSPESEFooter = new QLabel(this);
    cxGridSPESEFooter->setAlignment(Qt::AlignRight);
    layout->addWidget(cxGridSPESEFooter);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    pulsanti->addWidget(cxButtonCHIUDI);
    layout->addLayout(pulsanti);
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] { cxButtonCHIUDIClick(); });
    resize(640, 420);
}

// Covers a form destroyed without passing through done. When done has already run, m_chiusa
// prevents a second save.
TStimaRedditoNettoAnnualeForm::~TStimaRedditoNettoAnnualeForm()
{
    if (!m_chiusa)
        FormClose();
}

// A window can receive several show events, for example when it is hidden and shown again. Setup
// must run once, because it creates the table, its index, the bindings and the signal connections.
void TStimaRedditoNettoAnnualeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_mostrata) {
        m_mostrata = true;
        FormShow();
    }
}

// The order matters: the table needs its fields before the index, the index before the range, and
// the range before the test for an empty list. The grid gets its model only when the rows are
// ready.
void TStimaRedditoNettoAnnualeForm::FormShow()
{
    AssegnaComportamentiVista(*cxGridSPESE);
    ClientDataSet &spese = ClientDataSetSPESESAGGI;
    const QString cFile = QDir(fPraticaForm.cArchivioPath).filePath(cFileSpeseSaggi);
    // Without a working folder, or before a first save, there is no file to read and an empty
    // table is built from the layout instead.
    if (!fPraticaForm.cArchivioPath.isEmpty() && QFileInfo::exists(cFile)) {
        spese.loadFromFile(cFile);
    } else {
        defineFields(spese, layoutOf(DocTable::SPESESAGGI), TableLayout::Form::Loaded);
        spese.createDataSet();
    }
    // IDIMMOBILE leads the index so that the range can select by property alone. For a property
    // with IDUNICO 7 the range runs from 7 to 7 and shows just its items, while those of other
    // properties stay in the same table.
    spese.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;IDUNICO"), IndexOption::Unique);
    spese.setIndexName(QStringLiteral("PrimaryIndex"));
    spese.setLogChanges(false);
    const qint64 nIdImmobile = fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    spese.setRange({nIdImmobile}, {nIdImmobile});
    for (const char *nome : {"VALOREMIN", "VALOREMAX", "VALORE"})
        spese.fieldByName(QLatin1String(nome)).setOnGetText(TestoCampoNumero);
    // The range is already in force, so this is true for a property without items even when the
    // file holds those of others. It then receives the default items under its own id.
    if (spese.isEmpty()) {
        AggiungiSpeseSaggiPredefinite(spese, nIdImmobile);
        spese.first();
    }

    cxGridSPESEModel->setFieldNames({"DESCRIZIONE", "VALORE", "VALOREMIN", "VALOREMAX"});
    cxGridSPESEModel->ImpostaDidascalia(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    cxGridSPESEModel->ImpostaDidascalia(QStringLiteral("VALOREMIN"), QStringLiteral("% minima"));
    cxGridSPESEModel->ImpostaDidascalia(QStringLiteral("VALOREMAX"), QStringLiteral("% massima"));
    // Only VALORE is left editable. Its caption is not set here because it depends on INPUTPERC.
    for (const char *nome : {"DESCRIZIONE", "VALOREMIN", "VALOREMAX"})
        cxGridSPESEModel->ImpostaSolaLettura(QLatin1String(nome), true);
    cxGridSPESE->setModel(cxGridSPESEModel);
    cxGridSPESE->horizontalHeader()->setSectionResizeMode(ColonnaDescrizione, QHeaderView::Stretch);
    connect(cxGridSPESEModel, &QAbstractItemModel::dataChanged, this, [this] { aggiornaPiede(); });
    connect(cxGridSPESEModel, &QAbstractItemModel::modelReset, this, [this] { aggiornaPiede(); });

    Field &lordo = fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("REDDITOLORDOANNUALE"));
    lordo.setOnGetText(TestoCampoImporto);
    new NumberEditBinding(cxDBCurrencyEditREDDITOLORDOANNUALE, m_immobili.get(), QStringLiteral("REDDITOLORDOANNUALE"));
    auto *percentuale = new CheckBoxBinding(cxDBCheckBoxINPUTPERC, m_immobili.get(), QStringLiteral("INPUTPERC"));
    percentuale->setPostOnWrite(true);
    // The handler is kept in an object of its own so that FormClose can remove it at a definite
    // moment. The property table belongs to the caller and the handler captures this form.
    m_inputPerc = std::make_unique<ScopedHandler<Field &>>(
        fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("INPUTPERC")).onChange(),
        [this](Field &) { ClientDataSetINPUTPERCOnChange(); });
    // Opening the form does not change the field, so columns, caption and footer are brought up to
    // date by hand this once.
    ClientDataSetINPUTPERCOnChange();
    aggiornaPiede();
}

// The minimum and maximum are percentages, so both columns show only in percentage mode. The same
// VALORE field holds either kind of figure, and only its caption tells the user which one is
// meant.
void TStimaRedditoNettoAnnualeForm::ClientDataSetINPUTPERCOnChange()
{
    const bool lPercentuale = fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("INPUTPERC")).asBoolean();
    cxGridSPESE->setColumnHidden(ColonnaMinimo, !lPercentuale);
    cxGridSPESE->setColumnHidden(ColonnaMassimo, !lPercentuale);
    cxGridSPESEModel->ImpostaDidascalia(
        QStringLiteral("VALORE"), lPercentuale ? QStringLiteral("%") : QStringLiteral("Importo"));
}

void TStimaRedditoNettoAnnualeForm::aggiornaPiede()
{
    cxGridSPESEFooter->setText(PiedeSomma(ClientDataSetSPESESAGGI, QStringLiteral("VALORE")));
}

void TStimaRedditoNettoAnnualeForm::cxButtonCHIUDIClick()
{
    // A gross income still being typed counts.
    if (FieldBinding *legame = FieldBinding::of(cxDBCurrencyEditREDDITOLORDOANNUALE))
        legame->commit();
    const ClientDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    // The calculation receives the live dataset, so the current row is remembered and restored
    // around it. An empty table has no row to mark, hence the null bookmark.
    const Bookmark posizione = ClientDataSetSPESESAGGI.isEmpty() ? Bookmark() : ClientDataSetSPESESAGGI.bookmark();
    // This is the only place that sets nResult. Closing with Escape or the window's own button
    // therefore gives 0, although the items are still saved.
    nResult = RedditoNettoDaSpese(immobili.fieldByName(QStringLiteral("REDDITOLORDOANNUALE")).asFloat(),
        immobili.fieldByName(QStringLiteral("INPUTPERC")).asBoolean(), ClientDataSetSPESESAGGI);
    if (!posizione.isNull())
        ClientDataSetSPESESAGGI.gotoBookmark(posizione);
    accept();
}

// Accepting and rejecting both end here, which makes it the common point for saving. The items are
// written before the base class closes the dialog.
void TStimaRedditoNettoAnnualeForm::done(int r)
{
    if (!m_chiusa)
        FormClose();
    QDialog::done(r);
}

// The flag is set first so that the destructor does not repeat the work. A form that was never
// shown has no table and no handlers, so it returns at once.
void TStimaRedditoNettoAnnualeForm::FormClose()
{
    m_chiusa = true;
    if (!m_mostrata)
        return;
    // The change handler and the text handler sit on fields of the caller's table, which outlives
    // the form. They are removed before the early return below, so they go even when there is
    // nothing to save.
    m_inputPerc.reset();
    fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("REDDITOLORDOANNUALE")).setOnGetText(nullptr);
    ClientDataSet &spese = ClientDataSetSPESESAGGI;
    if (!spese.isActive() || fPraticaForm.cArchivioPath.isEmpty())
        return;
    // A row still being edited is posted so that its last value reaches the file.
    PostSeInModifica(spese);
    spese.saveToFile(QDir(fPraticaForm.cArchivioPath).filePath(cFileSpeseSaggi), PacketFormat::XmlUtf8);
}

double StimaRedditoNetto(const TabelleValutazione &tabelle)
{
    TStimaRedditoNettoAnnualeForm form(tabelle);
    ModalRunner::exec(form);
    return form.nResult;
}
