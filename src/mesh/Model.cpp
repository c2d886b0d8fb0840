#include "mesh/Model.h"

#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "core/Camera.h"
#include "core/Log.h"
#include "gpu/Files.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/AssetCache.h"
#include "mesh/ClipVolume.h"

namespace {

[[noreturn]] void RejectModel(const std::string& reason) {
    Log::Err() << "TinyObjReader: " << reason;
    Log::Err().flush();
    std::exit(1);
}

tinyobj::ObjReaderConfig ModelReaderConfig() {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.triangulation_method = "simple";
    config.vertex_color = true;
    config.mtl_search_path = "";
    return config;
}

// Fetches `count` floats of element `index`, or zeros for a missing (-1)
// index. False when the element lies outside the array. A non-finite value
// is stored as 0 and counted in `nonFinite`.
bool Fetch(const std::vector<tinyobj::real_t>& array, int index, size_t count, float* out, size_t& nonFinite) {
    if (index < 0) {
        for (size_t i = 0; i < count; ++i) out[i] = 0.0f;
        return true;
    }
    const size_t start = static_cast<size_t>(index) * count;
    if (start / count != static_cast<size_t>(index) || start + count > array.size()) return false;
    for (size_t i = 0; i < count; ++i) {
        const float value = static_cast<float>(array[start + i]);
        if (std::isfinite(value)) {
            out[i] = value;
        } else {
            out[i] = 0.0f;
            ++nonFinite;
        }
    }
    return true;
}

// Flattens what the reader produced into one vertex per face corner. Warning
// holds only what flattening itself has to say.
ObjParse Flatten(const tinyobj::ObjReader& reader, const std::string& name) {
    ObjParse result;
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    size_t nonFinite = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const std::vector<tinyobj::index_t>& indices = shape.mesh.indices;
        size_t offset = 0;
        for (const unsigned char corners : shape.mesh.num_face_vertices) {
            if (offset + corners > indices.size()) {
                result.Error = "face list longer than its indices in " + name + "\n";
                result.Contents = ObjContents{};
                return result;
            }
            for (size_t v = 0; v < corners; ++v) {
                const tinyobj::index_t& index = indices[offset + v];
                float vertex[8];
                const bool ok = index.vertex_index >= 0 &&
                                Fetch(attrib.vertices, index.vertex_index, 3, vertex, nonFinite) &&
                                Fetch(attrib.texcoords, index.texcoord_index, 2, vertex + 3, nonFinite) &&
                                Fetch(attrib.normals, index.normal_index, 3, vertex + 5, nonFinite);
                if (!ok) {
                    result.Error = "face index out of range in " + name + "\n";
                    result.Contents = ObjContents{};
                    return result;
                }
                result.Contents.Vertices.insert(result.Contents.Vertices.end(), vertex, vertex + 8);
            }
            offset += corners;
        }
    }
    if (nonFinite != 0)
        result.Warning += std::to_string(nonFinite) + " non-finite number(s) replaced by 0 in " + name + "\n";
    const auto& materials = reader.GetMaterials();
    if (!materials.empty()) result.Contents.FirstDiffuseMap = materials.front().diffuse_texname;
    result.Ok = true;
    return result;
}

}  // namespace

ObjParse ParseObjText(const std::string& objText, const std::string& mtlText, const std::string& name) {
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(objText, mtlText, ModelReaderConfig())) {
        ObjParse result;
        result.Error = reader.Error();
        result.Warning = reader.Warning();
        return result;
    }
    ObjParse result = Flatten(reader, name);
    result.Warning = reader.Warning() + result.Warning;
    return result;
}

namespace {

// Material files an OBJ text names on its "mtllib" lines.
std::vector<std::string> MaterialLibraries(const std::string& objText) {
    std::vector<std::string> names;
    std::istringstream lines(objText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        if (!(words >> keyword) || keyword != "mtllib") continue;
        while (words >> name) names.push_back(name);
    }
    return names;
}

}  // namespace

ObjContents LoadObj(const std::string& folder, const std::string& fileName) {
    const std::string path = folder + fileName;
    // Only regular files are opened (a named pipe would block for ever); a
    // missing OBJ keeps the reader's own message.
    const FileCheck obj = CheckRegularFile(path);
    if (obj.State == FileState::Unreadable) RejectModel("cannot read " + path + ": " + obj.Reason + "\n");
    tinyobj::ObjReader reader;
    bool parsed = false;
    if (obj.State == FileState::Readable) {
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const std::string& library : MaterialLibraries(text)) {
            const FileCheck material = CheckRegularFile(folder + library);
            if (material.State != FileState::Unreadable) continue;
            Log::Err() << "cannot read " << folder + library << ": " << material.Reason << std::endl;
            // An unreadable material file is read as none: the model keeps its shape, untextured.
            if (!reader.ParseFromString(text, "", ModelReaderConfig())) RejectModel(reader.Error());
            parsed = true;
            break;
        }
    }
    if (!parsed && !reader.ParseFromFile(path, ModelReaderConfig())) RejectModel(reader.Error());
    if (!reader.Warning().empty()) Log::Out() << "TinyObjReader: " << reader.Warning();
    ObjParse result = Flatten(reader, path);
    if (!result.Ok) RejectModel(result.Error);
    if (!result.Warning.empty()) Log::Out() << "TinyObjReader: " << result.Warning;
    return std::move(result.Contents);
}

SMModel::SMModel(const std::string& folder, const std::string& fileName) : SMModel(LoadObj(folder, fileName)) {}

SMModel::SMModel(const ObjContents& contents) {
    VertexLayout layout;
    layout.Push({3, 2, 3});
    UploadRaw(GL_TRIANGLES, contents.Vertices.data(), static_cast<unsigned>(contents.Vertices.size()), nullptr, 0,
              layout);
}

Model::Model(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const std::string& folder,
             const std::string& fileName)
    : RenderedObject(std::move(camera), std::move(shader)) {
    // Models of the same file share one parse, one mesh upload and one
    // texture; they are freed with the last model that uses them.
    const std::shared_ptr<AssetCache::ModelGeometry> geometry = AssetCache::Model(folder, fileName);
    // Without a diffuse map the texture has no file (an empty path) and so no
    // image: the model samples black instead of whatever texture the previous
    // object left bound on unit 0.
    const std::string& map = geometry->FirstDiffuseMap;
    Textures.push_back(AssetCache::Texture(map.empty() ? std::string() : folder + map, 0));
    // The mesh handle keeps the whole cache entry alive, not just the mesh.
    ObjectMesh = std::make_unique<SharedMesh>(std::shared_ptr<Mesh>(geometry, geometry->Mesh.get()));
    BoundsMin = geometry->Min;
    BoundsMax = geometry->Max;
}

void Model::Render() {
    Transform->UpdateMatrices(*ObjectCamera);
    if (BoxOutsideClipVolume(Transform->PVM, BoundsMin, BoundsMax)) return;
    RenderedObject::Render();
}

void Model::RenderWith(Shader& shader) {
    Transform->UpdateMatrices(*ObjectCamera);
    if (BoxOutsideClipVolume(Transform->PVM, BoundsMin, BoundsMax)) return;
    RenderedObject::RenderWith(shader);
}

void Model::RenderShadow(Shader& shader, const glm::mat4& lightMatrix) {
    if (BoxOutsideClipVolume(lightMatrix * Transform->ComputeModel(), BoundsMin, BoundsMax)) return;
    RenderedObject::RenderShadow(shader, lightMatrix);
}

Model::~Model() = default;

Model_Tex3D::Model_Tex3D(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const std::string& folder,
                         const std::string& fileName, bool Checker)
    : Model(std::move(camera), std::move(shader), folder, fileName) {
    Textures.clear();
    Textures.push_back(std::make_shared<Texture3D>(Checker));
}

void Model_Tex3D::ApplyUniforms(Shader* shader) { shader->SetInt("ImageTexture0", 0); }
