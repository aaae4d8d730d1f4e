#!/usr/bin/env python3
"""Finds the sources that a unity build must compile on their own.

A unity file includes several sources of one target one after another, so what
one source keeps to itself reaches the sources after it:
  - a name private to the file (a member of an anonymous namespace, a static
    function or variable at namespace scope, an enumerator of an enum in an
    anonymous namespace) can become the better overload, or the name found, for
    a call or a use in a later source;
  - a using-directive at namespace scope makes a namespace's names visible to
    the later sources;
  - a macro that is still defined at the end of the file rewrites the later
    sources;
  - a macro that makes a name of the line number (__LINE__) makes the same
    name in two sources that use it on the same line (__COUNTER__ does not).
Which sources share a unity file depends on their order and the batch size,
so this check is pairwise over every two sources of a target, whatever their
order: a source whose private name is an identifier of another source, whose
using-directive another source lacks, or whose macro another source spells,
is reported, and so are the sources such a name would reach, until no such
pair is left among the sources that stay in the unity files (the one with the
most such pairs goes first).

Input (argument 1): lines "<target>\\t<source>" (absolute paths, C and C++);
argument 3, when given, the source root, whose headers are searched for the
macros of the last kind.
Output (argument 2): lines "<target>\\t<source>" for the sources to compile on
their own, with the reason on stderr when TESSALY_UNITY_VERBOSE is set.
"""
import collections
import os
import re
import sys

KEYWORDS = set("""
alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class
concept const consteval constexpr constinit const_cast continue co_await co_return
co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept
nullptr operator private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while final override Q_OBJECT Q_GADGET Q_SIGNALS Q_SLOTS Q_EMIT
""".split())

# Macros that declare a name: their first argument.
DECLARING_MACROS = {"Q_LOGGING_CATEGORY", "Q_DECLARE_LOGGING_CATEGORY", "Q_GLOBAL_STATIC"}

TOKEN = re.compile(r"[A-Za-z_][A-Za-z_0-9]*|::|->|\"\"|[{}()\[\];=<>,:&*~]|\S")


def strip(text):
    """The text without comments, string and character literals (kept as
    spaces, so that tokens stay apart), and preprocessor lines, which are
    returned separately."""
    out = []
    directives = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start:
            j = i
            while j < n and text[j] in " \t":
                j += 1
            if j < n and text[j] == "#":
                # A directive runs to the end of the line, with continuations.
                k = j
                parts = []
                while k < n:
                    e = text.find("\n", k)
                    if e < 0:
                        e = n
                    parts.append(text[k:e])
                    if e > k and text[e - 1] == "\\":
                        k = e + 1
                        continue
                    k = e
                    break
                directive = " ".join(p.rstrip("\\") for p in parts)
                directive = re.sub(r"/\*.*?\*/|//.*$", " ", directive)
                directives.append(directive)
                out.append("\n")
                i = k + 1
                line_start = True
                continue
        line_start = False
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
        elif text.startswith("//", i):
            e = text.find("\n", i)
            i = n if e < 0 else e
        elif text.startswith("/*", i):
            e = text.find("*/", i + 2)
            i = n if e < 0 else e + 2
            out.append(" ")
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append(' "" ')
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and re.match(r"[0-9]", text[i - 1]):
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(' "" ')
        else:
            out.append(c)
            i += 1
    return "".join(out), directives


def line_macros(directives):
    """The macros among directives that make names of the line number."""
    found = set()
    for d in directives:
        m = re.match(r"#\s*define\s+([A-Za-z_][A-Za-z_0-9]*)(.*)", d)
        if m and "__LINE__" in m.group(2):
            found.add(m.group(1))
    return found


def header_line_macros(root):
    """The macros of the tree's headers that make names of the line number."""
    found = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith((".h", ".hpp")):
                try:
                    with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                        text = f.read()
                except OSError:
                    continue
                if "__LINE__" in text:
                    found |= line_macros(strip(text)[1])
    return found


def macros_left(directives):
    """The macros a file defines and does not undefine again."""
    defined = []
    for d in directives:
        m = re.match(r"#\s*define\s+([A-Za-z_][A-Za-z_0-9]*)", d)
        if m:
            defined.append(m.group(1))
            continue
        m = re.match(r"#\s*undef\s+([A-Za-z_][A-Za-z_0-9]*)", d)
        if m and m.group(1) in defined:
            defined = [x for x in defined if x != m.group(1)]
    return set(defined)


class Scanner:
    """Walks the tokens of a file at namespace scope and collects the names
    private to it and its using-directives."""

    def __init__(self, tokens):
        self.t = tokens
        self.i = 0
        self.private = set()
        self.directives = set()

    def skip_balanced(self):
        """From an opening bracket to just past its partner."""
        pairs = {"{": "}", "(": ")", "[": "]"}
        stack = [pairs[self.t[self.i]]]
        self.i += 1
        while self.i < len(self.t) and stack:
            tok = self.t[self.i]
            if tok in pairs:
                stack.append(pairs[tok])
            elif stack and tok == stack[-1]:
                stack.pop()
            self.i += 1

    def scope(self, private):
        """Statements until the closing brace of this namespace (or the end)."""
        while self.i < len(self.t):
            if self.t[self.i] == "}":
                self.i += 1
                return
            self.statement(private)

    def statement(self, private):
        t = self.t
        start = self.i
        if t[self.i] == ";":
            self.i += 1
            return
        head = []
        angle = 0
        name = None
        while self.i < len(t):
            tok = t[self.i]
            if tok == "namespace" and not head:
                # namespace [a::b] { ... } or namespace x = y;
                self.i += 1
                names = []
                while self.i < len(t) and t[self.i] not in ("{", ";", "="):
                    if re.match(r"[A-Za-z_]", t[self.i]):
                        names.append(t[self.i])
                    self.i += 1
                if self.i < len(t) and t[self.i] == "=":
                    if private and names:
                        self.private.add(names[-1])
                    while self.i < len(t) and t[self.i] != ";":
                        self.i += 1
                    self.i += 1
                    return
                self.i += 1
                self.scope(private or not names)
                return
            if tok == "extern" and not head and self.i + 2 < len(t) and t[self.i + 1] == '""' and t[self.i + 2] == "{":
                self.i += 3
                self.scope(private)
                return
            if tok == "using" and not head:
                j = self.i + 1
                if j < len(t) and t[j] == "namespace":
                    words = []
                    j += 1
                    while j < len(t) and t[j] != ";":
                        words.append(t[j])
                        j += 1
                    used = "".join(words)
                    # The standard's literal namespaces only add literal
                    # suffixes, which no other name can mean.
                    if not re.fullmatch(r"(::)?std::(literals(::\w+)?|\w+_literals)", used):
                        self.directives.add(used)
                    self.i = j + 1
                    return
                if j + 1 < len(t) and t[j + 1] == "=" and private:
                    self.private.add(t[j])
                elif j + 1 < len(t) and t[j + 1] != "=":
                    # A using-declaration (using a::b;) brings its name to
                    # every later source, even at file scope.
                    k = j
                    while k < len(t) and t[k] != ";":
                        k += 1
                    if k > j and re.match(r"[A-Za-z_]", t[k - 1]):
                        self.private.add(t[k - 1])
                while self.i < len(t) and t[self.i] != ";":
                    if t[self.i] in "{([":
                        self.skip_balanced()
                    else:
                        self.i += 1
                self.i += 1
                return
            if tok in ("class", "struct", "union", "enum") and angle == 0:
                # A type: its name, then its body and the declarators after it.
                j = self.i + 1
                if j < len(t) and t[j] in ("class", "struct"):
                    j += 1
                while j < len(t) and t[j] in ("alignas", "[", "]", "(", ")"):
                    j += 1
                type_name = t[j] if j < len(t) and re.match(r"[A-Za-z_]", t[j]) else None
                is_private = private or "static" in head
                while j < len(t) and t[j] not in ("{", ";"):
                    j += 1
                if type_name and is_private and (j >= len(t) or t[j] == "{"):
                    self.private.add(type_name)
                if j < len(t) and t[j] == "{":
                    body_start = j
                    self.i = j
                    self.skip_balanced()
                    if tok == "enum" and is_private:
                        self.enumerators(body_start + 1, self.i - 1)
                    # Declarators after the body: "} name;"
                    while self.i < len(t) and t[self.i] != ";":
                        if is_private and re.match(r"[A-Za-z_]", t[self.i]) and t[self.i] not in KEYWORDS:
                            self.private.add(t[self.i])
                        if t[self.i] in "{([":
                            self.skip_balanced()
                        else:
                            self.i += 1
                    self.i += 1
                    return
                self.i = j + 1
                return
            if tok == "template" and self.i + 1 < len(t) and t[self.i + 1] == "<":
                # Skip the parameter list.
                depth = 0
                self.i += 1
                while self.i < len(t):
                    if t[self.i] == "<":
                        depth += 1
                    elif t[self.i] == ">":
                        depth -= 1
                        if depth == 0:
                            self.i += 1
                            break
                    elif t[self.i] in "({[":
                        self.skip_balanced()
                        continue
                    self.i += 1
                continue
            if tok == "<":
                angle += 1
            elif tok == ">" and angle:
                angle -= 1
            elif angle == 0 and tok in ("(", "=", "[", "{", ";", ":") and name is None and tok != ":":
                name = self.declared(head)
                if name and tok == "(" and len(head) == 1 and re.fullmatch(r"[A-Z][A-Z0-9_]*", name):
                    # A macro's call (TEST, Q_LOGGING_CATEGORY), not a name: a
                    # body may follow, a semicolon need not.
                    if name in DECLARING_MACROS and private and self.i + 1 < len(t) \
                            and re.match(r"[A-Za-z_]", t[self.i + 1]):
                        self.private.add(t[self.i + 1])
                    self.skip_balanced()
                    if self.i < len(t) and t[self.i] == "{":
                        self.skip_balanced()
                    elif self.i < len(t) and t[self.i] == ";":
                        self.i += 1
                    return
                is_private = private or "static" in head
                if name and is_private:
                    self.private.add(name)
                break
            head.append(tok)
            self.i += 1
        # The rest of the statement: a function body ends it, otherwise a ';'.
        function_like = self.i < len(t) and t[self.i] == "("
        while self.i < len(t):
            tok = t[self.i]
            if tok == ";":
                self.i += 1
                return
            if tok == "{":
                self.skip_balanced()
                if function_like and not self.after_initializer(start):
                    return
                continue
            if tok in "([":
                self.skip_balanced()
                continue
            if tok == "}":
                # The end of the enclosing scope: leave it to the caller.
                return
            if tok == "," and name is not None and (private or "static" in head):
                j = self.i + 1
                while j < len(t) and t[j] in ("*", "&"):
                    j += 1
                if j < len(t) and re.match(r"[A-Za-z_]", t[j]) and j + 1 < len(t) and t[j + 1] in ("=", "{", "[", ";", ",", "("):
                    self.private.add(t[j])
            self.i += 1

    def after_initializer(self, start):
        """Whether the statement since start holds '=' before its first '(' at
        depth 0 (a variable whose initializer holds braces, e.g. a lambda)."""
        depth = 0
        for tok in self.t[start:self.i]:
            if tok in "([{":
                depth += 1
            elif tok in ")]}":
                depth -= 1
            elif tok == "=" and depth == 0:
                return True
        return False

    @staticmethod
    def declared(head):
        """The name a declaration head declares: its last identifier, unless
        qualified (a member defined out of its class) or an operator."""
        for k in range(len(head) - 1, -1, -1):
            tok = head[k]
            if tok == "operator" or (k > 0 and head[k - 1] == "operator"):
                return None
            if re.match(r"[A-Za-z_]", tok) and tok not in KEYWORDS:
                if k > 0 and head[k - 1] == "::":
                    return None
                return tok
            if tok in (")", "]"):
                return None
        return None

    def enumerators(self, begin, end):
        expect = True
        depth = 0
        for tok in self.t[begin:end]:
            if tok in "([{":
                depth += 1
            elif tok in ")]}":
                depth -= 1
            elif depth == 0 and tok == ",":
                expect = True
            elif depth == 0 and expect and re.match(r"[A-Za-z_]", tok):
                self.private.add(tok)
                expect = False


def analyse(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    code, directives = strip(text)
    tokens = TOKEN.findall(code)
    scanner = Scanner(tokens)
    while scanner.i < len(tokens):
        before = scanner.i
        if tokens[scanner.i] == "}":
            scanner.i += 1
            continue
        scanner.statement(False)
        if scanner.i == before:
            scanner.i += 1
    identifiers = {tok for tok in tokens if re.match(r"[A-Za-z_]", tok)}
    for d in directives:
        # Macros and conditions name identifiers too.
        if not re.match(r"#\s*include", d):
            identifiers.update(re.findall(r"[A-Za-z_][A-Za-z_0-9]*", d))
    return {
        "line_macros": line_macros(directives),
        "private": scanner.private - KEYWORDS,
        "directives": scanner.directives,
        "macros": macros_left(directives),
        "identifiers": identifiers,
    }


def hazards(files, info, by_line):
    """(a, b, why) for every pair where a's own names reach b."""
    found = []
    for a in files:
        ia = info[a]
        for b in files:
            if a == b:
                continue
            ib = info[b]
            made = (by_line | ia["line_macros"]) & ia["identifiers"]
            if made and (by_line | ib["line_macros"]) & ib["identifiers"]:
                found.append((a, b, "names made of the line number (" + ", ".join(sorted(made)[:3]) + ")"))
            shared = ia["private"] & ib["identifiers"]
            if shared:
                found.append((a, b, "private name " + ", ".join(sorted(shared)[:3])))
            missing = ia["directives"] - ib["directives"]
            if missing:
                found.append((a, b, "using namespace " + ", ".join(sorted(missing))))
            spelled = ia["macros"] & ib["identifiers"]
            if spelled:
                found.append((a, b, "macro " + ", ".join(sorted(spelled)[:3])))
    return found


def main():
    targets = collections.OrderedDict()
    with open(sys.argv[1]) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, source = line.split("\t", 1)
            targets.setdefault(target, []).append(source)
    verbose = os.environ.get("TESSALY_UNITY_VERBOSE")
    by_line = header_line_macros(sys.argv[3]) if len(sys.argv) > 3 else set()
    cache = {}
    out = []
    for target, sources in targets.items():
        files = [s for s in sources if os.path.isfile(s) and re.search(r"\.(c|cc|cpp|cxx)$", s)]
        for s in files:
            if s not in cache:
                cache[s] = analyse(s)
        found = hazards(files, cache, by_line)
        kept = set(files)
        # Take out the source with the most pairs until none is left.
        while True:
            live = [(a, b, why) for a, b, why in found if a in kept and b in kept]
            if not live:
                break
            count = collections.Counter()
            for a, b, _ in live:
                count[a] += 1
                count[b] += 1
            worst = max(sorted(count), key=lambda s: count[s])
            kept.discard(worst)
            out.append((target, worst))
            if verbose:
                whys = sorted({why for a, b, why in live if worst in (a, b)})
                sys.stderr.write(f"unity: {target}: {os.path.relpath(worst)} on its own ({'; '.join(whys)[:200]})\n")
    with open(sys.argv[2], "w") as f:
        for target, source in out:
            f.write(f"{target}\t{source}\n")


if __name__ == "__main__":
    main()
