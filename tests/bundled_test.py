"""What cmake/bundled.py reads of a link map and of Debian's names, on small
fixtures: python3 -B tests/bundled_test.py (CTest runs it as bundled.py)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
import bundled  # noqa: E402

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
        self.assertEqual(bundled.link_references(self.path), [
            (GCC + "/libstdc++.a", "ios_init.o", "CMakeFiles/transakcje.dir/src/main.cpp.o", None,
             "std::ios_base::Init::Init()"),
            (GCC + "/libstdc++.a", "cp-demangle.o", GCC + "/libstdc++.a", "vterminate.o", "__cxa_demangle"),
            (LIBC, "printf_fp.o", LIBC, "vfprintf-internal.o", "__printf_fp_l"),
            (GCC + "/libgcc.a", "letf2.o", LIBC, "printf_fp.o", "__letf2"),
        ])

    def test_members_by_archive(self):
        self.assertEqual(bundled.linked_members(self.path), {
            GCC + "/libstdc++.a": {"ios_init.o", "cp-demangle.o"},
            LIBC: {"printf_fp.o"},
            GCC + "/libgcc.a": {"letf2.o"},
        })

    def test_files_are_the_archives_and_the_loaded_objects_normalized(self):
        self.assertEqual(bundled.linked_files(self.path, static=True), sorted([
            GCC + "/libstdc++.a", GCC + "/libgcc.a", LIBC, "/usr/lib/x86_64-linux-gnu/rcrt1.o"]))

    def test_a_file_that_is_no_map_stops_the_build(self):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write("Archive member included to satisfy reference by file (symbol)\n")
        with self.assertRaises(SystemExit):
            bundled.linked_files(self.path, static=False)

    def test_the_graph_goes_both_ways_between_components(self):
        libc = {"package": "libc6-dev", "version": "2.36-9", "source": "glibc",
                "source_version": "2.36-9", "arch": "amd64", "name": "glibc",
                "files": [LIBC, "/usr/lib/x86_64-linux-gnu/rcrt1.o"]}
        libgcc = {"package": "libgcc-12-dev", "version": "12.2.0-14", "source": "gcc-12",
                  "source_version": "12.2.0-14", "arch": "amd64", "name": "libgcc",
                  "files": [GCC + "/libgcc.a"]}
        stdcxx = dict(libgcc, name="libstdc++", shares_package=True, files=[GCC + "/libstdc++.a"])
        libgcc["shares_package"] = True
        saved = bundled.debian_release
        bundled.debian_release = lambda: "12"
        try:
            graph = bundled.link_dependencies("program", [libc, libgcc, stdcxx],
                                              bundled.link_references(self.path))
            refs = {c["name"]: bundled.ref_of(c) for c in (libc, libgcc, stdcxx)}
        finally:
            bundled.debian_release = saved
        self.assertEqual(graph, {
            "program": {refs["libstdc++"], refs["glibc"]},
            refs["glibc"]: {refs["libgcc"]},
            refs["libgcc"]: set(),
            refs["libstdc++"]: set(),
        })


class Names(unittest.TestCase):
    def test_purl_is_canonical_and_names_the_code_upstream(self):
        saved = bundled.debian_release
        bundled.debian_release = lambda: "12"
        try:
            self.assertEqual(bundled.purl({
                "package": "libstdc++-12-dev:amd64", "version": "12.2.0-14", "source": "gcc-12",
                "source_version": "12.2.0-14", "arch": "amd64"}),
                "pkg:deb/debian/libstdc%2B%2B-12-dev@12.2.0-14?arch=amd64&distro=debian-12"
                "&upstream=gcc-12")
            self.assertEqual(bundled.purl({
                "package": "libgcc-12-dev-arm64-cross", "version": "12.2.0-14cross1",
                "source": "gcc-12-cross", "source_version": "4", "code": "gcc-12",
                "code_version": "12.2.0-13", "arch": "all"}),
                "pkg:deb/debian/libgcc-12-dev-arm64-cross@12.2.0-14cross1?arch=all"
                "&distro=debian-12&upstream=gcc-12%4012.2.0-13")
        finally:
            bundled.debian_release = saved

    def test_upstream_version_drops_epoch_and_revision(self):
        for version, up in [("2.36-9+deb12u15", "2.36"), ("1:12.2.0-14", "12.2.0"), ("4", "4")]:
            self.assertEqual(bundled.upstream(version), up)

    def test_debian_short_names_as_spdx(self):
        for name, spdx in [("GPL-3+", "GPL-3.0-or-later"), ("expat", "MIT"),
                           ("public domain", "LicenseRef-public-domain")]:
            self.assertEqual(bundled.spdx(name), spdx)

    def test_make_rule_with_escaped_spaces(self):
        self.assertEqual(bundled.dependencies("main.o: /my\\ src/a.cpp \\\n /usr/include/c++/12/new\n"),
                         ["/my src/a.cpp", "/usr/include/c++/12/new"])


if __name__ == "__main__":
    unittest.main()
