/*
 * Edits the building or complex that a property belongs to and settles the link between the two.
 * CaricaStabili must run before the dialog is shown: it opens the tables from the archive folder
 * and makes a building current, whether the linked one, a new one or one to be picked in the tree.
 * The fields are bound to ClientDataSetSTABILI, so a move in the tree moves the record, and the
 * same text boxes serve the building and the complex by changing field name. The outcome is left
 * in nResult: 0 for no link to write, a positive id for an edited building, a negative id for one
 * just picked.
 */
#include "tdettagliostabileform.h"

#include "common/comportamenticampi.h"
#include "common/messaggi.h"
#include "editoripagine.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"
#include "store/stabili.h"
#include "store/tabellaperid.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString cIDUNICO = QStringLiteral("IDUNICO");
// The tree nodes keep an id under this role: the building's on a top-level node, the property's on
// a child.
constexpr int ruoloId = Qt::UserRole + 1;

struct TitoloMemo {
    const char *campo;
    const char *edificio;
    const char *complesso;
};

// The titles of the long-text editor by field, "Edificio" tab and "Complesso immobiliare" tab.
constexpr TitoloMemo titoli[] = {
    {"DESCRIZIONE", "Descrizione", "Descrizione"},
    {"PARTICOMUNI", "Parti comuni dell'edificio", "Parti comuni del complesso immobiliare"},
    {"ZONA", "Zona di ubicazione dell'edificio", "Zona di ubicazione del complesso immobiliare"},
    {"IMPIANTITECNOLOGICI", "Descrizione impianti tecnologici dell'edificio",
        "Descrizione impianti tecnologici del complesso immobiliare"},
    {"FINITURE", "Descrizione finiture dell'edificio", "Descrizione finiture del complesso immobiliare"},
    {"STATOCONSERVAZIONE", "Stato di conservazione e manutenzione dell'edificio",
        "Stato di conservazione e manutenzione del complesso immobiliare"},
};

// Expects the plain field name even for the complex: PARTICOMUNI with lComplesso true gives "Parti
// comuni del complesso immobiliare". An unknown field gives an empty title.
QString titoloMemo(const QString &cCampo, bool lComplesso)
{
    for (const TitoloMemo &t : titoli)
        if (cCampo == QLatin1String(t.campo))
            return QString::fromUtf8(lComplesso ? t.complesso : t.edificio);
    return QString();
}

} // namespace

// Builds the widgets alone; the source has no data set until CaricaStabili supplies one. The
// window's property table is held by reference and must outlive the dialog.
TDettaglioStabileForm::TDettaglioStabileForm(ClientDataSet &immobili, const QString &cArchivioPath, QWidget *parent)
    : QDialog(parent)
    , m_immobiliFinestra(immobili)
    , m_cArchivioPath(cArchivioPath)
    , m_source(new DataSource(nullptr, this))
{
    setObjectName(QStringLiteral("DettaglioStabileForm"));
    setWindowTitle(QStringLiteral("Dettaglio edificio/complesso"));
    resize(900, 560);

    cxTreeListIMMOBILI = new QTreeWidget(this);
    cxTreeListIMMOBILI->setObjectName(QStringLiteral("cxTreeListIMMOBILI"));
    cxTreeListIMMOBILI->setHeaderHidden(true);
    cxTreeListIMMOBILI->setColumnCount(1);
    connect(cxTreeListIMMOBILI, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *nodo) { cxTreeListIMMOBILIFocusedNodeChanged(nodo); });

    GroupDettagli = new QGroupBox(this);
    GroupDettagli->setFlat(true);
    cxDBCheckBoxCOMPLESSOIMMOBILIARE = new QCheckBox(QStringLiteral("Facente parte di complesso immobiliare"));
    cxDBCheckBoxCOMPLESSOIMMOBILIARE->setObjectName(QStringLiteral("cxDBCheckBoxCOMPLESSOIMMOBILIARE"));
    cxTabControlSTABILE = new QTabBar;
    cxTabControlSTABILE->setObjectName(QStringLiteral("cxTabControlSTABILE"));
    cxTabControlSTABILE->addTab(QStringLiteral("Edificio"));
    cxTabControlSTABILE->addTab(QStringLiteral("Complesso immobiliare"));
    cxTabControlSTABILE->setExpanding(false);

    // Each box is recorded in m_memo with its plain field name, from which its object name, its
    // binding and its editor title are all derived.
    const auto memo = [this](const char *nome) {
        auto *m = new QPlainTextEdit;
        m->setObjectName(QStringLiteral("cxDBMemo") + QLatin1String(nome));
        m_memo.append({m, QLatin1String(nome)});
        return m;
    };
    cxDBMemoDESCRIZIONE = memo("DESCRIZIONE");
    cxDBMemoSTATOCONSERVAZIONE = memo("STATOCONSERVAZIONE");
    cxDBMemoIMPIANTITECNOLOGICI = memo("IMPIANTITECNOLOGICI");
    cxDBMemoFINITURE = memo("FINITURE");
    cxDBMemoZONA = memo("ZONA");
    cxDBMemoPARTICOMUNI = memo("PARTICOMUNI");

    GroupDESCRIZIONE = new QGroupBox(QStringLiteral("Descrizione dell'edificio"));
    ButtonDESCRIZIONE = new QToolButton;
    ButtonDESCRIZIONE->setObjectName(QStringLiteral("ButtonDESCRIZIONE"));
    ButtonDESCRIZIONE->setText(QStringLiteral("..."));
    ButtonDESCRIZIONE->setToolTip(QStringLiteral("Modifica avanzata"));
    connect(ButtonDESCRIZIONE, &QToolButton::clicked, this, [this] { ModificaAvanzata(cxDBMemoDESCRIZIONE); });
    auto *descrizione = new QHBoxLayout(GroupDESCRIZIONE);
    descrizione->addWidget(cxDBMemoDESCRIZIONE, 1);
    descrizione->addWidget(ButtonDESCRIZIONE, 0, Qt::AlignTop);

    // This layout has no parent yet; its widgets become children of GroupDettagli when it is added
    // to that group's layout below.
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Stato di conservazione:"), rigaMemo(cxDBMemoSTATOCONSERVAZIONE));
    campi->addRow(QStringLiteral("Impianti tecnologici:"), rigaMemo(cxDBMemoIMPIANTITECNOLOGICI));
    campi->addRow(QStringLiteral("Finiture:"), rigaMemo(cxDBMemoFINITURE));
    LabelZONA = new QLabel(QStringLiteral("Zona di ubicazione:"));
    // The second argument hands back the button that rigaMemo creates, which the other rows do not
    // ask for.
    campi->addRow(LabelZONA, rigaMemo(cxDBMemoZONA, &ButtonZONA));
    campi->addRow(QStringLiteral("Parti comuni:"), rigaMemo(cxDBMemoPARTICOMUNI));

    ButtonELIMINA = new QPushButton(QStringLiteral("Elimina edificio/complesso"));
    ButtonELIMINA->setObjectName(QStringLiteral("ButtonELIMINA"));
    // Push buttons in a dialog are auto-default, so Enter could press one while a field is being
    // filled in. The same is turned off for OK and Annulla.
    ButtonELIMINA->setAutoDefault(false);
    connect(ButtonELIMINA, &QPushButton::clicked, this, &TDettaglioStabileForm::ButtonELIMINAClick);

    auto *dettagli = new QVBoxLayout(GroupDettagli);
    dettagli->setContentsMargins(0, 0, 0, 0);
    dettagli->addWidget(cxDBCheckBoxCOMPLESSOIMMOBILIARE);
    dettagli->addWidget(cxTabControlSTABILE);
    dettagli->addWidget(GroupDESCRIZIONE, 1);
    dettagli->addLayout(campi);
    auto *elimina = new QHBoxLayout;
    elimina->addWidget(ButtonELIMINA);
    elimina->addStretch();
    dettagli->addLayout(elimina);

    ButtonOK = new QPushButton(QStringLiteral("OK"));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setAutoDefault(false);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"));
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, &TDettaglioStabileForm::ButtonOKClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        nResult = 0;
        reject();
    });

    auto *corpo = new QHBoxLayout;
    corpo->addWidget(cxTreeListIMMOBILI, 2);
    corpo->addWidget(GroupDettagli, 3);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOK);
    pulsanti->addWidget(ButtonAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addLayout(pulsanti);

    // Connected once all the widgets exist, since AggiornaLayout touches the tabs, the titles and
    // the text boxes.
    connect(cxTabControlSTABILE, &QTabBar::currentChanged, this, &TDettaglioStabileForm::AggiornaLayout);
    connect(cxDBCheckBoxCOMPLESSOIMMOBILIARE, &QCheckBox::toggled, this, &TDettaglioStabileForm::AggiornaLayout);
}

TDettaglioStabileForm::~TDettaglioStabileForm()
{
    // The editors let go of the tables before these go.
    m_source->setDataSet(nullptr);
}

// Puts a text box, fixed at about three lines of height, beside a button that opens the long-text
// editor on it. The button is also returned through pulsante unless that is null.
QWidget *TDettaglioStabileForm::rigaMemo(QPlainTextEdit *memo, QToolButton **pulsante)
{
    auto *riga = new QWidget;
    auto *layout = new QHBoxLayout(riga);
    layout->setContentsMargins(0, 0, 0, 0);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 10);
    auto *b = new QToolButton;
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Modifica avanzata"));
    // mid(8) cuts the eight characters of "cxDBMemo", so "cxDBMemoZONA" gives "ButtonZONA".
    // Another prefix length for the text boxes would break these names.
    b->setObjectName(QStringLiteral("Button") + memo->objectName().mid(8));
    connect(b, &QToolButton::clicked, this, [this, memo] { ModificaAvanzata(memo); });
    layout->addWidget(memo, 1);
    layout->addWidget(b, 0, Qt::AlignTop);
    if (pulsante)
        *pulsante = b;
    return riga;
}

bool TDettaglioStabileForm::complesso() const
{
    return cxDBCheckBoxCOMPLESSOIMMOBILIARE->isChecked();
}

// Returns false when the user cancels the question, and the dialog must then not be shown. A
// building added here is in memory until ButtonOKClick saves the table.
bool TDettaglioStabileForm::CaricaStabili()
{
    ApriStabili(ClientDataSetSTABILI, m_cArchivioPath);
    ApriTabellaPerId(ClientDataSetIMMOBILI, m_cArchivioPath, QStringLiteral("IMMOBILI.XML"));

    // Both ids come from the record that is current in the window's table, not from the copy of
    // the table opened just above.
    m_nIdImmobile = m_immobiliFinestra.fieldByName(cIDUNICO).asInteger();
    const int nIdStabile = m_immobiliFinestra.fieldByName(QStringLiteral("IDSTABILE")).asInteger();
    // An empty table gets a new building without a question. Otherwise the link is tested, and
    // locate does double duty: when it finds the building it also makes it the current record, so
    // no branch is needed for a property already linked.
    if (ClientDataSetSTABILI.isEmpty()) {
        AggiungiStabile(ClientDataSetSTABILI, m_nIdImmobile);
    } else if (nIdStabile <= 0 || !ClientDataSetSTABILI.locate(cIDUNICO, {nIdStabile})) {
        const int risposta
            = ConfermaSiNoAnnulla(QStringLiteral("L'immobile selezionato non è associato ad alcun edificio.\n\n"
                                                 "Premere [SI] per associarlo ad un edificio esistente\n"
                                                 "Premere [NO] per creare un nuovo edificio"),
                MessageButton::Yes);
        if (risposta == ModalResult::Cancel)
            return false;
        if (risposta == ModalResult::Yes) {
            // In this mode the dialog is just a picker: the details are hidden and OK links the
            // property to the chosen building.
            lSelezione = true;
            GroupDettagli->hide();
            resize(500, 300);
            setWindowTitle(QStringLiteral("Selezionare l'edificio da associare all'immobile"));
            ClientDataSetSTABILI.first();
        } else {
            AggiungiStabile(ClientDataSetSTABILI, m_nIdImmobile);
        }
    }

    // The bindings are created after the current building is settled. They are not stored here,
    // because FieldBinding::of finds them again from the widget.
    m_source->setDataSet(&ClientDataSetSTABILI);
    new CheckBoxBinding(cxDBCheckBoxCOMPLESSOIMMOBILIARE, m_source, QStringLiteral("COMPLESSOIMMOBILIARE"));
    for (const auto &[memo, cCampo] : std::as_const(m_memo))
        new MemoBinding(memo, m_source, cCampo);

    cxTreeListIMMOBILI->clear();
    if (lSelezione) {
        // The loop leaves the cursor at the end of the table. Making the first node current
        // further down brings it back, as that signal locates the building of the node.
        for (ClientDataSetSTABILI.first(); !ClientDataSetSTABILI.eof(); ClientDataSetSTABILI.next())
            AggiungiNodoStabile();
    } else {
        AggiungiNodoStabile();
    }
    AggiornaLayout();
    cxTreeListIMMOBILI->expandAll();
    if (cxTreeListIMMOBILI->topLevelItemCount() > 0)
        cxTreeListIMMOBILI->setCurrentItem(cxTreeListIMMOBILI->topLevelItem(0));
    return true;
}

// Adds a node for the current building with its properties below it. The letter in the label comes
// from the record's position, so it can change when an earlier building is removed.
void TDettaglioStabileForm::AggiungiNodoStabile()
{
    const QIcon edificio = style()->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon immobile = style()->standardIcon(QStyle::SP_FileIcon);
    auto *nodo = new QTreeWidgetItem(cxTreeListIMMOBILI);
    nodo->setText(0, QStringLiteral("Edificio ") + LetteraStabile(ClientDataSetSTABILI.recNo()));
    nodo->setIcon(0, edificio);
    nodo->setData(0, ruoloId, ClientDataSetSTABILI.fieldByName(cIDUNICO).asInteger());
    for (const int id :
        ImmobiliDelloStabile(ClientDataSetSTABILI.fieldByName(QStringLiteral("IDIMMOBILI")).asString())) {
        // An id listed by the building but absent from the property table is skipped. findKey also
        // moves the cursor, and TestoUbicazione then describes the record found.
        if (!ClientDataSetIMMOBILI.findKey({id}))
            continue;
        auto *figlio = new QTreeWidgetItem(nodo);
        figlio->setText(0, TestoUbicazione(ClientDataSetIMMOBILI));
        figlio->setIcon(0, immobile);
        figlio->setData(0, ruoloId, id);
    }
}

// Keeps the current record in step with the tree. A property node stands for its parent building,
// and a null node, as when the tree is emptied, is ignored.
void TDettaglioStabileForm::cxTreeListIMMOBILIFocusedNodeChanged(QTreeWidgetItem *nodo)
{
    if (!nodo)
        return;
    QTreeWidgetItem *stabile = nodo->parent() ? nodo->parent() : nodo;
    const int id = stabile->data(0, ruoloId).toInt();
    // The record is moved only if another building is meant, so going between properties of one
    // building leaves it where it is.
    if (ClientDataSetSTABILI.fieldByName(cIDUNICO).asInteger() != id)
        ClientDataSetSTABILI.locate(cIDUNICO, {id});
}

// Brings the tabs, the titles and the fields behind the text boxes into line with the check box
// and the chosen tab. It runs on a change of either and once after loading.
void TDettaglioStabileForm::AggiornaLayout()
{
    const bool lComplesso = complesso();
    cxTabControlSTABILE->setVisible(lComplesso);
    if (!lComplesso && cxTabControlSTABILE->currentIndex() != 0) {
        // Without the blocker the change of tab would call this method again from inside itself.
        const QSignalBlocker fermo(cxTabControlSTABILE);
        cxTabControlSTABILE->setCurrentIndex(0);
    }
    const bool lSchedaComplesso = lComplesso && cxTabControlSTABILE->currentIndex() == 1;
    GroupDESCRIZIONE->setTitle(lSchedaComplesso ? QStringLiteral("Descrizione del complesso immobiliare")
                                                : QStringLiteral("Descrizione dell'edificio"));
    for (const auto &[memo, cCampo] : std::as_const(m_memo)) {
        FieldBinding *legame = FieldBinding::of(memo);
        if (!legame)
            continue;
        // On the complex tab a box moves to the field with the prefix, so FINITURE becomes
        // COMPLESSOFINITURE. ZONA keeps its one field and its row is hidden on that tab.
        const QString cNome
            = cCampo == QLatin1String("ZONA") || !lSchedaComplesso ? cCampo : QStringLiteral("COMPLESSO") + cCampo;
        if (legame->fieldName() != cNome) {
            // What was typed belongs to the field shown until now, so it is committed before the
            // box is pointed at the other one. In the reverse order it could be lost or end up in
            // the wrong field.
            legame->commit();
            legame->setFieldName(cNome);
        }
    }
    LabelZONA->setVisible(!lSchedaComplesso);
    // rigaMemo wraps box and button in one widget, so hiding the parent hides both.
    cxDBMemoZONA->parentWidget()->setVisible(!lSchedaComplesso);
}

// Opens the long-text editor on the field the box shows at the moment. On the complex tab the
// FINITURE box edits COMPLESSOFINITURE, and the prefix selects the title "Descrizione finiture del
// complesso immobiliare".
void TDettaglioStabileForm::ModificaAvanzata(QPlainTextEdit *memo)
{
    FieldBinding *legame = FieldBinding::of(memo);
    if (!legame || !legame->field() || ClientDataSetSTABILI.isEmpty())
        return;
    // Committed first so that the editor starts from what has just been typed, not from the
    // earlier stored text.
    legame->commit();
    for (const auto &[m, cCampo] : std::as_const(m_memo))
        if (m == memo)
            ModificaTestoLungo(ClientDataSetSTABILI, legame->fieldName(),
                titoloMemo(cCampo, legame->fieldName().startsWith(QLatin1String("COMPLESSO"))));
}

// Posts the pending changes, links the property if the dialog is a picker, and then writes the
// table. The save comes after the link so that the file contains it.
void TDettaglioStabileForm::ButtonOKClick()
{
    if (ClientDataSetSTABILI.isEmpty())
        return;
    if (ClientDataSetSTABILI.state() != DataSetState::Browse)
        ClientDataSetSTABILI.post();
    const int nIdStabile = ClientDataSetSTABILI.fieldByName(cIDUNICO).asInteger();
    if (lSelezione) {
        AssociaImmobileAStabile(ClientDataSetSTABILI, nIdStabile, m_nIdImmobile);
        // The minus sign tells EseguiDettaglioStabile that a building was just picked: for
        // building 4 the result is -4, while plain editing gives 4.
        nResult = -nIdStabile;
    } else {
        nResult = nIdStabile;
    }
    SalvaStabili(ClientDataSetSTABILI, m_cArchivioPath);
    accept();
}

void TDettaglioStabileForm::ButtonELIMINAClick()
{
    if (ClientDataSetSTABILI.isEmpty())
        return;
    if (!ConfermaOkAnnulla(QStringLiteral("Eliminare l'edificio/complesso selezionato?"), MessageButton::Cancel))
        return;
    // Pending changes are dropped rather than posted, since the record is about to be removed.
    if (ClientDataSetSTABILI.state() != DataSetState::Browse)
        ClientDataSetSTABILI.cancel();
    EliminaStabile(ClientDataSetSTABILI, m_immobiliFinestra, ClientDataSetSTABILI.fieldByName(cIDUNICO).asInteger());
    SalvaStabili(ClientDataSetSTABILI, m_cArchivioPath);
    // Zero keeps the caller from writing the id of the removed building into the property, and it
    // also ends its loop.
    nResult = 0;
    accept();
}

void TDettaglioStabileForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive this event more than once, so the flag lets the field behaviours be
    // assigned at the first showing alone.
    if (!m_mostrato) {
        m_mostrato = true;
        AssegnaComportamentiCampi(*this, ContestoAutomatismi {});
    }
}

// Returns 0 both when the question in CaricaStabili is cancelled and when the dialog is. Each call
// builds a new dialog and opens the tables again, so it sees what the previous one saved.
int ApriDettaglioStabile(ClientDataSet &immobili, const QString &cArchivioPath)
{
    TDettaglioStabileForm form(immobili, cArchivioPath);
    if (!form.CaricaStabili())
        return 0;
    ModalRunner::exec(form);
    return form.nResult;
}

void EseguiDettaglioStabile(ClientDataSet &immobili, const QString &cArchivioPath)
{
    if (!immobili.isActive() || immobili.isEmpty())
        return;
    Field &stabile = immobili.fieldByName(QStringLiteral("IDSTABILE"));
    // A negative result reopens the dialog, now for the details. With IDSTABILE 0 and building 4
    // picked, the result is -4: 4 is written to the property and the loop goes on. The next round
    // finds building 4 and shows its fields, and OK returns 4, which changes nothing and ends the
    // loop.
    for (;;) {
        const int nRisultato = ApriDettaglioStabile(immobili, cArchivioPath);
        if (nRisultato != 0 && stabile.asInteger() != std::abs(nRisultato)) {
            // A record already being edited or inserted is left in that state and simply posted
            // with the new id.
            if (immobili.state() == DataSetState::Browse)
                immobili.edit();
            stabile.setAsInteger(std::abs(nRisultato));
            immobili.post();
        }
        if (nRisultato >= 0)
            break;
    }
}

void EseguiDettaglioStabile(DocumentoPratica &documento)
{
    // Saved first because the dialog reads the tables from the archive folder, where changes still
    // held by the document would be missing.
    documento.SalvaTutto();
    EseguiDettaglioStabile(documento.ClientDataSetIMMOBILI, documento.cArchivioPath);
    // The dialog wrote STABILI.XML: a copy the document holds open is read again when next asked for.
    if (documento.ClientDataSetSTABILI.isActive())
        documento.ClientDataSetSTABILI.close();
}
