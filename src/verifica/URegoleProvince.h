#pragma once
// Tests of a province field, given the town typed beside it. Sardinia has
// new provinces without an official abbreviation yet: nothing typed with a
// Sardinian town, or naming a Sardinian province, is ever a certain error.
#include "verifica/UProvince.h"

#include <optional>

// Not in the list, and not a Sardinian case: a certain error.
std::optional<QString> ProvinciaSconosciuta(const QString& valore, const TElencoProvince& province,
                                            const QString& comune);
// An abbreviation no longer in use (SU, CI, FO, ...): what took over.
std::optional<QString> ProvinciaSoppressa(const QString& valore, const TElencoProvince& province,
                                          const QString& comune);
// A province in force whose abbreviation is not assigned yet, typed by name.
std::optional<QString> ProvinciaSenzaSigla(const QString& valore, const TElencoProvince& province,
                                           const QString& comune);
// Not in the list, typed with a Sardinian town (or a Sardinian town's name
// typed as province): perhaps an abbreviation assigned after the list.
std::optional<QString> SiglaSardaNonInElenco(const QString& valore, const TElencoProvince& province,
                                             const QString& comune);
