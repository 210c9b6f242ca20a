#include "PathForm.h"

namespace quelvano {

const PathStyle kPickerPathStyle = PathStyle::Native;

} // namespace quelvano
