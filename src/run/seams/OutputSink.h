#pragma once

#include <cstdio>
#include <string_view>

namespace quelvano {

// Where the command line's text goes. Not std::ostream: the standard streams bring the whole of the C++
// locale machinery into a static Windows program, doubling its size, for text that is only ever bytes.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view text) = 0;

    OutputSink& operator<<(std::string_view text) {
        write(text);
        return *this;
    }
};

// A C stream, flushed after each text: rsync writes to the same place between the program's lines.
class StreamSink : public OutputSink {
public:
    explicit StreamSink(std::FILE* stream)
        : m_stream(stream) {}

    void write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), m_stream);
        std::fflush(m_stream);
    }

private:
    std::FILE* m_stream;
};

} // namespace quelvano
