#pragma once

#include <cstddef>
#include <string>
#include <windows.h>

namespace quelvano::driver {

// Memory inside the process that owns a window, for the messages whose pointers Windows does not carry
// across processes (list-view items, tab rectangles, a folder browser's selection). The driver and the
// program must be built for the same word size, since the structures written here hold pointers.
class RemoteMemory {
public:
    RemoteMemory(HWND window, std::size_t size);
    ~RemoteMemory();
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    // The address inside the other process, offset by `offset` bytes.
    void* at(std::size_t offset = 0) const { return static_cast<char*>(m_address) + offset; }
    LPARAM param(std::size_t offset = 0) const { return reinterpret_cast<LPARAM>(at(offset)); }

    void write(const void* bytes, std::size_t size, std::size_t offset = 0);
    void read(void* bytes, std::size_t size, std::size_t offset = 0) const;

private:
    HANDLE m_process = nullptr;
    void* m_address = nullptr;
    std::size_t m_size = 0;
};

} // namespace quelvano::driver
