"""The packages' fields for what the program holds of others' code, as a
CMake file for CPack: the Debian Static-Built-Using and Depends fields, the
RPM Provides: bundled(...) list and the licence of all the program holds."""
from third_party.common import upstream


def write(cmake_path, found, libc, changed, own):
    """Writes the fields of the components found, for a program under the
    licence own (SPDX) that needs the C library libc or later (None: one
    that needs none), built from a work tree with changes (changed) or not.  The C
    library's start files, which every program links, are not what
    Static-Built-Using and bundled() are for."""
    bundled = [c for c in found if not c.get("system")]
    sources = sorted({"{} (= {})".format(c["source"], c["source_version"]) for c in bundled} |
                     {"{} (= {})".format(c["code"], c["code_version"]) for c in bundled})
    provides = sorted({"bundled({}) = {}".format(c["name"], upstream(c["version"])) for c in bundled})
    with open(cmake_path, "w", encoding="utf-8") as f:
        f.write('set(TRANSAKCJE_STATIC_BUILT_USING "{}")\n'.format(", ".join(sources)))
        f.write('set(TRANSAKCJE_BUNDLED_PROVIDES "{}")\n'.format(", ".join(provides)))
        # The licence of all that the program holds, as an SPDX expression:
        # its own and its components'.
        terms = {t for c in found for t in c["licence"].split(" AND ")}
        licences = [own] + sorted(terms - {own})
        f.write('set(TRANSAKCJE_BUNDLED_LICENCE "{}")\n'.format(" AND ".join(licences)))
        if libc:
            f.write('set(TRANSAKCJE_LIBC_DEPENDS "libc6 (>= {})")\n'.format(libc))
        if changed:
            f.write("set(TRANSAKCJE_RELEASE_FILES_OF_CHANGES ON)\n")
