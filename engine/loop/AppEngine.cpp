/*
 * Creates and destroys the engine and publishes its pointer atomically, so a thread that gets it
 * from getCanvas sees a fully constructed object.
 */
#include "engine/loop/AppEngine.h"

#include "engine/career/EngineThread.h"
#include "runtime/lang/String.h"

namespace {

std::atomic<AppEngine*> instance{nullptr};

}  // namespace

MIDP_DEFINE_CLASS_DESCRIPTOR(AppEngine, "game.AppEngine", nullptr)

AppEngine* AppEngine::createAppEngine(VosketApp* midlet) {
    auto* engine = new AppEngine(midlet);
    instance.store(engine, std::memory_order_release);
    return engine;
}

AppEngine* AppEngine::getCanvas() {
    return instance.load(std::memory_order_acquire);
}

AppEngine::AppEngine(VosketApp* midlet) : m_midlet(midlet) {
    initLifeCycle();
    initWindowLayout();
    initLoadingLayout();
    // Runs before createAppEngine stores the instance, so getCanvas can still return null here.
    startSaver();
}

AppEngine::~AppEngine() {
    endLifeCycle();
    stopSaver();
    endText();
    releaseAppearanceLibrary();
    AppEngine* self = this;
    // Clears the pointer only if it still names this engine; a later one stays published.
    instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

midp::Class* AppEngine::getClass() {
    return new AppEngineClass();
}
