#include "mesh/Model.h"

#include <tiny_obj_loader.h>

#include <cstdlib>
#include <iostream>

#include "gpu/Shader.h"
#include "gpu/Texture.h"

namespace {

[[noreturn]] void RejectModel(const std::string& reason) {
    std::cerr << "TinyObjReader: " << reason;
    std::cerr.flush();
    std::exit(1);
}

// Fetches `count` floats of element `index`, or (0...) for a missing (-1) index.
bool Fetch(const std::vector<tinyobj::real_t>& array, int index, size_t count, float* out) {
    if (index < 0) {
        for (size_t i = 0; i < count; ++i) out[i] = 0.0f;
        return true;
    }
    const size_t start = static_cast<size_t>(index) * count;
    if (start + count > array.size()) return false;
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(array[start + i]);
    return true;
}

}  // namespace

ObjContents LoadObj(const std::string& folder, const std::string& fileName) {
    const std::string path = folder + fileName;
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.triangulation_method = "simple";
    config.vertex_color = true;
    config.mtl_search_path = "";

    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path, config)) RejectModel(reader.Error());
    if (!reader.Warning().empty()) std::cout << "TinyObjReader: " << reader.Warning();

    ObjContents contents;
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        size_t offset = 0;
        for (const unsigned char corners : shape.mesh.num_face_vertices) {
            for (size_t v = 0; v < corners; ++v) {
                const tinyobj::index_t& index = shape.mesh.indices[offset + v];
                float vertex[8];
                const bool ok = index.vertex_index >= 0 && Fetch(attrib.vertices, index.vertex_index, 3, vertex) &&
                                Fetch(attrib.texcoords, index.texcoord_index, 2, vertex + 3) &&
                                Fetch(attrib.normals, index.normal_index, 3, vertex + 5);
                if (!ok) RejectModel("face index out of range in " + path + "\n");
                contents.Vertices.insert(contents.Vertices.end(), vertex, vertex + 8);
            }
            offset += corners;
        }
    }
    const auto& materials = reader.GetMaterials();
    if (!materials.empty()) contents.FirstDiffuseMap = materials.front().diffuse_texname;
    return contents;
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
    // One parse serves both the texture and the mesh.
    const ObjContents contents = LoadObj(folder, fileName);
    if (!contents.FirstDiffuseMap.empty())
        Textures.push_back(std::make_shared<Texture2D>(folder + contents.FirstDiffuseMap, 0));
    ObjectMesh = std::make_unique<SMModel>(contents);
}

Model::~Model() = default;

Model_Tex3D::Model_Tex3D(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const std::string& folder,
                         const std::string& fileName, bool Checker)
    : Model(std::move(camera), std::move(shader), folder, fileName) {
    Textures.clear();
    Textures.push_back(std::make_shared<Texture3D>(Checker));
}

void Model_Tex3D::ApplyUniforms(Shader* shader) { shader->SetInt("ImageTexture0", 0); }
