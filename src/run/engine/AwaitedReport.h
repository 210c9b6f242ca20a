#pragma once

#include <memory>
#include <utility>

namespace quelvano {

// Tells the report a run awaits from a late one. A terminal or a dry run may report after the run stopped
// waiting for it (cut short, or gone on to its next step), or after the run itself is gone: such a report
// is dropped. One report is awaited at a time; its callback hands it on at most once.
class AwaitedReport {
public:
    // A callback for the report awaited from now on; whatever was awaited before becomes late.
    template <typename Handler> auto await(Handler handler) {
        const unsigned awaited = ++*m_count;
        return
            [count = std::weak_ptr(m_count), awaited, handler = std::move(handler)](const auto&... report) {
                const std::shared_ptr<unsigned> now = count.lock();
                if (!now || *now != awaited)
                    return;
                ++*now;
                handler(report...);
            };
    }

    // Whatever is awaited becomes late.
    void abandon() { ++*m_count; }

    // A callback that hands on what it is told, however often, only while its owner lives.
    template <typename Handler> auto whileAlive(Handler handler) const {
        return [alive = std::weak_ptr(m_count), handler = std::move(handler)](const auto&... report) {
            if (!alive.expired())
                handler(report...);
        };
    }

    // Where a step waits on something modal (a question), a mark taken before tells afterwards whether the
    // run abandoned the step, or went on to another, meanwhile.
    unsigned mark() const { return *m_count; }
    bool unchangedSince(unsigned mark) const { return *m_count == mark; }

private:
    std::shared_ptr<unsigned> m_count = std::make_shared<unsigned>(0);
};

} // namespace quelvano
