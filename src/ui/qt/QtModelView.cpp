/*
 * Copies the SyncModel into the window's controls, one ModelPart at a time, and holds no model
 * data beyond a count of the log lines already shown. The constructor attaches the grid and list
 * models, so the controls must exist before it runs; after that showPart refreshes whichever part
 * is asked for and showAll goes through them all. Data flows one way here, from the model to the
 * controls: signals that would carry a change back are blocked or are not the ones QtDispatcher
 * listens to.
 */
#include "QtModelView.h"

#include "JobGridModel.h"
#include "PatternListModel.h"
#include "QtControls.h"
#include "ShownText.h"
#include "ui/ControlTable.h"
#include "ui/FormHandlers.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTextCursor>
#include <array>

namespace quelvano {
namespace {

// showAll goes through this list, so a new ModelPart has to be added here as well as to the switch
// in showPart.
constexpr std::array kAllParts{ModelPart::Jobs,      ModelPart::PendingJob, ModelPart::Patterns,
                               ModelPart::ToolPaths, ModelPart::Options,    ModelPart::Status,
                               ModelPart::LogLines,  ModelPart::LogColour};

// The selection shows grey while the keyboard is elsewhere and turns to the highlight when the view takes
// the focus, so the eye sees where the keys will act.
void greySelectionWhenUnfocused(QAbstractItemView* view) {
    // Works on a copy of the view's palette and changes only its Inactive group, so the focused
    // look stays the style's own.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Mid));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::Text));
    view->setPalette(palette);
}

// Long paths show from their start, as the user reads them.
void showText(QLineEdit* edit, const std::string& text) {
    edit->setText(shownText(text));
    // setText leaves the cursor at the end, which would scroll a long path to its tail.
    edit->setCursorPosition(0);
}

// A log colour without an RGB value of its own takes the palette's button colour, and so follows
// the desktop's theme.
QColor logBackground(LogColour colour) {
    if (const std::optional<Rgb> rgb = logBackgroundRgb(colour))
        return {rgb->red, rgb->green, rgb->blue};
    return QGuiApplication::palette().color(QPalette::Button);
}

} // namespace

QtModelView::QtModelView(QMainWindow& window, const QtControls& controls, const FormHandlers& handlers)
    : m_window(window)
    , m_controls(controls)
    , m_handlers(handlers) {
    setUpGrid();
    setUpPatternList();
}

const SyncModel& QtModelView::model() const {
    return m_handlers.model();
}

void QtModelView::setUpGrid() {
    auto* grid = m_controls.control<QTableView>("StringGrid1");
    m_jobGridModel = new JobGridModel(model(), grid);
    // The tip callback captures this, so the view object must live as long as the grid can ask for
    // tips.
    m_jobGridModel->setTip([this](int row) { return m_handlers.jobRowTip(row); });
    grid->setModel(m_jobGridModel);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Fixed mode keeps the rows at the default section size whatever the cells hold, and stops the
    // user from dragging them.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
    grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A width can be set only on a column that exists, so this loop has to come after setModel.
    for (int column = 0; column < static_cast<int>(kGridColumnWidths.size()); ++column)
        grid->setColumnWidth(column, kGridColumnWidths.at(static_cast<std::size_t>(column)));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    // Tab leaves the grid for the next control instead of walking its cells.
    grid->setTabKeyNavigation(false);
    greySelectionWhenUnfocused(grid);
}

void QtModelView::setUpPatternList() {
    auto* list = m_controls.control<QListView>("ListBoxExclude");
    m_patternListModel = new PatternListModel(model(), kPatternItemHeight, list);
    list->setModel(m_patternListModel);
    // Lets the list measure one item and use that size for the rest, which holds because the model
    // is given a single item height.
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    greySelectionWhenUnfocused(list);
}

void QtModelView::showAll() {
    for (const ModelPart part : kAllParts)
        showPart(part);
}

// Each case reads the model afresh, so showing a part twice does no harm and callers need not know
// what changed within it.
void QtModelView::showPart(ModelPart part) {
    switch (part) {
    case ModelPart::Jobs:
        m_jobGridModel->refresh();
        break;
    case ModelPart::PendingJob:
        showText(m_controls.control<QLineEdit>("EditFonte"), model().pendingSource());
        showText(m_controls.control<QLineEdit>("EditDestino"), model().pendingDestination());
        break;
    case ModelPart::Patterns:
        m_patternListModel->refresh();
        break;
    case ModelPart::ToolPaths:
        showText(m_controls.control<QLineEdit>("EditRsync"), model().rsyncPath());
        showText(m_controls.control<QLineEdit>("EditMintty"), model().terminalPath());
        break;
    case ModelPart::Options: {
        // The boxes show the model; they tell it nothing it does not know.
        auto* shutdown = m_controls.control<QCheckBox>("CheckBoxShudwon");
        auto* silent = m_controls.control<QCheckBox>("CheckBoxSilent");
        auto* lixeira = m_controls.control<QCheckBox>("CheckBoxLixeira");
        // setChecked emits toggled when the state changes, and QtDispatcher could pass that to the
        // handlers as the user's own click. The blockers last until the case's closing brace,
        // which covers the three calls below.
        const QSignalBlocker shutdownQuiet(shutdown);
        const QSignalBlocker silentQuiet(silent);
        const QSignalBlocker lixeiraQuiet(lixeira);
        shutdown->setChecked(model().shutdownWhenDone());
        silent->setChecked(model().silent());
        lixeira->setChecked(model().keepsReplaced());
        // Not while the user types in it.
        auto* days = m_controls.control<QLineEdit>("EditLixeiraDias");
        if (!days->hasFocus())
            days->setText(QString::number(model().lixeiraDays()));
        break;
    }
    case ModelPart::Status:
        // Without a timeout the message stays until the next one replaces it.
        m_window.statusBar()->showMessage(QString::fromStdString(model().statusText()));
        // A message is painted, not a child: a screen reader reads it here.
        m_window.statusBar()->setAccessibleDescription(QString::fromStdString(model().statusText()));
        break;
    case ModelPart::LogLines:
        appendNewLogLines();
        break;
    case ModelPart::LogColour:
        showLogColour();
        break;
    }
}

void QtModelView::showRunning(bool running) {
    m_controls.widget("button_backup")->setEnabled(!running);
}

// Row 0 is the title, so a row count of 1 means there are no jobs and nothing is selected. With
// two jobs the count is 3 and row 1, the first job, becomes current.
void QtModelView::selectFirstJob() {
    if (model().jobs().rowCount() > 1)
        m_controls.control<QTableView>("StringGrid1")->setCurrentIndex(m_jobGridModel->index(1, 1));
}

// Adds only the lines the log gained, then brings the newest into view.
void QtModelView::appendNewLogLines() {
    const std::vector<std::string>& lines = model().log().lines();
    if (m_shownLogLines >= lines.size())
        return;
    auto* memoLog = m_controls.control<QPlainTextEdit>("MemoLog");
    // A cursor separate from the box's own adds text at the end without replacing what the user
    // has selected.
    QTextCursor cursor(memoLog->document());
    cursor.movePosition(QTextCursor::End);
    // The edit block groups the insertions into one change of the document, so a burst of lines is
    // not handled line by line.
    cursor.beginEditBlock();
    for (; m_shownLogLines < lines.size(); ++m_shownLogLines) {
        // An empty document already has one block, which takes the first line. Starting a block
        // only before later lines avoids a blank line at the top or the bottom.
        if (m_shownLogLines > 0)
            cursor.insertBlock();
        cursor.insertText(shownText(lines[m_shownLogLines]));
    }
    cursor.endEditBlock();
    QScrollBar* scroll = memoLog->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

// Base is the palette role that text boxes paint their background with; the text colour is left
// alone.
void QtModelView::showLogColour() {
    auto* memoLog = m_controls.control<QPlainTextEdit>("MemoLog");
    QPalette palette = memoLog->palette();
    palette.setColor(QPalette::Base, logBackground(model().log().colour()));
    memoLog->setPalette(palette);
}

} // namespace quelvano
