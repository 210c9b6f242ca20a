#pragma once

#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/seams/DestinationDrives.h"

#include <optional>
#include <string>

namespace quelvano {

// The question asked before job row `row` writes to `destination` (the folder picked for it) when its
// drive is not the one it was tied to, or no drive is there; nothing when it may write unasked.
std::optional<std::string> driveQuestion(const DriveLook& look, int row, const std::string& destination);

// Why such a job is not run when the answer is no, or nobody is there to answer, with what to do about it.
std::string driveRefusal(const DriveLook& look, int row, const std::string& destination);

// What a run that nobody answers would say of job row `row`'s drive now (`stored` as its row holds it);
// nothing when it would write there.
std::optional<std::string> unansweredDriveRefusal(DestinationDrives& drives, int row, const Job& stored,
                                                  PathStyle style);

} // namespace quelvano
