#pragma once

#include "ui/qt/QtPickers.h"

namespace quelvano {

// Qt's modal folder and file dialogs, owned by the window that asks.
class QtDialogPickers : public QtPickers {
public:
    std::optional<QString> pickFolder(QWidget* owner, const QString& instruction) override;
    std::optional<QString> pickFile(QWidget* owner, const QString& startFile) override;
};

} // namespace quelvano
