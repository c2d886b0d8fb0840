#pragma once

#include <GL/glew.h>

#include <string>
#include <utility>
#include <vector>

#include "gpu/GlName.h"
#include "gpu/ImageFile.h"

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
    ~Texture2D() override;

    int Width = 0;
    int Height = 0;
    int Channels = 0;  // channels in the file
    std::string Path;

private:
    long long CountedTexels = 0;  // this texture's share of LoadedTexels()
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

// Images decoded into the live 2D textures together stay within this many
// texels (256 MiB as RGBA): a scene cannot take gigabytes through many small
// files, nor through many copies of one.
inline constexpr long long LoadedTexelBound = 4 * ImageTexelBound;

// Texels of the images held by live 2D textures.
long long LoadedTexels();

// The longest texture side accepted: GL_MAX_TEXTURE_SIZE, at most ImageSideBound.
int MaxTextureSide();

// Generates the mipmaps of a small 2D and a small cube texture, then deletes
// them. A software driver builds its mipmap-generation programs on first use,
// about 170 ms here; done once at start-up, that cost stays out of the first
// scene's loading. Leaves no texture bound.
void PrepareMipmapGeneration();
