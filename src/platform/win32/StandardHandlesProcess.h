#pragma once

#include <string>
#include <windows.h>

namespace quelvano {

// Starts a command line with the three handles as its standard ones. Only those three are inherited,
// whatever else of this process is inheritable at the time: a stray copy of a pipe's writing end in
// another child would hold back the end of that pipe until that child ended.
bool createProcessWithStandardHandles(std::string commandLine, HANDLE input, HANDLE output, HANDLE errors,
                                      DWORD creationFlags, PROCESS_INFORMATION& started);

} // namespace quelvano
