#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "framework/SceneWorker.h"

class AppEngine;
class StoreSaves;
class SceneGame;

MIDP_DECLARE_CLASS_DESCRIPTOR(SceneGameThread);

// The race's worker: reads the accelerometer and writes record stores on request. Each pass
// serves the raised flags in order (accelerometer, game data, settings); a save request is taken
// before its write, so one raised during the write is served by the next pass. Between passes it
// sleeps FAST_POLL_MS, or IDLE_POLL_MS while idle (paused, or while loading). The last pass after
// quit serves the saves still pending. A pass still running past the scene's bounded wait touches
// only what it owns (the stores, the clock): the scene detaches itself, and a reading handed over
// after that goes nowhere.
class SceneGameThread : public SceneWorker {
public:
    static constexpr long FAST_POLL_MS = 22;
    static constexpr long IDLE_POLL_MS = 1000;

    // All requests clear, idle.
    SceneGameThread(SceneGame* scene, AppEngine* engine);

    midp::Class* getClass() override;

    std::atomic<bool> m_saveGameData{false};
    std::atomic<bool> m_readAccelerometer{false};
    std::atomic<bool> m_saveSettings{false};
    std::atomic<bool> m_idle{true};

    SceneGame* getScene() const;
    // The scene is going: waits for a reading being handed to it, and hands none over from now on.
    void detachScene();
    // A roll reading (degrees) as the scene filters it: beyond a quarter turn either way it is held
    // at +-90 (90 above 90 or below -180, else -90 below -90), then moved by a full turn when it
    // lies more than half a turn from the filtered roll.
    static float foldRoll(float roll, float filteredRoll);

protected:
    void serve(bool last) override;
    long pollMs() const override;
    // The tilt reading: the accelerometer's roll, folded, handed to the scene.
    virtual void updateAccelerometer();
    // The engine's saves; tests override them to watch the passes.
    virtual bool writeGameData();
    virtual bool writeSettings();

private:
    mutable std::mutex m_sceneLink;  // guards m_scene and every hand-over to the scene
    SceneGame* m_scene;              // plain back link; null once detached
    // The engine's stores, shared: a save still writing when the engine goes touches nothing of it.
    std::shared_ptr<StoreSaves> m_stores;
};
