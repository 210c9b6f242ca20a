#pragma once

#include <string>
#include <vector>

namespace quelvano {

enum class LogColour { ButtonFace, Yellow, Aqua };

// The on-screen log of runs: lines are only ever appended, and live until the program ends.
class ActivityLog {
public:
    const std::vector<std::string>& lines() const { return m_lines; }
    LogColour colour() const { return m_colour; }

    void append(std::string line) { m_lines.push_back(std::move(line)); }
    void setColour(LogColour colour) { m_colour = colour; }

private:
    std::vector<std::string> m_lines;
    LogColour m_colour = LogColour::ButtonFace;
};

} // namespace quelvano
