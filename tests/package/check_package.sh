#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a temporary root
# and checks it there as a user meets it: lintian, the menu entries, metadata and
# icons, and each program started from the unpacked files, offscreen, in Chinese,
# opening a board served by the unpacked zirvo-vboard, and zirvo-cli reading it.
# The programs are watched by the generic plugin windowprobe.cpp; nothing of the
# build tree is on their library path.
#
# check_package.sh BUILD_DIR SOURCE_DIR PROBE_PLUGIN_DIR APP_VERSION LIBRARY_VERSION VARIANT:PROGRAM:LIBRARY_FILE...
set -euo pipefail
build=$1 source=$2 plugins=$3 app_version=$4 library_version=$5
shift 5
programs=("$@")

work=$(mktemp -d)
vboard=
cleanup() {
  [[ -n $vboard ]] && kill "$vboard" 2>/dev/null && wait "$vboard" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

cpack=${CPACK:-cpack}   # the one of the CMake that configured the build
for tool in "$cpack" dpkg-deb lintian desktop-file-validate appstreamcli file; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs it)"
done

# The package, as `cmake --build BUILD_DIR --target package` makes it, but made here.
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/package/*.deb)
((${#debs[@]} == 1)) || fail "expected one package, got: ${debs[*]}"
deb=${debs[0]}
pass "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt5widgets5* && $depends == *libc6* ]] || fail "dependencies not computed from the binaries: $depends"
pass "depends: $depends"

lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
((lintian_status == 0)) || fail "lintian reports errors or warnings"
pass "lintian"

root=$work/root
dpkg-deb -x "$deb" "$root"

# Menu entries: valid, their command and icon in the package.
entries=("$root"/usr/share/applications/*.desktop)
((${#entries[@]} == ${#programs[@]})) || fail "expected ${#programs[@]} menu entries, got ${#entries[@]}"
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "invalid menu entry $(basename "$entry")"
  command=$(sed -n 's/^Exec=//p' "$entry")
  [[ -x $root/usr/bin/$command ]] || fail "$(basename "$entry") runs $command, which the package lacks"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $icon at $size: $(file "$png")"
  done
done
pass "menu entries and icons"
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log"; fail "invalid metadata $(basename "$metainfo")"; }
done
pass "AppStream metadata"

# Every command has its manual page.
for command in "$root"/usr/bin/*; do
  [[ -f $root/usr/share/man/man1/$(basename "$command").1.gz ]] || fail "no manual page for $(basename "$command")"
done
pass "manual pages"

# One virtual board of each kind, from the package.
export XDG_RUNTIME_DIR=$work/run ZIRVO_PCIE_DIR=$work/pcie
mkdir -m 700 "$XDG_RUNTIME_DIR"
serial=$work/com0
"$root/usr/bin/zirvo-vboard" --net 127.0.0.1:0 --serial "$serial" --pcie 0 --keep-running \
  </dev/null >"$work/vboard.out" 2>"$work/vboard.err" &
vboard=$!
for _ in $(seq 100); do
  (($(grep -c '^ready ' "$work/vboard.out") == 3)) && break
  kill -0 "$vboard" 2>/dev/null || { cat "$work/vboard.err"; fail "zirvo-vboard ended"; }
  sleep 0.1
done
(($(grep -c '^ready ' "$work/vboard.out") == 3)) || fail "zirvo-vboard not ready: $(cat "$work/vboard.out")"
net_port=$(sed -n 's/^ready net 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/vboard.out")

for spec in "${programs[@]}"; do
  IFS=: read -r variant program library <<<"$spec"
  # The private folder as the program sees it: the loader resolves the command's link.
  private=$(dirname "$(readlink -f "$root/usr/bin/$program")")
  [[ $private == "$root"/usr/lib/* ]] || fail "$program is not in a folder under usr/lib: $private"
  case $variant in
    net) fields="comboBoxIP=127.0.0.1;lineEditPort=$net_port" ;;
    com) fields="comboBoxBoardNo=$serial" ;;
    pcie) fields="comboBoxBoardNo=0" ;;
    *) fail "unknown variant $variant" ;;
  esac
  # Chinese, chosen in the program's own settings file.
  config=$work/config-$program
  mkdir -p "$config/$program"
  printf '[Language]\nCurLan=0\n' >"$config/$program/ZIRVO.cfg"
  report=$work/$program.report
  open_zh=$(grep -A1 '<source>Open</source>' "$source/resources/${program}_zh_CN.ts" \
    | sed -n 's/.*<translation>\(.*\)<\/translation>.*/\1/p' | head -n 1)

  status=0
  env -u LD_LIBRARY_PATH -u LD_PRELOAD QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$config" \
    QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=zirvoprobe \
    ZIRVO_PROBE_REPORT="$report" ZIRVO_PROBE_FIELDS="$fields" \
    timeout 60 "$root/usr/bin/$program" >"$work/$program.log" 2>&1 || status=$?
  value() { sed -n "s/^$1=//p" "$report" 2>/dev/null; }
  if ((status != 0)) || [[ $(value result) != opened ]]; then
    cat "$report" "$work/$program.log" 2>/dev/null
    fail "$program ended with $status: $(value failure)"
  fi
  expected_title="ZIRVO AppVer:$app_version  DllVer:$library_version"
  [[ $(value title) == "$expected_title" ]] || fail "$program title '$(value title)', expected '$expected_title'"
  [[ $(value application_dir) == "$private" ]] || fail "$program runs from $(value application_dir)"
  [[ $(value board_library) == "$private/$library" ]] || fail "$program loaded '$(value board_library)'"
  [[ -n $open_zh && $(value open_button) == "$open_zh" ]] \
    || fail "$program shows Open as '$(value open_button)', its catalogue says '$open_zh'"
  [[ $(value tab_class) == ZIRVOWidget ]] || fail "$program opened no board panel: $(value tab_class)"
  pass "$program: '$(value title)', $(value open_button), board tab '$(value tab)' from $(value board_library)"
done

# zirvo-cli from the package: it loads the package's board libraries and reads the board.
cli=$root/usr/bin/zirvo-cli
[[ -x $cli ]] || fail "no zirvo-cli"
env -u LD_LIBRARY_PATH "$cli" --version >"$work/cli.out" 2>&1 || { cat "$work/cli.out"; fail "zirvo-cli --version"; }
found=0
while read -r path; do
  [[ $(readlink -f "$path") == "$private"/* ]] || fail "zirvo-cli loads $path, not the package's library"
  found=$((found + 1))
done < <(sed -n 's/.* board library .* (\(.*\))$/\1/p' "$work/cli.out")
((found == ${#programs[@]})) || { cat "$work/cli.out"; fail "zirvo-cli found $found board libraries"; }
env -u LD_LIBRARY_PATH "$cli" --net "127.0.0.1:$net_port" info >"$work/cli.out" 2>&1 \
  || { cat "$work/cli.out"; fail "zirvo-cli info on the network board"; }
pass "zirvo-cli reads the board with the package's libraries"
