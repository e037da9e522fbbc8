/*
 * Builds a hidden modal dialog and lets a single-shot timer show it, so a wait that ends within
 * 400 ms shows no window. The timer fires only while events are being processed, so the waiting
 * work must keep an event loop turning.
 */
#include "waitwindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

WaitWindow::WaitWindow(const QString &text, std::function<void()> cancel)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_window = std::make_unique<QDialog>(QApplication::activeWindow());
    m_window->setObjectName(QStringLiteral("FinestraAttesa"));
    m_window->setWindowTitle(QStringLiteral("Attendere"));
    m_window->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(m_window.get());
    auto *label = new QLabel(text, m_window.get());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *stop = new QPushButton(QStringLiteral("Annulla"), m_window.get());
    layout->addWidget(stop, 0, Qt::AlignRight);
    // The button calls cancel but leaves the window up until this object is destroyed.
    QObject::connect(stop, &QPushButton::clicked, m_window.get(), [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    // Escape and the window's close stop the wait too; the window goes with it.
    QObject::connect(m_window.get(), &QDialog::rejected, stop, &QPushButton::click);
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_window.get(), [w = m_window.get()] { w->show(); });
    m_timer->start(delayMs);
}

// Defined here because unique_ptr needs the complete QDialog and QTimer types; the timer, declared
// last, is destroyed first.
WaitWindow::~WaitWindow() = default;
