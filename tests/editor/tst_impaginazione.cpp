// The dialogs fit their content: no caption, title or cell shown cut, at the
// system font and at a larger desktop font; ctest runs this again at 125 %
// (QT_SCALE_FACTOR=1.25). With ATTESTA_SCHERMATE set to a folder each
// dialog is saved there as a picture.
#include "app/UDialogoRipristino.h"
#include "editor/UDialogoEsporta.h"
#include "editor/UDialogoFirma.h"
#include "editor/UPrintOption.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TCrea = std::function<std::unique_ptr<QDialog>()>;

// Strips the accelerator mark from a caption so a report reads as the button does. The pattern
// matches an "&" with no other "&" after it: "&Annulla" becomes "Annulla", and of a doubled "&&"
// just the second goes, which leaves the literal "&" the user sees.
QString Testo(const QString& conAcceleratore)
{
    QString t = conAcceleratore;
    return t.remove(QRegularExpression(u"&(?!&)"_s));
}

// What of `d` is shown cut: one line per widget, empty when all fits.
QStringList Tagliati(QDialog& d)
{
    // Collects instead of stopping at the first hit, so one failed run names all the widgets to be
    // widened.
    QStringList tagliati;
    auto nome = [](const QWidget* w, const QString& testo) {
        return u"%1 \"%2\""_s.arg(w->objectName(), testo);
    };
    for (const QLabel* l : d.findChildren<QLabel*>()) {
        // isVisibleTo asks whether the widget shows whenever the dialog does, so parts hidden on
        // purpose are not measured.
        if (!l->isVisibleTo(&d) || l->text().isEmpty())
            continue;
        // A wrapped label can be narrow without losing text, as the words flow onto more lines;
        // what counts is the height needed at its present width. A label 32 pixels high whose text
        // needs 48 at that width is cut. Without wrapping, both sides must reach the size hint.
        const bool corta = l->wordWrap()
                               ? l->height() < l->heightForWidth(l->width())
                               : l->width() < l->sizeHint().width() || l->height() < l->sizeHint().height();
        if (corta)
            tagliati << nome(l, l->text()) + u" %1x%2"_s.arg(l->width()).arg(l->height());
    }
    for (const QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&d) || b->text().isEmpty() || b->inherits("QToolButton"))
            continue;
        // The width must reach the full hint, but for the height one line of the font is enough: a
        // button lower than its hint still shows its caption whole.
        if (b->width() < b->sizeHint().width() || b->height() < b->fontMetrics().height())
            tagliati << nome(b, Testo(b->text())) + u" %1 < %2"_s.arg(b->width()).arg(b->sizeHint().width());
    }
    for (const QGroupBox* g : d.findChildren<QGroupBox*>()) {
        // The title is measured apart because the box's own width must hold it, whatever its
        // contents need. Two average characters are added for the frame at the ends.
        const int titolo =
            g->fontMetrics().horizontalAdvance(g->title()) + 2 * g->fontMetrics().averageCharWidth();
        if (g->isVisibleTo(&d) && g->width() < titolo)
            tagliati << nome(g, g->title());
    }
    for (const QComboBox* c : d.findChildren<QComboBox*>())
        if (c->isVisibleTo(&d) && c->width() < c->sizeHint().width())
            tagliati << nome(c, c->currentText());
    for (const QTableWidget* t : d.findChildren<QTableWidget*>()) {
        if (!t->isVisibleTo(&d))
            continue;
        const QFontMetrics fm = t->fontMetrics();
        // The header may have a font of its own, so titles are not measured with the cells'
        // metrics.
        const QFontMetrics fmTitoli = t->horizontalHeader()->fontMetrics();
        // The room the style leaves around the text of a cell and of a title.
        const int cella = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        // Counted twice, for the left and the right of the title.
        const int titolo =
            2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t->horizontalHeader());
        for (int c = 0; c < t->columnCount(); ++c) {
            const int larghezza = t->columnWidth(c);
            if (const QTableWidgetItem* h = t->horizontalHeaderItem(c);
                h && larghezza < fmTitoli.horizontalAdvance(h->text()) + titolo)
                tagliati << nome(t, h->text());
            // Cells without an item give null and are passed over. With a style margin of 2,
            // `cella` is 2 * (2 + 1) = 6, so a text 100 pixels wide needs a column of at least
            // 106.
            for (int r = 0; r < t->rowCount(); ++r)
                if (const QTableWidgetItem* i = t->item(r, c);
                    i && larghezza < fm.horizontalAdvance(i->text()) + cella)
                    tagliati << nome(t, i->text()) +
                                    u" %1 < %2"_s.arg(larghezza).arg(fm.horizontalAdvance(i->text()) + cella);
        }
        // Every column in sight, none behind a scroll bar.
        if (t->horizontalHeader()->length() > t->viewport()->width())
            tagliati << nome(t, u"colonne oltre il bordo"_s);
    }
    return tagliati;
}

} // namespace

// Builds the dialogs one after another from a table of factories, shows them and fails with the
// list Tagliati returns. The application font is the state the rows share: nienteTagliato may
// enlarge it, and cleanup puts back the one kept in m_sistema.
class TestImpaginazione : public QObject
{
    Q_OBJECT

    QFont m_sistema;

private slots:
    void initTestCase() { m_sistema = QApplication::font(); }
    // Runs after a failed row too, so an 11 pt font never reaches the row that follows.
    void cleanup() { QApplication::setFont(m_sistema); }

    void nienteTagliato_data()
    {
        QTest::addColumn<QString>("nome");
        // A factory and not a finished dialog: the dialog has to be built after the row's font is
        // set, and the data function runs before that.
        QTest::addColumn<TCrea>("crea");
        QTest::addColumn<int>("punti"); // the desktop's font size; 0: the system font as it is

        const TCrea opzioni = [] { return std::make_unique<TFPrintOption>(); };
        const TCrea esporta = [] {
            return std::unique_ptr<QDialog>(
                new TFDialogoEsporta(u"/home/mario/Documenti/Impianto Rossi - pratica"_s));
        };
        const TCrea firma = [] { return std::make_unique<TFDialogoFirma>(); };
        const TCrea ripristino = [] {
            // A fixed moment keeps the text, and so the widths and the pictures, the same on each
            // run.
            const QDateTime ora(QDate(2026, 12, 14), QTime(9, 41));
            // A long path beside a short name: the long one tries the column's width.
            QList<TVoceRipristino> voci{
                {u"/tmp/copia1"_s, u"/home/mario/Documenti/Pratiche 2026/Impianto Rossi Mario.DTP"_s, ora},
                {u"/tmp/copia2"_s, u"Senza Nome"_s, ora}};
            return std::make_unique<TFDialogoRipristino>(
                voci, QStringList{u"/home/mario/.config/Quarvo/Ripristino/rotto-1.DTP"_s});
        };
        // Four dialogs at two sizes make eight rows. With 0 the name stays "firma", with 11 it
        // becomes "firma a 11 pt", so the two can be told apart in the results.
        for (int punti : {0, 11}) {
            const QString carattere = punti ? u" a %1 pt"_s.arg(punti) : QString();
            QTest::newRow(qPrintable(u"opzioni di stampa"_s + carattere))
                << u"dialogo-opzioni-stampa"_s << opzioni << punti;
            QTest::newRow(qPrintable(u"esporta pratica"_s + carattere))
                << u"dialogo-esporta"_s << esporta << punti;
            QTest::newRow(qPrintable(u"firma"_s + carattere)) << u"dialogo-firma"_s << firma << punti;
            QTest::newRow(qPrintable(u"ripristino"_s + carattere))
                << u"dialogo-ripristino"_s << ripristino << punti;
        }
    }
    void nienteTagliato()
    {
        QFETCH(QString, nome);
        QFETCH(TCrea, crea);
        QFETCH(int, punti);
        // The font is set before `crea` runs, so sizes worked out in the dialog's constructor
        // already follow it.
        if (punti) {
            QFont f = m_sistema;
            f.setPointSize(punti);
            QApplication::setFont(f);
        }
        const std::unique_ptr<QDialog> d = crea();
        d->show();
        // The sizes are read only once the window is up, when the layouts have given the widgets
        // their real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QStringList tagliati = Tagliati(*d);
        QVERIFY2(tagliati.isEmpty(), qPrintable(tagliati.join(u"; "_s)));
        // Inside the screen too.
        QVERIFY(d->screen()->availableGeometry().size().expandedTo(d->frameSize()) ==
                d->screen()->availableGeometry().size());

        // Pictures are taken at the system font alone: the file name carries no font size, so the
        // 11 pt row would overwrite them. At a scale of 1.25 the name gets a suffix, as in
        // dialogo-firma-125.png.
        const QString cartella = qEnvironmentVariable("ATTESTA_SCHERMATE");
        if (!cartella.isEmpty() && punti == 0) {
            const QString scala =
                qEnvironmentVariable("QT_SCALE_FACTOR") == u"1.25"_s ? u"-125"_s : QString();
            QVERIFY(d->grab().save(QDir(cartella).filePath(nome + scala + u".png"_s)));
        }
    }
};

// A desktop's screen, 1920 x 1080, rather than the offscreen platform's
// small default: the dialogs may take what a user's screen gives them.
int main(int argc, char** argv)
{
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir dir;
    const QString config = dir.filePath(u"schermo.json"_s);
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens": [{"name": "Schermo", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    // Closing writes the buffered text to disk, where the platform plugin will read it.
    f.close();
    // Must come before QApplication, whose constructor loads the platform plugin; set later, it
    // would have no effect. This is why the test has its own main instead of QTEST_MAIN.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestImpaginazione prova;
    return QTest::qExec(&prova, argc, argv);
}
#include "tst_impaginazione.moc"
