#include "gpu/Texture.h"

#include <stb_image.h>

#include "gpu/GlState.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

namespace {

void Upload2D(GLenum target, const DecodedImage& image) {
    glTexImage2D(target, 0, static_cast<GLint>(image.Format), image.Width, image.Height, 0, image.Format,
                 GL_UNSIGNED_BYTE, image.Pixels.data());
}

}  // namespace

std::pair<int, int> PngDeclaredSize(const std::string& path) {
    unsigned char header[24] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {0, 0};
    const size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (read < sizeof header || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return {0, 0};
    auto be32 = [&](int at) {
        const std::uint32_t value = (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
                                    (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
        return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
    };
    return {be32(16), be32(20)};
}

DecodeResult DecodeImage(const std::string& path, bool flip, int maxSide, DecodedImage& image) {
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        // The decoder refuses a PNG over 1 GiB without telling its size; the
        // header does, so such an image is reported as too large, not as missing.
        const std::pair<int, int> declared = PngDeclaredSize(path);
        if (declared.first > maxSide || declared.second > maxSide) {
            image.Width = declared.first;
            image.Height = declared.second;
            return DecodeResult::TooLarge;
        }
        return DecodeResult::Unreadable;
    }
    if (width <= 0 || height <= 0) return DecodeResult::Unreadable;
    if (width > maxSide || height > maxSide ||
        static_cast<long long>(width) * static_cast<long long>(height) > ImageTexelBound) {
        image.Width = width;
        image.Height = height;
        image.Channels = channels;
        return DecodeResult::TooLarge;
    }
    stbi_set_flip_vertically_on_load(flip ? 1 : 0);
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 0);
    if (!data) return DecodeResult::Unreadable;
    image.Width = width;
    image.Height = height;
    image.Channels = channels;
    const int outChannels = (channels == 4 || channels == 2) ? 4 : 3;
    image.Format = outChannels == 4 ? GL_RGBA : GL_RGB;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (channels == outChannels) {
        image.Pixels.assign(data, data + texels * static_cast<size_t>(channels));
    } else {
        image.Pixels.resize(texels * static_cast<size_t>(outChannels));
        for (size_t i = 0; i < texels; ++i) {
            const stbi_uc* in = data + i * static_cast<size_t>(channels);
            unsigned char* out = &image.Pixels[i * static_cast<size_t>(outChannels)];
            out[0] = out[1] = out[2] = in[0];
            if (outChannels == 4) out[3] = in[1];
        }
    }
    stbi_image_free(data);
    return DecodeResult::Ok;
}

int MaxTextureSide() {
    GLint glLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glLimit);
    return glLimit > 0 ? std::min(glLimit, ImageSideBound) : ImageSideBound;
}

CubeFaceCheck CheckCubeFaces(const std::vector<std::pair<int, int>>& sizes, int maxSide) {
    CubeFaceCheck check;
    check.Problems.assign(sizes.size(), "");
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    std::map<int, int> votes;  // square side -> faces of that side
    for (const auto& [w, h] : sizes)
        if (w > 0 && w == h && w <= maxSide) ++votes[w];
    int best = 0;
    for (const auto& [side, count] : votes)
        if (best == 0 || count > votes[best]) best = side;
    check.Side = best;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        if (w <= 0 || h <= 0) continue;  // unreadable: reported as missing
        if (w != h)
            check.Problems[i] = "is not square (" + size(w, h) + ")";
        else if (w > maxSide)
            check.Problems[i] = "is too large (" + size(w, h) + ", the limit is " + std::to_string(maxSide) + ")";
        else if (w != best)
            check.Problems[i] = "has the wrong size (" + size(w, h) + ", the other faces are " + size(best, best) + ")";
    }
    return check;
}

Texture::Texture(GLenum target) : Id(NewGlName(glGenTextures)), Target(target) {}

void Texture::Bind(unsigned unit) { GlState::BindTexture(unit, Target, Id); }

void Texture::Unbind() { GlState::BindTexture(Target, 0); }

Texture2D::Texture2D(const std::string& path, unsigned unit) : Texture(GL_TEXTURE_2D), Path(path) {
    GlState::BindTexture(unit, GL_TEXTURE_2D, Id);
    DecodedImage image;
    // A missing or undecodable file leaves a 0x0 level, which samples black.
    // An image too large for the GL gets the same look, and a message: the GL
    // would refuse it after it had been decoded into (gigabytes of) memory.
    const int maxSide = MaxTextureSide();
    if (DecodeImage(path, true, maxSide, image) == DecodeResult::TooLarge) {
        std::cout << "Texture too large: " << path << " (";
        if (image.Width > 0) std::cout << image.Width << "x" << image.Height << ", ";
        std::cout << "the limit is " << maxSide << "x" << maxSide << " and " << ImageTexelBound << " texels)"
                  << std::endl;
        image = DecodedImage{};
    }
    Width = image.Width;
    Height = image.Height;
    Channels = image.Channels;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rows of RGB images need not be 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Upload2D(GL_TEXTURE_2D, image);
    glGenerateMipmap(GL_TEXTURE_2D);
    GlState::BindTexture(GL_TEXTURE_2D, 0);
}

CubeTexture::CubeTexture(const std::vector<std::string>& faceFiles) : Texture(GL_TEXTURE_CUBE_MAP) {
    GlState::BindTexture(0, GL_TEXTURE_CUBE_MAP, Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every face is checked from its header before any is decoded: a face of
    // another size, or not square, would make the GL reject it (and report the
    // error at some later, unrelated call). Such a face is left undefined,
    // like a missing one, so the sky samples black, and named on stderr.
    const size_t faces = std::min<size_t>(faceFiles.size(), 6);
    std::vector<std::string> paths(faces);
    std::vector<std::pair<int, int>> sizes(faces, {0, 0});
    for (size_t i = 0; i < faces; ++i) {
        paths[i] = "Resources/Textures/Cubemaps/" + faceFiles[i];
        int w = 0, h = 0, channels = 0;
        if (stbi_info(paths[i].c_str(), &w, &h, &channels)) sizes[i] = {w, h};
    }
    const CubeFaceCheck check = CheckCubeFaces(sizes, MaxTextureSide());
    size_t loaded = 0;
    for (size_t i = 0; i < faces; ++i) {
        if (!check.Problems[i].empty()) {
            std::cerr << "CubeMap face " << paths[i] << " " << check.Problems[i] << std::endl;
            continue;
        }
        DecodedImage image;
        if (sizes[i].first > 0 && DecodeImage(paths[i], false, check.Side, image) == DecodeResult::Ok &&
            image.Width == check.Side && image.Height == check.Side) {
            Upload2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(i), image);
            ++loaded;
        } else {
            std::cerr << "Missing CubeMap texture " << paths[i] << std::endl;
        }
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Mipmaps need a complete cube; with a face missing the map samples black anyway.
    if (loaded == 6) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    GlState::BindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void CubeTexture::Bind(unsigned unit) {
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    Texture::Bind(unit);
}

RenderTexture::RenderTexture(GLint internalFormat, GLenum format, GLenum type, int width, int height)
    : Texture(GL_TEXTURE_2D) {
    GlState::BindTexture(GL_TEXTURE_2D, Id);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    // Only level 0 is ever drawn into. Smaller levels would stay empty, take a
    // third more memory (20 MB for a G-buffer) and be sampled when the target
    // is shown minified; with the chain ending at level 0 the texture is
    // complete, and minified reads see what was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenerateMipmap(GL_TEXTURE_2D);
}

std::vector<unsigned char> Texture3DPixels(bool checker, unsigned size, unsigned cellSize) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * size * 4);
    for (unsigned z = 0; z < size; ++z)
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x) {
                const unsigned parity =
                    (checker ? ((x / cellSize) ^ (y / cellSize) ^ (z / cellSize)) : (y / cellSize)) % 2;
                unsigned char* texel = &pixels[4 * ((static_cast<size_t>(z) * size + y) * size + x)];
                texel[0] = 255;
                texel[1] = parity ? 0 : 255;
                texel[2] = parity ? 0 : 255;
                texel[3] = 255;
            }
    return pixels;
}

Texture3D::Texture3D(bool checker) : Texture(GL_TEXTURE_3D) {
    const std::vector<unsigned char> pixels = Texture3DPixels(checker, Width, CellSize);
    GlState::BindTexture(GL_TEXTURE_3D, Id);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexStorage3D(GL_TEXTURE_3D, 1, GL_RGBA8, 64, 64, 64);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, 64, 64, 64, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
}

void PrepareMipmapGeneration() {
    // The programs differ by target and by format: RGB and RGBA images are loaded.
    const unsigned char texels[4 * 4 * 4] = {};
    for (const GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP})
        for (const GLenum format : {GL_RGB, GL_RGBA}) {
            const TextureName texture(NewGlName(glGenTextures));
            GlState::BindTexture(target, texture);
            const GLint internal = static_cast<GLint>(format);
            if (target == GL_TEXTURE_2D)
                glTexImage2D(GL_TEXTURE_2D, 0, internal, 4, 4, 0, format, GL_UNSIGNED_BYTE, texels);
            else
                for (GLenum face = 0; face < 6; ++face)
                    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, 4, 4, 0, format, GL_UNSIGNED_BYTE,
                                 texels);
            glGenerateMipmap(target);
            GlState::BindTexture(target, 0);
        }
}
