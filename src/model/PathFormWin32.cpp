#include "PathForm.h"

namespace quelvano {

const PathStyle kPickerPathStyle = PathStyle::Cygwin;

} // namespace quelvano
