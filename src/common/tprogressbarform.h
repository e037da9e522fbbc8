#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The small always-on-top window of long compositions: the work, the current phase and a bar. It also
// hosts the hidden word-processor documents in which the compositions are built.
class TProgressBarForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressBarForm(QWidget *parent = nullptr);

    QLabel *cxLabelSTEP = nullptr;
    QLabel *cxLabelWORK = nullptr;
    QProgressBar *cxProgressBar1 = nullptr;

    // Hidden hosts of the composers' documents, placed far outside the visible area.
    QWidget *TXTextControl = nullptr;
    QWidget *TXTextControlAPPOGGIO = nullptr;
    QWidget *TXTextControlSCHIMM = nullptr;
    QWidget *TXTextControlSCHVAL = nullptr;

    // Shows phase nStep of nSteps and advances nStep; nothing happens when nSteps < nStep.
    void AggiornacxLabelSTEP(int &nStep, int nSteps);

protected:
    void showEvent(QShowEvent *event) override;
};

// The window of the composition under way (the hidden one made at start until the first composition).
extern TProgressBarForm *ProgressBarForm;

// Opens a new progress window, stores it in ProgressBarForm and shows it.
void ApriProgressBar();
// Frees the window held in ProgressBarForm and clears it.
void ChiudiProgressBar();
