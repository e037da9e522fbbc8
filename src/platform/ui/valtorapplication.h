#pragma once

#include <QApplication>
#include <functional>

// The application object. Its event dispatch is the default error handler of the user interface: an
// exception thrown by a handler is caught here and its text shown, so none crosses the event loop.
class ValtorApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorReporter = std::function<void(const QString &)>;

    ValtorApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows a caught failure; the program installs the error message routine.
    static void setErrorReporter(ErrorReporter reporter);
    // Reports the exception being handled (call from a catch block); never throws.
    static void reportCurrentException() noexcept;
};

// Runs work called from Qt's own frames (signals, menus, item views, event handlers, destructors): a failure
// is shown, never thrown through them. False when the work failed.
bool runReporting(const std::function<void()> &work) noexcept;
