#!/bin/sh
# Builds the Debian package quarvo-attesta_VERSION_amd64.deb with debhelper
# from whatever the install rules install, then checks it with lintian.
#
#   sh tools/pacchetto.sh [--albero CARTELLA] [-o CARTELLA] [--senza-lintian]
#
# Without --albero it installs what is missing and builds build/ first (as
# tools/compila.sh); with it, it packages that build tree as it is (the
# tests do so). The package lands in the project folder unless -o says
# otherwise. DEBFULLNAME and DEBEMAIL name the maintainer, as for dch.
set -e
chiamante=$(pwd)
cd "$(dirname "$0")/.."
progetto=$(pwd)
albero=
uscita=$progetto
lintian=1
while [ $# -gt 0 ]; do
    case $1 in
    --albero) albero=$(cd "$chiamante" && cd "$2" 2>/dev/null && pwd || echo "$2"); shift 2 ;;
    -o) uscita=$(cd "$chiamante" && mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
    --senza-lintian) lintian=; shift ;;
    *) echo "uso: sh tools/pacchetto.sh [--albero CARTELLA] [-o CARTELLA] [--senza-lintian]" >&2; exit 2 ;;
    esac
done
if [ -z "$albero" ]; then
    sh tools/installa-dipendenze.sh
    # The program as installed links our libraries in: it starts quicker.
    sh tools/compila.sh -DATTESTA_CONDIVISE=OFF
    albero=${BUILD_DIR:-build}
fi
[ -f "$albero/CMakeCache.txt" ] || { echo "pacchetto.sh: $albero non è una cartella di compilazione" >&2; exit 2; }
albero=$(cd "$albero" && pwd)
mkdir -p "$uscita"
uscita=$(cd "$uscita" && pwd)
versione=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$albero/CMakeCache.txt")
manutentore="${DEBFULLNAME:-Quarvo Attesta} <${DEBEMAIL:-attesta@quarvo.example}>"
# The changelog date (and so every file date in the package) is the last
# commit's, so that the same sources give the same package.
data=$(git log -1 --format=%aD 2>/dev/null || true)
[ -n "$data" ] || data=$(date -R)
anno=$(date -d "$data" +%Y)

lavoro=$(mktemp -d "${TMPDIR:-/tmp}/quarvo-attesta-deb.XXXXXX")
trap 'rm -rf "$lavoro"' EXIT
d=$lavoro/debian
mkdir -p "$d/source"
echo "3.0 (native)" >"$d/source/format"

# Depends beyond the linked libraries: the platform plugins, the fonts the
# printed forms are laid out with, and the plugins of the Qt modules the
# binaries link (found by debian/moduli-qt.sh).
cat >"$d/control" <<EOF
Source: quarvo-attesta
Section: misc
Priority: optional
Maintainer: $manutentore
Build-Depends: debhelper-compat (= 13)
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: quarvo-attesta
Architecture: any
Depends: \${shlibs:Depends}, \${misc:Depends}, \${attesta:Depends},
 fonts-dejavu-core, fonts-liberation2
Recommends: qt6-translations-l10n, xdg-utils
Suggests: opensc-pkcs11
Description: legal paperwork of electrical installations (DM 37/2008)
 Quarvo Attesta prepares the documents that the Italian decree DM 37/2008
 asks of an electrical installation: cover page, declaration of conformity,
 declaration of correspondence, list of materials, switchboard certificates
 and technical reports, saved as one .DTP file and printed as one PDF with
 a copy for every recipient.
 .
 The package holds the program (Italian user interface), its catalogs and
 print template, the desktop entry and document type, and attesta-cli, the
 command-line companion for scripts and batch work.
EOF

cat >"$d/changelog" <<EOF
quarvo-attesta ($versione) bookworm; urgency=medium

  * Quarvo Attesta $versione.

 -- $manutentore  $data
EOF

cat >"$d/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quarvo Attesta

Files: *
Copyright: $anno Quarvo
License: proprietary
 Quarvo Attesta is the property of its maker, Quarvo. All rights reserved.
EOF

# Qt modules whose plugins the program loads at run time, which
# dpkg-shlibdeps cannot see: a dependency follows only from a binary of the
# package that links the module.
cat >"$d/moduli-qt.sh" <<'EOF'
set -e
needed=$(find "$1" -type f -exec sh -c 'readelf -d "$1" 2>/dev/null' _ {} \; | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
pacchetti=
for n in $needed; do
    case $n in
    libQt6Gui.so.*) pacchetti="$pacchetti qt6-qpa-plugins" ;;
    libQt6Sql.so.*) pacchetti="$pacchetti libqt6sql6-sqlite libqt6sql6-psql" ;;
    esac
done
echo "attesta:Depends=$(echo $pacchetti | sed 's/ /, /g')"
EOF

# The binaries come from the build tree: nothing is configured, built or
# tested here. Stripped without a -dbgsym package: one .deb to hand out.
# Libraries the program keeps in its own folder are found there.
cat >"$d/rules" <<EOF
#!/usr/bin/make -f
%:
	dh \$@

override_dh_auto_configure override_dh_auto_build override_dh_auto_test override_dh_auto_clean:

override_dh_auto_install:
	DESTDIR=\$(CURDIR)/debian/quarvo-attesta cmake --install "$albero" --prefix /usr

override_dh_dwz:

override_dh_strip:
	dh_strip --no-automatic-dbgsym

override_dh_shlibdeps:
	dh_shlibdeps -l\$\$(cd debian/quarvo-attesta && find usr/lib/quarvo-attesta -name '*.so*' -printf '/%h\n' | sort -u | tr '\n' ':')/usr/lib/quarvo-attesta

override_dh_gencontrol:
	sh debian/moduli-qt.sh debian/quarvo-attesta >>debian/quarvo-attesta.substvars
	dh_gencontrol

override_dh_builddeb:
	dh_builddeb --destdir="$uscita"
EOF
chmod +x "$d/rules"

(cd "$lavoro" && debian/rules binary)
deb=$uscita/quarvo-attesta_${versione}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
if [ -n "$lintian" ]; then
    lintian --fail-on error "$deb"
fi
echo "Pacchetto: $deb"
