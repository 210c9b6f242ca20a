#include "WinOutputRunner.h"

#include "MessageWindow.h"
#include "run/CygwinCommandLine.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quelvano {
namespace {

constexpr UINT kRunEndedMessage = WM_APP + 1;
constexpr const char* kWindowClass = "QuelvanoOutputRunEnd";
constexpr const char* kRunnerProperty = "QuelvanoOutputRunner";

// Closes a handle when it goes, unless it was handed on.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle)
        : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE* out() { return &m_handle; }
    HANDLE release() { return std::exchange(m_handle, nullptr); }
    void reset() {
        if (m_handle)
            CloseHandle(std::exchange(m_handle, nullptr));
    }

private:
    HANDLE m_handle = nullptr;
};

// An exception status, the way a crashed Windows program ends; programs' own codes stay below it.
bool isExceptionStatus(DWORD code) {
    return (code & 0xC0000000u) == 0xC0000000u;
}

} // namespace

// Shared by the runner and the three threads of one run; the last of them to let go closes the process.
struct WinOutputRunner::Capture {
    HWND messageWindow = nullptr;
    unsigned id = 0;
    HANDLE process = nullptr;

    // Each written by one thread only, and read by the runner only once all three are done.
    std::string output;
    std::string errors;
    DWORD exitCode = 0;
    std::atomic<int> partsLeft{3};

    // Taken to post, and to withdraw the runner: no message goes to a window that is being destroyed.
    std::mutex postLock;
    bool withdrawn = false;

    ~Capture() {
        if (process)
            CloseHandle(process);
    }

    // Called by each thread when its part is over; the last one tells the runner's thread.
    void partDone() {
        if (partsLeft.fetch_sub(1) != 1)
            return;
        const std::lock_guard lock(postLock);
        if (!withdrawn)
            PostMessageA(messageWindow, kRunEndedMessage, id, 0);
    }

    void withdraw() {
        const std::lock_guard lock(postLock);
        withdrawn = true;
    }

    void readToEnd(HANDLE pipe, std::string& into) {
        std::vector<char> buffer(1 << 16);
        DWORD got = 0;
        // Ends with ERROR_BROKEN_PIPE once every copy of the writing end is closed.
        while (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
            into.append(buffer.data(), got);
        CloseHandle(pipe);
        partDone();
    }

    void waitForEnd() {
        WaitForSingleObject(process, INFINITE);
        GetExitCodeProcess(process, &exitCode);
        partDone();
    }
};

namespace {

// The one pipe whose writing end the child inherits.
bool createPipe(OwnedHandle& readEnd, OwnedHandle& writeEnd) {
    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    return CreatePipe(readEnd.out(), writeEnd.out(), &inherit, 0) &&
           SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
}

// Starts the program with the three handles as its standard ones. Only those three are inherited,
// whatever else of this process is inheritable at the time: a stray copy of a pipe's writing end in
// another child would hold back the end of the output until that child ended.
bool createProcess(std::string commandLine, HANDLE input, HANDLE output, HANDLE errors,
                   PROCESS_INFORMATION& started) {
    HANDLE inherited[] = {input, output, errors};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return false;
    bool ok = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                        sizeof inherited, nullptr, nullptr);
    if (ok) {
        STARTUPINFOEXA info{};
        info.StartupInfo.cb = sizeof info;
        info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = input;
        info.StartupInfo.hStdOutput = output;
        info.StartupInfo.hStdError = errors;
        info.lpAttributeList = attributes;
        ok = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                            &info.StartupInfo, &started);
    }
    DeleteProcThreadAttributeList(attributes);
    return ok;
}

} // namespace

WinOutputRunner::WinOutputRunner()
    : m_messageWindow(
          createMessageWindow(kWindowClass, &WinOutputRunner::windowProc, kRunnerProperty, this)) {}

WinOutputRunner::~WinOutputRunner() {
    // The threads of a run finish on their own once the process is gone and its pipes are closed.
    for (auto& [id, pending] : m_pending) {
        pending.capture->withdraw();
        TerminateProcess(pending.capture->process, 1);
    }
    // Ends posted messages that were not dispatched yet together with the window.
    RemovePropA(m_messageWindow, kRunnerProperty);
    DestroyWindow(m_messageWindow);
}

void WinOutputRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                          std::function<void(CapturedRun)> onEnd) {
    runCommandLine(program, quotedWords(arguments), std::move(onEnd));
}

void WinOutputRunner::runCommandLine(const std::string& program, const std::string& parameters,
                                     std::function<void(CapturedRun)> onEnd) {
    if (program.empty()) {
        onEnd(CapturedRun{});
        return;
    }

    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    OwnedHandle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    OwnedHandle outputRead, outputWrite, errorsRead, errorsWrite;
    PROCESS_INFORMATION started{};
    if (!input.get() || !createPipe(outputRead, outputWrite) || !createPipe(errorsRead, errorsWrite) ||
        !createProcess('"' + program + "\" " + parameters, input.get(), outputWrite.get(), errorsWrite.get(),
                       started)) {
        onEnd(CapturedRun{});
        return;
    }
    CloseHandle(started.hThread);
    // Only the child holds the writing ends now, so its end (and its children's) closes the pipes.
    input.reset();
    outputWrite.reset();
    errorsWrite.reset();

    auto capture = std::make_shared<Capture>();
    capture->messageWindow = m_messageWindow;
    capture->id = m_nextId++;
    capture->process = started.hProcess;
    try {
        std::thread([capture, pipe = outputRead.get()] {
            capture->readToEnd(pipe, capture->output);
        }).detach();
        outputRead.release();
        std::thread([capture, pipe = errorsRead.get()] {
            capture->readToEnd(pipe, capture->errors);
        }).detach();
        errorsRead.release();
        std::thread([capture] { capture->waitForEnd(); }).detach();
    } catch (const std::system_error&) {
        // Threads already running end with the process and report nothing.
        capture->withdraw();
        TerminateProcess(capture->process, 1);
        onEnd(CapturedRun{});
        return;
    }
    m_pending.emplace(capture->id, Pending{capture, std::move(onEnd)});
}

LRESULT CALLBACK WinOutputRunner::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunEndedMessage) {
        auto* runner = static_cast<WinOutputRunner*>(GetPropA(window, kRunnerProperty));
        if (runner)
            runner->finish(static_cast<unsigned>(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void WinOutputRunner::finish(unsigned id) {
    const auto found = m_pending.find(id);
    // The load pairs with each thread's decrement: what they wrote before it is visible from here on.
    if (found == m_pending.end() || found->second.capture->partsLeft.load() != 0)
        return;
    Pending pending = std::move(found->second);
    m_pending.erase(found);

    Capture& capture = *pending.capture;
    CapturedRun run;
    run.started = true;
    run.exitCode = isExceptionStatus(capture.exitCode) ? -1 : static_cast<int>(capture.exitCode);
    run.output = std::move(capture.output);
    run.errors = std::move(capture.errors);
    pending.onEnd(std::move(run));
}

} // namespace quelvano
