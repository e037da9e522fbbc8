/*
 * Stores a tree of keys and text values in one INI file per root through QSettings, matching key
 * parts and value names without regard to case. A key path is first resolved to a group in the
 * spelling the file already has; the value calls then work on the current key, which openKey sets
 * and closeKey returns to the root. A change goes through requireWrite, the edit and commit, in
 * that order. An empty marker value keeps a key without values in existence and is left out of
 * valueNames.
 */
#include "registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Marks a key that was created without values, so that it still exists in the file.
const QString kKeyMarker = QStringLiteral("~key");

QString relativeFile()
{
    return QStringLiteral("valtor/registry.ini");
}

// The root is the empty group, so an empty side must add no slash.
QString joinGroup(const QString &parent, const QString &child)
{
    if (parent.isEmpty())
        return child;
    if (child.isEmpty())
        return parent;
    return parent + QLatin1Char('/') + child;
}

// The existing spelling of name among names, ignoring case as the Windows registry does; name itself when
// there is none.
QString existingSpelling(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return name;
}

} // namespace

Registry::Registry(RegistryRoot root, Access access)
    : m_root(root)
    , m_access(access)
    , m_settings(std::make_unique<QSettings>(filePath(root), QSettings::IniFormat))
{
}

Registry::~Registry() = default;

QString Registry::filePath(RegistryRoot root)
{
    if (root == RegistryRoot::CurrentUser) {
        QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The XDG rules ask for relative paths to be ignored, so one counts as unset.
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            home = QDir::homePath() + QStringLiteral("/.config");
        return QDir(home).filePath(relativeFile());
    }
    QStringList dirs;
    for (const QString &d : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d))
            dirs << d;
    }
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    // The first folder that already holds the file wins; without one the first folder is where it
    // will be created. For "/a:/b" with the file only in /b the result lies in /b, with the file
    // in neither it lies in /a.
    for (const QString &d : dirs) {
        const QString candidate = QDir(d).filePath(relativeFile());
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QDir(dirs.first()).filePath(relativeFile());
}

bool Registry::isWritable(RegistryRoot root)
{
    QFileInfo file(filePath(root));
    if (file.exists())
        return file.isFile() && file.isWritable();
    // The file would be created: the nearest existing path above it decides, and must be a folder.
    QString path = file.absolutePath();
    for (;;) {
        const QFileInfo info(path);
        if (info.exists())
            return info.isDir() && info.isWritable();
        // The parent of the topmost folder is that folder itself, which ends the climb.
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return false;
        path = parent;
    }
}

// Both kinds of slash separate and empty parts vanish: "\A\\B/C" becomes "A/B/C". The leading
// backslash is lost here, so resolve tests it on the key as given.
QString Registry::groupOf(const QString &key)
{
    QStringList parts
        = QString(key).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

// Walks the path level by level from the root, or from the current key when there is no leading
// backslash, and takes over the stored spelling of each part. With only "Software" stored,
// "\SOFTWARE\New\Sub" gives "Software/New/Sub" and exists false. An empty path gives the starting
// group and counts as existing.
QString Registry::resolve(const QString &key, bool *exists) const
{
    QString group = key.startsWith(QLatin1Char('\\')) ? QString() : m_currentKey;
    bool found = true;
    for (const QString &part : groupOf(key).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QStringList children;
        if (found) {
            m_settings->beginGroup(group);
            children = m_settings->childGroups();
            m_settings->endGroup();
        }
        // Below a missing part children is empty, so the remaining parts keep the spelling of the
        // caller.
        const QString spelled = existingSpelling(children, part);
        found = found && children.contains(spelled);
        group = joinGroup(group, spelled);
    }
    if (exists)
        *exists = found;
    return group;
}

bool Registry::keyExists(const QString &key) const
{
    bool exists = false;
    resolve(key, &exists);
    return exists;
}

bool Registry::openKey(const QString &key, bool create)
{
    bool exists = false;
    const QString group = resolve(key, &exists);
    if (!exists) {
        if (!create)
            return false;
        requireWrite(key);
        // QSettings lists a group only while something is stored in it; without the marker the new
        // key would not be found again.
        m_settings->setValue(joinGroup(group, kKeyMarker), QString());
        commit(key);
    }
    // Set after the write, so a RegistryError leaves the former key current.
    m_currentKey = group;
    return true;
}

void Registry::closeKey()
{
    m_currentKey.clear();
}

bool Registry::createKey(const QString &key)
{
    bool exists = false;
    const QString group = resolve(key, &exists);
    if (exists)
        return false;
    requireWrite(key);
    m_settings->setValue(joinGroup(group, kKeyMarker), QString());
    commit(key);
    return true;
}

bool Registry::deleteKey(const QString &key)
{
    bool exists = false;
    const QString group = resolve(key, &exists);
    // The root is refused: QSettings takes an empty name in remove() as everything in the group.
    if (group.isEmpty() || !exists)
        return false;
    requireWrite(key);
    m_settings->remove(group);
    // The parent stays, as in the registry, even when the deleted key was all it held.
    const int slash = group.lastIndexOf(QLatin1Char('/'));
    // Deleting "A/B/C" marks "A/B"; a top-level key has no parent to mark.
    if (slash > 0)
        m_settings->setValue(joinGroup(group.left(slash), kKeyMarker), QString());
    // The slash in the test keeps "A/BC" current when "A/B" is deleted.
    if (m_currentKey == group || m_currentKey.startsWith(group + QLatin1Char('/')))
        m_currentKey.clear();
    commit(key);
    return true;
}

// Finds the stored spelling, so writing "path" replaces an existing "Path" instead of adding a
// second value. An unknown name is used as given.
QString Registry::valueKey(const QString &name) const
{
    m_settings->beginGroup(m_currentKey);
    const QString spelled = existingSpelling(m_settings->childKeys(), name);
    m_settings->endGroup();
    return joinGroup(m_currentKey, spelled);
}

bool Registry::valueExists(const QString &name) const
{
    if (name == kKeyMarker)
        return false;
    return m_settings->contains(valueKey(name));
}

QString Registry::readString(const QString &name) const
{
    if (!valueExists(name))
        return QString();
    const QVariant value = m_settings->value(valueKey(name));
    // An unquoted value with commas, written by hand, reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void Registry::writeString(const QString &name, const QString &value)
{
    requireWrite(m_currentKey);
    m_settings->setValue(valueKey(name), value);
    commit(m_currentKey);
}

bool Registry::deleteValue(const QString &name)
{
    if (!valueExists(name))
        return false;
    requireWrite(m_currentKey);
    m_settings->remove(valueKey(name));
    // The value may have been the last one; the marker keeps the key alive.
    m_settings->setValue(joinGroup(m_currentKey, kKeyMarker), QString());
    commit(m_currentKey);
    return true;
}

QStringList Registry::valueNames() const
{
    m_settings->beginGroup(m_currentKey);
    QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    names.removeAll(kKeyMarker);
    return names;
}

QStringList Registry::keyNames() const
{
    m_settings->beginGroup(m_currentKey);
    const QStringList names = m_settings->childGroups();
    m_settings->endGroup();
    return names;
}

// Runs before the settings are touched, so a read-only object has no pending change that QSettings
// could write later.
void Registry::requireWrite(const QString &key) const
{
    if (m_access == Access::ReadOnly) {
        throw RegistryError(QStringLiteral("La chiave di registro \\%1 è aperta in sola lettura.")
                                .arg(groupOf(key).replace(QLatin1Char('/'), QLatin1Char('\\'))));
    }
}

// Writes the change out at once. setValue and remove report no failure themselves, so the status
// is read after sync(); key serves the message alone.
void Registry::commit(const QString &key)
{
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        throw RegistryError(QStringLiteral("Impossibile scrivere la chiave di registro \\%1 nel file %2.")
                                .arg(groupOf(key).replace(QLatin1Char('/'), QLatin1Char('\\')),
                                    QDir::toNativeSeparators(m_settings->fileName())));
    }
}
