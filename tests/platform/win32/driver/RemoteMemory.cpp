/*
 * Holds one block of memory in the process that owns a window, from construction to destruction.
 * Callers write a structure into it, pass its remote address in a message, then read the result
 * back. Failures throw std::runtime_error.
 */
#include "RemoteMemory.h"

#include <stdexcept>

namespace quelvano::driver {

RemoteMemory::RemoteMemory(HWND window, std::size_t size)
    : m_size(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!m_process)
        throw std::runtime_error("cannot open the window's process");
    m_address = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // A destructor does not run for a constructor that throws, so the process handle must be
    // closed here.
    if (!m_address) {
        CloseHandle(m_process);
        throw std::runtime_error("cannot reserve memory in the window's process");
    }
}

RemoteMemory::~RemoteMemory() {
    // MEM_RELEASE requires a size of 0 and frees the whole reservation, which must happen before
    // the handle is closed.
    VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    CloseHandle(m_process);
}

void RemoteMemory::write(const void* bytes, std::size_t size, std::size_t offset) {
    SIZE_T written = 0;
    // A range reaching past the block is refused before anything is copied, and a partial copy
    // counts as failure.
    if (offset + size > m_size || !WriteProcessMemory(m_process, at(offset), bytes, size, &written) ||
        written != size)
        throw std::runtime_error("cannot write into the window's process");
}

void RemoteMemory::read(void* bytes, std::size_t size, std::size_t offset) const {
    SIZE_T got = 0;
    if (offset + size > m_size || !ReadProcessMemory(m_process, at(offset), bytes, size, &got) || got != size)
        throw std::runtime_error("cannot read from the window's process");
}

} // namespace quelvano::driver
