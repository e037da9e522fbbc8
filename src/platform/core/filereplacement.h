#pragma once

#include <QByteArray>
#include <QString>

// Writes a file under a temporary name beside its target and moves it into place on commit(), so that a
// failed write never leaves a half-written target nor touches the previous file. The temporary goes when the
// object is destroyed without commit().
class FileReplacement {
public:
    // Creates the temporary file (empty); throws ValtorError when the target's folder cannot take it.
    explicit FileReplacement(const QString &target);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    const QString &target() const { return m_target; }
    const QString &temporaryPath() const { return m_temporary; }

    // Flushes the temporary to disk and renames it over the target in one step; throws ValtorError.
    void commit();

    // Writes data as the whole new content of target through a replacement: a write that fails (a full disk
    // included) throws ValtorError naming the file and leaves the old file whole.
    static void writeFile(const QString &target, const QByteArray &data);

    // Flushes the folder that holds path, so that a rename into it survives a power cut; throws ValtorError.
    static void syncFolderOf(const QString &path);

private:
    QString m_target;
    QString m_temporary;
    bool m_committed = false;
};
