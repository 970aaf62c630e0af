#!/usr/bin/env bash
# Checks that the layers depend downwards only: the engine knows no Qt, the batch tool links no
# widgets, and nothing below the app layer of the windows includes from it.
# Usage: tools/check-layers.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: tools/check-layers.sh BUILD_DIR}
cd "$(dirname "$0")/.."
failed=0
fail() { echo "layers: $*" >&2; failed=1; }

batch="$build/cli/tesmar-batch"
engine="$build/engine/libtesmar_engine.a"
for f in "$batch" "$engine"; do [[ -f $f ]] || fail "$f is missing (build it first)"; done

if [[ -f $batch ]]; then
  widgets=$(readelf -d "$batch" | grep NEEDED | grep -oiE 'lib(Qt6Widgets|Qt6PrintSupport|qcustomplot)[^]]*')
  [[ -z $widgets ]] || fail "tesmar-batch links" $widgets
fi

if [[ -f $engine ]]; then
  # Qt classes (QString::...), Qt functions (qFatal(...)) and Qt internals (qt_...).
  qt=$(nm -C "$engine" 2>/dev/null | grep -E '(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9_]*::|q[A-Z][A-Za-z]*\(|qt_)')
  [[ -z $qt ]] || fail "libtesmar_engine.a refers to Qt:"$'\n'"$(head -5 <<<"$qt")"
fi

# Includes, by the layer each path names.
includes() {  # PATTERN DIR... : the include lines of the sources under DIR matching PATTERN
  local pattern=$1; shift
  grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$pattern" "$@"
}
hits=$(includes '[<"]Q' engine)
[[ -z $hits ]] || fail "the engine includes Qt headers:"$'\n'"$hits"
hits=$(includes '"(ui|render|cli)/' engine)
[[ -z $hits ]] || fail "the engine includes from the layers above it:"$'\n'"$hits"
hits=$(includes '"(ui|cli)/' render)
[[ -z $hits ]] || fail "render includes from the windows or the batch tool:"$'\n'"$hits"
hits=$(includes '"ui/' cli)
[[ -z $hits ]] || fail "the batch tool includes from the windows:"$'\n'"$hits"
hits=$(includes '"ui/app/' ui/common ui/platform ui/rqa ui/diagnostics ui/prediction)
[[ -z $hits ]] || fail "windows below the app layer include from ui/app:"$'\n'"$hits"

if [[ $failed -eq 0 ]]; then echo "layers: ok"; fi
exit $failed
