#!/bin/sh
# A new user's first declaration with the keyboard only: from the first
# start, fill in the cover and the declaration of conformity, save with
# Ctrl+S, print with Ctrl+P, close the tab with Ctrl+W, and reopen the
# document from the start page with Enter. Then the file and the print are
# checked with attesta-cli dump and pdftotext. Exit status 0 when everything
# is back, 1 when something is missing, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-tastiera.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), python3, pdftotext.
# A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-tastiera
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-tastiera}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import python3 pdftotext
prova_in_x "$build" "$foto"
prova_utente_nuovo
# The "PDF viewer" keeps what it is given.
printf '#!/bin/sh\ncp "$1" "%s/stampa.pdf"\n' "$tmp" >"$tmp/visore.sh"
chmod +x "$tmp/visore.sh"
export ATTESTA_PDF_VIEWER="$tmp/visore.sh"
tab() { for _ in $(seq "$1"); do xdotool key Tab; sleep 0.05; done; sleep 0.2; }

prova_avvia
foto 0-primo-avvio

# The cover: the reference first, then the client's box with Tab.
scrivi "Rif. 7/26"
tab "${TAB_COMMITTENTE:-4}"
scrivi "Anna Verdi";                      tasto Tab
scrivi "Via Garibaldi 12";                tasto Tab
scrivi "33100";                           tasto Tab
scrivi "Udine";                           tasto Tab
scrivi "Udine";                           tasto Tab
scrivi "Impianto elettrico";              tasto Tab
scrivi "villetta";                        tasto Tab
scrivi "Nuovo impianto";                  tasto Tab
scrivi "tutta la casa";                   tasto Tab
scrivi "Documentazione tecnica";         tasto Tab
tasto space # the box of the declaration of conformity
foto 1-frontespizio

# Next page with Ctrl+PageDown, the firm's name in the first field.
tasto ctrl+Next
sleep 0.5
tab 2 # past the reference at the top of the page
scrivi "Mario Neri";                      tasto Tab
scrivi "Neri Impianti Snc";               tasto Tab
foto 2-conformita
tasto ctrl+s
D=$(attendi "File documento Quarvo_Attesta") || true
[ -n "$D" ] || guasto "il dialogo di salvataggio non compare"
sleep 0.5
tasto ctrl+a # in place of the proposed name
scrivi "$HOME/Villetta Verdi"
tasto Return
sleep 1.5
file="$HOME/Villetta Verdi.DTP"
[ -f "$file" ] || guasto "il file non è stato salvato"
nota "salvato con Ctrl+S"

tasto ctrl+p
sleep 1.5
# The declaration is not complete: the checks list what is missing and the
# user chooses "Stampa comunque" (Tab from the list, then Enter).
if xdotool search --onlyvisible --name "^Stampa\$" >/dev/null 2>&1; then
    foto 3-controlli-prima-di-stampare
    tasto Tab
    tasto Return
    sleep 1.5
fi
foto 3-opzioni-di-stampa
tasto Return
for _ in $(seq 30); do [ -f "$tmp/stampa.pdf" ] && break; sleep 0.5; done
[ -f "$tmp/stampa.pdf" ] || guasto "la stampa non è arrivata al visore"
cp "$tmp/stampa.pdf" "$foto/stampa.pdf"
nota "stampato con Ctrl+P"

tasto ctrl+w
sleep 1
foto 4-pagina-iniziale
xdotool search --onlyvisible --name "^Quarvo Attesta\$" >/dev/null || guasto "senza schede il titolo non è «Quarvo Attesta»"
tasto Tab Tab # from "Nuova dichiarazione" past "Apri..." to the recent list
tasto Return # the newest document
W2=$(attendi "Villetta Verdi.DTP – Quarvo Attesta") || true
[ -n "$W2" ] || guasto "il documento non si riapre dalla pagina iniziale"
foto 5-riaperto
tasto ctrl+q
sleep 1
tasto alt+s
sleep 1

esito=0
"$bin/attesta-cli" dump "$file" >"$tmp/dump.json" || guasto "attesta-cli dump non riesce"
python3 - "$tmp/dump.json" >>"$registro" <<'PY' || esito=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
t = {x["name"]: x["records"] for x in doc["tables"]}
f = (t.get("TFrontespizio") or [{}])[0]
a = (t.get("TAttesta") or [{}])[0]
attesi = [(f, "Riferimento", "Rif. 7/26"), (f, "Committente", "Anna Verdi"), (f, "Citta", "Udine"),
          (f, "DichiarazioneDiConformita", True), (a, "Committente", "Anna Verdi"),
          (a, "Indirizzo", "Via Garibaldi 12"), (a, "Sottoscritto", "Mario Neri"),
          (a, "RagioneSociale", "Neri Impianti Snc")]
male = [(c, v, r.get(c)) for r, c, v in attesi if r.get(c) != v]
for c, v, r in male:
    print(f"prova-tastiera: {c} = {r!r}, atteso {v!r}")
print("prova-tastiera: file " + ("tutto a posto" if not male else "con valori mancanti"))
sys.exit(1 if male else 0)
PY
pdftotext "$foto/stampa.pdf" - | grep -q "Anna Verdi" && nota "stampa: il committente c'è" ||
    { nota "stampa: manca il committente"; esito=1; }
[ $esito -eq 0 ] && nota "RIUSCITA: foto e registro in $foto" || nota "NON RIUSCITA: vedere $registro"
exit $esito
