#pragma once

class AppEngine;
class MediaManager;

// What the scene base asks of the engine it belongs to. The engine defines these; the framework
// tests define small versions of their own. All are called on the main thread.
namespace framework {

// The engine's sound manager (not counted), or null before the engine has started.
MediaManager* engineMediaManager(AppEngine* engine);
// Clears the command keys and the select key held down.
void engineClearCommandKeys(AppEngine* engine);
// Clears those bits of the keys held down.
void engineClearKeyBit(AppEngine* engine, int bits);

}  // namespace framework
