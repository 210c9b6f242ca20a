// Runs the settings file's platform code in its own process, so that tests can run it as another
// user or under a file size limit.
#include "platform/posix/DiskSettingsFile.h"
#include "platform/posix/SettingsLocation.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/resource.h>

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "ping" && argc == 2) {
        std::cout << "pong";
        return 0;
    }
    if (command == "location" && argc == 3) {
        // The file saved to, then the one carried from, if any, on a line of its own.
        const quelvano::SettingsPlace place = quelvano::settingsPlace(argv[2]);
        std::cout << place.file.string();
        if (!place.carriedFrom.empty())
            std::cout << '\n' << place.carriedFrom.string();
        return 0;
    }
    if (command == "read" && argc == 3) {
        // What was found, the file read, then its bytes or the reason there are none.
        const quelvano::SettingsRead read = quelvano::DiskSettingsFile(argv[2]).read();
        using Found = quelvano::SettingsRead::Found;
        std::cout << (read.found == Found::Bytes    ? "bytes"
                      : read.found == Found::NoFile ? "nofile"
                                                    : "unreadable")
                  << '\n'
                  << read.file << '\n'
                  << (read.found == Found::Bytes ? read.bytes : read.reason + '\n');
        return 0;
    }
    if (command == "replace" && (argc == 4 || argc == 5)) {
        if (argc == 5) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = std::strtoull(argv[4], nullptr, 10);
            const rlimit fileSize{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return 3;
        }
        try {
            quelvano::DiskSettingsFile(argv[2]).replace(argv[3]);
            return 0;
        } catch (const quelvano::SettingsWriteError& error) {
            std::cout << error.what();
            return 1;
        }
    }
    std::cerr << "usage: settings_file_probe ping | location PROGRAM | read PATH | replace PATH BYTES "
                 "[MAX_FILE_SIZE]\n";
    return 2;
}
