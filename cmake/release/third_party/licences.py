"""The licences of the libraries linked in, by library, never by member: each
library's licence as an SPDX expression, and where the whole text of each
licence is, which the notices carry."""
import os
import re

# SPDX's names for the short names of Debian's machine-readable copyright
# files; any other is a LicenseRef- of its own, its text in the file.
DEP5_SPDX = {"expat": "MIT", "Expat": "MIT", "MIT": "MIT", "BSD-3-clause": "BSD-3-Clause",
             "BSD-2-clause": "BSD-2-Clause", "ISC": "ISC", "ZPL-2.1": "ZPL-2.1",
             "LGPL-2.1+": "LGPL-2.1-or-later", "LGPL-2+": "LGPL-2.0-or-later",
             "GPL-2+": "GPL-2.0-or-later", "GPL-3+": "GPL-3.0-or-later"}
# The text of each GNU licence on a Debian system, which the notices carry, as
# systems other than Debian lack it.
COMMON_LICENCES = {
    "LGPL-2.1-or-later": "/usr/share/common-licenses/LGPL-2.1",
    "LGPL-2.0-or-later": "/usr/share/common-licenses/LGPL-2",
    "GPL-3.0-or-later": "/usr/share/common-licenses/GPL-3",
    "GPL-2.0-or-later": "/usr/share/common-licenses/GPL-2",
}
# The STL headers' permission notices (Hewlett-Packard's, Silicon Graphics'):
# SPDX's name and the Debian copyright file's.
HEADER_LICENCE = ("HPND-sell-variant", "HPND-sell-variant")
GCC_EXCEPTION = r"(?s)GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the license of GCC\.\n"


def spdx(name):
    return DEP5_SPDX.get(name, "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", name))


def dep5_expression(text):
    """The licences of every Files stanza of a machine-readable copyright
    file as one SPDX expression: what a library under it may hold."""
    terms = set()
    for stanza in re.split(r"\n\s*\n", text):
        m = re.search(r"(?m)^License:[ \t]*(\S.*)$", stanza)
        if not stanza.startswith("Files:") or not m:
            continue
        for part in re.split(r"\s+and\s+|,\s*", m.group(1).strip()):
            names = [spdx(n) for n in re.split(r"\s+or\s+", part) if n]
            if names:
                terms.add(names[0] if len(names) == 1 else "(" + " OR ".join(names) + ")")
    return " AND ".join(sorted(terms))


def terms_of(expression):
    """The licence and exception identifiers of an SPDX expression."""
    return sorted({w for w in re.split(r"\s+(?:AND|OR|WITH)\s+|[()\s]", expression) if w})


def named_texts(copyright_text, folder="/usr/share/common-licenses"):
    """The system's licence texts that a copyright file names: their paths,
    each text once, however it is named."""
    paths, seen = [], set()
    for name in re.findall(re.escape(folder) + r"/([A-Za-z0-9.+-]*[A-Za-z0-9+])", copyright_text):
        path = folder + "/" + name
        real = os.path.realpath(path)
        if os.path.isfile(real) and real not in seen:
            seen.add(real)
            paths.append(path)
    return paths


def dep5_licence_stanzas(text):
    """The short names of the stand-alone License stanzas of a
    machine-readable copyright file, whose text is in the file."""
    return {m.strip() for m in re.findall(r"(?m)(?:\A|\n\n)License:[ \t]*(\S[^\n]*)\n ", text)}
