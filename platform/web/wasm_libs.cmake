# The libraries of the web build as imported targets: zlib and libmpg123 built for wasm by
# tools/setup.d/web.sh into its cache, and the header-only JSON reader from Debian's package.
if(DEFINED ENV{JR_WASM_CACHE})
  set(_jr_wasm_default "$ENV{JR_WASM_CACHE}/prefix")
elseif("$ENV{USER}" STREQUAL "root" OR "$ENV{HOME}" STREQUAL "/root")
  set(_jr_wasm_default "/var/cache/jokeradio/wasm/prefix")
else()
  set(_jr_wasm_default "$ENV{HOME}/.cache/jokeradio/wasm/prefix")
endif()
set(JR_WASM_PREFIX "${_jr_wasm_default}" CACHE PATH "zlib and libmpg123 built for wasm")
foreach(lib libz.a libmpg123.a)
  if(NOT EXISTS "${JR_WASM_PREFIX}/lib/${lib}")
    message(FATAL_ERROR "${JR_WASM_PREFIX}/lib/${lib} is missing: run tools/setup")
  endif()
endforeach()

add_library(PkgConfig::MPG123 STATIC IMPORTED GLOBAL)
set_target_properties(PkgConfig::MPG123 PROPERTIES
  IMPORTED_LOCATION "${JR_WASM_PREFIX}/lib/libmpg123.a"
  INTERFACE_INCLUDE_DIRECTORIES "${JR_WASM_PREFIX}/include")
# FindZLIB takes these as found.
set(ZLIB_LIBRARY "${JR_WASM_PREFIX}/lib/libz.a" CACHE FILEPATH "" FORCE)
set(ZLIB_INCLUDE_DIR "${JR_WASM_PREFIX}/include" CACHE PATH "" FORCE)

# nlohmann/json is headers only; a folder holding just its headers keeps the host's other
# headers out of the wasm build.
set(_jr_json_dir "${CMAKE_BINARY_DIR}/wasm-include")
file(MAKE_DIRECTORY "${_jr_json_dir}")
if(NOT EXISTS "${_jr_json_dir}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${_jr_json_dir}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_jr_json_dir}")

# The app catches exceptions (a broken layout, a bad reply field): keep C++ exceptions working.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# MinSizeRel compiles for size but links at full speed: emcc's link-time -Os (binaryen's shrink
# level) halves the speed of the sound loops, for a few KB.
set(CMAKE_C_FLAGS_MINSIZEREL "-DNDEBUG")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-DNDEBUG")
add_compile_options($<$<CONFIG:MinSizeRel>:-Os>)
add_link_options($<$<CONFIG:MinSizeRel>:-O3>)
