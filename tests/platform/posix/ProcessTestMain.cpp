#include <QCoreApplication>
#include <gtest/gtest.h>

// The process tests need an event loop to hear of a process's end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
