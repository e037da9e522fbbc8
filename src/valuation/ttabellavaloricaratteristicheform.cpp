/*
 * Runs a modal editor for the values of one kind, kept with those of the other kinds in a single
 * table file. The constructor loads the whole file into the form's own dataset and narrows it to
 * nTipo with an index and a range; the grid, the context menu and the hint label all work on that
 * view. Appendi, Elimina and Sposta change the rows in memory, and the OK handler lifts the range
 * and writes the file back. A caller learns the outcome from lResult, which stays false unless OK
 * was pressed.
 */
#include "valuation/ttabellavaloricaratteristicheform.h"

#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "platform/dbui/datasettablemodel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Kinds 1 to 5 have fixed captions, while 6 to 10 are numbered from one: 7 gives "Tabella
// caratteristica #2". Another number gets the general caption.
QString TitoloTabellaValoriCaratteristiche(int nTipo)
{
    switch (nTipo) {
    case 1:
        return QStringLiteral("Tabella livelli di piano");
    case 2:
        return QStringLiteral("Tabella stato di manutenzione");
    case 3:
        return QStringLiteral("Tabella panorama");
    case 4:
        return QStringLiteral("Tabella orientamento prevalente");
    case 5:
        return QStringLiteral("Tabella affacci");
    default:
        if (nTipo >= 6 && nTipo <= 10)
            return QStringLiteral("Tabella caratteristica #%1").arg(nTipo - 5);
        return QStringLiteral("Tabella valori caratteristiche");
    }
}

TTabellaValoriCaratteristicheForm::TTabellaValoriCaratteristicheForm(int tipo, const QString &dir, QWidget *parent)
    : QDialog(parent)
    , nTipo(tipo)
    , cDir(dir)
{
    setObjectName(QStringLiteral("TTabellaValoriCaratteristicheForm"));
    setWindowTitle(TitoloTabellaValoriCaratteristiche(nTipo));
    resize(420, 360);
    ClientDataSet &t = ClientDataSetVALORICARATTERISTICHE;
    t.loadFromFile(file());
    t.clearIndexes();
    // The range below needs TIPO as the first field of the index. ORDINE then sets the listed
    // order within a kind, and IDUNICO keeps the key unique when two rows share the same ORDINE.
    t.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("TIPO;ORDINE;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    t.setIndexName(QStringLiteral("PrimaryIndex"));
    t.setRange({nTipo}, {nTipo});

    auto *layout = new QVBoxLayout(this);
    cxGridVALORI = new QTableView(this);
    cxGridVALORI->setObjectName(QStringLiteral("cxGridVALORI"));
    m_modello = new DataSetTableModel(t, cxGridVALORI);
    m_modello->setFieldNames({QStringLiteral("DESCRIZIONE"), QStringLiteral("VALORE")});
    cxGridVALORI->setModel(m_modello);
    // The header calls by column number need the two sections to exist, so they come after
    // setModel.
    cxGridVALORI->horizontalHeader()->setStretchLastSection(false);
    cxGridVALORI->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGridVALORI->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    cxGridVALORI->horizontalHeader()->resizeSection(1, 80);
    cxGridVALORI->verticalHeader()->hide();
    cxGridVALORI->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridVALORI->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridVALORI->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto azione = [&](const QString &cTesto, const QKeySequence &tasto, auto gestore) {
        auto *a = new QAction(cTesto, cxGridVALORI);
        a->setShortcut(tasto);
        // The shortcuts work while the grid or one of its children has the focus, not from
        // elsewhere in the dialog.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, gestore);
        cxGridVALORI->addAction(a);
    };
    azione(QStringLiteral("Appendi"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { Appendi(); });
    azione(QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Elimina(); });
    auto *separatore = new QAction(cxGridVALORI);
    separatore->setSeparator(true);
    cxGridVALORI->addAction(separatore);
    azione(QStringLiteral("Sposta su"), QKeySequence(), [this] { Sposta(true); });
    azione(QStringLiteral("Sposta giù"), QKeySequence(), [this] { Sposta(false); });
    layout->addWidget(cxGridVALORI);
    m_vuota = new QLabel(
        QStringLiteral("Utilizzare il tasto destro del mouse per inserire nuovi valori. Nel caso la sezione rimanga "
                       "vuota sarà possibile esprimere direttamente un valore numerico sia per il subject che per "
                       "ciascun comparabile."),
        this);
    m_vuota->setWordWrap(true);
    layout->addWidget(m_vuota);
    auto *pulsanti = new QDialogButtonBox(this);
    QPushButton *ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cxButtonOK"));
    QPushButton *annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cxButtonANNULLA"));
    connect(ok, &QPushButton::clicked, this, &TTabellaValoriCaratteristicheForm::cxButtonOKClick);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(pulsanti);
    aggiornaVuota();
    // Watching starts last, once the table is loaded, indexed and ranged.
    m_modifiche.osserva({&t});
}

// OK closes through accept() and so never reaches this question. When the user does not confirm,
// the dialog stays open with its edits.
void TTabellaValoriCaratteristicheForm::reject()
{
    if (m_modifiche.confermaAbbandono())
        QDialog::reject();
}

QString TTabellaValoriCaratteristicheForm::file() const
{
    return QDir(cDir).filePath(QStringLiteral("VALORICARATTERISTICHE.CDS"));
}

// The range is active while the dialog is in use, so empty means no rows of this kind, even if the
// file holds others.
void TTabellaValoriCaratteristicheForm::aggiornaVuota()
{
    m_vuota->setVisible(ClientDataSetVALORICARATTERISTICHE.isEmpty());
}

void TTabellaValoriCaratteristicheForm::Appendi()
{
    ClientDataSet &t = ClientDataSetVALORICARATTERISTICHE;
    PostSeInModifica(t);
    t.append();
    // The kind must be set by hand: a row with another TIPO would fall outside the range and
    // vanish from the grid.
    t.fieldByName(QStringLiteral("TIPO")).setAsInteger(nTipo);
    t.post();
    // Listed last: its order is its id.
    t.edit();
    // IDUNICO is read back after the first post, hence the second edit. A row that gets id 12 also
    // gets ORDINE 12.
    t.fieldByName(QStringLiteral("ORDINE")).setAsInteger(t.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    t.post();
    const int r = m_modello->currentRow();
    if (r >= 0)
        cxGridVALORI->selectRow(r);
    aggiornaVuota();
}

void TTabellaValoriCaratteristicheForm::Elimina()
{
    ClientDataSet &t = ClientDataSetVALORICARATTERISTICHE;
    if (t.isEmpty() || !ConfermaSiNo(QStringLiteral("Eliminare il valore selezionato?"), MessageButton::No))
        return;
    PostSeInModifica(t);
    t.remove();
    aggiornaVuota();
}

// A row's place comes from ORDINE, so moving it is a change of data and not just of the view. A
// pending edit is posted first.
void TTabellaValoriCaratteristicheForm::Sposta(bool lSu)
{
    ClientDataSet &t = ClientDataSetVALORICARATTERISTICHE;
    if (t.isEmpty())
        return;
    PostSeInModifica(t);
    SpostaRecord(t, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QStringLiteral("TIPO"), nTipo);
    t.mergeChangeLog();
}

void TTabellaValoriCaratteristicheForm::cxButtonOKClick()
{
    ClientDataSet &t = ClientDataSetVALORICARATTERISTICHE;
    PostSeInModifica(t);
    t.mergeChangeLog();
    // The range goes before saving, so that the file is written from the full table and not from
    // the rows of one kind.
    t.cancelRange();
    t.saveToFile(file(), PacketFormat::Binary);
    lResult = true;
    accept();
}

bool ApriTabellaValoriCaratteristiche(int nTipo, const QString &cDir)
{
    TTabellaValoriCaratteristicheForm form(nTipo, cDir);
    form.exec();
    return form.lResult;
}
