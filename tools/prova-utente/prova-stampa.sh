#!/bin/sh
# The user trial of printing and linked files: the real program in a virtual
# X window, driven by keyboard and mouse. It fills a declaration, links two
# PDF drawings with "Aggiungi PDF...", drags a third from a file manager
# stand-in (trascina.cpp, built here), prints two copies, leafs through the
# preview and saves the PDF from it; then it checks the saved file with
# pdfinfo and pdftotext and that the temporary folder holds only
# "QUARVOATTESTA.PDF". Exit status 0 when all is there, 1 when something is
# missing, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-stampa.sh [build folder] [folder for the pictures]
#
# Needs: xvfb (xvfb-run), xdotool, openbox, imagemagick (import),
# poppler-utils, ghostscript (ps2pdf, for the drawings), g++ and Qt's
# development files. A manual tool: CI does not run it. Click positions are
# those of the window at 1045 x 580 placed by openbox on a 1280 x 800 screen.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-stampa}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac

manca=
for c in xvfb-run xdotool openbox import pdfinfo pdftotext ps2pdf g++ pkg-config; do
    command -v "$c" >/dev/null 2>&1 || manca="$manca $c"
done
if [ -n "$manca" ]; then
    echo "prova-stampa: mancano i programmi:$manca" >&2
    exit 2
fi
[ -x "$bin/QuarvoAttesta" ] || { echo "prova-stampa: manca $bin/QuarvoAttesta (compilare prima)" >&2; exit 2; }

if [ -z "${PROVA_UTENTE_X:-}" ]; then
    exec env PROVA_UTENTE_X=1 xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$build" "$foto"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/prova-stampa.XXXXXX")
mkdir -p "$tmp/home/Disegni" "$tmp/config" "$tmp/tmp" "$tmp/run" "$tmp/programma" "$foto"
chmod 700 "$tmp/run"
for f in "$bin"/*; do
    if [ -d "$f" ] || [ ! -x "$f" ]; then cp -r "$f" "$tmp/programma/"; fi
done
g++ -std=c++20 -fPIC -O1 "$qui/tools/prova-utente/trascina.cpp" -o "$tmp/trascina" \
    $(pkg-config --cflags --libs Qt6Widgets) || { echo "prova-stampa: trascina.cpp non si compila" >&2; exit 2; }

# Three drawings of two pages each, as a CAD program would export them.
for n in schema_unifilare Planimetria_piano_terra Quadro_generale; do
    titolo=$(echo "$n" | tr '_' ' ')
    printf '%%!PS\n/Helvetica findfont 28 scalefont setfont\n72 700 moveto (%s) show\n2 setlinewidth 72 72 moveto 520 72 lineto 520 650 lineto 72 650 lineto closepath stroke\n100 100 moveto 480 600 lineto stroke\nshowpage\n/Helvetica findfont 28 scalefont setfont 72 700 moveto (%s pagina 2) show showpage\n' \
        "$titolo" "$titolo" >"$tmp/disegno.ps"
    ps2pdf "$tmp/disegno.ps" "$tmp/home/Disegni/$n.pdf"
done

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" TMPDIR="$tmp/tmp" XDG_RUNTIME_DIR="$tmp/run"
export ATTESTA_PROGRAM_DIR="$tmp/programma" ATTESTA_PDF_VIEWER=
unset QT_QPA_PLATFORM
registro=$foto/prova.log
: >"$registro"

pid_wm=
pid_app=
pid_fm=
fine() {
    [ -n "$pid_fm" ] && kill "$pid_fm" 2>/dev/null || true
    [ -n "$pid_app" ] && kill "$pid_app" 2>/dev/null || true
    [ -n "$pid_wm" ] && kill "$pid_wm" 2>/dev/null || true
    rm -rf "$tmp"
}
trap fine EXIT

openbox >/dev/null 2>&1 &
pid_wm=$!
sleep 1

nota() { echo "prova-stampa: $*" | tee -a "$registro"; }
guasto() { nota "ERRORE: $*"; import -window root "$foto/errore.png" 2>/dev/null || true; exit 2; }
attendi() { timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
DY=20 # the menu bar above the pages: positions are those of the page area
clic() { xdotool mousemove --window "$W" "$1" $(($2 + DY)) click 1; sleep 0.3; }
scrivi() { xdotool type --delay 15 "$1"; sleep 0.2; }
tasto() { xdotool key "$@"; sleep 0.2; }
foto() { sleep 0.5; import -window root "$foto/$1.png"; nota "foto $1.png"; }
nel_dialogo() {
    D=$(attendi "^$1\$") || true
    [ -n "$D" ] || guasto "il dialogo \"$1\" non compare"
    sleep 0.5
    scrivi "$2"
    tasto Return
    sleep 1.5
}

"$bin/QuarvoAttesta" >>"$registro" 2>&1 &
pid_app=$!
W=$(attendi "Quarvo Attesta\$") || true
[ -n "$W" ] && xdotool windowsize "$W" 1045 622 && sleep 0.3
[ -n "$W" ] || guasto "la finestra del programma non compare"
xdotool windowactivate --sync "$W"
sleep 0.5
tasto Return # "Nuova dichiarazione" on the start page
sleep 1

# Cover page and declaration, as in prova.sh.
clic 558 84 # "(Riferimento)"
scrivi "Pratica 42/2026"
clic 500 243 # "Nominativo"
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
tasto space
clic 128 570 # tab "Dichiarazione di conformità"
clic 700 141 # "Il sottoscritto"
scrivi "Luigi Bianchi";                   tasto Tab
scrivi "Bianchi Impianti Srl";            tasto Tab
scrivi "impianti elettrici"
clic 700 421 # "esecutrice dell'impianto"
scrivi "impianto elettrico dell'appartamento"
clic 279 518 # "Ampliamento"

# Two drawings with "Aggiungi PDF...", one dragged from the file manager.
clic 980 570 # tab "Link esterni"
clic 50 77
nel_dialogo "Aggiungi PDF" "$HOME/Disegni/schema_unifilare.pdf"
clic 50 77
nel_dialogo "Aggiungi PDF" "$HOME/Disegni/Planimetria_piano_terra.pdf"
"$tmp/trascina" "$HOME/Disegni/Quadro_generale.pdf" >>"$registro" 2>&1 &
pid_fm=$!
S=$(attendi "^File manager\$") || true
[ -n "$S" ] || guasto "il file manager di prova non compare"
xdotool windowmove --sync "$S" 1000 725
sleep 0.5
xdotool mousemove 1100 760 mousedown 1
for p in "1090 740" "1000 600" "800 500" "650 420" "640 400"; do
    xdotool mousemove $p
    sleep 0.3
done
xdotool mouseup 1
sleep 1.5
foto 1-link-esterni

# Two copies: "Committente" and "Comune".
xdotool windowactivate --sync "$W"
tasto ctrl+p # "Stampa..."
# The check before printing may list what is missing: print all the same.
C=$(attendi "Stampa" 5) || true
if [ -n "$C" ]; then
    nota "il controllo prima della stampa segnala qualcosa: stampa comunque"
    xdotool mousemove --window "$C" 772 368 click 1
fi
D=$(attendi "^Opzioni di stampa\$") || true
[ -n "$D" ] || guasto "le opzioni di stampa non compaiono"
sleep 0.5
xdotool mousemove --window "$D" 31 51 click 1
xdotool mousemove --window "$D" 31 68 click 1
foto 2-opzioni-di-stampa
xdotool mousemove --window "$D" 391 227 click 1
A=$(attendi "Anteprima\$" 60) || true
[ -n "$A" ] || guasto "l'anteprima non compare"
sleep 1
foto 3-anteprima
xdotool windowactivate --sync "$A"
tasto Next
tasto Next
foto 4-anteprima-pagina-3
pezzi=$(ls -A "$XDG_RUNTIME_DIR/quarvo-attesta" | wc -l)
nota "file temporanei con l'anteprima aperta: $pezzi"
tasto ctrl+s
nel_dialogo "Salva PDF" ""
xdotool windowactivate --sync "$A"
tasto alt+F4
sleep 1

esito=0
salvato="$HOME/Pratica 42-2026.pdf"
if [ -f "$salvato" ]; then
    pagine=$(pdfinfo "$salvato" | awk '/^Pages:/ {print $2}')
    nota "salvato $salvato, $pagine pagine"
    testo=$(pdftotext "$salvato" -)
    for atteso in "Mario Rossi" "Luigi Bianchi" "Schema unifilare" "Planimetria piano terra" "Quadro generale"; do
        n=$(printf '%s\n' "$testo" | grep -ci "$atteso" || true)
        nota "\"$atteso\": $n volte"
        [ "$n" -ge 2 ] || esito=1
    done
else
    nota "il PDF salvato manca"
    esito=1
fi
rimasti=$(ls -A "$XDG_RUNTIME_DIR/quarvo-attesta")
nota "cartella temporanea dopo la chiusura dell'anteprima: $rimasti"
[ "$rimasti" = "QUARVOATTESTA.PDF" ] || esito=1
exit $esito
