/*
 * Writes and reads dataset files for upgrade tests, takes snapshots of whole folders, and checks
 * that an upgrade stopped at a write can be started again and reach the same state. Snapshots,
 * ageing and copying share one sorted recursive file listing and, where a path is kept, make it
 * relative to the root, so two folders can be compared directly. The interruption check first
 * counts the writes through the upgrade write hook, then fails them one at a time on fresh copies.
 */
#include "upgradetestsupport.h"

#include "platform/core/valtorerror.h"
#include "platform/richtext/rtfwriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace upgradetest {

void writeTable(const QString &path, const QList<FieldDef> &fields, const QList<QVariantMap> &rows, PacketFormat format)
{
    ClientDataSet d;
    d.setFieldDefs(fields);
    d.createDataSet();
    for (const QVariantMap &row : rows) {
        d.append();
        for (auto it = row.begin(); it != row.end(); ++it)
            d.fieldByName(it.key()).setValue(it.value());
        d.post();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    d.saveToFile(path, format);
}

QStringList fieldText(const QString &path)
{
    ClientDataSet d;
    d.loadFromFile(path);
    QStringList fields;
    for (int i = 0; i < d.fieldCount(); ++i)
        fields
            << QStringLiteral("%1 %2 %3").arg(d.field(i).name()).arg(int(d.field(i).dataType())).arg(d.field(i).size());
    // Sorting makes two tables with the same fields compare equal even when the fields are stored
    // in a different order.
    fields.sort();
    return fields;
}

QVariantList column(const QString &path, const QString &field)
{
    ClientDataSet d;
    d.loadFromFile(path);
    QVariantList values;
    for (d.first(); !d.eof(); d.next())
        values << d.fieldByName(field).value();
    return values;
}

namespace {

QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden files are included so that leftovers with a dot name show up in snapshots too. The
    // iterator gives no fixed order, hence the sort below.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

QMap<QString, QByteArray> contents(const QString &root)
{
    QMap<QString, QByteArray> result;
    for (const QString &path : filesUnder(root)) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        result.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return result;
}

QMap<QString, QDateTime> modificationTimes(const QString &root)
{
    QMap<QString, QDateTime> result;
    for (const QString &path : filesUnder(root))
        result.insert(QDir(root).relativeFilePath(path), QFileInfo(path).lastModified());
    return result;
}

void ageFiles(const QString &root)
{
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    for (const QString &path : filesUnder(root)) {
        QFile f(path);
        // Changing the time needs an open file, and ReadWrite opens it without truncating it as
        // WriteOnly would. A failed assertion leaves the remaining files as they were.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &path : filesUnder(from)) {
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so a file already present in the target folder fails the
        // test and ends the copy there.
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

QString rtf(const QString &text)
{
    QTextDocument document;
    document.setPlainText(text);
    return QString::fromLatin1(RtfWriter::write(document));
}

void writeTree(const QString &path, const QList<Node> &nodes)
{
    QList<QVariantMap> rows;
    for (const Node &n : nodes) {
        rows << QVariantMap {{"IDUNICO", n.id}, {"PADRE", n.padre}, {"ORDINE", n.ordine}, {"TIPONODO", n.tipo},
            {"DESCRIZIONE", n.titolo}, {"TESTO", n.testo.isEmpty() ? rtf(n.titolo) : n.testo}, {"DASTAMPARE", true},
            {"CODARTICOLO", n.articolo}};
    }
    writeTable(path,
        {{"IDUNICO", ftAutoInc}, {"PADRE", ftInteger}, {"ORDINE", ftInteger}, {"TIPONODO", ftInteger},
            {"DESCRIZIONE", ftWideString, 150}, {"TESTO", ftMemo}, {"DASTAMPARE", ftBoolean},
            {"CODARTICOLO", ftInteger}},
        rows, PacketFormat::XmlUtf8);
}

QList<Node> readTree(const QString &path)
{
    ClientDataSet d;
    d.loadFromFile(path);
    QList<Node> nodes;
    for (d.first(); !d.eof(); d.next()) {
        // The values are positional and must follow the order of Node's members, where articolo
        // comes before testo.
        nodes << Node {d.fieldByName("IDUNICO").asLargeInt(), d.fieldByName("PADRE").asLargeInt(),
            d.fieldByName("ORDINE").asLargeInt(), d.fieldByName("TIPONODO").asLargeInt(),
            d.fieldByName("DESCRIZIONE").asString(), d.fieldByName("CODARTICOLO").value(),
            d.fieldByName("TESTO").asString()};
    }
    return nodes;
}

Node byTitle(const QList<Node> &nodes, const QString &title)
{
    for (const Node &n : nodes) {
        if (n.titolo == title)
            return n;
    }
    // The failure is not fatal: the test goes on with a default node whose id is 0.
    ADD_FAILURE() << "no node " << title.toStdString();
    return {};
}

bool hasTitle(const QList<Node> &nodes, const QString &title)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.titolo == title; });
}

FailingWrite::FailingWrite(int failAt)
    : m_failAt(failAt)
{
    // The hook keeps a pointer to this object, so nested objects must end in reverse order for the
    // right hook to come back.
    m_previous = setUpgradeWriteHook([this](const QString &path) {
        // The name is recorded before the check, so the failing write counts as well. With failAt
        // 2 the first call passes, the second throws and a third passes again.
        m_files << QFileInfo(path).fileName();
        if (int(m_files.size()) == m_failAt)
            throw ValtorError(QStringLiteral("Disco pieno"));
    });
}

FailingWrite::~FailingWrite()
{
    setUpgradeWriteHook(m_previous);
}

QStringList expectInterruptedRunsComplete(
    const QString &original, const QString &scratch, const std::function<void(const QString &copy)> &upgrade)
{
    const QString whole = scratch + QStringLiteral("/whole");
    copyFolder(original, whole);
    QStringList writes;
    {
        FailingWrite counter(0);
        upgrade(whole);
        writes = counter.files();
    }
    const QMap<QString, QByteArray> reference = contents(whole);
    for (int failAt = 1; failAt <= int(writes.size()); ++failAt) {
        SCOPED_TRACE(QStringLiteral("write %1 of %2 fails: %3")
                         .arg(failAt)
                         .arg(writes.size())
                         .arg(writes[failAt - 1])
                         .toStdString());
        const QString run = scratch + QStringLiteral("/run%1").arg(failAt);
        copyFolder(original, run);
        {
            FailingWrite failing(failAt);
            EXPECT_THROW(upgrade(run), ValtorError);
        }
        // The second run starts from whatever the interrupted one left, with the earlier hook back
        // in place.
        upgrade(run);
        // The maps are compared whole, so a leftover temporary file fails the check just as a
        // missing or different one does; modification times are not compared.
        EXPECT_EQ(contents(run), reference);
    }
    return writes;
}

} // namespace upgradetest
