#pragma once
// The keys of the main window's menu entries, by the name of the frame's
// action they run, so that tool-bar hints name the same keys the menu uses.
#include <QKeySequence>
#include <QString>

inline QKeySequence ScorciatoiaDi(const QString& azione)
{
    using K = QKeySequence;
    if (azione == QLatin1String("FileNuova"))
        return K(Qt::CTRL | Qt::Key_N);
    if (azione == QLatin1String("FileApri"))
        return K(Qt::CTRL | Qt::Key_O);
    if (azione == QLatin1String("FileArchivio"))
        return K(Qt::CTRL | Qt::Key_F);
    if (azione == QLatin1String("FileSalva"))
        return K(Qt::CTRL | Qt::Key_S);
    if (azione == QLatin1String("FileSalvaCome"))
        return K(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    if (azione == QLatin1String("FileStampa"))
        return K(Qt::CTRL | Qt::Key_P);
    if (azione == QLatin1String("FileChiudi"))
        return K(Qt::CTRL | Qt::Key_W);
    if (azione == QLatin1String("FileEsci"))
        return K(Qt::CTRL | Qt::Key_Q);
    if (azione == QLatin1String("AnnullaEliminazione"))
        return K(Qt::CTRL | Qt::Key_Z);
    if (azione == QLatin1String("Guida"))
        return K(Qt::Key_F1);
    return {};
}

// "Salva" -> "Salva (Ctrl+S)": a hint that teaches the key.
inline QString ConScorciatoia(const QString& testo, const QString& azione)
{
    const QKeySequence k = ScorciatoiaDi(azione);
    return k.isEmpty() ? testo : QStringLiteral("%1 (%2)").arg(testo, k.toString(QKeySequence::NativeText));
}
