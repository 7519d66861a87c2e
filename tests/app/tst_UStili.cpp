/*
 * Checks how a theme name and a Windows version become a set of style names, and how those become
 * colours. StiliDelTema makes the choice, ColoriDiStile gives the colours of one style, and
 * FoglioDelTema builds a style sheet from the whole set.
 */
#include "app/UStili.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TVersioneSistema)

class TestStili : public QObject
{
    Q_OBJECT
private slots:
    void temi_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<TVersioneSistema>("versione");
        QTest::addColumn<QStringList>("attesi"); // menu, tool bar, preview menu, panel, status bar, pager
        const auto w7 = TVersioneSistema::Windows7;
        QTest::newRow("Office2010Blue")
            << u"Office2010Blue"_s << w7
            << QStringList{u"osOffice2010Blue"_s,   u"bsOffice2010Blue"_s, u"psTerminal"_s,
                           u"psOffice2007Silver"_s, u"psOffice2010Blue"_s, u"psOffice2010Blue"_s};
        QTest::newRow("Office2007Luna")
            << u"Office2007Luna"_s << w7
            << QStringList{u"osOffice2007Luna"_s, u"bsOffice2003Blue"_s, u"psOffice2007Luna"_s,
                           u"psOffice2003Blue"_s, u"psOffice2007Luna"_s, u"psOffice2007Luna"_s};
        // A known theme decides by itself: an older system still gets the Olive styles.
        QTest::newRow("Office2003Olive")
            << u"Office2003Olive"_s << TVersioneSistema::Precedente
            << QStringList{u"osOffice2003Olive"_s, u"bsOffice2003Olive"_s, u"psOffice2003Olive"_s, u"psTMS"_s,
                           u"psOffice2003Olive"_s, u"psOffice2003Olive"_s};
        // Theme names are case-sensitive. "office2010blue" is not recognised, so the choice falls
        // to the version, and Windows7 gives osWindows7.
        QTest::newRow("maiuscole diverse")
            << u"office2010blue"_s << w7
            << QStringList{u"osWindows7"_s,  u"bsWindows7"_s, u"psWindowsVista"_s,
                           u"psWindowsXP"_s, u"psWindows7"_s, u"psWindows7"_s};
        QTest::newRow("altro, Vista")
            << u"Nessuno"_s << TVersioneSistema::Vista
            << QStringList{u"osVista"_s,   u"bsWindowsVista"_s, u"psOffice2007Silver"_s,
                           u"psWhidbey"_s, u"psWindowsVista"_s, u"psWindowsVista"_s};
        // An empty name is treated like an unknown one and leaves the choice to the version.
        QTest::newRow("altro, precedente")
            << QString() << TVersioneSistema::Precedente
            << QStringList{u"osOfficeXP"_s,         u"bsWindowsXP"_s, u"psWindowsXP"_s,
                           u"psOffice2003Silver"_s, u"psWindowsXP"_s, u"psWindowsXP"_s};
    }
    void temi()
    {
        QFETCH(QString, tema);
        QFETCH(TVersioneSistema, versione);
        QFETCH(QStringList, attesi);
        const TStiliStyler s = StiliDelTema(tema, versione);
        // Compared by position, so this order and that of the rows in temi_data must change
        // together.
        QCOMPARE((QStringList{s.Menu, s.ToolBar, s.PreviewMenu, s.Panel, s.StatusBar, s.Pager}), attesi);
    }

    void temiDistintiNeiColori()
    {
        const QColor blu = ColoriDiStile(StiliDelTema(u"Office2010Blue"_s).Pager).Sfondo;
        const QColor nero = ColoriDiStile(StiliDelTema(u"Office2010Black"_s).Pager).Sfondo;
        const QColor argento = ColoriDiStile(StiliDelTema(u"Office2010Silver"_s).Pager).Sfondo;
        // All three pairs are compared, so no two of the Office 2010 themes may share a pager
        // background.
        QVERIFY(blu != nero && blu != argento && nero != argento);
        const QString foglio = FoglioDelTema(StiliDelTema(u"Office2010Blue"_s));
        QVERIFY(foglio.contains(u"QTabWidget#Dichiarazioni"_s));
        // name() gives the colour as #rrggbb, the form in which the sheet must contain it.
        QVERIFY(foglio.contains(blu.name()));
        // A '%' left in the sheet would be a placeholder, such as %1, that was never filled in.
        QVERIFY(!foglio.contains(u'%'));
    }
};

// No QApplication is created: the tests handle only strings and QColor values, which need no
// window system.
QTEST_GUILESS_MAIN(TestStili)
#include "tst_UStili.moc"
