#include "unt_principal.h"

#include "DesignFont.h"
#include "JobGridModel.h"
#include "PatternListModel.h"
#include "Pictures.h"
#include "ShownText.h"
#include "model/JobOperations.h"
#include "model/Prompter.h"
#include "run/Clock.h"
#include "settings/Settings.h"
#include "ui/CaughtError.h"
#include "ui/Pickers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include <iostream>

namespace quelvano {
namespace {

constexpr int kClientWidth = 679;
constexpr int kClientHeight = 431;
constexpr QPoint kWindowPosition(208, 115);
constexpr int kStatusBarHeight = 19;
constexpr int kGridRowHeight = 24;
constexpr std::array kGridColumnWidths{64, 320, 361};
constexpr int kPatternItemHeight = 13;

constexpr std::array kAllParts{ModelPart::Jobs,      ModelPart::PendingJob, ModelPart::Patterns,
                               ModelPart::ToolPaths, ModelPart::Options,    ModelPart::Status,
                               ModelPart::LogLines,  ModelPart::LogColour};

template <typename Widget>
Widget* place(QWidget* parent, const char* name, const QRect& geometry, const QString& accessibleName) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    widget->setAccessibleName(accessibleName);
    return widget;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    auto* box = place<QGroupBox>(parent, name, geometry, caption);
    box->setTitle(caption);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    auto* text = place<QLabel>(parent, name, geometry, caption);
    text->setText(caption);
    return text;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const QRect& geometry,
                        const QString& accessibleName) {
    auto* edit = place<QLineEdit>(parent, name, geometry, accessibleName);
    edit->setReadOnly(true);
    const QString hint = QStringLiteral("Clique duas vezes para escolher");
    edit->setToolTip(hint);
    edit->setAccessibleDescription(hint);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QRect& geometry, const QString& caption,
                    const QString& accessibleName) {
    auto* push = place<QPushButton>(parent, name, geometry, accessibleName);
    push->setText(caption);
    return push;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    auto* box = place<QCheckBox>(parent, name, geometry, caption);
    box->setText(caption);
    return box;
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

QWidget* tabSheet(QTabWidget* pages, const char* name, const QString& caption) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromUtf8(name));
    sheet->setAccessibleName(caption);
    pages->addTab(sheet, caption);
    return sheet;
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

TForm1::TForm1(const FormSeams& seams, QWidget* parent)
    : QMainWindow(parent)
    , m_seams(seams)
    , m_run(m_model, RunSeams{.terminals = seams.processStarter,
                              .checker = seams.checker,
                              .folders = seams.folders,
                              .clock = seams.clock,
                              .regional = seams.regional,
                              .prompter = seams.prompter,
                              .shutdown = seams.shutdown,
                              .history = seams.history,
                              .pathStyle = seams.pathStyle}) {
    createWindow();
    createSyncTab();
    createJobsTab();
    createOptionsTab();
    createMenus();
    fixClientArea();
    bindEvents();
    for (const ModelPart part : kAllParts)
        showPart(part);
    m_model.setListener([this](ModelPart part) { showPart(part); });
    FormCreate();
}

TForm1::~TForm1() {
    m_run.setRunningListener({});
    m_model.setListener({});
}

void TForm1::createWindow() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kFormCaption));
    // The program's one window gives its icon to the whole application, so every box shares the one
    // decoded picture, also those shown while the window is being created.
    QApplication::setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(designFont());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    m_pageControl1 = place<QTabWidget>(client, "PageControl1", {10, 8, 657, 393}, QStringLiteral("Páginas"));

    auto* statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1->setAccessibleName(QStringLiteral("Barra de status"));
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(kStatusBarHeight);
    setStatusBar(statusBar1);
}

void TForm1::createSyncTab() {
    QWidget* sheet = tabSheet(m_pageControl1, "Sincronismo", QStringLiteral("Sincronismo"));

    m_image1 = place<QLabel>(sheet, "Image1", {-22, 0, 656, 72}, QStringLiteral("Quelvano"));
    m_image1->setPixmap(QPixmap::fromImage(bannerPicture()));

    QGroupBox* log =
        groupBox(sheet, "GroupBox2", {3, 72, 641, 281}, QStringLiteral("Registro de Atividades"));
    m_memoLog =
        place<QPlainTextEdit>(log, "MemoLog", {8, 15, 625, 257}, QStringLiteral("Registro de Atividades"));
    m_memoLog->setReadOnly(true);
    // A caret marks the log when the keyboard reaches it, and lets its lines be selected and copied.
    m_memoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memoLog->setFrameShape(QFrame::NoFrame);
    m_memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // Lies over the right part of the banner, so it paints its own background.
    QGroupBox* options =
        groupBox(sheet, "GroupBox3", {120, 0, 523, 73}, QStringLiteral("Opções do sincronismo"));
    options->setAutoFillBackground(true);
    m_buttonBackup = button(options, "button_backup", {376, 20, 131, 39}, QStringLiteral("Sincronizar Agora"),
                            QStringLiteral("Sincronizar Agora"));
    m_checkBoxShudwon = checkBox(options, "CheckBoxShudwon", {16, 24, 241, 17},
                                 QStringLiteral("Desligar o computador ao término do processo"));
    m_checkBoxSilent =
        checkBox(options, "CheckBoxSilent", {16, 48, 97, 17}, QStringLiteral("Modo silencioso"));
    // The keyboard reads the tab as the eye does: the options, the button beside them, then the log.
    setTabOrder(m_checkBoxShudwon, m_checkBoxSilent);
    setTabOrder(m_checkBoxSilent, m_buttonBackup);
    setTabOrder(m_buttonBackup, m_memoLog);
}

void TForm1::createJobsTab() {
    QWidget* sheet = tabSheet(m_pageControl1, "Trabalhos", QStringLiteral("Trabalhos"));

    QGroupBox* add = groupBox(sheet, "GroupBox1", {4, 24, 641, 89}, QStringLiteral("Adicionar Trabalho"));
    QLabel* sourceLabel = label(add, "Label1", {16, 20, 27, 13}, QStringLiteral("Fonte"));
    QLabel* destinationLabel = label(add, "Destino", {16, 52, 36, 13}, QStringLiteral("Destino"));
    m_editFonte = readOnlyEdit(add, "EditFonte", {56, 20, 497, 21}, QStringLiteral("Fonte"));
    m_editDestino = readOnlyEdit(add, "EditDestino", {56, 52, 497, 21}, QStringLiteral("Destino"));
    sourceLabel->setBuddy(m_editFonte);
    destinationLabel->setBuddy(m_editDestino);
    m_buttonAddJob = button(add, "ButtonAddJob", {560, 16, 75, 57}, QStringLiteral("Adicionar"),
                            QStringLiteral("Adicionar Trabalho"));

    QGroupBox* existing =
        groupBox(sheet, "GroupBoxTrabalhos", {4, 136, 641, 225}, QStringLiteral("Trabalhos Existentes"));
    m_stringGrid1 =
        place<QTableView>(existing, "StringGrid1", {8, 16, 625, 201}, QStringLiteral("Trabalhos Existentes"));
    m_jobGrid = new JobGridModel(m_model, m_stringGrid1);
    m_stringGrid1->setModel(m_jobGrid);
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
}

void TForm1::createOptionsTab() {
    QWidget* sheet = tabSheet(m_pageControl1, "Options", QStringLiteral("Configurações"));

    QGroupBox* main = groupBox(sheet, "GroupBox4", {4, 16, 641, 105}, QStringLiteral("Principal"));
    QLabel* rsyncLabel = label(main, "Rsync", {8, 27, 45, 13}, QStringLiteral("rsync.exe"));
    m_editRsync = readOnlyEdit(main, "EditRsync", {64, 24, 569, 21}, QStringLiteral("rsync.exe"));
    rsyncLabel->setBuddy(m_editRsync);
    QLabel* minttyLabel = label(main, "Label2", {8, 59, 47, 13}, QStringLiteral("mintty.exe"));
    m_editMintty = readOnlyEdit(main, "EditMintty", {64, 56, 569, 21}, QStringLiteral("mintty.exe"));
    minttyLabel->setBuddy(m_editMintty);

    QGroupBox* sync = groupBox(sheet, "GroupBox5", {3, 128, 641, 233}, QStringLiteral("Sincronismo"));
    QLabel* patternsLabel =
        label(sync, "Label3", {64, 24, 115, 13}, QStringLiteral("Expressões de Exclusão"));
    m_listBoxExclude =
        place<QListView>(sync, "ListBoxExclude", {8, 40, 249, 145}, QStringLiteral("Expressões de Exclusão"));
    patternsLabel->setBuddy(m_listBoxExclude);
    m_patternList = new PatternListModel(m_model, kPatternItemHeight, m_listBoxExclude);
    m_listBoxExclude->setModel(m_patternList);
    m_listBoxExclude->setUniformItemSizes(true);
    m_listBoxExclude->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listBoxExclude->setSelectionMode(QAbstractItemView::SingleSelection);
    greySelectionWhenUnfocused(m_listBoxExclude);
    m_listBoxExclude->setContextMenuPolicy(Qt::CustomContextMenu);
    m_editExclude = place<QLineEdit>(sync, "EditExclude", {8, 192, 169, 21},
                                     QStringLiteral("Nova expressão de exclusão"));
    m_buttonExclude = button(sync, "ButtonExclude", {184, 192, 75, 25}, QStringLiteral("Adicionar"),
                             QStringLiteral("Adicionar Expressão"));
}

void TForm1::createMenus() {
    QMenuBar* mainMenu1 = menuBar();
    mainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    mainMenu1->setAccessibleName(QStringLiteral("Menu principal"));
    // Both items act at once: no drop-down lists.
    m_sobre1 = mainMenu1->addAction(QStringLiteral("Sobre"));
    m_sobre1->setObjectName(QStringLiteral("Sobre1"));
    m_sair1 = mainMenu1->addAction(QStringLiteral("Sair"));
    m_sair1->setObjectName(QStringLiteral("Sair1"));

    m_popupMenuJobs = new QMenu(this);
    m_popupMenuJobs->setObjectName(QStringLiteral("PopupMenuJobs"));
    m_removerTrabalho1 = m_popupMenuJobs->addAction(QStringLiteral("Remover Trabalho"));
    m_removerTrabalho1->setObjectName(QStringLiteral("RemoverTrabalho1"));

    m_popupMenuExcludeExpressions = new QMenu(this);
    m_popupMenuExcludeExpressions->setObjectName(QStringLiteral("PopupMenuExcludeExpressions"));
    m_removerItem1 = m_popupMenuExcludeExpressions->addAction(QStringLiteral("Remover Item"));
    m_removerItem1->setObjectName(QStringLiteral("RemoverItem1"));

    // A pop-up is a window of its own, which does not take the window's font by itself.
    for (QMenu* popup : {m_popupMenuJobs, m_popupMenuExcludeExpressions})
        popup->setFont(font());
}

// The designed client area lies below the menu bar, as on the platform it was drawn for.
void TForm1::fixClientArea() {
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    move(kWindowPosition);
}

void TForm1::bindEvents() {
    connect(m_buttonAddJob, &QPushButton::clicked, this, &TForm1::ButtonAddJobClick);
    connect(m_buttonBackup, &QPushButton::clicked, this, &TForm1::button_backupClick);
    connect(m_buttonExclude, &QPushButton::clicked, this, &TForm1::ButtonExcludeClick);
    connect(m_removerTrabalho1, &QAction::triggered, this, &TForm1::RemoverTrabalho1Click);
    connect(m_removerItem1, &QAction::triggered, this, &TForm1::RemoverItem1Click);
    connect(m_sobre1, &QAction::triggered, this, &TForm1::Sobre1Click);
    connect(m_sair1, &QAction::triggered, this, &TForm1::Sair1Click);

    connect(m_checkBoxShudwon, &QCheckBox::toggled, this,
            [this](bool on) { guarded([&] { m_model.setShutdownWhenDone(on); }); });
    connect(m_checkBoxSilent, &QCheckBox::toggled, this,
            [this](bool on) { guarded([&] { m_model.setSilent(on); }); });

    connect(m_stringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenuJobs->popup(m_stringGrid1->viewport()->mapToGlobal(at)); });
    connect(m_listBoxExclude, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_popupMenuExcludeExpressions->popup(m_listBoxExclude->viewport()->mapToGlobal(at));
    });

    for (QLineEdit* edit : {m_editFonte, m_editDestino, m_editRsync, m_editMintty})
        edit->installEventFilter(this);
    m_stringGrid1->viewport()->installEventFilter(this);

    m_run.setRunningListener([this](bool running) { m_buttonBackup->setEnabled(!running); });
    m_run.setSettingsSaver([this] { return saveSettings(); });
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
    // Opening the jobs' context menu leaves the current row where the user put it.
    if (watched == m_stringGrid1->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showPart(ModelPart part) {
    switch (part) {
    case ModelPart::Jobs:
        m_jobGrid->refresh();
        break;
    case ModelPart::PendingJob:
        showText(m_editFonte, m_model.pendingSource());
        showText(m_editDestino, m_model.pendingDestination());
        break;
    case ModelPart::Patterns:
        m_patternList->refresh();
        break;
    case ModelPart::ToolPaths:
        showText(m_editRsync, m_model.rsyncPath());
        showText(m_editMintty, m_model.minttyPath());
        break;
    case ModelPart::Options: {
        const QSignalBlocker shutdownQuiet(m_checkBoxShudwon);
        const QSignalBlocker silentQuiet(m_checkBoxSilent);
        m_checkBoxShudwon->setChecked(m_model.shutdownWhenDone());
        m_checkBoxSilent->setChecked(m_model.silent());
        break;
    }
    case ModelPart::Status:
        statusBar()->showMessage(QString::fromStdString(m_model.statusText()));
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
    const std::vector<std::string>& lines = m_model.log().lines();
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
    palette.setColor(QPalette::Base, logBackground(m_model.log().colour()));
    m_memoLog->setPalette(palette);
}

template <typename Action> bool TForm1::guarded(Action&& action) {
    try {
        action();
        return true;
    } catch (...) {
        showCaughtError(m_seams.prompter);
    }
    return false;
}

bool TForm1::acceptablePath(const QString& path) {
    if (!holdsLineBreak(path.toStdString()))
        return true;
    m_seams.prompter.showMessage(kPathHoldsLineBreak);
    return false;
}

std::optional<std::string> TForm1::pickedFolder(PathVariant variant) {
    const std::optional<QString> picked =
        m_seams.pickers.pickFolder(this, QString::fromUtf8(kFolderInstruction));
    if (!picked || !acceptablePath(*picked))
        return std::nullopt;
    return rsyncPathForm(picked->toStdString(), variant, m_seams.pathStyle);
}

std::optional<QString> TForm1::pickedFile() {
    std::optional<QString> picked = m_seams.pickers.pickFile(this, m_lastPickedFile);
    if (!picked || !acceptablePath(*picked))
        return std::nullopt;
    m_lastPickedFile = *picked;
    return picked;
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
    guarded([this] {
        LoadSettings(m_model, m_seams.settingsFile, m_seams.prompter, m_seams.findTools);
        if (!m_seams.settingsMovedTo.empty()) {
            const std::string moved = kSettingsMovedTo + m_seams.settingsMovedTo;
            const std::string before = m_model.statusText();
            m_model.setStatusText(before.empty() ? moved : moved + ". " + before);
        }
        // Once jobs are loaded the title row is fixed, and the grid starts on the first job row.
        if (m_model.jobs().rowCount() > 1)
            m_stringGrid1->setCurrentIndex(m_jobGrid->index(1, 1));
    });
}

bool TForm1::saveSettings() {
    if (m_endingUnattended)
        return saveSettingsUnattended();
    return guarded([this] {
        SaveSettings(m_model, m_seams.settingsFile, shortDateText(m_seams.clock.now(), m_seams.regional));
    });
}

bool TForm1::saveSettingsUnattended() {
    try {
        SaveSettings(m_model, m_seams.settingsFile, shortDateText(m_seams.clock.now(), m_seams.regional));
        return true;
    } catch (...) {
        std::cerr << kApplicationTitle << ": " << caughtErrorText() << std::endl;
        return false;
    }
}

bool TForm1::savedForClosing() {
    if (m_endingUnattended) {
        // Nobody is there to answer: a failed save is told on stderr, and the end goes on.
        saveSettingsUnattended();
        return true;
    }
    try {
        SaveSettings(m_model, m_seams.settingsFile, shortDateText(m_seams.clock.now(), m_seams.regional));
        return true;
    } catch (const UnstorableValueError& unstorable) {
        // Such a value came from a hand-edited file; the user may still close, losing only this session.
        return m_seams.prompter.ask(std::string(unstorable.what()) + " Fechar sem salvar?");
    } catch (...) {
        showCaughtError(m_seams.prompter);
    }
    return false;
}

void TForm1::FormClose(QCloseEvent* event) {
    // Closing would drop the jobs not yet started, so the user says so first; an end the system asks
    // for has nobody to ask.
    if (!m_endingUnattended && m_run.isRunning() && !m_seams.prompter.ask(kCloseDuringRun)) {
        event->ignore();
        return;
    }
    if (!savedForClosing()) {
        event->ignore();
        return;
    }
    // The job being waited for is let go; the run still writes its closing lines.
    if (m_run.isRunning())
        m_run.terminate();
    event->accept();
}

void TForm1::endUnattended() {
    m_endingUnattended = true;
    close();
    // A box open at this moment runs a loop of its own, which would keep the program alive; leaving
    // every loop also makes any box the program would open next return at once, unanswered.
    QCoreApplication::exit(0);
}

void TForm1::commitData() {
    saveSettingsUnattended();
}

void TForm1::EditFonteDblClick() {
    guarded([this] {
        if (std::optional<std::string> path = pickedFolder(PathVariant::Source))
            m_model.setPendingSource(std::move(*path));
    });
}

void TForm1::EditDestinoDblClick() {
    guarded([this] {
        if (std::optional<std::string> path = pickedFolder(PathVariant::Destination))
            m_model.setPendingDestination(std::move(*path));
    });
}

void TForm1::ButtonAddJobClick() {
    guarded([this] { addJob(m_model, m_seams.prompter); });
}

void TForm1::RemoverTrabalho1Click() {
    guarded([this] { removeJob(m_model, currentJobRow()); });
}

void TForm1::EditRsyncDblClick() {
    guarded([this] {
        if (std::optional<QString> file = pickedFile())
            m_model.setRsyncPath(rsyncPathForm(file->toStdString(), PathVariant::Program, m_seams.pathStyle));
    });
}

void TForm1::EditMinttyDblClick() {
    guarded([this] {
        if (std::optional<QString> file = pickedFile())
            m_model.setMinttyPath(file->toStdString());
    });
}

void TForm1::button_backupClick() {
    guarded([this] { m_run.RunJobs(); });
}

void TForm1::ButtonExcludeClick() {
    guarded([this] {
        const std::string typed = m_editExclude->text().toStdString();
        if (holdsLineBreak(typed)) {
            m_seams.prompter.showMessage(kPatternHoldsLineBreak);
            return;
        }
        addPattern(m_model, typed);
        m_editExclude->clear();
    });
}

void TForm1::RemoverItem1Click() {
    guarded([this] { removePattern(m_model, selectedPattern()); });
}

void TForm1::Sobre1Click() {
    guarded([this] { m_seams.prompter.showMessage(kAboutText); });
}

void TForm1::Sair1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

} // namespace quelvano
