// Any bytes as a settings file, and the same bytes as the text of a UTF-16 file (after an FF FE or FE FF
// mark): the store gives them back unchanged, reads stay within their limits, writes read back and keep
// a UTF-16 file in UTF-16, and a load, save and load again sees the same state.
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
using namespace std::string_literals;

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
    return a.patterns() == b.patterns() && a.rsyncPath() == b.rsyncPath() &&
           a.terminalPath() == b.terminalPath();
}

void checkStore(const std::string& bytes) {
    IniDocument ini(bytes);
    check(ini.bytes() == bytes);
    for (const char* key : {"rsyncpath", "minttypath", "lastrun", "key", ""}) {
        const auto value = ini.read("MAIN", key);
        check(!value || value->size() <= IniDocument::kMaxValueLength);
    }

    // The input's last line, as a value, must read back exactly once written. A UTF-16 file holds only
    // text: checkUtf16Store writes into those.
    if (ini.encoding() != IniEncoding::Bytes)
        return;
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

void checkUtf16Store(const std::string& bytes) {
    const bool bigEndian = !bytes.empty() && (bytes[0] & 1);
    const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const std::string file = mark + bytes;
    IniDocument ini(file);
    check(ini.encoding() == (bigEndian ? IniEncoding::Utf16Be : IniEncoding::Utf16Le));
    check(ini.bytes() == file);
    for (const char* key : {"rsyncpath", "minttypath", "lastrun", "key", ""}) {
        const auto value = ini.read("MAIN", key);
        check(!value || value->size() <= IniDocument::kMaxValueLength);
    }

    // A value the file can hold: the input's last UTF-16 line, as the store reads it.
    const std::size_t even = bytes.size() & ~std::size_t(1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < even; i += 2) {
        const char high = bigEndian ? bytes[i] : bytes[i + 1];
        const char low = bigEndian ? bytes[i + 1] : bytes[i];
        if (high == 0 && (low == '\r' || low == '\n'))
            start = i + 2;
    }
    const std::string prefix = bigEndian ? "\0[\0S\0]\0\n\0v\0=\0\""s : "[\0S\0]\0\n\0v\0=\0\"\0"s;
    const std::string quote = bigEndian ? "\0\""s : "\"\0"s;
    const auto value = IniDocument(mark + prefix + bytes.substr(start, even - start) + quote).read("S", "v");
    check(value.has_value());
    if (value->find('\0') != std::string::npos || value->find_first_of("\r\n") != std::string::npos)
        std::abort();

    ini.write("main", "Key", *value);
    ini.write("New Section", "key", *value);
    check(ini.read("MAIN", "key") == *value);
    const std::string written = ini.bytes();
    check(written.substr(0, 2) == mark);
    const IniDocument again(written);
    check(again.encoding() == ini.encoding());
    check(again.read("MAIN", "KEY") == *value);
    check(again.read("new section", "key") == *value);
    check(again.bytes() == written);
}

void checkLoadAndSave(const std::string& bytes) {
    SilentPrompter prompter;
    test::MemorySettingsFile file(bytes);
    SyncModel first;
    LoadSettings(first, file, prompter);
    // Whatever a file holds, what loads from it can be stored again: no value read keeps a line break or
    // a NUL.
    SaveSettings(first, file, "20/01/2015");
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
    checkUtf16Store(bytes);
    checkLoadAndSave("\xFF\xFE" + bytes);
    return 0;
}
