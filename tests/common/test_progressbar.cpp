/*
 * Checks a progress window with a phase label, a bar and four hidden text controls.
 * ApriProgressBar fills the global pointer ProgressBarForm and ChiudiProgressBar sets it back to
 * null, so the first two tests make their checks between those calls. The caller owns the step
 * counter, which AggiornacxLabelSTEP takes by reference and advances.
 */
#include "common/tprogressbarform.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

TEST(TProgressBarForm, TenPhasesThenAnEleventhCallChangesNothing)
{
    ApriProgressBar();
    ASSERT_NE(ProgressBarForm, nullptr);
    TProgressBarForm &form = *ProgressBarForm;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Informazioni"));
    EXPECT_TRUE(form.cxLabelSTEP->text().isEmpty());
    EXPECT_TRUE(form.cxLabelWORK->text().isEmpty());
    EXPECT_EQ(form.cxProgressBar1->value(), 0);

    form.cxLabelWORK->setText(QStringLiteral("Composizione relazione di stima"));
    // The counter is shown first and advanced afterwards: a call with 1 shows "Fase 1 di 10" and
    // leaves 2, so ten calls leave 11.
    int step = 1;
    for (int expected = 1; expected <= 10; ++expected) {
        form.AggiornacxLabelSTEP(step, 10);
        EXPECT_EQ(form.cxLabelSTEP->text(), QStringLiteral("Fase %1 di 10").arg(expected));
        EXPECT_EQ(form.cxProgressBar1->maximum(), 10);
        EXPECT_EQ(form.cxProgressBar1->value(), expected);
        EXPECT_EQ(step, expected + 1);
    }
    // With 11 of 10 the counter is past the total: label, bar and counter must all stay as they
    // are.
    form.AggiornacxLabelSTEP(step, 10);
    EXPECT_EQ(step, 11);
    EXPECT_EQ(form.cxLabelSTEP->text(), QStringLiteral("Fase 10 di 10"));
    EXPECT_EQ(form.cxProgressBar1->value(), 10);

    ChiudiProgressBar();
    EXPECT_EQ(ProgressBarForm, nullptr);
}

TEST(TProgressBarForm, StepZeroShowsPhaseZeroWithAnEmptyBar)
{
    ApriProgressBar();
    int step = 0;
    ProgressBarForm->AggiornacxLabelSTEP(step, 5);
    EXPECT_EQ(ProgressBarForm->cxLabelSTEP->text(), QStringLiteral("Fase 0 di 5"));
    EXPECT_EQ(ProgressBarForm->cxProgressBar1->value(), 0);
    EXPECT_EQ(step, 1);
    ChiudiProgressBar();
}

TEST(TProgressBarForm, HostsTheHiddenWordProcessorDocuments)
{
    TProgressBarForm form;
    for (QWidget *host :
        {form.TXTextControl, form.TXTextControlAPPOGGIO, form.TXTextControlSCHIMM, form.TXTextControlSCHVAL}) {
        ASSERT_NE(host, nullptr);
        EXPECT_FALSE(host->isVisible());
    }
    EXPECT_EQ(form.TXTextControlSCHVAL->objectName(), QStringLiteral("TXTextControlSCHVAL"));
}

} // namespace
