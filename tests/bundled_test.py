"""What cmake/bundled.py's parts (cmake/linked/) read of a link map, of a
source's notice, of a machine-readable copyright file and of Debian's names,
on small fixtures: python3 -B tests/bundled_test.py (CTest runs it as
bundled.py)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
from linked import common, link, sbom, sources  # noqa: E402

GCC = "/usr/lib/gcc/x86_64-linux-gnu/12"
LIBC = "/usr/lib/x86_64-linux-gnu/libc.a"
# A map as GNU ld writes it: a member whose name is too long for its column
# has its reference on the next line, a short one on its own line; the
# first section ends where the next begins, and LOAD lines name the objects.
MAP = """Archive member included to satisfy reference by file (symbol)

{gcc}/libstdc++.a(ios_init.o)
                              CMakeFiles/transakcje.dir/src/main.cpp.o (std::ios_base::Init::Init())
{gcc}/libstdc++.a(cp-demangle.o)
                              {gcc}/libstdc++.a(vterminate.o) (__cxa_demangle)
{libc}(printf_fp.o)
                              {libc}(vfprintf-internal.o) (__printf_fp_l)
{gcc}/libgcc.a(letf2.o)       {libc}(printf_fp.o) (__letf2)

Discarded input sections

 .text          0x0000000000000000        0x0 CMakeFiles/transakcje.dir/src/main.cpp.o

Memory Configuration

LOAD {gcc}/../../../x86_64-linux-gnu/rcrt1.o
LOAD CMakeFiles/transakcje.dir/src/main.cpp.o
LOAD {gcc}/libstdc++.a
LOAD {libc}
""".format(gcc=GCC, libc=LIBC)


class Map(unittest.TestCase):
    def setUp(self):
        handle, self.path = tempfile.mkstemp(suffix=".map")
        with os.fdopen(handle, "w", encoding="utf-8") as f:
            f.write(MAP)

    def tearDown(self):
        os.remove(self.path)

    def test_references_name_the_member_the_file_and_the_symbol(self):
        self.assertEqual(link.link_references(self.path), [
            (GCC + "/libstdc++.a", "ios_init.o", "CMakeFiles/transakcje.dir/src/main.cpp.o", None,
             "std::ios_base::Init::Init()"),
            (GCC + "/libstdc++.a", "cp-demangle.o", GCC + "/libstdc++.a", "vterminate.o", "__cxa_demangle"),
            (LIBC, "printf_fp.o", LIBC, "vfprintf-internal.o", "__printf_fp_l"),
            (GCC + "/libgcc.a", "letf2.o", LIBC, "printf_fp.o", "__letf2"),
        ])

    def test_members_by_archive(self):
        self.assertEqual(link.linked_members(self.path), {
            GCC + "/libstdc++.a": {"ios_init.o", "cp-demangle.o"},
            LIBC: {"printf_fp.o"},
            GCC + "/libgcc.a": {"letf2.o"},
        })

    def test_files_are_the_archives_and_the_loaded_objects_normalized(self):
        self.assertEqual(link.linked_files(self.path, static=True), sorted([
            GCC + "/libstdc++.a", GCC + "/libgcc.a", LIBC, "/usr/lib/x86_64-linux-gnu/rcrt1.o"]))

    def test_a_file_that_is_no_map_stops_the_build(self):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write("Archive member included to satisfy reference by file (symbol)\n")
        with self.assertRaises(SystemExit):
            link.linked_files(self.path, static=False)

    def test_the_graph_goes_both_ways_between_components(self):
        libc = {"package": "libc6-dev", "version": "2.36-9", "source": "glibc",
                "source_version": "2.36-9", "arch": "amd64", "name": "glibc",
                "files": [LIBC, "/usr/lib/x86_64-linux-gnu/rcrt1.o"]}
        libgcc = {"package": "libgcc-12-dev", "version": "12.2.0-14", "source": "gcc-12",
                  "source_version": "12.2.0-14", "arch": "amd64", "name": "libgcc",
                  "files": [GCC + "/libgcc.a"]}
        stdcxx = dict(libgcc, name="libstdc++", shares_package=True, files=[GCC + "/libstdc++.a"])
        libgcc["shares_package"] = True
        saved = sbom.debian_release
        sbom.debian_release = lambda: "12"
        try:
            graph = sbom.link_dependencies("program", [libc, libgcc, stdcxx],
                                           link.link_references(self.path))
            refs = {c["name"]: sbom.ref_of(c) for c in (libc, libgcc, stdcxx)}
        finally:
            sbom.debian_release = saved
        self.assertEqual(graph, {
            "program": {refs["libstdc++"], refs["glibc"]},
            refs["glibc"]: {refs["libgcc"]},
            refs["libgcc"]: set(),
            refs["libstdc++"]: set(),
        })


class Names(unittest.TestCase):
    def test_purl_is_canonical_and_names_the_code_upstream(self):
        saved = sbom.debian_release
        sbom.debian_release = lambda: "12"
        try:
            self.assertEqual(sbom.purl({
                "package": "libstdc++-12-dev:amd64", "version": "12.2.0-14", "source": "gcc-12",
                "source_version": "12.2.0-14", "arch": "amd64"}),
                "pkg:deb/debian/libstdc%2B%2B-12-dev@12.2.0-14?arch=amd64&distro=debian-12"
                "&upstream=gcc-12")
            self.assertEqual(sbom.purl({
                "package": "libgcc-12-dev-arm64-cross", "version": "12.2.0-14cross1",
                "source": "gcc-12-cross", "source_version": "4", "code": "gcc-12",
                "code_version": "12.2.0-13", "arch": "all"}),
                "pkg:deb/debian/libgcc-12-dev-arm64-cross@12.2.0-14cross1?arch=all"
                "&distro=debian-12&upstream=gcc-12%4012.2.0-13")
        finally:
            sbom.debian_release = saved

    def test_upstream_version_drops_epoch_and_revision(self):
        for version, up in [("2.36-9+deb12u15", "2.36"), ("1:12.2.0-14", "12.2.0"), ("4", "4")]:
            self.assertEqual(common.upstream(version), up)

    def test_debian_short_names_as_spdx(self):
        for name, spdx in [("GPL-3+", "GPL-3.0-or-later"), ("expat", "MIT"),
                           ("public domain", "LicenseRef-public-domain")]:
            self.assertEqual(sources.spdx(name), spdx)

    def test_make_rule_with_escaped_spaces(self):
        self.assertEqual(common.dependencies("main.o: /my\\ src/a.cpp \\\n /usr/include/c++/12/new\n"),
                         ["/my src/a.cpp", "/usr/include/c++/12/new"])


# What a source's notice grants, as its comment holds it: a row each of a
# notice and the terms; "" for none known (which stops the build), None for
# no notice.
LGPL = """/* This library is free software; you can redistribute it and/or
   modify it under the terms of the GNU Lesser General Public
   License as published by the Free Software Foundation; either
   version 2.1 of the License, or (at your option) any later version."""
GPL = """ * This file is free software; you can redistribute it and/or modify
 * it under the terms of the GNU General Public License as published by
 * the Free Software Foundation; either version {}"""
LINK = """   In addition to the permissions in the GNU {}General Public License, the
   Free Software Foundation gives you unlimited permission to link the
   compiled version of this file into combinations with other programs,
   and to distribute those combinations without any restriction."""
RLE = ("Under Section 7 of GPL version 3, you are granted additional\n"
       "   permissions described in the GCC Runtime Library Exception, version 3.1.")
BSD = """ * Redistribution and use in source and binary forms, with or without
 * modification, are permitted provided that the following conditions
 * are met:
 * {}
 * 4. Neither the name of the University nor the names of its contributors"""
NOTICES = [
        (LGPL, "LGPL-2.1-or-later"),
        (GPL.format("3, or (at your option) any later\n version.") + "\n" + RLE,
         "GPL-3.0-or-later WITH GCC-exception-3.1"),
        (GPL.format("2 of the License, or\n (at your option) any later version.") + "\n" + LINK.format(""),
         "GPL-2.0-or-later WITH GCC-exception-2.0"),
        (LGPL + "\n\n" + LINK.format("Lesser "), "LGPL-2.1-or-later WITH GCC-exception-2.0"),
        (GPL.format("3, or (at your option) any later\n version.") + "\n" + LINK.format("") + "\n" + RLE,
         "(GPL-3.0-or-later WITH GCC-exception-3.1 OR GPL-3.0-or-later WITH GCC-exception-2.0)"),
        (LGPL + "\n */\n/*\n" + BSD.format("1. Redistributions of source code must retain"),
         "BSD-3-Clause AND LGPL-2.1-or-later"),
        # GPL-2 alone, the BSD licence with its advertising clause, ISC's.
        (GPL.format("2 of the License."), ""),
        (BSD.format("3. All advertising materials mentioning features or use of this software"), ""),
        ("Permission to use, copy, modify, and distribute this software for any\npurpose", ""),
        ("/* Define a constant for the name of the standard C locale.  */", None)]


class Notices(unittest.TestCase):
    def test_terms_of_each_notice(self):
        for notice, terms in NOTICES:
            with self.subTest(notice=notice):
                self.assertEqual(sources.notice_terms(notice), terms)


# A machine-readable copyright file: the stanza that covers a source is the
# last whose Files match it; a source of no known name falls to Files: *.
COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: A
License: ZPL-2.1

Files: crt/*
Copyright: B
License: public-domain

Files: crt/odd.c
Copyright: C
License: BSD-3-clause

License: BSD-3-clause
 The BSD text.

License: ISC
 The ISC text.
"""


class Copyright(unittest.TestCase):
    def test_cut_to_the_stanzas_of_the_sources_and_their_licences(self):
        text, names = sources.cut_copyright(COPYRIGHT, {"crt/odd.c", "crt/main.c"})
        self.assertEqual(names, ["BSD-3-clause", "public-domain"])
        self.assertEqual(text, COPYRIGHT.split("\n\n")[0] + "\n\n" + "\n\n".join(
            COPYRIGHT.split("\n\n")[2:5]) + "\n")

    def test_a_source_of_no_known_name_falls_to_the_first_stanza(self):
        _, names = sources.cut_copyright(COPYRIGHT, {None})
        self.assertEqual(names, ["ZPL-2.1"])


if __name__ == "__main__":
    unittest.main()
