#include "SyncModel.h"

#include <stdexcept>

namespace quelvano {

void SyncModel::changed(ModelPart part) const {
    if (m_listener)
        m_listener(part);
}

int SyncModel::appendJob(const std::string& source, const std::string& destination, int sshPort) {
    const int row = m_jobs.append(source, destination, sshPort);
    changed(ModelPart::Jobs);
    return row;
}

void SyncModel::blankJob(int row) {
    m_jobs.blank(row);
    changed(ModelPart::Jobs);
}

void SyncModel::clearJobs() {
    m_jobs.clear();
    changed(ModelPart::Jobs);
}

void SyncModel::setPendingSource(std::string text) {
    m_pendingSource = std::move(text);
    changed(ModelPart::PendingJob);
}

void SyncModel::setPendingDestination(std::string text) {
    m_pendingDestination = std::move(text);
    changed(ModelPart::PendingJob);
}

void SyncModel::appendPattern(std::string pattern) {
    m_patterns.push_back(std::move(pattern));
    changed(ModelPart::Patterns);
}

void SyncModel::removePattern(std::size_t index) {
    if (index >= m_patterns.size())
        throw std::out_of_range("no pattern at " + std::to_string(index));
    m_patterns.erase(m_patterns.begin() + static_cast<std::ptrdiff_t>(index));
    changed(ModelPart::Patterns);
}

void SyncModel::setPatterns(std::vector<std::string> patterns) {
    m_patterns = std::move(patterns);
    changed(ModelPart::Patterns);
}

void SyncModel::setRsyncPath(std::string path) {
    m_rsyncPath = std::move(path);
    changed(ModelPart::ToolPaths);
}

void SyncModel::setTerminalPath(std::string path) {
    m_terminalPath = std::move(path);
    changed(ModelPart::ToolPaths);
}

void SyncModel::setSilent(bool on) {
    m_silent = on;
    changed(ModelPart::Options);
}

void SyncModel::setKeepsReplaced(bool on) {
    m_keepsReplaced = on;
    changed(ModelPart::Options);
}

void SyncModel::setLixeiraDays(int days) {
    m_lixeiraDays = days;
    changed(ModelPart::Options);
}

void SyncModel::setShutdownWhenDone(bool on) {
    m_shutdownWhenDone = on;
    changed(ModelPart::Options);
}

void SyncModel::setStatusText(std::string text) {
    m_statusText = std::move(text);
    changed(ModelPart::Status);
}

void SyncModel::appendLogLine(std::string line) {
    m_log.append(std::move(line));
    changed(ModelPart::LogLines);
}

void SyncModel::setLogColour(LogColour colour) {
    m_log.setColour(colour);
    changed(ModelPart::LogColour);
}

} // namespace quelvano
