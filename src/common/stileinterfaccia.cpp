/*
 * Switches the program between the skin and a plain look based on palette colours. Applying the
 * option restyles the application object first and then gives the workspace of each open top-level
 * window a matching background. Colour queries get an answer only while a skin is applied. The
 * navigation bar either inherits the application palette or gets colours set on its own widgets.
 */
#include "stileinterfaccia.h"

#include "platform/ui/skin.h"

#include <QApplication>
#include <QMdiArea>
#include <QPalette>
#include <QWidget>

void ApplicaStileInterfaccia(bool lUseSkin)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Has to come before the brush is chosen: without the skin the brush takes its Dark colour
    // from the palette this call leaves behind.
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

void ApplicaStileBarraNavigazione(bool lUseSkin, QWidget &barra, const QList<QWidget *> &intestazioniGruppo)
{
    if (lUseSkin) {
        // The application's palette is the skin's.
        barra.setPalette(QPalette());
        // Switches off the fill set by the flat branch below, so a bar can change from one look to
        // the other.
        barra.setAutoFillBackground(false);
        for (QWidget *intestazione : intestazioniGruppo) {
            intestazione->setPalette(QPalette());
            intestazione->setAutoFillBackground(false);
        }
        return;
    }
    QPalette piatta = barra.palette();
    const QColor faccia = piatta.color(QPalette::Button);
    const QColor ombra = piatta.color(QPalette::Dark);
    // Only Window and Base change on the bar. Button and Dark, the two source colours, stay as
    // they were, so a repeated call gives the same result.
    piatta.setColor(QPalette::Window, faccia);
    piatta.setColor(QPalette::Base, faccia);
    barra.setPalette(piatta);
    barra.setAutoFillBackground(true);
    for (QWidget *intestazione : intestazioniGruppo) {
        QPalette p = intestazione->palette();
        for (QPalette::ColorRole sfondo : {QPalette::Window, QPalette::Button, QPalette::Base})
            p.setColor(sfondo, ombra);
        for (QPalette::ColorRole testo : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(testo, Qt::white);
        intestazione->setPalette(p);
        intestazione->setAutoFillBackground(true);
    }
}
