/*
 * File and folder helpers for Linux: recursive deletion within a given root, search by mask,
 * choice of output names, opening with the desktop's program, and checks on processes and write
 * rights. A deletion first brings both paths into canonical form, compares them as text, and then
 * empties the folder through open descriptors from the bottom up. Opening passes the type list
 * when the file comes from a document, goes on to ShellOpener, and ends in a dialog when that
 * fails. Nothing is remembered between calls apart from constant tables.
 */
#include "file_cartelle.h"

#include "configurazione.h"
#include "messaggi.h"
#include "platform/core/fileaccess.h"
#include "platform/core/filereplacement.h"
#include "platform/core/shellopener.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QVersionNumber>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kImpossibileAvviare = QStringLiteral("Impossibile avviare il file");

// The canonical form of a path whose last part may not exist or may be a link: its folder resolved, its
// own name kept.
QString percorsoCanonico(const QString &percorso)
{
    // The parent alone is resolved, so a link as the last part stays visible to the lstat in
    // EliminaCartella. With /a/l linking to /c, "/a/l/b" gives "/c/b" while "/a/l" stays "/a/l".
    const QFileInfo info(QDir::cleanPath(QDir(percorso).absolutePath()));
    const QString cartella = info.dir().canonicalPath();
    if (cartella.isEmpty())
        return QString();
    if (info.fileName().isEmpty())
        return cartella;
    return QDir::cleanPath(cartella + u'/' + info.fileName());
}

// This compares text, so both paths must be canonical already. The added slash keeps siblings out:
// "/tmp/ab" does not lie inside "/tmp/a", though it starts with the same characters.
bool dentroOUguale(const QString &percorso, const QString &radice)
{
    return percorso == radice || percorso.startsWith(radice.endsWith(u'/') ? radice : radice + u'/');
}

// The root, the home folder and every folder holding it.
bool cartellaProtetta(const QString &canonico)
{
    const QString home = QDir(QDir::homePath()).canonicalPath();
    // The home folder is tested against the candidate, not the reverse: with home at /home/u,
    // "/home" and "/home/u" are protected and "/home/u/x" is not.
    return canonico == QLatin1String("/") || (!home.isEmpty() && dentroOUguale(home, canonico));
}

[[noreturn]] void rifiuta(const QString &cartella, const QString &motivo)
{
    // Both values go in with one arg() call, so a "%2" within a folder name is not taken for a
    // placeholder.
    throw ValtorError(QStringLiteral("Eliminazione della cartella \"%1\" non consentita: %2").arg(cartella, motivo));
}

// Deletes what the open folder holds, without following links; true when it is empty afterwards.
bool svuota(int cartella)
{
    // closedir also closes the descriptor handed to fdopendir. The copy takes that, and cartella
    // stays open for the calls below and for the caller to close.
    const int copia = dup(cartella);
    if (copia < 0)
        return false;
    DIR *elenco = fdopendir(copia);
    if (!elenco) {
        close(copia);
        return false;
    }
    // The names are collected before the first deletion, since removing entries during readdir
    // leaves it open which ones are still reported.
    std::vector<std::string> nomi;
    while (const dirent *voce = readdir(elenco)) {
        const std::string nome = voce->d_name;
        if (nome != "." && nome != "..")
            nomi.push_back(nome);
    }
    closedir(elenco);

    bool tutto = true;
    for (const std::string &nome : nomi) {
        struct stat st { };
        // The link itself is examined, so a link to a folder fails S_ISDIR and is unlinked while
        // its target stays untouched.
        if (fstatat(cartella, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            tutto = false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (unlinkat(cartella, nome.c_str(), 0) != 0)
                tutto = false;
            continue;
        }
        int sotto = openat(cartella, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sotto < 0) {
            // A folder without read rights is given them first.
            fchmodat(cartella, nome.c_str(), st.st_mode | S_IRWXU, 0);
            sotto = openat(cartella, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (sotto < 0) {
            tutto = false;
            continue;
        }
        // Removing entries takes write and search rights on the folder: 0555 | 0700 gives 0755.
        // The result is not tested; a lack of rights shows up in the unlinks that then fail.
        fchmod(sotto, st.st_mode | S_IRWXU);
        const bool vuota = svuota(sotto);
        close(sotto);
        // A subfolder can be removed once it is empty. A leftover makes the result false at every
        // level above, while the other entries are still deleted.
        if (!vuota || unlinkat(cartella, nome.c_str(), AT_REMOVEDIR) != 0)
            tutto = false;
    }
    return tutto;
}

bool esisteNome(const QString &percorso)
{
    // exists() follows links and is false for a dangling one, yet such a link still occupies the
    // name.
    const QFileInfo info(percorso);
    return info.exists() || info.isSymLink();
}

QString unisci(const QString &cartella, const QString &nome)
{
    return cartella.endsWith(u'/') ? cartella + nome : cartella + u'/' + nome;
}

// Matches nome from n on against maschera from m on. A "*" tries the rest of the mask at each
// later start by recursion; a "?" needs a character to be there. For "atto.pdf" and "*.PDF",
// starts 0 to 3 fail on the dot, and start 4 matches through to the end.
bool corrisponde(const QString &nome, qsizetype n, const QString &maschera, qsizetype m)
{
    while (m < maschera.size()) {
        const QChar c = maschera[m];
        if (c == u'*') {
            while (m < maschera.size() && maschera[m] == u'*')
                ++m;
            if (m == maschera.size())
                return true;
            for (qsizetype i = n; i <= nome.size(); ++i) {
                if (corrisponde(nome, i, maschera, m))
                    return true;
            }
            return false;
        }
        if (n >= nome.size())
            return false;
        if (c != u'?' && c.toCaseFolded() != nome[n].toCaseFolded())
            return false;
        ++n;
        ++m;
    }
    return n == nome.size();
}

// Document types that may be opened from a document; none of them runs code when opened.
const QSet<QString> &tipiApribili()
{
    static const QSet<QString> tipi = {
        QStringLiteral("pdf"),
        QStringLiteral("p7m"),
        QStringLiteral("txt"),
        QStringLiteral("rtf"),
        QStringLiteral("csv"),
        QStringLiteral("xml"),
        QStringLiteral("doc"),
        QStringLiteral("docx"),
        QStringLiteral("odt"),
        QStringLiteral("xls"),
        QStringLiteral("xlsx"),
        QStringLiteral("ods"),
        QStringLiteral("ppt"),
        QStringLiteral("pptx"),
        QStringLiteral("odp"),
        QStringLiteral("qel"),
        QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
        QStringLiteral("png"),
        QStringLiteral("gif"),
        QStringLiteral("bmp"),
        QStringLiteral("tif"),
        QStringLiteral("tiff"),
        QStringLiteral("dxf"),
        QStringLiteral("dwg"),
        QStringLiteral("eml"),
    };
    return tipi;
}

// Two passes: the folder's own matching entries first, then its subfolders. The mask does not
// limit the second pass, so "*.pdf" also finds files inside a folder named "atti".
void cercaInCartella(const QString &cartella, const QString &maschera, QStringList &lista, bool ricorsivo)
{
    const QDir::Filters filtri = QDir::AllEntries | QDir::Hidden | QDir::System;
    {
        QDirIterator voci(cartella, filtri);
        while (voci.hasNext()) {
            voci.next();
            const QString nome = voci.fileName();
            if (CorrispondeMaschera(nome, maschera))
                lista.append(unisci(cartella, nome));
        }
    }
    if (!ricorsivo)
        return;
    QDirIterator sottocartelle(cartella, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (sottocartelle.hasNext()) {
        sottocartelle.next();
        // A link may lead back up the tree: it is listed, never entered.
        if (sottocartelle.fileInfo().isSymLink())
            continue;
        cercaInCartella(unisci(cartella, sottocartelle.fileName()), maschera, lista, true);
    }
}

} // namespace

// Refusals throw, but entries that cannot be removed just leave the folder in place without any
// report, so a caller who needs it gone has to check afterwards.
void EliminaCartella(const QString &cCartella, const QString &cRadice)
{
    if (cCartella.trimmed().isEmpty() || cRadice.trimmed().isEmpty())
        throw ValtorError(QStringLiteral("Eliminazione della cartella non consentita: percorso vuoto"));
    const QString cartella = percorsoCanonico(cCartella);
    const QString radice = QDir(cRadice).canonicalPath();
    if (cartella.isEmpty())
        return; // its folder does not exist, nor does it
    if (radice.isEmpty())
        rifiuta(cCartella, QStringLiteral("la cartella \"%1\" non esiste").arg(cRadice));
    // The root is held to the same test, so nothing can be deleted by naming the home folder or
    // "/" as the root.
    if (cartellaProtetta(cartella) || cartellaProtetta(radice))
        rifiuta(cCartella, QStringLiteral("è la radice, la cartella home o una cartella che la contiene"));
    if (!dentroOUguale(cartella, radice))
        rifiuta(cCartella, QStringLiteral("si trova fuori dalla cartella \"%1\"").arg(cRadice));

    const QByteArray percorso = QFile::encodeName(cartella);
    struct stat st { };
    // When lstat fails, st keeps its zeros, S_ISLNK is false and the call ends quietly, as it does
    // for a plain file; a link is refused.
    if (lstat(percorso.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (S_ISLNK(st.st_mode))
            rifiuta(cCartella, QStringLiteral("è un collegamento"));
        return;
    }
    int fd = open(percorso.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        chmod(percorso.constData(), st.st_mode | S_IRWXU);
        fd = open(percorso.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return;
    fchmod(fd, st.st_mode | S_IRWXU);
    const bool vuota = svuota(fd);
    close(fd);
    if (vuota)
        rmdir(percorso.constData());
}

void EliminaCartella(const QString &cCartella, const Configurazione &configurazione)
{
    const QString temporanea = QDir(configurazione.cTempPath).canonicalPath();
    // QDir of an empty string means the current folder, so the setting itself is tested for empty;
    // the call below then refuses it. That call accepts its root as target, so the temporary
    // folder has to be refused here.
    if (!configurazione.cTempPath.isEmpty() && !temporanea.isEmpty() && percorsoCanonico(cCartella) == temporanea)
        rifiuta(cCartella, QStringLiteral("è la cartella temporanea"));
    EliminaCartella(cCartella, configurazione.cTempPath);
}

bool CorrispondeMaschera(const QString &cNome, const QString &cMaschera)
{
    // As on Windows, "*.*" also takes names without a dot.
    if (cMaschera == QLatin1String("*.*"))
        return true;
    return corrisponde(cNome, 0, cMaschera, 0);
}

void CercaFile(const QString &cCartella, const QString &cMaschera, QStringList &lista, bool lRicorsivo)
{
    if (cCartella.isEmpty())
        return;
    cercaInCartella(cCartella, cMaschera, lista, lRicorsivo);
}

bool EsisteCartellaSicura(const QString &cCartella)
{
    return !cCartella.isEmpty() && QFileInfo(cCartella).isDir();
}

bool CreaCartellaSicura(const QString &cCartella)
{
    if (cCartella.isEmpty())
        throw ValtorError(QStringLiteral("Unable to create directory"));
    // The result of mkpath is not used: the check afterwards gives true for a folder that was
    // already there and false when a file holds the name.
    QDir().mkpath(cCartella);
    return QFileInfo(cCartella).isDir();
}

bool EsisteFileSicuro(const QString &cFile)
{
    if (cFile.isEmpty())
        return false;
    const QFileInfo info(cFile);
    return info.exists() && !info.isDir();
}

// With "atto" and "pdf", a free "atto.pdf" is returned at once. If it is in use or a folder, the
// first usable of "atto (1).pdf", "atto (2).pdf" and so on is returned without a question, even
// with lChiedi. The name is not reserved, so another program can take it before the caller writes.
QString NomeFileUscita(const QString &cBase, const QString &cEstensione, bool lSovrascrivi, bool lChiedi)
{
    const QString semplice = cBase + u'.' + cEstensione;
    auto numerato = [&](int n) { return QStringLiteral("%1 (%2).%3").arg(cBase).arg(n).arg(cEstensione); };
    // An output that another program holds keeps its name. An old output is never deleted here: the writers
    // replace it by a rename once the new one is whole.
    auto inUso = [](const QString &cNome) { return EsisteFileSicuro(cNome) && testAccess(cNome) == FileAccess::InUse; };
    auto primoLibero = [&] {
        for (int n = 1;; ++n) {
            const QString nome = numerato(n);
            // With lSovrascrivi an existing numbered file will do unless it is in use or a folder;
            // without it the name must be free.
            if (lSovrascrivi ? !inUso(nome) && !QFileInfo(nome).isDir() : !esisteNome(nome))
                return nome;
        }
    };

    if (!esisteNome(semplice))
        return semplice;
    if (inUso(semplice) || QFileInfo(semplice).isDir())
        return primoLibero();
    if (lSovrascrivi)
        return semplice;
    QString proposta = primoLibero();
    if (lChiedi) {
        const int risposta = ConfermaSiNoAnnulla(
            QStringLiteral("Documento già esistente nel registro documenti. Sovrascrivere? (Premendo NO verrà creato "
                           "il documento \"%1\")")
                .arg(QFileInfo(proposta).completeBaseName()),
            MessageButton::Yes);
        if (risposta == ModalResult::Yes)
            return semplice;
        if (risposta == ModalResult::Cancel)
            return cOperazioneAnnullata;
    }
    return proposta;
}

bool TipoFileApribile(const QString &cFile)
{
    // suffix() is the part after the last dot: "atto.pdf.p7m" is looked up as "p7m", and
    // "atto.pdf.exe" as "exe", which is not in the list.
    return tipiApribili().contains(QFileInfo(cFile).suffix().toLower());
}

void ApriFileAssociato(const QString &cFile, ProvenienzaFile provenienza)
{
    auto errore = [](const QString &testo) { MessaggioErrore(kImpossibileAvviare + kCrLf + testo); };
    if (cFile.trimmed().isEmpty()) {
        errore(QStringLiteral("Percorso del file non valido"));
        return;
    }
    const QFileInfo info(cFile);
    const QString estensione = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    if (!info.exists()) {
        errore(QStringLiteral("File non trovato"));
        return;
    }
    // Files written by the program skip the type list. The parameter defaults to Documento, so a
    // caller that names no source gets the restriction.
    if (provenienza == ProvenienzaFile::Documento && !TipoFileApribile(cFile)) {
        errore(QStringLiteral("Per sicurezza i file di tipo %1 contenuti nei documenti non vengono aperti: "
                              "potrebbero avviare un programma")
                   .arg(estensione.isEmpty() ? QStringLiteral("senza estensione") : estensione.toUpper()));
        return;
    }
    if (!info.isReadable()) {
        errore(QStringLiteral("Accesso al file non consentito"));
        return;
    }
    if (!ShellOpener::current().open(info.absoluteFilePath()))
        NessunProgrammaPerIlFile(info.absoluteFilePath(), estensione);
}

void NessunProgrammaPerIlFile(const QString &cFile, const QString &cEstensione)
{
    // The user is told where the file is, and can open its folder or keep a copy where they like.
    MessageRequest richiesta = MessageRequest::make(MessageKind::Error,
        kImpossibileAvviare + kCrLf + TestoErroreTipoFile(cEstensione) + QStringLiteral(".") + kCrLf + kCrLf
            + QStringLiteral("Il file si trova in:") + kCrLf + QDir::toNativeSeparators(cFile),
        {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}, MessageButton::Cancel);
    // The captions follow the order of the buttons: Yes opens the folder, No saves a copy, Cancel
    // closes. The branches below rely on that order.
    richiesta.captions
        = {QStringLiteral("Apri la &cartella"), QStringLiteral("&Salva una copia ..."), QStringLiteral("&Chiudi")};
    const int risposta = Prompter::current().showMessage(richiesta);
    if (risposta == ModalResult::Yes) {
        if (!ShellOpener::current().open(QFileInfo(cFile).absolutePath()))
            MessaggioErrore(QStringLiteral("Impossibile aprire la cartella \"%1\"")
                                .arg(QDir::toNativeSeparators(QFileInfo(cFile).absolutePath())));
    } else if (risposta == ModalResult::No) {
        const QString cCopia = Prompter::current().saveFileName(QStringLiteral("Salva una copia"),
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath(QFileInfo(cFile).fileName()),
            QStringLiteral("*") + cEstensione);
        if (cCopia.isEmpty() || QFileInfo(cCopia) == QFileInfo(cFile))
            return;
        QFile sorgente(cFile);
        try {
            if (!sorgente.open(QIODevice::ReadOnly))
                throw ValtorError(
                    QStringLiteral("Impossibile leggere il file \"%1\".").arg(QDir::toNativeSeparators(cFile)));
            FileReplacement::writeFile(cCopia, sorgente.readAll());
        } catch (const ValtorError &e) {
            MessaggioErrore(e.message());
        }
    }
}

QString TestoErroreTipoFile(const QString &cEstensione)
{
    const QString estensione = cEstensione.toUpper();
    // No reader is named here: on this platform any desktop program may read the PDF files.
    if (estensione == QLatin1String(".PDF"))
        return QStringLiteral("Nessun programma per aprire i file PDF");
    if (estensione == QLatin1String(".QEL"))
        return QStringLiteral("Penvar non installato correttamente");
    if (estensione == QLatin1String(".RUNO"))
        return QStringLiteral("RU.N.O. II non installato correttamente");
    return QStringLiteral("Nessun programma associato a questo tipo di file (%1)").arg(estensione);
}

bool IsAmministratore(const QString &cFileImpostazioni)
{
    if (cFileImpostazioni.isEmpty())
        return false;
    const QFileInfo info(cFileImpostazioni);
    if (info.exists())
        return !info.isDir() && access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0;
    // A missing file can be written when its nearest existing folder can.
    QString cartella = info.absolutePath();
    // Climbs to the nearest existing ancestor: for /etc/a/b.ini with /etc/a missing, /etc is
    // tested. A path equal to its own parent is the root and ends the loop.
    while (!QFileInfo::exists(cartella)) {
        const QString sopra = QFileInfo(cartella).absolutePath();
        if (sopra == cartella)
            return false;
        cartella = sopra;
    }
    const QFileInfo esistente(cartella);
    if (!esistente.isDir())
        return false;
    return access(QFile::encodeName(esistente.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

QString VersioneProgramma()
{
    const QVersionNumber versione = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    if (versione.isNull())
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(versione.majorVersion())
        .arg(versione.minorVersion())
        .arg(versione.microVersion())
        .arg(versione.segmentCount() > 3 ? versione.segmentAt(3) : 0);
}

bool ProcessoAttivo(const QString &cNomeEseguibile)
{
    const QString cercato = cNomeEseguibile.toUpper();
    if (cercato.isEmpty())
        return false;
    QDirIterator processi(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processi.hasNext()) {
        processi.next();
        bool numero = false;
        processi.fileName().toInt(&numero);
        // In /proc the folders with a numeric name are the processes; the others are skipped.
        if (!numero)
            continue;
        // The exe link of another user's process usually cannot be read, so the first argument of
        // the command line serves as a second source below.
        const QString eseguibile = QFileInfo(processi.filePath() + QStringLiteral("/exe")).symLinkTarget();
        if (!eseguibile.isEmpty() && QFileInfo(eseguibile).fileName().toUpper() == cercato)
            return true;
        QFile riga(processi.filePath() + QStringLiteral("/cmdline"));
        if (riga.open(QIODevice::ReadOnly)) {
            const QByteArray argomenti = riga.read(4096);
            // Zero bytes separate the arguments, and the first is the program as it was started.
            // Kernel threads have an empty command line and match nothing here.
            const QString primo = QFile::decodeName(argomenti.left(argomenti.indexOf('\0')));
            if (!primo.isEmpty() && QFileInfo(primo).fileName().toUpper() == cercato)
                return true;
        }
    }
    return false;
}

QString FileInCartella(const QString &cCartella, const QString &cNome)
{
    const QDir cartella(cCartella);
    const QString esatto = cartella.filePath(cNome);
    // The exact name wins, so with "Dati" and "DATI" both present a request for "DATI" does not
    // depend on the listing; otherwise the first match in the listing is taken.
    if (QFileInfo::exists(esatto))
        return esatto;
    const QStringList voci = cartella.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &voce : voci) {
        if (voce.compare(cNome, Qt::CaseInsensitive) == 0)
            return cartella.filePath(voce);
    }
    return esatto;
}
