/*
 * Finds and reads an effect's shader texts and names their paths for messages. loadShaderSources
 * reads the vertex and fragment files through the resource locator and checks both against the
 * size limit before any fallback. The built-in vertex stage then replaces an empty vertex text,
 * while an empty fragment text fails the effect. The shared-code and cube-pass paths are derived
 * from the fragment file's folder.
 */
#include "effects/shader_sources.h"

#include <cctype>
#include <cstdio>

#include "gpu/shader.h"
#include "resources/locator.h"

namespace velmora {

std::string commonSourcePath(const EffectSpec& spec) {
    if (spec.fragmentPath.empty()) return std::string();
    return joinPath(parentDir(spec.fragmentPath), "common.glsl");
}

std::string cubePassSourcePath(const EffectSpec& spec) {
    if (spec.fragmentPath.empty()) return std::string();
    return joinPath(parentDir(spec.fragmentPath), "CubeA.frag");
}

std::string lowercaseType(const std::string& type) {
    std::string lower = type;
    // Each byte goes through unsigned char first so that tolower never receives a negative value.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool shaderSourceFits(const std::string& path, const std::string& text) {
    if (text.size() <= kMaxShaderSourceBytes) return true;
    printf("    [ERROR] Shader source too large: %s (%zu bytes, limit %zu)\n", path.c_str(),
           text.size(), kMaxShaderSourceBytes);
    return false;
}

bool loadShaderSources(const EffectSpec& spec, ShaderSources& out) {
    // The image layer's shaders are part of the player, so its files are never read.
    if (lowercaseType(spec.type) == "image") {
        out.vertex = defaultVertexSource;
        out.fragment = imageFragmentSource;
        return true;
    }
    out.vertex = readResourceText(spec.vertexPath);
    out.fragment = readResourceText(spec.fragmentPath);
    // The size check runs before the empty checks, so an oversized file refuses the effect even
    // when the other file is missing.
    if (!shaderSourceFits(spec.vertexPath, out.vertex) ||
        !shaderSourceFits(spec.fragmentPath, out.fragment))
        return false;
    // An empty text counts as not found, so an existing but empty vertex file also gets the
    // default.
    if (out.vertex.empty()) {
        printf("    [WARN] Vert not found: %s (using default)\n", spec.vertexPath.c_str());
        out.vertex = defaultVertexSource;
    }
    if (out.fragment.empty()) {
        // An empty path means the search found nothing: say what was looked for, and where.
        if (spec.fragmentPath.empty()) {
            const std::string shaders = joinPath("assets", "shaders");
            printf("    [ERROR] No fragment shader for type \"%s\" in %s, %s or shaders.pak\n",
                   spec.type.c_str(),
                   joinPath(joinPath(spec.baseDir, "DemoSceneResources"), shaders).c_str(),
                   joinPath(spec.baseDir, shaders).c_str());
        }
        printf("    [ERROR] Frag not found: %s\n", spec.fragmentPath.c_str());
        return false;
    }
    return true;
}

std::string shownShaderPath(const std::string& baseDir, const std::string& path) {
    const std::string prefix = baseDir + "/";
    // For example, base "show" with path "show/fx/a.frag" gives "fx/a.frag", while
    // "showcase/a.frag" is returned whole, because the slash belongs to the prefix.
    if (baseDir.empty() || path.compare(0, prefix.size(), prefix) != 0) return path;
    return path.substr(prefix.size());
}

} // namespace velmora
