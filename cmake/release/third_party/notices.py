"""The notices, NOTICES.txt: each component, its licence and where its
source is, its package's copyright file whole, the headers' notices and the
whole text of every licence that those name."""
import os
import re
import textwrap

from third_party.common import dependencies, run, upstream
from third_party.licences import (COMMON_LICENCES, GCC_EXCEPTION, HEADER_LICENCE,
                                  dep5_licence_stanzas, named_texts, terms_of)
from third_party.link import cpe


LGPL = re.compile(r"\bLGPL-")
# A permission notice of the kind the STL's headers carry (Hewlett-Packard's,
# Silicon Graphics'), with the copyright line above it, in a header's text
# without its comment marks.
HEADER_NOTICE = re.compile(
    r"(Copyright \(c\) [0-9][0-9, -]*\n(?:[^\n]+\n)*?)\n"
    r"(Permission to use, copy, modify, distribute and sell this software\n"
    r"(?:[^\n]*\n)*?[^\n]*warranty\.)")


def source_offer(c, a):
    """Where a component's source is, and for the LGPL's code how to relink."""
    out = ["  Source: https://snapshot.debian.org/package/{source}/{quoted}/\n"
           "    (apt-get source {source}={source_version}, while Debian's archive has it)\n".format(
               quoted=c["source_version"].replace("+", "%2B"), **c)]
    if (c["code"], c["code_version"]) != (c["source"], c["source_version"]):
        out.append("    {source} builds it from Debian's {code} {code_version} source, as\n"
                   "    the package's Built-Using says (apt-get source {code}={code_version})\n"
                   .format(**c))
    if cpe(c):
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


def where_texts(found, notices):
    """Where the text of each licence of the linked code is, and the system's
    licence texts that the notices carry: [(licence, users, where)], [path]."""
    paths = []
    for c in found:
        paths += [p for p in named_texts(c["copyright"])
                  if os.path.realpath(p) not in map(os.path.realpath, paths)]
    rows = []
    for licence in terms_of(" AND ".join(c["licence"] for c in found)):
        users = ", ".join(sorted({c["name"] for c in found if licence in terms_of(c["licence"])}))
        if licence in COMMON_LICENCES:
            path = COMMON_LICENCES[licence]
            if os.path.realpath(path) not in map(os.path.realpath, paths):
                paths.append(path)
            rows.append((licence, users, "below, from " + path))
            continue
        if licence == HEADER_LICENCE[0] and notices:
            rows.append((licence, users, "in the headers' permission notices above"))
            continue
        holder = next((c for c in found if licence in terms_of(c["licence"]) and (
            (licence == "GCC-exception-3.1" and re.search(GCC_EXCEPTION, c["copyright"])) or
            licence == "LicenseRef-{}-copyright".format(c["bare"]) or
            re.sub(r"^LicenseRef-", "", licence) in dep5_licence_stanzas(c["copyright"]))), None)
        holders = [holder] if holder else [c for c in found if licence in terms_of(c["licence"])]
        rows.append((licence, users, "in the copyright file of {} above".format(
            " and ".join(c["name"] for c in holders))))
    return rows, paths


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


def write(notices_path, a, found, notices, libc):
    """Writes the notices of the components found and the headers' notices,
    for the program of the arguments a, which needs the C library libc or
    later (None: a program that needs none)."""
    out = []
    out.append("{} {}, for {}: the code of others that it carries\n".format(
        a.name, a.version, a.platform))
    own = "its own code ({} licence, below)".format(a.licence_id)
    if a.static:
        said = "The program is linked statically: besides " + own
    elif libc:
        said = ("The program takes the system's C library, glibc {} or later, which it does not "
                "hold. Besides {}".format(libc, own))
    else:
        said = "The program is linked dynamically, but besides " + own
    out.append(textwrap.fill(
        said + " it holds parts of the libraries named here, taken from the Debian packages that "
        "the build machine had, as its linker's map shows. Each library's copyright file is here "
        "whole, and the whole text of every licence they name is at the end, or in those files.",
        width=72, break_on_hyphens=False) + "\n")
    for c in found:
        out.append("-" * 72 + "\n")
        out.append("{name} {version}\n".format(**c))
        out.append("  Debian package: {package} {version} ({arch})\n".format(**c))
        out.append("  Debian source package: {source} {source_version}\n".format(**c))
        out.append("  Licence (SPDX): {licence}\n".format(**c))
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
        out.append("{name}: {copyright_file}\n\n".format(**c))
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
    rows, paths = where_texts(found, notices)
    out.append("\n" + "=" * 72 + "\n")
    out.append("The licences of the code linked in, and where each one's text is:\n")
    out += ["  {} ({}): {}\n".format(*row) for row in rows]
    if paths:
        out.append(textwrap.fill("The texts below, whole, are those of these and every other "
                                 "licence that the copyright files above name: " +
                                 ", ".join(paths) + ".", width=72, break_on_hyphens=False) + "\n")
    for path in paths:
        out.append("\n" + "-" * 72 + "\n")
        real = os.path.realpath(path)
        out.append("{}{}:\n\n".format(path, "" if real == path else " (that is, {})".format(real)))
        with open(path, encoding="utf-8") as f:
            out.append(f.read().rstrip("\n") + "\n")
    with open(notices_path, "w", encoding="utf-8") as f:
        f.write("".join(out))
