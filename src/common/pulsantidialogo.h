#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The closing buttons of a dialog, right-aligned on a row of their own.
struct PulsantiDialogo {
    QHBoxLayout *riga = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *annulla = nullptr;
};
PulsantiDialogo CreaPulsantiOkAnnulla(QWidget *parent, const QString &cOk = QStringLiteral("OK"));
