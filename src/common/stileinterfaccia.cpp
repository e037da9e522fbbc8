#include "stileinterfaccia.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

void ApplicaStileInterfaccia(
    bool lUseSkin, FinestraConSkin &finestraPrincipale, const QList<FinestraConSkin *> &finestreDocumento)
{
    finestraPrincipale.ApplicaSkin(lUseSkin);
    for (auto it = finestreDocumento.crbegin(); it != finestreDocumento.crend(); ++it) {
        if (*it)
            (*it)->ApplicaSkin(lUseSkin);
    }
}

QColor ColoreSkin(bool lUseSkin, const QList<Skin> &skins, const QString &cSkin, const QString &cColore)
{
    if (!lUseSkin)
        return QColor();
    const auto skin = std::find_if(skins.cbegin(), skins.cend(), [&](const Skin &s) { return s.nome == cSkin; });
    return skin == skins.cend() ? QColor() : skin->colori.value(cColore);
}

void ApplicaStileBarraNavigazione(bool lUseSkin, QWidget &barra, const QList<QWidget *> &intestazioniGruppo)
{
    if (lUseSkin) {
        // The application's palette is the skin's.
        barra.setPalette(QPalette());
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
