// The real boxes, answered from another thread as a person would answer them.
#include "ui/win32/Win32Prompter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace quelvano {
namespace {

struct SeenBox {
    std::string yes;
    std::string no;
    std::string text;
    int defaultButton = 0;
};

// Stands for the Esc key in place of a button to press.
constexpr int kEscapeKey = -1;

// Waits for the box captioned "Quelvano", reads it, then presses the button `press`.
std::thread answerBox(SeenBox& seen, int press, int textId) {
    return std::thread([&seen, press, textId]() mutable {
        HWND box = nullptr;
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
        for (const int button : {IDYES, IDNO, IDCANCEL})
            if ((GetWindowLongPtrW(GetDlgItem(box, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                seen.defaultButton = button;
        if (press == kEscapeKey) {
            // The key goes where the box's focus is, as the keyboard's would.
            HWND focused = GetDlgItem(box, IDNO);
            PostMessageW(focused, WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageW(focused, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001U));
            for (int tries = 0; tries < 300 && IsWindow(box); ++tries)
                Sleep(10);
            if (!IsWindow(box))
                return;
            // A box Esc left open is answered "Sim", which the test then sees.
            press = IDYES;
        }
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

TEST(Win32Prompter, EscAnswersNao) {
    Win32Prompter prompter;
    SeenBox seen;
    std::thread answering = answerBox(seen, kEscapeKey, kMessageTextId);
    const bool yes = prompter.ask("Fechar sem salvar?");
    answering.join();
    EXPECT_EQ(seen.text, "Fechar sem salvar?");
    EXPECT_FALSE(yes);
}

TEST(Win32Prompter, TheCountdownCanBeCancelledOrRunOut) {
    Win32Prompter prompter;
    const auto text = [](int left) {
        return "O computador será desligado em " + std::to_string(left) + " segundos";
    };
    SeenBox seen;
    std::thread answering = answerBox(seen, IDCANCEL, 100);
    EXPECT_FALSE(prompter.countDown(10, text));
    answering.join();
    EXPECT_EQ(seen.text, "O computador será desligado em 10 segundos");

    EXPECT_TRUE(prompter.countDown(1, text));
}

} // namespace
} // namespace quelvano
