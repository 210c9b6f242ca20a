/*
 * Translates the locale's strftime formats into a date picture such as dd/MM/yyyy and a few clock
 * settings. Both formats take the same path: expandFormat replaces the compound conversions, then
 * parseFormat cuts the result into pieces, so the later steps deal with single fields. Date pieces
 * are mapped one by one; time pieces are searched for the first hour, and its neighbours decide
 * the separator and the marker's place. readRegionalSettings feeds in the process's own locale and
 * adds the month and day names.
 */
#include "LocaleRegionalSettings.h"

#include <clocale>
#include <langinfo.h>
#include <string_view>
#include <vector>

namespace quelvano {
namespace {

struct FormatPiece {
    char conversion = 0; // 0 for literal text
    bool unpadded = false;
    std::string text;
};

// Neighbouring literals, %% included, are joined into one piece, so the text between two fields is
// a single piece. "%-d.%m" gives an unpadded d, then ".", then m.
std::vector<FormatPiece> parseFormat(const std::string& format) {
    std::vector<FormatPiece> pieces;
    auto literal = [&pieces](const std::string& text) {
        if (!pieces.empty() && pieces.back().conversion == 0)
            pieces.back().text += text;
        else
            pieces.push_back({0, false, text});
    };
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            literal(std::string(1, format[i++]));
            continue;
        }
        std::size_t j = i + 1;
        bool unpadded = false;
        for (; j < format.size() && std::string_view("_-0^#").find(format[j]) != std::string_view::npos; ++j)
            unpadded = unpadded || format[j] == '-' || format[j] == '_';
        // A width and the E or O modifier are skipped: "%Ey" is read as y.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            ++j;
        if (j < format.size() && (format[j] == 'E' || format[j] == 'O'))
            ++j;
        // A conversion cut off by the end of the format is kept as literal text.
        if (j >= format.size()) {
            literal(format.substr(i));
            break;
        }
        const char conversion = format[j];
        if (conversion == '%')
            literal("%");
        else if (conversion == 'n')
            literal("\n");
        else if (conversion == 't')
            literal("\t");
        else
            pieces.push_back({conversion, unpadded, {}});
        i = j + 1;
    }
    return pieces;
}

// Replaces the conversions that stand for several others.
std::string expandFormat(const std::string& format, const std::string& twelveHourFormat) {
    std::string expanded;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            expanded += format[i];
            continue;
        }
        // Taking both characters at once keeps "%%D" from being read as %D. Inserted text is not
        // expanded again.
        const char next = format[++i];
        if (next == 'D')
            expanded += "%m/%d/%y";
        else if (next == 'F')
            expanded += "%Y-%m-%d";
        else if (next == 'T')
            expanded += "%H:%M:%S";
        else if (next == 'R')
            expanded += "%H:%M";
        else if (next == 'r')
            expanded += twelveHourFormat;
        else
            expanded += std::string{'%', next};
    }
    return expanded;
}

// Literal text in a short date picture; d, M and y would be taken as fields.
std::string pictureLiteral(const std::string& text) {
    std::string plain;
    for (const char c : text)
        if (c != '\'') // a picture cannot hold it
            plain += c;
    // The whole text is quoted: "%d de %B" becomes dd' de 'MMMM.
    if (plain.find_first_of("dMy") != std::string::npos)
        return "'" + plain + "'";
    return plain;
}

std::string shortDatePicture(const std::string& dateFormat) {
    std::string picture;
    for (const FormatPiece& piece : parseFormat(expandFormat(dateFormat, {}))) {
        switch (piece.conversion) {
        case 0:
            picture += pictureLiteral(piece.text);
            break;
        case 'd':
            picture += piece.unpadded ? "d" : "dd";
            break;
        case 'e':
            // %e pads with a blank, which a picture has no field for, so it becomes the unpadded
            // day.
            picture += "d";
            break;
        case 'm':
            picture += piece.unpadded ? "M" : "MM";
            break;
        case 'Y':
            picture += "yyyy";
            break;
        case 'y':
            picture += "yy";
            break;
        case 'a':
            picture += "ddd";
            break;
        case 'A':
            picture += "dddd";
            break;
        case 'b':
        case 'h':
            picture += "MMM";
            break;
        case 'B':
            picture += "MMMM";
            break;
        default:
            break; // week numbers, the century and the like have no place in a short date
        }
    }
    return picture;
}

bool isHour(char conversion) {
    return conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l';
}

} // namespace

// "%I:%M:%S %p" gives a twelve-hour clock with leading zeros, separator ":" and the marker last;
// "%p %l:%M" gives no leading zeros and the marker first.
RegionalSettings regionalSettingsFromFormats(const std::string& dateFormat, const std::string& timeFormat,
                                             const std::string& am, const std::string& pm,
                                             const std::string& twelveHourFormat) {
    RegionalSettings settings;
    settings.shortDatePattern = shortDatePicture(dateFormat);
    settings.amMarker = am;
    settings.pmMarker = pm;

    // A twelve-hour format that itself holds %r would leave it unexpanded, and no hour would be
    // found; it gives way to the usual form, as an empty one does.
    const std::string ampm = twelveHourFormat.empty() || twelveHourFormat.find("%r") != std::string::npos
                                 ? "%I:%M:%S %p"
                                 : twelveHourFormat;
    const std::vector<FormatPiece> pieces = parseFormat(expandFormat(timeFormat, ampm));
    // The size stands for "no hour yet"; the first hour found is kept.
    std::size_t hour = pieces.size();
    bool markerBeforeHour = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const char c = pieces[i].conversion;
        if (c == 'I' || c == 'l' || c == 'p' || c == 'P')
            settings.twelveHourClock = true;
        if ((c == 'p' || c == 'P') && hour == pieces.size())
            markerBeforeHour = true;
        if (isHour(c) && hour == pieces.size())
            hour = i;
    }
    // With no hour in the format, the remaining fields keep their defaults.
    if (hour == pieces.size())
        return settings;

    const FormatPiece& hourPiece = pieces[hour];
    settings.leadingZeroHours =
        (hourPiece.conversion == 'H' || hourPiece.conversion == 'I') && !hourPiece.unpadded;
    settings.markerFirst = settings.twelveHourClock && markerBeforeHour;
    // Only a single literal between hour and minutes counts as the separator. "%H%M" clears it;
    // anything else after the hour leaves the default.
    if (hour + 2 < pieces.size() && pieces[hour + 1].conversion == 0 && pieces[hour + 2].conversion == 'M')
        settings.timeSeparator = pieces[hour + 1].text;
    else if (hour + 1 < pieces.size() && pieces[hour + 1].conversion == 'M')
        settings.timeSeparator.clear();
    return settings;
}

RegionalSettings readRegionalSettings() {
    // Until this call the process is in the "C" locale, and nl_langinfo would answer for that one.
    // The change holds for the whole process.
    std::setlocale(LC_TIME, "");
    RegionalSettings settings =
        regionalSettingsFromFormats(nl_langinfo(D_FMT), nl_langinfo(T_FMT), nl_langinfo(AM_STR),
                                    nl_langinfo(PM_STR), nl_langinfo(T_FMT_AMPM));
    // The name constants are taken as consecutive: index 0 is January here and, as DAY_1 is
    // Sunday, Sunday in the loop below.
    for (int month = 0; month < 12; ++month) {
        const auto index = static_cast<std::size_t>(month);
        settings.monthNames[index] = nl_langinfo(static_cast<nl_item>(MON_1 + month));
        settings.shortMonthNames[index] = nl_langinfo(static_cast<nl_item>(ABMON_1 + month));
    }
    for (int day = 0; day < 7; ++day) {
        const auto index = static_cast<std::size_t>(day);
        settings.dayNames[index] = nl_langinfo(static_cast<nl_item>(DAY_1 + day));
        settings.shortDayNames[index] = nl_langinfo(static_cast<nl_item>(ABDAY_1 + day));
    }
    return settings;
}

} // namespace quelvano
