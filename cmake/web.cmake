# The game for the browser: WebAssembly and WebGL 2, built with Debian's emscripten from the same
# sources as the desktop game. The content is packed apart from the code (`make web` packs a
# desktop build's resources, since the sound clips are made by a native tool), so a change of
# content needs no new link.

# The header-only libraries come from the system's include folder, but that folder must not be
# searched as a whole: its C library headers are not the browser's.
set(PAPER_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${PAPER_WEB_INCLUDE})
foreach(lib nlohmann glm stb tiny_gltf.h)
  if(NOT EXISTS ${PAPER_WEB_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${PAPER_WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()

file(GLOB_RECURSE PAPER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER PAPER_SOURCES EXCLUDE REGEX ".*/src/engine/sdl/.*")
list(FILTER PAPER_SOURCES EXCLUDE REGEX ".*/src/app/(sdl_platform|desktop_platform)\\.cpp$")

add_executable(papershards ${PAPER_SOURCES})
target_include_directories(papershards PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(papershards SYSTEM PRIVATE ${PAPER_WEB_INCLUDE} ${PAPER_WEB_INCLUDE}/stb)
target_compile_definitions(papershards PRIVATE
  GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS
  PAPER_VERSION="${PROJECT_VERSION}"
  PAPER_SOURCE_DIR="/")
# Content faults and bad saves are reported through exceptions: the browser's own exception
# handling keeps them cheap when nothing is thrown.
target_compile_options(papershards PRIVATE -fwasm-exceptions -Wall -Wextra -Wno-missing-field-initializers
  -Wno-deprecated-experimental-coroutine)
target_link_options(papershards PRIVATE
  -fwasm-exceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_paper_web_mix,_paper_web_ui_point
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,allocateUTF8,lengthBytesUTF8,stringToUTF8
  -sENVIRONMENT=web
  --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js)
set_target_properties(papershards PROPERTIES SUFFIX ".js")
set_property(TARGET papershards APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)

# The page itself is ours (the toolchain's page generator needs a minifier Debian does not ship).
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
