// The smallest Qt Widgets program that shows a window of the program's size with a line of text, so that
// it loads fonts as any window with text does: the yardstick for the program's start-up figures.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Minimal Qt window"));
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(679, 431);
    window.show();
    return QApplication::exec();
}
