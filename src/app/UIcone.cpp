/*
 * Supplies standard icons through a cache and through a Fusion proxy style that can read the PNG
 * files directly. On a cache miss IconaStandard asks the application's current style. If that is
 * TStileFusion, the request goes to DaFileComuni when the conditions allow it, and a null icon
 * from there hands the request on to Fusion itself. The cache serves one style at a time and is
 * emptied when the application's style changes.
 */
#include "app/UIcone.h"

#include <QApplication>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The pictures Fusion uses when the icon theme has none of its own: Qt's
// "commonstyle" resources, with the sizes their names end in.
struct TFileIcona
{
    QStyle::StandardPixmap icona;
    const char* nome;
    // A 0 marks an unused slot: {24, 32, 0} stands for two files.
    int lati[3];
};

constexpr TFileIcona kFileIcone[] = {
    {QStyle::SP_ArrowDown, "down", {16, 32, 128}},
    {QStyle::SP_ArrowLeft, "left", {16, 32, 128}},
    {QStyle::SP_ArrowRight, "right", {16, 32, 128}},
    {QStyle::SP_ArrowUp, "up", {16, 32, 128}},
    {QStyle::SP_BrowserReload, "refresh", {24, 32, 0}},
    {QStyle::SP_DialogCancelButton, "standardbutton-cancel", {16, 32, 128}},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", {16, 32, 128}},
    {QStyle::SP_DialogOpenButton, "standardbutton-open", {16, 32, 128}},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", {16, 32, 128}},
    {QStyle::SP_DirOpenIcon, "diropen", {16, 0, 0}},
    {QStyle::SP_DriveFDIcon, "floppy", {16, 0, 0}},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", {16, 32, 128}},
    {QStyle::SP_FileDialogNewFolder, "newdirectory", {16, 32, 128}},
    {QStyle::SP_FileIcon, "file", {16, 32, 128}},
    {QStyle::SP_MediaSeekBackward, "media-seek-backward", {16, 32, 0}},
    {QStyle::SP_MediaSeekForward, "media-seek-forward", {16, 32, 0}},
    {QStyle::SP_MediaSkipBackward, "media-skip-backward", {16, 32, 0}},
    {QStyle::SP_MediaSkipForward, "media-skip-forward", {16, 32, 0}},
    {QStyle::SP_TitleBarMaxButton, "titlebar-max", {16, 32, 48}},
    {QStyle::SP_TitleBarUnshadeButton, "titlebar-unshade", {16, 32, 48}},
    {QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h", {8, 16, 32}},
    {QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v", {5, 10, 20}},
    {QStyle::SP_TrashIcon, "trash", {16, 32, 128}},
};

// All or nothing: an icon missing from the table, or a single listed size that cannot be read,
// gives a null icon, never one with some sizes lacking.
QIcon DaFileComuni(QStyle::StandardPixmap icona)
{
    QIcon risultato;
    for (const TFileIcona& f : kFileIcone) {
        if (f.icona != icona)
            continue;
        for (int lato : f.lati) {
            if (lato == 0)
                continue;
            // The entry "down" with side 16 becomes "down-16.png".
            QImageReader lettore(
                u":/qt-project.org/styles/commonstyle/images/%1-%2.png"_s.arg(QLatin1StringView(f.nome))
                    .arg(lato),
                "png");
            // With detection off and the format named, the reader tries only the PNG handler
            // instead of probing the others.
            lettore.setAutoDetectImageFormat(false);
            const QImage immagine = lettore.read();
            if (immagine.isNull())
                return {}; // a Qt with other files: let Fusion choose
            risultato.addPixmap(QPixmap::fromImage(immagine));
        }
        break;
    }
    return risultato;
}

class TStileFusion : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the Fusion style created here.
    TStileFusion() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

    QIcon standardIcon(StandardPixmap icona, const QStyleOption* opzione,
                       const QWidget* widget) const override
    {
        // Fusion uses these files only with no desktop icon theme to take
        // its icons from, left to right (some have mirrored files), and not
        // on high-density screens, where Qt also looks for "@2x" files.
        const QString tema = QIcon::themeName();
        // Both pointers may be null, and a null one does not rule out the direct files; the
        // application's own direction must be left to right in every case.
        const bool daSinistra = (!opzione || opzione->direction == Qt::LeftToRight) &&
                                (!widget || widget->layoutDirection() == Qt::LeftToRight) &&
                                QGuiApplication::layoutDirection() == Qt::LeftToRight;
        // "hicolor" is the fallback icon theme, so it counts as having no desktop theme. The ratio
        // must be exactly 1.0: a screen at 1.25 already goes to Fusion.
        if ((tema.isEmpty() || tema == u"hicolor") && daSinistra && qApp->devicePixelRatio() == 1.0) {
            QIcon icon = DaFileComuni(icona);
            if (!icon.isNull())
                return icon;
        }
        return QProxyStyle::standardIcon(icona, opzione, widget);
    }
};

} // namespace

// The style has no parent: the caller owns it until it is handed to QApplication::setStyle, which
// takes ownership.
QStyle* NuovoStileFusion()
{
    return new TStileFusion;
}

QIcon IconaStandard(QStyle::StandardPixmap icona)
{
    // A guarded pointer, so that a new style allocated at the address of a deleted one is not
    // mistaken for it and served the old icons.
    static QPointer<QStyle> stile;
    static QHash<int, QIcon> icone;
    QStyle* attuale = QApplication::style();
    if (stile != attuale) { // another style draws other icons
        icone.clear();
        stile = attuale;
    }
    auto i = icone.find(int(icona));
    // A null icon is stored too, so a style that lacks an icon is asked for it only once.
    if (i == icone.end())
        i = icone.insert(int(icona), attuale->standardIcon(icona));
    return *i;
}
