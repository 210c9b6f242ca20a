#include "SystemClock.h"

#include <QDateTime>

namespace quelvano {

LocalDateTime SystemClock::now() {
    const QDateTime moment = QDateTime::currentDateTime();
    const QDate date = moment.date();
    const QTime time = moment.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

} // namespace quelvano
