/*
 * Shows a progress window with a phase caption and a bar while a long job runs. ApriProgressBar
 * creates the window and keeps it in the global ProgressBarForm, AggiornacxLabelSTEP moves it on
 * by one phase, and ChiudiProgressBar frees it. Showing the window resets its labels and bar, so
 * texts must be set after show().
 */
#include "tprogressbarform.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TProgressBarForm *ProgressBarForm = nullptr;

namespace {
QWidget *hiddenHost(QWidget *parent, const char *name)
{
    // The host belongs to parent and is freed with it. The explicit hide() keeps it hidden when
    // the parent is shown.
    auto *host = new QWidget(parent);
    host->setObjectName(QLatin1String(name));
    host->setGeometry(-20000, -20000, 10, 10);
    host->hide();
    return host;
}
} // namespace

TProgressBarForm::TProgressBarForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressBarForm"));
    setWindowTitle(QStringLiteral("Informazioni"));
    setFixedSize(380, 130);

    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setFixedSize(32, 32);
    auto *title = new QLabel(QStringLiteral("Valtor"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(24);
    title->setFont(titleFont);

    cxLabelSTEP = new QLabel(this);
    cxLabelSTEP->setObjectName(QStringLiteral("cxLabelSTEP"));
    cxLabelSTEP->setAlignment(Qt::AlignCenter);
    cxLabelWORK = new QLabel(this);
    cxLabelWORK->setObjectName(QStringLiteral("cxLabelWORK"));
    cxLabelWORK->setAlignment(Qt::AlignCenter);
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar1->setTextVisible(false);

    auto *header = new QHBoxLayout;
    header->addWidget(picture);
    header->addWidget(title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(cxLabelSTEP);
    layout->addWidget(cxLabelWORK);
    layout->addWidget(cxProgressBar1);

    TXTextControl = hiddenHost(this, "TXTextControl");
    TXTextControlAPPOGGIO = hiddenHost(this, "TXTextControlAPPOGGIO");
    TXTextControlSCHIMM = hiddenHost(this, "TXTextControlSCHIMM");
    TXTextControlSCHVAL = hiddenHost(this, "TXTextControlSCHVAL");
}

void TProgressBarForm::showEvent(QShowEvent *event)
{
    cxLabelSTEP->clear();
    cxLabelWORK->clear();
    cxProgressBar1->setMaximum(100);
    cxProgressBar1->setValue(0);
    cxProgressBar1->setVisible(true);
    // Centres the window on the area free of taskbars: with 1920 x 1040 available, 959,519 less
    // 189,64 puts the corner at 770,455. Without a screen the position is left alone.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TProgressBarForm::AggiornacxLabelSTEP(int &nStep, int nSteps)
{
    // Once the last phase has been shown nStep is nSteps + 1, so further calls change nothing.
    if (nSteps < nStep)
        return;
    cxLabelSTEP->setText(QStringLiteral("Fase %1 di %2").arg(nStep).arg(nSteps));
    // With nStep 2 and nSteps 5 the label reads "Fase 2 di 5", the bar stands at two fifths and
    // the caller's nStep becomes 3.
    cxProgressBar1->setMaximum(nSteps);
    cxProgressBar1->setValue(nStep);
    // The composition runs without processing other events: repaint now.
    repaint();
    ++nStep;
}

void ApriProgressBar()
{
    ProgressBarForm = new TProgressBarForm;
    ProgressBarForm->show();
}

void ChiudiProgressBar()
{
    // Deleting a null pointer does nothing, and clearing it afterwards makes a second call
    // harmless.
    delete ProgressBarForm;
    ProgressBarForm = nullptr;
}
