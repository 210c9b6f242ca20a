// What the pickers and the "Remoto…" box hand the form: a path or an address is checked before the model
// takes it, so that nothing the settings file cannot give back, and no line break, reaches a job.
#include "FormHandlers.h"
#include "model/PathForm.h"
#include "model/Prompter.h"
#include "run/disk/RemotePlace.h"
#include "run/seams/DestinationDrives.h"

#include <utility>
#include <variant>

namespace quelvano {

bool FormHandlers::acceptablePath(const std::string& path) {
    if (!holdsLineBreak(path))
        return true;
    m_seams.run.prompter.showMessage(kPathHoldsLineBreak);
    return false;
}

// The value as it would be stored: the file's reading would cut a longer one, and a run on what is left
// would copy to or delete in another folder.
bool FormHandlers::storable(const std::string& value) {
    if (fitsSettingsFile(value))
        return true;
    m_seams.run.prompter.showMessage("O caminho escolhido " + tooLongForSettingsFile(value) +
                                     " e não pode ser usado.");
    return false;
}

std::optional<std::string> FormHandlers::pickedFolder(const std::string& path, PathVariant variant) {
    if (!acceptablePath(path))
        return std::nullopt;
    std::string folder = rsyncPathForm(path, variant, m_seams.run.pathStyle);
    if (!storable(folder))
        return std::nullopt;
    return folder;
}

bool FormHandlers::pickedFile(const std::string& path) {
    // The rsync path is kept in rsync's form, the terminal's as picked.
    if (!acceptablePath(path) || !storable(path) ||
        !storable(rsyncPathForm(path, PathVariant::Program, m_seams.run.pathStyle)))
        return false;
    m_lastPickedFile = path;
    return true;
}

void FormHandlers::sourcePicked(const std::string& path) {
    guarded([&] {
        if (std::optional<std::string> folder = pickedFolder(path, PathVariant::Source)) {
            m_model.setPendingSource(std::move(*folder));
            forgetPortOfLocalJob();
        }
    });
}

void FormHandlers::destinationPicked(const std::string& path) {
    guarded([&] {
        if (std::optional<std::string> folder = pickedFolder(path, PathVariant::Destination)) {
            m_model.setPendingDestination(std::move(*folder));
            forgetPortOfLocalJob();
            // Picking a destination again is how a job moves to a new drive.
            if (m_seams.run.drives)
                m_seams.run.drives->forget(path);
        }
    });
}

// A port typed for a remote folder that was then replaced by a local one is no longer the job's.
void FormHandlers::forgetPortOfLocalJob() {
    if (!isRemotePath(m_model.pendingSource()) && !isRemotePath(m_model.pendingDestination()))
        m_model.setPendingSshPort(0);
}

RemoteEntry FormHandlers::remoteEntryToShow() const {
    if (auto entry = remoteEntryOf(m_model.pendingDestination(), m_model.pendingSshPort()))
        return *entry;
    if (auto entry = remoteEntryOf(m_model.pendingSource(), m_model.pendingSshPort())) {
        entry->side = RemoteEntry::Side::Source;
        return *entry;
    }
    return {};
}

bool FormHandlers::remoteTyped(const RemoteEntry& entry) {
    bool written = false;
    guarded([&] {
        const auto address = remoteAddressOf(entry);
        if (const auto* refusal = std::get_if<std::string>(&address)) {
            m_seams.run.prompter.showMessage(*refusal);
            return;
        }
        const RemoteAddress& remote = std::get<RemoteAddress>(address);
        if (!storable(remote.path))
            return;
        if (entry.side == RemoteEntry::Side::Source)
            m_model.setPendingSource(remote.path);
        else
            m_model.setPendingDestination(remote.path);
        m_model.setPendingSshPort(remote.sshPort);
        written = true;
    });
    return written;
}

void FormHandlers::rsyncPicked(const std::string& path) {
    guarded([&] {
        if (pickedFile(path))
            m_model.setRsyncPath(rsyncPathForm(path, PathVariant::Program, m_seams.run.pathStyle));
    });
}

void FormHandlers::terminalPicked(const std::string& path) {
    guarded([&] {
        if (pickedFile(path))
            m_model.setTerminalPath(path);
    });
}

} // namespace quelvano
