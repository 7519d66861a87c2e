#pragma once
// Reaches the firm's shared archive away from the window: the password from
// the desktop keyring (which may be slow, or ask to be unlocked) and the
// first connection (up to its timeout when the server is away) never hold
// the window up. The answer comes back on the thread of this object.
#include "app/UImpostazioniArchivio.h"

#include <QObject>
#include <memory>

class TFilo;

class TCollegaCondiviso : public QObject
{
    Q_OBJECT
public:
    explicit TCollegaCondiviso(TImpostazioniArchivio impostazioni, QObject* parent = nullptr);
    // Waits for the attempt under way (at most the connection timeout).
    ~TCollegaCondiviso() override;

signals:
    // The server answered and its schema is one the program knows; the
    // address to connect with, password included (never to be shown).
    void Pronto(const QString& indirizzo);
    void NonRaggiungibile(const QString& messaggio);

private:
    std::unique_ptr<TFilo> m_filo;
};
