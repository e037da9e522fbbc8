#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class MessageKind { Information, Warning, Error, Confirmation, Custom };

// Buttons of a message box, in the order in which callers name a default button.
enum class MessageButton { Yes = 0, No = 1, Ok = 2, Cancel = 3 };

// Answers of modal boxes and forms, as callers compare them.
namespace ModalResult {
constexpr int None = 0;
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace ModalResult

int modalResultOf(MessageButton button);
// Caption shown on a button: "&Si", "&No", "OK", "Annulla".
QString defaultCaption(MessageButton button);
// Title of a box of the kind: "Informazione", "Avviso", "Errore", "Conferma"; the application's for Custom.
QString defaultTitle(MessageKind kind);

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
    QList<MessageButton> buttons;
    QStringList captions; // one per button, with the access-key "&"
    std::optional<MessageButton> defaultButton;

    // A request with the kind's title and the default captions.
    static MessageRequest make(MessageKind kind, const QString &text, const QList<MessageButton> &buttons,
        std::optional<MessageButton> defaultButton = std::nullopt);
};

// Every message box, input box, file and folder dialog and list picker of the program goes through the
// current prompter, so tests can answer them and read what was shown.
class Prompter {
public:
    virtual ~Prompter() = default;

    // Shows the box modally and returns the answer (a ModalResult value).
    virtual int showMessage(const MessageRequest &request) = 0;
    virtual void beep() = 0;

    // Input box: true and the new value when confirmed.
    virtual std::optional<QString> inputText(const QString &title, const QString &label, const QString &value) = 0;

    // File and folder dialogs: an empty result means cancelled.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QStringList openFileNames(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &fileName, const QString &filter) = 0;
    virtual QString existingFolder(const QString &caption, const QString &folder) = 0;
    virtual QString pictureFileName(const QString &caption, const QString &folder) = 0;

    // List picker: the chosen index, or -1 when cancelled.
    virtual int chooseItem(const QString &title, const QString &label, const QStringList &items, int current) = 0;

    static Prompter &current();
    // Installs a prompter (nullptr restores the one of the widgets); the caller keeps ownership.
    static void setCurrent(Prompter *prompter);
};

// The prompter of the real program: Qt's message boxes and dialogs.
class WidgetPrompter : public Prompter {
public:
    int showMessage(const MessageRequest &request) override;
    void beep() override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &value) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QStringList openFileNames(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter) override;
    QString existingFolder(const QString &caption, const QString &folder) override;
    QString pictureFileName(const QString &caption, const QString &folder) override;
    int chooseItem(const QString &title, const QString &label, const QStringList &items, int current) override;
};
