#!/usr/bin/env python3
"""Cases of cmake/unity_hazards.py: which two sources of a target it keeps apart."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "unity_hazards.py")

# (case, first source, second source, whether one of them must compile on its own)
CASES = [
    ("a private function the other calls",
     "namespace {\nint Scale(int v) { return v * 2; }\n}\nint A() { return Scale(1); }\n",
     "long Scale(long v);\nint B() { return Scale(2); }\n", True),
    ("a static function the other calls",
     "static int Clamp(int v) { return v; }\n",
     "int Clamp(long v);\nint B() { return Clamp(1); }\n", True),
    ("a private table of the same name",
     "namespace {\nconstexpr int kTemplate[] = {1, 2};\n}\n",
     "namespace {\nconstexpr int kTemplate[] = {3};\n}\n", True),
    ("a private type alias",
     "namespace {\nusing Clock = int;\n}\n",
     "void F() { Clock c; }\n", True),
    ("a private enum's enumerator",
     "namespace {\nenum Side { Left, Right };\n}\n",
     "int Right = 3;\n", True),
    ("a private lambda variable",
     "namespace {\nconst auto pick = [](int a) { return a; };\n}\n",
     "int G() { return pick(1); }\n", True),
    ("a using-directive the other lacks",
     "using namespace Flags;\nint A() { return 1; }\n",
     "int B() { return 2; }\n", True),
    ("a macro left defined that the other spells",
     "#define LIMIT 4\nint A() { return LIMIT; }\n",
     "int LIMIT_of() { return 1; }\nint B(int LIMIT) { return LIMIT; }\n", True),
    ("a macro undefined again",
     "#define LIMIT 4\nint A() { return LIMIT; }\n#undef LIMIT\n",
     "int B(int LIMIT) { return LIMIT; }\n", False),
    ("test macros and distinct private names",
     "namespace {\nint HelperA() { return 1; }\n}\nTEST(Suite, One) { HelperA(); }\n",
     "namespace {\nint HelperB() { return 2; }\n}\nTEST(Suite, Two) { HelperB(); }\n", False),
    ("a member defined out of its class is not private",
     "static int Local() { return 1; }\nint Widget::Size() const { return Local(); }\n",
     "int Use(Widget& w) { return w.Size(); }\n", False),
    ("a private name after a macro's call without a semicolon",
     "LOGGING_CATEGORY(lcOne, \"one\")\nnamespace {\nconstexpr int STREAM_INDEX = 1;\n}\n",
     "namespace {\nconstexpr int STREAM_INDEX = 2;\n}\n", True),
    ("a using-declaration the other's names meet",
     "namespace {\nusing Panel::State;\n}\n",
     "enum State { On };\n", True),
    ("a private name inside an extern \"C\" block's file",
     "extern \"C\" {\nint c_api(void);\n}\nnamespace {\nconstexpr int kRate = 1;\n}\n",
     "int Rate() { return kRate; }\n", True),
    ("a logging category declared in an anonymous namespace",
     "namespace {\nQ_LOGGING_CATEGORY(lcVotes, \"votes\")\n}\n",
     "namespace {\nQ_LOGGING_CATEGORY(lcVotes, \"other\")\n}\n", True),
    ("the standard's literal namespaces",
     "using namespace std::chrono_literals;\nauto a = 1ms;\n",
     "int B() { return 2; }\n", False),
    ("names in comments and strings",
     "namespace {\nint Scale(int v) { return v; }\n}\n",
     "// Scale the picture\nconst char* s = \"Scale\";\n", False),
]


class UnityHazardsTest(unittest.TestCase):
    def test_cases(self):
        for case, first, second, apart in CASES:
            with self.subTest(case=case), tempfile.TemporaryDirectory() as folder:
                paths = []
                for name, text in (("a.cpp", first), ("b.cpp", second)):
                    path = os.path.join(folder, name)
                    with open(path, "w") as f:
                        f.write(text)
                    paths.append(path)
                listing = os.path.join(folder, "in.txt")
                result = os.path.join(folder, "out.txt")
                with open(listing, "w") as f:
                    f.writelines(f"t\t{p}\n" for p in paths)
                subprocess.run([sys.executable, SCRIPT, listing, result], check=True)
                with open(result) as f:
                    alone = [line.split("\t")[1].strip() for line in f if line.strip()]
                self.assertEqual(len(alone), 1 if apart else 0, alone)

    def test_a_header_macro_that_makes_names_of_the_line_number(self):
        for second, apart in (("#include \"Page.h\"\nPAGE(2)\n", True), ("int B() { return 2; }\n", False)):
            with self.subTest(second=second), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "Page.h"), "w") as f:
                    f.write("#define CAT(a, b) a##b\n#define PAGE(n) \\\n  static int CAT(page_, __LINE__) = n;\n")
                paths = []
                for name, text in (("a.cpp", "#include \"Page.h\"\nPAGE(1)\n"), ("b.cpp", second)):
                    paths.append(os.path.join(folder, name))
                    with open(paths[-1], "w") as f:
                        f.write(text)
                listing = os.path.join(folder, "in.txt")
                result = os.path.join(folder, "out.txt")
                with open(listing, "w") as f:
                    f.writelines(f"t\t{p}\n" for p in paths)
                subprocess.run([sys.executable, SCRIPT, listing, result, folder], check=True)
                with open(result) as f:
                    alone = [line for line in f if line.strip()]
                self.assertEqual(len(alone), 1 if apart else 0, alone)

    def test_sources_of_other_targets_never_clash(self):
        with tempfile.TemporaryDirectory() as folder:
            a = os.path.join(folder, "a.cpp")
            b = os.path.join(folder, "b.cpp")
            with open(a, "w") as f:
                f.write("namespace {\nint Scale(int v) { return v; }\n}\n")
            with open(b, "w") as f:
                f.write("int Scale(long v);\nint B() { return Scale(2); }\n")
            listing = os.path.join(folder, "in.txt")
            result = os.path.join(folder, "out.txt")
            with open(listing, "w") as f:
                f.write(f"one\t{a}\ntwo\t{b}\n")
            subprocess.run([sys.executable, SCRIPT, listing, result], check=True)
            with open(result) as f:
                self.assertEqual(f.read().strip(), "")


if __name__ == "__main__":
    unittest.main()
