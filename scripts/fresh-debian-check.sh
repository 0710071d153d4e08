#!/usr/bin/env bash
# Tries the README on a fresh machine: makes a minimal Debian (bookworm,
# minbase) with mmdebstrap from this machine's apt sources, clones a branch
# into it and runs there, as root, the README's two set-up commands (the
# program in a pseudo-terminal: once its first screen shows, "n" ends it),
# then the package section's commands and the package's autopkgtest. Prints
# how long each step took. The chroot is removed at the end; the logs stay.
#
#     scripts/fresh-debian-check.sh [--cpus LIST] [--keep] [BRANCH]
#
# BRANCH is the current one unless given; its last commit is what runs.
# --cpus runs the steps on those CPUs only (taskset -c LIST), as on a smaller
# machine. --keep leaves the chroot mounted for a look inside. Needs root and
# mmdebstrap; the chroot goes under FRESH_DEBIAN_DIR (default /var/tmp).
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=""
keep=false
branch=""
while (($#)); do
  case "$1" in
    --cpus) cpus=$2; shift 2 ;;
    --keep) keep=true; shift ;;
    -*) echo "usage: scripts/fresh-debian-check.sh [--cpus LIST] [--keep] [BRANCH]" >&2; exit 2 ;;
    *) branch=$1; shift ;;
  esac
done
[ -n "$branch" ] || branch=$(git rev-parse --abbrev-ref HEAD)
[ "$(id -u)" -eq 0 ] || { echo "mmdebstrap and chroot need root" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "needs mmdebstrap (apt-get install mmdebstrap)" >&2; exit 1; }

# The indented code blocks of the README's "Build and run" section: the
# first installs, builds and runs, the second tests.
readme_block() {
  awk -v want="$1" '
    /^## / { inside = ($0 == "## Build and run"); next }
    inside && /^    / { if (!block) { count++; block = 1 } if (count == want) { sub(/^    /, ""); print } next }
    { block = 0 }' README.md
}
set_up=$(readme_block 1)
run_tests=$(readme_block 2)
[ -n "$set_up" ] && [ -n "$run_tests" ] || { echo "no two commands in the README's Build and run" >&2; exit 1; }

base=$(mktemp -d "${FRESH_DEBIAN_DIR:-/var/tmp}/fresh-debian.XXXXXX")
root=$base/root
logs=$base-logs
mkdir "$logs"
mounted=()
pinned=()
[ -n "$cpus" ] && pinned=(taskset -c "$cpus")

cleanup() {
  local status=$?
  if $keep; then
    echo "kept $root (mounted: ${mounted[*]})"
    return
  fi
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" || status=1
  done
  if findmnt -rno TARGET | grep -q "^$root/"; then
    echo "still mounted under $root: left in place" >&2
  else
    rm -rf --one-file-system "$base"
  fi
  echo "the logs are in $logs"
  exit "$status"
}
trap cleanup EXIT

step_names=()
step_times=()
# Runs a step and keeps how long it took.
timed() {
  local name=$1
  shift
  echo "== $name"
  local started=$EPOCHREALTIME
  "$@"
  step_names+=("$name")
  step_times+=("$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')")
}

# Runs a command line in the chroot as root in the clone, in a login-like
# environment of its own.
in_chroot() {
  local environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  [ -n "${TERM_IN_CHROOT:-}" ] && environment+=("TERM=$TERM_IN_CHROOT")
  "${pinned[@]}" chroot "$root" env -i "${environment[@]}" bash -c "cd /root/lotto639 && $1"
}

make_root() {
  local sources=() file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
  done
  mmdebstrap --variant=minbase bookworm "$root" "${sources[@]}" >"$logs/mmdebstrap.log" 2>&1 || {
    tail -n 20 "$logs/mmdebstrap.log"
    return 1
  }
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  # A devpts of its own, so that pseudo-terminals opened in the chroot are
  # its own and nothing of the host's /dev is touched.
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts" && mounted+=("$root/dev/pts")
  rm -f "$root/dev/ptmx"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
}

clone() {
  git clone -q --branch "$branch" "file://$PWD" "$root/root/lotto639"
  git -C "$root/root/lotto639" log --oneline -1
}

# The first command in a pseudo-terminal (script(1), which minbase has) of
# 80x25, as a terminal window would be: its output is watched for the first
# screen, then "n" is typed.
set_up_and_play() {
  local keys=$root/tmp/keys
  local screen=$root/tmp/screen.log
  mkfifo "$keys"
  local in_terminal="stty rows 25 cols 80 && $set_up"
  TERM_IN_CHROOT=xterm-256color in_chroot "script -qefc $(printf '%q' "$in_terminal") /tmp/screen.log </tmp/keys" \
    >/dev/null 2>&1 &
  local player=$!
  # Read and write, so that the open does not wait for the reader.
  exec {typing}<>"$keys"
  local deadline=$((SECONDS + 1800))
  # Part of the heading only: the bytes may skip a blank cell of it with a
  # tab or a move, where the terminal shows it already.
  until grep -aq 'Numbers are:' "$screen" 2>/dev/null; do
    if ! kill -0 "$player" 2>/dev/null || ((SECONDS >= deadline)); then
      exec {typing}>&-
      tail -c 3000 "$screen" >&2 || true
      echo "the first command showed no first screen" >&2
      kill "$player" 2>/dev/null || true
      wait "$player" || true
      return 1
    fi
    sleep 0.5
  done
  printf n >&"$typing"
  local status=0
  wait "$player" || status=$?
  exec {typing}>&-
  cp "$screen" "$logs/set-up.log"
  echo "the first screen showed; \"n\" ended the program with status $status"
  return "$status"
}

test_command() {
  in_chroot "$run_tests" </dev/null >"$logs/test.log" 2>&1 || {
    tail -n 40 "$logs/test.log"
    return 1
  }
  sed -n '/^== Stage times/,$p' "$logs/test.log"
}

# The package section of the README, then the autopkgtest.
package() {
  in_chroot 'apt-get build-dep -y ./ && dpkg-buildpackage -us -uc -b && apt install -y ../lotto639_*.deb &&
    /usr/games/lotto639 --version && apt remove -y lotto639' </dev/null >"$logs/package.log" 2>&1 || {
    tail -n 40 "$logs/package.log"
    return 1
  }
  grep -E '^lotto639 [0-9]|tests passed' "$logs/package.log"
}
autopkgtest_null() {
  in_chroot 'apt-get install -y autopkgtest >/dev/null && autopkgtest ../lotto639_*.deb ./ -- null' </dev/null \
    >"$logs/autopkgtest.log" 2>&1 || {
    tail -n 40 "$logs/autopkgtest.log"
    return 1
  }
  awk '/@@@@@@@@@@@@@@@@@@@@ summary/ { summary = 1; next } summary && /^autopkgtest \[/ { exit } summary' \
    "$logs/autopkgtest.log"
}

timed "mmdebstrap minbase bookworm" make_root
timed "clone $branch" clone
timed "first command: install, build, play" set_up_and_play
timed "second command: ${run_tests}" test_command
timed "package: build-dep, build, install, remove" package
timed "autopkgtest (null runner)" autopkgtest_null

echo "== Step times${cpus:+ on CPUs $cpus} ($("${pinned[@]}" nproc) cores)"
for i in "${!step_names[@]}"; do
  printf '  %-45s %7s s\n' "${step_names[$i]}" "${step_times[$i]}"
done
