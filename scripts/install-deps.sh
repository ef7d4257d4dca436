#!/usr/bin/env bash
# Installs the Debian packages Kesp needs, when they are missing:
#   (no argument)  building and running the program and kesp-initdb
#   --tests        and running the tests: PostgreSQL's server binaries (no
#                  cluster, no service), the spreadsheet readers, the validators
#   --package      and making the .deb
# Without root and without sudo it names the packages to install and exits 2.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-multimedia-dev qt6-translations-l10n
    libsqlite3-dev libgsf-1-dev libpq-dev
    libsodium-dev qtkeychain-qt6-dev libicu-dev libbz2-dev unicode-data
    fonts-wqy-microhei
)
test_packages=(
    postgresql-15 sqlite3 python3-xlrd python3-xlwt python3-openpyxl libreoffice-calc-nogui clang-format
    desktop-file-utils appstream xvfb xauth
    dbus-daemon openbox trayer imagemagick openssl
)
package_packages=(dpkg-dev file)

for argument in "$@"; do
    case $argument in
    --tests) packages+=("${test_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    *) echo "usage: $0 [--tests] [--package]" >&2; exit 64 ;;
    esac
done

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "as root, install: apt-get install --no-install-recommends ${missing[*]} (or run $0 $* as root)" >&2
        exit 2
    fi
    sudo=(sudo)
fi

# The tests start throwaway clusters of their own: a first install of the
# server makes no cluster "main" on port 5432 and starts no service.
fresh_server=false
if [[ " ${missing[*]} " == *" postgresql-15 "* ]] && ! installed postgresql-common; then
    fresh_server=true
    "${sudo[@]}" mkdir -p /etc/postgresql-common
    echo "create_main_cluster = false" | "${sudo[@]}" tee /etc/postgresql-common/createcluster.conf >/dev/null
fi

echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
# UCF_FORCE_CONFFOLD keeps the createcluster.conf written above.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive UCF_FORCE_CONFFOLD=1 \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"

if $fresh_server && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    "${sudo[@]}" systemctl disable --now --quiet postgresql.service || true
fi
