// The recording scenes the engine tests use as the front end and the race.

#include "tests/engine/TestScenes.h"

#include "runtime/lang/Thread.h"
#include "runtime/lcdui/Graphics.h"

namespace enginetest {

namespace {

TestScene* latestScene = nullptr;
int clearColor = 0xFFFFFF;

TestScene::Hook& hook() {
    static TestScene::Hook current;
    return current;
}

}  // namespace

TestScene::TestScene(AppEngine* engine, const char* name) : Scene(engine), m_name(name) {
    latestScene = this;
}

TestScene::~TestScene() {
    // A newer scene may already have taken the pointer, for example when the next scene is built
    // before this one is destroyed; it must then stay.
    if (latestScene == this) latestScene = nullptr;
    // A scene destroyed without end still has its loader. The join comes first because run uses
    // this object's members.
    if (m_loader != nullptr) {
        m_loader->join();
        midp::DECREF(m_loader);
    }
}

std::vector<std::string>& TestScene::calls() {
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> TestScene::callsOf(const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& call : calls()) {
        // The scene's name ends at the first space, so a name must not contain one. For "menu
        // update 33" the rest is "update 33": kind "update" matches because a space follows it,
        // kind "up" does not.
        const size_t space = call.find(' ');
        const std::string rest = call.substr(space + 1);
        if (rest.compare(0, kind.size(), kind) == 0 &&
            (rest.size() == kind.size() || rest[kind.size()] == ' '))
            out.push_back(call);
    }
    return out;
}

TestScene* TestScene::latest() {
    return latestScene;
}

void TestScene::setClearColor(int rgb) {
    clearColor = rgb;
}

void TestScene::setHook(Hook newHook) {
    hook() = std::move(newHook);
}

void TestScene::log(const std::string& call) {
    // The hook runs before the entry is added, so calls it causes on a scene appear in the log
    // ahead of this one.
    if (hook()) hook()(*this, call);
    calls().push_back(m_name + " " + call);
}

std::function<void(TestScene&)>& TestScene::loadingBody() {
    static std::function<void(TestScene&)> body;
    return body;
}

void TestScene::start(int arg) {
    log("start " + std::to_string(arg));
    // Copied after the hook has seen "start" and before the thread exists, so a later change of
    // the shared body does not reach a running loader.
    m_loadingBody = loadingBody();
    if (m_loadingBody) {
        m_loader = new midp::Thread(this);
        // The scene's own reference keeps the thread object usable for the join, even when its
        // body has already finished; end or the destructor gives it back.
        midp::INCREF(m_loader);
        m_loader->start();
    }
}

void TestScene::end() {
    log("end");
    if (m_loader != nullptr) {
        m_loader->join();
        midp::DECREF(m_loader);
        // Null keeps the destructor from joining and releasing the same thread again.
        m_loader = nullptr;
    }
}

void TestScene::run() {
    if (m_loadingBody) m_loadingBody(*this);
}

void TestScene::render(midp::Graphics* g) {
    g->setColor(clearColor);
    g->fillRect(0, 0, 1024, 600);
    log("render");
}

void TestScene::processKeys(int keys, int commands) {
    log("keys " + std::to_string(keys) + " " + std::to_string(commands));
}

void TestScene::pointerDragged(int x, int y, int id) {
    log("dragged " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id));
}

void TestScene::pointerPressed(int x, int y, int id, int extra) {
    log("pressed " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id) + " " +
        std::to_string(extra));
}

void TestScene::pointerReleased(int x, int y, int id) {
    log("released " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id));
}

void TestScene::update(int dt) {
    // Counted before logging, so a hook acting on the first update already reads 1 from updates().
    ++m_updates;
    log("update " + std::to_string(dt));
}

}  // namespace enginetest
