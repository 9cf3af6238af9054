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
Each of those is written by a part of its own, in cmake/linked/.
Everything comes from the build machine and the source date: two builds of one
commit with one toolchain give the same bytes.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import linked.fields  # noqa: E402
import linked.notices  # noqa: E402
import linked.sbom  # noqa: E402
from linked.common import fail, run, upstream  # noqa: E402
from linked.debian import deb_copyright  # noqa: E402
from linked.link import (component, linked_files, linked_members, needed, owners,  # noqa: E402
                         source_names, split_files)
from linked.notices import header_notices, source_notices, source_offer  # noqa: E402
from linked.sources import (LACKING, cut_copyright, licence_of, member_licences,  # noqa: E402
                            notice_of, spdx)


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
    for path, package in owners(linked_files(a.map, a.static)).items():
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

    notices = header_notices(a.compiler, a.source)
    quoted = source_notices(found)
    linked.notices.write(a.notices, a, found, notices, quoted)
    if a.deb_copyright:
        offers = [["{name} {}:\n".format(upstream(c["code_version"]), **c)] +
                  [re.sub(r"(?m)^  ", "", line) for line in source_offer(c, a)] for c in found]
        deb_copyright(a.deb_copyright_base, found, notices, quoted, offers, a.deb_copyright)
    linked.sbom.write(a.sbom, a, found, shared, sources)
    linked.fields.write(a.cmake, found, notices)


if __name__ == "__main__":
    main()
