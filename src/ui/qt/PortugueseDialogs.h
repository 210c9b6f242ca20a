#pragma once

class QCoreApplication;

namespace quelvano {

// Qt's own dialogs and box buttons speak Portuguese like the rest of the program, whatever the user's
// locale. False when the translations are not installed; the dialogs then keep Qt's English.
bool usePortugueseDialogs(QCoreApplication& application);

} // namespace quelvano
