// The logo block of the cover page and the default logo of the program folder.
#include "editor/UFrameAttesta.h"
#include "platform/USalvataggio.h"

#include "editor/TDBCheckBox.h"
#include "editor/TDBImage.h"
#include "editor/TDataSource.h"
#include "editor/UPaginaFrontespizio.h"
#include "model/UDati.h"
#include "model/UDefaultInstallatore.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// The default logo is written where the defaults file is: the per-user
// folder when the program folder cannot be written.
QString FileLogo()
{
    return FileProgrammaDaScrivere(CartellaProgramma(), u"Logo_QuarvoAttesta.bmp"_s);
}

QByteArray LeggiFile(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file %1."_s.arg(percorso));
    return f.readAll();
}
} // namespace

QByteArray LogoComeBmp(const QByteArray& contenuto, const QString& nome)
{
    QImage immagine;
    if (contenuto.isEmpty() || !immagine.loadFromData(contenuto))
        throw EErrore(u"Il file \"%1\" non è un'immagine che il programma sa leggere (PNG, JPEG o BMP): il logo "
                      u"resta quello di prima."_s.arg(nome));
    // A bitmap is kept byte for byte; anything else becomes one, so that the
    // document opens in installations that read only bitmaps.
    if (contenuto.startsWith("BM"))
        return contenuto;
    // Bitmaps have no transparency for older readers: what is see-through
    // is laid on the white of the page, as it would print.
    QImage piatta(immagine.size(), QImage::Format_RGB32);
    piatta.setDotsPerMeterX(immagine.dotsPerMeterX());
    piatta.setDotsPerMeterY(immagine.dotsPerMeterY());
    piatta.fill(Qt::white);
    QPainter(&piatta).drawImage(0, 0, immagine);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!piatta.save(&buffer, "BMP"))
        throw EErrore(u"Impossibile convertire il logo \"%1\"."_s.arg(nome));
    return bmp;
}

void TFrameAttesta::cbAdattaClick()
{
    PageFrontespizio->ui.iLogo->SetStretch(PageFrontespizio->ui.cbAdatta->isChecked());
}

void TFrameAttesta::iLogoDblClick()
{
    OpenDialog.Titolo = u"Logo"_s;
    OpenDialog.Estensione = QString();
    OpenDialog.Filtro = u"Immagini (PNG, JPEG, BMP)|*.png;*.PNG;*.jpg;*.JPG;*.jpeg;*.JPEG;*.bmp;*.BMP|"
                        u"Tutti i Files|*.*"_s;
    OpenDialog.NomeFile.clear();
    const QString percorso = Scegli(OpenDialog);
    if (percorso.isEmpty())
        return;
    // A picture that cannot be read is said and leaves the logo as it was.
    const QByteArray bmp = LogoComeBmp(LeggiFile(percorso), QFileInfo(percorso).fileName());
    cbAdattaClick();
    TTabella& f = Dati()->TFrontespizio;
    ApriInModifica(DSFrontespizio);
    f.FieldByName(u"Logo"_s).SetAsBytes(bmp);
}

void TFrameAttesta::AdvGlowButton1Click()
{
    TTabella& f = Dati()->TFrontespizio;
    const QByteArray logo = f.FieldByName(u"Logo"_s).AsBytes();
    const bool adatta = f.FieldByName(u"Adatta"_s).AsBoolean();
    QSaveFile file(FileLogo());
    if (!file.open(QIODevice::WriteOnly) || file.write(logo) != logo.size() || !ConfermaSalvataggio(file))
        throw EErrore(u"Impossibile salvare il logo in %1: %2"_s.arg(FileLogo(), file.errorString()));
    DefaultInstallatore::ScriviAdattaLogo(Dati()->PercorsoDefaultScrittura(), adatta);
}

void TFrameAttesta::AdvGlowButton2Click()
{
    ApriInModifica(DSFrontespizio);
    Dati()->TFrontespizio.FieldByName(u"Logo"_s).Clear();
}
