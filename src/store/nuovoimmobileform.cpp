/*
 * Builds a small modal dialog with two large buttons and turns the click into a number. A button
 * stores its code in the form and accepts it; the asking function runs the form and reads the code
 * afterwards.
 */
#include "store/nuovoimmobileform.h"

#include "platform/ui/modalrunner.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace {

QPushButton *pulsante(QDialog *form, const QString &nome, const QString &testo, QStyle::StandardPixmap icona)
{
    // The form is the parent and so deletes the button. The object name lets style sheets and
    // lookups find it.
    auto *b = new QPushButton(form->style()->standardIcon(icona), testo, form);
    b->setObjectName(nome);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(48, 48));
    b->setMinimumSize(180, 110);
    b->setStyleSheet(QStringLiteral("QPushButton { font-size: 11pt; }"));
    return b;
}

} // namespace

TNuovoImmobileForm::TNuovoImmobileForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NuovoImmobileForm"));
    setWindowTitle(QStringLiteral("Nuovo immobile"));
    auto *riga = new QHBoxLayout(this);
    cxButtonFABBRICATO = pulsante(
        this, QStringLiteral("cxButtonFABBRICATO"), QStringLiteral("Nuovo &fabbricato"), QStyle::SP_ComputerIcon);
    cxButtonTERRENO
        = pulsante(this, QStringLiteral("cxButtonTERRENO"), QStringLiteral("Nuovo &terreno"), QStyle::SP_DriveNetIcon);
    riga->addWidget(cxButtonFABBRICATO);
    riga->addWidget(cxButtonTERRENO);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    riga->setSizeConstraint(QLayout::SetFixedSize);
    connect(cxButtonFABBRICATO, &QPushButton::clicked, this, [this] {
        // Stored before accept(), which ends the modal run after which the caller reads it.
        nResult = 1;
        accept();
    });
    connect(cxButtonTERRENO, &QPushButton::clicked, this, [this] {
        nResult = 2;
        accept();
    });
}

int ChiediTipoNuovoImmobile()
{
    TNuovoImmobileForm form;
    form.nResult = 0;
    ModalRunner::exec(form);
    // Closing the window or pressing Escape runs neither click handler, so the 0 set above is what
    // comes back.
    return form.nResult;
}
