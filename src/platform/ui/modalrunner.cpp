/*
 * Shows dialogs either through QDialog's own modal loop or, with a handler installed, non-modally
 * while the handler drives them.
 */
#include "modalrunner.h"

#include <QCoreApplication>

namespace {
ModalRunner::Handler &handlerSlot()
{
    static ModalRunner::Handler handler;
    return handler;
}
} // namespace

int ModalRunner::exec(QDialog &dialog)
{
    // A copy, so a handler that calls setHandler() does not destroy itself while running.
    Handler handler = handlerSlot();
    if (!handler)
        return dialog.exec();

    dialog.setResult(QDialog::Rejected);
    bool finished = false;
    int code = QDialog::Rejected;
    auto connection = QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int result) {
        finished = true;
        code = result;
    });
    dialog.show();
    QCoreApplication::processEvents();
    handler(dialog);
    if (!finished && dialog.isVisible())
        dialog.reject();
    // The lambda refers to locals of this call, and the dialog outlives them.
    QObject::disconnect(connection);
    dialog.hide();
    return finished ? code : dialog.result();
}

ModalRunner::Handler ModalRunner::setHandler(Handler handler)
{
    Handler previous = handlerSlot();
    handlerSlot() = std::move(handler);
    return previous;
}

bool ModalRunner::hasHandler()
{
    return bool(handlerSlot());
}
