/*
 * Installs the shipped folders Sistema, Testi and Comune into the user's data folder and records
 * in the registry where the program finds them. forBuild works out the paths, then runSetup
 * compares each shipped file with the user's copy and with the hash noted at installation, to tell
 * files it may replace from files the user has changed or deleted. Settings come last, and one
 * that already names an existing folder is left alone. SetupResult gathers what was done, and a
 * file or folder failure ends the run with a ValtorError.
 */
#include "usersetup.h"

#include "platform/core/userhomes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Installed copies and the hash each had when it was installed, one line each: hash, blank, path.
const QString kInstalledList = QStringLiteral(".installati");

QString xdgDir(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative path counts as unset, as the XDG rules ask. The fallback must start with a slash,
    // because it is joined straight to the home path.
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? QDir::homePath() + fallback : value;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ValtorError(QStringLiteral("Impossibile leggere il file %1.").arg(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    // Hex text holds no blank, which lets readInstalled split its lines at the first one.
    return hash.result().toHex();
}

QMap<QString, QByteArray> readInstalled(const QString &path)
{
    QMap<QString, QByteArray> installed;
    QFile file(path);
    // Without a readable list, as on a first run, the map is empty: files missing from the target
    // are then copied, identical ones noted and differing ones kept.
    if (!file.open(QIODevice::ReadOnly))
        return installed;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0)
            installed.insert(QString::fromUtf8(line.mid(blank + 1)), line.left(blank));
    }
    return installed;
}

void writeInstalled(const QString &path, const QMap<QString, QByteArray> &installed)
{
    // The old list stays in place until commit, which also fails if an earlier write did; hence
    // the writes are not checked one by one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ValtorError(QStringLiteral("Impossibile scrivere il file %1.").arg(path));
    for (auto it = installed.cbegin(); it != installed.cend(); ++it)
        file.write(it.value() + ' ' + it.key().toUtf8() + '\n');
    if (!file.commit())
        throw ValtorError(QStringLiteral("Impossibile scrivere il file %1.").arg(path));
}

// Copies through a temporary file in the target's folder, so the target is always whole.
void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw ValtorError(QStringLiteral("Impossibile leggere il file %1.").arg(from));
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        throw ValtorError(QStringLiteral("Impossibile creare la cartella di %1.").arg(to));
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
        throw ValtorError(QStringLiteral("Impossibile copiare il file %1 in %2.").arg(from, to));
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw ValtorError(QStringLiteral("Impossibile creare la cartella %1.").arg(path));
}

// The value the program reads: the user's own, else the machine-wide one unless it lies in another user's home.
std::pair<QString, RegistryRoot> currentSetting(const QString &key, const QString &name, const QStringList &otherHomes)
{
    for (const RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        Registry registry(root, Registry::Access::ReadOnly);
        if (!registry.openKey(key, false))
            continue;
        const QString value = registry.readString(name);
        if (value.isEmpty() || (root == RegistryRoot::LocalMachine && IsInHomeOf(value, otherHomes)))
            continue;
        return {value, root};
    }
    // With no setting found, the root in this pair means nothing, so callers must test the string.
    return {};
}

void writeSetting(RegistryRoot root, const QString &key, const QString &name, const QString &folder,
    const SetupOptions &options, SetupResult &result)
{
    const auto [current, from] = currentSetting(key, name, options.otherHomes);
    // A value whose folder exists is kept, whichever root it came from, and reported as not
    // written. One that points to a folder since removed is replaced below, in the given root.
    if (!current.isEmpty() && QFileInfo(current).isDir()) {
        result.folders << FolderSetting {name, current, from, false};
        return;
    }
    Registry registry(root);
    registry.openKey(key, true);
    const QString value = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    registry.writeString(name, value);
    result.folders << FolderSetting {name, value, root, true};
    result.settingsWritten << name;
}

} // namespace

SetupOptions SetupOptions::forBuild(const QString &buildDir)
{
    SetupOptions options;
    const QDir build(QFileInfo(buildDir).absoluteFilePath());
    options.shippedDir = build.filePath(QStringLiteral("share/valtor"));
    options.binDir = build.filePath(QStringLiteral("src/app"));
    options.userDataDir = xdgDir("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/valtor");
    options.tempDir = xdgDir("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/valtor");
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    options.documentsDir = documents + QStringLiteral("/Valtor");
    options.otherHomes = OtherUsersHomes();
    return options;
}

SetupResult runSetup(const SetupOptions &options)
{
    SetupResult result;
    const QDir shipped(options.shippedDir);
    // Checked before the first folder is made, so a run without a finished build creates nothing.
    if (!shipped.exists(QStringLiteral("Sistema")))
        throw ValtorError(QStringLiteral("Cartelle di sistema non trovate in %1: compilare prima il programma.")
                              .arg(options.shippedDir));
    makeFolder(options.userDataDir);
    const QDir user(options.userDataDir);
    const QString listPath = user.filePath(kInstalledList);
    QMap<QString, QByteArray> installed = readInstalled(listPath);

    for (const QString &folder : {QStringLiteral("Sistema"), QStringLiteral("Testi"), QStringLiteral("Comune")}) {
        makeFolder(user.filePath(folder));
        QDirIterator it(shipped.filePath(folder), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo source(it.next());
            const QString relative = shipped.relativeFilePath(source.absoluteFilePath());
            const QString target = user.filePath(relative);
            // Tested before isDir, which follows links and would take a link to a folder for a
            // folder.
            if (source.isSymLink())
                continue;
            if (source.isDir()) {
                makeFolder(target);
                continue;
            }
            const QByteArray shippedHash = fileHash(source.absoluteFilePath());
            const QFileInfo existing(target);
            if (!existing.exists()) {
                if (installed.contains(relative))
                    continue; // the user deleted it
                copyFile(source.absoluteFilePath(), target);
                installed.insert(relative, shippedHash);
                result.copied << relative;
                continue;
            }
            if (!existing.isFile() || existing.isSymLink()) {
                result.kept << relative;
                continue;
            }
            // Three hashes decide. Recorded A, current A, shipped B: untouched since installation,
            // so B is copied and recorded. Recorded A, current C, shipped B: changed by the user,
            // so it is kept and A stays recorded. A file not in the list gives an empty recorded
            // value, which matches no hash, so it is kept unless identical to the shipped one.
            const QByteArray currentHash = fileHash(target);
            if (currentHash == shippedHash) {
                // Recorded even if this setup did not copy the file, so that a later shipped
                // version can replace it while it stays unchanged.
                installed.insert(relative, shippedHash);
            } else if (installed.value(relative) == currentHash) {
                copyFile(source.absoluteFilePath(), target);
                installed.insert(relative, shippedHash);
                result.updated << relative;
            } else {
                result.kept << relative;
            }
        }
    }
    // After an error in the loop the old list remains; the next run finds the files already copied
    // identical to the shipped ones and notes them then.
    writeInstalled(listPath, installed);
    makeFolder(options.tempDir);
    QFile::setPermissions(options.tempDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeFolder(options.documentsDir);

    const QString product = QStringLiteral("\\SOFTWARE\\Brontel\\vtrVezor");
    // The machine-wide root is used for BinPath alone, and only when it can be written; the other
    // settings go to the current user.
    const RegistryRoot program
        = Registry::isWritable(RegistryRoot::LocalMachine) ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    const RegistryRoot own = RegistryRoot::CurrentUser;
    writeSetting(program, product, QStringLiteral("BinPath"), options.binDir, options, result);
    writeSetting(own, product, QStringLiteral("TempPath"), options.tempDir, options, result);
    writeSetting(own, product, QStringLiteral("TestiPath"), user.filePath(QStringLiteral("Testi")), options, result);
    writeSetting(own, product, QStringLiteral("DataPath"), options.documentsDir, options, result);
    writeSetting(own, product, QStringLiteral("SystemPath"), user.filePath(QStringLiteral("Sistema")), options, result);
    writeSetting(own, QStringLiteral("\\SOFTWARE\\Brontel"), QStringLiteral("CommonPath"),
        user.filePath(QStringLiteral("Comune")), options, result);
    return result;
}
