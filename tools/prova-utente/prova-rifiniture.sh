#!/bin/sh
# The first minutes of a new user: the first start (the start page, the
# window's size), Enter for a new declaration, a reference typed and Ctrl+S
# (the name the save dialog proposes), a print, then "Firma PDF..." twice in
# a row with a PKCS#12 file made here with openssl: the second time the
# dialog must come back with the file chosen, asking only the password.
# Exit status 0 when all of it holds, 1 when something does not, 2 when the
# trial could not run.
#
#   sh tools/prova-utente/prova-rifiniture.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), openssl.
# A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-rifiniture
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-rifiniture}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import openssl
prova_in_x "$build" "$foto"
prova_utente_nuovo
mkdir -p "$HOME/Documents"
# The "PDF viewer" keeps what it is given.
printf '#!/bin/sh\ncp "$1" "%s/stampa.pdf"\n' "$tmp" >"$tmp/visore.sh"
chmod +x "$tmp/visore.sh"
export ATTESTA_PDF_VIEWER="$tmp/visore.sh"
esito=0
trovato() { nota "ok: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }

# A signing certificate of one's own, in a PKCS#12 file with a password.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/chiave.pem" -out "$tmp/cert.pem" -days 365 \
    -subj "/CN=Mario Rossi/O=Rossi Impianti" -addext "keyUsage=critical,nonRepudiation" 2>/dev/null
openssl pkcs12 -export -inkey "$tmp/chiave.pem" -in "$tmp/cert.pem" -out "$HOME/firma.p12" -passout pass:segreta

# --- first start: the start page -----------------------------------------------
"$bin/QuarvoAttesta" >>"$registro" 2>&1 &
pid_app=$!
W=$(attendi "Quarvo Attesta") || true
[ -n "$W" ] || guasto "la pagina iniziale non compare all'avvio"
xdotool windowactivate --sync "$W"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$W")"
nota "prima finestra ${WIDTH}x$HEIGHT in $X,$Y su 1280x800"
[ "$WIDTH" -ge 980 ] && [ "$WIDTH" -le 1060 ] && trovato "la prima finestra è circa l'80% dello schermo" ||
    difetto "la prima finestra è ${WIDTH}x$HEIGHT"
foto 0-pagina-iniziale
tasto Return
[ -n "$(attendi "Senza Nome.*Quarvo Attesta" 10)" ] && trovato "Invio sulla pagina iniziale apre un documento nuovo" ||
    guasto "Invio sulla pagina iniziale non apre un documento"
sleep 1

# --- a reference, then Ctrl+S: the proposed name ----------------------------
scrivi "Pratica 42/2026"
foto 1-riferimento
tasto ctrl+s
D=$(attendi "File documento Quarvo_Attesta" 10) || true
[ -n "$D" ] || guasto "il dialogo di salvataggio non compare"
foto 2-nome-proposto
tasto Return
sleep 1.5
doc="$HOME/Documents/Pratica 42-2026.DTP"
[ -f "$doc" ] && trovato "salvato come \"$doc\" con il nome proposto" || difetto "manca \"$doc\": $(ls "$HOME" "$HOME/Documents")"
W=$(attendi "Pratica 42-2026.DTP.*Quarvo Attesta" 5) || true
[ -n "$W" ] && trovato "il titolo dice Pratica 42-2026.DTP" || difetto "il titolo non nomina il file"

# --- a print, for the signature ---------------------------------------------
tasto ctrl+p
sleep 1.5
if xdotool search --onlyvisible --name "^Stampa\$" >/dev/null 2>&1; then
    tasto Tab Return # "Stampa comunque"
    sleep 1.5
fi
[ -n "$(attendi "Opzioni di stampa" 10)" ] || guasto "le opzioni di stampa non compaiono"
tasto Return
for _ in $(seq 40); do [ -f "$tmp/stampa.pdf" ] && break; sleep 0.5; done
[ -f "$tmp/stampa.pdf" ] || guasto "la stampa non è arrivata al visore"

# --- "Firma PDF..." twice ----------------------------------------------------
firma_pdf() { # $1 the PDF's name; then the signature dialog is up
    xdotool windowactivate --sync "$W"
    tasto alt+d
    tasto f
    [ -n "$(attendi "Firma PDF" 10)" ] || guasto "il dialogo \"Firma PDF\" non compare"
    sleep 0.5
    tasto ctrl+a
    scrivi "$HOME/Documents/$1"
    tasto Return
    [ -n "$(attendi "Firma digitale" 10)" ] || guasto "il dialogo della firma non compare"
    sleep 0.5
}
firma_pdf "Prima.pdf"
foto 3-firma-prima-volta
tasto alt+f # "File di certificato (.p12, .pfx)"
tasto alt+c # its path
scrivi "$HOME/firma.p12"
tasto alt+p # the password
scrivi segreta
foto 4-firma-compilata
tasto Return
sleep 1.5
foto 5-firmato
tasto Return # the message that says where the signed file is
sleep 0.5
[ -f "$HOME/Documents/Prima.pdf.p7m" ] && trovato "prima firma scritta" || difetto "manca Prima.pdf.p7m"
grep -q "Metodo=File" "$XDG_CONFIG_HOME/Quarvo/Firma.ini" 2>/dev/null && trovato "Firma.ini ricorda il file" ||
    difetto "Firma.ini non ricorda il metodo"
grep -q segreta "$XDG_CONFIG_HOME/Quarvo/Firma.ini" 2>/dev/null && difetto "la password è scritta in Firma.ini" || true

firma_pdf "Seconda.pdf"
foto 6-firma-seconda-volta
scrivi segreta # the focus is on the password, the file is the one of last time
tasto Return
sleep 1.5
foto 7-firmato-di-nuovo
tasto Return
sleep 0.5
[ -f "$HOME/Documents/Seconda.pdf.p7m" ] && trovato "seconda firma scritta con la sola password" ||
    difetto "la seconda firma non è stata scritta"
for f in Prima Seconda; do
    openssl cms -verify -inform DER -in "$HOME/Documents/$f.pdf.p7m" -noverify -out /dev/null 2>/dev/null &&
        trovato "$f.pdf.p7m si verifica con openssl" || difetto "$f.pdf.p7m non si verifica"
done
cp "$XDG_CONFIG_HOME/Quarvo/Firma.ini" "$foto/Firma.ini" 2>/dev/null || true

# --- exit --------------------------------------------------------------------
tasto ctrl+q
sleep 1
tasto alt+s
sleep 1
exit $esito
