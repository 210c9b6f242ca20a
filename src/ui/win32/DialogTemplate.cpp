/*
 * Writes a dialog template word by word into one vector, in the order Windows reads it. The
 * constructor writes the header, then each addItem appends one control, with startItem writing the
 * part common to both kinds. The caller must add as many items as it told the constructor, since
 * the count is not updated here.
 */
#include "DialogTemplate.h"

namespace quelvano {

DialogTemplate::DialogTemplate(DWORD style, short width, short height, WORD items,
                               std::wstring_view fontName) {
    // DS_SETFONT announces the point size and font name that end the header.
    addDword(style | DS_SETFONT);
    addDword(0); // extended style
    m_words.push_back(items);
    addRect(0, 0, width, height);
    m_words.push_back(0); // no menu
    m_words.push_back(0); // the dialog class
    m_words.push_back(0); // the caption is set on opening
    m_words.push_back(8); // points
    addText(fontName);
}

void DialogTemplate::startItem(DWORD style, short left, short top, short width, short height, WORD id) {
    // With 23 words so far, one filler makes 24, an even count and so a whole number of DWORDs.
    if (m_words.size() % 2 != 0)
        m_words.push_back(0); // each item starts on a DWORD
    addDword(style | WS_CHILD | WS_VISIBLE);
    addDword(0);
    addRect(left, top, width, height);
    m_words.push_back(id);
}

void DialogTemplate::addItem(WORD windowClass, DWORD style, short left, short top, short width, short height,
                             WORD id, std::wstring_view text) {
    startItem(style, left, top, width, height, id);
    // 0xFFFF says that a predefined class number follows instead of a name.
    m_words.push_back(0xFFFF);
    m_words.push_back(windowClass);
    addText(text);
    m_words.push_back(0); // no creation data
}

void DialogTemplate::addItem(std::wstring_view windowClass, DWORD style, short left, short top, short width,
                             short height, WORD id, std::wstring_view text) {
    startItem(style, left, top, width, height, id);
    addText(windowClass);
    addText(text);
    m_words.push_back(0); // no creation data
}

void DialogTemplate::addDword(DWORD value) {
    // Low word first, as a DWORD lies in memory: 0x00C80080 goes in as 0x0080, 0x00C8.
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
}

void DialogTemplate::addRect(short left, short top, short width, short height) {
    for (const short value : {left, top, width, height})
        m_words.push_back(static_cast<WORD>(value));
}

void DialogTemplate::addText(std::wstring_view text) {
    m_words.insert(m_words.end(), text.begin(), text.end());
    // The closing zero is written for empty text too, which keeps the field in its place.
    m_words.push_back(0);
}

} // namespace quelvano
