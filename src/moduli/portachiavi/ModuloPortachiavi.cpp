// libsecret behind the interface of app/IModuloPortachiavi.h.
#include <libsecret/secret.h>

#include "app/IModuloPortachiavi.h"

#include <QByteArray>

namespace {

// Describes how the entries are filed: by a single text attribute, "conto". All three operations
// use it, so what one stores the others find. It is static because the pointer returned must
// outlive the call.
const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "it.quarvo.Attesta",
        SECRET_SCHEMA_NONE,
        {{"conto", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Any error means the keyring cannot be used here; its message is dropped
// on purpose: the caller falls back to the private file without a word.
EEsitoPortachiavi Esito(GError* errore, bool riuscito)
{
    // Takes over the error and frees it. An error wins over riuscito; without one, false means
    // that no entry matched.
    if (errore) {
        g_error_free(errore);
        return EEsitoPortachiavi::NonDisponibile;
    }
    return riuscito ? EEsitoPortachiavi::Fatto : EEsitoPortachiavi::Assente;
}

class TModuloPortachiavi final : public IModuloPortachiavi
{
public:
    EEsitoPortachiavi Leggi(const QString& conto, QString& segreto) override
    {
        // Cleared first, so that a failed or empty lookup does not leave an earlier secret in the
        // caller's string.
        segreto.clear();
        const QByteArray c = conto.toUtf8();
        GError* errore = nullptr;
        // The attribute pairs end with a null pointer, which the variadic call needs to know where
        // to stop.
        gchar* trovato = secret_password_lookup_sync(Schema(), nullptr, &errore, "conto", c.constData(), nullptr);
        const bool c_e = trovato != nullptr;
        if (c_e) {
            segreto = QString::fromUtf8(trovato);
            // Wipes the memory before releasing it, which a plain g_free would not do.
            secret_password_free(trovato);
        }
        return Esito(errore, c_e);
    }

    EEsitoPortachiavi Scrivi(const QString& conto, const QString& etichetta, const QString& segreto) override
    {
        const QByteArray c = conto.toUtf8();
        const QByteArray e = etichetta.toUtf8();
        QByteArray s = segreto.toUtf8();
        GError* errore = nullptr;
        // An entry with the same "conto" in the collection is replaced, not doubled.
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, e.constData(),
                                                       s.constData(), nullptr, &errore, "conto", c.constData(),
                                                       nullptr);
        // Overwrites only this UTF-8 copy; the caller's segreto is left as it was.
        s.fill('\0');
        return Esito(errore, ok);
    }

    EEsitoPortachiavi Cancella(const QString& conto) override
    {
        const QByteArray c = conto.toUtf8();
        GError* errore = nullptr;
        // Returns false without an error when there was nothing to remove, which Esito reports as
        // Assente.
        const gboolean tolto = secret_password_clear_sync(Schema(), nullptr, &errore, "conto", c.constData(), nullptr);
        return Esito(errore, tolto);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT IModuloPortachiavi* AttestaModuloPortachiavi()
{
    static TModuloPortachiavi modulo;
    return &modulo;
}
