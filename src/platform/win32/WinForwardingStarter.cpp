#include "WinForwardingStarter.h"

#include "StandardHandlesProcess.h"
#include "run/words/CygwinCommandLine.h"

#include <utility>

namespace quelvano {
namespace {

// An inheritable copy of one of this program's standard handles, or NUL where it has none (a start by
// Task Scheduler with nothing redirected).
HANDLE inheritableStandard(DWORD which, DWORD access) {
    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    const HANDLE own = which == STD_INPUT_HANDLE ? nullptr : GetStdHandle(which);
    HANDLE copy = nullptr;
    if (own && own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return copy;
    copy = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    return copy == INVALID_HANDLE_VALUE ? nullptr : copy;
}

} // namespace

WinForwardingStarter::WinForwardingStarter() = default;

WinForwardingStarter::~WinForwardingStarter() = default;

void WinForwardingStarter::start(const std::string& /*terminal*/, const JobCommand& job,
                                 std::function<void(ProcessOutcome)> onEnd) {
    const std::string& program = job.program;
    const DWORD attributes = program.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        onEnd({false, 0, rsyncNotFound(program)});
        return;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        onEnd({false, 0, rsyncNotExecutable(program)});
        return;
    }

    HANDLE handles[3] = {inheritableStandard(STD_INPUT_HANDLE, GENERIC_READ),
                         inheritableStandard(STD_OUTPUT_HANDLE, GENERIC_WRITE),
                         inheritableStandard(STD_ERROR_HANDLE, GENERIC_WRITE)};
    // With a console of its own, this program shares it with rsync; without one, rsync gets none either,
    // rather than a console window of its own.
    const DWORD console = GetConsoleWindow() ? 0 : CREATE_NO_WINDOW;
    PROCESS_INFORMATION started{};
    const bool ok = handles[0] && handles[1] && handles[2] &&
                    createProcessWithStandardHandles('"' + program + "\" " + quotedWords(job.arguments()),
                                                     handles[0], handles[1], handles[2], console, started);
    for (HANDLE handle : handles)
        if (handle)
            CloseHandle(handle);
    if (!ok) {
        onEnd({false, 0, rsyncNotExecutable(program)});
        return;
    }
    CloseHandle(started.hThread);

    m_watch.watch(started.hProcess, [onEnd = std::move(onEnd)](std::optional<DWORD> exitCode) {
        onEnd({true, !exitCode || isExceptionStatus(*exitCode) ? -1 : static_cast<int>(*exitCode)});
    });
}

} // namespace quelvano
