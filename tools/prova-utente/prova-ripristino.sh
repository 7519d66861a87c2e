#!/bin/sh
# The user trial of an installed program: double click (xdg-open) on a .DTP,
# typing, a crash (SIGKILL), the next start with its recovery dialog,
# "Ripristina" and "Salva"; then a colleague who opens the same document
# from the shared folder while it is open, answers "Apri in sola lettura"
# and is refused "Salva". Pictures in the given folder; exit status 0 when
# everything went as a user expects, 1 when something did not, 2 when the
# trial could not run.
#
#   sh tools/prova-utente/prova-ripristino.sh [build folder] [folder for the pictures]
#
# It installs the build with `cmake --install` into a prefix of its own and
# registers it with the desktop and MIME databases there. Run as root it
# makes a real second user ("collega", removed at the end); otherwise the
# colleague is the same user with a second home and a second session.
# Waits 2 minutes and a bit for the autosave, as a user would.
# Needs: xvfb (xvfb-run), xdotool, openbox, imagemagick (import),
# xdg-utils, libfile-mimeinfo-perl (mimetype), shared-mime-info,
# desktop-file-utils. A manual tool: CI does not run it. Click positions are
# those of the window at 1045 x 580 with its menu bar.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
foto=${2:-$build/prova-ripristino}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac

manca=
for c in xvfb-run xdotool openbox import xdg-open xdg-mime mimetype update-mime-database update-desktop-database cmake; do
    command -v "$c" >/dev/null 2>&1 || manca="$manca $c"
done
[ -z "$manca" ] || { echo "prova-ripristino: mancano i programmi:$manca" >&2; exit 2; }

if [ -z "${PROVA_RIPRISTINO_X:-}" ]; then
    exec env PROVA_RIPRISTINO_X=1 xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$build" "$foto"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/prova-ripristino.XXXXXX")
chmod 755 "$tmp"
prefisso=$tmp/prefisso
condivisa=$tmp/condivisa
mkdir -p "$foto" "$condivisa" "$tmp/home" "$tmp/run"
chmod 1777 "$condivisa"
chmod 700 "$tmp/run"
registro=$foto/prova.log
: >"$registro"
nota() { echo "prova-ripristino: $*" | tee -a "$registro"; }
esito=0
trovato() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }

cmake --install "$build" --prefix "$prefisso" >>"$registro" 2>&1 || { nota "installazione fallita"; exit 2; }
nota "installato in $prefisso"

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
    XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_DIRS="$prefisso/share:/usr/share" PATH="$prefisso/bin:$PATH"
unset ATTESTA_PROGRAM_DIR QT_QPA_PLATFORM XDG_CURRENT_DESKTOP

collega=
pid_wm=
fine() {
    for w in $(xdotool search --class QuarvoAttesta 2>/dev/null); do
        p=$(xdotool getwindowpid "$w" 2>/dev/null) && kill -9 "$p" 2>/dev/null || true
    done
    [ -n "$pid_wm" ] && kill "$pid_wm" 2>/dev/null || true
    [ -n "$collega" ] && userdel -r "$collega" 2>/dev/null || true
    rm -rf "$tmp"
}
trap fine EXIT

doc="$condivisa/Impianto Verdi.DTP"
cp "$qui/data/esempi/Esempio.DTP" "$doc"
chmod 666 "$doc"

tipo=$(xdg-mime query filetype "$doc")
[ "$tipo" = application/x-quarvo-attesta ] && trovato "tipo del file: $tipo" || difetto "tipo del file: $tipo"
app=$(xdg-mime query default application/x-quarvo-attesta)
[ "$app" = quarvo-attesta.desktop ] && trovato "programma associato: $app" || difetto "programma associato: '$app'"

openbox >/dev/null 2>&1 &
pid_wm=$!
sleep 1

attendi() { timeout "${2:-30}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
scatta() { sleep 0.7; import -window root "$foto/$1.png"; nota "foto $1.png"; }
tasto() { xdotool key "$@"; sleep 0.3; }
copie() { find "$XDG_CONFIG_HOME/Quarvo/Ripristino" -name '*.DTP' -not -path '*/Messi da parte/*' 2>/dev/null | wc -l; }
blocco="$condivisa/.~lock.Impianto Verdi.DTP#"
# The cover's "Nominativo" field, then the end of its text.
nel_nominativo() {
    xdotool mousemove --window "$1" 500 262 click 1
    sleep 0.3
    tasto End
}

# --- double click: the document opens ----------------------------------------
xdg-open "$doc" >>"$registro" 2>&1 &
W=$(attendi '– Quarvo Attesta$') || true
[ -n "$W" ] || { nota "la finestra non compare dopo xdg-open"; import -window root "$foto/errore.png"; exit 2; }
xdotool windowactivate --sync "$W"
pid=$(xdotool getwindowpid "$W")
sleep 1
[ -f "$blocco" ] && trovato "blocco creato: $(cat "$blocco")" || difetto "nessun file di blocco accanto al documento"
nel_nominativo "$W"
xdotool type --delay 20 " e figli"
scatta 1-aperto-e-scritto
nota "attesa del salvataggio automatico (2 minuti)"
n=0
while [ "$(copie)" -eq 0 ] && [ $n -lt 150 ]; do sleep 2; n=$((n + 2)); done
[ "$(copie)" -eq 1 ] && trovato "copia di ripristino dopo ${n} s" || difetto "nessuna copia di ripristino dopo ${n} s"
cmp -s "$doc" "$qui/data/esempi/Esempio.DTP" && trovato "il file dell'utente non è stato toccato" || difetto "il file dell'utente è cambiato"

# --- the program is killed ---------------------------------------------------
kill -9 "$pid"
sleep 1
nota "programma ucciso (SIGKILL)"

# --- next start: recovery ----------------------------------------------------
QuarvoAttesta >>"$registro" 2>&1 &
D=$(attendi '^Documenti da ripristinare$') || true
if [ -z "$D" ]; then
    difetto "il dialogo di ripristino non compare"
    scatta errore-ripristino
    exit 1
fi
trovato "dialogo di ripristino"
scatta 2-dialogo-ripristino
tasto Return # "Ripristina", the default, on the first row
sleep 2
[ -z "$(xdotool search --onlyvisible --name '^Documento in uso$' 2>/dev/null)" ] &&
    trovato "il blocco del processo ucciso è ripreso senza domande" || difetto "domanda sul blocco del processo ucciso"
W=$(attendi '– Quarvo Attesta$')
xdotool windowactivate --sync "$W"
pid=$(xdotool getwindowpid "$W")
scatta 3-ripristinato

# --- a colleague opens the same document ---------------------------------------
ambiente_collega="DISPLAY=$DISPLAY XDG_DATA_DIRS=$XDG_DATA_DIRS PATH=$PATH"
if [ "$(id -u)" = 0 ] && command -v useradd >/dev/null 2>&1; then
    collega=collega$$
    useradd -m -c "Anna Colleghi" "$collega"
    casa=$(getent passwd "$collega" | cut -d: -f6)
    cp "${XAUTHORITY:-$HOME/.Xauthority}" "$casa/.Xauthority" 2>/dev/null || true
    chown "$collega" "$casa/.Xauthority" 2>/dev/null || true
    runuser -u "$collega" -- env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u TMPDIR \
        $ambiente_collega HOME="$casa" XAUTHORITY="$casa/.Xauthority" \
        XDG_RUNTIME_DIR="$casa/run" sh -c 'mkdir -m 700 -p "$XDG_RUNTIME_DIR"; exec QuarvoAttesta "$1"' sh "$doc" \
        >>"$registro" 2>&1 &
    nota "il collega è l'utente $collega"
else
    casa=$tmp/casa-collega
    mkdir -p "$casa/run"
    chmod 700 "$casa/run"
    env HOME="$casa" XDG_CONFIG_HOME="$casa/.config" XDG_RUNTIME_DIR="$casa/run" QuarvoAttesta "$doc" >>"$registro" 2>&1 &
    nota "il collega è lo stesso utente con un'altra casa"
fi
Q=$(attendi '^Documento in uso$') || true
if [ -n "$Q" ]; then
    trovato "il collega è avvisato"
    scatta 4-documento-in-uso
    xdotool windowactivate --sync "$Q" 2>/dev/null || true
    tasto Return # "Apri in sola lettura"
    sleep 2
    W2=
    for _ in $(seq 30); do
        for w in $(xdotool search --onlyvisible --name '– Quarvo Attesta$'); do
            p=$(xdotool getwindowpid "$w" 2>/dev/null || echo ?)
            [ "$p" = "$pid" ] || W2=$w
        done
        [ -z "$W2" ] || break
        sleep 1
    done
    [ -n "$W2" ] || { nota "la finestra del collega non compare"; scatta errore-collega; exit 2; }
    xdotool windowactivate --sync "$W2"
    nel_nominativo "$W2"
    xdotool type --delay 20 " (collega)"
    scatta 5-collega-scrive
    tasto ctrl+s # "Salva"
    M=$(attendi '^Quarvo Attesta$' 10) || true
    [ -n "$M" ] && trovato "\"Salva\" rifiutato in sola lettura" || difetto "nessun messaggio al \"Salva\" in sola lettura"
    scatta 6-sola-lettura
    tasto Return
    p2=$(xdotool getwindowpid "$W2")
    kill -9 "$p2" 2>/dev/null || true
else
    difetto "il collega apre il documento senza avviso"
    scatta errore-collega
fi

# --- the first user saves --------------------------------------------------------
xdotool windowactivate --sync "$W"
tasto ctrl+s # "Salva"
sleep 2
scatta 7-salvato
"$prefisso/bin/attesta-cli" dump "$doc" >"$tmp/dump.json" 2>>"$registro" || true
grep -q '"Committente": *"[^"]* e figli"' "$tmp/dump.json" && trovato "il testo scritto prima del crash è nel file" ||
    difetto "il testo scritto prima del crash non è nel file"
grep -q '(collega)' "$tmp/dump.json" && difetto "il collega ha scritto sul file" || trovato "il file non ha le modifiche del collega"
[ "$(copie)" -eq 0 ] && trovato "dopo il salvataggio non restano copie" || difetto "restano copie dopo il salvataggio"
nota "fine, esito $esito"
exit $esito
