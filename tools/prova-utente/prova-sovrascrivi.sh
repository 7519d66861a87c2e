#!/bin/sh
# "Salva" of a new document proposes its reference as the name: with a
# document of that name already in the folder, Enter in the save dialog
# must ask before replacing it, and the old file stays as it was.
#
#   sh tools/prova-utente/prova-sovrascrivi.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import). CI does not run it.
set -eu
qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-sovrascrivi
build=${1:-$qui/build}
bin=$build/bin
foto=${2:-$build/prova-sovrascrivi}
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import
prova_in_x "$build" "$foto"
prova_utente_nuovo
mkdir -p "$HOME/Documents"
cp "$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP" "$HOME/Documents/Pratica 42.DTP"
sha_prima=$(sha256sum "$HOME/Documents/Pratica 42.DTP" | cut -d' ' -f1)
"$bin/QuarvoAttesta" >>"$registro" 2>&1 &
pid_app=$!
W=$(attendi ".*Quarvo Attesta") || guasto "nessuna finestra"
xdotool windowactivate --sync "$W"; sleep 0.5
prova_nuovo_documento
xdotool type --delay 40 "Pratica 42"
sleep 0.3
tasto ctrl+s
D=$(attendi "File documento.*" 10) || guasto "nessun dialogo di salvataggio"
sleep 1
foto 1-salva
tasto Return
sleep 1.5
foto 2-dopo-invio
sha_dopo=$(sha256sum "$HOME/Documents/Pratica 42.DTP" | cut -d' ' -f1)
if [ "$sha_prima" = "$sha_dopo" ]; then
    nota "OK: il documento esistente non è stato sostituito"
else
    nota "DIFETTO: sostituito senza chiedere"
    exit 1
fi
