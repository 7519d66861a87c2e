#!/bin/sh
# One document in one tab, and a file changed behind the program's back.
# A new user starts the program with two documents, then opens the first
# again three ways: Ctrl+O (through a link on the desktop), the recent list
# of the File menu, and a second start "QuarvoAttesta ./Pratica1.DTP" from
# the document's folder. Each time the tab that is already open comes to the
# front and no second tab appears. Then the file is changed from the shell
# and Ctrl+S asks "Il file ... è stato modificato da un altro programma...":
# Escape ("Annulla") leaves the other program's file alone, Enter ("Salva
# come...") saves under a new name. Exit status 0 when everything went as a
# user expects, 1 when something did not, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-unascheda.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import). A manual tool: CI
# does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-unascheda
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-unascheda}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
ok() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }
# The title of the active window says which document is in front.
davanti() {
    for _ in $(seq 20); do
        t=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
        [ "$t" = "$1 – Quarvo Attesta" ] && { ok "$2"; return; }
        sleep 0.5
    done
    difetto "$2: davanti c'è «$t»"
}
# The program's windows (main and floating) and the documents it shows.
finestre() { xdotool search --onlyvisible --name " – Quarvo Attesta\$" 2>/dev/null | wc -l; }

cartella=$HOME/Pratiche
mkdir -p "$cartella" "$HOME/Scrivania"
doc=$cartella/Pratica1.DTP
cp "$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP" "$doc"
cp "$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP" "$cartella/Altro.DTP"
ln -s "$doc" "$HOME/Scrivania/Pratica1 (collegamento).DTP"
originale=$tmp/originale.DTP
cp "$doc" "$originale"

prova_avvia "$doc" "$cartella/Altro.DTP"
davanti "Altro.DTP" "all'avvio l'ultimo documento è davanti"
foto 1-due-documenti

# --- Ctrl+O, through the link on the desktop ----------------------------------
tasto ctrl+o
D=$(attendi "Apri documento") || true
[ -n "$D" ] || guasto "il dialogo di apertura non compare"
scrivi "$HOME/Scrivania/Pratica1 (collegamento).DTP"
tasto Return
sleep 1.5
davanti "Pratica1.DTP" "Ctrl+O su un collegamento porta davanti la scheda già aperta"
foto 2-ctrl-o-stessa-scheda

# Altro in front again, by the same route.
tasto ctrl+o
attendi "Apri documento" >/dev/null || guasto "il dialogo di apertura non compare"
scrivi "$cartella/Altro.DTP"
tasto Return
sleep 1.5
davanti "Altro.DTP" "Ctrl+O su Altro.DTP torna alla sua scheda"

# --- the recent list of the File menu ---------------------------------------------
tasto alt+f
sleep 0.5
tasto r
sleep 0.5
foto 3-documenti-recenti
# The newest first: Altro.DTP is 1, Pratica1.DTP 2 (a document brought to
# the front by an open counts as used).
tasto 2
sleep 1.5
davanti "Pratica1.DTP" "i documenti recenti portano davanti la scheda già aperta"
foto 4-recenti-stessa-scheda

tasto ctrl+o
attendi "Apri documento" >/dev/null || guasto "il dialogo di apertura non compare"
scrivi "$cartella/Altro.DTP"
tasto Return
sleep 1.5

# --- a second start with a relative path ----------------------------------------
(cd "$cartella" && "$bin/QuarvoAttesta" ./Pratica1.DTP >>"$registro" 2>&1) && ok "il secondo avvio consegna ed esce" ||
    difetto "il secondo avvio esce con errore"
sleep 1.5
davanti "Pratica1.DTP" "un secondo avvio porta davanti la scheda già aperta"
[ "$(finestre)" -eq 1 ] && ok "una sola finestra del programma" || difetto "$(finestre) finestre del programma"
foto 5-secondo-avvio-stessa-scheda

# Two tabs in all: closing two leaves the start page.
tasto ctrl+w
sleep 1
davanti "Altro.DTP" "chiusa Pratica1.DTP resta Altro.DTP"
tasto ctrl+w
sleep 1
if attendi "Quarvo Attesta" 5 >/dev/null; then ok "due schede in tutto: dopo due chiusure la pagina iniziale"; else
    difetto "dopo due chiusure restano schede"
fi
foto 6-pagina-iniziale

# --- the file changes on disk while it is open --------------------------------------
# Enter on the start page makes a new declaration: the newest recent
# document, Pratica1.DTP, is the first row of the list, chosen with the mouse.
clic 258 260
tasto Return
davanti "Pratica1.DTP" "riaperto dalla pagina iniziale"
printf '\n<!-- riscritto da un programma di sincronizzazione -->\n' >>"$doc"
cp "$doc" "$tmp/cambiato.DTP"
nota "il file è cambiato sul disco"
tasto ctrl+s
Q=$(attendi "File modificato" 10) || true
if [ -n "$Q" ]; then
    ok "Ctrl+S chiede prima di sovrascrivere"
    foto 7-domanda-file-modificato
    tasto Escape # "Annulla"
    sleep 1
    cmp -s "$doc" "$tmp/cambiato.DTP" && ok "Annulla lascia il file dell'altro programma" ||
        difetto "Annulla ha scritto il file"
    tasto ctrl+s
    attendi "File modificato" 10 >/dev/null || difetto "la seconda volta non chiede"
    tasto Return # "Salva come...", the default
    S=$(attendi "File documento Quarvo_Attesta") || true
    if [ -n "$S" ]; then
        foto 8-salva-come
        # The dialog proposes the file itself: another name instead.
        tasto ctrl+a
        scrivi "$cartella/Pratica1 mia.DTP"
        tasto Return
        sleep 1.5
        [ -f "$cartella/Pratica1 mia.DTP" ] && ok "\"Salva come...\" salva con un altro nome" ||
            difetto "\"Salva come...\" non ha salvato"
        cmp -s "$doc" "$tmp/cambiato.DTP" && ok "il file dell'altro programma è intatto" ||
            difetto "il file dell'altro programma è stato toccato"
        davanti "Pratica1 mia.DTP" "la scheda mostra il nuovo nome"
        foto 9-salvato-come
    else
        difetto "\"Salva come...\" non mostra il dialogo"
    fi
else
    difetto "Ctrl+S sovrascrive senza chiedere"
    foto 7-errore
fi
cmp -s "$originale" "$cartella/Altro.DTP" && ok "Altro.DTP non è stato toccato" || difetto "Altro.DTP è cambiato"

tasto ctrl+q
sleep 1
tasto alt+s
sleep 1
[ $esito -eq 0 ] && nota "RIUSCITA: foto e registro in $foto" || nota "NON RIUSCITA: vedere $registro"
exit $esito
