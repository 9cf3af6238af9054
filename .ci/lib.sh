# The checks that CI's steps share (.ci/run, .ci/steps.sh).  Each step runs
# in a clone of its own, with a private scratch folder, $scratch; nothing
# here keeps state from one step to the next.
# shellcheck shell=bash
# Set by .ci/run and the steps: scratch, ci_user, maintainer.
# shellcheck disable=SC2154
# The steps run under set -e: a cd that fails ends them.
# shellcheck disable=SC2164

# A folder name that holds every character CMake takes in a path; builds
# run from folders of that name.
# shellcheck disable=SC2034
odd=$'a\'b`c&d!e*f?g=h@i~j:k$l%m,n [o] \xc5\xbc'

fail() {
  echo "ci: $*" >&2
  exit 1
}

# fact NAME BUILD: what the build in folder BUILD wrote of NAME (the
# version, the maintainer, the licence, the installer's upgrade code) in its
# facts.txt.
fact() {
  local value
  value=$(sed -n "s/^$1=//p" "$2/facts.txt")
  [ -n "$value" ] || fail "$2/facts.txt says nothing of $1"
  printf '%s\n' "$value"
}

# shipped BUILD KIND [ROW]: the paths, under the prefix, of the files that
# the build in folder BUILD ships in its release file of KIND (DEB, TGZ,
# RPM, ZIP, MSI), or installs (install), as its shipped.txt lists them;
# those of one row, such as sbom, or all.
shipped() {
  [ -s "$1/shipped.txt" ] || fail "$1 has no list of what ships"
  awk -F'\t' -v kind="$2" -v row="${3-}" '$1 == kind && (row == "" || $2 == row) { print $3 }' "$1/shipped.txt"
}

# source_of VERSION: the source release file of HEAD, on standard output,
# as the native build makes it: the commit as git archive makes it, gzip -9n.
source_of() {
  git archive --format=tar --prefix="transakcje-$1/" HEAD | gzip -9n
}

# CycloneDX's schemas, for the SBOMs, fetched once a step into $scratch.
schemas() {
  [ -d "$scratch/package/res/schema" ] || .ci/cyclonedx-schemas "$scratch" >&2
  echo "$scratch/package/res/schema"
}

# check_sbom SBOM PROGRAM [MAP]: the SBOM against CycloneDX's schema, that it
# holds for the program as shipped, and its dependencies against the link's
# map.
check_sbom() {
  /usr/bin/python3 .ci/check-sbom "$(schemas)" "$@"
}
# glibc_of PROGRAM: the oldest C library that PROGRAM runs with, the highest
# version that its symbols ask for (packed relocations ask for 2.36).
glibc_of() {
  local said
  said=$(LC_ALL=C readelf -VW "$1")
  { grep -o 'Name: GLIBC_[0-9.]*[0-9]' <<<"$said" | sed 's/^Name: GLIBC_//'
    if grep -q 'Name: GLIBC_ABI_DT_RELR ' <<<"$said"; then echo 2.36; fi; } | sort -V | tail -n 1
}
# check_copyright DEB SBOM: the copyright file that a minimal install, as
# container images make it, keeps alone holds the text or place of each
# licence, the notices, and where the source is.
check_copyright() {
  local minimal
  minimal=$(mktemp -d -p "$scratch")
  mkdir -p "$minimal/var/lib/dpkg/info" "$minimal/var/lib/dpkg/updates"
  touch "$minimal/var/lib/dpkg/status"
  dpkg --root="$minimal" --force-depends --force-architecture --force-script-chrootless \
    --path-exclude='/usr/share/doc/*' --path-include='/usr/share/doc/*/copyright' -i "$1" >/dev/null
  [ "$(cd "$minimal/usr/share/doc" && find . -type f)" = ./transakcje/copyright ] ||
    fail "a minimal install of $1 keeps other documentation than the copyright file"
  /usr/bin/python3 .ci/check-texts --debian "$minimal/usr/share/doc/transakcje/copyright" "$2"
  rm -rf "$minimal"
}
# check_deb DEB ARCH FILE-TYPE SBOM MAP: the package's architecture, files
# (those its build's list names, and no other), section, maintainer and the
# sources it was linked with, what `file` says of the program in it, the
# SBOM beside it and in it, the C library it depends on, as the README's
# platform line says it, its copyright file as a minimal install keeps it,
# and lintian.
check_deb() {
  local build
  build=$(dirname "$1")
  # member ROW: the path in the package of the list's file of that row.
  member() { echo "./usr/$(shipped "$build" DEB "$1")"; }
  # Fields read whole: grep -q would stop reading early, and with pipefail
  # the writer's broken pipe would fail the check.
  [ "$(dpkg-deb -f "$1" Architecture)" = "$2" ] || fail "$1 is not for $2"
  [ "$(dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort)" = "$(shipped "$build" DEB | sed 's|^|./usr/|' | sort)" ] ||
    fail "$1 holds other files than $build/shipped.txt lists: $(dpkg-deb -c "$1")"
  [[ $(dpkg-deb -f "$1" Static-Built-Using) == *" (= "* ]] || fail "$1 names no source package in Static-Built-Using"
  dpkg-deb --fsys-tarfile "$1" | tar -xO "$(member sbom)" | cmp -s - "$4" || fail "$1 holds another SBOM than $4"
  [ "$(dpkg-deb -f "$1" Section)" = utils ] || fail "$1 is not in section utils"
  [ "$(dpkg-deb -f "$1" Maintainer)" = "$maintainer" ] || fail "$1 does not name the project's maintainer"
  dpkg-deb --fsys-tarfile "$1" | tar -xO "$(member program)" >"$scratch/program"
  grep -q "$3" <<<"$(file "$scratch/program")" || fail "$1 does not hold a program of type $3"
  check_sbom "$4" "$scratch/program" "$5"
  # It depends on the C library it needs, and the README says which that is.
  glibc=$(glibc_of "$scratch/program")
  [ -n "$glibc" ] || fail "$1: its program asks for no version of the C library"
  [ "$(dpkg-deb -f "$1" Depends)" = "libc6 (>= $glibc)" ] ||
    fail "$1 does not depend on libc6 (>= $glibc), which its program needs: $(dpkg-deb -f "$1" Depends)"
  grep -F "\`transakcje_VERSION_$2.deb\`" README.md | grep -qF "| glibc $glibc or later |" ||
    fail "README.md's platform line of transakcje_VERSION_$2.deb does not say that it needs glibc $glibc or later"
  dpkg-deb --fsys-tarfile "$1" | tar -xO "$(member notices)" >"$scratch/NOTICES.txt"
  check_notices "$scratch/NOTICES.txt" "$4"
  dpkg-deb --fsys-tarfile "$1" | tar -xO "$(member copyright)" >"$scratch/copyright"
  /usr/bin/python3 -c 'import sys, debian.copyright as c; c.Copyright(open(sys.argv[1]), strict=True)' \
    "$scratch/copyright" || fail "$1: the copyright file is not in Debian's machine-readable format"
  check_copyright "$1" "$4"
  lintian --fail-on error,warning "$1"
}
# check_notices NOTICES SBOM: the notices hold the text of each licence that
# a component of the SBOM is under (a GNU licence whole, as Debian has it),
# and the STL's permission notices from the headers that the program
# includes.
check_notices() {
  /usr/bin/python3 .ci/check-texts "$1" "$2"
}
# check_tarball TARBALL PROGRAM SBOM: under a folder of its own name, the
# files its build's list names and no other, all owned by root and readable
# by all, the program alone executable: the program that ships and the SBOM
# beside it.
check_tarball() {
  local build top expected
  build=$(dirname "$1")
  top=$(basename "$1" .tar.gz)
  expected=$(awk -F'\t' -v top="$top" '$1 == "TGZ" {
      print ($2 == "program" ? "-rwxr-xr-x" : "-rw-r--r--"), "0/0", top "/" $3 }' "$build/shipped.txt" | sort)
  [ "$(tar -tvzf "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)" = "$expected" ] ||
    fail "$1 holds other files than $build/shipped.txt lists: $(tar -tvzf "$1")"
  tar -xzOf "$1" "$top/$(shipped "$build" TGZ program)" | cmp -s - "$2" || fail "$1 holds another program than $2"
  tar -xzOf "$1" "$top/$(shipped "$build" TGZ sbom)" | cmp -s - "$3" || fail "$1 holds another SBOM than $3"
  tar -xzOf "$1" "$top/$(shipped "$build" TGZ notices)" >"$scratch/NOTICES.txt"
  check_notices "$scratch/NOTICES.txt" "$3"
}
# check_rpm RPM ARCH SBOM: the package's architecture, files (those its
# build's list names and no other, besides its own folders and the build
# ID's link), packager and notices, and rpmlint with the build's filters.
check_rpm() {
  local build listing
  build=$(dirname "$1")
  [ "$(rpm -qp --qf '%{ARCH}' "$1")" = "$2" ] || fail "$1 is not for $2"
  listing=$(rpm -qlp "$1")
  [ "$(rpm -qlvp "$1" | awk '$1 !~ /^[dl]/ { print $9 }' | sort)" = "$(shipped "$build" RPM | sed 's|^|/usr/|' | sort)" ] ||
    fail "$1 holds other files than $build/shipped.txt lists: $listing"
  grep -qx '/usr/share/man\(/man1\)\?' <<<"$listing" && fail "$1 owns the manual's folders"
  [ "$(rpm -qlp --licensefiles "$1" | sort)" = "$(shipped "$build" RPM | grep '^share/licenses/' | sed 's|^|/usr/|' | sort)" ] ||
    fail "$1 does not mark its licence and notices as such"
  grep -q '^bundled(libstdc++) = ' <<<"$(rpm -qp --provides "$1")" || fail "$1 provides no bundled(libstdc++)"
  grep -q '^libc\.so\.6(GLIBC_[0-9.]*)' <<<"$(rpm -qp --requires "$1")" || fail "$1 requires no libc.so.6 of a version"
  # The program's, its components', and the STL headers' notices'.
  [ "$(rpm -qp --qf '%{LICENSE}' "$1")" = "$(/usr/bin/python3 -c 'import json, sys
terms = {t for c in json.load(open(sys.argv[1]))["components"]
         for t in c["licenses"][0]["expression"].split(" AND ")}
print(" AND ".join([sys.argv[2]] + sorted(terms | {"HPND-sell-variant"})))' "$3" "$(fact licence "$build")")" ] ||
    fail "$1's licence field is not that of all it holds: $(rpm -qp --qf '%{LICENSE}' "$1")"
  [ "$(rpm -qp --qf '%{PACKAGER}' "$1")" = "$maintainer" ] || fail "$1 does not name the project's packager"
  rpm2cpio "$1" | cpio -i --quiet --to-stdout "./usr/$(shipped "$build" RPM notices)" >"$scratch/NOTICES.txt"
  check_notices "$scratch/NOTICES.txt" "$3"
  rpmlint -r "$(dirname "$1")/rpmlintrc" "$1"
}
# user_clone: prints a folder, somewhere $ci_user can reach, that holds a
# clone of this commit that the user owns, under a name that holds every
# character CMake takes ($odd), and the user's home (home).
user_clone() {
  local folder
  folder=$(mktemp -d)
  chmod 755 "$folder"
  git clone --quiet --no-local . "$folder/$odd"
  mkdir "$folder/home"
  chown -R "$ci_user:" "$folder/$odd" "$folder/home"
  echo "$folder"
}

# pack PRESET PACKAGE-PRESET [COMMAND...]: configures afresh, without the
# tests, builds, makes the release files (through COMMAND, as under_load,
# where one is given) and packs, quietly.
pack() {
  cmake --preset "$1" --fresh -DBUILD_TESTING=OFF >/dev/null
  cmake --build --preset "$1" --target all >/dev/null
  "${@:3}" cmake --build --preset "$1" --target release_files >/dev/null
  cpack --preset "$2" >/dev/null
}

# but_slow PRESET [package]: the steps of the workflow PRESET, whose other
# presets share its name, from a fresh configure, the slow tests left out;
# with package, its package step too.
but_slow() {
  cmake --preset "$1" --fresh
  cmake --build --preset "$1"
  ctest --preset "$1" -LE slow
  [ "${2-}" != package ] || cpack --preset "$1"
}

# under_load COMMAND...: with three busy loops beside it, as the MSI's times
# once followed the machine's load.
under_load() {
  local loops=() i rc=0
  for ((i = 0; i < 3; i++)); do
    (while :; do :; done) &
    loops+=($!)
  done
  "$@" || rc=$?
  kill "${loops[@]}"
  return "$rc"
}

# check_sums FILE...: each release file's FILE.sha256 holds its sum.
check_sums() {
  local f
  for f in "$@"; do
    [ "$(cut -d' ' -f1 "$f.sha256")" = "$(sha256sum "$f" | cut -d' ' -f1)" ] || fail "$f.sha256 is not its sum"
  done
}

# built_again SOURCE COMMANDS FILE...: the release files FILE (paths in the
# build folders) made again by COMMANDS (pack lines) from the
# source archive SOURCE, unpacked in a folder whose path holds every
# character CMake takes, inside another git work tree, later, as root, in the C locale
# and another time zone, umask and personality, with maintainer variables
# set: the same bytes as this clone's, and no temporary folder left.
built_again() {
  local source=$1 commands=$2 first second f record link
  shift 2
  check_sums "$@"
  first=$(sha256sum "$@")
  git init --quiet "$scratch/outer"
  git -C "$scratch/outer" -c user.name=ci -c user.email=ci@transakcje.invalid commit --quiet --allow-empty -m outer
  mkdir "$scratch/outer/$odd"
  tar -xzf "$source" -C "$scratch/outer/$odd" --strip-components=1
  (
    cd "$scratch/outer/$odd"
    export TZ=Asia/Tokyo DEBFULLNAME="Someone Else" DEBEMAIL=else@example.invalid LC_ALL=C
    umask 077
    setarch linux32 bash -euo pipefail -c "$(declare -f pack under_load); $commands"
  )
  second=$(cd "$scratch/outer/$odd" && sha256sum "$@")
  # CPack packed there through a link to each build folder, in a temporary
  # folder of its own that goes once CPack has ended.
  for f in "$@"; do
    record=$scratch/outer/$odd/$(dirname "$f")/cpack-link.txt
    [ -e "$record" ] || fail "CPack made no link to the build folder of $f"
    link=$(tail -n 1 "$record")
    for _ in $(seq 20); do
      [ -e "${link%/*}" ] || break
      sleep 0.5
    done
    [ ! -e "${link%/*}" ] || fail "CPack leaves ${link%/*} behind"
  done
  if [ "$first" != "$second" ]; then
    diff <(echo "$first") <(echo "$second") >&2 || true
    fail "a second build gives other bytes"
  fi
  echo "$first"
}
