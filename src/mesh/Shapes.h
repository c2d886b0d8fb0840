#pragma once

#include "mesh/Mesh.h"

// Vertex and index tables of the built-in shapes (pure, no GL).
// Cube, pyramid, hexagon: position 3, colour 3, texture coordinate 2.
MeshData CubeData();
MeshData PyramidData();
MeshData HexagonData();
// Rectangle: position 3, texture coordinate 2.
MeshData RectData();
// Skybox: the cube's positions only, wound to face inwards.
MeshData SkyboxData();
// Unit sphere from an n x n latitude/longitude grid: position 3, texture
// coordinate 2, normal 3. Empty for n < 2 (the grid needs two rows to span the poles).
MeshData SphereData(unsigned resolution);

class SMCube : public StaticMesh {
public:
    SMCube();
};

class SMPyramid : public StaticMesh {
public:
    SMPyramid();
};

class SMHexagon : public StaticMesh {
public:
    SMHexagon();
};

class SMRect : public StaticMesh {
public:
    SMRect();
};

class SMSkybox : public StaticMesh {
public:
    SMSkybox();
};

class SMSphere : public StaticMesh {
public:
    explicit SMSphere(unsigned resolution);
    unsigned Resolution;
};
