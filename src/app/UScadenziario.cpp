/*
 * A list dialog that works on one in-memory copy of the due checks. Aggiorna fills m_tutte from
 * the archive, Riempi rebuilds the choices of the three combo boxes from it, and Filtra turns what
 * Filtrate lets through into rows. Scelta goes the other way, from the current row back to an
 * element of m_tutte; the two commands that write to the archive start from it and read the
 * archive again afterwards. The last notice travels as a property of the status label, so it
 * survives a change of filter.
 */
#include "app/UScadenziario.h"

#include "app/UMessaggi.h"
#include "app/UScadenzeArchivio.h"
#include "scadenze/UEsportaScadenze.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Stands in the month filter beside values such as "2025-03"; it can never equal a yyyy-MM text,
// so Filtrate can tell the two kinds of choice apart.
const QString kScadute = u"scadute"_s;

QString Documenti()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

// The order counts: the list's signals are connected once the two buttons they enable exist, and
// Aggiorna comes last because it fills the widgets made above.
TFScadenziario::TFScadenziario(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(u"Scadenziario"_s);
    resize(980, 520);
    auto* colonna = new QVBoxLayout(this);
    auto* filtri = new QHBoxLayout;
    // The combo is still empty when it is connected, and Riempi blocks its signals while filling
    // it, so Filtra does not run before the list and the status label exist.
    auto filtro = [&](const QString& etichetta, const QString& nome) {
        auto* l = new QLabel(etichetta, this);
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The buddy is what lets the & letter of the label move the focus to the combo.
        l->setBuddy(c);
        filtri->addWidget(l);
        filtri->addWidget(c);
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Filtra(); });
        return c;
    };
    m_mese = filtro(u"&Mese:"_s, u"FiltroMese"_s);
    m_comune = filtro(u"C&omune:"_s, u"FiltroComune"_s);
    m_tipo = filtro(u"&Verifica:"_s, u"FiltroVerifica"_s);
    filtri->addStretch(1);
    colonna->addLayout(filtri);

    m_elenco = new QTreeWidget(this);
    m_elenco->setObjectName(u"Scadenziario"_s);
    m_elenco->setRootIsDecorated(false);
    m_elenco->setUniformRowHeights(true);
    m_elenco->setAlternatingRowColors(true);
    m_elenco->setHeaderLabels({u"Scadenza"_s, u"Stato"_s, u"Verifica"_s, u"Committente"_s, u"Impianto"_s,
                               u"Comune"_s, u"Riferimento normativo"_s});
    m_elenco->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 4 holds the address and takes the spare width; the last section must then not stretch
    // as well.
    m_elenco->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_elenco->header()->setStretchLastSection(false);
    colonna->addWidget(m_elenco, 1);
    m_stato = new QLabel(this);
    m_stato->setWordWrap(true);
    colonna->addWidget(m_stato);

    auto* comandi = new QHBoxLayout;
    auto bottone = [&](const QString& testo, auto&& esegui) {
        auto* b = new QPushButton(testo, this);
        // Push buttons in a QDialog are auto-default. Left so, Enter in the list would open the
        // document and also press one of them.
        b->setAutoDefault(false);
        comandi->addWidget(b);
        connect(b, &QPushButton::clicked, this, esegui);
        return b;
    };
    m_eseguita = bottone(u"Verifica &eseguita il..."_s, [this] { RegistraEseguita(); });
    m_intervallo = bottone(u"&Intervallo..."_s, [this] { ScegliIntervallo(); });
    comandi->addStretch(1);
    bottone(u"Esporta elenco c&lienti..."_s, [this] { EsportaClienti(); });
    bottone(u"Esporta c&alendario..."_s, [this] { EsportaCalendario(); });
    bottone(u"C&hiudi"_s, [this] { close(); });
    colonna->addLayout(comandi);

    connect(m_elenco, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* voce) {
        if (voce)
            emit ApriRichiesto(voce->data(0, Qt::UserRole).toString());
    });
    connect(m_elenco, &QTreeWidget::currentItemChanged, this, [this] {
        // Scelta may be null here, since emptying the list leaves no current item. The interval
        // can be changed only for rules that let the user choose it.
        const TScadenza* s = Scelta();
        m_eseguita->setEnabled(s != nullptr);
        m_intervallo->setEnabled(s && s->regola->intervalloScelto);
    });
    Aggiorna();
}

// The reading blocks the window, hence the wait cursor. The notice is stored before Riempi,
// because Filtra composes the label from it at the end of that call.
void TFScadenziario::Aggiorna()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const TEsitoScadenze esito = LeggiScadenze();
    QGuiApplication::restoreOverrideCursor();
    m_tutte = esito.scadenze;
    m_stato->setProperty("avviso", esito.avviso);
    Riempi();
}

// The earlier choices are found again by their data and not by position, since the lists may have
// grown or shrunk.
void TFScadenziario::Riempi()
{
    // The choices of the filters, from what there is; the current ones kept.
    const QString mese = m_mese->currentData().toString(), comune = m_comune->currentData().toString(),
                  tipo = m_tipo->currentData().toString();
    // Without the blockers, clear and addItem would run Filtra on half-built combos. It is called
    // once instead, at the end.
    QSignalBlocker b1(m_mese), b2(m_comune), b3(m_tipo);
    m_mese->clear();
    m_comune->clear();
    m_tipo->clear();
    // A null string as data means "no filter"; Filtrate tests it with isEmpty.
    m_mese->addItem(u"Tutti"_s, QString());
    m_comune->addItem(u"Tutti"_s, QString());
    m_tipo->addItem(u"Tutte"_s, QString());
    const QDate oggi = QDate::currentDate();
    if (std::any_of(m_tutte.begin(), m_tutte.end(),
                    [](const TScadenza& s) { return s.stato == TScadenza::Scaduta; }))
        m_mese->addItem(u"Scadute"_s, kScadute);
    QStringList mesi, comuni, tipi;
    for (const TScadenza& s : m_tutte) {
        const QString m = s.scadenza.toString(u"yyyy-MM"_s);
        // Months are listed from the current one on. With today at 15 March 2025, a check due on
        // 10 March adds "2025-03", while one due on 28 February adds no month and is found under
        // "Tutti" or, if its state is Scaduta, under "Scadute".
        if (s.scadenza >= QDate(oggi.year(), oggi.month(), 1) && !mesi.contains(m))
            mesi << m;
        if (!s.comune.isEmpty() && !comuni.contains(s.comune))
            comuni << s.comune;
        if (!tipi.contains(s.Verifica()))
            tipi << s.Verifica();
    }
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    for (const QString& m : mesi) {
        // A day is added to get a full date, from which the Italian locale makes "marzo 2025"
        // whatever the language of the system.
        const QDate d = QDate::fromString(m + u"-01"_s, Qt::ISODate);
        m_mese->addItem(italiano.toString(d, u"MMMM yyyy"_s), m);
    }
    std::sort(comuni.begin(), comuni.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    for (const QString& c : comuni)
        m_comune->addItem(c, c);
    // Runs over Verifiche() and not over tipi, so the kinds keep that fixed order instead of the
    // one in which the checks happened to come.
    for (const QString& t : Verifiche())
        if (tipi.contains(t))
            m_tipo->addItem(PrimaRegola(t)->nome, t);
    // findData gives -1 when the earlier choice is gone, for instance after the last check of a
    // town; max turns it into 0, the entry without a filter.
    m_mese->setCurrentIndex(std::max(0, m_mese->findData(mese)));
    m_comune->setCurrentIndex(std::max(0, m_comune->findData(comune)));
    m_tipo->setCurrentIndex(std::max(0, m_tipo->findData(tipo)));
    Filtra();
}

// Computed anew from m_tutte at each call and in its order. Scelta relies on this: while the
// filters stay the same, element i here is row i of the list.
QList<TScadenza> TFScadenziario::Filtrate() const
{
    const QString mese = m_mese->currentData().toString(), comune = m_comune->currentData().toString(),
                  tipo = m_tipo->currentData().toString();
    QList<TScadenza> r;
    for (const TScadenza& s : m_tutte) {
        // Three cases: "scadute" looks at the state and ignores the date, an empty month lets
        // everything through, any other value must equal the year and month of the due date.
        if (mese == kScadute ? s.stato != TScadenza::Scaduta
                             : !mese.isEmpty() && s.scadenza.toString(u"yyyy-MM"_s) != mese)
            continue;
        if (!comune.isEmpty() && s.comune != comune)
            continue;
        if (!tipo.isEmpty() && s.Verifica() != tipo)
            continue;
        r << s;
    }
    return r;
}

void TFScadenziario::Filtra()
{
    // The position is kept and not the item, which clear deletes. With no current item the index
    // is -1, so the first row is taken.
    const int riga = std::max(0, m_elenco->indexOfTopLevelItem(m_elenco->currentItem()));
    m_elenco->clear();
    const QList<TScadenza> elenco = Filtrate();
    for (int i = 0; i < elenco.size(); ++i) {
        const TScadenza& s = elenco[i];
        auto* voce = new QTreeWidgetItem(m_elenco);
        voce->setData(0, Qt::UserRole, s.file);
        // The index counts within the filtered list, not within m_tutte; Scelta reads it back on
        // that footing.
        voce->setData(1, Qt::UserRole, i);
        voce->setText(0, s.scadenza.toString(u"dd/MM/yyyy"_s));
        voce->setText(1, s.stato);
        voce->setText(2, s.regola->nome);
        voce->setText(3, s.committente);
        voce->setText(4, s.indirizzo);
        voce->setText(5, s.comune);
        voce->setText(6, s.regola->riferimento);
        // An invalid date compares as earlier than a valid one, so without a recorded check the
        // hint names the date of the declaration.
        const QString suggerimento =
            s.ultimaVerifica > s.dichiarazione
                ? u"Ultima verifica eseguita il %1\n%2"_s.arg(s.ultimaVerifica.toString(u"dd/MM/yyyy"_s),
                                                              QDir::toNativeSeparators(s.file))
                : u"Dichiarazione del %1\n%2"_s.arg(s.dichiarazione.toString(u"dd/MM/yyyy"_s),
                                                    QDir::toNativeSeparators(s.file));
        for (int c = 0; c < 7; ++c) {
            voce->setToolTip(c, suggerimento);
            if (s.stato == TScadenza::Scaduta)
                voce->setForeground(c, QColor(0xC0, 0x00, 0x00));
        }
    }
    const int n = m_elenco->topLevelItemCount();
    // With row 5 current before and three rows left, min(5, 2) selects the last row.
    if (n > 0)
        m_elenco->setCurrentItem(m_elenco->topLevelItem(std::min(riga, n - 1)));
    const QString avviso = m_stato->property("avviso").toString();
    // Three rows out of ten read "3 scadenze di 10."; the total is left out when nothing is
    // filtered away. A notice goes on a line of its own above.
    m_stato->setText((avviso.isEmpty() ? QString() : avviso + u'\n') +
                     (n == 1 ? u"1 scadenza"_s : u"%1 scadenze"_s.arg(n)) +
                     (n == m_tutte.size() ? QString() : u" di %1"_s.arg(m_tutte.size())) + u'.');
    m_eseguita->setEnabled(n > 0);
    m_intervallo->setEnabled(Scelta() && Scelta()->regola->intervalloScelto);
}

// The pointer leads into m_tutte and holds only until that list is assigned again. It is null when
// no row is current or the row no longer fits the filters.
const TScadenza* TFScadenziario::Scelta() const
{
    const QTreeWidgetItem* voce = m_elenco->currentItem();
    if (!voce)
        return nullptr;
    const QString file = voce->data(0, Qt::UserRole).toString();
    const int indice = voce->data(1, Qt::UserRole).toInt();
    const QList<TScadenza> elenco = Filtrate();
    if (indice < 0 || indice >= elenco.size())
        return nullptr;
    // Key and kind are compared together, because one installation can have checks of several
    // kinds; the file must also be the one the row was made from.
    for (const TScadenza& s : m_tutte)
        if (s.chiave == elenco[indice].chiave && s.Verifica() == elenco[indice].Verifica() && s.file == file)
            return &s;
    return nullptr;
}

void TFScadenziario::RegistraEseguita()
{
    const TScadenza* s = Scelta();
    if (!s)
        return;
    // A copy, because the dialog runs its own event loop and m_tutte is replaced further down,
    // either of which could leave the pointer dangling.
    const TScadenza scelta = *s;
    QDialog d(this);
    d.setWindowTitle(u"Verifica eseguita"_s);
    auto* modulo = new QFormLayout(&d);
    modulo->addRow(
        new QLabel(u"%1\n%2 - %3"_s.arg(scelta.regola->nome, scelta.committente, scelta.indirizzo), &d));
    auto* data = new QDateEdit(QDate::currentDate(), &d);
    data->setObjectName(u"DataVerifica"_s);
    data->setDisplayFormat(u"dd/MM/yyyy"_s);
    data->setCalendarPopup(true);
    // A check cannot be recorded for a day still to come.
    data->setMaximumDate(QDate::currentDate());
    modulo->addRow(u"Verifica eseguita il"_s, data);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    modulo->addRow(bottoni);
    connect(bottoni, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(bottoni, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return;
    const QDate giorno = data->date();
    // The list in the result doubles as the sign of success: the function puts the renewed due
    // check there, so an empty list is taken as a failure and avviso shown as its reason.
    const TEsitoScadenze esito = ConScadenzario([&](TScadenzario& sc, TEsitoScadenze& e) {
        e.scadenze = {sc.RegistraEseguita(scelta.file, scelta.Verifica(), giorno)};
    });
    if (esito.scadenze.isEmpty()) {
        MostraErrore(esito.avviso, this);
        return;
    }
    m_stato->setProperty("avviso", u"Verifica eseguita il %1: prossima scadenza il %2."_s.arg(
                                       giorno.toString(u"dd/MM/yyyy"_s),
                                       esito.scadenze[0].scadenza.toString(u"dd/MM/yyyy"_s)));
    const QVariant avviso = m_stato->property("avviso");
    // Reads the list directly, since Aggiorna would put the notice of the reading in place of the
    // confirmation just set.
    m_tutte = LeggiScadenze().scadenze;
    m_stato->setProperty("avviso", avviso);
    Riempi();
}

void TFScadenziario::ScegliIntervallo()
{
    const TScadenza* s = Scelta();
    if (!s || !s->regola->intervalloScelto)
        return;
    const TScadenza scelta = *s;
    bool ok = false;
    // Starts from the present interval and accepts 1 to 120 months, that is up to ten years.
    const int mesi =
        QInputDialog::getInt(this, scelta.regola->nome,
                             u"Intervallo per %1 (mesi):"_s.arg(
                                 scelta.committente.isEmpty() ? scelta.indirizzo : scelta.committente),
                             scelta.mesi, 1, 120, 1, &ok);
    if (!ok)
        return;
    // A flag of its own is needed here: this function puts nothing in the result's list, so an
    // empty list would not tell success from failure.
    bool fatto = false;
    const TEsitoScadenze esito = ConScadenzario([&](TScadenzario& sc, TEsitoScadenze&) {
        sc.ImpostaIntervallo(scelta.file, scelta.Verifica(), mesi);
        fatto = true;
    });
    if (!fatto) {
        MostraErrore(esito.avviso, this);
        return;
    }
    // A new interval can move the due date, so the checks are read again.
    Aggiorna();
}

void TFScadenziario::EsportaClienti()
{
    const QString percorso = QFileDialog::getSaveFileName(
        this, u"Esporta elenco clienti"_s, Documenti() + u"/Scadenze clienti.csv"_s, u"Testo CSV (*.csv)"_s);
    if (percorso.isEmpty())
        return;
    // Errors from building the text or writing the file end in a message; an exception must not
    // leave a Qt slot.
    try {
        ScriviEsportazione(percorso, ScadenzeInCsv(Filtrate()));
    } catch (const std::exception& e) {
        MostraErrore(QString::fromUtf8(e.what()), this);
    }
}

void TFScadenziario::EsportaCalendario()
{
    ScriviCalendario(Filtrate(), this);
}

// Static, with list and parent window given by the caller, so it works without this dialog. The
// empty list is turned away before a file name is asked for.
void TFScadenziario::ScriviCalendario(const QList<TScadenza>& scadenze, QWidget* padre)
{
    if (scadenze.isEmpty()) {
        MostraMessaggio(u"Non ci sono scadenze da esportare."_s, padre);
        return;
    }
    const QString percorso = QFileDialog::getSaveFileName(padre, u"Esporta calendario"_s,
                                                          Documenti() + u"/Scadenze impianti.ics"_s,
                                                          u"Calendario iCalendar (*.ics)"_s);
    if (percorso.isEmpty())
        return;
    try {
        ScriviEsportazione(percorso, ScadenzeInIcs(scadenze));
    } catch (const std::exception& e) {
        MostraErrore(QString::fromUtf8(e.what()), padre);
    }
}
