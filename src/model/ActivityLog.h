#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

// Fault: a run after which some job did not check out.
enum class LogColour { ButtonFace, Yellow, Aqua, Fault };

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The log's background for each state; none for the system's button face.
constexpr std::optional<Rgb> logBackgroundRgb(LogColour colour) {
    switch (colour) {
    case LogColour::Yellow:
        return Rgb{255, 255, 0};
    case LogColour::Aqua:
        return Rgb{0, 255, 255};
    case LogColour::Fault:
        return Rgb{255, 160, 160}; // light red
    case LogColour::ButtonFace:
        break;
    }
    return std::nullopt;
}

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
