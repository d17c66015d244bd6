#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# make_man.sh PROGRAM OUT.1.gz DESCRIPTION INCLUDE [subcommands]: the manual
# page of PROGRAM made by help2man from its --help and --version, with the
# sections of the help2man include file INCLUDE; with "subcommands" the help
# of every sub-command the program lists is added as well. Gzipped.
set -eu
program=$1 out=$2 description=$3 include=$4 sub=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$include" "$work/include.h2m"
if [ "$sub" = subcommands ]; then
  {
    echo "[SUB-COMMANDS]"
    "$program" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' |
      while read -r name; do
        echo ".SS $name"
        echo ".nf"
        "$program" "$name" --help | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
        echo ".fi"
      done
  } >>"$work/include.h2m"
fi
# The page's date is the source's, so a rebuild gives the same page.
help2man --no-info --no-discard-stderr --include="$work/include.h2m" --name="$description" \
  --output="$work/page.1" "$program"
gzip -9n -c "$work/page.1" >"$out"
