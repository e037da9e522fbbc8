#include "shell/tmainform.h"

#include <QMdiArea>
#include <gtest/gtest.h>

namespace {

TEST(TMainForm, ShowsAnEmptyFrameCaptionedValtor)
{
    TMainForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Valtor"));
    ASSERT_NE(form.mdiArea(), nullptr);
    EXPECT_TRUE(form.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form.close());
}

} // namespace
