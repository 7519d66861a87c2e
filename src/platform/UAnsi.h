#pragma once
// Windows-1252, the ANSI code page of an Italian Windows: tables and caches
// hold text in it. Characters outside it become "?".
#include <QByteArray>
#include <QString>

QByteArray AnsiDaTesto(const QString& testo);
QString TestoDaAnsi(const QByteArray& ansi);
// The same text cut to `caratteri` characters (one byte each).
QByteArray AnsiTagliato(const QString& testo, int caratteri);
