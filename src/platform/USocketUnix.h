#pragma once
// Thin helpers over AF_UNIX stream sockets for the window messages: plain
// POSIX calls, so that the program needs no network library at start-up.
#include <QByteArray>
#include <QString>

// A non-blocking, close-on-exec stream socket connected to `percorso`, or -1
// when nothing listens there within `attesaMs`.
int ConnettiUnix(const QString& percorso, int attesaMs);
// A non-blocking, close-on-exec socket listening at `percorso`, which must
// not exist yet; the socket file gets mode 0600. -1 on failure.
int AscoltaUnix(const QString& percorso);
// Writes all of `dati`, waiting at most `attesaMs` for room; false on error.
bool ScriviTuttoUnix(int fd, const QByteArray& dati, int attesaMs);
// Closes `fd`, retrying when a signal interrupts.
void ChiudiUnix(int fd);
