#pragma once
// Check boxes of the printed forms. The data-bound one decides from the text
// of its field whether it is checked; the painter draws it as a vector square
// with a tick or a cross in place of the Wingdings glyphs.
#include "print/TPrimitiva.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class TmyCustomCheckBox
{
public:
    virtual ~TmyCustomCheckBox() = default;

    QString BooleanTrue = QStringLiteral("True");
    QString BooleanFalse = QStringLiteral("False");
    QColor CheckBoxColor = Qt::black;
    TStileCasella Style = TStileCasella::SpuntaEQuadrato;

    virtual bool Checked() const = 0;

    static std::optional<TStileCasella> StileDaNome(const QString& nome);
    static QString NomeStile(TStileCasella stile);
};

// Bound to a field: `LeggiCampo` gives the field's value as text, nullopt
// when there is no source; an exception while reading counts as unchecked.
class TmyDBCheckBox : public TmyCustomCheckBox
{
public:
    std::function<std::optional<QString>()> LeggiCampo;
    bool Checked() const override;
    // The rule on its own, for a text already read.
    bool CheckedPer(const QString& testo) const;
};
