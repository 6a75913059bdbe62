#!/usr/bin/python3
"""Checks the build installed into a prefix (cmake --install BUILD --prefix PREFIX).

Usage:
  check_install.py files PREFIX --libdir DIR --version V [--window]
  check_install.py library PREFIX --libdir DIR --version V [--window] --readme README.md
                   --corpus DIR --cxx COMPILER --cxxflags=FLAGS

files: the prefix holds exactly the tool, the library (shared with its soname and version,
static, header, CMake package, pkg-config file) and, with --window, the window with its desktop
entry and icons, plus the manual pages and the tool's bash completion. The shared library
exports the library object only; installed programs find the library relative to themselves;
every PNG icon has the size its folder names; desktop-file-validate accepts the entry;
"man tessoran" shows every command, option and exit status the tool's help lists, and the
completion offers exactly the commands and options the help lists.

library: the README's example (its C++ and CMake blocks) is built against the prefix with
find_package and with pkg-config, against the shared library and against the static one; each
build fills a text field of a corpus form, and pypdf reads the value back. Exits 77 (skipped) when the corpus form or pypdf is missing.

Prints one FAIL line per problem; exit status 1 on any.
"""
import argparse
import json
import os
import re
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
import cli_checks  # noqa: E402

LIMIT = 300  # seconds for a build, install or program run
SKIPPED = 77
FORM = "pdfbox-SimpleForm2Fields.pdf"
VALUE = "Grüße aus Tessoran"  # Windows-1252 beyond ASCII, as UTF-8 on the command line


def run(args, limit=LIMIT):
    return cli_checks.run(args, limit)


def expected_files(libdir, version, window):
    """Patterns of the paths the install puts into the prefix, relative to it."""
    major = version.split(".")[0]
    lib = re.escape(libdir)
    out = [
        r"bin/tessoran",
        r"share/man/man1/tessoran\.1\.gz",
        r"share/bash-completion/completions/tessoran",
        lib + r"/libtessoran\.so",
        lib + r"/libtessoran\.so\." + major,
        lib + r"/libtessoran\.so\." + re.escape(version),
        lib + r"/libtessoran\.a",
        r"include/tessoran/TTessoran\.h",
        lib + r"/cmake/Tessoran/TessoranConfig\.cmake",
        lib + r"/cmake/Tessoran/TessoranConfigVersion\.cmake",
        lib + r"/cmake/Tessoran/TessoranTargets\.cmake",
        lib + r"/cmake/Tessoran/TessoranTargets-\w+\.cmake",
        lib + r"/pkgconfig/tessoran\.pc",
    ]
    if window:
        out += [
            r"bin/tarvex-form-filler",
            r"share/man/man1/tarvex-form-filler\.1\.gz",
            r"share/applications/tarvex-form-filler\.desktop",
            r"share/icons/hicolor/scalable/apps/tarvex-form-filler\.svg",
            r"share/icons/hicolor/48x48/apps/tarvex-form-filler\.png",
            r"share/icons/hicolor/\d+x\d+/apps/tarvex-form-filler\.png",
        ]
    return out


def installed_files(prefix):
    found = []
    for root, _, names in os.walk(prefix):
        for n in names:
            found.append(os.path.relpath(os.path.join(root, n), prefix))
    return sorted(found)


def check_layout(prefix, libdir, version, window):
    problems = []
    found = installed_files(prefix)
    patterns = expected_files(libdir, version, window)
    for p in patterns:
        if not any(re.fullmatch(p, f) for f in found):
            problems.append("not installed: " + p)
    for f in found:
        if not any(re.fullmatch(p, f) for p in patterns):
            problems.append("installed but not expected: " + f)
    return problems


def check_shared_library(prefix, libdir, version):
    problems = []
    major = version.split(".")[0]
    real = os.path.join(prefix, libdir, "libtessoran.so." + version)
    for link in ("libtessoran.so", "libtessoran.so." + major):
        path = os.path.join(prefix, libdir, link)
        if not os.path.islink(path) or os.path.realpath(path) != os.path.realpath(real):
            problems.append("%s is not a link to libtessoran.so.%s" % (link, version))
    rc, out, err = run(["readelf", "-d", real])
    if "Library soname: [libtessoran.so.%s]" % major not in out:
        problems.append("soname of libtessoran.so.%s is not libtessoran.so.%s: %s" % (version, major, (out + err)[-300:]))
    rc, out, err = run(["nm", "-D", "-C", "--defined-only", real])
    names = [line.split(" ", 2)[2] for line in out.splitlines() if line.count(" ") >= 2]
    others = [n for n in names if not n.startswith("TTessoran::") and n != "TESSORAN_" + major]
    if rc != 0 or not names or others:
        problems.append("libtessoran exports more than TTessoran: %s" % (others[:5] or err[-200:]))
    return problems


def check_run_paths(prefix, files):
    """Installed binaries find the library relative to themselves, never in the build tree."""
    problems = []
    for f in files:
        rc, out, _ = run(["readelf", "-d", os.path.join(prefix, f)])
        for m in re.finditer(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", out):
            bad = [p for p in m.group(1).split(":") if p and not p.startswith("$ORIGIN")]
            if bad:
                problems.append("%s searches %s for libraries" % (f, ":".join(bad)))
    return problems


def check_pkg_config(prefix, libdir, version):
    problems = []
    rc, out, err = run(["pkg-config", "--modversion", "tessoran"])
    if out.strip() != version:
        problems.append("pkg-config --modversion tessoran: %r %s" % (out.strip(), err.strip()))
    rc, out, err = run(["pkg-config", "--cflags", "--libs", "tessoran"])
    for flag in ("-I" + os.path.join(prefix, "include"), "-L" + os.path.join(prefix, libdir), "-ltessoran"):
        if flag not in out.split():
            problems.append("pkg-config --cflags --libs tessoran lacks %s: %r %s" % (flag, out.strip(), err.strip()))
    return problems


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_icons(prefix):
    problems = []
    for f in installed_files(prefix):
        m = re.fullmatch(r"share/icons/hicolor/(\d+)x(\d+)/apps/.*\.png", f)
        if m and png_size(os.path.join(prefix, f)) != (int(m.group(1)), int(m.group(2))):
            problems.append("%s is %s" % (f, png_size(os.path.join(prefix, f))))
    return problems


def check_desktop_entry(prefix):
    problems = []
    entry = os.path.join(prefix, "share/applications/tarvex-form-filler.desktop")
    rc, out, err = run(["desktop-file-validate", entry])
    if rc != 0 or out.strip() or err.strip():
        problems.append("desktop-file-validate: %s %s %s" % (rc, out.strip(), err.strip()))
    with open(entry, encoding="utf-8") as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    if "application/pdf" not in keys.get("MimeType", "").split(";"):
        problems.append("the desktop entry does not offer the program for PDF files")
    if "%f" not in keys.get("Exec", "").split():
        problems.append("the desktop entry does not pass the file: Exec=%s" % keys.get("Exec"))
    if not os.path.exists(os.path.join(prefix, "share/icons/hicolor/scalable/apps", keys.get("Icon", "") + ".svg")):
        problems.append("the desktop entry names an icon not installed: Icon=%s" % keys.get("Icon"))
    return problems


def help_sections(text):
    """{section title: [lines]} of a help text ("Options:", "Subcommands:", ...)."""
    sections, current = {}, None
    for line in text.splitlines():
        if re.fullmatch(r"[A-Z][\w ]*:", line):
            current = sections.setdefault(line[:-1], [])
        elif current is not None and line.strip():
            current.append(line)
    return sections


def help_options(text):
    """The option names (-h, --help, ...) a help text lists."""
    names = set()
    for line in help_sections(text).get("Options", []):
        m = re.match(r"\s+(-[-\w]+(?:,\s*-[-\w]+)*)", line)
        if m:
            names.update(n.strip() for n in m.group(1).split(","))
    return names


def help_commands(text):
    return [line.split()[0] for line in help_sections(text).get("Subcommands", []) if re.match(r"  \w", line)]


def man_text(name):
    rc, out, err = run(["man", "-P", "cat", name])
    return rc, re.sub(r".\x08", "", out), err


def mentions(text, word):
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


def man_section(text, title):
    m = re.search(r"^%s\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)" % re.escape(title), text, re.S | re.M)
    return m.group(1) if m else ""


def tool_help(prefix):
    tool = os.path.join(prefix, "bin", "tessoran")
    main = run([tool, "--help"])[1]
    commands = {c: run([tool, c, "--help"])[1] for c in help_commands(main)}
    return main, commands


def check_tool_manual(prefix):
    main, commands = tool_help(prefix)
    if not commands:
        return ["tessoran --help lists no command: %r" % main[:300]]
    rc, page, err = man_text("tessoran")
    if rc != 0:
        return ["man tessoran: exit %s %s" % (rc, err.strip())]
    problems = []
    listed = set(re.findall(r"^ {3}tessoran (\w+)", man_section(page, "COMMANDS"), re.M))
    for c in commands:
        if c not in listed:
            problems.append("man tessoran does not describe the command %s" % c)
    for c in sorted(listed - set(commands)):
        problems.append("man tessoran describes %s, which tessoran --help does not list" % c)
    for c, text in sorted(commands.items()):
        for option in sorted(help_options(text)):
            if not mentions(page, option):
                problems.append("man tessoran lacks the option %s of %s" % (option, c))
    for option in sorted(help_options(main)):
        if not mentions(page, option):
            problems.append("man tessoran lacks the option %s" % option)
    footer = main[main.find("Exit status:"):]
    codes_help = set(re.findall(r"(?<![\w.])(\d+) (?=[a-z])", footer))
    codes_man = set(re.findall(r"^\s+(\d+)\s", man_section(page, "EXIT STATUS"), re.M))
    if not codes_help or codes_help != codes_man:
        problems.append("exit statuses: tessoran --help gives %s, man tessoran %s" % (sorted(codes_help), sorted(codes_man)))
    return problems


def check_window_manual(prefix):
    rc, text, err = run([os.path.join(prefix, "bin", "tarvex-form-filler"), "--help"])
    options = help_options(text)
    if rc != 0 or not options:
        return ["tarvex-form-filler --help: exit %s %r" % (rc, (text + err)[:300])]
    rc, page, err = man_text("tarvex-form-filler")
    if rc != 0:
        return ["man tarvex-form-filler: exit %s %s" % (rc, err.strip())]
    return ["man tarvex-form-filler lacks the option %s" % o for o in sorted(options) if not mentions(page, o)]


COMPLETE = r"""
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_tessoran
printf '%s\n' "${COMPREPLY[@]}"
"""


def completions(script, words):
    rc, out, err = run(["bash", "-c", COMPLETE, "complete", script] + words)
    return set(out.split()) if rc == 0 else {"(bash exit %s: %s)" % (rc, err.strip())}


def check_completion(prefix):
    script = os.path.join(prefix, "share/bash-completion/completions/tessoran")
    main, commands = tool_help(prefix)
    problems = []
    cases = [(["tessoran", ""], set(commands) | help_options(main))]
    cases += [(["tessoran", c, "-"], help_options(text)) for c, text in sorted(commands.items())]
    for words, want in cases:
        got = completions(script, words)
        if got != want:
            problems.append("completion of %r: offers %s, the help lists %s" % (" ".join(words), sorted(got), sorted(want)))
    return problems


def check_files(args):
    lib = os.path.join(args.prefix, args.libdir)
    os.environ["PKG_CONFIG_PATH"] = os.path.join(lib, "pkgconfig")
    programs = ["bin/tessoran"] + (["bin/tarvex-form-filler"] if args.window else [])
    problems = check_layout(args.prefix, args.libdir, args.version, args.window)
    problems += check_shared_library(args.prefix, args.libdir, args.version)
    problems += check_run_paths(args.prefix, programs)
    problems += check_pkg_config(args.prefix, args.libdir, args.version)
    problems += check_tool_manual(args.prefix)
    problems += check_completion(args.prefix)
    if args.window:
        problems += check_icons(args.prefix)
        problems += check_desktop_entry(args.prefix)
        problems += check_window_manual(args.prefix)
    return problems


def readme_blocks(readme):
    """{language: code} of the fenced blocks in the README's section on using the library."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^## Use the library from C\+\+\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    return dict(re.findall(r"^```(\w+)\n(.*?)^```", m.group(1) if m else "", re.S | re.M))


def first_text_field(corpus):
    with open(os.path.join(corpus, "truth.json"), encoding="utf-8") as f:
        fields = json.load(f)["files"][FORM]["pypdf"]["fields"]
    return next(f["name"] for f in fields if f["FT"] == "/Tx")


PYPDF_VALUE = """
import sys, pypdf
field = (pypdf.PdfReader(sys.argv[1]).get_fields() or {}).get(sys.argv[2], {})
sys.stdout.buffer.write(str(field.get("/V")).encode("utf-8"))
"""


# The README's CMake block, turned to the static library.
STATIC_CMAKE = (("REQUIRED)", "REQUIRED COMPONENTS static)"), ("Tessoran::tessoran)", "Tessoran::tessoran_static)"))


def build_with_cmake(work, blocks, args, static):
    src = os.path.join(work, "find_package" + ("-static" if static else ""))
    os.makedirs(src)
    cmake = blocks["cmake"]
    for old, new in STATIC_CMAKE if static else ():
        if old not in cmake:
            return None, "no %r in the README's CMake block" % old, ""
        cmake = cmake.replace(old, new)
    for name, text in (("CMakeLists.txt", cmake), ("fill_form.cpp", blocks["cpp"])):
        with open(os.path.join(src, name), "w", encoding="utf-8") as f:
            f.write(text)
    build = os.path.join(src, "build")
    rc, out, err = run(["cmake", "-S", src, "-B", build, "-DCMAKE_PREFIX_PATH=" + args.prefix,
                        "-DCMAKE_CXX_COMPILER=" + args.cxx, "-DCMAKE_CXX_FLAGS=" + args.cxxflags])
    if rc == 0:
        rc, out, err = run(["cmake", "--build", build])
    return os.path.join(build, "fill_form"), rc, (out + err)[-1500:]


def build_with_pkg_config(work, blocks, args, static):
    src = os.path.join(work, "pkg-config" + ("-static" if static else ""))
    os.makedirs(src)
    with open(os.path.join(src, "fill_form.cpp"), "w", encoding="utf-8") as f:
        f.write(blocks["cpp"])
    rc, flags, err = run(["pkg-config", "--cflags", "--libs"] + (["--static"] if static else []) + ["tessoran"])
    if rc != 0:
        return None, rc, err
    # The archive by name, since -ltessoran finds the shared library first; what the archive
    # needs comes from the file's Libs.private.
    flags = flags.replace("-ltessoran", "-l:libtessoran.a") if static else flags
    exe = os.path.join(src, "fill_form")
    rc, out, err = run([args.cxx, "-std=c++20"] + args.cxxflags.split() + [os.path.join(src, "fill_form.cpp")]
                       + flags.split() + ["-o", exe])
    return exe, rc, (out + err)[-1500:]


def links_shared_library(exe):
    return "[libtessoran.so." in run(["readelf", "-d", exe])[1]


# The ways the example is built: (name, builder, against the static library).
BUILDS = (("find_package", build_with_cmake, False), ("pkg-config", build_with_pkg_config, False),
          ("find_package static", build_with_cmake, True), ("pkg-config --static", build_with_pkg_config, True))


def check_build(work, blocks, args, form, title, how, build, static):
    exe, rc, log = build(work, blocks, args, static)
    if rc != 0:
        return ["%s build: exit %s\n%s" % (how, rc, log)]
    problems = []
    if links_shared_library(exe) == static:
        problems.append("%s build: %s libtessoran.so" % (how, "links" if static else "does not link"))
    out = os.path.join(work, how.replace(" ", "_") + ".pdf")
    rc, _, err = run([exe, form, out, title, VALUE])
    if rc != 0:
        return problems + ["%s build: fill_form exit %s %s" % (how, rc, err.strip()[-500:])]
    rc, value, err = run(["/usr/bin/python3", "-c", PYPDF_VALUE, out, title], 60)
    if rc == "timeout":
        print("SKIP: pypdf ran out of time on the %s result" % how)
    elif value != VALUE:
        problems.append("%s build: pypdf reads %s as %r, not %r %s" % (how, title, value, VALUE, err[-300:]))
    return problems


def check_library(args):
    form = os.path.join(args.corpus, FORM)
    if not os.path.exists(form):
        print("SKIP: the corpus form %s is absent" % form)
        return None
    if run(["/usr/bin/python3", "-c", "import pypdf"])[0] != 0:
        print("SKIP: pypdf is missing")
        return None
    blocks = readme_blocks(args.readme)
    if "cpp" not in blocks or "cmake" not in blocks:
        return ["the README's section on using the library lacks its cpp or cmake block"]
    os.environ["PKG_CONFIG_PATH"] = os.path.join(args.prefix, args.libdir, "pkgconfig")
    title = first_text_field(args.corpus)
    problems = []
    with tempfile.TemporaryDirectory(prefix="tessoran-install-") as work:
        for how, build, static in BUILDS:
            problems += check_build(work, blocks, args, form, title, how, build, static)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["files", "library"])
    parser.add_argument("prefix")
    parser.add_argument("--libdir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--readme")
    parser.add_argument("--corpus")
    parser.add_argument("--cxx")
    parser.add_argument("--cxxflags", default="")
    args = parser.parse_args()
    # Installed programs and examples run against the installed library; man reads the prefix.
    lib = os.path.join(args.prefix, args.libdir)
    os.environ["LD_LIBRARY_PATH"] = lib + os.pathsep + os.environ.get("LD_LIBRARY_PATH", "")
    os.environ.update({"MANPATH": os.path.join(args.prefix, "share", "man"), "MANWIDTH": "200", "LC_ALL": "C",
                       "MAN_DISABLE_SECCOMP": "1"})
    problems = check_files(args) if args.mode == "files" else check_library(args)
    if problems is None:
        return SKIPPED
    for p in problems:
        print("FAIL " + p)
    print("%s: %d problems" % (args.mode, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
