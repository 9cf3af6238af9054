# The checks that CI's steps share (.ci/run, .ci/steps.sh).  Each step runs
# in a clone of its own, with $other a private scratch folder; nothing here
# keeps state from one step to the next.
# shellcheck shell=bash
# Set by .ci/run and the steps: other, maintainer.
# shellcheck disable=SC2154
# The steps run under set -e: a cd that fails ends them.
# shellcheck disable=SC2164

fail() {
  echo "ci: $*" >&2
  exit 1
}

# fact NAME BUILD: what the build in folder BUILD wrote of NAME (the
# version, the maintainer, the installer's upgrade code) in its facts.txt.
fact() {
  local value
  value=$(sed -n "s/^$1=//p" "$2/facts.txt")
  [ -n "$value" ] || fail "$2/facts.txt says nothing of $1"
  printf '%s\n' "$value"
}

# CycloneDX's schemas, for the SBOMs, fetched once a step into $other.
schemas() {
  [ -d "$other/package/res/schema" ] || .ci/cyclonedx-schemas "$other" >&2
  echo "$other/package/res/schema"
}

# check_sbom SBOM PROGRAM: the SBOM against CycloneDX's schema, and that it
# holds for the program as shipped.
check_sbom() {
  /usr/bin/python3 .ci/check-sbom "$(schemas)" "$1" "$2"
}
# check_deb DEB ARCH FILE-TYPE SBOM: the package's architecture, files,
# section, maintainer and the sources it was linked with, what `file` says of
# the program in it, the SBOM beside it and in it, and lintian.
check_deb() {
  local listing f
  # Fields read whole: grep -q would stop reading early, and with pipefail
  # the writer's broken pipe would fail the check.
  [ "$(dpkg-deb -f "$1" Architecture)" = "$2" ] || fail "$1 is not for $2"
  listing=$(dpkg-deb -c "$1")
  for f in usr/bin/transakcje usr/share/man/man1/transakcje.1.gz usr/share/doc/transakcje/copyright \
    usr/share/doc/transakcje/changelog.gz usr/share/doc/transakcje/README.md \
    usr/share/doc/transakcje/examples/Dane_PR2/cukier.txt usr/share/lintian/overrides/transakcje \
    usr/share/doc/transakcje/NOTICES.txt usr/share/doc/transakcje/transakcje.cdx.json; do
    grep -q " \./$f\$" <<<"$listing" || fail "$1 lacks $f"
  done
  [[ $(dpkg-deb -f "$1" Static-Built-Using) == *" (= "* ]] || fail "$1 names no source package in Static-Built-Using"
  dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/transakcje/transakcje.cdx.json | cmp -s - "$4" ||
    fail "$1 holds another SBOM than $4"
  [ "$(dpkg-deb -f "$1" Section)" = utils ] || fail "$1 is not in section utils"
  [ "$(dpkg-deb -f "$1" Maintainer)" = "$maintainer" ] || fail "$1 does not name the project's maintainer"
  dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/bin/transakcje >"$other/program"
  grep -q "$3" <<<"$(file "$other/program")" || fail "$1 does not hold a program of type $3"
  check_sbom "$4" "$other/program"
  dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/transakcje/NOTICES.txt >"$other/NOTICES.txt"
  check_notices "$other/NOTICES.txt" "$4"
  dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/transakcje/copyright >"$other/copyright"
  /usr/bin/python3 -c 'import sys, debian.copyright as c; c.Copyright(open(sys.argv[1]), strict=True)' \
    "$other/copyright" || fail "$1: the copyright file is not in Debian's machine-readable format"
  lintian --fail-on error,warning "$1"
}
# check_notices NOTICES SBOM: the notices hold the whole text of each GNU
# licence that a component of the SBOM is under, as Debian has it, and the
# STL's permission notices from the headers that the program includes.
check_notices() {
  local licence id
  grep -q '^in supporting documentation.  Hewlett-Packard Company makes no$' "$1" ||
    fail "$1 lacks Hewlett-Packard's notice of the STL headers"
  # SPDX's name, then Debian's name of its text.
  for licence in LGPL-2.1-or-later:LGPL-2.1 GPL-3.0-or-later:GPL-3; do
    id=${licence#*:}
    grep -q "\"${licence%%:*}" "$2" || continue
    /usr/bin/python3 -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' \
      "/usr/share/common-licenses/$id" "$1" || fail "$1 lacks the text of $id, which $2 names"
  done
}
# check_tarball TARBALL PROGRAM SBOM: under a folder of its own name, the
# program that ships, its manual page, the docs, the sample and the SBOM
# beside it, all owned by root and readable by all, and nothing else.
check_tarball() {
  local top members
  top=$(basename "$1" .tar.gz)
  members=$(tar -tvzf "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)
  [ "$members" = "$(sort <<EOF
-rwxr-xr-x 0/0 $top/bin/transakcje
-rw-r--r-- 0/0 $top/share/doc/transakcje/NOTICES.txt
-rw-r--r-- 0/0 $top/share/doc/transakcje/README.md
-rw-r--r-- 0/0 $top/share/doc/transakcje/changelog.gz
-rw-r--r-- 0/0 $top/share/doc/transakcje/copyright
-rw-r--r-- 0/0 $top/share/doc/transakcje/examples/Dane_PR2/cennik.txt
-rw-r--r-- 0/0 $top/share/doc/transakcje/examples/Dane_PR2/cukier.txt
-rw-r--r-- 0/0 $top/share/doc/transakcje/transakcje.cdx.json
-rw-r--r-- 0/0 $top/share/man/man1/transakcje.1.gz
EOF
)" ] || fail "$1 holds other files than it should: $members"
  tar -xzOf "$1" "$top/bin/transakcje" | cmp -s - "$2" || fail "$1 holds another program than $2"
  tar -xzOf "$1" "$top/share/doc/transakcje/transakcje.cdx.json" | cmp -s - "$3" ||
    fail "$1 holds another SBOM than $3"
  tar -xzOf "$1" "$top/share/doc/transakcje/NOTICES.txt" >"$other/NOTICES.txt"
  check_notices "$other/NOTICES.txt" "$3"
}
# check_rpm RPM ARCH SBOM: the package's architecture, files, packager and
# notices, and rpmlint with the build's filters.
check_rpm() {
  local listing f
  [ "$(rpm -qp --qf '%{ARCH}' "$1")" = "$2" ] || fail "$1 is not for $2"
  listing=$(rpm -qlp "$1")
  for f in /usr/bin/transakcje /usr/share/man/man1/transakcje.1.gz /usr/share/licenses/transakcje/LICENSE \
    /usr/share/licenses/transakcje/NOTICES.txt /usr/share/doc/transakcje/README.md /usr/share/doc/transakcje/examples/Dane_PR2/cukier.txt; do
    grep -qx "$f" <<<"$listing" || fail "$1 lacks $f"
  done
  grep -qx '/usr/share/man\(/man1\)\?' <<<"$listing" && fail "$1 owns the manual's folders"
  [ "$(rpm -qlp --licensefiles "$1")" = "$(printf '%s\n' /usr/share/licenses/transakcje/LICENSE \
    /usr/share/licenses/transakcje/NOTICES.txt)" ] || fail "$1 does not mark its licence and notices as such"
  grep -q '^bundled(glibc) = ' <<<"$(rpm -qp --provides "$1")" || fail "$1 provides no bundled(glibc)"
  [ "$(rpm -qp --qf '%{LICENSE}' "$1")" = "MIT AND GPL-3.0-or-later WITH GCC-exception-3.1 AND LGPL-2.1-or-later" ] ||
    fail "$1's licence field is not that of all it holds: $(rpm -qp --qf '%{LICENSE}' "$1")"
  [ "$(rpm -qp --qf '%{PACKAGER}' "$1")" = "$maintainer" ] || fail "$1 does not name the project's packager"
  rpm2cpio "$1" | cpio -i --quiet --to-stdout ./usr/share/licenses/transakcje/NOTICES.txt >"$other/NOTICES.txt"
  check_notices "$other/NOTICES.txt" "$3"
  rpmlint -r "$(dirname "$1")/rpmlintrc" "$1"
}
# pack PRESET PACKAGE-PRESET: configures afresh, builds with the release
# files and packs, quietly.
pack() {
  cmake --preset "$1" --fresh >/dev/null
  cmake --build --preset "$1" --target all release_files >/dev/null
  cpack --preset "$2" >/dev/null
}

# under_load COMMAND...: with two busy loops a core beside it, as the MSI's
# times once followed the machine's load.
under_load() {
  local loops=() i rc=0
  for ((i = 0; i < 2 * $(nproc); i++)); do
    (while :; do :; done) &
    loops+=($!)
  done
  "$@" || rc=$?
  kill "${loops[@]}"
  return "$rc"
}

# built_again SOURCE COMMANDS FILE...: the release files FILE (paths in the
# build folders) made again by COMMANDS (pack and under_load lines) from the
# source archive SOURCE, unpacked in a folder whose path holds a space and
# brackets, inside another git work tree, later, as root, in the C locale
# and another time zone, umask and personality, with maintainer variables
# set: the same bytes as this clone's.
built_again() {
  local source=$1 commands=$2 first second f
  shift 2
  for f in "$@"; do
    [[ $f == *.cdx.json ]] && continue
    [ "$(cut -d' ' -f1 "$f.sha256")" = "$(sha256sum "$f" | cut -d' ' -f1)" ] || fail "$f.sha256 is not its sum"
  done
  first=$(sha256sum "$@")
  git init --quiet "$other/outer"
  git -C "$other/outer" -c user.name=ci -c user.email=ci@transakcje.invalid commit --quiet --allow-empty -m outer
  mkdir "$other/outer/else where [2]"
  tar -xzf "$source" -C "$other/outer/else where [2]" --strip-components=1
  (
    cd "$other/outer/else where [2]"
    export TZ=Asia/Tokyo DEBFULLNAME="Someone Else" DEBEMAIL=else@example.invalid LC_ALL=C
    umask 077
    setarch linux32 bash -euo pipefail -c "$(declare -f pack under_load); $commands"
  )
  second=$(cd "$other/outer/else where [2]" && sha256sum "$@")
  if [ "$first" != "$second" ]; then
    diff <(echo "$first") <(echo "$second") >&2 || true
    fail "a second build gives other bytes"
  fi
  echo "$first"
}
