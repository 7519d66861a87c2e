#!/bin/sh
# Due dates as a new user meets them. A folder of 50 documents is put in the
# archive (attesta-cli archivio indicizza, as the program's own indexer
# would), one check is recorded from the command line; then the program
# starts: the start page lists "Scadenze dei prossimi 60 giorni", overdue
# ones first; Alt+S and Enter open the first one. "Esporta calendario..."
# (File menu) writes an .ics file that a calendar program's reader
# (python3-icalendar) imports: one event per due check, each with its UID,
# date, summary and an alarm 30 days before. The "Scadenziario" window
# lists them all; "Verifica eseguita il..." records a check done today.
# Exit status 0 when everything went as a user expects, 1 when something did
# not, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-scadenze.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), python3-icalendar.
# A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-scadenze
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-scadenze}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import
/usr/bin/python3 -c 'import icalendar' 2>/dev/null || { echo "$nome: manca python3-icalendar" >&2; exit 2; }
prova_in_x "$build" "$foto"
prova_utente_nuovo

esito=0
ok() { nota "OK: $*"; }
difetto() { nota "DIFETTO: $*"; esito=1; }
campo() { /usr/bin/python3 -c "import json,sys; d=json.load(sys.stdin); print(d$1 if d else '')"; }

cartella=$HOME/Pratiche
mkdir -p "$cartella" "$HOME/Documenti"
"$build/tests/bin/genera_pratiche" "$cartella" 50 >/dev/null
"$bin/attesta-cli" archivio indicizza "$cartella" >"$tmp/indice.json" || guasto "indicizzazione non riuscita"
nota "archivio: $(tr -d '\n ' <"$tmp/indice.json")"
"$bin/attesta-cli" scadenze --entro 60 >"$tmp/entro.json" || true
n60=$(campo '.__len__()' <"$tmp/entro.json")
primo=$(campo '[0]["file"]' <"$tmp/entro.json")
[ -n "$primo" ] || guasto "nessuna scadenza nei prossimi 60 giorni fra 50 documenti"
nota "scadenze entro 60 giorni: $n60, la prima: $(basename "$primo")"
# One overdue check done last month, from the command line.
"$bin/attesta-cli" scadenze >"$tmp/tutte.json"
tutte=$(campo '.__len__()' <"$tmp/tutte.json")
verificato=$(campo '[1]["file"]' <"$tmp/tutte.json")
"$bin/attesta-cli" scadenze eseguita "$verificato" --verifica terra --data "$(date -d '-1 month' +%F)" >"$tmp/eseguita.json" ||
    difetto "attesta-cli scadenze eseguita non riuscito"
nota "$(campo '["messaggio"]' <"$tmp/eseguita.json")"

prova_avvia
# A first start opens an empty declaration: closing it shows the start page.
tasto alt+f
tasto h
sleep 2
foto 1-pagina-iniziale

# --- Enter on the first reminder opens its document ---------------------------
"$bin/attesta-cli" scadenze --entro 60 >"$tmp/entro.json" || true
primo=$(campo '[0]["file"]' <"$tmp/entro.json")
tasto alt+s
tasto Return
t=
for _ in $(seq 20); do
    t=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
    [ "$t" = "$(basename "$primo") – Quarvo Attesta" ] && break
    sleep 0.5
done
if [ "$t" = "$(basename "$primo") – Quarvo Attesta" ]; then ok "Invio apre la prima scadenza: $t"; else difetto "davanti c'è «$t», atteso $(basename "$primo")"; fi
foto 2-documento-aperto

# --- File > Esporta calendario... ---------------------------------------------
ics=$HOME/Documenti/Scadenze.ics
tasto alt+f
tasto l
D=$(attendi "Esporta calendario") || true
[ -n "$D" ] || guasto "la finestra «Esporta calendario» non compare"
foto 3-esporta-calendario
tasto ctrl+a
scrivi "$ics"
tasto Return
sleep 1
[ -f "$ics" ] || guasto "il calendario $ics non è stato scritto"
if /usr/bin/python3 - "$ics" "$tutte" >>"$registro" 2>&1 <<'PY'
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
eventi = [c for c in cal.walk('VEVENT')]
assert len(eventi) == int(sys.argv[2]), (len(eventi), sys.argv[2])
uid = set()
for e in eventi:
    assert e.get('UID') and e.get('DTSTART') and e.get('SUMMARY'), e
    allarmi = [a for a in e.walk('VALARM')]
    assert allarmi and str(allarmi[0].get('TRIGGER').to_ical(), 'ascii') == '-P30D', e
    uid.add(str(e.get('UID')))
assert len(uid) == len(eventi)
print('calendario: %d eventi, il primo: %s il %s' % (len(eventi), eventi[0].get('SUMMARY'), eventi[0].decoded('DTSTART')))
PY
then ok "il calendario si importa: $tutte eventi con UID, data, titolo e avviso a 30 giorni"; else difetto "il calendario non si importa"; fi
[ "$(stat -c %a "$ics")" = 600 ] && ok "il calendario è privato (0600)" || difetto "permessi del calendario: $(stat -c %a "$ics")"

# --- Scadenziario ------------------------------------------------------------
tasto alt+f
tasto z
S=$(attendi "Scadenziario") || true
[ -n "$S" ] || guasto "la finestra «Scadenziario» non compare"
xdotool windowactivate --sync "$S" 2>/dev/null || true
foto 4-scadenziario
tasto alt+e
V=$(attendi "Verifica eseguita") || true
[ -n "$V" ] || guasto "la finestra «Verifica eseguita» non compare"
foto 5-verifica-eseguita
tasto Return
sleep 1
foto 6-scadenziario-dopo
oggi=$(date +%F)
if "$bin/attesta-cli" scadenze | grep -q "\"ultima_verifica\": \"$oggi\""; then ok "la verifica di oggi è registrata nell'archivio"; else difetto "la verifica di oggi non risulta"; fi
tasto Escape
sleep 0.5

exit $esito
