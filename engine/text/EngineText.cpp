// The engine's text services: texts by id through the ring of ten, the pool of lent buffers, and
// building texts from pieces.
#include "engine/loop/AppEngine.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKUtils.h"

namespace {

// Texts the services use by role.
constexpr int TEXT_HEADER_COUNT = 2;  // ids below this are the language's header strings

}  // namespace

// Each call moves to the next slot of the ring, so with ten slots the eleventh call reuses the
// first one's.
SDKStringIM AppEngine::getString(int id) {
    m_stringRingIndex = (m_stringRingIndex + 1) % STRING_RING_SIZE;
    SDKStringIM& buffer = m_stringRing[m_stringRingIndex];
    if (id < TEXT_HEADER_COUNT) return SDKUtils::getHeaderString(SDKUtils::getCurrentLanguage(), id, buffer);
    return SDKUtils::getString(id, buffer);
}

// Must run before a buffer is lent from the pool, because lending clears the slot's existing text
// data.
void AppEngine::initTempStringBuffers() {
    for (SDKStringIM& buffer : m_stringPool) buffer = SDKStringIM(STRING_POOL_CAPACITY, 0);
    m_stringPoolUsed.fill(false);
    m_numberScratch = SDKStringIM(12, 0);
    m_stringPoolNextFree = 0;
}

SDKStringIM AppEngine::getStringBuffer() {
    if (AppEngine* engine = getCanvas()) return engine->lendStringBuffer();
    return SDKStringIM(STRING_POOL_CAPACITY, 0);
}

// Gives an empty SDKStringIM when the pool has run out, where getStringBuffer would lend one from
// outside it.
SDKStringIM AppEngine::getPoolStringBuffer() {
    AppEngine* engine = getCanvas();
    if (!engine || engine->m_stringPoolNextFree < 0) return SDKStringIM();
    return engine->lendStringBuffer();
}

SDKStringIM AppEngine::getStringBuffer(midp::String& s) {
    SDKStringIM buffer = getStringBuffer();
    if (buffer.m_stringData) buffer.m_stringData->append(s.c_str());
    return buffer;
}

void AppEngine::releaseStringBuffer(SDKStringIM& s) {
    if (AppEngine* engine = getCanvas()) engine->giveBackStringBuffer(s);
}

SDKStringIM AppEngine::lendStringBuffer() {
    int p = m_stringPoolNextFree;
    if (p < 0) {
        // Every caller uses its buffer unchecked, so a buffer is lent whatever happens; one from
        // outside the pool is simply dropped when given back.
        if (!m_stringPoolOverflowReported) {
            m_stringPoolOverflowReported = true;
            midp::System::println("text buffers: all 25 are lent, lending buffers from outside the pool");
        }
        return SDKStringIM(STRING_POOL_CAPACITY, 0);
    }
    // Text from the previous borrower is cleared here, not when the buffer is given back.
    m_stringPool[p].m_stringData->setLength(0);
    m_stringPoolUsed[p] = true;
    m_stringPoolNextFree = -1;
    // The search starts after p and wraps round: with 25 slots and p at 23 it tries 24, then 0,
    // then 1. The last probe is p itself, already marked used, so a full pool leaves -1.
    for (int probe = 1; probe <= STRING_POOL_SIZE; ++probe) {
        int index = (p + probe) % STRING_POOL_SIZE;
        if (!m_stringPoolUsed[index]) {
            m_stringPoolNextFree = index;
            break;
        }
    }
    return m_stringPool[p];
}

// The slot is found by its shared text data, so a copy of the lent SDKStringIM serves as well.
// Give a buffer back once only: if the slot has been lent again, a second call would free it under
// its new borrower.
void AppEngine::giveBackStringBuffer(SDKStringIM& s) {
    if (!s.m_stringData) return;
    for (int i = 0; i < STRING_POOL_SIZE; ++i) {
        if (m_stringPool[i].m_stringData != s.m_stringData) continue;
        m_stringPoolUsed[i] = false;
        // Needed only when the pool was full; otherwise the index already names a free slot.
        if (m_stringPoolNextFree == -1) m_stringPoolNextFree = i;
        return;
    }
}

void AppEngine::appendString(SDKStringIM& s, const char* c) {
    if (s.m_stringData) s.m_stringData->append(c);
}

void AppEngine::appendString(SDKStringIM& s, midp::String& t) {
    appendString(s, t.c_str());
}

void AppEngine::appendString(SDKStringIM& s, int id) {
    SDKStringIM text = getString(id);
    appendString(s, text);
}

void AppEngine::appendString(SDKStringIM& s, SDKStringIM& t) {
    if (s.m_stringData) s.m_stringData->append(t.m_stringData);
}

void AppEngine::copyString(SDKStringIM& s, const char* c) {
    if (s.m_stringData) s.m_stringData->setLength(0);
    appendString(s, c);
}

void AppEngine::copyString(SDKStringIM& s, midp::String& t) {
    if (s.m_stringData) s.m_stringData->setLength(0);
    appendString(s, t);
}

void AppEngine::copyString(SDKStringIM& s, int id) {
    if (s.m_stringData) s.m_stringData->setLength(0);
    appendString(s, id);
}

// s and t must not share text data, since s is emptied before t is read.
void AppEngine::copyString(SDKStringIM& s, SDKStringIM& t) {
    if (s.m_stringData) s.m_stringData->setLength(0);
    appendString(s, t);
}

SDKStringIM AppEngine::stringToSDKString(midp::String& s) {
    return SDKStringIM(s);
}

// Clears the current font only if it is one of the engine's, so a font set from elsewhere stays.
void AppEngine::endText() {
    for (SDKFont* font : m_fonts) {
        if (font && SDKUtils::getFont() == font) SDKUtils::setFont(nullptr);
    }
}
