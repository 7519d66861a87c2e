#!/bin/sh
# The firm's shared archive as an office meets it. A real PostgreSQL server
# holds the other office's 30 documents; this computer's own index has 10
# others. The user enters the server in "Preferenze archivio..." of
# "Archivio pratiche" (Ctrl+F) with the keyboard, finds by the client's
# name a document only the shared archive knows and opens it with Enter.
# Then the server goes away (a power cut in the server room): the next
# search says so, answers from the local index, and Enter opens a local
# document, without the window ever freezing. Exit status 0 when everything
# went as a user expects, 1 when something did not, 2 when the trial could
# not run.
#
#   sh tools/prova-utente/prova-archivio-condiviso.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import) and PostgreSQL 15
# (initdb, pg_ctl). A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-archivio-condiviso
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-archivio-condiviso}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
pg=/usr/lib/postgresql/15/bin
prova_servono xvfb-run xdotool openbox import "$pg/initdb" "$pg/pg_ctl"
[ -x "$build/tests/bin/genera_pratiche" ] || { echo "$nome: manca genera_pratiche (compilare prima)" >&2; exit 2; }
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
ok() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }

# The server, on a socket only, as "nobody" when the trial runs as root
# (initdb refuses root); its folder under /tmp, which nobody can reach.
server=$(mktemp -d /tmp/$nome-pg.XXXXXX)
come_server() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi; }
[ "$(id -u)" = 0 ] && chown nobody:nogroup "$server"
ferma_server() { come_server "$pg/pg_ctl" -D "$server/dati" -m immediate -w stop >/dev/null 2>&1 || true; }
trap 'ferma_server; rm -rf "$server"; prova_fine' EXIT
come_server "$pg/initdb" -D "$server/dati" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null ||
    guasto "initdb non riesce"
come_server "$pg/pg_ctl" -D "$server/dati" -l "$server/server.log" -w \
    -o "-k $server -c listen_addresses=''" start >/dev/null || guasto "il server non parte"
"$pg/createdb" -h "$server" -U postgres ditta || guasto "createdb non riesce"
condiviso="postgresql://postgres@/ditta?host=$server"

# The other office indexed its folder into the shared archive; this
# computer indexed its own.
ufficio="$tmp/ufficio"
"$build/tests/bin/genera_pratiche" "$ufficio" 30 10 >/dev/null
"$bin/attesta-cli" archivio indicizza "$ufficio" --db "$condiviso" >/dev/null 2>&1 || guasto "indicizzazione nel server"
"$build/tests/bin/genera_pratiche" "$HOME/Pratiche" 10 >/dev/null
"$bin/attesta-cli" archivio indicizza "$HOME/Pratiche" >/dev/null 2>&1 || guasto "indicizzazione locale"
cliente() { # the client of the first document whose file name holds $2, from archive $1
    "$bin/attesta-cli" archivio cerca "" ${1:+--db "$1"} 2>/dev/null |
        python3 -c 'import json,sys; d=[x for x in json.load(sys.stdin) if sys.argv[1] in x["file"]]; print(d[0]["committente"] if d else "")' "$2"
}
remoto=$(cliente "$condiviso" "Pratica 0025")
locale=$(cliente "" "Pratica 0003")
nota "solo nel condiviso: $remoto; solo nel locale: $locale"
[ -n "$remoto" ] && [ -n "$locale" ] || guasto "le pratiche di prova non ci sono"

prova_avvia
tasto ctrl+f
A=$(attendi "Archivio pratiche") || true
[ -n "$A" ] || guasto "la finestra Archivio pratiche non compare"
xdotool windowsize "$A" 1200 640
foto 1-archivio-locale
tasto alt+e # "Preferenze archivio..."
P=$(attendi "Preferenze archivio") || true
[ -n "$P" ] || guasto "le preferenze dell'archivio non compaiono"
tasto alt+a # "Archivio condiviso della ditta"
tasto alt+h
scrivi "$server"
tasto alt+d
scrivi "ditta"
tasto alt+u
scrivi "postgres"
foto 2-preferenze
tasto Return
sleep 1
xdotool windowactivate --sync "$A"
tasto ctrl+a
scrivi "$remoto"
sleep 1.5
foto 3-trovato-nel-condiviso
tasto Return
if [ -n "$(attendi "Pratica 0025.*Quarvo Attesta" 10)" ]; then
    ok "Invio apre la pratica che solo l'archivio condiviso conosce"
else
    difetto "la pratica del condiviso non si apre ($(xdotool getwindowname "$W"))"
fi

nota "il server si spegne"
ferma_server
xdotool windowactivate --sync "$W"
prima=$(date +%s)
tasto ctrl+f
A=$(attendi "Archivio pratiche") || true
xdotool windowactivate --sync "$A"
tasto ctrl+a
scrivi "$locale"
sleep 1.5
foto 4-server-spento
tasto Return
if [ -n "$(attendi "Pratica 0003.*Quarvo Attesta" 10)" ]; then
    ok "a server spento l'archivio locale risponde: Invio apre la pratica locale in $(($(date +%s) - prima)) s"
else
    difetto "a server spento la pratica locale non si apre ($(xdotool getwindowname "$W"))"
fi
xdotool windowactivate --sync "$W"
tasto ctrl+f
sleep 1
foto 5-avviso-server-spento
exit $esito
