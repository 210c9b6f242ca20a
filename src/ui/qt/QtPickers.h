#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace quelvano {

// The folder browser and the open-file dialog, so tests can answer them.
class QtPickers {
public:
    virtual ~QtPickers() = default;

    // The chosen folder's full native path, or nothing on Cancel.
    virtual std::optional<QString> pickFolder(QWidget* owner, const QString& instruction) = 0;

    // The chosen file's full native path, or nothing on Cancel. The dialog opens on startFile.
    virtual std::optional<QString> pickFile(QWidget* owner, const QString& startFile) = 0;
};

} // namespace quelvano
