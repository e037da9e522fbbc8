#pragma once

#include "platform/core/shellopener.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <deque>
#include <functional>
#include <ostream>

// Readable Qt values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l) {
        PrintTo(s, os);
        *os << ' ';
    }
    *os << '}';
}

// Table rows print as their name in test listings.
#define VALTOR_PRINT_CASE_NAME(Type)                                                                                   \
    inline void PrintTo(const Type &c, std::ostream *os)                                                               \
    {                                                                                                                  \
        *os << c.name;                                                                                                 \
    }

// A temporary folder removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file (creating its folders) and returns its full path.
    QString write(const QString &name, const QByteArray &content) const;
    QByteArray read(const QString &name) const;
    // Names of the files directly inside, sorted.
    QStringList fileNames() const;

private:
    QTemporaryDir m_dir;
};

// A full disk for the files this process writes while it lives: a write that would take any file past
// nBytes fails with EFBIG, as a full disk fails with ENOSPC (SIGXFSZ is ignored meanwhile). Files already
// larger stay readable.
class SimulatedFullDisk {
public:
    explicit SimulatedFullDisk(qint64 nBytes);
    ~SimulatedFullDisk();
    SimulatedFullDisk(const SimulatedFullDisk &) = delete;
    SimulatedFullDisk &operator=(const SimulatedFullDisk &) = delete;

private:
    struct Saved;
    Saved *m_saved;
};

// Path of a file of the source tree, for fixtures (tests/fixtures/...).
QString sourcePath(const QString &relative);
// The system's python, whose packages the installation script installs.
QString systemPython();
// Whether the system's python imports a module ("openpyxl").
bool pythonModulePresent(const QString &module);
// Runs a python script with arguments; false with the error output in output when it fails.
bool runPython(const QString &script, const QStringList &arguments, QString &output);

// What qpdf's own structure check says of a PDF file: empty when the file passes (warnings included).
QString qpdfCheck(const QString &file);
// A picture encoded in a format Qt writes ("JPG", "PNG", "BMP").
QByteArray imageBytes(const QImage &image, const char *format);

// A prompter that answers from a queue and records what was shown. Messages without a queued answer get
// their default button (OK when there is none); dialogs without a queued answer are cancelled.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Queue answers: a ModalResult for message boxes, a text for input boxes and file dialogs
    // (an empty text cancels), a list for multiple files, an index for list pickers (-1 cancels).
    void answerMessage(int modalResult) { m_messageAnswers.push_back(modalResult); }
    void answerText(const QString &text) { m_textAnswers.push_back(text); }
    void answerFiles(const QStringList &files) { m_filesAnswers.push_back(files); }
    void answerChoice(int index) { m_choiceAnswers.push_back(index); }

    const QList<MessageRequest> &messages() const { return m_messages; }
    QStringList messageTexts() const;
    const QStringList &dialogCaptions() const { return m_dialogCaptions; }
    // Where the file dialogs started: the folder given, or the file name of a save dialog.
    const QStringList &dialogFolders() const { return m_dialogFolders; }
    int beeps() const { return m_beeps; }
    void clear();

    int showMessage(const MessageRequest &request) override;
    void beep() override { ++m_beeps; }
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &value) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QStringList openFileNames(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter) override;
    QString existingFolder(const QString &caption, const QString &folder) override;
    QString pictureFileName(const QString &caption, const QString &folder) override;
    int chooseItem(const QString &title, const QString &label, const QStringList &items, int current) override;

private:
    QString nextText(const QString &caption);

    std::deque<int> m_messageAnswers;
    std::deque<QString> m_textAnswers;
    std::deque<QStringList> m_filesAnswers;
    std::deque<int> m_choiceAnswers;
    QList<MessageRequest> m_messages;
    QStringList m_dialogCaptions;
    QStringList m_dialogFolders;
    int m_beeps = 0;
    Prompter *m_previous = nullptr;
};

// Installs a modal-form handler for its lifetime and counts the forms it handled.
// Records the files the program asks the desktop to open, instead of opening them, while it lives.
class RecordingShellOpener : public ShellOpener {
public:
    explicit RecordingShellOpener(bool succeeds = true)
        : m_succeeds(succeeds)
    {
        ShellOpener::setCurrent(this);
    }
    ~RecordingShellOpener() override { ShellOpener::setCurrent(nullptr); }
    bool open(const QString &fileOrUrl) override
    {
        opened.append(fileOrUrl);
        return m_succeeds;
    }
    QStringList opened;

private:
    bool m_succeeds;
};

class ScopedModalHandler {
public:
    explicit ScopedModalHandler(ModalRunner::Handler handler);
    ~ScopedModalHandler();
    int handled() const { return m_handled; }

private:
    ModalRunner::Handler m_previous;
    int m_handled = 0;
};

// Focus on the editor, its text replaced by what is typed (a line edit's all selected first), then Tab, as a
// user fills a field.
void digita(QWidget *editore, const QString &testo);

// Copies every file below the folder da into the folder a, keeping the subfolders.
void copiaCartella(const QString &da, const QString &a);

// Sends a drag enter and a drop of the files onto the widget, as the file manager does; true when the drop
// was taken.
bool rilascia(QWidget *bersaglio, const QStringList &aFile);
