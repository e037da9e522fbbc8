#include "platform/ui/valtorapplication.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests never need a display and never touch the user's settings.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ValtorApplication app(argc, argv);
    ValtorApplication::setApplicationName(QStringLiteral("Valtor"));
    return RUN_ALL_TESTS();
}
