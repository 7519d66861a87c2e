#!/bin/sh
# User trial of private temporary files and of damaged drawings: the real
# program in a virtual X server. Two users of one computer print the example
# at the same time through the same shared temporary folder, with no runtime
# folder: this one in the program's window, a second user made here with
# useradd with attesta-cli through runuser (own home and settings). The
# preview must appear, the second print must succeed, and each user's print
# files must lie in a 0700 folder of its own, 0600 each. Then the first user links a damaged PDF with
# "Aggiungi PDF..." and drags another from a file manager stand-in: both are
# refused with a message. Pictures and log go to the folder. Exit status 0
# when all is as it should be, 1 when something is not, 2 when the trial
# could not run (needs root for the second user).
#
#   sh tools/prova-utente/prova-privati.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick (import), pdfinfo,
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
prova_servono xvfb-run xdotool openbox import pdfinfo useradd runuser g++ pkg-config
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
pid_altro=
fine_privati() {
    [ -n "$pid_altro" ] && kill "$pid_altro" 2>/dev/null || true
    sleep 0.5
    userdel "$altro" 2>/dev/null || true
    rm -rf "$condivisa"
    prova_fine
}
trap fine_privati EXIT
unset XDG_RUNTIME_DIR
export TMPDIR="$condivisa/tmp" ATTESTA_PDF_VIEWER=

esito=0
LINKX=${LINKX:-980}
esempio="$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP"
cp "$esempio" "$HOME/Pratica.DTP"
cp "$esempio" "$condivisa/altro/Pratica.DTP" && chown "$altro" "$condivisa/altro/Pratica.DTP"

prova_avvia "$HOME/Pratica.DTP"
# Both press "Stampa" (the first user before the second window covers the
# first) and confirm the options at once.
stampa_in() {
    xdotool windowactivate --sync "$1"
    sleep 0.5
    xdotool mousemove --window "$1" 400 102 click 1 # "(Riferimento)", for the focus
    sleep 0.5
    xdotool mousemove --window "$1" 404 66 click 1 # "Stampa"
    sleep 3
}
sleep 4
xdotool windowactivate --sync "$W"
sleep 0.5
clic 400 82 # "(Riferimento)", for the focus
tasto ctrl+p
D=$(attendi "Opzioni di stampa") || true
[ -n "$D" ] || guasto "le opzioni di stampa non compaiono"
foto 1-opzioni
# The second user prints the same moment, through the same shared temporary
# folder (attesta-cli: a second X session would add nothing here).
runuser -u "$altro" -- env -i PATH=/usr/bin:/bin HOME="$condivisa/altro" XDG_CONFIG_HOME="$condivisa/altro/config" \
    TMPDIR="$condivisa/tmp" ATTESTA_PROGRAM_DIR="$ATTESTA_PROGRAM_DIR" QT_QPA_PLATFORM=offscreen \
    "$bin/attesta-cli" print "$condivisa/altro/Pratica.DTP" --copie "Committente,Comune" \
    -o "$condivisa/altro/stampa.pdf" >>"$registro" 2>&1 &
pid_altro=$!
xdotool mousemove --window "$D" 391 227 click 1
A=
for i in $(seq 60); do
    A=$(xdotool search --onlyvisible --name "Anteprima" 2>/dev/null | head -n 1 || true)
    [ -n "$A" ] && break
    sleep 1
done
[ -n "$A" ] || { nota "l'anteprima del primo utente non compare"; esito=1; }
wait "$pid_altro" && stato_altro=0 || stato_altro=$?
pid_altro=
nota "stampa del secondo utente: uscita $stato_altro, $(pdfinfo "$condivisa/altro/stampa.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}') pagine"
[ "$stato_altro" = 0 ] || esito=1
sleep 1
foto 2-anteprima-primo-utente
ls -la "$TMPDIR" "$TMPDIR"/quarvo-attesta-* >>"$registro" 2>&1
for u in 0 "$(id -u "$altro")"; do
    c="$TMPDIR/quarvo-attesta-$u"
    modo=$(stat -c '%a %u' "$c" 2>/dev/null || echo manca)
    nota "cartella $c: $modo"
    [ "$modo" = "700 $u" ] || esito=1
    aperti=$(find "$c" -type f ! -perm 600 | wc -l)
    nota "file non 0600 in $c: $aperti"
    [ "$aperti" = 0 ] || esito=1
    [ "$u" != 0 ] || [ -f "$c/QUARVOATTESTA.PDF" ] || { nota "manca $c/QUARVOATTESTA.PDF"; esito=1; }
done
[ -n "$A" ] && xdotool windowactivate --sync "$A" && tasto alt+F4
sleep 1

# A damaged drawing and a text file named ".pdf", by button and by drag.
mkdir -p "$HOME/Disegni"
printf '%%PDF-1.4\n1 0 obj << /Type /Catalog >>\ntroncato' >"$HOME/Disegni/Tavola_rotta.pdf"
printf 'appunti del cantiere\n' >"$HOME/Disegni/appunti.pdf"
g++ -std=c++20 -fPIC -O1 "$qui/tools/prova-utente/trascina.cpp" -o "$tmp/trascina" \
    $(pkg-config --cflags --libs Qt6Widgets) || guasto "trascina.cpp non si compila"
xdotool windowactivate --sync "$W"
sleep 0.5
tasto ctrl+n
sleep 1.5
foto 4a-nuovo-documento
clic "$LINKX" 564 # tab "Link esterni" of a new document
foto 4b-link-esterni
clic 50 77   # "Aggiungi PDF..."
D=$(attendi "Aggiungi PDF") || true
[ -n "$D" ] || guasto "il dialogo \"Aggiungi PDF\" non compare"
sleep 0.5
scrivi "$HOME/Disegni/Tavola_rotta.pdf"
tasto Return
sleep 2
foto 4c-aggiungi-rotto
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
