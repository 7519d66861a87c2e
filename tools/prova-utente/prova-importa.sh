#!/bin/sh
# A new user imports a wholesaler's material list: on the detailed material
# page two articles are typed by hand, then "Importa materiali..." reads an
# export as a wholesaler sends it (Windows-1252, semicolons, the header
# "Codice;Descrizione;Marca;Modello;Marchi;Q.tà;Prezzo unitario €"). The
# preview and the resulting grid are photographed; the document is saved
# and checked with attesta-cli dump: the two typed rows first, then every
# row of the file, none lost. Then Ctrl+Z ("Annulla importazione") is tried
# on a second save. Exit status 0 when everything is there, 1 when
# something is missing, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-importa.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), python3.
# A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-importa
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-importa}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import python3
prova_in_x "$build" "$foto"
prova_utente_nuovo

# The wholesaler's export, as a spreadsheet on Windows saves it.
python3 - "$HOME/Ordine grossista.csv" <<'PY'
import sys
righe = [
    "Codice;Descrizione;Marca;Modello;Marchi;Q.tà;Prezzo unitario €",
    "ABB-S201C16;Interruttore magnetotermico modulare 1P+N C16;ABB;S201-C16;CE IMQ;4;12,50 €",
    "BT-AM5440;Presa a spina per uso domestico 2P+T 10/16 A;BTicino;AM5440;CE, IMQ;12;3,20 €",
    "PRY-FS17;Cavo FS17 1x2,5 mmq;Prysmian;FS17-2.5;CE;100;0,45 €",
    "GW-4410;Scatola di derivazione 100x100 IP55;Gewiss;GW44205;;6;2,10 €",
    "3M-TEMF;Nastro isolante PVC 19 mm;3M;Temflex 1500;;10;1,15 €",
]
open(sys.argv[1], "wb").write(("\r\n".join(righe) + "\r\n").encode("cp1252"))
PY

salva_come() { # the first Ctrl+S of a new document asks for its name
    tasto ctrl+s
    D=$(attendi "File documento Quarvo_Attesta" 10) || true
    [ -n "$D" ] || guasto "il dialogo di salvataggio non compare"
    sleep 0.5
    tasto ctrl+a # in place of the proposed name
    scrivi "$1"
    tasto Return
    sleep 1.5
}

prova_avvia
clic 365 565 # "Tipologie dei materiali"
sleep 0.5
foto 1-pagina-materiali

# Two articles typed by hand, as in a spreadsheet: "+" of the grid's
# navigator, then the cells with Tab, Enter to confirm the row.
for riga in "Quadro per uso domestico e similare|Gewiss|GW40004" "Interruttore differenziale puro|Hager|CDA240"; do
    clic 123 437 # "+"
    sleep 0.3
    descrizione=${riga%%|*}; resto=${riga#*|}
    scrivi "$descrizione"; tasto Tab
    scrivi "${resto%%|*}"; tasto Tab
    scrivi "${resto#*|}"; tasto Return
    sleep 0.3
done
foto 2-righe-scritte

clic 73 86 # "Importa materiali..."
[ -n "$(attendi "Importa materiali" 10)" ] || guasto "il dialogo dei file non compare"
sleep 0.5
scrivi "$HOME/Ordine grossista.csv"
tasto Return
sleep 2
foto 3-anteprima
tasto Return # "Aggiungi"
sleep 1.5
foto 4-domanda
tasto alt+s # Sì
sleep 1.5
foto 5-griglia-dopo-importazione

salva_come "$HOME/Importa"
file=$HOME/Importa.DTP
[ -f "$file" ] || guasto "il documento non è stato salvato"
"$bin/attesta-cli" dump "$file" >"$foto/Importa.json" || guasto "attesta-cli dump non riesce"

esito=0
python3 - "$foto/Importa.json" >>"$registro" <<'PY' || esito=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
t = {x["name"]: x["records"] for x in doc["tables"]}
art = [{k: (v if v is not None else "") for k, v in a.items()} for a in t["TArticoliNota"]]
descr = [a["Descrizione"] for a in art]
print("prova-importa: articoli " + " / ".join(descr))
errori = []
def verifica(cosa, ok):
    print(("prova-importa: ok      " if ok else "prova-importa: MANCA   ") + cosa)
    if not ok: errori.append(cosa)
# The grid's part: the rows typed by hand are there, first.
verifica("le 2 righe scritte a mano restano, prime", descr[:2] == ["Quadro per uso domestico e similare",
         "Interruttore differenziale puro"])
# The import's part: every row of the file, after them, in order.
verifica("7 articoli (2 scritti e 5 del file)", len(art) == 7)
verifica("le 5 righe del file in fondo, nell'ordine", [a["Modello"] for a in art[-5:]] ==
         ["S201-C16", "AM5440", "FS17-2.5", "GW44205", "Temflex 1500"])
verifica("tipologie riconosciute dal catalogo", [a["Genere"] for a in art[-5:]] ==
         ["INTMT", "PRESA", "FS17", "SCATOLADER", ""])
verifica("la riga sconosciuta tenuta con il testo del file", descr[-1] == "Nastro isolante PVC 19 mm")
sys.exit(1 if errori else 0)
PY

# Ctrl+Z takes the whole import back.
tasto ctrl+z
sleep 1
foto 6-dopo-annulla-importazione
tasto ctrl+s
sleep 1.5
"$bin/attesta-cli" dump "$file" >"$foto/Annullata.json" || guasto "attesta-cli dump non riesce"
python3 - "$foto/Annullata.json" >>"$registro" <<'PY' || esito=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
t = {x["name"]: x["records"] for x in doc["tables"]}
art = t["TArticoliNota"]
ok = len(art) == 2 and not any(a["Modello"] == "S201-C16" for a in art)
print(f"prova-importa: dopo Ctrl+Z {len(art)} articoli " + ("(ok)" if ok else "(attesi i 2 scritti a mano)"))
sys.exit(0 if ok else 1)
PY
tasto ctrl+q
sleep 1
[ $esito -eq 0 ] && nota "RIUSCITA: foto e registro in $foto" || nota "NON RIUSCITA: vedere $registro"
exit $esito
