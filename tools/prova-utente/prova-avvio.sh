#!/bin/sh
# The start as a user sees it: the time to the first painted frame of the
# main window (the hidden option --misura-avvio, three starts), then a start
# that walks with the keyboard through the pages it opens (each built when
# first shown) and takes their pictures, for comparison with another build's.
# Exit status 0 when every start reached its first frame and every page
# showed, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-avvio.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import). A manual tool: CI
# does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-avvio
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-avvio}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import
prova_in_x "$build" "$foto"
prova_utente_nuovo

for n in 1 2 3; do
    inizio=$(date +%s%N)
    esito=$("$bin/QuarvoAttesta" --misura-avvio 2>>"$registro") || guasto "l'avvio $n non arriva al primo disegno"
    fine=$(date +%s%N)
    case $esito in disegnata*) ;; *) guasto "l'avvio $n dice \"$esito\"" ;; esac
    nota "avvio $n: primo disegno e uscita in $(((fine - inizio) / 1000000)) ms, librerie ${esito#disegnata }"
    rm -rf "$XDG_CONFIG_HOME/Quarvo"
done

prova_avvia
foto 0-frontespizio
# The box of the declaration of conformity, from the cover's first field.
for _ in $(seq "${TAB_CONFORMITA:-14}"); do xdotool key Tab; sleep 0.05; done
tasto space
tasto ctrl+Next
foto 1-conformita
tasto ctrl+Next
foto 2-materiali
nota "RIUSCITA: foto e registro in $foto"
