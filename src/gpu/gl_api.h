// The process-wide table of OpenGL 3.3 core entry points, fetched once right after the context
// exists. OpenGL 1.1 functions (glViewport, glClear, glDrawArrays, glGenTextures, glTexImage2D,
// glGetString, ...) are called directly and are not in the table.
//
// Usage: `gl.glUseProgram(program);` after `loadGlFunctions(glProcAddress)` returned true.
// Does not: create the context (platform/window.h does) or check for GL errors.
#pragma once

// gl.h declares the 1.1 functions; glext.h has the constants and the pointer types of the later
// ones (Mesa's gl.h includes it, Windows' stops at 1.1).
#include <GL/gl.h>
#include <GL/glext.h>

// Windows' gl.h brings in windows.h, whose near and far macros (from 16-bit days) would swallow
// those words wherever GL is included.
#undef near
#undef far

namespace velmora {

// The entry points in the order they are fetched; X(pointer type, entry point name).
#define VELMORA_GL_ENTRY_POINTS(X)                                                                 \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                                               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                             \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                             \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                           \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                   \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                     \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                                   \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                                         \
    X(PFNGLGETUNIFORMFVPROC, glGetUniformfv)                                                       \
    X(PFNGLGETUNIFORMIVPROC, glGetUniformiv)                                                       \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                                         \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                   \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                             \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                                         \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)

#define VELMORA_GL_DECLARE_ENTRY(type, name) type name = nullptr;

struct GlApi {
    VELMORA_GL_ENTRY_POINTS(VELMORA_GL_DECLARE_ENTRY)
};

#undef VELMORA_GL_DECLARE_ENTRY

// Looks up one entry point by name; null when the driver does not have it.
using GlProcLoader = void* (*)(const char* name);

// The table every GL user calls through; written once by loadGlFunctions.
extern GlApi gl;

// Fills `api` in table order and stops at the first entry point the loader does not return:
// false then, with every later entry left null. True when all of them were found.
bool loadGlApi(GlApi& api, GlProcLoader loader);

// loadGlApi into the process-wide `gl`. Call once, with the context current.
bool loadGlFunctions(GlProcLoader loader);

} // namespace velmora
