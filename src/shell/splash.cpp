/*
 * Draws the start-up picture in code, with no image file, and shows it in a splash window that
 * stays on top for two seconds. MostraSplash calls ImmagineSplash for the pixmap, so the
 * application object must exist before either is called.
 */
#include "splash.h"

#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

QPixmap ImmagineSplash()
{
    // A new QPixmap has undefined content; the gradient fill below covers its whole area.
    QPixmap immagine(338, 396);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(0, 0, 0, 396);
    fondo.setColorAt(0, QColor(0x2B, 0x57, 0x97));
    fondo.setColorAt(1, QColor(0x5B, 0x8F, 0xD6));
    p.fillRect(immagine.rect(), fondo);

    // A stylised house over a ruler: the program's mark.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The drawing is centred on x = 169, half of 338: the roof's tip is at 169, the walls run from
    // 124 to 214 and the door from 158 to 180.
    const QPolygonF casa({QPointF(109, 170), QPointF(169, 110), QPointF(229, 170)});
    p.drawPolyline(casa);
    p.drawRect(QRectF(124, 160, 90, 70));
    p.setBrush(QColor(0xF2, 0xB3, 0x3D));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(158, 192, 22, 38));
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    // Ticks every 10 pixels. 84 % 50 is 34, a short tick of 6 pixels; 104 % 50 is 4, a long one of
    // 12, and so are 154, 204 and 254.
    for (int x = 84; x <= 254; x += 10)
        p.drawLine(x, 246, x, x % 50 == 4 ? 258 : 252);
    p.drawLine(84, 246, 254, 246);

    p.setPen(Qt::white);
    QFont titolo(QStringLiteral("Liberation Sans"), 34, QFont::Bold);
    p.setFont(titolo);
    p.drawText(QRectF(0, 272, 338, 50), Qt::AlignCenter, QStringLiteral("VALTOR"));
    QFont sottotitolo(QStringLiteral("Liberation Sans"), 11);
    p.setFont(sottotitolo);
    p.drawText(QRectF(0, 318, 338, 24), Qt::AlignCenter, QStringLiteral("Stime immobiliari e perizie"));
    p.setPen(QColor(255, 255, 255, 190));
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    p.drawText(QRectF(0, 360, 338, 20), Qt::AlignCenter, QStringLiteral("v. 3.02"));
    return immagine;
}

QSplashScreen *MostraSplash()
{
    auto *splash = new QSplashScreen(ImmagineSplash(), Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // Needs a running event loop to fire. The close frees the window, so callers must not use the
    // returned pointer after it.
    QTimer::singleShot(2000, splash, &QWidget::close);
    return splash;
}
