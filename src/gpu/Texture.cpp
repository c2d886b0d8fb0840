#include "gpu/Texture.h"

#include "core/Log.h"
#include "gpu/Files.h"
#include "gpu/GlState.h"

#include <algorithm>
#include <iostream>
#include <set>

namespace {

void Upload2D(GLenum target, const DecodedImage& image) {
    const GLenum format = image.Components == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(target, 0, static_cast<GLint>(format), image.Width, image.Height, 0, format, GL_UNSIGNED_BYTE,
                 image.Pixels.data());
}

long long LiveTexels = 0;

// "Texture too large" once per file and reason: ten objects sharing one image
// (or failing to) say it once.
void ReportTooLarge(const std::string& path, int width, int height, const std::string& problem) {
    static std::set<std::string> reported;
    if (!reported.insert(path + '\n' + problem).second) return;
    Log::Out() << "Texture too large: " << path << " (";
    if (width > 0) Log::Out() << width << "x" << height << ", ";
    Log::Out() << problem << ")" << std::endl;
}

}  // namespace

long long LoadedTexels() { return LiveTexels; }

int MaxTextureSide() {
    GLint glLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glLimit);
    return glLimit > 0 ? std::min(glLimit, ImageSideBound) : ImageSideBound;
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
    if (ReadableOrReported(path)) {
        const auto [width, height] = ImageHeaderSize(path);
        const long long texels = static_cast<long long>(width) * height;
        if (ImageSizeProblem(width, height, maxSide).empty() && LiveTexels + texels > LoadedTexelBound) {
            ReportTooLarge(
                path, width, height,
                "the images loaded together would pass the limit of " + std::to_string(LoadedTexelBound) + " texels");
        } else if (DecodeImage(path, true, maxSide, image) == DecodeResult::TooLarge) {
            ReportTooLarge(path, image.Width, image.Height, ImageSizeProblem(image.Width, image.Height, maxSide));
            image = DecodedImage{};
        }
    }
    Width = image.Width;
    Height = image.Height;
    Channels = image.Channels;
    CountedTexels = static_cast<long long>(image.Width) * image.Height;
    LiveTexels += CountedTexels;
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

Texture2D::~Texture2D() { LiveTexels -= CountedTexels; }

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
    std::vector<bool> unreadable(faces, false);
    for (size_t i = 0; i < faces; ++i) {
        paths[i] = "Resources/Textures/Cubemaps/" + faceFiles[i];
        const FileCheck file = CheckRegularFile(paths[i]);
        if (file.State == FileState::Unreadable) {
            Log::Err() << "cannot read " << paths[i] << ": " << file.Reason << std::endl;
            unreadable[i] = true;
            continue;
        }
        sizes[i] = ImageHeaderSize(paths[i]);
    }
    const CubeFaceCheck check = CheckCubeFaces(sizes, MaxTextureSide());
    std::vector<DecodedImage> images(faces);
    for (size_t i = 0; i < faces; ++i) {
        if (unreadable[i]) continue;
        if (!check.Problems[i].empty()) {
            Log::Err() << "CubeMap face " << paths[i] << " " << check.Problems[i] << std::endl;
            continue;
        }
        DecodedImage& image = images[i];
        if (sizes[i].first <= 0 || DecodeImage(paths[i], false, check.Side, image) != DecodeResult::Ok ||
            image.Width != check.Side || image.Height != check.Side) {
            image = DecodedImage{};
            Log::Err() << "Missing CubeMap texture " << paths[i] << std::endl;
        }
    }
    // Faces of different formats make an incomplete cube map, which cannot
    // have mipmaps and samples black: every face is uploaded in one format.
    MatchFaceComponents(images);
    size_t loaded = 0;
    for (size_t i = 0; i < faces; ++i) {
        if (images[i].Pixels.empty()) continue;
        Upload2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(i), images[i]);
        images[i] = DecodedImage{};
        ++loaded;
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
