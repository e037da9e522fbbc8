#include "valtorapplication.h"

#include "platform/core/valtorerror.h"
#include "prompter.h"

#include <exception>

namespace {
ValtorApplication::ErrorReporter &reporterSlot()
{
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

void ValtorApplication::reportCurrentException()
{
    try {
        throw;
    } catch (const ValtorError &e) {
        report(e.message());
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("Errore imprevisto"));
    }
}
