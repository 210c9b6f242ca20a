#include "VolumeFacts.h"

#include "platform/DrivePlaces.h"
#include "platform/StateFile.h"

#include <QFile>
#include <QStorageInfo>
#include <blkid/blkid.h>

namespace quelvano {
namespace {

struct DeviceTags {
    std::string type;
    std::string label;
};

// Reading the device needs the right to read it: as another user the tags stay empty.
DeviceTags tagsOf(const QByteArray& device) {
    DeviceTags tags;
    blkid_probe probe = blkid_new_probe_from_filename(device.constData());
    if (!probe)
        return tags;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
    if (blkid_do_safeprobe(probe) == 0) {
        const char* value = nullptr;
        if (blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0)
            tags.type = value;
        if (blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0)
            tags.label = value;
    }
    blkid_free_probe(probe);
    return tags;
}

} // namespace

VolumeFacts volumeFactsOf(const std::string& path) {
    const QStorageInfo storage(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!storage.isValid())
        return {};
    VolumeFacts facts{.type = storage.fileSystemType().toStdString(),
                      .label = storage.name().toStdString(),
                      .root = QFile::encodeName(storage.rootPath()).toStdString()};
    facts.driveMissing = driveMissingAt(path, facts.root, fstabMountPoints(readStateFile("/etc/fstab")));
    const QByteArray device = storage.device();
    const bool fuse = facts.type.starts_with("fuse");
    if (device.startsWith('/') && (fuse || facts.label.empty())) {
        const DeviceTags tags = tagsOf(device);
        if (fuse && !tags.type.empty())
            facts.type = tags.type;
        if (facts.label.empty())
            facts.label = tags.label;
    }
    return facts;
}

} // namespace quelvano
