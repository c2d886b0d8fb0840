#pragma once

#include <GL/glew.h>

#include <deque>

// Bounds how far drawing may run ahead of the rasteriser within one long
// stretch of draws (a million sprites, a terrain of half a million triangles).
// A software rasteriser sets up and bins every primitive it is given before
// shading it, a few hundred bytes each, and keeps that memory for reuse
// afterwards: left unbounded, one frame of such draws grew the process by
// hundreds of megabytes for good. Split the draws into batches and end each
// with EndBatch: the batch starts rasterising at once, and while more than
// `depth` batches wait, the oldest is waited for. Memory then stays at a few
// batches' worth, and the rasteriser always has the next batch in hand.
class DrawQueueLimit {
public:
    explicit DrawQueueLimit(unsigned depth = 2);
    ~DrawQueueLimit();
    DrawQueueLimit(const DrawQueueLimit&) = delete;
    DrawQueueLimit& operator=(const DrawQueueLimit&) = delete;

    // Fences and flushes the draws issued so far; waits for the oldest
    // fenced batch while more than the depth are queued.
    void EndBatch();
    // Fences of the batches not yet waited for, oldest first.
    const std::deque<GLsync>& Queued() const { return Fences; }

private:
    unsigned Depth;
    std::deque<GLsync> Fences;
};

// The software rasteriser keeps each frame store it has binned draws into,
// with its references to the textures and buffers those draws read, until it
// takes that store again, and it takes the first idle one. So what a released
// scene deleted (render targets, terrain buffers: tens of megabytes a scene)
// stays allocated until some later frame queues work deep enough to reach the
// stores that scene used. Clearing one pixel of the window `clears` times,
// each flushed without waiting, finds the first stores still busy with the
// clears before, so the later ones are taken and let go (the default reached
// every store the heaviest scenes had used, where 12-32 sometimes did not).
// For the moment after a scene is released, before a frame that clears the
// window anyway; the draw framebuffer binding is kept.
void RecycleDriverFrameStores(int clears = 64);
