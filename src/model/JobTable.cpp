#include "JobTable.h"

#include <stdexcept>

namespace quelvano {

std::string JobTable::labelFor(int row) {
    return "Tarefa" + std::to_string(row);
}

const Job& JobTable::job(int row) const {
    if (!isJobRow(row))
        throw std::out_of_range("job row " + std::to_string(row) + " does not exist");
    return m_jobs[static_cast<std::size_t>(row - 1)];
}

int JobTable::append(const std::string& source, const std::string& destination, int sshPort) {
    const int row = rowCount();
    m_jobs.push_back({labelFor(row), source, destination, sshPort});
    return row;
}

void JobTable::blank(int row) {
    if (!isJobRow(row))
        throw std::out_of_range("job row " + std::to_string(row) + " does not exist");
    m_jobs[static_cast<std::size_t>(row - 1)] = Job{};
}

} // namespace quelvano
