#pragma once
// Finds a data source of the frame by its name ("DSAttesta", ...).
#include <QString>
#include <functional>

class TDataSource;
using TSorgenti = std::function<TDataSource*(const QString& nome)>;
