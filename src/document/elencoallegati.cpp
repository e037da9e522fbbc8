/*
 * Takes files dragged onto the document's pages, has them attached, imported or copied into the
 * document's folder, and shows what is there: a list of the current row's attachments and a view
 * of the current photograph. A drop runs the same way in both widgets: FileTrascinati turns the
 * mime data into paths, a Drop function handles the accepted ones and counts them, the widget
 * reloads and then signals the change. Both widgets reload when their DataSource moves to another
 * row, but only while visible, and catch up when shown. The list stays empty and refuses drops
 * until setSezione has given it an active source and a section code.
 */
#include "elencoallegati.h"

#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "imports/importazioni.h"
#include "platform/core/shellopener.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/valtorapplication.h"
#include "store/documentopratica.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

// A drag can carry URLs or text and still name no file, such as a web link, so the paths are
// extracted already while hovering. The cheap hasUrls and hasText tests come first to spare that
// work.
bool HaFile(const QMimeData *dati)
{
    return dati && (dati->hasUrls() || dati->hasText()) && !FileTrascinati(dati).isEmpty();
}

// A template because enter and move events both need the same answer. The action is forced to copy
// so that the program the files come from does not treat the drop as a move and remove its
// originals.
template <typename Evento> void AccettaFile(Evento *evento)
{
    if (HaFile(evento->mimeData())) {
        evento->setDropAction(Qt::CopyAction);
        evento->accept();
    } else
        evento->ignore();
}

bool RigaCorrente(const ClientDataSet &sezione)
{
    return sezione.isActive() && !sezione.isEmpty();
}

} // namespace

QStringList FileTrascinati(const QMimeData *dati)
{
    QStringList aFile;
    if (!dati)
        return aFile;
    if (dati->hasUrls()) {
        for (const QUrl &url : dati->urls()) {
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                aFile << url.toLocalFile();
        }
        return aFile;
    }
    for (const QString &riga : dati->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString cFile = riga.trimmed();
        if (!cFile.isEmpty())
            aFile << (cFile.startsWith(QStringLiteral("file:")) ? QUrl(cFile).toLocalFile() : cFile);
    }
    return aFile;
}

void ApriGestioneRisorse(const QString &cDocumentiPath)
{
    if (!cDocumentiPath.isEmpty())
        ShellOpener::current().open(cDocumentiPath);
}

// Without appendiRiga every file goes to the current row, so there must be one and it must not be
// a mirror of another. With appendiRiga that check is left out and the callback is handed on with
// each file. Files of a kind not accepted are skipped silently, and an empty name from
// NomeFileAllegato counts as not copied, so the result can be smaller than the number of files
// dropped.
int DropAllegatiSezione(const QStringList &aFile, DocumentoPratica &documento, ClientDataSet &sezione,
    const QString &cCodice, const QString &cCampo, const std::function<bool()> &appendiRiga)
{
    if (!appendiRiga && (!RigaCorrente(sezione) || RigaSpecchio(sezione)))
        return 0;
    HourglassGuard clessidra;
    int nCopiati = 0;
    for (const QString &cFile : aFile) {
        if (!TipoAllegatoAccettato(cFile))
            continue;
        if (!NomeFileAllegato(sezione, documento.cArchivioPath, cFile, cCampo, cCodice, appendiRiga).isEmpty())
            ++nCopiati;
    }
    return nCopiati;
}

int DropFotografie(const QStringList &aFile, DocumentoPratica &documento, const std::function<bool()> &appendiRiga)
{
    ClientDataSet &foto = documento.ClientDataSetDOCFOTO;
    if (!appendiRiga && !RigaCorrente(foto))
        return 0;
    HourglassGuard clessidra;
    bool lChiesto = false;
    bool lAdatta = false;
    int nCopiate = 0;
    for (const QString &cFile : aFile) {
        if (!TipoAllegatoAccettato(cFile))
            continue;
        // The question is put at the first accepted file and its answer holds for the rest. A drop
        // of one refused and two accepted files asks once; a drop with no accepted file asks
        // nothing.
        if (!lChiesto) {
            lAdatta = ConfermaSiNo(
                QStringLiteral("Adattare automaticamente la dimensione delle foto al formato di stampa?"),
                MessageButton::Yes);
            lChiesto = true;
        }
        if (!AllegaFoto(foto, documento.cArchivioPath, cFile, lAdatta, appendiRiga).isEmpty())
            ++nCopiate;
    }
    return nCopiate;
}

// Returns the number of imports that succeeded. The outcome of the copy into the document's folder
// does not change the count.
int DropVisure(const QStringList &aFile, DocumentoPratica &documento, FinestraDocumento *finestra)
{
    int nImportate = 0;
    for (const QString &cFile : aFile) {
        if (QFileInfo(cFile).suffix().toUpper() != u"PDF" || !QFileInfo(cFile).isFile())
            continue;
        // Read again for each file, so every import gets the property that is current at that
        // moment; 0 stands for no open property table.
        const int nIdImmobile = documento.ClientDataSetIMMOBILI.isActive()
            ? documento.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger()
            : 0;
        if (!Importazioni().EseguiImportazioneVisura(cFile, finestra, false, nIdImmobile, false, false))
            continue;
        ++nImportate;
        // Copied only after a successful import, so a refused or failed one leaves no file behind
        // in the document's folder.
        CopiaVisuraInCartellaLavoro(cFile, documento);
    }
    return nImportate;
}

void CopiaVisuraInCartellaLavoro(const QString &cFile, DocumentoPratica &documento)
{
    const QString cCopia = NomeFileUscita(
        QDir(documento.cArchivioPath).filePath(QStringLiteral("VISURA")), QStringLiteral("PDF"), false, false);
    // NomeFileUscita can answer with no name or with the cancelled marker instead of a path; both
    // must stop here, or the marker would be used as a file name.
    if (cCopia.isEmpty() || cCopia == cOperazioneAnnullata)
        return;
    CopiaInCartellaLavoro(cFile, documento.cArchivioPath, QFileInfo(cCopia).fileName());
}

// True means that the user confirmed and the reduction was run, not that a photograph was actually
// changed.
bool AdattaFotografieImmobile(
    DocumentoPratica &documento, const std::function<void(int nPosizione, int nMassimo)> &avanzamento)
{
    if (!ConfermaSiNo(QStringLiteral("La funzione adatterà la dimensione di tutte le fotografie relative "
                                     "all'immobile attualmente selezionato. Proseguire?"),
            MessageButton::No))
        return false;
    RiduciFotoDocumentazione(documento, avanzamento);
    return true;
}

// The filter is a child of the widget it watches, so Qt deletes it with the widget and callers
// must not delete it.
BersaglioFile::BersaglioFile(QWidget *widget, Gestore gestore)
    : QObject(widget)
    , m_gestore(std::move(gestore))
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

// In an item view the drag events arrive at the viewport, not at the view itself, so the filter is
// installed there. The viewport therefore owns the returned object.
BersaglioFile *BersaglioFile::installa(QAbstractItemView *vista, Gestore gestore)
{
    vista->setAcceptDrops(true);
    vista->setDragDropMode(QAbstractItemView::DropOnly);
    return new BersaglioFile(vista->viewport(), std::move(gestore));
}

// Returning true keeps the three drag events from the widget's own handlers, which would otherwise
// judge them by their own rules. Everything else passes through.
bool BersaglioFile::eventFilter(QObject *oggetto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::DragEnter:
        AccettaFile(static_cast<QDragEnterEvent *>(evento));
        return true;
    case QEvent::DragMove:
        AccettaFile(static_cast<QDragMoveEvent *>(evento));
        return true;
    case QEvent::Drop: {
        auto *rilascio = static_cast<QDropEvent *>(evento);
        const QStringList aFile = FileTrascinati(rilascio->mimeData());
        if (aFile.isEmpty()) {
            rilascio->ignore();
            return true;
        }
        rilascio->setDropAction(Qt::CopyAction);
        rilascio->accept();
        // The handler runs before the signal, so receivers of fileRilasciati find its work done.
        // If runReporting gives false the signal is withheld; without a handler the signal alone
        // reports the drop.
        if (m_gestore && !runReporting([&] { m_gestore(aFile); }))
            return true;
        emit fileRilasciati(aFile);
        return true;
    }
    default:
        return QObject::eventFilter(oggetto, evento);
    }
}

ElencoAllegati::ElencoAllegati(DocumentoPratica &documento, QWidget *parent)
    : QTableWidget(0, 2, parent)
    , m_documento(documento)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Column 0 shows the name; the hidden column 1 keeps the full path, which fileCorrente reads
    // for opening, deleting and repositioning.
    setColumnHidden(1, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setShowGrid(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int nRiga) {
        // Made current first because ApriAllegatoCorrente takes no row and works on the current
        // one.
        setCurrentCell(nRiga, 0);
        ApriAllegatoCorrente();
    });

    m_menuAllineamento = new QMenu(QStringLiteral("Allineamento identificativo allegato"), this);
    m_posizioni = new QActionGroup(this);
    const std::pair<const char *, PosizioneIdentificativo> voci[] = {
        {"In alto a sinistra", PosizioneIdentificativo::AltoSinistra},
        {"In alto a destra", PosizioneIdentificativo::AltoDestra},
        {"In basso a destra", PosizioneIdentificativo::BassoDestra},
        {"In basso a sinistra", PosizioneIdentificativo::BassoSinistra},
    };
    for (const auto &[cTesto, posizione] : voci) {
        QAction *azione = m_menuAllineamento->addAction(QString::fromUtf8(cTesto));
        azione->setCheckable(true);
        // The position is stored as an int so that SegnaPosizioneIdentificativo can find the
        // action to check without a second table.
        azione->setData(int(posizione));
        m_posizioni->addAction(azione);
        connect(azione, &QAction::triggered, this, [this, p = posizione] { ImpostaPosizioneIdentificativo(p); });
    }
    // The check mark is worked out each time the menu opens, so changes of selection need no
    // tracking.
    connect(m_menuAllineamento, &QMenu::aboutToShow, this, [this] { SegnaPosizioneIdentificativo(); });
}

ElencoAllegati::~ElencoAllegati() = default;

QString ElencoAllegati::testoVuoto()
{
    return QStringLiteral("Per inserire allegati è possibile trascinare qui i documenti tramite il drag and drop "
                          "oppure utilizzare i pulsanti \"Apri Gestione Risorse\" e \"Scanner\"");
}

// May be called again to switch section. The old connections are dropped first, or the previous
// source would go on refreshing the list. A null source is allowed and empties it.
void ElencoAllegati::setSezione(DataSource *sorgente, const QString &cCodice)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connessioni))
        disconnect(c);
    m_connessioni.clear();
    m_sorgente = sorgente;
    m_cCodice = cCodice;
    if (sorgente) {
        // A posted row may have become a mirror, or have been replaced by its neighbour.
        m_connessioni << connect(sorgente, &DataSource::currentChanged, this, [this] { rowChanged(); })
                      << connect(sorgente, &DataSource::reset, this, [this] { rowChanged(); })
                      << connect(sorgente, &DataSource::rowChanged, this, [this] { rowChanged(); })
                      << connect(sorgente, &DataSource::rowInserted, this, [this] { rowChanged(); })
                      << connect(sorgente, &DataSource::rowRemoved, this, [this] { rowChanged(); });
    }
    AggiornaGrigliaAllegati();
}

ClientDataSet *ElencoAllegati::dataSet() const
{
    return m_sorgente && m_sorgente->isActive() ? m_sorgente->dataSet() : nullptr;
}

void ElencoAllegati::rowChanged()
{
    // Refilled while shown; a hidden list is refilled when it is shown again.
    if (isVisible())
        AggiornaGrigliaAllegati();
}

// The rows are cleared before any check, so a closed source or a missing code leaves an empty
// list, and paintEvent then draws the hint. Afterwards the first row is current, whatever was
// selected before; callers that want another row must select it again.
void ElencoAllegati::AggiornaGrigliaAllegati()
{
    setRowCount(0);
    ClientDataSet *sezione = dataSet();
    if (!sezione || m_cCodice.isEmpty())
        return;
    const QList<AllegatoRiga> righe = AllegatiRiga(m_documento.cArchivioPath, *sezione, m_cCodice);
    setRowCount(int(righe.size()));
    for (int i = 0; i < righe.size(); ++i) {
        setItem(i, 0, new QTableWidgetItem(righe.at(i).cNome));
        setItem(i, 1, new QTableWidgetItem(righe.at(i).cPercorso));
    }
    if (!righe.isEmpty())
        setCurrentCell(0, 0);
    viewport()->update();
}

QString ElencoAllegati::fileCorrente() const
{
    if (rowCount() == 0)
        return QString();
    // With no current row the first file is used, so the commands have a target whenever the list
    // has rows.
    const int nRiga = currentRow() >= 0 ? currentRow() : 0;
    const QTableWidgetItem *percorso = item(nRiga, 1);
    return percorso ? percorso->text() : QString();
}

void ElencoAllegati::ApriAllegatoCorrente()
{
    const QString cFile = fileCorrente();
    if (!cFile.isEmpty())
        ApriFileAssociato(cFile, ProvenienzaFile::Documento);
}

bool ElencoAllegati::EliminaAllegatoSelezionato()
{
    const QString cFile = fileCorrente();
    if (cFile.isEmpty()
        || !ConfermaOkAnnulla(QStringLiteral("Eliminare l'allegato selezionato?"), MessageButton::Cancel))
        return false;
    const bool lEliminato = QFile::remove(cFile);
    // Refreshed even when the removal failed, so the list matches the folder; the signal below is
    // sent only after a real removal.
    AggiornaGrigliaAllegati();
    if (lEliminato)
        emit allegatiCambiati();
    return lEliminato;
}

PosizioneIdentificativo ElencoAllegati::SegnaPosizioneIdentificativo()
{
    PosizioneIdentificativo posizione = PosizioneIdentificativo::BassoDestra;
    ClientDataSet *sezione = dataSet();
    const QString cFile = fileCorrente();
    // The leading :: calls the free function of the same name, which works from the file name and
    // the row's key; without it this method would be meant.
    if (sezione && !cFile.isEmpty())
        posizione = ::SegnaPosizioneIdentificativo(
            QFileInfo(cFile).fileName(), ChiaveAllegato(m_cCodice, IdProprietarioAllegati(*sezione)));
    // setChecked does not emit triggered, so marking the current position here does not run
    // ImpostaPosizioneIdentificativo. With no file every action is unchecked, although bottom
    // right is still returned.
    for (QAction *azione : m_posizioni->actions())
        azione->setChecked(cFile.isEmpty() ? false : azione->data().toInt() == int(posizione));
    return posizione;
}

// Refused on a mirror row, without a section or without a file. An empty path from the free
// function means that nothing was changed, and the list is then left alone.
bool ElencoAllegati::ImpostaPosizioneIdentificativo(PosizioneIdentificativo posizione)
{
    ClientDataSet *sezione = dataSet();
    const QString cFile = fileCorrente();
    if (!sezione || cFile.isEmpty() || RigaSpecchio(*sezione))
        return false;
    const int nRiga = currentRow();
    const QString cNuovo = ::ImpostaPosizioneIdentificativo(
        cFile, ChiaveAllegato(m_cCodice, IdProprietarioAllegati(*sezione)), posizione);
    if (cNuovo.isEmpty())
        return false;
    AggiornaGrigliaAllegati();
    // The refill has made the first row current and the attachment may now have another path and
    // place, so it is found again by its new path.
    for (int i = 0; i < rowCount(); ++i) {
        if (item(i, 1)->text() == cNuovo)
            setCurrentCell(i, 0);
    }
    if (currentRow() < 0 && nRiga >= 0 && nRiga < rowCount())
        setCurrentCell(nRiga, 0);
    emit allegatiCambiati();
    return true;
}

// Repeats the row conditions of DropAllegatiSezione, so that the cursor refuses during the drag
// what the drop would not copy, and adds the section code, without which attachments cannot be
// keyed.
bool ElencoAllegati::accettaFile() const
{
    const ClientDataSet *sezione = dataSet();
    return sezione && RigaCorrente(*sezione) && !RigaSpecchio(*sezione) && !m_cCodice.isEmpty();
}

// Replaces the table's own handling, which would accept only the mime types of its item model and
// not files. dragMoveEvent is overridden for the same reason.
void ElencoAllegati::dragEnterEvent(QDragEnterEvent *evento)
{
    if (accettaFile())
        AccettaFile(evento);
    else
        evento->ignore();
}

void ElencoAllegati::dragMoveEvent(QDragMoveEvent *evento)
{
    if (accettaFile())
        AccettaFile(evento);
    else
        evento->ignore();
}

void ElencoAllegati::dropEvent(QDropEvent *evento)
{
    const QStringList aFile = FileTrascinati(evento->mimeData());
    ClientDataSet *sezione = dataSet();
    // Checked again at the drop, because the row can have changed since the drag entered. This
    // also guarantees that sezione is not null below.
    if (aFile.isEmpty() || !accettaFile()) {
        evento->ignore();
        return;
    }
    evento->setDropAction(Qt::CopyAction);
    evento->accept();
    int nCopiati = 0;
    runReporting([&] { nCopiati = DropAllegatiSezione(aFile, m_documento, *sezione, m_cCodice, QString()); });
    // The list shows what the folder holds also after a failed copy.
    runReporting([this] { AggiornaGrigliaAllegati(); });
    if (nCopiati > 0)
        emit allegatiCambiati();
}

void ElencoAllegati::paintEvent(QPaintEvent *evento)
{
    QTableWidget::paintEvent(evento);
    if (rowCount() > 0)
        return;
    // In a scroll area painting must go to the viewport. The base class has painted first, so the
    // hint lies on top of the empty table.
    QPainter pittore(viewport());
    pittore.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    pittore.drawText(viewport()->rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, testoVuoto());
}

// Makes up for the row changes that rowChanged ignored while the list was hidden.
void ElencoAllegati::showEvent(QShowEvent *evento)
{
    QTableWidget::showEvent(evento);
    AggiornaGrigliaAllegati();
}

// A context menu set from outside takes precedence over the alignment menu.
void ElencoAllegati::contextMenuEvent(QContextMenuEvent *evento)
{
    if (m_menuContesto)
        m_menuContesto->exec(evento->globalPos());
    else
        m_menuAllineamento->exec(evento->globalPos());
}

VistaFoto::VistaFoto(DocumentoPratica &documento, QWidget *parent)
    : ImmagineProporzionale(parent)
    , m_documento(documento)
{
    setAcceptDrops(true);
}

void VistaFoto::setSorgente(DataSource *sorgente)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connessioni))
        disconnect(c);
    m_connessioni.clear();
    m_sorgente = sorgente;
    // Only a move to another row or a reset reloads the picture; edits within the row do not,
    // unlike in the attachment list.
    if (sorgente) {
        auto ricarica = [this] {
            if (isVisible())
                CaricaFotoCorrente();
        };
        m_connessioni << connect(sorgente, &DataSource::currentChanged, this, ricarica)
                      << connect(sorgente, &DataSource::reset, this, ricarica);
    }
    CaricaFotoCorrente();
}

// The row is read from the document's photo table, not through the source: the source only decides
// when to reload, and blocks loading while it is inactive. Without a source the table alone
// counts.
void VistaFoto::CaricaFotoCorrente()
{
    QImage immagine;
    const ClientDataSet &foto = m_documento.ClientDataSetDOCFOTO;
    if ((!m_sorgente || m_sorgente->isActive()) && RigaCorrente(foto)) {
        const QString cFoto = QDir(m_documento.cArchivioPath)
                                  .filePath(NomeFotografia(foto.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()));
        if (EsisteFileSicuro(cFoto)) {
            QImageReader lettore(cFoto);
            // Must be set before read: it applies the orientation stored in the picture, so that
            // photographs taken with the camera turned appear upright.
            lettore.setAutoTransform(true);
            immagine = lettore.read();
        }
    }
    // Also reached with a null image, when there is no row or file or the file cannot be read, so
    // the previous row's photograph does not stay on screen.
    setImage(immagine);
}

// Looks only at the dragged data. Whether there is a photo row to receive it is decided by
// DropFotografie, which then returns 0 and no signal is sent.
void VistaFoto::dragEnterEvent(QDragEnterEvent *evento)
{
    AccettaFile(evento);
}

void VistaFoto::dragMoveEvent(QDragMoveEvent *evento)
{
    AccettaFile(evento);
}

void VistaFoto::dropEvent(QDropEvent *evento)
{
    const QStringList aFile = FileTrascinati(evento->mimeData());
    if (aFile.isEmpty()) {
        evento->ignore();
        return;
    }
    evento->setDropAction(Qt::CopyAction);
    evento->accept();
    int nCopiate = 0;
    runReporting([&] { nCopiate = DropFotografie(aFile, m_documento); });
    // Run under a guard of its own, so the view is reloaded even after the copying has failed.
    runReporting([this] { CaricaFotoCorrente(); });
    if (nCopiate > 0)
        emit fotoCambiata();
}

void VistaFoto::showEvent(QShowEvent *evento)
{
    ImmagineProporzionale::showEvent(evento);
    CaricaFotoCorrente();
}
