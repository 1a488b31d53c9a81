#!/usr/bin/env bash
# The Debian package end to end: make it from a built tree, check it (lintian, the desktop entry,
# the AppStream metainfo), install it with apt-get, run the installed program, remove it, and check
# that nothing of it is left in /usr while the user's files stay.
#
# It installs into this machine, so it runs only as root and when asked: CI=true or
# TARMON_PACKAGE_TEST=1. Otherwise it exits 77, which CTest counts as skipped. A package installed
# by this script is removed again whichever step fails.
#
# usage: packaging/test-package.sh <build folder configured with -DCMAKE_INSTALL_PREFIX=/usr>
set -euo pipefail

if [ "$(id -u)" -ne 0 ] || { [ "${CI:-}" != true ] && [ "${TARMON_PACKAGE_TEST:-}" != 1 ]; }; then
    echo "skipped: the test installs the package into this machine; it runs as root with CI=true or TARMON_PACKAGE_TEST=1"
    exit 77
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: test-package.sh <build folder>}" && pwd)
metainfo="$source_dir/packaging/io.github.tarmon.metainfo.xml"
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo; echo "== $*"; }

for tool in cpack lintian desktop-file-validate appstreamcli dpkg-shlibdeps dpkg-parsechangelog systemd-analyze file apt-get; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./run.sh installs it)"
done

# The package must not clobber a tarmon someone installed on this machine.
state=$(dpkg-query -W -f='${db:Status-Status}' tarmon 2>/dev/null || true)
case "$state" in
"" | not-installed | config-files) ;;
*) fail "the tarmon package is on this machine already ($state); remove it first: apt-get remove tarmon" ;;
esac

work=$(mktemp -d)
installed=0
cleanup() {
    local status=$?
    if [ $installed -eq 1 ]; then
        echo "removing the package after a failed step"
        timeout 300 apt-get remove -y -o DPkg::Lock::Timeout=120 tarmon >/dev/null || dpkg --purge tarmon || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ "$prefix" = /usr ] || fail "$build is configured with CMAKE_INSTALL_PREFIX=$prefix; the package needs /usr"

step "versions: project $version"
release=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the newest release in $metainfo is '$release', the project's version is $version"
changelog=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
[ "$changelog" = "$version" ] || fail "the newest entry of packaging/changelog is '$changelog', the project's version is $version"

step "desktop-file-validate resources/tarmon.desktop"
desktop-file-validate "$source_dir/resources/tarmon.desktop"
step "appstreamcli validate --no-net ${metainfo#"$source_dir"/}"
appstreamcli validate --no-net "$metainfo"

step "cpack"
deb="$build/tarmon_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && timeout 300 cpack -G DEB) >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack failed"
}
[ -f "$deb" ] || fail "cpack made no $deb"
echo "$deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends

step "lintian"
# Lintian prefers not to run as root; it still checks everything.
timeout 300 lintian --fail-on error --display-info "$deb" || fail "lintian found errors"

step "apt-get install -y $deb"
ls -A /usr/bin >"$work/usr-bin.before"
installed=1
timeout 300 apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "apt-get install failed"
}
[ "$(dpkg-query -W -f='${db:Status-Status}' tarmon)" = installed ] || fail "the package is not installed"
dpkg -L tarmon | sort >"$work/files"
cat "$work/files"
for file in /usr/bin/tarmon /usr/libexec/tarmon/tarmon-headless /usr/share/applications/tarmon.desktop /usr/share/icons/hicolor/scalable/apps/tarmon.svg \
    /usr/share/tarmon/English.lng /usr/share/tarmon/Russian.lng /usr/share/man/man1/tarmon.1.gz \
    /usr/share/metainfo/io.github.tarmon.metainfo.xml "/usr/lib/systemd/user/tarmon@.service" \
    /usr/share/doc/tarmon/copyright /usr/share/doc/tarmon/changelog.gz /usr/lib/tarmon/libtarmon-http.so \
    /usr/lib/tarmon/libtarmon-metrics.so /usr/lib/tarmon/libtarmon-mqtt.so /usr/lib/tarmon/libtarmon-report.so \
    /usr/share/tarmon/tarmon-rules.yml /usr/share/tarmon/tarmon-dashboard.json; do
    [ -f "$file" ] || fail "$file is not installed"
done

# The installed program, with a user's folders of its own.
home="$work/home"
mkdir -p "$home"
run() { HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen timeout 30 "$@"; }

step "/usr/bin/tarmon --version"
out=$(run /usr/bin/tarmon --version) || fail "tarmon --version exited with status $?"
echo "$out"
[ "$out" = "tarmon $version" ] || fail "tarmon --version printed '$out', not 'tarmon $version'"

step "/usr/bin/tarmon --help"
out=$(run /usr/bin/tarmon --help) || fail "tarmon --help exited with status $?"
echo "$out"
for option in --version --headless --home; do
    grep -q -e "$option" <<<"$out" || fail "tarmon --help does not name $option"
done

step "/usr/bin/tarmon --headless --home <folder without settings>: exit 2 (the user unit does not restart it)"
mkdir -p "$home/.local/share/tarmon/modem"
status=0
out=$(run /usr/bin/tarmon --headless --home "$home/.local/share/tarmon/modem" 2>&1) || status=$?
echo "$out"
[ $status -eq 2 ] || fail "tarmon --headless without settings exited with status $status, not 2"
grep -q "tarmon.INI" <<<"$out" || fail "tarmon --headless without settings does not name the file it expected"

step "/usr/bin/tarmon --headless serving metrics: the installed program opens its installed module"
metrics_home="$home/.local/share/tarmon/metrics"
mkdir -p "$metrics_home"
metrics_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A modem at a closed port of this machine; the login and password as the program stores them.
printf '[Settings]\nIP=127.0.0.1\nPort=9\nLogin=BOAABJBB\nPass=ANALBLAMBM\n[Metrics]\nListen=127.0.0.1:%s\n' \
    "$metrics_port" >"$metrics_home/tarmon.INI"
HOME="$home" timeout 30 /usr/bin/tarmon --headless --home "$metrics_home" >"$work/headless.log" 2>&1 &
headless=$!
scrape=""
for _ in $(seq 50); do
    scrape=$( (exec 3<>"/dev/tcp/127.0.0.1/$metrics_port" && printf 'GET /metrics HTTP/1.0\r\n\r\n' >&3 && cat <&3) 2>/dev/null || true)
    grep -q '^tarmon_build_info' <<<"$scrape" && break
    sleep 0.2
done
kill -TERM $headless 2>/dev/null || true
wait $headless || true
grep -q "^tarmon_build_info{version=\"$version\"} 1" <<<"$scrape" || {
    cat "$work/headless.log"
    fail "the installed headless monitor served no metrics at 127.0.0.1:$metrics_port"
}
echo "served: $(grep '^tarmon_build_info' <<<"$scrape")"
step "systemd-analyze verify tarmon@modem.service"
# The unit as systemd reads it; a missing ExecStart program or a wrong key fails here.
mkdir -p "$work/units"
cp "/usr/lib/systemd/user/tarmon@.service" "$work/units/"
# It names every problem but exits 0 on most, so any word from it fails.
out=$(cd "$work/units" && SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "tarmon@modem.service" 2>&1) ||
    fail "systemd-analyze verify rejects tarmon@.service: $out"
[ -z "$out" ] || fail "systemd-analyze verify finds problems in tarmon@.service: $out"
echo "no problems"

# The user's settings and logs, which removing the package leaves alone.
mkdir -p "$home/.config/tarmon/Logs"
echo "[Settings]" >"$home/.config/tarmon/tarmon.INI"
echo "a log line" >"$home/.config/tarmon/Logs/Tarmon_12_2026.Log"

step "apt-get remove -y tarmon"
timeout 300 apt-get remove -y -o DPkg::Lock::Timeout=120 tarmon >"$work/remove.log" 2>&1 || {
    cat "$work/remove.log"
    fail "apt-get remove failed"
}
installed=0
state=$(dpkg-query -W -f='${db:Status-Status}' tarmon 2>/dev/null || true)
case "$state" in
"" | not-installed | config-files) ;;
*) fail "after removal the package is $state" ;;
esac
left=()
while read -r file; do
    [ -d "$file" ] || [ ! -e "$file" ] || left+=("$file")
done <"$work/files"
while read -r file; do left+=("$file"); done < <(find /usr -xdev -name '*tarmon*')
[ ${#left[@]} -eq 0 ] || fail "left in /usr after removal: ${left[*]}"
ls -A /usr/bin >"$work/usr-bin.after"
diff "$work/usr-bin.before" "$work/usr-bin.after" || fail "/usr/bin changed between before the installation and after the removal"
echo "nothing of tarmon is left in /usr"
for file in "$home/.config/tarmon/tarmon.INI" "$home/.config/tarmon/Logs/Tarmon_12_2026.Log"; do
    [ -f "$file" ] || fail "removing the package removed the user's $file"
done
echo "the user's settings and logs stay"
echo
echo "package test passed"
