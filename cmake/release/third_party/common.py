"""What the parts of cmake/release/third-party.py share: failing, running a tool in the C
locale, Debian's upstream version, and the files of a make rule."""
import os
import re
import subprocess
import sys


def fail(message):
    sys.exit("third-party.py: " + message)


def run(*command, stdin=None):
    result = subprocess.run(command, input=stdin, capture_output=True, text=True,
                            env=dict(os.environ, LC_ALL="C"), check=False)
    if result.returncode != 0:
        fail(" ".join(command) + " failed: " + result.stderr.strip())
    return result.stdout


def upstream(version):
    version = version.split(":", 1)[-1]
    return re.sub(r"-[^-]*$", "", version)


def dependencies(rule):
    """The files of a make rule as the compiler's -M writes it, which escapes a
    space in a name with a backslash."""
    words = re.split(r"(?<!\\)\s+", rule.replace("\\\n", " ").strip())
    return [re.sub(r"\\([ #])", r"\1", w).replace("$$", "$") for w in words[1:] if w]
