# The libraries of the web build, as the targets the desktop build gets from pkg-config and
# find_package, so that the runtime, the game and the SDL side build from the same lines.
# They come from VESK_WEB_PREFIX, the folder scripts/web-deps.sh builds them into (outside
# the clone, one per set of versions); scripts/build-web.sh passes it.

set(VESK_WEB_PREFIX "" CACHE PATH "The browser's libraries, as built by scripts/web-deps.sh")
if(NOT VESK_WEB_PREFIX OR NOT EXISTS "${VESK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "VESK_WEB_PREFIX (\"${VESK_WEB_PREFIX}\") holds no libraries for the browser: "
                      "build with scripts/build-web.sh, or pass -DVESK_WEB_PREFIX=$(scripts/web-deps.sh)")
endif()

function(vesk_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LIBS" ${ARGN})
  set(libs)
  foreach(lib ${ARG_LIBS})
    set(file "${VESK_WEB_PREFIX}/lib/lib${lib}.a")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: run scripts/web-deps.sh again")
    endif()
    list(APPEND libs "${file}")
  endforeach()
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}"
                                           INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

# In link order: each library before the ones it uses.
vesk_web_target(PkgConfig::SDL2
  INCLUDE "${VESK_WEB_PREFIX}/include/SDL2;${VESK_WEB_PREFIX}/include"
  LIBS SDL2_ttf freetype SDL2_image SDL2_mixer SDL2)
vesk_web_target(PkgConfig::VORBISFILE INCLUDE "${VESK_WEB_PREFIX}/include" LIBS vorbisfile vorbis ogg)
vesk_web_target(nlohmann_json::nlohmann_json INCLUDE "${VESK_WEB_PREFIX}/include")
vesk_web_target(Threads::Threads)  # the browser build runs on one thread
set(SIMPLEINI_INCLUDE_DIR "${VESK_WEB_PREFIX}/include")

# The game reports bad files by exceptions, which the browser catches only when asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Emscripten's libc++ may lack the floating-point from_chars and to_chars the runtime reads
# and writes numbers with: then every C++ file gets them from a header of the web side.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_compiles([=[
#include <charconv>
int main() { double v = 0; char b[32]; auto r = std::from_chars(b, b + 1, v); auto w = std::to_chars(b, b + 32, v);
             return r.ptr == w.ptr; }
]=] VESK_HAVE_FLOAT_CHARCONV)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT VESK_HAVE_FLOAT_CHARCONV)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/runtime/web/compat/float_charconv.hpp>")
endif()
