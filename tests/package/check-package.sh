#!/usr/bin/env bash
# The installed and the packaged program as a user gets them: installs the build into a
# temporary prefix and validates its desktop entry and AppStream metadata, builds the Debian
# package, checks it with lintian, unpacks it elsewhere and runs it from there, where it must find
# its data through its own location and nothing of the build tree.
# Usage: tests/package/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TESMAR_DATA_DIR
fail() { echo "package: $*" >&2; exit 1; }

# Runs the batch tool of a tree from a folder of its own: the sample's plot with the shipped
# colour maps, the completion words, and the bash completion script over them.
check_tree() {
  local root=$1 batch=$1/bin/tesmar-batch
  "$batch" --version | grep -qx "tesmar-batch [0-9.]*" || fail "$batch --version"
  (cd "$work" && "$batch" plot -o "$work/lorenz.bmp" "$root/share/tesmar/samples/lorenz_x.dat" \
    >/dev/null) || fail "$batch plot found no colour maps beside itself"
  [[ $(head -c 2 "$work/lorenz.bmp") == BM ]] || fail "$batch plot wrote no picture"
  "$root/bin/tesmar" --version | grep -qx "tesmar [0-9.]*" || fail "tesmar --version"
  local completion=$root/share/bash-completion/completions/tesmar-batch
  # The words offered after: a command's start, an option's start, a choice option, -o.
  local got
  got=$(PATH="$root/bin:$PATH" bash -c '
    source "$1"
    offer() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _tesmar_batch
              echo "${COMPREPLY[*]}"; }
    cd "$2"
    offer tesmar-batch pl
    offer tesmar-batch plot --no
    offer tesmar-batch plot --norm ""
    offer tesmar-batch plot -o lor' _ "$completion" "$work")
  [[ $got == $'plot\n--norm\neuclidean min max\nlorenz.bmp' ]] ||
    fail "completion offered:"$'\n'"$got"
  # Nothing of the build or the sources is compiled in.
  local binary
  for binary in "$root"/bin/*; do
    ! grep -qaF -e "$build" -e "$source_dir" "$binary" || fail "$binary names the build tree"
  done
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/tesmar.desktop"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
for page in tesmar tesmar-batch; do
  [[ -s $prefix/share/man/man1/$page.1.gz ]] || fail "no manual page $page(1)"
done
gzip -dc "$prefix/share/man/man1/tesmar-batch.1.gz" | grep -q '^\.SS rqa' ||
  fail "tesmar-batch(1) lacks the commands' options"
check_tree "$prefix"
if [[ -d $prefix/lib/python3/dist-packages/tesmar ]]; then
  PYTHONPATH=$prefix/lib/python3/dist-packages /usr/bin/python3 -c \
    'import sys, tesmar; assert tesmar.__file__.startswith(sys.argv[1]), tesmar.__file__' \
    "$prefix" || fail "the installed Python module does not import"
fi

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(echo "$work"/deb/tesmar_*.deb)
[[ -f $deb ]] || fail "cpack made no tesmar_*.deb"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no Depends from dpkg-shlibdeps"
lintian --fail-on error "$deb" || fail "lintian found errors"
dpkg-deb -x "$deb" "$work/unpacked"
check_tree "$work/unpacked/usr"
echo "package: ok"
