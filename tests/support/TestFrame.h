#pragma once

#include <GL/glew.h>

#include <vector>

#include "gpu/GlName.h"

// A 1920 x 1080 frame buffer of RGBA8 colour and an optional depth render
// buffer, multisampled when `samples` > 0: the window's kind of frame for
// tests whose own window is single-sample.
struct TestFrame {
    TestFrame(int samples, GLenum depthFormat);
    // RGBA bytes, bottom row first, with the samples of each pixel resolved.
    std::vector<unsigned char> Pixels() const;

    FramebufferName Id;
    RenderbufferName Colour, Depth;
};

// The largest difference of any red, green or blue byte between two frames
// of the same size, and how many such bytes differ at all.
struct FrameDifference {
    int Largest = 0;
    size_t Differing = 0;
};
FrameDifference CompareFrames(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
