#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <map>
#include <string>
#include <vector>

class QPainter;

// A DXF drawing as this program draws it, seen from above: lines, polylines, circles, arcs, texts, block
// insertions, and the outlines of curves and areas (ellipses, splines, bulges, hatches, solids, faces, points),
// in drawing units with y upwards. Entities of their own plane are already brought into the drawing's.
struct EntitaDxf {
    enum Tipo { Linea, Polilinea, Cerchio, Arco, Testo, Inserimento, Contorno, Punto };
    Tipo tipo = Linea;
    std::vector<QPointF> punti; // line: two; polyline: its vertices
    bool chiusa = false;
    QPointF centro; // circle, arc; text and insert: the insertion point
    double raggio = 0;
    double angolo1 = 0, angolo2 = 0; // arc, degrees counter-clockwise
    QString testo;
    double altezza = 0; // text height
    double rotazione = 0; // text and insert, degrees
    std::string blocco; // insert
    double scalaX = 1, scalaY = 1;
    QTransform piano; // insert: from its own plane to the drawing's
    int colore = 7; // AutoCAD colour index; 7 and 256 (by layer) are drawn black
    // Outline: its lines, each a run of points; filled for a solid or a hatch (a pattern hatch hatched).
    std::vector<QPolygonF> contorni;
    bool riempito = false;
    bool tratteggio = false;
};

struct DisegnoDxf {
    std::vector<EntitaDxf> entita;
    std::map<std::string, std::vector<EntitaDxf>> blocchi;
    std::map<std::string, QPointF> basiBlocchi;
    QRectF estensione; // empty when nothing is drawn
    double profondita = 0; // far minus near
    qint64 visite = 0; // entities visited to draw it once, insertions expanded
};

// Limits on what is read from an outside drawing.
struct LimitiDxf {
    qint64 maxBytes = 64LL * 1024 * 1024;
    int maxEntita = 2000000;
    int maxAnnidamento = 8; // nested insertions drawn
    // Entities visited through every insertion, for the extent and for each repaint: a block that inserts
    // itself many times multiplies them.
    qint64 maxVisite = 4000000;
};

// Reads a DXF file; throws ValtorError with an Italian text for a missing, damaged or too large one.
DisegnoDxf LeggiDisegnoDxf(const QString &cFile, const LimitiDxf &limiti = {});
// The same from the file's bytes (the file name only names it in the errors).
DisegnoDxf LeggiDisegnoDxf(const QByteArray &dati, const QString &cNome, const LimitiDxf &limiti = {});

// Draws the drawing with the transform from drawing units to the device; white background left to the caller.
void DisegnaDxf(QPainter &painter, const DisegnoDxf &disegno, const QTransform &trasformazione, int maxAnnidamento = 8);
