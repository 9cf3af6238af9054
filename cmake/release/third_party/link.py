"""What the link took: the toolchain's files and archive members that the
linker's map names, the Debian package that owns each and the component
it is, and the shared libraries a dynamic program needs."""
import os
import re
import subprocess
import sys

from third_party.common import fail, run, upstream


# What each toolchain package is, by its binary package's name: the
# component's name, its licence as an SPDX expression (that of the code a
# program links from it, as the package's copyright file gives it; None to
# take every licence of a machine-readable copyright file), the Debian
# source package of its code (named by the package's Built-Using when it is
# built from another's source, as the cross packages are), the vendor and
# product by which the NVD's CPEs name it, and for the C library that it is
# the system's.  A package that this table does not know ships all the same,
# under its own name, with its copyright file whole.
GLIBC = dict(name="glibc", licence="LGPL-2.1-or-later", code=r"glibc", cpe="gnu:glibc",
             holder="Free Software Foundation, Inc. and others", system=True)
# libstdc++.a holds libiberty's demangler, under the LGPL.
LIBSTDCXX = dict(name="libstdc++", licence="GPL-3.0-or-later WITH GCC-exception-3.1 AND "
                 "LGPL-2.0-or-later", code=r"gcc-[0-9]+", cpe="gnu:gcc",
                 holder="Free Software Foundation, Inc.")
LIBGCC = dict(name="libgcc", licence="GPL-3.0-or-later WITH GCC-exception-3.1",
              code=r"gcc-[0-9]+", cpe="gnu:gcc", holder="Free Software Foundation, Inc.")
COMPONENTS = [
    (r"libc6(-dev)?(-.+-cross)?", GLIBC),
    (r"libstdc\+\+-[0-9]+-dev(-.+-cross)?", LIBSTDCXX),
    (r"libgcc-[0-9]+-dev(-.+-cross)?", LIBGCC),
    (r"g\+\+-mingw-w64-.+", LIBSTDCXX),
    (r"gcc-mingw-w64-.+", LIBGCC),
    (r"mingw-w64-.+-dev", dict(name="mingw-w64-crt", licence=None, code=r"mingw-w64",
                               cpe="mingw-w64:mingw-w64", holder="the MinGW-w64 project and others")),
    # The shared libraries that a program linked wholly dynamically needs.
    (r"libstdc\+\+6", LIBSTDCXX),
    (r"libgcc-s1", LIBGCC),
]
# Libraries of their own within a package's files, by the file's name: GCC's
# stack protector, which the MinGW-w64 compiler's package holds beside
# libgcc, and MinGW-w64's threads.
FILE_COMPONENTS = [(r"/libssp(_nonshared)?\.a$", "libssp"), (r"/libwinpthread\.a$", "winpthreads")]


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


def owners(paths):
    """The package (with its architecture) that owns each of paths, or None,
    asked of dpkg in one call: each call reads its whole database."""
    candidates = {}
    for path in paths:
        names = [path, os.path.realpath(path)]
        # With /lib a link to /usr/lib, dpkg may know a file by either name.
        names += [re.sub(r"^/usr/lib/", "/lib/", p) for p in names if p.startswith("/usr/lib/")]
        candidates[path] = list(dict.fromkeys(names))
    asked = sorted({n for names in candidates.values() for n in names})
    said = {}
    if asked:
        # Exit status 1 for a path that none owns; the others are still said.
        result = subprocess.run(["dpkg-query", "-S", "--"] + asked, capture_output=True,
                                text=True, env=dict(os.environ, LC_ALL="C"), check=False)
        for line in result.stdout.splitlines():
            # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"
            package, _, name = line.partition(": ")
            if name in asked and not package.startswith(("diversion by ", "local diversion")):
                said.setdefault(name, package)
    return {path: next((said[n] for n in names if n in said), None)
            for path, names in candidates.items()}


def owner(path):
    """The package (with its architecture) that owns path, or None."""
    return owners([path])[path]


def package_info(package):
    fields = run("dpkg-query", "-W", "-f",
                 "${Package}\t${Architecture}\t${Version}\t${source:Package}\t${source:Version}",
                 package).split("\t")
    return dict(zip(["package", "arch", "version", "source", "source_version"], fields))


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
    row = next((row for regex, row in COMPONENTS if re.fullmatch(regex, bare)), None)
    if row is None:
        sys.stderr.write("third-party.py: {} comes from {}, which cmake/release/third_party/link.py "
                         "does not name: it ships under that name, with its copyright file "
                         "whole\n".format(
                             ", ".join(paths), bare))
        row = dict(name=bare, licence=None, code=re.escape(info["source"]), cpe=None,
                   holder="the holders its copyright file names")
    built_using = run("dpkg-query", "-W", "-f", "${Built-Using}", package)
    sources = [(info["source"], info["source_version"])] + re.findall(
        r"([a-z0-9][a-z0-9+.-]*) \(= ([^)]+)\)", built_using)
    code = next((s for s in sources if re.fullmatch(row["code"], s[0])), sources[0])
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
    if not c.get("cpe"):
        return None
    return "cpe:2.3:a:{}:{}:*:*:*:*:*:*:*".format(c["cpe"], upstream(c["code_version"]))


def needed(readelf, program, compiler):
    """The shared libraries that a dynamic program needs, by the package that
    holds each: {package: [path, ...]}."""
    libraries = {}
    # The dynamic loader, where the compiler does not find it (mips64el's, in
    # lib64): at its own path, or there in the cross toolchain's folder.
    interpreter = re.search(r"program interpreter: (/[^]]+)\]", run(readelf, "-lW", program))
    loaders = []
    if interpreter:
        triplet = run(compiler, "-dumpmachine").strip()
        loaders = [interpreter.group(1), "/usr/" + triplet + interpreter.group(1)]
    for soname in re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]",
                             run(readelf, "-d", program)):
        path = run(compiler, "-print-file-name=" + soname).strip()
        if not os.path.isabs(path):
            path = next((p for p in loaders if os.path.basename(p) == soname and
                         os.path.exists(p)), path)
        package = owner(os.path.realpath(path)) if os.path.isabs(path) else None
        if package is None:
            fail("the program needs {}, which no package owns here".format(soname))
        libraries.setdefault(package, []).append(os.path.realpath(path))
    return libraries


def glibc_needed(readelf, program):
    """The highest version of the C library that the program asks for by its
    symbols' versions (GLIBC_2.34, say): the oldest it runs with."""
    said = run(readelf, "-VW", program)
    versions = re.findall(r"Name: GLIBC_([0-9]+(?:\.[0-9]+)*)\b", said)
    # Packed relative relocations, which the C library reads from 2.36 on.
    if "Name: GLIBC_ABI_DT_RELR " in said:
        versions.append("2.36")
    if not versions:
        return None
    return max(versions, key=lambda v: [int(n) for n in v.split(".")])
