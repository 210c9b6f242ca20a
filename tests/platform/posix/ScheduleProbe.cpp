// Puts a schedule in place, takes it away or shows it, through the Linux scheduler the window uses:
//   schedule_probe PROGRAM SETTINGS install HH:MM DAYS   (DAYS: seven 0 or 1, Monday first)
//   schedule_probe PROGRAM SETTINGS uninstall
//   schedule_probe PROGRAM SETTINGS show
// Prints "ok", the schedule ("02:30 1111111", or "off"), or why it was refused, and the place.
#include "platform/posix/UserScheduler.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 4)
        return 2;
    quelvano::UserScheduler scheduler(argv[1], argv[2]);
    const std::string action = argv[3];
    std::string answer;
    if (action == "install" && argc == 6) {
        quelvano::Schedule schedule;
        if (std::sscanf(argv[4], "%d:%d", &schedule.hour, &schedule.minute) != 2)
            return 2;
        for (std::size_t i = 0; i < schedule.days.size(); ++i)
            schedule.days.at(i) = argv[5][i] == '1';
        answer = scheduler.install(schedule);
    } else if (action == "uninstall") {
        answer = scheduler.uninstall();
    } else if (action == "show") {
        const auto schedule = scheduler.installed();
        if (!schedule) {
            answer = "off";
        } else {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d ", schedule->hour, schedule->minute);
            answer = text;
            for (const bool day : schedule->days)
                answer += day ? '1' : '0';
        }
    } else {
        return 2;
    }
    std::printf("%s\n%s\n", answer.empty() ? "ok" : answer.c_str(), scheduler.place().c_str());
    return 0;
}
