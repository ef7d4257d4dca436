#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kesp need,
# when they are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format git
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-multimedia-dev qt6-translations-l10n
    libsqlite3-dev sqlite3 libgsf-1-dev libxlsxwriter-dev libpq-dev libfreexl-dev
    libsodium-dev qtkeychain-qt6-dev
    postgresql openssl python3-xlrd python3-openpyxl desktop-file-utils appstream
    xvfb xauth fonts-wqy-microhei dbus-daemon
    dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
