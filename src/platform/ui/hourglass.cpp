#include "hourglass.h"

#include <QCursor>
#include <QGuiApplication>

HourglassGuard::HourglassGuard()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassGuard::~HourglassGuard()
{
    QGuiApplication::restoreOverrideCursor();
}
