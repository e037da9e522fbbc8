#pragma once

#include "platform/core/valtorerror.h"

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// A failed registry write (read-only access, a file that cannot be written).
class RegistryError : public ValtorError {
public:
    using ValtorError::ValtorError;
};

// The two registry roots the program uses.
enum class RegistryRoot {
    LocalMachine, // machine-wide settings: $XDG_CONFIG_DIRS (first entry), default /etc/xdg
    CurrentUser, // the user's settings: $XDG_CONFIG_HOME, default ~/.config
};

// Registry keys and string values kept in one INI file per root. A key path such as
// "\SOFTWARE\Brontel\vtrVezor" becomes the group "SOFTWARE/Brontel/vtrVezor". A key exists when it holds
// values or subkeys, or was created empty. Missing keys make openKey() return false; a missing value
// reads as an empty text, as the callers expect.
class Registry {
public:
    enum class Access { ReadOnly, ReadWrite };

    explicit Registry(RegistryRoot root, Access access = Access::ReadWrite);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Full path of the file that holds a root.
    static QString filePath(RegistryRoot root);

    RegistryRoot root() const { return m_root; }
    Access access() const { return m_access; }
    // True when this root's file can be written (it, or the folder it would be created in, is writable).
    static bool isWritable(RegistryRoot root);

    bool keyExists(const QString &key) const;
    // Makes key the current key. Without create a missing key is not opened and false is returned;
    // with create it is made (a write, so read-only access throws RegistryError).
    bool openKey(const QString &key, bool create);
    void closeKey();
    QString currentKey() const { return m_currentKey; }
    // Creates a key without opening it; false when it already existed.
    bool createKey(const QString &key);
    // Removes a key with its values and subkeys; false when it did not exist.
    bool deleteKey(const QString &key);

    // Values of the current key.
    bool valueExists(const QString &name) const;
    QString readString(const QString &name) const;
    void writeString(const QString &name, const QString &value);
    bool deleteValue(const QString &name);
    QStringList valueNames() const;
    QStringList keyNames() const;

private:
    static QString groupOf(const QString &key);
    QString resolve(const QString &key, bool *exists) const;
    QString valueKey(const QString &name) const;
    void requireWrite(const QString &key) const;
    void commit(const QString &key);

    RegistryRoot m_root;
    Access m_access;
    QString m_currentKey; // group path, empty for the root
    std::unique_ptr<QSettings> m_settings;
};
