#!/usr/bin/env python3
"""Tests of scripts/mutate: which faults it makes and where it makes none,
the list of equivalent mutants, and the copy of the work tree it works in
(the developer's files are never touched)."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "mutate")
loader = importlib.machinery.SourceFileLoader("mutate", SCRIPT)
mutate = importlib.util.module_from_spec(importlib.util.spec_from_loader("mutate", loader))
loader.exec_module(mutate)


def mutants_of(code, ops=None):
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(code)
    try:
        _, found = mutate.find_mutants(f.name, "x.cpp", ops or mutate.ALL_OPS, {})
    finally:
        os.unlink(f.name)
    return found


def changes(code, ops=None):
    return sorted(code[:m.start] + m.repl + code[m.end:] for m in mutants_of(code, ops))


class Faults(unittest.TestCase):
    def test_each_kind_where_it_belongs(self):
        cases = [
            ("int f(int a, int b) { return a < b; }\n", ["rel"], ["int f(int a, int b) { return a <= b; }\n"]),
            ("bool f(int a) { return a == 2; }\n", ["eq"], ["bool f(int a) { return a != 2; }\n"]),
            ("bool f(bool a, bool b) { return a && b; }\n", ["logic"],
             ["bool f(bool a, bool b) { return a || b; }\n"]),
            ("int f() { return 7; }\n", ["lit"], ["int f() { return 8; }\n"]),
            ("int f(int a) { return a + 1; }\n", ["arith"], ["int f(int a) { return a - 1; }\n"]),
            ("void g();\nvoid f() { g(); }\n", ["call"], ["void g();\nvoid f() { {} }\n"]),
        ]
        for code, ops, want in cases:
            with self.subTest(code=code):
                self.assertEqual(changes(code, ops), want)

    def test_nothing_in_comments_strings_preprocessor_or_declarations(self):
        code = ('#include <vector>\n#define N 3\n// a < b + 1 == 2\n'
                'const char* s = "a < b + 1";\nchar c = \'<\';\n'
                'static_assert(sizeof(int) == 4);\nint table[4];\nstd::vector<int> v;\n'
                'bool operator==(const P&) const = default;\n')
        self.assertEqual(mutants_of(code, ["rel", "eq", "arith", "logic"]), [])

    def test_pointer_and_template_spelling_is_no_operator(self):
        code = "void f(int* p, int& r) { std::vector<int> v; int x = -r; }\n"
        self.assertEqual(mutants_of(code, ["arith", "rel", "bit"]), [])


class Equivalents(unittest.TestCase):
    def test_entries_and_every_occurrence(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# comment\n\nsrc/a.cpp: `<` -> `<=`\n  in: if (a < b) return;\n"
                    "  why: a and b are never equal here,\n  as the caller checks\n"
                    "src/b.cpp: `+` -> `-` #*\n  in: x = a + 0 + 0;\n  why: adding 0\n")
        old = mutate.EQUIV_FILE
        mutate.EQUIV_FILE = f.name
        try:
            entries = mutate.read_equivalents()
        finally:
            mutate.EQUIV_FILE = old
            os.unlink(f.name)
        self.assertEqual(entries["src/a.cpp\x00if (a < b) return;\x00`<` -> `<=`"],
                         "a and b are never equal here, as the caller checks")
        m = mutate.Mutant("src/b.cpp", 1, 0, 0, "", "arith", "+", "`+` -> `-` #2")
        m.code, m.key = "x = a + 0 + 0;", "not listed as such"
        self.assertTrue(mutate.equivalent(m, entries))
        m.path = "src/c.cpp"
        self.assertFalse(mutate.equivalent(m, entries))


class WorkTreeCopy(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, "root")
        self.tree = os.path.join(self.tmp.name, "root", "build", "mutate", "tree")
        os.makedirs(os.path.join(self.root, "src"))
        run = lambda *a: subprocess.run(["git", "-C", self.root, *a], check=True,  # noqa: E731
                                        capture_output=True)
        run("init", "-q")
        self.write("src/a.cpp", "int a;\n")
        self.write("src/b.h", "int b;\n")
        self.write(".gitignore", "/build/\n*.o\n")
        run("add", ".")
        run("-c", "user.email=t@t", "-c", "user.name=t", "commit", "-qm", "x")
        self.write("src/new.cpp", "int n;\n")  # untracked, not ignored: copied
        self.write("src/x.o", "junk")         # ignored: not copied

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        p = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w") as f:
            f.write(text)

    def copied(self):
        out = {}
        for base, _, names in os.walk(self.tree):
            for nm in names:
                p = os.path.join(base, nm)
                with open(p) as f:
                    out[os.path.relpath(p, self.tree)] = f.read()
        return out

    def test_the_copy_follows_the_work_tree_and_keeps_what_did_not_change(self):
        mutate.sync_tree(self.root, self.tree)
        self.assertEqual(self.copied(), {"src/a.cpp": "int a;\n", "src/b.h": "int b;\n",
                                         ".gitignore": "/build/\n*.o\n", "src/new.cpp": "int n;\n"})
        # A mutant left in the copy by a run that was killed is put back;
        # an edit reaches the copy; a file removed goes.
        with open(os.path.join(self.tree, "src/a.cpp"), "w") as f:
            f.write("int a = 1;\n")
        self.write("src/new.cpp", "int n = 2;\n")
        os.unlink(os.path.join(self.root, "src", "b.h"))
        self.assertEqual(mutate.sync_tree(self.root, self.tree), 3)
        self.assertEqual(self.copied()["src/a.cpp"], "int a;\n")
        self.assertEqual(self.copied()["src/new.cpp"], "int n = 2;\n")
        self.assertNotIn("src/b.h", self.copied())
        self.write("src/b.h", "int b;\n")
        mutate.sync_tree(self.root, self.tree)
        unchanged = os.stat(os.path.join(self.tree, "src/a.cpp")).st_mtime_ns
        self.assertEqual(mutate.sync_tree(self.root, self.tree), 0)
        self.assertEqual(os.stat(os.path.join(self.tree, "src/a.cpp")).st_mtime_ns, unchanged)

    def test_a_mutant_goes_into_the_copy_only_and_comes_out_again(self):
        mutate.sync_tree(self.root, self.tree)
        mutate.TREE = self.tree
        path = os.path.join(self.tree, "src", "a.cpp")
        swap = mutate.Swap()
        swap.put(path, "int a = 99;\n")
        with open(os.path.join(self.root, "src", "a.cpp")) as f:
            self.assertEqual(f.read(), "int a;\n")
        with open(path) as f:
            self.assertEqual(f.read(), "int a = 99;\n")
        swap.back(path, "int a;\n")
        with open(path) as f:
            self.assertEqual(f.read(), "int a;\n")


if __name__ == "__main__":
    unittest.main(verbosity=1)
