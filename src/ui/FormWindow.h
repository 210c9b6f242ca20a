#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvano {

class FormHandlers;

// What the shared actions need of a window: its pickers and boxes, and what its controls hold. Controls
// are named as in the control table; texts are the program's own (UTF-8 on Linux, the ANSI code page on
// Windows).
class FormWindow {
public:
    virtual ~FormWindow() = default;

    // The path the user picked; none when the user cancelled, or when the window could not keep the path
    // and has said why.
    virtual std::optional<std::string> pickFolder() = 0;
    // The open-file dialog starts from the file picked last.
    virtual std::optional<std::string> pickFile(const std::string& lastPicked) = 0;

    // The grid's current row, title row included; none when no row is.
    virtual std::optional<int> currentJobRow() const = 0;
    virtual std::optional<std::size_t> selectedPattern() const = 0;
    virtual bool isChecked(std::string_view control) const = 0;
    // None when the field holds a character the program's text cannot.
    virtual std::optional<std::string> fieldText(std::string_view control) const = 0;
    virtual void setFieldText(std::string_view control, const std::string& text) = 0;
    // As the user would delete the text, which the field may let the user undo.
    virtual void clearField(std::string_view control) = 0;

    virtual void copyToClipboard(const std::string& text) = 0;
    virtual void openScheduleBox(FormHandlers& handlers) = 0;
    // "Remoto…": a folder on another machine for the source or the destination field.
    virtual void openRemoteBox(FormHandlers& handlers) = 0;
    // The same road as the caption's close button.
    virtual void close() = 0;

protected:
    FormWindow() = default;
    FormWindow(const FormWindow&) = default;
    FormWindow& operator=(const FormWindow&) = default;
};

} // namespace quelvano
