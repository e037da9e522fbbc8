#pragma once

#include <QDialog>
#include <functional>

// Every modal form of the program is shown through exec(), so that a test can drive the form and accept or
// cancel it instead of a person.
class ModalRunner {
public:
    // Acts on the shown form; it ends with accept(), reject() or done(code). A form still open when the
    // handler returns is cancelled.
    using Handler = std::function<void(QDialog &)>;

    // Shows the form modally and returns its result (QDialog::Accepted, QDialog::Rejected or a done() code).
    static int exec(QDialog &dialog);

    // Installs the test handler; an empty one restores modal showing. Returns the previous handler.
    static Handler setHandler(Handler handler);
    static bool hasHandler();
};
