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
tmp=$(mktemp -d)
trap 'kill $pid_app $pid_wm 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
pid_wm=$!
sleep 1
# Two recent documents, one of them gone, for the start page.
"$build/bin/attesta-cli" new "$HOME/Impianto Rossi.DTP" >/dev/null
mkdir -p "$XDG_CONFIG_HOME/Quarvo"
printf '%s\n%s\n' "$HOME/Impianto Rossi.DTP" "$HOME/Condominio Aurora.DTP" >"$XDG_CONFIG_HOME/Quarvo/DocumentiRecenti.txt"
"$build/bin/QuarvoAttesta" >/dev/null 2>&1 &
pid_app=$!
W=$(timeout 20 xdotool search --sync --onlyvisible --name "Quarvo Attesta" | head -n 1)
xdotool windowactivate --sync "$W"
sleep 1
finestra() { sleep 0.7; import -window "$W" "$out/$1.png"; echo "schermate: $1.png"; }
schermo() { sleep 0.7; import -window root -crop 1045x640+117+110 +repage "$out/$1.png"; echo "schermate: $1.png"; }

# A locked page: clicked, it stays on the cover and says why.
xdotool mousemove --window "$W" 190 543 click 1
sleep 0.3
xdotool mousemove --window "$W" 192 544
sleep 1.5
schermo finestra-pagina-bloccata
xdotool key alt+f
schermo finestra-menu-file
xdotool key Escape
xdotool key alt+d
schermo finestra-menu-documento
xdotool key Escape
xdotool key ctrl+w
finestra finestra-pagina-iniziale
