#include "app/UIcone.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

QIcon IconaStandard(QStyle::StandardPixmap icona)
{
    static QPointer<QStyle> stile;
    static QHash<int, QIcon> icone;
    QStyle* attuale = QApplication::style();
    if (stile != attuale) { // another style draws other icons
        icone.clear();
        stile = attuale;
    }
    auto i = icone.find(int(icona));
    if (i == icone.end())
        i = icone.insert(int(icona), attuale->standardIcon(icona));
    return *i;
}
