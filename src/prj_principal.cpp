#include "ui/unt_principal.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Quelvano");
    TForm1 form;
    form.show();
    return QApplication::exec();
}
