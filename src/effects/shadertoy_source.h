// Fragment sources in the shader-toy form, taken as they are written: a source with no
// "#version" line that defines mainImage(out vec4, in vec2) is wrapped into a complete GLSL 3.30
// fragment stage (version, the standard uniforms and channels, an output and a main that calls
// mainImage with gl_FragCoord.xy). An effect's shared code (its common.glsl) is placed in front
// of every pass. "#line" directives keep compiler messages on the author's own numbering:
// source string 0 is the pass's file, source string 1 the shared code.
//
// Does not: read files or compile anything. Pure text functions.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// True when the source has no #version directive and mentions mainImage followed by '('.
bool isShaderToySource(std::string_view fragment);

// The text to compile for one pass. A shader-toy source is wrapped; any other source is
// returned as it is, with `common` (when not empty) inserted after its #version line.
std::string prepareFragmentSource(std::string_view fragment, std::string_view common);

} // namespace velmora
