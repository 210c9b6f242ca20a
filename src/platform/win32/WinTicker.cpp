#include "WinTicker.h"

#include "MessageWindow.h"

namespace quelvano {
namespace {

constexpr const char* kWindowClass = "QuelvanoTicker";
constexpr const char* kTickerProperty = "QuelvanoTicker";
constexpr UINT_PTR kTimerId = 1;

} // namespace

WinTicker::WinTicker()
    : m_window(createMessageWindow(kWindowClass, &WinTicker::windowProc, kTickerProperty, this)) {}

WinTicker::~WinTicker() {
    KillTimer(m_window, kTimerId);
    RemovePropA(m_window, kTickerProperty);
    DestroyWindow(m_window);
}

void WinTicker::start(int milliseconds, std::function<void()> tick) {
    m_tick = std::move(tick);
    SetTimer(m_window, kTimerId, static_cast<UINT>(milliseconds), nullptr);
}

void WinTicker::stop() {
    KillTimer(m_window, kTimerId);
    m_tick = nullptr;
}

LRESULT CALLBACK WinTicker::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        auto* ticker = static_cast<WinTicker*>(GetPropA(window, kTickerProperty));
        if (ticker && ticker->m_tick)
            ticker->m_tick();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace quelvano
