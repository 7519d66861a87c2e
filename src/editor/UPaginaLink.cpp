/*
 * Lets the user attach PDF files to a document and open the attached ones. Drops and the file
 * dialog both end in AggiungiFileCollegato, after the same checks that the source is ready and the
 * file may be linked. Opening goes the other way: the stored bytes are written to a temporary
 * copy, which is passed to the viewer. The names of those copies gather in m_copie until the
 * destructor deletes them.
 */
#include "editor/UPaginaLink.h"

#include "app/UMessaggi.h"
#include "editor/TDBCardView.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"
#include "editor/UVisorePdf.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UUtilita.h"
#include "print/UFileCollegati.h"
#include "ui_UPaginaLink.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Null data or data without URLs gives an empty list.
QStringList FileLocali(const QMimeData* dati)
{
    QStringList percorsi;
    if (!dati || !dati->hasUrls())
        return percorsi;
    for (const QUrl& u : dati->urls())
        // A remote address counts as a file, so that it refuses the drop.
        percorsi << (u.isLocalFile() ? u.toLocalFile() : u.toString());
    return percorsi;
}

} // namespace

TPaginaLink::TPaginaLink(TDataSource* dsLink, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TPaginaLink>()), m_sorgente(dsLink), m_scelta(SceltaFileQt)
{
    ui->setupUi(this);
    // NumeroRiga must stay first: SistemaSchede finds its editor by index 0.
    const TColonneDB righe = {
        {u"NumeroRiga"_s, u"NumeroRiga"_s},
        {u"Link"_s, u"Link"_s, TColonnaDB::Testo, {}, true},
        {u"Image"_s, QString(), TColonnaDB::Immagine, {}, true},
    };
    Schede = new TDBCardView(dsLink, righe, ui->contenitoreSchede);
    Schede->setObjectName(u"SchedeLink"_s);
    auto* l = new QVBoxLayout(ui->contenitoreSchede);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Schede);

    // Records come only from a file; removing one asks first.
    TNavigatore* navigatore = Schede->Navigatore();
    navigatore->Bottone(TNavigatore::Aggiungi)->hide();
    navigatore->SetConfermaCancella([this] {
        return DomandaConferma(u"Eliminare il file collegato?"_s, TRisposta::No, this) == TRisposta::Si;
    });

    connect(Schede, &TDBCardView::SchedeCambiate, this, &TPaginaLink::SistemaSchede);
    connect(Schede, &TDBCardView::DoppioClickScheda, this,
            [this](int riga) { EseguiProteggendo([&] { cxGridDBCardView1CellDblClick(riga); }, this); });
    connect(ui->btnAggiungiPdf, &QPushButton::clicked, this,
            [this] { EseguiProteggendo([this] { AggiungiPdfClick(); }, this); });
    setAcceptDrops(true);
    // Cards built before the signal was connected were not announced to this page, so they are
    // treated here once.
    SistemaSchede();
}

QPushButton* TPaginaLink::BottoneAggiungi() const
{
    return ui->btnAggiungiPdf;
}

void TPaginaLink::SistemaSchede()
{
    // Text fields of the cards would take a dragged file's path as text.
    for (QLineEdit* e : Schede->findChildren<QLineEdit*>())
        e->setAcceptDrops(false);
    for (int s = 0; s < Schede->NumeroSchede(); ++s)
        if (auto* numero = qobject_cast<QLineEdit*>(Schede->Editor(s, 0))) {
            numero->setFixedWidth(100);
            // Eighteen digits is the longest run that always fits a signed 64-bit integer, whose
            // limit is about 9.2 times 10^18. The empty text and a lone minus also pass, so the
            // field can be cleared and retyped.
            numero->setValidator(
                new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]{0,18}"_s), numero));
        }
}

// Changes nothing but the event's drop action. An offer of copy and move becomes copy, an offer of
// link alone becomes link, and an offer of move alone is refused.
bool TPaginaLink::AccettaTrascinamento(QDropEvent* e) const
{
    if (!m_sorgente->Pronto() || !FileCollegabile(FileLocali(e->mimeData())))
        return false;
    // Never a move: the file manager would delete the user's file.
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    else if (e->possibleActions() & Qt::LinkAction)
        e->setDropAction(Qt::LinkAction);
    else
        return false;
    return true;
}

void TPaginaLink::dragEnterEvent(QDragEnterEvent* e)
{
    if (AccettaTrascinamento(e))
        e->accept();
    else
        e->ignore();
}

// The decision is taken anew at each move, since the source or the offered actions may differ from
// those seen on entry.
void TPaginaLink::dragMoveEvent(QDragMoveEvent* e)
{
    if (AccettaTrascinamento(e))
        e->accept();
    else
        e->ignore();
}

void TPaginaLink::dropEvent(QDropEvent* e)
{
    if (!AccettaTrascinamento(e)) {
        e->ignore();
        return;
    }
    e->accept();
    const QStringList percorsi = FileLocali(e->mimeData());
    EseguiProteggendo([&] { DropFileTarget1Drop(percorsi); }, this);
}

// Repeats the checks of the drop event because it can also be called directly. Only the first path
// is linked, and the test must stay ahead of first(), which needs a non-empty list.
bool TPaginaLink::DropFileTarget1Drop(const QStringList& percorsi)
{
    if (!m_sorgente->Pronto() || !FileCollegabile(percorsi))
        return false;
    Avvisa(AggiungiFileCollegato(*m_sorgente->DataSet(), percorsi.first()).Avviso);
    return true;
}

void TPaginaLink::AggiungiPdfClick()
{
    if (!m_sorgente->Pronto())
        return;
    TImpostazioniDialogo d;
    d.Salva = false;
    d.Titolo = u"Aggiungi PDF"_s;
    d.Filtro = u"Documento PDF|*.pdf|Tutti i Files|*.*"_s;
    d.Cartella = m_ultimaCartella.isEmpty()
                     ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                     : m_ultimaCartella;
    const QString percorso = m_scelta ? m_scelta(d, this) : QString();
    if (percorso.isEmpty())
        return;
    // Remembered before the file is judged, so the next dialog opens in this folder even after a
    // refusal.
    m_ultimaCartella = QFileInfo(percorso).absolutePath();
    if (!FileCollegabile({percorso})) {
        MostraMessaggio(u"Si possono collegare al documento solo file PDF: \"%1\" non lo è."_s.arg(
                            QFileInfo(percorso).fileName()),
                        this);
        return;
    }
    Avvisa(AggiungiFileCollegato(*m_sorgente->DataSet(), percorso).Avviso);
}

void TPaginaLink::Avvisa(const QString& avviso)
{
    if (!avviso.isEmpty())
        MostraMessaggio(avviso, this);
}

TPaginaLink::~TPaginaLink()
{
    for (const QString& f : std::as_const(m_copie))
        QFile::remove(f);
}

// Row numbers count from 0, so with 3 records 0 to 2 are valid and 3 is ignored.
void TPaginaLink::cxGridDBCardView1CellDblClick(int riga)
{
    TTabella* link = m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
    if (!link || riga < 0 || riga >= link->RecordCount())
        return;
    const QString nome = TestoDaAnsi(link->ValoreRiga(riga, link->FindFieldIndex(u"Link"_s)).toByteArray());
    const QByteArray contenuto = link->ValoreRiga(riga, link->FindFieldIndex(u"Contenuto"_s)).toByteArray();
    // The copy lives until the tab closes or the program ends: a viewer
    // that hands the file to one already running, and exits at once, still
    // finds it.
    const QString copia = FileTemporaneoIn(CartellaCopieVisore(), u".pdf"_s);
    // The reservation is listed before the write, so it is the last entry if the write fails and
    // takeLast removes exactly that one. The copy itself is listed only once written.
    m_copie << PrenotazioneDi(copia);
    try {
        ScriviFilePrivato(copia, contenuto);
    } catch (const EErrore&) {
        QFile::remove(m_copie.takeLast());
        throw;
    }
    m_copie << copia;
    const QString cartella = m_ultimaCartella.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                 : m_ultimaCartella;
    // The removal list is empty, unlike after a print, because this page deletes its copies
    // itself.
    MostraPdf({copia, {}, nome, UnisciPercorso(cartella, nome), m_scelta}, this);
}
