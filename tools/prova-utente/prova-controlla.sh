#!/bin/sh
# User trial of "Controlla": the real program in a virtual X window, driven
# by keyboard and mouse only. A new user fills a declaration with a VAT
# number off by one digit, a four-digit CAP and no use of the building; the
# wrong fields get a red frame; "Controlla" lists the three errors and the
# missing letterhead of the printed pages; Enter on
# the VAT row goes to the field, where the user corrects the last digit; a
# second "Controlla" lists three errors. Pictures and log go to the folder.
# Exit status 0 when every step showed what it should, 1 when one did not,
# 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-controlla.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick (import, convert).
# The click positions are those of the window at 1045 x 580.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-controlla
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-controlla}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import convert
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
# Some pixel of the 12 x 3 screen strip around x y (a field's left border) is
# red: much more red than green and blue.
rosso() {
    import -window root -crop "12x3+$(($1 - 6))+$(($2 - 1))" -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' |
        awk '$1 > 150 && $2 < 110 && $3 < 110 { trovato = 1 } END { exit !trovato }'
}
# Waits for the problem list.
elenco() {
    D=$(attendi "Controlla documento" 10) || true
    [ -n "$D" ] || guasto "la lista dei problemi non compare"
    sleep 0.5
}

# The rows with an error icon: four (the three planted, and the missing
# letterhead of the printed pages), then three once the VAT number is right.
righe() {
    n=0
    for riga in 0 1 2 3 4; do
        rosso "$((XD + 22))" "$((YD + 58 + 18 * riga))" && n=$((n + 1))
    done
    echo "$n"
}

prova_avvia
# Where a window's own point 0,0 is on the screen, as the clicks see it.
origine() {
    xdotool mousemove --window "$1" 0 0
    sleep 0.1
    eval "$(xdotool getmouselocation --shell)"
}
origine "$W"
X0=$X Y0=$Y

# Cover: the client with a four-digit CAP, then the declaration's box.
clic 482 243 # "Nominativo"
scrivi "Mario Rossi";                     tasto Tab
scrivi "Via Roma 1";                      tasto Tab
scrivi "0018";                            tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "Impianto elettrico";              tasto Tab
scrivi "appartamento al piano terra";     tasto Tab
scrivi "Rifacimento impianto";            tasto Tab
scrivi "Piano terra, scala B";            tasto Tab
scrivi "Dichiarazione di conformità";     tasto Tab
tasto space # "Dichiarazione di conformità" among the attached documents
foto 1-frontespizio
rosso $((X0 + 98)) $((Y0 + 142 + DY)) && nota "CAP 0018: cornice rossa" || { nota "CAP 0018 senza cornice rossa"; esito=1; }

# Declaration: the firm with a VAT number off by one digit, a kind of work,
# the premises; no use of the building.
clic 128 570 # tab "Dichiarazione di conformità"
clic 702 141 # "Il sottoscritto"
scrivi "Luigi Bianchi";                   tasto Tab
scrivi "Bianchi Impianti Srl";            tasto Tab
scrivi "Elettrico";                       tasto Tab
scrivi "Via Garibaldi";                   tasto Tab
scrivi "12";                              tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "RM";                              tasto Tab
scrivi "06 1234567";                      tasto Tab
scrivi "05512340488"
clic 29 309  # "Iscritta nel registro delle ditte"
clic 652 337 # its town
scrivi "Roma"
clic 946 337 # its number
scrivi "RM-123456"
clic 279 518 # "Ampliamento"
xdotool mousemove --window "$W" 462 $((281 + DY))
sleep 2.5 # the tool tip of the VAT field
foto 2-partita-iva
rosso $((X0 + 400)) $((Y0 + 280 + DY)) && nota "partita IVA 05512340488: cornice rossa" ||
    { nota "partita IVA 05512340488 senza cornice rossa"; esito=1; }
xdotool mousemove --window "$W" 12 $((370 + DY))
for _ in 1 2 3 4 5; do xdotool click 5; done
sleep 0.3
clic 662 244 # "Commissionato da"
scrivi "Mario Rossi";                     tasto Tab
scrivi "Roma";                            tasto Tab
scrivi "RM";                              tasto Tab
scrivi "Via Roma 1";                      tasto Tab
scrivi "Mario Rossi, Via Roma 1, Roma"

tasto alt+d c # Documento > "Controlla"
elenco
origine "$D"
XD=$X YD=$Y
foto 3-elenco
n=$(righe)
[ "$n" = 4 ] && nota "la lista ha 4 errori" || { nota "la lista ha $n errori invece di 4"; esito=1; }
# Third row (after the CAP and the letterhead): the VAT number. Enter goes to the field.
xdotool windowactivate --sync "$D"
tasto Down
tasto Down
tasto Return
sleep 0.5
[ -z "$(attendi "Controlla documento" 2)" ] || { nota "la lista non si chiude con Invio"; esito=1; }
# The cursor is in the VAT field: correct the last digit.
tasto End BackSpace
scrivi "9"
foto 4-corretta
tasto alt+d c
elenco
foto 5-elenco-dopo
n=$(righe)
[ "$n" = 3 ] && nota "dopo la correzione 3 errori" || { nota "dopo la correzione $n errori invece di 3"; esito=1; }
tasto Escape

nota "esito $esito"
exit $esito
