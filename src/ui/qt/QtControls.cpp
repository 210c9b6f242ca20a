#include "QtControls.h"

#include "Pictures.h"
#include "ui/ControlTable.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace quelvano {
namespace {

constexpr int kStatusBarHeight = 19;

QRect placeOf(const ControlDesign& design) {
    const Bounds& at = design.bounds;
    return {at.left, at.top, at.width, at.height};
}

// A control of the table's kind; its name, place and texts come from the control table.
QWidget* created(const ControlDesign& design, QWidget* parent) {
    const QString text = fromDesign(design.text);
    QWidget* widget = nullptr;
    switch (design.kind) {
    case ControlKind::TabControl:
        widget = new QTabWidget(parent);
        break;
    case ControlKind::TabSheet:
        widget = new QWidget;
        static_cast<QTabWidget*>(parent)->addTab(widget, text);
        break;
    case ControlKind::Picture:
        widget = new QLabel(parent);
        break;
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, parent);
        break;
    case ControlKind::Label:
        widget = new QLabel(text, parent);
        break;
    case ControlKind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        edit->setToolTip(fromDesign(kPickerHint));
        edit->setAccessibleDescription(fromDesign(kPickerHint));
        widget = edit;
        break;
    }
    case ControlKind::Edit:
        widget = new QLineEdit(text, parent);
        break;
    case ControlKind::Button:
        widget = new QPushButton(text, parent);
        break;
    case ControlKind::CheckBox:
        widget = new QCheckBox(text, parent);
        break;
    case ControlKind::Memo:
        widget = new QPlainTextEdit(parent);
        break;
    case ControlKind::Grid:
        widget = new QTableView(parent);
        break;
    case ControlKind::ListBox:
        widget = new QListView(parent);
        break;
    case ControlKind::StatusBar:
        widget = new QStatusBar(parent);
        break;
    }
    widget->setObjectName(fromDesign(design.name));
    if (design.kind != ControlKind::TabSheet && design.kind != ControlKind::StatusBar)
        widget->setGeometry(placeOf(design));
    widget->setAccessibleName(fromDesign(design.spoken.empty() ? design.text : design.spoken));
    return widget;
}

} // namespace

QString fromDesign(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void QtControls::build(QMainWindow& window, bool canSchedule) {
    createControls(window);
    setUpControls();
    createMenus(window, canSchedule);
}

void QtControls::createControls(QMainWindow& window) {
    for (const ControlDesign& design : kControlTable) {
        QWidget* parent = design.parent.empty() ? window.centralWidget() : widget(design.parent);
        m_widgets[design.name] = created(design, parent);
    }

    // The fields name the control the keyboard shortcut of their label reaches.
    control<QLabel>("Label1")->setBuddy(widget("EditFonte"));
    control<QLabel>("Destino")->setBuddy(widget("EditDestino"));
    control<QLabel>("Rsync")->setBuddy(widget("EditRsync"));
    control<QLabel>("Label2")->setBuddy(widget("EditMintty"));
    control<QLabel>("Label3")->setBuddy(widget("ListBoxExclude"));
    control<QLabel>("LabelLixeiraDias")->setBuddy(widget("EditLixeiraDias"));

    // Lies over the right part of the banner, so it paints its own background.
    widget("GroupBox3")->setAutoFillBackground(true);

    auto* statusBar1 = control<QStatusBar>("StatusBar1");
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(kStatusBarHeight);
    window.setStatusBar(statusBar1);
}

void QtControls::setUpControls() {
    control<QLabel>("Image1")->setPixmap(QPixmap::fromImage(bannerPicture()));

    auto* memoLog = control<QPlainTextEdit>("MemoLog");
    memoLog->setReadOnly(true);
    // A caret marks the log when the keyboard reaches it, and lets its lines be selected and copied.
    memoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memoLog->setFrameShape(QFrame::NoFrame);
    memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The keyboard reads the tab as the eye does: the options, the button beside them, then the log.
    QWidget::setTabOrder(widget("CheckBoxShudwon"), widget("CheckBoxSilent"));
    QWidget::setTabOrder(widget("CheckBoxSilent"), widget("button_backup"));
    QWidget::setTabOrder(widget("button_backup"), memoLog);
}

void QtControls::createMenus(QMainWindow& window, bool canSchedule) {
    QMenuBar* mainMenu1 = window.menuBar();
    mainMenu1->setObjectName(fromDesign(kMainMenu));
    mainMenu1->setAccessibleName(QStringLiteral("Menu principal"));
    for (const std::string_view popupName : {kJobsMenu, kPatternsMenu}) {
        auto* popup = new QMenu(&window);
        popup->setObjectName(fromDesign(popupName));
        m_popupMenus[popupName] = popup;
    }

    for (const MenuItemDesign& design : kMenuTable) {
        const QString text = fromDesign(design.text);
        QAction* item = design.menu == kMainMenu
                            ? mainMenu1->addAction(text) // a command: the menu bar has no drop-down lists
                            : m_popupMenus.at(design.menu)->addAction(text);
        item->setObjectName(fromDesign(design.name));
        m_menuItems[design.name] = item;
    }
    menuItem("Agendar1")->setEnabled(canSchedule);

    // A pop-up is a window of its own, which does not take the window's font by itself.
    for (const auto& [name, popup] : m_popupMenus)
        popup->setFont(window.font());
}

} // namespace quelvano
