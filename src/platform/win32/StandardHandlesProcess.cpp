#include "StandardHandlesProcess.h"

#include <vector>

namespace quelvano {

bool createProcessWithStandardHandles(std::string commandLine, HANDLE input, HANDLE output, HANDLE errors,
                                      DWORD creationFlags, PROCESS_INFORMATION& started) {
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
                            creationFlags | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &info.StartupInfo,
                            &started);
    }
    DeleteProcThreadAttributeList(attributes);
    return ok;
}

} // namespace quelvano
