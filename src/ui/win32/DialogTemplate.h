#pragma once

#include <string_view>
#include <vector>
#include <windows.h>

namespace quelvano {

// A dialog template built in memory, so that a box needs no resource: the words of DLGTEMPLATE and of each
// DLGITEMTEMPLATE, with the alignment Windows asks for. The caption is set when the box opens.
class DialogTemplate {
public:
    static constexpr WORD kButtonClass = 0x0080;
    static constexpr WORD kEditClass = 0x0081;
    static constexpr WORD kStaticClass = 0x0082;

    // Eight points of `fontName`; the dialog units of the places below follow from it.
    DialogTemplate(DWORD style, short width, short height, WORD items,
                   std::wstring_view fontName = L"MS Shell Dlg");

    // A control of one of the system's predefined classes, or of a class registered by name.
    void addItem(WORD windowClass, DWORD style, short left, short top, short width, short height, WORD id,
                 std::wstring_view text);
    void addItem(std::wstring_view windowClass, DWORD style, short left, short top, short width, short height,
                 WORD id, std::wstring_view text);

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void startItem(DWORD style, short left, short top, short width, short height, WORD id);
    void addDword(DWORD value);
    void addRect(short left, short top, short width, short height);
    void addText(std::wstring_view text);

    std::vector<WORD> m_words;
};

} // namespace quelvano
