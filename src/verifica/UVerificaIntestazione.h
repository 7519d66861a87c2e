#pragma once
// The firm's letterhead, the four lines at the foot of the cover: the
// switchboard certificates print it under "Il costruttore" and the material
// note at the foot of its pages, so there it must be written; elsewhere it
// is only advised. Record tests of the cover for the rule table.
#include "verifica/URegoleVerifica.h"

// Empty while a page that must name the firm is printed: which pages.
std::optional<QString> IntestazioneVuotaStampata(const TRecordLetto& r, const TContesto& c,
                                                 const QString& campo);
// Empty, and no such page is printed.
std::optional<QString> IntestazioneVuota(const TRecordLetto& r, const TContesto& c, const QString& campo);
