// Holds a settings file as the program does, named as the program names itself, until it is ended:
// prints "held" and waits, or prints "refused" and exits 1.
#include "platform/posix/LockFileClaim.h"

#include <QCoreApplication>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelvano"));
    if (argc != 2)
        return 2;
    quelvano::LockFileClaim claim(argv[1]);
    if (!claim.claim()) {
        std::cout << "refused" << std::endl;
        return 1;
    }
    std::cout << "held" << std::endl;
    ::pause();
    return 0;
}
