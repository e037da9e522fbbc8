/*
 * Shows the picture of a dataset field in a modal window. The source and the field name have to be
 * set before the dialog runs, because showEvent loads the picture through FormShow just before the
 * window appears. FormShow hands the picture to the drawing widget inside the scroll area and
 * decides between scrolling and fitting the window to it.
 */
#include "tviewimgform.h"

#include "pdf_immagini.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/modalrunner.h"

#include <QAction>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

ImmagineProporzionale::ImmagineProporzionale(QWidget *parent)
    : QWidget(parent)
{
}

void ImmagineProporzionale::setImage(const QImage &immagine)
{
    m_immagine = immagine;
    update();
}

void ImmagineProporzionale::paintEvent(QPaintEvent *)
{
    if (m_immagine.isNull())
        return;
    // The picture is enlarged or reduced to the widget and centred in what is left: 200 x 100 in a
    // 400 x 400 widget is drawn 400 x 200, starting 100 pixels from the top.
    const QSize dimensione = m_immagine.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect area(QPoint((width() - dimensione.width()) / 2, (height() - dimensione.height()) / 2), dimensione);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, m_immagine);
}

TViewImgForm::TViewImgForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Visualizzatore immagini"));
    resize(784, 561);
    ScrollBoxIMG = new QScrollArea(this);
    ScrollBoxIMG->setFrameShape(QFrame::NoFrame);
    ScrollBoxIMG->setWidgetResizable(true);
    cxDBImageIMG = new ImmagineProporzionale;
    ScrollBoxIMG->setWidget(cxDBImageIMG);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBoxIMG);

    Chiudi1 = new QAction(QStringLiteral("Chiudi"), this);
    Chiudi1->setShortcut(Qt::Key_Escape);
    connect(Chiudi1, &QAction::triggered, this, &QDialog::reject);
    addAction(Chiudi1);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TViewImgForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TViewImgForm::FormShow()
{
    QImage immagine;
    // Without an active source or a field of that name the picture stays null: nothing is drawn
    // and the window takes its smallest size, 250 x 200.
    if (DataSourceTMP && DataSourceTMP->isActive()) {
        if (const Field *campo = DataSourceTMP->dataSet()->findField(cFieldName))
            CampoImmagineInBitmap(*campo, immagine);
    }
    cxDBImageIMG->setImage(immagine);
    if (immagine.width() >= 800 || immagine.height() >= 600) {
        // The scroll area resizes its widget to the viewport, so only this minimum size keeps a
        // large picture from being shrunk and brings up the scroll bars.
        cxDBImageIMG->setMinimumSize(immagine.size());
        return;
    }
    cxDBImageIMG->setMinimumSize(0, 0);
    // A 300 x 100 picture gives a window of 310 x 200: the width is 300 + 10, while 100 + 26 is
    // below the minimum height.
    resize(std::max(immagine.width() + 10, 250), std::max(immagine.height() + 26, 200));
}

void VisualizzaImmagine(DataSource *dataSource, const QString &cFieldName)
{
    TViewImgForm form;
    form.DataSourceTMP = dataSource;
    form.cFieldName = cFieldName;
    ModalRunner::exec(form);
}
