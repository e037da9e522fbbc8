/*
 * Marks an attachment by building a second, temporary PDF that holds just the boxes and laying it
 * over the document. Each stamped page gets a stamp page of its own size, so a corner is worked
 * out from that page's width and height even when sizes differ. The stamp file must be complete on
 * disk before it is loaded, which fixes the order of the steps.
 */
#include "timbroallegato.h"

#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryFile>

void TimbraAllegato(
    PdfDocument &pdf, PosizioneIdentificativo posizione, const QString &cIdentificativo, bool lOgniPagina)
{
    QList<QSizeF> pagine = pdf.pageSizes();
    if (pagine.isEmpty())
        return;
    if (!lOgniPagina)
        pagine = pagine.mid(0, 1);
    QTemporaryFile timbro(QDir::temp().filePath(QStringLiteral("valtor-timbro-XXXXXX.pdf")));
    if (!timbro.open())
        throw PdfError(QStringLiteral("Impossibile creare un file temporaneo: %1.").arg(fileErrorText(timbro)));
    // Opened only to reserve a unique name; the writer then writes to that name, and the file goes
    // away with timbro.
    timbro.close();
    {
        // The block ends the painter and then the writer, which completes the PDF before load()
        // reads it.
        QPdfWriter writer(timbro.fileName());
        // One unit per point.
        writer.setResolution(72);
        // With no margins the painter's origin is the corner of the sheet, as the box positions
        // assume.
        writer.setPageMargins(QMarginsF());
        const auto formato
            = [](const QSizeF &punti) { return QPageSize(punti, QPageSize::Point, QString(), QPageSize::ExactMatch); };
        writer.setPageSize(formato(pagine.first()));
        QPainter painter(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(11);
        painter.setFont(font);
        for (qsizetype i = 0; i < pagine.size(); ++i) {
            if (i > 0) {
                // The size must be set before newPage() to apply to the page it starts.
                writer.setPageSize(formato(pagine.at(i)));
                writer.newPage();
            }
            const double W = pagine.at(i).width();
            // On a page 842 points high, y = 832 puts the box's top 10 points below the upper
            // edge, and y = 60 puts it at 782, so its 50 points end 10 above the lower edge.
            const double H = pagine.at(i).height();
            // Left and top edges from the page's bottom left corner, as the corners are given.
            double x = W - 100, y = 60;
            switch (posizione) {
            case PosizioneIdentificativo::AltoDestra:
                y = H - 10;
                break;
            case PosizioneIdentificativo::AltoSinistra:
                x = 10;
                y = H - 10;
                break;
            case PosizioneIdentificativo::BassoSinistra:
                x = 10;
                break;
            case PosizioneIdentificativo::BassoDestra:
                break;
            }
            QPainterPath riquadro;
            riquadro.addRoundedRect(QRectF(x, H - y, 90, 50), 5, 5);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::white);
            painter.drawPath(riquadro);
            QString cTesto = QStringLiteral("ALLEGATO\n") + cIdentificativo;
            if (lOgniPagina)
                cTesto += QStringLiteral(" - Pag. %1").arg(i + 1);
            painter.drawText(QRectF(x + 5, H - (y - 5), 80, 45), Qt::AlignCenter | Qt::TextWordWrap, cTesto);
        }
    }
    pdf.overlay(PdfDocument::load(timbro.fileName()));
}
