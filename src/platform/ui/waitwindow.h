#pragma once

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QTimer;

// For its lifetime, a wait the user can stop: after a moment a small window shows the text and "Annulla",
// which calls cancel. It blocks the other windows while it is up; without a GUI application it does nothing.
class WaitWindow {
public:
    WaitWindow(const QString &text, std::function<void()> cancel);
    ~WaitWindow();
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;

    // The window is shown after this many milliseconds of waiting.
    static constexpr int delayMs = 400;

private:
    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<QTimer> m_timer;
};
