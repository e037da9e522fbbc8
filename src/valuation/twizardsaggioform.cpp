/*
 * Lets the user find a property's capitalization rate by one of several ways, or leave it to
 * manual input. RicercaSaggioCapitalizzazione builds the dialog, Prepara puts its cloned cursor on
 * the property and remembers the starting values, and the first show event loads the adjustment
 * rows and opens the page of the stored way. The chosen way lives in the record's CALCOLOSAGGIO
 * field, which navigation writes and Ricalcola reads; the rate itself is held in nSaggio. OK posts
 * the record, while the cancel handler writes the remembered inputs back before closing.
 */
#include "twizardsaggioform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/numeri_date.h"
#include "common/pulsantidialogo.h"
#include "common/testicampo.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"
#include "saggiocapitalizzazione.h"
#include "tcalcolasaggioordinarioform.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These are indexes into cxPageControl, so they must match the order of the addWidget calls in the
// constructor.
enum Pagina { PaginaIntroduzione = 0, PaginaAggiustamenti = 1, PaginaMetodi = 2 };

// The inputs of the formula ways, in the property's record.
const char *const campiIngresso[] = {"PREZZORIF", "IMPORTOMUTUORIF", "SAGGIOMUTUORIF", "ANNIMUTUORIF", "REDDITORIF",
    "RAPPORTOTERRENORIF", "PERCAMMRIF", "REDDITIANNUICOMPG", "SUPCOMMCOMPG", "PREZZIMERCATOCOMPH", "SUPCOMMCOMPH"};

// The layout's formatting tags of a caption as rich text.
QString etichetta(const char *cTesto)
{
    QString t = QString::fromUtf8(cTesto);
    t.replace(QStringLiteral("[B]"), QStringLiteral("<b>")).replace(QStringLiteral("[/B]"), QStringLiteral("</b>"));
    t.replace(QStringLiteral("[SUB]"), QStringLiteral("<sub>"))
        .replace(QStringLiteral("[/SUB]"), QStringLiteral("</sub>"));
    return t;
}

// The order here is the order shown in the navigation list. Each entry carries its way as item
// data, so entries can be reordered without touching the click handling.
const std::pair<const char *, int> collegamenti[]
    = {{"Dati di mercato (comparabili)", SaggioComparabili}, {"Mortgage and equity components", SaggioMortgageEquity},
        {"Land and building components", SaggioTerrenoFabbricato}, {"Debt coverage ratio", SaggioDebtCoverage},
        {"Caratteristiche incrementative/decrementative", SaggioAggiustamenti}};

} // namespace

// Checks a typed VALORE against the VALOREMIN and VALOREMAX of its own row before the base model
// stores it. A refused number returns false and nothing is written; edits of other columns or
// roles go straight to the base class.
bool ModelloAggiustamentiSaggi::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && fieldNames().value(index.column()) == QLatin1String("VALORE") && dataSet()) {
        ClientDataSet &t = *dataSet();
        // The limits must come from the edited row, which need not be the dataset's current one.
        // The object ends with this block, before the base class does the writing.
        ClientDataSet::Peek riga(t, index.row());
        const double nuovo = NumeroDaTestoTollerante(value.toString());
        if (!AggiustamentoAmmesso(t.fieldByName(QStringLiteral("VALOREMIN")).asFloat(),
                t.fieldByName(QStringLiteral("VALOREMAX")).asFloat(), nuovo))
            return false;
    }
    return ModelloGrigliaValutazione::setData(index, value, role);
}

TWizardSaggioForm::TWizardSaggioForm(const TabelleValutazione &tabelle, QWidget *parent)
    : QDialog(parent)
    , m_tabelle(tabelle)
{
    setWindowTitle(QStringLiteral("Ricerca del saggio di capitalizzazione"));
    // Position, range, filter and edits are all handled through this clone, not through the
    // caller's dataset object.
    ClientDataSetIMMOBILI.cloneCursor(tabelle.ClientDataSetIMMOBILI);
    // The inputs as the wizard shows them: amounts in euro, the mortgage rate and the depreciation as
    // percentages, the land ratio and the surfaces as plain numbers.
    const auto mostra = [this](std::initializer_list<const char *> campi, Field::GetTextHandler testo) {
        for (const char *c : campi) {
            if (Field *f = ClientDataSetIMMOBILI.findField(QLatin1String(c)))
                f->setOnGetText(testo);
        }
    };
    mostra({"REDDITONETTOANNUALE", "PREZZORIF", "IMPORTOMUTUORIF", "REDDITORIF", "REDDITIANNUICOMPG",
               "PREZZIMERCATOCOMPH"},
        TestoCampoImporto);
    mostra({"SAGGIOMUTUORIF", "PERCAMMRIF"}, TestoCampoPercentualeNonZero);
    mostra({"RAPPORTOTERRENORIF", "SUPCOMMCOMPG", "SUPCOMMCOMPH"}, TestoCampoNumero);
    // Both sources must exist before the widgets below are built, since the input bindings and the
    // grid model take their pointers.
    m_immobili = std::make_unique<DataSource>(&ClientDataSetIMMOBILI);
    m_aggiustamenti = std::make_unique<DataSource>(&ClientDataSetAGGIUSTAMENTISAGGI);

    auto *layout = new QHBoxLayout(this);
    auto *barra = new QVBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("<b>Capitalizzazione diretta</b>"), this));
    dxNavBar1 = new QListWidget(this);
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    dxNavBar1->setWordWrap(true);
    dxNavBar1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto &[testo, modo] : collegamenti) {
        auto *voce = new QListWidgetItem(QString::fromUtf8(testo), dxNavBar1);
        // The way is kept with the item, so a click passes the way itself and not the row number.
        voce->setData(Qt::UserRole, modo);
    }
    barra->addWidget(dxNavBar1, 1);
    auto *sinistra = new QWidget(this);
    sinistra->setLayout(barra);
    sinistra->setFixedWidth(260);
    layout->addWidget(sinistra);

    auto *destra = new QVBoxLayout;
    cxLabelTITOLO = new QLabel(this);
    cxLabelTITOLO->setObjectName(QStringLiteral("cxLabelTITOLO"));
    cxLabelTITOLO->setWordWrap(true);
    destra->addWidget(cxLabelTITOLO);
    cxPageControl = new QStackedWidget(this);

    // 0: introduction
    auto *introduzione = new QWidget;
    auto *li = new QVBoxLayout(introduzione);
    auto *testo = new QLabel(QStringLiteral(
        "Scegliere a sinistra il procedimento con cui ricercare il saggio di capitalizzazione dell'immobile, "
        "oppure inserirlo manualmente."));
    testo->setWordWrap(true);
    li->addWidget(testo);
    cxButtonMANUALE = new QPushButton(QStringLiteral("Input manuale"));
    li->addWidget(cxButtonMANUALE, 0, Qt::AlignLeft);
    li->addStretch();
    cxPageControl->addWidget(introduzione);

    // 1: adjustment table
    auto *aggiustamenti = new QWidget;
    auto *la = new QVBoxLayout(aggiustamenti);
    cxGridAGGIUSTAMENTISAGGI = new QTableView;
    cxGridAGGIUSTAMENTISAGGI->setObjectName(QStringLiteral("cxGridAGGIUSTAMENTISAGGI"));
    // The model is created here but attached to the grid in FormShow, when the rows are loaded and
    // the columns named.
    cxGridAGGIUSTAMENTISAGGIModel = new ModelloAggiustamentiSaggi(m_aggiustamenti.get(), this);
    la->addWidget(cxGridAGGIUSTAMENTISAGGI, 1);
    auto *piede = new QHBoxLayout;
    auto *dalReddito = new QToolButton;
    dalReddito->setObjectName(QStringLiteral("cxButtonSAGGIODAREDDITO"));
    dalReddito->setText(QStringLiteral("Saggio ordinario dal reddito ..."));
    piede->addWidget(dalReddito);
    piede->addStretch();
    cxGridAGGIUSTAMENTISAGGIFooter = new QLabel;
    cxGridAGGIUSTAMENTISAGGIFooter->setObjectName(QStringLiteral("cxGridAGGIUSTAMENTISAGGIFooter"));
    piede->addWidget(cxGridAGGIUSTAMENTISAGGIFooter);
    la->addLayout(piede);
    cxPageControl->addWidget(aggiustamenti);

    // 2: the formula ways
    auto *metodi = new QWidget;
    auto *lm = new QVBoxLayout(metodi);
    // Builds one box of inputs, each bound to a field of the property's record. PREZZORIF and
    // REDDITORIF appear in two boxes and edit the same field there, so the group name is part of
    // the object name: cxDBdxLayoutGroupMUTUOPREZZORIF and cxDBdxLayoutGroupTERRENOPREZZORIF.
    auto gruppo = [&](QGroupBox *&box, const char *nome, const QString &titolo,
                      std::initializer_list<std::pair<const char *, const char *>> campi) {
        box = new QGroupBox(titolo);
        box->setObjectName(QLatin1String(nome));
        auto *form = new QFormLayout(box);
        for (const auto &[campo, didascalia] : campi) {
            auto *e = new QLineEdit;
            e->setObjectName(QStringLiteral("cxDB") + QLatin1String(nome) + QLatin1String(campo));
            e->setAlignment(Qt::AlignRight);
            new NumberEditBinding(e, m_immobili.get(), QLatin1String(campo));
            auto *l = new QLabel(etichetta(didascalia));
            l->setBuddy(e);
            form->addRow(l, e);
        }
        lm->addWidget(box);
    };
    // This box also serves the debt coverage way; Ricalcola changes its title to suit.
    gruppo(dxLayoutGroupMUTUO, "dxLayoutGroupMUTUO", QStringLiteral("Mortgage and equity components"),
        {{"PREZZORIF", "[B]P[/B] - Prezzo dell'immobile:"}, {"IMPORTOMUTUORIF", "[B]M[/B] - Importo del mutuo:"},
            {"SAGGIOMUTUORIF", "[B]s[/B] - Saggio di interesse del mutuo:"},
            {"ANNIMUTUORIF", "[B]n[/B] - Anni di durata del mutuo:"},
            {"REDDITORIF", "[B]R[/B] - Reddito annuale netto:"}});
    gruppo(dxLayoutGroupTERRENO, "dxLayoutGroupTERRENO", QStringLiteral("Land and building components"),
        {{"PREZZORIF", "[B]P[/B] - Prezzo dell'immobile:"}, {"REDDITORIF", "[B]R[/B] - Reddito lordo annuale:"},
            {"RAPPORTOTERRENORIF", "[B]c[/B] - Rapporto complementare del terreno (0..1):"},
            {"PERCAMMRIF", "[B]Q[/B] - Ammortamento annuale del fabbricato:"}});
    gruppo(dxLayoutGroupCOMPARABILI, "dxLayoutGroupCOMPARABILI", QStringLiteral("Dati di mercato (comparabili)"),
        {{"REDDITIANNUICOMPG", "[B]R[SUB]g[/SUB][/B] - Reddito annuo immobili comparabili:"},
            {"SUPCOMMCOMPG", "[B]S[SUB]g[/SUB][/B] - Superficie commerciale immobili comparabili:"},
            {"PREZZIMERCATOCOMPH", "[B]P[SUB]h[/SUB][/B] - Prezzo di mercato immobili comparabili:"},
            {"SUPCOMMCOMPH", "[B]S[SUB]h[/SUB][/B] - Superficie commerciale immobili comparabili:"}});
    auto *risultato = new QFormLayout;
    cxLabelSAGGIO = new QLabel;
    cxLabelSAGGIO->setObjectName(QStringLiteral("cxLabelSAGGIO"));
    risultato->addRow(new QLabel(etichetta("[B]i[/B] - Saggio di capitalizzazione netto:")), cxLabelSAGGIO);
    lm->addLayout(risultato);
    lm->addStretch();
    cxPageControl->addWidget(metodi);
    destra->addWidget(cxPageControl, 1);

    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(nullptr);
    cxButtonOK = pulsanti.ok;
    cxButtonANNULLA = pulsanti.annulla;
    destra->addLayout(pulsanti.riga);
    layout->addLayout(destra, 1);

    connect(dxNavBar1, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *voce) { runReporting([&] { dxNavBar1LinkClick(voce->data(Qt::UserRole).toInt()); }); });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this,
        [this] { runReporting([this] { cxButtonANNULLAClick(false); }); });
    connect(
        cxButtonMANUALE, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonANNULLAClick(true); }); });
    connect(dalReddito, &QToolButton::clicked, this, [this] {
        runReporting([this] {
            // The result goes into the first adjustment row. A result of zero or less, or an empty
            // table, changes nothing.
            const double n = CalcolaSaggioDaReddito();
            ClientDataSet &t = ClientDataSetAGGIUSTAMENTISAGGI;
            if (n <= 0 || !t.isActive() || t.isEmpty())
                return;
            t.first();
            // This write does not pass through the grid model, so the limits that setData enforces
            // have to be tested here as well.
            if (!AggiustamentoAmmesso(t.fieldByName(QStringLiteral("VALOREMIN")).asFloat(),
                    t.fieldByName(QStringLiteral("VALOREMAX")).asFloat(), n))
                return;
            t.edit();
            t.fieldByName(QStringLiteral("VALORE")).setAsFloat(n);
            t.post();
            aggiornaPiede();
        });
    });
    // Every input change of a formula way recomputes its rate.
    connect(m_immobili.get(), &DataSource::fieldChanged, this, [this](Field *campo) {
        // A change of CALCOLOSAGGIO is left out because dxNavBar1LinkClick, which writes it, calls
        // Ricalcola itself once the page is set. A signal without a field is ignored too.
        if (campo && campo->name() != QLatin1String("CALCOLOSAGGIO"))
            runReporting([this] { Ricalcola(); });
    });
    // The footer follows both a move to another row and a change within a row.
    connect(m_aggiustamenti.get(), &DataSource::rowChanged, this, [this] { aggiornaPiede(); });
    connect(m_aggiustamenti.get(), &DataSource::fieldChanged, this, [this] { aggiornaPiede(); });
    resize(900, 560);
}

// The way is read from the record each time and not cached, so it must be written there before
// anything that depends on it is called.
int TWizardSaggioForm::modo() const
{
    return int(ClientDataSetIMMOBILI.fieldByName(QStringLiteral("CALCOLOSAGGIO")).asLargeInt());
}

// Must succeed before the dialog is shown: FormShow takes the property's id from the current
// record, and cancelling relies on the values saved here. An unknown id returns false before
// anything is remembered.
bool TWizardSaggioForm::Prepara(qint64 nIdImmobile, double nSaggioIniziale)
{
    // A range or filter still active on the cursor could hide the property from locate.
    ClientDataSetIMMOBILI.cancelRange();
    ClientDataSetIMMOBILI.setFiltered(false);
    if (!ClientDataSetIMMOBILI.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return false;
    nSaggio = nSaggioIniziale;
    nCalcoloSaggioOld = modo();
    m_ingressi.clear();
    // The values are stored in the order of campiIngresso, and cxButtonANNULLAClick pairs them
    // again by position.
    for (const char *campo : campiIngresso)
        m_ingressi << ClientDataSetIMMOBILI.fieldByName(QLatin1String(campo)).value();
    return true;
}

void TWizardSaggioForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events. The flag is raised before FormShow runs, so a
    // later event does not reload the adjustment rows over the user's edits.
    if (!m_mostrata) {
        m_mostrata = true;
        runReporting([this] { FormShow(); });
    }
}

void TWizardSaggioForm::FormShow()
{
    const qint64 nIdImmobile = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    ClientDataSet &t = ClientDataSetAGGIUSTAMENTISAGGI;
    CaricaAggiustamentiSaggi(t, m_tabelle.cArchivioPath, nIdImmobile);
    // A property without rows of its own starts from the default set. SalvaAggiustamentiSaggi is
    // called only by OK on the adjustment page, so leaving any other way does not call it.
    if (t.isEmpty())
        AggiungiAggiustamentiSaggiPredefiniti(t, nIdImmobile);
    t.first();
    m_aggiustamenti->setDataSet(&t);
    cxGridAGGIUSTAMENTISAGGIModel->setFieldNames({QStringLiteral("DESCRIZIONE"), QStringLiteral("VALORE"),
        QStringLiteral("VALOREMIN"), QStringLiteral("VALOREMAX")});
    cxGridAGGIUSTAMENTISAGGIModel->ImpostaDidascalia(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    cxGridAGGIUSTAMENTISAGGIModel->ImpostaDidascalia(QStringLiteral("VALORE"), QStringLiteral("Valore"));
    cxGridAGGIUSTAMENTISAGGIModel->ImpostaDidascalia(QStringLiteral("VALOREMIN"), QStringLiteral("Valore migliore"));
    cxGridAGGIUSTAMENTISAGGIModel->ImpostaDidascalia(QStringLiteral("VALOREMAX"), QStringLiteral("Valore peggiore"));
    // Of the four columns, VALORE alone stays editable.
    for (const char *campo : {"DESCRIZIONE", "VALOREMIN", "VALOREMAX"})
        cxGridAGGIUSTAMENTISAGGIModel->ImpostaSolaLettura(QLatin1String(campo), true);
    cxGridAGGIUSTAMENTISAGGI->setModel(cxGridAGGIUSTAMENTISAGGIModel);
    // Addressing a section by number needs the columns to exist, so this follows setModel.
    cxGridAGGIUSTAMENTISAGGI->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGridAGGIUSTAMENTISAGGI->setWordWrap(true);
    AssegnaComportamentiVista(*cxGridAGGIUSTAMENTISAGGI);
    for (const char *campo : {"PREZZORIF", "IMPORTOMUTUORIF", "REDDITORIF", "REDDITIANNUICOMPG", "PREZZIMERCATOCOMPH"})
        ClientDataSetIMMOBILI.fieldByName(QLatin1String(campo)).setOnGetText(TestoCampoImporto);
    aggiornaPiede();
    const int nModo = modo();
    // A stored way is reopened as if it had been clicked, so a formula way recomputes its rate at
    // once and replaces the one given to Prepara. A value outside this interval leads to the
    // introduction.
    if (nModo >= SaggioAggiustamenti && nModo <= SaggioComparabili)
        dxNavBar1LinkClick(nModo);
    else
        cxPageControl->setCurrentIndex(PaginaIntroduzione);
}

// Switches to a way, both on a click and when FormShow reopens the stored one. The field is
// written first because Ricalcola reads the way from the record.
void TWizardSaggioForm::dxNavBar1LinkClick(int nModo)
{
    // A record already being edited is left in that state, so inputs typed under one way are still
    // pending when the user moves to another.
    if (ClientDataSetIMMOBILI.state() == DataSetState::Browse)
        ClientDataSetIMMOBILI.edit();
    ClientDataSetIMMOBILI.fieldByName(QStringLiteral("CALCOLOSAGGIO")).setAsInteger(nModo);
    cxLabelTITOLO->setText(QStringLiteral("<b>") + TitoloRicercaSaggio(nModo) + QStringLiteral("</b>"));
    cxPageControl->setCurrentIndex(nModo == SaggioAggiustamenti ? PaginaAggiustamenti : PaginaMetodi);
    // Needed when the call comes from FormShow, where no item was clicked. Setting the current row
    // does not emit itemClicked, so this does not call the method again.
    for (int r = 0; r < dxNavBar1->count(); ++r) {
        if (dxNavBar1->item(r)->data(Qt::UserRole).toInt() == nModo)
            dxNavBar1->setCurrentRow(r);
    }
    Ricalcola();
}

// Shows the boxes of the current formula way and recomputes nSaggio from the record's inputs. The
// adjustment way returns early: its rate comes from the rows of its table and is taken on OK.
void TWizardSaggioForm::Ricalcola()
{
    const int nModo = modo();
    if (nModo <= SaggioAggiustamenti || m_ricalcolo)
        return;
    // While this is set, a field change that arrives during the calculation returns at the test
    // above and does not start a nested one.
    m_ricalcolo = true;
    dxLayoutGroupMUTUO->setVisible(nModo == SaggioMortgageEquity || nModo == SaggioDebtCoverage);
    dxLayoutGroupMUTUO->setTitle(nModo == SaggioDebtCoverage ? QStringLiteral("Debt Coverage Ratio")
                                                             : QStringLiteral("Mortgage and equity components"));
    dxLayoutGroupTERRENO->setVisible(nModo == SaggioTerrenoFabbricato);
    dxLayoutGroupCOMPARABILI->setVisible(nModo == SaggioComparabili);
    nSaggio = SaggioCapitalizzazione(nModo, ClientDataSetIMMOBILI, nSaggio);
    // The rate is held as a percentage, so 4.5 means 4.5 % and not 450 %. Rounding to two decimals
    // affects the label, while nSaggio keeps its full value.
    cxLabelSAGGIO->setText(FormattaNumero(nSaggio, 2) + QStringLiteral(" %"));
    m_ricalcolo = false;
}

// Shows the rate that the rows give at this moment. It is not copied to nSaggio here, so the
// result changes only when OK is pressed on that page.
void TWizardSaggioForm::aggiornaPiede()
{
    cxGridAGGIUSTAMENTISAGGIFooter->setText(
        TestoSaggioAggiustamenti(SaggioDaAggiustamenti(ClientDataSetAGGIUSTAMENTISAGGI)));
}

void TWizardSaggioForm::cxButtonOKClick()
{
    // Pending input is posted whichever page is open. On a formula page nSaggio already holds the
    // last computed rate, and on the introduction it is still the one given to Prepara.
    PostSeInModifica(ClientDataSetIMMOBILI);
    if (cxPageControl->currentIndex() == PaginaAggiustamenti) {
        // The row being edited must be posted first, so that its new value counts in the rate and
        // is part of what is saved.
        PostSeInModifica(ClientDataSetAGGIUSTAMENTISAGGI);
        nSaggio = SaggioDaAggiustamenti(ClientDataSetAGGIUSTAMENTISAGGI);
        SalvaAggiustamentiSaggi(ClientDataSetAGGIUSTAMENTISAGGI, m_tabelle.cArchivioPath);
    }
    lResult = true;
    accept();
}

// Serves both the cancel button and manual input. Each ends in reject() with lResult still false;
// what differs is CALCOLOSAGGIO, which is emptied for manual input and set back to the earlier way
// on cancel.
void TWizardSaggioForm::cxButtonANNULLAClick(bool lManuale)
{
    // Fields can be set only while the record is in edit, and it may be in browse if no way was
    // chosen.
    if (ClientDataSetIMMOBILI.state() == DataSetState::Browse)
        ClientDataSetIMMOBILI.edit();
    // What was typed into the inputs goes: the wizard commits only on OK.
    for (qsizetype i = 0; i < m_ingressi.size(); ++i)
        ClientDataSetIMMOBILI.fieldByName(QLatin1String(campiIngresso[i])).setValue(m_ingressi.at(i));
    Field &calcolo = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("CALCOLOSAGGIO"));
    if (lManuale)
        calcolo.clear();
    else if (calcolo.asLargeInt() != nCalcoloSaggioOld)
        calcolo.setAsInteger(nCalcoloSaggioOld);
    ClientDataSetIMMOBILI.post();
    reject();
}

// Runs the whole search for one property. nSaggio goes in as the starting rate and is overwritten
// with the form's rate, so callers should look at the return value, true only after OK, to know
// whether the user confirmed it.
bool RicercaSaggioCapitalizzazione(const TabelleValutazione &tabelle, qint64 nIdImmobile, double &nSaggio)
{
    TWizardSaggioForm form(tabelle);
    // The dialog is not shown at all when the property cannot be found, and the result is then
    // false.
    if (form.Prepara(nIdImmobile, nSaggio))
        ModalRunner::exec(form);
    nSaggio = form.nSaggio;
    return form.lResult;
}
