#include "unt_principal.h"

#include "DesignFont.h"
#include "Pictures.h"
#include "ui/ControlTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

namespace quelvano {

TForm1::TForm1(const FormSeams& seams, QtPickers& pickers, QWidget* parent)
    : QMainWindow(parent)
    , m_handlers(seams) {
    createWindow();
    m_controls.build(*this, m_handlers.canSchedule());
    fixClientArea();
    m_view = std::make_unique<QtModelView>(*this, m_controls, m_handlers);
    m_dispatcher = std::make_unique<QtDispatcher>(*this, m_controls, m_handlers, seams.run.prompter, pickers);
    m_handlers.run().setRunningListener([this](bool running) { m_view->showRunning(running); });
    m_handlers.setActiveQuery([this] { return isActiveWindow(); });
    m_view->showAll();
    model().setListener([this](ModelPart part) { m_view->showPart(part); });
    FormCreate();
}

TForm1::~TForm1() {
    m_handlers.run().setRunningListener({});
    model().setListener({});
}

void TForm1::createWindow() {
    setObjectName(fromDesign(kWindowDesign.name));
    setWindowTitle(fromDesign(kWindowDesign.caption));
    // The program's one window gives its icon to the whole application, so every box shares the one
    // decoded picture, also those shown while the window is being created.
    QApplication::setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(designFont());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
}

// The table's client area lies below the menu bar, as on Windows, where a window's menu bar is outside
// its client area; the places in the table count from the client area's corner.
void TForm1::fixClientArea() {
    setFixedSize(kWindowDesign.clientWidth, menuBar()->sizeHint().height() + kWindowDesign.clientHeight);
    move(kWindowDesign.left, kWindowDesign.top);
}

void TForm1::FormCreate() {
    m_handlers.FormCreate();
    m_view->selectFirstJob();
}

void TForm1::FormClose(QCloseEvent* event) {
    if (m_handlers.FormClose())
        event->accept();
    else
        event->ignore();
}

void TForm1::endUnattended() {
    m_handlers.endUnattended();
    close();
    // A box open at this moment runs a loop of its own, which would keep the program alive; leaving
    // every loop also makes any box the program would open next return at once, unanswered.
    QCoreApplication::exit(0);
}

void TForm1::commitData() {
    m_handlers.commitData();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

// The status line is the model's alone. Qt shows a control's status tip there while the pointer rests on
// it, and an empty tip when the pointer passes over a menu item, which wiped the text before it could be
// read; no control here has a tip of its own.
bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

} // namespace quelvano
