/*
 * Edits the numbered progress statements (SAL) of a property: the statements are listed on the
 * left, the items and amounts of the current one on the right. Stati holds both datasets and does
 * the arithmetic, while the form binds widgets to them, runs the commands and refreshes the
 * figures through aggiornaTotale. CalcolaSAL is the way in: it builds the form, loads Stati, shows
 * the dialog if asked and returns the amount. Loading must come before showing, because FormShow
 * fills the list from the loaded statements.
 */
#include "tsalform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/pulsantidialogo.h"
#include "componenticostapproach.h"
#include "menurighe.h"
#include "modellogrigliavalutazione.h"
#include "platform/core/clock.h"
#include "platform/dbui/datelineedit.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These captions are also the command keys: dxNavBarSALLinkClick compares the clicked text with
// them, so a caption must be changed here and not where it is shown.
const QString cNuovo = QStringLiteral("Nuovo SAL");
const QString cElimina = QStringLiteral("Elimina SAL");
const QString cAggiorna = QStringLiteral("Aggiorna importi");

// The id of the property the table stands on, or 0 when the table is closed or has no records. The
// form reads it once, during construction, so the table must already be on the right property.
qint64 idImmobile(const TabelleValutazione &t)
{
    const ClientDataSet &immobili = t.ClientDataSetIMMOBILI;
    return immobili.isActive() && !immobili.isEmpty() ? immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()
                                                      : 0;
}

// Makes an amount editor bound to one field. The object name is a fixed prefix plus the field
// name, so the editor for UTILI is cxDBCurrencyEditUTILI.
QLineEdit *importo(QWidget *padre, DataSource *sorgente, const char *campo)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QStringLiteral("cxDBCurrencyEdit") + QLatin1String(campo));
    e->setMaximumWidth(160);
    new NumberEditBinding(e, sorgente, QLatin1String(campo));
    return e;
}

} // namespace

TSALForm::TSALForm(const TabelleValutazione &tabelle, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(tabelle)
    , Stati(tabelle.cArchivioPath, idImmobile(tabelle))
{
    setWindowTitle(QStringLiteral("Stato avanzamento lavori"));
    m_stati = std::make_unique<DataSource>(&Stati.ClientDataSetSALELENCO);
    m_voci = std::make_unique<DataSource>(&Stati.ClientDataSetSALVOCI);
    auto *layout = new QHBoxLayout(this);

    auto *barra = new QVBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("<b>Operazioni</b>"), this));
    dxNavBarOPERAZIONI = new QListWidget(this);
    dxNavBarOPERAZIONI->setObjectName(QStringLiteral("dxNavBarOPERAZIONI"));
    dxNavBarOPERAZIONI->addItems({cNuovo, cElimina, cAggiorna});
    // Room for the three commands plus 8 pixels: with rows of 17 pixels the limit is 17 * 3 + 8 =
    // 59. Another command needs a larger factor.
    dxNavBarOPERAZIONI->setMaximumHeight(dxNavBarOPERAZIONI->sizeHintForRow(0) * 3 + 8);
    barra->addWidget(dxNavBarOPERAZIONI);
    barra->addWidget(new QLabel(QStringLiteral("<b>Elenco dei SAL</b>"), this));
    dxNavBarSAL = new QListWidget(this);
    dxNavBarSAL->setObjectName(QStringLiteral("dxNavBarSAL"));
    barra->addWidget(dxNavBarSAL, 1);
    auto *sinistra = new QWidget(this);
    sinistra->setLayout(barra);
    sinistra->setFixedWidth(190);
    layout->addWidget(sinistra);

    auto *destra = new QVBoxLayout;
    auto *dettaglio = new QGroupBox(QStringLiteral("Dettaglio del SAL selezionato"), this);
    auto *ld = new QVBoxLayout(dettaglio);
    auto *testata = new QFormLayout;
    auto *data = new DateLineEdit(dettaglio);
    data->setObjectName(QStringLiteral("cxDBDateEditDATASAL"));
    data->setMaximumWidth(130);
    new DateEditBinding(data, m_stati.get(), QStringLiteral("DATASAL"));
    testata->addRow(QStringLiteral("Data:"), data);
    auto *numero = new QLineEdit(dettaglio);
    numero->setObjectName(QStringLiteral("cxDBTextEditNUMEROSAL"));
    numero->setReadOnly(true);
    numero->setMaximumWidth(80);
    new NumberEditBinding(numero, m_stati.get(), QStringLiteral("NUMEROSAL"));
    testata->addRow(QStringLiteral("Numero:"), numero);
    ld->addLayout(testata);

    cxGridSALVOCI = new QTableView(dettaglio);
    cxGridSALVOCI->setObjectName(QStringLiteral("cxGridSALVOCI"));
    cxGridSALVOCIModel = new ModelloGrigliaValutazione(m_voci.get(), this);
    ld->addWidget(cxGridSALVOCI, 1);
    cxGridSALVOCIVuota = new QLabel(
        QStringLiteral("Nessun dato inserito. Utilizzare le funzioni associate al tasto destro del mouse"), dettaglio);
    cxGridSALVOCIVuota->setWordWrap(true);
    ld->addWidget(cxGridSALVOCIVuota);
    cxGridSALVOCIFooter = new QLabel(dettaglio);
    cxGridSALVOCIFooter->setObjectName(QStringLiteral("cxGridSALVOCIFooter"));
    cxGridSALVOCIFooter->setAlignment(Qt::AlignRight);
    ld->addWidget(cxGridSALVOCIFooter);

    auto *importi = new QFormLayout;
    importi->addRow(QStringLiteral("Spese tecniche:"), importo(dettaglio, m_stati.get(), "SPESETECNICHE"));
    importi->addRow(QStringLiteral("Oneri comunali:"), importo(dettaglio, m_stati.get(), "ONERICOMUNALI"));
    importi->addRow(QStringLiteral("Eventuali ricavi:"), importo(dettaglio, m_stati.get(), "UTILI"));
    cxLabelTOTALE = new QLabel(dettaglio);
    cxLabelTOTALE->setObjectName(QStringLiteral("cxLabelTOTALE"));
    importi->addRow(QStringLiteral("Totale:"), cxLabelTOTALE);
    ld->addLayout(importi);
    destra->addWidget(dettaglio, 1);

    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(this);
    cxButtonOK = pulsanti.ok;
    cxButtonANNULLA = pulsanti.annulla;
    destra->addLayout(pulsanti.riga);
    layout->addLayout(destra, 1);

    Menu = CreaMenuRighe(cxGridSALVOCI, this);
    // The handlers below capture this reference and run long after the constructor has ended; that
    // works because it names a dataset inside the member Stati.
    ClientDataSet &voci = Stati.ClientDataSetSALVOCI;
    connect(Menu.MenuItemAPPENDI, &QAction::triggered, this, [this] {
        runReporting([this] { Stati.Appendi(); });
        dopoComando();
    });
    connect(Menu.MenuItemINSERISCI, &QAction::triggered, this, [this] {
        runReporting([this] { Stati.Inserisci(); });
        dopoComando();
    });
    connect(Menu.MenuItemDUPLICA, &QAction::triggered, this, [this, &voci] {
        runReporting([&voci] { DuplicaRecord(voci); });
        dopoComando();
    });
    // The same question is passed for both text arguments, so removing several rows asks just as
    // removing one does.
    connect(Menu.MenuItemELIMINA, &QAction::triggered, this, [this, &voci] {
        const QString domanda = QStringLiteral("Eliminare il record selezionato?");
        runReporting([&] { EliminaRigheSelezionate(voci, cxGridSALVOCI, domanda, domanda); });
        dopoComando();
    });
    // One handler serves both directions and tells them apart by the action it captured. PADRE is
    // read from the current row when the command runs, not when it is connected.
    for (QAction *sposta : {Menu.MenuItemSPOSTASU, Menu.MenuItemSPOSTAGIU}) {
        connect(sposta, &QAction::triggered, this, [this, sposta, &voci] {
            runReporting([&] {
                SpostaRecord(voci, sposta == Menu.MenuItemSPOSTASU, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"),
                    QStringLiteral("PADRE"), voci.fieldByName(QStringLiteral("PADRE")).asLargeInt());
            });
            dopoComando();
        });
    }
    // Both lists end in the same method. An operation passes its caption; a statement passes an
    // empty caption and the number stored in its item.
    connect(dxNavBarOPERAZIONI, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { runReporting([&] { dxNavBarSALLinkClick(item->text()); }); });
    connect(dxNavBarSAL, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        runReporting([&] { dxNavBarSALLinkClick(QString(), item->data(Qt::UserRole).toInt()); });
    });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, [this] { cxButtonANNULLAClick(); });
    // The statement's amount and total follow its items and amounts.
    connect(m_voci.get(), &DataSource::rowChanged, this, [this] { aggiornaTotale(); });
    connect(m_voci.get(), &DataSource::reset, this, [this] { aggiornaTotale(); });
    connect(m_voci.get(), &DataSource::rowInserted, this, [this] { aggiornaTotale(); });
    connect(m_voci.get(), &DataSource::rowRemoved, this, [this] { aggiornaTotale(); });
    connect(m_voci.get(), &DataSource::fieldChanged, this, [this] { aggiornaTotale(); });
    // A change of IMPORTO is left out because aggiornaTotale itself aligns that amount; reacting
    // to it would call the method again from within its own update. Changes to the other fields,
    // such as SPESETECNICHE or UTILI, refresh the total.
    connect(m_stati.get(), &DataSource::fieldChanged, this, [this](Field *f) {
        if (f && f->name() != QLatin1String("IMPORTO"))
            aggiornaTotale();
    });
    // Moving to another statement changes the total even when no field has been edited.
    connect(m_stati.get(), &DataSource::currentChanged, this, [this] { aggiornaTotale(); });
    resize(860, 520);
}

void TSALForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The set-up runs at the first show event only. Watching for changes starts after FormShow,
    // because its call to aggiornaTotale may align the statement's amount, and that is not an edit
    // by the user.
    if (!m_mostrata) {
        m_mostrata = true;
        FormShow();
        m_modifiche.osserva({&Stati.ClientDataSetSALELENCO, &Stati.ClientDataSetSALVOCI});
    }
}

// Escape, the window's close button and Annulla all arrive here, so the question about abandoning
// changes is in one place. A refusal leaves the dialog open; accept() does not pass through here.
void TSALForm::reject()
{
    if (m_modifiche.confermaAbbandono())
        QDialog::reject();
}

void TSALForm::FormShow()
{
    cxGridSALVOCIModel->setFieldNames({QStringLiteral("DESCRIZIONE"), QStringLiteral("CONTRATTO"),
        QStringLiteral("PERCENTUALE"), QStringLiteral("IMPORTO")});
    cxGridSALVOCIModel->ImpostaDidascalia(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    cxGridSALVOCIModel->ImpostaDidascalia(QStringLiteral("CONTRATTO"), QStringLiteral("Importi da contratto"));
    cxGridSALVOCIModel->ImpostaDidascalia(QStringLiteral("PERCENTUALE"), QStringLiteral("Percentuale realizzata"));
    cxGridSALVOCIModel->ImpostaDidascalia(QStringLiteral("IMPORTO"), QStringLiteral("Importi SAL"));
    // The amount of an item cannot be typed in the grid; the contract amount and the percentage
    // can.
    cxGridSALVOCIModel->ImpostaSolaLettura(QStringLiteral("IMPORTO"), true);
    // The model must be attached before the column widths are set, since the columns exist only
    // from then on. The description takes the space left by the three columns of 150 pixels.
    cxGridSALVOCI->setModel(cxGridSALVOCIModel);
    cxGridSALVOCI->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int colonna = 1; colonna <= 3; ++colonna)
        cxGridSALVOCI->setColumnWidth(colonna, 150);
    AssegnaComportamentiVista(*cxGridSALVOCI);
    elencoSAL();
    aggiornaTotale();
}

// Rebuilds the list of statements from the dataset and marks the current one. It has to be called
// again after a statement is added or removed, because the list is not bound to the data.
void TSALForm::elencoSAL()
{
    dxNavBarSAL->clear();
    ClientDataSet stati;
    // The walk uses a cloned cursor, so the current statement, and with it the items on show, does
    // not move while the list is filled.
    stati.cloneCursor(Stati.ClientDataSetSALELENCO);
    for (stati.first(); !stati.eof(); stati.next()) {
        const int n = stati.fieldByName(QStringLiteral("NUMEROSAL")).asInteger();
        auto *voce = new QListWidgetItem(QStringLiteral("SAL n. ") + QString::number(n), dxNavBarSAL);
        // The number travels with the item, so a click does not have to parse it out of the
        // caption.
        voce->setData(Qt::UserRole, n);
        // Selecting an item from code does not emit itemClicked, so marking the current statement
        // does not start a navigation.
        if (n == Stati.NumeroCorrente())
            dxNavBarSAL->setCurrentItem(voce);
    }
}

// Brings the footer, the hint, the statement's amount and the total in line with the current data.
// Signals, menu commands and FormShow all call it, so it must bear being run repeatedly.
void TSALForm::aggiornaTotale()
{
    ClientDataSet &voci = Stati.ClientDataSetSALVOCI;
    // Data source signals can arrive while the statements are not open; there is nothing to add up
    // then.
    if (!Stati.ClientDataSetSALELENCO.isActive())
        return;
    const double somma = Stati.ImportoVoci();
    // With no items the footer stays blank instead of showing a zero sum.
    cxGridSALVOCIFooter->setText(voci.isActive() && !voci.isEmpty() ? FormattaNumero(somma, 2) : QString());
    cxGridSALVOCIVuota->setVisible(voci.isActive() && voci.isEmpty());
    // The amount is aligned with the items before the total is read, so that the label does not
    // show a figure based on the previous amount.
    Stati.AllineaImporto();
    cxLabelTOTALE->setText(FormattaNumero(Stati.TotaleCorrente(), 2));
}

// Common end of the commands: the grid selection follows the current item, then the figures are
// refreshed whatever signals the command raised.
void TSALForm::dopoComando()
{
    SelezionaRigaCorrente(cxGridSALVOCI);
    aggiornaTotale();
}

// Carries out an operation chosen by caption or, when the caption matches none, moves to the
// statement with the given number. A refused question returns at once, without refreshing
// anything.
void TSALForm::dxNavBarSALLinkClick(const QString &cVoce, int nNumero)
{
    if (cVoce == cNuovo) {
        // The question announces the number after the last one: with NumeroSAL() at 2 it asks
        // about statement 3.
        if (!ConfermaSiNo(QStringLiteral("Inserire il SAL n. ") + QString::number(Stati.NumeroSAL() + 1) + u'?',
                MessageButton::No))
            return;
        Stati.NuovoSAL(Clock::current().today());
        elencoSAL();
    } else if (cVoce == cElimina) {
        // Only the last statement can be deleted, so the ones before it keep their numbers: with
        // three statements and the second selected, the request is refused.
        if (Stati.NumeroCorrente() != Stati.NumeroSAL()) {
            MessaggioInformazione(QStringLiteral("Impossibile eliminare il SAL selezionato"));
            return;
        }
        if (!ConfermaSiNo(QStringLiteral("Eliminare il SAL selezionato?"), MessageButton::No))
            return;
        Stati.EliminaUltimo();
        // With no statement left there is nothing to show, so the dialog closes with a result of
        // 0. It uses accept() because reject() could ask about abandoning changes, and it returns
        // before the refresh below.
        if (Stati.NumeroSAL() == 0) {
            nResult = 0;
            accept();
            return;
        }
        elencoSAL();
    } else if (cVoce == cAggiorna) {
        const QString domanda = Stati.NumeroSAL() > 1
            ? QStringLiteral("Aggiornare gli importi dei SAL in base agli importi del costo di costruzione?")
            : QStringLiteral("Aggiornare gli importi del SAL in base agli importi del costo di costruzione?");
        if (!ConfermaSiNo(domanda, MessageButton::No))
            return;
        // The construction costs are read from the archive at each request, so the update does not
        // depend on what was loaded when the dialog opened.
        ClientDataSet costi;
        CaricaCostApproach(costi, fPraticaForm.cArchivioPath);
        Stati.AggiornaImporti(costi);
    } else if (nNumero > 0) {
        // A click on "SAL n. 2" arrives here with an empty caption and 2; a number of 0 or less
        // moves nothing.
        Stati.VaiAlSAL(nNumero);
    }
    dopoComando();
}

void TSALForm::cxButtonOKClick()
{
    // The result is taken before the dialog closes, since CalcolaSAL reads it afterwards. If
    // Conferma throws, accept() is not reached.
    nResult = Stati.Conferma();
    accept();
}

void TSALForm::cxButtonANNULLAClick()
{
    reject();
}

// Returns the amount of the property's statements. With lMostra off the form is built but never
// shown: it serves just to load Stati and get the amount, and the construction costs are not read.
double CalcolaSAL(const TabelleValutazione &tabelle, bool lMostra)
{
    TSALForm form(tabelle);
    ClientDataSet costi;
    if (lMostra)
        CaricaCostApproach(costi, tabelle.cArchivioPath);
    // The amount from loading is the starting result: OK replaces it with the confirmed one, while
    // cancelling leaves it in place. The question about taking the works from the construction
    // cost is passed as a function, so Carica decides whether and when to ask it.
    form.nResult = form.Stati.Carica(
        lMostra, Clock::current().today(),
        [] {
            return ConfermaSiNo(
                QStringLiteral("Prelevare le lavorazioni dal costo di costruzione?"), MessageButton::No);
        },
        &costi);
    // The outcome of the run is not tested, because nResult already holds the right value for
    // either way of closing.
    if (lMostra)
        ModalRunner::exec(form);
    return form.nResult;
}
