#pragma once

#include <string>
#include <utility>
#include <vector>

// Image files without the GL: header checks, decoding into 8-bit RGB or RGBA,
// the checks on a cube map's faces, and the generated 3D patterns.

// Decoded image ready for upload as RGB or RGBA: one- and two-channel images
// are expanded (grey to RGB, grey+alpha to RGBA) so the data fits the format.
struct DecodedImage {
    int Width = 0;
    int Height = 0;
    int Channels = 0;    // as stored in the file
    int Components = 3;  // in Pixels: 3 (RGB) or 4 (RGBA)
    std::vector<unsigned char> Pixels;
};

// Images beyond these bounds are refused before decoding: a side longer than
// the GL accepts (or than 8192), or more than 16 Mi texels (64 MiB as RGBA).
inline constexpr int ImageSideBound = 8192;
inline constexpr long long ImageTexelBound = 16LL * 1024 * 1024;

// Why an image of width x height cannot be loaded, naming the limit it
// passes: "the side limit is <maxSide>" or "<n> texels, the texel limit is
// <ImageTexelBound>". Empty when it fits.
std::string ImageSizeProblem(int width, int height, int maxSide);

enum class DecodeResult { Ok, Unreadable, TooLarge };

// Reads the image's size from its header first and decodes it only when both
// sides are at most `maxSide` and the texel count within ImageTexelBound.
// Width, Height and Channels are filled from the header even when TooLarge.
// Anything but a regular file is Unreadable, without being read.
DecodeResult DecodeImage(const std::string& path, bool flip, int maxSide, DecodedImage& image);

// Width and height in the image's header; (0, 0) when the file is not a
// readable image.
std::pair<int, int> ImageHeaderSize(const std::string& path);

// Width and height a PNG file's header declares; (0, 0) for anything else.
std::pair<int, int> PngDeclaredSize(const std::string& path);

// Which faces of a cube map can be uploaded, from the sizes in their headers
// (0 x 0 for an unreadable face, which the caller reports as missing). The
// faces must be square, at most `maxSide`, and all of one size: the size most
// faces share is the right one.
struct CubeFaceCheck {
    int Side = 0;                       // the agreed face size; 0 when no face is usable
    std::vector<std::string> Problems;  // per face: "" when usable or unreadable, else why not
};
CubeFaceCheck CheckCubeFaces(const std::vector<std::pair<int, int>>& sizes, int maxSide);

// Gives every decoded face the same layout, so the faces form one complete
// cube map: when any face has an alpha channel, RGB faces gain an opaque one.
// Faces without pixels are left alone.
void MatchFaceComponents(std::vector<DecodedImage>& faces);

// Texel bytes (R, G, B, A per texel, x fastest, then y, then z) of the volume
// pattern: red/white horizontal bands `cellSize` texels high, or a 3D
// checkerboard of cells of that size.
std::vector<unsigned char> Texture3DPixels(bool checker, unsigned size = 64, unsigned cellSize = 4);
