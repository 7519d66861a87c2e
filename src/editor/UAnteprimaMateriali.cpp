/*
 * Lets the user map the columns of a file to article fields and see at once what the import would
 * give. The constructor builds one combo box per column and runs Prepara; from then on a new
 * choice goes through ColonnaScelta, which writes it into m_lista and frees the columns that
 * clash, and then Prepara works out the articles, grid, summary and OK button again.
 * m_lista.colonne holds the mapping and the combo boxes mirror it, so both have to change
 * together. The dialog adds nothing to the document's list itself: the caller takes the articles
 * and the add-or-replace choice from it.
 */
#include "editor/UAnteprimaMateriali.h"

#include "platform/UAnsi.h"
#include "ui_UAnteprimaMateriali.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

// What a column can become, as the user reads it.
const QList<std::pair<QString, QString>>& Destinazioni()
{
    // The entry with the empty field has to stay first: ColonnaScelta resets a column with index
    // 0, and the constructor falls back to it.
    static const QList<std::pair<QString, QString>> d = {
        {u"Non importare"_s, QString()},
        {u"Descrizione (tipologia materiale)"_s, u"Descrizione"_s},
        {u"Tipologia (codice o descrizione del catalogo)"_s, u"Genere"_s},
        {u"Marca"_s, u"Marca"_s},
        {u"Modello"_s, u"Modello"_s},
        {u"Marchio 1"_s, u"Marchio1"_s},
        {u"Marchio 2"_s, u"Marchio2"_s},
        {u"Marchi (1 e 2)"_s, kCampoMarchi},
        {u"Norme"_s, u"Norme"_s},
        {u"Altri riferimenti"_s, u"Altri"_s},
    };
    return d;
}

QString Numero(int n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

QString QuantiArticoli(int n)
{
    return n == 1 ? u"1 articolo"_s : u"%1 articoli"_s.arg(Numero(n));
}

} // namespace

// The catalog is kept by reference and read again at each Prepara, so it has to outlive the
// dialog.
TFAnteprimaMateriali::TFAnteprimaMateriali(TListaMateriali lista, TTabella& generi, int presenti, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFAnteprimaMateriali>()), m_lista(std::move(lista)),
      m_generi(generi), m_articoli(u"ListaMateriali"_s), m_presenti(presenti)
{
    ui->setupUi(this);
    connect(ui->pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->pulsanti->button(QDialogButtonBox::Cancel)->setText(u"&Annulla"_s);
    ui->lbFile->setText(u"Materiali letti da \"%1\": ogni riga del file diventa un articolo."_s.arg(
        QDir::toNativeSeparators(m_lista.file)));
    ui->cbSostituisci->setEnabled(presenti > 0);
    ui->cbSostituisci->setToolTip(
        presenti > 0 ? u"Toglie %1 dall'elenco e mette al loro posto quelli del file"_s.arg(QuantiArticoli(presenti))
                     : u"L'elenco dei materiali è vuoto"_s);
    connect(ui->cbSostituisci, &QCheckBox::toggled, this, [this] { Prepara(); });

    // One row per column of the file, with its destination.
    auto* t = ui->tabellaColonne;
    t->setRowCount(int(m_lista.colonne.size()));
    // c is both the position in m_lista.colonne and the row of this table; the cells of the file
    // are reached through col.indice instead.
    for (int c = 0; c < m_lista.colonne.size(); ++c) {
        const auto& col = m_lista.colonne[c];
        auto* voce = new QTableWidgetItem(col.intestazione);
        if (col.campo.isEmpty() && !col.riconosciuta)
            voce->setToolTip(u"Colonna non riconosciuta: scegliere dove importarla"_s);
        t->setItem(c, 0, voce);
        auto* scelta = new QComboBox;
        scelta->setObjectName(u"colonna%1"_s.arg(c));
        for (const auto& [testo, campo] : Destinazioni())
            scelta->addItem(testo, campo);
        if (!col.campo.isEmpty() && scelta->findData(col.campo) < 0)
            scelta->addItem(col.campo, col.campo); // a field of the list named as such
        scelta->setCurrentIndex(std::max(0, scelta->findData(col.campo)));
        // Connected after the first setCurrentIndex: ColonnaScelta may look up the combo box of
        // any column, and those of the later rows do not exist yet.
        connect(scelta, &QComboBox::currentIndexChanged, this, [this, c] { ColonnaScelta(c); });
        t->setCellWidget(c, 1, scelta);
        QString esempio;
        // The example is the first cell with text in it; simplified() turns a cell of blanks into
        // an empty string, so the search goes on past it.
        for (int r = 0; r < m_lista.righe.size() && esempio.isEmpty(); ++r)
            esempio = m_lista.righe[r].value(col.indice).simplified();
        t->setItem(c, 2, new QTableWidgetItem(esempio));
    }
    t->resizeColumnsToContents();
    t->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    ui->grigliaArticoli->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    Prepara();
    // Sized to the contents just once, after the first Prepara has filled the grid, and at most
    // 260 pixels wide; later calls carry the widths over.
    ui->grigliaArticoli->resizeColumnsToContents();
    for (int c = 0; c < ui->grigliaArticoli->model()->columnCount(); ++c)
        ui->grigliaArticoli->setColumnWidth(c, std::min(ui->grigliaArticoli->columnWidth(c), 260));
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares it.
TFAnteprimaMateriali::~TFAnteprimaMateriali() = default;

bool TFAnteprimaMateriali::Sostituisci() const
{
    // The box is disabled when the list has no articles, and then its check mark does not count:
    // there is nothing to replace.
    return ui->cbSostituisci->isEnabled() && ui->cbSostituisci->isChecked();
}

QComboBox* TFAnteprimaMateriali::SceltaColonna(int colonna) const
{
    return qobject_cast<QComboBox*>(ui->tabellaColonne->cellWidget(colonna, 1));
}

void TFAnteprimaMateriali::ColonnaScelta(int colonna)
{
    const QString campo = SceltaColonna(colonna)->currentData().toString();
    auto& col = m_lista.colonne[colonna];
    col.campo = campo;
    // A field takes one column: the one chosen last.
    const bool marchi = campo == kCampoMarchi;
    for (int c = 0; c < m_lista.colonne.size(); ++c) {
        auto& altra = m_lista.colonne[c];
        if (c == colonna || altra.campo.isEmpty())
            continue;
        // Marchi fills both mark fields, so it clashes with either one. With Marchio1 on column 3
        // and Marchio2 on column 4, choosing Marchi on column 2 frees both; choosing Marchio1
        // later on column 3 frees column 2. Marchio1 and Marchio2 can stand together.
        const bool urta = altra.campo == campo ||
                          (marchi && (altra.campo == u"Marchio1"_s || altra.campo == u"Marchio2"_s)) ||
                          (altra.campo == kCampoMarchi && (campo == u"Marchio1"_s || campo == u"Marchio2"_s));
        if (!campo.isEmpty() && urta) {
            altra.campo.clear();
            // With its signal blocked the combo box does not call ColonnaScelta again, so Prepara
            // runs once at the end and not for each column freed. That is also why altra.campo is
            // cleared by hand.
            const QSignalBlocker b(SceltaColonna(c));
            SceltaColonna(c)->setCurrentIndex(0);
        }
    }
    Prepara();
}

void TFAnteprimaMateriali::Prepara()
{
    m_preparati = PreparaArticoli(m_lista, m_generi, m_articoli);
    const int n = m_articoli.RecordCount();

    // Same order as the headers from the third on: a field moved here has to move there too.
    const QStringList campi = {u"Descrizione"_s, u"Marca"_s,  u"Modello"_s, u"Marchio1"_s,
                               u"Marchio2"_s,    u"Norme"_s, u"Altri"_s};
    auto* modello = new QStandardItemModel(this);
    modello->setHorizontalHeaderLabels({u"Riga"_s, u"Tipologia nel file"_s, u"Tipologia materiale"_s, u"Marca"_s,
                                        u"Modello"_s, u"Marchio 1"_s, u"Marchio 2"_s, u"Norme di riferimento"_s,
                                        u"Altri riferimenti"_s});
    QVector<int> indici;
    for (const QString& c : campi)
        indici << m_articoli.FindFieldIndex(c);
    const int genere = m_articoli.FindFieldIndex(u"Genere"_s);
    // Only the rows of the grid stop at kMostrati; n stays the full count. With 2500 articles the
    // grid has 1000 rows, while the summary speaks of 2500.
    for (int r = 0; r < n && r < kMostrati; ++r) {
        QList<QStandardItem*> riga;
        riga << new QStandardItem(QString::number(m_preparati.numeri.value(r)));
        riga << new QStandardItem(m_preparati.testiFile.value(r));
        for (int i : indici)
            riga << new QStandardItem(TestoDaAnsi(m_articoli.ValoreRiga(r, i).toByteArray()));
        // An empty Genere means the kind is still to be chosen. Index 2 is Descrizione, because
        // the row number and the file's own text come before the fields; the whole row is coloured
        // so that it stands out.
        if (m_articoli.ValoreRiga(r, genere).toByteArray().isEmpty()) {
            riga[2]->setText(u"Tipologia da scegliere: "_s + riga[2]->text());
            for (QStandardItem* v : riga)
                v->setBackground(QColor(255, 236, 179));
        }
        modello->appendRow(riga);
    }
    // The widths the user gave the columns stay when the articles change.
    QAbstractItemModel* vecchio = ui->grigliaArticoli->model();
    QVector<int> larghezze;
    for (int c = 0; vecchio && c < vecchio->columnCount(); ++c)
        larghezze << ui->grigliaArticoli->columnWidth(c);
    ui->grigliaArticoli->setModel(modello);
    for (int c = 0; c < larghezze.size(); ++c)
        ui->grigliaArticoli->setColumnWidth(c, larghezze[c]);
    // setModel neither takes nor deletes models, so the old one would stay until the dialog
    // closes. It goes only after the view has its successor, and only when this dialog made it.
    if (vecchio && vecchio->parent() == this)
        delete vecchio;

    const int daScegliere = int(m_preparati.daScegliere.size());
    QString riepilogo = m_preparati.righe == 1 ? u"1 riga letta"_s
                                               : u"%1 righe lette"_s.arg(Numero(m_preparati.righe));
    riepilogo += Sostituisci() ? u": %1 sostituiranno i %2 dell'elenco attuale."_s.arg(QuantiArticoli(n), Numero(m_presenti))
                               : u": %1 da aggiungere all'elenco dei materiali."_s.arg(QuantiArticoli(n));
    if (n > kMostrati)
        riepilogo += u" Sono mostrati i primi %1."_s.arg(Numero(kMostrati));
    ui->lbRiepilogo->setText(riepilogo);
    if (daScegliere == 0) {
        ui->lbDaScegliere->setText(u"La tipologia di ogni riga è stata riconosciuta nel catalogo."_s);
    } else {
        QStringList righe;
        // At most 20 row numbers are listed: 23 of them give the first 20 and then "e altre 3".
        for (int i = 0; i < daScegliere && i < 20; ++i)
            righe << QString::number(m_preparati.daScegliere[i]);
        if (daScegliere > 20)
            righe << u"e altre %1"_s.arg(Numero(daScegliere - 20));
        ui->lbDaScegliere->setText(
            (daScegliere == 1
                 ? u"Tipologia da scegliere (non trovata nel catalogo) per 1 articolo, alla riga %1 del file: "
                   u"viene importato lo stesso, con il testo del file, e la tipologia si sceglie poi nella griglia."_s
                 : u"Tipologia da scegliere (non trovata nel catalogo) per %2, alle righe %1 del file: vengono "
                   u"importati lo stesso, con il testo del file, e la tipologia si sceglie poi nella griglia."_s)
                .arg(righe.join(u", "_s), QuantiArticoli(daScegliere)));
    }
    auto* ok = ui->pulsanti->button(QDialogButtonBox::Ok);
    ok->setText(Sostituisci() ? u"&Sostituisci"_s : u"A&ggiungi"_s);
    // Nothing to import, nothing to confirm: with no articles the only way out is to cancel.
    ok->setEnabled(n > 0);
}
