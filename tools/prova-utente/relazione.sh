#!/bin/sh
# User trial of the technical-report editor: the real program under Xvfb.
# Ticks "Relazione tecnica", adds texts with the keyboard only (search with
# Enter, tree with arrows and Enter, Alt+Up), then with the mouse (double
# clicks, a drag onto the cards, "Sposta su"), saves through the save dialog
# and prints the file with attesta-cli. Pictures and the PDF go to the
# given folder. A manual tool (CI does not run it); click positions are those
# of the window at 1045 x 580 placed by openbox on a 1280 x 800 screen.
#
#   sh tools/prova-utente/relazione.sh [build folder] [folder for the pictures]
set -u
qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-relazione
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-relazione}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import
prova_in_x "$build" "$foto"
prova_utente_nuovo
prova_avvia
clic 500 243
scrivi "Mario Rossi"
for i in 1 2 3 4 5 6 7 8 9 10; do tasto Tab; done
foto 01-dopo-tab
xdotool mousemove 700 $((657 + DY)) click 1; sleep 0.5
foto 02-spunta
xdotool mousemove 707 $((700 + DY)) click 1; sleep 0.5 # tab "Relazioni tecniche verifiche e manutenzione"
foto 03-pagina
xdotool mousemove 250 $((255 + DY)) click 1; sleep 0.3
scrivi "premessa"
foto 04-ricerca
tasto Return
scrivi " relazione tecnica descrive"
sleep 0.5
foto 05-ricerca2
tasto Return
tasto Escape
# the tree with the keyboard: Tab into it, open the first node, down to a text
tasto Tab
tasto Down
tasto Return
foto 06-albero
tasto Down Down Down Down
tasto Return
tasto Down
tasto Return
foto 07-albero2
# move the last line up with Alt+Up
tasto alt+Up
foto 08-sposta
# by mouse: open "Relazione tecnica" > "Premessa" with double clicks, drag a text onto the cards
xdotool mousemove 200 $((288 + DY)) click --repeat 2 --delay 60 1; sleep 0.5
xdotool mousemove 200 $((302 + DY)) click --repeat 2 --delay 60 1; sleep 0.5
foto 09-mouse-aperto
xdotool mousemove 260 $((330 + DY)) mousedown 1; sleep 0.2
for x in 270 300 400 500 600 700; do xdotool mousemove $x $((560 + DY)); sleep 0.1; done
sleep 0.3
xdotool mouseup 1; sleep 0.6
foto 10-trascinato
# Sposta giù with the button, on the dropped (current) line: it is last already; move it up by the button
xdotool mousemove 165 $((674 + DY)) click 1; sleep 0.4
foto 11-sposta-su
# save
xdotool mousemove 225 $((177 + DY)) click 1; sleep 0.3
D=$(attendi "File documento Quarvo_Attesta")
sleep 0.5
tasto ctrl+a # in place of the proposed name
scrivi "$HOME/Relazione.dtp"
tasto Return
sleep 1.5
foto 12-salvato
ls -la "$HOME" > "$foto/home.txt"
"$bin/attesta-cli" print "$HOME/Relazione.dtp" -o "$foto/stampa.pdf" > "$foto/print.txt" 2>&1
echo "attesta-cli print: uscita $?" >> "$foto/print.txt"
nota "fine"
