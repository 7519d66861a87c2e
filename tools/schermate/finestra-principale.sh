#!/bin/sh
# Screenshots of the main window in a real X window: the start page, the
# File and Documento menus, and a locked page with its hint, into
# docs/schermate/. Run from the project folder after a build:
#   sh tools/schermate/finestra-principale.sh [build folder]
# Needs xvfb-run, xdotool, openbox, imagemagick.
set -eu
build=${1:-build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
out=$(pwd)/docs/schermate
if [ -z "${SCHERMATE_X:-}" ]; then
    exec env SCHERMATE_X=1 xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$build"
fi
# The pictures show the user's folders: a neutral home, /home/mario, on a
# private /home of this script alone when it may mount one (root), else a
# temporary folder.
if [ -z "${SCHERMATE_CASA:-}" ] && [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
    exec env SCHERMATE_CASA=1 unshare -m sh -c 'mount -t tmpfs tmpfs /home && exec sh "$0" "$1"' "$0" "$build"
fi
tmp=$(mktemp -d)
trap 'kill $pid_app $pid_wm 2>/dev/null || true; rm -rf "$tmp"' EXIT
casa=$tmp/home
[ -n "${SCHERMATE_CASA:-}" ] && casa=/home/mario
mkdir -p "$casa/Documenti" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$casa" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
pid_wm=$!
sleep 1
# Two recent documents, one of them gone, for the start page.
"$build/bin/attesta-cli" new "$HOME/Documenti/Impianto Rossi.DTP" >/dev/null
mkdir -p "$XDG_CONFIG_HOME/Quarvo"
printf '%s\n%s\n' "$HOME/Documenti/Impianto Rossi.DTP" "$HOME/Documenti/Condominio Aurora.DTP" \
    >"$XDG_CONFIG_HOME/Quarvo/DocumentiRecenti.txt"
"$build/bin/QuarvoAttesta" >/dev/null 2>&1 &
pid_app=$!
W=$(timeout 20 xdotool search --sync --onlyvisible --name "Quarvo Attesta" | head -n 1)
# The size the pages were laid out for, with the menu and status bars.
xdotool windowsize "$W" 1045 622
xdotool windowmove "$W" 20 40
xdotool windowactivate --sync "$W"
sleep 1
finestra() { sleep 0.7; import -window "$W" "$out/$1.png"; echo "schermate: $1.png"; }
# The window with its title bar and whatever it has open (a menu, a hint).
schermo() {
    sleep 0.7
    # Where the window's inside is on the screen (the frame's position is
    # not), and the frame's title bar above it.
    X=$(xwininfo -id "$W" | sed -n 's/.*Absolute upper-left X: *//p')
    Y=$(xwininfo -id "$W" | sed -n 's/.*Absolute upper-left Y: *//p')
    import -window root -crop "1045x$((622 + 18))+$X+$((Y - 18))" +repage "$out/$1.png"
    echo "schermate: $1.png"
}

# The start page, where the program opens; Enter makes a new declaration.
finestra finestra-pagina-iniziale
xdotool key Return
sleep 1

# A locked page: clicked, it stays on the cover and says why.
xdotool mousemove --window "$W" 190 584 click 1
sleep 0.3
xdotool mousemove --window "$W" 192 585
sleep 1.5
schermo finestra-pagina-bloccata
xdotool key alt+f
schermo finestra-menu-file
xdotool key Escape
xdotool key alt+d
schermo finestra-menu-documento
xdotool key Escape
