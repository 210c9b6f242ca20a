/*
 * Drives the real window in tests, with fakes in place of the pickers, the prompter and the
 * processes. A test fills in the settings, answers and seams first, then calls startForm, which
 * builds the window from them and waits until it is on screen; the helpers after it act on
 * controls found by object name. Job ends arrive through the Qt event loop, so a test has to let
 * the loop run before it sees their effect.
 */
#include "FormFixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace quelvano::test {

// The window is looked for among the application's top-level widgets because a message may come
// while it is still being built, before the fixture's form pointer is set. One entry is added per
// message, so both lists share their indexes.
void WindowWatchingPrompter::showMessage(const std::string& text) {
    RecordingPrompter::showMessage(text);
    bool shown = false;
    for (const QWidget* window : QApplication::topLevelWidgets())
        shown = shown || (window->objectName() == QLatin1String("Form1") && window->isVisible());
    windowShownAtMessage.push_back(shown);
}

std::optional<QString> FakePickers::pickFolder(QWidget* owner, const QString& instruction) {
    owners.push_back(owner);
    instructions.push_back(instruction);
    return nextAnswer();
}

std::optional<QString> FakePickers::pickFile(QWidget* owner, const QString& startFile) {
    owners.push_back(owner);
    startFiles.push_back(startFile);
    return nextAnswer();
}

// An entry without a value stands for a cancelled picker. An empty queue fails the test but still
// answers as cancelled, so the window can carry on.
std::optional<QString> FakePickers::nextAnswer() {
    if (answers.empty()) {
        ADD_FAILURE() << "a picker opened that the test did not expect";
        return std::nullopt;
    }
    const bool cancelled = !answers.front().has_value();
    const QString path = answers.front().value_or(QString());
    // The answer is copied out before this, since removing the entry destroys it.
    answers.pop_front();
    if (cancelled)
        return std::nullopt;
    return path;
}

void EventLoopStarter::start(const std::string& program, const JobCommand& job,
                             std::function<void(ProcessOutcome)> onEnd) {
    starts.push_back({program, job});
    // A failed start is not held even when holding is on: there is no process to wait for, so its
    // end is reported from the event loop.
    if (holdJobs && !failStarts) {
        m_held.push_back(std::move(onEnd));
        return;
    }
    const ProcessOutcome outcome{!failStarts, 0};
    // The callback runs only after start has returned, as with a real process. Tying it to the
    // context object drops the call if the starter is destroyed first.
    QTimer::singleShot(0, &m_context, [onEnd = std::move(onEnd), outcome] { onEnd(outcome); });
}

void EventLoopStarter::endHeldJobs() {
    std::vector<std::function<void(ProcessOutcome)>> held;
    // An ended job may start another, which adds to the held list. Taking the list away first
    // keeps this loop over a list that does not change, and leaves jobs started meanwhile for the
    // next call.
    held.swap(m_held);
    for (auto& onEnd : held)
        onEnd({true, 0});
}

// The file's path comes from the temporary folder, so the folder must stay declared before the
// settings file in the class.
FormTest::FormTest()
    : settingsFile(folder.filePath(QStringLiteral("quelvano.ini")).toStdString()) {
    clock.moment = LocalDateTime{2024, 1, 5, 14, 3, 9};
}

// The form is declared last and so is destroyed first, while the fakes and the file it refers to
// still exist.
FormTest::~FormTest() = default;

void FormTest::writeSettings(const std::string& text) {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before a form reads it.
    std::ofstream(settingsFile.path(), std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, not a failure.
std::string FormTest::savedSettings() const {
    std::ifstream in(settingsFile.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void FormTest::startForm(PathStyle style) {
    startForm(settingsFile, style);
}

void FormTest::startForm(SettingsFile& file, PathStyle style) {
    pathStyle = style;
    // The pointers are copied at this point, so a test must set its fakes before starting the
    // form; later changes to these members do not reach it.
    RunSeams run = seams();
    run.drives = &drives;
    run.records = records;
    run.nameProbe = nameProbe;
    form = std::make_unique<TForm1>(FormSeams{.run = run,
                                              .settingsFile = file,
                                              .findTools = findTools,
                                              .settingsMovedTo = settingsMovedTo,
                                              .notifier = notifier,
                                              .scheduler = scheduler},
                                    pickers);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

QString FormTest::text(const char* editName) const {
    const auto* edit = find<QLineEdit>(editName);
    return edit ? edit->text() : QString();
}

void FormTest::doubleClick(const char* editName) const {
    if (auto* edit = find<QLineEdit>(editName))
        QTest::mouseDClick(edit, Qt::LeftButton);
}

void FormTest::click(const char* buttonName) const {
    if (auto* button = find<QPushButton>(buttonName))
        QTest::mouseClick(button, Qt::LeftButton);
}

void FormTest::trigger(const char* actionName) const {
    auto* action = form->findChild<QAction*>(QString::fromUtf8(actionName));
    ASSERT_NE(action, nullptr) << actionName;
    action->trigger();
}

QString FormTest::cell(int row, int column) const {
    const QAbstractItemModel* grid = find<QTableView>("StringGrid1")->model();
    return grid->data(grid->index(row, column)).toString();
}

// The title row is counted: six jobs give 7.
int FormTest::gridRows() const {
    return find<QTableView>("StringGrid1")->model()->rowCount();
}

QStringList FormTest::patternEntries() const {
    const QAbstractItemModel* list = find<QListView>("ListBoxExclude")->model();
    QStringList entries;
    for (int row = 0; row < list->rowCount(); ++row)
        entries << list->data(list->index(row, 0)).toString();
    return entries;
}

} // namespace quelvano::test
