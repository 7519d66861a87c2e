#!/bin/sh
# A new user fills the detailed note of the materials with the keyboard only:
# ten articles typed into the grid of "Tipologie dei materiali" (the first
# five with Tab through every cell, the others with Tab and Enter), one
# corrected with the arrows and F2, Ctrl+A tried in a cell, the empty row
# left at the end given up with Escape, the grid scrolled with the wheel;
# then two switchboard cards filled with Tab, the wheel turned over the
# drop-down just chosen, and Ctrl+S. The file is checked with attesta-cli
# dump: the ten rows in order with their values, the two cards. Exit status 0 when everything is there, 1 when
# something is missing or out of place, 2 when the trial could not run.
#
#   sh tools/prova-utente/prova-materiali.sh [build folder] [folder for the pictures]
#
# Needs xvfb-run, xdotool, openbox, imagemagick (import), python3.
# A manual tool: CI does not run it.
set -eu

qui=$(cd "$(dirname "$0")/../.." && pwd)
nome=prova-materiali
build=${1:-build}
case $build in /*) ;; *) build=$qui/$build ;; esac
bin=$build/bin
foto=${2:-$build/prova-materiali}
case $foto in /*) ;; *) foto=$(pwd)/$foto ;; esac
. "$qui/tools/prova-utente/comune.sh"
prova_servono xvfb-run xdotool openbox import python3
[ -x "$bin/attesta-cli" ] || { echo "$nome: manca $bin/attesta-cli (compilare prima)" >&2; exit 2; }
prova_in_x "$build" "$foto"
prova_utente_nuovo

# Cells are typed as a user does, a little slower than the key repeat.
cella() { xdotool type --delay 25 "$1"; sleep 0.1; }
avanti() { xdotool key "$@"; sleep 0.15; }

prova_avvia
clic 366 565 # the tab "Tipologie dei materiali"
sleep 0.5
clic 522 251 # into the empty grid; from here on only the keyboard
foto 1-griglia-vuota

# Typing into the empty grid starts the first row at once.
for i in 1 2 3 4 5; do
    cella "Articolo $i";  avanti Tab
    cella "Marca$i";      avanti Tab
    cella "M-$i";         avanti Tab
    cella "IMQ";          avanti Tab
    cella "CE";           avanti Tab
    cella "CEI 23-$i";    avanti Tab
    cella "rif $i";       avanti Tab # past the last cell: the next row
done
foto 2-cinque-righe-con-tab
for i in 6 7 8 9 10; do
    cella "Articolo $i";  avanti Tab
    cella "Marca$i";      avanti Tab
    cella "M-$i";         avanti Return # down to where the row began
done
foto 3-dieci-righe-con-invio
avanti Escape # the row Enter opened at the end, still empty, goes

# Row 3 corrected: up with the arrows, F2, to the end of the text.
for _ in 1 2 3 4 5 6 7; do avanti Up; done
avanti F2
avanti End
cella " bis"
avanti Return
# Ctrl+A in a cell selects the row; it must not open a document.
avanti ctrl+a
sleep 0.5
if xdotool search --onlyvisible --name "^File documento Quarvo_Attesta\$" >/dev/null 2>&1; then
    foto errore-ctrl-a
    nota "Ctrl+A nella griglia ha aperto il dialogo dei file"
    avanti Escape
    ctrl_a=1
else
    ctrl_a=0
fi
foto 4-corretta-e-ctrl-a
# The wheel over the grid scrolls it.
xdotool mousemove --window "$W" 400 $((200 + DY))
xdotool click 5 click 5 click 5
sleep 0.3
foto 5-rotella

# A switchboard card filled with Tab; the kind chosen from its drop-down
# and then the wheel turned over it: the value stays.
clic 895 565 # the tab "Certificato conformità quadro"
clic 112 75  # "+": the new card's first field has the keyboard
avanti Down  # "Quadro <= 125A"
xdotool mousemove --window "$W" 630 $((123 + DY))
xdotool click 5 click 5 click 5 click 4
sleep 0.3
foto 7-quadro-rotella
avanti Tab; cella "Q1"
avanti Tab; cella "Quadro generale"
avanti Tab; cella "400V"
avanti Tab; cella "25A"
avanti Tab; avanti space # "non contiene dispositivi elettronici"
avanti Tab
foto 8-quadro-con-tab
clic 112 75  # a second card
avanti Tab; cella "Q2"
avanti Tab
foto 9-due-quadri

tasto ctrl+s
D=$(attendi "File documento Quarvo_Attesta") || true
[ -n "$D" ] || guasto "il dialogo di salvataggio non compare"
sleep 0.5
tasto ctrl+a # in place of the proposed name
scrivi "$HOME/Materiali"
tasto Return
sleep 1.5
file="$HOME/Materiali.DTP"
[ -f "$file" ] || guasto "il file non è stato salvato"
nota "salvato con Ctrl+S"
foto 6-salvato
tasto ctrl+q
sleep 1

esito=0
[ "$ctrl_a" -eq 0 ] || esito=1
if grep -q "commitData called with an editor" "$registro"; then
    nota "Qt avverte: commitData con un editor che non è della vista"
    esito=1
fi
"$bin/attesta-cli" dump "$file" >"$foto/Materiali.json" || guasto "attesta-cli dump non riesce"
python3 - "$foto/Materiali.json" >>"$registro" <<'PY' || esito=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
righe = {x["name"]: x["records"] for x in doc["tables"]}.get("TArticoliNota", [])
attese = []
for i in range(1, 11):
    r = {"Descrizione": f"Articolo {i}", "Marca": f"Marca{i}", "Modello": f"M-{i}"}
    if i <= 5:
        r.update({"Marchio1": "IMQ", "Marchio2": "CE", "Norme": f"CEI 23-{i}", "Altri": f"rif {i}"})
    attese.append(r)
attese[2]["Descrizione"] = "Articolo 3 bis"
quadri = {x["name"]: x["records"] for x in doc["tables"]}.get("TQuadri", [])
male = []
if len(righe) != len(attese):
    male.append(f"{len(righe)} righe invece di {len(attese)}")
for n, (r, a) in enumerate(zip(righe, attese), 1):
    for campo in ("Descrizione", "Marca", "Modello", "Marchio1", "Marchio2", "Norme", "Altri"):
        if (r.get(campo) or None) != a.get(campo):
            male.append(f"riga {n}: {campo} = {r.get(campo)!r}, atteso {a.get(campo)!r}")
q_attesi = [{"TipoQuadro": 1, "NumeroIdentificazione": "Q1", "Descrizione": "Quadro generale",
             "TensioneNominale": "400V", "CorrenteNominale": "25A", "NoDispEle": True},
            {"TipoQuadro": 0, "NumeroIdentificazione": "Q2"}]
if len(quadri) != len(q_attesi):
    male.append(f"{len(quadri)} quadri invece di {len(q_attesi)}")
for n, (r, a) in enumerate(zip(quadri, q_attesi), 1):
    for campo, v in a.items():
        if r.get(campo) != v:
            male.append(f"quadro {n}: {campo} = {r.get(campo)!r}, atteso {v!r}")
for m in male:
    print("prova-materiali: " + m)
print("prova-materiali: file " + ("tutto a posto" if not male else "con valori mancanti o fuori posto"))
sys.exit(1 if male else 0)
PY
[ $esito -eq 0 ] && nota "RIUSCITA: foto e registro in $foto" || nota "NON RIUSCITA: vedere $registro"
exit $esito
