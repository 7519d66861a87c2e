#!/bin/sh
# The user trial of the Debian package: installs it with apt, starts the
# program as an ordinary user (nobody) from the Exec line of its desktop
# entry with a copy of the example document, prints it to the preview and
# saves the PDF from there, then removes the package with apt and checks
# that nothing of it is left in /usr. Exit status 0 when all went so, 1 when
# something is wrong, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-pacchetto.sh [PACCHETTO.deb] [folder for the pictures]
#
# Needs root (apt), xvfb (xvfb-run), xdotool, openbox, imagemagick (import),
# poppler-utils. A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
deb=${1:-$(ls "$qui"/quarvo-attesta_*_*.deb 2>/dev/null | tail -n 1)}
foto=${2:-$qui/build/prova-pacchetto}
nome=prova-pacchetto

if [ -z "${PROVA_UTENTE_X:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "$nome: serve root (apt)" >&2; exit 2; }
    [ -f "$deb" ] || { echo "$nome: manca il pacchetto (sh tools/pacchetto.sh)" >&2; exit 2; }
    case $deb in /*) ;; *) deb=$(pwd)/$deb ;; esac
    for c in xvfb-run xdotool openbox import pdfinfo pdftotext runuser; do
        command -v "$c" >/dev/null 2>&1 || { echo "$nome: manca $c" >&2; exit 2; }
    done
    mkdir -p "$foto"
    chown nobody "$foto"
    elenco=$(mktemp -d)
    trap 'rm -rf "$elenco"' EXIT
    find /usr -xdev | sort >"$elenco/prima"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$foto/apt-install.log" 2>&1 ||
        { echo "$nome: apt install non riesce (vedi $foto/apt-install.log)" >&2; exit 2; }
    find /usr -xdev | sort >"$elenco/installato"
    esito=0
    runuser -u nobody -- env PROVA_UTENTE_X=1 xvfb-run -a -s "-screen 0 1280x800x24" \
        sh "$0" "$deb" "$foto" || esito=$?
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quarvo-attesta >"$foto/apt-remove.log" 2>&1 ||
        { echo "$nome: apt remove non riesce" >&2; exit 2; }
    find /usr -xdev | sort >"$elenco/dopo"
    # Left behind: what is new since before the install and belongs to no
    # package (dependencies that apt brought in stay, as they should).
    rimasti=
    for p in $(comm -13 "$elenco/prima" "$elenco/dopo"); do
        dpkg -S "$p" >/dev/null 2>&1 || rimasti="$rimasti $p"
    done
    nel_pacchetto=$(comm -13 "$elenco/prima" "$elenco/installato" | grep -c . || true)
    echo "$nome: $nel_pacchetto percorsi nuovi in /usr dopo l'installazione, rimasti dopo apt remove:${rimasti:- nessuno}" |
        tee -a "$foto/prova.log"
    cache=$(grep -rl -e quarvo -e attesta /usr/share/mime /usr/share/icons/hicolor/icon-theme.cache \
        /usr/share/applications 2>/dev/null || true)
    echo "$nome: tracce nelle banche dati dei tipi, delle icone e delle voci:${cache:- nessuna}" | tee -a "$foto/prova.log"
    [ -z "$rimasti" ] && [ -z "$cache" ] || esito=1
    exit $esito
fi

# Inside the virtual X server, as an ordinary user.
bin=/usr/lib/quarvo-attesta
PROVA_INSTALLATA=1
. "$qui/tools/prova-utente/comune.sh"
prova_utente_nuovo
cp "$bin/esempi/Esempio.DTP" "$HOME/Impianto.DTP"

# The command of the desktop entry, with the document for %F, as a file
# manager runs it on a double click.
voce=/usr/share/applications/quarvo-attesta.desktop
exec_riga=$(sed -n 's/^Exec=//p' "$voce")
nota "Exec=$exec_riga"
comando=$(printf '%s' "$exec_riga" | sed 's/ *%[fFuU]//')
# shellcheck disable=SC2086
$comando "$HOME/Impianto.DTP" >>"$registro" 2>&1 &
pid_app=$!
W=$(attendi "Impianto.* - Quarvo Attesta" 30) || true
[ -n "$W" ] || W=$(attendi ".*Quarvo Attesta" 10) || true
[ -n "$W" ] || guasto "la finestra del programma non compare"
xdotool windowsize "$W" 1045 $((580 + DY + 22))
xdotool windowactivate --sync "$W"
sleep 1
foto 1-aperto-dalla-voce
nota "titolo: $(xdotool getwindowname "$W")"

tasto ctrl+p # "Stampa"
sleep 1.5
D=$(attendi "Opzioni di stampa") || true
[ -n "$D" ] || guasto "le opzioni di stampa non compaiono"
sleep 0.5
xdotool mousemove --window "$D" 31 51 click 1 # "Committente"
foto 2-opzioni-di-stampa
tasto Return
A=$(attendi ".*Anteprima" 90) || true
[ -n "$A" ] || guasto "l'anteprima non compare"
sleep 1
foto 3-anteprima
xdotool windowactivate --sync "$A"
tasto ctrl+s
S=$(attendi "Salva PDF") || true
[ -n "$S" ] || guasto "il dialogo \"Salva PDF\" non compare"
sleep 0.5
foto 4-salva-pdf
tasto Return
sleep 2

pdf=$(ls "$HOME"/*.pdf 2>/dev/null | head -n 1)
[ -n "$pdf" ] || { nota "il PDF salvato manca"; exit 1; }
nota "salvato $(basename "$pdf"): $(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') pagine"
n=$(pdftotext "$pdf" - | grep -c "Giulia Bianchi" || true)
nota "\"Giulia Bianchi\" (il committente dell'esempio) nel PDF: $n volte"
[ "$n" -ge 1 ] || exit 1
scritti=$(find "$bin" -newer "$HOME/Impianto.DTP" | head -n 3)
nota "scritti nella cartella del programma:${scritti:- nulla}"
[ -z "$scritti" ] || exit 1
exit 0
