// Any bytes as a settings file: the store gives them back unchanged, reads stay within their limits,
// writes read back, and a load, save and load again sees the same state.
#include "model/Prompter.h"
#include "model/SyncModel.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "support/MemorySettingsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace quelvano;

class SilentPrompter : public Prompter {
public:
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
    bool ask(const std::string&) override { return false; }
    bool countDown(int, const std::function<std::string(int)>&) override { return false; }
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool sameState(const SyncModel& a, const SyncModel& b) {
    if (a.jobs().rowCount() != b.jobs().rowCount())
        return false;
    for (int row = 1; row < a.jobs().rowCount(); ++row) {
        const Job& x = a.jobs().job(row);
        const Job& y = b.jobs().job(row);
        if (x.label != y.label || x.source != y.source || x.destination != y.destination)
            return false;
    }
    return a.patterns() == b.patterns() && a.rsyncPath() == b.rsyncPath() && a.minttyPath() == b.minttyPath();
}

void checkStore(const std::string& bytes) {
    IniDocument ini(bytes);
    check(ini.bytes() == bytes);
    for (const char* key : {"rsyncpath", "minttypath", "lastrun", "key", ""}) {
        const auto value = ini.read("MAIN", key);
        check(!value || value->size() <= IniDocument::kMaxValueLength);
    }

    // The input's last line, as a value, must read back exactly once written.
    const std::size_t lastBreak = bytes.find_last_of(std::string("\r\n\0", 3));
    const std::string value = lastBreak == std::string::npos ? bytes : bytes.substr(lastBreak + 1);
    if (value.size() > IniDocument::kMaxValueLength)
        return;
    ini.write("main", "Key", value);
    ini.write("New Section", "key", value);
    check(ini.read("MAIN", "key") == value);
    const IniDocument again(ini.bytes());
    check(again.read("MAIN", "KEY") == value);
    check(again.read("new section", "key") == value);
}

void checkLoadAndSave(const std::string& bytes) {
    SilentPrompter prompter;
    test::MemorySettingsFile file(bytes);
    SyncModel first;
    LoadSettings(first, file, prompter);
    try {
        SaveSettings(first, file, "20/01/2015");
    } catch (const SettingsWriteError&) {
        // A loaded value holding a lone CR or a NUL cannot be stored again.
        return;
    }
    const std::string saved = *file.bytes;
    SyncModel second;
    LoadSettings(second, file, prompter);
    check(sameState(first, second));
    SaveSettings(second, file, "20/01/2015");
    check(*file.bytes == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkStore(bytes);
    checkLoadAndSave(bytes);
    return 0;
}
