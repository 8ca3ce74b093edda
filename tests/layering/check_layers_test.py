#!/usr/bin/env python3
"""Proves that scripts/check-layers refuses every include against the layers, and only those.

Each case builds a small src/ tree in a temporary folder: one file per layer, plus the
include or the missing folder under test (the arrows between layers share one tree, a file each). Includes of ".." are judged by the file they land on. The expected arrows are written out here on their
own, so that a wrong table in the checker fails this test instead of agreeing with it.
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

LAYERS = ["platform", "ir", "ads", "screens", "services", "gateway", "web", "web/server",
          "runtime/os", "runtime/emitters", "runtime/engine", "runtime/java", "runtime/sim",
          "app/scenes", "app/config", "app/data", "app/gateway", "app", "app/lirc", "app/mqtt",
          "app/cli"]
RUNTIME = ["runtime/os", "runtime/emitters", "runtime/engine", "runtime/java", "runtime/sim"]
LOGIC = ["screens", "services", "ads", "ir", "platform"]
# Who may include whom, besides itself.
MAY_INCLUDE = {
    "platform": [],
    "ir": ["platform"],
    "ads": ["ir", "platform"],
    "screens": ["ads", "ir", "platform"],
    "services": ["ads", "ir", "platform"],
    "gateway": ["platform"],
    "web": ["gateway", "platform"],
    "web/server": ["web", "gateway", "platform"],
    "runtime/os": ["platform"],
    "runtime/emitters": ["platform"],
    "runtime/engine": ["runtime/os", "platform"],
    "runtime/java": ["runtime/emitters", "platform"],
    "runtime/sim": ["runtime/engine", "runtime/os", "platform"],
    "app/scenes": LOGIC + ["runtime/engine", "runtime/os"],
    "app/config": LOGIC + ["app/scenes", "app/mqtt", "app/lirc", "gateway", "web",
                           "runtime/emitters", "runtime/sim", "runtime/engine", "runtime/os"],
    "app/data": ["gateway", "web", "runtime/os", "platform"],
    "app/gateway": ["gateway", "web", "web/server", "runtime/engine", "runtime/os",
                    "runtime/java", "runtime/emitters", "platform"],
    "app": LOGIC + ["gateway", "web", "web/server", "app/data", "app/gateway"] + RUNTIME,
    "app/lirc": ["gateway", "ir", "runtime/emitters", "platform"],
    "app/mqtt": ["screens", "ads", "ir", "platform", "gateway", "app/lirc", "runtime/emitters"],
    "app/cli": LOGIC + ["gateway", "web", "web/server", "app", "app/data", "app/gateway",
                        "app/config", "app/scenes", "app/lirc", "app/mqtt"] + RUNTIME,
}


def thing(layer):
    return f"{layer}/{layer.replace('/', '_')}_thing.hpp"


def make_tree(root, layers=LAYERS):
    for layer in layers:
        (root / layer).mkdir(parents=True, exist_ok=True)
        (root / thing(layer)).write_text(
            "#pragma once\n#include <string>\n#include <nlohmann/json.hpp>\n")


def run_checker(src):
    return subprocess.run([sys.executable, str(CHECKER), str(src)], capture_output=True,
                          text=True, timeout=60)


class CheckLayersTest(unittest.TestCase):
    def check(self, build):
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp) / "src"
            build(src)
            return run_checker(src)

    def test_every_arrow_between_layers(self):
        # Every case is a file of one tree, and one run judges them all: each refused include
        # is named on a line of its own, and no allowed one is. A tree of the allowed ones
        # alone then passes.
        cases = []
        for source in LAYERS:
            for target in LAYERS:
                allowed = target == source or target in MAY_INCLUDE[source]
                for number, form in enumerate((f'#include "{thing(target)}"',
                                               f"#include <{thing(target)}>")):
                    file = f"{source}/user_{target.replace('/', '_')}_{number}.cpp"
                    cases.append((source, target, form, file, allowed))

        def run(chosen):
            with tempfile.TemporaryDirectory() as tmp:
                src = pathlib.Path(tmp) / "src"
                make_tree(src)
                for _, _, form, file, _ in chosen:
                    (src / file).write_text(f"{form}\nint x;\n")
                result = run_checker(src)
                offending = {line.split(":")[0]: line for line in result.stdout.splitlines()}
                return result, {file: offending.get(str(src / file)) for *_, file, _ in chosen}

        result, lines = run(cases)
        self.assertEqual(result.returncode, 1)
        for source, target, form, file, allowed in cases:
            with self.subTest(source=source, target=target, form=form):
                if allowed:
                    self.assertIsNone(lines[file])
                else:
                    self.assertIsNotNone(lines[file], result.stdout)
                    self.assertIn(f":1: {source}/ may not include {target}/", lines[file])
        result, _ = run([case for case in cases if case[4]])
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_an_offence_deep_in_a_subfolder_is_found(self):
        def build(src):
            make_tree(src)
            (src / "ir" / "deep" / "er").mkdir(parents=True)
            (src / "ir" / "deep" / "er" / "x.hpp").write_text('\n\n  #  include "ads/a.hpp"\n')
        result = self.check(build)
        self.assertEqual(result.returncode, 1)
        self.assertIn("x.hpp:3: ir/ may not include ads/", result.stdout)

    def test_an_include_is_judged_by_the_file_it_opens(self):
        # (file, include, the offence expected, or None when the include keeps the layers)
        cases = [
            ("ir/user.cpp", '"../runtime/os/runtime_os_thing.hpp"', "ir/ may not include runtime/os/"),
            ("ir/user.cpp", '"ir/../runtime/os/runtime_os_thing.hpp"',
             "ir/ may not include runtime/os/"),
            ("ir/user.cpp", "<ir/../runtime/os/runtime_os_thing.hpp>",
             "ir/ may not include runtime/os/"),
            ("app/user.cpp", '"cli/app_cli_thing.hpp"', "app/ may not include app/cli/"),
            ("app/cli/user.cpp", '"../app_thing.hpp"', None),
            ("ir/deep/user.cpp", '"../../ads/ads_thing.hpp"', "ir/ may not include ads/"),
            ("ir/user.cpp", '"../src/web/web_thing.hpp"', "ir/ may not include web/"),
            ("ir/user.cpp", '"../../runtime/runtime_thing.hpp"', "climbs out of src/"),
            ("web/user.cpp", '"../../tests/fakes.hpp"', "climbs out of src/"),
            ("ir/user.cpp", '"../platform/platform_thing.hpp"', None),
            ("ir/deep/user.cpp", '"../ir_thing.hpp"', None),
            ("ir/user.cpp", '"./ir_thing.hpp"', None),
            ("ads/user.cpp", '"ir/../platform/platform_thing.hpp"', None),
        ]
        for file, include, offence in cases:
            with self.subTest(file=file, include=include):
                def build(src):
                    make_tree(src)
                    (src / file).parent.mkdir(parents=True, exist_ok=True)
                    (src / file).write_text(f"#include {include}\n")
                result = self.check(build)
                if offence is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(f"{file}:1: ", result.stdout)
                    self.assertIn(offence, result.stdout)

    def test_inline_and_template_files_are_read(self):
        for suffix in (".inl", ".tpp", ".hh", ".cxx"):
            with self.subTest(suffix=suffix):
                def build(src):
                    make_tree(src)
                    (src / "ir" / f"impl{suffix}").write_text('#include "ads/ads_thing.hpp"\n')
                result = self.check(build)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"impl{suffix}:1: ir/ may not include ads/", result.stdout)

    def test_each_missing_layer_folder_is_refused(self):
        for missing in LAYERS:
            with self.subTest(missing=missing):
                kept = [l for l in LAYERS if l != missing and not l.startswith(missing + "/")]
                result = self.check(lambda src: make_tree(src, kept))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{missing}: missing", result.stdout)

    def test_a_missing_source_tree_is_refused(self):
        result = self.check(lambda src: None)
        self.assertEqual(result.returncode, 1)
        self.assertIn("missing", result.stdout)

    def test_a_folder_outside_the_table_is_refused(self):
        def build(src):
            make_tree(src)
            (src / "extras").mkdir()
        result = self.check(build)
        self.assertEqual(result.returncode, 1)
        self.assertIn("extras: not in the layer table", result.stdout)

    def test_a_folder_that_only_holds_layers_takes_no_files_or_other_folders(self):
        cases = [("runtime/loose.cpp", "in no layer"),
                 ("runtime/extras/x.hpp", "runtime/extras: not in the layer table")]
        for file, offence in cases:
            with self.subTest(file=file):
                def build(src):
                    make_tree(src)
                    (src / file).parent.mkdir(parents=True, exist_ok=True)
                    (src / file).write_text("int x;\n")
                result = self.check(build)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(offence, result.stdout)

    def test_the_real_tree_keeps_the_layers(self):
        result = run_checker(CHECKER.parent.parent / "src")
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
