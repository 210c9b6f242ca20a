// Names the system gives in Unicode, brought into the ANSI code page the program keeps its text in.
#include "ui/win32/AnsiText.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <windows.h>

namespace quelvano {
namespace {

struct Case {
    const wchar_t* wide;
    std::optional<std::string> ansi;
};

// Expected bytes are Windows-1252, the code page of an English or Portuguese Windows (Wine's under LC_ALL=C).
TEST(AnsiText, KeepsWhatTheCodePageHoldsAndRefusesTheRest) {
    ASSERT_EQ(GetACP(), 1252u) << "these cases are written for Windows-1252";
    const Case cases[] = {
        {L"", std::string()},
        {L"C:\\Dados", std::string("C:\\Dados")},
        {L"C:\\Meus Documentos\\A\u00e7\u00e3o", std::string("C:\\Meus Documentos\\A\xE7\xE3o")},
        {L"D:\\caf\u00e9 \u20ac 5", std::string("D:\\caf\xE9 \x80 5")},
        {L"E:\\a?b", std::string("E:\\a?b")},            // a question mark of its own is kept
        {L"C:\\\u0414\u0430\u043d\u0456", std::nullopt}, // Cyrillic
        {L"C:\\\u0141\u00f3d\u017a", std::nullopt},      // Ł and ź would become L and z by best fit
        {L"C:\\\u65e5\u672c", std::nullopt},             // would become ?? and match any name
        {L"C:\\x\xD83D\xDCC1", std::nullopt},            // outside the BMP
        {L"C:\\broken\xD800", std::nullopt},             // a lone surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.wide)));
        EXPECT_EQ(ansiFromWide(c.wide), c.ansi);
        if (c.ansi) {
            EXPECT_EQ(wideFromAnsi(*c.ansi), c.wide);
        }
    }
}

} // namespace
} // namespace quelvano
