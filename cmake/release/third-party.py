#!/usr/bin/python3
"""What a program carries of others' code, and needs of it, from its link.

Reads the linker's map of the program, takes every archive that gave the link
a member and every object file it loaded, asks dpkg which Debian package owns
each, and writes
  the notices: each component's name, version, Debian package, source package,
    licence (its library's, by the table of third_party/link.py) and where its
    source is, then the package's own copyright file whole, the permission
    notices of the headers that the program's source includes (--source),
    and the whole text of every licence that those name;
  a CycloneDX 1.6 SBOM of the program: its version, commit and hashes, each
    linked component with its package URL and licence, for a dynamic program
    the shared libraries it needs (--readelf) and the versions of the C
    library it runs with, the dependencies that the map's references give,
    the build tools;
  the Debian package's copyright file (--deb-copyright): the licences, the
    holders, the libraries' copyright files whole, the headers' notices and
    where the source is, for an install that keeps no other file;
  a CMake file with the Debian Static-Built-Using and Depends fields, the RPM
    Provides: bundled(...) list and the licence of all the program holds.
Each of those is written by a part of its own, in cmake/release/third_party/.
Everything comes from the build machine and the source date: two builds of one
commit with one toolchain give the same bytes.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import third_party.fields  # noqa: E402
import third_party.notices  # noqa: E402
import third_party.sbom  # noqa: E402
from third_party.common import fail, run, upstream  # noqa: E402
from third_party.debian import deb_copyright  # noqa: E402
from third_party.licences import HEADER_LICENCE, dep5_expression  # noqa: E402
from third_party.link import (component, glibc_needed, linked_files, needed, owners,  # noqa: E402
                         split_files)
from third_party.notices import header_notices, source_offer  # noqa: E402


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
                   "licence", "licence-id", "notices", "sbom", "cmake", "source"):
        p.add_argument("--" + option, required=True)
    for option in ("commit", "readelf", "deb-copyright", "deb-copyright-base", "deb-arch",
                   "source-archive", "git", "work-tree"):
        p.add_argument("--" + option, default="")
    p.add_argument("--static", action="store_true")
    a = p.parse_args()
    a.changed = bool(a.work_tree) and work_tree_changed(a.git, a.work_tree, a.commit)

    components = {}
    for path, package in owners(linked_files(a.map, a.static)).items():
        if package is None:
            if path.startswith("/usr/"):
                fail(path + " is linked in, but no package owns it")
            continue
        components.setdefault(package, []).append(path)

    notices = header_notices(a.compiler, a.source)
    found = []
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
            if c["licence"] is None:
                c["licence"] = (dep5_expression(text) if text.startswith("Format:") else
                                "LicenseRef-{}-copyright".format(c["bare"]))
            # The headers' code is compiled into the program with the C++ library's.
            if c["name"] == "libstdc++" and notices:
                c["licence"] += " AND " + HEADER_LICENCE[0]
            found.append(dict(c, files=paths, copyright=text, copyright_file=copyright_file))
    # A dynamic program holds none of their code: they are in the SBOM alone,
    # the C library by the versions it runs with.
    shared, libc = [], None
    if not a.static:
        if not a.readelf:
            fail("a dynamic program's libraries are read with --readelf")
        for package, paths in sorted(needed(a.readelf, a.program, a.compiler).items()):
            shared.append(dict(component(package, paths), files=paths))
        libc = glibc_needed(a.readelf, a.program)

    third_party.notices.write(a.notices, a, found, notices, libc)
    if a.deb_copyright:
        offers = [["{name} {}:\n".format(upstream(c["code_version"]), **c)] +
                  [re.sub(r"(?m)^  ", "", line) for line in source_offer(c, a)] for c in found]
        deb_copyright(a.deb_copyright_base, found, notices, offers, libc, a.deb_copyright)
    third_party.sbom.write(a.sbom, a, found, shared, libc)
    third_party.fields.write(a.cmake, found, libc, a.changed, a.licence_id)


if __name__ == "__main__":
    main()
