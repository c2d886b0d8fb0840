#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/FrameCapture.h"

// The overdraw view: how many fragments each window pixel received in a
// frame, as a heat map with its legend (1, 2, 4, 8, 16 or more).
//
// The count is kept in the window's stencil buffer, a single 8-bit channel:
// while a frame is counted, every pass starts with the stencil test on,
// passing always, adding 1 for each fragment that also passes the depth
// test. Those are the fragments the pass shades where the depth test runs
// before shading (early depth testing, which the scenes' opaque objects get);
// fragments hidden behind nearer ones are not counted, nor fragments a
// shader discards. Passes that draw into targets of their own (a shadow map,
// a G-buffer) have no stencil and are not counted; the passes that bring
// their results to the window are. A pass that uses the stencil itself (the
// outline scene) stops the count until its next pass.
inline constexpr const char* OverdrawLegendNote =
    "Fragments that pass the depth test, per pixel: what early depth testing lets through to shading.";

// True while a frame is counted; MarkPass then starts each pass's counting.
extern bool OverdrawCounting;

// The counting state: stencil test on, always passing, +1 on depth pass.
void ApplyOverdrawCounting();

// Clears the window's stencil, runs `draw` with the counting on, and reads
// the counts back: width x height bytes, bottom row first. GL state the
// counting changed is put back.
std::vector<unsigned char> CountOverdraw(const std::function<void()>& draw, int width, int height);

// The heat-map colour of a fragment count: black for 0, then blue (1),
// cyan (2), green (4), yellow (8) and red (16 or more), blended between.
void HeatColour(unsigned count, unsigned char rgb[3]);

// The counts as an RGBA heat map (bottom row first), with the legend's five
// colour boxes along the top right (their numbers are drawn as labels).
CapturedImage OverdrawHeatMap(const std::vector<unsigned char>& counts, int width, int height);

// Where the legend's box for `count` (1, 2, 4, 8, 16) sits, in window
// pixels from the top left: x, y, side.
struct LegendBox {
    int X = 0, Y = 0, Side = 0;
};
LegendBox OverdrawLegendBox(int index, int width);

// The current scene's frame drawn once more with the counting on, then its
// heat map with the legend (numbers and note as labels) drawn into the
// window and copied: the picture the overdraw view shows.
CapturedImage DrawOverdrawView();
