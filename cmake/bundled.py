#!/usr/bin/python3
"""What a program carries of others' code, and needs of it, from its link.

Reads the linker's map of the program, takes every archive that gave the link
a member and every object file it loaded, asks dpkg which Debian package owns
each, and writes
  the notices: each component's name, version, Debian package, source package,
    licence (that of the linked objects, read from their sources' notices in
    Debian's SOURCE-source package) and where its source is, then its
    licence and copyright notices from the package's own copyright file (for
    a machine-readable one, only the parts that are linked in), the
    permission notices of the headers that the program's source includes
    (--source), the notices of the sources under other terms than the bulk
    of their library's, and the licences' texts;
  a CycloneDX 1.6 SBOM of the program: its version, commit and hashes, each
    linked component with its package URL and licence, and for a dynamic
    program the shared libraries it needs (--readelf), the dependencies
    that the map's references give, the build tools;
  the Debian package's copyright file (--deb-copyright): the licences, the
    holders, the sources' and the headers' notices, and where the source is,
    for an install that keeps no other file;
  a CMake file with the Debian Static-Built-Using field, the RPM
    Provides: bundled(...) list and the licence of all the program holds.
Everything comes from the build machine and the source date: two builds of one
commit with one toolchain give the same bytes.
"""
import argparse
import datetime
import fnmatch
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import textwrap
import uuid

# What each toolchain package is, by its binary package's name: the
# component's name, its licence (SPDX; None to take it from the stanzas of a
# machine-readable copyright file that cover the linked code), the
# Debian source package of its code (named by the package's Built-Using
# when it is built from another's source, as the cross packages are), and
# the vendor and product by which the NVD's CPEs name it.  A package that
# the link takes and this table does not know stops the build, so that a new
# component is looked at before it ships.
GCC_LICENCE = "GPL-3.0-or-later WITH GCC-exception-3.1"
GLIBC = dict(name="glibc", licence="LGPL-2.1-or-later", code=r"glibc", cpe="gnu:glibc",
             holder="Free Software Foundation, Inc. and others")
LIBSTDCXX = dict(name="libstdc++", licence=GCC_LICENCE, code=r"gcc-[0-9]+", cpe="gnu:gcc",
                 holder="Free Software Foundation, Inc.")
LIBGCC = dict(name="libgcc", licence=GCC_LICENCE, code=r"gcc-[0-9]+", cpe="gnu:gcc",
              holder="Free Software Foundation, Inc.")
COMPONENTS = [
    (r"libc6-dev(-.+-cross)?", GLIBC),
    (r"libstdc\+\+-[0-9]+-dev(-.+-cross)?", LIBSTDCXX),
    (r"libgcc-[0-9]+-dev(-.+-cross)?", LIBGCC),
    (r"g\+\+-mingw-w64-.+", LIBSTDCXX),
    (r"gcc-mingw-w64-.+", LIBGCC),
    # Its copyright file is machine-readable: the stanzas of the source files
    # whose code is linked in, and their licences, are what it ships.
    (r"mingw-w64-.+-dev", dict(name="mingw-w64-crt", licence=None, cut=True, code=r"mingw-w64",
                               cpe="mingw-w64:mingw-w64")),
    # The shared libraries that a dynamic program needs.
    (r"libc6", GLIBC),
    (r"libstdc\+\+6", LIBSTDCXX),
    (r"libgcc-s1", LIBGCC),
]
# Libraries of their own within a package's files, by the file's name: GCC's
# stack protector, which the MinGW-w64 compiler's package holds beside libgcc.
FILE_COMPONENTS = [(r"/libssp(_nonshared)?\.a$", "libssp")]
# Who supplies every component: the distribution whose packages they are.
SUPPLIER = {"name": "Debian", "url": ["https://www.debian.org/"]}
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

# Where each component's code is in the source that Debian's SOURCE-source
# package ships (glibc-source, gcc-12-source): the tarball's name, and the
# folders whose files its archives' members are built from.  The licence of
# each linked member is read from the notices of those files.
CODE_TARBALLS = {"glibc": r"glibc-[0-9.]+\.tar\.xz", "gcc-[0-9]+": r"gcc-[0-9.]+(-dfsg)?\.tar\.xz"}
CODE_FOLDERS = {"glibc": [""], "libstdc++": ["libstdc++-v3/"], "libgcc": ["libgcc/"],
                "libssp": ["libssp/"]}
# The objects that glibc's csu/Makefile links from others by rules too
# involved to read: the program's start, by the stems of what it is made of.
MADE_OF = {"glibc": [(r"(g|r|S|gr)?crt1", ["start", "abi-note", "init", "static-reloc"])]}
# What the build of libstdc++ links from elsewhere (libiberty's demangler).
LINKED_FOLDERS = ["libiberty/"]
SOURCE_SUFFIXES = (".c", ".cc", ".S", ".s", ".y")
MAKEFILES = ("Makefile", "Makefile.am", "Makefile.in")
# The folders of the sources that are only built for other processors than
# the program's (sysdeps/ARCH in glibc, config/ARCH in GCC), and those of
# each processor, by the first word of the compiler's -dumpmachine.
ARCH_FOLDERS = {
    "aarch64", "alpha", "arc", "arm", "avr", "bfin", "c6x", "cris", "csky", "epiphany", "fr30",
    "frv", "ft32", "gcn", "h8300", "hppa", "hurd", "htl", "i386", "ia64", "iq2000", "lm32",
    "loongarch", "m32c", "m32r", "m68k", "mach", "mcore", "microblaze", "mips", "mmix",
    "mn10300", "moxie", "msp430", "nds32", "nios2", "nvptx", "or1k", "pa", "pdp11", "powerpc",
    "pru", "riscv", "rl78", "rs6000", "rx", "s390", "sh", "sparc", "tilegx", "tilepro", "v850",
    "vax", "visium", "x86", "x86_64", "xtensa"}
TARGET_FOLDERS = {"x86_64": {"x86_64", "x86", "i386"}, "i686": {"i386", "x86"},
                  "aarch64": {"aarch64"}, "arm": {"arm"}, "powerpc64le": {"powerpc", "rs6000"},
                  "riscv64": {"riscv"}, "s390x": {"s390"}, "mipsel": {"mips"},
                  "mips64el": {"mips"}}
# What a source file's notice grants, by the words that say it, in its text
# without comment marks and line breaks; the terms are joined as SPDX joins
# them.  A notice that names a licence in none of these words stops the build.
NOTICE_TERMS = [
    ("GPL-3.0-or-later", r"GNU General Public License as published by the Free Software "
     r"Foundation; either version 3(?:,| of the License,) or \(at your option\) any later"),
    ("GPL-2.0-or-later", r"GNU General Public License as published by the Free Software "
     r"Foundation; either version 2(?:,| of the License,) or \(at your option\) any later"),
    ("LGPL-2.1-or-later", r"GNU Lesser General Public License as published by the Free "
     r"Software Foundation; either version 2\.1 of the License, or \(at your option\) any later"),
    ("LGPL-2.0-or-later", r"GNU Library General Public License as published by the Free "
     r"Software Foundation; either version 2 of the License, or \(at your option\) any later"),
    ("SunPro", r"Developed at SunPro, a Sun Microsystems, Inc\. business\. Permission to use, "
     r"copy, modify, and distribute this software is freely granted, provided that this notice "
     r"is preserved\."),
    ("GCC-exception-3.1", r"GCC Runtime Library Exception"),
    ("GCC-exception-2.0", r"Free Software Foundation gives you unlimited permission to link the "
     r"compiled version of this file into combinations with other programs"),
    ("BSD-3-Clause", r"Redistribution and use in source and binary forms, with or without "
     r"modification, are permitted provided that the following conditions are met: "
     r"(?:(?!advertising).)*Neither the name of"),
]
# Words of a notice that grants something: a file with none has no notice of
# its own (a wrapper that includes another source file, say).
LICENSING = re.compile(r"(?i)\b(?:licen[cs]e|permission|permitted|public domain)\b")


def fail(message):
    sys.exit("bundled.py: " + message)


def run(*command, stdin=None):
    result = subprocess.run(command, input=stdin, capture_output=True, text=True,
                            env=dict(os.environ, LC_ALL="C"), check=False)
    if result.returncode != 0:
        fail(" ".join(command) + " failed: " + result.stderr.strip())
    return result.stdout


def linked_files(map_path, static):
    """The toolchain's files that the link took something from."""
    archives, objects = set(), set()
    in_members = loads = False
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Archive member included"):
                in_members = True
                continue
            if in_members and re.match(r"^(Discarded|Allocating common|Memory Configuration)", line):
                in_members = False
            if in_members:
                m = re.match(r"^(/\S+?\.a)\(", line)
                if m:
                    archives.add(os.path.normpath(m.group(1)))
            m = re.match(r"^LOAD (\S+)$", line.rstrip("\n"))
            if m:
                loads = True
                if m.group(1).startswith("/") and m.group(1).endswith(".o"):
                    objects.add(os.path.normpath(m.group(1)))
    if not loads:
        fail(map_path + ": not a link map of GNU ld")
    # A translated map has no such heading: a static link must show members.
    if static and not archives:
        fail(map_path + ": no archive member in the map of a static link; "
             "was the linker run in a language other than English?")
    return sorted(archives | objects)


def linked_members(map_path):
    """The members that the link took from each archive: {archive: {member}}."""
    members = {}
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            # A short member's reference follows it on its line.
            m = re.match(r"^(/\S+?\.a)\((.+?)\)(?:\s+\S.*)?$", line.rstrip("\n"))
            if m:
                members.setdefault(os.path.normpath(m.group(1)), set()).add(m.group(2))
    return members


def owner(path):
    """The package (with its architecture) that owns path, or None."""
    paths = [path, os.path.realpath(path)]
    # With /lib a link to /usr/lib, dpkg may know a file by either name.
    paths += [re.sub(r"^/usr/lib/", "/lib/", p) for p in paths if p.startswith("/usr/lib/")]
    for candidate in dict.fromkeys(paths):
        result = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True,
                                text=True, env=dict(os.environ, LC_ALL="C"), check=False)
        if result.returncode == 0:
            # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"
            return result.stdout.splitlines()[0].split(": ", 1)[0]
    return None


def package_info(package):
    fields = run("dpkg-query", "-W", "-f",
                 "${Package}\t${Architecture}\t${Version}\t${source:Package}\t${source:Version}",
                 package).split("\t")
    return dict(zip(["package", "arch", "version", "source", "source_version"], fields))


def upstream(version):
    version = version.split(":", 1)[-1]
    return re.sub(r"-[^-]*$", "", version)


# SPDX's names for the short names of Debian's machine-readable copyright
# files; any other is a LicenseRef- of its own, its text in the file.
DEP5_SPDX = {"expat": "MIT", "BSD-3-clause": "BSD-3-Clause", "BSD-2-clause": "BSD-2-Clause",
             "ISC": "ISC", "ZPL-2.1": "ZPL-2.1", "LGPL-2.1+": "LGPL-2.1-or-later",
             "GPL-2+": "GPL-2.0-or-later", "GPL-3+": "GPL-3.0-or-later"}


def spdx(name):
    return DEP5_SPDX.get(name, "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", name))


def cut_copyright(text, sources):
    """A machine-readable copyright file cut to the stanzas that cover
    `sources` (the last whose Files match each, as the format has it; a
    source of no known name falls to Files: *), with the stand-alone licences
    that those name; and the short names of the licences of those stanzas."""
    stanzas = re.split(r"\n\s*\n", text.strip())
    header, files, licences = stanzas[0], [], {}
    for stanza in stanzas[1:]:
        m = re.match(r"^Files:\s*(.*?)\n(?=\S)", stanza, re.S)
        if m:
            files.append((m.group(1).split(), stanza))
        elif stanza.startswith("License:"):
            licences[stanza.split("\n", 1)[0][len("License:"):].strip()] = stanza
    chosen = set()
    for source in sources:
        last = None
        for i, (patterns, _) in enumerate(files):
            if any(p == "*" if source is None else fnmatch.fnmatchcase(source, p)
                   for p in patterns):
                last = i
        if last is not None:
            chosen.add(last)
    kept = [files[i][1] for i in sorted(chosen)]
    named = set()
    for stanza in kept:
        m = re.search(r"^License:\s*(.+)$", stanza, re.M)
        if m:
            named.update(w for w in re.split(r"\s+(?:and|or|with)\s+|,\s*", m.group(1)) if w)
    kept += [licences[n] for n in sorted(named) if n in licences]
    return "\n\n".join([header] + kept) + "\n", sorted(named)


def source_names(objdump, archive_members, objects):
    """The source file that each linked member or object was compiled from,
    as its debugging information names it; None for one that names none (an
    import library's stub, say)."""
    names = set()
    with tempfile.TemporaryDirectory() as scratch:
        units = [(path, None) for path in objects]
        units += [(path, m) for path, members in sorted(archive_members.items())
                  for m in sorted(members)]
        for path, member in units:
            target = path
            if member is not None:
                target = os.path.join(scratch, "member.o")
                with open(target, "wb") as f:
                    f.write(subprocess.run(["ar", "p", path, member], capture_output=True,
                                           check=True).stdout)
            info = run(objdump, "--dwarf=info", target)
            m = re.search(r"DW_AT_name\s*:.*?: (\S+)\n", info)
            names.add(os.path.normpath(m.group(1)) if m else None)
    return names


def plain(text):
    """A source's text without its comment marks."""
    return "\n".join(re.sub(r"^\s*(?:/\*+|\*+(?!/)|//|#|;+|@c\b)?[ \t]?", "",
                            re.sub(r"\s*\*+/\s*$", "", line)).rstrip()
                     for line in text.split("\n"))


def notice_terms(text):
    """The SPDX expression of what a source's notice grants; None for a
    source without a notice, "" for a notice that grants in no known words."""
    flat = re.sub(r"\s+", " ", plain(text))
    found = [t for t, words in NOTICE_TERMS if re.search(words, flat, re.I)]
    if not found:
        return None if not LICENSING.search(flat) else ""
    licences = [t for t in found if not t.startswith("GCC-exception-")]
    exceptions = [t for t in found if t.startswith("GCC-exception-")]
    # An exception belongs to the GNU licence beside it; BSD terms stand alone.
    # With two (libssp's), either grants what it says.
    gnu = [t for t in licences if "GPL" in t]
    if exceptions and len(gnu) != 1:
        return ""
    with_gnu = " OR ".join(gnu[0] + " WITH " + e for e in exceptions) if exceptions else ""
    return " AND ".join(sorted(("({})".format(with_gnu) if len(exceptions) > 1 else with_gnu)
                               if t in gnu and exceptions else t for t in licences))


LACKING = "(not in the source read)"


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


def licence_of(rows):
    """A component's licence: the terms of its members, the most members'
    first."""
    counts = {}
    for _, _, terms, _ in rows:
        for term in terms.split(" AND "):
            counts[term] = counts.get(term, 0) + 1
    return " AND ".join(sorted(counts, key=lambda t: (-counts[t], t)))


def notice_of(text):
    """The notice of a source: the comments before its code that grant or
    hold a copyright, without their comment marks."""
    blocks, comment, at = [], re.compile(r"\s*(?:#[^\n]*\n\s*)*/\*(.*?)\*/", re.S), 0
    while comment.match(text, at):
        m = comment.match(text, at)
        at = m.end()
        # "/*-" marks a BSD notice that indent(1) leaves alone.
        block = textwrap.dedent(plain("/*" + re.sub(r"^-\n", "\n", m.group(1))).strip("\n")).strip()
        if LICENSING.search(block) or re.search(r"(?i)copyright", block):
            blocks.append(block)
    return "\n\n".join(blocks)


class CodeSource:
    """The source of a component's code, as Debian's SOURCE-source package
    ships it: the files under some folders of its tarball, by path."""

    def __init__(self, code, code_version, folders):
        package = code + "-source"
        result = subprocess.run(["dpkg-query", "-W", "-f", "${Version}\n${db:Status-Status}",
                                 package], capture_output=True, text=True,
                                env=dict(os.environ, LC_ALL="C"), check=False)
        version, status = (result.stdout.split("\n") + [""])[:2]
        if result.returncode != 0 or status != "installed":
            fail("the licences of the linked code are read from its source: install {} "
                 "(apt-get install {})".format(package, package))
        if upstream(version) != upstream(code_version):
            fail("{} {} is not the source of {} {}, whose code is linked".format(
                package, version, code, code_version))
        pattern = next(t for c, t in CODE_TARBALLS.items() if re.fullmatch(c, code))
        tarballs = [p for p in run("dpkg-query", "-L", package).split("\n")
                    if re.fullmatch(pattern, os.path.basename(p))]
        if len(tarballs) != 1:
            fail("{} holds no one tarball of {}: {}".format(package, pattern, tarballs))
        self.package, self.version, self.tarball = package, version, tarballs[0]
        self.files = {}
        with tarfile.open(self.tarball, "r|xz") as tar:
            for entry in tar:
                path = entry.name.split("/", 1)[-1]
                if not entry.isfile() or "/testsuite/" in path or not any(
                        path.startswith(f) for f in folders):
                    continue
                name = os.path.basename(path)
                if name.endswith(SOURCE_SUFFIXES) or name in MAKEFILES or name in (
                        "syscalls.list", "acinclude.m4") or name.startswith("t-"):
                    self.files[path] = tar.extractfile(entry).read().decode("utf-8", "replace")
        self.stems = {}
        for path in self.files:
            if path.endswith(SOURCE_SUFFIXES):
                self.stems.setdefault(os.path.splitext(os.path.basename(path))[0], []).append(path)

    def macros(self):
        """The sources by the L_NAME macros that they test."""
        if not hasattr(self, "_macros"):
            self._macros = {}
            for path, text in self.files.items():
                if path.endswith(SOURCE_SUFFIXES):
                    for macro in set(re.findall(r"\bL_\w+", text)):
                        self._macros.setdefault(macro, []).append(path)
        return self._macros


def for_target(path, cpu):
    """Whether a source may build a member for the processor: none of its
    folders is another processor's."""
    mine = TARGET_FOLDERS.get(cpu, {cpu})
    return not any(part in ARCH_FOLDERS and part not in mine for part in path.split("/")[:-1])


def made_from(source, folders, stem, cpu, depth):
    """The sources that a rule of a makefile among the component's makes the
    object STEM from (libstdc++'s links of c++locale.cc to
    config/locale/gnu/c_locale.cc and of the demangler from libiberty,
    libgcc's crtbegin.o from crtstuff.c, glibc's crt1.o from start.o)."""
    found = set()
    for path, text in sorted(source.files.items()):
        name = os.path.basename(path)
        if name not in MAKEFILES and not name.startswith("t-") or not any(
                path.startswith(f) for f in folders):
            continue
        top = path.split("/", 1)[0] + "/" if "/" in path else ""
        for m in re.finditer(r"(?m)^(?:\$\(objpfx\))?" + re.escape(stem) +
                             r"(?:\.o|\$\(objext\)|\.cc|\.c) *:(?!=) *([^\n]*)((?:\n\t[^\n]*)*)",
                             text):
            # Its prerequisites, or what its recipe links to its name.
            for dep in m.group(1).split() + re.findall(r"\$\(LN_S\) (\S+)", m.group(2)):
                dep = dep.replace("${glibcxx_srcdir}/", "libstdc++-v3/")
                dep = dep.replace("$(toplevel_srcdir)/", "").replace("$(srcdir)/", top)
                dep = dep.replace("$(objpfx)", "")
                var = re.fullmatch(r"libstdc\+\+-v3/\$\((\w+)\)", dep)
                values = [dep]
                if var:
                    configure = source.files.get("libstdc++-v3/acinclude.m4", "")
                    values = ["libstdc++-v3/" + v for v in sorted(set(re.findall(
                        r"(?m)^\s*" + var.group(1) + r"=(\S+)$", configure)))]
                for v in values:
                    if v.endswith(SOURCE_SUFFIXES):
                        found.update(p for p in source.files if for_target(p, cpu) and
                                     fnmatch.fnmatchcase(p, re.sub(r"\$\(\w+\)", "*", v)))
                    elif re.fullmatch(r"[\w+-]+\.os?", v) and depth < 2:
                        found.update(member_sources(source, folders, v.rsplit(".", 1)[0] + ".o",
                                                    cpu, depth + 1))
    return sorted(found)


def member_sources(source, folders, member, cpu, depth=0):
    """The source files that a linked member may be built from: those of its
    name; else the one that the build links to its name (libstdc++'s
    Makefile.am: c++locale.cc from config/locale/gnu/c_locale.cc, the
    demangler from libiberty); else the one compiled once for each of its
    functions, with -DL_NAME (libgcc2.c); else, for glibc's system calls,
    the template that each is made from."""
    stem = re.sub(r"^lt[0-9]+-", "", os.path.splitext(member)[0])
    for name, folder_list in CODE_FOLDERS.items():
        if folder_list == folders:
            for pattern, stems in MADE_OF.get(name, []):
                if re.fullmatch(pattern, stem) and depth == 0:
                    return sorted({p for s in stems for p in member_sources(
                        source, folders, s + ".o", cpu, depth + 1)})

    def mine(paths):
        return sorted(p for p in paths if for_target(p, cpu) and any(
            p.startswith(f) for f in folders))
    found = mine(source.stems.get(stem, []))
    if found:
        return found
    found = made_from(source, folders, stem, cpu, depth)
    if found:
        return found
    name = stem if stem.startswith("_") else "_" + stem
    while name:
        found = mine(source.macros().get("L" + name, []))
        if found:
            return found
        name = name.rpartition("_")[0] if name.count("_") > 1 else ""
    lists = [p for p in mine(source.files) if p.endswith("/syscalls.list")
             and re.search(r"(?m)^" + re.escape(stem) + r"\s", source.files[p])]
    template = "sysdeps/unix/syscall-template.S"
    if lists and template in source.files:
        return [template]
    return []


def source_terms(source, path, cpu, depth=0):
    """The licence of a source file by its notice, or by those of the source
    files it includes where it has none: {expression: [file whose notice
    says it]}; "" for a notice in words not known here."""
    terms = notice_terms(source.files[path])
    if terms is not None:
        return {terms: [path]}
    found = {}
    if depth < 4:
        for name in re.findall(r'(?m)^\s*#\s*include\s*[<"]([^>"]+)[>"]', source.files[path]):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            here = os.path.normpath(os.path.join(os.path.dirname(path), name))
            targets = [here] if here in source.files else sorted(
                p for p in source.files if p.endswith("/" + name) and for_target(p, cpu))
            for target in targets:
                for t, paths in source_terms(source, target, cpu, depth + 1).items():
                    found.setdefault(t, []).extend(paths)
    return found


def member_licences(c, members, cpu, sources):
    """Each linked member's licence, read from its sources' notices:
    [(archive, member, expression, [source file whose notice says it])]."""
    key = (c["code"], c["code_version"])
    if key not in sources:
        sources[key] = CodeSource(c["code"], c["code_version"],
                                  sorted({f for fs in CODE_FOLDERS.values() for f in fs} |
                                         set(LINKED_FOLDERS)))
    source = sources[key]
    folders = CODE_FOLDERS.get(c["name"])
    if folders is None:
        fail("cmake/bundled.py does not know where {}'s code is in {}".format(
            c["name"], source.package))
    rows, unknown = [], []
    for archive in sorted(members):
        for member in sorted(members[archive]):
            files = member_sources(source, folders, member, cpu)
            terms = {}
            for path in files:
                said = source_terms(source, path, cpu)
                # A file with no notice, nor one in what it includes, is
                # under the licence that the package's copyright file gives
                # for the bulk of it.
                for t, paths in (said or {c["licence"]: [None]}).items():
                    terms.setdefault(t, []).extend(paths)
            if not files and source.version != c["code_version"]:
                # The source of another version than the code's may lack
                # the file: taken as the bulk's, and the notices say so.
                rows.append((archive, member, c["licence"], [LACKING]))
                continue
            if not files or "" in terms:
                unknown.append("{}({}): {}".format(
                    os.path.basename(archive), member,
                    "no source file of it in " + source.package if not files else
                    "no licence that cmake/bundled.py knows in the notices of " +
                    ", ".join(terms.get("", files))))
                continue
            for t, paths in sorted(terms.items()):
                rows.append((archive, member, t, sorted(set(p for p in paths if p))))
    if unknown:
        fail("the licence of a linked member of {} is not known:\n  ".format(c["name"]) +
             "\n  ".join(unknown))
    return rows


def tool(path, role):
    package = owner(path)
    if package is None:
        return None
    info = package_info(package)
    return {"type": "application", "name": info["package"].split(":")[0],
            "version": info["version"], "purl": purl(info),
            "description": "{}: {}".format(role, path)}


def encoded(text):
    return text.replace("%", "%25").replace("+", "%2B").replace(":", "%3A").replace("@", "%40")


def purl(info):
    """The package URL, in purl's canonical form, with the source
    package of its code as syft names a package's: upstream=SOURCE, and
    @VERSION where that differs from the package's."""
    name = info["package"].split(":")[0]
    source, version = info.get("code", info["source"]), info.get("code_version",
                                                                 info["source_version"])
    qualifiers = [("arch", info["arch"]), ("distro", "debian-" + debian_release())]
    if (source, version) != (name, info["version"]):
        qualifiers.append(("upstream", source if version == info["version"]
                           else "{}@{}".format(source, version)))
    return "pkg:deb/debian/{}@{}?{}".format(
        encoded(name), encoded(info["version"]),
        "&".join("{}={}".format(k, encoded(v)) for k, v in sorted(qualifiers)))


def ref_of(c):
    """A component's bom-ref: its package URL, and its name where one package
    holds more than one component."""
    return purl(c) + ("#" + c["name"] if c.get("shares_package") else "")


def link_references(map_path):
    """The references by which the link took each archive member, as the
    map's first section gives them: [(file, member, referring file, its
    member or None, symbol)], the files' paths normalized."""
    refs, pending = [], None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    if not lines or not lines[0].startswith("Archive member included"):
        return refs
    for line in lines[1:]:
        if re.match(r"^(Discarded|Allocating common|Memory Configuration)", line):
            break
        m = re.match(r"^(\S+?\.a)\((.+?)\)(?:\s+(\S.*))?$", line)
        if m:
            pending = (os.path.normpath(m.group(1)), m.group(2))
            if m.group(3) is None:
                continue
            line = m.group(3)
        if pending is None or not line.strip():
            continue
        by, _, symbol = line.strip().partition(" (")
        r = re.fullmatch(r"(\S+?\.a)\((.+)\)", by)
        refs.append(pending + ((os.path.normpath(r.group(1)), r.group(2)) if r else
                               (os.path.normpath(by), None)) + (symbol[:-1],))
        pending = None
    return refs


def link_dependencies(program_ref, static, refs):
    """The program's and each linked component's dependencies, by the
    references between their files in the link: the program's own objects
    and the objects that the compiler has the linker load for it (the C
    library's start, say) depend on what they took."""
    by_file = {path: c for c in static for path in c["files"]}
    graph = {program_ref: set()}
    graph.update((ref_of(c), set()) for c in static)
    for path, c in by_file.items():
        if not path.endswith(".a"):
            graph[program_ref].add(ref_of(c))
    for path, _, by, _, _ in refs:
        to = by_file.get(path)
        source = by_file.get(by)
        if to is None:
            continue
        frm = ref_of(source) if source else program_ref
        if frm != ref_of(to):
            graph[frm].add(ref_of(to))
    return graph


def component_dependencies(components):
    """Each shared library's dependencies on the others, as their packages'."""
    entries = []
    for c in components:
        wanted = depends(c["package"])
        others = [ref_of(o) for o in components
                  if o is not c and o["package"].split(":")[0] in wanted]
        entries.append({"ref": ref_of(c), "dependsOn": sorted(set(others))})
    return entries


def debian_release():
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VERSION_ID="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return "unknown"


def component(package, paths):
    """What the table says of a package: its component's name and licence,
    and the source package its code comes from (code, code_version)."""
    info = package_info(package)
    bare = info["package"].split(":")[0]
    for regex, row in COMPONENTS:
        if re.fullmatch(regex, bare):
            break
    else:
        fail("the program takes {} from {}, which cmake/bundled.py does not know: "
             "add its licence there".format(", ".join(paths), bare))
    built_using = run("dpkg-query", "-W", "-f", "${Built-Using}", package)
    sources = [(info["source"], info["source_version"])] + re.findall(
        r"([a-z0-9][a-z0-9+.-]*) \(= ([^)]+)\)", built_using)
    code = next((s for s in sources if re.fullmatch(row["code"], s[0])), None)
    if code is None:
        fail("{} is built from none of {}: its code's source is not known".format(
            bare, ", ".join(" ".join(s) for s in sources)))
    c = dict(info)
    c.update(row)
    c.update(bare=bare, code=code[0], code_version=code[1])
    return c


def split_files(paths):
    """A package's linked files, by the component each belongs to."""
    groups = {}
    for path in paths:
        name = next((n for regex, n in FILE_COMPONENTS if re.search(regex, path)), None)
        groups.setdefault(name, []).append(path)
    return groups


def depends(package):
    """The names of the packages that a package depends on."""
    field = run("dpkg-query", "-W", "-f", "${Depends}", package)
    return {re.split(r"[\s(:]", d.strip())[0] for d in re.split(r"[,|]", field) if d.strip()}


def cpe(c):
    return "cpe:2.3:a:{}:{}:*:*:*:*:*:*:*".format(c["cpe"], upstream(c["code_version"]))


def needed(readelf, program, compiler):
    """The shared libraries that a dynamic program needs, by the package that
    holds each: {package: [path, ...]}."""
    libraries = {}
    for soname in re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]",
                             run(readelf, "-d", program)):
        path = run(compiler, "-print-file-name=" + soname).strip()
        package = owner(os.path.realpath(path)) if os.path.isabs(path) else None
        if package is None:
            fail("the program needs {}, which no package owns here".format(soname))
        libraries.setdefault(package, []).append(os.path.realpath(path))
    return libraries


def work_tree_changed(git, work_tree, commit):
    """Whether the work tree is at another commit than the build's, or has
    changes that are not committed."""
    command = [git or "git", "--no-optional-locks", "-c", "safe.directory=" + work_tree,
               "-C", work_tree]
    head = run(*command, "rev-parse", "HEAD").strip()
    return head != commit or run(*command, "status", "--porcelain", "--untracked-files=no") != ""


def main():
    p = argparse.ArgumentParser()
    for option in ("map", "program", "name", "version", "platform", "date", "compiler",
                   "licence", "notices", "sbom", "cmake", "source"):
        p.add_argument("--" + option, required=True)
    for option in ("commit", "readelf", "objdump", "deb-copyright", "deb-copyright-base",
                   "source-archive", "git", "work-tree"):
        p.add_argument("--" + option, default="")
    p.add_argument("--static", action="store_true")
    a = p.parse_args()
    a.changed = bool(a.work_tree) and work_tree_changed(a.git, a.work_tree, a.commit)

    components = {}
    members = linked_members(a.map)
    for path in linked_files(a.map, a.static):
        package = owner(path)
        if package is None:
            if path.startswith("/usr/"):
                fail(path + " is linked in, but no package owns it")
            continue
        components.setdefault(package, []).append(path)

    found, sources = [], {}
    cpu = run(a.compiler, "-dumpmachine").strip().split("-")[0]
    for package, all_paths in sorted(components.items()):
        groups = split_files(all_paths)
        for name, paths in sorted(groups.items(), key=lambda g: g[0] or ""):
            c = component(package, paths)
            c["shares_package"] = len(groups) > 1
            if name:
                c["name"] = name
            copyright_file = os.path.realpath("/usr/share/doc/{}/copyright".format(c["bare"]))
            with open(copyright_file, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if c.get("cut"):
                if not text.startswith("Format:") or not a.objdump:
                    fail("{}: the copyright file is cut by the linked code's sources, which needs "
                         "a machine-readable one and --objdump".format(copyright_file))
                names_of = source_names(a.objdump, {p: members.get(p, set()) for p in paths
                                                    if p.endswith(".a")},
                                        [p for p in paths if not p.endswith(".a")])
                text, names = cut_copyright(text, names_of)
                c["licence"] = " AND ".join(sorted({spdx(n) for n in names}))
                c["licence_names"] = names
            else:
                c["members"] = member_licences(
                    c, {p: members.get(p, {os.path.basename(p)}) for p in paths}, cpu, sources)
                c["licence"] = licence_of(c["members"])
                source = sources[c["code"], c["code_version"]]
                c["read_from"] = "{} {}".format(source.package, source.version)
                bulk = c["licence"].split(" AND ")[0]
                c["source_notices"] = {path: notice_of(source.files[path])
                                       for _, _, terms, paths in c["members"] if terms != bulk
                                       for path in paths if path != LACKING}
            found.append(dict(c, files=paths, copyright=text, copyright_file=copyright_file,
                              cut=bool(c.get("cut"))))
    # A dynamic program holds none of their code: they are in the SBOM alone.
    shared = []
    if not a.static:
        if not a.readelf:
            fail("a dynamic program's libraries are read with --readelf")
        for package, paths in sorted(needed(a.readelf, a.program, a.compiler).items()):
            shared.append(dict(component(package, paths), files=paths))

    with open(a.program, "rb") as f:
        program = f.read()
    sha256 = hashlib.sha256(program).hexdigest()
    sha512 = hashlib.sha512(program).hexdigest()
    date = datetime.datetime.fromtimestamp(int(a.date), datetime.timezone.utc)
    timestamp = date.strftime("%Y-%m-%dT%H:%M:%SZ")

    # The notices.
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
    notices = header_notices(a.compiler, a.source)
    if notices:
        out.append("\n" + "=" * 72 + "\n")
        out.append("The permission notices in the C++ library's headers that the program's\n"
                   "source includes, whose code is compiled into the program (the copyright\n"
                   "file above leaves them out):\n")
        for notice, paths in notices.items():
            out.append("\n" + notice + "\n" + textwrap.fill(
                "In: " + ", ".join(paths) + ".", width=72, initial_indent="  ",
                subsequent_indent="    ", break_on_hyphens=False) + "\n")
    quoted = source_notices(found)
    if quoted:
        out.append("\n" + "=" * 72 + "\n")
        out.append("The notices of the linked members' sources that are under other terms\n"
                   "than the most of their library's (the copyright files above leave them out):\n")
        for label, notice in quoted:
            out.append("\n" + "-" * 72 + "\n" + label + ":\n\n" + notice + "\n")
    out += licence_texts(found, quoted)
    with open(a.notices, "w", encoding="utf-8") as f:
        f.write("".join(out))
    if a.deb_copyright:
        offers = [["{name} {}:\n".format(upstream(c["code_version"]), **c)] +
                  [re.sub(r"(?m)^  ", "", line) for line in source_offer(c, a)] for c in found]
        deb_copyright(a.deb_copyright_base, found, notices, quoted, offers, a.deb_copyright)

    # The SBOM, its serial number made from its content.
    ref = "pkg:generic/{}@{}?platform={}".format(a.name, a.version, a.platform)
    properties = [{"name": "transakcje:platform", "value": a.platform}]
    if a.commit:
        properties.append({"name": "transakcje:commit", "value": a.commit})
    if a.changed:
        properties.append({"name": "transakcje:work-tree", "value": "changed since the commit"})
    library_components = []
    for linkage, group in (("static", found), ("dynamic", shared)):
        for c in group:
            library_components.append({
                "type": "library",
                "bom-ref": ref_of(c),
                "supplier": SUPPLIER,
                "name": c["name"],
                "version": c["version"],
                "purl": purl(c),
                "cpe": cpe(c),
                "licenses": [{"expression": c["licence"]}],
                "scope": "required",
                "properties": [
                    {"name": "transakcje:linkage", "value": linkage},
                    {"name": "transakcje:debian-source",
                     "value": "{} {}".format(c["source"], c["source_version"])},
                    {"name": "transakcje:code-source",
                     "value": "{} {}".format(c["code"], c["code_version"])},
                ] + [{"name": "transakcje:linked-from", "value": path} for path in c["files"]],
            })
    graph = link_dependencies(ref, found, link_references(a.map))
    graph[ref] |= {ref_of(c) for c in shared}
    dependencies = [{"ref": r, "dependsOn": sorted(d)} for r, d in graph.items()]
    dependencies += component_dependencies(shared)
    tools = []
    linker = run(a.compiler, "-print-prog-name=ld").strip()
    linker = linker if os.path.isabs(linker) else shutil.which(linker)
    for path, role in [
            (os.path.realpath(a.compiler), "compiler"),
            (os.path.realpath(linker) if linker else None, "linker"),
            (headers(a.compiler), "C library headers")]:
        entry = tool(path, role) if path else None
        if entry is not None:
            tools.append(entry)
    for source in sorted(sources.values(), key=lambda s: s.tarball):
        tools.append(tool(source.tarball, "source whose notices give the licences"))
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": "",
        "version": 1,
        "metadata": {
            "timestamp": timestamp,
            "tools": {"components": tools},
            "component": {
                "type": "application",
                "bom-ref": ref,
                "name": a.name,
                "version": a.version,
                "purl": ref,
                "hashes": [{"alg": "SHA-256", "content": sha256},
                           {"alg": "SHA-512", "content": sha512}],
                "licenses": [{"license": {"id": "MIT"}}],
                "properties": properties,
            },
        },
        "components": library_components,
        "dependencies": dependencies,
    }
    body = json.dumps(bom, indent=2, sort_keys=True)
    bom["serialNumber"] = "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL, body))
    with open(a.sbom, "w", encoding="utf-8") as f:
        f.write(json.dumps(bom, indent=2) + "\n")

    sources = sorted({"{} (= {})".format(c["source"], c["source_version"]) for c in found} |
                     {"{} (= {})".format(c["code"], c["code_version"]) for c in found})
    provides = sorted({"bundled({}) = {}".format(c["name"], upstream(c["version"])) for c in found})
    with open(a.cmake, "w", encoding="utf-8") as f:
        f.write('set(TRANSAKCJE_STATIC_BUILT_USING "{}")\n'.format(", ".join(sources)))
        f.write('set(TRANSAKCJE_BUNDLED_PROVIDES "{}")\n'.format(", ".join(provides)))
        # The licence of all that the program holds, as an SPDX expression:
        # its own, its components', and the headers' notices'.
        terms = {t for c in found for t in c["licence"].split(" AND ")}
        terms |= {HEADER_LICENCE[0]} if notices else set()
        licences = ["MIT"] + sorted(terms - {"MIT"})
        f.write('set(TRANSAKCJE_BUNDLED_LICENCE "{}")\n'.format(" AND ".join(licences)))


# The Debian copyright file's names for the licences of the code linked into
# a Linux program, the title of each and where its text is on a Debian
# system; an exception's text is taken from the copyright file or the
# sources' notices of the code under it, and the BSD licence's are those
# notices themselves.
DEB_LICENCES = {
    "LGPL-2.1-or-later": ("LGPL-2.1+", "GNU Lesser General Public License version 2.1",
                          "/usr/share/common-licenses/LGPL-2.1"),
    "GPL-3.0-or-later": ("GPL-3+", "GNU General Public License version 3",
                         "/usr/share/common-licenses/GPL-3"),
    "GPL-2.0-or-later": ("GPL-2+", "GNU General Public License version 2",
                         "/usr/share/common-licenses/GPL-2"),
    "LGPL-2.0-or-later": ("LGPL-2+", "GNU Library General Public License version 2",
                          "/usr/share/common-licenses/LGPL-2"),
    "BSD-3-Clause": ("BSD-3-clause", None, None),
    "SunPro": ("SunPro", None, None),
}
# The exceptions, as the notices word them, the LGPL's with "Lesser".
EXCEPTION_TEXTS = {
    "GCC-exception-3.1": lambda base: GCC_EXCEPTION,
    "GCC-exception-2.0": lambda base: (
        r"(?s)In addition to the permissions in the GNU " + ("Lesser " if "LGPL" in base else "") +
        r"General Public\s+License, .*?executable\.\)"),
}
# The licences whose texts are the notices themselves, each from its
# copyright line.
NOTICE_TEXTS = {
    "BSD-3-Clause": re.compile(r"(?s)(?:.*\n)?(Copyright (?:(?!\n\n).)*?\n(?:[^\n]+\n)*?)\n*"
                               r"(Redistribution and use in source and binary forms.*?"
                               r"SUCH DAMAGE\.)"),
    "SunPro": re.compile(r"(?s)(?:.*\n)?(Copyright \(C\) [^\n]*Sun Microsystems[^\n]*)\n+"
                         r"(Developed at SunPro.*?is preserved\.)"),
}
# The STL headers' permission notices (Hewlett-Packard's, Silicon Graphics').
HEADER_LICENCE = ("HPND-sell-variant", "HPND-sell-variant")


def deb_name(term):
    """The Debian copyright file's name of an SPDX term."""
    m = re.fullmatch(r"(\S+) WITH (\S+)", term)
    if m:
        return "{} with {} exception".format(deb_name(m.group(1)), m.group(2))
    if term.startswith("(") and term.endswith(")"):
        return " or ".join(deb_name(t) for t in term[1:-1].split(" OR "))
    if term not in DEB_LICENCES:
        fail("no Debian copyright name for the licence {}: add it to cmake/bundled.py".format(term))
    return DEB_LICENCES[term][0]


def field_text(text):
    """Text as the continuation lines of a field of a Debian control file."""
    return "\n".join(" " + line if line.strip() else " ." for line in text.strip("\n").split("\n"))


def notices_under(licence, quoted):
    """The texts of a licence among the sources' notices that are the
    notices themselves (BSD's, SunPro's), each with its copyright lines."""
    texts = []
    for _, notice in quoted:
        for part in re.split(r"\n\s*\n(?=Copyright)", notice):
            m = NOTICE_TEXTS[licence].search(part)
            if m:
                text = m.group(1).strip() + "\n\n" + m.group(2)
                if text not in texts:
                    texts.append(text)
    return texts


def deb_paragraph(term, found, quoted):
    """The text of a License paragraph of the Debian copyright file."""
    m = re.fullmatch(r"(\S+) WITH (\S+)", term)
    base = m.group(1) if m else term
    body = ""
    if m:
        pattern = EXCEPTION_TEXTS[m.group(2)](base)
        texts = [c["copyright"] for c in found] + [n for _, n in quoted]
        said = next((x for x in (re.search(pattern, re.sub(r"(?m)^ +", "", t)) for t in texts)
                     if x), None)
        if said is None:
            fail("no text of the exception {} of {} in the copyright files or the sources' "
                 "notices".format(m.group(2), base))
        body = said.group(0).strip() + "\n\n"
    name, title, path = DEB_LICENCES[base]
    if path is None:
        texts = notices_under(base, quoted)
        if not texts:
            fail("no text of the licence {} in the sources' notices".format(base))
        return "\n\n".join(texts)
    return body + textwrap.fill("On Debian systems, the complete text of the {} can be found in "
                                "{}.".format(title, path), width=72, break_on_hyphens=False)


def deb_copyright(base, found, notices, quoted, offer, out):
    """The Debian package's copyright file: the program's own (base), with
    what the program holds of others' code, its notices, licences and where
    its source is, in the file that a minimal install keeps."""
    with open(base, encoding="utf-8") as f:
        header, rest = f.read().split("\n\n", 1)
    terms = list(dict.fromkeys(t for c in found for t in c["licence"].split(" AND ")))
    names = ["{} {} ({})".format(c["name"], upstream(c["code_version"]), " and ".join(
        deb_name(t) for t in c["licence"].split(" AND "))) for c in found]
    holders = ["{} ({})".format(holder, ", ".join(c["name"] for c in found if c["holder"] == holder))
               for holder in dict.fromkeys(c["holder"] for c in found)]
    for licence in NOTICE_TEXTS:
        for text in notices_under(licence, quoted):
            holders.append(" ".join(re.sub(r"^Copyright \([cC]\) ", "", text.split("\n\n")[0])
                                    .split()) + " (sources under {})".format(
                                        DEB_LICENCES[licence][0]))
    for notice in notices:
        lines = notice.split("\n\n", 1)[0].split("\n")
        holders.append(" ".join([lines[0].replace("Copyright (c) ", "")] + lines[1:]) +
                       " (the C++ library's headers)")
    comment = [textwrap.fill(
        "The program, /usr/bin/transakcje, holds parts of the libraries it was linked "
        "with: {}. Their copyright holders are named below; the notices of their "
        "Debian packages' copyright files ({}) are in "
        "/usr/share/doc/transakcje/NOTICES.txt, where the documentation is installed; "
        "their licences, the notices of the sources under other terms than the bulk of "
        "their library's, and the permission notices of the C++ library's headers that "
        "the program's source includes are in the paragraphs below.".format(
            ", ".join(names), ", ".join(sorted({c["bare"] for c in found}))),
        width=72, break_on_hyphens=False)]
    comment += ["".join(lines).rstrip("\n") for lines in offer]
    licences = ["Expat"] + [deb_name(t) for t in terms]
    if notices:
        licences.append(HEADER_LICENCE[1])
    text = [header,
            "Comment:\n" + field_text("\n\n".join(comment)),
            "Copyright: " + "\n ".join(holders),
            "License: " + " and ".join(licences),
            "", rest.rstrip("\n")]
    paragraphs = {}
    for term in terms:
        for part in (term[1:-1].split(" OR ") if term.startswith("(") else [term]):
            paragraphs.setdefault(deb_name(part), deb_paragraph(part, found, quoted))
    if notices:
        paragraphs[HEADER_LICENCE[1]] = "\n\n".join(notices)
    for name, body in paragraphs.items():
        text += ["", "License: " + name + "\n" + field_text(body)]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")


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


def dependencies(rule):
    """The files of a make rule as the compiler's -M writes it, which escapes a
    space in a name with a backslash."""
    words = re.split(r"(?<!\\)\s+", rule.replace("\\\n", " ").strip())
    return [re.sub(r"\\([ #])", r"\1", w).replace("$$", "$") for w in words[1:] if w]


def headers(compiler):
    """The C library's stdio.h as the compiler finds it."""
    deps = run(compiler, "-x", "c", "-M", "-", stdin="#include <stdio.h>\n")
    for word in dependencies(deps):
        if word.endswith("/stdio.h"):
            return os.path.realpath(word)
    return None


if __name__ == "__main__":
    main()
