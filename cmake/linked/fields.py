"""The packages' fields for what the program holds of others' code, as a
CMake file for CPack: the Debian Static-Built-Using field, the RPM
Provides: bundled(...) list and the licence of all the program holds."""
from linked.common import upstream
from linked.notices import HEADER_LICENCE


def write(cmake_path, found, notices):
    """Writes the fields of the components found, with the headers' notices."""
    sources = sorted({"{} (= {})".format(c["source"], c["source_version"]) for c in found} |
                     {"{} (= {})".format(c["code"], c["code_version"]) for c in found})
    provides = sorted({"bundled({}) = {}".format(c["name"], upstream(c["version"])) for c in found})
    with open(cmake_path, "w", encoding="utf-8") as f:
        f.write('set(TRANSAKCJE_STATIC_BUILT_USING "{}")\n'.format(", ".join(sources)))
        f.write('set(TRANSAKCJE_BUNDLED_PROVIDES "{}")\n'.format(", ".join(provides)))
        # The licence of all that the program holds, as an SPDX expression:
        # its own, its components', and the headers' notices'.
        terms = {t for c in found for t in c["licence"].split(" AND ")}
        terms |= {HEADER_LICENCE[0]} if notices else set()
        licences = ["MIT"] + sorted(terms - {"MIT"})
        f.write('set(TRANSAKCJE_BUNDLED_LICENCE "{}")\n'.format(" AND ".join(licences)))
