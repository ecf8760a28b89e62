#!/usr/bin/env python3
"""docs/config.schema.json against the player: it is exactly what velmora-schemagen prints from
the player's table of known keys, it is a valid JSON Schema (2020-12), and the default show and
every config.json example of the README validate against it.

Usage: schema_test.py SCHEMAGEN SOURCE_DIR
"""
import glob
import json
import subprocess
import sys
import unittest

from jsonschema import Draft202012Validator

SCHEMAGEN, SOURCE_DIR = sys.argv[1], sys.argv[2]
SCHEMA_PATH = SOURCE_DIR + "/docs/config.schema.json"


def readme_examples():
    """Every indented block of the README that reads as JSON: whole configurations, single
    entries, and fragments such as a "transitions" member (read inside braces)."""
    blocks, current = [], []
    with open(SOURCE_DIR + "/README.md", encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("    ") or (current and not line.strip()):
                current.append(line[4:])
                continue
            if current:
                blocks.append("".join(current).strip())
            current = []
    if current:
        blocks.append("".join(current).strip())
    examples = []
    for block in blocks:
        for text in (block, "{" + block + "}"):
            try:
                examples.append(json.loads(text))
                break
            except json.JSONDecodeError:
                pass
    return [e for e in examples if isinstance(e, dict)]


class ConfigSchema(unittest.TestCase):
    def setUp(self):
        with open(SCHEMA_PATH, encoding="utf-8") as f:
            self.text = f.read()
        self.schema = json.loads(self.text)
        self.validator = Draft202012Validator(self.schema)

    def errors(self, instance, schema=None):
        validator = self.validator if schema is None else Draft202012Validator(schema)
        return ["%s: %s" % (e.json_path, e.message) for e in validator.iter_errors(instance)]

    def test_matches_the_table_of_known_keys(self):
        generated = subprocess.run([SCHEMAGEN], check=True, capture_output=True, text=True).stdout
        self.assertEqual(self.text, generated,
                         "docs/config.schema.json is out of date: run velmora-schemagen > "
                         "docs/config.schema.json")

    def test_is_a_valid_schema(self):
        Draft202012Validator.check_schema(self.schema)

    def test_the_default_show_validates(self):
        with open(SOURCE_DIR + "/shows/demo/config.json", encoding="utf-8") as f:
            self.assertEqual(self.errors(json.load(f)), [])

    def test_every_readme_example_validates(self):
        entry = dict(self.schema, **{"$ref": "#/$defs/entry"})
        entry.pop("properties")
        entry.pop("additionalProperties")
        entry.pop("type")
        examples = readme_examples()
        self.assertGreaterEqual(len(examples), 6)
        for example in examples:
            with self.subTest(example=json.dumps(example)[:80]):
                # An example with a "type" is one timeline entry; the others are configurations.
                self.assertEqual(self.errors(example, entry if "type" in example else None), [])

    def test_mistakes_are_caught(self):
        cases = [
            {"globals": {"width": "1920"}},
            {"globals": {"widht": 1920}},
            {"entries": [{"type": "image", "params": {"fitt": "cover"}}]},
            {"entries": [{"type": "kinetictext", "params": {"outlineGlowColor": "red"}}]},
            {"entries": [{"type": "chain", "params": {"source": {"type": "image", "parms": {}}}}]},
            {"transitions": {"intro": {"type": "fade", "params": {"sofness": 1}}}},
            {"entries": [{"type": "image", "params": {"alpha": "0.5"}}]},
            {"entries": [{"type": "image", "params": {"alpha": {"kees": [[0, 1]]}}}]},
            {"entries": [{"type": "image", "params": {"alpha": {"keys": []}}}]},
            {"entries": [{"type": "image", "params": {"alpha": {"keys": [[0, 1, 2]]}}}]},
            {"entries": [{"type": "image",
                          "params": {"alpha": {"keys": [[0, 1]], "ease": "bouncy"}}}]},
            {"transitions": {"intro": {"params": {"softness": {"keys": [["a", 1]]}}}}},
            {"entries": [{"type": "image", "params": {"alpha": {"keys": [[0, 1]], "repeat": 0}}}]},
            {"entries": [{"type": "image",
                          "params": {"alpha": {"keys": [[0, 1]], "repeat": "1"}}}]},
        ]
        for case in cases:
            with self.subTest(case=case):
                self.assertNotEqual(self.errors(case), [])
        # alpha and the mix values of a transition may be tracks, as the player reads them.
        self.assertEqual(self.errors(
            {"entries": [{"type": "image", "params": {
                "alpha": {"keys": [[0, 0], [1, 1]], "ease": "smooth", "repeat": 2}}}],
             "transitions": {"intro": {"type": "wipe", "params": {
                 "softness": {"unit": "beats", "keys": [[0, 0.1], [4, 0.3]]}}}}}), [])
        # A shader effect's params feed its uniforms: any name goes.
        self.assertEqual(self.errors({"entries": [{"type": "plasma", "params": {"uAnything": 1}}]}),
                         [])

    def test_channel_bindings(self):
        channels = dict(self.schema, **{"$ref": "#/$defs/channels"})
        for key in ("properties", "additionalProperties", "type"):
            channels.pop(key)
        # Every channels.json of the repository but the one that is broken on purpose.
        files = glob.glob(SOURCE_DIR + "/**/channels.json", recursive=True)
        files = [f for f in files if "/build/" not in f and "brokenplan" not in f]
        self.assertGreaterEqual(len(files), 3)
        for path in files:
            with self.subTest(file=path), open(path, encoding="utf-8") as f:
                self.assertEqual(self.errors(json.load(f), channels), [])
        good = {"BufferA": {"iChannel0": "#bufferA",
                            "iChannel1": {"source": "assets/noise.png", "filter": "nearest",
                                          "wrap": "repeat", "vflip": False}},
                "Image": {"iChannel0": "#bufferA", "iChannel1": "#keyboard", "iChannel2": None,
                          "iChannel3": {"source": "#music", "filter": "mipmap"}}}
        self.assertEqual(self.errors(good, channels), [])
        self.assertEqual(self.errors({"entries": [{"type": "plasma",
                                                   "params": {"channels": good}}]}), [])
        mistakes = [
            {"Sound": {}},
            {"Image": "#bufferA"},
            {"Image": {"iChannel4": "#bufferA"}},
            {"Image": {"iChannel0": "#bufferE"}},
            {"Image": {"iChannel0": 3}},
            {"Image": {"iChannel0": {"source": "#bufferA", "filter": "soft"}}},
            {"Image": {"iChannel0": {"source": "#bufferA", "wrap": "mirror"}}},
            {"Image": {"iChannel0": {"source": "#bufferA", "vflip": "yes"}}},
            {"Image": {"iChannel0": {"source": "#bufferA", "type": "buffer"}}},
        ]
        for mistake in mistakes:
            with self.subTest(mistake=mistake):
                self.assertNotEqual(self.errors(mistake, channels), [])
                self.assertNotEqual(self.errors({"entries": [{"type": "plasma",
                                                              "params": {"channels": mistake}}]}),
                                    [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
