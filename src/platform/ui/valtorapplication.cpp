/*
 * Turns exceptions that escape event handlers or wrapped callbacks into messages. notify and
 * runReporting both hand over to reportCurrentException, which picks the text by exception type
 * and passes it to the installed reporter, or to the prompter's error box while none is set.
 */
#include "valtorapplication.h"

#include "platform/core/valtorerror.h"
#include "prompter.h"

#include <exception>

namespace {
ValtorApplication::ErrorReporter &reporterSlot()
{
    // Built on first use, so a reporter can be installed before the application object exists.
    static ValtorApplication::ErrorReporter reporter;
    return reporter;
}

void report(const QString &text)
{
    if (reporterSlot()) {
        reporterSlot()(text);
        return;
    }
    Prompter::current().showMessage(
        MessageRequest::make(MessageKind::Error, text, {MessageButton::Ok}, MessageButton::Ok));
}
} // namespace

ValtorApplication::ValtorApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ValtorApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

void ValtorApplication::setErrorReporter(ErrorReporter reporter)
{
    reporterSlot() = std::move(reporter);
}

void ValtorApplication::reportCurrentException() noexcept
{
    QString text;
    try {
        // Rethrows the exception being handled to sort it by type; with none in flight this would
        // end the program.
        throw;
    } catch (const ValtorError &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Errore imprevisto");
    }
    try {
        report(text);
    } catch (...) {
        // A reporter that throws leaves only the log, and noexcept still holds.
        qWarning("%s", qPrintable(text));
    }
}

bool runReporting(const std::function<void()> &work) noexcept
{
    try {
        work();
        return true;
    } catch (...) {
        ValtorApplication::reportCurrentException();
        return false;
    }
}
