#pragma once

#include "run/seams/OutputSink.h"

#include <string>
#include <utility>

namespace quelvano::test {

// Keeps what the command line printed.
class TextSink : public OutputSink {
public:
    void write(std::string_view text) override { m_text += text; }
    const std::string& str() const { return m_text; }
    void str(std::string text) { m_text = std::move(text); }

private:
    std::string m_text;
};

} // namespace quelvano::test
