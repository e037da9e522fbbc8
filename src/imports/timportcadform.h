#pragma once

#include "imports/lettori/disegnodxf.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class Field;
class QAction;
class QLabel;
class QRubberBand;

// A drawing on screen: fitted to the view at scale 1, zoomed by steps of 0.25, panned by dragging; in free
// zoom mode the wheel zooms at the pointer and a dragged rectangle zooms onto it.
class VistaDisegno : public QWidget {
    Q_OBJECT
public:
    explicit VistaDisegno(QWidget *parent = nullptr);

    void setDisegno(DisegnoDxf disegno);
    const DisegnoDxf &disegno() const { return m_disegno; }
    double scala() const { return m_scala; }
    void setScala(double scala);
    void ingrandisci() { setScala(m_scala + 0.25); }
    void riduci() { setScala(m_scala - 0.25); }
    void adatta();
    // Moves the drawing by a distance in pixels of the view.
    void sposta(const QPointF &pixel);
    void setZoomLibero(bool lZoomLibero) { m_zoomLibero = lZoomLibero; }
    // From drawing units to the view's pixels.
    QTransform trasformazione() const;
    // Exactly what the view shows, 1000 pixels wide, its height in the view's proportions.
    QImage istantanea() const;

    static constexpr double scalaMinima = 0.25;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    DisegnoDxf m_disegno;
    double m_scala = 1;
    QPointF m_centro;
    bool m_zoomLibero = false;
    QPointF PointTemp {-1, -1};
    QPoint m_inizioRettangolo;
    QRubberBand *m_rettangolo = nullptr;
};

// "Importazione disegno": the drawing viewed, panned and zoomed; its visible part saved as a JPEG picture into
// the field (or beside the file as ".JPG" when none).
class TImportCADForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportCADForm(QWidget *parent = nullptr);

    QString cFileName;
    Field *FieldIMMAGINE = nullptr;
    bool lSalvaSuFile = false;
    bool lResult = false;

    // Loads the drawing; throws ValtorError.
    void Carica();
    void btnSAVEClick();

    VistaDisegno *sgDrawingNavigatorDISEGNO = nullptr;
    QAction *btnStandard = nullptr;
    QAction *btnFREEZOOM = nullptr;
    QAction *btnZOOMIN = nullptr;
    QAction *btnZOOMOUT = nullptr;
    QAction *btnFITZOOM = nullptr;
    QAction *btnSAVE = nullptr;
    QLabel *pannelloDimensioni = nullptr;
};

// The dialog run on a drawing; true when a picture was stored.
bool ImportaDisegnoCAD(Field *campo, const QString &cFileDisegno);
