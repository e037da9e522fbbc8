#pragma once

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace visuratest {

// A piece of text at x points from the left edge of the page, on the text line of baseline y.
struct TestoPagina {
    double x;
    double y;
    QString testo;
};

// Writes a survey page as the land registry lays it out: every piece where its column stands, one page per
// list. Coordinates are in points.
inline void scriviVisuraPdf(const QString &file, const std::vector<std::vector<TestoPagina>> &pagine)
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(7);
    painter.setFont(font);
    bool lPrima = true;
    for (const auto &pagina : pagine) {
        if (!lPrima)
            writer.newPage();
        lPrima = false;
        for (const TestoPagina &t : pagina)
            painter.drawText(QPointF(t.x, t.y), t.testo);
    }
}

} // namespace visuratest
