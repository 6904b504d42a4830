#!/usr/bin/env bash
# Installs every Debian package that the build, the programs and the tests need.
# Does nothing when all of them are present; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libqt6sql6-mysql libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev qt6-multimedia-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-documentation-tools assistant-qt6
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev libqrencode-dev libsqlite3-dev libcups2-dev
  mariadb-server mariadb-client
  galera-4 rsync haproxy
  postgresql postgresql-client
  socat xvfb xauth x11-apps imagemagick
  python3 zbar-tools python3-aiosmtpd poppler-utils
  openssl ca-certificates
  libssl-dev
  cups-daemon cups-client cups-core-drivers
  fonts-dejavu-core
  fonts-liberation
  xdg-utils
  xdotool
  libsane-dev
  libsane1
  libsane-common
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# Servers are started privately by the test script; keep the packages from starting their own.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
