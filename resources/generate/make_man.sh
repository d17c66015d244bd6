#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# make_man.sh PROGRAM OUT.1.gz NAME INCLUDE: the manual page of PROGRAM made
# by help2man from its --help and --version, with the sections of the
# help2man include file INCLUDE (made by package_texts.cmake). Gzipped.
#
# help2man puts the help's own first lines (the program's one-line summary,
# which the NAME line already says) after the include's description; the
# include ends its description with a marker, and what follows the marker
# in that section is left out.
set -eu
program=$1 out=$2 name=$3 include=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
help2man --no-info --no-discard-stderr --include="$include" --name="$name" \
  --output="$work/page.1" "$program"
marker='.\" velmor: end of the description'
grep -qxF "$marker" "$work/page.1" || {
  echo "make_man.sh: $include has no end-of-description marker" >&2
  exit 1
}
MARKER=$marker awk '
  $0 == ENVIRON["MARKER"] { skip = 1; next }
  skip && /^\.SH / { skip = 0 }
  !skip { print }
' "$work/page.1" >"$work/page.trimmed.1"
gzip -9n -c "$work/page.trimmed.1" >"$out"
