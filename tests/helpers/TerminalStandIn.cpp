// Stands in for the terminal in tests and benchmarks. Driven by environment variables:
//   QUELVANO_STANDIN_RECORD  file to which the arguments are appended: their count, then each one, each
//                            ended by a NUL byte
//   QUELVANO_STANDIN_TIMES   file to which "start NS" and "end NS" lines are appended (steady clock)
//   QUELVANO_STANDIN_SLEEP_MS  how long to run before ending
//   QUELVANO_STANDIN_EXIT    the exit code
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void stamp(const char* what) {
    if (const char* path = variable("QUELVANO_STANDIN_TIMES")) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::ofstream(path, std::ios::app)
            << what << ' ' << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << '\n';
    }
}

} // namespace

int main(int argc, char** argv) {
    stamp("start");
    if (const char* path = variable("QUELVANO_STANDIN_RECORD")) {
        std::ofstream record(path, std::ios::app | std::ios::binary);
        record << (argc - 1) << '\0';
        for (int i = 1; i < argc; ++i)
            record << argv[i] << '\0';
    }
    if (const char* ms = variable("QUELVANO_STANDIN_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    stamp("end");
    const char* code = variable("QUELVANO_STANDIN_EXIT");
    return code ? std::atoi(code) : 0;
}
