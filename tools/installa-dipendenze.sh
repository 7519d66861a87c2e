#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
set -e
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
PKGS="build-essential cmake ninja-build pkg-config
 qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-pdf-dev libgl-dev
 libpugixml-dev libfreexl-dev libqpdf-dev libpoppler-qt6-dev libbenchmark-dev
 fonts-dejavu-core fonts-liberation2 poppler-utils
 libssl-dev openssl libp11-dev softhsm2 opensc
 libqt6sql6-sqlite libqt6sql6-psql postgresql postgresql-contrib libical-dev python3-icalendar
 libsecret-1-dev gnome-keyring dbus
 strace util-linux
 debhelper lintian help2man"
missing=
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
