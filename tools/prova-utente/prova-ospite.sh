#!/bin/sh
# The user trial of the exchange with Quarvo and of the material lists: the
# host's stand-in with the example replies of data/esempi/ospite, the real
# program under a virtual X server, driven only by mouse and keyboard.
# "Recupera da Quarvo" on the cover, the materials and the declaration, the
# standards wizard, then a wholesaler's order exported by a spreadsheet as
# CSV (semicolons, Windows-1252) through "Importa materiali...". The result
# is saved and checked with attesta-cli dump. Exit 0 when every step left
# its data, 1 when one did not, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-ospite.sh [build folder] [folder for the pictures]
#
# Needs: xvfb, xdotool, openbox, imagemagick, gnumeric (ssconvert), python3.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-ospite}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac

for c in xvfb-run xdotool openbox import ssconvert python3; do
    command -v "$c" >/dev/null 2>&1 || { echo "prova-ospite: manca $c" >&2; exit 2; }
done
for f in "$bin/QuarvoAttesta" "$bin/attesta-cli" "$bin/quarvo-ospite"; do
    [ -x "$f" ] || { echo "prova-ospite: manca $f (compilare prima)" >&2; exit 2; }
done
if [ -z "${PROVA_OSPITE_X:-}" ]; then
    exec env PROVA_OSPITE_X=1 xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$build" "$foto"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/prova-ospite.XXXXXX")
mkdir -p "$tmp/home" "$tmp/config" "$tmp/tmp" "$tmp/run" "$tmp/programma" "$foto"
chmod 700 "$tmp/run"
for f in "$bin"/*; do
    if [ -d "$f" ] || [ ! -x "$f" ]; then cp -r "$f" "$tmp/programma/"; fi
done
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" TMPDIR="$tmp/tmp" XDG_RUNTIME_DIR="$tmp/run"
export ATTESTA_PROGRAM_DIR="$tmp/programma"
unset QT_QPA_PLATFORM
registro=$foto/prova.log
: >"$registro"

pid_wm= pid_ospite= pid_app=
fine() {
    for p in $pid_app $pid_ospite $pid_wm; do kill "$p" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap fine EXIT

nota() { echo "prova-ospite: $*" | tee -a "$registro"; }
guasto() { nota "ERRORE: $*"; import -window root "$foto/errore.png" 2>/dev/null || true; exit 2; }
attendi() { timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
DY=20 # the menu bar above the pages: positions are those of the page area
clic() { xdotool mousemove --window "$W" "$1" $(($2 + DY)) click 1; sleep 0.4; }
rotella() { xdotool mousemove --window "$W" 500 $((380 + DY)); for _ in $(seq "$2"); do xdotool click "$1"; done; sleep 0.3; }
foto() { sleep 0.6; import -window root "$foto/$1.png"; nota "foto $1.png"; }
si() { [ -n "$(attendi Conferma 10)" ] || guasto "nessuna domanda di conferma"; xdotool key alt+s; sleep 1.5; }
richiesta() { # Documento > "Recupera da Quarvo" on the current page, answered "Sì"
    xdotool windowactivate --sync "$W"
    xdotool key alt+d
    sleep 0.4
    xdotool key r
    si
}

openbox >/dev/null 2>&1 &
pid_wm=$!
"$bin/quarvo-ospite" "$ATTESTA_PROGRAM_DIR/esempi/ospite" >"$foto/ospite.log" 2>&1 &
pid_ospite=$!
sleep 1
grep -q pronto "$foto/ospite.log" || guasto "il sostituto di Quarvo non parte"
"$bin/QuarvoAttesta" >>"$registro" 2>&1 &
pid_app=$!
W=$(attendi ".*Quarvo Attesta") || true
[ -n "$W" ] && xdotool windowsize "$W" 1045 622 && sleep 0.3
[ -n "$W" ] || guasto "la finestra del programma non compare"
xdotool windowactivate --sync "$W"
sleep 0.5
xdotool key Return # "Nuova dichiarazione" on the start page
sleep 1

nota "frontespizio da Quarvo"
richiesta
foto 1-recupera-frontespizio
nota "materiali da Quarvo"
clic 366 570 # the tab "Tipologie dei materiali"
richiesta
# The articles the catalogue cannot take are named in a message.
M=$(attendi "Quarvo Attesta" 10) || true
[ -n "$M" ] || guasto "nessun messaggio sugli articoli scartati"
foto 2-recupera-materiali
xdotool windowactivate --sync "$M" key Return
sleep 0.5
nota "dichiarazione da Quarvo"
clic 32 570
rotella 4 30
clic 482 243 # "Nominativo"; the box is the eleventh stop of the keyboard from there, past "Tipo documento"
xdotool key --delay 150 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool key space; sleep 0.3 # "Dichiarazione di conformità" among the attached documents
clic 128 570
richiesta
foto 3-recupera-dichiarazione
nota "procedura guidata delle norme"
rotella 5 6
clic 994 430 # the button beside "Seguito la norma tecnica applicabile all'impiego (3)"
[ -n "$(attendi "Wizard norme" 10)" ] || guasto "la procedura guidata non compare"
foto 4-wizard-pagina1
xdotool key Return
foto 5-wizard-pagina2
xdotool key Return
sleep 0.5
foto 6-norme-scelte

nota "lista di materiali da un foglio di calcolo"
printf '%s\n' "Codice,Descrizione,Tipologia,Costruttore,Quantità,Prezzo unitario" \
    "S201-C10,Magnetotermico 1P+N C10,INTMT,ABB,4,11.90" \
    "F202A-40/0.03,Differenziale puro 2P 40A 30mA tipo A,INTDIF,ABB,2,48.00" \
    "AM5440,Presa schuko 2P+T 16A,PRESA,BTicino,12,4.10" \
    "GW44206,Cassetta di derivazione 150x110,SCATOLADER,Gewiss,5,3.20" >"$tmp/ordine.csv"
ssconvert "$tmp/ordine.csv" "$tmp/ordine.xls" >/dev/null 2>&1
ssconvert -T Gnumeric_stf:stf_assistant -O 'separator=; charset=windows-1252' "$tmp/ordine.xls" \
    "$HOME/Ordine grossista.csv" >/dev/null 2>&1
clic 366 570 # the tab "Tipologie dei materiali"
clic 73 86 # "Importa materiali..."
[ -n "$(attendi "Importa materiali" 10)" ] || guasto "il dialogo dei file non compare"
sleep 0.5
xdotool type --delay 15 "Ordine grossista.csv"
xdotool key Return
sleep 1.5
foto 7-anteprima-materiali
xdotool key Return # "Aggiungi"
sleep 1.5
xdotool key alt+s # "Aggiungere 4 articoli all'elenco dei materiali?" Sì
sleep 1.5
foto 8-materiali-importati

nota "salvataggio"
clic 110 47
[ -n "$(attendi "File documento Quarvo_Attesta" 10)" ] || guasto "il dialogo di salvataggio non compare"
sleep 0.5
xdotool key ctrl+a # in place of the proposed name
xdotool type --delay 15 "Condominio"
xdotool key Return
sleep 1.5
file=$HOME/Condominio.DTP
[ -f "$file" ] || guasto "il documento non è stato salvato"
"$bin/attesta-cli" dump "$file" >"$foto/Condominio.json"
esito=0
python3 - "$foto/Condominio.json" >>"$registro" <<'PY' || esito=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
t = {x["name"]: x["records"] for x in doc["tables"]}
errori = []
def verifica(cosa, ok):
    print(("ok      " if ok else "MANCA   ") + cosa)
    if not ok: errori.append(cosa)
verifica("frontespizio: Riferimento", t["TFrontespizio"][0]["Riferimento"] == "Progetto Q-2026-041")
verifica("dichiarazione: Comune e Civile", t["TAttesta"][0]["Comune"] == "Sesto Fiorentino" and t["TAttesta"][0]["Civile"])
verifica("dichiarazione: norme dalla procedura guidata", t["TAttesta"][0]["DescrNorme"].startswith("CEI 64-8;"))
descr = [a["Descrizione"] for a in t["TArticoliNota"]]
# The list from the file is added after the articles Quarvo sent.
verifica("materiali dal CSV completati dal catalogo", descr[-4:] == ["Interruttore magnetotermico modulare",
         "Interruttore differenziale puro", "Presa a spina per uso domestico", "Scatola o cassetta di derivazione"])
sys.exit(1 if errori else 0)
PY
nota "richieste ricevute dal sostituto: $(grep -c richiesta "$foto/ospite.log")"
[ $esito -eq 0 ] && nota "tutto a posto" || nota "qualcosa manca: vedi $registro"
exit $esito
