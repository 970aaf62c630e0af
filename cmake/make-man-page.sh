#!/bin/sh
# help2man's page of PROGRAM from its --help; for a program with commands (tesmar-batch, whose
# hidden --completion-words lists them) each command's --help becomes a subsection of COMMANDS.
# Usage: make-man-page.sh HELP2MAN PROGRAM DESCRIPTION OUT.1.gz
set -eu
help2man=$1 program=$2 description=$3 out=$4
include=$(mktemp)
page=$(mktemp)
trap 'rm -f "$include" "$page"' EXIT
name=$(basename "$program")
if [ "$name" = tesmar-batch ]; then
  echo '[COMMANDS]' >"$include"
  for command in $("$program" --completion-words | grep -v '^-'); do
    printf '.SS %s\n.nf\n' "$command" >>"$include"
    # roff: backslashes escaped, lines that begin with a dot or quote kept as text.
    "$program" "$command" --help | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" >>"$include"
    echo '.fi' >>"$include"
  done
fi
set -- --no-info --section=1 --name="$description" --output="$page"
[ -s "$include" ] && set -- "$@" --include="$include"
"$help2man" "$@" "$program"
gzip -9 -n -c "$page" >"$out"
