#!/usr/bin/env bash
# The Debian package holds the program and its manual page where Debian
# keeps games, and the program it installs passes a few of the end-to-end
# tests in a pseudo-terminal.
#
#     package_test.sh <build>/CPackConfig.cmake <e2e_program_test> <built lotto639>
set -euo pipefail
cpack_config=$1
e2e_program_test=$2
built_program=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lotto639-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$cpack_config" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  echo "cpack could not make the package"
  exit 1
}
debs=("$scratch"/package/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "expected one .deb, found: ${debs[*]}"
  exit 1
fi

root=$scratch/root
dpkg -x "${debs[0]}" "$root"
installed=$root/usr/games/lotto639
for file in usr/games/lotto639 usr/share/man/man6/lotto639.6; do
  [ -f "$root/$file" ] || { echo "the package has no $file"; dpkg -c "${debs[0]}"; exit 1; }
done
[ -x "$installed" ] || { echo "usr/games/lotto639 is not executable"; exit 1; }
# The package's copy, not the build's: it is stripped, so the two differ.
if cmp -s "$installed" "$built_program"; then
  echo "usr/games/lotto639 is the unstripped build output"
  exit 1
fi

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
echo "the package installs usr/games/lotto639 and its manual page, and the installed program runs"
