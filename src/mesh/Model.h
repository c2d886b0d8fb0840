#pragma once

#include <string>
#include <vector>

#include "mesh/RenderedObject.h"

struct ObjContents;

// Geometry from an OBJ file flattened to one vertex per face corner:
// position 3, texture coordinate 2, normal 3; drawn without indices.
class SMModel : public StaticMesh {
public:
    SMModel(const std::string& folder, const std::string& fileName);
    explicit SMModel(const ObjContents& contents);
};

// An OBJ model textured with the diffuse map of its first material (unit 0).
// A pass whose view cannot see the model's bounds draws nothing for it.
class Model : public RenderedObject {
public:
    Model(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const std::string& folder,
          const std::string& fileName);
    ~Model() override;

    void Render() override;
    void RenderWith(Shader& shader) override;
    void RenderShadow(Shader& shader, const glm::mat4& lightMatrix) override;

    glm::vec3 BoundsMin{0.0f}, BoundsMax{0.0f};  // of the vertex positions, in the model's own space
};

// A model whose texture is a generated 3D volume (stripes, or a checkerboard).
class Model_Tex3D : public Model {
public:
    Model_Tex3D(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const std::string& folder,
                const std::string& fileName, bool Checker = false);
    void ApplyUniforms(Shader* shader) override;
};

// What the model loader takes from an OBJ file.
struct ObjContents {
    std::vector<float> Vertices;  // 8 floats per face corner, in file order
    std::string FirstDiffuseMap;  // map_Kd of the first material; empty without materials
};

// Outcome of reading OBJ text: Ok false with Error set when the reader
// rejects it or a face indexes past the arrays; Warning holds the reader's
// warnings plus a note when non-finite numbers were replaced by 0.
struct ObjParse {
    bool Ok = false;
    std::string Error;
    std::string Warning;
    ObjContents Contents;
};

// Parses OBJ text (and the text of its material file, possibly empty) with
// the model settings and flattens it; no file access, no GL. `name` only
// appears in messages.
ObjParse ParseObjText(const std::string& objText, const std::string& mtlText, const std::string& name);

// Parses folder + fileName. A file the reader rejects (or whose faces index
// past its arrays) prints "TinyObjReader: " + the reason on stderr and ends
// the process with status 1; reader warnings go to stdout.
ObjContents LoadObj(const std::string& folder, const std::string& fileName);
