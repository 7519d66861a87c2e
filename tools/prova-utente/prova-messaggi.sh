#!/bin/sh
# What the program says when a file is no document, and whether the "*" of
# unsaved changes tells the truth. A new user types into a new document
# ("*" in the title at once), then tries to open, one after the other, a
# damaged copy of a document, an empty file, a folder, a file that is gone
# and a colleague's document that only its owner may read: each gives one
# error box that names the file and says why, with no progress window over
# it, and the typed document stays as it was. "Apri..." of the tab and the
# tab's close ask "Documento modificato..." with Sì, No and Annulla:
# Annulla keeps the document, No closes it. Exit status 0 when everything
# went as a user expects, 1 when something did not, 2 when the trial could
# not run.
#
#   sh tools/prova-utente/prova-messaggi.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), setpriv. Run as
# root, the program runs without the capabilities that let root read any
# file, so the colleague's file is refused as it is to a user. A manual
# tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-messaggi
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-messaggi}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import setpriv
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
ok() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }
titolo() { xdotool getwindowname "$W" 2>/dev/null || true; }
# Something titled "Caricamento..." on the screen.
progresso() { xdotool search --onlyvisible --name "^Caricamento" 2>/dev/null | head -n 1; }

cartella=$HOME/Pratiche
mkdir -p "$cartella/Archivio 2025.DTP"
head -c 3000 "$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP" >"$cartella/Rossi danneggiato.DTP"
: >"$cartella/Vuoto.DTP"
collega=$cartella/Bianchi.DTP
cp "$ATTESTA_PROGRAM_DIR/esempi/Esempio.DTP" "$collega"
chown nobody:nogroup "$collega" 2>/dev/null || true
chmod 600 "$collega"

# As root the program would read the colleague's file: it goes without the
# capabilities that bypass file permissions, as a user would be.
avvia_utente() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --bounding-set -dac_override,-dac_read_search --inh-caps -dac_override,-dac_read_search \
            "$bin/QuarvoAttesta" "$@" >>"$registro" 2>&1 &
    else
        "$bin/QuarvoAttesta" "$@" >>"$registro" 2>&1 &
    fi
    pid_app=$!
    W=$(attendi ".*Quarvo Attesta") || true
    [ -n "$W" ] || guasto "la finestra del programma non compare"
    xdotool windowsize "$W" 1045 $((580 + DY + 22))
    xdotool windowactivate --sync "$W"
    sleep 0.5
    prova_nuovo_documento
}
avvia_utente

# --- typing: the "*" comes at once -----------------------------------------------------
[ "$(titolo)" = "Senza Nome – Quarvo Attesta" ] && ok "documento nuovo senza \"*\"" ||
    difetto "all'avvio il titolo è «$(titolo)»"
scrivi "Pratica 7"
[ "$(titolo)" = "Senza Nome* – Quarvo Attesta" ] && ok "scritto un campo, il titolo ha \"*\"" ||
    difetto "dopo la battitura il titolo è «$(titolo)»"
foto 1-scritto

# An error box titled "Quarvo Attesta" (the main window now has a document
# in its title); it is pictured, checked for a progress window over it and
# closed with Enter.
errore() {
    E=$(attendi "Quarvo Attesta" 15) || true
    if [ -z "$E" ]; then
        difetto "$2: nessun messaggio"
        foto "$1-errore"
        return
    fi
    [ -z "$(progresso)" ] && ok "$2: nessuna finestra di avanzamento sopra il messaggio" ||
        difetto "$2: la finestra \"Caricamento...\" è ancora aperta"
    foto "$1"
    tasto Return
    sleep 0.8
    [ "$(titolo)" = "Senza Nome* – Quarvo Attesta" ] && ok "$2: il documento scritto resta davanti" ||
        difetto "$2: dopo il messaggio il titolo è «$(titolo)»"
}
# Ctrl+O (the window's "Apri..."), with the file's path typed in the dialog.
apri() {
    tasto ctrl+o
    attendi "Apri documento" >/dev/null || guasto "il dialogo di apertura non compare"
    scrivi "$1"
    tasto Return
}

apri "$cartella/Rossi danneggiato.DTP"
errore 2-danneggiato "file danneggiato"
apri "$cartella/Vuoto.DTP"
errore 3-vuoto "file vuoto"
apri "$collega"
errore 4-senza-permesso "file di un collega senza permesso"
# A folder and a file that is gone cannot be chosen in the dialog: they come
# from a second start, as from a desktop link.
"$bin/QuarvoAttesta" "$cartella/Archivio 2025.DTP" >>"$registro" 2>&1 || difetto "il secondo avvio esce con errore"
errore 5-cartella "una cartella"
"$bin/QuarvoAttesta" "$cartella/Sparito.DTP" >>"$registro" 2>&1 || difetto "il secondo avvio esce con errore"
errore 6-mancante "un file che non c'è più"
schede=$(xdotool search --onlyvisible --name " – Quarvo Attesta\$" 2>/dev/null | wc -l)
[ "$schede" -eq 1 ] && ok "nessuna scheda in più" || difetto "$schede finestre del programma"

# --- "Opzioni di stampa" has its way back -------------------------------------------------
tasto ctrl+p
# A document with problems asks first whether to print all the same.
[ -n "$(attendi "Conferma" 5)" ] && tasto alt+s
O=$(attendi "Opzioni di stampa" 10) || true
if [ -n "$O" ]; then
    foto 7-opzioni-di-stampa
    tasto Escape
    sleep 0.8
    [ -z "$(attendi "Opzioni di stampa" 1)" ] && ok "le opzioni di stampa si chiudono senza stampare" ||
        difetto "le opzioni di stampa restano aperte"
else
    difetto "le opzioni di stampa non compaiono"
fi

# --- "Apri..." of the tab and the tab's close: Sì, No, Annulla ----------------------------
tasto ctrl+a # the frame's own "Apri...", from an empty field
D=$(attendi "Conferma" 10) || true
if [ -n "$D" ]; then
    foto 8-documento-modificato
    tasto Escape # "Annulla"
    sleep 0.8
    [ -z "$(attendi "Apri documento" 2)" ] && ok "Annulla (Esc) non apre nulla" ||
        difetto "Annulla apre lo stesso il dialogo"
else
    difetto "\"Apri...\" su un documento modificato non chiede nulla"
fi

tasto ctrl+w
if [ -n "$(attendi "Conferma" 10)" ]; then
    tasto Escape
    sleep 0.8
    [ "$(titolo)" = "Senza Nome* – Quarvo Attesta" ] && ok "Annulla lascia la scheda aperta" ||
        difetto "dopo Annulla il titolo è «$(titolo)»"
    tasto ctrl+w
    [ -n "$(attendi "Conferma" 10)" ] || difetto "la seconda chiusura non chiede"
    tasto alt+n # "No": closes without saving
    sleep 1
    [ "$(titolo)" = "Quarvo Attesta" ] && ok "No chiude la scheda senza salvare" ||
        difetto "dopo No il titolo è «$(titolo)»"
    foto 9-pagina-iniziale
else
    difetto "la chiusura di un documento modificato non chiede nulla"
fi
[ -z "$(ls "$HOME"/*.DTP "$cartella"/Senza* 2>/dev/null)" ] && ok "nulla è stato salvato" || difetto "è stato salvato un file"

tasto ctrl+q
Q=$(attendi "Conferma" 10) || true
[ -n "$Q" ] && foto 10-uscita
tasto alt+s
sleep 1
[ $esito -eq 0 ] && nota "RIUSCITA: foto e registro in $foto" || nota "NON RIUSCITA: vedere $registro"
exit $esito
