// The engine's text services: numbers, money, times and records as texts. Values are taken in
// 64 bits, so the magnitude of the smallest int is formatted like any other.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"

namespace {

constexpr int MS_PER_SECOND = 1000;
constexpr int MS_PER_MINUTE = 60 * MS_PER_SECOND;
constexpr int MS_PER_HOUR = 60 * MS_PER_MINUTE;
constexpr int MAX_FRACTION_DIGITS = 3;

// The decimal digits of v >= 0 at the end of buffer, which has room for 20; returns the first.
char* digitsOf(unsigned long long v, char* end) {
    char* p = end;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return p;
}

// v >= 0 written with at least width digits, zeros in front.
void appendPadded(SDKStringData* s, long long v, int width) {
    char buffer[24];
    char* end = buffer + sizeof buffer - 1;
    char* first = digitsOf(static_cast<unsigned long long>(v), end);
    while (end - first < width) *--first = '0';
    s->append(first);
}

}  // namespace

void AppEngine::formatInt(long long v, bool grouped, SDKStringIM& out) {
    SDKStringIM separator = getString(TEXT_THOUSANDS_SEPARATOR);
    if (!out.m_stringData) return;
    SDKStringData* s = out.m_stringData;
    s->setLength(0);
    if (v < 0) s->append("-");
    char buffer[24];
    char* end = buffer + sizeof buffer - 1;
    char* digits = digitsOf(static_cast<unsigned long long>(v < 0 ? -v : v), end);
    if (!grouped) {
        s->append(digits);
        return;
    }
    // The separator follows every digit with a multiple of three digits after it.
    for (char* p = digits; p != end; ++p) {
        const char digit[2] = {*p, '\0'};
        s->append(digit);
        long after = end - p - 1;
        if (after > 0 && after % 3 == 0) s->append(separator.m_stringData);
    }
}

void AppEngine::intToSDKString(int v, bool grouped, SDKStringIM& out) {
    formatInt(v, grouped, out);
}

void AppEngine::appendInt(SDKStringIM& s, int v) {
    formatInt(v, false, m_numberScratch);
    appendString(s, m_numberScratch);
}

void AppEngine::appendInt000(SDKStringIM& s, int v) {
    formatInt(v, false, m_numberScratch);
    int length = m_numberScratch.m_stringData ? m_numberScratch.m_stringData->length() : 0;
    for (int i = length; i < 3; ++i) appendString(s, " ");
    appendString(s, m_numberScratch);
}

void AppEngine::moneyToSDKString(int v, SDKStringIM& out) {
    if (!out.m_stringData) return;
    // The digits in a pool buffer, then the template filled straight into out: nothing allocated.
    SDKStringIM digits = lendStringBuffer();
    formatInt(v < 0 ? -static_cast<long long>(v) : v, true, digits);
    out.m_stringData->setLength(0);
    if (v < 0) out.m_stringData->append("-");
    out.m_stringData->appendReplaceFirst(getString(TEXT_MONEY).m_stringData, digits.m_stringData);
    giveBackStringBuffer(digits);
}

void AppEngine::timeToSDKString(int ms, int fractionDigits, SDKStringIM& out) {
    if (!out.m_stringData) return;
    SDKStringData* s = out.m_stringData;
    const int n = std::min(fractionDigits, MAX_FRACTION_DIGITS);
    s->setLength(0);
    long long a = ms;
    if (a < 0) {
        s->append("-");
        a = -a;
    }
    const long long hours = a / MS_PER_HOUR;
    const long long minutes = a / MS_PER_MINUTE;
    if (hours > 0) {
        appendPadded(s, hours, 2);
        appendString(out, TEXT_TIME_SEPARATOR);
    }
    appendPadded(s, minutes - 60 * hours, 2);
    appendString(out, TEXT_TIME_SEPARATOR);
    appendPadded(s, a / MS_PER_SECOND - 60 * minutes, 2);
    if (n > 0) {
        appendString(out, TEXT_DECIMAL_SEPARATOR);
        int unit = 1000;
        for (int i = 0; i < n; ++i) unit /= 10;
        appendPadded(s, (a % MS_PER_SECOND) / unit, n);
    }
}

void AppEngine::setRecordToString(SDKStringIM& out, int eventType, int value) {
    if (eventType < 0 || eventType > Event::TYPE_DRIFT_MODE) {
        copyString(out, TEXT_NO_RECORD);
    } else if (value < 0) {
        if (eventType == Event::TYPE_DRIFT_MODE) {
            copyString(out, "0");
        } else {
            copyString(out, TEXT_NO_RECORD);
        }
    } else if (eventType == Event::TYPE_BOUNTY) {
        moneyToSDKString(value, out);
    } else if (eventType == Event::TYPE_DRIFT_MODE) {
        intToSDKString(value, true, out);
    } else {
        timeToSDKString(value, 1, out);
    }
}

void AppEngine::setRecordForEventToString(SDKStringIM& out, int sector, int event) {
    setRecordToString(out, getEvent(sector, event).m_type, getRecordForEvent(sector, event));
}
