// libFuzzer target: OBJ text (and, after the first NUL byte, material text)
// through the model loader's parsing, flattening and index checks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mesh/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string obj = input.substr(0, split);
    const std::string mtl = split == std::string::npos ? std::string() : input.substr(split + 1);

    const ObjParse result = ParseObjText(obj, mtl, "fuzz.obj");
    if (result.Ok) {
        // Whole vertices of 8 floats, every one finite: non-finite input is replaced.
        if (result.Contents.Vertices.size() % 8 != 0) __builtin_trap();
        for (const float value : result.Contents.Vertices)
            if (!std::isfinite(value)) __builtin_trap();
    } else if (result.Error.empty()) {
        __builtin_trap();  // a rejection always says why
    }
    return 0;
}
