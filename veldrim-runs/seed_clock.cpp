/*
 * Turns a seed into date and time text by integer arithmetic alone, so the machine's time zone
 * cannot change the result.
 */
#include "veldrim-runs/seed_clock.hpp"

#include <cstdio>

namespace veldrim::runs {

std::string clockOfSeed(std::uint32_t seed) {
    const std::int64_t days = seed / 86400;
    const std::int64_t secondOfDay = seed % 86400;
    // Days since 1970-01-01 to the proleptic Gregorian date, counted in eras of
    // 400 years (146097 days) from 0000-03-01, so that the leap day ends a year.
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // The leap day corrections keep an era's last day in its last year: day 146096 gives 145999 /
    // 365 = 399, not 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month lengths from March on repeat every five months, 153 days: day 306 gives 1532 / 153 =
    // 10, January.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    // January and February end a year counted from March, so their calendar year is one more.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(secondOfDay / 3600),
                  static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

}  // namespace veldrim::runs
