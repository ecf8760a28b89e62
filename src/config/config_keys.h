// Every key config.json may hold, section by section: its name, the kind of value read, its
// default (JSON text, empty when there is none to state) and a one-line description. This table
// is the one source of truth for the keys: the preflight check (--check) finds unknown keys and
// values of the wrong kind through it, and docs/config.schema.json is generated from it by
// velmora-schemagen, so the two cannot drift apart.
//
// Does not: read anything. The readers of each section keep their own code; a test ties the
// table to them by checking the default show and the README examples.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

enum class KeyKind {
    Number,      // any JSON number
    NumberTrack, // a number, or a track of them: {"keys": [[t, v], ...], "ease", "unit"}
    Integer,     // a number, truncated to a whole one
    Bool,        // true or false (0 and 1 are not read as booleans)
    String,
    Object,
    Array,
    Color,  // [r, g, b] or [r, g, b, a], or {"r", "g", "b", "a"}
    Effect, // a child effect: {"type": ..., "params": {...}}
    Any,    // a shader uniform value or anything else the reader takes as it is
};

struct ConfigKey {
    const char* name = "";
    KeyKind kind = KeyKind::Any;
    const char* defaultJson = ""; // "" when the default is not a fixed value
    const char* description = "";
};

// A set of keys: one object of the file, or the params of one built-in effect kind.
struct KeySection {
    const char* name = "";        // "top", "globals", ..., or "params:<kind>"
    const char* description = ""; // one line, for the schema
    const ConfigKey* keys = nullptr;
    size_t count = 0;
    // Params only: the members not listed here go on to the effect's shader uniforms.
    bool uniformsToo = false;
    // Further keys of the same object, kept in a section of their own because another object
    // shares them (a blend reads the params of a transition).
    const KeySection* also = nullptr;
};

enum class SectionId {
    Top,
    Globals,
    Audio,
    Entry,
    Scene,
    Transition,
    CommonParams,     // read from the params of every effect
    TimelineStep,     // one element of timeline_blend's "steps"
    CreditEntry,      // one element of creditroll's "entries"
    ChildEffect,      // a composite's child: {"type", "params"}
    TransitionParams, // the params of a transition, and of a blend's mix
    Count
};

const KeySection& keySection(SectionId id);

// The built-in kinds whose params the player reads itself (everything else sends its params to
// shader uniforms), in a fixed order.
size_t builtinKindCount();
const char* builtinKindName(size_t index);
const KeySection& builtinKindParams(size_t index);
// The params section of a built-in kind (lowercased type), or nullptr for a shader effect.
const KeySection* builtinParamsFor(const std::string& lowercaseType);

// The key of `section` (or of the section it also takes) called `name`, or nullptr.
const ConfigKey* findKey(const KeySection& section, const std::string& name);

// "number", "number or track", "integer", "boolean", "string", "object", "array", "colour",
// "effect object", "any".
const char* keyKindName(KeyKind kind);

} // namespace velmora
