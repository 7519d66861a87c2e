#pragma once
// Multi-line edit bound to a memo field. The field keeps Windows line ends
// (CR LF), the control shows plain lines.
#include "editor/TControlloDB.h"

#include <QPlainTextEdit>

class TDBMemo : public QPlainTextEdit, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }

private:
    void Aggiorna();
    TLegameCampo* m_legame;
    bool m_aggiornando = false;
};
