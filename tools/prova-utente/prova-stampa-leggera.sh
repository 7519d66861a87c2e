#!/bin/sh
# User trial of a light print: the real program in a virtual X window,
# driven by keyboard and mouse. It opens the example document and prints it
# in two copies ("Committente" and "Comune"), leafs through the preview and
# saves the PDF; then it opens the example with 10,000 articles (written by
# genera_esempio) and prints it the same way, reading the program's peak
# memory before and after. The saved files are checked with pdfinfo,
# pdfimages and pdftotext (each copy names its recipient, the logo is one
# picture however many pages show it) and their pages are rendered with
# pdftoppm into a contact sheet. Exit status 0 when all is as it should be,
# 1 when something is not, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-stampa-leggera.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick (import, montage) and
# poppler-utils. A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-stampa-leggera
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-stampa-leggera}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import montage pdfinfo pdfimages pdftotext pdftoppm
[ -x "$bin/genera_esempio" ] || { echo "$nome: manca $bin/genera_esempio (compilare prima)" >&2; exit 2; }
prova_in_x "$build" "$foto"
prova_utente_nuovo

lungo="$HOME/Articoli 10000.DTP"
QT_QPA_PLATFORM=offscreen "$bin/genera_esempio" "$lungo" 10000 >>"$registro" 2>&1 ||
    guasto "genera_esempio non scrive il documento lungo"

esito=0
picco() { awk '/^VmHWM:/ { printf "%.1f MiB", $2 / 1024 }' "/proc/$pid_app/status"; }

# Prints the open document for "Committente" and "Comune", looks at the
# preview and saves the PDF as $1; prints how long the print took.
stampa_due_copie() {
    clic 405 45 # "Stampa" on the tool bar
    D=$(attendi "Opzioni di stampa") || true
    [ -n "$D" ] || guasto "le opzioni di stampa non compaiono"
    sleep 0.5
    xdotool mousemove --window "$D" 31 51 click 1 # "Committente"
    xdotool mousemove --window "$D" 31 68 click 1 # "Comune"
    [ "$1" = esempio ] && foto 1-opzioni-di-stampa
    inizio=$(date +%s.%N)
    xdotool mousemove --window "$D" 391 227 click 1 # "Stampa"
    A=$(attendi ".*Anteprima" 120) || true
    [ -n "$A" ] || guasto "l'anteprima non compare"
    nota "$1: anteprima dopo $(awk -v a="$inizio" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"
    sleep 1
    foto "2-anteprima-$1"
    xdotool windowactivate --sync "$A"
    tasto ctrl+s
    S=$(attendi "Salva PDF") || true
    [ -n "$S" ] || guasto "il dialogo \"Salva PDF\" non compare"
    sleep 0.5
    tasto ctrl+a
    scrivi "$HOME/$1.pdf"
    tasto Return
    sleep 2
    xdotool windowactivate --sync "$A"
    tasto alt+F4
    sleep 1
}

# Checks a saved print of two copies of $2 pages each.
controlla() {
    f="$HOME/$1.pdf"
    [ -f "$f" ] || { nota "$1: il PDF salvato manca"; esito=1; return; }
    pagine=$(pdfinfo "$f" | awk '/^Pages:/ { print $2 }')
    immagini=$(pdfimages -list "$f" | awk 'NR > 2 { print $11 }' | sort -u | wc -l)
    conImmagine=$(pdfimages -list "$f" | awk 'NR > 2 { print $1 }' | sort -u | wc -l)
    nota "$1: $(stat -c %s "$f") byte, $pagine pagine, $immagini immagine in $conImmagine pagine"
    [ "$pagine" -eq $((2 * $2)) ] || esito=1
    [ "$immagini" -eq 1 ] || esito=1
    # "Copia per" on each copy's cover: the box at 109, 128.3 + 50.3 mm of the body.
    for copia in 1:Committente 2:Comune; do
        primo=$(((${copia%%:*} - 1) * $2 + 1))
        destinatario=$(pdftotext -f "$primo" -l "$primo" -r 72 -x 327 -y 521 -W 185 -H 14 "$f" - | tr -s '\n\f' ' ')
        nota "$1, copia ${copia%%:*} (pagina $primo): Copia per \"$(echo $destinatario)\""
        [ "$(echo $destinatario)" = "${copia#*:}" ] || esito=1
    done
    ultima=$(pdftotext -f "$pagine" -l "$pagine" "$f" - | tr -s '\n' ' ')
    case $ultima in *Schema*|*Tavola*) ;; *) nota "$1: l'ultima pagina non è lo schema collegato"; esito=1 ;; esac
}

prova_avvia "$bin/esempi/Esempio.DTP"
nota "memoria all'apertura dell'esempio: $(picco)"
stampa_due_copie esempio
nota "memoria dopo la stampa dell'esempio: $(picco)"
controlla esempio 12
pdftoppm -r 30 -png "$HOME/esempio.pdf" "$tmp/pagina"
montage "$tmp"/pagina-*.png -tile 8x -geometry +4+4 "$foto/3-pagine-esempio.png"
nota "foto 3-pagine-esempio.png"
kill "$pid_app"
wait "$pid_app" 2>/dev/null || true
pid_app=

sleep 2
prova_avvia "$lungo"
nota "memoria all'apertura del documento con 10.000 articoli: $(picco)"
stampa_due_copie articoli
nota "memoria dopo la stampa di 10.000 articoli: $(picco)"
controlla articoli 282
pdftoppm -r 30 -png -f 1 -l 6 "$HOME/articoli.pdf" "$tmp/lunga"
pdftoppm -r 30 -png -f 280 -l 285 "$HOME/articoli.pdf" "$tmp/lunga"
montage "$tmp"/lunga-*.png -tile 6x -geometry +4+4 "$foto/4-pagine-articoli.png"
nota "foto 4-pagine-articoli.png"
exit $esito
