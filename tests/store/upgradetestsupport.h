#pragma once

#include "platform/dataset/clientdataset.h"
#include "store/ricostruzionetabella.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Helpers of the upgrade tests: tables and report trees of older layouts written by hand, snapshots of
// folders, and a write that fails on demand.
namespace upgradetest {

// Writes a table with these fields and rows (values by field name; an IDUNICO given is stored as it is).
void writeTable(const QString &path, const QList<FieldDef> &fields, const QList<QVariantMap> &rows,
    PacketFormat format = PacketFormat::Binary);
// The fields as "NAME type size", sorted.
QStringList fieldText(const QString &path);
// A column in stored order.
QVariantList column(const QString &path, const QString &field);

// Every file under a folder (relative path) with its content, and with its modification time.
QMap<QString, QByteArray> contents(const QString &root);
QMap<QString, QDateTime> modificationTimes(const QString &root);
// Moves the modification time of every file under the folder into the past.
void ageFiles(const QString &root);
void copyFolder(const QString &from, const QString &to);

// A report-tree node as the tests write and read it.
struct Node {
    qint64 id = 0;
    qint64 padre = 0;
    qint64 ordine = 0;
    qint64 tipo = 0;
    QString titolo;
    QVariant articolo = {};
    QString testo = {}; // empty: an RTF text made from the title
};
void writeTree(const QString &path, const QList<Node> &nodes);
QList<Node> readTree(const QString &path);
// The node with this title; a failed test when there is none.
Node byTitle(const QList<Node> &nodes, const QString &title);
bool hasTitle(const QList<Node> &nodes, const QString &title);
QString rtf(const QString &text);

// Makes the n-th file the upgrades put in place fail (1-based; 0 never); records them all.
class FailingWrite {
public:
    explicit FailingWrite(int failAt);
    ~FailingWrite();
    FailingWrite(const FailingWrite &) = delete;
    FailingWrite &operator=(const FailingWrite &) = delete;
    const QStringList &files() const { return m_files; }

private:
    int m_failAt;
    QStringList m_files;
    UpgradeWriteHook m_previous;
};

// Runs the upgrade on a copy of the original folder and records its writes; then, for each write, on a fresh
// copy: the upgrade failing at that write, then a whole one, which must leave the files the uninterrupted run
// left. Returns the writes.
QStringList expectInterruptedRunsComplete(
    const QString &original, const QString &scratch, const std::function<void(const QString &copy)> &upgrade);

} // namespace upgradetest
