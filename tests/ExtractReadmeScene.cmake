# Cuts the example scene of README.md's "Writing a scene" out of the README,
# so a test compiles and runs exactly what the README shows. Each ```cpp
# block whose first line is `// src/scenes/NAME` is written to
# OUTPUT_DIR/scenes/NAME, and the block of the scene table row (starting
# `SceneEntry{`) to OUTPUT_DIR/SceneRow.inc. Files whose text is unchanged
# are left alone. Run as
#   cmake -DREADME=README.md -DOUTPUT_DIR=build/tests/readme_scene -P tests/ExtractReadmeScene.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${README}" text)
set(found "")
while(TRUE)
  string(FIND "${text}" "```cpp\n" start)
  if(start EQUAL -1)
    break()
  endif()
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "```" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "${README}: a ```cpp block is not closed")
  endif()
  string(SUBSTRING "${text}" 0 ${end} block)
  string(SUBSTRING "${text}" ${end} -1 text)

  set(name "")
  if(block MATCHES "^// src/scenes/([A-Za-z0-9_.]+)\n")
    set(name "scenes/${CMAKE_MATCH_1}")
  elseif(block MATCHES "^SceneEntry{")
    set(name "SceneRow.inc")
  endif()
  if(name)
    file(CONFIGURE OUTPUT "${OUTPUT_DIR}/${name}" CONTENT "${block}" @ONLY)
    string(APPEND found " ${name}")
  endif()
endwhile()

foreach(expected IN LISTS EXPECTED)
  string(FIND "${found}" " ${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README}: no ```cpp block for ${expected} in \"Writing a scene\"")
  endif()
endforeach()
