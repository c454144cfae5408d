#!/usr/bin/env bash
# cmake --install into an empty temporary prefix, moved elsewhere afterwards (the installed
# programs find their files from their own location): the layout, the virtual camera only
# with --virtual-camera, and the sample component from the private library folder.
# Usage: install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build=$1 cmake=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tessoma-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
P=$work/moved

expected=(
  bin/tessoma
  bin/tessoma-cli
  bin/tessoma-graph
  lib/tessoma/gst-plugins/libgsttessomavcam.so
  lib/tessoma/components/DirectCOM.dll
  lib/tessoma/components/TessomaSample.dll
  share/applications/tessoma.desktop
  share/applications/tessoma-graph.desktop
  share/icons/hicolor/scalable/apps/tessoma.svg
  share/metainfo/org.tessoma.Tessoma.metainfo.xml
  share/man/man1/tessoma.1.gz
  share/man/man1/tessoma-cli.1.gz
  share/man/man1/tessoma-graph.1.gz
  share/bash-completion/completions/tessoma-cli
  share/doc/tessoma/changelog.gz
)
for f in "${expected[@]}"; do [ -f "$P/$f" ] || fail "not installed: $f"; done
for f in bin/tessoma bin/tessoma-cli bin/tessoma-graph; do [ -x "$P/$f" ] || fail "not executable: $f"; done
# Nothing lands anywhere else (GStreamer's own plugin folder above all).
unexpected=$(cd "$P" && find . -type f | sed 's|^\./||' | grep -Ev \
  '^(bin/[^/]+|lib/tessoma/.+|share/(applications|metainfo|man/man1|bash-completion/completions|doc/tessoma)/[^/]+|share/icons/hicolor/.+)$' || true)
[ -z "$unexpected" ] || fail "installed outside the known folders: $unexpected"
grep -q '^\.TH TESSOMA\\-CLI 1' <<<"$(zcat "$P/share/man/man1/tessoma-cli.1.gz")" || fail "tessoma-cli.1.gz is no manual page"

# The installed programs alone: nothing from the build tree's plugin folder, and a registry
# and a virtual camera control folder of this test's own (no other test unplugs its camera).
mkdir "$work/vcam-state"
run() {
  (cd "$work" && env -u GST_PLUGIN_PATH GST_REGISTRY_1_0="$work/registry.bin" TESSOMA_VCAM_STATE_DIR="$work/vcam-state" "$@")
}

out=$(run "$P/bin/tessoma-cli" devices) || fail "tessoma-cli devices failed"
if grep -q 'Tessoma Virtual Camera' <<<"$out"; then fail "virtual camera listed without --virtual-camera: $out"; fi

out=$(run "$P/bin/tessoma-cli" --virtual-camera devices) || fail "tessoma-cli --virtual-camera devices failed"
grep -q $'^[0-9]*\tTessoma Virtual Camera$' <<<"$out" || fail "virtual camera not listed with --virtual-camera: '$out'"

out=$(run "$P/bin/tessoma-cli" regfree TessomaSample.dll SampleClass) || fail "regfree failed: $out"
[ "$out" = SampleClass ] || fail "regfree printed '$out'"

# Without its plugin folder the option says which folder is missing and lists no camera.
mv "$P/lib/tessoma/gst-plugins" "$work/plugins-away"
err=$(run "$P/bin/tessoma-cli" --virtual-camera devices 2>&1 >/dev/null) || fail "devices failed without the plugin"
grep -q "lib/tessoma/gst-plugins" <<<"$err" || fail "missing plugin folder not named: '$err'"
echo "installed tree at a moved prefix: layout, virtual camera on request, sample component: ok"
