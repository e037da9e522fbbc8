/*
 * Edits the differentiation coefficients of one property directly in the table supplied by the
 * caller. The constructor limits that table to the property and binds it to the grid, while the
 * global coefficient is shown from the properties table. Menu commands run through runReporting
 * and then dopo(), which realigns the grid. Changed coefficients, deletions and copies from
 * another property call Ricalcola(), which leaves the arithmetic to a service of the caller.
 */
#include "tcoefficientiform.h"

#include "common/comportamenticampi.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "modellogrigliavalutazione.h"
#include "platform/dbui/editorbindings.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TCoefficientiForm::TCoefficientiForm(
    const TabelleValutazione &tabelle, qint64 nIdImmobile, Servizi servizi, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(tabelle)
    , nIDImmobile(nIdImmobile)
    , m_servizi(std::move(servizi))
{
    setWindowTitle(QStringLiteral("Coefficienti di differenziazione"));
    ClientDataSet &coefficienti = fPraticaForm.ClientDataSetCOEFFICIENTI;
    // An edit still open is posted before the range changes which rows are in view.
    PostSeInModifica(coefficienti);
    // The range is set on the caller's own table, not on a clone, and the form does not cancel it
    // on closing.
    coefficienti.setRange({nIdImmobile}, {nIdImmobile});
    m_coefficienti = std::make_unique<DataSource>(&coefficienti);
    m_immobili = std::make_unique<DataSource>(&fPraticaForm.ClientDataSetIMMOBILI);

    auto *layout = new QVBoxLayout(this);
    cxGridCOEFFICIENTI = new QTableView(this);
    cxGridCOEFFICIENTI->setObjectName(QStringLiteral("cxGridCOEFFICIENTI"));
    cxGridCOEFFICIENTIModel = new ModelloGrigliaValutazione(m_coefficienti.get(), this);
    cxGridCOEFFICIENTIModel->setFieldNames({QStringLiteral("DESCRIZIONE"), QStringLiteral("COEFFICIENTE")});
    cxGridCOEFFICIENTIModel->ImpostaDidascalia(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    cxGridCOEFFICIENTIModel->ImpostaDidascalia(QStringLiteral("COEFFICIENTE"), QStringLiteral("Coefficiente"));
    cxGridCOEFFICIENTI->setModel(cxGridCOEFFICIENTIModel);
    cxGridCOEFFICIENTI->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(cxGridCOEFFICIENTI, 1);
    cxGridCOEFFICIENTIVuota = new QLabel(
        QStringLiteral("Nessun record inserito. Utilizzare il comando \"Appendi da archivio\" del menu contestuale"),
        this);
    cxGridCOEFFICIENTIVuota->setWordWrap(true);
    layout->addWidget(cxGridCOEFFICIENTIVuota);
    auto *globale = new QFormLayout;
    cxDBTextEditCOEFFGLOBALE = new QLineEdit(this);
    cxDBTextEditCOEFFGLOBALE->setObjectName(QStringLiteral("cxDBTextEditCOEFFGLOBALE"));
    cxDBTextEditCOEFFGLOBALE->setReadOnly(true);
    cxDBTextEditCOEFFGLOBALE->setMaximumWidth(120);
    // The field follows the current record of the properties table, not nIDImmobile, so the caller
    // must have that property current when it opens the form.
    new NumberEditBinding(cxDBTextEditCOEFFGLOBALE, m_immobili.get(), QStringLiteral("COEFFGLOBALE"));
    globale->addRow(QStringLiteral("Coefficiente globale:"), cxDBTextEditCOEFFGLOBALE);
    layout->addLayout(globale);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    pulsanti->addWidget(cxButtonCHIUDI);
    layout->addLayout(pulsanti);

    PopupMenu = new QMenu(this);
    // Adds a command to the menu and to the grid, so that its shortcut works while the menu is
    // closed. Each command is followed by dopo(), which the individual methods therefore do not
    // call.
    const auto voce = [this](const QString &testo, const QKeySequence &tasto, std::function<void()> lavoro) {
        QAction *a = PopupMenu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxGridCOEFFICIENTI->addAction(a);
        connect(a, &QAction::triggered, this, [this, lavoro] {
            runReporting(lavoro);
            dopo();
        });
    };
    voce(QStringLiteral("Appendi da archivio ..."), {}, [this] { AppendiDaArchivio(true); });
    voce(QStringLiteral("Appendi da altro immobile ..."), {}, [this] { AppendiDaAltroImmobile(); });
    PopupMenu->addSeparator();
    voce(QStringLiteral("Appendi"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { Appendi(); });
    voce(QStringLiteral("Inserisci"), QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { Inserisci(); });
    voce(QStringLiteral("Rinomina ..."), QKeySequence(Qt::Key_F2),
        [this] { cxGridCOEFFICIENTI->edit(cxGridCOEFFICIENTI->currentIndex()); });
    voce(QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Elimina(); });
    cxGridCOEFFICIENTI->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridCOEFFICIENTI, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu->popup(cxGridCOEFFICIENTI->viewport()->mapToGlobal(p)); });
    // The description's header opens the archive for the current row.
    connect(cxGridCOEFFICIENTI->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonna) {
        if (colonna == 0)
            runReporting([this] { AppendiDaArchivio(false); });
    });
    // A coefficient written recomputes the global one.
    connect(m_coefficienti.get(), &DataSource::fieldChanged, this, [this](Field *campo) {
        // The signal can carry no field, so the pointer is tested before its name is read. Changes
        // to a description or an order do not affect the global value and are ignored.
        if (campo && campo->name() == QLatin1String("COEFFICIENTE"))
            runReporting([this] { Ricalcola(); });
    });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::accept);
    AssegnaComportamentiVista(*cxGridCOEFFICIENTI);
    // The notice is set here once; afterwards dopo() keeps it in step with the table.
    cxGridCOEFFICIENTIVuota->setVisible(coefficienti.isEmpty());
    resize(620, 420);
}

void TCoefficientiForm::dopo()
{
    // Commands move the table's cursor, and the grid's selection has to follow it or the next
    // command would seem to act on another row.
    SelezionaRigaCorrente(cxGridCOEFFICIENTI);
    cxGridCOEFFICIENTIVuota->setVisible(fPraticaForm.ClientDataSetCOEFFICIENTI.isEmpty());
}

void TCoefficientiForm::Ricalcola()
{
    if (m_servizi.CalcolaCoeffGlobale)
        m_servizi.CalcolaCoeffGlobale();
}

void TCoefficientiForm::AppendiDaArchivio(bool lMultipla)
{
    if (m_servizi.ApriArchivio)
        m_servizi.ApriArchivio(lMultipla);
    // Puts the table back on this property's rows, whatever range the picker left on it.
    fPraticaForm.ClientDataSetCOEFFICIENTI.setRange({nIDImmobile}, {nIDImmobile});
}

void TCoefficientiForm::AppendiDaAltroImmobile()
{
    // Without the service the id is 0, which is handled like a cancelled choice. This property's
    // own id is refused as well, since copying it would double its rows.
    const qint64 altro = m_servizi.SelezionaImmobile ? m_servizi.SelezionaImmobile() : 0;
    if (altro <= 0 || altro == nIDImmobile)
        return;
    ClientDataSet &coefficienti = fPraticaForm.ClientDataSetCOEFFICIENTI;
    PostSeInModifica(coefficienti);
    // One clone reads and another writes, so the cursor shown in the grid takes no part in the
    // copy.
    ClientDataSet origine;
    origine.cloneCursor(coefficienti);
    origine.cancelRange();
    origine.setRange({altro}, {altro});
    // The rows to copy are fixed before anything is written, because both clones work on the same
    // data and the copies would otherwise change it during the scan.
    QList<Bookmark> righe;
    for (origine.first(); !origine.eof(); origine.next())
        righe << origine.bookmark();
    ClientDataSet destinazione;
    destinazione.cloneCursor(coefficienti);
    // Writing without a range keeps a new record from being tied to either property while its id
    // is being replaced.
    destinazione.cancelRange();
    for (const Bookmark &b : std::as_const(righe)) {
        if (!origine.gotoBookmark(b))
            continue;
        CopiaCampiRecord(origine, destinazione, true, false);
        // The copied fields include the other property's id, so it is overwritten before the post.
        destinazione.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
        destinazione.post();
        // ORDINE is taken from IDUNICO, which is read only after the row has been posted; hence
        // the second edit. A copy stored with IDUNICO 57 gets ORDINE 57.
        destinazione.edit();
        destinazione.fieldByName(QStringLiteral("ORDINE"))
            .setAsInteger(destinazione.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
        destinazione.post();
    }
    // One call after the loop covers all the copied rows.
    Ricalcola();
}

void TCoefficientiForm::Appendi()
{
    ClientDataSet &c = fPraticaForm.ClientDataSetCOEFFICIENTI;
    PostSeInModifica(c);
    c.append();
    // The table is limited to this property, so a row without its id would fall outside the range
    // and vanish from the grid.
    c.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
    c.post();
    // The order needs the row's IDUNICO, so the row is posted once before and once after it is
    // set.
    c.edit();
    c.fieldByName(QStringLiteral("ORDINE")).setAsInteger(c.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    c.post();
}

void TCoefficientiForm::Inserisci()
{
    ClientDataSet &c = fPraticaForm.ClientDataSetCOEFFICIENTI;
    PostSeInModifica(c);
    // With no rows there is no order to take a place from, so the new row is simply appended.
    if (c.isEmpty()) {
        Appendi();
        return;
    }
    // Must run before append, while the cursor is still on the row that fixes the place. The
    // record is added with append but carries the order obtained here, so one post is enough.
    const qint64 ordine = SpostaOrdine(c, QStringLiteral("ORDINE"), 1);
    c.append();
    c.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
    c.fieldByName(QStringLiteral("ORDINE")).setAsInteger(ordine);
    c.post();
}

void TCoefficientiForm::Elimina()
{
    // A deletion does not write a COEFFICIENTE, so the field signal cannot be relied on and the
    // recalculation is asked for here, only if the deletion went through.
    if (EliminaRigheSelezionate(fPraticaForm.ClientDataSetCOEFFICIENTI, cxGridCOEFFICIENTI,
            QStringLiteral("Eliminare il coefficiente selezionato?"),
            QStringLiteral("Eliminare i coefficienti selezionati?")))
        Ricalcola();
}

void ApriCoefficienti(const TabelleValutazione &tabelle, qint64 nIdImmobile, TCoefficientiForm::Servizi servizi)
{
    TCoefficientiForm form(tabelle, nIdImmobile, std::move(servizi));
    ModalRunner::exec(form);
}
