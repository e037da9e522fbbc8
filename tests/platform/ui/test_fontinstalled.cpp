#include "platform/ui/fontinstalled.h"

#include <gtest/gtest.h>

namespace {

// fonts-crosextra-carlito is installed with the program: it stands in for Calibri without being it.
TEST(FontInstalled, ASubstituteUnderAnotherNameDoesNotCount)
{
    EXPECT_TRUE(fontFamilyInstalled(QStringLiteral("Carlito")));
    EXPECT_TRUE(fontFamilyInstalled(QStringLiteral("carlito")));
    EXPECT_FALSE(fontFamilyInstalled(QStringLiteral("Calibri")));
    EXPECT_FALSE(fontFamilyInstalled(QStringLiteral("Nessun carattere")));
}

} // namespace
