#!/bin/sh
# User trial of private temporary files and of damaged drawings: the real
# program in a virtual X server. Two users of one computer (this one and a
# second user made here with useradd, started with runuser, each with its own
# home and settings, both with the same shared temporary folder and no
# runtime folder) open the example and print it at the same time; both
# previews must appear, and each user's print files must lie in a 0700 folder
# of its own, 0600 each. Then the first user links a damaged PDF with
# "Aggiungi PDF..." and drags another from a file manager stand-in: both are
# refused with a message. Pictures and log go to the folder. Exit status 0
# when all is as it should be, 1 when something is not, 2 when the trial
# could not run (needs root for the second user).
#
#   sh tools/prova-utente/prova-privati.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick (import), xauth,
# useradd/userdel/runuser, g++ and Qt's development files (trascina.cpp).
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-privati
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-privati}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import xauth useradd runuser g++ pkg-config
[ "$(id -u)" = 0 ] || { echo "$nome: serve root per il secondo utente" >&2; exit 2; }
prova_in_x "$build" "$foto"
prova_utente_nuovo

# The second user, its folders, and a temporary folder shared by both.
altro=qa-privati-$$
useradd -M -N -s /usr/sbin/nologin "$altro"
condivisa=$(mktemp -d /tmp/prova-privati-condivisa.XXXXXX)
chmod 755 "$condivisa"
mkdir -p "$condivisa/tmp" "$condivisa/altro/config" "$condivisa/altro/Disegni"
chmod 1777 "$condivisa/tmp"
chown -R "$altro" "$condivisa/altro"
chmod -R a+rX "$tmp/programma" && chmod a+x "$tmp"
xauth extract - "$DISPLAY" | runuser -u "$altro" -- xauth -f "$condivisa/altro/.Xauthority" merge -
pid_altro=
fine_privati() {
    [ -n "$pid_altro" ] && kill "$pid_altro" 2>/dev/null || true
    pkill -u "$altro" 2>/dev/null || true
    sleep 0.5
    userdel "$altro" 2>/dev/null || true
    rm -rf "$condivisa"
    prova_fine
}
trap fine_privati EXIT
unset XDG_RUNTIME_DIR
export TMPDIR="$condivisa/tmp" ATTESTA_PDF_VIEWER=

esito=0
esempio="$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP"
cp "$esempio" "$HOME/Pratica.DTP"
cp "$esempio" "$condivisa/altro/Pratica.DTP" && chown "$altro" "$condivisa/altro/Pratica.DTP"

prova_avvia "$HOME/Pratica.DTP"
runuser -u "$altro" -- env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="$condivisa/altro/.Xauthority" \
    HOME="$condivisa/altro" XDG_CONFIG_HOME="$condivisa/altro/config" TMPDIR="$condivisa/tmp" \
    ATTESTA_PROGRAM_DIR="$ATTESTA_PROGRAM_DIR" ATTESTA_PDF_VIEWER= \
    "$bin/QuarvoAttesta" "$condivisa/altro/Pratica.DTP" >>"$registro" 2>&1 &
pid_altro=$!
sleep 4
W2=
for i in $(seq 20); do
    p2=$(pgrep -u "$altro" -x QuarvoAttesta | head -n 1 || true)
    [ -n "$p2" ] && W2=$(xdotool search --onlyvisible --pid "$p2" --name "Quarvo Attesta" 2>/dev/null | head -n 1 || true)
    [ -n "$W2" ] && break
    sleep 1
done
[ -n "$W2" ] || guasto "la finestra del secondo utente non compare"
xdotool windowsize "$W2" 1045 $((580 + DY + 22)) windowmove "$W2" 200 150
sleep 1
foto 1-due-utenti

# Both press "Stampa" and confirm the options at once.
stampa_in() {
    xdotool mousemove --window "$1" 306 $((47 + DY)) click 1
    sleep 2
}
stampa_in "$W"
D1=$(xdotool search --onlyvisible --name "^Opzioni di stampa\$" | head -n 1 || true)
stampa_in "$W2"
sleep 1
dialoghi=$(xdotool search --onlyvisible --name "^Opzioni di stampa\$" || true)
[ "$(echo "$dialoghi" | grep -c .)" = 2 ] || guasto "le opzioni di stampa non compaiono per entrambi"
foto 2-due-opzioni
for d in $dialoghi; do
    xdotool mousemove --window "$d" 391 227 click 1
done
sleep 8
anteprime=$(xdotool search --onlyvisible --name "Anteprima" 2>/dev/null | grep -c . || true)
nota "anteprime aperte: $anteprime"
[ "$anteprime" -ge 2 ] || esito=1
foto 3-due-anteprime
ls -la "$TMPDIR" "$TMPDIR"/quarvo-attesta-* >>"$registro" 2>&1
for u in 0 "$(id -u "$altro")"; do
    c="$TMPDIR/quarvo-attesta-$u"
    modo=$(stat -c '%a %u' "$c" 2>/dev/null || echo manca)
    nota "cartella $c: $modo"
    [ "$modo" = "700 $u" ] || esito=1
    aperti=$(find "$c" -type f ! -perm 600 | wc -l)
    nota "file non 0600 in $c: $aperti"
    [ "$aperti" = 0 ] || esito=1
    [ -f "$c/QUARVOATTESTA.PDF" ] || { nota "manca $c/QUARVOATTESTA.PDF"; esito=1; }
done
for a in $(xdotool search --onlyvisible --name "Anteprima" 2>/dev/null); do
    xdotool windowclose "$a" 2>/dev/null || true
done
sleep 1
kill "$pid_altro" 2>/dev/null || true
pkill -u "$altro" -x QuarvoAttesta 2>/dev/null || true
pid_altro=

# A damaged drawing and a text file named ".pdf", by button and by drag.
mkdir -p "$HOME/Disegni"
printf '%%PDF-1.4\n1 0 obj << /Type /Catalog >>\ntroncato' >"$HOME/Disegni/Tavola_rotta.pdf"
printf 'appunti del cantiere\n' >"$HOME/Disegni/appunti.pdf"
g++ -std=c++20 -fPIC -O1 "$qui/tools/prova-utente/trascina.cpp" -o "$tmp/trascina" \
    $(pkg-config --cflags --libs Qt6Widgets) || guasto "trascina.cpp non si compila"
xdotool windowactivate --sync "$W"
sleep 0.5
clic 668 570 # tab "Link esterni"
clic 50 77   # "Aggiungi PDF..."
D=$(attendi "Aggiungi PDF") || true
[ -n "$D" ] || guasto "il dialogo \"Aggiungi PDF\" non compare"
sleep 0.5
scrivi "$HOME/Disegni/Tavola_rotta.pdf"
tasto Return
sleep 2
foto 4-aggiungi-rotto
E=$(xdotool search --onlyvisible --name "^Quarvo Attesta\$" | grep -v "^$W\$" | head -n 1 || true)
[ -n "$E" ] || { nota "nessun messaggio per il file rotto"; esito=1; }
tasto Return
sleep 1
"$tmp/trascina" "$HOME/Disegni/appunti.pdf" >>"$registro" 2>&1 &
pid_fm=$!
S=$(attendi "File manager") || true
[ -n "$S" ] || guasto "il file manager di prova non compare"
xdotool windowmove --sync "$S" 1000 725
sleep 0.5
xdotool mousemove 1100 760 mousedown 1
for p in "1090 740" "1000 600" "800 500" "650 420" "640 400"; do
    xdotool mousemove $p
    sleep 0.3
done
xdotool mouseup 1
sleep 2
foto 5-trascina-rotto
E=$(xdotool search --onlyvisible --name "^Quarvo Attesta\$" | grep -v "^$W\$" | head -n 1 || true)
[ -n "$E" ] || { nota "nessun messaggio per il file trascinato"; esito=1; }
tasto Return
kill "$pid_fm" 2>/dev/null || true
sleep 0.5
foto 6-link-esterni
nota "esito $esito"
exit $esito
