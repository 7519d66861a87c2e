// "Dati della ditta..." laid out to its content: on a 1366 x 768 screen, at
// the system font and a larger one, no tab caption, label or field text is
// cut, and the dialog fits the screen. Run by ctest at 100% and at 125%
// (QT_SCALE_FACTOR=1.25).
#include "editor/UDialogoDitta.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Width a line edit gives its text, as the style lays it out.
int SpazioTesto(const QLineEdit* e)
{
    // The style reads the font, state and rectangle from the option, so they are copied from the
    // edit first. Without a frame the line width is 0 and the style reserves no room for a border.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e) - e->textMargins();
    return r.width() - 4; // the edit's own margin of 2 px each side
}

// Lists the visible labels, buttons and line edits at any depth under pagina whose text does not
// fit, one description each; an empty list means nothing is cut. Visibility is asked relative to
// pagina, so what a form hides on purpose is skipped.
QStringList Tagliati(QWidget* pagina)
{
    QStringList tagliati;
    for (const QLabel* l : pagina->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(pagina) || l->text().isEmpty())
            continue;
        // A wrapped label always fits in width by breaking lines, so it is cut when its height is
        // less than its width calls for. An unwrapped one is cut when narrower than its hint.
        if (l->wordWrap() ? l->height() < l->heightForWidth(l->width()) : l->width() < l->sizeHint().width())
            tagliati << u"etichetta «%1»"_s.arg(l->text());
    }
    for (const QAbstractButton* b : pagina->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(pagina) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            tagliati << u"pulsante «%1»"_s.arg(b->text());
    // The size hint of a line edit does not follow its text, so the text is measured in the edit's
    // own font and compared with the room left inside.
    for (const QLineEdit* e : pagina->findChildren<QLineEdit*>())
        if (e->isVisibleTo(pagina) && e->fontMetrics().horizontalAdvance(e->text()) > SpazioTesto(e))
            tagliati << u"campo %1 «%2»"_s.arg(e->objectName(), e->text());
    return tagliati;
}

} // namespace

class TestLayoutDitta : public QObject
{
    Q_OBJECT
private slots:
    void nienteTagliato_data()
    {
        QTest::addColumn<int>("punti"); // 0: the system font as it is
        QTest::newRow("carattere del sistema") << 0;
        QTest::newRow("carattere di 11 punti") << 11;
    }
    void nienteTagliato()
    {
        QFETCH(int, punti);
        const QFont sistema = QApplication::font();
        if (punti) {
            QFont f = sistema;
            f.setPointSize(punti);
            QApplication::setFont(f);
        }
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"QuarvoAttesta.ini"_s); // every default wording
        {
            // The inner block destroys the dialog before the application font is put back.
            TDialogoDitta d(ini, ini);
            d.show();
            // Sizes are read only once the window is exposed, when the layout has been applied.
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            const QRect schermo = d.screen()->availableGeometry();
            QVERIFY2(schermo.contains(QRect(d.pos(), d.size())) || d.width() <= schermo.width(),
                     qPrintable(u"%1x%2 su %3x%4"_s.arg(d.width())
                                    .arg(d.height())
                                    .arg(schermo.width())
                                    .arg(schermo.height())));
            QVERIFY(d.height() <= schermo.height());
            auto* schede = d.findChild<QTabWidget*>(u"Schede"_s);
            const QTabBar* barra = schede->tabBar();
            for (int i = 0; i < barra->count(); ++i) {
                QVERIFY2(barra->tabRect(i).right() <= barra->width(), qPrintable(barra->tabText(i)));
                // Strictly wider than the caption, since a tab also needs some padding around it.
                QVERIFY2(barra->tabRect(i).width() >
                             barra->fontMetrics().horizontalAdvance(barra->tabText(i)),
                         qPrintable(barra->tabText(i)));
            }
            QStringList tagliati;
            for (int i = 0; i < schede->count(); ++i) {
                // Each page is made current and pending events are run, so that its layout is
                // settled before it is measured.
                schede->setCurrentIndex(i);
                QCoreApplication::processEvents();
                tagliati << Tagliati(schede->widget(i));
            }
            // The check box is looked up by name to reach the widgets around it. Its parent's
            // whole subtree is scanned, so a text may be reported twice; duplicates are dropped
            // below.
            tagliati << Tagliati(d.findChild<QCheckBox*>(u"cbAggiorna"_s)->parentWidget());
            tagliati.removeDuplicates();
            QVERIFY2(tagliati.isEmpty(), qPrintable(tagliati.join(u"\n"_s)));
        }
        QApplication::setFont(sistema);
    }
};

int main(int argc, char** argv)
{
    // A common laptop screen; at 125% it is 1093 x 614 in the program's units.
    QTemporaryDir dir;
    const QString configurazione = dir.filePath(u"schermo.json"_s);
    QFile f(configurazione);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens": [{"name": "Schermo", "x": 0, "y": 0, "width": 1366, "height": 768,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    // Must be set before QApplication is constructed, because the platform plugin is loaded there
    // and reads the screen file, which is already closed and so fully written.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(configurazione));
    QApplication app(argc, argv);
    TestLayoutDitta t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_layout_ditta.moc"
