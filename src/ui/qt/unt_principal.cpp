#include "unt_principal.h"

#include "DesignFont.h"
#include "JobGridModel.h"
#include "PatternListModel.h"
#include "Pictures.h"
#include "ScheduleBox.h"
#include "ShownText.h"
#include "ui/ControlTable.h"
#include "ui/qt/QtPickers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <array>
#include <map>
#include <string_view>

namespace quelvano {
namespace {

constexpr int kStatusBarHeight = 19;

constexpr std::array kAllParts{ModelPart::Jobs,      ModelPart::PendingJob, ModelPart::Patterns,
                               ModelPart::ToolPaths, ModelPart::Options,    ModelPart::Status,
                               ModelPart::LogLines,  ModelPart::LogColour};

QString fromDesign(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

// The selection shows grey while the keyboard is elsewhere and turns to the highlight when the view takes
// the focus, so the eye sees where the keys will act.
void greySelectionWhenUnfocused(QAbstractItemView* view) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Mid));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::Text));
    view->setPalette(palette);
}

// Long paths show from their start, as the user reads them.
void showText(QLineEdit* edit, const std::string& text) {
    edit->setText(shownText(text));
    edit->setCursorPosition(0);
}

QColor logBackground(LogColour colour) {
    if (const std::optional<Rgb> rgb = logBackgroundRgb(colour))
        return {rgb->red, rgb->green, rgb->blue};
    return QGuiApplication::palette().color(QPalette::Button);
}

} // namespace

TForm1::TForm1(const FormSeams& seams, QtPickers& pickers, QWidget* parent)
    : QMainWindow(parent)
    , m_pickers(pickers)
    , m_handlers(seams) {
    createWindow();
    createControls();
    setUpControls();
    createMenus();
    fixClientArea();
    bindEvents();
    for (const ModelPart part : kAllParts)
        showPart(part);
    model().setListener([this](ModelPart part) { showPart(part); });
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

void TForm1::createControls() {
    std::map<std::string_view, QWidget*> created;
    for (const ControlDesign& design : kControlTable) {
        QWidget* parent = design.parent.empty() ? centralWidget() : created.at(design.parent);
        created[design.name] = quelvano::created(design, parent);
    }
    const auto find = [&created](std::string_view name) {
        return created.at(name);
    };
    m_pageControl1 = static_cast<QTabWidget*>(find("PageControl1"));
    m_image1 = static_cast<QLabel*>(find("Image1"));
    m_memoLog = static_cast<QPlainTextEdit*>(find("MemoLog"));
    m_buttonBackup = static_cast<QPushButton*>(find("button_backup"));
    m_checkBoxShudwon = static_cast<QCheckBox*>(find("CheckBoxShudwon"));
    m_checkBoxSilent = static_cast<QCheckBox*>(find("CheckBoxSilent"));
    m_checkBoxLixeira = static_cast<QCheckBox*>(find("CheckBoxLixeira"));
    m_editLixeiraDias = static_cast<QLineEdit*>(find("EditLixeiraDias"));
    m_editFonte = static_cast<QLineEdit*>(find("EditFonte"));
    m_editDestino = static_cast<QLineEdit*>(find("EditDestino"));
    m_buttonAddJob = static_cast<QPushButton*>(find("ButtonAddJob"));
    m_stringGrid1 = static_cast<QTableView*>(find("StringGrid1"));
    m_editRsync = static_cast<QLineEdit*>(find("EditRsync"));
    m_editMintty = static_cast<QLineEdit*>(find("EditMintty"));
    m_listBoxExclude = static_cast<QListView*>(find("ListBoxExclude"));
    m_editExclude = static_cast<QLineEdit*>(find("EditExclude"));
    m_buttonExclude = static_cast<QPushButton*>(find("ButtonExclude"));

    // The fields name the control the keyboard shortcut of their label reaches.
    static_cast<QLabel*>(find("Label1"))->setBuddy(m_editFonte);
    static_cast<QLabel*>(find("Destino"))->setBuddy(m_editDestino);
    static_cast<QLabel*>(find("Rsync"))->setBuddy(m_editRsync);
    static_cast<QLabel*>(find("Label2"))->setBuddy(m_editMintty);
    static_cast<QLabel*>(find("Label3"))->setBuddy(m_listBoxExclude);
    static_cast<QLabel*>(find("LabelLixeiraDias"))->setBuddy(m_editLixeiraDias);

    // Lies over the right part of the banner, so it paints its own background.
    find("GroupBox3")->setAutoFillBackground(true);

    auto* statusBar1 = static_cast<QStatusBar*>(find("StatusBar1"));
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(kStatusBarHeight);
    setStatusBar(statusBar1);
}

void TForm1::setUpControls() {
    m_image1->setPixmap(QPixmap::fromImage(bannerPicture()));

    m_memoLog->setReadOnly(true);
    // A caret marks the log when the keyboard reaches it, and lets its lines be selected and copied.
    m_memoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memoLog->setFrameShape(QFrame::NoFrame);
    m_memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The keyboard reads the tab as the eye does: the options, the button beside them, then the log.
    setTabOrder(m_checkBoxShudwon, m_checkBoxSilent);
    setTabOrder(m_checkBoxSilent, m_buttonBackup);
    setTabOrder(m_buttonBackup, m_memoLog);

    m_jobGridModel = new JobGridModel(model(), m_stringGrid1);
    m_jobGridModel->setTip([this](int row) { return m_handlers.jobRowTip(row); });
    m_stringGrid1->setModel(m_jobGridModel);
    m_stringGrid1->horizontalHeader()->hide();
    m_stringGrid1->verticalHeader()->hide();
    m_stringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_stringGrid1->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
    m_stringGrid1->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    m_stringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < static_cast<int>(kGridColumnWidths.size()); ++column)
        m_stringGrid1->setColumnWidth(column, kGridColumnWidths.at(static_cast<std::size_t>(column)));
    m_stringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stringGrid1->setWordWrap(false);
    // Tab leaves the grid for the next control instead of walking its cells.
    m_stringGrid1->setTabKeyNavigation(false);
    greySelectionWhenUnfocused(m_stringGrid1);
    m_stringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    m_patternListModel = new PatternListModel(model(), kPatternItemHeight, m_listBoxExclude);
    m_listBoxExclude->setModel(m_patternListModel);
    m_listBoxExclude->setUniformItemSizes(true);
    m_listBoxExclude->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listBoxExclude->setSelectionMode(QAbstractItemView::SingleSelection);
    greySelectionWhenUnfocused(m_listBoxExclude);
    m_listBoxExclude->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TForm1::createMenus() {
    QMenuBar* mainMenu1 = menuBar();
    mainMenu1->setObjectName(fromDesign(kMainMenu));
    mainMenu1->setAccessibleName(QStringLiteral("Menu principal"));
    m_popupMenuJobs = new QMenu(this);
    m_popupMenuJobs->setObjectName(fromDesign(kJobsMenu));
    m_popupMenuExcludeExpressions = new QMenu(this);
    m_popupMenuExcludeExpressions->setObjectName(fromDesign(kPatternsMenu));

    std::map<std::string_view, QAction*> items;
    for (const MenuItemDesign& design : kMenuTable) {
        QAction* item = nullptr;
        const QString text = fromDesign(design.text);
        if (design.menu == kMainMenu)
            item = mainMenu1->addAction(text); // a command: the menu bar has no drop-down lists
        else if (design.menu == kJobsMenu)
            item = m_popupMenuJobs->addAction(text);
        else
            item = m_popupMenuExcludeExpressions->addAction(text);
        item->setObjectName(fromDesign(design.name));
        items[design.name] = item;
    }
    m_sobre1 = items.at("Sobre1");
    m_sair1 = items.at("Sair1");
    m_agendar1 = items.at("Agendar1");
    m_agendar1->setEnabled(m_handlers.canSchedule());
    m_removerTrabalho1 = items.at("RemoverTrabalho1");
    m_simular1 = items.at("Simular1");
    m_copiarComando1 = items.at("CopiarComando1");
    m_restaurar1 = items.at("Restaurar1");
    m_removerItem1 = items.at("RemoverItem1");

    // A pop-up is a window of its own, which does not take the window's font by itself.
    for (QMenu* popup : {m_popupMenuJobs, m_popupMenuExcludeExpressions})
        popup->setFont(font());
}

// The table's client area lies below the menu bar, as on Windows, where a window's menu bar is outside
// its client area; the places in the table count from the client area's corner.
void TForm1::fixClientArea() {
    setFixedSize(kWindowDesign.clientWidth, menuBar()->sizeHint().height() + kWindowDesign.clientHeight);
    move(kWindowDesign.left, kWindowDesign.top);
}

void TForm1::bindEvents() {
    connect(m_buttonAddJob, &QPushButton::clicked, this, &TForm1::ButtonAddJobClick);
    connect(m_buttonBackup, &QPushButton::clicked, this, &TForm1::button_backupClick);
    connect(m_buttonExclude, &QPushButton::clicked, this, &TForm1::ButtonExcludeClick);
    connect(m_removerTrabalho1, &QAction::triggered, this, &TForm1::RemoverTrabalho1Click);
    connect(m_simular1, &QAction::triggered, this, &TForm1::Simular1Click);
    connect(m_copiarComando1, &QAction::triggered, this, &TForm1::CopiarComando1Click);
    connect(m_restaurar1, &QAction::triggered, this, &TForm1::Restaurar1Click);
    connect(m_removerItem1, &QAction::triggered, this, &TForm1::RemoverItem1Click);
    connect(m_sobre1, &QAction::triggered, this, &TForm1::Sobre1Click);
    connect(m_sair1, &QAction::triggered, this, &TForm1::Sair1Click);
    connect(m_agendar1, &QAction::triggered, this, &TForm1::Agendar1Click);

    connect(m_checkBoxShudwon, &QCheckBox::toggled, this,
            [this](bool on) { m_handlers.guarded([&] { model().setShutdownWhenDone(on); }); });
    connect(m_checkBoxSilent, &QCheckBox::toggled, this,
            [this](bool on) { m_handlers.guarded([&] { model().setSilent(on); }); });
    connect(m_checkBoxLixeira, &QCheckBox::toggled, this,
            [this](bool on) { m_handlers.guarded([&] { model().setKeepsReplaced(on); }); });
    connect(m_editLixeiraDias, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_handlers.lixeiraDaysTyped(typed.toStdString()); });
    // A number the lixeira cannot keep is put back to the one it keeps.
    connect(m_editLixeiraDias, &QLineEdit::editingFinished, this,
            [this] { m_editLixeiraDias->setText(QString::number(model().lixeiraDays())); });

    connect(m_stringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenuJobs->popup(m_stringGrid1->viewport()->mapToGlobal(at)); });
    connect(m_listBoxExclude, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_popupMenuExcludeExpressions->popup(m_listBoxExclude->viewport()->mapToGlobal(at));
    });

    for (QLineEdit* edit : {m_editFonte, m_editDestino, m_editRsync, m_editMintty})
        edit->installEventFilter(this);
    m_stringGrid1->viewport()->installEventFilter(this);
    m_listBoxExclude->viewport()->installEventFilter(this);

    m_handlers.run().setRunningListener([this](bool running) { m_buttonBackup->setEnabled(!running); });
    m_handlers.setActiveQuery([this] { return isActiveWindow(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_editFonte)
            EditFonteDblClick();
        else if (watched == m_editDestino)
            EditDestinoDblClick();
        else if (watched == m_editRsync)
            EditRsyncDblClick();
        else if (watched == m_editMintty)
            EditMinttyDblClick();
        else
            return QMainWindow::eventFilter(watched, event);
        return true;
    }
    // Opening a context menu leaves the selection where the user put it: "Remover Trabalho" and "Remover
    // Item" act on the row or pattern selected before the right click.
    if ((watched == m_stringGrid1->viewport() || watched == m_listBoxExclude->viewport()) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showPart(ModelPart part) {
    switch (part) {
    case ModelPart::Jobs:
        m_jobGridModel->refresh();
        break;
    case ModelPart::PendingJob:
        showText(m_editFonte, model().pendingSource());
        showText(m_editDestino, model().pendingDestination());
        break;
    case ModelPart::Patterns:
        m_patternListModel->refresh();
        break;
    case ModelPart::ToolPaths:
        showText(m_editRsync, model().rsyncPath());
        showText(m_editMintty, model().terminalPath());
        break;
    case ModelPart::Options: {
        const QSignalBlocker shutdownQuiet(m_checkBoxShudwon);
        const QSignalBlocker silentQuiet(m_checkBoxSilent);
        m_checkBoxShudwon->setChecked(model().shutdownWhenDone());
        m_checkBoxSilent->setChecked(model().silent());
        const QSignalBlocker lixeiraQuiet(m_checkBoxLixeira);
        m_checkBoxLixeira->setChecked(model().keepsReplaced());
        // Not while the user types in it.
        if (!m_editLixeiraDias->hasFocus())
            m_editLixeiraDias->setText(QString::number(model().lixeiraDays()));
        break;
    }
    case ModelPart::Status:
        statusBar()->showMessage(QString::fromStdString(model().statusText()));
        // A message is painted, not a child: a screen reader reads it here.
        statusBar()->setAccessibleDescription(QString::fromStdString(model().statusText()));
        break;
    case ModelPart::LogLines:
        appendNewLogLines();
        break;
    case ModelPart::LogColour:
        showLogColour();
        break;
    }
}

// Adds only the lines the log gained, then brings the newest into view.
void TForm1::appendNewLogLines() {
    const std::vector<std::string>& lines = model().log().lines();
    if (m_shownLogLines >= lines.size())
        return;
    QTextCursor cursor(m_memoLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (; m_shownLogLines < lines.size(); ++m_shownLogLines) {
        if (m_shownLogLines > 0)
            cursor.insertBlock();
        cursor.insertText(shownText(lines[m_shownLogLines]));
    }
    cursor.endEditBlock();
    QScrollBar* scroll = m_memoLog->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void TForm1::showLogColour() {
    QPalette palette = m_memoLog->palette();
    palette.setColor(QPalette::Base, logBackground(model().log().colour()));
    m_memoLog->setPalette(palette);
}

std::optional<std::string> TForm1::pickedFolder() {
    std::optional<std::string> path;
    m_handlers.guarded([&] {
        if (const std::optional<QString> picked =
                m_pickers.pickFolder(this, QString::fromUtf8(kFolderInstruction)))
            path = picked->toStdString();
    });
    return path;
}

std::optional<std::string> TForm1::pickedFile() {
    std::optional<std::string> path;
    m_handlers.guarded([&] {
        if (const std::optional<QString> picked =
                m_pickers.pickFile(this, QString::fromStdString(m_handlers.lastPickedFile())))
            path = picked->toStdString();
    });
    return path;
}

std::optional<int> TForm1::currentJobRow() const {
    const QModelIndex current = m_stringGrid1->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.row();
}

std::optional<std::size_t> TForm1::selectedPattern() const {
    const QModelIndexList selected = m_listBoxExclude->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(selected.first().row());
}

void TForm1::FormCreate() {
    m_handlers.FormCreate();
    // Once jobs are loaded the title row is fixed, and the grid starts on the first job row.
    if (model().jobs().rowCount() > 1)
        m_stringGrid1->setCurrentIndex(m_jobGridModel->index(1, 1));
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

void TForm1::EditFonteDblClick() {
    if (std::optional<std::string> folder = pickedFolder())
        m_handlers.sourcePicked(*folder);
}

void TForm1::EditDestinoDblClick() {
    if (std::optional<std::string> folder = pickedFolder())
        m_handlers.destinationPicked(*folder);
}

void TForm1::ButtonAddJobClick() {
    m_handlers.ButtonAddJobClick();
}

void TForm1::RemoverTrabalho1Click() {
    m_handlers.RemoverTrabalho1Click(currentJobRow());
}

void TForm1::Simular1Click() {
    m_handlers.Simular1Click(currentJobRow());
}

void TForm1::Restaurar1Click() {
    m_handlers.Restaurar1Click(currentJobRow());
}

void TForm1::CopiarComando1Click() {
    if (const std::optional<std::string> command = m_handlers.CopiarComando1Click(currentJobRow()))
        QGuiApplication::clipboard()->setText(QString::fromStdString(*command));
}

void TForm1::EditRsyncDblClick() {
    if (std::optional<std::string> file = pickedFile())
        m_handlers.rsyncPicked(*file);
}

void TForm1::EditMinttyDblClick() {
    if (std::optional<std::string> file = pickedFile())
        m_handlers.minttyPicked(*file);
}

void TForm1::button_backupClick() {
    m_handlers.button_backupClick();
}

void TForm1::ButtonExcludeClick() {
    if (m_handlers.ButtonExcludeClick(m_editExclude->text().toStdString()))
        m_editExclude->clear();
}

void TForm1::RemoverItem1Click() {
    m_handlers.RemoverItem1Click(selectedPattern());
}

void TForm1::Sobre1Click() {
    m_handlers.Sobre1Click();
}

void TForm1::Agendar1Click() {
    ScheduleBox box(m_handlers, this);
    box.exec();
}

void TForm1::Sair1Click() {
    close();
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
