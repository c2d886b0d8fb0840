// Material ids the geometry pass stores with each normal (SceneA03S04 sets "Material" to them).
const int NoSurface = 0;        // the sky
const int ModelMaterial = 1;    // models lit by "3DLight_BlinnPhongRim.fs"
const int TerrainMaterial = 2;  // the terrain of "Terrain.fs"
