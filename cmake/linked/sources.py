"""The licence of each linked member, read from the notices of the sources
it is built from, in the source tarball of Debian's SOURCE-source package;
and a machine-readable copyright file cut to the stanzas of the linked
code."""
import fnmatch
import os
import re
import subprocess
import tarfile
import textwrap

from linked.common import fail, run, upstream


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
        # Read in this process: on a machine whose system calls are dear, a
        # pipe from xz and the files of an unpacked tree cost more than the
        # decompression itself.
        files = {}
        with tarfile.open(self.tarball, "r:xz") as tar:
            for entry in tar:
                path = entry.name.split("/", 1)[-1]
                if not entry.isfile() or "/testsuite/" in path or not any(
                        path.startswith(f) for f in folders):
                    continue
                name = os.path.basename(path)
                if name.endswith(SOURCE_SUFFIXES) or name in MAKEFILES or name in (
                        "syscalls.list", "acinclude.m4") or name.startswith("t-"):
                    files[path] = tar.extractfile(entry).read().decode("utf-8", "replace")
        self.files = dict(sorted(files.items()))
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
