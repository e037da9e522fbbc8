#pragma once

#include "archiveerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Caps on what an archive may unpack, against archives made to fill the disk.
struct ZipLimits {
    qint64 maxMemberSize = qint64(4) << 30;
    qint64 maxTotalSize = qint64(16) << 30;
    int maxMembers = 100000;
    // A member larger than ratioFrom that unpacks to more than maxRatio times its packed size is refused:
    // real files, even tables of many empty rows, pack far less.
    qint64 ratioFrom = qint64(16) << 20;
    qint64 maxRatio = 200;
};

// The file name a member lands under: the bare name, without folders or drive. Empty for folder entries.
// Throws ArchiveError when the bare name is ".", "..", or holds control characters.
QString zipMemberFileName(const QString &memberName);

// Every member of a ZIP package (an office file) under its full name, in archive order, within the limits.
// The names are only keys here, never paths on disk. Throws ArchiveError.
std::vector<std::pair<QString, QByteArray>> readZipPackage(const QString &archivePath, const ZipLimits &limits = {});

// Reads a ZIP archive. The directory is read, and every member name checked, on construction: a damaged
// archive or a hostile name fails there, before anything is written.
class ZipReader {
public:
    explicit ZipReader(const QString &archivePath, const ZipLimits &limits = {});
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Bare names of the file members, in archive order.
    QStringList fileNames() const;
    qint64 totalSize() const { return m_totalSize; }

    // Writes every file member into folder under its bare name (a later member of the same name wins),
    // after checking that the folder's disk has room for them all. Files get ordinary permissions. On failure the files
    // written so far are removed and ArchiveError is thrown. progress gets a percentage 0 to 100.
    void extractAll(const QString &folder, const std::function<void(int)> &progress = {});

private:
    struct Member {
        quint64 index;
        QString fileName;
        qint64 size;
    };
    void readDirectory(const ZipLimits &limits);
    [[noreturn]] void fail(const QString &detail) const;

    QString m_path;
    struct zip *m_zip = nullptr;
    std::vector<Member> m_members;
    qint64 m_totalSize = 0;
};

// Writes a ZIP archive. Members are deflated at the normal level, or stored when deflating would not make
// them smaller (pictures and other compressed formats are stored without trying). Nothing is on disk under
// archivePath until commit() succeeds.
class ZipWriter {
public:
    explicit ZipWriter(const QString &archivePath);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void addFile(const QString &memberName, const QString &filePath);
    // A member from memory, deflated.
    void addData(const QString &memberName, const QByteArray &data);
    void commit();

    // Whether a file is worth deflating: false for known compressed formats and for content whose sample
    // does not shrink.
    static bool worthDeflating(const QString &filePath);

private:
    [[noreturn]] void fail(const QString &detail);
    // Adds the source as the member (taking it over) and returns its index.
    long long addSource(const QString &memberName, struct zip_source *source);

    QString m_path;
    struct zip *m_zip = nullptr;
};
