#pragma once
// Messages to a window by its handle, in this process or another one of the
// same user (see TMessaggioFinestra.h for the frames).
#include "platform/TMessaggioFinestra.h"

#include <QString>
#include <optional>
#include <sys/types.h>

// <per-user folder>/.wnd, created with mode 0700.
QString CartellaFinestre();
QString SocketFinestra(qint64 finestra);

// Queues the message; false when the window does not exist.
bool PostaMessaggio(qint64 finestra, quint32 messaggio, quint64 wParam, quint64 lParam,
                    const QByteArray& dati = {});
// Delivers the message and waits for its result, handling the messages that
// reach this process meanwhile. Empty when the window does not exist or
// gives no answer within `attesaMs`.
std::optional<qint64> InviaMessaggio(qint64 finestra, quint32 messaggio, quint64 wParam, quint64 lParam,
                                     const QByteArray& dati = {}, int attesaMs = 30000);
// WM_COPYDATA from window `mittente`: the result is the receiver's answer.
std::optional<qint64> InviaCopyData(qint64 finestra, qint64 mittente, quint64 dwData, const QByteArray& dati);

bool EsisteFinestra(qint64 finestra);
// False also when the window does not exist; a minimised window is visible.
bool FinestraVisibile(qint64 finestra);
// Asks the window to come to the front; false when it does not exist.
bool PortaInPrimoPiano(qint64 finestra);

// Whether a peer running as `peer` may talk to a window of user `proprio`.
bool UtenteAmmesso(uid_t peer, uid_t proprio);
// The same check on a connected local socket, by its kernel credentials.
bool PeerAmmesso(qintptr descrittore);
