"""The Debian package's copyright file, in the machine-readable format, for an
install that keeps no other file."""
import re
import textwrap

from third_party.common import upstream
from third_party.licences import COMMON_LICENCES, GCC_EXCEPTION, HEADER_LICENCE, terms_of


# The Debian copyright file's names for the GNU licences, the title of each;
# its text is in /usr/share/common-licenses on every Debian system.
DEB_LICENCES = {
    "LGPL-2.1-or-later": ("LGPL-2.1+", "GNU Lesser General Public License version 2.1"),
    "GPL-3.0-or-later": ("GPL-3+", "GNU General Public License version 3"),
    "GPL-2.0-or-later": ("GPL-2+", "GNU General Public License version 2"),
    "LGPL-2.0-or-later": ("LGPL-2+", "GNU Library General Public License version 2"),
}


def deb_name(term):
    """The Debian copyright file's name of an SPDX term."""
    m = re.fullmatch(r"(\S+) WITH (\S+)", term)
    if m:
        return "{} with {} exception".format(deb_name(m.group(1)), m.group(2))
    if term.startswith("(") and term.endswith(")"):
        return " or ".join(deb_name(t) for t in term[1:-1].split(" OR "))
    if term in DEB_LICENCES:
        return DEB_LICENCES[term][0]
    return re.sub(r"^LicenseRef-", "", term)


def field_text(text):
    """Text as the continuation lines of a field of a Debian control file."""
    return "\n".join(" " + line if line.strip() else " ." for line in text.strip("\n").split("\n"))


def deb_paragraph(term, found, notices):
    """The text of a License paragraph of the Debian copyright file."""
    m = re.fullmatch(r"(\S+) WITH (\S+)", term)
    base = m.group(1) if m else term
    body = ""
    if m and m.group(2) == "GCC-exception-3.1":
        said = next((x for x in (re.search(GCC_EXCEPTION, c["copyright"]) for c in found) if x), None)
        if said:
            body = said.group(0).strip() + "\n\n"
    if base == HEADER_LICENCE[0]:
        return "\n\n".join(notices)
    if base in DEB_LICENCES:
        return body + textwrap.fill("On Debian systems, the complete text of the {} can be found "
                                    "in {}.".format(DEB_LICENCES[base][1], COMMON_LICENCES[base]),
                                    width=72, break_on_hyphens=False)
    users = [c for c in found if term in terms_of(c["licence"]) or term in c["licence"]]
    return body + textwrap.fill("As the copyright file of the Debian package {} gives it, in the "
                                "Comment above.".format(" and ".join(c["bare"] for c in users)),
                                width=72, break_on_hyphens=False)


def deb_copyright(base, found, notices, offer, libc, out):
    """The Debian package's copyright file: the program's own (base), with
    what the program holds of others' code, its licences, the libraries'
    copyright files whole and where their source is, in the file that a
    minimal install keeps."""
    with open(base, encoding="utf-8") as f:
        header, rest = f.read().split("\n\n", 1)
    terms = list(dict.fromkeys(t for c in found for t in c["licence"].split(" AND ")))
    names = ["{} {} ({})".format(c["name"], upstream(c["code_version"]), " and ".join(
        deb_name(t) for t in c["licence"].split(" AND "))) for c in found]
    holders = ["{} ({})".format(holder, ", ".join(c["name"] for c in found if c["holder"] == holder))
               for holder in dict.fromkeys(c["holder"] for c in found)]
    for notice in notices:
        lines = notice.split("\n\n", 1)[0].split("\n")
        holders.append(" ".join([lines[0].replace("Copyright (c) ", "")] + lines[1:]) +
                       " (the C++ library's headers)")
    comment = [textwrap.fill(
        "The program, /usr/bin/transakcje, {}holds parts of the libraries it was linked "
        "with: {}. Their copyright holders are named below, their licences in the paragraphs "
        "below, and the copyright files of their Debian packages ({}) follow here whole; "
        "/usr/share/doc/transakcje/NOTICES.txt, where the documentation is installed, holds "
        "the same with the whole text of each licence.".format(
            "takes the system's C library, glibc {} or later, and ".format(libc) if libc else "",
            ", ".join(names), ", ".join(sorted({c["bare"] for c in found}))),
        width=72, break_on_hyphens=False)]
    comment += ["".join(lines).rstrip("\n") for lines in offer]
    shown = set()
    for c in found:
        if c["copyright_file"] in shown:
            continue
        shown.add(c["copyright_file"])
        comment.append("The copyright file of {} ({}), {}, whole:\n\n{}".format(
            c["bare"], ", ".join(o["name"] for o in found if o["copyright_file"] == c["copyright_file"]),
            c["copyright_file"], c["copyright"].rstrip("\n")))
    licences = [re.search(r"(?m)^License: (.+)$", rest).group(1)] + [deb_name(t) for t in terms]
    text = [header,
            "Comment:\n" + field_text("\n\n".join(comment)),
            "Copyright: " + "\n ".join(holders),
            "License: " + " and ".join(licences),
            "", rest.rstrip("\n")]
    paragraphs = {}
    for term in terms:
        for part in (term[1:-1].split(" OR ") if term.startswith("(") else [term]):
            paragraphs.setdefault(deb_name(part), deb_paragraph(part, found, notices))
    for name, body in paragraphs.items():
        text += ["", "License: " + name + "\n" + field_text(body)]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")
