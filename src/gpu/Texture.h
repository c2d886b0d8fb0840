#pragma once

#include <GL/glew.h>

#include <string>
#include <utility>
#include <vector>

#include "gpu/GlName.h"

// Base of every GL texture; deletes its texture object when destroyed.
// Held through shared pointers, so neither copied nor moved.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Activates unit `unit` and binds this texture there.
    virtual void Bind(unsigned unit);
    // Binds texture 0 to Target on whichever unit is active.
    virtual void Unbind();

    TextureName Id;
    GLenum Target = GL_TEXTURE_2D;

protected:
    explicit Texture(GLenum target);
};

// An image file (PNG/JPEG) flipped on load so v = 0 is the picture's bottom.
class Texture2D : public Texture {
public:
    // Created while texture unit `unit` is active; that unit stays active.
    Texture2D(const std::string& path, unsigned unit);

    int Width = 0;
    int Height = 0;
    int Channels = 0;  // channels in the file
    std::string Path;
};

// Six faces (+X, -X, +Y, -Y, +Z, -Z) relative to "Resources/Textures/Cubemaps/".
class CubeTexture : public Texture {
public:
    explicit CubeTexture(const std::vector<std::string>& faceFiles);
    void Bind(unsigned unit) override;
};

// Empty 2D texture for render-target attachments; left bound.
class RenderTexture : public Texture {
public:
    RenderTexture(GLint internalFormat, GLenum format, GLenum type, int width, int height);
};

// Generated 64^3 volume: red/white horizontal bands 4 texels high, or a 3D checkerboard of 4-texel cells.
class Texture3D : public Texture {
public:
    explicit Texture3D(bool checker);

    unsigned Width = 64;
    unsigned Height = 64;
    unsigned Depth = 64;
    unsigned CellSize = 4;
};

// Texel bytes (R, G, B, A per texel, x fastest, then y, then z) of the volume pattern.
std::vector<unsigned char> Texture3DPixels(bool checker, unsigned size = 64, unsigned cellSize = 4);

// Decoded image ready for upload as RGB or RGBA: one- and two-channel images
// are expanded (grey to RGB, grey+alpha to RGBA) so the data fits the format.
struct DecodedImage {
    int Width = 0;
    int Height = 0;
    int Channels = 0;        // as stored in the file
    GLenum Format = GL_RGB;  // GL_RGB or GL_RGBA
    std::vector<unsigned char> Pixels;
};

// Images beyond these bounds are refused before decoding: a side longer than
// the GL accepts (or than 8192), or more than 16 Mi texels (64 MiB as RGBA).
inline constexpr int ImageSideBound = 8192;
inline constexpr long long ImageTexelBound = 16LL * 1024 * 1024;

enum class DecodeResult { Ok, Unreadable, TooLarge };

// Reads the image's size from its header first and decodes it only when both
// sides are at most `maxSide` and the texel count within ImageTexelBound.
// Width, Height and Channels are filled from the header even when TooLarge.
DecodeResult DecodeImage(const std::string& path, bool flip, int maxSide, DecodedImage& image);

// Width and height a PNG file's header declares; (0, 0) for anything else.
std::pair<int, int> PngDeclaredSize(const std::string& path);

// The longest texture side accepted: GL_MAX_TEXTURE_SIZE, at most ImageSideBound.
int MaxTextureSide();

// Generates the mipmaps of a small 2D and a small cube texture, then deletes
// them. A software driver builds its mipmap-generation programs on first use,
// about 170 ms here; done once at start-up, that cost stays out of the first
// scene's loading. Leaves no texture bound.
void PrepareMipmapGeneration();

// Which faces of a cube map can be uploaded, from the sizes in their headers
// (0 x 0 for an unreadable face, which the caller reports as missing). The
// faces must be square, at most `maxSide`, and all of one size: the size most
// faces share is the right one.
struct CubeFaceCheck {
    int Side = 0;                       // the agreed face size; 0 when no face is usable
    std::vector<std::string> Problems;  // per face: "" when usable or unreadable, else why not
};
CubeFaceCheck CheckCubeFaces(const std::vector<std::pair<int, int>>& sizes, int maxSide);
