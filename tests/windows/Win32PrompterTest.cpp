// The real boxes, answered from another thread as a person would answer them.
#include "ui/win32/Win32Prompter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace quelvano {
namespace {

// Written by the answering thread and read by the test only after join(), so it needs no lock. If
// no box turns up, the strings stay empty and defaultButton stays 0.
struct SeenBox {
    std::string yes;
    std::string no;
    std::string text;
    int defaultButton = 0;
};

// Waits for the box captioned "Quelvano", reads it, then presses the button `press`.
std::thread answerBox(SeenBox& seen, int press, int textId) {
    // `seen` is held by reference, so it must outlive the thread: callers join before it goes out
    // of scope.
    return std::thread([&seen, press, textId] {
        HWND box = nullptr;
        // Up to 500 tries 10 ms apart, about five seconds. A box that exists but is still hidden
        // counts as not found.
        for (int tries = 0; tries < 500 && !box; ++tries) {
            box = FindWindowA("#32770", "Quelvano");
            if (!box || !IsWindowVisible(box)) {
                box = nullptr;
                Sleep(10);
            }
        }
        if (!box)
            return;
        char text[256] = {};
        GetDlgItemTextA(box, IDYES, text, sizeof text);
        seen.yes = text;
        GetDlgItemTextA(box, IDNO, text, sizeof text);
        seen.no = text;
        GetDlgItemTextA(box, textId, text, sizeof text);
        seen.text = text;
        // A button the box lacks gives a null handle and a style of 0, which never matches
        // BS_DEFPUSHBUTTON.
        for (const int button : {IDYES, IDNO, IDCANCEL})
            if ((GetWindowLongPtrW(GetDlgItem(box, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                seen.defaultButton = button;
        // Posted, not sent, so this thread can finish without waiting for the box to handle the
        // press.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, press)));
    });
}

// The static text of a message box.
constexpr int kMessageTextId = 0xFFFF;

TEST(Win32Prompter, AsksWithSimAndNaoAndNaoIsTheDefault) {
    Win32Prompter prompter;
    for (const int press : {IDNO, IDYES}) {
        SeenBox seen;
        std::thread answering = answerBox(seen, press, kMessageTextId);
        const bool yes = prompter.ask("Fechar mesmo assim?");
        answering.join();
        EXPECT_EQ(yes, press == IDYES);
        EXPECT_EQ(seen.yes, "&Sim");
        EXPECT_EQ(seen.no, "&Não");
        EXPECT_EQ(seen.text, "Fechar mesmo assim?");
        EXPECT_EQ(seen.defaultButton, IDNO);
    }
}

TEST(Win32Prompter, TheCountdownCanBeCancelledOrRunOut) {
    Win32Prompter prompter;
    const auto text = [](int left) {
        return "O computador será desligado em " + std::to_string(left) + " segundos";
    };
    SeenBox seen;
    // Here the text is read from control 100, before the cancel is posted.
    std::thread answering = answerBox(seen, IDCANCEL, 100);
    EXPECT_FALSE(prompter.countDown(10, text));
    answering.join();
    EXPECT_EQ(seen.text, "O computador será desligado em 10 segundos");

    // Nobody answers this time: the count runs out from 1 and gives true.
    EXPECT_TRUE(prompter.countDown(1, text));
}

} // namespace
} // namespace quelvano
