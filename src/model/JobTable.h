#pragma once

#include <array>
#include <string>
#include <vector>

namespace quelvano {

struct Job {
    std::string label;
    std::string source;
    std::string destination;
    // The port ssh reaches a remote folder of the job on; 0 leaves it to ssh (22, or the Port of the
    // machine's Host entry in ~/.ssh/config).
    int sshPort = 0;

    // A removed job keeps its row with every cell empty.
    bool isBlank() const { return source.empty(); }
};

// The job grid: row 0 holds the column titles, rows 1 and up the jobs.
// Rows are never taken away while the program runs; removing a job blanks its row.
class JobTable {
public:
    static constexpr int kMaxJobRows = 20;
    static constexpr std::array<const char*, 3> kTitles = {"Cronograma", "Fonte", "Destino"};

    static std::string labelFor(int row);

    // Counts the title row too, as the grid does.
    int rowCount() const { return static_cast<int>(m_jobs.size()) + 1; }
    int jobRowCount() const { return static_cast<int>(m_jobs.size()); }
    bool isFull() const { return jobRowCount() >= kMaxJobRows; }

    // row is 1-based; row 0 is the title row and holds no job.
    const Job& job(int row) const;
    bool isJobRow(int row) const { return row >= 1 && row < rowCount(); }

    // Appends a row labelled for its place and returns its number.
    int append(const std::string& source, const std::string& destination, int sshPort = 0);
    void blank(int row);
    void clear() { m_jobs.clear(); }

private:
    std::vector<Job> m_jobs;
};

} // namespace quelvano
