#!/bin/sh
# The user trial: the real program in a real (virtual) X window, driven only
# by keyboard and mouse events, as a new user would use it. It fills part of
# the cover and of the declaration of conformity, saves through the save
# dialog, closes the program from the window's close button, starts it again,
# opens the file with Ctrl+A and saves a copy; then it checks both files with
# attesta-cli dump. Exit status 0 when every typed value is back, 1 when one
# is missing, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova.sh [build folder] [folder for the pictures]
#
# With PROVA_INSTALLATA=PREFIX the program installed there by
# `cmake --install build --prefix PREFIX` is tried instead, with its folder
# mounted read-only (as for a user who cannot write where it is installed);
# the trial then also checks that the company data went to the user's folder
# and that nothing was written beside the program. Needs root (unshare).
#
# Needs (not installed here): xvfb (xvfb-run), xdotool, openbox (a window
# manager, for the close button and Alt+F4), imagemagick (import), python3.
# A manual tool: CI does not run it. The click positions are those of the
# window at 1045 x 580; move them when the pages change.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-utente
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-utente}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac

. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import python3
[ -x "$bin/attesta-cli" ] || { echo "prova-utente: manca $bin/attesta-cli (compilare prima)" >&2; exit 2; }

if [ -n "${PROVA_INSTALLATA:-}" ]; then
    bin=$PROVA_INSTALLATA/lib/quarvo-attesta
    [ -x "$bin/QuarvoAttesta" ] || { echo "prova-utente: manca $bin/QuarvoAttesta (cmake --install)" >&2; exit 2; }
    if [ -z "${PROVA_UTENTE_RO:-}" ]; then
        exec env PROVA_UTENTE_RO=1 unshare -m sh -c \
            'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec sh "$2" "$3" "$4"' \
            sh "$bin" "$0" "$build" "$foto"
    fi
fi

prova_in_x "$build" "$foto"

# --- a fresh user and a fresh program folder --------------------------------
prova_utente_nuovo
[ -z "${PROVA_INSTALLATA:-}" ] || ls -la "$bin" >"$tmp/programma-prima.txt"

# Scrolls the page under the mouse to its end.
in_fondo() {
    xdotool mousemove --window "$W" 12 $((300 + DY))
    for _ in $(seq 40); do xdotool click 5; done
    sleep 0.3
}

# Asks the window to close (Alt+F4 of the window manager) and answers the
# exit question with "Sì"; any save question afterwards is a finding, and is
# answered "No".
esci() {
    xdotool windowactivate --sync "$W"
    tasto alt+F4
    [ -n "$(attendi Conferma 10)" ] || guasto "nessuna domanda all'uscita"
    tasto alt+s
    for _ in 1 2 3; do
        sleep 1
        kill -0 "$pid_app" 2>/dev/null || break
        if [ -n "$(attendi Conferma 2)" ]; then
            nota "domanda di salvataggio inattesa all'uscita: risposto No"
            foto domanda-inattesa
            tasto alt+n
        fi
    done
    wait "$pid_app" 2>/dev/null || true
    pid_app=
}

# Types a file name into the file dialog that is up and confirms it.
nel_dialogo() {
    D=$(attendi "File documento Quarvo_Attesta") || true
    [ -n "$D" ] || guasto "il dialogo dei file non compare"
    sleep 0.5
    tasto ctrl+a # in place of a proposed name
    scrivi "$1"
    tasto Return
    sleep 1.5
}

# --- first session: fill in, save, close -------------------------------------
nota "avvio"
prova_avvia

# Cover page: the client and what the papers are about, then the box of the
# declaration of conformity; one field after the other with Tab.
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
tasto space # "Dichiarazione di conformità" among the attached documents
foto 1-frontespizio-compilato

# Declaration of conformity: the firm, a kind of work, the date.
clic 128 570 # tab "Dichiarazione di conformità"
clic 700 141 # "Il sottoscritto"
scrivi "Luigi Bianchi";                   tasto Tab
scrivi "Bianchi Impianti Srl";            tasto Tab
scrivi "impianti elettrici";              tasto Tab
clic 290 518 # "Ampliamento"
in_fondo
clic 190 501 # "Data"
tasto ctrl+a
scrivi "01/12/2026";                      tasto Tab
scrivi "Ing. Paolo Verdi";                tasto Tab
scrivi "Luigi Bianchi"
foto 2-conformita-compilata

clic 110 47 # "Salva"
nel_dialogo "Impianto Rossi" # no folder: the dialog's own, the user's home
file=$HOME/"Impianto Rossi.DTP"
[ -f "$file" ] || guasto "il file non è stato salvato in $HOME"
nota "salvato $file"
esci
nota "programma chiuso"

# --- second session: open with Ctrl+A, look, save a copy ----------------------
prova_avvia
tasto ctrl+a
nel_dialogo "$file"
foto 3-frontespizio-riaperto
clic 128 570
in_fondo
foto 4-conformita-riaperta
clic 205 47 # "Salva come"
nel_dialogo "$HOME/Impianto Rossi copia"
copia=$HOME/"Impianto Rossi copia.DTP"
[ -f "$copia" ] || guasto "la copia non è stata salvata"
esci

# --- the files hold what was typed -------------------------------------------
esito=0
for f in "$file" "$copia"; do
    "$bin/attesta-cli" dump "$f" >"$tmp/dump.json" || guasto "attesta-cli dump $f non riesce"
    cp "$tmp/dump.json" "$foto/$(basename "$f" .DTP).json"
    python3 - "$tmp/dump.json" "$(basename "$f")" >>"$registro" <<'EOF' || esito=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
tabelle = {t["name"]: t["records"] for t in doc["tables"]}
attesi = {
    "TFrontespizio": {"Committente": "Mario Rossi", "Indirizzo": "Via Roma 1", "CAP": "00184",
                      "Citta": "Roma", "Comune": "Roma", "Oggetto": "Impianto elettrico",
                      "Oggetto1": "appartamento al piano terra", "DescrLavori": "Rifacimento impianto",
                      "ZonaLavori": "Piano terra, scala B",
                      "TipoDocumento": "Dichiarazione di conformità",
                      "DichiarazioneDiConformita": True},
    "TAttesta": {"Sottoscritto": "Luigi Bianchi", "RagioneSociale": "Bianchi Impianti Srl",
                 "Settore": "impianti elettrici", "Ampliamento": True,
                 "Data": "2026-12-01", "Responsabile": "Ing. Paolo Verdi", "Dichiarante": "Luigi Bianchi"},
}
mancanti = 0
for tabella, campi in attesi.items():
    record = (tabelle.get(tabella) or [{}])[0]
    for campo, valore in campi.items():
        if record.get(campo) != valore:
            print(f"prova-utente: {sys.argv[2]}: {tabella}.{campo} = {record.get(campo)!r}, atteso {valore!r}")
            mancanti += 1
if doc.get("messages"):
    print(f"prova-utente: {sys.argv[2]}: messaggi all'apertura: {doc['messages']}")
print(f"prova-utente: {sys.argv[2]}: {'tutto a posto' if not mancanti else str(mancanti) + ' valori mancanti'}")
sys.exit(1 if mancanti else 0)
EOF
done
if [ -n "${PROVA_INSTALLATA:-}" ]; then
    ls -la "$bin" >"$tmp/programma-dopo.txt"
    cmp -s "$tmp/programma-prima.txt" "$tmp/programma-dopo.txt" ||
        { nota "la cartella del programma è cambiata"; diff "$tmp/programma-prima.txt" "$tmp/programma-dopo.txt" >>"$registro"; esito=1; }
    grep -q "Bianchi Impianti Srl" "$XDG_CONFIG_HOME/Quarvo/QuarvoAttesta.ini" 2>/dev/null ||
        { nota "i dati della ditta non sono nella cartella dell'utente"; esito=1; }
    nota "cartella del programma in sola lettura: dati della ditta in $XDG_CONFIG_HOME/Quarvo"
fi
grep '^prova-utente:' "$registro" | tail -n 2
[ $esito -eq 0 ] && nota "RIUSCITA: foto e registro in $foto" || nota "NON RIUSCITA: vedere $registro"
exit $esito
