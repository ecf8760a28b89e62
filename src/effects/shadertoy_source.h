// Fragment sources in the shader-toy form, taken as they are written: a source with no
// "#version" line that does not define main (it defines mainImage(out vec4, in vec2), however a
// macro spells it) is wrapped into a complete GLSL 3.30
// fragment stage (version, the standard uniforms and channels, an output and a main that calls
// mainImage with gl_FragCoord.xy). An effect's shared code (its common.glsl) is placed in front
// of every pass. "#line" directives keep compiler messages on the author's own numbering:
// source string 0 is the pass's file, source string 1 the shared code.
//
// Does not: read files or compile anything. Pure text functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The text without a leading UTF-8 byte-order mark, which editors save and compilers refuse.
std::string_view withoutByteOrderMark(std::string_view text);

// True when the source (byte-order mark aside) is not blank, has no #version directive and
// defines no main.
bool isShaderToySource(std::string_view fragment);

// The text to compile for one pass, byte-order marks dropped. A shader-toy source is wrapped, each
// channel whose bit is set in `cubeChannels` (bit i: iChannel<i>) declared a samplerCube; any
// other source is returned as it is, with `common` (when not empty) inserted after its #version
// line.
std::string prepareFragmentSource(std::string_view fragment, std::string_view common,
                                  uint32_t cubeChannels = 0);

// The uniform that tells a wrapped cube-map pass which face it draws: 0..5 for +X, -X, +Y, -Y,
// +Z, -Z.
constexpr const char* kCubeFaceUniform = "velmoraCubeFace";

// The same for the cube-map pass, whose shader-toy form defines
// mainCubemap(out vec4 fragColor, in vec2 fragCoord, in vec3 rayOri, in vec3 rayDir): the wrapper
// calls it once per pixel of the face being drawn with the direction that texture() of the cube
// map turns back into that pixel, from the origin.
std::string prepareCubeMapSource(std::string_view fragment, std::string_view common,
                                 uint32_t cubeChannels);

} // namespace velmora
