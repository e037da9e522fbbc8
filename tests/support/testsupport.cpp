/*
 * Gives tests control over what normally lies outside them: the file size limit, message and file
 * dialogs, modal windows, external programs and user input. The guard objects install themselves
 * on construction and put the previous state back on destruction, so nested ones must end in
 * reverse order. The scripted prompter answers from queues filled beforehand and records what it
 * was asked, so its dialogs do not wait for a user.
 */
#include "testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

struct SimulatedFullDisk::Saved {
    rlimit limit {};
    struct sigaction action { };
};

SimulatedFullDisk::SimulatedFullDisk(qint64 nBytes)
    : m_saved(new Saved)
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Going over the limit raises SIGXFSZ, which by default ends the process. It must be ignored
    // before the limit drops, so that a write fails with an error instead.
    sigaction(SIGXFSZ, &ignore, &m_saved->action);
    getrlimit(RLIMIT_FSIZE, &m_saved->limit);
    rlimit limit = m_saved->limit;
    // Only the soft limit changes, which an unprivileged process may raise again up to the hard
    // one. It holds for each file the process writes: with 1000, one file can grow to 1000 bytes,
    // whatever the others hold.
    limit.rlim_cur = rlim_t(nBytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

SimulatedFullDisk::~SimulatedFullDisk()
{
    // The limit goes back first, so that no write meets the low limit once the saved signal action
    // is in force again.
    setrlimit(RLIMIT_FSIZE, &m_saved->limit);
    sigaction(SIGXFSZ, &m_saved->action, nullptr);
    delete m_saved;
}

TempFolder::TempFolder()
{
    m_dir.setAutoRemove(true);
}

QString TempFolder::write(const QString &name, const QByteArray &content) const
{
    const QString full = filePath(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return full;
}

QByteArray TempFolder::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList TempFolder::fileNames() const
{
    return QDir(path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString sourcePath(const QString &relative)
{
    QString root = qEnvironmentVariable("VALTOR_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(VALTOR_SOURCE_DIR_DEFAULT);
    return QDir(root).filePath(relative);
}

QString qpdfCheck(const QString &file)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    if (!qpdf.waitForFinished(60000))
        return QStringLiteral("qpdf did not run: ") + qpdf.errorString();
    // 0 passes, 3 passes with warnings, 2 is an error.
    if (qpdf.exitStatus() == QProcess::NormalExit && (qpdf.exitCode() == 0 || qpdf.exitCode() == 3))
        return QString();
    return QString::fromLocal8Bit(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}

ScriptedPrompter::ScriptedPrompter()
    : m_previous(&Prompter::current())
{
    Prompter::setCurrent(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Passing nullptr avoids putting back a pointer to the object being destroyed.
    Prompter::setCurrent(m_previous == this ? nullptr : m_previous);
}

QStringList ScriptedPrompter::messageTexts() const
{
    QStringList texts;
    for (const MessageRequest &m : m_messages)
        texts << m.text;
    return texts;
}

void ScriptedPrompter::clear()
{
    // Answers still queued are kept for later dialogs; what goes is the record of messages,
    // captions and beeps.
    m_messages.clear();
    m_dialogCaptions.clear();
    m_beeps = 0;
}

int ScriptedPrompter::showMessage(const MessageRequest &request)
{
    m_messages << request;
    // A queued answer comes first, then the request's default button, then Ok; each message uses
    // up one queued answer.
    if (!m_messageAnswers.empty()) {
        const int answer = m_messageAnswers.front();
        m_messageAnswers.pop_front();
        return answer;
    }
    if (request.defaultButton)
        return modalResultOf(*request.defaultButton);
    return ModalResult::Ok;
}

// Text, open, save, folder and picture dialogs all draw on this one queue, so answers must be
// queued in the order the dialogs appear. The caption is recorded even with no answer left; the
// null string then stands for a cancelled dialog.
QString ScriptedPrompter::nextText(const QString &caption)
{
    m_dialogCaptions << caption;
    if (m_textAnswers.empty())
        return {};
    const QString answer = m_textAnswers.front();
    m_textAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompter::inputText(const QString &title, const QString &, const QString &)
{
    // Read before nextText() takes the answer: with a single one queued, the queue is empty
    // afterwards. A queued null string means cancel, while an empty but non-null one is returned
    // as text.
    const bool had = !m_textAnswers.empty();
    const QString text = nextText(title);
    if (!had || text.isNull())
        return std::nullopt;
    return text;
}

QString ScriptedPrompter::openFileName(const QString &caption, const QString &folder, const QString &)
{
    m_dialogFolders << folder;
    return nextText(caption);
}

QStringList ScriptedPrompter::openFileNames(const QString &caption, const QString &, const QString &)
{
    m_dialogCaptions << caption;
    if (m_filesAnswers.empty())
        return {};
    const QStringList answer = m_filesAnswers.front();
    m_filesAnswers.pop_front();
    return answer;
}

QString ScriptedPrompter::saveFileName(const QString &caption, const QString &fileName, const QString &)
{
    m_dialogFolders << fileName;
    return nextText(caption);
}

QString ScriptedPrompter::existingFolder(const QString &caption, const QString &)
{
    return nextText(caption);
}

QString ScriptedPrompter::pictureFileName(const QString &caption, const QString &folder)
{
    m_dialogFolders << folder;
    return nextText(caption);
}

int ScriptedPrompter::chooseItem(const QString &title, const QString &, const QStringList &, int)
{
    m_dialogCaptions << title;
    if (m_choiceAnswers.empty())
        return -1;
    const int answer = m_choiceAnswers.front();
    m_choiceAnswers.pop_front();
    return answer;
}

ScopedModalHandler::ScopedModalHandler(ModalRunner::Handler handler)
{
    // The count rises before the handler runs, so a handler that reads it finds its own dialog
    // included. The lambda holds this object's address until the destructor puts the earlier
    // handler back.
    m_previous = ModalRunner::setHandler([this, handler = std::move(handler)](QDialog &dialog) {
        ++m_handled;
        handler(dialog);
    });
}

ScopedModalHandler::~ScopedModalHandler()
{
    ModalRunner::setHandler(m_previous);
}

QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString systemPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

bool pythonModulePresent(const QString &module)
{
    QProcess python;
    python.start(systemPython(), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

bool runPython(const QString &script, const QStringList &arguments, QString &output)
{
    QProcess python;
    python.start(systemPython(), QStringList {QStringLiteral("-c"), script} + arguments);
    const bool ok
        = python.waitForFinished(120000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    // On failure the caller gets Python's error text, such as a traceback, instead of the normal
    // output. The script finds its arguments from sys.argv[1] on.
    output = QString::fromUtf8(ok ? python.readAllStandardOutput() : python.readAllStandardError());
    return ok;
}

void digita(QWidget *editore, const QString &testo)
{
    ASSERT_NE(editore, nullptr);
    editore->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // A composite editor can hand the focus to an inner widget, so the keys go to whichever widget
    // has it now.
    QWidget *bersaglio = QApplication::focusWidget();
    ASSERT_NE(bersaglio, nullptr);
    if (auto *linea = qobject_cast<QLineEdit *>(bersaglio))
        linea->selectAll();
    QTest::keyClicks(bersaglio, testo);
    QTest::keyClick(bersaglio, Qt::Key_Tab);
    QApplication::processEvents();
}

void copiaCartella(const QString &da, const QString &a)
{
    // Hidden files and empty folders are not copied. EXPECT_TRUE lets the copy go on after a file
    // that fails.
    QDirIterator it(da, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString destinazione = QDir(a).filePath(QDir(da).relativeFilePath(file));
        QDir().mkpath(QFileInfo(destinazione).absolutePath());
        EXPECT_TRUE(QFile::copy(file, destinazione)) << destinazione.toStdString();
    }
}

bool rilascia(QWidget *bersaglio, const QStringList &aFile)
{
    QMimeData dati;
    QList<QUrl> url;
    for (const QString &f : aFile)
        url << QUrl::fromLocalFile(f);
    dati.setUrls(url);
    const QPointF punto(bersaglio->width() / 2.0, bersaglio->height() / 2.0);
    QDragEnterEvent entra(punto.toPoint(), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bersaglio, &entra);
    // A widget that refuses the drag gets no drop, as with a real mouse.
    if (!entra.isAccepted())
        return false;
    QDropEvent rilascio(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bersaglio, &rilascio);
    return rilascio.isAccepted();
}
