#!/bin/sh
# User trial of the firm's letterhead and of the one customer: the real
# program in a virtual X window, driven by keyboard and mouse. A new
# installer fills "Dati della ditta..." once and finds the letterhead
# proposed on its page "Intestazione"; a new document takes it at the foot
# of its cover; the client typed on the cover ("Olbia (SS)") goes into the
# declaration, and the corrected name follows it there; a switchboard card;
# the print, whose cover and certificate pages become pictures (pdftoppm);
# then "Controlla". Pictures and log go to the folder. Exit status 0 when
# every step showed what it should, 1 when one did not, 2 when the trial
# could not run.
#
#   sh tools/prova-utente/prova-ditta.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick, poppler-utils.
# The click positions are those of the window at 1045 x 580.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-ditta
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-ditta}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import pdftoppm pdftotext
prova_in_x "$build" "$foto"
prova_utente_nuovo
prova_avvia

esito=0
verifica() { if eval "$2"; then nota "ok: $1"; else nota "NO: $1"; esito=1; fi; }

# Documento > Dati della ditta..., filled from its first field.
tasto alt+d
sleep 1
tasto d
D=$(attendi "Dati della ditta") || true
[ -n "$D" ] || guasto "il dialogo \"Dati della ditta\" non compare"
# The dialog comes up once the catalogs it opens with are read.
sleep 4
xdotool windowactivate --sync "$D" 2>/dev/null || true
sleep 0.5
scrivi "Luigi Bianchi";       tasto Tab
scrivi "Elettro Sarda Srl";   tasto Tab
scrivi "impianti elettrici";  tasto Tab
scrivi "Via Roma";            tasto Tab
scrivi "5";                   tasto Tab
scrivi "Olbia";               tasto Tab
scrivi "SS";                  tasto Tab
scrivi "0789 123456";         tasto Tab
scrivi "05512340489";         tasto Tab
tasto space;                  tasto Tab Tab Tab # "Iscritta alla C.C.I.A.A."
scrivi "Sassari";             tasto Tab
scrivi "SS-123456"
foto 1-dati-ditta
tasto ctrl+Tab # the page "Intestazione"
foto 2-dati-ditta-intestazione
tasto Return
sleep 1
ini=$ATTESTA_PROGRAM_DIR/QuarvoAttesta.ini
[ -f "$ini" ] || ini=$XDG_CONFIG_HOME/Quarvo/QuarvoAttesta.ini
verifica "la sezione Intestazione nel file" "grep -q '^Riga1=Elettro Sarda Srl' '$ini'"
grep -A4 '^\[Intestazione\]' "$ini" >>"$registro" || true

# A new document: the client on its cover, then the declaration.
xdotool windowactivate --sync "$W"
tasto ctrl+n
sleep 2
clic 500 243 # "Nominativo"
scrivi "Mario Rosi";                      tasto Tab
scrivi "Via Nazionale 10";                tasto Tab
scrivi "07026";                           tasto Tab
scrivi "Olbia";                           tasto Tab
scrivi "Olbia (SS)";                      tasto Tab
scrivi "Impianto elettrico";              tasto Tab
scrivi "appartamento";                    tasto Tab
scrivi "Rifacimento impianto";            tasto Tab
scrivi "Piano terra";                     tasto Tab
scrivi "Dichiarazione di conformità";     tasto Tab
tasto space
# Back to the top of the cover; the client's name corrected there.
xdotool mousemove --window "$W" 600 $((300 + DY))
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 4; done
sleep 0.3
clic 500 243
tasto End Left # "Mario Ros|i": one letter was missing
scrivi "s"
foto 3-frontespizio
clic 128 570 # tab "Dichiarazione di conformità"
foto 4-dichiarazione

# A switchboard card.
clic 895 565 # tab "Certificato conformità quadro"
clic 112 75  # "+"
tasto Tab; scrivi "QG-01"
tasto Tab; scrivi "Quadro generale"
tasto Tab; scrivi "230V"
tasto Tab; scrivi "32A"
tasto Tab
foto 5-quadro

# Print: the options, OK, the preview.
clic 416 46 # "Stampa"
# The declaration is left incomplete on purpose: the list of its errors
# comes first (no word on the letterhead, which is filled); "Stampa comunque".
S=$(attendi "Stampa" 10) || true
[ -n "$S" ] || guasto "la lista dei problemi prima della stampa non compare"
sleep 0.5
foto 6-prima-della-stampa
eval "$(xdotool getwindowgeometry --shell "$S")"
xdotool mousemove --window "$S" $((WIDTH - 170)) $((HEIGHT - 24)) click 1
O=$(attendi "Opzioni di stampa") || true
[ -n "$O" ] || guasto "le opzioni di stampa non compaiono"
sleep 0.5
xdotool mousemove --window "$O" 391 227 click 1
A=$(attendi ".*Anteprima" 60) || true
[ -n "$A" ] || guasto "l'anteprima non compare"
sleep 1
foto 7-anteprima
pdf=$XDG_RUNTIME_DIR/quarvo-attesta/QUARVOATTESTA.PDF
[ -f "$pdf" ] || guasto "manca $pdf"
cp "$pdf" "$foto/stampa.pdf"
pdftoppm -r 60 -png "$pdf" "$foto/pagina"
pdftotext -layout "$pdf" "$foto/stampa.txt"
verifica "la ditta in fondo al frontespizio" "grep -q 'Elettro Sarda Srl' '$foto/stampa.txt'"
verifica "il costruttore nel certificato" \
    "grep -A3 'Il costruttore' '$foto/stampa.txt' | grep -q 'Elettro Sarda Srl'"
verifica "il committente corretto nella dichiarazione" "grep -q 'Mario Rossi' '$foto/stampa.txt'"
verifica "nessun Mario Rosi rimasto" "! grep -q 'Mario Rosi\\b' '$foto/stampa.txt'"
xdotool windowactivate --sync "$A" 2>/dev/null || true
tasto Escape
sleep 1

# "Controlla".
xdotool windowactivate --sync "$W"
clic 319 46 # "Controlla"
C=$(attendi "Controlla documento" 10) || true
[ -n "$C" ] || guasto "la lista dei problemi non compare"
foto 8-controlla
tasto Escape
nota "fine, esito $esito"
exit $esito
