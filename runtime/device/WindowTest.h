#pragma once

// Test controls of the game's window and its display, the runtime's two singletons: a test binary
// that starts the window many times brings them back to the state of a fresh process.
namespace midp::test {

// Destroys the window singleton (the next EAGLView::getStaticEAGLView makes and sets up a new
// one), then lets go of the display singleton.
void resetWindow();
// Lets go of the display singleton: the next window makes a new one. A display held elsewhere
// lives on, but is no longer the singleton.
void releaseStaticDisplay();

}  // namespace midp::test
