#pragma once

namespace quelvano {

// Keeps the computer from sleeping while jobs copy. Where the system cannot be asked, both do nothing.
class AwakeRequest {
public:
    virtual ~AwakeRequest() = default;

    virtual void hold() = 0;
    // Lets the system sleep again; does nothing when nothing is held.
    virtual void release() = 0;
};

} // namespace quelvano
