# Shared by the user trials: sourced (". comune.sh") after the trial has set
#   nome   its name, for the log lines and the temporary folder
#   build  the build folder (absolute), bin its programs
#   foto   the folder for the pictures and the log (absolute)
# It provides a fresh user in a virtual X server with a window manager, and
# the few verbs the trials are written in. The click positions of a trial
# are those of the page area at 1045 x 580; the window is grown by the menu
# and status bars (DY) so that they stay where they were.

DY=20 # the menu bar above the pages

# Ends the trial with 2 when a program it needs is missing.
prova_servono() {
    for c in "$@"; do
        command -v "$c" >/dev/null 2>&1 || { echo "$nome: manca $c" >&2; exit 2; }
    done
    [ -x "$bin/QuarvoAttesta" ] || { echo "$nome: manca $bin/QuarvoAttesta (compilare prima)" >&2; exit 2; }
}

# Runs the calling script again inside a virtual X server of its own.
prova_in_x() {
    if [ -z "${PROVA_UTENTE_X:-}" ]; then
        exec env PROVA_UTENTE_X=1 xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$@"
    fi
}

# A fresh user (home, settings, temporary and runtime folders) and a fresh
# copy of the program's data, unless an installed program is tried
# (PROVA_INSTALLATA); then the window manager. Everything goes at the end.
prova_utente_nuovo() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/$nome.XXXXXX")
    mkdir -p "$tmp/home" "$tmp/config" "$tmp/tmp" "$tmp/run" "$tmp/programma" "$foto"
    chmod 700 "$tmp/run"
    if [ -z "${PROVA_INSTALLATA:-}" ]; then
        for f in "$bin"/*; do
            # The program's data, not the executables next to it.
            if [ -d "$f" ] || [ ! -x "$f" ]; then cp -r "$f" "$tmp/programma/"; fi
        done
        export ATTESTA_PROGRAM_DIR="$tmp/programma"
    else
        unset ATTESTA_PROGRAM_DIR
    fi
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" TMPDIR="$tmp/tmp" XDG_RUNTIME_DIR="$tmp/run"
    unset QT_QPA_PLATFORM
    # PDFs in the program's own preview, whatever viewer this desktop has
    # (a trial that tries a viewer sets its own afterwards).
    export ATTESTA_PDF_VIEWER=
    registro=$foto/prova.log
    : >"$registro"
    pid_wm= pid_app=
    trap prova_fine EXIT
    openbox >/dev/null 2>&1 &
    pid_wm=$!
    sleep 1
}

prova_fine() {
    [ -n "$pid_app" ] && kill "$pid_app" 2>/dev/null || true
    [ -n "$pid_wm" ] && kill "$pid_wm" 2>/dev/null || true
    rm -rf "$tmp"
}

nota() { echo "$nome: $*" | tee -a "$registro"; }
guasto() { nota "ERRORE: $*"; import -window root "$foto/errore.png" 2>/dev/null || true; exit 2; }
# Waits for a visible window whose whole title matches; prints its id.
attendi() { timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
clic() { xdotool mousemove --window "$W" "$1" $(($2 + DY)) click 1; sleep 0.3; }
scrivi() { xdotool type --delay 15 "$1"; sleep 0.2; }
tasto() { xdotool key "$@"; sleep 0.2; }
foto() { sleep 0.5; import -window root "$foto/$1.png"; nota "foto $1.png"; }

# Starts the program and waits for its main window (W), sized so that the
# page area is the 1045 x 580 the positions were taken on. Started with no
# document the program shows its start page: Enter there makes the new
# document the trials begin with, as a user does.
prova_avvia() {
    "$bin/QuarvoAttesta" "$@" >>"$registro" 2>&1 &
    pid_app=$!
    W=$(attendi ".*Quarvo Attesta") || true
    [ -n "$W" ] || guasto "la finestra del programma non compare"
    xdotool windowsize "$W" 1045 $((580 + DY + 22))
    xdotool windowactivate --sync "$W"
    sleep 0.5
    [ $# -gt 0 ] || prova_nuovo_documento
}

# Enter on the start page: a new declaration, "Senza Nome".
prova_nuovo_documento() {
    [ -n "$(attendi "Quarvo Attesta" 10)" ] || guasto "la pagina iniziale non compare"
    xdotool windowactivate --sync "$W"
    tasto Return
    [ -n "$(attendi "Senza Nome.*Quarvo Attesta" 10)" ] || guasto "Invio sulla pagina iniziale non apre un documento"
    sleep 0.5
}
