#include "ui/qt/GuardedApplication.h"
#include "ui/qt/PortugueseDialogs.h"
#include "ui/qt/unt_principal.h"

#include <gtest/gtest.h>

// The window tests need an application object, as the program has; listing the tests needs none, so
// CTest can list them without a display.
int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    quelvano::GuardedApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(quelvano::kApplicationTitle));
    quelvano::usePortugueseDialogs(application);
    return RUN_ALL_TESTS();
}
