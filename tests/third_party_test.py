"""What the parts of cmake/release/third-party.py (cmake/release/third_party/)
read of a link map, of copyright files and of Debian's names, and where the
notices find each licence's text, on small fixtures: python3 -B
tests/third_party_test.py (CTest runs it as third-party.py)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "release"))
from third_party import common, licences, link, notices, sbom  # noqa: E402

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
            self.assertEqual(licences.spdx(name), spdx)

    def test_make_rule_with_escaped_spaces(self):
        self.assertEqual(common.dependencies("main.o: /my\\ src/a.cpp \\\n /usr/include/c++/12/new\n"),
                         ["/my src/a.cpp", "/usr/include/c++/12/new"])


# A machine-readable copyright file, as MinGW-w64's is.
COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: A
License: ZPL-2.1

Files: crt/*
Copyright: B
License: public-domain

Files: crt/odd.c
Copyright: C
License: BSD-3-clause or ISC

License: BSD-3-clause
 The BSD text.

License: ISC
 The ISC text.
"""


class Licences(unittest.TestCase):
    def test_every_stanza_of_a_machine_readable_file(self):
        self.assertEqual(licences.dep5_expression(COPYRIGHT),
                         "(BSD-3-Clause OR ISC) AND LicenseRef-public-domain AND ZPL-2.1")
        self.assertEqual(licences.dep5_licence_stanzas(COPYRIGHT), {"BSD-3-clause", "ISC"})

    def test_each_named_text_once_and_only_those_there_are(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("GPL-3", "LGPL-2.1"):
                open(os.path.join(folder, name), "w", encoding="utf-8").close()
            os.symlink("GPL-3", os.path.join(folder, "GPL"))
            text = "in `{0}/LGPL-2.1'.\nSee {0}/GPL.\nor {0}/GPL-3, and {0}/GFDL-1.2.".format(folder)
            found = licences.named_texts(text, folder)
        self.assertEqual(found, [folder + "/LGPL-2.1", folder + "/GPL"])

    def test_every_term_has_a_place_and_each_text_comes_once(self):
        gcc = "GCC RUNTIME LIBRARY EXCEPTION\nVersion 3.1\n...requirements of the license of GCC.\n"
        found = [
            {"name": "libgcc", "bare": "libgcc-12-dev", "licence": "GPL-3.0-or-later WITH GCC-exception-3.1",
             "copyright": gcc + "/usr/share/common-licenses/GPL-3\n"},
            {"name": "libstdc++", "bare": "libstdc++-12-dev",
             "licence": "GPL-3.0-or-later WITH GCC-exception-3.1 AND HPND-sell-variant",
             "copyright": gcc + "/usr/share/common-licenses/GPL-3\n"},
            {"name": "mingw-w64-crt", "bare": "mingw-w64-x86-64-dev",
             "licence": licences.dep5_expression(COPYRIGHT), "copyright": COPYRIGHT},
            {"name": "odd", "bare": "odd", "licence": "LicenseRef-odd-copyright", "copyright": "A."},
        ]
        rows, paths = notices.where_texts(found, {"Copyright (c) 1994 HP\n\nPermission": ["h"]})
        where = {licence: place for licence, _, place in rows}
        self.assertEqual(where, {
            "BSD-3-Clause": "in the copyright file of mingw-w64-crt above",
            "GCC-exception-3.1": "in the copyright file of libgcc above",
            "GPL-3.0-or-later": "below, from /usr/share/common-licenses/GPL-3",
            "HPND-sell-variant": "in the headers' permission notices above",
            "ISC": "in the copyright file of mingw-w64-crt above",
            "LicenseRef-odd-copyright": "in the copyright file of odd above",
            "LicenseRef-public-domain": "in the copyright file of mingw-w64-crt above",
            "ZPL-2.1": "in the copyright file of mingw-w64-crt above",
        })
        self.assertEqual(paths.count("/usr/share/common-licenses/GPL-3"), 1)


if __name__ == "__main__":
    unittest.main()
