#pragma once

#include "platform/posix/DiskSettingsFile.h"
#include "run/seams/ProcessStarter.h"
#include "support/FakeSystem.h"
#include "support/RecordingPrompter.h"
#include "support/RunFakes.h"
#include "ui/qt/QtPickers.h"
#include "ui/qt/unt_principal.h"

#include <QObject>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvano::test {

// Remembers, for each message, whether the main window was already on screen.
class WindowWatchingPrompter : public RecordingPrompter {
public:
    void showMessage(const std::string& text) override;

    std::vector<bool> windowShownAtMessage;
};

// Answers the pickers from a queue set up by the test, and remembers what they were asked.
class FakePickers : public QtPickers {
public:
    std::optional<QString> pickFolder(QWidget* owner, const QString& instruction) override;
    std::optional<QString> pickFile(QWidget* owner, const QString& startFile) override;

    std::deque<std::optional<QString>> answers;
    std::vector<QString> instructions;
    std::vector<QString> startFiles;
    std::vector<QWidget*> owners;

private:
    std::optional<QString> nextAnswer();
};

// Ends every job from the event loop, as a real process would; or holds them until told.
class EventLoopStarter : public ProcessStarter {
public:
    struct Start {
        std::string program;
        JobCommand job;
    };

    void start(const std::string& program, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override;

    // Ends the held jobs, in the order they started.
    void endHeldJobs();

    std::vector<Start> starts;
    bool holdJobs = false;
    bool failStarts = false;

private:
    QObject m_context;
    std::vector<std::function<void(ProcessOutcome)>> m_held;
};

// Builds the real window over a settings file in a temporary folder and the fakes above.
class FormTest : public ::testing::Test, protected RunFakesWith<EventLoopStarter, WindowWatchingPrompter> {
public:
    FormTest();
    ~FormTest() override;

protected:
    void writeSettings(const std::string& text);
    std::string savedSettings() const;

    void startForm(PathStyle style = kPickerPathStyle);
    void startForm(SettingsFile& file, PathStyle style = kPickerPathStyle);

    template <typename T = QWidget> T* find(const char* name) const {
        T* found = form->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString text(const char* editName) const;
    void doubleClick(const char* editName) const;
    void click(const char* buttonName) const;
    void trigger(const char* actionName) const;
    // The grid's cell as the user sees it.
    QString cell(int row, int column) const;
    int gridRows() const;
    QStringList patternEntries() const;

    QTemporaryDir folder;
    FakePickers pickers;
    DiskSettingsFile settingsFile;
    test::FakeDrives drives;
    // What a first start finds on the system; nothing looks unless a test sets it.
    std::function<FoundTools()> findTools;
    // Where the settings now live, as start-up gives it when they were carried over.
    std::string settingsMovedTo;
    // What the runs left for later ones, and who hears of a run that ends unseen; none unless a test sets
    // them.
    JobRecords* records = nullptr;
    Notifier* notifier = nullptr;
    // Asks the destination's drive what it holds; none unless a test sets it.
    NameProbe* nameProbe = nullptr;
    Scheduler* scheduler = nullptr;
    void useScheduler(Scheduler& used) { scheduler = &used; }
    std::unique_ptr<TForm1> form;
};

} // namespace quelvano::test
