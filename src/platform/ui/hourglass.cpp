#include "hourglass.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

// Headless tools run the same routines under a QCoreApplication (or none): there is no cursor to change.
bool conCursore()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

HourglassGuard::HourglassGuard()
    : m_active(conCursore())
{
    if (m_active)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassGuard::~HourglassGuard()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}
