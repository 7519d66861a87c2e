#!/bin/sh
# Rigenera le cartelle di lavoro dei cataloghi (data/*.xls, Excel 97-2003)
# dalle loro sorgenti CSV in data/catalogs/.
#
# Uso: sh tools/genera-cataloghi.sh [cartella-sorgenti [cartella-destinazione [nome...]]]
#      (senza nomi rigenera tutti i cataloghi; "Generi" rigenera solo Generi.xls)
#
# Ogni CSV è UTF-8, separato da virgole, con le virgolette doppie per i campi
# che contengono virgole, virgolette o a capo; la prima riga è l'intestazione.
# Ogni cella viene scritta come TESTO: il CSV passa prima per un file Gnumeric
# XML con celle di tipo stringa, perché l'importatore CSV di Gnumeric
# indovinerebbe numeri e date ("01.01" diventerebbe 1,01, "01.01.01" una data).
set -eu

QUI=$(cd "$(dirname "$0")/.." && pwd)
SORGENTI=${1:-$QUI/data/catalogs}
DESTINAZIONE=${2:-$QUI/data}
if [ $# -gt 2 ]; then
    shift 2
else
    set -- "Norme" "Generi" "Dichiarazione di rispondenza" "Manutenzione" \
        "Piano operativo sicurezza" "Relazione tecnica" "Scadenziario verifiche" "Verifiche idoneita"
fi

if ! command -v ssconvert >/dev/null 2>&1; then
    echo "genera-cataloghi: manca ssconvert. Installare Gnumeric (sudo apt-get install gnumeric) e riprovare." >&2
    exit 1
fi
if ! command -v awk >/dev/null 2>&1; then
    echo "genera-cataloghi: manca awk." >&2
    exit 1
fi

LAVORO=$(mktemp -d)
trap 'rm -rf "$LAVORO"' EXIT INT TERM

# CSV (RFC 4180) -> Gnumeric XML, ogni cella non vuota come stringa (ValueType 60).
csv_a_gnumeric() {
    awk -v foglio="Foglio1" '
    function esc(s) {
        gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s)
        gsub(/"/, "\\&quot;", s); gsub(/\r/, "", s)
        return s
    }
    function cella(r, c, v) {
        if (v == "") return
        celle = celle sprintf("<gnm:Cell Row=\"%d\" Col=\"%d\" ValueType=\"60\">%s</gnm:Cell>\n", r, c, esc(v))
        if (c > maxc) maxc = c
        if (r > maxr) maxr = r
    }
    BEGIN { riga = 0; col = 0; campo = ""; inq = 0; maxc = 0; maxr = 0; celle = "" }
    {
        linea = $0
        sub(/\r$/, "", linea)
        n = length(linea)
        for (i = 1; i <= n; i++) {
            ch = substr(linea, i, 1)
            if (inq) {
                if (ch == "\"") {
                    if (substr(linea, i + 1, 1) == "\"") { campo = campo "\""; i++ }
                    else inq = 0
                } else campo = campo ch
            } else if (ch == "\"") inq = 1
            else if (ch == ",") { cella(riga, col, campo); col++; campo = "" }
            else campo = campo ch
        }
        if (inq) { campo = campo "\n"; next }
        cella(riga, col, campo)
        riga++; col = 0; campo = ""
    }
    END {
        if (inq) { print "CSV non valido: virgolette non chiuse alla fine del file" > "/dev/stderr"; exit 2 }
        print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        print "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">"
        print "<gnm:SheetNameIndex><gnm:SheetName gnm:Cols=\"256\" gnm:Rows=\"65536\">" foglio "</gnm:SheetName></gnm:SheetNameIndex>"
        print "<gnm:Sheets><gnm:Sheet>"
        print "<gnm:Name>" foglio "</gnm:Name>"
        printf "<gnm:MaxCol>%d</gnm:MaxCol><gnm:MaxRow>%d</gnm:MaxRow>\n", maxc, maxr
        printf "<gnm:Cells>\n%s</gnm:Cells>\n", celle
        print "</gnm:Sheet></gnm:Sheets></gnm:Workbook>"
    }' "$1"
}

stato=0
for nome in "$@"; do
    csv="$SORGENTI/$nome.csv"
    if [ ! -f "$csv" ]; then
        echo "genera-cataloghi: manca $csv" >&2
        stato=1
        continue
    fi
    xml="$LAVORO/$nome.gnumeric"
    csv_a_gnumeric "$csv" > "$xml"
    # Scrive accanto e poi rinomina, così una conversione fallita non lascia
    # una cartella di lavoro a metà.
    provvisorio="$DESTINAZIONE/.$nome.xls.nuovo"
    # Controllo di andata e ritorno: la cartella scritta, riletta, deve dare
    # esattamente le celle di partenza (testi lunghi, a capo, accenti).
    if ssconvert -T Gnumeric_Excel:excel_biff8 "$xml" "$provvisorio" >"$LAVORO/log" 2>&1 \
        && [ -s "$provvisorio" ] \
        && ssconvert -I Gnumeric_XmlIO:sax -T Gnumeric_stf:stf_csv "$xml" "$LAVORO/atteso.csv" >>"$LAVORO/log" 2>&1 \
        && ssconvert -I Gnumeric_Excel:excel -T Gnumeric_stf:stf_csv "$provvisorio" "$LAVORO/letto.csv" >>"$LAVORO/log" 2>&1 \
        && cmp -s "$LAVORO/atteso.csv" "$LAVORO/letto.csv"; then
        mv -f "$provvisorio" "$DESTINAZIONE/$nome.xls"
        echo "scritto $DESTINAZIONE/$nome.xls"
    else
        rm -f "$provvisorio"
        cat "$LAVORO/log" >&2
        echo "genera-cataloghi: conversione di $csv non riuscita o non fedele; $nome.xls non è stato modificato" >&2
        stato=1
    fi
done
exit $stato
