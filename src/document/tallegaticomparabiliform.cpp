/*
 * Edits the attachment entries of a comparable in memory while working on the attached files
 * directly on disk. The entry text is parsed once into m_voci, which the upper grid mirrors row
 * for row, and is written back as text when the dialog ends. The lower grid is just a view: the
 * files of the current entry are looked up again from the archive folder, the comparable's id and
 * the entry number whenever they are needed. A change of row above therefore drives AggiornaFile,
 * and an action on a file uses the row below as an index into the fresh list. Closing the dialog
 * undoes none of the file changes.
 */
#include "document/tallegaticomparabiliform.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/scansione.h"
#include "document/elencoallegati.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "store/allegatipratica.h"
#include "store/operazioniimmobili.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Must stay in the order of the corner labels in the constructor, because the position of a menu
// action is used directly as an index here. The third label, "In basso a destra", has index 2 and
// so gives BassoDestra.
const PosizioneIdentificativo angoli[] = {PosizioneIdentificativo::AltoSinistra, PosizioneIdentificativo::AltoDestra,
    PosizioneIdentificativo::BassoDestra, PosizioneIdentificativo::BassoSinistra};

} // namespace

// The configuration is held by reference, so the caller's object must outlive the dialog. The
// first fill comes last because riempiVoci touches both grids and the group box, which must exist
// by then.
TAllegatiComparabiliForm::TAllegatiComparabiliForm(const QString &cAllegati, qint64 nIDMCA,
    const QString &cArchivioPath, const Configurazione &configurazione, QWidget *parent)
    : QDialog(parent)
    , m_voci(LeggiVociAllegatiMCA(cAllegati))
    , m_nIDMCA(nIDMCA)
    , m_cArchivioPath(cArchivioPath)
    , m_configurazione(configurazione)
{
    resize(620, 520);
    auto *layout = new QVBoxLayout(this);
    cxGridVOCI = new QTableWidget(0, 1, this);
    cxGridVOCI->setObjectName(QStringLiteral("cxGridVOCI"));
    cxGridVOCI->setHorizontalHeaderLabels({QStringLiteral("Descrizione allegati")});
    cxGridVOCI->horizontalHeader()->setStretchLastSection(true);
    cxGridVOCI->verticalHeader()->hide();
    cxGridVOCI->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridVOCI->setToolTip(QStringLiteral("Nessun record inserito. Usare la funzione Appendi o trascinare il "
                                          "documento da allegare tramite drag and drop"));
    layout->addWidget(cxGridVOCI, 1);

    cxGroupBoxFILE = new QGroupBox(QStringLiteral("File allegati"), this);
    auto *lf = new QVBoxLayout(cxGroupBoxFILE);
    auto *barra = new QHBoxLayout;
    auto *risorse = new QToolButton(cxGroupBoxFILE);
    risorse->setText(QStringLiteral("Apri Gestione Risorse"));
    risorse->setToolTip(QStringLiteral("Apri Gestione Risorse"));
    auto *scanner = new QToolButton(cxGroupBoxFILE);
    scanner->setObjectName(QStringLiteral("cxButtonSCANNER"));
    scanner->setText(QStringLiteral("Scanner"));
    scanner->setToolTip(QStringLiteral("Scanner"));
    barra->addWidget(risorse);
    barra->addWidget(scanner);
    barra->addSpacing(12);
    barra->addWidget(new QLabel(QStringLiteral("Compressione immagine:"), cxGroupBoxFILE));
    cxTrackBarCOMPRESSIONE = new QSlider(Qt::Horizontal, cxGroupBoxFILE);
    cxTrackBarCOMPRESSIONE->setRange(1, 100);
    cxTrackBarCOMPRESSIONE->setValue(50);
    cxTrackBarCOMPRESSIONE->setTickInterval(5);
    cxTrackBarCOMPRESSIONE->setTickPosition(QSlider::TicksBelow);
    barra->addWidget(cxTrackBarCOMPRESSIONE, 1);
    lf->addLayout(barra);
    cxGridFILE = new QTableWidget(0, 2, cxGroupBoxFILE);
    cxGridFILE->setObjectName(QStringLiteral("cxGridFILE"));
    cxGridFILE->horizontalHeader()->hide();
    cxGridFILE->verticalHeader()->hide();
    cxGridFILE->horizontalHeader()->setStretchLastSection(true);
    // The hidden second column carries the full path beside the shown name. The handlers here do
    // not read it back; they index the list from fileCorrenti instead.
    cxGridFILE->setColumnHidden(1, true);
    cxGridFILE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridFILE->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridFILE->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridFILE->setToolTip(QStringLiteral("Per inserire allegati è possibile trascinare qui i documenti tramite il "
                                          "drag and drop oppure utilizzare i pulsanti \"Apri Gestione Risorse\" e "
                                          "\"Scanner\""));
    lf->addWidget(cxGridFILE, 1);
    layout->addWidget(cxGroupBoxFILE, 1);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(chiudi);
    layout->addLayout(pulsanti);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(risorse, &QToolButton::clicked, this, [this] { ApriGestioneRisorse(m_configurazione.cDocumentiPath); });

    // The shared menu of both grids.
    PopupMenuALLEGATI = new QMenu(this);
    QAction *appendi = PopupMenuALLEGATI->addAction(QStringLiteral("Appendi"));
    appendi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    QAction *elimina = PopupMenuALLEGATI->addAction(QStringLiteral("Elimina"));
    elimina->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenuALLEGATI->addSeparator();
    QAction *rinomina = PopupMenuALLEGATI->addAction(QStringLiteral("Rinomina"));
    rinomina->setShortcut(QKeySequence(Qt::Key_F2));
    PopupMenuALLEGATI->addSeparator();
    QMenu *allineamento = PopupMenuALLEGATI->addMenu(QStringLiteral("Allineamento identificativo allegato"));
    auto *gruppo = new QActionGroup(allineamento);
    const QStringList voci {QStringLiteral("In alto a sinistra"), QStringLiteral("In alto a destra"),
        QStringLiteral("In basso a destra"), QStringLiteral("In basso a sinistra")};
    for (int i = 0; i < voci.size(); ++i) {
        QAction *a = allineamento->addAction(voci.at(i));
        a->setCheckable(true);
        gruppo->addAction(a);
        // Each action captures its own index by value. The triggered signal does not fire on
        // setChecked, so the marks set when the submenu opens do not call ImpostaAngolo.
        connect(a, &QAction::triggered, this, [this, i] { ImpostaAngolo(i); });
    }
    // The corner belongs to the selected file, so the marks are worked out each time the submenu
    // opens. Without a valid file row the marks stay as they were.
    connect(allineamento, &QMenu::aboutToShow, this, [this, gruppo] {
        const QStringList f = fileCorrenti();
        const int r = cxGridFILE->currentRow();
        if (r < 0 || r >= f.size())
            return;
        const PosizioneIdentificativo p
            = SegnaPosizioneIdentificativo(f.at(r), ChiaveAllegatoMCA(m_nIDMCA, voceCorrente()));
        for (int i = 0; i < 4; ++i)
            gruppo->actions().at(i)->setChecked(angoli[i] == p);
    });
    // Appendi and Elimina serve both grids, and the focus at the moment of the trigger decides
    // which one is meant. When the file grid does not have it, the action applies to the entries.
    const auto fileAttivi = [this] { return cxGridFILE->hasFocus(); };
    connect(appendi, &QAction::triggered, this, [this, fileAttivi] { Appendi(fileAttivi()); });
    connect(elimina, &QAction::triggered, this, [this, fileAttivi] { Elimina(fileAttivi()); });
    connect(rinomina, &QAction::triggered, this, [this] { Rinomina(); });
    for (QTableWidget *g : {cxGridVOCI, cxGridFILE}) {
        g->addActions({appendi, elimina, rinomina});
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // One menu is shared, so the two items that concern files alone are shown or hidden for
        // the clicked grid just before it opens.
        connect(g, &QWidget::customContextMenuRequested, this, [this, g, rinomina, allineamento](const QPoint &p) {
            rinomina->setVisible(g == cxGridFILE);
            allineamento->menuAction()->setVisible(g == cxGridFILE);
            PopupMenuALLEGATI->exec(g->viewport()->mapToGlobal(p));
        });
    }
    // With this context a shortcut answers only while one of the two grids, or a child of it such
    // as an open cell editor, has the focus.
    for (QAction *a : {appendi, elimina, rinomina})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    BersaglioFile::installa(cxGridVOCI, [this](const QStringList &f) { FileRilasciati(f, true); });
    BersaglioFile::installa(cxGridFILE, [this](const QStringList &f) { FileRilasciati(f, false); });
    // The row is checked against a list read at this moment, since the folder may have changed
    // after the grid was filled.
    connect(cxGridFILE, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        const QStringList f = fileCorrenti();
        if (r >= 0 && r < f.size())
            ApriFileAssociato(f.at(r));
    });
    connect(cxGridVOCI, &QTableWidget::currentCellChanged, this, [this] { AggiornaFile(); });
    // Typing in a cell changes the grid alone; this carries the text into m_voci, from which
    // cAllegati is written.
    connect(cxGridVOCI, &QTableWidget::itemChanged, this, [this] { leggiDescrizioni(); });

    scansione = new ScansioneDocumento(this);
    // The scanner gets its settings through callbacks, so the entry number and the slider value
    // are those of the moment it asks and not of construction. With no current entry the
    // destination is an empty string.
    scansione->cartella = [this] { return m_cArchivioPath; };
    scansione->destinazione = [this] {
        return voceCorrente() > 0
            ? ProssimoFileScansione(m_cArchivioPath, PrefissoAllegatoMCA(m_nIDMCA, voceCorrente()))
            : QString();
    };
    scansione->qualita = [this] { return cxTrackBarCOMPRESSIONE->value(); };
    scansione->salvata = [this](const QString &) { AggiornaFile(); };
    connect(scanner, &QToolButton::clicked, this, [this] { scansione->Avvia(); });

    riempiVoci();
}

// Rebuilds the upper grid from m_voci and keeps the current row where it can. Call it after any
// change to the list made in code, because rows and list indexes must match.
void TAllegatiComparabiliForm::riempiVoci()
{
    // Without the blocker setItem would fire itemChanged and leggiDescrizioni would read back a
    // half-filled grid. After deleting A from A, B, C the rows still hold A, B; writing B to row 0
    // would then copy the old B of row 1 over C in m_voci.
    const QSignalBlocker blocco(cxGridVOCI);
    // Read before setRowCount, which can move the current row when it shrinks the grid. No current
    // row (-1) becomes 0, and the index is later capped: former row 2 with two entries left gives
    // min(2, 1) = 1.
    const int nCorrente = std::max(0, cxGridVOCI->currentRow());
    cxGridVOCI->setRowCount(int(m_voci.size()));
    for (int i = 0; i < m_voci.size(); ++i)
        cxGridVOCI->setItem(i, 0, new QTableWidgetItem(m_voci.at(i).cDescrizione));
    if (!m_voci.isEmpty())
        cxGridVOCI->setCurrentCell(std::min(nCorrente, int(m_voci.size()) - 1), 0);
    cxGroupBoxFILE->setVisible(!m_voci.isEmpty());
    // Called directly because the blocker also holds back currentCellChanged, which would
    // otherwise refresh the files.
    AggiornaFile();
}

// Copies all rows rather than just the edited one and cuts each description to 200 characters. A
// longer text stays visible in its cell until riempiVoci next fills the grid.
void TAllegatiComparabiliForm::leggiDescrizioni()
{
    for (int i = 0; i < m_voci.size() && i < cxGridVOCI->rowCount(); ++i) {
        if (const QTableWidgetItem *item = cxGridVOCI->item(i, 0))
            m_voci[i].cDescrizione = item->text().left(200);
    }
}

QString TAllegatiComparabiliForm::cAllegati() const
{
    return ScriviVociAllegatiMCA(m_voci);
}

// Returns the number stored with the entry, not its row: an entry numbered 7 in the second row
// gives 7. Zero stands for no current entry, which is why callers test for a value above 0.
int TAllegatiComparabiliForm::voceCorrente() const
{
    const int r = cxGridVOCI->currentRow();
    return r >= 0 && r < m_voci.size() ? m_voci.at(r).nNumero : 0;
}

// Each call looks the files up again, so two calls may differ. Methods that use an index take one
// copy of the list and check the row against that same copy.
QStringList TAllegatiComparabiliForm::fileCorrenti() const
{
    return voceCorrente() > 0 ? FileVoceMCA(m_cArchivioPath, m_nIDMCA, voceCorrente()) : QStringList();
}

// Fills the rows in the order of fileCorrenti, which the other methods rely on when they turn a
// row into a list index. With no current entry the list is empty and the grid is cleared.
void TAllegatiComparabiliForm::AggiornaFile()
{
    const QStringList file = fileCorrenti();
    const QString cChiave = ChiaveAllegatoMCA(m_nIDMCA, voceCorrente());
    cxGridFILE->setRowCount(int(file.size()));
    for (int i = 0; i < file.size(); ++i) {
        cxGridFILE->setItem(i, 0, new QTableWidgetItem(NomeVisualizzatoAllegato(file.at(i), cChiave)));
        cxGridFILE->setItem(i, 1, new QTableWidgetItem(file.at(i)));
    }
}

// With lFile set, stores one chosen file under the current entry, and a cancelled choice changes
// nothing. Otherwise it adds a blank entry at the end of m_voci, where FileRilasciati expects to
// find it.
void TAllegatiComparabiliForm::Appendi(bool lFile)
{
    if (lFile) {
        if (voceCorrente() <= 0)
            return;
        const QString cFile
            = Prompter::current().pictureFileName(QStringLiteral("Allegati"), m_configurazione.cDocumentiPath);
        if (cFile.isEmpty())
            return;
        MemorizzaAllegatoMCA(cFile, m_cArchivioPath, m_nIDMCA, voceCorrente());
        AggiornaFile();
        return;
    }
    VoceAllegatoMCA v;
    v.nNumero = NuovoNumeroVoceMCA(m_voci);
    // A new entry starts empty, whatever an entry given up under its number left behind.
    for (const QString &f : FileVoceMCA(m_cArchivioPath, m_nIDMCA, v.nNumero))
        QFile::remove(f);
    m_voci << v;
    riempiVoci();
    // riempiVoci keeps the former row current, so the new last row is made current here. The old
    // selection is cleared because Elimina acts on all selected rows.
    cxGridVOCI->clearSelection();
    cxGridVOCI->setCurrentCell(int(m_voci.size()) - 1, 0);
    cxGridVOCI->selectRow(int(m_voci.size()) - 1);
}

// Removes either the current file or the selected entries together with their files. Both
// questions have Cancel as the default button, since the files are removed from disk at once.
void TAllegatiComparabiliForm::Elimina(bool lFile)
{
    if (lFile) {
        const QStringList f = fileCorrenti();
        const int r = cxGridFILE->currentRow();
        if (r < 0 || r >= f.size())
            return;
        if (!ConfermaOkAnnulla(QStringLiteral("Eliminare l'allegato selezionato?"), MessageButton::Cancel))
            return;
        QFile::remove(f.at(r));
        AggiornaFile();
        return;
    }
    QList<int> righe;
    for (const QModelIndex &i : cxGridVOCI->selectionModel()->selectedRows())
        righe << i.row();
    // With nothing selected the current row is taken, so the command still works after moving by
    // keyboard or code.
    if (righe.isEmpty() && cxGridVOCI->currentRow() >= 0)
        righe << cxGridVOCI->currentRow();
    if (righe.isEmpty())
        return;
    if (!ConfermaOkAnnulla(righe.size() > 1 ? QStringLiteral("Eliminare i record selezionati?")
                                            : QStringLiteral("Eliminare il record selezionato?"),
            MessageButton::Cancel))
        return;
    // Each entry takes its own files with it: a later entry may reuse its number.
    std::sort(righe.begin(), righe.end(), std::greater<>());
    // Rows run from the highest down so that removeAt does not shift those still to come. With
    // rows 1 and 3, removing 3 first leaves 1 in place; removing 1 first would make the old row 3
    // into row 2.
    for (int r : std::as_const(righe)) {
        if (r < 0 || r >= m_voci.size())
            continue;
        for (const QString &f : FileVoceMCA(m_cArchivioPath, m_nIDMCA, m_voci.at(r).nNumero))
            QFile::remove(f);
        m_voci.removeAt(r);
    }
    riempiVoci();
}

void TAllegatiComparabiliForm::Rinomina()
{
    const QStringList f = fileCorrenti();
    const int r = cxGridFILE->currentRow();
    if (r < 0 || r >= f.size())
        return;
    if (RinominaAllegatoChiedendo(
            f.at(r), NomeVisualizzatoAllegato(f.at(r), ChiaveAllegatoMCA(m_nIDMCA, voceCorrente()))))
        AggiornaFile();
}

// nAngolo is the position in the corner submenu, 0 to 3, and anything else is ignored. An empty
// return leaves the grid alone; any other has the file list read again.
void TAllegatiComparabiliForm::ImpostaAngolo(int nAngolo)
{
    const QStringList f = fileCorrenti();
    const int r = cxGridFILE->currentRow();
    if (r < 0 || r >= f.size() || nAngolo < 0 || nAngolo > 3)
        return;
    if (!ImpostaPosizioneIdentificativo(f.at(r), ChiaveAllegatoMCA(m_nIDMCA, voceCorrente()), angoli[nAngolo])
             .isEmpty())
        AggiornaFile();
}

// Handles the files one at a time, so a failure is reported and the rest still go through. Dropped
// on the file grid with no current entry, they are not stored.
void TAllegatiComparabiliForm::FileRilasciati(const QStringList &aFile, bool lSuVoci)
{
    if (aFile.isEmpty())
        return;
    HourglassGuard clessidra;
    for (const QString &cFile : aFile) {
        // Tested before an entry is made, so a refused type leaves no blank entry: of three files
        // dropped on the entries, one of them refused, two become entries.
        if (!TipoAllegatoAccettato(cFile))
            continue;
        if (lSuVoci) {
            Appendi(false);
            // Appendi(false) has just put the new entry last, so last() is that entry. Only the
            // final suffix is dropped: "pianta.piano1.pdf" is described as "pianta.piano1". The
            // limit is the same 200 characters as for typed text.
            m_voci.last().cDescrizione = QFileInfo(cFile).completeBaseName().left(200);
            riempiVoci();
            // The new entry must be current before the file is stored, because voceCorrente
            // supplies the number it is stored under.
            cxGridVOCI->setCurrentCell(int(m_voci.size()) - 1, 0);
        }
        if (voceCorrente() > 0) {
            try {
                MemorizzaAllegatoMCA(cFile, m_cArchivioPath, m_nIDMCA, voceCorrente());
            } catch (const std::exception &e) {
                MessaggioErrore(QString::fromUtf8(e.what()));
            }
        }
    }
    AggiornaFile();
}

// cAllegati is both input and output: the dialog starts from it and it is replaced on return.
void ApriAllegatiComparabile(QString &cAllegati, qint64 nIDMCA, const QString &cArchivioPath,
    const QString &cDescrizione, const Configurazione &configurazione, QWidget *parent)
{
    TAllegatiComparabiliForm form(cAllegati, nIDMCA, cArchivioPath, configurazione, parent);
    form.setWindowTitle(QStringLiteral("Allegati ") + cDescrizione);
    try {
        ModalRunner::exec(form);
    } catch (...) {
        // Files may already have been added or removed when an exception arrives, so the entry
        // text is brought up to date before it is passed on. Otherwise the text and the folder
        // would disagree.
        cAllegati = form.cAllegati();
        throw;
    }
    cAllegati = form.cAllegati();
}
