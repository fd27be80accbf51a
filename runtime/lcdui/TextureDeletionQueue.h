#pragma once

namespace m3g {

// The process-wide queue of GL texture names waiting for deletion. A texture may only be deleted
// on the thread that holds the GL context, but images are destroyed on whatever thread drops
// their last reference: destroying one queues its name, and the drawing thread deletes every
// queued name at the start of its next 3D pass (or wherever it drains the queue).
//
// Any thread may queue; the queue grows as needed and every queued name is deleted exactly once.

// Queues a texture name; 0 is ignored. Returns the name. Makes no GL call.
int glesRemoveTexture(int name);

// Deletes every name queued so far, the last queued first, with glDeleteTextures (one name per
// call). Only on the thread whose GL context is current. Names queued meanwhile wait for the next
// drain. Returns how many were deleted.
int glesDeleteRemovedTextures();

// The same drain with another deleter in place of glDeleteTextures (tests).
int glesDeleteRemovedTextures(void (*deleteTexture)(unsigned name));

// How many names are waiting.
int glesRemovedTextureCount();

}  // namespace m3g
