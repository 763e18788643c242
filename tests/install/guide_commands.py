#!/usr/bin/env python3
"""The user guide stays true: its commands run as they stand.

Every chapter (docs/benutzerhandbuch.md, then docs/guide/*.md) runs in a
folder of its own, its blocks in the order they stand, with the programs of
the build tree and the examples of the sources in place of the installed
ones, on a registry of the test's own whose machine part is set up as the
package sets it up, under a German locale when one can be made.

- A ```sh block is run by bash with -euo pipefail and must end with status 0.
- A ```console block holds "$ COMMAND" lines, each followed by the output the
  guide shows for it; the command's standard output and error together must
  be exactly that (its exit status is not checked: the block shows messages
  of failing commands too).

Usage: guide_commands.py BUILD_DIR SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
INSTALLED = [
    ("/usr/share/tiefmark/installation", os.path.join(source, "examples", "installation")),
    ("/usr/share/tiefmark/examples", os.path.join(source, "examples")),
]
FENCE = re.compile(r"^([ \t]*)```(sh|console)\n(.*?)^[ \t]*```[ \t]*$", re.S | re.M)


def to_build(text):
    for installed, here in INSTALLED:
        text = text.replace(installed, here)
    return text


def to_installed(text):
    for installed, here in INSTALLED:
        text = text.replace(here, installed)
    return text


def blocks(path):
    """(kind, line number, text) of each block, the fence's indentation removed."""
    text = open(path, encoding="utf-8").read()
    for match in FENCE.finditer(text):
        indent = len(match.group(1))
        lines = [line[indent:] if line[:indent].isspace() else line for line in match.group(3).splitlines()]
        yield match.group(2), text.count("\n", 0, match.start()) + 1, "\n".join(lines) + "\n"


def console_steps(block):
    """(command, expected output) pairs of a console block."""
    steps = []
    for line in block.splitlines():
        if line.startswith("$ "):
            steps.append([line[2:], []])
        elif steps:
            steps[-1][1].append(line)
    return [(command, "\n".join(output).rstrip("\n")) for command, output in steps]


def main():
    work = tempfile.mkdtemp()
    try:
        return run(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(work):
    env = {k: v for k, v in os.environ.items() if k not in ("CADHOST_REGISTRY", "XDG_CONFIG_HOME", "LANGUAGE", "LC_ALL")}
    env.update(PATH=os.path.join(build, "bin") + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
               CADHOST_MACHINE_REGISTRY=os.path.join(work, "machine"), QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8",
               COLUMNS="100")
    # The guide shows what a German user sees.
    locales = os.path.join(work, "locales")
    os.makedirs(locales)
    german = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if german:
        env.update(LANG="de_DE.UTF-8", LOCPATH=locales)
    else:
        print("no German locale can be made here: the output of the console blocks is not compared")
    subprocess.run(["tiefmark", "register", "--machine"], env=env, check=True, stdout=subprocess.DEVNULL)

    chapters = [os.path.join(source, "docs", "benutzerhandbuch.md")]
    guide = os.path.join(source, "docs", "guide")
    chapters += sorted(os.path.join(guide, name) for name in os.listdir(guide) if name.endswith(".md"))
    passed, failed = 0, 0
    for chapter in chapters:
        name = os.path.relpath(chapter, source)
        home = os.path.join(work, "home-" + os.path.basename(chapter)[:-3])
        os.makedirs(home)
        env["HOME"] = home
        for kind, line, block in blocks(chapter):
            where = "%s:%d" % (name, line)
            if kind == "sh":
                result = subprocess.run(["bash", "-euo", "pipefail", "-c", to_build(block)], cwd=home, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                if result.returncode != 0:
                    print("FAILED: %s: the commands ended with status %d:\n%s%s"
                          % (where, result.returncode, block, result.stdout))
                    failed += 1
                    continue
            else:
                wrong = False
                for command, expected in console_steps(block):
                    result = subprocess.run(["bash", "-c", to_build(command)], cwd=home, env=env,
                                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                    shown = to_installed(result.stdout).rstrip("\n")
                    if german and shown != expected:
                        print("FAILED: %s: $ %s\n--- the guide shows:\n%s\n--- the program prints:\n%s"
                              % (where, command, expected, shown))
                        wrong = True
                if wrong:
                    failed += 1
                    continue
            passed += 1
    if passed + failed == 0:
        print("FAILED: the guide holds no command")
        failed = 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
