"""The CycloneDX SBOM: the components' package URLs, CPEs and dependencies,
and the build tools."""
import datetime
import hashlib
import json
import os
import shutil
import uuid

from third_party.common import dependencies, run
from third_party.link import (cpe, debian_release, depends, link_references, owners,
                              package_info)


# Who supplies every component: the distribution whose packages they are.
SUPPLIER = {"name": "Debian", "url": ["https://www.debian.org/"]}


def tool(path, package, role):
    if package is None:
        return None
    info = package_info(package)
    return {"type": "application", "name": info["package"].split(":")[0],
            "version": info["version"], "purl": purl(info),
            "description": "{}: {}".format(role, path)}


def encoded(text):
    return text.replace("%", "%25").replace("+", "%2B").replace(":", "%3A").replace("@", "%40")


def purl(info):
    """The package URL, in purl's canonical form, with the source
    package of its code as syft names a package's: upstream=SOURCE, and
    @VERSION where that differs from the package's."""
    name = info["package"].split(":")[0]
    source, version = info.get("code", info["source"]), info.get("code_version",
                                                                 info["source_version"])
    qualifiers = [("arch", info["arch"]), ("distro", "debian-" + debian_release())]
    if (source, version) != (name, info["version"]):
        qualifiers.append(("upstream", source if version == info["version"]
                           else "{}@{}".format(source, version)))
    return "pkg:deb/debian/{}@{}?{}".format(
        encoded(name), encoded(info["version"]),
        "&".join("{}={}".format(k, encoded(v)) for k, v in sorted(qualifiers)))


def ref_of(c):
    """A component's bom-ref: its package URL, and its name where one package
    holds more than one component."""
    return purl(c) + ("#" + c["name"] if c.get("shares_package") else "")


def link_dependencies(program_ref, static, refs):
    """The program's and each linked component's dependencies, by the
    references between their files in the link: the program's own objects
    and the objects that the compiler has the linker load for it (the C
    library's start, say) depend on what they took."""
    by_file = {path: c for c in static for path in c["files"]}
    graph = {program_ref: set()}
    graph.update((ref_of(c), set()) for c in static)
    for path, c in by_file.items():
        if not path.endswith(".a"):
            graph[program_ref].add(ref_of(c))
    for path, _, by, _, _ in refs:
        to = by_file.get(path)
        source = by_file.get(by)
        if to is None:
            continue
        frm = ref_of(source) if source else program_ref
        if frm != ref_of(to):
            graph[frm].add(ref_of(to))
    return graph


def component_dependencies(components, refs):
    """Each shared library's dependencies on the others, as their packages';
    refs: each one's bom-ref, by id."""
    entries = {}
    for c in components:
        wanted = depends(c["package"])
        others = {refs[id(o)] for o in components
                  if o is not c and o["package"].split(":")[0] in wanted} - {refs[id(c)]}
        entries.setdefault(refs[id(c)], set()).update(others)
    return [{"ref": r, "dependsOn": sorted(d)} for r, d in entries.items()]


def headers(compiler):
    """The C library's stdio.h as the compiler finds it."""
    deps = run(compiler, "-x", "c", "-M", "-", stdin="#include <stdio.h>\n")
    for word in dependencies(deps):
        if word.endswith("/stdio.h"):
            return os.path.realpath(word)
    return None


def required(c, libc, arch):
    """The C library as the program requires it of the system it runs on:
    any build of Debian's libc6 from version libc on, as a range in vers's
    form (CycloneDX 1.6 has no field of its own for one)."""
    return {
        "type": "library",
        "bom-ref": "pkg:deb/debian/libc6?arch=" + encoded(arch),
        "supplier": SUPPLIER,
        "name": c["name"],
        "description": "the system's C library, {} or later".format(libc),
        "purl": "pkg:deb/debian/libc6?arch=" + encoded(arch),
        "licenses": [{"expression": c["licence"]}],
        "scope": "required",
        "properties": [{"name": "transakcje:linkage", "value": "dynamic"},
                       {"name": "transakcje:version-range", "value": "vers:deb/>=" + libc}] +
        [{"name": "transakcje:built-with", "value": "{} {}".format(c["package"], c["version"])}] +
        [{"name": "transakcje:linked-from", "value": path} for path in c["files"]],
    }


def write(sbom_path, a, found, shared, libc):
    """Writes the SBOM of the program of the arguments a, with the components
    found in it and the shared libraries it needs (the C library's from
    version libc on), its serial number made from its content."""
    with open(a.program, "rb") as f:
        program = f.read()
    sha256 = hashlib.sha256(program).hexdigest()
    sha512 = hashlib.sha512(program).hexdigest()
    date = datetime.datetime.fromtimestamp(int(a.date), datetime.timezone.utc)
    timestamp = date.strftime("%Y-%m-%dT%H:%M:%SZ")
    ref = "pkg:generic/{}@{}?platform={}".format(a.name, a.version, a.platform)
    properties = [{"name": "transakcje:platform", "value": a.platform}]
    if a.commit:
        properties.append({"name": "transakcje:commit", "value": a.commit})
    if a.changed:
        properties.append({"name": "transakcje:work-tree", "value": "changed since the commit"})
    library_components, refs = [], {}
    for linkage, group in (("static", found), ("dynamic", shared)):
        for c in group:
            if linkage == "dynamic" and c.get("system") and libc:
                entry = required(c, libc, a.deb_arch or c["arch"])
                if entry["bom-ref"] not in refs.values():
                    library_components.append(entry)
                refs[id(c)] = entry["bom-ref"]
                continue
            refs[id(c)] = ref_of(c)
            library_components.append({
                "type": "library",
                "bom-ref": ref_of(c),
                "supplier": SUPPLIER,
                "name": c["name"],
                "version": c["version"],
                "purl": purl(c),
                "licenses": [{"expression": c["licence"]}],
                "scope": "required",
                "properties": [
                    {"name": "transakcje:linkage", "value": linkage},
                    {"name": "transakcje:debian-source",
                     "value": "{} {}".format(c["source"], c["source_version"])},
                    {"name": "transakcje:code-source",
                     "value": "{} {}".format(c["code"], c["code_version"])},
                ] + [{"name": "transakcje:linked-from", "value": path} for path in c["files"]],
            })
            if cpe(c):
                library_components[-1]["cpe"] = cpe(c)
    graph = link_dependencies(ref, found, link_references(a.map))
    graph[ref] |= {refs[id(c)] for c in shared}
    depends_on = [{"ref": r, "dependsOn": sorted(d)} for r, d in graph.items()]
    depends_on += component_dependencies(shared, refs)
    tools = []
    linker = run(a.compiler, "-print-prog-name=ld").strip()
    linker = linker if os.path.isabs(linker) else shutil.which(linker)
    roles = [(os.path.realpath(a.compiler), "compiler"),
             (os.path.realpath(linker) if linker else None, "linker"),
             (headers(a.compiler), "C library headers")]
    known = owners([tool_path for tool_path, _ in roles if tool_path])
    for tool_path, role in roles:
        entry = tool(tool_path, known[tool_path], role) if tool_path else None
        if entry is not None:
            tools.append(entry)
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": "",
        "version": 1,
        "metadata": {
            "timestamp": timestamp,
            "tools": {"components": tools},
            "component": {
                "type": "application",
                "bom-ref": ref,
                "name": a.name,
                "version": a.version,
                "purl": ref,
                "hashes": [{"alg": "SHA-256", "content": sha256},
                           {"alg": "SHA-512", "content": sha512}],
                "licenses": [{"license": {"id": a.licence_id}}],
                "properties": properties,
            },
        },
        "components": library_components,
        "dependencies": depends_on,
    }
    body = json.dumps(bom, indent=2, sort_keys=True)
    bom["serialNumber"] = "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL, body))
    with open(sbom_path, "w", encoding="utf-8") as f:
        f.write(json.dumps(bom, indent=2) + "\n")
