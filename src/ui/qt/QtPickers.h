#pragma once

#include "ui/qt/Pickers.h"

namespace quelvano {

// Qt's modal folder and file dialogs, owned by the window that asks.
class QtPickers : public Pickers {
public:
    std::optional<QString> pickFolder(QWidget* owner, const QString& instruction) override;
    std::optional<QString> pickFile(QWidget* owner, const QString& startFile) override;
};

} // namespace quelvano
