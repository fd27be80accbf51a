#pragma once

namespace m3g {
class Graphics3D;
class Image2D;
}  // namespace m3g

// What the quad layer and its animations ask of the engine. The engine defines these; the
// framework tests define injectable versions of their own.
namespace framework {

// The engine's 3D context (AppEngine::getGraphics3D), not counted.
m3g::Graphics3D* engineGraphics3D();
// The engine's shared random integer (AppEngine::rand), inclusive at both ends.
int engineRand(int min, int max);
// The canvas size in pixels: relative sizes and anchors of quads, and the quad camera's view.
int engineCanvasWidth();
int engineCanvasHeight();
// The image of a resource's .m3g file from the engine's resource manager (one reference for the
// caller), or null when the file is missing or holds no image. Called from loading threads too.
m3g::Image2D* engineLoadImage2D(int resourceId);

}  // namespace framework
