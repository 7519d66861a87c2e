/*
 * Decides whether a data-bound check box shows as checked and turns its drawing styles into names
 * and back; Checked reads the field through its callback and leaves the decision to CheckedPer.
 */
#include "print/myChkBox.h"

using namespace Qt::StringLiterals;

std::optional<TStileCasella> TmyCustomCheckBox::StileDaNome(const QString& nome)
{
    for (TStileCasella s : {TStileCasella::SpuntaEQuadrato, TStileCasella::XEQuadrato, TStileCasella::SoloSpunta,
                            TStileCasella::SoloX})
        if (NomeStile(s) == nome)
            return s;
    return std::nullopt;
}

QString TmyCustomCheckBox::NomeStile(TStileCasella stile)
{
    switch (stile) {
    case TStileCasella::SpuntaEQuadrato:
        return u"Checkmark and Box"_s;
    case TStileCasella::XEQuadrato:
        return u"X and Box"_s;
    case TStileCasella::SoloSpunta:
        return u"Checkmark only"_s;
    case TStileCasella::SoloX:
        return u"X only"_s;
    }
    return {};
}

bool TmyDBCheckBox::CheckedPer(const QString& testo) const
{
    // A non-empty BooleanTrue decides alone, so with the default "True" the texts "true", "1" and
    // "" are all unchecked; BooleanFalse counts only when BooleanTrue is empty.
    if (!BooleanTrue.isEmpty())
        return testo == BooleanTrue;
    if (!BooleanFalse.isEmpty())
        return testo != BooleanFalse;
    return !testo.isEmpty();
}

bool TmyDBCheckBox::Checked() const
{
    if (!LeggiCampo)
        return false;
    try {
        std::optional<QString> testo = LeggiCampo();
        return testo && CheckedPer(*testo);
    } catch (...) {
        return false;
    }
}
