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

#include <string>
#include <string_view>

namespace velmora {

// The text without a leading UTF-8 byte-order mark, which editors save and compilers refuse.
std::string_view withoutByteOrderMark(std::string_view text);

// True when the source (byte-order mark aside) is not blank, has no #version directive and
// defines no main.
bool isShaderToySource(std::string_view fragment);

// The text to compile for one pass, byte-order marks dropped. A shader-toy source is wrapped; any
// other source is returned as it is, with `common` (when not empty) inserted after its #version
// line.
std::string prepareFragmentSource(std::string_view fragment, std::string_view common);

} // namespace velmora
