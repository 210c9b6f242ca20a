/*
 * Gives the window its name, title and starting size.
 */
#include "unt_principal.h"

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowTitle("Quelvano - v1.0.0.5");
    resize(679, 431);
}
