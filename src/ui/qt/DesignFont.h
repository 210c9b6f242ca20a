#pragma once

#include <QFont>

namespace quelvano {

// The face the window was laid out in, 11 pixels high. Where the system lacks it, a narrow sans whose
// widths still fit every caption into the box the control table gives it.
QFont designFont();

} // namespace quelvano
