#!/usr/bin/env bash
# The manual page renders without a single warning from groff or man.
set -euo pipefail
page=$1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "REDIRECTED INPUT" "EXIT STATUS" TERMINAL ENVIRONMENT \
    FILES NOTES "SEE ALSO"; do
  grep -q "^$section" <<<"$rendered" || { echo "no $section section"; exit 1; }
done
echo "the manual page renders cleanly"
