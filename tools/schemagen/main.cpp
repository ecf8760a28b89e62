// velmora-schemagen: prints the JSON Schema (2020-12) of config.json, made from the player's own
// table of known keys (config/config_keys.h). docs/config.schema.json is its output; a test
// keeps the two equal, so the schema always says what the player reads.
//
// Usage: velmora-schemagen > docs/config.schema.json
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "config/channel_keys.h"
#include "config/config_keys.h"

namespace {

using namespace velmora;

// A JSON value being written: an object, an array, or a scalar already in JSON text.
struct Out {
    // JSON text of a scalar. When it is not empty, write() prints it and ignores the other fields.
    std::string scalar;
    // Tells an empty array from an empty object when scalar is empty.
    bool isArray = false;
    // Object members in insertion order, which is also their printed order.
    std::vector<std::pair<std::string, Out>> members;
    std::vector<Out> items;
};

// Puts a backslash before each double quote and backslash, so a"b becomes "a\"b". Every other
// character is copied unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Holds JSON that is already written, such as false, 6 or a default from the key table, without
// adding quotes.
Out raw(const std::string& json) {
    Out o;
    o.scalar = json;
    return o;
}

Out str(const std::string& text) {
    return raw(quoted(text));
}

Out obj(std::vector<std::pair<std::string, Out>> members) {
    Out o;
    o.members = std::move(members);
    return o;
}

Out arr(std::vector<Out> items) {
    Out o;
    o.isArray = true;
    o.items = std::move(items);
    return o;
}

// Like any non-empty object, it prints over three lines: {, "$ref": "#/$defs/<def>", }.
Out defRef(const std::string& def) {
    return obj({{"$ref", str("#/$defs/" + def)}});
}

// indent is the nesting level, two spaces each. A value's first character goes where the caller
// left off, so only the following lines get padding.
void write(const Out& o, int indent, std::string& text) {
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    const std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
    if (!o.scalar.empty()) {
        text += o.scalar;
    } else if (o.isArray) {
        // Short lists of scalars stay on one line.
        bool flat = true;
        // An empty list also counts as flat, so it prints as [].
        for (const Out& item : o.items) flat = flat && !item.scalar.empty();
        text += "[";
        for (size_t i = 0; i < o.items.size(); ++i) {
            // Flat lists separate items with ", ". Other lists put each item on its own line at
            // the inner padding.
            text += flat ? (i > 0 ? ", " : "") : (i > 0 ? ",\n" : "\n") + inner;
            write(o.items[i], indent + 1, text);
        }
        text += flat || o.items.empty() ? "]" : "\n" + pad + "]";
    } else if (o.members.empty()) {
        text += "{}";
    } else {
        text += "{";
        for (size_t i = 0; i < o.members.size(); ++i) {
            // Members always go one per line, even a single one: {"type": "number"} prints as
            // three lines.
            text += (i > 0 ? ",\n" : "\n") + inner + quoted(o.members[i].first) + ": ";
            write(o.members[i].second, indent + 1, text);
        }
        text += "\n" + pad + "}";
    }
}

// The schema of a value of one kind. Containers whose contents have a definition of their own
// are named by their section and key.
Out kindSchema(const std::string& section, const ConfigKey& key) {
    // The table is matched by exact text against section name + "." + key name, and the first
    // match wins. Only keys that match nothing fall through to their kind.
    const std::string name = key.name;
    const std::pair<const char*, Out> structured[] = {
        {"top.globals", defRef("globals")},
        {"top.audio", defRef("audio")},
        {"top.assets",
         obj({{"type", str("object")}, {"additionalProperties", obj({{"type", str("string")}})}})},
        {"top.transitions",
         obj({{"type", str("object")}, {"additionalProperties", defRef("transition")}})},
        {"top.entries", obj({{"type", str("array")}, {"items", defRef("entry")}})},
        {"top.scenes", obj({{"type", str("array")}, {"items", defRef("scene")}})},
        {"scene.entries", obj({{"type", str("array")}, {"items", defRef("entry")}})},
        {"transition.params", defRef("transitionParams")},
        {"params:timeline_blend.steps", obj({{"type", str("array")}, {"items", defRef("step")}})},
        {"params:creditroll.entries", obj({{"type", str("array")}, {"items", defRef("credit")}})},
        {"params:lowerthird.entries", obj({{"type", str("array")}, {"items", defRef("credit")}})},
        {"params.channels", defRef("channels")},
        // A shader effect's params: the settings every effect reads, the rest to its uniforms.
        {"entry.params", defRef("params")},
        {"effect.params", defRef("params")},
        {"params:kinetictext.position",
         obj({{"type", str("array")}, {"items", obj({{"type", str("number")}})}})},
    };
    // Example: key entries in section top gives "top.entries", an array whose items refer to
    // $defs/entry.
    for (const auto& [path, schema] : structured)
        if (section + "." + name == path) return schema;
    switch (key.kind) {
    case KeyKind::Number:
    // Integer keys also get plain "number", so fractions are not rejected for them.
    case KeyKind::Integer:
        return obj({{"type", str("number")}});
    case KeyKind::NumberTrack:
        return obj({{"anyOf", arr({obj({{"type", str("number")}}), defRef("track")})}});
    case KeyKind::Bool:
        return obj({{"type", str("boolean")}});
    case KeyKind::String:
        return obj({{"type", str("string")}});
    case KeyKind::Object:
        return obj({{"type", str("object")}});
    case KeyKind::Array:
        return obj({{"type", str("array")}});
    case KeyKind::Color:
        return defRef("colour");
    case KeyKind::Effect:
        return defRef("effect");
    // Any ends in {}, which accepts every value.
    case KeyKind::Any:
        break;
    }
    return obj({});
}

Out keySchema(const std::string& section, const ConfigKey& key) {
    // The description and the optional default are appended after the type members, so they print
    // last.
    Out schema = kindSchema(section, key);
    // A $ref with siblings is fine in 2020-12; the description still shows in editors.
    schema.members.emplace_back("description", str(key.description));
    // defaultJson is copied as text without parsing, so it must already be JSON.
    if (key.defaultJson[0] != '\0') schema.members.emplace_back("default", raw(key.defaultJson));
    return schema;
}

Out properties(const KeySection& section) {
    Out props = obj({});
    // Keys of sections chained through also come after the section's own keys. All of them are
    // looked up in kindSchema under the first section's name, not the name of the section that
    // holds them.
    for (const KeySection* s = &section; s != nullptr; s = s->also)
        for (size_t i = 0; i < s->count; ++i)
            props.members.emplace_back(s->keys[i].name, keySchema(section.name, s->keys[i]));
    return props;
}

Out sectionSchema(const KeySection& section, bool closed) {
    return obj({{"description", str(section.description)},
                {"type", str("object")},
                {"properties", properties(section)},
                {"additionalProperties", raw(closed ? "false" : "true")}});
}

// The params of an effect: the common settings, plus its kind's own keys. Shader effects pass
// every other member to a uniform of the same name, so their params stay open.
Out paramsSchema(const KeySection* own) {
    // Starts from the common settings every effect reads; a kind's own keys are appended after
    // them.
    Out props = properties(keySection(SectionId::CommonParams));
    bool closed = false;
    std::string description = keySection(SectionId::CommonParams).description;
    if (own != nullptr) {
        for (auto& member : properties(*own).members) props.members.push_back(member);
        // A kind's params are closed unless its section sets uniformsToo. With own null, only the
        // common settings are listed and the object stays open.
        closed = !own->uniformsToo;
        description = own->description;
    }
    if (!closed) description += "; other members feed the shader's uniforms";
    // When open, extra members get a schema with only a description, which accepts any value.
    return obj({{"description", str(description)},
                {"type", str("object")},
                {"properties", props},
                {"additionalProperties",
                 closed ? raw("false") : obj({{"description", str("a shader uniform value")}})}});
}

// Picks the params definition by the effect's type; shared by entries and child effects.
Out typedParams() {
    std::vector<Out> cases;
    // Adds one if/then per built-in kind to allOf. An object whose type equals a kind name must
    // have params that match $defs/params:<kind>. A type outside the list matches no case, so this
    // adds no check for it.
    for (size_t i = 0; i < builtinKindCount(); ++i) {
        const std::string type = builtinKindName(i);
        cases.push_back(obj({
            {"if", obj({{"properties", obj({{"type", obj({{"const", str(type)}})}})},
                        {"required", arr({str("type")})}})},
            {"then", obj({{"properties", obj({{"params", defRef("params:" + type)}})}})},
        }));
    }
    return obj({{"allOf", arr(cases)}});
}

// Taking the array by reference lets N be deduced, so every name in the table is listed without a
// separate count.
template <size_t N> Out enumOfNames(const char* const (&names)[N]) {
    Out list = arr({});
    for (const char* name : names) list.items.push_back(str(name));
    return list;
}

// The binding of a shader-toy program's channels, as channels.json and params.channels hold it.
void addChannelDefs(Out& defs) {
    // The source words are the buffer names, then the cube, keyboard and music words.
    Out sources = enumOfNames(kChannelBufferSources);
    sources.items.push_back(str(kChannelCubeSource));
    sources.items.push_back(str(kChannelKeyboardSource));
    sources.items.push_back(str(kChannelMusicSource));
    // A source is one of the words, a picture or video (any other text not starting with '#'),
    // or the six pictures of a cube map.
    const Out source =
        obj({{"anyOf", arr({obj({{"type", str("null")}}), obj({{"enum", sources}}),
                            obj({{"type", str("string")}, {"pattern", str("^[^#]")}}),
                            obj({{"type", str("array")},
                                 {"items", obj({{"type", str("string")}, {"minLength", raw("1")}})},
                                 {"minItems", raw("6")},
                                 {"maxItems", raw("6")}})})}});
    Out choice = obj({});
    for (const ConfigKey& key : kChannelChoiceKeys) {
        const std::string name = key.name;
        // Keys in kChannelChoiceKeys other than source, filter and wrap are given a boolean
        // schema.
        Out schema = name == "source"   ? source
                     : name == "filter" ? obj({{"enum", enumOfNames(kChannelFilterNames)}})
                     : name == "wrap"   ? obj({{"enum", enumOfNames(kChannelWrapNames)}})
                                        : obj({{"type", str("boolean")}});
        schema.members.emplace_back("description", str(key.description));
        // Description and default are handled as in keySchema.
        if (key.defaultJson[0] != '\0')
            schema.members.emplace_back("default", raw(key.defaultJson));
        choice.members.emplace_back(name, schema);
    }
    // A channel is either a bare source or an object of choice keys, and that object rejects any
    // other key.
    defs.members.emplace_back(
        "channel", obj({{"description", str("what one channel reads, and how it is sampled")},
                        {"anyOf", arr({source, obj({{"type", str("object")},
                                                    {"properties", choice},
                                                    {"additionalProperties", raw("false")}})})}}));
    Out channels = obj({});
    // Each channel name refers to the shared channel definition, and each pass name to
    // passChannels, so the three definitions nest.
    for (const char* name : kChannelKeys) channels.members.emplace_back(name, defRef("channel"));
    defs.members.emplace_back("passChannels",
                              obj({{"description", str("the four channels of one pass")},
                                   {"type", str("object")},
                                   {"properties", channels},
                                   {"additionalProperties", raw("false")}}));
    Out passes = obj({});
    for (const char* name : kChannelPassKeys)
        passes.members.emplace_back(name, defRef("passChannels"));
    defs.members.emplace_back(
        "channels",
        obj({{"description", str("the channels of a shader-toy program's passes: an effect's "
                                 "channels.json, or an entry's params.channels")},
             {"type", str("object")},
             {"properties", passes},
             {"additionalProperties", raw("false")}}));
}

// Used for entries and child effects, whose params key also refers to $defs/params. A value must
// satisfy both the open common schema and its kind's schema.
Out withTypedParams(Out section) {
    section.members.emplace_back("allOf", arr({defRef("typedParams")}));
    return section;
}

} // namespace

int main() {
    Out defs = obj({});
    // Definitions print in the order added here. Every section schema built in this function is
    // closed, so unknown keys are rejected.
    defs.members.emplace_back("globals", sectionSchema(keySection(SectionId::Globals), true));
    defs.members.emplace_back("audio", sectionSchema(keySection(SectionId::Audio), true));
    defs.members.emplace_back("entry",
                              withTypedParams(sectionSchema(keySection(SectionId::Entry), true)));
    defs.members.emplace_back("scene", sectionSchema(keySection(SectionId::Scene), true));
    defs.members.emplace_back("transition", sectionSchema(keySection(SectionId::Transition), true));
    defs.members.emplace_back("transitionParams",
                              sectionSchema(keySection(SectionId::TransitionParams), true));
    defs.members.emplace_back(
        "effect", withTypedParams(sectionSchema(keySection(SectionId::ChildEffect), true)));
    defs.members.emplace_back("step", sectionSchema(keySection(SectionId::TimelineStep), true));
    defs.members.emplace_back("credit", sectionSchema(keySection(SectionId::CreditEntry), true));
    defs.members.emplace_back("params", paramsSchema(nullptr));
    // One params:<kind> definition per built-in kind, matching the names typedParams refers to.
    for (size_t i = 0; i < builtinKindCount(); ++i)
        defs.members.emplace_back(std::string("params:") + builtinKindName(i),
                                  paramsSchema(&builtinKindParams(i)));
    defs.members.emplace_back("typedParams", typedParams());
    defs.members.emplace_back(
        "colour",
        obj({{"description", str("[r, g, b] or [r, g, b, a], 0...1 (or 0...255), or {\"r\", \"g\", "
                                 "\"b\", \"a\"}")},
             {"anyOf",
              arr({obj({{"type", str("array")},
                        {"items", obj({{"type", str("number")}})},
                        {"minItems", raw("3")}}),
                   obj({{"type", str("object")},
                        {"properties", obj({{"r", obj({{"type", str("number")}})},
                                            {"g", obj({{"type", str("number")}})},
                                            {"b", obj({{"type", str("number")}})},
                                            {"a", obj({{"type", str("number")}})}})}})})}}));

    // Adds the channel, passChannels and channels definitions.
    addChannelDefs(defs);

    // Only the shape: the order of the times and the kinds of the values are left to --check.
    const Out enumOf[] = {arr({str("linear"), str("smooth"), str("step")}),
                          arr({str("seconds"), str("beats")})};
    defs.members.emplace_back(
        "track",
        obj({{"description", str("a value that moves: [t, v] keys in time order; v a number, "
                                 "an array of 2 to 4 numbers or a colour string, one kind in "
                                 "all keys")},
             {"type", str("object")},
             {"required", arr({str("keys")})},
             {"properties",
              obj({{"keys",
                    obj({{"type", str("array")},
                         {"minItems", raw("1")},
                         {"items", obj({{"type", str("array")},
                                        {"prefixItems", arr({obj({{"type", str("number")}})})},
                                        {"minItems", raw("2")},
                                        {"maxItems", raw("2")}})}})},
                   {"ease", obj({{"enum", enumOf[0]}})},
                   {"unit", obj({{"enum", enumOf[1]}})},
                   {"repeat",
                    obj({{"description", str("the keys play again every this many seconds "
                                             "(or beats), from the first key's time")},
                         {"type", str("number")},
                         {"exclusiveMinimum", raw("0")}})}})},
             {"additionalProperties", raw("false")}}));

    // The top-level keys form the root object, closed like the sections.
    Out schema = sectionSchema(keySection(SectionId::Top), true);
    // $schema and title are inserted in front so they print first, and $defs is appended last.
    schema.members.insert(schema.members.begin(),
                          {{"$schema", str("https://json-schema.org/draft/2020-12/schema")},
                           {"title", str("Velmora show (config.json)")}});
    schema.members.emplace_back("$defs", defs);
    std::string text;
    write(schema, 0, text);
    // The output ends with a newline after the closing brace.
    std::printf("%s\n", text.c_str());
    return 0;
}
