"""The Debian package's copyright file, in the machine-readable format, for an
install that keeps no other file."""
import re
import textwrap

from linked.common import fail, upstream
from linked.notices import GCC_EXCEPTION, HEADER_LICENCE


# The Debian copyright file's names for the licences of the code linked into
# a Linux program, the title of each and where its text is on a Debian
# system; an exception's text is taken from the copyright file or the
# sources' notices of the code under it, and the BSD licence's are those
# notices themselves.
DEB_LICENCES = {
    "LGPL-2.1-or-later": ("LGPL-2.1+", "GNU Lesser General Public License version 2.1",
                          "/usr/share/common-licenses/LGPL-2.1"),
    "GPL-3.0-or-later": ("GPL-3+", "GNU General Public License version 3",
                         "/usr/share/common-licenses/GPL-3"),
    "GPL-2.0-or-later": ("GPL-2+", "GNU General Public License version 2",
                         "/usr/share/common-licenses/GPL-2"),
    "LGPL-2.0-or-later": ("LGPL-2+", "GNU Library General Public License version 2",
                          "/usr/share/common-licenses/LGPL-2"),
    "BSD-3-Clause": ("BSD-3-clause", None, None),
    "SunPro": ("SunPro", None, None),
}
# The exceptions, as the notices word them, the LGPL's with "Lesser".
EXCEPTION_TEXTS = {
    "GCC-exception-3.1": lambda base: GCC_EXCEPTION,
    "GCC-exception-2.0": lambda base: (
        r"(?s)In addition to the permissions in the GNU " + ("Lesser " if "LGPL" in base else "") +
        r"General Public\s+License, .*?executable\.\)"),
}
# The licences whose texts are the notices themselves, each from its
# copyright line.
NOTICE_TEXTS = {
    "BSD-3-Clause": re.compile(r"(?s)(?:.*\n)?(Copyright (?:(?!\n\n).)*?\n(?:[^\n]+\n)*?)\n*"
                               r"(Redistribution and use in source and binary forms.*?"
                               r"SUCH DAMAGE\.)"),
    "SunPro": re.compile(r"(?s)(?:.*\n)?(Copyright \(C\) [^\n]*Sun Microsystems[^\n]*)\n+"
                         r"(Developed at SunPro.*?is preserved\.)"),
}


def deb_name(term):
    """The Debian copyright file's name of an SPDX term."""
    m = re.fullmatch(r"(\S+) WITH (\S+)", term)
    if m:
        return "{} with {} exception".format(deb_name(m.group(1)), m.group(2))
    if term.startswith("(") and term.endswith(")"):
        return " or ".join(deb_name(t) for t in term[1:-1].split(" OR "))
    if term not in DEB_LICENCES:
        fail("no Debian copyright name for the licence {}: add it to cmake/bundled.py".format(term))
    return DEB_LICENCES[term][0]


def field_text(text):
    """Text as the continuation lines of a field of a Debian control file."""
    return "\n".join(" " + line if line.strip() else " ." for line in text.strip("\n").split("\n"))


def notices_under(licence, quoted):
    """The texts of a licence among the sources' notices that are the
    notices themselves (BSD's, SunPro's), each with its copyright lines."""
    texts = []
    for _, notice in quoted:
        for part in re.split(r"\n\s*\n(?=Copyright)", notice):
            m = NOTICE_TEXTS[licence].search(part)
            if m:
                text = m.group(1).strip() + "\n\n" + m.group(2)
                if text not in texts:
                    texts.append(text)
    return texts


def deb_paragraph(term, found, quoted):
    """The text of a License paragraph of the Debian copyright file."""
    m = re.fullmatch(r"(\S+) WITH (\S+)", term)
    base = m.group(1) if m else term
    body = ""
    if m:
        pattern = EXCEPTION_TEXTS[m.group(2)](base)
        texts = [c["copyright"] for c in found] + [n for _, n in quoted]
        said = next((x for x in (re.search(pattern, re.sub(r"(?m)^ +", "", t)) for t in texts)
                     if x), None)
        if said is None:
            fail("no text of the exception {} of {} in the copyright files or the sources' "
                 "notices".format(m.group(2), base))
        body = said.group(0).strip() + "\n\n"
    name, title, path = DEB_LICENCES[base]
    if path is None:
        texts = notices_under(base, quoted)
        if not texts:
            fail("no text of the licence {} in the sources' notices".format(base))
        return "\n\n".join(texts)
    return body + textwrap.fill("On Debian systems, the complete text of the {} can be found in "
                                "{}.".format(title, path), width=72, break_on_hyphens=False)


def deb_copyright(base, found, notices, quoted, offer, out):
    """The Debian package's copyright file: the program's own (base), with
    what the program holds of others' code, its notices, licences and where
    its source is, in the file that a minimal install keeps."""
    with open(base, encoding="utf-8") as f:
        header, rest = f.read().split("\n\n", 1)
    terms = list(dict.fromkeys(t for c in found for t in c["licence"].split(" AND ")))
    names = ["{} {} ({})".format(c["name"], upstream(c["code_version"]), " and ".join(
        deb_name(t) for t in c["licence"].split(" AND "))) for c in found]
    holders = ["{} ({})".format(holder, ", ".join(c["name"] for c in found if c["holder"] == holder))
               for holder in dict.fromkeys(c["holder"] for c in found)]
    for licence in NOTICE_TEXTS:
        for text in notices_under(licence, quoted):
            holders.append(" ".join(re.sub(r"^Copyright \([cC]\) ", "", text.split("\n\n")[0])
                                    .split()) + " (sources under {})".format(
                                        DEB_LICENCES[licence][0]))
    for notice in notices:
        lines = notice.split("\n\n", 1)[0].split("\n")
        holders.append(" ".join([lines[0].replace("Copyright (c) ", "")] + lines[1:]) +
                       " (the C++ library's headers)")
    comment = [textwrap.fill(
        "The program, /usr/bin/transakcje, holds parts of the libraries it was linked "
        "with: {}. Their copyright holders are named below; the notices of their "
        "Debian packages' copyright files ({}) are in "
        "/usr/share/doc/transakcje/NOTICES.txt, where the documentation is installed; "
        "their licences, the notices of the sources under other terms than the bulk of "
        "their library's, and the permission notices of the C++ library's headers that "
        "the program's source includes are in the paragraphs below.".format(
            ", ".join(names), ", ".join(sorted({c["bare"] for c in found}))),
        width=72, break_on_hyphens=False)]
    comment += ["".join(lines).rstrip("\n") for lines in offer]
    licences = ["Expat"] + [deb_name(t) for t in terms]
    if notices:
        licences.append(HEADER_LICENCE[1])
    text = [header,
            "Comment:\n" + field_text("\n\n".join(comment)),
            "Copyright: " + "\n ".join(holders),
            "License: " + " and ".join(licences),
            "", rest.rstrip("\n")]
    paragraphs = {}
    for term in terms:
        for part in (term[1:-1].split(" OR ") if term.startswith("(") else [term]):
            paragraphs.setdefault(deb_name(part), deb_paragraph(part, found, quoted))
    if notices:
        paragraphs[HEADER_LICENCE[1]] = "\n\n".join(notices)
    for name, body in paragraphs.items():
        text += ["", "License: " + name + "\n" + field_text(body)]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")
