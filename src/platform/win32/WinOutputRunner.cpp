#include "WinOutputRunner.h"

#include "StandardHandlesProcess.h"
#include "run/words/CygwinCommandLine.h"

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quelvano {
namespace {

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

// The one pipe whose writing end the child inherits.
bool createPipe(OwnedHandle& readEnd, OwnedHandle& writeEnd) {
    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    return CreatePipe(readEnd.out(), writeEnd.out(), &inherit, 0) &&
           SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
}

// What the two reading threads of one run write, each to its own text; read once both are done.
struct Capture {
    std::string output;
    std::string errors;
};

// Ends with ERROR_BROKEN_PIPE once every copy of the writing end is closed.
void readToEnd(HANDLE pipe, std::string& into, const WinProcessWatch::PartDone& done) {
    std::vector<char> buffer(1 << 16);
    DWORD got = 0;
    while (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        into.append(buffer.data(), got);
    CloseHandle(pipe);
    done();
}

} // namespace

WinOutputRunner::WinOutputRunner() = default;

WinOutputRunner::~WinOutputRunner() = default;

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
        !createProcessWithStandardHandles('"' + program + "\" " + parameters, input.get(), outputWrite.get(),
                                          errorsWrite.get(), CREATE_NO_WINDOW, started)) {
        onEnd(CapturedRun{});
        return;
    }
    CloseHandle(started.hThread);
    // Only the child holds the writing ends now, so its end (and its children's) closes the pipes.
    input.reset();
    outputWrite.reset();
    errorsWrite.reset();

    auto capture = std::make_shared<Capture>();
    auto report = std::make_shared<std::function<void(CapturedRun)>>(std::move(onEnd));
    const unsigned id = m_watch.watch(
        started.hProcess,
        [capture, report](std::optional<DWORD> exitCode) {
            const DWORD code = exitCode.value_or(0);
            (*report)(CapturedRun{true, isExceptionStatus(code) ? -1 : static_cast<int>(code),
                                  std::move(capture->output), std::move(capture->errors)});
        },
        2);
    const WinProcessWatch::PartDone done = m_watch.partDone(id);
    // Threads still reading when the run is abandoned, or the runner goes, end with the process.
    try {
        std::thread([capture, done, pipe = outputRead.get()] {
            readToEnd(pipe, capture->output, done);
        }).detach();
        outputRead.release();
        std::thread([capture, done, pipe = errorsRead.get()] {
            readToEnd(pipe, capture->errors, done);
        }).detach();
        errorsRead.release();
    } catch (const std::system_error&) {
        m_watch.abandon(id);
        (*report)(CapturedRun{});
    }
}

} // namespace quelvano
