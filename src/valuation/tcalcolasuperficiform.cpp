/*
 * Edits a surface formula as a table of rows and, on OK, turns the rows back into a formula and
 * two surfaces. The constructor loads the text into Calcolo, whose table feeds the grid through
 * m_superfici. Menu entries, buttons, header clicks and double-clicks work on that table through
 * runReporting and then call dopo(), while model signals lead straight to aggiorna(), which
 * rewrites totals, empty notice and formula hint. A second cursor holds the subject's rows to copy
 * from. The results wait in the form's fields until CalcolaSuperficieCommerciale hands them to its
 * caller.
 */
#include "tcalcolasuperficiform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "common/pulsantidialogo.h"
#include "common/tstringlistselectionform.h"
#include "modellogrigliavalutazione.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"
#include "superficicoefficienti.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Columns: 0 description, 1 gross surface, 2 percentage, 3 commercial surface, 4 formula (hidden).
enum Colonna { Descrizione = 0, Lorda = 1, Percentuale = 2, Commerciale = 3, FormulaLorda = 4 };

// Gross surfaces given by a formula that is more than a number are painted apart.
class ModelloCalcoloSuperfici : public ModelloGrigliaValutazione {
public:
    using ModelloGrigliaValutazione::ModelloGrigliaValutazione;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.column() == Lorda && dataSet()) {
            // FormulaSuperficieEvidenziata reads the data set's current record, so the painted row
            // has to be made current while the test runs.
            ClientDataSet::Peek riga(*dataSet(), index.row());
            if (FormulaSuperficieEvidenziata(*dataSet()))
                return QApplication::palette().toolTipBase();
        }
        return ModelloGrigliaValutazione::data(index, role);
    }
};

} // namespace

TCalcolaSuperficiForm::TCalcolaSuperficiForm(
    const QString &cFormula, qint64 nIdImmobile, ClientDataSet &superfici, Servizi servizi, QWidget *parent)
    : QDialog(parent)
    , cFormulaSuperficie(cFormula)
    , m_servizi(std::move(servizi))
{
    setWindowTitle(QStringLiteral("Calcolo superficie commerciale"));
    // An edit still open in the caller's table is posted first, so that the clone below sees it.
    PostSeInModifica(superfici);
    ClientDataSetSUPSUBJECT.cloneCursor(superfici);
    // The clone has its own position and range. A range taken over from the source is dropped
    // before the one for this property is set, and the caller's cursor stays where it was.
    ClientDataSetSUPSUBJECT.cancelRange();
    ClientDataSetSUPSUBJECT.setRange({nIdImmobile}, {nIdImmobile});
    Calcolo.Apri(cFormula);
    ClientDataSet &t = Calcolo.ClientDataSetSUPERFICI;
    m_superfici = std::make_unique<DataSource>(&t);

    auto *layout = new QVBoxLayout(this);
    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGridModel = new ModelloCalcoloSuperfici(m_superfici.get(), this);
    // The order must match the Colonna values, which serve as column indexes for hiding, sizing,
    // footer texts and the choice of picker.
    cxGridModel->setFieldNames({QStringLiteral("DESCRIZIONE"), QStringLiteral("SUPLORDA"),
        QStringLiteral("COEFFICIENTE"), QStringLiteral("SUPCOMM"), QStringLiteral("FORMULASUPLORDA")});
    const std::pair<const char *, const char *> didascalie[]
        = {{"DESCRIZIONE", "Descrizione"}, {"SUPLORDA", "Superficie lorda"}, {"COEFFICIENTE", "Percentuale"},
            {"SUPCOMM", "Superficie commerciale"}, {"FORMULASUPLORDA", "Formula superficie lorda"}};
    for (const auto &[campo, didascalia] : didascalie)
        cxGridModel->ImpostaDidascalia(QLatin1String(campo), QString::fromUtf8(didascalia));
    cxGridModel->ImpostaSolaLettura(QStringLiteral("SUPCOMM"), true);
    cxGrid->setModel(cxGridModel);
    // Column settings act on header sections, which exist only once the model is set.
    cxGrid->setColumnHidden(FormulaLorda, true);
    cxGrid->horizontalHeader()->setSectionResizeMode(Descrizione, QHeaderView::Stretch);
    for (int colonna : {Lorda, Percentuale, Commerciale})
        cxGrid->horizontalHeader()->setSectionResizeMode(colonna, QHeaderView::ResizeToContents);
    cxGrid->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(cxGrid, 1);
    cxGridPiede = new PiedeGriglia(cxGrid, this);
    layout->addWidget(cxGridPiede);
    cxGridVuota = new QLabel(QStringLiteral("Nessun record inserito. Premere il pulsante Appendi [+] o utilizzare il "
                                            "comando \"Appendi da archivio\" del menu contestuale"),
        this);
    cxGridVuota->setWordWrap(true);
    layout->addWidget(cxGridVuota);
    cxLabelFORMULA = new QLabel(this);
    cxLabelFORMULA->setObjectName(QStringLiteral("cxLabelFORMULA"));
    cxLabelFORMULA->setWordWrap(true);
    layout->addWidget(cxLabelFORMULA);

    PopupMenu = new QMenu(this);
    // Makes a menu entry and returns its action, so that buttons can trigger the same one. A
    // shortcut also needs the action on the grid, because the menu does not have the focus; the
    // context covers the grid and its children, such as an open cell editor.
    const auto voce = [this](const QString &testo, const QKeySequence &tasto, std::function<void()> lavoro) {
        QAction *a = PopupMenu->addAction(testo);
        if (!tasto.isEmpty()) {
            a->setShortcut(tasto);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            cxGrid->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, lavoro] {
            runReporting(lavoro);
            dopo();
        });
        return a;
    };
    QAction *appendi = voce(QStringLiteral("Appendi"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { Appendi(); });
    QAction *elimina = voce(QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Elimina(); });
    PopupMenu->addSeparator();
    // These three actions appear both in the context menu and in the drop-down of the append
    // button.
    QList<QAction *> appendiDa;
    appendiDa << voce(QStringLiteral("Appendi da archivio ..."), {}, [this] { AppendiDaArchivio(); });
    appendiDa << voce(QStringLiteral("Appendi da schema ..."), {}, [this] { AppendiDaSchema(); });
    appendiDa << voce(QStringLiteral("Copia rapporti mercantili da subject"), {}, [this] { CopiaDaSubject(); });
    cxGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu->popup(cxGrid->viewport()->mapToGlobal(p)); });

    const PulsantiDialogo chiusura = CreaPulsantiOkAnnulla(this);
    QHBoxLayout *pulsanti = chiusura.riga;
    cxButtonAPPENDI = new QToolButton(this);
    cxButtonAPPENDI->setObjectName(QStringLiteral("cxButtonAPPENDI"));
    cxButtonAPPENDI->setText(QStringLiteral("Appendi [+]"));
    // The button's face appends an empty row and only its arrow opens the menu.
    cxButtonAPPENDI->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menuAppendi = new QMenu(cxButtonAPPENDI);
    menuAppendi->addActions(appendiDa);
    cxButtonAPPENDI->setMenu(menuAppendi);
    // Going through the action gives the button the same error reporting and refresh as the menu
    // entry.
    connect(cxButtonAPPENDI, &QToolButton::clicked, appendi, &QAction::trigger);
    cxButtonELIMINA = new QPushButton(QStringLiteral("Elimina"), this);
    cxButtonELIMINA->setObjectName(QStringLiteral("cxButtonELIMINA"));
    connect(cxButtonELIMINA, &QPushButton::clicked, elimina, &QAction::trigger);
    // Positions 0 and 1 put the two buttons to the left of whatever the OK and Cancel row already
    // holds.
    pulsanti->insertWidget(0, cxButtonAPPENDI);
    pulsanti->insertWidget(1, cxButtonELIMINA);
    cxButtonOK = chiusura.ok;
    cxButtonANNULLA = chiusura.annulla;
    layout->addLayout(pulsanti);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);

    // The description's and the gross surface's header or a double-click open their pickers.
    connect(cxGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonna) {
        runReporting([this, colonna] { ModificaCella(colonna); });
        dopo();
    });
    connect(cxGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.column() != Descrizione && indice.column() != Lorda)
            return;
        runReporting([this, indice] { ModificaCella(indice.column()); });
        dopo();
    });
    // Edits made directly in a cell do not pass through dopo(), so the model's signals refresh the
    // totals.
    const auto aggiornaVista = [this] { aggiorna(); };
    connect(cxGridModel, &QAbstractItemModel::dataChanged, this, aggiornaVista);
    connect(cxGridModel, &QAbstractItemModel::rowsInserted, this, aggiornaVista);
    connect(cxGridModel, &QAbstractItemModel::rowsRemoved, this, aggiornaVista);
    connect(cxGridModel, &QAbstractItemModel::modelReset, this, aggiornaVista);
    // The hint depends on the current column, so moving between cells must refresh it too.
    // setModel gives the view a new selection model, hence the connection comes after it.
    connect(cxGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, aggiornaVista);
    AssegnaComportamentiVista(*cxGrid);
    CollegaRigaCorrente(cxGrid, cxGridModel);
    t.first();
    aggiorna();
    resize(720, 420);
}

void TCalcolaSuperficiForm::aggiorna()
{
    ClientDataSet &t = Calcolo.ClientDataSetSUPERFICI;
    double lorda = 0;
    double commerciale = 0;
    // Sums are taken over the stored rows at each refresh. Rows with SUPLORDA 80 and 20 and
    // SUPCOMM 80 and 10 give footers for 100 and 90.
    for (int i = 0; i < t.recordCount(); ++i) {
        ClientDataSet::Peek riga(t, i);
        lorda += t.fieldByName(QStringLiteral("SUPLORDA")).asFloat();
        commerciale += t.fieldByName(QStringLiteral("SUPCOMM")).asFloat();
    }
    cxGridPiede->impostaTesto(Lorda, TestoPiedeSuperfici(lorda));
    cxGridPiede->impostaTesto(Commerciale, TestoPiedeSuperfici(commerciale));
    cxGridVuota->setVisible(t.isEmpty());
    // The hint is asked for only while the current cell is a gross surface. In the other columns,
    // or with no rows, the default value has no text and the label is hidden.
    const SuggerimentoSuperficie s = !t.isEmpty() && cxGrid->currentIndex().column() == Lorda
        ? SuggerimentoSuperfici(t, ColonnaSUPLORDA)
        : SuggerimentoSuperficie {};
    cxLabelFORMULA->setText(s.cTesto);
    cxLabelFORMULA->setVisible(!s.cTesto.isEmpty());
}

void TCalcolaSuperficiForm::dopo()
{
    // Commands move the data set's cursor, not the grid's. The grid goes first because aggiorna()
    // reads its current index for the hint.
    SelezionaRigaCorrente(cxGrid);
    aggiorna();
}

void TCalcolaSuperficiForm::Appendi()
{
    Calcolo.Appendi();
}

void TCalcolaSuperficiForm::Elimina()
{
    EliminaRigheSelezionate(Calcolo.ClientDataSetSUPERFICI, cxGrid,
        QStringLiteral("Eliminare la superficie selezionata?"), QStringLiteral("Eliminare le superfici selezionate?"));
}

void TCalcolaSuperficiForm::AppendiDaArchivio()
{
    // The service is optional, and calling an empty std::function would throw.
    if (m_servizi.MostraCriteri)
        m_servizi.MostraCriteri(Calcolo.ClientDataSetSUPERFICI, true);
}

void TCalcolaSuperficiForm::AppendiDaSchema()
{
    const QStringList schemi = SchemiSuperfici(m_servizi.cCartellaSchemi);
    if (schemi.isEmpty())
        return;
    // The names keep the order of schemi, so the index picked in the list also finds the scheme:
    // choice 2 opens schemi.at(2).
    QStringList nomi;
    for (const QString &s : schemi)
        nomi << NomeSchema(s);
    const int scelta = SelezionaDaLista(nomi, QStringLiteral("Seleziona schema"));
    if (scelta < 0)
        return;
    Calcolo.AppendiDaSchema(schemi.at(scelta));
}

void TCalcolaSuperficiForm::CopiaDaSubject()
{
    // The source is the clone limited to the subject's rows, so the caller's table is only read.
    Calcolo.AppendiDa(ClientDataSetSUPSUBJECT, QString(), true);
}

void TCalcolaSuperficiForm::ModificaCella(int nColonna)
{
    ClientDataSet &t = Calcolo.ClientDataSetSUPERFICI;
    // The criteria picker is offered even on an empty table, while the formula editor needs a
    // current row.
    if (nColonna == Descrizione) {
        if (m_servizi.MostraCriteri)
            m_servizi.MostraCriteri(t, false);
    } else if (nColonna == Lorda && !t.isEmpty()) {
        ModificaFormulaCampo(t, QStringLiteral("SUPLORDA"));
        // Posts what the formula editor may have left in edit, so that the row is stored before
        // the totals are refreshed.
        PostSeInModifica(t);
    }
}

void TCalcolaSuperficiForm::cxButtonOKClick()
{
    // Conferma comes before any assignment. If it throws, lResult stays false and the dialog is
    // not accepted.
    const CalcoloSuperficie::Risultato r = Calcolo.Conferma();
    cFormulaSuperficie = r.cFormulaSuperficie;
    nSuperficie = r.nSuperficie;
    nSuperficiePrincipale = r.nSuperficiePrincipale;
    lResult = true;
    accept();
}

bool CalcolaSuperficieCommerciale(QString &cFormulaSuperficie, double &nSuperficie, double &nSuperficiePrincipale,
    qint64 nIdImmobile, ClientDataSet &superfici, TCalcolaSuperficiForm::Servizi servizi)
{
    TCalcolaSuperficiForm form(cFormulaSuperficie, nIdImmobile, superfici, std::move(servizi));
    ModalRunner::exec(form);
    // lResult is set by OK alone, so after Cancel the caller's three values are untouched.
    if (!form.lResult)
        return false;
    cFormulaSuperficie = form.cFormulaSuperficie;
    nSuperficie = form.nSuperficie;
    nSuperficiePrincipale = form.nSuperficiePrincipale;
    return true;
}
