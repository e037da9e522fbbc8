/*
 * Runs one dialog shape for a property's market values, adjustments and improvements. The function
 * apri() places the shared property table on the wanted record, builds the form, loads the list
 * and runs it modally. Menu commands then edit the list's in-memory dataset, which the grid shows
 * through a data source. OK has the list confirm itself and stores the amount it returns in the
 * property field named by the list's description. The table must therefore stay on that property
 * while the dialog is open.
 */
#include "tlistaimmobileform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "common/pulsantidialogo.h"
#include "menurighe.h"
#include "modellogrigliavalutazione.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TListaImmobileForm::TListaImmobileForm(
    TipoListaImmobile tipo, const TabelleValutazione &tabelle, qint64 nIdImmobile, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(tabelle)
    , Lista(tipo, tabelle.cArchivioPath, nIdImmobile)
{
    const DescrizioneListaImmobile &d = DescrizioneLista(tipo);
    setWindowTitle(d.cTitolo);
    m_lista = std::make_unique<DataSource>(&Lista.ClientDataSetLISTA);
    m_immobili = std::make_unique<DataSource>(&fPraticaForm.ClientDataSetIMMOBILI);
    auto *layout = new QVBoxLayout(this);
    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGridModel = new ModelloGrigliaValutazione(m_lista.get(), this);
    layout->addWidget(cxGrid, 1);
    cxGridVuota = new QLabel(QStringLiteral("Nessun record inserito. Utilizzare la funzione Appendi del menu che si "
                                            "apre con il tasto destro del mouse."),
        this);
    cxGridVuota->setWordWrap(true);
    layout->addWidget(cxGridVuota);
    // The check box exists just for the market values; for the other kinds its pointer stays null,
    // and FormShow tests that before using it.
    if (tipo == TipoListaImmobile::ValoriMedi) {
        cxDBCheckBoxNONINSERIREVALORIOMI
            = new QCheckBox(QStringLiteral("Disabilita inserimento automatico valori OMI"), this);
        cxDBCheckBoxNONINSERIREVALORIOMI->setObjectName(QStringLiteral("cxDBCheckBoxNONINSERIREVALORIOMI"));
        new CheckBoxBinding(cxDBCheckBoxNONINSERIREVALORIOMI, m_immobili.get(), QStringLiteral("NONINSERIREVALORIOMI"));
        layout->addWidget(cxDBCheckBoxNONINSERIREVALORIOMI);
    }
    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(this);
    cxButtonOK = pulsanti.ok;
    cxButtonANNULLA = pulsanti.annulla;
    layout->addLayout(pulsanti.riga);

    Menu = CreaMenuRighe(cxGrid, this);
    // Wraps a menu command so that the grid selection is put back in step with the current record
    // after the work. The work is captured by copy because the connection outlives this
    // constructor.
    const auto comando = [this](QAction *a, std::function<void()> lavoro) {
        connect(a, &QAction::triggered, this, [this, lavoro] {
            runReporting(lavoro);
            dopoComando();
        });
    };
    comando(Menu.MenuItemAPPENDI, [this] { Lista.Appendi(); });
    comando(Menu.MenuItemINSERISCI, [this] { Lista.Inserisci(); });
    comando(Menu.MenuItemDUPLICA, [this] { Lista.Duplica(); });
    comando(Menu.MenuItemELIMINA, [this, domanda = d.cDomandaElimina] {
        // One row asks; several go without asking.
        EliminaRigheSelezionate(Lista.ClientDataSetLISTA, cxGrid, domanda, QString());
    });
    comando(Menu.MenuItemSPOSTASU, [this] { Lista.Sposta(true); });
    comando(Menu.MenuItemSPOSTAGIU, [this] { Lista.Sposta(false); });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    // An insertion leaves at least one row, so the hint can be hidden without a check; a removal
    // has to look whether it took the last row.
    connect(m_lista.get(), &DataSource::rowInserted, this, [this] { cxGridVuota->setVisible(false); });
    connect(m_lista.get(), &DataSource::rowRemoved, this,
        [this] { cxGridVuota->setVisible(Lista.ClientDataSetLISTA.isEmpty()); });
    resize(tipo == TipoListaImmobile::Miglioramenti ? 760 : 620, 380);
}

void TListaImmobileForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt can send a show event more than once for the same dialog, so the flag limits the set-up
    // to the first. It is raised before the call, so a nested show event cannot start FormShow
    // again.
    if (!m_mostrata) {
        m_mostrata = true;
        runReporting([this] { FormShow(); });
    }
}

void TListaImmobileForm::FormShow()
{
    const DescrizioneListaImmobile &d = DescrizioneLista(Lista.tipo);
    cxGridModel->setFieldNames(d.campi);
    // Fields and captions are paired by position: the caption list needs at least as many entries
    // as the field list, in the same order.
    for (qsizetype i = 0; i < d.campi.size(); ++i)
        cxGridModel->ImpostaDidascalia(d.campi.at(i), d.didascalie.at(i));
    if (Lista.tipo == TipoListaImmobile::Miglioramenti)
        cxGridModel->ImpostaSolaLettura(QStringLiteral("TOTALE"), true);
    // The model is attached before the resize mode is set, because column 0 has to exist in the
    // header for the mode to apply to it.
    cxGrid->setModel(cxGridModel);
    cxGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    AssegnaComportamentiCampi(*this, {});
    cxGridVuota->setVisible(Lista.ClientDataSetLISTA.isEmpty());
    if (cxDBCheckBoxNONINSERIREVALORIOMI) {
        // Without the OMI values in the document the property never takes them.
        const bool lOmi = fPraticaForm.ClientDataSetDATI.isActive() && !fPraticaForm.ClientDataSetDATI.isEmpty()
            && fPraticaForm.ClientDataSetDATI.fieldByName(QStringLiteral("CALCOLAVALORIOMI")).asBoolean();
        cxDBCheckBoxNONINSERIREVALORIOMI->setVisible(lOmi);
        // The flag is forced on in the property record itself, not just hidden from the user. Here
        // the record is only put in edit state; the post comes in cxButtonOKClick.
        if (!lOmi) {
            InModifica(fPraticaForm.ClientDataSetIMMOBILI);
            fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("NONINSERIREVALORIOMI")).setAsBoolean(true);
        }
    }
}

void TListaImmobileForm::dopoComando()
{
    SelezionaRigaCorrente(cxGrid);
}

void TListaImmobileForm::cxButtonOKClick()
{
    // The list is confirmed before the property is touched: if Conferma throws, the amount is not
    // written and the dialog is not accepted.
    const double importo = Lista.Conferma();
    ClientDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    InModifica(immobili);
    immobili.fieldByName(DescrizioneLista(Lista.tipo).cCampoImmobile).setAsFloat(importo);
    immobili.post();
    accept();
}

namespace {

void apri(TipoListaImmobile tipo, const TabelleValutazione &tabelle, qint64 nIdImmobile)
{
    ClientDataSet &immobili = tabelle.ClientDataSetIMMOBILI;
    // The search is both guard and positioning: an unknown id opens no dialog, while a found one
    // leaves the table on the record that the check box and the OK handler work on.
    if (!immobili.isActive() || !immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return;
    TListaImmobileForm form(tipo, tabelle, nIdImmobile);
    // The list is loaded before the dialog runs, since FormShow decides from its rows whether to
    // show the empty hint. The result of the run is not needed: the OK handler has already written
    // the amount.
    form.Lista.Carica();
    ModalRunner::exec(form);
}

} // namespace

void CalcolaValoriMedi(const TabelleValutazione &tabelle, qint64 nIdImmobile)
{
    apri(TipoListaImmobile::ValoriMedi, tabelle, nIdImmobile);
}

void ApriAdeguamenti(const TabelleValutazione &tabelle, qint64 nIdImmobile)
{
    apri(TipoListaImmobile::Adeguamenti, tabelle, nIdImmobile);
}

void ApriMiglioramenti(const TabelleValutazione &tabelle, qint64 nIdImmobile)
{
    apri(TipoListaImmobile::Miglioramenti, tabelle, nIdImmobile);
}
