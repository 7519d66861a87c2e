#!/bin/sh
# Where the shared archive's password goes, as a user meets it: first on a
# computer with no desktop keyring (no session bus), where "Preferenze
# archivio" keeps it in a private file and says so; then, with a keyring
# running (gnome-keyring on a D-Bus session of the trial's own), the program
# moves it there, removes the file and says so. Exit status 0 when
# everything went as a user expects, 1 when something did not, 2 when the
# trial could not run.
#
#   sh tools/prova-utente/prova-portachiavi.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), dbus-daemon and
# gnome-keyring-daemon. A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-portachiavi
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-portachiavi}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import dbus-daemon gnome-keyring-daemon
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
ok() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }
segreto="Sgr3ta-di-prova"
file="$XDG_CONFIG_HOME/QuarvoAttesta/ArchivioPassword"

apri_preferenze() {
    tasto ctrl+f
    A=$(attendi "Archivio pratiche") || true
    [ -n "$A" ] || guasto "la finestra Archivio pratiche non compare"
    tasto alt+e
    P=$(attendi "Preferenze archivio") || true
    [ -n "$P" ] || guasto "la finestra Preferenze archivio non compare"
    sleep 0.5
}

# 1. No keyring: the session bus points nowhere.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/nessun-bus"
export ATTESTA_MODULI="$bin"
prova_avvia
apri_preferenze
# The group's check box has the focus when the dialog opens.
tasto space
tasto alt+h
scrivi "server.ditta.lan"
tasto alt+d
scrivi "ditta"
tasto alt+u
scrivi "ufficio"
tasto alt+w
scrivi "$segreto"
foto 1-senza-portachiavi
tasto Return
sleep 1
kill "$pid_app"; wait "$pid_app" 2>/dev/null || true; pid_app=
f=$(find "$XDG_CONFIG_HOME" "$HOME" -name ArchivioPassword 2>/dev/null | head -n 1)
if [ -n "$f" ] && [ "$(stat -c %a "$f")" = 600 ] && [ "$(cat "$f")" = "$segreto" ]; then
    ok "senza portachiavi la password è nel file $f (0600)"
else
    difetto "nessun file 0600 con la password ($f)"
fi
if grep -rq "$segreto" "$XDG_CONFIG_HOME" --include='*.ini'; then difetto "password nell'ini"; else ok "nessuna password nell'ini"; fi

# 2. A keyring appears.
cat >"$tmp/bus.conf" <<FINE
<busconfig><type>session</type><listen>unix:path=$tmp/run/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
FINE
dbus-daemon --nofork --print-address=1 --config-file="$tmp/bus.conf" >"$tmp/bus.addr" 2>/dev/null &
pid_bus=$!
sleep 0.5
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/run/bus" XDG_DATA_HOME="$tmp/dati"
mkdir -p "$XDG_DATA_HOME"
printf %s prova >"$tmp/chiave"
gnome-keyring-daemon --foreground --unlock --components=secrets <"$tmp/chiave" >/dev/null 2>&1 &
pid_keyring=$!
trap 'kill $pid_keyring $pid_bus 2>/dev/null || true; prova_fine' EXIT
for _ in $(seq 40); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
    sleep 0.25
done
prova_avvia
apri_preferenze
foto 2-con-portachiavi
tasto Escape
sleep 0.5
if [ -n "$f" ] && [ -e "$f" ]; then difetto "il file della password è rimasto"; else ok "il file della password è stato tolto"; fi
if grep -rq "$segreto" "$XDG_CONFIG_HOME" "$HOME" 2>/dev/null; then difetto "la password è ancora in chiaro in un file dell'utente"; else ok "nessun file dell'utente contiene la password"; fi
if grep -q "$segreto" "$registro"; then difetto "la password compare nel registro"; fi
exit $esito
