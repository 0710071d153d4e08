#!/usr/bin/env bash
# The Debian package, built with dpkg-buildpackage from a copy of the
# project's files, runs the unit tests in its build; the source and binary
# packages pass lintian --pedantic without a single tag (experimental ones
# included); its desktop entry is valid; it holds the program, the manual
# page, the copyright file, the README and BENCHMARKS.md, the desktop entry
# and the icon where Debian keeps them; and the program it installs passes a
# few of the end-to-end tests and the package's own autopkgtest in a
# pseudo-terminal.
#
#     package_test.sh <source folder> <e2e_program_test>
#
# Exits 77 (skipped) when the packaging tools are missing: the full test
# command installs them, the quick one does not.
set -euo pipefail
source_dir=$1
e2e_program_test=$2

missing=()
for tool in git dpkg-buildpackage dh lintian desktop-file-validate readelf tmux; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "skipped: no ${missing[*]} (scripts/test.sh without --quick installs them)"
  exit 77
fi

if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $source_dir is not a git work tree, so its own files cannot be told from others"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lotto639-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The files git knows of, as they are in the work tree (a new file not yet
# added included), so that nothing of a build folder comes along.
tree=$scratch/lotto639
mkdir "$tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
  done) |
  tar -C "$source_dir" --null -T - -cf - | tar -C "$tree" -xf -

# The source package too, so that lintian sees debian/ as the archive would.
(cd "$tree" && dpkg-buildpackage -us -uc) >"$scratch/build.log" 2>&1 || {
  tail -n 60 "$scratch/build.log"
  echo "dpkg-buildpackage failed"
  exit 1
}
version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes=$scratch/lotto639_${version}_${arch}.changes
deb=$scratch/lotto639_${version}_${arch}.deb
[ -f "$deb" ] || { echo "no $deb"; ls "$scratch"; exit 1; }

# The build ran the unit tests, and only those (the label "unit").
grep -q -- '-L unit' "$scratch/build.log" &&
  grep -Eq '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$scratch/build.log" || {
  grep -n -e 'make.* test' -e 'tests passed' "$scratch/build.log"
  echo "the package's build did not run the unit tests"
  exit 1
}

# Every tag fails, down to the pedantic and experimental ones; the .changes
# names the source package too, so debian/ and the source files are checked
# as the archive would check them.
grep -q " lotto639_${version}\.dsc\$" "$changes" || { cat "$changes"; echo "the .changes names no source package"; exit 1; }
lintian --pedantic --display-info --display-experimental \
    --fail-on error,warning,info,pedantic,experimental "$changes" || {
  echo "lintian found tags"
  exit 1
}

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/games/lotto639 usr/share/man/man6/lotto639.6.gz usr/share/doc/lotto639/copyright \
    usr/share/doc/lotto639/README.md.gz usr/share/doc/lotto639/BENCHMARKS.md.gz \
    usr/share/applications/lotto639.desktop usr/share/icons/hicolor/scalable/apps/lotto639.svg; do
  [ -f "$root/$file" ] || { echo "the package has no $file"; dpkg -c "$deb"; exit 1; }
done
installed=$root/usr/games/lotto639
[ -x "$installed" ] || { echo "usr/games/lotto639 is not executable"; exit 1; }
if readelf --section-headers "$installed" | grep -q '\.symtab'; then
  echo "usr/games/lotto639 is not stripped"
  exit 1
fi
desktop-file-validate "$root/usr/share/applications/lotto639.desktop"

# The copyright file gives the licence of LICENSE word for word.
licence_words() { tr -s '[:space:]' '\n' | grep -v -e '^\.$' -e '^$'; }
if ! diff <(sed -n '/^Permission/,$p' "$source_dir/LICENSE" | licence_words) \
    <(sed -n '/^ Permission/,$p' "$root/usr/share/doc/lotto639/copyright" | licence_words) >/dev/null; then
  echo "usr/share/doc/lotto639/copyright does not give the licence in LICENSE"
  exit 1
fi
grep -qx 'Copyright: 2026 lotto639 developers' "$root/usr/share/doc/lotto639/copyright" ||
  { echo "usr/share/doc/lotto639/copyright does not name the holders in LICENSE"; exit 1; }

# The package's version is the program's.
said=$("$installed" --version)
[ "$said" = "lotto639 $version" ] || { echo "the package is $version, the program says \"$said\""; exit 1; }

# Cycles compared cell by cell with the program's own painting, "y" for a
# second cycle, and the ways a run ends.
tests='Cycle/FirstCycleOn.MatchesTheModelCellByCell/xterm_256color'
tests+=':Cycle/YesKey.StartsCycleTwoInTheNextFrameColour/*'
tests+=':Cycle.NumberSetsAreSortedDistinctAndInRange'
tests+=':Ending/EndingKey.ClearsTheScreenAndEnds/n'
tests+=':Ending/EndingKey.ClearsTheScreenAndEnds/CtrlC'
tests+=':Ending.KeyTypedDuringPaintingIsTheAnswer'

# First make sure the tests really run the program LOTTO639_BINARY names:
# pointed at nothing, they must fail.
if LOTTO639_BINARY=$scratch/no-such-program "$e2e_program_test" \
     --gtest_filter='Ending/EndingKey.ClearsTheScreenAndEnds/n' >"$scratch/missing.log" 2>&1; then
  cat "$scratch/missing.log"
  echo "the end-to-end tests passed without a program: LOTTO639_BINARY is not used"
  exit 1
fi

LOTTO639_BINARY=$installed "$e2e_program_test" --gtest_filter="$tests" --gtest_brief=1

# The autopkgtest that plays a cycle in tmux, on the unpacked program.
LOTTO639=$installed AUTOPKGTEST_TMP=$scratch "$tree/debian/tests/plays-in-a-terminal"

echo "the package runs its unit tests, passes lintian and installs usr/games/lotto639, its manual" \
  "page, copyright file, documentation, desktop entry and icon, and the installed program runs"
