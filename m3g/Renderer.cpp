/*
 * Gives the abstract renderer its class descriptor, with nullptr for an instance since none can be
 * constructed.
 */
#include "m3g/Renderer.h"

#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Renderer, "javax.microedition.m3g.renderer.Renderer", nullptr)

midp::Class* Renderer::getClass() {
    return new RendererClass();
}

}  // namespace m3g
