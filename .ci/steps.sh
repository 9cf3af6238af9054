# CI's steps, a function each: step_NAME for the step NAME of .ci/run's
# table (a - in the name is a _ here; every linux-DEB is step_linux DEB).
# Each runs with set -euo pipefail in a clone of its own, with a scratch
# folder of its own, $scratch; it builds in the clone's build folder.
# shellcheck shell=bash
# Set by .ci/run: scratch, ci_user; maintainer is read by .ci/lib.sh's checks.
# shellcheck disable=SC2154,SC2034
# The steps run under set -e: a cd that fails ends them.
# shellcheck disable=SC2164

# The C++ sources as clang-format has them.
step_format() {
  git ls-files -- '*.cpp' '*.hpp' '*.c' | xargs clang-format --dry-run --Werror
}

# Every shell script, by shellcheck.
step_shell() {
  git ls-files | while read -r f; do
    if [[ $f == *.sh ]] || head -n 1 "$f" | grep -q '^#!.*\(ba\)\?sh'; then echo "$f"; fi
  done | xargs shellcheck -x
}

# Every Python script, by pyflakes and pycodestyle.
step_python() {
  git ls-files | while read -r f; do
    if [[ $f == *.py ]] || head -n 1 "$f" | grep -q '^#!.*python'; then echo "$f"; fi
  done >"$scratch/python"
  xargs pyflakes3 <"$scratch/python"
  xargs pycodestyle --max-line-length=110 <"$scratch/python"
}

# Each platform's presets and table lines, the version the docs name, and
# the manual page.
step_docs() {
  /usr/bin/python3 .ci/check-docs
  warnings=$(groff -man -ww -z transakcje.1 2>&1)
  [ -z "$warnings" ] || fail "$warnings"
}

# The tests against the sanitized program, under umask 027.
step_test() {
  (
    umask 027
    cmake --workflow --preset test --fresh
  )
  # Where GoogleTest is not found, the test preset stops and says so, in
  # place of running the few tests that need none.
  if said=$(cmake --preset test -B "$scratch/no-gtest" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1); then
    fail "the test preset configures without GoogleTest"
  fi
  grep -q 'GoogleTest not found (Debian: libgtest-dev), which the tests need' <<<"$(tr -s ' \n' '  ' <<<"$said")" ||
    fail "the test preset, without GoogleTest, does not say so: $said"
  # The house alone: none of the release yard.
  [ ! -e build/test/CPackConfig.cmake ] || fail "the test preset's build sets up CPack"
  yard=$(ninja -C build/test -t targets all | grep -E '^(release_files|package|package_source|installer|uninstall):' || true)
  [ -z "$yard" ] || fail "the test preset's build has the release yard's targets: $yard"
}

# The tests but the slow ones, which read no path of their own, from a clone
# in a folder whose path holds every character CMake takes.
step_odd_path() {
  git clone --quiet --no-local . "$scratch/$odd"
  (cd "$scratch/$odd" && but_slow test >/dev/null)
  rm -rf "${scratch:?}/$odd"
}

# clang-tidy, with the test build's compile commands.
step_lint() {
  cmake --preset test >/dev/null
  bash .ci/lint build/test
}

# The tests, built with Clang.
step_clang_test() {
  CC=clang CXX=clang++ cmake --preset test -B build/clang-test --fresh >/dev/null
  cmake --build build/clang-test
  ctest --test-dir build/clang-test --output-on-failure --no-tests=error -j 2
}

# Where the C++ runtime cannot be linked in: a program linked wholly
# dynamically, a PIE, hardened; its packages and SBOM.
step_fallback() {
  said=$(CXX=$PWD/.ci/no-static-c++ cmake --workflow --preset run --fresh 2>&1 >/dev/null)
  grep -q 'cannot link it in; linking dynamically' <<<"$said" || fail "the fallback does not say it links dynamically: $said"
  cmake --build build/release --target check-hardening release_files
  version=$(fact version build/release)
  maintainer=$(fact maintainer build/release)
  # Its packages pass their checks, and its SBOM names the shared libraries
  # that the program needs, as such.
  cpack --preset package >/dev/null
  lintian --fail-on error,warning "build/release/transakcje_${version}_amd64.deb"
  rpmlint -r build/release/rpmlintrc "build/release/transakcje-${version}-1.x86_64.rpm"
  check_sbom "build/release/transakcje-${version}-linux-x86_64.cdx.json" build/release/shipped/transakcje \
    build/release/transakcje.map
  dynamic=$(/usr/bin/python3 -c 'import json, re, sys
for c in json.load(open(sys.argv[1]))["components"]:
    if {"name": "transakcje:linkage", "value": "dynamic"} in c["properties"]:
        print(re.split("[@?]", c["purl"])[0])' "build/release/transakcje-${version}-linux-x86_64.cdx.json" | sort)
  [ "$dynamic" = $'pkg:deb/debian/libc6\npkg:deb/debian/libgcc-s1\npkg:deb/debian/libstdc%2B%2B6' ] ||
    fail "the fallback's SBOM does not name the shared libraries it needs: $dynamic"
}

# A change to the program that calls more of the libraries (std::exp, a
# std::thread where the toolchain has them, and on Linux inet_pton) still
# makes every release file, on x86-64, i386 and Windows, and the notices
# carry what the link's map shows: each file it took something from, its
# package's copyright file, the text of each licence.
step_licences() {
  sed -i -e 's|^#include <algorithm>$|#include <algorithm>\n#include <cmath>\n#include <thread>\n#ifndef _WIN32\n#include <arpa/inet.h>\n#endif|' \
    -e 's|^        loadPrices(cennik);$|&\n        volatile double p = std::exp(static_cast<double>(cennik[0]) / 1000.0);\n        static_cast<void>(p);\n#ifdef _GLIBCXX_HAS_GTHREADS\n        std::thread([] {}).join();\n#endif\n#ifndef _WIN32\n        unsigned char address[4];\n        static_cast<void>(inet_pton(AF_INET, "127.0.0.1", address));\n#endif|' src/main.cpp
  grep -q 'std::exp' src/main.cpp || fail "src/main.cpp has no line to add the calls after"
  git -c user.name=ci -c user.email=ci@transakcje.invalid commit --quiet -am "more calls"
  for preset in release:package linux-i386:linux-i386 windows:windows; do
    configure=${preset%%:*}
    pack "$configure" "${preset#*:}"
    dir=build/$configure
    map=$(find "$dir" -maxdepth 1 -name 'transakcje*.map')
    version=$(fact version "$dir")
    sbom=$(find "$dir" -maxdepth 1 -name "transakcje-$version-*.cdx.json")
    check_notices "$dir/NOTICES.txt" "$sbom"
    # The archives and objects of the toolchain's that the map names, and
    # the copyright file of each one's package.
    sed -n -e 's|^\(/[^ (]*\.a\)(.*|\1|p' -e 's|^LOAD \(/.*\.o\)$|\1|p' "$map" | sort -u | while read -r file; do
      normal=$(realpath -m -s "$file")
      grep -q "^  Linked in from: .*$normal" "$dir/NOTICES.txt" || fail "$dir/NOTICES.txt does not name $normal, which the link took"
      package=$(dpkg-query -S "$normal" 2>/dev/null | head -n 1 | cut -d: -f1)
      [ -n "$package" ] || package=$(dpkg-query -S "${normal/#\/usr\/lib\//\/lib\/}" | head -n 1 | cut -d: -f1)
      copyright=$(realpath "/usr/share/doc/$package/copyright")
      grep -q "^[^ ].*: $copyright\$" "$dir/NOTICES.txt" || fail "$dir/NOTICES.txt lacks $copyright, of $package, which holds $normal"
    done
  done
  [ -z "$(git status --porcelain --untracked-files=no)" ] || fail "the step changed the clone"
}

# The release build, hardened, in a Turkish locale: its packages, the
# source release file and the SBOM, checked, and built again.
step_release() {
  LC_ALL=tr_TR.UTF-8 cmake --workflow --preset package --fresh
  grep -q '^TRANSAKCJE_STATIC:BOOL=ON$' build/release/CMakeCache.txt || fail "the release build does not link the C++ runtime in"
  grep -q '^TRANSAKCJE_REPRODUCIBLE_PATHS:BOOL=ON$' build/release/CMakeCache.txt ||
    fail "the release build keeps the build's paths in what it compiles"
  version=$(fact version build/release)
  # The release files are checked as a user rebuilds them: with the project's
  # own maintainer, whatever the environment says.
  maintainer=$(fact maintainer build/release)
  LC_ALL=tr_TR.UTF-8 cmake --build build/release --target check-hardening
  sbom=build/release/transakcje-${version}-linux-x86_64.cdx.json
  # The manual page as it ships: the build's version and the commit's date.
  man_date=$(TZ=UTC0 date -d "@$(git log -1 --format=%ct)" +%F)
  man_page=$(gzip -dc build/release/transakcje.1.gz)
  [ "${man_page%%$'\n'*}" = ".TH TRANSAKCJE 1 $man_date \"transakcje $version\" \"User Commands\"" ] ||
    fail "the manual page's .TH is not version $version of $man_date: ${man_page%%$'\n'*}"
  warnings=$(groff -man -ww -z <<<"$man_page" 2>&1)
  [ -z "$warnings" ] || fail "the built manual page: $warnings"
  check_deb "build/release/transakcje_${version}_amd64.deb" amd64 'x86-64.*dynamically linked' "$sbom" \
    build/release/transakcje.map
  # A broken SBOM must fail the check, for what is wrong with it: a component
  # without a version, a wrong hash of the program, a time that is none.
  while IFS='|' read -r broken why; do
    /usr/bin/python3 -c 'import json, sys
bom = json.load(open(sys.argv[1]))
exec(sys.argv[2])
json.dump(bom, open(sys.argv[3], "w"))' "$sbom" "$broken" "$scratch/broken.cdx.json"
    if said=$(check_sbom "$scratch/broken.cdx.json" build/release/shipped/transakcje 2>&1); then
      fail "the SBOM check passes an SBOM where $broken"
    fi
    grep -qF "$why" <<<"$said" || fail "the SBOM check, where $broken, says not that $why but: $said"
  done <<'EOF'
del bom["components"][0]["version"]|lacks a version
bom["metadata"]["component"]["hashes"][0]["content"] = "0" * 64|its SHA-256 is not that of build/release/shipped/transakcje
bom["metadata"]["timestamp"] = "yesterday"|metadata/timestamp: 'yesterday' is not a 'date-time'
bom["metadata"]["timestamp"] = "2026-02-30T00:00:00Z"|metadata/timestamp: '2026-02-30T00:00:00Z' is not a 'date-time'
EOF
  rpm_file="build/release/transakcje-${version}-1.x86_64.rpm"
  check_rpm "$rpm_file" x86_64 "$sbom"
  rpm_root=$scratch/rpm-root
  rpm --root "$rpm_root" --initdb
  # The root holds no C library for it to require.
  rpm --root "$rpm_root" -i --nodeps --excludedocs "$rpm_file" 2>/dev/null
  program=$rpm_root/usr/$(shipped build/release RPM program)
  [ "$(cd examples && "$program" | head -n 1)" = 2005-01-01 ] || fail "the installed rpm does not run"
  [ -e "$rpm_root/usr/$(shipped build/release RPM licence)" ] || fail "rpm --excludedocs installs no licence"
  [ ! -e "$rpm_root/usr/$(shipped build/release RPM readme)" ] || fail "rpm --excludedocs installs the documentation"
  rpm --root "$rpm_root" -e transakcje 2>/dev/null
  [ ! -e "$program" ] || fail "rpm -e leaves the program"
  check_tarball "build/release/transakcje-${version}-linux-x86_64.tar.gz" build/release/shipped/transakcje "$sbom"
  # The source release file: the commit as git archive makes it, named in the
  # notices, where a user who relinks the program is sent.
  source_archive=build/release/transakcje-${version}.tar.gz
  source_of "$version" | cmp -s - "$source_archive" ||
    fail "$source_archive is not the commit's source"
  grep -q "as the release file transakcje-${version}.tar.gz holds it" build/release/NOTICES.txt ||
    fail "the notices do not name the source release file"
  # What ships is made again and compared: the programs inside are the
  # stripped ones.
  built_again "$source_archive" "pack release package" "build/release/transakcje_${version}_amd64.deb" \
    "build/release/transakcje-${version}-linux-x86_64.tar.gz" "$rpm_file" "$sbom"
  check_sums "$source_archive"
  # And from a clone that another user owns.
  git clone --quiet --no-local . "$scratch/owned"
  chown -R nobody: "$scratch/owned"
  (
    cd "$scratch/owned"
    pack release package 2>"$scratch/owned.log" || { cat "$scratch/owned.log" >&2; exit 1; }
    ! grep -q "take their date" "$scratch/owned.log" || fail "the source date does not come from the commit: $(cat "$scratch/owned.log")"
  )
  linux_files=("build/release/transakcje_${version}_amd64.deb"
    "build/release/transakcje-${version}-linux-x86_64.tar.gz" "$rpm_file" "$source_archive")
  [ "$(sha256sum "${linux_files[@]}")" = "$(cd "$scratch/owned" && sha256sum "${linux_files[@]}")" ] ||
    fail "a clone owned by another user gives other bytes"
}

# The README's order, as root: run, install, package, remove, beside the
# installed .deb.  It changes the machine, so runs alone (.ci/run).
step_readme() {
  cmake --workflow --preset package >/dev/null
  version=$(fact version build/release)
  dpkg -i "build/release/transakcje_${version}_amd64.deb" >/dev/null
  # The echo comes last, after every build line.
  cmake --workflow --preset run >"$scratch/run.out"
  (cd examples && ../build/release/transakcje) | cmp -s - <(tail -n 2162 "$scratch/run.out") ||
    fail "the run workflow's last lines are not the echo of the sample"
  cmake --install build/release >/dev/null
  # What the list says an install writes, and the folder of its docs.
  mapfile -t installed < <(shipped build/release install | sed 's|^|/usr/local/|')
  installed+=("/usr/local/$(dirname "$(shipped build/release install readme)")")
  for f in "${installed[@]}"; do
    [ -e "$f" ] || fail "cmake --install gives no $f"
  done
  cmake --workflow --preset package >/dev/null
  cmake --build build/release --target uninstall >/dev/null
  for f in "${installed[@]}"; do
    [ ! -e "$f" ] || fail "the uninstall target leaves $f"
  done
  if [ ! -x /usr/bin/transakcje ] || [ ! -e /usr/share/doc/transakcje/copyright ]; then
    fail "the uninstall target removed the package's files"
  fi
  dpkg -r transakcje >/dev/null
  [ ! -e /usr/bin/transakcje ] || fail "dpkg -r leaves the program"
}

# tree_of FOLDER: what FOLDER holds, sorted, a line each: the mode and path
# of each file and folder in it, and each file's sum.
tree_of() {
  (cd "$1" && { find . -printf '%M %p\n'; find . -type f -exec sha256sum -- {} + | sed 's/^/sum /'; } | sort)
}

# left_as_it_was WHAT BEFORE FOLDER STATUS SAID: after WHAT and then the
# uninstall, which ended with STATUS and said SAID, FOLDER holds all that it
# held BEFORE (tree_of), as it was; what more it holds are folders, none of
# them the docs' own, or the uninstall failed and named each file it left.
left_as_it_was() {
  local what=$1 before=$2 status=$4 said=$5 taken mode path
  taken=$(comm -23 <(echo "$before") <(tree_of "$3"))
  [ -z "$taken" ] || fail "$what and the uninstall take or change what was there: $taken"
  while read -r mode path; do
    if [ "$status" -eq 0 ]; then
      [[ $mode == d* && $path != */share/doc/transakcje* ]] || fail "$what and the uninstall leave $path"
    elif [[ $mode != d* ]]; then
      grep -qF "${path#.}" <<<"$said" || fail "$what and the uninstall, which failed, leave $path and do not name it: $said"
    fi
  done < <(comm -13 <(echo "$before") <(tree_of "$3") | grep -v '^sum ' || true)
}

# The table of step_installs: each row a tree of the user's, made by SETUP
# in it, then INSTALL there (inst is `cmake --install build/release`),
# which must end as OUTCOME says (ok; refused, making nothing; stops part
# way), then the uninstall, after which left_as_it_was holds, and for an
# install that did not stop, the uninstall succeeds and leaves no record.
# Run in a mount namespace of its own, for a file system that fills up.
install_rows() {
  local tree=$scratch/tree build=$PWD/build/release setup install outcome why before said status
  # The rows call these, through eval.
  # shellcheck disable=SC2317
  inst() { cmake --install "$build" "$@"; }
  # room: a file system's size that holds the program, the manual page, and
  # a page of the README.
  # shellcheck disable=SC2317
  room() { echo $((($(stat -c %s "$build/transakcje") + 4095) / 4096 * 4096 + 8192)); }
  while IFS='|' read -r setup install outcome why; do
    ! mountpoint -q "$tree/m" || umount "$tree/m"
    rm -rf "$tree" "$scratch/l" "$build/installed-files.txt"
    mkdir "$tree"
    (cd "$tree" && eval "$setup")
    before=$(tree_of "$tree")
    status=0
    said=$(cd "$tree" && eval "$install" 2>&1) || status=$?
    case $outcome in
    ok)
      [ "$status" -eq 0 ] || fail "an install $why fails: $said"
      [ -n "$(find "$tree" -path '*/bin/transakcje' -type f -perm -u=x)" ] || fail "an install $why puts no program in $tree"
      ;;
    refused)
      [ "$status" -ne 0 ] || fail "an install $why is not refused"
      grep -q 'refused, nothing installed' <<<"$said" || fail "an install $why is refused without saying why: $said"
      [ "$(tree_of "$tree")" = "$before" ] || fail "an install $why, refused, makes what was not there"
      ;;
    stops) [ "$status" -ne 0 ] || fail "an install $why does not fail" ;;
    esac
    status=0
    said=$(cmake --build "$build" --target uninstall 2>&1) || status=$?
    left_as_it_was "an install $why" "$before" "$tree" "$status" "$said"
    if [ "$outcome" != stops ]; then
      [ "$status" -eq 0 ] || fail "the uninstall after an install $why fails: $said"
      [ ! -e "$build/installed-files.txt" ] || fail "the uninstall after an install $why leaves its record"
    fi
  done <<'EOF'
mkdir -m 700 x|inst --prefix "$PWD/x/new/../inst"|ok|through .. from a private folder
mkdir -m 700 x y && ln -s ../y x/link|inst --prefix "$PWD/x/link/../inst"|ok|through a link and .. out of a private folder
mkdir -p x/transakcje/1.0/bin && chmod 700 x/transakcje|inst --prefix "$PWD/x/transakcje/1.0"|ok|below a folder of the user's named transakcje
|inst --prefix "$PWD/x/p" && inst --prefix "$PWD/x/p"|ok|made twice into a new folder
mkdir x && echo notes >x/notes|inst --prefix "$PWD/$(printf 'x/notes\nv2')"|refused|into a folder whose path holds a newline
mkdir x|inst --prefix "$PWD/x/a;b"|refused|into a folder whose path holds a semicolon
|inst --prefix "$PWD/zoé/.local"|ok|into a folder whose path holds a non-ASCII letter
|inst --prefix "$PWD/a[b/c]d ]e"|ok|into a folder whose path holds unmatched brackets
|inst --prefix "$PWD/my \$dir, [1"|ok|into a folder whose path holds a space, a $, a comma and a bracket
mkdir -p t/elsewhere/deep && ln -s elsewhere/deep t/lnk|DESTDIR="$PWD/t/lnk/../stage" inst|ok|staged into a DESTDIR with .. after a link
mkdir w|cd w && inst --prefix rel|ok|into a relative folder
mkdir -p w/deep && ln -s w/deep lnk|cd lnk && inst --prefix ../rel|ok|into a relative folder with .., from a folder reached through a link
|inst --prefix=-lead|ok|into a relative folder whose name starts with a -
|inst --prefix "$PWD/back\\slash"|refused|into a folder whose path holds a backslash
|DESTDIR="$PWD/back\\slash" inst --prefix /usr/local|refused|staged into a DESTDIR that holds a backslash
mkdir -p p/share/doc && echo mine >p/share/doc/transakcje|inst --prefix "$PWD/p"|stops|with a file of the user's where its docs' folder goes
mkdir -p p/share/doc/transakcje/LICENSE && echo mine >p/share/doc/transakcje/LICENSE/notes|inst --prefix "$PWD/p"|refused|with a folder of the user's where a file goes
mkdir m && mount -t tmpfs -o size="$(room)" tmpfs m|inst --prefix "$PWD/m/p"|stops|onto a file system that fills up part way
mkdir real && ln -s "$PWD/real" ../l|inst --prefix "$PWD/../l/p" && rm ../l|ok|through a link that is removed before the uninstall
EOF
  ! mountpoint -q "$tree/m" || umount "$tree/m"
}

# Installs as users vary them: staged, into a chosen folder under umask
# 077, over an earlier version, a table of folders, and from clones whose
# paths hold unmatched brackets.
step_installs() {
  cmake --preset release -DBUILD_TESTING=OFF >/dev/null
  cmake --build --preset release >/dev/null
  version=$(fact version build/release)
  # A staged install, then the uninstall: it removes the staged files, and not
  # the file of the user's own where the prefix alone would have put it.
  victim="$scratch/victim [1]"
  mkdir -p "$victim/bin"
  echo mine >"$victim/bin/transakcje"
  DESTDIR="$scratch/stage" cmake --install build/release --prefix "$victim" >/dev/null
  [ -x "$scratch/stage$victim/bin/transakcje" ] || fail "a staged install puts no program in the stage"
  cmake --build build/release --target uninstall >/dev/null
  [ "$(cat "$victim/bin/transakcje")" = mine ] || fail "the uninstall after a staged install removes a file it never wrote"
  left=$(find "$scratch/stage" ! -type d -o -path '*/share/doc/transakcje')
  [ -z "$left" ] || fail "the uninstall after a staged install leaves $left"
  # An earlier version: this commit's source with a lower version.
  earlier=$scratch/earlier
  mkdir "$earlier"
  git archive HEAD | tar -x -C "$earlier"
  sed -i 's/^  VERSION [0-9.]*$/  VERSION 0.9.0/' "$earlier/CMakeLists.txt"
  cmake -S "$earlier" -B "$earlier/build" -DBUILD_TESTING=OFF -DTRANSAKCJE_RELEASE=ON >/dev/null
  cmake --build "$earlier/build" >/dev/null
  chosen="$scratch/chosen folder [2]"
  (
    umask 077
    cmake --install "$earlier/build" --prefix "$chosen" >/dev/null
    cmake --install build/release --prefix "$chosen" >/dev/null
  )
  unreadable=$(find "$chosen" ! -perm -o=r -o -type d ! -perm -o=x)
  [ -z "$unreadable" ] || fail "under umask 077 an install leaves what others cannot read: $unreadable"
  [[ $(zcat "$chosen/share/man/man1/transakcje.1.gz") == *"\"transakcje $version\""* ]] ||
    fail "an install over an earlier version keeps its manual page"
  # A file of the user's own among the docs: the folder's brackets are no glob.
  echo mine >"$chosen/share/doc/transakcje/notes.txt"
  cmake --build build/release --target uninstall >/dev/null
  left=$(find "$chosen" ! -type d)
  [ "$left" = "$chosen/share/doc/transakcje/notes.txt" ] ||
    fail "the uninstall after an install over an earlier version leaves or takes files: $left"
  # The earlier build's own uninstall then finds its files gone; the folders
  # stay, the docs' own for the user's file, and no other.
  cmake --build "$earlier/build" --target uninstall >/dev/null
  left=$(cd "$chosen" && find . -type d | sort)
  [ "$left" = "$(printf '%s\n' . ./bin ./share ./share/doc ./share/doc/transakcje ./share/man ./share/man/man1)" ] ||
    fail "the uninstalls of an earlier version and of this one over it leave other folders than those of the user's file and the install's own: $left"
  # shellcheck disable=SC2016
  unshare -m bash -euo pipefail -c '. .ci/lib.sh && . .ci/steps.sh && scratch=$1 && install_rows' bash "$scratch"
  # A file the user changed since the install is kept, and said to be; a
  # second install into another folder says that the record holds the first,
  # and the uninstall removes both.
  tree=$scratch/tree
  rm -rf "$tree"
  mkdir "$tree"
  cmake --install build/release --prefix "$tree/a" >/dev/null
  said=$(cmake --install build/release --prefix "$tree/b")
  grep -qF "$tree/a" <<<"$said" || fail "a second install into another folder does not say that the record holds the first: $said"
  echo mine >>"$tree/b/share/doc/transakcje/README.md"
  said=$(cmake --build build/release --target uninstall)
  grep -qF "kept, as it was changed since the install: $tree/b/share/doc/transakcje/README.md" <<<"$said" ||
    fail "the uninstall does not say that it keeps a file the user changed: $said"
  [ "$(cd "$tree" && find . ! -type d)" = ./b/share/doc/transakcje/README.md ] ||
    fail "the uninstall after two installs leaves or takes files: $(cd "$tree" && find . ! -type d)"
  [ "$(tail -n 1 "$tree/b/share/doc/transakcje/README.md")" = mine ] || fail "the uninstall changes a file the user changed"
  rm "$tree/b/share/doc/transakcje/README.md"
  cmake --build build/release --target uninstall >/dev/null
  left=$(cd "$tree" && find . ! -type d -o -path '*/share/doc/transakcje')
  [ -z "$left" ] || fail "the uninstall once the user's file is gone leaves $left"
  [ ! -e build/release/installed-files.txt ] || fail "the uninstall leaves its record once all is gone"
  # An install from a build folder that was never built is refused before it
  # makes anything.
  rm -rf "$tree"
  mkdir "$tree"
  cmake --preset release -B "$scratch/unbuilt" >/dev/null
  if cmake --install "$scratch/unbuilt" --prefix "$tree/x/p" >/dev/null 2>&1; then
    fail "an install from a build folder that was never built succeeds"
  fi
  [ -z "$(ls -A "$tree")" ] || fail "an install from a build folder that was never built makes $(cd "$tree" && find .)"
  # Clones whose paths hold unmatched brackets, one a ]] that would end a
  # bracket argument: configured, built, installed and removed; CPack, and
  # the test preset, which finds no GoogleTest there, say that they make
  # nothing.
  for name in 'b]]x' 'b[x'; do
    git clone --quiet --no-local . "$scratch/$name"
    (
      cd "$scratch/$name"
      cmake --preset release -DBUILD_TESTING=OFF >/dev/null
      cmake --build --preset release >/dev/null
      cmake --install build/release --prefix "$PWD/inst" >/dev/null
      cmake --build build/release --target uninstall >/dev/null
      left=$(find inst ! -type d -o -path '*/share/doc/transakcje')
      [ -z "$left" ] || fail "the uninstall in a clone in $scratch/$name leaves $left"
      cmake --build build/release --target release_files >/dev/null
      if said=$(cpack --preset package 2>&1); then
        fail "CPack packs in a clone in $scratch/$name"
      fi
      grep -q 'transakcje: packages are not made from a folder whose path holds an$' <<<"$said" ||
        fail "CPack, in a clone in $scratch/$name, does not say why it packs nothing: $said"
      if said=$(cmake --preset test 2>&1); then
        fail "the test preset configures in a clone in $scratch/$name"
      fi
      grep -q 'build folder whose path holds an unmatched bracket' <<<"$(tr -s ' \n' '  ' <<<"$said")" ||
        fail "the test preset, in a clone in $scratch/$name, does not say why it stops: $said"
    )
    rm -rf "${scratch:?}/$name"
  done
}

# The release build with Clang, hardened.
step_clang_release() {
  CC=clang CXX=clang++ cmake --preset release -B build/clang-release --fresh >/dev/null
  cmake --build build/clang-release --target check-hardening
}

# A plain build: optimised, dynamic, hardened, and its tests; its install,
# unstripped, where GNU's conventions put each file.
step_plain() {
  cmake -S . -B build/plain --fresh >/dev/null
  cmake --build build/plain --parallel
  grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' build/plain/CMakeCache.txt ||
    fail "a plain build is not a release build"
  grep -q '^TRANSAKCJE_STATIC:BOOL=OFF$' build/plain/CMakeCache.txt || fail "a plain build is not dynamic"
  DESTDIR=$scratch/plain cmake --install build/plain --prefix /usr/local >/dev/null
  [ "$(cd "$scratch/plain" && find . ! -type d | sort)" = "$(shipped build/plain install | sed 's|^|./usr/local/|' | sort)" ] ||
    fail "a plain install writes other files than build/plain/shipped.txt lists: $(cd "$scratch/plain" && find . ! -type d)"
  cmp -s "$scratch/plain/usr/local/bin/transakcje" build/plain/transakcje || fail "a plain install does not install the program as linked"
  # Dynamic: it asks for an interpreter; unstripped: it keeps its symbol table.
  headers=$(readelf -lSW "$scratch/plain/usr/local/bin/transakcje")
  [[ $headers == *"[Requesting program interpreter: "* && $headers == *" .symtab "* ]] ||
    fail "a plain install's program is not dynamic and unstripped: $headers"
  # Without GoogleTest the configure warns and leaves the hardening test alone.
  grep -q ' Echo\.' <<<"$(ctest --test-dir build/plain -N)" || fail "a plain build has no end-to-end tests"
  # The slow tests run optimised in the distributions' builds.
  ctest --test-dir build/plain --output-on-failure -j 2 -LE slow
}

# The house on Debian 13 (trixie), in a minimal chroot that mmdebstrap
# makes from the Debian archive ($DEBIAN_MIRROR, else deb.debian.org): the
# README's two commands, and Debian's build of the source release file, a
# plain configure with Debian's flags and its tests, as root there.  The
# chroot takes about half a minute and 300 MB of downloads.
step_debian_13() {
  local root=$scratch/trixie
  # In a mount namespace of its own, as mmdebstrap mounts /proc, /sys and
  # /dev/pts in the chroot while it works: a step ended part way leaves none.
  unshare --mount --propagation private mmdebstrap --variant=minbase \
    --include=g++,cmake,ninja-build,libgtest-dev,git,ca-certificates,python3,file,build-essential,debhelper \
    trixie "$root" "${DEBIAN_MIRROR:-http://deb.debian.org/debian}" >"$scratch/mmdebstrap.log" 2>&1 ||
    fail "mmdebstrap fails: $(tail -n 20 "$scratch/mmdebstrap.log")"
  # shellcheck disable=SC1091
  release=$(. "$root/etc/os-release" && echo "Debian $VERSION_ID ($VERSION_CODENAME)")
  tr -s ' \n' '  ' <README.md | grep -qF "CI builds and tests it on Debian 12 (bookworm) and $release." ||
    fail "the README's \"You need\" does not name $release"
  git clone --quiet --no-local . "$root/src/transakcje"
  # /proc and /dev in a mount namespace of the step's own, gone when it ends.
  # shellcheck disable=SC2016
  unshare --mount --propagation private bash -euo pipefail -c '
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    exec chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
      bash -euo pipefail -c "$2"' outside "$root" "$(declare -f fail fact source_of)
    $(cat <<'INSIDE'
    cd /src/transakcje
    cmake --workflow --preset run >/tmp/run.out
    (cd examples && ../build/release/transakcje) | cmp -s - <(tail -n 2162 /tmp/run.out) ||
      fail "the run workflow's last lines are not the echo of the sample"
    cmake --workflow --preset test
    version=$(fact version build/test)
    source_of "$version" | tar -xzf - -C /src
    cp -r "/src/transakcje-$version/tests/packaging/debian" "/src/transakcje-$version/debian"
    (cd "/src/transakcje-$version" && dpkg-buildpackage -us -uc -b) >/tmp/deb.log 2>&1 ||
      fail "dpkg-buildpackage fails: $(tail -n 40 /tmp/deb.log)"
    grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' /tmp/deb.log ||
      fail "dpkg-buildpackage shows no run of the tests"
    [ -f "/src/transakcje_${version}-1_$(dpkg --print-architecture).deb" ] || fail "dpkg-buildpackage makes no .deb"
INSIDE
  )"
}

# The source release file built as distributions build it, offline:
# dpkg-buildpackage, and rpmbuild -ta with transakcje.spec; and with
# Fedora's way of setting the fortify level.
step_distributions() {
  # The version of the builder's build below, configured first; the source
  # release file as git archive makes it.
  CXXFLAGS="-O2 -g -Wp,-D_FORTIFY_SOURCE=2" CFLAGS="-O2 -g -Wp,-D_FORTIFY_SOURCE=2" \
    cmake -S . -B build/fortify -DBUILD_TESTING=OFF --fresh >/dev/null
  version=$(fact version build/fortify)
  source_archive=$scratch/transakcje-${version}.tar.gz
  source_of "$version" >"$source_archive"
  # Each from a fresh unpack, with nothing but what that distribution passes;
  # Debian's packaging is a test fixture, tests/packaging/debian.
  # built LOG CXXFLAGS LDFLAGS: the build log shows the program's source
  # compiled with every word of CXXFLAGS and linked with every word of
  # LDFLAGS, the builder's _FORTIFY_SOURCE alone where those set it, no
  # warning that it is redefined, and the tests, the hardening check among
  # them, run and passed.
  built() {
    local compile link flag
    compile=$(grep -e ' -o CMakeFiles/transakcje\.dir/src/main\.cpp\.o -c ' "$1") || fail "$1 shows no compile of src/main.cpp"
    link=$(grep -e ' -o transakcje ' "$1") || fail "$1 shows no link of the program"
    for flag in $2; do
      [[ " $compile " == *" $flag "* ]] || fail "$1: src/main.cpp is compiled without $flag: $compile"
    done
    for flag in $3; do
      [[ " $link " == *" $flag "* ]] || fail "$1: the program is linked without $flag: $link"
    done
    [[ " $compile " != *" -O3 "* ]] || fail "$1: the build type's -O3 overrides the distribution's optimisation"
    if [[ $2 == *_FORTIFY_SOURCE* ]]; then
      [ "$(grep -o -e '-[DU]_FORTIFY_SOURCE[=0-9]*' <<<"$compile")" = "$(grep -o -e '-[DU]_FORTIFY_SOURCE[=0-9]*' <<<"$2")" ] ||
        fail "$1: src/main.cpp is compiled with another _FORTIFY_SOURCE than the distribution's: $compile"
    fi
    ! grep -q 'redefined' "$1" || fail "$1: $(grep -m 1 redefined "$1")"
    grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$1" || fail "$1 shows no run of the tests"
    grep -Eq 'Test +#[0-9]+: hardening \.+ +Passed' "$1" || fail "$1 shows no hardening check"
  }
  # debug_info_of PROGRAM DEBUG-FILE: PROGRAM is dynamic and stripped, and
  # DEBUG-FILE the debugging information of its build, which only an unstripped
  # program gives.
  debug_info_of() {
    [[ $(file "$1") == *"dynamically linked"*", stripped" ]] || fail "$1 is not dynamic and stripped: $(file "$1")"
    [ "$(readelf -nW "$1" | sed -n 's/^ *Build ID: //p')" = "$(readelf -nW "$2" 2>/dev/null | sed -n 's/^ *Build ID: //p')" ] ||
      fail "$2 is not the debugging information of $1"
    [[ $(readelf -SW "$2" 2>/dev/null) == *" .debug_info "* ]] || fail "$2 holds no debugging information"
  }
  distro=$scratch/distro
  mkdir -p "$distro/deb" "$distro/rpm"
  unset DEB_BUILD_OPTIONS DEB_BUILD_PROFILES
  tar -xzf "$source_archive" -C "$distro/deb"
  deb_src=$distro/deb/transakcje-$version
  cp -r "$deb_src/tests/packaging/debian" "$deb_src/debian"
  (cd "$deb_src" && unshare -n dpkg-buildpackage -us -uc -b) >"$distro/deb.log" 2>&1 ||
    fail "dpkg-buildpackage fails: $(tail -n 30 "$distro/deb.log")"
  # debhelper's cmake adds CPPFLAGS to CXXFLAGS, as CMake reads none.
  built "$distro/deb.log" "$(cd "$deb_src" && dpkg-buildflags --get CXXFLAGS) $(cd "$deb_src" && dpkg-buildflags --get CPPFLAGS)" \
    "$(cd "$deb_src" && dpkg-buildflags --get LDFLAGS)"
  deb=$distro/deb/transakcje_${version}-1_amd64.deb
  dbgsym=$distro/deb/transakcje-dbgsym_${version}-1_amd64.deb
  # What the install writes, but the licence, which debian/copyright holds;
  # dh_compress compresses the readme, and beside it are Debian's changelog
  # and copyright.
  [ "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)" = "$(awk -F'\t' '$1 == "install" && $2 != "licence" {
      print "./usr/" $3 ($2 == "readme" ? ".gz" : "") }
    $1 == "install" && $2 == "readme" { sub("/[^/]*$", "", $3); print "./usr/" $3 "/changelog.Debian.gz"; print "./usr/" $3 "/copyright" }' \
    build/fortify/shipped.txt | sort)" ] || fail "$deb holds other files than Debian's policy puts there: $(dpkg-deb -c "$deb")"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/transakcje/copyright | cmp -s - "$deb_src/debian/copyright" ||
    fail "$deb holds another copyright file than its debian/copyright"
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libc6 libgcc-s1 libstdc++6; do
    [[ " $depends" == *" $package ("* ]] || fail "$deb does not depend on $package: $depends"
  done
  mkdir "$distro/deb/files"
  dpkg-deb -x "$deb" "$distro/deb/files"
  dpkg-deb -x "$dbgsym" "$distro/deb/files"
  debug_info_of "$distro/deb/files/usr/bin/transakcje" "$(find "$distro/deb/files/usr/lib/debug/.build-id" -name '*.debug')"
  # The fixture's changelog is that of a first upload, which closes no bug here.
  lintian --fail-on error,warning,info --display-info --suppress-tags initial-upload-closes-no-bugs "$deb" "$dbgsym"

  # rpmbuild -ta reads transakcje.spec from the archive; Debian's rpm lacks Fedora's
  # CMake macros and enables no debuginfo of its own.
  [ "$(sed -n 's/^Version: *//p' transakcje.spec)" = "$version" ] || fail "transakcje.spec is not of version $version"
  unshare -n rpmbuild -ta --nodeps --define "_topdir $distro/rpm" "$source_archive" >"$distro/rpm.log" 2>&1 ||
    fail "rpmbuild -ta fails: $(tail -n 30 "$distro/rpm.log")"
  built "$distro/rpm.log" "$(rpm --eval '%{optflags}')" "$(rpm --eval '%{?build_ldflags}')"
  rpm_built=$distro/rpm/RPMS/x86_64/transakcje-${version}-1.x86_64.rpm
  debuginfo=$distro/rpm/RPMS/x86_64/transakcje-debuginfo-${version}-1.x86_64.rpm
  # Beside the licence, checked below, and the build ID's link to the program:
  # what the install writes, and the docs' folders, which %doc owns.
  doc=$(dirname "$(shipped build/fortify install readme)")
  [ "$(rpm -qlp "$rpm_built" | grep -Ev "^/usr/lib/\.build-id|^/usr/share/licenses/transakcje(-$version)?(/LICENSE)?\$" | sort)" = "$(
    awk -F'\t' -v doc="$doc" '$1 == "install" && $2 != "licence" {
        print "/usr/" $3
        if (index($3, doc "/") == 1)
          for (p = $3; sub("/[^/]*$", "", p) && length(p) >= length(doc);) print "/usr/" p
      }' build/fortify/shipped.txt | sort -u)" ] || fail "$rpm_built holds other files than it should: $(rpm -qlp "$rpm_built")"
  [[ $(rpm -qlp --licensefiles "$rpm_built") =~ ^/usr/share/licenses/transakcje(-$version)?/LICENSE$ ]] ||
    fail "$rpm_built does not mark its licence, in the licences' folder: $(rpm -qlp --licensefiles "$rpm_built")"
  grep -qx 'libstdc++\.so\.6()(64bit)' <<<"$(rpm -qp --requires "$rpm_built")" || fail "$rpm_built does not require libstdc++"
  mkdir "$distro/rpm/files"
  for f in "$rpm_built" "$debuginfo"; do
    (cd "$distro/rpm/files" && rpm2cpio "$f" | cpio -idm --quiet)
  done
  debug_info_of "$distro/rpm/files/usr/bin/transakcje" "$distro/rpm/files/usr/lib/debug/usr/bin/transakcje-${version}-1.x86_64.debug"
  # find-debuginfo ships the sources that the debugging information names by
  # their paths in the build, for a debugger to show.
  grep -Eqx '/usr/src/debug/[^/]+/src/main\.cpp' <<<"$(rpm -qlp "$debuginfo")" ||
    fail "$debuginfo holds no src/main.cpp under /usr/src/debug: $(rpm -qlp "$debuginfo")"
  cat cmake/release/rpmlintrc tests/packaging/rpmlintrc >"$distro/rpmlintrc"
  rpmlint -r "$distro/rpmlintrc" "$rpm_built" "$debuginfo" "$distro/rpm/SRPMS/transakcje-${version}-1.src.rpm"
  # Fedora sets the level as -Wp,-D_FORTIFY_SOURCE=2, which Debian's rpm
  # does not: that builder's level stands too, quietly.
  cmake --build build/fortify --verbose >"$distro/fortify.log" 2>&1
  built_fortify=$(grep -e ' -o CMakeFiles/transakcje\.dir/src/main\.cpp\.o -c ' "$distro/fortify.log")
  [[ $built_fortify != *-D_FORTIFY_SOURCE=3* ]] || fail "Fedora's _FORTIFY_SOURCE is redefined: $built_fortify"
  ! grep -q 'redefined' "$distro/fortify.log" || fail "$(grep -m 1 redefined "$distro/fortify.log")"
  grep -q '(_FORTIFY_SOURCE at level 2): yes' <<<"$(cmake --build build/fortify --target check-hardening)" ||
    fail "the hardening check does not hold for Fedora's level of _FORTIFY_SOURCE"
}

# The README's run and packages, and its installs, as a user who is not
# root, with sudo into /usr/local and without into ~/.local, and the
# uninstalls.  It changes the machine, so runs alone (.ci/run).
step_user_installs() {
  user=$ci_user
  owned=$(user_clone)
  # The README's two installs, with sudo into /usr/local and then into
  # ~/.local without, and the uninstall without sudo, then with: the first
  # says what it may not remove, fails and keeps it in the record, for the
  # second; neither asks rpm, which on Debian would make ~/.rpmdb.
  as_user() {
    (cd "$owned/$odd" && runuser -u "$user" -- env HOME="$owned/home" "$@")
  }
  as_user cmake --workflow --preset run >/dev/null
  # The packages too, whose rpmbuild makes no ~/.rpmdb.
  as_user cmake --workflow --preset package >/dev/null
  [ ! -e "$owned/home/.rpmdb" ] || fail "cmake --workflow --preset package makes ~/.rpmdb"
  mapfile -t usr_local < <(shipped "$owned/$odd/build/release" install | sed 's|^|/usr/local/|')
  usr_local+=("/usr/local/$(dirname "$(shipped "$owned/$odd/build/release" install readme)")")
  home=$(tree_of "$owned/home")
  (cd "$owned/$odd" && cmake --install build/release >/dev/null)
  as_user cmake --install build/release --prefix "$owned/home/.local" >/dev/null ||
    fail "the install into ~/.local after one with sudo fails"
  [ -x "$owned/home/.local/bin/transakcje" ] || fail "the install into ~/.local after one with sudo installs no program"
  if said=$(as_user cmake --build build/release --target uninstall 2>&1); then
    fail "the uninstall without the rights to remove what it installed with sudo succeeds"
  fi
  for f in "${usr_local[@]}"; do
    [ -e "$f" ] || fail "the uninstall without sudo removes $f"
  done
  ! grep -q '^-- removed: /usr/local/' <<<"$said" || fail "the uninstall without sudo says it removed what is still there: $said"
  grep -qF "not removed (Permission denied): /usr/local/bin/transakcje" <<<"$said" ||
    fail "the uninstall without sudo does not name what it could not remove: $said"
  if [ -e "$owned/home/.local/bin/transakcje" ] || [ -e "$owned/home/.local/share/doc/transakcje" ]; then
    fail "the uninstall without sudo leaves the files it may remove in ~/.local"
  fi
  (cd "$owned/$odd" && cmake --build build/release --target uninstall >/dev/null) || fail "the uninstall with sudo fails"
  for f in "${usr_local[@]}"; do
    [ ! -e "$f" ] || fail "the uninstall with sudo, after one without, leaves $f"
  done
  [ ! -e "$owned/$odd/build/release/installed-files.txt" ] || fail "the uninstall with sudo leaves the record"
  left_as_it_was "the installs into /usr/local and ~/.local" "$home" "$owned/home" 0 ""
  rm -rf "$owned"
}

# As a user who is not root, from a folder whose path holds every character
# CMake takes: the windows build, tested under Wine, in a French locale, its
# zip and MSI checked and built again.
step_windows() {
  # Wine runs a program as the user who starts it, and its prefix must be that
  # user's: only so do the tests of missing rights mean something under Wine.
  # The build is a clone of this commit that the user owns, somewhere the user
  # can reach.
  user=$ci_user
  windows=$(user_clone)
  (
    cd "$windows/$odd"
    runuser -u "$user" -- env HOME="$windows/home" LC_ALL=fr_FR.UTF-8 cmake --workflow --preset windows --fresh
  )
  # Where the comparison below looks for it.
  version=$(fact version "$windows/$odd/build/windows")
  upgrade_code=$(fact upgrade_code "$windows/$odd/build/windows")
  mkdir -p build/windows
  cp "$windows/$odd/build/windows/transakcje-${version}-windows-x86_64".{zip,zip.sha256,msi,msi.sha256,cdx.json,cdx.json.sha256} \
    "$windows/$odd/build/windows/"{transakcje.exe.map,shipped.txt} build/windows/
  rm -rf "$windows"
  zip="build/windows/transakcje-${version}-windows-x86_64.zip"
  top=transakcje-${version}-windows-x86_64
  [ "$(cmake -E tar tf "$zip" | grep -v '/$' | sort)" = "$(shipped build/windows ZIP | sed "s|^|$top/|" | sort)" ] ||
    fail "$zip holds other files than build/windows/shipped.txt lists: $(cmake -E tar tf "$zip")"
  msi="build/windows/transakcje-${version}-windows-x86_64.msi"
  # The installer's tables, as msitools reads them: its times the source date,
  # the version, the upgrade code that never changes, the PATH entry.
  mkdir "$scratch/msi"
  (cd "$scratch/msi" && msidump -t "$OLDPWD/$msi" >/dev/null) || fail "msidump cannot read $msi"
  date=$(TZ=UTC0 date -d "@$(git log -1 --format=%ct)" '+%Y/%m/%d %H:%M:%S')
  # Read whole (idt files end their lines in CR LF): grep -q on a pipe could
  # stop its writer.
  table() { tr -d '\r' <"$scratch/msi/$1.idt"; }
  summary=$(table _SummaryInformation)
  properties=$(table Property)
  environment=$(table Environment)
  for row in $'12\t'"$date" $'13\t'"$date"; do
    grep -qxF "$row" <<<"$summary" || fail "$msi: its summary lacks $row"
  done
  for row in $'ProductVersion\t'"$version" $'UpgradeCode\t{'"$upgrade_code}" $'ALLUSERS\t1'; do
    grep -qxF "$row" <<<"$properties" || fail "$msi: its properties lack $row"
  done
  grep -qxF $'PATH\t=-*PATH\t[INSTALLDIR];[~]\tPath' <<<"$environment" || fail "$msi sets no PATH"
  [ "$(table File | awk -F'\t' '$1 == "transakcje.exe" { print $5 }')" = "$version.0" ] ||
    fail "$msi does not give transakcje.exe its version, $version.0"
  mkdir "$scratch/zip"
  (cd "$scratch/zip" && cmake -E tar xf "$OLDPWD/$zip")
  sbom=build/windows/transakcje-${version}-windows-x86_64.cdx.json
  cmp -s "$scratch/zip/$top/$(shipped build/windows ZIP sbom)" "$sbom" || fail "$zip holds another SBOM than the one beside it"
  check_sbom "$sbom" "$scratch/zip/$top/$(shipped build/windows ZIP program)" build/windows/transakcje.exe.map
  check_notices "$scratch/zip/$top/$(shipped build/windows ZIP notices)" "$sbom"
  msiextract -C "$scratch/msi-files" "$msi" >/dev/null
  [ "$(cd "$scratch/msi-files/transakcje" && find . ! -type d | sed 's|^\./||' | sort)" = "$(shipped build/windows MSI | sort)" ] ||
    fail "$msi holds other files than build/windows/shipped.txt lists: $(cd "$scratch/msi-files" && find . ! -type d)"
  cmp -s "$scratch/msi-files/transakcje/$(shipped build/windows MSI sbom)" "$sbom" || fail "$msi holds another SBOM than the one beside it"
  check_notices "$scratch/msi-files/transakcje/$(shipped build/windows MSI notices)" "$sbom"
  source_archive=$scratch/transakcje-${version}.tar.gz
  source_of "$version" >"$source_archive"
  # The busy loops only while the release files are made, the MSI among them:
  # the compile's bytes take nothing of the clock.
  built_again "$source_archive" "pack windows windows under_load" "$zip" "$msi" "$sbom"
}

# linux DEB: the Linux of cmake/platforms.cmake whose Debian architecture is
# DEB, built, tested under qemu in a Spanish locale, packed, checked, and,
# for the platform that .ci/run builds twice, built again; the others leave
# the slow tests out.
step_linux() {
  local deb=$1 row name rpm machine dir files
  row=$(cmake -P cmake/platforms.cmake | awk -v deb="$deb" '$4 == deb')
  [ -n "$row" ] || fail "cmake/platforms.cmake has no row for $deb"
  read -r name _ _ _ rpm machine <<<"$row"
  dir=build/linux-$deb
  if [ "$deb" = "$twice" ]; then
    LC_ALL=es_ES.UTF-8 cmake --workflow --preset "linux-$deb" --fresh
  else
    LC_ALL=es_ES.UTF-8 but_slow "linux-$deb" package
  fi
  version=$(fact version "$dir")
  maintainer=$(fact maintainer "$dir")
  cmake --build "$dir" --target check-hardening
  check_deb "$dir/transakcje_${version}_$deb.deb" "$deb" "$machine.*dynamically linked" \
    "$dir/transakcje-${version}-linux-$name.cdx.json" "$dir/transakcje.map"
  check_rpm "$dir/transakcje-${version}-1.$rpm.rpm" "$rpm" "$dir/transakcje-${version}-linux-$name.cdx.json"
  check_tarball "$dir/transakcje-${version}-linux-$name.tar.gz" "$dir/shipped/transakcje" \
    "$dir/transakcje-${version}-linux-$name.cdx.json"
  files=("$dir/transakcje_${version}_$deb.deb" "$dir/transakcje-${version}-linux-$name.tar.gz"
    "$dir/transakcje-${version}-1.$rpm.rpm" "$dir/transakcje-${version}-linux-$name.cdx.json")
  if [ "$deb" != "$twice" ]; then
    check_sums "${files[@]}"
    return
  fi
  source_archive=$scratch/transakcje-${version}.tar.gz
  source_of "$version" >"$source_archive"
  built_again "$source_archive" "pack linux-$deb linux-$deb" "${files[@]}"
}

# The release files name the commit that is built, and CPack refuses a
# work tree that is not it.
step_commit() {
  named=$scratch/named
  git clone --quiet --no-local . "$named"
  (
    cd "$named"
    cmake --preset release -DBUILD_TESTING=OFF >/dev/null
    cmake --build --preset release --target all release_files >/dev/null
    version=$(fact version build/release)
    commit() { git -c user.name=ci -c user.email=ci@transakcje.invalid commit --quiet "$@"; }
    sed -i 's/"unknown error"/"unknown failure"/' src/main.cpp
    commit -am "another commit"
    cmake --build --preset release --target all release_files >/dev/null
    grep -qx "    Commit: $(git rev-parse HEAD)" build/release/NOTICES.txt ||
      fail "the notices of a build after a commit name another: $(grep Commit: build/release/NOTICES.txt)"
    source_of "$version" | cmp -s - "build/release/transakcje-${version}.tar.gz" ||
      fail "the source release file after a commit is not its source"
    sbom=build/release/transakcje-${version}-linux-x86_64.cdx.json
    ! grep -q '"transakcje:work-tree"' "$sbom" || fail "the SBOM of a committed build says its work tree was changed"
    echo "// changed" >>src/main.cpp
    # The notices and SBOM of a build of changes not committed say so.
    cmake --build --preset release --target all release_files >/dev/null
    grep -qx "    (NOT that commit's code: the build's work tree had changes to it)" build/release/NOTICES.txt ||
      fail "the notices of a build of changes not committed do not say so: $(grep -A 1 Commit: build/release/NOTICES.txt)"
    grep -q '"value": "changed since the commit"' "$sbom" ||
      fail "the SBOM of a build of changes not committed does not say so"
    if said=$(cpack --preset package 2>&1); then fail "CPack packs a work tree with changes of its own"; fi
    # CMake wraps its messages' lines.
    grep -q "has changes that commit" <<<"$(tr -s ' \n' ' ' <<<"$said")" ||
      fail "CPack refuses a changed work tree, but says: $said"
    git checkout --quiet src/main.cpp
    # The tree is the commit's again, but the release files still hold the
    # changed program.
    if said=$(cpack --preset package 2>&1); then fail "CPack packs release files of changes since undone"; fi
    grep -q "were made from changes that commit" <<<"$(tr -s ' \n' ' ' <<<"$said")" ||
      fail "CPack refuses release files of changes since undone, but says: $said"
    commit --allow-empty -m "not built"
    if said=$(cpack --preset package 2>&1); then fail "CPack packs a build of a commit the work tree has left"; fi
    grep -q "build again before packing" <<<"$(tr -s ' \n' ' ' <<<"$said")" ||
      fail "CPack refuses a commit not built, but says: $said"
    # The program built again, and its release files not.
    cmake --build --preset release >/dev/null
    if said=$(cpack --preset package 2>&1); then fail "CPack packs release files older than the program"; fi
    grep -q "is older than .*make the release files again" <<<"$(tr -s ' \n' ' ' <<<"$said")" ||
      fail "CPack refuses release files older than the program, but says: $said"
    cmake --build --preset release --target all release_files >/dev/null
    cpack --preset package >/dev/null || fail "CPack refuses release files made again"
    # The source folder packed from a build that made no release files, as
    # it is, without the build's files.
    cmake --preset release -B build/source -DBUILD_TESTING=OFF >/dev/null
    cmake --build build/source --target package_source >/dev/null || fail "package_source fails where no release files are made"
    listing=$(tar -tzf "build/source/transakcje-${version}-Source.tar.gz")
    grep -q '/src/main\.cpp$' <<<"$listing" || fail "package_source packs no src/main.cpp"
    ! grep -q -e '/bin/' -e '/share/' <<<"$listing" || fail "package_source packs the build's files: $(grep -e /bin/ -e /share/ <<<"$listing")"
  )
}
