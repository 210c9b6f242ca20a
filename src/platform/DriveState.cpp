/*
 * Ties each destination to its drive by comparing a marker file in the destination with a record
 * in the state file. Keeping a destination makes sure of the marker first and then writes the
 * record; looking at it reads both and sorts the result into a kind. Records are groups of three
 * numbered keys, counted from 1 without gaps. The state file is read anew for each operation, so
 * no copy of it is held between calls.
 */
#include "DriveState.h"

#include "StateFile.h"
#include "run/disk/FilePaths.h"
#include "run/disk/LocalFiles.h"
#include "settings/IniDocument.h"

#include <random>
#include <string_view>

namespace quelvano {
namespace {

constexpr const char* kSection = "DESTINOS";

std::string markerPath(const std::string& destination) {
    return joinedPath(destination, kDriveMarkerName);
}

// Only the first line counts, whichever line ending follows it. With no line ending, `end` is npos
// and the whole text is taken. An empty result is treated by the callers as no marker.
std::string markerIn(const std::string& destination) {
    const std::string text = readStateFile(markerPath(destination));
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

// Four draws of eight hex digits each make a name of 32 characters. The mask keeps each draw
// within the eight digits that `part` has room for beside its ending zero.
std::string newMarker() {
    std::random_device random;
    std::string name;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random() & 0xFFFFFFFFU));
        name += part;
    }
    return name;
}

std::string key(const char* name, std::size_t index) {
    return name + std::to_string(index);
}

// Counting stops at the first missing "destino" key, so a gap in the numbers would hide the
// records after it.
std::size_t recordCount(const IniDocument& state) {
    std::size_t count = 0;
    while (state.read(kSection, key("destino", count + 1)))
        ++count;
    return count;
}

std::string_view withoutEndSeparators(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.remove_suffix(1);
    return path;
}

// Stripping makes a root folder work without a case of its own: "/" becomes "", and "/a" then
// matches because its first character is a slash. "/data" does not hold "/data2".
bool liesIn(std::string_view path, std::string_view folder) {
    path = withoutEndSeparators(path);
    folder = withoutEndSeparators(folder);
    return path.starts_with(folder) &&
           (path.size() == folder.size() || path[folder.size()] == '/' || path[folder.size()] == '\\');
}

// When no list of entries can be had, the folder does not count as empty.
bool isEmptyFolder(const std::string& path) {
    const auto entries = files::entriesOf(path);
    return entries && entries->empty();
}

} // namespace

DriveState::DriveState(std::string stateFile, std::function<VolumeFacts(const std::string&)> volumeOf,
                       LinkNotice notice)
    : m_stateFile(std::move(stateFile))
    , m_volumeOf(std::move(volumeOf))
    , m_notice(std::move(notice)) {}

DriveLook DriveState::look(const std::string& destination) {
    const VolumeFacts facts = m_volumeOf(destination);
    DriveLook look{
        .kind = DriveLook::Kind::New, .expected = {}, .found = describe(facts), .filesystem = facts.type};
    Record record;
    // A record whose marker is empty also counts as no record here.
    if (!findRecord(destination, record)) {
        // With no tie known (a first run, or the state file lost), an empty place with no drive mounted is
        // the one case a first write cannot be taken as it is.
        if (facts.driveMissing && isEmptyFolder(destination))
            look.kind = DriveLook::Kind::NoDrive;
        return look;
    }
    look.expected = record.drive;
    // The marker decides before the description does, so a drive given a new label is still Known.
    // With no marker, a description equal to the recorded one means Emptied. A different marker,
    // or none on a drive described otherwise, means Other.
    const std::string marker = markerIn(destination);
    if (!marker.empty() && marker == record.marker)
        look.kind = DriveLook::Kind::Known;
    else if (marker.empty() && record.drive == look.found)
        look.kind = DriveLook::Kind::Emptied;
    else
        look.kind = DriveLook::Kind::Other;
    return look;
}

bool DriveState::keep(const std::string& destination) {
    std::string marker = markerIn(destination);
    // A marker already there is reused, so other records that expect it stay valid. A new one is
    // written before the record, so a failure here leaves the state file as it was.
    if (marker.empty()) {
        marker = newMarker();
        if (!replaceStateFile(markerPath(destination), marker + "\n", m_notice))
            return false;
    }
    // A damaged state file reads as one with fewer records, and is written whole again.
    IniDocument state(readStateFile(m_stateFile));
    std::size_t index = 1;
    const std::size_t count = recordCount(state);
    // Ends at the destination's own record or one past the last: with two records and no match,
    // `index` is 3 and a third is added.
    while (index <= count && state.read(kSection, key("destino", index)) != destination)
        ++index;
    // The writes change only the document in memory; a value it refuses leaves the state file
    // untouched.
    try {
        state.write(kSection, key("destino", index), destination);
        state.write(kSection, key("marca", index), marker);
        state.write(kSection, key("disco", index), describe(m_volumeOf(destination)));
    } catch (const IniValueError&) {
        return false;
    }
    return replaceStateFile(m_stateFile, state.bytes(), m_notice);
}

// Copies the records outside `folder` into a fresh document and renumbers them to leave no gap: if
// the second of three is dropped, the third becomes number 2. Marker files stay in their folders.
void DriveState::forget(const std::string& folder) {
    const IniDocument state(readStateFile(m_stateFile));
    IniDocument kept;
    const std::size_t count = recordCount(state);
    std::size_t keptCount = 0;
    for (std::size_t index = 1; index <= count; ++index) {
        const std::string destination = state.read(kSection, key("destino", index)).value_or("");
        if (liesIn(destination, folder))
            continue;
        ++keptCount;
        for (const char* name : {"destino", "marca", "disco"})
            kept.write(kSection, key(name, keptCount), state.read(kSection, key(name, index)).value_or(""));
    }
    // With nothing dropped, the state file is not rewritten.
    if (keptCount < count)
        replaceStateFile(m_stateFile, kept.bytes(), m_notice);
}

// Label "BACKUP" and type "ext4" give "BACKUP, ext4"; with no label and root "/mnt/b" the text is
// "/mnt/b, ext4". This text is stored and later compared by look(), so a change of its form would
// turn Emptied into Other for existing records.
std::string DriveState::describe(const VolumeFacts& facts) {
    std::string name = facts.label.empty() ? facts.root : facts.label;
    if (facts.type.empty())
        return name;
    return name.empty() ? facts.type : name + ", " + facts.type;
}

bool DriveState::findRecord(const std::string& destination, Record& record) const {
    const IniDocument state(readStateFile(m_stateFile));
    const std::size_t count = recordCount(state);
    for (std::size_t index = 1; index <= count; ++index) {
        if (state.read(kSection, key("destino", index)) != destination)
            continue;
        record.marker = state.read(kSection, key("marca", index)).value_or("");
        record.drive = state.read(kSection, key("disco", index)).value_or("");
        // The first record with this destination decides, even when its marker is missing.
        return !record.marker.empty();
    }
    return false;
}

std::string driveStatePath(const std::string& settingsPath) {
    return withExtension(settingsPath, ".discos");
}

} // namespace quelvano
