// The key and the signature themselves are the module's (OpenSSL, libp11),
// loaded at the first key opened.
#include "firma/TFirmatario.h"

#include "firma/IModuloFirma.h"
#include "firma/TSegreto.h"
#include "platform/EErrore.h"
#include "platform/UModuli.h"
#include "platform/USalvataggio.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

struct TFirmatario::TPrivato
{
    std::unique_ptr<IChiaveFirma> Chiave;
};

namespace {

IModuloFirma& ModuloFirma()
{
    // Loaded on the first call and reused afterwards. If loading raises, the static stays
    // uninitialised and the next call tries again.
    static IModuloFirma* modulo =
        reinterpret_cast<TModuloFirmaFn>(FunzioneModulo(u"firma"_s, kFunzioneModuloFirma))();
    return *modulo;
}

} // namespace

TFirmatario::TFirmatario(std::unique_ptr<TPrivato> privato) : d(std::move(privato)) {}

// Defined here, where TPrivato is complete, because the unique_ptr has to delete it.
TFirmatario::~TFirmatario() = default;

const TInfoCertificato& TFirmatario::Certificato() const
{
    return d->Chiave->Certificato();
}

std::unique_ptr<TFirmatario> TFirmatario::DaPkcs12(const QString& file, const TSegreto& password)
{
    QString errore;
    auto d = std::make_unique<TPrivato>();
    // The module answers failure with a null pointer and a text in `errore`, which becomes an
    // EErrore on this side of the library boundary. The returned key is owned by Chiave from here
    // on.
    d->Chiave.reset(ModuloFirma().DaPkcs12(file, password.Dati(), password.Lunghezza(), errore));
    if (!d->Chiave)
        throw EErrore(errore);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<TFirmatario>(new TFirmatario(std::move(d)));
}

std::unique_ptr<TFirmatario> TFirmatario::DaPkcs11(const QString& modulo, const TSegreto& pin,
                                                   const QString& improntaPreferita)
{
    QString errore;
    auto d = std::make_unique<TPrivato>();
    d->Chiave.reset(ModuloFirma().DaPkcs11(modulo, pin.Dati(), pin.Lunghezza(), improntaPreferita, errore));
    if (!d->Chiave)
        throw EErrore(errore);
    return std::unique_ptr<TFirmatario>(new TFirmatario(std::move(d)));
}

QByteArray TFirmatario::Firma(const QByteArray& contenuto) const
{
    QByteArray firma;
    QString errore;
    if (!d->Chiave->Firma(contenuto, firma, errore))
        throw EErrore(errore);
    return firma;
}

void TFirmatario::FirmaFile(const QString& da, const QString& a) const
{
    QFile in(da);
    if (!in.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file da firmare \"%1\": %2"_s.arg(da, in.errorString()));
    const QByteArray contenuto = in.readAll();
    // readAll returns what it got before an error, so without this check a truncated content would
    // be signed as if it were whole.
    if (in.error() != QFileDevice::NoError)
        throw EErrore(u"Impossibile leggere il file da firmare \"%1\": %2"_s.arg(da, in.errorString()));
    const QByteArray firmato = Firma(contenuto);
    QSaveFile out(a);
    // The content is read and signed before the output is opened, and QSaveFile replaces `a` only
    // when it is committed, so a failure at any step leaves a former file there untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(firmato) != firmato.size() || !ConfermaSalvataggio(out))
        throw EErrore(u"Impossibile scrivere il file firmato \"%1\": %2"_s.arg(a, out.errorString()));
}
