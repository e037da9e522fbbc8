/*
 * Shows a DXF drawing in a modal dialog and turns the visible part into a JPEG picture.
 * ImportaDisegnoCAD fills the form's fields, has Carica read the file and then runs the dialog;
 * its result is lResult, set once the picture has been stored. The view keeps a centre in drawing
 * units and a zoom relative to the fitted size. Painting, panning, zooming and the snapshot all
 * use the one mapping derived from these and from the widget's size, so the saved picture matches
 * the screen.
 */
#include "imports/timportcadform.h"

#include "common/pdf_immagini.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"

#include <QActionGroup>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

VistaDisegno::VistaDisegno(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 300);
}

// Pan and zoom start afresh, because the old centre is in the units of the previous drawing.
void VistaDisegno::setDisegno(DisegnoDxf disegno)
{
    m_disegno = std::move(disegno);
    adatta();
}

// There is a lower bound only: at 0.25 a further riduci changes nothing. The bound also keeps the
// scale positive, which the inversions in the mouse and wheel handlers need.
void VistaDisegno::setScala(double scala)
{
    m_scala = std::max(scalaMinima, scala);
    update();
}

void VistaDisegno::adatta()
{
    m_scala = 1;
    m_centro = m_disegno.estensione.center();
    update();
}

QTransform VistaDisegno::trasformazione() const
{
    const QRectF e = m_disegno.estensione;
    // A drawing made of one horizontal line has no height: the floor avoids a division by zero and
    // leaves the fit to the other side.
    const double larghezza = std::max(e.width(), 1e-9);
    const double altezza = std::max(e.height(), 1e-9);
    // The smaller ratio keeps the whole drawing inside, with a 5% margin. A 100 x 50 drawing in an
    // 800 x 600 view gives min(8, 12) * 0.95 = 7.6 pixels per unit at scale 1.
    const double adattata = std::min(width() / larghezza, height() / altezza) * 0.95;
    const double s = adattata * m_scala;
    QTransform t;
    // Qt applies the last call first: the centre goes to the origin, the drawing is scaled with y
    // turned upwards, then moved to the middle of the view.
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(s, -s);
    t.translate(-m_centro.x(), -m_centro.y());
    return t;
}

void VistaDisegno::sposta(const QPointF &pixel)
{
    const double s = std::abs(trasformazione().m11());
    if (s <= 0)
        return;
    // The centre moves against the drag, with y reversed: at 8 pixels per unit a drag of (16, 8)
    // shifts it by (-2, 1).
    m_centro -= QPointF(pixel.x() / s, -pixel.y() / s);
    update();
}

QImage VistaDisegno::istantanea() const
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QImage immagine(1000, std::max(1, int(std::lround(h * 1000.0 / w))), QImage::Format_RGB32);
    immagine.fill(Qt::white);
    QPainter p(&immagine);
    const double fattore = 1000.0 / w;
    QTransform t = trasformazione();
    // The enlargement comes after the view's mapping, so it acts on pixels: an 800 x 600 view has
    // factor 1.25 and gives 1000 x 750.
    t *= QTransform::fromScale(fattore, fattore);
    DisegnaDxf(p, m_disegno, t);
    return immagine;
}

void VistaDisegno::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    DisegnaDxf(p, m_disegno, trasformazione());
}

void VistaDisegno::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_zoomLibero) {
        m_inizioRettangolo = event->position().toPoint();
        // Made at the first use and then reused; the view owns it as its parent.
        if (!m_rettangolo)
            m_rettangolo = new QRubberBand(QRubberBand::Rectangle, this);
        m_rettangolo->setGeometry(QRect(m_inizioRettangolo, QSize()));
        m_rettangolo->show();
    } else {
        PointTemp = event->position();
    }
}

void VistaDisegno::mouseMoveEvent(QMouseEvent *event)
{
    // The visible rectangle decides, and normalized() allows dragging it up or to the left.
    if (m_rettangolo && m_rettangolo->isVisible()) {
        m_rettangolo->setGeometry(QRect(m_inizioRettangolo, event->position().toPoint()).normalized());
    } else if (PointTemp != QPointF(-1, -1)) {
        sposta(event->position() - PointTemp);
        PointTemp = event->position();
    }
}

void VistaDisegno::mouseReleaseEvent(QMouseEvent *)
{
    // (-1, -1) means that no pan is in progress.
    PointTemp = QPointF(-1, -1);
    if (m_rettangolo && m_rettangolo->isVisible()) {
        m_rettangolo->hide();
        const QRect r = m_rettangolo->geometry();
        // A rectangle of 4 pixels or less on a side counts as a click and does not zoom.
        if (r.width() > 4 && r.height() > 4) {
            bool invertibile = false;
            const QTransform inversa = trasformazione().inverted(&invertibile);
            if (invertibile) {
                // The inverse was taken at the old scale, so the centre must be mapped through it.
                // In an 800 x 600 view a 200 x 100 rectangle then multiplies the scale by min(4,
                // 6) = 4 and stays wholly visible.
                m_centro = inversa.map(QPointF(r.center()));
                setScala(m_scala * std::min(double(width()) / r.width(), double(height()) / r.height()));
            }
        }
    }
}

void VistaDisegno::wheelEvent(QWheelEvent *event)
{
    if (!m_zoomLibero || event->angleDelta().y() == 0)
        return;
    bool invertibile = false;
    const QTransform inversa = trasformazione().inverted(&invertibile);
    if (!invertibile)
        return;
    // The point under the pointer stays where it is.
    const QPointF punto = inversa.map(event->position());
    // The factors are reciprocal: one notch in and one out restore the scale, unless the minimum
    // intervenes.
    setScala(m_scala * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    const QPointF dopo = trasformazione().map(punto);
    sposta(event->position() - dopo);
}

TImportCADForm::TImportCADForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportCADForm"));
    setWindowTitle(QStringLiteral("Importazione disegno"));
    resize(900, 700);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    auto *barra = new QToolBar;
    barra->setMovable(false);
    auto *modi = new QActionGroup(this);
    btnStandard = barra->addAction(QStringLiteral("Sposta"));
    btnFREEZOOM = barra->addAction(QStringLiteral("Zoom libero"));
    for (QAction *a : {btnStandard, btnFREEZOOM}) {
        a->setCheckable(true);
        modi->addAction(a);
    }
    btnStandard->setChecked(true);
    barra->addSeparator();
    btnZOOMIN = barra->addAction(QStringLiteral("Ingrandisci"));
    btnZOOMOUT = barra->addAction(QStringLiteral("Riduci"));
    btnFITZOOM = barra->addAction(QStringLiteral("Adatta"));
    btnFITZOOM->setToolTip(QStringLiteral("Adatta alle dimensioni della finestra"));
    barra->addSeparator();
    btnSAVE = barra->addAction(QStringLiteral("Salva"));
    btnSAVE->setToolTip(QStringLiteral("Salva la parte visibile del disegno come immagine"));
    colonna->addWidget(barra);
    sgDrawingNavigatorDISEGNO = new VistaDisegno;
    colonna->addWidget(sgDrawingNavigatorDISEGNO, 1);
    auto *stato = new QStatusBar;
    pannelloDimensioni = new QLabel;
    pannelloDimensioni->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stato->addWidget(pannelloDimensioni);
    auto *secondo = new QLabel;
    secondo->setFixedWidth(140);
    stato->addWidget(secondo);
    colonna->addWidget(stato);

    VistaDisegno *vista = sgDrawingNavigatorDISEGNO;
    connect(modi, &QActionGroup::triggered, this, [this, vista] {
        vista->setZoomLibero(btnFREEZOOM->isChecked());
        vista->update();
    });
    connect(btnZOOMIN, &QAction::triggered, vista, &VistaDisegno::ingrandisci);
    connect(btnZOOMOUT, &QAction::triggered, vista, &VistaDisegno::riduci);
    connect(btnFITZOOM, &QAction::triggered, vista, &VistaDisegno::adatta);
    connect(btnSAVE, &QAction::triggered, this, [this] {
        runReporting([this] { btnSAVEClick(); });
        // The dialog closes also when the save failed.
        if (!lResult)
            reject();
    });
}

void TImportCADForm::Carica()
{
    sgDrawingNavigatorDISEGNO->setDisegno(LeggiDisegnoDxf(cFileName));
    const DisegnoDxf &d = sgDrawingNavigatorDISEGNO->disegno();
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    // Decimal comma, three decimals and no thousands separator: 1234.5 becomes "1234,500".
    const auto misura = [&](double n) { return italiano.toString(n, 'f', 3).remove(italiano.groupSeparator()); };
    pannelloDimensioni->setText(misura(d.estensione.width()) + QStringLiteral(" x ") + misura(d.estensione.height())
        + QStringLiteral(" x ") + misura(d.profondita));
    pannelloDimensioni->setMinimumWidth(
        pannelloDimensioni->fontMetrics().horizontalAdvance(pannelloDimensioni->text()) + 20);
}

// If storing throws, lResult stays false and the dialog is not accepted.
void TImportCADForm::btnSAVEClick()
{
    const QByteArray jpeg = ImmagineInJpeg(sgDrawingNavigatorDISEGNO->istantanea());
    SalvaJpegImportato(jpeg, lSalvaSuFile ? nullptr : FieldIMMAGINE, cFileName);
    lResult = true;
    accept();
}

bool ImportaDisegnoCAD(Field *campo, const QString &cFileDisegno)
{
    TImportCADForm form;
    form.FieldIMMAGINE = campo;
    form.cFileName = cFileDisegno;
    form.lSalvaSuFile = campo == nullptr;
    // Read before the dialog is run: a drawing that cannot be loaded throws to the caller and no
    // window appears.
    form.Carica();
    ModalRunner::exec(form);
    return form.lResult;
}
