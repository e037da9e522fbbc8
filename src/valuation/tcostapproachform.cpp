/*
 * Shows and edits one list of the cost approach, chosen by nTipo, and returns its result.
 * CalcolaCostApproach creates the form, loads Lista and runs the dialog; the first showEvent then
 * calls FormShow, which picks columns, captions, locks and check boxes for the type. Commands act
 * on Lista and end by realigning the grid and its footer. The options bound to the property record
 * are posted at once, and their click handlers then have Lista rebuild the rows they affect.
 * Without display, the same list class does the work with no form.
 */
#include "tcostapproachform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "common/pulsantidialogo.h"
#include "menurighe.h"
#include "modellogrigliavalutazione.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/scopeguard.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A field's position here is its column in the grid. colonna() looks it up by name, so COSTO is
// column 2, and DESCRIZIONE must stay first because FormShow stretches column 0.
const QStringList cCampiGriglia = {"DESCRIZIONE", "SUP", "COSTO", "INCIDENZA", "VITAUTILE", "VETUSTA", "PARZIALE"};
const QString cNessunDato
    = QStringLiteral("Nessun dato inserito. Utilizzare le funzioni associate al tasto destro del mouse");
const QString cNessunaSuperficie = QStringLiteral(
    "Nessuna superficie inserita. Le superfici devono essere inserite nella sezione \"Calcolo delle superfici\"");

QCheckBox *casella(const QString &nome, const QString &testo, QWidget *padre)
{
    auto *c = new QCheckBox(testo, padre);
    c->setObjectName(nome);
    // Hidden from the start; FormShow reveals just the boxes that belong to the list type.
    c->setVisible(false);
    return c;
}

} // namespace

TCostApproachForm::TCostApproachForm(
    const TabelleValutazione &tabelle, int nTipo, const MetodiCollegati *metodi, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(tabelle)
    , Lista(tabelle, nTipo)
    , m_metodi(metodi)
{
    setWindowTitle(QStringLiteral("Cost Approach"));
    m_immobili = std::make_unique<DataSource>(&fPraticaForm.ClientDataSetIMMOBILI);
    auto *layout = new QVBoxLayout(this);

    cxDBCheckBoxCA_USASUPCOMM = casella(
        QStringLiteral("cxDBCheckBoxCA_USASUPCOMM"), QStringLiteral("Considera superficie commerciale"), this);
    cxDBCheckBoxCA_MANUALINPUT = casella(QStringLiteral("cxDBCheckBoxCA_MANUALINPUT"),
        QStringLiteral("Utilizza imputazione manuale (computo metrico)"), this);
    cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE = casella(QStringLiteral("cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE"),
        QStringLiteral("Applica coefficiente solo su costo di costruzione unitario (Stima per valore di costruzione)"),
        this);
    for (QCheckBox *c : {cxDBCheckBoxCA_USASUPCOMM, cxDBCheckBoxCA_MANUALINPUT, cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE})
        layout->addWidget(c);

    auto *coefficiente = new QHBoxLayout;
    cxDBButtonEditCOEFFGLOBALELabel = new QLabel(QStringLiteral("Coefficiente globale:"), this);
    cxDBButtonEditCOEFFGLOBALE = new QLineEdit(this);
    cxDBButtonEditCOEFFGLOBALE->setObjectName(QStringLiteral("cxDBButtonEditCOEFFGLOBALE"));
    cxDBButtonEditCOEFFGLOBALE->setReadOnly(true);
    cxDBButtonEditCOEFFGLOBALEButton = new QToolButton(this);
    cxDBButtonEditCOEFFGLOBALEButton->setText(QStringLiteral("..."));
    coefficiente->addWidget(cxDBButtonEditCOEFFGLOBALELabel);
    coefficiente->addWidget(cxDBButtonEditCOEFFGLOBALE, 1);
    coefficiente->addWidget(cxDBButtonEditCOEFFGLOBALEButton);
    layout->addLayout(coefficiente);
    for (QWidget *w : std::initializer_list<QWidget *> {
             cxDBButtonEditCOEFFGLOBALELabel, cxDBButtonEditCOEFFGLOBALE, cxDBButtonEditCOEFFGLOBALEButton})
        w->setVisible(false);

    cxGridCOSTAPPROACH = new QTableView(this);
    cxGridCOSTAPPROACH->setObjectName(QStringLiteral("cxGridCOSTAPPROACH"));
    // The model gets its fields and is attached to the view only in FormShow, after the caller has
    // loaded the list.
    cxGridCOSTAPPROACHModel = new ModelloGrigliaValutazione(Lista.ClientDataSetCOSTAPPROACH, this);
    layout->addWidget(cxGridCOSTAPPROACH, 1);
    cxGridCOSTAPPROACHVuota = new QLabel(this);
    cxGridCOSTAPPROACHVuota->setWordWrap(true);
    layout->addWidget(cxGridCOSTAPPROACHVuota);
    cxGridCOSTAPPROACHFooter = new QLabel(this);
    cxGridCOSTAPPROACHFooter->setAlignment(Qt::AlignRight);
    layout->addWidget(cxGridCOSTAPPROACHFooter);

    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(this);
    cxButtonOK = pulsanti.ok;
    cxButtonANNULLA = pulsanti.annulla;
    layout->addLayout(pulsanti.riga);

    Menu = CreaMenuRighe(cxGridCOSTAPPROACH, this);

    connect(Menu.MenuItemAPPENDI, &QAction::triggered, this, [this] { MenuItemAPPENDIClick(); });
    connect(Menu.MenuItemINSERISCI, &QAction::triggered, this, [this] { MenuItemINSERISCIClick(); });
    connect(Menu.MenuItemDUPLICA, &QAction::triggered, this, [this] { MenuItemDUPLICAClick(); });
    connect(Menu.MenuItemELIMINA, &QAction::triggered, this, [this] { MenuItemELIMINAClick(); });
    // Both move commands share one handler, which tells them apart by the action passed in.
    connect(Menu.MenuItemSPOSTASU, &QAction::triggered, this, [this] { MenuItemSPOSTASUClick(Menu.MenuItemSPOSTASU); });
    connect(
        Menu.MenuItemSPOSTAGIU, &QAction::triggered, this, [this] { MenuItemSPOSTASUClick(Menu.MenuItemSPOSTAGIU); });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, [this] { cxButtonANNULLAClick(); });
    connect(cxDBButtonEditCOEFFGLOBALEButton, &QToolButton::clicked, this,
        [this] { cxDBButtonEditCOEFFGLOBALEPropertiesButtonClick(); });
    resize(760, 440);
}

void TCostApproachForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event. Running FormShow again would connect the
    // signals twice and add a second set of bindings.
    if (!m_mostrata) {
        m_mostrata = true;
        FormShow();
    }
}

void TCostApproachForm::colonna(const char *nome, bool lVisibile, const QString &cDidascalia)
{
    // The name must be one of cCampiGriglia, otherwise the index is -1. An empty caption leaves
    // the present one, which lets a column be hidden or shown without renaming it.
    const int n = cCampiGriglia.indexOf(QLatin1String(nome));
    cxGridCOSTAPPROACH->setColumnHidden(n, !lVisibile);
    if (!cDidascalia.isEmpty())
        cxGridCOSTAPPROACHModel->ImpostaDidascalia(QLatin1String(nome), cDidascalia);
}

void TCostApproachForm::FormShow()
{
    const int nTipo = Lista.nTipo;
    cxGridCOSTAPPROACHModel->setFieldNames(cCampiGriglia);
    // The model must be attached before the resize mode and the calls to colonna(), which work on
    // existing header sections.
    cxGridCOSTAPPROACH->setModel(cxGridCOSTAPPROACHModel);
    cxGridCOSTAPPROACH->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    AssegnaComportamentiVista(*cxGridCOSTAPPROACH);
    connect(cxGridCOSTAPPROACHModel, &QAbstractItemModel::dataChanged, this, [this] { aggiornaPiede(); });
    connect(cxGridCOSTAPPROACHModel, &QAbstractItemModel::modelReset, this, [this] { aggiornaPiede(); });
    connect(cxGridCOSTAPPROACHModel, &QAbstractItemModel::rowsInserted, this, [this] { aggiornaPiede(); });
    connect(cxGridCOSTAPPROACHModel, &QAbstractItemModel::rowsRemoved, this, [this] { aggiornaPiede(); });

    auto tra
        = [nTipo](std::initializer_list<int> tipi) { return std::find(tipi.begin(), tipi.end(), nTipo) != tipi.end(); };
    // Columns depend on the type. Type 5 hides COSTO and shows INCIDENZA, VITAUTILE and VETUSTA.
    // Type 2 hides all four and heads the last column Importo instead of Parziale.
    colonna("DESCRIZIONE", true, QStringLiteral("Descrizione"));
    colonna("SUP", nTipo == ListaCostoCostruzione, QStringLiteral("Superficie mq."));
    colonna("COSTO", tra({1, 4}), nTipo == ListaUtilePromotore ? QStringLiteral("€") : QStringLiteral("Costo al mq."));
    colonna("INCIDENZA", tra({4, 5, 6}),
        nTipo == ListaUtilePromotore ? QStringLiteral("%") : QStringLiteral("Incidenza (%)"));
    colonna("VITAUTILE", tra({5, 6}), QStringLiteral("Vita utile (n)"));
    colonna("VETUSTA", tra({5, 6}), QStringLiteral("Vetustà (t)"));
    colonna("PARZIALE", true, tra({1, 4, 5, 6}) ? QStringLiteral("Parziale") : QStringLiteral("Importo"));
    setWindowTitle(QStringLiteral("Cost Approach") + SuffissoTitoloCostApproach(nTipo));
    cxGridCOSTAPPROACHVuota->setText(cNessunDato);
    // Editing is allowed by default; the branches below may withdraw it for their type.
    ImpostaModifiche(true);

    if (nTipo == ListaCostoCostruzione) {
        for (auto [casella, campo] : {std::pair {cxDBCheckBoxCA_USASUPCOMM, "CA_USASUPCOMM"},
                 std::pair {cxDBCheckBoxCA_MANUALINPUT, "CA_MANUALINPUT"}}) {
            auto *legame = new CheckBoxBinding(casella, m_immobili.get(), QLatin1String(campo));
            // The tick is posted as soon as it is made, so the record already holds the new flag
            // when the click handlers use it.
            legame->setPostOnWrite(true);
            casella->setVisible(true);
        }
        // clicked is emitted for the user's action but not for setChecked, so a box updated from
        // the record does not start the handler. It also follows toggled, and this connection is
        // made after the binding's.
        connect(cxDBCheckBoxCA_MANUALINPUT, &QCheckBox::clicked, this,
            [this] { cxDBCheckBoxCA_MANUALINPUTPropertiesChange(); });
        connect(cxDBCheckBoxCA_USASUPCOMM, &QCheckBox::clicked, this,
            [this] { cxDBCheckBoxCA_USASUPCOMMPropertiesEditValueChanged(); });
        // Applies the flag already stored in the record, which may be manual from an earlier
        // session.
        ImpostaImputazioneManuale();
    } else if (nTipo == ListaUtilePromotore) {
        // INCIDENZA is left out of the lock, so the percentage is not blocked here. With the row
        // commands disabled too, the set of rows stays as loaded.
        for (const char *nome : {"DESCRIZIONE", "COSTO", "PARZIALE"})
            cxGridCOSTAPPROACHModel->ImpostaSolaLettura(QLatin1String(nome), true);
        ImpostaModifiche(false);
    } else if (nTipo == ListaDeprezzamentoCoefficienti) {
        auto *legame = new CheckBoxBinding(
            cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE, m_immobili.get(), QStringLiteral("COEFFCOSTOCOSTRUZIONE"));
        legame->setPostOnWrite(true);
        new NumberEditBinding(cxDBButtonEditCOEFFGLOBALE, m_immobili.get(), QStringLiteral("COEFFGLOBALE"));
        connect(cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE, &QCheckBox::clicked, this,
            [this] { cxDBCheckBoxCOEFFCOSTOCOSTRUZIONEPropertiesEditValueChanged(); });
        for (QWidget *w : std::initializer_list<QWidget *> {cxDBCheckBoxCOEFFCOSTOCOSTRUZIONE,
                 cxDBButtonEditCOEFFGLOBALELabel, cxDBButtonEditCOEFFGLOBALE, cxDBButtonEditCOEFFGLOBALEButton})
            w->setVisible(true);
    }
    // The rows were loaded before the model's signals were connected, so the first total has to be
    // asked for.
    aggiornaPiede();
}

void TCostApproachForm::ImpostaModifiche(bool lModifiche)
{
    // Removing the menu is not enough: the actions may also have shortcuts, and these stop working
    // only when the action is disabled.
    cxGridCOSTAPPROACH->setContextMenuPolicy(lModifiche ? Qt::CustomContextMenu : Qt::NoContextMenu);
    for (QAction *a : {Menu.MenuItemAPPENDI, Menu.MenuItemINSERISCI, Menu.MenuItemDUPLICA, Menu.MenuItemELIMINA,
             Menu.MenuItemSPOSTASU, Menu.MenuItemSPOSTAGIU})
        a->setEnabled(lModifiche);
}

void TCostApproachForm::ImpostaImputazioneManuale()
{
    // Brings the grid in line with the stored flag. Manual mode hides SUP and COSTO, frees
    // DESCRIZIONE and PARZIALE and enables the row commands. Automatic mode shows both columns and
    // locks all but COSTO, since its rows come from the surfaces section.
    const bool lManuale = fPraticaForm.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("CA_MANUALINPUT")).asBoolean();
    cxGridCOSTAPPROACHModel->ImpostaSolaLettura(QStringLiteral("DESCRIZIONE"), !lManuale);
    colonna("COSTO", !lManuale);
    colonna("SUP", !lManuale);
    cxGridCOSTAPPROACHModel->ImpostaSolaLettura(QStringLiteral("SUP"), !lManuale);
    cxGridCOSTAPPROACHModel->ImpostaSolaLettura(QStringLiteral("PARZIALE"), !lManuale);
    colonna("PARZIALE", true, lManuale ? QStringLiteral("Importo") : QStringLiteral("Parziale"));
    ImpostaModifiche(lManuale);
    cxGridCOSTAPPROACHVuota->setText(lManuale ? cNessunDato : cNessunaSuperficie);
    aggiornaPiede();
}

void TCostApproachForm::aggiornaPiede()
{
    ClientDataSet &lista = Lista.ClientDataSetCOSTAPPROACH;
    cxGridCOSTAPPROACHFooter->setText(PiedeSomma(lista, QStringLiteral("PARZIALE")));
    // A list that is not open yet shows no notice, because it cannot be said to be empty.
    cxGridCOSTAPPROACHVuota->setVisible(lista.isActive() && lista.isEmpty());
}

void TCostApproachForm::dopoComando()
{
    // The command has moved the list's cursor, and the grid's selection must follow it.
    SelezionaRigaCorrente(cxGridCOSTAPPROACH);
    aggiornaPiede();
}

void TCostApproachForm::cxButtonOKClick()
{
    // Confirmed before the dialog closes, because CalcolaCostApproach reads the list's result as
    // soon as the modal run returns.
    Lista.Conferma();
    accept();
}

void TCostApproachForm::cxButtonANNULLAClick()
{
    // The list is simply left unconfirmed. Check box values already posted to the property record
    // are not taken back here.
    reject();
}

void TCostApproachForm::MenuItemAPPENDIClick()
{
    Lista.Appendi();
    dopoComando();
}

void TCostApproachForm::MenuItemINSERISCIClick()
{
    Lista.Inserisci();
    dopoComando();
}

void TCostApproachForm::MenuItemDUPLICAClick()
{
    DuplicaRecord(Lista.ClientDataSetCOSTAPPROACH);
    dopoComando();
}

void TCostApproachForm::MenuItemELIMINAClick()
{
    // The same question serves for one row and for several.
    const QString domanda = QStringLiteral("Eliminare il record selezionato?");
    EliminaRigheSelezionate(Lista.ClientDataSetCOSTAPPROACH, cxGridCOSTAPPROACH, domanda, domanda);
    dopoComando();
}

void TCostApproachForm::MenuItemSPOSTASUClick(QAction *Sender)
{
    // Any action other than MenuItemSPOSTASU means a move down.
    SpostaRecord(Lista.ClientDataSetCOSTAPPROACH, Sender == Menu.MenuItemSPOSTASU, QStringLiteral("IDUNICO"),
        QStringLiteral("ORDINE"), QString(), 0);
    dopoComando();
}

void TCostApproachForm::cxDBButtonEditCOEFFGLOBALEPropertiesButtonClick()
{
    // Both the pointer and the function in it may be absent. The coefficient row is rebuilt in
    // either case, and after the editor has closed, so that it can pick up a changed global
    // coefficient.
    if (m_metodi && m_metodi->ApriCoefficienti)
        m_metodi->ApriCoefficienti();
    Lista.RigaCoefficienti();
    aggiornaPiede();
}

void TCostApproachForm::cxDBCheckBoxCOEFFCOSTOCOSTRUZIONEPropertiesEditValueChanged()
{
    Lista.RigaCoefficienti();
    aggiornaPiede();
}

void TCostApproachForm::cxDBCheckBoxCA_USASUPCOMMPropertiesEditValueChanged()
{
    ClientDataSet &lista = Lista.ClientDataSetCOSTAPPROACH;
    // Rebuilding the surface rows can move the cursor, so the position is kept and restored. An
    // empty list has no position, and the null bookmark records that.
    const Bookmark posizione = lista.isEmpty() ? Bookmark() : lista.bookmark();
    Lista.RigheSuperfici();
    if (!posizione.isNull())
        lista.gotoBookmark(posizione);
    aggiornaPiede();
}

void TCostApproachForm::cxDBCheckBoxCA_MANUALINPUTPropertiesChange()
{
    // Keeps the handler from starting again while its questions are open or the flag is being
    // written back. The guard resets the mark on each way out, exceptions included.
    if (m_cambioImputazione)
        return;
    m_cambioImputazione = true;
    const ScopeGuard fine([this] { m_cambioImputazione = false; });

    ClientDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    Field &manuale = immobili.fieldByName(QStringLiteral("CA_MANUALINPUT"));
    // The click has already been posted, so this is the mode being asked for, not the one in use
    // before.
    const bool lManuale = manuale.asBoolean();
    // No is the default in both questions, and the second is put only after a Yes to the first.
    const bool lConferma = ConfermaSiNo(lManuale ? QStringLiteral("Impostare la modalità di imputazione manuale?")
                                                 : QStringLiteral("Impostare la modalità di imputazione automatica?"),
                               MessageButton::No)
        && ConfermaSiNo(QStringLiteral("Attenzione! Verranno eliminati i dati attualmente inseriti. Continuare?"),
            MessageButton::No);
    if (lConferma) {
        ClientDataSet &lista = Lista.ClientDataSetCOSTAPPROACH;
        if (lManuale) {
            // Going to manual mode empties the list first. An open edit is closed, then the
            // current record is removed until none is left, so no row index is needed.
            PostSeInModifica(lista);
            lista.first();
            while (!lista.isEmpty())
                lista.remove();
        }
        // Runs in both directions, and only after the flag is stored and any clearing is done.
        Lista.RigheSuperfici();
    } else {
        // A refusal puts the flag back. If the user ticked the box, lManuale is true and false is
        // written. The click had posted the record, so it must be put in edit again.
        InModifica(immobili);
        manuale.setAsBoolean(!lManuale);
        immobili.post();
    }
    // Needed after a refusal as well: columns and locks are set from the flag the record now
    // holds.
    ImpostaImputazioneManuale();
}

double CalcolaCostApproach(const TabelleValutazione &tabelle, int nTipo, bool lMostra, const MetodiCollegati *metodi)
{
    // The result alone is wanted, so the list is loaded and read without creating any widget.
    if (!lMostra) {
        ListaCostApproach lista(tabelle, nTipo);
        lista.Carica();
        return lista.nResult;
    }
    TCostApproachForm form(tabelle, nTipo, metodi);
    // Loading comes before the dialog is run, since FormShow attaches the list and writes its
    // first total.
    form.Lista.Carica();
    ModalRunner::exec(form);
    // The outcome of the dialog is not tested, so after Cancel the caller gets the value the list
    // holds at that point.
    return form.Lista.nResult;
}
