#include "stileinterfaccia.h"

#include "platform/ui/skin.h"

#include <QApplication>
#include <QMdiArea>

void ApplicaStileInterfaccia(bool lUseSkin)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    Skin::apply(*app, lUseSkin);
    // The frames of document windows paint their own background.
    const QBrush sfondo = lUseSkin ? Skin::frameBackground() : QBrush(app->palette().color(QPalette::Dark));
    for (QWidget *finestra : QApplication::topLevelWidgets()) {
        for (QMdiArea *area : finestra->findChildren<QMdiArea *>())
            area->setBackground(sfondo);
    }
}

QColor ColoreSkin(const QString &cSkin, const QString &cColore)
{
    if (!Skin::isApplied())
        return {};
    return Skin::color(cSkin, cColore);
}
