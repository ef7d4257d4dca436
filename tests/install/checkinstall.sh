#!/usr/bin/env bash
# The installed layout: `cmake --install BUILD` into a temporary prefix puts the
# program, kesp-initdb, kesp-import and the desktop files in place; the installed
# program, started by an operator with a new home folder, makes its database in
# his data folder, where the installed kesp-import, without a display, imports; desktop-file-validate and appstreamcli pass on the desktop
# files (reported as skipped, exit 77, where they are not installed).
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/kesp-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*" >&2; exit 1; }

entry=$prefix/share/applications/org.kesp.Kesp.desktop
metainfo=$prefix/share/metainfo/org.kesp.Kesp.metainfo.xml
for file in "$entry" "$metainfo" "$prefix/share/icons/hicolor/scalable/apps/org.kesp.Kesp.svg"; do
    [ -s "$file" ] || fail "not installed: $file"
done
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "kesp kesp-import kesp-initdb " ] || fail "bin/ holds: $(ls "$prefix/bin")"

home=$work/home
mkdir "$home"
database=$home/.local/share/kesp/data.dat
env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$prefix/bin/kesp" >"$work/kesp.log" 2>&1 &
pid=$!
# The database appears whole (it is renamed into place); the login window then waits.
for _ in $(seq 600); do
    [ -f "$database" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" || true
[ -f "$database" ] || fail "the installed program made no database in $home/.local/share/kesp: $(cat "$work/kesp.log")"
[ "$(sqlite3 "$database" "select OperName from Oper")" = "Admin" ] || fail "$database holds no Admin account"
printf '会员号码,会员姓名,所属类别\n001,张三,老客户\n' >"$work/customers.csv"
env -i PATH=/usr/bin:/bin HOME="$home" "$prefix/bin/kesp-import" "$work/customers.csv" >"$work/import.log" 2>&1 \
    || fail "the installed kesp-import failed: $(cat "$work/import.log")"
[ "$(sqlite3 "$database" "select Kesp200002 from Customer")" = "张三" ] || fail "kesp-import stored nothing in $database"
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "kesp kesp-import kesp-initdb " ] || fail "the program wrote into bin/: $(ls "$prefix/bin")"

skipped=()
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry"
else
    skipped+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo"
else
    skipped+=(appstreamcli)
fi
if [ ${#skipped[@]} -gt 0 ]; then
    echo "skipped: ${skipped[*]} not installed"
    exit 77
fi
echo "installed layout valid"
