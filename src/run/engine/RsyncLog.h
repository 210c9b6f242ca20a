#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// What a job's rsync wrote in its own log file (--log-file), both its sides in one file: each line is a
// date, a time, "[PID]" and the text. The receiving side lists what it really wrote and deleted; both
// sides write their errors and, at the end, a summary or the exit code.
struct RsyncOutcome {
    bool ended = false; // rsync wrote its end; without it rsync was cut short, or still runs
    int exitCode = 0;
    int copied = 0;
    int deleted = 0;
    int replaced = 0;                    // files that were there and were written over
    int deletedFiles = 0;                // the deletions that were not folders
    std::uint64_t bytes = 0;             // the size of the files copied
    std::vector<std::string> errorLines; // each "rsync: …" and "rsync error: …" line, in full
    // The regular files the receiving side wrote, as rsync names them: relative to the destination it was
    // given, with the source folder's own name first unless the source ended in "/".
    std::vector<std::string> writtenFiles;
};

// Reads the log as it grows: each new piece is given as it comes, and the counts follow.
class RsyncLogReader {
public:
    RsyncLogReader() = default;
    // A log that only this machine's side writes (the other side of a remote job is on the other
    // machine): its items are what the run sent, received or deleted, whichever side it is.
    explicit RsyncLogReader(bool oneSideOnly)
        : m_oneSideOnly(oneSideOnly) {}

    void feed(std::string_view bytes);
    // The last line, even without its line end.
    void finish();

    // Nothing at all was written: rsync never ran, or could not write the file.
    bool empty() const { return !m_readAnything; }
    const RsyncOutcome& outcome() const { return m_outcome; }

private:
    void readLine(std::string_view line);

    RsyncOutcome m_outcome;
    std::string m_partial;
    std::string m_receiver; // the receiving side's "[PID]"
    bool m_readAnything = false;
    bool m_oneSideOnly = false;
};

// A name as rsync's log writes it, with each byte it escapes ("\#012" for a line break) given back.
std::string unescapedName(std::string_view logged);

// The reason rsync gave at the end of an error line, in Portuguese where it is known:
// "... failed: Read-only file system (30)" -> "sistema de arquivos somente leitura".
std::string errorReason(std::string_view line);

} // namespace quelvano
