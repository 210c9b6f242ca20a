#pragma once

#include "run/seams/Ticker.h"

#include <windows.h>

namespace quelvano {

// A timer of the thread's message loop, heard by a message-only window.
class WinTicker : public Ticker {
public:
    WinTicker();
    ~WinTicker() override;

    WinTicker(const WinTicker&) = delete;
    WinTicker& operator=(const WinTicker&) = delete;

    void start(int milliseconds, std::function<void()> tick) override;
    void stop() override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window;
    std::function<void()> m_tick;
};

} // namespace quelvano
