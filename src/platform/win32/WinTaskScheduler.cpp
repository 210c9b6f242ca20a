#include "WinTaskScheduler.h"

#include "WinClock.h"
#include "WinOutputRunner.h"
#include "run/schedule/TaskDefinition.h"

#include <comdef.h>
#include <cstdio>
#include <taskschd.h>
#include <windows.h>

namespace quelvano {
namespace {

constexpr DWORD kLongestMs = 30000;

// schtasks, its end waited for while this thread's messages go on being handled.
CapturedRun schtasks(const std::string& parameters) {
    WinOutputRunner runner;
    std::optional<CapturedRun> ended;
    runner.runCommandLine("schtasks.exe", parameters, [&ended](CapturedRun run) { ended = std::move(run); });
    const ULONGLONG until = GetTickCount64() + kLongestMs;
    while (!ended && GetTickCount64() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message{};
        while (!ended && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return ended.value_or(CapturedRun{});
}

std::string quoted(const std::string& word) {
    return '"' + word + '"';
}

// What schtasks said, on one line, to show after the refusal.
std::string said(const CapturedRun& run) {
    std::string text = run.errors.empty() ? run.output : run.errors;
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!run.started)
        return "o schtasks não pôde ser executado";
    return text.empty() ? "código " + std::to_string(run.exitCode) : text;
}

// Task Scheduler reads the definition as its declaration says: UTF-16, with its byte order mark.
bool writeDefinition(const std::string& path, const std::string& xml) {
    const int bytes = static_cast<int>(xml.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, xml.data(), bytes, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, xml.data(), bytes, wide.data(), static_cast<int>(wide.size()));
    // A C stream: the C++ file streams bring their locale machinery into the static program.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite("\xFF\xFE", 1, 2, file) == 2;
    written = std::fwrite(wide.data(), sizeof(wchar_t), wide.size(), file) == wide.size() && written;
    return std::fclose(file) == 0 && written;
}

// schtasks /Query /XML writes the definition as UTF-16 or in the console's code page, by version.
std::string narrowed(const std::string& output) {
    if (output.size() < 2 || output[1] != '\0')
        return output;
    std::string text;
    for (std::size_t i = 0; i + 1 < output.size(); i += 2)
        if (output[i + 1] == '\0')
            text += output[i];
    return text;
}

// Whether Task Scheduler has a task of that name in its root folder, asked through its COM interface:
// schtasks answers the same for a missing task as for any other failure. None when it cannot be asked.
std::optional<bool> taskExists(const std::string& name) {
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<bool> exists;
    ITaskService* service = nullptr;
    ITaskFolder* folder = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                   reinterpret_cast<void**>(&service))) &&
        SUCCEEDED(service->Connect(_variant_t(), _variant_t(), _variant_t(), _variant_t())) &&
        SUCCEEDED(service->GetFolder(_bstr_t(L"\\"), &folder))) {
        IRegisteredTask* task = nullptr;
        const std::wstring wideName(name.begin(), name.end());
        const HRESULT found = folder->GetTask(_bstr_t(wideName.c_str()), &task);
        if (SUCCEEDED(found)) {
            exists = true;
            task->Release();
        } else if (found == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
            exists = false;
        }
    }
    if (folder)
        folder->Release();
    if (service)
        service->Release();
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return exists;
}

} // namespace

WinTaskScheduler::WinTaskScheduler(std::string program, std::string settingsPath)
    : m_command{.program = std::move(program), .settings = std::move(settingsPath)}
    , m_name(scheduleName(m_command.settings)) {}

std::optional<Schedule> WinTaskScheduler::installed() {
    const CapturedRun query = schtasks("/Query /XML /TN " + quoted(m_name));
    if (!query.started || query.exitCode != 0)
        return std::nullopt;
    return scheduleOfTaskDefinition(narrowed(query.output));
}

std::string WinTaskScheduler::install(const Schedule& schedule) {
    char folder[MAX_PATH + 1] = {};
    if (!GetTempPathA(sizeof folder, folder))
        return "não foi possível achar a pasta temporária";
    const std::string file = std::string(folder) + m_name + ".xml";
    if (!writeDefinition(file, taskDefinitionXml(schedule, m_command, WinClock().now())))
        return "não foi possível gravar a definição da tarefa em " + file;
    const CapturedRun created = schtasks("/Create /XML " + quoted(file) + " /TN " + quoted(m_name) + " /F");
    DeleteFileA(file.c_str());
    if (!created.started || created.exitCode != 0)
        return "o Agendador de Tarefas não criou a tarefa " + m_name + ": " + said(created);
    return {};
}

std::string WinTaskScheduler::uninstall() {
    const CapturedRun deleted = schtasks("/Delete /TN " + quoted(m_name) + " /F");
    if (deleted.started && deleted.exitCode == 0)
        return {};
    // A task that is not there is off already.
    if (taskExists(m_name) == false)
        return {};
    return "o Agendador de Tarefas não removeu a tarefa " + m_name + ": " + said(deleted);
}

std::string WinTaskScheduler::place() {
    return "Agendador de Tarefas (" + m_name + ")";
}

} // namespace quelvano
