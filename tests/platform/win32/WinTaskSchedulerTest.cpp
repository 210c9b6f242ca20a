// The schedule made in Wine's own Task Scheduler through schtasks, and read back through the Task
// Scheduler's COM interface as another program would see it. Wine's schtasks /Create /XML keeps the
// registration and the settings of a definition but drops its triggers and its action, and its
// schtasks /Query prints nothing: the time and days are checked as text in TaskDefinitionTest.
#include "platform/win32/WinTaskScheduler.h"

#include "WindowsTestSupport.h"

#include <comdef.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <taskschd.h>

namespace quelvano {
namespace {

struct TaskSettings {
    bool startWhenAvailable = false;
    bool disallowStartOnBatteries = true;
    bool stopOnBatteries = true;
    std::wstring description;
};

// The task of that name in the root folder, as Task Scheduler keeps it; none when there is no such task.
std::optional<TaskSettings> registeredTask(const std::string& name) {
    ITaskService* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(&service))))
        return std::nullopt;
    std::optional<TaskSettings> found;
    ITaskFolder* folder = nullptr;
    IRegisteredTask* task = nullptr;
    ITaskDefinition* definition = nullptr;
    ITaskSettings* settings = nullptr;
    IRegistrationInfo* registration = nullptr;
    const std::wstring wideName(name.begin(), name.end());
    if (SUCCEEDED(service->Connect(_variant_t(), _variant_t(), _variant_t(), _variant_t())) &&
        SUCCEEDED(service->GetFolder(_bstr_t(L"\\"), &folder)) &&
        SUCCEEDED(folder->GetTask(_bstr_t(wideName.c_str()), &task)) &&
        SUCCEEDED(task->get_Definition(&definition)) && SUCCEEDED(definition->get_Settings(&settings)) &&
        SUCCEEDED(definition->get_RegistrationInfo(&registration))) {
        TaskSettings seen;
        VARIANT_BOOL flag = VARIANT_FALSE;
        settings->get_StartWhenAvailable(&flag);
        seen.startWhenAvailable = flag != VARIANT_FALSE;
        settings->get_DisallowStartIfOnBatteries(&flag);
        seen.disallowStartOnBatteries = flag != VARIANT_FALSE;
        settings->get_StopIfGoingOnBatteries(&flag);
        seen.stopOnBatteries = flag != VARIANT_FALSE;
        BSTR description = nullptr;
        if (SUCCEEDED(registration->get_Description(&description)) && description)
            seen.description = description;
        SysFreeString(description);
        found = seen;
    }
    for (IUnknown* held : std::initializer_list<IUnknown*>{registration, settings, definition, task, folder})
        if (held)
            held->Release();
    service->Release();
    return found;
}

class WinTaskSchedulerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(WinTaskSchedulerTest, TurningOnRegistersATaskThatStartsWhenAvailableAndRunsOnBattery) {
    WinTaskScheduler scheduler("C:\\Program Files\\Quelvano\\quelvano.exe",
                               "C:\\Users\\ana\\Cópias\\quelvano.ini");
    const Schedule schedule{.hour = 23, .minute = 5, .days = {true, false, false, false, true, false, false}};
    ASSERT_EQ(scheduler.install(schedule), "");

    const std::optional<TaskSettings> task = registeredTask(scheduler.taskName());
    ASSERT_TRUE(task.has_value());
    EXPECT_TRUE(task->startWhenAvailable);
    EXPECT_FALSE(task->disallowStartOnBatteries);
    EXPECT_FALSE(task->stopOnBatteries);
    EXPECT_EQ(task->description,
              L"Criada pelo Quelvano para as configura\u00e7\u00f5es em "
              L"C:\\Users\\ana\\C\u00f3pias\\quelvano.ini; desligue o agendamento na janela "
              L"do Quelvano.");

    EXPECT_EQ(scheduler.uninstall(), "");
    EXPECT_FALSE(registeredTask(scheduler.taskName()).has_value());
}

TEST_F(WinTaskSchedulerTest, TurningOffRemovesOnlyThisSettingsFilesTaskAndIsDoneWhenThereIsNone) {
    WinTaskScheduler mine("C:\\Quelvano\\quelvano.exe", "C:\\Quelvano\\quelvano.ini");
    WinTaskScheduler other("C:\\Quelvano\\quelvano.exe", "D:\\Outra\\quelvano.ini");
    ASSERT_NE(mine.taskName(), other.taskName());
    ASSERT_EQ(mine.install(Schedule{}), "");
    ASSERT_EQ(other.install(Schedule{}), "");

    EXPECT_EQ(mine.uninstall(), "");
    EXPECT_FALSE(registeredTask(mine.taskName()).has_value());
    EXPECT_TRUE(registeredTask(other.taskName()).has_value());
    EXPECT_EQ(mine.uninstall(), "");

    EXPECT_EQ(other.uninstall(), "");
}

} // namespace
} // namespace quelvano
