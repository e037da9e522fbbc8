/*
 * Edits a list of joined parcels as a small grid. The text is split into rows of an in-memory
 * table, the grid shows and changes that table through ModelloGraffati, and OK joins the rows into
 * text again. FormShow builds the table and the model on the first show, so cGraffati must be set
 * before the dialog is run. ModificaParticelleGraffate makes the whole round trip and changes the
 * caller's string only after OK.
 */
#include "tparticellegraffateform.h"

#include "comportamenticampi.h"
#include "griglie.h"
#include "messaggi.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/ui/modalrunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString cFOGLIO = QStringLiteral("FOGLIO");
const QString cMAPPALE = QStringLiteral("MAPPALE");
const QString cSUB = QStringLiteral("SUB");

// The grid's captions in place of the field names.
class ModelloGraffati : public DataSetTableModel {
public:
    using DataSetTableModel::DataSetTableModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            static const QString titoli[]
                = {QStringLiteral("Foglio"), QStringLiteral("Mappale"), QStringLiteral("Sub.")};
            // The range check keeps a section outside 0 to 2 from reading past the array; it gets
            // an empty caption.
            return section >= 0 && section < 3 ? QVariant(titoli[section]) : QVariant();
        }
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return DataSetTableModel::headerData(section, orientation, role);
    }
};

} // namespace

void CreaTabellaGraffati(ClientDataSet &graffati)
{
    // Closing and clearing first lets the function run again on a table that already has its
    // fields and rows.
    graffati.close();
    graffati.clearFields();
    graffati.addField(cFOGLIO, ftString, 7);
    graffati.addField(cMAPPALE, ftString, 8);
    graffati.addField(cSUB, ftString, 5);
    graffati.createDataSet();
}

void CaricaParticelleGraffate(ClientDataSet &graffati, const QString &cGraffati)
{
    // For example "12 TAB 345 TAB 6", an empty line, "TAB TAB" and "7" give two rows: 12/345/6 and
    // 7 alone. The empty line is dropped by the split, the one with two TABs by the test on its
    // parts.
    for (const QString &riga : cGraffati.split(QLatin1String("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList parti = riga.split(QLatin1Char('\t'));
        // Reads a part that may be missing: a line without TABs has one part, and indexing parti
        // directly would go out of range.
        const auto parte = [&](int n) { return n < parti.size() ? parti[n] : QString(); };
        if (parte(0).isEmpty() && parte(1).isEmpty() && parte(2).isEmpty())
            continue;
        graffati.append();
        graffati.fieldByName(cFOGLIO).setAsString(parte(0));
        // A short line leaves the fields it doesn't reach as append() made them.
        if (parti.size() > 1)
            graffati.fieldByName(cMAPPALE).setAsString(parte(1));
        if (parti.size() > 2)
            graffati.fieldByName(cSUB).setAsString(parte(2));
        graffati.post();
    }
    // The appends leave the last row current, so the cursor goes back to the top.
    graffati.first();
}

QString TestoDaParticelleGraffate(ClientDataSet &graffati)
{
    // A row still being edited is posted before the cursor moves, so that its values are part of
    // the text.
    if (graffati.state() != DataSetState::Browse)
        graffati.post();
    QString testo;
    graffati.first();
    while (!graffati.eof()) {
        // The separator goes before a line, not after it. Since a line holds at least its two
        // TABs, testo is empty only ahead of the first row, and blank rows keep their separator
        // too. The rows 12/345/6 and 7 give "12 TAB 345 TAB 6 CR LF 7 TAB TAB".
        if (!testo.isEmpty())
            testo += QLatin1String("\r\n");
        testo += graffati.fieldByName(cFOGLIO).asString() + QLatin1Char('\t')
            + graffati.fieldByName(cMAPPALE).asString() + QLatin1Char('\t') + graffati.fieldByName(cSUB).asString();
        graffati.next();
    }
    return testo;
}

TParticelleGraffateForm::TParticelleGraffateForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ParticelleGraffateForm"));
    setWindowTitle(QStringLiteral("Particelle graffate"));

    cxGridGRAFFATI = new QTableView(this);
    cxGridGRAFFATI->setObjectName(QStringLiteral("cxGridGRAFFATI"));
    cxGridGRAFFATI->setSortingEnabled(false);
    cxGridGRAFFATI->horizontalHeader()->setSectionsMovable(false);
    cxGridGRAFFATI->verticalHeader()->hide();
    cxGridGRAFFATI->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridGRAFFATI->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridGRAFFATI->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The actions added to the grid below make up its context menu, so no QMenu is needed.
    cxGridGRAFFATI->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter sees the key presses before the grid does, which is how Enter gets its own
    // meaning in eventFilter.
    cxGridGRAFFATI->installEventFilter(this);

    MenuItemAPPENDI = new QAction(QStringLiteral("Appendi nuova particella"), cxGridGRAFFATI);
    MenuItemAPPENDI->setShortcut(QKeySequence(QStringLiteral("Ctrl+Ins")));
    // The shortcut works while the grid or one of its children, such as a cell editor, has the
    // focus, but not from the buttons.
    MenuItemAPPENDI->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(MenuItemAPPENDI, &QAction::triggered, this, &TParticelleGraffateForm::AppendiParticella);
    MenuItemELIMINA = new QAction(QStringLiteral("Elimina particella"), cxGridGRAFFATI);
    MenuItemELIMINA->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    MenuItemELIMINA->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(MenuItemELIMINA, &QAction::triggered, this, &TParticelleGraffateForm::EliminaParticella);
    cxGridGRAFFATI->addAction(MenuItemAPPENDI);
    cxGridGRAFFATI->addAction(MenuItemELIMINA);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // With autoDefault off on both buttons, Enter doesn't press one of them and close the dialog.
    ButtonOK->setAutoDefault(false);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, &TParticelleGraffateForm::ButtonOKClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOK);
    pulsanti->addWidget(ButtonAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGridGRAFFATI);
    layout->addLayout(pulsanti);
    // The dialog follows its layout's size hint and can't be resized; the fixed size of the grid
    // sets that hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    cxGridGRAFFATI->setFixedSize(380, 220);
}

TParticelleGraffateForm::~TParticelleGraffateForm()
{
    // The grid lets go of the table before it goes.
    cxGridGRAFFATI->setModel(nullptr);
    // The model is a child of the dialog, but Qt would delete it only after the member table it
    // was built on is gone, so it is deleted here. If the dialog was never shown the pointer is
    // null and the delete does nothing.
    delete m_modello;
    ClientDataSetGRAFFATI.close();
}

void TParticelleGraffateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again gets another show event; without the flag the table would be
    // reloaded from cGraffati, losing the edits, and a second model would be made.
    if (!m_mostrato) {
        m_mostrato = true;
        FormShow();
    }
}

void TParticelleGraffateForm::FormShow()
{
    CreaTabellaGraffati(ClientDataSetGRAFFATI);
    CaricaParticelleGraffate(ClientDataSetGRAFFATI, cGraffati);
    // The table is created and filled before the model is built on it, and the widths come after
    // setModel because the header has no columns until then.
    m_modello = new ModelloGraffati(ClientDataSetGRAFFATI, this);
    cxGridGRAFFATI->setModel(m_modello);
    cxGridGRAFFATI->setColumnWidth(0, 70);
    cxGridGRAFFATI->setColumnWidth(1, 200);
    cxGridGRAFFATI->setColumnWidth(2, 70);
    CollegaRigaCorrente(cxGridGRAFFATI, m_modello);
    AssegnaComportamentiVista(*cxGridGRAFFATI);
    // With no rows there is no cell to make current.
    if (m_modello->rowCount() > 0)
        cxGridGRAFFATI->setCurrentIndex(m_modello->index(0, 0));
}

bool TParticelleGraffateForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next cell, from the last column to the next row.
    if (watched == cxGridGRAFFATI && event->type() == QEvent::KeyPress && m_modello) {
        const auto *tasto = static_cast<QKeyEvent *>(event);
        if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) && tasto->modifiers() == Qt::NoModifier) {
            const QModelIndex corrente = cxGridGRAFFATI->currentIndex();
            if (corrente.isValid()) {
                int riga = corrente.row();
                int colonna = corrente.column() + 1;
                // With three columns, Enter at row 0, column 2 gives column 3, which wraps to
                // column 0 of row 1. From the last cell riga equals rowCount() and the current
                // cell stays where it is.
                if (colonna >= m_modello->columnCount()) {
                    colonna = 0;
                    ++riga;
                }
                if (riga < m_modello->rowCount())
                    cxGridGRAFFATI->setCurrentIndex(m_modello->index(riga, colonna));
            }
            // The key is consumed even when the cell doesn't change, so neither the grid nor the
            // dialog acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TParticelleGraffateForm::ButtonOKClick()
{
    // The text is built while the table is still open; lResult is what tells
    // ModificaParticelleGraffate to take it. Closing in another way leaves lResult false.
    cGraffati = TestoDaParticelleGraffate(ClientDataSetGRAFFATI);
    lResult = true;
    accept();
}

void TParticelleGraffateForm::AppendiParticella()
{
    // The table is open only from FormShow on.
    if (!ClientDataSetGRAFFATI.isActive())
        return;
    if (ClientDataSetGRAFFATI.state() != DataSetState::Browse)
        ClientDataSetGRAFFATI.post();
    ClientDataSetGRAFFATI.append();
    // The blank row is posted at once and filled in later through the grid. If it stays blank it
    // is saved as two TABs, which the next load skips.
    ClientDataSetGRAFFATI.post();
    cxGridGRAFFATI->setFocus();
}

void TParticelleGraffateForm::EliminaParticella()
{
    if (!ClientDataSetGRAFFATI.isActive() || ClientDataSetGRAFFATI.isEmpty())
        return;
    // The row removed is the dataset's current one; the grid's selection isn't read here.
    if (ConfermaOkAnnulla(QStringLiteral("Eliminare la particella selezionata?"), MessageButton::Cancel))
        ClientDataSetGRAFFATI.remove();
}

bool ModificaParticelleGraffate(QString &cGraffati)
{
    TParticelleGraffateForm form;
    form.cGraffati = cGraffati;
    ModalRunner::exec(form);
    if (form.lResult)
        cGraffati = form.cGraffati;
    return form.lResult;
}
