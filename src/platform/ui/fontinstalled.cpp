/*
 * Looks the family up in Qt's font database, which needs a QGuiApplication to exist first.
 */
#include "fontinstalled.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

bool fontFamilyInstalled(const QString &family)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}
