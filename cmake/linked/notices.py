"""The notices, NOTICES.txt: each component, its licence and where its
source is, the copyright files, the headers' and the sources' notices and
the licences' texts."""
import os
import re
import textwrap

from linked.common import dependencies, fail, run, upstream
from linked.link import cpe
from linked.sources import LACKING, NOTICE_TERMS, spdx


LGPL = re.compile(r"\bLGPL-")
# A permission notice of the kind the STL's headers carry (Hewlett-Packard's,
# Silicon Graphics'), with the copyright line above it, in a header's text
# without its comment marks.
HEADER_NOTICE = re.compile(
    r"(Copyright \(c\) [0-9][0-9, -]*\n(?:[^\n]+\n)*?)\n"
    r"(Permission to use, copy, modify, distribute and sell this software\n"
    r"(?:[^\n]*\n)*?[^\n]*warranty\.)")
# Where the whole text of each licence of the linked code is: a GNU licence in
# the build machine's /usr/share/common-licenses, which the notices then
# carry, as systems other than Debian lack it; the others in the copyright
# file of the component that is under it: found there by this pattern, or
# by their name in a License field of a machine-readable one.
LICENCE_TEXTS = {
    "LGPL-2.1-or-later": "/usr/share/common-licenses/LGPL-2.1",
    "GPL-3.0-or-later": "/usr/share/common-licenses/GPL-3",
    "GPL-2.0-or-later": "/usr/share/common-licenses/GPL-2",
    "LGPL-2.0-or-later": "/usr/share/common-licenses/LGPL-2",
}
GCC_EXCEPTION = r"(?s)GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the license of GCC\.\n"
LICENCES_IN_COPYRIGHT = {"GCC-exception-3.1": GCC_EXCEPTION}


def member_lines(c):
    """The notices' lines on the licences of a component's linked members."""
    if "members" not in c:
        return []
    terms = c["licence"].split(" AND ")
    out = ["  The licences of the objects it gives the link, from their sources'\n"
           "    notices in {}:\n".format(c["read_from"])]
    for term in terms:
        rows = [r for r in c["members"] if r[2] == term or term in r[2].split(" AND ")]
        if term == terms[0]:
            lacking = [r for r in rows if LACKING in r[3]]
            said = "{}: {} objects".format(term, len(rows))
            if lacking:
                names = ", ".join("{}({})".format(os.path.basename(r[0]), r[1]) for r in lacking)
                said += (", {} of them with no source file found in that source, which is "
                         "another version than the code's, and so taken to be under the licence "
                         "that the copyright file gives most of the library: {}").format(
                             len(lacking), names)
            out.append(textwrap.fill(said, width=72, initial_indent="    ",
                                     subsequent_indent="      ", break_on_hyphens=False,
                                     break_long_words=False) + "\n")
            continue
        out.append(textwrap.fill("{}: {}".format(term, ", ".join(
            "{}({}) from {}".format(os.path.basename(r[0]), r[1], " or ".join(r[3]))
            for r in rows)), width=72, initial_indent="    ", subsequent_indent="      ",
            break_on_hyphens=False, break_long_words=False) + "\n")
    return out


def source_offer(c, a):
    """Where a component's source is, and for the LGPL's code how to relink."""
    out = ["  Source: apt-get source {source}={source_version}, or\n"
           "    https://snapshot.debian.org/package/{source}/{quoted}/\n".format(
               quoted=c["source_version"].replace("+", "%2B"), **c)]
    if (c["code"], c["code_version"]) != (c["source"], c["source_version"]):
        out.append("    {source} builds it from Debian's {code} {code_version} source, as\n"
                   "    the package's Built-Using says (apt-get source {code}={code_version})\n"
                   .format(**c))
    out.append("  Upstream: {} {} ({})\n".format(c["cpe"].split(":")[1],
                                                 upstream(c["code_version"]), cpe(c)))
    if any(LGPL.match(t) and " WITH " not in t for t in c["licence"].split(" AND ")):
        out.append(
            "  Relinking: this library is under the LGPL. To link the program with a\n"
            "    changed copy of it, take the program's source at the commit below,\n"
            "    as the release file {archive} holds it, install the changed\n"
            "    library in place of the package {bare} and build the program as\n"
            "    its README says. The build is reproducible: with the library\n"
            "    unchanged, and the other toolchain packages at the versions the SBOM\n"
            "    names, it gives these very bytes.\n"
            "    Commit: {commit}\n{changed}".format(
                commit=a.commit or "that of release " + a.version,
                changed="    (NOT that commit's code: the build's work tree had changes to it)\n"
                if a.changed else "",
                archive=a.source_archive or "{}-{}.tar.gz".format(a.name, a.version), **c))
    return out


def source_notices(found):
    """The notices of the sources of members under other terms than the bulk
    of their component's: [(label, notice)], one for each text."""
    quoted = {}
    for c in found:
        for path, notice in sorted(c.get("source_notices", {}).items()):
            quoted.setdefault(notice, []).append("{} {}".format(c["read_from"].split()[0], path))
    return [(", ".join(labels), notice) for notice, labels in quoted.items()]


# The STL headers' permission notices (Hewlett-Packard's, Silicon Graphics').
HEADER_LICENCE = ("HPND-sell-variant", "HPND-sell-variant")


def licence_texts(found, quoted):
    """The notices' last part: where the text of each licence of the linked
    code is, and the texts that no copyright file above holds."""
    where, texts = [], []
    ids = sorted({w for c in found for w in re.split(r"\s+(?:AND|OR|WITH)\s+|[()\s]", c["licence"])
                  if w})
    for licence in ids:
        users = ", ".join(sorted({c["name"] for c in found if licence in c["licence"]}))
        if licence in LICENCE_TEXTS:
            path = LICENCE_TEXTS[licence]
            with open(path, encoding="utf-8") as f:
                texts.append((licence, path, f.read()))
            where.append("  {} ({}): below, from {}\n".format(licence, users, path))
            continue
        words = dict(NOTICE_TERMS).get(licence)
        label = next((label for label, notice in quoted if words and re.search(
            words, re.sub(r"\s+", " ", notice), re.I)), None)
        if label is not None:
            where.append("  {} ({}): in the notice of {} above\n".format(licence, users, label))
            continue
        holder = next((c for c in found if licence in c["licence"] and (
            re.search(LICENCES_IN_COPYRIGHT.get(licence, r"(?!)"), c["copyright"]) or
            any(spdx(n) == licence and re.search(r"(?m)^License:.*\b" + re.escape(n) + r"\b",
                                                 c["copyright"])
                for n in c.get("licence_names", [])))), None)
        if holder is None:
            fail("no text of the licence {}, which {} is under: add where it is to "
                 "cmake/bundled.py".format(licence, users))
        where.append("  {} ({}): in the copyright file of {} above\n".format(
            licence, users, holder["name"]))
    out = ["\n" + "=" * 72 + "\n",
           "The licences of the code linked in, and where each one's text is:\n"] + where
    for licence, path, text in texts:
        out.append("\n" + "-" * 72 + "\n")
        out.append("{}: {}\n\n".format(licence, path))
        out.append(text.rstrip("\n") + "\n")
    return out


def header_notices(compiler, source):
    """The permission notices in the headers that the program's source
    includes, whose code is compiled into it: {notice: [header, ...]}."""
    notices = {}
    for header in sorted({w for w in dependencies(run(compiler, "-std=c++17", "-M", source))
                          if w.startswith("/")}):
        if os.path.realpath(header) == os.path.realpath(source):
            continue
        with open(header, encoding="utf-8", errors="replace") as f:
            text = f.read()
        plain = "\n".join(re.sub(r"^\s*(?:/\*+|\*+(?!/)|//)?[ \t]?", "", line).rstrip()
                          for line in text.split("\n"))
        for m in HEADER_NOTICE.finditer(plain):
            notice = m.group(1).strip() + "\n\n" + m.group(2).strip()
            notices.setdefault(notice, []).append(os.path.normpath(header))
    return notices


def write(notices_path, a, found, notices, quoted):
    """Writes the notices of the components found, the headers' notices and
    the sources' quoted ones, for the program of the arguments a."""
    out = []
    out.append("{} {}, for {}: the code of others that it carries\n".format(
        a.name, a.version, a.platform))
    out.append(
        ("The program is linked statically: besides its own code (MIT licence, below)\n"
         "it holds parts of the libraries named here" if a.static else
         "The program is linked dynamically, but besides its own code (MIT licence,\n"
         "below) it holds the parts of the libraries named here") +
        ", taken from the Debian packages\n"
        "that the build machine had, as its linker's map shows. The whole text of\n"
        "each licence they are under is at the end, or in their copyright files.\n")
    for c in found:
        out.append("-" * 72 + "\n")
        out.append("{name} {version}\n".format(**c))
        out.append("  Debian package: {package} {version} ({arch})\n".format(**c))
        out.append("  Debian source package: {source} {source_version}\n".format(**c))
        out.append("  Licence (SPDX): {licence}\n".format(**c))
        out += member_lines(c)
        out.append("  Linked in from: {}\n".format(", ".join(c["files"])))
        out += source_offer(c, a)
    out.append("-" * 72 + "\n")
    out.append("The licence of {} itself:\n\n".format(a.name))
    with open(a.licence, encoding="utf-8") as f:
        out.append(f.read())
    shown = {}
    for c in found:
        out.append("\n" + "=" * 72 + "\n")
        if c["copyright_file"] in shown:
            out.append("{}: the same as for {} above\n".format(c["name"], shown[c["copyright_file"]]))
            continue
        shown[c["copyright_file"]] = c["name"]
        out.append("{name}: {copyright_file}{note}\n\n".format(
            note=", the parts linked in" if c["cut"] else "", **c))
        out.append(c["copyright"].rstrip("\n") + "\n")
    if notices:
        out.append("\n" + "=" * 72 + "\n")
        out.append("The permission notices in the C++ library's headers that the program's\n"
                   "source includes, whose code is compiled into the program (the copyright\n"
                   "file above leaves them out):\n")
        for notice, paths in notices.items():
            out.append("\n" + notice + "\n" + textwrap.fill(
                "In: " + ", ".join(paths) + ".", width=72, initial_indent="  ",
                subsequent_indent="    ", break_on_hyphens=False) + "\n")
    if quoted:
        out.append("\n" + "=" * 72 + "\n")
        out.append("The notices of the linked members' sources that are under other terms\n"
                   "than the most of their library's (the copyright files above leave them out):\n")
        for label, notice in quoted:
            out.append("\n" + "-" * 72 + "\n" + label + ":\n\n" + notice + "\n")
    out += licence_texts(found, quoted)
    with open(notices_path, "w", encoding="utf-8") as f:
        f.write("".join(out))
