#!/bin/sh
# User trial of hostile files in a shared folder. Two users share one
# folder; the colleague plants a pipe (FIFO) where the lock file of a
# document goes. The first user opens the document: the window must not
# freeze, and asks "Documento in uso" naming the lock file that cannot be
# read; "Apri comunque" opens it. The colleague then puts a pipe in place of
# the lock again, and "Salva" must ask at once instead of freezing. Last, the
# practice is exported with attesta-cli and a second export is killed at the
# step that puts it in place and while it writes its files: the folder must
# hold one whole export every time ("sha256sum -c indice.txt"), and the next
# export leaves no hidden staging folder behind.
# Exit status 0 when every step showed what it should, 1 when one did not,
# 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-ostili.sh [build folder] [folder for the pictures]
#
# Needs xvfb (xvfb-run), xdotool, openbox, imagemagick (import), strace;
# run as root for a real second user (useradd, runuser).
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-ostili
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-ostili}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import strace sha256sum
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
trovato() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }

condivisa=$tmp/condivisa
mkdir -p "$condivisa"
chmod 1777 "$tmp"
chmod 777 "$condivisa" # a shared folder without the sticky bit: anyone replaces anything
doc="$condivisa/Impianto Rossi.DTP"
cp "$bin/esempi/Esempio.DTP" "$doc"
chmod 666 "$doc"
blocco="$condivisa/.~lock.Impianto Rossi.DTP#"

# The colleague: a real second user when the trial runs as root.
collega=
if [ "$(id -u)" = 0 ] && command -v useradd >/dev/null 2>&1; then
    collega=collega$$
    useradd -M -c "Anna Colleghi" "$collega"
    come_collega() { runuser -u "$collega" -- "$@"; }
    nota "il collega è l'utente $collega"
else
    come_collega() { "$@"; }
    nota "il collega è lo stesso utente"
fi
fine_ostili() {
    prova_fine
    [ -n "$collega" ] && userdel "$collega" 2>/dev/null || true
}
trap fine_ostili EXIT

# --- the pipe at the lock's name, on open ----------------------------------------
come_collega mkfifo "$blocco"
nota "il collega ha messo una FIFO al posto del blocco: $(ls -l "$blocco")"
inizio=$(date +%s)
"$bin/QuarvoAttesta" "$doc" >>"$registro" 2>&1 &
pid_app=$!
Q=$(attendi "Documento in uso" 20) || true
if [ -n "$Q" ]; then
    trovato "la domanda compare dopo $(($(date +%s) - inizio)) s, la finestra non è bloccata"
    foto 1-blocco-fifo-domanda
    xdotool windowactivate --sync "$Q" 2>/dev/null || true
    # "Apri comunque": one Tab from the default "Apri in sola lettura".
    tasto Tab
    tasto space
else
    difetto "nessuna domanda sul blocco illeggibile (finestra bloccata?)"
    foto errore-apertura
fi
W=$(attendi ".*Quarvo Attesta" 20) || true
for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do nota "finestra: $(xdotool getwindowname "$w")"; done
[ -n "$W" ] && trovato "il documento è aperto" || guasto "la finestra del documento non compare"
xdotool windowsize "$W" 1045 $((580 + DY + 22))
xdotool windowactivate --sync "$W"
foto 2-aperto-comunque
[ -f "$blocco" ] && grep -q ",$pid_app," "$blocco" && trovato "\"Apri comunque\" ha preso il blocco al posto della FIFO" ||
    difetto "il blocco non è nostro dopo \"Apri comunque\""

# --- a pipe again, on save ---------------------------------------------------------
come_collega sh -c 'rm -f "$1" && mkfifo "$1"' sh "$blocco"
clic 300 120 # into the cover page
tasto ctrl+s
Q=$(attendi "Conferma" 10) || true
if [ -n "$Q" ]; then
    trovato "\"Salva\" chiede subito (blocco diventato illeggibile)"
    foto 3-salva-con-fifo
    tasto Escape
else
    difetto "nessuna domanda a \"Salva\" con la FIFO al posto del blocco"
    foto errore-salva
fi
sleep 1
xdotool search --name ".*Quarvo Attesta" >/dev/null 2>&1 && kill -0 "$pid_app" 2>/dev/null &&
    trovato "la finestra risponde ancora" || difetto "il programma non risponde più"
tasto ctrl+q
sleep 2
kill "$pid_app" 2>/dev/null || true
pid_app=
[ -p "$blocco" ] && trovato "chiudendo, la FIFO del collega resta dov'è" || difetto "la FIFO del collega è sparita"

# --- an export killed on the way -----------------------------------------------------
pratica="$condivisa/Impianto Rossi - pratica"
export QT_QPA_PLATFORM=offscreen
intera() { (cd "$pratica" && sha256sum -c --quiet indice.txt) >>"$registro" 2>&1; }
"$bin/attesta-cli" esporta "$doc" --cartella "$pratica" >>"$registro" 2>&1 || difetto "prima esportazione"
intera && trovato "prima esportazione intera" || difetto "prima esportazione non intera"
prima=$(sha256sum "$pratica/indice.txt")
for colpo in renameat2:when=1 linkat:when=4 unlink:when=3 rmdir:when=1; do
    chiamata=${colpo%%:*}
    quando=${colpo#*:}
    strace -f -qq -o /dev/null -e "inject=$chiamata:signal=KILL:$quando" \
        "$bin/attesta-cli" esporta "$doc" --cartella "$pratica" >>"$registro" 2>&1 && stato=0 || stato=$?
    avanzi=$(ls -a "$condivisa" | grep -c '^\.esportazione-' || true)
    if intera; then
        if [ "$(sha256sum "$pratica/indice.txt")" = "$prima" ]; then quale=precedente; else quale=nuova; fi
        trovato "uccisa a $chiamata ($quando, uscita $stato): la cartella ha l'esportazione $quale intera; cartelle nascoste rimaste: $avanzi"
    else
        difetto "uccisa a $chiamata ($quando): la cartella non è un'esportazione intera"
    fi
    prima=$(sha256sum "$pratica/indice.txt")
done
ls -la "$condivisa" >"$foto/cartella-condivisa-dopo-le-uccisioni.txt"
"$bin/attesta-cli" esporta "$doc" --cartella "$pratica" >>"$registro" 2>&1 || difetto "esportazione dopo le uccisioni"
intera && trovato "l'esportazione successiva è intera" || difetto "l'esportazione successiva non è intera"
[ "$(ls -a "$condivisa" | grep -c '^\.esportazione-' || true)" = 0 ] &&
    trovato "nessuna cartella nascosta rimasta dopo l'esportazione successiva" || difetto "restano cartelle nascoste"
ls -la "$condivisa" "$pratica" >"$foto/cartella-condivisa-alla-fine.txt"
exit $esito
