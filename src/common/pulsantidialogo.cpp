#include "pulsantidialogo.h"

#include <QHBoxLayout>
#include <QPushButton>

PulsantiDialogo CreaPulsantiOkAnnulla(QWidget *parent, const QString &cOk)
{
    PulsantiDialogo p;
    p.riga = new QHBoxLayout;
    p.riga->addStretch();
    p.ok = new QPushButton(cOk, parent);
    p.annulla = new QPushButton(QStringLiteral("Annulla"), parent);
    p.riga->addWidget(p.ok);
    p.riga->addWidget(p.annulla);
    return p;
}
