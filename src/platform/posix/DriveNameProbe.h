#pragma once

#include "run/disk/NameProbe.h"

namespace quelvano {

// Asks the drive through the system's own calls, in a folder ".quelvano-sonda-XXXXXX" made anew in the
// destination and removed with all it holds before the answer is given.
class DriveNameProbe : public NameProbe {
public:
    std::optional<DriveAnswers> ask(const std::string& destination) override;
};

} // namespace quelvano
