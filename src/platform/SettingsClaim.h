#pragma once

#include <string>

namespace quelvano {

// One program at a time on a settings file: a start that finds the file held by another running program
// leaves it alone. The hold lasts until it is released, or as long as the object.
class SettingsClaim {
public:
    virtual ~SettingsClaim() = default;

    // True once this program holds the settings file; false while another running program holds it.
    virtual bool claim() = 0;
    // What holds the file, for a person to find: the lock file, or the name of the lock.
    virtual std::string holdName() const = 0;
    // Lets go of a hold taken; nothing when none is held.
    virtual void release() = 0;
};

} // namespace quelvano
