#include "DriveNameProbe.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quelvano {
namespace {

bool isFolder(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// The probe's own folder: everything in it is removed, then itself, however the asking ended. Only names
// this program made are in it, as the folder is made new with a name no other has.
class ProbeFolder {
public:
    explicit ProbeFolder(const std::string& in) {
        std::string pattern = in + (in.ends_with('/') ? "" : "/") + ".quelvano-sonda-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        if (!m_path.empty())
            m_folder = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ProbeFolder(const ProbeFolder&) = delete;
    ProbeFolder& operator=(const ProbeFolder&) = delete;
    ~ProbeFolder() {
        if (m_folder >= 0) {
            for (const std::string& name : names())
                ::unlinkat(m_folder, name.c_str(), 0);
            ::close(m_folder);
        }
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }

    bool made() const { return m_folder >= 0; }

    // Whether the drive takes a new file of this name.
    bool holds(const std::string& name) const {
        const int file =
            ::openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0)
            return false;
        ::close(file);
        return true;
    }

    bool exists(const std::string& name) const {
        struct stat facts {};
        return ::fstatat(m_folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
    }

    bool holdsLink(const std::string& name) const { return ::symlinkat("alvo", m_folder, name.c_str()) == 0; }

    // Whether a file keeps the permissions it is given: drives without any show every file alike.
    bool keepsPermissions(const std::string& name) const {
        constexpr mode_t kAsked = 0640;
        struct stat facts {};
        return ::fchmodat(m_folder, name.c_str(), kAsked, 0) == 0 &&
               ::fstatat(m_folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
               (facts.st_mode & 07777) == kAsked;
    }

    bool keepsOddSeconds(const std::string& name) const {
        constexpr time_t kOdd = 1'000'000'001;
        const timespec times[2] = {{kOdd, 0}, {kOdd, 0}};
        struct stat facts {};
        return ::utimensat(m_folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 &&
               ::fstatat(m_folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
               facts.st_mtim.tv_sec == kOdd;
    }

    // The names the folder lists, as the drive gives them back.
    std::vector<std::string> names() const {
        std::vector<std::string> listed;
        const int copy = ::dup(m_folder);
        if (copy < 0)
            return listed;
        DIR* folder = ::fdopendir(copy);
        if (!folder) {
            ::close(copy);
            return listed;
        }
        ::rewinddir(folder);
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                listed.emplace_back(name);
        }
        ::closedir(folder);
        return listed;
    }

private:
    std::string m_path;
    int m_folder = -1;
};

// The drive refuses a name it will not make, and one it lists under another name (a trailing dot dropped, as
// a share served by Windows does, which still finds the file by the name it was given).
bool refuses(const ProbeFolder& probe, const std::string& name) {
    if (!probe.holds(name))
        return true;
    const std::vector<std::string> listed = probe.names();
    return std::find(listed.begin(), listed.end(), name) == listed.end();
}

} // namespace

std::optional<DriveAnswers> DriveNameProbe::ask(const std::string& destination) {
    const std::string folder = isFolder(destination) ? destination : parentOf(destination);
    if (folder.empty() || !isFolder(folder))
        return std::nullopt;
    const ProbeFolder probe(folder);
    if (!probe.made())
        return std::nullopt;
    DriveAnswers answers;
    NameRules& names = answers.names;
    for (const char c : std::string_view(":?*\"<>|\\"))
        if (refuses(probe, std::string("a") + c + "b"))
            names.refusedCharacters += c;
    names.refusesControlCharacters = refuses(probe, "a\tb");
    names.refusesTrailingDot = refuses(probe, "ponto.");
    names.refusesTrailingBlank = refuses(probe, "branco ");
    names.refusesReservedNames = refuses(probe, "CON") || refuses(probe, "aux.txt");
    names.wantsUtf8 = refuses(probe, "rela\xe7\xe3o");
    names.refusesSymlinks = !probe.holdsLink("ligacao");
    // A file of one case, then looked for in the other.
    if (probe.holds("q") && probe.exists("Q"))
        names.folding = CaseFolding::Ascii;
    if (probe.holds("\xc3\xa9") && probe.exists("\xc3\x89")) // é, then É
        names.folding = CaseFolding::Unicode;
    answers.keepsPermissions = probe.keepsPermissions("q");
    answers.keepsOddSeconds = probe.keepsOddSeconds("q");
    return answers;
}

} // namespace quelvano
