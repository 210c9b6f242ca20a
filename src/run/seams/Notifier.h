#pragma once

#include <string>

namespace quelvano {

// Tells a person through the desktop's notifications. Where there is no way to, nothing is shown and the
// caller goes on as before.
class Notifier {
public:
    virtual ~Notifier() = default;

    // A problem stays on the screen until the person closes it.
    virtual void notify(const std::string& summary, const std::string& body, bool problem) = 0;
};

} // namespace quelvano
