/*
 * Puts the program's questions to the user through Qt's boxes and dialogs, behind a replaceable
 * prompter. Callers reach it through Prompter::current(), which falls back to a static widget
 * prompter when none is installed. A message travels as a MessageRequest: its kind picks the icon
 * and title, its buttons become push buttons, and the clicked one is turned back into a
 * ModalResult number. The dialogs take the active window as parent.
 */
#include "prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {
WidgetPrompter g_widgetPrompter;
// Not owned: an installed prompter must stay alive until setCurrent() replaces it. Null selects
// g_widgetPrompter.
Prompter *g_prompter = nullptr;

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Custom:
        return QMessageBox::NoIcon;
    }
    // Reached only by a value outside the enumeration. Without a default label the compiler can
    // warn when a new kind has no case.
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes:
        return QMessageBox::YesRole;
    case MessageButton::No:
        return QMessageBox::NoRole;
    case MessageButton::Ok:
        return QMessageBox::AcceptRole;
    case MessageButton::Cancel:
        return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}
} // namespace

// The two numberings differ, so a cast would not do: MessageButton::Yes is 0 while
// ModalResult::Yes is 6, and MessageButton::Cancel is 3 while ModalResult::Cancel is 2.
int modalResultOf(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes:
        return ModalResult::Yes;
    case MessageButton::No:
        return ModalResult::No;
    case MessageButton::Ok:
        return ModalResult::Ok;
    case MessageButton::Cancel:
        return ModalResult::Cancel;
    }
    return ModalResult::None;
}

QString defaultCaption(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes:
        return QStringLiteral("&Si");
    case MessageButton::No:
        return QStringLiteral("&No");
    case MessageButton::Ok:
        return QStringLiteral("OK");
    case MessageButton::Cancel:
        return QStringLiteral("Annulla");
    }
    return {};
}

QString defaultTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Informazione");
    case MessageKind::Warning:
        return QStringLiteral("Avviso");
    case MessageKind::Error:
        return QStringLiteral("Errore");
    case MessageKind::Confirmation:
        return QStringLiteral("Conferma");
    case MessageKind::Custom:
        break;
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Valtor") : name;
}

// Captions are appended in button order, so captions[i] belongs to buttons[i]: Yes, No gives
// "&Si", "&No". showMessage() relies on this pairing.
MessageRequest MessageRequest::make(MessageKind kind, const QString &text, const QList<MessageButton> &buttons,
    std::optional<MessageButton> defaultButton)
{
    MessageRequest request;
    request.kind = kind;
    request.title = defaultTitle(kind);
    request.text = text;
    request.buttons = buttons;
    for (MessageButton b : buttons)
        request.captions << defaultCaption(b);
    request.defaultButton = defaultButton;
    return request;
}

Prompter &Prompter::current()
{
    return g_prompter ? *g_prompter : g_widgetPrompter;
}

void Prompter::setCurrent(Prompter *prompter)
{
    g_prompter = prompter;
}

int WidgetPrompter::showMessage(const MessageRequest &request)
{
    QMessageBox box(
        iconOf(request.kind), request.title, request.text, QMessageBox::NoButton, QApplication::activeWindow());
    // Messages carry texts of servers and files: never read as markup.
    box.setTextFormat(Qt::PlainText);
    // Holds the push buttons in request order, so that the index of the clicked one is also its
    // index in request.buttons. The box itself arranges buttons by role, so their place on screen
    // says nothing.
    QList<QAbstractButton *> made;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        const MessageButton b = request.buttons.at(i);
        // A caption list shorter than the button list is allowed; the remaining buttons get their
        // default captions.
        const QString caption = i < request.captions.size() ? request.captions.at(i) : defaultCaption(b);
        QPushButton *pb = box.addButton(caption, roleOf(b));
        made << pb;
        if (request.defaultButton && *request.defaultButton == b)
            box.setDefaultButton(pb);
        // Escape and the window's close button answer Cancel where there is one, otherwise Ok.
        // With Yes and No alone nothing is set here and the choice is left to QMessageBox.
        if (b == MessageButton::Cancel || (b == MessageButton::Ok && !request.buttons.contains(MessageButton::Cancel)))
            box.setEscapeButton(pb);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The size must be settled before the centre is taken. On an available area of 1920x1040
        // at the origin the centre is (959,519); a 400x200 box has its own at (199,99), so it
        // moves to (760,420).
        box.adjustSize();
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
    // clickedButton() is null when the box closed without a click; null is not in the list, so the
    // index is -1 and the answer becomes Cancel if offered, else None.
    const qsizetype index = made.indexOf(box.clickedButton());
    if (index < 0)
        return request.buttons.contains(MessageButton::Cancel) ? ModalResult::Cancel : ModalResult::None;
    return modalResultOf(request.buttons.at(index));
}

void WidgetPrompter::beep()
{
    QApplication::beep();
}

std::optional<QString> WidgetPrompter::inputText(const QString &title, const QString &label, const QString &value)
{
    bool ok = false;
    const QString text
        = QInputDialog::getText(QApplication::activeWindow(), title, label, QLineEdit::Normal, value, &ok);
    // Keeps a cancelled box apart from one confirmed with an empty text, which returns an empty
    // string.
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetPrompter::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QStringList WidgetPrompter::openFileNames(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), caption, folder, filter);
}

QString WidgetPrompter::saveFileName(const QString &caption, const QString &fileName, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, fileName, filter);
}

QString WidgetPrompter::existingFolder(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

QString WidgetPrompter::pictureFileName(const QString &caption, const QString &folder)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder,
        // What a picture field, a photograph and an attachment take: pictures, PDF documents, DXF drawings.
        QStringLiteral("Immagini, documenti PDF e disegni DXF (*.jpg *.jpeg *.png *.bmp *.pdf *.dxf);;"
                       "Immagini (*.jpg *.jpeg *.png *.bmp);;Documenti PDF (*.pdf);;Disegni DXF (*.dxf)"));
}

int WidgetPrompter::chooseItem(const QString &title, const QString &label, const QStringList &items, int current)
{
    bool ok = false;
    // The list is not editable, so a confirmed text is one of the items. A current of -1, meaning
    // no choice yet, preselects the first row.
    const QString chosen
        = QInputDialog::getItem(QApplication::activeWindow(), title, label, items, qMax(0, current), false, &ok);
    if (!ok)
        return -1;
    return int(items.indexOf(chosen));
}
