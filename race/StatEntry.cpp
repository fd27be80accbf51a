// The value of a table row as text.
#include "race/StatEntry.h"

#include "engine/loop/AppEngine.h"

// Clears the buffer before looking at the type, so no old text survives in a row without a value.
void StatEntry::setValueToStringBuffer(SDKStringIM& out) const {
    if (!out.m_stringData) return;
    out.m_stringData->setLength(0);
    AppEngine* engine = AppEngine::getCanvas();
    switch (m_valueType) {
        case VALUE_NUMBER:
        case VALUE_STYLE_POINTS:
            engine->intToSDKString(m_value, true, out);
            break;
        case VALUE_TIME:
            // Only times treat -1 as missing, so it is caught before formatting; a number or money
            // value of -1 is written as an amount.
            if (m_value == NO_TIME) {
                engine->appendString(out, TEXT_NO_TIME);
            } else {
                engine->timeToSDKString(m_value, 1, out);
            }
            break;
        case VALUE_MONEY:
            engine->moneyToSDKString(m_value, out);
            break;
        default:
            break;
    }
}
