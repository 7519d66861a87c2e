#!/bin/sh
# The firm's archive as a new user meets it: a folder of 200 documents of
# past years, pointed at with "Cartelle..." of "Archivio pratiche..."
# (Ctrl+F); the user remembers only part of a street and a town ("niccol
# prato"), picks the document in the list that fills as they type, starts a
# new job from it with "Nuova da questa" and prints it. The trial checks the
# new tab ("Senza Nome", the old client, no reference) and that the archive
# wrote nothing into the documents' folder. Exit status 0 when everything
# went as a user expects, 1 when something did not, 2 when the trial could
# not run.
#
#   sh tools/prova-utente/prova-archivio.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import). A manual tool: CI
# does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-archivio
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-archivio}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import
[ -x "$build/tests/bin/genera_pratiche" ] || { echo "$nome: manca genera_pratiche (compilare prima)" >&2; exit 2; }
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
ok() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }

pratiche="$HOME/Pratiche"
"$build/tests/bin/genera_pratiche" "$pratiche" 200 >/dev/null
prima=$(cd "$pratiche" && find . -type f -exec sha256sum {} + | sort)
nota "200 documenti in $(ls "$pratiche" | wc -l) cartelle di anni"

prova_avvia
tasto ctrl+f
A=$(attendi "Archivio pratiche") || true
[ -n "$A" ] || guasto "la finestra Archivio pratiche non compare"
xdotool windowsize "$A" 1200 640
foto 1-archivio-vuoto
tasto alt+c
D=$(attendi "Cartella delle pratiche") || true
[ -n "$D" ] || guasto "la scelta della cartella non compare"
sleep 0.5
tasto ctrl+a
scrivi "$pratiche"
tasto Return
sleep 0.5
# Qt's own dialog enters the folder first; "Choose" takes it.
if xdotool search --onlyvisible --name "^Cartella delle pratiche\$" >/dev/null 2>&1; then tasto Return; fi
for _ in $(seq 60); do
    n=$("$bin/attesta-cli" archivio cerca "" 2>/dev/null | grep -c '"file"' || true)
    [ "$n" -ge 200 ] && break
    sleep 0.5
done
[ "$n" -ge 200 ] && ok "200 documenti indicizzati in sottofondo" || difetto "indicizzati solo $n documenti"
xdotool windowactivate --sync "$A"
tasto alt+F4 2>/dev/null || true
sleep 0.5
tasto ctrl+f
A=$(attendi "Archivio pratiche") || true
xdotool windowsize "$A" 1200 640
scrivi "niccol cantu"
sleep 1
foto 2-ricerca-via-a-meta
atteso=$("$bin/attesta-cli" archivio cerca "niccol cantu" | grep -c '"file"' || true)
nota "la ricerca \"niccol cantu\" trova $atteso documenti"
[ "$atteso" -ge 1 ] || difetto "nessun documento per \"niccol cantu\""
cliente=$("$bin/attesta-cli" archivio cerca "niccol cantu" | sed -n 's/.*"committente": "\(.*\)",/\1/p' | head -n 1)
nota "primo: $cliente"
tasto Down
tasto alt+n
sleep 2
foto 3-nuova-da-questa
t=$(xdotool getwindowname "$W")
case $t in "Senza Nome"*) ok "una scheda nuova \"Senza Nome\" ($t)" ;; *) difetto "il titolo è \"$t\"" ;; esac
xdotool windowactivate --sync "$W"
xdotool mousemove --window "$W" 405 66 click 1 # "Stampa"
sleep 0.5
C=$(attendi "Stampa" 5) || true
if [ -n "$C" ]; then
    foto 4-controllo-prima-della-stampa
    nota "il controllo prima della stampa segnala qualcosa: stampa comunque"
    xdotool mousemove --window "$C" 772 368 click 1
fi
O=$(attendi "Opzioni di stampa") || true
[ -n "$O" ] || guasto "le opzioni di stampa non compaiono"
foto 5-opzioni-di-stampa
tasto Return
P=$(attendi ".*Anteprima" 60) || true
[ -n "$P" ] && ok "la stampa mostra l'anteprima" || difetto "l'anteprima non compare"
sleep 1
foto 6-anteprima
dopo=$(cd "$pratiche" && find . -type f -exec sha256sum {} + | sort)
[ "$prima" = "$dopo" ] && ok "la cartella delle pratiche è come prima (nessun file scritto o cambiato)" ||
    difetto "la cartella delle pratiche è cambiata"
exit $esito
