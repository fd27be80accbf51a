/*
 * Keeps what every kind of media player shares: the state value, loop count, music flag, content
 * type and listener list. A start runs prefetch and a prefetch runs realize, each only from the
 * earlier states, so one start can carry a new player forward through the subclass's overrides.
 * Nothing here opens a device or sets STARTED; that is left to the overrides.
 */
#include "media/Player.h"

#include <cmath>

#include "runtime/lang/String.h"

namespace midp {

std::atomic<int> Player::m_numChannelInUsed{0};

String* PlayerClass::getName() {
    return new String("javax.microedition.media.Player");
}

Object* PlayerClass::newInstance() {
    return nullptr;
}

Player::Player() = default;

Player::~Player() {
    releaseRef(m_contentType);
}

Class* Player::getClass() {
    return new PlayerClass();
}

int Player::prefetch() {
    if (m_state == UNREALIZED) realize();
    return 0;
}

void Player::setLoopCount(int count) {
    m_loopCount = count;
}

int Player::getLoopCount() {
    return m_loopCount;
}

void Player::start() {
    if (m_state == UNREALIZED || m_state == REALIZED) prefetch();
}

void Player::stop() {
    realize();
    if (m_state != REALIZED) m_state = REALIZED;
}

bool Player::isMusicPlayer() {
    return m_isMusicPlayer;
}

void Player::setIsMusicPlayer(bool music) {
    m_isMusicPlayer = music;
}

void Player::setContentType(String* type) {
    assignRef(m_contentType, type);
}

void Player::addPlayerListener(PlayerListener* listener) {
    m_listeners.addElement(listener);
}

void Player::notifyListeners(const char* event, Object* data) const {
    for (int i = 0; i < m_listeners.size(); ++i) {
        if (PlayerListener* listener = m_listeners.elementAt(i)) listener->playerUpdate(this, event, data);
    }
}

// Each step in its stated precision; this file is built without contraction into fused
// multiply-adds, so the double multiply-add rounds twice.
int Player::getQNXVolume(int volume, int steepness) {
    float x = static_cast<float>(volume) / 100.0f;
    // Keeps zero and negative volumes away from the logarithm.
    if (x <= 0.0009765625f) return 0;
    float l = log10f(x);
    float p = static_cast<float>(steepness) * l;
    // For volume 10 and steepness 8, l is -1, p is -8 and q about 0.468, so the result is 46;
    // volume 1 gives -6.
    double q = 1.0 + static_cast<double>(p) * 0.0664385619;
    float scaled = static_cast<float>(q) * 100.0f;
    return static_cast<int>(scaled);
}

}  // namespace midp
