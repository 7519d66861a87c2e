#!/bin/sh
# User trial of the texts that do not fit their boxes: the real program in a
# virtual X window, keyboard and mouse only. A new user types a long
# "Operante nel settore" and long material descriptions, prints (the pages
# are rendered with pdftoppm into the picture folder), then "Controlla"
# lists what the print still cuts. Exit status 0 when every step showed what
# it should, 1 when one did not, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-tagli.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick (import),
# poppler-utils (pdftoppm, pdftotext). Click positions: the window at 1045 x 580.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-tagli
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-tagli}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import pdftoppm pdftotext
prova_in_x "$build" "$foto"
prova_utente_nuovo
esito=0

cella() { xdotool type --delay 25 "$1"; sleep 0.1; }

prova_avvia
# Cover: the client, then the declaration's box.
clic 482 243 # "Nominativo"
scrivi "Mario Rossi";                     tasto Tab
scrivi "Via Roma 1";                      tasto Tab
scrivi "00184";                           tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "Impianto elettrico";              tasto Tab
scrivi "appartamento al piano terra";     tasto Tab
scrivi "Rifacimento impianto";            tasto Tab
scrivi "Piano terra, scala B";            tasto Tab
scrivi "Dichiarazione di conformità";     tasto Tab
tasto space # "Dichiarazione di conformità" among the attached documents

# Declaration: the firm, with a long sector.
clic 128 570 # tab "Dichiarazione di conformità"
clic 702 141 # "Il sottoscritto"
scrivi "Luigi Bianchi";                   tasto Tab
scrivi "Bianchi Impianti Srl";            tasto Tab
scrivi "impianti elettrici civili e industriali"; tasto Tab
scrivi "Via Garibaldi";                   tasto Tab
scrivi "12";                              tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "RM";                              tasto Tab
scrivi "06 1234567";                      tasto Tab
scrivi "05512340489"
clic 279 518 # "Ampliamento"
foto 1-settore

# Materials: three articles, two of them with long descriptions.
clic 366 565 # the tab "Tipologie dei materiali"
sleep 0.5
clic 522 251 # into the empty grid
for r in "Interruttore magnetotermico differenziale compatto 4,5 kA curva C 1P+N 16A 30mA tipo A|ABB|DS201" \
         "Placca di finitura in tecnopolimero 3 moduli colore bianco latte lucido|Vimar|Plana 14653" \
         "Presa Schuko 2P+T 16 A|Vimar|Plana 14209"; do
    cella "$(echo "$r" | cut -d'|' -f1)"; tasto Tab
    cella "$(echo "$r" | cut -d'|' -f2)"; tasto Tab
    cella "$(echo "$r" | cut -d'|' -f3)"; tasto Tab
    cella "IMQ"; tasto Tab
    cella "CE"; tasto Tab
    cella "CEI 23-50"; tasto Tab
    tasto Tab # "Altri riferimenti": the next row
done
tasto Escape
xdotool mousemove --window "$W" 240 $((130 + DY)) # over the first description
sleep 2.5 # its tool tip
foto 2-griglia-segnata

# Print: no copy chosen, one unlabelled copy, in the program's own preview.
clic 404 45 # "Stampa"
# The check before the print: the firm's registration and the use of the
# building are missing (errors), the cut texts are warnings. Print all the same.
C=$(attendi "Stampa" 10) || true
[ -n "$C" ] || guasto "la lista prima della stampa non compare"
sleep 0.5
foto 3-prima-della-stampa
xdotool windowactivate --sync "$C"
tasto Tab # from the list to "Stampa comunque"
tasto space
D=$(attendi "Opzioni di stampa") || true
[ -n "$D" ] || guasto "le opzioni di stampa non compaiono"
sleep 0.5
xdotool mousemove --window "$D" 391 227 click 1
A=$(attendi ".*Anteprima" 60) || true
[ -n "$A" ] || guasto "l'anteprima non compare"
sleep 1
foto 4-anteprima
cp "$XDG_RUNTIME_DIR/quarvo-attesta/QUARVOATTESTA.PDF" "$foto/stampa.pdf"
pdftoppm -r 110 -png "$foto/stampa.pdf" "$foto/pagina"
nota "pagine: $(ls "$foto"/pagina-*.png | wc -l)"
pdftotext -layout "$foto/stampa.pdf" "$foto/stampa.txt"
grep -q "impianti elettrici" "$foto/stampa.txt" && nota "il settore si legge in stampa" ||
    { nota "il settore non si legge in stampa"; esito=1; }
xdotool windowactivate --sync "$A"
tasto alt+F4
sleep 1

# "Controlla": the cut texts are warnings.
clic 307 45 # "Controlla"
L=$(attendi "Controlla documento" 10) || true
[ -n "$L" ] || guasto "la lista dei problemi non compare"
sleep 0.5
foto 5-controlla
# The fourth row, the cut sector: Enter goes to the field.
tasto Down Down Down
tasto Return
sleep 0.5
foto 6-al-campo
[ -z "$(attendi "Controlla documento" 2)" ] || { nota "la lista non si chiude con Invio"; esito=1; }

nota "esito $esito"
exit $esito
