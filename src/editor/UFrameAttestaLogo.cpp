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

#include <QFile>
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

void TFrameAttesta::cbAdattaClick()
{
    PageFrontespizio->ui.iLogo->SetStretch(PageFrontespizio->ui.cbAdatta->isChecked());
}

void TFrameAttesta::iLogoDblClick()
{
    OpenDialog.Titolo = u"Logo"_s;
    OpenDialog.Estensione = u"bmp"_s;
    OpenDialog.Filtro = u"File immagine BMP|*.BMP|Tutti i Files|*.*"_s;
    OpenDialog.NomeFile.clear();
    const QString percorso = Scegli(OpenDialog);
    if (percorso.isEmpty())
        return;
    cbAdattaClick();
    TTabella& f = Dati()->TFrontespizio;
    ApriInModifica(DSFrontespizio);
    try {
        f.FieldByName(u"Logo"_s).SetAsBytes(LeggiFile(percorso));
    } catch (const EErrore&) {
        f.FieldByName(u"Logo"_s).Clear();
    }
    m_modificheUtente = true; // a tab close asks, like for a typed field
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
    m_modificheUtente = true;
}
