/*
 * Searches the archive of documents and lists what it finds beside a preview, from which the user
 * opens a document or starts a new one from it. Aggiorna is the centre: it reads the filters,
 * queries m_archivio, keeps the records in m_risultati and rebuilds the list, whose current row
 * drives MostraAnteprima. Text, dates, town and news from the indexer reach it through the timer
 * m_ritardo, the other filters at once. Connetti starts on the local database and moves to the
 * shared one when that answers; m_avviso holds the notice shown instead of the count. Esegui only
 * emits signals; their receiver does the opening.
 */
#include "app/UArchivioPratiche.h"

#include "app/UCollegaCondiviso.h"
#include "app/UImpostazioniArchivio.h"
#include "app/UMessaggi.h"
#include "app/UPreferenzeArchivio.h"
#include "archivio/TArchivio.h"
#include "archivio/TIndicizzatore.h"
#include "ui_UArchivioPratiche.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Columns of Risultati, in the order of the form. kCartella has to stay last, as Aggiorna loops up
// to it to style a whole row. Under Qt::UserRole, kRiferimento carries the file path and kData the
// date itself.
enum { kRiferimento, kCommittente, kIndirizzo, kComune, kData, kCartella };

// Sorts the date column by the date, not by its text.
class TRiga : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // An invalid date is less than any valid one, so undated documents come last when the newest
    // are first.
    bool operator<(const QTreeWidgetItem& altro) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == kData)
            return data(c, Qt::UserRole).toDate() < altro.data(c, Qt::UserRole).toDate();
        return text(c).localeAwareCompare(altro.text(c)) < 0;
    }
};

// The preview is rich text: without this, a "<" or "&" in a document's data would be read as
// markup.
QString Html(const QString& s)
{
    return s.toHtmlEscaped();
}

QString NonRaggiungibile(const QString& motivo = {})
{
    const QString testo = u"Archivio condiviso non raggiungibile: ricerca nell'archivio locale."_s;
    return motivo.isEmpty() ? testo : testo + u" ("_s + motivo + u')';
}

} // namespace

TFArchivioPratiche::TFArchivioPratiche(TIndicizzatore* indicizzatore, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFArchivioPratiche>()), m_indicizzatore(indicizzatore),
      m_ritardo(new QTimer(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Only proposed dates, from 1 January of this year to today: Aggiorna uses each one only while
    // its check box is ticked.
    ui->Dal->setDate(QDate(QDate::currentDate().year(), 1, 1));
    ui->Al->setDate(QDate::currentDate());
    // Aggiorna recognises "Tutti" by its index 0 and passes the text of the others to the search,
    // so rewording an entry changes what is searched for.
    ui->Tipo->addItems({u"Tutti"_s, u"Nuovo impianto"_s, u"Trasformazione"_s, u"Ampliamento"_s, u"Manutenzione"_s,
                        u"Altro"_s});
    // "Tutte" has no item data, so currentData gives an empty string and the section filter stays
    // empty; the other entries carry their key, not the name shown.
    ui->Sezione->addItem(u"Tutte"_s);
    for (const QString& k : TSchedaDocumento::ChiaviSezioni)
        ui->Sezione->addItem(TSchedaDocumento::NomeSezione(k), k);
    // This only sets the order. The rows are sorted when Aggiorna switches sorting back on, newest
    // first until the user picks another column.
    ui->Risultati->header()->setSortIndicator(kData, Qt::DescendingOrder);
    ui->Risultati->setColumnWidth(kRiferimento, 170);
    ui->Risultati->setColumnWidth(kCommittente, 160);
    ui->Risultati->setColumnWidth(kIndirizzo, 200);
    ui->Risultati->setColumnWidth(kComune, 110);
    ui->Risultati->setColumnWidth(kData, 85);
    ui->Divisore->setStretchFactor(0, 3);
    ui->Divisore->setStretchFactor(1, 1);
    ui->Ricerca->installEventFilter(this);
    ui->Risultati->installEventFilter(this);

    // Typing waits for a pause this short, so each key does not query.
    m_ritardo->setSingleShot(true);
    m_ritardo->setInterval(120);
    connect(m_ritardo, &QTimer::timeout, this, &TFArchivioPratiche::Aggiorna);
    // Every change starts the wait again: keys 80 ms apart give a single query, 120 ms after the
    // last one.
    connect(ui->Ricerca, &QLineEdit::textChanged, m_ritardo, qOverload<>(&QTimer::start));
    for (QCheckBox* c : {ui->FiltroDal, ui->FiltroAl})
        connect(c, &QCheckBox::toggled, this, &TFArchivioPratiche::Aggiorna);
    for (QDateEdit* d : {ui->Dal, ui->Al})
        connect(d, &QDateEdit::dateChanged, this, [this] { m_ritardo->start(); });
    connect(ui->Comune, &QComboBox::currentTextChanged, m_ritardo, qOverload<>(&QTimer::start));
    connect(ui->Tipo, &QComboBox::currentIndexChanged, this, &TFArchivioPratiche::Aggiorna);
    connect(ui->Sezione, &QComboBox::currentIndexChanged, this, &TFArchivioPratiche::Aggiorna);
    connect(ui->Risultati, &QTreeWidget::currentItemChanged, this, &TFArchivioPratiche::MostraAnteprima);
    connect(ui->Risultati, &QTreeWidget::itemActivated, this, [this] { Esegui(FileScelto(), false); });
    connect(ui->Apri, &QPushButton::clicked, this, [this] { Esegui(FileScelto(), false); });
    connect(ui->NuovaDaQuesta, &QPushButton::clicked, this, [this] { Esegui(FileScelto(), true); });
    connect(ui->Cartelle, &QPushButton::clicked, this, &TFArchivioPratiche::AggiungiCartella);
    connect(ui->Pulisci, &QPushButton::clicked, this, &TFArchivioPratiche::TogliNonTrovati);
    connect(ui->Chiudi, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Preferenze, &QPushButton::clicked, this, [this] {
        TFPreferenzeArchivio dialogo(this);
        if (dialogo.exec() == QDialog::Accepted) {
            Connetti();
            Aggiorna();
        }
    });
    // The indexer may be null: the dialog then searches as usual but does not refresh by itself
    // when the index changes.
    if (m_indicizzatore)
        connect(m_indicizzatore, &TIndicizzatore::Aggiornato, m_ritardo, qOverload<>(&QTimer::start));
    Connetti();
    Aggiorna();
}

TFArchivioPratiche::~TFArchivioPratiche()
{
    // The archive was built on *m_db, so it has to go before the database.
    m_collega.reset();
    m_archivio.reset();
    m_db.reset();
}

// Runs at construction and again when the preferences are accepted. The old link is dropped before
// a new one is made from the settings just read, so the dialog has one at most.
void TFArchivioPratiche::Connetti()
{
    m_collega.reset();
    const TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
    ApriLocale();
    if (!imp.Condiviso())
        return;
    // The local index answers until the shared one is reached.
    m_avviso = u"Collegamento all'archivio condiviso in corso: ricerca nell'archivio locale."_s;
    m_collega = std::make_unique<TCollegaCondiviso>(imp);
    // The answer can come after this method has returned and imp is gone, so the lambda keeps its
    // own copy of the root.
    connect(m_collega.get(), &TCollegaCondiviso::Pronto, this,
            [this, radice = imp.radice](const QString& indirizzo) { ApriCondiviso(indirizzo, radice); });
    connect(m_collega.get(), &TCollegaCondiviso::NonRaggiungibile, this, [this](const QString& messaggio) {
        m_avviso = NonRaggiungibile(messaggio);
        Aggiorna();
    });
}

// Ends with m_db and m_archivio both set or both null, also when the database opens but the
// archive on it fails; the rest of the dialog tests m_archivio alone. It rewrites m_avviso, so
// callers set their own notice afterwards.
void TFArchivioPratiche::ApriLocale()
{
    m_archivio.reset();
    m_db.reset();
    m_avviso.clear();
    try {
        m_db = std::make_unique<TDatabaseArchivio>(TArchivio::DatabaseLocale());
        m_archivio = std::make_unique<TArchivio>(*m_db);
    } catch (const std::exception& e) {
        m_archivio.reset();
        m_db.reset();
        m_avviso = QString::fromUtf8(e.what());
    }
}

// The new pair is built in local variables first: if either constructor throws, the archive in use
// stays and only the notice changes.
void TFArchivioPratiche::ApriCondiviso(const QString& indirizzo, const QString& radice)
{
    try {
        // Reached a moment ago: this connection takes no time.
        auto db = std::make_unique<TDatabaseArchivio>(indirizzo, 2);
        auto archivio = std::make_unique<TArchivio>(*db, radice);
        // The old archive goes before the database it was built on is replaced. Moving the pointer
        // does not move the new database, so the reference given to the new archive still holds.
        m_archivio.reset();
        m_db = std::move(db);
        m_archivio = std::move(archivio);
        m_avviso.clear();
    } catch (const std::exception& e) {
        m_avviso = NonRaggiungibile(QString::fromUtf8(e.what()));
    }
    Aggiorna();
}

void TFArchivioPratiche::Cerca(const QString& testo)
{
    ui->Ricerca->setFocus();
    // With no text to carry over, what is in the box is selected, so that the next key replaces
    // it.
    if (testo.isEmpty()) {
        ui->Ricerca->selectAll();
        return;
    }
    // The user goes on typing after what they typed elsewhere.
    ui->Ricerca->setText(testo);
    ui->Ricerca->deselect();
    ui->Ricerca->end(false);
}

void TFArchivioPratiche::Aggiorna()
{
    // The query runs now, so one still waiting on the timer would only repeat it.
    m_ritardo->stop();
    TRicerca r;
    r.testo = ui->Ricerca->text();
    if (ui->FiltroDal->isChecked())
        r.dal = ui->Dal->date();
    if (ui->FiltroAl->isChecked())
        r.al = ui->Al->date();
    r.comune = ui->Comune->currentText();
    r.tipo = ui->Tipo->currentIndex() > 0 ? ui->Tipo->currentText() : QString();
    r.sezione = ui->Sezione->currentData().toString();
    // Stato counts the rows returned, so the number shown is not a total of the archive.
    r.limite = 500;
    // Read before the list is cleared, so that the same document can be selected again if it is
    // still among the results.
    const QString prima = FileScelto();
    m_risultati.clear();
    QString avviso = m_avviso;
    // At most two tries. If the shared archive throws, ApriLocale replaces it and the second try
    // asks the local one. A local failure ends the loop at once with its message, and if the local
    // database does not open, m_archivio is null and the reason left by ApriLocale is shown.
    for (int tentativo = 0; m_archivio && tentativo < 2; ++tentativo) {
        try {
            m_risultati = m_archivio->Cerca(r);
            break;
        } catch (const std::exception& e) {
            // A shared server that went away: the local index answers.
            const bool condiviso = m_db && m_db->PostgreSQL();
            avviso = QString::fromUtf8(e.what());
            if (!condiviso)
                break;
            ApriLocale();
            if (m_archivio)
                m_avviso = NonRaggiungibile();
            avviso = m_avviso;
        }
    }
    if (ui->Comune->count() == 0 && m_archivio) {
        try {
            // Filling the box changes its current text, which without the blocker would start the
            // timer and another search.
            const QSignalBlocker b(ui->Comune);
            // The blank entry comes first and becomes the current one, so r.comune stays empty
            // until a town is chosen.
            ui->Comune->addItem(QString());
            ui->Comune->addItems(m_archivio->Comuni());
        } catch (const std::exception&) {
        }
    }
    // With sorting on, a row could change place as soon as the text of its sort column is set; it
    // stays off until all rows are in.
    ui->Risultati->setSortingEnabled(false);
    ui->Risultati->clear();
    QTreeWidgetItem* scelto = nullptr;
    for (const TSchedaDocumento& s : std::as_const(m_risultati)) {
        auto* riga = new TRiga(ui->Risultati);
        // A document without a reference goes by its file name: "/pratiche/Casa.DTP" is listed as
        // "Casa".
        riga->setText(kRiferimento, s.riferimento.isEmpty() ? QFileInfo(s.file).completeBaseName() : s.riferimento);
        riga->setText(kCommittente, s.committente);
        riga->setText(kIndirizzo, s.indirizzo);
        riga->setText(kComune, s.comune);
        riga->setText(kData, s.data.isValid() ? s.data.toString(u"dd/MM/yyyy"_s) : QString());
        // The text "dd/MM/yyyy" would sort by day, so the date itself is kept for TRiga to
        // compare.
        riga->setData(kData, Qt::UserRole, s.data);
        riga->setText(kCartella, QDir::toNativeSeparators(s.Cartella()));
        riga->setData(kRiferimento, Qt::UserRole, s.file);
        riga->setToolTip(kRiferimento, s.file);
        // Such documents stay in the list and can be selected, but in grey italics and with their
        // state in brackets after the reference.
        if (s.stato != TSchedaDocumento::Leggibile) {
            QFont f = riga->font(0);
            f.setItalic(true);
            for (int c = 0; c <= kCartella; ++c) {
                riga->setFont(c, f);
                riga->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
            }
            riga->setText(kRiferimento, riga->text(kRiferimento) + u" (%1)"_s.arg(s.stato));
        }
        if (s.file == prima)
            scelto = riga;
    }
    // Sorting comes back before the first row is picked, so topLevelItem(0) is the row the user
    // sees on top, not the first one the search returned.
    ui->Risultati->setSortingEnabled(true);
    if (!scelto && ui->Risultati->topLevelItemCount() > 0)
        scelto = ui->Risultati->topLevelItem(0);
    ui->Risultati->setCurrentItem(scelto);
    // Setting no current item on a list that has none emits no change, so the preview is emptied
    // by hand.
    if (!scelto)
        MostraAnteprima();
    const int n = int(m_risultati.size());
    // A notice takes the place of the count, even when the local archive did return rows.
    ui->Stato->setText(!avviso.isEmpty() ? avviso
                       : n == 0          ? u"Nessun documento trovato."_s
                       : n == 1          ? u"1 documento"_s
                                         : u"%1 documenti"_s.arg(n));
    ui->Stato->setToolTip(m_db ? m_db->Indirizzo() : QString());
    ui->Apri->setEnabled(scelto);
    ui->NuovaDaQuesta->setEnabled(scelto);
}

QString TFArchivioPratiche::FileScelto() const
{
    const QTreeWidgetItem* r = ui->Risultati->currentItem();
    return r ? r->data(kRiferimento, Qt::UserRole).toString() : QString();
}

void TFArchivioPratiche::MostraAnteprima()
{
    const QString file = FileScelto();
    const TSchedaDocumento* s = nullptr;
    // The rows follow the column the user sorts by while m_risultati keeps the order of the
    // search, so the record is found by its path, not by row number.
    for (const TSchedaDocumento& r : std::as_const(m_risultati))
        if (r.file == file)
            s = &r;
    if (!s) {
        ui->Anteprima->clear();
        return;
    }
    QString h = u"<h3>%1</h3><table cellspacing='3'>"_s.arg(Html(s->riferimento.isEmpty() ? QFileInfo(s->file).fileName() : s->riferimento));
    // An empty value adds no row, so the calls below turn an invalid date or a count of zero into
    // an empty string. Both values go to a single arg call, which leaves a "%2" inside a
    // document's data as it is.
    auto riga = [&h](const QString& etichetta, const QString& valore) {
        if (!valore.isEmpty())
            h += u"<tr><td><b>%1</b></td><td>%2</td></tr>"_s.arg(Html(etichetta), Html(valore));
    };
    QStringList sezioni;
    for (const QString& k : s->sezioni)
        sezioni << TSchedaDocumento::NomeSezione(k);
    riga(u"Committente"_s, s->committente);
    riga(u"Indirizzo"_s, s->indirizzo);
    riga(u"Comune"_s, s->provincia.isEmpty() ? s->comune : u"%1 (%2)"_s.arg(s->comune, s->provincia));
    riga(u"Data"_s, s->data.isValid() ? s->data.toString(u"dd/MM/yyyy"_s) : QString());
    riga(u"Ditta"_s, s->ditta);
    riga(u"P. IVA"_s, s->partitaIva);
    riga(u"Lavori"_s, s->tipo);
    riga(u"Uso"_s, s->uso);
    riga(u"Sezioni"_s, sezioni.join(u", "_s));
    riga(u"Quadri"_s, s->quadri ? QString::number(s->quadri) : QString());
    riga(u"File collegati"_s, s->fileCollegati ? QString::number(s->fileCollegati) : QString());
    riga(u"Norme"_s, s->norme);
    riga(u"File"_s, QDir::toNativeSeparators(s->file));
    riga(u"Stato"_s, s->stato);
    h += u"</table>"_s;
    for (const QString& m : s->messaggi)
        h += u"<p><i>%1</i></p>"_s.arg(Html(m));
    ui->Anteprima->setHtml(h);
}

bool TFArchivioPratiche::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (oggetto == ui->Ricerca) {
            if (k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown) {
                // The key only moves the focus: it is used up here, so the current row stays the
                // one already selected.
                ui->Risultati->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Return within 120 ms of the last key finds the list of the earlier text;
                // searching now makes FileScelto give a result for what is typed.
                if (m_ritardo->isActive())
                    Aggiorna();
                Esegui(FileScelto(), false);
                return true;
            }
        } else if (oggetto == ui->Risultati && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Used up here, so the list does not activate the row as well, which would run Esegui
            // twice, and the dialog does not press its default button.
            Esegui(FileScelto(), false);
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFArchivioPratiche::Esegui(const QString& file, bool nuova)
{
    if (file.isEmpty())
        return;
    // The list can be older than the disk, so the file is checked just before the request goes
    // out.
    if (!QFileInfo::exists(file)) {
        MostraMessaggio(u"Il file \"%1\" non si trova più: l'archivio lo segna \"non trovato\"."_s.arg(
                            QDir::toNativeSeparators(file)),
                        this);
        return;
    }
    if (nuova)
        emit NuovaDaQuestaRichiesta(file);
    else
        emit ApriRichiesto(file);
}

void TFArchivioPratiche::AggiungiCartella()
{
    TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
    // Starts from the first folder already set, or from the home folder when there is none.
    const QString c = QFileDialog::getExistingDirectory(this, u"Cartella delle pratiche"_s,
                                                        imp.cartelle.value(0, QDir::homePath()));
    if (c.isEmpty())
        return;
    // A folder already listed is not stored twice, but it is still indexed again below.
    if (!imp.cartelle.contains(c)) {
        imp.cartelle << c;
        imp.Scrivi();
    }
    ui->Cartelle->setToolTip(imp.cartelle.join(u'\n'));
    if (m_indicizzatore)
        m_indicizzatore->IndicizzaCartelle({c});
    // Stays until the next Aggiorna writes its count or notice, for instance when the indexer
    // signals Aggiornato.
    ui->Stato->setText(u"Indicizzazione di %1..."_s.arg(QDir::toNativeSeparators(c)));
}

void TFArchivioPratiche::TogliNonTrovati()
{
    if (!m_archivio)
        return;
    EseguiProteggendo(
        [this] {
            const int n = int(m_archivio->NonTrovati().size());
            if (n == 0) {
                MostraMessaggio(u"Nessun documento dell'archivio è \"non trovato\"."_s, this);
                return;
            }
            // Any answer but Si leaves the archive as it is; only the entries are at stake here,
            // as the question says.
            if (DomandaConferma(u"%1 documenti dell'archivio non si trovano più sul disco. Toglierli "
                                u"dall'archivio? I file non vengono toccati."_s.arg(n),
                                TRisposta::No, this) != TRisposta::Si)
                return;
            m_archivio->Pulisci();
            // Searches again, so the list no longer shows entries that were just taken out.
            Aggiorna();
        },
        this);
}
