#pragma once

// The scenes the engine tests build through makeSceneMenu and makeSceneGame: each records every
// call the engine makes into one shared log, so tests check order across scenes.

#include <functional>
#include <string>
#include <vector>

#include "framework/Scene.h"

namespace midp {
class Thread;
}

namespace enginetest {

class TestScene : public Scene {
public:
    TestScene(AppEngine* engine, const char* name);
    ~TestScene() override;

    void start(int arg) override;
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    void end() override;
    void render(midp::Graphics* g) override;
    void processKeys(int keys, int commands) override;
    void pointerDragged(int x, int y, int id) override;
    void pointerPressed(int x, int y, int id, int extra) override;
    void pointerReleased(int x, int y, int id) override;
    void update(int dt) override;
    void run() override;

    void setPopupKind(int kind) { m_popupKind = kind; }

    // Every scene's calls, "<name> <call> [<arguments>]", in order.
    static std::vector<std::string>& calls();
    // The calls of kind (for example "update") of every scene, with their arguments.
    static std::vector<std::string> callsOf(const std::string& kind);
    // The scene most recently made, or null; not counted.
    static TestScene* latest();
    // The RGB the scenes clear the screen to in render (0xFFFFFF by default).
    static void setClearColor(int rgb);
    // Called before every call is logged, with the scene and the call as it will be logged (without
    // the name), so a test can act inside the frame, for example on "update 33". Empty: none.
    using Hook = std::function<void(TestScene& scene, const std::string& call)>;
    static void setHook(Hook hook);
    // The number of update calls this scene has had.
    int updates() const { return m_updates; }
    // The body of a loading thread that every scene starts in start and waits for in end (empty:
    // no thread), as the game's scenes load on a thread of their own.
    static std::function<void(TestScene& scene)>& loadingBody();

private:
    void log(const std::string& call);
    std::string m_name;
    int m_updates = 0;
    std::function<void(TestScene&)> m_loadingBody;
    midp::Thread* m_loader = nullptr;  // counted
};

}  // namespace enginetest
