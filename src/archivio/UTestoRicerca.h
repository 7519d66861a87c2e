#pragma once
// The one form of text that the archive indexes and searches: lower case,
// accents dropped, every run of other characters one space. Both engines get
// text already in this form, so "Niccolò" and "niccolo" are one word there.
#include <QString>
#include <QStringList>

QString TestoDiRicerca(const QString& testo);
// The words of a search, normalised ("tigli 12 2019" -> tigli, 12, 2019).
QStringList ParoleRicerca(const QString& testo);
