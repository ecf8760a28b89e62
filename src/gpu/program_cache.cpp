/*
 * Shares one linked program among every holder of the same pair of vertex and fragment texts,
 * through a process-wide registry that counts holds and gives each hold a user id. On the first
 * link, recordLinkedValues turns every writable uniform element into a slot with an offset into a
 * float or an int list, and reads the link-time values that each new holder then copies into
 * `kept`. claimProgram swaps values between users: it reads the previous user's values back from
 * GL into their kept copy and writes the claimer's, binding the program only for that.
 * releaseSharedProgram drops a user's copy and, on the last hold, removes both registry entries
 * and deletes the program.
 */
#include "gpu/program_cache.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gpu/shader.h"
#include "gpu/uniform_cache.h"
#include "platform/load_times.h"

namespace velmora {

// --- types --------------------------------------------------------------------------------------

namespace {

// One element of an active uniform whose value the player can write: `components` floats or one
// integer (int, bool and every sampler kind) at `offset` in the matching value list.
struct UniformSlot {
    // Stays -1 only in a default slot; recordLinkedValues stores no slot whose location is
    // negative.
    GLint location = -1;
    bool integer = false;
    // Always 1 for an integer slot; 1 to 4 for a float slot.
    int32_t components = 1;
    // Index into `ints` when `integer`, else into `floats`.
    size_t offset = 0;
};

// One float per component of each float slot and one int per integer slot, in slot order; sized by
// recordLinkedValues, and readValues and writeValues index it by slot offsets.
struct UniformValues {
    std::vector<GLfloat> floats;
    std::vector<GLint> ints;
};

struct SharedProgram {
    GLuint program = 0;
    int32_t holds = 0;
    // Reaches 0 again when the current user releases, so the next claim has no values to save.
    uint32_t current = 0; // the user whose values GL holds now; 0 for none
    std::vector<UniformSlot> slots;
    UniformValues linked; // the values right after linking
    // Every holder's values; the current user's are refreshed from GL when another claims.
    std::unordered_map<uint32_t, UniformValues> kept;
};

using SourcePair = std::pair<std::string, std::string>;
using ProgramsBySources = std::map<SourcePair, SharedProgram>;

// `byName` maps the GL name to the entry's iterator in `bySources`; std::map iterators stay valid
// while other keys are inserted or erased.
struct ProgramRegistry {
    ProgramsBySources bySources;
    std::unordered_map<GLuint, ProgramsBySources::iterator> byName;
    // Starts at 1 so that 0 can mean no hold; ids grow across all programs and are never reused.
    uint32_t nextUser = 1;
};

ProgramRegistry& registry() {
    static ProgramRegistry programs;
    return programs;
}

// --- internal helpers ---------------------------------------------------------------------------

int32_t floatComponents(GLenum type) {
    // 0 for every type that is not a float scalar or vector; a mat4, for example, gets 0 and, not
    // being an integer type either, gets no slot.
    switch (type) {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
        return 4;
    default:
        return 0;
    }
}

// Types that hold one integer, written with glUniform1i.
bool isIntegerScalar(GLenum type) {
    switch (type) {
    case GL_INT:
    case GL_BOOL:
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_BUFFER:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_1D:
    case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_3D:
    case GL_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER:
        return true;
    default:
        return false;
    }
}

// Reads each slot's current GL value; `values` must already be sized like `linked`, since offsets
// index it directly.
void readValues(const SharedProgram& shared, UniformValues& values) {
    for (const UniformSlot& slot : shared.slots) {
        if (slot.integer)
            gl.glGetUniformiv(shared.program, slot.location, &values.ints[slot.offset]);
        else
            gl.glGetUniformfv(shared.program, slot.location, &values.floats[slot.offset]);
    }
}

// Into the program in use.
void writeValues(const SharedProgram& shared, const UniformValues& values) {
    // glUniform* writes to the program in use, which is why claimProgram binds the program first.
    for (const UniformSlot& slot : shared.slots) {
        if (slot.integer) {
            gl.glUniform1i(slot.location, values.ints[slot.offset]);
            continue;
        }
        const GLfloat* v = &values.floats[slot.offset];
        switch (slot.components) {
        case 1:
            gl.glUniform1f(slot.location, v[0]);
            break;
        case 2:
            gl.glUniform2f(slot.location, v[0], v[1]);
            break;
        case 3:
            gl.glUniform3f(slot.location, v[0], v[1], v[2]);
            break;
        // Only reached for 4 components.
        default:
            gl.glUniform4f(slot.location, v[0], v[1], v[2], v[3]);
            break;
        }
    }
}

// Every element of every active uniform the player can write, with the values it has now.
void recordLinkedValues(SharedProgram& shared) {
    GLint count = 0;
    GLint maxLength = 0;
    gl.glGetProgramiv(shared.program, GL_ACTIVE_UNIFORMS, &count);
    gl.glGetProgramiv(shared.program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // No active uniforms leaves the slot and value lists empty, so later claims write nothing.
    if (count < 1 || maxLength < 1) return;
    // One spare byte beyond the reported maximum, which already counts the terminating null.
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1);
    size_t floats = 0;
    size_t ints = 0;
    for (GLint index = 0; index < count; ++index) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(shared.program, static_cast<GLuint>(index), maxLength, &length, &size,
                              &type, buffer.data());
        const int32_t components = floatComponents(type);
        const bool integer = isIntegerScalar(type);
        // Matrices and integer or unsigned vectors get no slot, so their values are never swapped
        // between users.
        if (components == 0 && !integer) continue;
        std::string name(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
        // Arrays are reported as "name[0]"; each element has a location of its own.
        const size_t bracket = name.find('[');
        if (bracket != std::string::npos) name.resize(bracket);
        // With "uColors[0]" of size 3 this looks up "uColors[0]", "uColors[1]" and "uColors[2]"; a
        // size of 1 uses the bare name.
        for (GLint element = 0; element < size; ++element) {
            const std::string elementName =
                size > 1 ? name + "[" + std::to_string(element) + "]" : name;
            const GLint location = gl.glGetUniformLocation(shared.program, elementName.c_str());
            if (location < 0) continue;
            // Offsets run on per list: a vec3 then a float give float offsets 0 and 3, and 4
            // floats in all.
            UniformSlot slot{location, integer, integer ? 1 : components, integer ? ints : floats};
            (integer ? ints : floats) += static_cast<size_t>(slot.components);
            shared.slots.push_back(slot);
        }
    }
    shared.linked.floats.assign(floats, 0.0f);
    shared.linked.ints.assign(ints, 0);
    readValues(shared, shared.linked);
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

GLuint acquireProgram(const std::string& vertexSource, const std::string& fragmentSource,
                      const std::string& label, uint32_t& user, const ShaderFiles& files) {
    // Zeroed first so that every failing return leaves no user id.
    user = 0;
    ProgramRegistry& programs = registry();
    SourcePair key(vertexSource, fragmentSource);
    auto found = programs.bySources.find(key);
    if (found == programs.bySources.end()) {
        // Failures are not entered, so the next acquirer of these texts links, and prints, again.
        const GLuint program = linkProgram(vertexSource, fragmentSource, label, files);
        if (program == 0) return 0;
        found = programs.bySources.emplace(std::move(key), SharedProgram{}).first;
        SharedProgram& shared = found->second;
        shared.program = program;
        programs.byName[program] = found;
        recordLinkedValues(shared);
    } else {
        ++loadTimes().programsShared;
    }
    SharedProgram& shared = found->second;
    ++shared.holds;
    // Each holder, even of the same program, gets a new id and its own copy of the linked values.
    user = programs.nextUser++;
    // Every holder starts from the linked values, kept here from the start so that claiming
    // the program while drawing never allocates. The first finds them in GL too.
    shared.kept[user] = shared.linked;
    // Only the first holder is made current, since GL then holds exactly its copy; a later
    // holder's first claim swaps values in.
    if (shared.holds == 1) shared.current = user;
    return shared.program;
}

void claimProgram(GLuint program, uint32_t user) {
    if (program == 0 || user == 0) return;
    ProgramRegistry& programs = registry();
    auto found = programs.byName.find(program);
    // Names not handed out by acquireProgram are ignored.
    if (found == programs.byName.end()) return;
    SharedProgram& shared = found->second->second;
    if (shared.current == user) return;

    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    if (static_cast<GLuint>(bound) != program) gl.glUseProgram(program);
    // With no current user, the values in GL belong to nobody still holding and are overwritten
    // unsaved.
    if (shared.current != 0) {
        // Sized when its user acquired the program: a steady alternation allocates nothing.
        auto previous = shared.kept.find(shared.current);
        if (previous != shared.kept.end()) readValues(shared, previous->second);
    }
    auto own = shared.kept.find(user);
    // An id with no kept copy here, such as another program's user, is given the link-time values.
    writeValues(shared, own != shared.kept.end() ? own->second : shared.linked);
    shared.current = user;
    // Restores whatever was bound, even 0, so callers see no binding change.
    if (static_cast<GLuint>(bound) != program) gl.glUseProgram(static_cast<GLuint>(bound));
}

void releaseSharedProgram(GLuint& program, uint32_t& user) {
    const GLuint name = program;
    const uint32_t holder = user;
    // Both fields are zeroed before any early return, so the caller's record is cleared on every
    // path.
    program = 0;
    user = 0;
    if (name == 0 || holder == 0) return;
    ProgramRegistry& programs = registry();
    auto found = programs.byName.find(name);
    if (found == programs.byName.end()) return;
    SharedProgram& shared = found->second->second;
    shared.kept.erase(holder);
    if (shared.current == holder) shared.current = 0;
    if (--shared.holds > 0) return;

    // Copied first: erasing the map entry destroys `shared`.
    GLuint last = shared.program;
    // bySources is erased through the stored iterator before the byName entry that holds it.
    programs.bySources.erase(found->second);
    programs.byName.erase(found);
    releaseProgram(last);
}

int32_t programHolds(GLuint program) {
    const ProgramRegistry& programs = registry();
    auto found = programs.byName.find(program);
    return found == programs.byName.end() ? 0 : found->second->second.holds;
}

} // namespace velmora
