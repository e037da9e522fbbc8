/*
 * Shows the files of a document's working folder in a tree and lets the user open, rename, delete
 * or drop in files. The free functions do the disk work and report refusals by throwing
 * ValtorError; the widget's handlers catch it and show the message. Names shown in the tree are
 * checked again against the disk before each operation, because the folder may have changed since
 * the last refresh. The widget keeps no file list of its own: after a rename, delete or drop it
 * reads the folder again.
 */
#include "document/registrodocumenti.h"

#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "document/tpraticaform.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/prompter.h"
#include "platform/ui/valtorapplication.h"

#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>

namespace {

// Compared with the first five characters of a file name, so each entry must be exactly five
// characters long or it would never match.
const QStringList prefissiSezione {QStringLiteral("$SOG$"), QStringLiteral("$IPO$"), QStringLiteral("$URB$"),
    QStringLiteral("$ATT$"), QStringLiteral("$CER$"), QStringLiteral("$ALT$"), QStringLiteral("$SPL$"),
    QStringLiteral("$STA$"), QStringLiteral("$FOR$"), QStringLiteral("$GIU$"), QStringLiteral("$SPE$"),
    QStringLiteral("$DOC$")};

// The file of the working folder the register lists under that name; a ValtorError otherwise.
QString fileElencato(const QString &cArchivioPath, const QString &cNome)
{
    const QString file = QDir(cArchivioPath).filePath(cNome);
    const QFileInfo info(file);
    // The name is tested first, so a name with a separator or ".." cannot lead outside the folder.
    // Links are refused here just as the listing leaves them out.
    if (!NomeFileRegistroValido(cNome) || !info.isFile() || info.isSymLink() || !FileVisibileInRegistro(file))
        throw ValtorError(QStringLiteral("Il file \"") + cNome + QStringLiteral("\" non è nel registro documenti"));
    return file;
}

// An existing entry (a dangling link too) is never overwritten.
void nonEsistente(const QString &cFile, const QString &cNome)
{
    if (QFileInfo::exists(cFile) || QFileInfo(cFile).isSymLink())
        throw ValtorError(QStringLiteral("Esiste già un file con nome \"") + cNome + QStringLiteral("\""));
}

} // namespace

// Accepts a bare name or a full path, since only the last path component counts. The extension is
// compared without regard to case, the prefix exactly: "dati.Xml" gives ".XML" and is hidden,
// "$DOC$nota.pdf" is hidden by its prefix, "$doc$nota.pdf" is shown. A name without a dot has an
// empty extension and depends on the prefix alone.
bool FileVisibileInRegistro(const QString &cFile)
{
    const QString nome = QFileInfo(cFile).fileName();
    const QString estensione
        = nome.contains(QLatin1Char('.')) ? nome.mid(nome.lastIndexOf(QLatin1Char('.'))).toUpper() : QString();
    if (estensione == QLatin1String(".XML") || estensione == QLatin1String(".CDS"))
        return false;
    return !prefissiSezione.contains(nome.left(5));
}

bool NomeFileRegistroValido(const QString &cNome)
{
    if (cNome.trimmed().isEmpty() || cNome == QLatin1String(".") || cNome == QLatin1String(".."))
        return false;
    for (const QChar c : cNome)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    // Refuses two consecutive dots anywhere, so "a..b.pdf" is invalid too, while "a.b.pdf" passes.
    return !cNome.contains(QLatin1String(".."));
}

void RinominaFileRegistro(const QString &cArchivioPath, const QString &cNome, const QString &cNuovoNome)
{
    const QString file = fileElencato(cArchivioPath, cNome);
    if (!NomeFileRegistroValido(cNuovoNome))
        throw ValtorError(QStringLiteral("Nome di file non valido: \"") + cNuovoNome + QStringLiteral("\""));
    // Without this check a file renamed to "x.cds" would vanish from the register and could no
    // longer be reached through it, since fileElencato refuses hidden names.
    if (!FileVisibileInRegistro(cNuovoNome))
        throw ValtorError(
            QStringLiteral("Il nome \"") + cNuovoNome + QStringLiteral("\" è riservato ai file della pratica"));
    const QString nuovo = QDir(cArchivioPath).filePath(cNuovoNome);
    nonEsistente(nuovo, cNuovoNome);
    if (!QFile::rename(file, nuovo))
        throw ValtorError(QStringLiteral("Impossibile rinominare il file \"") + cNome + QStringLiteral("\""));
}

void EliminaFileRegistro(const QString &cArchivioPath, const QString &cNome)
{
    const QString file = fileElencato(cArchivioPath, cNome);
    if (!QFile::remove(file))
        throw ValtorError(QStringLiteral("Impossibile eliminare il file \"") + cNome + QStringLiteral("\""));
}

// Keeps the source's own name and applies the same name rules as a rename. A file dropped from the
// working folder itself is refused, because its destination already exists.
void CopiaFileNelRegistro(const QString &cArchivioPath, const QString &cFile)
{
    const QFileInfo origine(cFile);
    const QString nome = origine.fileName();
    if (!origine.isFile() || !NomeFileRegistroValido(nome) || !FileVisibileInRegistro(nome))
        throw ValtorError(
            QStringLiteral("Il file \"") + nome + QStringLiteral("\" non può essere copiato nella pratica"));
    const QString destinazione = QDir(cArchivioPath).filePath(nome);
    nonEsistente(destinazione, nome);
    if (!QFile::copy(cFile, destinazione))
        throw ValtorError(QStringLiteral("Impossibile copiare il file \"") + nome + QStringLiteral("\""));
}

RegistroDocumenti::RegistroDocumenti(TPraticaForm &finestra, QWidget *parent)
    : QTreeWidget(parent)
    , m_finestra(finestra)
{
    setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Dimensione"), QStringLiteral("Ultima modifica")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &RegistroDocumenti::menu);
    // Double-click passes the text of column 0, whichever column was hit, because the name there
    // is the key for every file operation.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *voce) { apri(voce->text(0)); });
}

QString RegistroDocumenti::cartella() const
{
    return m_finestra.documento().cArchivioPath;
}

void RegistroDocumenti::aggiorna()
{
    clear();
    // An empty path would make QDir read the process's current directory, so a document without a
    // folder leaves the list empty.
    if (cartella().isEmpty())
        return;
    const QLocale locale;
    const QFileInfoList voci = QDir(cartella())
                                   .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                       QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &info : voci) {
        // The filter applies to files only; subfolders are listed whatever their name, with the
        // size column left empty.
        if (info.isFile() && !FileVisibileInRegistro(info.fileName()))
            continue;
        auto *voce = new QTreeWidgetItem(this);
        voce->setText(0, info.fileName());
        voce->setText(1, info.isDir() ? QString() : locale.formattedDataSize(info.size()));
        voce->setText(2, locale.toString(info.lastModified(), QLocale::ShortFormat));
    }
    if (topLevelItemCount() > 0)
        header()->resizeSection(0, qMax(500, header()->sectionSize(0)));
    header()->setMinimumSectionSize(80);
}

QStringList RegistroDocumenti::nomiElencati() const
{
    QStringList nomi;
    for (int i = 0; i < topLevelItemCount(); ++i)
        nomi << topLevelItem(i)->text(0);
    return nomi;
}

void RegistroDocumenti::apri(const QString &cNome)
{
    // The file is looked up again before opening, so an entry deleted since the last refresh gives
    // a message instead of being passed on.
    try {
        ApriFileAssociato(fileElencato(cartella(), cNome), ProvenienzaFile::Documento);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
    }
}

void RegistroDocumenti::rinomina(const QString &cNome)
{
    const auto nuovo = Prompter::current().inputText(QStringLiteral("Rinomina"), QStringLiteral("Nuovo nome:"), cNome);
    // No answer, or the same name, ends here without touching the disk. A blank answer goes on, is
    // trimmed to nothing and is refused as an invalid name.
    if (!nuovo || *nuovo == cNome)
        return;
    try {
        RinominaFileRegistro(cartella(), cNome, nuovo->trimmed());
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
    }
    // Runs after a failure too, since the error may mean that the folder no longer matches the
    // list.
    aggiorna();
}

void RegistroDocumenti::elimina(const QString &cNome)
{
    if (!ConfermaSiNo(QStringLiteral("Eliminare il file \"") + cNome + QStringLiteral("\"?"), MessageButton::No))
        return;
    try {
        EliminaFileRegistro(cartella(), cNome);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
    }
    aggiorna();
}

void RegistroDocumenti::menu(const QPoint &posizione)
{
    QTreeWidgetItem *voce = itemAt(posizione);
    if (!voce)
        return;
    // The name is copied and captured by value because renaming and deleting end in aggiorna,
    // whose clear() destroys the item it came from.
    const QString nome = voce->text(0);
    QMenu m(this);
    m.addAction(QStringLiteral("Apri"), this, [this, nome] { apri(nome); });
    m.addAction(QStringLiteral("Rinomina ..."), this, [this, nome] { rinomina(nome); });
    m.addAction(QStringLiteral("Elimina"), this, [this, nome] { elimina(nome); });
    m.exec(viewport()->mapToGlobal(posizione));
}

void RegistroDocumenti::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Replaces the item view's own handling, which would judge the drag by the MIME types of the
// tree's model; here any drag carrying URLs is accepted.
void RegistroDocumenti::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void RegistroDocumenti::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        // Each file has its own try block, so one refused file shows its message and the remaining
        // ones are still copied. URLs that are not local files are skipped silently.
        try {
            CopiaFileNelRegistro(cartella(), url.toLocalFile());
        } catch (const ValtorError &e) {
            MessaggioErrore(e.message());
        }
    }
    event->acceptProposedAction();
    // One refresh after the loop covers all the files copied by the drop.
    runReporting([this] { aggiorna(); });
}
