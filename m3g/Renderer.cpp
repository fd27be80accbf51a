#include "m3g/Renderer.h"

#include "runtime/lang/String.h"

namespace m3g {

midp::String* RendererClass::getName() {
    return new midp::String("javax.microedition.m3g.renderer.Renderer");
}
midp::Object* RendererClass::newInstance() {
    return nullptr;
}

midp::Class* Renderer::getClass() {
    return new RendererClass();
}

}  // namespace m3g
