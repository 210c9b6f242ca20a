#pragma once

#include "run/seams/ShutdownRequest.h"

namespace quelvano {

// The command line never shuts the computer down: a request is refused at once.
class NoShutdown : public ShutdownRequest {
public:
    void requestShutdown(std::function<void(const std::string& reason)> refused) override {
        refused("não é feito pela linha de comando");
    }
    void cancelShutdown() override {}
};

} // namespace quelvano
